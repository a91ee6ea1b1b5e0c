// The main window's aircraft command: the aircraft manager, and afterwards,
// when the user made another aircraft active (or edited the active one), the
// plan flown with that aircraft and the details line showing it.
#include "app/main.h"

#include "core/kvxstore.h"
#include "plan/kvxmsgs.h"
#include "plan/plnobj.h"
#include "plan/ui/aircraft.h"
#include "platform/dialogs.h"
#include "platform/records.h"

void TfrmKvxMain::mnuAircraftClick()
{
    ReleaseServiceStore();
    TDataStore store;
    TfrmKvxAircraft form(this);
    form.Store = &store;
    form.OnHelp = [this](int Context) { ShowHelpContext(Context); };
    RunModal(form);
    if (!form.ActiveChanged)
        return;
    form.GetActiveAircraft(FAircraft);
    // The plan copies the block, recalculates and refreshes the list of legs.
    FFlightPlan->SetAircraft(FAircraft);
    std::string alternate = "n/a";
    if (FFlightPlan->HasAlternate() && FFlightPlan->Alternate().wType == 4)
        alternate = FixedString(FFlightPlan->Alternate().szId);
    SendMessage(Handle(), WM_KVX_PLAN_CHANGED, reinterpret_cast<WPARAM>(&FAircraft),
                reinterpret_cast<LPARAM>(alternate.c_str()));
}
