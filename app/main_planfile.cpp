// The plan file commands of the main window: New, Open, Save, Save As, the
// recent-plans list, the track commands and the save question the commands
// that replace the plan ask first. The plan object reads and writes the files
// and reports the reader's errors; these commands choose the file and its
// kind and keep what the window knows about the current file: the title,
// FPlanFileName, FPlanFileType, the format Save writes back and the folders
// the dialogs start in.
#include "app/main.h"

#include <QMenu>

#include "core/kvxutils.h"
#include "map/ui/Globe3.h"
#include "plan/planfile.h"
#include "plan/plnobj.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

const char* const OpenPlanFilter =
    "Flight Plan files (*.kvx4)|*.kvx4|Old KVX Plan files (*.pln)|*.pln|"
    "Flight Simulator/X Plan files (*.pln)|*.pln|All files (*.*)|*.*";
const char* const SavePlanFilter =
    "Flight Plan files (*.kvx4)|*.kvx4|Flight Simulator/X Plan Files (*.pln)|*.pln|"
    "Flight Simulator 2004 Plan Files (*.pln)|*.pln|All files (*.*)|*.*";
const char* const SaveTrackFilter = "KVX Track files (*.*.kvx4)|*.kvx4|All files (*.*)|*.*";
const char* const InsertTrackFilter =
    "KVX Track files (*.*.kvx4)|*.kvx4|Old KVX track  files (*.trk)|*.trk|All files (*.*)|*.*";

} // namespace

int TfrmKvxMain::QuerySavePlan()
{
    if (!FFlightPlan || !FFlightPlan->Modified())
        return IDNO;
    const int answer = AskQuestion("Current flight plan has been modified. Save it?", true);
    if (answer != IDYES)
        return answer;
    if (OnSavePlanAs)
        OnSavePlanAs();
    else
        mnuSaveFlightPlanClick();
    // A save that was cancelled or failed must not let the caller throw the
    // changes away: it counts as Cancel.
    return FFlightPlan->Modified() ? IDCANCEL : IDYES;
}

void TfrmKvxMain::mnuFlightPlanNewClick()
{
    if (QuerySavePlan() == IDCANCEL)
        return;
    StartUntitledPlan();
}

void TfrmKvxMain::StartUntitledPlan()
{
    FFlightPlan->Clear();
    FFlightPlan->Recalculate();
    Map->Redraw();
    ForgetPlanFile();
    UpdateActions();
}

void TfrmKvxMain::ForgetPlanFile()
{
    FPlanUntitled = true;
    FPlanFileName.clear();
    FPlanFileType = 1;
    planSaveKind_ = pskNone;
    SetTitleFromPlan();
}

void TfrmKvxMain::PlanFileOpened(const std::string& File, int Kind)
{
    FPlanUntitled = false;
    FPlanFileName = File;
    FPlanFileType = Kind;
    // Taken now: the plan forgets the simulator format at its next load of
    // any kind, the current file's format must not change with it.
    planSaveKind_ = SaveKindForOpenedFile(Kind, FFlightPlan->LoadedSimFormat());
    SetTitleFromPlan();
    ShowOriginCenter();
    Map->Redraw();
    UpdateActions();
}

void TfrmKvxMain::mnuOpenFlightPlanClick()
{
    if (QuerySavePlan() == IDCANCEL)
        return;
    TFileDialogAnswer answer;
    if (!AskForFiles({"OpenDialog", "Open Flight Plan", OpenPlanFilter, "kvx4", "ActionOpenFlightPlan"}, answer))
        return;
    const std::string file = answer.Files.front();
    const int kind = answer.FilterIndex;
    // A simulator plan carries no altitudes of its own: its legs take the
    // automatic altitudes.
    const int altitudeMode = CheckedAltitudeMode();
    if (kind == pokSimPlan)
        SetAltitudeAction(1);
    StoreDialogFolder("ActionOpenFlightPlan", file);
    // The reader has told the user about a file that does not read; the
    // window keeps the plan file it had, and the plan its altitudes.
    if (FFlightPlan->LoadFromFile(file, kind) != 0) {
        if (kind == pokSimPlan)
            SetAltitudeAction(altitudeMode);
        return;
    }
    PlanFileOpened(file, kind);
    if (kind == pokOwnPlan && !fpMru.Contains(file)) {
        fpMru.Add(file);
        RefreshMruMenus();
    }
}

