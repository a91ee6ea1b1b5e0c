// What the flight plan needs of the main window, as a small interface: the
// real main window implements it, tests use a recording fake. Changes reach
// the window as messages (kvxmsgs.h) sent to Handle(); everything else the
// plan asks for (the caption during routing, the settings store, the dialogs
// a plan command opens, letting window messages run) goes through the calls
// below, so the plan logic never touches a widget.
//
// Calls added after the first version have defaults, so a window written
// against the older interface keeps building.
#pragma once
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/acftfile.h"
#include "plan/navlegs.h"
#include "plan/simplan.h"
#include "platform/winmsg.h"

class TCustomIniFile;
class TXMLDPSTARType;

class IKvxMainServices {
public:
    virtual ~IKvxMainServices() = default;

    // The handle the plan's messages are sent to.
    virtual HWND Handle() = 0;
    // The caption of the message boxes the plan shows.
    virtual std::string ApplicationTitle() = 0;
    // The main window's caption; routing shows its progress there.
    virtual std::string Caption() = 0;
    virtual void SetCaption(const std::string& Text) = 0;
    // Runs the pending window messages. False when the application was asked
    // to quit: the quit request has then been posted again for the main loop
    // and the caller ends what it is doing.
    virtual bool ProcessMessages() = 0;
    // The settings store (the "FlightPlan" and dialog sections).
    virtual TCustomIniFile& Settings() = 0;

    // The wind dialog, preset with Direction and Speed; true on OK with the
    // entered values and whether they go to every leg.
    virtual bool ExecuteWind(int& Direction, int& Speed, bool& SetAll) = 0;
    // The speed-and-altitude dialog before a leg is inserted in manual mode,
    // captioned "Insert <Name>"; preset from and saved to the settings store.
    virtual bool ExecuteManualAlt(const std::string& Name, int& Speed, int& Alt) = 0;

    // Before a plan is saved for a simulator: the start-position question and
    // dialog for the plan's legs (the departure airport is found through
    // Lookup). The window's version runs AskDeparturePosition of
    // plan/ui/fsx_export.h; the default asks nothing and gives what an
    // unconfirmed dialog gives: no start position, IFR, direct.
    virtual TDepartureChoice AskDeparturePosition(const IPlanNavaidLookup& Lookup,
                                                  const std::vector<TLegRecord>& Legs)
    {
        return {};
    }
    // The procedure picker of a procedure insertion: the names of the
    // Document's procedures of Kind (1 DP, 2 STAR, 3 approach) in file order,
    // in a list dialog captioned Caption whose list is labelled Label. True
    // on OK, with Row the chosen row or -1 when none was chosen. The default
    // is a cancelled dialog.
    virtual bool ChooseProcedure(const TXMLDPSTARType& Document, int Kind, const std::string& Caption,
                                 const std::string& Label, int& Row)
    {
        return false;
    }
    // A loaded plan carried an aircraft: the user's aircraft file selects the
    // record of that name, or gains it. The file reports its own failures.
    virtual void AddAircraftToFile(const TAircraftBlock& Block) { ::AddAircraftToFile(nullptr, Block); }
};
