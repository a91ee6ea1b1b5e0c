// FS2004 plan files: the writer's exact lines, reading a file written the
// way the simulator and hand editing leave it (data/fs9_ksea_kpdx.pln,
// hand-written in Windows-1252 with CR LF: a comment, a blank line, an
// extra header key, a nine-field line with a capital "Waypoint" and a
// type "VOR", odd spacing, no departure_position, a top-of-climb point
// another planner computed, a line of an unknown type and one with an
// impossible latitude), each waypoint line form, the round trip, and the
// full stop as decimal separator under a comma locale.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "fake_navlookup.h"
#include "plan/fsplanparser.h"
#include "plan/fsxplanfile.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "testutil.h"
#include "kvxtestdata.h"

namespace {

TPlanAirport Airport(const TAirportInfo& Info)
{
    TPlanAirport a;
    a.Info = Info;
    return a;
}

// Positions in whole minutes.
TFakeNavLookup NorthwestDatabase()
{
    TFakeNavLookup db;
    db.Airports = {Airport(FakeAirport("KSEA", "Seattle-Tacoma Intl", Minutes(47, 27), Minutes(-122, 18), 433)),
                   Airport(FakeAirport("KPDX", "Portland Intl", Minutes(45, 35), Minutes(-122, 36), 30))};
    db.Vors = {FakeVor("SEA", "Seattle", "K1", Minutes(47, 26), Minutes(-122, 19), 116'800'000),
               FakeVor("OLM", "Olympia", "K1", Minutes(46, 58), Minutes(-122, 54), 113'400'000),
               FakeVor("BTG", "Battle Ground", "K1", Minutes(45, 45), Minutes(-122, 35), 116'600'000)};
    db.Ndbs = {FakeNdb("LO", "Laker", "K1", Minutes(45, 35), Minutes(-122, 37), 332'000'000)};
    db.Gps = {FakeGps("HELNS", "K1", Minutes(46, 30), Minutes(-122, 40))};
    return db;
}

TLegRecord Leg(uint16_t Kind, const char* Ident, const char* Name, double Lat, double Lon, double Alt)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    leg.nAlt = Alt;
    return leg;
}

// Binary fractions of a degree, so every formatted minute is exact.
TSimPlanData SeattlePortlandPlan()
{
    TSimPlanData plan;
    plan.Legs = {
        Leg(kcAirport, "KSEA", "Seattle-Tacoma Intl", 47.4375, -122.3125, 433),
        Leg(kcTopOfClimb, "T.O.C", "Top of climb", 47.0, -122.5, 9000),
        Leg(kcVictorAirway, "OLM", "V27", 46.96875, -122.90625, 9000),
        Leg(kcVor, "BTG", "Battle Ground", 45.75, -122.5625, 9000),
        Leg(kcBeginOfDescent, "B.O.D", "", 45.625, -122.59375, 3000),
        Leg(kcNdb, "LO", "Laker", 45.59375, -122.625, 2000),
        Leg(kcAirport, "KPDX", "Portland Intl", 45.5625, -122.59375, 30),
    };
    TDepartureChoice choice;
    choice.StartPosition = "16L";
    choice.FlightType = 1;
    choice.RouteType = 2;  // not carried by this format
    plan.Header = MakeSimPlanHeader(plan.Legs, choice);
    return plan;
}

