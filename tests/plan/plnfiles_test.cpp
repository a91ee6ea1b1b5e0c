// The flight plan's files through the plan object: round trips in every
// format it writes, what a load takes from the file (altitude mode, aircraft,
// alternate, winds), older plans and tracks made by the test writer, tracks
// inserted before the selected leg, and every failure: the plan stays exactly
// as it was, the user sees one box, a failed save keeps the old file and the
// modified flag, and a file is only ever written in the format asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "fake_navlookup.h"
#include "fakemain.h"
#include "oldplan_writer.h"
#include "plan/fsplanparser.h"
#include "plan/fsxplanfile.h"
#include "plan/oldplan.h"
#include "plan/planfile.h"
#include "planfixture.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "programdir.h"

namespace {

// Seattle to Portland; whole minutes, so every position is exact in globe units.
TFakeNavLookup NorthwestDatabase()
{
    TFakeNavLookup db;
    db.Variation = -16;
    TPlanAirport ksea, kpdx, kolm;
    ksea.Info = FakeAirport("KSEA", "Seattle Tacoma", Minutes(47, 27), Minutes(-122, 18), 433);
    kpdx.Info = FakeAirport("KPDX", "Portland Intl", Minutes(45, 35), Minutes(-122, 36), 31);
    kolm.Info = FakeAirport("KOLM", "Olympia", Minutes(46, 58), Minutes(-122, 54), 209);
    db.Airports = {ksea, kpdx, kolm};
    db.Vors = {FakeVor("SEA", "Seattle", "K1", Minutes(47, 26), Minutes(-122, 19), 116'800'000)};
    db.Ndbs = {FakeNdb("OL", "Olympia", "K1", Minutes(46, 30), Minutes(-122, 48), 400'000'000)};
    return db;
}

TLegRecord GpsLeg(const char* Ident, double Lat, double Lon, double WindHdg = 0, double WindVel = 0)
{
    TLegRecord leg = MakeLegRecord(kcGps);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Ident);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    leg.nAlt = 6000;
    leg.wWindHdg = WindHdg;
    leg.wWindVel = WindVel;
    return leg;
}

std::vector<std::string> Idents(const TFlightPlanObject& Plan)
{
    std::vector<std::string> ids;
    for (const TLegRecord& leg : Plan.Legs())
        ids.push_back(LegIdent(leg));
    return ids;
}

// One plan object with its own window and nav log, flown by the window's
// aircraft as the planner always has one (a plan without air speed cannot
// fly any wind, and says so).
struct TPlanRig {
    TFakeMainWindow main;
    TFakeNavLogView view;
    TFlightPlanObject plan{nullptr, " ", 0, nullptr};

    explicit TPlanRig(const IPlanNavaidLookup* Lookup)
    {
        main.Plan = &plan;
        plan.AttachView(&main, &view);
        plan.SetNavaidLookup(Lookup);
        plan.SetUseTocBod(false);  // only the legs the user placed
        TAircraftBlock aircraft = FixtureAircraft();
        SetFixedString(aircraft.Name, "Window's aircraft", false);
        plan.SetAircraft(aircraft);
    }
};

// What a failed operation must leave exactly as it was.
struct TPlanSnapshot {
    std::string LegBytes;
    std::string Alternate;
    std::string Aircraft;
    TAltitudeMode Mode;
    bool Modified;
    TSimPlanFormat Format;

    explicit TPlanSnapshot(TFlightPlanObject& Plan)
        : LegBytes(reinterpret_cast<const char*>(Plan.Legs().data()), Plan.Legs().size() * sizeof(TLegRecord)),
          Alternate(Plan.HasAlternate() ? LegIdent(Plan.Alternate()) : ""),
          Aircraft(FixedString(Plan.GetAircraft()->Name)),
          Mode(Plan.AltitudeMode()),
          Modified(Plan.Modified()),
          Format(Plan.LoadedSimFormat())
    {
    }
    bool operator==(const TPlanSnapshot&) const = default;
};

class PlanFilesTest : public ::testing::Test {
protected:
    PlanFilesTest() : db(NorthwestDatabase()), rig(&db) {}

    TFlightPlanObject& plan() { return rig.plan; }

    // KSEA, SEA (wind 270/20), OL, KPDX, alternate KOLM, the Cessna, automatic mode.
    void BuildSeattlePortland()
    {
        TFlightPlanObject& p = plan();
        p.DisableRecalc();
        p.SetAircraft(FixtureAircraft());
        p.AddLeg(MakeAirportLeg(db.Airports[0].Info, db));
        TLegRecord sea = MakeVorLeg(db.Vors[0], db);
        sea.wWindHdg = 270;
        sea.wWindVel = 20;
        p.AddLeg(sea);
        p.AddLeg(MakeNdbLeg(db.Ndbs[0], db));
        p.AddLeg(MakeAirportLeg(db.Airports[1].Info, db));
        p.SetAlternate(db.Airports[2].Info);
        p.EnableRecalc();
        p.SetAltitudeMode(amAutomatic);
        ASSERT_TRUE(p.Modified());
    }

    TFakeNavLookup db;
    TPlanRig rig;
    TTempDir dir;
    TScriptedMessageBoxes boxes;
};

// ---- round trips ------------------------------------------------------------------

