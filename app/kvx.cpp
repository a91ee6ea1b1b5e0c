// The planner's executable: everything happens in PlannerMain.
#include "app/lbdatamod.h"
#include "app/main_startup.h"

int main(int argc, char** argv)
{
    TPlannerHooks hooks;
    // The logbook's data module lives for the whole run, after the main window.
    hooks.CreateLogbook = [](TfrmKvxMain&) { CreateLbDataModule(); };
    hooks.DestroyLogbook = [] { FreeLbDataModule(); };
    return PlannerMain(argc, argv, hooks);
}
