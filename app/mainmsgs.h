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
};

// Handles Msg when it is one of the main window's private messages,
// WM_COPYDATA or WM_HELP: Result gets the answer and the call returns true.
// Any other message returns false (the window's default handling applies).
bool HandleKvxMessage(IKvxMessageHost& Host, UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT& Result);