const char kSeattlePortlandText[] =
    "[flightplan]\r\n"
    "title=KSEA to KPDX\r\n"
    "description=KSEA, KPDX\r\n"
    "type=VFR\r\n"
    "routetype=0\r\n"
    "cruising_altitude=9000\r\n"
    "departure_id=KSEA, N47* 26.25', W122* 18.75', +000433.00\r\n"
    "departure_position=16L\r\n"
    "destination_id=KPDX, N45* 33.75', W122* 35.62', +000030.00\r\n"
    "departure_name=Seattle-Tacoma Intl\r\n"
    "destination_name=Portland Intl\r\n"
    "waypoint.0=KSEA, A, N47* 26.25', W122* 18.75', +000433.00, \r\n"
    "waypoint.1=T/C, I, N46* 59.99', W122* 30.00', +009000.00, \r\n"
    "waypoint.2=OLM, I, N46* 58.12', W122* 54.37', +009000.00, V27\r\n"
    "waypoint.3=BTG, V, N45* 45.00', W122* 33.75', +009000.00, \r\n"
    "waypoint.4=T/D, I, N45* 37.50', W122* 35.62', +003000.00, \r\n"
    "waypoint.5=LO, N, N45* 35.62', W122* 37.50', +002000.00, \r\n"
    "waypoint.6=KPDX, A, N45* 33.75', W122* 35.62', +000030.00, \r\n";

TSimPlanData Sentinel()
{
    TSimPlanData d;
    d.Header.Title = "kept";
    d.Legs = {Leg(kcVor, "KEEP", "kept", 1, 2, 3)};
    return d;
}

// Degrees of a written position in globe units, as the reader converts it.
double FromGlobe(int32_t Units) { return static_cast<double>(GlobeUnitsToDegrees(Units)); }

}  // namespace

TEST(Fs2004PlanWrite, SimulatorLayout)
{
    // Minutes are cut, not rounded (35.625 gives 35.62); 47 degrees is
    // written just short of it. Computed legs are named T/C and T/D; only
    // the airway leg carries its airway after the altitude.
    EXPECT_EQ(Fs2004PlanText(SeattlePortlandPlan()), kSeattlePortlandText);

    TTempDir dir;
    const TSimPlanResult r = WriteFs2004PlanFile(dir.File("sea.pln"), SeattlePortlandPlan());
    EXPECT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Format, TSimPlanFormat::Fs2004);
    EXPECT_EQ(ReadFileText(dir.File("sea.pln")), kSeattlePortlandText);
}

TEST(Fs2004PlanWrite, TextIsSingleByteAndKeepsItsLines)
{
    TSimPlanData plan;
    plan.Legs = {Leg(kcAirport, "LSZH", "Z\xFC" "rich", 47.5, 8.5, 1416), Leg(kcJetRoute, "A,B", "UL\r\n612", 47, 8, 0),
                 Leg(kcAirport, "LSGG", "Gen\xE8ve", 46.25, 6.125, 1411)};
    plan.Header = MakeSimPlanHeader(plan.Legs, TDepartureChoice{});
    plan.Header.DeparturePosition = "GATE\r\nA 5";
    const std::string text = Fs2004PlanText(plan);
    // The leg names are Windows-1252 in the record and stay so in the file.
    EXPECT_NE(text.find("departure_name=Z\xFCrich\r\n"), std::string::npos);
    EXPECT_NE(text.find("destination_name=Gen\xE8ve\r\n"), std::string::npos);
    EXPECT_NE(text.find("departure_position=GATE  A 5\r\n"), std::string::npos);
    EXPECT_NE(text.find("waypoint.1=A B, I, N46* 59.99', E7* 59.99', +000000.00, UL  612\r\n"), std::string::npos);
    EXPECT_NE(text.find("type=IFR\r\n"), std::string::npos);
}

