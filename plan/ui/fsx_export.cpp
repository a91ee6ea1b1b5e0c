// The start-position dialog of the simulator saves.
#include "plan/ui/fsx_export.h"

#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <optional>

#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/LabeledCombobox.h"
#include "plan/startpos.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

TfrmFsxParameters::TfrmFsxParameters(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFsxParameters"));
    setWindowTitle(QStringLiteral("Set Start Position"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);

    cmbStartPosition = new TLabeledComboBox(this);
    cmbStartPosition->setObjectName(QStringLiteral("cmbStartPosition"));
    cmbStartPosition->setGeometry(12, 28, 276, 22);
    cmbStartPosition->setEditable(false);
    cmbStartPosition->EditLabel()->SetCaption(QStringLiteral("&Start Position"));
    cmbStartPosition->setToolTip(QStringLiteral("Select starting position"));

    RadioRouteType = new TRadioGroup(this);
    RadioRouteType->setObjectName(QStringLiteral("RadioRouteType"));
    RadioRouteType->setTitle(QStringLiteral("Route type"));
    RadioRouteType->SetColumns(2);
    RadioRouteType->SetItems(
        {QStringLiteral("&Direct"), QStringLiteral("&Low altitude"), QStringLiteral("High &altitude")});
    RadioRouteType->SetItemIndex(0);

    RadioFlightType = new TRadioGroup(this);
    RadioFlightType->setObjectName(QStringLiteral("RadioFlightType"));
    RadioFlightType->setTitle(QStringLiteral("Flight type"));
    RadioFlightType->SetColumns(2);
    RadioFlightType->SetItems({QStringLiteral("&IFR"), QStringLiteral("&VFR")});
    RadioFlightType->SetItemIndex(0);

    // The groups are at least as tall as their title and buttons need in the
    // style in use (at least the designed 72 and 48 pixels); what is below
    // them moves down with them.
    const int routeHeight = std::max(72, RadioRouteType->sizeHint().height());
    RadioRouteType->setGeometry(12, 60, 276, routeHeight);
    const int flightTop = 60 + routeHeight + 8;
    const int flightHeight = std::max(48, RadioFlightType->sizeHint().height());
    RadioFlightType->setGeometry(12, flightTop, 276, flightHeight);
    const int buttonsTop = flightTop + flightHeight + 12;

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(120, buttonsTop, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(208, buttonsTop, 80, 26);
    setFixedSize(300, buttonsTop + 26 + 10);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TfrmFsxParameters::FormCreate() { SetOkCancelButtons(btnOk, btnCancel); }

void TfrmFsxParameters::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}

TDepartureChoice AskDeparturePosition(QWidget* Owner, const IPlanNavaidLookup& Lookup,
                                      const std::vector<TLegRecord>& Legs, std::function<void(int Context)> ShowHelp)
{
    TDepartureChoice choice;
    if (AskQuestion("Do you want to set departure position?", false) != IDYES)
        return choice;

    TfrmFsxParameters form(Owner);
    form.OnHelp = std::move(ShowHelp);
    TFsxParameters stored;
    {
        TDataStore store;
        stored = LoadFsxParameters(store);
    }
    form.RadioRouteType->SetItemIndex(stored.RouteType);
    form.RadioFlightType->SetItemIndex(stored.FlightType);

    std::optional<TPlanAirport> airport;
    if (!Legs.empty())
        airport = Lookup.FindAirportAt(Legs.front().nLatY, Legs.front().nLonX);
    const std::vector<std::string> entries = StartPositionEntries(airport ? &*airport : nullptr);
    for (const std::string& e : entries)
        form.cmbStartPosition->addItem(QString::fromStdString(e));
    form.cmbStartPosition->setCurrentIndex(0);

    const bool confirmed = RunModal(form) == QDialog::Accepted;
    // The radio groups always hold a choice: they start checked and a user
    // cannot uncheck the last button of a group.
    const TFsxParameters shown{std::max(0, form.RadioRouteType->ItemIndex()),
                               std::max(0, form.RadioFlightType->ItemIndex())};
    if (confirmed) {
        choice.StartPosition = StartPositionOfEntry(entries, form.cmbStartPosition->currentIndex());
        choice.RouteType = shown.RouteType;
        choice.FlightType = shown.FlightType;
    }
    TDataStore store;
    SaveFsxParameters(store, shown);
    return choice;
}
