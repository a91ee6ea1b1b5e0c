// Every shipped module through the real host over the real message
// dispatcher: what module_info reports, the file module_export writes over a
// fixture plan (byte for byte against a golden file written by hand from
// the format's rules), the plans a module refuses, and a failed write.
//
// Adding a module: a row in ModuleRecords, one or more rows in GoldenFiles
// (a plan of plans/ and its golden file under golden/<module>/), a row in
// AirportRules for an export and, when the module refuses some plans, rows
// in Refusals. The clock stands at 2024-03-05 09:07:02 during these tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "modules/modlib/modframe.h"
#include "modules/modlib/waypointtable.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "tests/modlib/envguard.h"
#include "tests/modules/modfixture.h"

namespace {

// What module_info of each shipped module reports, and where it keeps its
// last folder in modules.ini.
struct TModuleRecordCase {
    const char* Module;
    const char* DisplayName;
    const char* Version;
    const char* Filter;
    const char* DefaultExt;
    const char* DefaultFileName;
    int LegLimit;
    const char* Section;
    const char* FolderKey;
};
const TModuleRecordCase ModuleRecords[] = {
    {"pofmcvas", "Vas FMC", "4.0.0.1", "Vas FMC Files (*.fmc)|*.fmc|All files (*.*)|*.*", "fmc", "", 0, "POFMCVAS",
     "LastPath"},
    {"pofs9gps", "Flight Simulator 2004/2002 GPS", "4.0.0.89", "Flight Sim GPS Files (*.pln)|*.pln|All files (*.*)|*.*",
     "pln", "", 0, "POFS9GPS", "LastExportPath"},
    {"polvl767", "Level-D 767", "4.0.0.3", "Level-D 767 Files (*.rte)|*.rte|All files (*.*)|*.*", "rte", "", 0,
     "POLVL767", "LastPath"},
    {"posqbold", "SquawkBox FMS (old format)", "4.0.0.36", "Squawkbox Plans (*.sbp)|*.sbp|All files (*.*)|*.*", "sbp",
     "", 0, "POSQBOLD", "LastExportPath"},
    {"ponavig4", "FSNavigator 4.x", "4.0.0.144", "FSNavigator 4.x (*.fsn)|*.fsn|All files (*.*)|*.*", "fsn", "", 0,
     "PONAVIG4", "LastOut"},
    {"powebpage", "HTML", "4.0.0.20", "HTML Files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*", "html", "", 0,
     "POWEBPAGE", "LastPath"},
    {"ponavdash", "NavDash 2.5", "4.0.1.14", "NavDash Flight Plans (*.ndp)|*.ndp|All files (*.*)|*.*", "ndp", "", 0,
     "PONAVDASH", "LastPath"},
    {"posqbnew", "SquawkBox 3.x (new format)", "4.0.1.18",
     "Squawkbox 3.0 Flight Plans (*.sfp)|*.sfp|All files (*.*)|*.*", "sfp", "", 0, "POSQBNEW", "LastPath"},
    {"posimav", "Integrated SimAvionics", "4.0.1.7", "ISGSim Smiths FMS (*.rte)|*.rte|All files (*.*)|*.*", "rte", "",
     0, "POSIMAV", "LastPath"},
    {"popmdgng", "PMDG 737 NG", "4.0.0.1", "PMDG 737 NG Files (*.rte)|*.rte|All files (*.*)|*.*", "rte", "", 0,
     "POPMDG", "LastPath"},
    {"popmdg744", "PMDG 747-400", "4.0.0.12", "PMDG 747-400 Files (*.rte)|*.rte|All files (*.*)|*.*", "rte", "", 0,
     "POPMDG", "LastPath"},
    {"poatoc", "FPI ATOC", "4.0.0.1", "FPI ATOC files (*.FSB)|*.FSB|All files (*.*)|*.*", "FSB", "", 0, "POATOC",
     "LastExportPath"},
    {"poefis", "EFIS98", "4.0.0.44", "All files (*.*)|*.*", "efpu", "", 0, "POEFIS", "LastExportPath"},
    {"poacsnav", "ACS GPS Programs", "4.0.1.3", "ACS-GPS Program Files (*.prg)|*.prg|All files (*.*)|*.*", "prg", "",
     32, "POACSNAV", "LastPath"},
    {"pocomma", "Comma Delimited Files", "4.0.0.11", "CDF Files (*.txt)|*.txt|All files (*.*)|*.*", "txt", "", 0,
     "POCOMMA", "LastPath"},
    {"poexcel", "Excel CSV Format", "4.0.0.10", "CSV Files (*.csv)|*.csv|All files (*.*)|*.*", "csv", "", 0, "POEXCEL",
     "LastPath"},
    {"poxpgps", "ES-GPS for X-Plane", "4.0.0.2", "ES_GPS Files (*.txt)|*.txt|All files (*.*)|*.*", "txt", "fp1.txt", 0,
     "POXPGPS", "LastPath"},
    {"popss777", "PSS 757/777 FS2004", "4.0.0.1", "PSS Routes (*.b2r)|*.b2r|All files (*.*)|*.*", "b2r", "", 0,
     "POPSS777", "LastPath"},
    // The format's seven-letter extension does not fit the record: none is proposed.
    {"pojumbo", "iFly Boeing 747-400", "4.0.0.1", "iFly 747-400 flights (*.fltplan)|*.fltplan|All files (*.*)|*.*", "",
     "", 0, "POJUMBO", "LastPath"},
    {"poinsnav", "CIVA INS", "4.0.0.20", "CIVA AWC Files (*.awc)|*.awc|All files (*.*)|*.*", "awc", "", 0, "POINSNAV",
     "LastPath"},
    {"pomcp", "FS MCP", "4.0.0.2", "FS MCP Plans (*.rte)|*.rte|All files (*.*)|*.*", "rte", "", 0, "POMCP",
     "LastExportPath"},
    {"poabacus", "Abacus EZ-GPS", "4.0.0.1", "EZ-GPS Plans (*.fps)|*.fps|All files (*.*)|*.*", "fps", "", 0,
     "POABACUS", "LastPath"},
};

// A module's output for a fixture plan.
struct TGoldenCase {
    const char* Module;
    const char* Plan;    // in plans/
    const char* Golden;  // in golden/
};
const TGoldenCase GoldenFiles[] = {
    {"pofmcvas", "egll_lfpg.txt", "pofmcvas/egll_lfpg.fmc"},
    {"polvl767", "egll_lfpg.txt", "polvl767/egll_lfpg.rte"},
    {"polvl767", "egll_lfpg_direct.txt", "polvl767/egll_lfpg_direct.rte"},
    {"posqbold", "egll_lfpg.txt", "posqbold/egll_lfpg.sbp"},
    {"posqbold", "egll_lfpg_direct.txt", "posqbold/egll_lfpg_direct.sbp"},
    {"posqbold", "sbp_edges.txt", "posqbold/sbp_edges.sbp"},
    {"pofmcvas", "southwest.txt", "pofmcvas/southwest.fmc"},
    {"popmdgng", "southwest.txt", "popmdgng/southwest.rte"},
    {"popmdgng", "two_airports.txt", "popmdgng/two_airports.rte"},
    {"popmdg744", "two_airports.txt", "popmdgng/two_airports.rte"},  // one writer for both
    {"poatoc", "southwest.txt", "poatoc/southwest.FSB"},
    {"poatoc", "two_airports.txt", "poatoc/two_airports.FSB"},
    {"poefis", "southwest.txt", "poefis/southwest.efpu"},
    {"poefis", "two_airports.txt", "poefis/two_airports.efpu"},
    {"poefis", "unnamed_ends.txt", "poefis/unnamed_ends.efpu"},
    {"poacsnav", "southwest.txt", "poacsnav/southwest.prg"},
    {"pocomma", "southwest.txt", "pocomma/southwest.txt"},
    {"poexcel", "southwest.txt", "poexcel/southwest.csv"},  // "." and "," of the C locale
    {"poxpgps", "southwest.txt", "poxpgps/southwest.txt"},
    {"popss777", "southwest.txt", "popss777/southwest.b2r"},
    {"popss777", "two_airports.txt", "popss777/two_airports.b2r"},
    {"pojumbo", "southwest.txt", "pojumbo/southwest.fltplan"},
    {"pojumbo", "two_airports.txt", "pojumbo/two_airports.fltplan"},
    {"poinsnav", "southwest.txt", "poinsnav/southwest.awc"},
    {"poinsnav", "two_airports.txt", "poinsnav/two_airports.awc"},
    {"pomcp", "southwest.txt", "pomcp/southwest.rte"},
    {"poabacus", "southwest.txt", "poabacus/southwest.fps"},
    // Idents and names holding the formats' separators and double quotes,
    // and Windows-1252 letters at their ends: every field stays whole and
    // in its place, no letter is cut off.
    {"pofmcvas", "awkward_texts.txt", "pofmcvas/awkward_texts.fmc"},
    {"polvl767", "awkward_texts.txt", "polvl767/awkward_texts.rte"},
    {"posqbold", "awkward_texts.txt", "posqbold/awkward_texts.sbp"},
    {"poatoc", "awkward_texts.txt", "poatoc/awkward_texts.FSB"},
    {"poacsnav", "awkward_texts.txt", "poacsnav/awkward_texts.prg"},
    {"pocomma", "awkward_texts.txt", "pocomma/awkward_texts.txt"},
    {"poexcel", "awkward_texts.txt", "poexcel/awkward_texts.csv"},
    {"poxpgps", "awkward_texts.txt", "poxpgps/awkward_texts.txt"},
    {"pojumbo", "awkward_texts.txt", "pojumbo/awkward_texts.fltplan"},
    {"poabacus", "awkward_texts.txt", "poabacus/awkward_texts.fps"},
};

// A plan the module refuses with a box before it creates any file.
struct TRefusalCase {
    const char* Module;
    const char* Plan;
    const char* Text;
    const char* Caption;
};
const TRefusalCase Refusals[] = {
    {"pofmcvas", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"pofs9gps", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"polvl767", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"posqbold", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"ponavig4", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "Error"},
    {"ponavdash", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"posqbnew", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"posimav", "vor_to_airport.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
    {"pojumbo", "empty.txt", MODULE_TEXT_NO_LEGS, "ERROR"},
    {"poinsnav", "empty.txt", MODULE_TEXT_NOT_AIRPORTS, "ERROR"},
};

// Whether a module insists on airports at both ends of the plan (and then
// refuses as Refusals shows) or writes any plan.
struct TAirportRuleCase {
    const char* Module;
    bool NeedsAirports;
};
const TAirportRuleCase AirportRules[] = {
    {"pofmcvas", true}, {"popmdgng", true}, {"popmdg744", true}, {"poatoc", true},    {"poefis", true},
    {"popss777", true}, {"pojumbo", true},  {"poinsnav", true},  {"poacsnav", false}, {"pocomma", false},
    {"poexcel", false}, {"poxpgps", false}, {"pomcp", false},    {"poabacus", false},
};

// Modules that read their last folder but never store one.
const char* const KeepsNoFolder[] = {"popss777"};

bool StoresLastFolder(const std::string& Module)
{
    for (const char* m : KeepsNoFolder)
        if (Module == m)
            return false;
    return true;
}

const TModuleRecordCase& RecordOf(const std::string& Module)
{
    for (const TModuleRecordCase& c : ModuleRecords)
        if (Module == c.Module)
            return c;
    ADD_FAILURE() << Module << " has no row in ModuleRecords";
    return ModuleRecords[0];
}

class ShippedModules : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(ModulesIni()); }
    void TearDown() override { ClearWriteFault(); }