TEST(Fs2004PlanRead, HandWrittenFile)
{
    const TFakeNavLookup db = NorthwestDatabase();
    TSimPlanData data = Sentinel();
    const TSimPlanResult r = TFsFlightPlanParser(KVX_TEST_DATA_DIR "/fs9_ksea_kpdx.pln", db).Read(data);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Format, TSimPlanFormat::Fs2004);

    // The computed T/C is left out, unlisted; XYZ (type X) and BAD (latitude
    // 91) are left out and listed.
    struct Expect { uint16_t kind; const char* ident; const char* name; double lat, lon; };
    const Expect legs[] = {
        {kcAirport, "KSEA", "Seattle-Tacoma Intl", 47.45, -122.3},
        {kcVor, "SEA", "Seattle", FromGlobe(Minutes(47, 26)), FromGlobe(Minutes(-122, 19))},
        {kcVor, "OLM", "Olympia", FromGlobe(Minutes(46, 58)), FromGlobe(Minutes(-122, 54))},
        {kcGps, "HELNS", "K1.HELNS", 46.5, FromGlobe(Minutes(-122, 40))},
        {kcNdb, "LO", "Laker", FromGlobe(Minutes(45, 35)), FromGlobe(Minutes(-122, 37))},
        {kcAirport, "KPDX", "Portland Intl", FromGlobe(Minutes(45, 35)), FromGlobe(Minutes(-122, 36))},
    };
    ASSERT_EQ(data.Legs.size(), std::size(legs));
    for (size_t i = 0; i < std::size(legs); ++i) {
        SCOPED_TRACE(legs[i].ident);
        EXPECT_EQ(data.Legs[i].wType, legs[i].kind);
        EXPECT_EQ(LegIdent(data.Legs[i]), legs[i].ident);
        EXPECT_EQ(LegName(data.Legs[i]), legs[i].name);
        EXPECT_DOUBLE_EQ(data.Legs[i].nLatY, legs[i].lat);
        EXPECT_DOUBLE_EQ(data.Legs[i].nLonX, legs[i].lon);
    }
    EXPECT_DOUBLE_EQ(data.Legs[0].nAlt, 433);  // the airport's elevation, not the file's altitude
    EXPECT_DOUBLE_EQ(data.Legs[1].nFreq, 116.8);
    EXPECT_EQ(r.LeftOut, (std::vector<std::string>{"XYZ", "BAD"}));

    const TSimPlanHeader& h = data.Header;
    EXPECT_EQ(h.Title, "KSEA to KPDX");
    EXPECT_EQ(h.Description, "KSEA, KPDX \xE2\x80\x93 caf\xC3\xA9 route");  // en dash and e-acute, as UTF-8
    EXPECT_EQ(h.FlightRules, "VFR");
    EXPECT_EQ(h.CruisingAlt, 9000);
    EXPECT_EQ(h.DepartureId, "KSEA");
    EXPECT_EQ(h.DestinationId, "KPDX");
    EXPECT_EQ(h.DeparturePosition, "");
    EXPECT_EQ(h.DepartureName, "Seattle-Tacoma Intl");
}

TEST(Fs2004PlanRead, WithoutADatabaseEveryWaypointIsAGpsWaypoint)
{
    TSimPlanData data;
    ASSERT_TRUE(TFsFlightPlanParser(KVX_TEST_DATA_DIR "/fs9_ksea_kpdx.pln", TNoNavaidLookup{}).Read(data).Ok());
    ASSERT_EQ(data.Legs.size(), 6u);
    for (const TLegRecord& leg : data.Legs)
        EXPECT_EQ(leg.wType, kcGps) << LegIdent(leg);
    // 47 deg 26.99 min = 26 min 59.4 s:
    // 47 x 5,400,000 + 26 x 90,000 + 59 x 1,500 + 600 = 256,229,100.
    EXPECT_EQ(LegIdent(data.Legs[0]), "KSEA");
    EXPECT_DOUBLE_EQ(data.Legs[0].nLatY, FromGlobe(256'229'100));
    EXPECT_EQ(data.Legs[0].nAlt, 0.0);
    EXPECT_EQ(data.Legs[0].nOriginalAlt, 1.0);
}