void TfrmKvxMain::fpMruClick(const std::string& FileName)
{
    if (QuerySavePlan() == IDCANCEL)
        return;
    // The reader reports a file that does not open; its entry still moves
    // to the top, as an opened one does.
    if (FFlightPlan->LoadFromFile(FileName, pokOwnPlan) == 0)
        PlanFileOpened(FileName, pokOwnPlan);
    fpMru.Add(FileName);
    RefreshMruMenus();
}

void TfrmKvxMain::mnuSaveFlightPlanClick()
{
    if (FFlightPlan->LegCount() == 0) {
        ShowMessageBox("Flight plan table is empty. Nothing to save", FAppTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    // No settings store is held open while the plan is written: the
    // simulator writers keep settings of their own through another store,
    // and a store writes its whole document back when it goes.
    TFileDialogAnswer answer;
    if (!AskForFiles({"SaveDialog", "Save Flight Plan As", SavePlanFilter, "kvx4", "ActionSaveFlightPlanAs", true},
                     answer))
        return;
    const std::string file = answer.Files.front();
    const int kind = answer.FilterIndex;
    const int code = FFlightPlan->SaveToFile(file, kind);
    StoreDialogFolder("ActionSaveFlightPlanAs", file);
    if (code != 0) {
        // Negative codes wrote nothing and were answered already (an empty
        // plan, the plan's own refusal box). The current file stays what it
        // was: the chosen file does not hold this plan.
        if (code > 0)
            ShowOsErrorBox(Format("Can't save file: %s", {file}), code);
        return;
    }
    FPlanUntitled = false;
    FPlanFileName = file;
    FPlanFileType = kind;
    planSaveKind_ = kind;
    SetTitleFromPlan();
    if (kind == pskOwnPlan && !fpMru.Contains(file)) {
        fpMru.Add(file);
        RefreshMruMenus();
    }
    UpdateActions();
}

void TfrmKvxMain::ActionSaveFlightPlanExecute()
{
    // Without a file, or for a file in a format this program does not write
    // (an older binary plan, whatever "All files" opened), Save asks for a
    // name and a format rather than put another format under that name.
    if (FPlanUntitled || planSaveKind_ == pskNone) {
        mnuSaveFlightPlanClick();
        return;
    }
    const int code = FFlightPlan->SaveToFile(FPlanFileName, planSaveKind_);
    if (code != 0) {
        if (code > 0)
            ShowOsErrorBox(Format("Can't save file: %s", {FPlanFileName}), code);
        return;
    }
    if (planSaveKind_ == pskOwnPlan && !fpMru.Contains(FPlanFileName)) {
        fpMru.Add(FPlanFileName);
        RefreshMruMenus();
    }
    UpdateActions();
}

void TfrmKvxMain::mnuSaveTrackClick()
{
    TFileDialogAnswer answer;
    if (!AskForFiles({"SaveDialog", "Save flight track", SaveTrackFilter, "kvx4", "ActionSaveFlightTrack", true},
                     answer))
        return;
    // The plan reports its own failures.
    FFlightPlan->SaveTrack(answer.Files.front());
    StoreDialogFolder("ActionSaveFlightTrack", answer.Files.front(), true);
}

void TfrmKvxMain::mnuInsertTrackClick()
{
    TFileDialogAnswer answer;
    if (!AskForFiles({"OpenDialog", "Insert Flight Track", InsertTrackFilter, "kvx4", "ActionInsertFlightTrack"},
                     answer))
        return;
    // The plan reports a track that does not read and is marked modified
    // when legs went in; the current file stays.
    FFlightPlan->InsertTrack(answer.Files.front(), answer.FilterIndex);
    StoreDialogFolder("ActionInsertFlightTrack", answer.Files.front());
    Map->Redraw();
    UpdateActions();
}

void TfrmKvxMain::ActionSaveFlightPlanUpdate()
{
    Action("ActionSaveFlightPlan")->setEnabled(FFlightPlan && FFlightPlan->Modified());
}

void TfrmKvxMain::ActionRecentPlansUpdate()
{
    if (mnuRecentPlans)
        mnuRecentPlans->menuAction()->setVisible(!fpMru.Items().empty());
}
