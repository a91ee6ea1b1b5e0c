// The main window's logbook commands: the pilots manager, the pilot choice,
// the entries window and the report. Each makes sure logbook.db exists,
// connects for the length of its window only, and closes what it opened on
// every way out, so the file is not held open between commands.
#include "app/main.h"

#include "app/logbook/lbdatamod.h"
#include "app/logbook/lbreport.h"
#include "app/logbook/logbook.h"
#include "app/logbook/pilots.h"
#include "app/logbook/selpilot.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/logbookfile.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Settings section and key under which SelectPilot keeps the combo row last chosen, read before
// the dialog opens and written after OK.
const char* const SelectPilotSection = "frmSelectPilot";
const char* const SelectPilotKey = "cmbPilots";

// Runs the clean-up steps when the command leaves, however it leaves. Each
// step only undoes what is there to undo, so steps not reached cost nothing.
class TCleanUp {
public:
    explicit TCleanUp(std::function<void()> Steps) : steps_(std::move(Steps)) {}
    // The steps run from the destructor, so they run on a normal return, an early return and an
    // exception alike.
    ~TCleanUp()
    {
        // A destructor must not let an exception out (that would call std::terminate), so a
        // failing close step is reported in a message box instead.
        try {
            steps_();
        } catch (const std::exception& e) {
            ShowMessageBox(e.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
        }
    }
    // Not copyable, so the steps cannot run twice from two copies.
    TCleanUp(const TCleanUp&) = delete;
    TCleanUp& operator=(const TCleanUp&) = delete;

private:
    std::function<void()> steps_;
};

} // namespace

void TfrmKvxMain::ShowLogbookError(const std::exception& Error)
{
    ShowMessageBox(Error.what(), FAppTitle, MB_OK | MB_ICONERROR);
}

void TfrmKvxMain::ActionPilotsExecute()
{
    EnsureLogbookFile();
    ReleaseServiceStore();
    TfrmPilots form(this);
    form.OnHelp = [this](int Context) { ShowHelpContext(Context); };
    // Declared after the form, so it is destroyed first and the steps still find the form alive;
    // the lambda holds the form by reference.
    TCleanUp cleanUp([&] {
        form.DBNavigator->setEnabled(false);
        form.DataSource->SetEnabled(false);
        form.ADOTable->Close();
        form.ADOConnection.Close();
    });
    try {
        // The connection is closed before its connection string is set, then opened with the
        // logbook's string.
        form.ADOConnection.Close();
        form.ADOConnection.ConnectionString = GetLogbookConnectionString();
        form.ADOConnection.Open();
        form.ADOTable->Open();
        form.DataSource->SetEnabled(true);
        form.DBNavigator->setEnabled(true);
        form.ShowRecordInfo();
        RunModal(form);
    } catch (const std::exception& e) {
        ShowLogbookError(e);
    }
}

bool TfrmKvxMain::SelectPilot(int32_t& PilotId, std::string& PilotName)
{
    // Set before anything can fail, so PilotId is -1 on every false return and when an exception
    // leaves this method.
    PilotId = -1;
    EnsureLogbookFile();
    TLbDataModule& data = CreateLbDataModule();
    TfrmSelectPilot dialog(this);
    dialog.OnHelp = [this](int Context) { ShowHelpContext(Context); };
    // Made before Connect, so a Connect or Open that throws still disconnects and closes the query
    // on the way out.
    TCleanUp cleanUp([&] {
        data.Disconnect();
        data.PilotsQuery->Close();
        data.PilotsQueryDataSrc->SetEnabled(false);
    });
    data.Connect();
    data.PilotsQuery->Open();
    data.PilotsQueryDataSrc->SetEnabled(true);
    // With no pilots the dialog is never shown and the result is false.
    if (data.PilotsQuery->IsEmpty())
        return false;
    dialog.FillPilots(*data.PilotsQuery);
    ReleaseServiceStore();
    int index = 0;
    {
        TDataStore store;
        index = store.ReadInteger(SelectPilotSection, SelectPilotKey, 0);
    }
    // The stored row is clamped to the list, e.g. a stored 5 with three pilots selects row 2, and
    // a negative value selects row 0.
    dialog.cmbPilots->setCurrentIndex(std::max(0, std::min(index, dialog.cmbPilots->count() - 1)));
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    const int chosen = dialog.cmbPilots->currentIndex();
    // currentIndex() is -1 when the combo box holds no row.
    if (chosen < 0)
        return false;
    PilotId = dialog.PilotIdAt(chosen);
    PilotName = dialog.cmbPilots->itemText(chosen).toStdString();
    // The choice is offered first next time.
    TDataStore store;
    // The row number is stored, not the pilot id, so if the list changes order a different pilot
    // is offered next time.
    store.WriteInteger(SelectPilotSection, SelectPilotKey, chosen);
    return true;
}

