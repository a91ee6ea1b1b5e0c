// The main window's private messages and WM_COPYDATA look-ups: the one way
// the plug-ins (and a few windows of the planner) reach the plan and the
// loaded navigation data. The handlers live here, apart from the window, and
// read what they need through IKvxMessageHost, which TfrmKvxMain implements
// and tests fake.
//
// Pointers handed out point into the planner's own memory: the record a map
// object carries, a leg of the plan, the window's aircraft block. They stay
// owned by the planner and are valid until the plan or the database changes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/winmsg.h"

class TNavLayer;
class TFlightPlanObject;
class TVorObject;
class TNdbObject;
class TGpsObject;
struct TGpsNode;
struct TNavaidQuery;
class TMagVar;
struct TAircraftBlock;
struct TMapColorRecord;

class IKvxMessageHost {
public:
    virtual ~IKvxMessageHost() = default;

    // The navaid layer of a kind code (1 NDB, 2 ILS, 3 VOR, 4 airports,
    // 9 GPS intersections, 23 user fixes); nullptr when there is none.
    virtual TNavLayer* NavLayer(int Kind) = 0;
    // The one flight plan; nullptr before it is created.
    virtual TFlightPlanObject* FlightPlan() = 0;
    // The window's copy of the selected aircraft.
    virtual TAircraftBlock& Aircraft() = 0;
    // The magnetic-variation model (0 everywhere when not loaded).
    virtual const TMagVar& MagVar() = 0;
    // The colour record in use.
    virtual TMapColorRecord& MapColors() = 0;

    // Colours of the record to every presenter (and stored), then the map's
    // background, graticule and globe colours.
    virtual void ApplyMapColors() = 0;
    virtual void ApplyMapBaseColors() = 0;
    virtual void RedrawMap() = 0;
    // Centres the map on the point (globe units).
    virtual void CenterMapOn(int32_t Longitude, int32_t Latitude) = 0;
    // Runs the altitude action of the plan's mode (0 automatic, 1 aircraft,
    // 2 manual, as the plan numbers them).
    virtual void RunAltitudeAction(int Mode) = 0;
    // The auto-route options dialog, as its menu command opens it.
    virtual void ShowAutoRouteOptions() = 0;
    // The plan details line under the list of legs.
    virtual void SetPlanDetails(const std::string& Text) = 0;
    // The application's help for a context number.
    virtual void ShowHelpContext(int Context) = 0;
    // The link thread's connection ended with a reason.
    virtual void SimLinkLost() {}
};

// Handles Msg when it is one of the main window's private messages,
// WM_COPYDATA or WM_HELP: Result gets the answer and the call returns true.
// Any other message returns false (the window's default handling applies).
bool HandleKvxMessage(IKvxMessageHost& Host, UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT& Result);

// ---- Helpers of the handlers, public for the window and for tests ----------

// The help context WM_HELP opens.
inline constexpr int MainWindowHelpContext = 10;

// The plan details line: "Using Aircraft <name>, Alternate: <alternate>, Req.
// Fuel: <pounds> lbs". Pounds are the sum of the legs' fuel (US gallons) x 6.7
// for a jet (CraftType 0), x 6.0 for any other engine, rounded to a whole
// number; no plan means no fuel. The aircraft name and the alternate are
// Windows-1252 bytes (the name read within its 64-byte field); a null
// alternate counts as "n/a". A plan whose log could not be computed gives
// "... Plan cannot be computed: leg <from> to <to> cannot be flown in its
// wind" in place of the fuel. The result is UTF-8.
std::string FormatPlanDetails(const TAircraftBlock& Aircraft, const char* Alternate, const TFlightPlanObject* Plan);

// The WM_COPYDATA look-ups over one layer: the first object in layer order
// whose record ident equals the query's exactly (case-sensitive; the query's
// ident ends at its first zero or after 8 bytes), whose record lies less than
// half a degree away in latitude and in longitude, and less than 5,500 m away
// along the great circle. nullptr when none passes (or the object found is
// not of the layer's class).
const TVorObject* FindVorNear(const TNavLayer& Layer, const TNavaidQuery& Query);
const TNdbObject* FindNdbNear(const TNavLayer& Layer, const TNavaidQuery& Query);
const TGpsObject* FindGpsNear(const TNavLayer& Layer, const TNavaidQuery& Query);

// An intersection's record as the plug-ins read it: its TGpsNode directly
// followed by its RouteCount airway segments, in one block. The object keeps
// the segments apart, so the block is a copy held by this module, one per
// object, rebuilt whenever it no longer matches the object. A block stays at
// its address until the GPS layer changes (another layer or another object
// count, noticed at the next GPS message), DropGpsRecordBlocks is called, or
// the object's record changes; that is "until the database changes" as the
// plug-ins are told. Only the user-interface thread may call these.
const TGpsNode* GpsRecordBlock(const TGpsObject& Object);
// Frees every block (the window calls it when it empties the navaid layers).
void DropGpsRecordBlocks();