TEST(Fs2004PlanRead, WaypointLineForms)
{
    const TFakeNavLookup db = NorthwestDatabase();
    const std::string sea = "N47* 26.00', W122* 19.00'";
    // A line that gives no leg is listed by its ident (by its key when it
    // has none), unless it is a computed climb or descent point.
    struct Case { const char* name; std::string line; uint16_t kind; const char* ident; const char* leftOut; };
    const Case cases[] = {
        {"six fields", "waypoint.1=SEA, V, " + sea + ", +000000.00, ", kcVor, "SEA", nullptr},
        {"capital key", "WAYPOINT.1=SEA, V, " + sea + ", +000000.00, ", kcVor, "SEA", nullptr},
        {"type in lower case", "waypoint.1=SEA, v, " + sea + ", +0, ", kcVor, "SEA", nullptr},
        {"several letters", "waypoint.1=SEA, Vortac, " + sea + ", +0, ", kcVor, "SEA", nullptr},
        {"nine fields", "waypoint.1=K1, SEA, , SEA, V, " + sea + ", +0, ", kcVor, "SEA", nullptr},
        {"quoted fields", "waypoint.1=\"SEA\", \"V\", " + sea + ", +0,\"V2, V4\"", kcVor, "SEA", nullptr},
        {"tabs and blanks", "waypoint.1 =\tSEA\t,  V ,N47* 26.00',W122* 19.00',+0,", kcVor, "SEA", nullptr},
        {"key not at the start", "my.waypoint.1=SEA, V, " + sea + ", +0, ", kcVor, "SEA", nullptr},
        {"wrong type for the station", "waypoint.1=SEA, N, " + sea + ", +0, ", kcGps, "SEA", nullptr},
        {"unknown ident", "waypoint.1=QQQQQQQQ, V, " + sea + ", +0, ", kcGps, "QQQQQQ", nullptr},
        {"too far for the station", "waypoint.1=SEA, V, N47* 36.00', W122* 19.00', +0, ", kcGps, "SEA", nullptr},
        {"decimal degrees", "waypoint.1=SEA, V, 47.4333333, -122.3166667, +0, ", kcVor, "SEA", nullptr},
        {"computed top of climb", "waypoint.1=T/C, I, " + sea + ", +0, ", 0, nullptr, nullptr},
        {"computed top of descent", "waypoint.1=T/D, I, " + sea + ", +0, ", 0, nullptr, nullptr},
        // The GPS export module writes the plan's own idents of the three.
        {"computed top of climb, the plan's ident", "waypoint.1=T.O.C, I, " + sea + ", +0, ", 0, nullptr, nullptr},
        {"computed begin of descent, the plan's ident", "waypoint.1=, , , B.O.D, I, " + sea + ", +0, ", 0, nullptr,
         nullptr},
        {"computed merged point", "waypoint.1=T/B, i, " + sea + ", +0, ", 0, nullptr, nullptr},
        {"T/C as a VOR is no computed point", "waypoint.1=T/C, V, " + sea + ", +0, ", kcGps, "T/C", nullptr},
        {"T.O.C as an NDB is no computed point", "waypoint.1=T.O.C, N, " + sea + ", +0, ", kcGps, "T.O.C", nullptr},
        {"T/B as an airport is no computed point", "waypoint.1=T/B, A, " + sea + ", +0, ", kcGps, "T/B", nullptr},
        {"type X", "waypoint.1=SEA, X, " + sea + ", +0, ", 0, nullptr, "SEA"},
        {"empty type", "waypoint.1=SEA, , " + sea + ", +0, ", 0, nullptr, "SEA"},
        {"empty ident", "waypoint.1=, V, " + sea + ", +0, ", 0, nullptr, "waypoint.1"},
        {"empty longitude", "waypoint.1=SEA, V, N47* 26.00', , +0, ", 0, nullptr, "SEA"},
        {"bad latitude", "waypoint.1=SEA, V, N47* 61.00', W122* 19.00', +0, ", 0, nullptr, "SEA"},
        {"five fields", "waypoint.1=SEA, V, " + sea + ", +0", 0, nullptr, "SEA"},
        {"seven fields", "waypoint.1=SEA, V, " + sea + ", +0, , ", 0, nullptr, "SEA"},
        {"nothing after =", "waypoint.1=", 0, nullptr, nullptr},
        {"no =", "waypoint.1 SEA, V, " + sea + ", +0, ", 0, nullptr, nullptr},
        {"unterminated quote", "waypoint.1=\"SEA, V, " + sea + ", +0, ", kcGps, "\"SEA", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimPlanData data;
        const TSimPlanResult r = ParseFs2004PlanText("[flightplan]\r\n" + c.line + "\r\n", db, data);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.LeftOut, c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
        if (!c.ident) {
            EXPECT_TRUE(data.Legs.empty());
            continue;
        }
        ASSERT_EQ(data.Legs.size(), 1u);
        EXPECT_EQ(data.Legs[0].wType, c.kind);
        EXPECT_EQ(LegIdent(data.Legs[0]), c.ident);
    }
}

TEST(Fs2004PlanRead, LineEnds)
{
    const TFakeNavLookup db = NorthwestDatabase();
    const std::string a = "waypoint.0=KSEA, A, N47* 27.00', W122* 18.00', +0, ";
    const std::string b = "waypoint.1=KPDX, A, N45* 35.00', W122* 36.00', +0, ";
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF");
        TSimPlanData data;
        ASSERT_TRUE(ParseSimPlanText("[flightplan]" + std::string(eol) + a + eol + b, db, data).Ok());
        ASSERT_EQ(data.Legs.size(), 2u);
        EXPECT_EQ(LegIdent(data.Legs[1]), "KPDX");
    }
}

