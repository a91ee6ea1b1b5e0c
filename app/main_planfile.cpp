// The plan file commands of the main window that the close query needs:
// the save question and Save Flight Plan As in the planner's own format.
#include "app/main.h"

#include <QFileDialog>
#include <QFileInfo>

#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "plan/planfile.h"
#include "plan/plnobj.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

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

void TfrmKvxMain::mnuSaveFlightPlanClick()
{
    if (FFlightPlan->LegCount() == 0) {
        ShowMessageBox("Flight plan table is empty. Nothing to save", FAppTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    std::string folder;
    {
        ReleaseServiceStore();
        TDataStore store;
        folder = store.ReadString("frmKvxMain", "ActionSaveFlightPlanAs", "");
    }
    QFileDialog dialog(this, "Save Flight Plan As", QString::fromStdString(folder),
                       "Flight Plan files (*.kvx4);;All files (*.*)");
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("kvx4");
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string file = dialog.selectedFiles().front().toStdString();

    TPlanFileData data;
    data.AltitudeMode = FFlightPlan->AltitudeMode();
    data.HasAircraft = true;
    data.Aircraft = *FFlightPlan->GetAircraft();
    data.HasAlternate = FFlightPlan->HasAlternate();
    if (data.HasAlternate)
        data.Alternate = FFlightPlan->Alternate();
    data.Legs = FFlightPlan->Legs();
    const TPlanFileResult result = WritePlanFile(file, data);
    if (result.Ok())
        FFlightPlan->SetModified(false);
    else
        ShowOsErrorBox("Can't save file: " + file, result.Code);

    {
        ReleaseServiceStore();
        TDataStore store;
        store.WriteString("frmKvxMain", "ActionSaveFlightPlanAs",
                          AppendBackslash(QFileInfo(QString::fromStdString(file)).absolutePath().toStdString()));
    }
    FPlanUntitled = false;
    FPlanFileName = file;
    FPlanFileType = 1;
    SetTitleFromPlan();
    if (!fpMru.Contains(file)) {
        fpMru.Add(file);
        RefreshMruMenus();
    }
}
