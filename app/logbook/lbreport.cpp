// The logbook report.
#include "app/logbook/lbreport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/logbook/lbcontrols.h"
#include "platform/numbers.h"

// Splits Hours into whole hours and leftover minutes and passes them to Format in that order, so
// 2.75 gives the values 2 and 45.
std::string FormatLogHours(const char* Pattern, double Hours)
{
    const int64_t whole = Trunc(Hours);
    // The fraction times 60, rounded to the nearest minute: 1.25 h leaves 0.25, which gives 15
    // minutes.
    const int64_t minutes = Round((static_cast<long double>(Hours) - whole) * 60);
    return Format(Pattern, {static_cast<long long>(whole), static_cast<long long>(minutes)});
}

// Builds the read-only grid over the data module's dsReportByPilot, the Total group of four labels
// and the Cancel button, then lets FormCreate caption the button.
TfrmLbReport::TfrmLbReport(TLbDataModule& Data, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLbReport"));
    setWindowTitle(QStringLiteral("LogBook Report"));
    resize(640, 440);

    // Each pair maps a dataset field to its column caption, and the list order is the column
    // order.
    model_ = new TLbGridModel(Data.dsReportByPilot,
                              {{"dep_time", QStringLiteral("Departure time")},
                               {"arr_time", QStringLiteral("Arrival Time")},
                               {"dep_icao", QStringLiteral("From")},
                               {"dest_icao", QStringLiteral("To")},
                               {"pic_daytime", QStringLiteral("Day")},
                               {"pic_nighttime", QStringLiteral("Night")},
                               {"pic_ifr", QStringLiteral("IFR")}},
                              this);
    grdReport = new QTableView(this);
    grdReport->setObjectName(QStringLiteral("grdReport"));
    grdReport->setModel(model_);
    grdReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdReport->horizontalHeader()->setMinimumSectionSize(60);
    // Columns fit their contents but never get narrower than 60 pixels.
    grdReport->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* total = new QGroupBox(QStringLiteral("Total"), this);
    auto* grid = new QGridLayout(total);
    // Creates one label in the Total group's grid and stores it in the member passed by reference.
    auto label = [&](QLabel*& Label, const char* Name, int Row, int Column) {
        Label = new QLabel(total);
        Label->setObjectName(QString::fromLatin1(Name));
        grid->addWidget(Label, Row, Column);
    };
    label(lblDay, "lblDay", 0, 0);
    label(lblNight, "lblNight", 0, 1);
    label(lblTotal, "lblTotal", 1, 0);
    label(lblIFR, "lblIFR", 1, 1);
    // Has to follow the four label calls, because ShowTotals writes to all four labels; the group
    // starts at zero hours.
    ShowTotals(0, 0, 0);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(total, 1);
    bottom->addWidget(btnCancel, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdReport, 1);
    layout->addLayout(bottom);

    // Runs after btnCancel exists, because FormCreate sets its caption and tooltip.
    FormCreate();
}

TfrmLbReport::~TfrmLbReport() = default;

void TfrmLbReport::FormCreate()
{
    btnCancel->setText(QStringLiteral("Cancel"));
    btnCancel->setToolTip(QStringLiteral("Discard changes and return"));
}

void TfrmLbReport::ShowTotals(double Day, double Night, double Ifr)
{
    // With Day 1.5, Night 0.25 and Ifr 0.5 the labels get 1 h 30 m, 0 h 15 m, a total of 1 h 45 m
    // and 0 h 30 m.
    lblDay->setText(QString::fromStdString(FormatLogHours("Day: %0.2dh %0.2dm", Day)));
    lblNight->setText(QString::fromStdString(FormatLogHours("Night: %0.2dh %0.2dm", Night)));
    lblTotal->setText(QString::fromStdString(FormatLogHours("Total: %0.2dh %0.2dm", Day + Night)));
    lblIFR->setText(QString::fromStdString(FormatLogHours("IFR: %0.2dh %0.2dm", Ifr)));
}
