// Every format the planner both writes and reads, driven through the main
// window's commands as a user drives them: File > Save As (or Save flight
// track, or Flight Plan > Export through a module), then File > New, then
// File > Open (or Insert flight track, or Flight Plan > Import), three
// times over. One plan carries what the formats treat apart: a departure
// procedure, user waypoints, points the loaded database does not hold, a
// STAR, an approach, accented idents and names, and the merged top of climb
// and begin of descent of a short route.
//
// The first read gives what the format keeps (stated per row); every later
// read gives the first one's legs back unchanged, computed points included.
#include <gtest/gtest.h>

#include <QDialog>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "map/navdbload.h"
#include "plan/planrecs.h"
#include "plan/plnobj.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/map/navtestmap.h"
#include "tests/modules/maincommands.h"
#include "tests/modules/modworld.h"

namespace {

// ---- The world and the plan -----------------------------------------------------

// A position as the database stores it: whole globe units.
double Stored(double Degrees) { return Units(Degrees) / 5'400'000.0; }

// Zürich to Basel-Mulhouse, about 50 NM: too short for the jet below to
// reach its cruise altitude, so its climb and descent meet in one point.
// The database holds both airports (each with a runway for the FSNavigator
// export's dialog), two VORs, an NDB and an intersection; the procedures'
// points, a user waypoint and an intersection of another database are not
// in it. Every point lies well over 6 km from any navaid but its own.
std::string WriteRoundTripDatabase(const std::string& Path)
{
    TNavTestMap world;
    const auto airport = [&](const char* Ident, double Lat, double Lon, const char* Name, double RunwayLat,
                             double RunwayLon, uint16_t Number) {
        (new TAirportObject(world.AirportLayer, world.P.Airport))
            ->AssignRecord(AirportRec(Ident, Lat, Lon, Name),
                           {TestRunway(RunwayLat, RunwayLon, Number, rdNone, 0x6000, 10000)});
    };
    airport("LFSB", 47.59, 7.5292, "B\xE2le-Mulhouse", 47.6, 7.525, 15);
    airport("LSZH", 47.4581, 8.5481, "Z\xFC" "rich", 47.465, 8.54, 14);
    (new TVorObject(world.VorLayer, world.P.Vor))
        ->AssignRecord(VorRec("KLO", "LS", 47.53, 8.35, 114'850'000, "Kloten"));
    (new TVorObject(world.VorLayer, world.P.Vor))
        ->AssignRecord(VorRec("MUL", "LF", 47.655, 7.58, 116'650'000, "Mulhouse"));
    (new TNdbObject(world.NdbLayer, world.P.Ndb))->AssignRecord(NdbRec("BN", "LS", 47.61, 7.7, 389, "Binningen"));
    (new TGpsObject(world.GpsLayer, world.P.Gps))->AssignRecord(GpsRec("ROLSA", "LS", 47.56, 8.05));
    EXPECT_EQ(SaveNavDatabase(Path, world.P), 0);
    return Path;
}

TLegRecord PlanLeg(uint16_t Kind, const char* Ident, const char* Name, double Lat, double Lon)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    if (Kind == kcAirport)
        leg.nAlt = leg.nOriginalAlt = 364;  // the airports' elevation: the route's ends stay there
    return leg;
}

// The user's legs, as the plan holds them before any file; the navaids of
// the database at its positions, with its names.
std::vector<TLegRecord> RoundTripRoute()
{
    return {
        PlanLeg(kcAirport, "LSZH", "Z\xFC" "rich", Stored(47.4581), Stored(8.5481)),
        PlanLeg(kcDpFix, "ZH551", "ZH551", 47.5, 8.45),
        PlanLeg(kcDpVor, "KLO", "Kloten", Stored(47.53), Stored(8.35)),
        PlanLeg(kcFix, "CAF\xC9", "Caf\xE9 M\xFCller", 47.55123, 8.20456),
        PlanLeg(kcGps, "ROLSA", "LS.ROLSA", Stored(47.56), Stored(8.05)),
        PlanLeg(kcGps, "XAMUS", "LF.XAMUS", 47.57, 7.92),  // of another database
        PlanLeg(kcStarFix, "BS401", "BS401", 47.60001, 7.80002),
        PlanLeg(kcStarNdb, "BN", "Binningen", Stored(47.61), Stored(7.7)),
        PlanLeg(kcApproachFix, "FI15", "FI15", 47.63, 7.62),
        PlanLeg(kcApproachVor, "MUL", "Mulhouse", Stored(47.655), Stored(7.58)),
        PlanLeg(kcAirport, "LFSB", "B\xE2le-Mulhouse", Stored(47.59), Stored(7.5292)),
    };
}

