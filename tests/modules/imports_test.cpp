// The three modules that read plans back (Level-D 767 routes, old
// SquawkBox FMS plans, FSNavigator 4 plans), run through the real host over
// the test navaids: an export imported again gives the legs each format's
// rules give; malformed and truncated files are refused as a whole, before
// any leg is added, or their bad lines skipped; and the binary search for
// the departure relies on the host's airports coming in ascending ICAO order,
// which a loaded database gives.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "map/navdbload.h"
#include "map/presenters.h"
#include "modules/ponavig4/fsnfile.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "tests/modules/modworld.h"

namespace {

using TLegs = std::vector<std::string>;

class Imports : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(ModulesIni());
        AddNavWorld(host);
    }

    // Imports the file, and checks that a refused file added no leg and asked
    // for no recalculation.
    TModuleCall Import(const char* Module, const std::string& File)
    {
        const TModuleCall call = TModuleRun(Module).Import(host, File);
        EXPECT_TRUE(call.Called);
        if (call.Result != MODULE_OK) {
            EXPECT_EQ(host.Count(WM_KVX_ADD_LEG), 0);
            EXPECT_EQ(host.Count(WM_KVX_RECALCULATE_PLAN), 0);
        } else {
            EXPECT_EQ(host.Count(WM_KVX_RECALCULATE_PLAN), 1);
        }
        return call;
    }

    TLegRecord Leg(int Index) const { return ImportedLegs(host).at(static_cast<size_t>(Index)); }

    TModuleTestHost host;
    TTempDir out;
};

// ---- Export, then import ------------------------------------------------------------------

// What comes back from the Heathrow - Charles de Gaulle plan: navaids the
// window's search finds at their own positions, an intersection on an
// airway as an airway leg named after the airway (Level-D) or as a user
// waypoint (SquawkBox writes it with the letter I), climb and descent points
// as user waypoints (Level-D, SquawkBox) or not at all (FSNavigator), and the
// runway ends of an FSNavigator plan as their airports.
TEST_F(Imports, ExportedPlansComeBack)
{
    struct Case {
        const char* module;
        TLegs legs;
        std::vector<int> altitudeModes;
        const char* section;
        const char* folderKey;
    };
    const Case cases[] = {
        {"polvl767",
         {"4 EGLL", "3 OCK", "23 TOC", "13 BOGNA", "1 XY", "23 TOD", "4 LFPG"},
         {},
         "POLVL767",
         "LastImportPath"},
        {"posqbold",
         {"4 EGLL", "3 OCK", "9 TOC", "9 BOGNA", "1 XY", "9 TOD", "4 LFPG"},
         {amAircraft},
         "POSQBOLD",
         "LastImportPath"},
        {"ponavig4", {"4 EGLL", "3 OCK", "9 BOGNA", "1 XY", "4 LFPG"}, {amAircraft}, "PONAVIG4", "LastIn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        host.LoadPlan(ReadFixturePlan("egll_lfpg.txt"));
        TDialogAnswers runways([](QDialog& d) { Press(d, IDOK); });  // 9L and 9R, the first ends offered
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string("plan.") + c.module);
        ASSERT_EQ(TModuleRun(c.module).Export(host, file).Result, MODULE_OK);
        host.AltitudeModes.clear();

        EXPECT_EQ(Import(c.module, file).Result, MODULE_OK);
        EXPECT_EQ(LegKindsAndIdents(host), c.legs);
        EXPECT_EQ(host.AltitudeModes, c.altitudeModes);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.folderKey, "", ModulesIni()), out.Path() + "/");
        // Navaids take the database's position, not the file's.
        EXPECT_DOUBLE_EQ(Leg(0).nLatY, Units(51.46875) / 5'400'000.0);
    }
    // The Level-D airway leg keeps the airway as its name, at the
    // intersection's position.
    host.LoadPlan(ReadFixturePlan("egll_lfpg.txt"));
    const std::string file = out.File("airway.rte");
    ASSERT_EQ(TModuleRun("polvl767").Export(host, file).Result, MODULE_OK);
    ASSERT_EQ(Import("polvl767", file).Result, MODULE_OK);
    EXPECT_EQ(LegName(Leg(3)), "UL9");
    EXPECT_DOUBLE_EQ(Leg(3).nLatY, 51.0);
    EXPECT_DOUBLE_EQ(Leg(3).nLonX, 0.0);
}