    // Lists the module for export through the host and calls it over the plan.
    TModuleCall Export(const TModulesFolder& Folder, const std::string& Module, const std::string& Plan,
                       const std::string& File)
    {
        host.LoadPlan(ReadFixturePlan(Plan));
        TListedModule listed = ListedModule(Folder.Folder(), false, Module + ".so");
        EXPECT_TRUE(listed.Found) << Module << " is not listed for export";
        SetFixedString(listed.Record.LastFolder, std::filesystem::path(File).parent_path().string() + "/");
        return CallModule(Folder.Path(Module + ".so"), false, host.Handle(), File, listed.Record);
    }

    TModuleTestHost host;
    TTempDir out;
    // The time the golden files show, and the separators of the C locale.
    TFixedClock clock{{2024, 3, 5, 9, 7, 2}};
    TEnvGuard locale{"LC_ALL", "C"};
};

} // namespace

TEST_F(ShippedModules, RecordsFromModuleInfo)
{
    for (const TModuleRecordCase& c : ModuleRecords) {
        SCOPED_TRACE(c.Module);
        TModulesFolder folder({ShippedModule(c.Module)});
        WriteModulesIni(std::string("[") + c.Section + "]\r\n" + c.FolderKey + "=/routes/" + c.Module + "/\r\n");

        const TListedModule listed = ListedModule(folder.Folder(), false, std::string(c.Module) + ".so");
        ASSERT_TRUE(listed.Found);
        const TModuleRecord& r = listed.Record;
        EXPECT_EQ(FixedString(r.DisplayName), c.DisplayName);
        EXPECT_EQ(FixedString(r.VersionText), c.Version);
        EXPECT_EQ(FixedString(r.FilterText), c.Filter);
        EXPECT_EQ(FixedString(r.DefaultExt), c.DefaultExt);
        EXPECT_EQ(FixedString(r.DefaultFileName), c.DefaultFileName);
        EXPECT_EQ(int32_t{r.LegCount}, c.LegLimit);
        EXPECT_EQ(FixedString(r.LastFolder), std::string("/routes/") + c.Module + "/");
        EXPECT_EQ(FixedString(r.AppFolder), folder.Program() + "/");
        EXPECT_EQ(int32_t{r.ModuleFlags}, 0);
    }
}