// A jet that needs well over 50 NM to climb and descend.
TAircraftBlock RoundTripAircraft()
{
    TAircraftBlock a{};
    a.RecordMark = AircraftRecordMark;
    a.MaxFuel = 5000;
    a.ClimbRate = 2000;
    a.ClimbSpeed = 250;
    a.DescentRate = 2000;
    a.DescentSpeed = 300;
    a.CruiseAlt = 35000;
    a.CruiseSpeed = 450;
    a.ClimbFuel = a.CruiseFuel = a.DescentFuel = 800;
    a.CraftType = ctJet;
    SetFixedString(a.Name, "Test jet", false);
    return a;
}

// ---- Legs as the table compares them ------------------------------------------------

struct TReadLeg {
    std::string Text;  // "kind ident name"
    double Lat, Lon;
};

std::vector<TReadLeg> ReadLegs(const std::vector<TLegRecord>& Legs, bool WithComputed)
{
    std::vector<TReadLeg> read;
    for (const TLegRecord& leg : Legs)
        if (WithComputed || !IsComputedKind(leg.wType))
            read.push_back({std::to_string(leg.wType) + " " + LegIdent(leg) + " " + LegName(leg), leg.nLatY,
                            leg.nLonX});
    return read;
}

std::vector<std::string> Texts(const std::vector<TReadLeg>& Legs)
{
    std::vector<std::string> texts;
    for (const TReadLeg& leg : Legs)
        texts.push_back(leg.Text);
    return texts;
}

void ExpectSamePlaces(const std::vector<TReadLeg>& Got, const std::vector<TReadLeg>& Want, double Precision)
{
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t i = 0; i < Got.size(); ++i) {
        EXPECT_NEAR(Got[i].Lat, Want[i].Lat, Precision) << i << " " << Got[i].Text;
        EXPECT_NEAR(Got[i].Lon, Want[i].Lon, Precision) << i << " " << Got[i].Text;
    }
}

// ---- The commands --------------------------------------------------------------------

// How a row writes the plan and reads it back.
enum class TWrite { SaveAs, SaveTrack, Export };
enum class TRead { Open, InsertTrack, Import };

// Runs the action with the dialogs answered; no box may report a failure.
// Questions (the simulator plans' start position) are answered No.
void RunCommand(TfrmKvxMain& W, const char* Action, const std::string& File, int Filter, const std::string& Module)
{
    W.FlightPlan()->SetModified(false);  // nothing to ask about
    // A module's own dialog (the FS2004 variant, the first runway ends
    // offered) is confirmed as it opens.
    TCommandDialogs dialogs;
    dialogs.File = File;
    dialogs.Filter = Filter;
    dialogs.Entry = Module;
    dialogs.ModuleDialog = [](QDialog& Dialog) {
        Dialog.setResult(QDialog::Rejected);
        Press(Dialog, IDOK);
        return Dialog.result();
    };
    TScriptedMessageBoxes boxes({IDNO});
    W.Action(Action)->trigger();
    EXPECT_EQ(dialogs.FileDialogs, 1) << Action;
    for (const TMessageBoxCall& box : boxes.Calls()) {
        const unsigned icon = box.Flags & 0xF0u;
        EXPECT_TRUE(icon != MB_ICONERROR && icon != MB_ICONWARNING) << Action << ": " << box.Text;
    }
}

struct TFormat {
    const char* name;
    const char* extension;
    TWrite write;
    int saveFilter;      // Save As: the format's filter
    TRead read;
    int openFilter;      // Open: the format's filter
    const char* module;  // Export and Import: the module's entry; FS2004 GPS: Export only
    double precision;    // of the positions the format writes, degrees
    // The user's legs of the first read, "kind ident name".
    std::vector<std::string> first;
};