TEST(Fs2004PlanRead, SectionTells)
{
    struct Case { const char* name; const char* text; bool fs2004; };
    const Case cases[] = {
        {"plain", "[flightplan]\r\n", true},
        {"later in the file", "; FS9\r\ntitle=x\r\n[flightplan]\r\n", true},
        {"repeated last letter", "[flightplannn]", true},
        {"capitals", "[FlightPlan]", false},
        {"no brackets", "flightplan", false},
        {"xml", "<SimBase.Document/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsFs2004PlanText(c.text), c.fs2004);
    }
}

TEST(Fs2004PlanRead, RoundTrip)
{
    const TFakeNavLookup db = NorthwestDatabase();
    TTempDir dir;
    ASSERT_TRUE(WriteFs2004PlanFile(dir.File("rt.pln"), SeattlePortlandPlan()).Ok());
    TSimPlanData back;
    const TSimPlanResult r = TFsFlightPlanParser(dir.File("rt.pln"), db).Read(back);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Format, TSimPlanFormat::Fs2004);

    // The stations come back from the database; the airway point, written
    // as "I" and not in it, as a GPS waypoint of its written name at its
    // written position. The computed T/C and T/D are left out: the plan
    // computes its own, and read back they would grow it at every save.
    struct Expect { uint16_t kind; const char* ident; size_t written; };
    const Expect legs[] = {
        {kcAirport, "KSEA", 0}, {kcGps, "OLM", 2}, {kcVor, "BTG", 3}, {kcNdb, "LO", 5}, {kcAirport, "KPDX", 6}};
    ASSERT_EQ(back.Legs.size(), std::size(legs));
    EXPECT_TRUE(r.LeftOut.empty());
    const TSimPlanData plan = SeattlePortlandPlan();
    for (size_t i = 0; i < std::size(legs); ++i) {
        SCOPED_TRACE(legs[i].ident);
        EXPECT_EQ(back.Legs[i].wType, legs[i].kind);
        EXPECT_EQ(LegIdent(back.Legs[i]), legs[i].ident);
        // Within the station's distance from where the plan had it (0.05
        // degree is about 5 km), and to the file's 0.01 minute for the rest.
        const TLegRecord& written = plan.Legs[legs[i].written];
        const double tolerance = legs[i].kind == kcGps ? 0.01 / 60 + 1e-6 : 0.05;
        EXPECT_NEAR(back.Legs[i].nLatY, written.nLatY, tolerance);
        EXPECT_NEAR(back.Legs[i].nLonX, written.nLonX, tolerance);
    }
    EXPECT_EQ(back.Header.Title, plan.Header.Title);
    EXPECT_EQ(back.Header.Description, plan.Header.Description);
    EXPECT_EQ(back.Header.FlightRules, "VFR");
    EXPECT_EQ(back.Header.RouteType, 0);
    EXPECT_EQ(back.Header.CruisingAlt, 9000);
    EXPECT_EQ(back.Header.DeparturePosition, "16L");
    EXPECT_EQ(back.Header.DestinationName, "Portland Intl");
}