// The plan's computed climb and descent points are written as waypoints
// (Level-D) or as lines of the letter X (SquawkBox). Read back they are
// left out: the recalculation after the import puts them where the plan
// needs them, so kept they would come twice, with legs of no length between.
// An FSNavigator file has no names for its points to tell them by: the
// export leaves all three out, the merged point too.
TEST_F(Imports, ComputedPointsAreNotReadBack)
{
    struct Case {
        const char* module;
        TLegs legs;
        bool named;  // the file names the computed points
    };
    const Case cases[] = {
        {"polvl767", {"4 EGLL", "3 OCK", "13 BOGNA", "1 XY", "4 LFPG"}, true},
        {"posqbold", {"4 EGLL", "3 OCK", "9 BOGNA", "1 XY", "4 LFPG"}, true},
        {"ponavig4", {"4 EGLL", "3 OCK", "9 BOGNA", "1 XY", "4 LFPG"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        host.LoadPlan(ReadFixturePlan("computed_points.txt"));
        TDialogAnswers runways([](QDialog& d) { Press(d, IDOK); });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string("computed.") + c.module);
        ASSERT_EQ(TModuleRun(c.module).Export(host, file).Result, MODULE_OK);
        if (c.named) {
            ASSERT_NE(ReadFileText(file).find("T.O.C"), std::string::npos);
        }

        EXPECT_EQ(Import(c.module, file).Result, MODULE_OK);
        EXPECT_EQ(LegKindsAndIdents(host), c.legs);
    }
}

// Listed for import, a module offers the folder of its last import; listed
// for export, that of its last export.
TEST_F(Imports, ListedWithTheFolderOfTheirKind)
{
    struct Case {
        const char* module;
        const char* section;
        const char* exportKey;
        const char* importKey;
    };
    const Case cases[] = {
        {"polvl767", "POLVL767", "LastPath", "LastImportPath"},
        {"posqbold", "POSQBOLD", "LastExportPath", "LastImportPath"},
        {"ponavig4", "PONAVIG4", "LastOut", "LastIn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        WriteModulesIni(std::string("[") + c.section + "]\r\n" + c.exportKey + "=/out/\r\n" + c.importKey +
                        "=/in/\r\n");
        TModulesFolder folder({ShippedModule(c.module)});
        const std::string library = std::string(c.module) + ".so";
        const TListedModule forImport = ListedModule(folder.Folder(), true, library);
        const TListedModule forExport = ListedModule(folder.Folder(), false, library);
        ASSERT_TRUE(forImport.Found);
        ASSERT_TRUE(forExport.Found);
        EXPECT_EQ(FixedString(forImport.Record.LastFolder), "/in/");
        EXPECT_EQ(FixedString(forExport.Record.LastFolder), "/out/");
    }
}

// ---- Level-D 767 routes -----------------------------------------------------------------------

TEST_F(Imports, LevelDRoutes)
{
    const std::string header = "H,EGLL,LFPG, ,\r\n";
    const std::string notLds = "This file seems not to be a valid LDS plan";
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        TLegs legs;
        std::string box;  // empty: none
    };
    const Case cases[] = {
        {"header with L, in lower case", "l,egll,lfpg,,\r\nw,ock,,0,51.3046875,-0.4453125,115.3,0,0,0,0,0\r\n",
         MODULE_OK, {"4 EGLL", "3 OCK", "4 LFPG"}, ""},
        {"lines before the header are skipped", "W,OCK,,0,51.3,-0.44,0,0,0,0,0\r\n;comment\r\n" + header,
         MODULE_OK, {"4 EGLL", "4 LFPG"}, ""},
        {"nine, ten and eleven fields", header + "W,OCK,,0,51.3046875,-0.4453125,0,0,0,0\r\n" +
                                            "W,XY,,0,49.75,-1.75,0,0,0,0,0\r\nW,BOGNA,UL9,30,51,0,0,0,0,0,0,0\r\n",
         MODULE_OK, {"4 EGLL", "3 OCK", "1 XY", "13 BOGNA", "4 LFPG"}, ""},
        {"twelve fields: the first two joined into the ident",
         header + "W,OCK,X,,0,51.3046875,-0.4453125,0,0,0,0,0,0\r\n", MODULE_OK,
         {"4 EGLL", "23 OCK,X", "4 LFPG"}, ""},
        {"a long unknown ident: one made of the position", header + "W,MUNICH1,,0,48.4,11.7,0,0,0,0,0,0\r\n",
         MODULE_OK, {"4 EGLL", "23 48N11", "4 LFPG"}, ""},
        {"from 100 degrees of longitude the made-up ident is cut",
         header + "W,SOMEWHERE,,0,-33.9,151.2,0,0,0,0,0,0\r\n", MODULE_OK, {"4 EGLL", "23 33S15", "4 LFPG"}, ""},
        {"an unknown point on an airway stays an airway leg", header + "W,ZZZZZ,UN123,30,50.5,1.5,0,0,0,0,0,0\r\n",
         MODULE_OK, {"4 EGLL", "13 ZZZZZ", "4 LFPG"}, ""},
        {"garbled lines and points off the globe are skipped",
         header + "W;OCK;;0\r\nW,OCK,,0,95,-0.44,0,0,0,0,0,0\r\nX,1,2,3,4,5,6,7,8,9,10,11\r\nW,OCK,,0,nan,1,0,0,0,0,0,0\r\n",
         MODULE_OK, {"4 EGLL", "4 LFPG"}, ""},
        {"no header: nothing to add", "W,OCK,,0,51.3,-0.44,0,0,0,0,0,0\r\n", MODULE_OK, {}, ""},
        {"an empty file", "", MODULE_OK, {}, ""},
        {"a header airport the database lacks", "H,EGLL,KJFK, ,\r\nW,OCK,,0,51.3,-0.44,0,0,0,0,0,0\r\n",
         MODULE_CANCELLED, {}, notLds},
        {"a header with an empty arrival is no header", "H,EGLL,, ,\r\n", MODULE_OK, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out.File("route.rte");
        WriteFileText(file, c.text);
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(Import("polvl767", file).Result, c.result);
        EXPECT_EQ(LegKindsAndIdents(host), c.legs);
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, c.box);
            EXPECT_EQ(boxes.Last().Caption, "Error");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        }
        EXPECT_TRUE(host.AltitudeModes.empty());
    }
    // A file that cannot be read: the host reports the code.
    TScriptedMessageBoxes boxes;
    EXPECT_EQ(Import("polvl767", out.File("missing.rte")).Result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(boxes.Count(), 0u);
}

