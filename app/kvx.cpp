// The planner's executable: everything happens in PlannerMain.
#include "simlink/ui/frmipc.h"
#include "app/logbook/lbdatamod.h"
#include "app/main_startup.h"

int main(int argc, char** argv)
{
    TPlannerHooks hooks;
    // The logbook's data module lives for the whole run, after the main window.
    hooks.CreateLogbook = [](TfrmKvxMain&) { CreateLbDataModule(); };
    hooks.DestroyLogbook = [] { FreeLbDataModule(); };
    // The in-flight panel too; it is freed before the main window.
    hooks.CreateInFlightPanel = [](TfrmKvxMain&) { CreateIpcForm(); };
    hooks.DestroyInFlightPanel = [] { FreeIpcForm(); };
    return PlannerMain(argc, argv, hooks);
}
