// Every shipped module through the real host over the real message
// dispatcher: what module_info reports, the file module_export writes over a
// fixture plan (byte for byte against a golden file written by hand from
// the format's rules), the plans a module refuses, and a failed write.
//
// Adding a module: a row in ModuleRecords, one or more rows in GoldenFiles
// (a plan of plans/ and its golden file under golden/<module>/) and, when
// the module refuses some plans, rows in Refusals.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "modules/modlib/modframe.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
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
};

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
        EXPECT_EQ(GetPrivateProfileString(record.Section, record.FolderKey, "", ModulesIni()), out.Path() + "/");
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