bool TfrmKvxMain::ChoosePilot(int32_t& PilotId, std::string& PilotName)
{
    // Exceptions from connecting or querying are shown here and count as no pilot chosen, so the
    // callers only see true or false.
    try {
        return SelectPilot(PilotId, PilotName);
    } catch (const std::exception& e) {
        ShowLogbookError(e);
        return false;
    }
}

void TfrmKvxMain::ActionLogBookEntriesExecute()
{
    int32_t pilotId = -1;
    std::string pilotName;
    if (!ChoosePilot(pilotId, pilotName))
        return;
    EnsureLogbookFile();
    TLbDataModule& data = CreateLbDataModule();
    TfrmKvxLogBook form(data, this);
    // The form's open request goes through AskForFiles; on cancel it returns false and leaves File
    // and FilterIndex as they were.
    form.SetOpenDialog([this](const std::string& Filter, const std::string& DefaultExt,
                              const std::string& InitialFolder, std::string& File, int& FilterIndex) {
        TFileDialogRequest request;
        request.ObjectName = "OpenDialog";
        request.Filter = Filter;
        request.DefaultExt = DefaultExt;
        request.InitialFolder = InitialFolder;
        TFileDialogAnswer answer;
        if (!AskForFiles(request, answer))
            return false;
        File = answer.Files.front();
        FilterIndex = answer.FilterIndex;
        return true;
    });
    form.SetFolderKey("frmKvxMain", "OpenDialog");
    form.SetPilotId(pilotId);
    form.setWindowTitle(form.windowTitle() + QStringLiteral(" - ") + QString::fromStdString(pilotName));
    // The steps undo the opening below in reverse order: the form, the pilots set, the entries
    // query, then the connection.
    TCleanUp cleanUp([&] {
        form.FormClose();
        form.Navigator->setEnabled(false);
        data.dsPilots->SetEnabled(false);
        data.Pilots->Close();
        data.DataSource->SetEnabled(false);
        data.QueryEntries->Close();
        data.Disconnect();
    });
    try {
        // Disconnecting first makes sure the connection is opened afresh for this pilot's entries
        // statement.
        data.Disconnect();
        data.Connect();
        data.SetEntriesStatement(pilotId);
        data.QueryEntries->Open();
        data.DataSource->SetEnabled(true);
        data.Pilots->Open();
        data.dsPilots->SetEnabled(true);
        form.Navigator->setEnabled(true);
        form.ShowEntryCount();
        ReleaseServiceStore();
        RunModal(form);
    } catch (const std::exception& e) {
        ShowLogbookError(e);
    }
}

void TfrmKvxMain::ActionReportScreenExecute()
{
    int32_t pilotId = -1;
    std::string pilotName;
    if (!ChoosePilot(pilotId, pilotName))
        return;
    EnsureLogbookFile();
    TLbDataModule& data = CreateLbDataModule();
    TfrmLbReport form(data, this);
    form.setWindowTitle(form.windowTitle() + QStringLiteral(" - ") + QString::fromStdString(pilotName));
    form.SetPilotId(pilotId);
    TCleanUp cleanUp([&] {
        data.dsReportByPilot->SetEnabled(false);
        data.ReportByPilot->Close();
        data.Disconnect();
    });
    try {
        data.dsReportByPilot->SetEnabled(true);
        // As for the entries, the connection is dropped and reopened before the pilot's totals
        // statement is set.
        data.Disconnect();
        data.Connect();
        data.SetTotalsStatement(pilotId);
        TLbDataSet& report = *data.ReportByPilot;
        report.Open();
        report.First();
        // A pilot without entries has no row of sums.
        form.ShowTotals(report.AsFloat("pic_daytime"), report.AsFloat("pic_nighttime"), report.AsFloat("pic_ifr"));
        // The same data set is reused: after the totals row has been read, the list statement
        // replaces the totals statement and the set is opened again for the report.
        data.SetReportListStatement(pilotId);
        report.Open();
        RunModal(form);
    } catch (const std::exception& e) {
        ShowLogbookError(e);
    }
}