TEST_F(ShippedModules, GoldenFiles)
{
    for (const TGoldenCase& c : GoldenFiles) {
        SCOPED_TRACE(std::string(c.Module) + " over " + c.Plan);
        TModulesFolder folder({ShippedModule(c.Module)});
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string(c.Module) + ".out");

        const TModuleCall call = Export(folder, c.Module, c.Plan, file);

        ASSERT_TRUE(call.Called);
        EXPECT_EQ(call.Result, MODULE_OK);
        EXPECT_EQ(ReadFileText(file), ReadFileText(ModulesSource(std::string("golden/") + c.Golden)));
        EXPECT_EQ(boxes.Count(), 0u);
        // The folder goes back to the module's key for the next export.
        const TModuleRecordCase& record = RecordOf(c.Module);
        EXPECT_EQ(GetPrivateProfileString(record.Section, record.FolderKey, "", ModulesIni()),
                  StoresLastFolder(c.Module) ? out.Path() + "/" : "");
        // An export reads the plan and leaves it as it was.
        EXPECT_EQ(host.Count(WM_KVX_ADD_LEG), 0);
        EXPECT_EQ(host.Plan.LegCount(), static_cast<int>(ReadFixturePlan(c.Plan).Legs.size()));
    }
}

TEST_F(ShippedModules, RefusedPlansWriteNothing)
{
    for (const TRefusalCase& c : Refusals) {
        SCOPED_TRACE(std::string(c.Module) + " over " + c.Plan);
        TModulesFolder folder({ShippedModule(c.Module)});
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string(c.Module) + ".refused");
        WriteFileText(file, "an earlier export");

        const TModuleCall call = Export(folder, c.Module, c.Plan, file);

        EXPECT_EQ(call.Result, MODULE_CANCELLED);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, c.Text);
        EXPECT_EQ(boxes.Last().Caption, c.Caption);
        EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_EQ(ReadFileText(file), "an earlier export");
        const TModuleRecordCase& record = RecordOf(c.Module);
        EXPECT_EQ(GetPrivateProfileString(record.Section, record.FolderKey, "none", ModulesIni()), "none");
    }
}