TEST(Fs2004PlanRead, UnreadableFileLeavesTheDataAlone)
{
    TTempDir dir;
    TSimPlanData data = Sentinel();
    TSimPlanResult r = TFsFlightPlanParser(dir.File("absent.pln"), TNoNavaidLookup{}).Read(data);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(data.Header.Title, "kept");
    ASSERT_EQ(data.Legs.size(), 1u);

    // A folder in place of the file.
    r = TFsFlightPlanParser(dir.Path(), TNoNavaidLookup{}).Read(data);
    EXPECT_NE(r.Code, 0);
    EXPECT_EQ(data.Legs.size(), 1u);
}

TEST(Fs2004PlanWrite, RefusalsAndFailedWritesKeepTheOldFile)
{
    TTempDir dir;
    const std::string file = dir.File("old.pln");
    WriteFileText(file, "old contents");

    TSimPlanData empty;
    TSimPlanData endsAtNdb = SeattlePortlandPlan();
    endsAtNdb.Legs.pop_back();
    EXPECT_EQ(WriteFs2004PlanFile(file, empty).Code, spNoLegs);
    EXPECT_EQ(WriteFs2004PlanFile(file, endsAtNdb).Code, spEndsNotAirports);
    EXPECT_EQ(ReadFileText(file), "old contents");

    InjectWriteFault(ENOSPC, 64);
    const TSimPlanResult r = WriteFs2004PlanFile(file, SeattlePortlandPlan());
    ClearWriteFault();
    EXPECT_EQ(r.Code, 112);
    EXPECT_EQ(ReadFileText(file), "old contents");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"old.pln"});

    // A folder that does not exist.
    EXPECT_NE(WriteFs2004PlanFile(dir.File("no/such.pln"), SeattlePortlandPlan()).Code, 0);
    EXPECT_FALSE(DirectoryExists(dir.File("no")));
}

namespace {

// Runs in a child process whose user locale is German (decimal comma):
// exits 0 when both files still use the full stop, 2 when the locale did
// not take, 1 otherwise.
[[noreturn]] void WriteUnderCommaLocale()
{
    const bool comma = UserFormatSettings().DecimalSeparator == ',';
    bool ok = comma;
    if (comma) {
        const std::string fs9 = Fs2004PlanText(SeattlePortlandPlan());
        ok = fs9 == kSeattlePortlandText;
        TSimPlanData fsx = SeattlePortlandPlan();
        fsx.Header.CruisingAlt = 9000.5;  // rounds to 9001 (half away from zero), no separator
        const std::string xml = FsxPlanText(fsx, TNoNavaidLookup{});
        ok = ok && xml.find("<WorldPosition>N47\xC2\xB0 26' 15.00000\",W122\xC2\xB0 18' 45.00000\",+000433.00<") !=
                       std::string::npos;
        ok = ok && xml.find("<CruisingAlt>9001</CruisingAlt>") != std::string::npos;
    }
    std::error_code ec;
    if (const char* data = std::getenv("KVX_DATA_DIR"))
        std::filesystem::remove_all(data, ec);
    std::_Exit(!comma ? 2 : ok ? 0 : 1);
}

}  // namespace

TEST(SimPlanNumbers, FullStopUnderACommaLocale)
{
    // The user's locale is read once per process: the check runs in a fresh
    // child started with a German locale (Qt knows its separators whether or
    // not the system has the locale installed).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EXIT(WriteUnderCommaLocale(), ::testing::ExitedWithCode(0), "");
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}