// ---- Old SquawkBox FMS plans ------------------------------------------------------------------

TEST_F(Imports, OldSquawkBoxPlans)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        TLegs legs;
        bool refused;  // with "... doesn't appear to be a valid Squawkbox plan file"
    };
    const Case cases[] = {
        {"lower case", "egll:lfpg:450\nv:ock  :51.304688:-0.445312:0:0:0:0\na:lfpg :49.007812:2.546875:0:0:0:0\n\n",
         MODULE_OK, {"4 EGLL", "3 OCK", "4 LFPG"}, false},
        {"CR LF line ends", "EGLL:LFPG:450\r\nN:XY   :49.75:-1.75:0:0:0:0\r\n", MODULE_OK, {"4 EGLL", "1 XY"},
         false},
        {"a departure the database lacks adds no leg", "KJFK:LFPG:450\nA:LFPG :49.007812:2.546875:0:0:0:0\n",
         MODULE_OK, {"4 LFPG"}, false},
        {"navaids not found near the position become user waypoints",
         "EGLL:LFPG:450\nV:OCK  :40.0:10.0:0:0:0:0\nA:LFPO :10.0:10.0:0:0:0:0\n", MODULE_OK,
         {"4 EGLL", "9 OCK", "9 LFPO"}, false},
        {"unknown letters, garbled lines and positions off the globe are skipped",
         "EGLL:LFPG:450\nQ:XX:1:2:0:0:0:0\nV:OCK:nonsense\nV:OCK:95:0:0:0:0:0\nI:ABC:1:inf:0:0:0:0\n"
         "N:ABC:49.0:1.0:0:0:0:0\n",
         MODULE_OK, {"4 EGLL", "9 ABC"}, false},
        {"a long ident is cut", "EGLL:LFPG:450\nI:ABCDEFGHIJ:48.4:11.7:0:0:0:0\n", MODULE_OK,
         {"4 EGLL", "9 ABCDE"}, false},
        {"a header of two fields", "EGLL:LFPG\nV:OCK  :51.304688:-0.445312:0:0:0:0\n", MODULE_CANCELLED, {}, true},
        {"a header without a number", "EGLL:LFPG:fast\n", MODULE_CANCELLED, {}, true},
        {"an empty file", "", MODULE_CANCELLED, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out.File("plan.sbp");
        WriteFileText(file, c.text);
        host.AltitudeModes.clear();
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(Import("posqbold", file).Result, c.result);
        EXPECT_EQ(LegKindsAndIdents(host), c.legs);
        // The altitude mode is switched before the file is looked at.
        EXPECT_EQ(host.AltitudeModes, std::vector<int>{amAircraft});
        if (c.refused) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, file + " doesn't appear to be a valid Squawkbox plan file");
            EXPECT_EQ(boxes.Last().Caption, "Error");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
    TScriptedMessageBoxes boxes;
    const std::string missing = out.File("missing.sbp");
    EXPECT_EQ(Import("posqbold", missing).Result, MODULE_CANCELLED);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Could not open file: " + missing);
    EXPECT_EQ(boxes.Last().Caption, "Error");
}

