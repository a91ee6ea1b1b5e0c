// The main window's plug-in commands, Flight Plan > Export and Import: the
// chooser of modules, the file dialog built from the chosen module's record,
// the call, and what the user is told afterwards. The module reads the plan
// and the navigation data, and an import module adds its legs and asks for
// the recomputation, through the window's messages while it runs.
//
// The window's file dialogs are made anew for every command from their own
// settings, so a module's folder, filter and extension never stay behind in
// them.
#include "app/main.h"

#include <QFileInfo>

#include "app/modhost.h"
#include "core/kvxutils.h"
#include "core/ui/editlistbox.h"
#include "map/ui/Globe3.h"
#include "plan/planfile.h"
#include "plan/plnobj.h"
#include "plan/ui/lbform.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/records.h"

namespace {

// The chooser's entry to run after OK: the selected one, else the first;
// -1 when the list is empty.
int ChosenEntry(TfrmLbForm& Chooser)
{
    if (Chooser.ListBox->count() == 0)
        return -1;
    if (Chooser.ListBox->currentRow() < 0)
        Chooser.ListBox->setCurrentRow(0);
    return Chooser.ListBox->currentRow();
}

void PrepareChooser(TfrmLbForm& Chooser, const char* Caption, const char* Label)
{
    Chooser.setWindowTitle(QString::fromLatin1(Caption));
    Chooser.ListBox->EditLabel()->SetCaption(QString::fromLatin1(Label));
    Chooser.OnItemFree = FreeModuleObject;
}

} // namespace

bool TfrmKvxMain::CallModuleOnFile(const std::string& LibraryPath, bool Import, TModuleRecord& Record,
                                   std::string& File, TModuleCall& Call)
{
    TFileDialogRequest request;
    request.ObjectName = Import ? "OpenDialog" : "SaveDialog";
    request.Save = !Import;
    request.Filter = Cp1252ToUtf8(FixedString(Record.FilterText));
    request.InitialFolder = FixedString(Record.LastFolder);
    request.FileName = FixedString(Record.DefaultFileName);
    request.DefaultExt = FixedString(Record.DefaultExt);  // at most its 4 bytes
    TFileDialogAnswer answer;
    if (!AskForFiles(request, answer))
        return false;
    File = answer.Files.front();
    // The folders the module gets: the chosen file's and the program's, each
    // with a trailing "/".
    SetFixedString(Record.LastFolder,
                   AppendBackslash(QFileInfo(QString::fromStdString(File)).absolutePath().toStdString()));
    SetFixedString(Record.AppFolder, ModuleAppFolder());
    Call = CallModule(LibraryPath, Import, Handle(), File, Record);
    return true;
}

void TfrmKvxMain::mnuPlanExportClick()
{
    if (!FFlightPlan || FFlightPlan->LegCount() < 2) {
        ShowMessageBox("Need at least two legs within flight plan for exporting", FAppTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string folder = ModuleFolder(true);
    // The chooser frees its entries' objects when it goes, on every path.
    TfrmLbForm chooser(this);
    PrepareChooser(chooser, "Export flight plan", "Export to");
    ListExportModules(folder, chooser);
    if (RunModal(chooser) != QDialog::Accepted)
        return;
    const int entry = ChosenEntry(chooser);
    if (entry >= 0)
        RunExportModule(entry, chooser);
    UpdateActions();
}

void TfrmKvxMain::RunExportModule(int EntryIndex, TfrmLbForm& Chooser)
{
    TModuleObject* object = ChooserModule(Chooser, EntryIndex);
    if (!object)
        return;
    // The entry's own record goes to the module.
    TModuleRecord& record = object->Info;
    const int legs = FFlightPlan ? FFlightPlan->LegCount() : 0;
    if (record.LegCount > 0 && record.LegCount < legs) {
        const std::string text =
            Format("%s has a limit of %d legs. Current flight plan has %d legs\rDo you want to export all the same?",
                   {Cp1252ToUtf8(FixedString(record.DisplayName)), record.LegCount, legs});
        if (ShowMessageBox(text, "WARNING!", MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }

    std::string file;
    TModuleCall call;
    if (!CallModuleOnFile(object->LibraryPath, false, record, file, call))
        return;
    // A library that no longer loads or exports nothing to call is passed over.
    if (!call.Called || call.Result == MODULE_CANCELLED)
        return;
    if (call.Result == MODULE_OK)
        ShowMessageBox(Format("File %s successfully saved", {file}), FAppTitle, MB_OK | MB_ICONINFORMATION);
    else
        ShowOsErrorBox(Format("Can't write to file: %s", {file}), call.Result);
}

void TfrmKvxMain::mnuFpImportClick()
{
    if (QuerySavePlan() == IDCANCEL)
        return;
    // The plan is emptied before a module is chosen: cancelling the chooser
    // or the dialog leaves an empty plan. It no longer is the plan of the
    // file it came from, so Save asks for a name as for a new plan rather
    // than writing the imported legs over that file.
    FFlightPlan->Clear();
    FFlightPlan->RefreshView();
    Map->Redraw();
    ForgetPlanFile();

    const std::string folder = ModuleFolder(true);
    TfrmLbForm chooser(this);
    PrepareChooser(chooser, "Import flight plan", "Import from");
    ListImportModules(folder, chooser);
    if (RunModal(chooser) == QDialog::Accepted) {
        const int entry = ChosenEntry(chooser);
        if (entry >= 0)
            RunImportModule(entry, chooser);
    }
    UpdateActions();
}

void TfrmKvxMain::RunImportModule(int EntryIndex, TfrmLbForm& Chooser)
{
    const TModuleObject* object = ChooserModule(Chooser, EntryIndex);
    if (!object)
        return;
    // A copy made for the call: the entry's record stays as module_info left it.
    TModuleRecord record = object->Info;

    std::string file;
    TModuleCall call;
    if (!CallModuleOnFile(object->LibraryPath, true, record, file, call))
        return;
    if (!call.Called || call.Result == MODULE_CANCELLED)
        return;
    if (call.Result != MODULE_OK) {
        ShowOsErrorBox(Format("Can't write to file: %s", {file}), call.Result);
        return;
    }
    if (record.LegCount < 1)
        ShowMessageBox(Format("File %s successfully imported", {file}), FAppTitle, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(Format("File %s: successfully imported %d legs",
                              {QFileInfo(QString::fromStdString(file)).fileName().toStdString(), record.LegCount}),
                       FAppTitle, MB_OK | MB_ICONINFORMATION);
}