TEST_F(PlanFilesTest, EachFormatRoundTripsThroughThePlan)
{
    BuildSeattlePortland();
    struct Case {
        const char* name;
        int saveKind, openKind;
        bool carriesPlanData;  // altitude mode, aircraft, alternate, winds
        TSimPlanFormat format;
    };
    const Case cases[] = {
        {"own plan file", pskOwnPlan, pokOwnPlan, true, TSimPlanFormat::Unknown},
        {"all files: own plan file", pskAllFiles, pokOwnPlan, true, TSimPlanFormat::Unknown},
        {"FSX plan", pskFsxPlan, pokSimPlan, false, TSimPlanFormat::Fsx},
        {"FS2004 plan", pskFs2004Plan, pokSimPlan, false, TSimPlanFormat::Fs2004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".pln");
        plan().SetModified(true);
        ASSERT_EQ(plan().SaveToFile(path, c.saveKind), 0);
        EXPECT_FALSE(plan().Modified());

        // The bytes are the format asked for.
        const std::string bytes = ReadFileText(path);
        TPlanFileData own;
        EXPECT_EQ(ReadPlanFile(path, own).Ok(), c.format == TSimPlanFormat::Unknown);
        EXPECT_EQ(IsFs2004PlanText(bytes), c.format == TSimPlanFormat::Fs2004);
        EXPECT_EQ(bytes.find("<SimBase.Document") != std::string::npos, c.format == TSimPlanFormat::Fsx);

        TPlanRig other(&db);
        ASSERT_EQ(other.plan.LoadFromFile(path, c.openKind), 0);
        EXPECT_EQ(boxes.Count(), 0u);
        ASSERT_EQ(other.plan.LegCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const TLegRecord& a = *plan().GetLeg(i);
            const TLegRecord& b = *other.plan.GetLeg(i);
            EXPECT_EQ(b.wType, a.wType) << i;
            EXPECT_EQ(LegIdent(b), LegIdent(a)) << i;
            EXPECT_NEAR(b.nLatY, a.nLatY, 1e-6) << i;
            EXPECT_NEAR(b.nLonX, a.nLonX, 1e-6) << i;
        }
        EXPECT_FALSE(other.plan.Modified());
        EXPECT_EQ(other.view.RowCount(), 4);
        EXPECT_EQ(other.plan.LoadedSimFormat(), c.format);

        const std::string aircraft = FixedString(other.plan.GetAircraft()->Name);
        const TWindEntry* wind = other.plan.Winds().Find("SEA");
        ASSERT_NE(wind, nullptr);
        if (c.carriesPlanData) {
            EXPECT_EQ(other.plan.AltitudeMode(), amAutomatic);
            EXPECT_EQ(aircraft, "Cessna");
            EXPECT_EQ(other.main.AircraftAddedToFile, std::vector<std::string>{"Cessna"});
            ASSERT_TRUE(other.plan.HasAlternate());
            EXPECT_EQ(LegIdent(other.plan.Alternate()), "KOLM");
            EXPECT_EQ(wind->Direction, 270);
            EXPECT_EQ(wind->Speed, 20);
        } else {
            // A simulator plan holds the route alone.
            EXPECT_EQ(other.plan.AltitudeMode(), amAircraft);
            EXPECT_EQ(aircraft, "Window's aircraft");
            EXPECT_TRUE(other.main.AircraftAddedToFile.empty());
            EXPECT_FALSE(other.plan.HasAlternate());
            EXPECT_EQ(wind->Speed, 0);
        }
        // The details line names the alternate, or "n/a".
        ASSERT_FALSE(other.main.Messages.empty());
        EXPECT_EQ(other.main.Messages.back().Msg, WM_KVX_PLAN_CHANGED);
        EXPECT_EQ(other.main.Messages.back().Text, c.carriesPlanData ? "KOLM" : "n/a");
    }
}