class PlanRoundTrip : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        std::filesystem::remove(ModulesIni());
        AddProgramModules(programDir_->Path(), {ShippedModule("pofs9gps"), ShippedModule("polvl767"),
                                                ShippedModule("posqbold"), ShippedModule("ponavig4")});
    }

    void Write(TfrmKvxMain& W, const TFormat& F, const std::string& File)
    {
        switch (F.write) {
        case TWrite::SaveAs: RunCommand(W, "ActionSaveFlightPlanAs", File, F.saveFilter, ""); break;
        case TWrite::SaveTrack: RunCommand(W, "ActionSaveFlightTrack", File, 1, ""); break;
        case TWrite::Export: RunCommand(W, "ActionFlightPlanExport", File, 0, F.module); break;
        }
        ASSERT_TRUE(std::filesystem::exists(File));
    }

    void Read(TfrmKvxMain& W, const TFormat& F, const std::string& File)
    {
        W.FlightPlan()->SetModified(false);
        W.Action("ActionNewFlightPlan")->trigger();
        ASSERT_EQ(W.FlightPlan()->LegCount(), 0);
        switch (F.read) {
        case TRead::Open: RunCommand(W, "ActionOpenFlightPlan", File, F.openFilter, ""); break;
        case TRead::InsertTrack: RunCommand(W, "ActionInsertFlightTrack", File, 1, ""); break;
        case TRead::Import: RunCommand(W, "ActionFlightPlanImport", File, 0, F.module); break;
        }
    }
};

} // namespace

