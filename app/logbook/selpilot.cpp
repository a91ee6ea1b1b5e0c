// The pilot choice.
#include "app/logbook/selpilot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logbook/lbdataset.h"
#include "core/kvxutils.h"
#include "platform/msgbox.h"

TfrmSelectPilot::TfrmSelectPilot(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectPilot"));
    setWindowTitle(QStringLiteral("Select pilot"));
    // The flags give a title bar and a close button only, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    lblPilots = new QLabel(QStringLiteral("&Pilots"), this);
    cmbPilots = new QComboBox(this);
    cmbPilots->setObjectName(QStringLiteral("cmbPilots"));
    // Because the list is not editable, currentIndex is always either an item or -1.
    cmbPilots->setEditable(false);
    cmbPilots->setMinimumWidth(260);
    lblPilots->setBuddy(cmbPilots);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter presses OK. Both buttons end in done, where FormCloseQuery checks the choice.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPilots);
    layout->addWidget(cmbPilots);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmSelectPilot::FillPilots(TLbDataSet& PilotsQuery)
{
    // Clearing first means a second call replaces the list instead of adding to it.
    cmbPilots->clear();
    const int name = PilotsQuery.FieldIndex("pilot_name");
    const int id = PilotsQuery.FieldIndex("ID");
    // Rows are read by position with RowValue, so the query's current record does not move. For
    // example, 3 rows give 3 items in query order.
    for (int row = 0; row < PilotsQuery.RecordCount(); ++row)
        cmbPilots->addItem(PilotsQuery.RowValue(row, name).toString(), PilotsQuery.RowValue(row, id).toInt());
}

int32_t TfrmSelectPilot::PilotIdAt(int Index) const
{
    // Any index outside the list, including -1 for no selection, gives -1 instead of reading
    // itemData.
    if (Index < 0 || Index >= cmbPilots->count())
        return -1;
    return cmbPilots->itemData(Index).toInt();
}

bool TfrmSelectPilot::FormCloseQuery(int Result)
{
    // Only closing with OK is checked. Cancel, Esc and the close button always pass.
    if (Result != QDialog::Accepted)
        return true;
    // The empty list is tested first, so an empty table gets this message and not the "not
    // selected" one.
    if (cmbPilots->count() == 0) {
        ShowMessageBox("Pilots table is empty. Please add at least one pilot!\r(Click on Log-Book->Pilots menu)",
                       GetApplicationTitle(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (cmbPilots->currentIndex() < 0) {
        ShowMessageBox("You haven't selected any pilot. Please select one first!", GetApplicationTitle(),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TfrmSelectPilot::done(int Result)
{
    // Returning without calling QDialog::done keeps the dialog open and its exec loop running.
    if (!FormCloseQuery(Result))
        return;
    QDialog::done(Result);
}

void TfrmSelectPilot::keyPressEvent(QKeyEvent* Event)
{
    // F1 goes to OnHelp only when it is set; otherwise the key goes to QDialog as usual.
    if (Event->key() == Qt::Key_F1 && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}
