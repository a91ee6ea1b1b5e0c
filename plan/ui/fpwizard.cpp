// The flight-plan wizard.
#include "plan/ui/fpwizard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <string>

#include "core/kvxconst.h"
#include "core/kvxutils.h"
#include "plan/plannavaids.h"
#include "plan/plnobj.h"
#include "plan/ui/plnopt.h"
#include "plan/wizard.h"
#include "platform/cp1252.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

// ---- the list ---------------------------------------------------------------------

void TAirportListModel::SetAirports(const IPlanNavaids* Airports)
{
    airports_ = Airports;
    Refresh();
}

void TAirportListModel::Refresh()
{
    beginResetModel();
    count_ = airports_ ? airports_->Count(kcAirport) : 0;
    endResetModel();
}

int TAirportListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant TAirportListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !airports_ || !index.isValid())
        return {};
    const TAirportInfo* airport = airports_->Airport(index.row());
    if (!airport)
        return {};
    std::string name = airport->GetName();
    if (name.size() > 63)
        name.resize(63);
    return QString::fromStdString(Cp1252ToUtf8(airport->GetIdent() + " @ " + name));
}

void TAirportListView::keyboardSearch(const QString& Search)
{
    if (!airports_ || Search.isEmpty())
        return;
    // Keys typed within the application's input interval extend the text.
    if (!lastKey_.isValid() || lastKey_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    lastKey_.restart();
    typed_ += Search;
    const int row = FindAirportTypeAhead(*airports_, typed_.toStdString());
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
}

int TAirportListView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// ---- the form ---------------------------------------------------------------------

TfrmFpWizard::TfrmFpWizard(QWidget* parent)
    : QDialog(parent), model_(new TAirportListModel(this))
{
    setObjectName(QStringLiteral("frmFpWizard"));
    setWindowTitle(QStringLiteral("Wizard"));
    setFixedSize(520, 420);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setGeometry(0, 0, 520, 96);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    top->setPalette(white);
    Image1 = new QLabel(top);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 16, 48, 48);
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                          : QApplication::windowIcon();
    Image1->setPixmap(icon.pixmap(48, 48));
    Label1 = new QLabel(top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(72, 8, 436, 80);
    Label1->setText(QStringLiteral(
        "Welcome to Flight Plan Wizard. This Wizard will assist you in the creation of a simple flight plan. You only "
        "have to select a departure and a destination airport, and click on the Create button. For short flight "
        "plans, it is recommended to set a rather low inter station average distance (click on Review AutoRoute "
        "Settings to adjust)"));

    auto makeList = [this](const char* name, const char* caption, int x) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setGeometry(x, 104, 236, 18);
        auto* list = new TAirportListView(this);
        list->setObjectName(QString::fromUtf8(name));
        list->setModel(model_);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        list->setGeometry(x, 124, 236, 232);
        label->setBuddy(list);
        return list;
    };
    lstStart = makeList("lstStart", "&Depart from", 16);
    lstDest = makeList("lstDest", "&Arrive to", 268);

    btnAutoRoute = new QPushButton(QStringLiteral("&Review Auto-Route Settings"), this);
    btnAutoRoute->setObjectName(QStringLiteral("btnAutoRoute"));
    btnAutoRoute->setToolTip(QStringLiteral("Review auto route settings"));
    btnAutoRoute->setGeometry(16, 376, 200, 26);
    btnNext = new QPushButton(QStringLiteral("&Create"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setToolTip(QStringLiteral("Create the new flight plan"));
    btnNext->setDefault(true);
    btnNext->setGeometry(336, 376, 80, 26);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Discard changes and return"));
    btnCancel->setGeometry(424, 376, 80, 26);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnAutoRoute, &QPushButton::clicked, this, [this] { btnAutoRouteClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFpWizard::SetAirports(const IPlanNavaids* Airports)
{
    airports_ = Airports;
    lstStart->SetAirports(Airports);
    lstDest->SetAirports(Airports);
    model_->SetAirports(Airports);
}

void TfrmFpWizard::RefreshLists() { model_->Refresh(); }

QString TfrmFpWizard::lstStartData(int Index) const { return model_->data(model_->index(Index, 0), Qt::DisplayRole).toString(); }

int TfrmFpWizard::lstStartDataFind(const QString& Text) const
{
    return airports_ ? FindAirportTypeAhead(*airports_, Text.toStdString()) : -1;
}

void TfrmFpWizard::btnNextClick()
{
    const int departure = lstStart->SelectedRow();
    const int destination = lstDest->SelectedRow();
    if (departure < 0) {
        ShowMessageBox("Departure airport is not defined", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (destination < 0) {
        ShowMessageBox("Destination airport is not defined", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (departure == destination) {
        ShowMessageBox("Flight Plan Wizard can't create round-trips.\rTo create a round-trip, file a flight plan manually",
                       {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!plan_ || !airports_)
        return;

    // Whatever happens on the way, the wizard comes back as it was.
    struct TBusyWizard {
        TfrmFpWizard& form;
        QString caption;
        explicit TBusyWizard(TfrmFpWizard& f) : form(f), caption(f.windowTitle())
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            form.setEnabled(false);
            form.setWindowTitle(QStringLiteral("Creating Flight Plan..."));
        }
        ~TBusyWizard()
        {
            form.setEnabled(true);
            form.setWindowTitle(caption);
            QApplication::restoreOverrideCursor();
        }
    };
    bool created = false;
    {
        TBusyWizard busy(*this);
        // The caption turns to the routing once both airports are in.
        created = CreateWizardPlan(*plan_, *airports_, lstStartDataObject(departure), lstStartDataObject(destination),
                                   [this] { setWindowTitle(QStringLiteral("Auto-Routing...")); });
    }
    if (created)
        ShowMessageBox("Flight Plan has been successfully created and is ready for use!", GetApplicationTitle(),
                       MB_OK | MB_ICONINFORMATION);
}

void TfrmFpWizard::btnAutoRouteClick()
{
    if (!store_)
        return;
    // Saved at once: the next "Create" routes with these values.
    if (ExecutePlanOptions(this, *store_))
        store_->UpdateFile();
}