TEST_F(PlanFilesTest, OwnPlanLoadSetsTheModeThroughTheWindowAndRefusesCommandsMeanwhile)
{
    TPlanFileData data;
    data.AltitudeMode = amManual;
    data.HasAircraft = true;
    data.Aircraft = FixtureAircraft();
    SetFixedString(data.Aircraft.Name, "Baron", false);
    data.Legs = {GpsLeg("ONE", 47, -122, 300, 25), GpsLeg("TWO", 46, -122, 10, 5)};
    data.Legs[0].nManualAlt = data.Legs[1].nManualAlt = 8000;
    data.Legs[0].nManualSpeed = data.Legs[1].nManualSpeed = 140;
    const std::string path = dir.File("manual.kvx4");
    ASSERT_EQ(WritePlanFile(path, data).Code, 0);
    const std::string other = dir.File("other.kvx4");
    ASSERT_EQ(WritePlanFile(other, data).Code, 0);

    int addDuringLoad = 0, loadDuringLoad = 0;
    rig.main.OnProcessMessages = [&] {
        addDuringLoad = plan().AddLeg(GpsLeg("LATE", 0, 0));
        loadDuringLoad = plan().LoadFromFile(other, pokOwnPlan);
        return true;
    };
    ASSERT_EQ(plan().LoadFromFile(path, pokOwnPlan), 0);

    ASSERT_EQ(rig.main.Count(WM_KVX_SET_ALTITUDE_MODE), 1);
    for (const auto& m : rig.main.Messages) {
        if (m.Msg == WM_KVX_SET_ALTITUDE_MODE) {
            EXPECT_EQ(m.WParam, static_cast<WPARAM>(amManual));
        }
    }
    EXPECT_EQ(rig.main.ProcessMessagesCalls, 1);
    EXPECT_EQ(addDuringLoad, -1);
    EXPECT_EQ(loadDuringLoad, ERROR_BUSY);
    EXPECT_EQ(plan().AltitudeMode(), amManual);
    EXPECT_EQ(Idents(plan()), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(FixedString(rig.main.Aircraft.Name), "Baron");
    const TWindEntry* wind = plan().Winds().Find("ONE");
    ASSERT_NE(wind, nullptr);
    EXPECT_NEAR(wind->Direction, 300, 1e-6);  // through the file's binary angle
    EXPECT_EQ(wind->Speed, 25);
    EXPECT_FALSE(plan().Modified());
}

TEST_F(PlanFilesTest, OwnPlanOfAnUnknownPlanTypeLoadsItsLegsAndKeepsTheMode)
{
    // A plan file whose PlanType is no altitude mode: its legs, aircraft
    // and alternate load; the plan keeps the mode it has, and the window is
    // not asked to change it.
    BuildSeattlePortland();
    const std::string path = dir.File("seattle.kvx4");
    ASSERT_EQ(plan().SaveToFile(path, pskOwnPlan), 0);
    TPlanFileData data;
    ASSERT_TRUE(ReadPlanFile(path, data).Ok());
    data.AltitudeMode = static_cast<TAltitudeMode>(5);  // written as it stands
    const std::string futurePath = dir.File("future.kvx4");
    ASSERT_EQ(WritePlanFile(futurePath, data).Code, 0);

    TPlanRig other(&db);
    other.plan.SetAltitudeMode(amAutomatic);
    other.main.Messages.clear();
    ASSERT_EQ(other.plan.LoadFromFile(futurePath, pokOwnPlan), 0);
    EXPECT_EQ(Idents(other.plan), (std::vector<std::string>{"KSEA", "SEA", "OL", "KPDX"}));
    EXPECT_EQ(FixedString(other.plan.GetAircraft()->Name), "Cessna");
    ASSERT_TRUE(other.plan.HasAlternate());
    EXPECT_EQ(LegIdent(other.plan.Alternate()), "KOLM");
    EXPECT_EQ(other.plan.AltitudeMode(), amAutomatic);
    EXPECT_EQ(other.main.Count(WM_KVX_SET_ALTITUDE_MODE), 0);
    EXPECT_FALSE(other.plan.Modified());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanFilesTest, OlderPlanGivesLegsAircraftAndAirportsAtTheirElevation)
{
    // Angles chosen so the format's fixed point is exact: 36 and 18 degrees
    // of latitude, -22.5, -45 and -67.5 of longitude.
    auto stored = [](uint16_t kind, const char* ident, int32_t lat, int32_t lon, int32_t elevationMilliFeet) {
        TLegacyStoredLeg s;
        std::memset(&s, 0, sizeof s);
        s.wType = kind;
        s.Lat = lat;
        s.Lon = lon;
        s.Alt = 4500 * 2048;
        SetFixedString(s.Ident, ident);
        SetFixedString(s.Name, ident);
        s.Elevation = elevationMilliFeet;
        return s;
    };
    const std::vector<TLegacyStoredLeg> legs = {stored(kcAirport, "AAAA", 2000350, -1048576, 9000),
                                                stored(kcVor, "VVV", 1000175, -2097152, 0),
                                                stored(kcAirport, "BBBB", 1000175, -3145728, 31000)};
    TLegacyAircraftRecord aircraft;
    std::memset(&aircraft, 0, sizeof aircraft);
    aircraft.TypeCode = 2;  // piston
    aircraft.CruiseSpeed = 180;
    SetFixedString(aircraft.Name, "Baron 58");
    const std::string path = dir.File("old.pln");
    ASSERT_TRUE(WriteLegacyBytes(path, WriteLegacyV3File(legs, &aircraft, DefaultLegacyKey())));

    // Without recalculation the legs stay as the file gave them.
    plan().DisableRecalc();
    ASSERT_EQ(plan().LoadFromFile(path, pokLegacyPlan), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(Idents(plan()), (std::vector<std::string>{"AAAA", "VVV", "BBBB"}));
    EXPECT_DOUBLE_EQ(plan().GetLeg(0)->nLatY, 36);
    EXPECT_DOUBLE_EQ(plan().GetLeg(2)->nLonX, -67.5);
    EXPECT_DOUBLE_EQ(plan().GetLeg(0)->nAlt, 9);
    EXPECT_DOUBLE_EQ(plan().GetLeg(1)->nAlt, 4500);
    EXPECT_DOUBLE_EQ(plan().GetLeg(2)->nAlt, 31);
    EXPECT_EQ(FixedString(plan().GetAircraft()->Name), "Baron 58");
    EXPECT_EQ(plan().GetAircraft()->CraftType, ctProp);
    EXPECT_EQ(rig.main.AircraftAddedToFile, std::vector<std::string>{"Baron 58"});
    EXPECT_EQ(rig.main.Count(WM_KVX_SET_ALTITUDE_MODE), 0);
    EXPECT_FALSE(plan().Modified());
}

TEST_F(PlanFilesTest, SimulatorPlansKeepTheirLegsOverSavesAndOpens)
{
    // With top of climb and begin of descent on, both are written as
    // waypoints; read back as waypoints they would add legs at every round.
    BuildSeattlePortland();
    plan().SetUseTocBod(true);
    const std::vector<std::string> route = Idents(plan());
    ASSERT_EQ(route, (std::vector<std::string>{"KSEA", "SEA", "T.O.C", "OL", "B.O.D", "KPDX"}));
    for (const int kind : {pskFs2004Plan, pskFsxPlan}) {
        SCOPED_TRACE(kind == pskFsxPlan ? "FSX" : "FS2004");
        const std::string path = dir.File("round.pln");
        ASSERT_EQ(plan().SaveToFile(path, kind), 0);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            // The planner as the user keeps it: the aircraft and the
            // automatic altitudes with which the points were computed.
            TPlanRig other(&db);
            other.plan.SetUseTocBod(true);
            other.plan.SetAircraft(FixtureAircraft());
            other.plan.SetAltitudeMode(amAutomatic);
            ASSERT_EQ(other.plan.LoadFromFile(path, pokSimPlan), 0);
            EXPECT_EQ(Idents(other.plan), route);
            other.plan.SetModified(true);
            ASSERT_EQ(other.plan.SaveToFile(path, kind), 0);
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanFilesTest, ProcedureLegsSurviveFsxSavesAndOpens)
{
    // A departure, an arrival and an approach whose points are mostly not
    // in the database (only the VOR SEA and the NDB OL are), written by
    // hand in a scratch program folder.
    TTempDir program;
    TProgramDirOverride over(program.Path());
    std::filesystem::create_directories(program.File("dpstar"));
    auto point = [](const char* Kind, int Freq, const char* Id, int32_t Lat, int32_t Lon, int Alt) {
        return std::string("<WAYPOINT kind=\"") + Kind + "\" freq=\"" + std::to_string(Freq) + "\" id=\"" + Id +
               "\" name=\"" + Id + "\" lat=\"" + std::to_string(Lat) + "\" lon=\"" + std::to_string(Lon) +
               "\" alt=\"" + std::to_string(Alt) + "\" speed=\"200\"/>\n";
    };
    WriteFileText(program.File("dpstar/KSEA.xml"),
                  "<DPSTAR>\n<DP description=\"SEA1\">\n" +
                      point("V", 116'800'000, "SEA", Minutes(47, 26), Minutes(-122, 19), 3000) +
                      point("I", 0, "RANEY", Minutes(47, 15), Minutes(-122, 10), 6000) +
                      point("I", 0, "TILDA", Minutes(47, 5), Minutes(-122, 5), 9000) + "</DP>\n</DPSTAR>\n");
    WriteFileText(program.File("dpstar/KPDX.xml"),
                  "<DPSTAR>\n<STAR description=\"ARR1\">\n" +
                      point("I", 0, "HOODY", Minutes(46, 45), Minutes(-122, 40), 9000) +
                      point("N", 400'000'000, "OL", Minutes(46, 30), Minutes(-122, 48), 7000) +
                      point("I", 0, "DUWAM", Minutes(46, 10), Minutes(-122, 45), 5000) +
                      "</STAR>\n<APPROACH description=\"APP1\">\n" +
                      point("N", 362'000'000, "PD", Minutes(45, 50), Minutes(-122, 40), 3000) +
                      point("I", 0, "FF10", Minutes(45, 42), Minutes(-122, 38), 2000) +
                      point("I", 0, "RW10", Minutes(45, 36), Minutes(-122, 37), 500) + "</APPROACH>\n</DPSTAR>\n");

    TFlightPlanObject& p = plan();
    p.SetUseTocBod(true);
    p.SetAircraft(FixtureAircraft());
    p.AddLeg(MakeAirportLeg(db.Airports[0].Info, db));
    p.AddLeg(MakeAirportLeg(db.Airports[1].Info, db));
    rig.main.ProcedureRow = 0;
    p.InsertDp();
    p.InsertStar();
    p.InsertApproach();
    const std::vector<TLegRecord> original = p.Legs();
    ASSERT_EQ(Idents(p), (std::vector<std::string>{"KSEA", "SEA", "RANEY", "T.O.C", "TILDA", "HOODY", "OL", "DUWAM",
                                                   "PD", "B.O.D", "FF10", "RW10", "KPDX"}));

    // The file holds no procedure kinds: the stations the database holds
    // come back as those, every other point as a user waypoint.
    const std::vector<uint16_t> kinds = {kcAirport, kcVor, kcFix, kcTopOfClimb, kcFix, kcFix, kcNdb,
                                         kcFix, kcFix, kcBeginOfDescent, kcFix, kcFix, kcAirport};
    const std::string path = dir.File("procedures.pln");
    ASSERT_EQ(p.SaveToFile(path, pskFsxPlan), 0);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        TPlanRig other(&db);
        other.plan.SetUseTocBod(true);
        other.plan.SetAircraft(FixtureAircraft());
        ASSERT_EQ(other.plan.LoadFromFile(path, pokSimPlan), 0);
        ASSERT_EQ(other.plan.LegCount(), static_cast<int>(original.size()));
        for (size_t i = 0; i < original.size(); ++i) {
            SCOPED_TRACE(LegIdent(original[i]));
            const TLegRecord& leg = other.plan.Legs()[i];
            EXPECT_EQ(LegIdent(leg), LegIdent(original[i]));
            EXPECT_EQ(leg.wType, kinds[i]);
            EXPECT_NEAR(leg.nLatY, original[i].nLatY, 1e-5);
            EXPECT_NEAR(leg.nLonX, original[i].nLonX, 1e-5);
        }
        other.plan.SetModified(true);
        ASSERT_EQ(other.plan.SaveToFile(path, pskFsxPlan), 0);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanFilesTest, WaypointsThatCannotBePlacedAreReportedAndNoneKeepsThePlan)
{
    BuildSeattlePortland();
    const std::string fsx = dir.File("navaids.pln");
    ASSERT_EQ(plan().SaveToFile(fsx, pskFsxPlan), 0);
    plan().SetModified(true);

    // No database loaded: nothing is found, and every waypoint stays where
    // the file puts it, as a user waypoint. Nothing to report.
    TFakeNavLookup none;
    plan().SetNavaidLookup(&none);
    EXPECT_EQ(plan().LoadFromFile(fsx, pokSimPlan), 0);
    EXPECT_EQ(Idents(plan()), (std::vector<std::string>{"KSEA", "SEA", "OL", "KPDX"}));
    for (const TLegRecord& leg : plan().Legs())
        EXPECT_EQ(leg.wType, kcFix) << LegIdent(leg);
    EXPECT_NEAR(plan().GetLeg(2)->nLatY, 46.5, 1e-5);
    EXPECT_EQ(boxes.Count(), 0u);
    plan().SetNavaidLookup(&db);
    ASSERT_EQ(plan().LoadFromFile(fsx, pokSimPlan), 0);
    plan().SetModified(true);

    // Waypoints whose position does not read are left out and named.
    const std::string text = ReadFileText(fsx);
    const std::string broken = dir.File("broken.pln");
    std::string someBad = text;
    for (const char* ident : {"SEA", "OL"}) {
        const size_t pos = someBad.find("<WorldPosition>N4", someBad.find(std::string("id=\"") + ident + "\""));
        ASSERT_NE(pos, std::string::npos) << ident;
        someBad[pos + 16] = '9';  // latitude 96 or 97 degrees
    }
    WriteFileText(broken, someBad);
    EXPECT_EQ(plan().LoadFromFile(broken, pokSimPlan), 0);
    EXPECT_EQ(Idents(plan()), (std::vector<std::string>{"KSEA", "KPDX"}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "2 waypoints of " + broken + " could not be placed and were left out: SEA, OL");
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONWARNING);
    plan().SetModified(true);

    // None placed: the plan stays as it was.
    TPlanSnapshot before(plan());
    std::string allBad = text;  // every latitude 45 to 47 degrees becomes 95 to 97
    for (size_t at = 0; (at = allBad.find("<WorldPosition>N4", at)) != std::string::npos; ++at)
        allBad[at + 16] = '9';
    WriteFileText(broken, allBad);
    EXPECT_EQ(plan().LoadFromFile(broken, pokSimPlan), spNoWaypointFound);
    EXPECT_TRUE(TPlanSnapshot(plan()) == before);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().Text, "No waypoint of " + broken + " could be placed; the flight plan is unchanged.");
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
}

TEST_F(PlanFilesTest, WithoutALookupSimulatorWaypointsBecomeGpsWaypoints)
{
    BuildSeattlePortland();
    const std::string path = dir.File("fs9.pln");
    ASSERT_EQ(plan().SaveToFile(path, pskFs2004Plan), 0);

    TPlanRig bare(nullptr);
    ASSERT_EQ(bare.plan.LoadFromFile(path, pokSimPlan), 0);
    EXPECT_EQ(Idents(bare.plan), (std::vector<std::string>{"KSEA", "SEA", "OL", "KPDX"}));
    for (const TLegRecord& leg : bare.plan.Legs())
        EXPECT_EQ(leg.wType, kcGps) << LegIdent(leg);
}

TEST_F(PlanFilesTest, AllFilesKindReadsNothingAndStartsAnEmptyPlan)
{
    BuildSeattlePortland();
    const std::string path = dir.File("anything.txt");
    WriteFileText(path, "[flightplan]\nwaypoint.0=KSEA, A, N47* 27.00', W122* 18.00', +000433.00,\n");
    EXPECT_EQ(plan().LoadFromFile(path, pokAllFiles), 0);
    EXPECT_EQ(plan().LegCount(), 0);
    EXPECT_FALSE(plan().HasAlternate());
    EXPECT_FALSE(plan().Modified());
    EXPECT_EQ(boxes.Count(), 0u);
}

// ---- failures of a load ------------------------------------------------------------

TEST_F(PlanFilesTest, AFileThatDoesNotReadLeavesThePlanAsItWas)
{
    BuildSeattlePortland();
    // Good files of each kind, to damage.
    const std::string ownPlan = dir.File("good.kvx4");
    ASSERT_EQ(plan().SaveToFile(ownPlan, pskOwnPlan), 0);
    const std::string track = dir.File("good-track.kvx4");
    ASSERT_EQ(plan().SaveTrack(track), 0);
    const std::string fsx = dir.File("good-fsx.pln");
    ASSERT_EQ(plan().SaveToFile(fsx, pskFsxPlan), 0);
    plan().SetModified(true);
    const std::vector<uint8_t> own = ReadFileBytes(ownPlan);
    TLegacyLegRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.wType = kcVor;
    SetFixedString(rec.Ident, "VVV");
    const std::vector<uint8_t> older = WriteLegacyPlainFile(LegacyPlanMagic1, {rec, rec});

    auto file = [&](const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteLegacyBytes(path, bytes));
        return path;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    std::vector<uint8_t> flipped = own;
    flipped[70] ^= 0x55;  // inside the compressed stream
    const std::string text = dir.File("notes.txt");
    std::string notes;
    for (int i = 0; i < 8; ++i)  // longer than any header of the older format
        notes += "Seattle to Portland, VFR along the coast.\n";
    WriteFileText(text, notes);
    const std::string missing = dir.File("missing.kvx4");
    // 5 GiB that take no room on the disk; a named pipe that nobody writes.
    const std::string huge = dir.File("huge.pln");
    WriteFileText(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), 5LL << 30), 0);
    const std::string pipe = dir.File("pipe.pln");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string fsxHalf = file("half-fsx.pln", cut(ReadFileBytes(fsx), ReadFileBytes(fsx).size() / 2));

    auto canNotOpen = [](const std::string& path, const char* why) { return "Can't open file: " + path + "\r" + why; };
    auto osBox = [](const std::string& path, int code) {
        return "Can't open file: " + path + "\rError Code " + std::to_string(code) + "\r";
    };
    auto notFsx = [](const std::string& path) {
        return path + " is not a valid FSX pln file format\rMaybe this is a pre-FSX flight plan";
    };
    struct Case {
        const char* name;
        int kind;
        std::string path;
        int code;
        std::string box;  // the whole text, or its start for system errors
    };
    const std::string flippedPath = file("flipped.kvx4", flipped);
    const std::string truncOwn = file("short.kvx4", cut(own, own.size() - 5));
    const std::string truncOld = file("short-old.pln", cut(older, older.size() - 1));
    const Case cases[] = {
        {"own: missing", pokOwnPlan, missing, ERROR_FILE_NOT_FOUND, osBox(missing, 2)},
        {"own: a track", pokOwnPlan, track, pfInvalidFormat, canNotOpen(track, "Invalid flight plan format")},
        {"own: an FSX plan", pokOwnPlan, fsx, pfInvalidFormat, canNotOpen(fsx, "Invalid flight plan format")},
        {"own: truncated", pokOwnPlan, truncOwn, pfInvalidFormat, canNotOpen(truncOwn, "Invalid flight plan format")},
        {"own: byte changed", pokOwnPlan, flippedPath, pfDigestMismatch,
         canNotOpen(flippedPath, "MD5 Hashsums don't match")},
        {"older: missing", pokLegacyPlan, missing, ERROR_FILE_NOT_FOUND, osBox(missing, 2)},
        {"older: a text file", pokLegacyPlan, text, lpBadHeader, canNotOpen(text, "Invalid flight plan format")},
        {"older: own plan file", pokLegacyPlan, ownPlan, lpBadHeader,
         canNotOpen(ownPlan, "Invalid flight plan format")},
        {"older: last record cut", pokLegacyPlan, truncOld, ERROR_HANDLE_EOF, osBox(truncOld, ERROR_HANDLE_EOF)},
        {"simulator: missing", pokSimPlan, missing, ERROR_FILE_NOT_FOUND, osBox(missing, 2)},
        {"simulator: a text file", pokSimPlan, text, spNotFsxPlan, notFsx(text)},
        {"simulator: own plan file", pokSimPlan, ownPlan, spNotFsxPlan, notFsx(ownPlan)},
        {"simulator: FSX cut in half", pokSimPlan, fsxHalf, spNotFsxPlan, notFsx(fsxHalf)},
        {"simulator: 5 GiB", pokSimPlan, huge, ERROR_FILE_TOO_LARGE,
         huge + " is too large to be read (5368709120 bytes)."},
        {"simulator: named pipe", pokSimPlan, pipe, ERROR_ACCESS_DENIED, osBox(pipe, ERROR_ACCESS_DENIED)},
    };
    const TPlanSnapshot before(plan());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxesBefore = boxes.Count();
        EXPECT_EQ(plan().LoadFromFile(c.path, c.kind), c.code);
        EXPECT_TRUE(TPlanSnapshot(plan()) == before);
        ASSERT_EQ(boxes.Count(), boxesBefore + 1);
        EXPECT_EQ(boxes.Last().Text.substr(0, c.box.size()), c.box);
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
    }
}

