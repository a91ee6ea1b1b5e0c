// What the module tests share:
// - fixture plans: small text files of legs (plans/*.txt), read into
//   TLegRecords exactly as written, with no computation in between, so a
//   golden file can be worked out by hand from the plan and the format;
// - TModuleTestHost: the main window as a module meets it, the real message
//   dispatcher behind a window handle, over navaid layers and a flight plan
//   the test fills;
// - TModulesFolder: a program folder whose modules/ holds copies of the
//   modules a test names, made the program's folder while it lives.
//
// A fixture plan has one line per leg, "leg" followed by fields of the leg
// record as name=value (text in double quotes when it holds blanks), and at
// most one "alternate" line of the same form. Fields left out are 0. Lines
// starting with "#" are comments.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainmsgs.h"
#include "app/modhost.h"
#include "core/acftblock.h"
#include "core/kvxutils.h"
#include "core/magvar.h"
#include "map/mapcolors.h"
#include "plan/kvxmsgs.h"
#include "plan/planrecs.h"
#include "plan/plnobj.h"
#include "platform/folders.h"
#include "platform/inifiles.h"
#include "platform/records.h"
#include "tests/app/navfixture.h"
#include "tests/common/testutil.h"
#include "tests/map/navtestmap.h"

// ---- Paths ---------------------------------------------------------------------

inline std::string ShippedModule(const std::string& Name) { return std::string(KVX_MODULES_DIR) + "/" + Name + ".so"; }
inline std::string TestModule(const std::string& Name) { return std::string(KVX_TEST_MODULES_DIR) + "/" + Name + ".so"; }
inline std::string ModulesSource(const std::string& Relative)
{
    return std::string(KVX_SOURCE_DIR) + "/tests/modules/" + Relative;
}
inline std::string ModulesIni() { return GetKvxDataFolder() + "modules.ini"; }

// ---- Fixture plans ---------------------------------------------------------------

struct TFixturePlan {
    std::vector<TLegRecord> Legs;
    TLegRecord Alternate = MakeLegRecord(0);
};

namespace fixture_detail {

using TNumberField = double TLegRecord::*;

inline const std::map<std::string, TNumberField>& NumberFields()
{
    static const std::map<std::string, TNumberField> fields = {
        {"nLatY", &TLegRecord::nLatY},
        {"nLonX", &TLegRecord::nLonX},
        {"nAlt", &TLegRecord::nAlt},
        {"nFreq", &TLegRecord::nFreq},
        {"wMagDev", &TLegRecord::wMagDev},
        {"wApproach", &TLegRecord::wApproach},
        {"wRange", &TLegRecord::wRange},
        {"wWindVel", &TLegRecord::wWindVel},
        {"wWindHdg", &TLegRecord::wWindHdg},
        {"wHeading", &TLegRecord::wHeading},
        {"nDist", &TLegRecord::nDist},
        {"nTdist", &TLegRecord::nTdist},
        {"nEte", &TLegRecord::nEte},
        {"nTete", &TLegRecord::nTete},
        {"nFuel", &TLegRecord::nFuel},
        {"nTFuel", &TLegRecord::nTFuel},
        {"nCorrectedSpeed", &TLegRecord::nCorrectedSpeed},
        {"wCorrectedHdg", &TLegRecord::wCorrectedHdg},
        {"nManualSpeed", &TLegRecord::nManualSpeed},
        {"nOriginalAlt", &TLegRecord::nOriginalAlt},
        {"nManualAlt", &TLegRecord::nManualAlt},
        {"nEndLatY", &TLegRecord::nEndLatY},
        {"nEndLonX", &TLegRecord::nEndLonX},
    };
    return fields;
}

// Splits "name=value" pairs; a value in double quotes may hold blanks, and
// there a backslash writes the byte after it (\" a double quote, \\ a
// backslash) or, as \xHH, the byte of two hexadecimal digits (a letter of
// Windows-1252, say).
inline bool NextPair(std::istream& In, std::string& Name, std::string& Value)
{
    In >> std::ws;
    Name.clear();
    Value.clear();
    char c;
    while (In.get(c) && c != '=')
        Name += c;
    if (!In)
        return false;
    if (In.peek() == '"') {
        In.get(c);
        while (In.get(c) && c != '"') {
            if (c == '\\' && In.get(c) && c == 'x') {
                char hex[3] = {};
                In.get(hex[0]);
                In.get(hex[1]);
                c = static_cast<char>(std::stoi(hex, nullptr, 16));
            }
            Value += c;
        }
    } else {
        In >> Value;
    }
    return true;
}

inline void SetField(TLegRecord& Leg, const std::string& Name, const std::string& Value, const std::string& Where)
{
    if (Name == "wType") {
        Leg.wType = static_cast<uint16_t>(std::stoi(Value));
    } else if (Name == "szId") {
        SetLegIdent(Leg, Value);
    } else if (Name == "szName") {
        SetLegName(Leg, Value);
    } else if (const auto it = NumberFields().find(Name); it != NumberFields().end()) {
        Leg.*(it->second) = std::stod(Value);
    } else {
        ADD_FAILURE() << Where << ": no leg field " << Name;
    }
}

} // namespace fixture_detail

inline TFixturePlan ReadFixturePlan(const std::string& Name)
{
    TFixturePlan plan;
    const std::string path = ModulesSource("plans/" + Name);
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "no fixture plan " << path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#')
            continue;
        const std::string where = Name + ":" + std::to_string(number);
        TLegRecord leg = MakeLegRecord(0);
        std::string field, value;
        while (fixture_detail::NextPair(words, field, value))
            fixture_detail::SetField(leg, field, value, where);
        if (kind == "leg")
            plan.Legs.push_back(leg);
        else if (kind == "alternate")
            plan.Alternate = leg;
        else
            ADD_FAILURE() << where << ": unknown line " << kind;
    }
    return plan;
}

