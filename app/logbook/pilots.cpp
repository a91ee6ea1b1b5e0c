// The pilots manager.
#include "app/logbook/pilots.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/kvxutils.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

// Builds the dataset over SqlAllPilots on the dialog's own ADOConnection, binds every edit through
// one data source, and lays out the field grid above the navigator row. The data source and the
// navigator both start disabled.
TfrmPilots::TfrmPilots(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPilots"));
    setWindowTitle(QStringLiteral("Pilots Manager"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    ADOTable = new TLbDataSet(QStringLiteral("ADOTable"), this);
    ADOTable->Connection = &ADOConnection;
    ADOTable->SetSql(SqlAllPilots);
    ADOTable->SetFields(PilotsFields());
    ADOTable->SetUpdateTarget({"pilots", "ID", "ID", SqlPilotById});
    // The dataset gets the bool that ADOTableBeforeDelete returns, which is false when the pilot
    // still has log entries or the user does not press OK.
    ADOTable->BeforeDelete = [this](TLbDataSet& Set) { return ADOTableBeforeDelete(Set); };
    // Before a record is written, each edit pushes its text into it. Only the edits are in
    // controls_, so the ID label is never written back.
    ADOTable->OnUpdateRecord = [this] {
        for (TLbDataControl* c : controls_)
            c->UpdateRecord();
    };
    DataSource = new TLbDataSource(QStringLiteral("DataSource"), ADOTable, this);
    DataSource->SetEnabled(false);

    auto* grid = new QGridLayout;
    int row = 0;
    auto* idLabel = new QLabel(QStringLiteral("Pilot ID:"), this);
    lblPilotId = new TLbDBText(this);
    lblPilotId->setObjectName(QStringLiteral("lblPilotId"));
    // The ID is shown read-only and is kept out of controls_, so OnUpdateRecord never touches it.
    lblPilotId->Bind(lblPilotId, DataSource, "ID");
    grid->addWidget(idLabel, row, 0);
    grid->addWidget(lblPilotId, row++, 1);

    // The lambda captures grid and row by reference. Each call adds one labelled edit on the next
    // row and registers it in controls_. The buddy link lets the caption's "&" key move focus to
    // the edit.
    auto edit = [&](TLbDBEdit*& Edit, const char* Name, const char* Field, const char* Caption) {
        Edit = new TLbDBEdit(this);
        Edit->setObjectName(QString::fromLatin1(Name));
        Edit->Bind(Edit, DataSource, Field);
        controls_.push_back(Edit);
        auto* label = new QLabel(QString::fromLatin1(Caption), this);
        label->setBuddy(Edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(Edit, row++, 1);
    };
    edit(edtFirstName, "edtFirstName", "pilot_name", "&Pilot name");
    edtFirstName->setToolTip(QStringLiteral("Enter a pilot name (64 chars)"));
    edit(edtNickName, "edtNickName", "nick_name", "Nic&k-name ");
    edit(edtAddress1, "edtAddress1", "address_line1", "Address line &1");
    edit(edtAddress2, "edtAddress2", "address_line2", "Address line &2");
    edit(edtCity, "edtCity", "city", "Cit&y");
    edit(edtState, "edtState", "state", "&State");
    edit(edtCountry, "edtCountry", "country", "&Country");
    edit(edtZip, "edtZip", "zip", "&Zip (POB)");
    edit(edtEmail, "edtEmail", "email", "&E-Mail");
    grid->setColumnMinimumWidth(1, 280);

    DBNavigator = new TLbNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetDataSource(DataSource);
    DBNavigator->setEnabled(false);
    // BeforeDelete asks once it knows the pilot may go.
    DBNavigator->ConfirmDelete = false;
    // Whichever button was pressed, the record counter is refreshed after it.
    connect(DBNavigator, &TLbNavigator::Clicked, this, [this](TLbNavigateBtn b) { DBNavigatorClick(b); });

    lblRecordInfo = new QLabel(this);
    lblRecordInfo->setObjectName(QStringLiteral("lblRecordInfo"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator);
    bottom->addWidget(lblRecordInfo, 1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmPilots::~TfrmPilots()
{
    // The controls go with the window; the dataset's hooks reach into it.
    ADOTable->BeforeDelete = nullptr;
    ADOTable->OnUpdateRecord = nullptr;
    // ADOTable is a child of the dialog, so the QDialog base frees it only after the ADOConnection
    // member is gone. Closing it here while its connection still exists avoids that order.
    ADOTable->Close();
    ADOConnection.Close();
}

void TfrmPilots::DBNavigatorClick(TLbNavigateBtn) { ShowRecordInfo(); }

void TfrmPilots::ShowRecordInfo()
{
    int number = ADOTable->RecNo();
    int count = ADOTable->RecordCount();
    // A row being inserted is counted as one past the stored rows. For example, with 5 stored
    // pilots, inserting shows "Record 6 of 6".
    if (ADOTable->State() == TLbDataSetState::Insert)
        number = ++count;
    lblRecordInfo->setText(QString::fromStdString(Format("Record %d of %d", {number, count})));
}

bool TfrmPilots::ADOTableBeforeDelete(TLbDataSet& DataSet)
{
    const QVariant id = DataSet.Value("ID");
    // The pilot's ID is passed as the query parameter, and the scalar result is read as a count of
    // log entries.
    const qlonglong entries = ADOConnection.Scalar(QString::fromLatin1(SqlCountPilotLogs), {id}).toLongLong();
    if (entries > 0) {
        const std::string name = DataSet.AsString("pilot_name").toStdString();
        ShowMessageBox(Format("The pilot \"%s\" has %d log entries and cannot be deleted.\r"
                              "Delete the entries first (Log-Book->Manage entries).",
                              {name, static_cast<int>(entries)}),
                       GetApplicationTitle(), MB_OK | MB_ICONWARNING);
        // The delete is refused without the confirmation question ever being shown.
        return false;
    }
    // This confirmation replaces the navigator's own, which was turned off. Only OK lets the
    // delete go on; Cancel or closing the box refuses it.
    return ShowMessageBox("Delete record?", GetApplicationTitle(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void TfrmPilots::keyPressEvent(QKeyEvent* Event)
{
    // F1 is consumed only when OnHelp is set. Every other key, and F1 without a handler, keeps
    // QDialog's handling, so Esc still rejects.
    if (Event->key() == Qt::Key_F1 && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}