// A disk that fills up during the export: the module answers the system's
// code, and an earlier file of the name is still there as it was.
TEST_F(ShippedModules, FailedWriteKeepsEarlierFile)
{
    for (const TGoldenCase& c : GoldenFiles) {
        SCOPED_TRACE(std::string(c.Module) + " over " + c.Plan);
        TModulesFolder folder({ShippedModule(c.Module)});
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string(c.Module) + ".full");
        WriteFileText(file, "an earlier export");

        InjectWriteFault(ENOSPC, 10);
        const TModuleCall call = Export(folder, c.Module, c.Plan, file);
        ClearWriteFault();

        EXPECT_EQ(call.Result, ERROR_DISK_FULL);
        EXPECT_EQ(ReadFileText(file), "an earlier export");
        EXPECT_EQ(boxes.Count(), 0u);  // the host reports it, not the module
        const TModuleRecordCase& record = RecordOf(c.Module);
        EXPECT_EQ(GetPrivateProfileString(record.Section, record.FolderKey, "none", ModulesIni()), "none");
    }
}

// The airport rule of every module over a plan that starts at a VOR.
TEST_F(ShippedModules, AirportsAtBothEnds)
{
    for (const TAirportRuleCase& c : AirportRules) {
        SCOPED_TRACE(c.Module);
        TModulesFolder folder({ShippedModule(c.Module)});
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string(c.Module) + ".vor");
        WriteFileText(file, "an earlier export");

        const TModuleCall call = Export(folder, c.Module, "vor_to_airport.txt", file);

        if (c.NeedsAirports) {
            EXPECT_EQ(call.Result, MODULE_CANCELLED);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, MODULE_TEXT_NOT_AIRPORTS);
            EXPECT_EQ(boxes.Last().Caption, "ERROR");
            EXPECT_EQ(ReadFileText(file), "an earlier export");
        } else {
            EXPECT_EQ(call.Result, MODULE_OK);
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_NE(ReadFileText(file).find("OCK"), std::string::npos);
        }
    }
}

// The spreadsheet table in the separators of a German locale, passed in:
// every "." of the text, names and idents included, becomes the decimal
// comma, and the columns stay apart by ";".
TEST_F(ShippedModules, SpreadsheetWithDecimalComma)
{
    host.LoadPlan(ReadFixturePlan("southwest.txt"));
    const std::string file = out.File("decimal_comma.csv");

    ASSERT_EQ(write_waypoint_table(host.Handle(), file.c_str(), waypoint_table_style::spreadsheet, ',', ';'), 0);

    EXPECT_EQ(ReadFileText(file), ReadFileText(ModulesSource("golden/poexcel/southwest_decimal_comma.csv")));
}