// ---- The main window as a module meets it ------------------------------------------

class TModuleTestHost final : public TWindowHost, public IKvxMessageHost {
public:
    TModuleTestHost() : Plan(nullptr, " ", 0, nullptr)
    {
        AircraftBlock.RecordMark = AircraftRecordMark;
        AircraftBlock.CruiseAlt = 9500;
        AircraftBlock.CruiseSpeed = 150;
        AircraftBlock.ClimbRate = 700;
        AircraftBlock.ClimbSpeed = 90;
        AircraftBlock.DescentRate = 500;
        AircraftBlock.DescentSpeed = 120;
        AircraftBlock.ClimbFuel = AircraftBlock.CruiseFuel = AircraftBlock.DescentFuel = 10;
        AircraftBlock.CraftType = ctProp;
        SetFixedString(AircraftBlock.Name, "Test aircraft", false);
        Plan.SetAircraft(AircraftBlock);
    }

    TLayeredGlobe Map;  // nothing drawn
    TNavaidLayers Layers{Map};
    TFlightPlanObject Plan;
    TAircraftBlock AircraftBlock{};
    TMagVar Variation;
    TMapColorRecord Colors = DefaultMapColors;

    // Every message the window received, in order, and the altitude modes
    // the modules asked for.
    std::vector<UINT> Received;
    std::vector<int> AltitudeModes;

    // The fixture plan's legs become the plan's, as they are; its alternate
    // (when it is an airport) becomes the plan's alternate airport.
    void LoadPlan(const TFixturePlan& Fixture)
    {
        Plan.Clear();
        for (const TLegRecord& leg : Fixture.Legs)
            Plan.AddLeg(leg);
        if (Fixture.Alternate.wType == kcAirport) {
            TAirportInfo airport{};
            airport.Kind = kcAirport;
            airport.Lat = DegreesToGlobeUnits(Fixture.Alternate.nLatY);
            airport.Lon = DegreesToGlobeUnits(Fixture.Alternate.nLonX);
            airport.Elevation = static_cast<int16_t>(Fixture.Alternate.nAlt);
            airport.SetIdent(LegIdent(Fixture.Alternate));
            airport.SetName(LegName(Fixture.Alternate));
            Plan.SetAlternate(airport);
        }
    }
    std::vector<std::string> LegIdents() const
    {
        std::vector<std::string> idents;
        for (const TLegRecord& leg : Plan.Legs())
            idents.push_back(LegIdent(leg));
        return idents;
    }
    int Count(UINT Msg) const { return static_cast<int>(std::count(Received.begin(), Received.end(), Msg)); }

    LRESULT WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) override
    {
        Received.push_back(Msg);
        LRESULT result = 0;
        HandleKvxMessage(*this, Msg, wParam, lParam, result);
        return result;
    }

    TNavLayer* NavLayer(int Kind) override { return Layers.ByKind(Kind); }
    TFlightPlanObject* FlightPlan() override { return &Plan; }
    TAircraftBlock& Aircraft() override { return AircraftBlock; }
    const TMagVar& MagVar() override { return Variation; }
    TMapColorRecord& MapColors() override { return Colors; }
    void ApplyMapColors() override {}
    void ApplyMapBaseColors() override {}
    void RedrawMap() override {}
    void CenterMapOn(int32_t, int32_t) override {}
    void RunAltitudeAction(int Mode) override { AltitudeModes.push_back(Mode); }
    void ShowAutoRouteOptions() override {}
    void SetPlanDetails(const std::string&) override {}
    void ShowHelpContext(int) override {}
};

// ---- A program folder with modules ------------------------------------------------------

class TModulesFolder {
public:
    // Copies of the given module files (full paths) in <folder>/modules.
    explicit TModulesFolder(const std::vector<std::string>& Modules)
    {
        namespace fs = std::filesystem;
        const char* previous = std::getenv("KVX_PROGRAM_DIR");
        previous_ = previous ? previous : "";
        fs::create_directories(Folder());
        for (const std::string& module : Modules)
            Add(module);
        ::setenv("KVX_PROGRAM_DIR", program_.Path().c_str(), 1);
    }
    ~TModulesFolder() { ::setenv("KVX_PROGRAM_DIR", previous_.c_str(), 1); }
    TModulesFolder(const TModulesFolder&) = delete;
    TModulesFolder& operator=(const TModulesFolder&) = delete;

    // The modules folder with its trailing "/".
    std::string Folder() const { return program_.Path() + "/modules/"; }
    std::string Program() const { return program_.Path(); }
    // The copy of a module file.
    std::string Add(const std::string& Module)
    {
        namespace fs = std::filesystem;
        const std::string target = Folder() + fs::path(Module).filename().string();
        fs::copy_file(Module, target, fs::copy_options::overwrite_existing);
        return target;
    }
    std::string Path(const std::string& Name) const { return Folder() + Name; }

private:
    TTempDir program_;
    std::string previous_;
};

// Writes the lines to modules.ini, replacing it.
inline void WriteModulesIni(const std::string& Text) { WriteFileText(ModulesIni(), Text); }

// The record module_info gives for the library, listed for export or import,
// or nothing (Found false) when the listing skips it.
struct TListedModule {
    bool Found = false;
    TModuleRecord Record{};
};
inline TListedModule ListedModule(const std::string& Folder, bool Import, const std::string& Library)
{
    TListedModule listed;
    EnumerateModules(Folder, Import, [&](const TModuleRecord& Record, const std::string& Path) {
        if (std::filesystem::path(Path).filename() == Library) {
            listed.Found = true;
            listed.Record = Record;
        }
    });
    return listed;
}