// ---- FSNavigator 4 plans ------------------------------------------------------------------------

TFsnPoint Point(uint16_t Kind, double Lat, double Lon) { return {Kind, Lat, Lon, std::string()}; }

std::string FsnFile(const std::vector<TFsnPoint>& Points)
{
    TAircraftBlock aircraft{};
    return compose_fsn_file("test", aircraft, Points);
}

TEST_F(Imports, FsNavigatorPlans)
{
    const std::vector<TFsnPoint> points = {
        Point(fpAirport, 51.4765625, -0.484375),  // a runway end of EGLL
        Point(fpVor, 51.3046875, -0.4453125),      // OCK
        Point(fpNdb, 10, 10),                      // no NDB there
        Point(fpIntersection, 51.01, 0.01),        // BOGNA, 1.3 km off
        Point(fpOther, 50, 1),
        Point(7, 50, 2),                           // a kind the format does not have
        Point(fpVor, -33, 151),                    // no VOR there
        Point(fpAirport, 48.7233, 2.3794),         // LFPO
    };
    const std::string good = FsnFile(points);
    const auto changed = [&](const std::function<void(std::string&)>& Change) {
        std::string bytes = good;
        Change(bytes);
        return bytes;
    };
    const auto putU32 = [](std::string& Bytes, size_t Offset, uint32_t Value) {
        PutU32LE(reinterpret_cast<uint8_t*>(Bytes.data()) + Offset, Value);
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
        TLegs legs;
    };
    const Case cases[] = {
        {"points found at their positions or made user waypoints FixNN", good, false,
         {"4 EGLL", "3 OCK", "23 Fix02", "9 BOGNA", "23 Fix04", "23 Fix05", "23 Fix06", "4 LFPO"}},
        {"no points", FsnFile({}), false, {}},
        {"cut short", good.substr(0, good.size() - 1), true, {}},
        {"a longer file than its size says", good + std::string(1, '\0'), true, {}},
        {"no FP mark", changed([](std::string& b) { b[5] = 'X'; }), true, {}},
        {"more points in the table than in the file",
         changed([&](std::string& b) { putU32(b, 272 + 12, static_cast<uint32_t>(points.size() * 6)); }), true, {}},
        {"points beyond the end", changed([&](std::string& b) { putU32(b, 272 + 8, 0xFFFFFFF0u); }), true, {}},
        {"a point off the globe", changed([](std::string& b) {
             const float lat = 91.0F;
             std::memcpy(b.data() + 388 + 10 * 5 + 2, &lat, sizeof lat);
         }),
         true, {}},
        {"shorter than a header", std::string("\x08\x00\x00\x00" "FPi\x00", 8), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out.File("plan.fsn");
        WriteFileText(file, c.bytes);
        host.AltitudeModes.clear();
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(Import("ponavig4", file).Result, c.refused ? MODULE_CANCELLED : MODULE_OK);
        EXPECT_EQ(host.AltitudeModes, std::vector<int>{amAircraft});
        EXPECT_EQ(LegKindsAndIdents(host), c.legs);
        if (c.refused) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "File " + file + " doesn't appear to be a valid FsNavigator flight plan");
            EXPECT_EQ(boxes.Last().Caption, "Error");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
    // The user-waypoint idents take five characters: from the 101st point
    // on they are F and the number.
    WriteFileText(out.File("long.fsn"), FsnFile(std::vector<TFsnPoint>(101, Point(fpOther, 45, 5))));
    ASSERT_EQ(Import("ponavig4", out.File("long.fsn")).Result, MODULE_OK);
    ASSERT_EQ(ImportedLegs(host).size(), 101u);
    EXPECT_EQ(LegIdent(Leg(99)), "Fix99");
    EXPECT_EQ(LegIdent(Leg(100)), "F100");
    EXPECT_EQ(LegName(Leg(100)), "Fix100");

    // A user waypoint sits at the file's position; its name is its ident.
    WriteFileText(out.File("plan.fsn"), good);
    ASSERT_EQ(Import("ponavig4", out.File("plan.fsn")).Result, MODULE_OK);
    EXPECT_EQ(LegName(Leg(2)), "Fix02");
    EXPECT_DOUBLE_EQ(Leg(2).nLatY, 10.0);
    EXPECT_DOUBLE_EQ(Leg(2).nLonX, 10.0);

    TScriptedMessageBoxes boxes;
    EXPECT_EQ(Import("ponavig4", out.File("missing.fsn")).Result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Each point becomes the navaid of its kind nearest to it, not the first
// of the list within reach: here another one, first in the list, lies about
// 2.5 km from every point, the right one half a kilometre.
TEST_F(Imports, FsNavigatorTakesTheNearestNavaid)
{
    TNavaidLayers& l = host.Layers;
    // The navaid world's BOGNA, OCK, XY and EGLL come first in their lists.
    l.Add<TGpsObject>(l.Gps, GpsRec("ZOHOM", "EG", 51.03, 0.0));
    l.Add<TVorObject>(l.Vor, VorRec("WOD", "EG", 51.33, -0.4453125, 113'000'000, "WOODLEY"));
    l.Add<TNdbObject>(l.Ndb, NdbRec("ZZ", "LF", 49.78, -1.75, 400, "ZULU"));
    AddTestAirport(host, AirportRec("EGWU", 51.495, -0.46875, "Northolt"));
    const std::string file = out.File("nearest.fsn");
    WriteFileText(file, FsnFile({
                            Point(fpIntersection, 51.025, 0.0),   // BOGNA 2.8 km, ZOHOM 0.6 km
                            Point(fpVor, 51.325, -0.4453125),     // OCK 2.3 km, WOD 0.6 km
                            Point(fpNdb, 49.775, -1.75),          // XY 2.8 km, ZZ 0.6 km
                            Point(fpAirport, 51.49, -0.46875),    // EGLL 2.4 km, EGWU 0.6 km
                        }));

    ASSERT_EQ(Import("ponavig4", file).Result, MODULE_OK);
    EXPECT_EQ(LegKindsAndIdents(host), (TLegs{"9 ZOHOM", "3 WOD", "1 ZZ", "4 EGWU"}));
}

// ---- The order of the host's airports ----------------------------------------------------------

// The old SquawkBox reader finds the departure by halves in the host's
// airport list, which is right only while the list is in ascending byte
// order of the ICAO idents. A database written with its airports in any
// order comes back sorted, and every airport of it can be found.
TEST(HostAirportOrder, LoadedAirportsAscendAndAreFoundByHalves)
{
    const char* const idents[] = {"LFPG", "EGLL", "KJFK", "EDDF", "LFPO", "EGKK", "EBBR", "K1G4", "Y\xC4" "AB"};
    TNavTestMap source;
    double lat = 10;
    for (const char* ident : idents)
        (new TAirportObject(source.AirportLayer, source.P.Airport))->AssignRecord(AirportRec(ident, lat += 1, 5));
    TTempDir dir;
    const std::string database = dir.File("airports.kvx4");
    ASSERT_EQ(SaveNavDatabase(database, source.P), 0);

    TModuleTestHost host;
    TNavaidPresenters presenters;
    presenters.Airport = TGlobePresenter::CreateNamed<TAirportPresenter>(host.Layers.Airport);
    TRegionList regions;
    ASSERT_EQ(LoadNavDatabase(database, presenters, host.Layers.Index, regions), 0);

    const HWND w = host.Handle();
    const int count = static_cast<int>(KvxSendMessage(w, WM_KVX_GET_AIRPORT_COUNT, 0, 0));
    ASSERT_EQ(count, static_cast<int>(std::size(idents)));
    std::string previous;
    for (int i = 0; i < count; ++i) {
        const auto* airport =
            reinterpret_cast<const TAirportInfo*>(KvxSendMessage(w, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(i), 0));
        ASSERT_NE(airport, nullptr);
        const std::string ident = FixedString(airport->Ident);
        // std::string compares bytes as unsigned characters.
        EXPECT_LT(previous, ident) << "at " << i;
        previous = ident;
    }

    TModuleRun module("posqbold");
    for (const char* ident : idents) {
        SCOPED_TRACE(ident);
        const std::string file = dir.File("plan.sbp");
        WriteFileText(file, std::string(ident) + ":LFPG:100\n");
        TScriptedMessageBoxes boxes;
        ASSERT_EQ(module.Import(host, file).Result, MODULE_OK);
        ASSERT_EQ(ImportedLegs(host).size(), 1u);
        EXPECT_EQ(LegIdent(ImportedLegs(host)[0]), ident);
    }
}

} // namespace