// ---- saving ------------------------------------------------------------------------------

TEST_F(PlanFilesTest, ASaveThatFailsKeepsTheOldFileAndTheModifiedFlag)
{
    BuildSeattlePortland();
    struct Case {
        const char* name;
        int kind;
        bool startAtVor;  // simulators refuse a plan that does not start at an airport
        bool writeFault;
        int code;
        const char* box;  // "" for none: the caller reports system errors
    };
    const Case cases[] = {
        {"own plan, disk full", pskOwnPlan, false, true, ERROR_DISK_FULL, ""},
        {"all files, disk full", pskAllFiles, false, true, ERROR_DISK_FULL, ""},
        {"FSX, disk full", pskFsxPlan, false, true, ERROR_DISK_FULL, ""},
        {"FS2004, disk full", pskFs2004Plan, false, true, ERROR_DISK_FULL, ""},
        {"FSX from a VOR", pskFsxPlan, true, false, spEndsNotAirports, SimPlanEndsMessage},
        {"FS2004 from a VOR", pskFs2004Plan, true, false, spEndsNotAirports, SimPlanEndsMessage},
        {"no format 0", 0, false, false, ERROR_INVALID_PARAMETER, ""},
        {"no format 5", 5, false, false, ERROR_INVALID_PARAMETER, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanRig r(&db);
        for (const TLegRecord& leg : plan().Legs())
            r.plan.AddLeg(leg);
        if (c.startAtVor)
            r.plan.DeleteLeg(0);
        r.plan.SetModified(true);
        const std::string path = dir.File(std::string(c.name) + ".pln");
        WriteFileText(path, "the old file");
        const size_t boxesBefore = boxes.Count();

        if (c.writeFault)
            InjectWriteFault(ENOSPC);
        const int code = r.plan.SaveToFile(path, c.kind);
        ClearWriteFault();

        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(r.plan.Modified());
        EXPECT_EQ(ReadFileText(path), "the old file");
        EXPECT_EQ(ListFolder(dir.Path()).size(), static_cast<size_t>(&c - cases + 1)) << "a temporary file stayed";
        if (*c.box) {
            ASSERT_EQ(boxes.Count(), boxesBefore + 1);
            EXPECT_EQ(boxes.Last().Text, c.box);
            EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        } else {
            EXPECT_EQ(boxes.Count(), boxesBefore);
        }
        // The start position is asked only for a save that can go ahead.
        const bool asked = !c.startAtVor && (c.kind == pskFsxPlan || c.kind == pskFs2004Plan);
        EXPECT_EQ(r.main.DepartureLegCounts.size(), asked ? 1u : 0u);
    }
}

TEST_F(PlanFilesTest, AnEmptyPlanWritesNothing)
{
    for (int kind : {pskOwnPlan, pskFsxPlan, pskFs2004Plan, pskAllFiles}) {
        SCOPED_TRACE(kind);
        const std::string path = dir.File("empty" + std::to_string(kind));
        EXPECT_EQ(plan().SaveToFile(path, kind), pfNoLegs);
        EXPECT_FALSE(FileExists(path));
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanFilesTest, SimulatorSavesCarryTheChosenStartPosition)
{
    BuildSeattlePortland();
    rig.main.DepartureChoice = {"16L", 1, 2};  // VFR, high altitude
    const std::string fsx = dir.File("fsx.pln");
    const std::string fs9 = dir.File("fs9.pln");
    ASSERT_EQ(plan().SaveToFile(fsx, pskFsxPlan), 0);
    ASSERT_EQ(plan().SaveToFile(fs9, pskFs2004Plan), 0);
    EXPECT_EQ(rig.main.DepartureLegCounts, (std::vector<size_t>{4, 4}));

    const std::string x = ReadFileText(fsx);
    EXPECT_NE(x.find("<DeparturePosition>16L</DeparturePosition>"), std::string::npos);
    EXPECT_NE(x.find("<RouteType>HighAlt</RouteType>"), std::string::npos);
    const std::string t = ReadFileText(fs9);
    EXPECT_NE(t.find("type=VFR\r\n"), std::string::npos);
    EXPECT_NE(t.find("departure_position=16L\r\n"), std::string::npos);
}

// The plain save repeats the open dialog's index; the plan tells which
// simulator format it read, so the file is written back in its own format,
// and a format the program does not write is never put over the file.
TEST_F(PlanFilesTest, APlanIsSavedBackInTheFormatItCameIn)
{
    BuildSeattlePortland();
    const std::string fsx = dir.File("fsx.pln");
    const std::string fs9 = dir.File("fs9.pln");
    ASSERT_EQ(plan().SaveToFile(fsx, pskFsxPlan), 0);
    ASSERT_EQ(plan().SaveToFile(fs9, pskFs2004Plan), 0);
    for (const std::string& path : {fsx, fs9}) {
        SCOPED_TRACE(path);
        const bool wasFs2004 = IsFs2004PlanText(ReadFileText(path));
        TPlanRig r(&db);
        ASSERT_EQ(r.plan.LoadFromFile(path, pokSimPlan), 0);
        const TPlanSaveKind kind = SaveKindForOpenedFile(pokSimPlan, r.plan.LoadedSimFormat());
        EXPECT_EQ(kind, wasFs2004 ? pskFs2004Plan : pskFsxPlan);
        r.plan.SetModified(true);
        ASSERT_EQ(r.plan.SaveToFile(path, kind), 0);
        EXPECT_EQ(IsFs2004PlanText(ReadFileText(path)), wasFs2004);
    }

    TLegacyLegRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.wType = kcAirport;
    SetFixedString(rec.Ident, "AAAA");
    const std::vector<uint8_t> older = WriteLegacyPlainFile(LegacyPlanMagic1, {rec, rec});
    const std::string old = dir.File("old.pln");
    ASSERT_TRUE(WriteLegacyBytes(old, older));
    ASSERT_EQ(plan().LoadFromFile(old, pokLegacyPlan), 0);
    plan().SetModified(true);
    EXPECT_EQ(plan().SaveToFile(old, SaveKindForOpenedFile(pokLegacyPlan, plan().LoadedSimFormat())),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadFileBytes(old), older);
    EXPECT_TRUE(plan().Modified());
}

// ---- tracks ------------------------------------------------------------------------------

TEST_F(PlanFilesTest, SaveTrackWritesEveryLegAndReportsItsOwnFailures)
{
    const std::string path = dir.File("track.kvx4");
    EXPECT_EQ(plan().SaveTrack(path), pfNoLegs);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Flight plan table is empty. Nothing to save");
    EXPECT_FALSE(FileExists(path));

    BuildSeattlePortland();
    ASSERT_EQ(plan().SaveTrack(path), 0);
    EXPECT_TRUE(plan().Modified());  // a track is no save of the plan
    std::vector<TLegRecord> legs;
    ASSERT_TRUE(ReadTrackFile(path, legs).Ok());
    ASSERT_EQ(legs.size(), 4u);
    EXPECT_EQ(LegIdent(legs[1]), "SEA");

    const std::vector<uint8_t> before = ReadFileBytes(path);
    InjectWriteFault(ENOSPC);
    EXPECT_EQ(plan().SaveTrack(path), ERROR_DISK_FULL);
    ClearWriteFault();
    EXPECT_EQ(ReadFileBytes(path), before);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().Text.substr(0, std::string("Can't save file: " + path + "\rError Code 112").size()),
              "Can't save file: " + path + "\rError Code 112");
}

class TrackInsertTest : public PlanFilesTest {
protected:
    // KSEA, SEA, KPDX, not modified.
    void BuildBase()
    {
        plan().AddLeg(MakeAirportLeg(db.Airports[0].Info, db));
        plan().AddLeg(MakeVorLeg(db.Vors[0], db));
        plan().AddLeg(MakeAirportLeg(db.Airports[1].Info, db));
        plan().Recalculate();
        plan().SetModified(false);
    }

    std::string OwnTrack()
    {
        const std::string path = dir.File("own.kvx4");
        EXPECT_EQ(WriteTrackFile(path, {GpsLeg("TRK1", 47, -122.5, 90, 15), GpsLeg("TRK2", 46.5, -122.5)}).Code, 0);
        return path;
    }

    static TLegacyLegRecord OlderLeg(const char* Ident, double Lat, double Lon)
    {
        TLegacyLegRecord r;
        std::memset(&r, 0, sizeof r);
        r.wType = kcGps;
        r.Lat = Lat;
        r.Lon = Lon;
        r.Alt = 6000;
        r.WindDir = 90;
        r.WindVel = 15;
        r.GroundSpeed = 150;
        r.SecondSpeed = 140;
        SetFixedString(r.Ident, Ident);
        SetFixedString(r.Name, Ident);
        return r;
    }

    std::string OlderTrack()
    {
        const std::string path = dir.File("old.trk");
        EXPECT_TRUE(WriteLegacyBytes(path, WriteLegacyPlainFile(LegacyPlanMagic1, {OlderLeg("TRK1", 47, -122.5),
                                                                                    OlderLeg("TRK2", 46.5, -122.5)})));
        return path;
    }
};

TEST_F(TrackInsertTest, LegsGoBeforeTheSelectedLegOrAtTheEnd)
{
    using Ids = std::vector<std::string>;
    struct Case { const char* name; bool older; int selected; Ids idents; };
    const Case cases[] = {
        {"own track, row 1 selected", false, 1, {"KSEA", "TRK1", "TRK2", "SEA", "KPDX"}},
        {"own track, nothing selected", false, -1, {"KSEA", "SEA", "KPDX", "TRK1", "TRK2"}},
        {"older track, row 1 selected", true, 1, {"KSEA", "TRK1", "TRK2", "SEA", "KPDX"}},
        {"older track, nothing selected", true, -1, {"KSEA", "SEA", "KPDX", "TRK1", "TRK2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan().Clear();
        BuildBase();
        rig.view.Selected = c.selected;
        const std::string path = c.older ? OlderTrack() : OwnTrack();
        ASSERT_EQ(plan().InsertTrack(path, c.older ? 2 : 1), 0);
        EXPECT_EQ(Idents(plan()), c.idents);
        EXPECT_TRUE(plan().Modified());
        EXPECT_EQ(rig.view.RowCount(), 5);
        const TWindEntry* wind = plan().Winds().Find("TRK1");
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->Direction, 90);
        EXPECT_EQ(wind->Speed, 15);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TrackInsertTest, OlderTrackLegsBringTheirSecondSpeedAndNoManualAltitude)
{
    BuildBase();
    plan().SetAltitudeMode(amManual);  // the calculation keeps manual values
    ASSERT_EQ(plan().InsertTrack(OlderTrack(), 2), 0);
    const TLegRecord& leg = *plan().GetLeg(3);
    ASSERT_EQ(LegIdent(leg), "TRK1");
    EXPECT_EQ(leg.nManualSpeed, 140);
    EXPECT_EQ(leg.nManualAlt, 0);
}

TEST_F(TrackInsertTest, ATrackThatDoesNotReadChangesNothing)
{
    BuildBase();
    rig.view.Selected = 1;
    const std::string own = OwnTrack();
    const std::string older = OlderTrack();
    const std::string planFile = dir.File("plan.kvx4");
    {
        TPlanFileData d;
        d.Legs = {GpsLeg("P1", 47, -122)};
        ASSERT_EQ(WritePlanFile(planFile, d).Code, 0);
    }
    auto cut = [&](const std::string& from, const char* name) {
        std::vector<uint8_t> bytes = ReadFileBytes(from);
        bytes.resize(bytes.size() - 1);
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteLegacyBytes(path, bytes));
        return path;
    };
    const std::string missing = dir.File("missing.trk");
    const std::string ownCut = cut(own, "own-cut.kvx4");
    const std::string olderCut = cut(older, "old-cut.trk");
    struct Case { const char* name; int kind; std::string path; int code; std::string box; };
    const Case cases[] = {
        {"own: missing", 1, missing, ERROR_FILE_NOT_FOUND, "Can't open file: " + missing + "\rError Code 2\r"},
        {"own: a plan file", 1, planFile, pfInvalidFormat,
         "Can't open file: " + planFile + "\rInvalid flight plan format"},
        {"own: truncated", 1, ownCut, pfInvalidFormat, "Can't open file: " + ownCut + "\rInvalid flight plan format"},
        {"older: missing", 2, missing, ERROR_FILE_NOT_FOUND, "Can't open file: " + missing + "\rError Code 2\r"},
        {"older: an own track", 2, own, lpBadHeader, "Can't open file: " + own + "\rInvalid flight plan format"},
        {"older: truncated", 2, olderCut, ERROR_HANDLE_EOF, "Can't open file: " + olderCut + "\rError Code 38\r"},
    };
    const TPlanSnapshot before(plan());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxesBefore = boxes.Count();
        EXPECT_EQ(plan().InsertTrack(c.path, c.kind), c.code);
        EXPECT_TRUE(TPlanSnapshot(plan()) == before);
        ASSERT_EQ(boxes.Count(), boxesBefore + 1);
        EXPECT_EQ(boxes.Last().Text.substr(0, c.box.size()), c.box);
    }
    // "All files" reads nothing.
    EXPECT_EQ(plan().InsertTrack(own, 3), 0);
    EXPECT_TRUE(TPlanSnapshot(plan()) == before);
}

}  // namespace