TEST_F(PlanRoundTrip, EveryFormatGivesItsFirstReadBackUnchanged)
{
    // Single-byte texts as the legs hold them (Windows-1252).
    const std::string zurich = "Z\xFC" "rich", basel = "B\xE2le-Mulhouse", cafe = "CAF\xC9";
    const std::string airports[2] = {"4 LSZH " + zurich, "4 LFSB " + basel};
    // Kept whole by the planner's own files.
    const std::vector<std::string> own = {
        airports[0], "17 ZH551 ZH551", "15 KLO Kloten", "23 " + cafe + " Caf\xE9 M\xFCller", "9 ROLSA LS.ROLSA",
        "9 XAMUS LF.XAMUS", "22 BS401 BS401", "21 BN Binningen", "29 FI15 FI15", "27 MUL Mulhouse", airports[1]};
    // The simulator plans name a point and its type: the database's navaids
    // come back as its own kinds and names, procedure legs as plain navaids.
    // FSX keeps points the database lacks as user waypoints of their ident,
    // FS2004 as GPS waypoints of their ident in region 0, which has no
    // text: the name is "." and the ident, as any intersection's.
    const std::vector<std::string> fsx = {
        airports[0], "23 ZH551 ZH551", "3 KLO Kloten", "23 " + cafe + " " + cafe, "9 ROLSA LS.ROLSA",
        "23 XAMUS XAMUS", "23 BS401 BS401", "1 BN Binningen", "23 FI15 FI15", "3 MUL Mulhouse", airports[1]};
    const std::vector<std::string> fs2004 = {
        airports[0], "9 ZH551 .ZH551", "3 KLO Kloten", "9 " + cafe + " ." + cafe, "9 ROLSA LS.ROLSA",
        "9 XAMUS .XAMUS", "9 BS401 .BS401", "1 BN Binningen", "9 FI15 .FI15", "3 MUL Mulhouse", airports[1]};
    const double minute = 1.0 / 60;
    const TFormat formats[] = {
        {"own plan file", "kvx4", TWrite::SaveAs, 1, TRead::Open, 1, "", 1e-6, own},
        {"own track file", "kvx4", TWrite::SaveTrack, 0, TRead::InsertTrack, 0, "", 1e-6, own},
        // Seconds of at least 0.01 (a whole minute is written 0.01" past it).
        {"FSX plan", "pln", TWrite::SaveAs, 2, TRead::Open, 3, "", 0.011 / 3600, fsx},
        {"FS2004 plan", "pln", TWrite::SaveAs, 3, TRead::Open, 3, "", 0.01 * minute, fs2004},
        {"FS2004 GPS module's plan", "pln", TWrite::Export, 0, TRead::Open, 3, "Flight Simulator 2004/2002 GPS",
         0.01 * minute, fs2004},
        // The Level-D route looks every point up by its ident in the
        // window's database, whatever its kind: none found, a user waypoint.
        {"Level-D 767 route", "rte", TWrite::Export, 0, TRead::Import, 0, "Level-D 767", 1e-6,
         {airports[0], "23 ZH551 ZH551", "3 KLO Kloten", "23 " + cafe + " " + cafe, "9 ROLSA LS.ROLSA",
          "23 XAMUS XAMUS", "23 BS401 BS401", "1 BN Binningen", "23 FI15 FI15", "3 MUL Mulhouse", airports[1]}},
        // The old SquawkBox plan looks up only airports, NDBs and VORs; an
        // intersection, found or not, is a user waypoint of its ident.
        {"old SquawkBox plan", "sbp", TWrite::Export, 0, TRead::Import, 0, "SquawkBox FMS (old format)", 1e-6,
         {airports[0], "9 ZH551 ZH551", "3 KLO Kloten", "9 " + cafe + " " + cafe, "9 ROLSA ROLSA",
          "9 XAMUS XAMUS", "9 BS401 BS401", "1 BN Binningen", "9 FI15 FI15", "3 MUL Mulhouse", airports[1]}},
        // FSNavigator keeps a kind and a position: navaids found there, the
        // rest user waypoints named by their place in the file; the ends
        // are the runways', which give their airports back.
        {"FSNavigator plan", "fsn", TWrite::Export, 0, TRead::Import, 0, "FSNavigator 4.x", 5e-6,
         {airports[0], "23 Fix01 Fix01", "3 KLO Kloten", "23 Fix03 Fix03", "9 ROLSA LS.ROLSA", "23 Fix05 Fix05",
          "23 Fix06 Fix06", "1 BN Binningen", "23 Fix08 Fix08", "3 MUL Mulhouse", airports[1]}},
    };

    auto w = Start();
    ASSERT_EQ(w->LoadDatabaseFiles({WriteRoundTripDatabase(scratch_->File("zurich.kvx4"))}), 1);
    const std::vector<TLegRecord> route = RoundTripRoute();
    const std::vector<TReadLeg> original = ReadLegs(route, false);
    ASSERT_EQ(Texts(original), own);

    for (const TFormat& f : formats) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(f.first.size(), original.size());
        // The plan as the user made it, in the aircraft mode: the merged
        // point sits among its legs.
        w->Action("ActionAltitudeAircraft")->trigger();
        w->FlightPlan()->SetAircraft(RoundTripAircraft());
        w->FlightPlan()->Clear();
        for (const TLegRecord& leg : route)
            w->FlightPlan()->AddLeg(leg);
        w->FlightPlan()->Recalculate();
        ASSERT_EQ(w->FlightPlan()->LegCount(), static_cast<int>(route.size()) + 1);
        ASSERT_EQ(std::count_if(w->FlightPlan()->Legs().begin(), w->FlightPlan()->Legs().end(),
                                [](const TLegRecord& Leg) { return Leg.wType == kcTopAndDescent; }),
                  1);

        std::vector<std::vector<TLegRecord>> reads;
        for (int pass = 1; pass <= 3; ++pass) {
            SCOPED_TRACE("read " + std::to_string(pass));
            const std::string file = scratch_->File("plan" + std::to_string(pass) + "." + f.extension);
            ASSERT_NO_FATAL_FAILURE(Write(*w, f, file));
            ASSERT_NO_FATAL_FAILURE(Read(*w, f, file));
            reads.push_back(w->FlightPlan()->Legs());
        }
        // The first read: what the format keeps of the user's legs, where
        // they were.
        const std::vector<TReadLeg> first = ReadLegs(reads[0], false);
        EXPECT_EQ(Texts(first), f.first);
        ExpectSamePlaces(first, original, f.precision);
        // The later reads: the first one's legs, computed points included.
        for (int pass = 1; pass < 3; ++pass) {
            SCOPED_TRACE("read " + std::to_string(pass + 1) + " against read 1");
            EXPECT_EQ(Texts(ReadLegs(reads[pass], true)), Texts(ReadLegs(reads[0], true)));
            ExpectSamePlaces(ReadLegs(reads[pass], true), ReadLegs(reads[0], true), f.precision);
        }
    }
}
