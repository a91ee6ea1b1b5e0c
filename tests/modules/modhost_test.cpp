// The host over real module libraries: which files of the modules folder it
// lists for export and for import, what it hands them, what comes back from
// a call (success, a code, a cancel, an exception), files that are no
// modules, an import that adds legs through the window's messages, and a
// module with a Qt dialog loaded and unloaded many times in one process.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <dlfcn.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/modules/modfixture.h"

namespace {

// Lists a folder's modules by file name. For each listed module it also checks that the path is
// the folder (passed with its trailing "/") plus the file name, and that the flags match the kind
// of listing.
std::set<std::string> Listed(const std::string& Folder, bool Import)
{
    std::set<std::string> names;
    EnumerateModules(Folder, Import, [&](const TModuleRecord& Record, const std::string& Path) {
        names.insert(std::filesystem::path(Path).filename().string());
        EXPECT_EQ(Path, Folder + std::filesystem::path(Path).filename().string());
        EXPECT_EQ(int32_t{Record.ModuleFlags}, Import ? MODULE_FLAG_IMPORT : 0);
    });
    return names;
}

// Whether the process has the library loaded (without loading it).
bool IsLoaded(const std::string& Path)
{
    // With RTLD_NOLOAD, dlopen only returns a handle if the library is already mapped, and the
    // handle still counts as a reference. The dlclose below gives that reference back, so the
    // check leaves the load count as it found it.
    void* handle = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

// Each test gets its own host, with an empty plan and message log, and a temporary folder for the
// files modules write or read.
class ModuleHost : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(ModulesIni()); }

    // tstexport listed for export, ready to be called for File.
    TModuleRecord ExportRecord(const TModulesFolder& Folder, const std::string& File)
    {
        // The module's LastFolder is pointed at the folder of the file about to be used, written
        // with a trailing "/".
        TListedModule listed = ListedModule(Folder.Folder(), false, "tstexport.so");
        EXPECT_TRUE(listed.Found);
        SetFixedString(listed.Record.LastFolder, std::filesystem::path(File).parent_path().string() + "/");
        return listed.Record;
    }

    TModuleTestHost host;
    TTempDir out;
};

} // namespace

TEST_F(ModuleHost, ListsModulesByTheirEntryPoints)
{
    // tstnoentry has neither entry point, so it must not show up in either listing.
    TModulesFolder folder({ShippedModule("pofmcvas"), TestModule("tstexport"), TestModule("tstimport"),
                           TestModule("tstdialog"), TestModule("tstnoentry")});
    // Four look-alikes that must be skipped: a text file, an empty file, a directory named like a
    // library, and a real library whose name does not end in ".so".
    WriteFileText(folder.Path("notalibrary.so"), "plain text, not a shared library");
    WriteFileText(folder.Path("empty.so"), "");
    std::filesystem::create_directory(folder.Path("folder.so"));
    // A library, but not named as one.
    std::filesystem::copy_file(TestModule("tstexport"), folder.Path("tstexport.so.bak"));

    // tstexport is listed for both export and import, while tstdialog and the shipped pofmcvas are
    // listed for export only.
    EXPECT_EQ(Listed(folder.Folder(), false), (std::set<std::string>{"pofmcvas.so", "tstexport.so", "tstdialog.so"}));
    EXPECT_EQ(Listed(folder.Folder(), true), (std::set<std::string>{"tstexport.so", "tstimport.so"}));
    // Nothing stays loaded after the listing.
    for (const char* name : {"pofmcvas.so", "tstexport.so", "tstimport.so", "tstdialog.so", "tstnoentry.so"})
        EXPECT_FALSE(IsLoaded(folder.Path(name))) << name;

    const TListedModule dialog = ListedModule(folder.Folder(), false, "tstdialog.so");
    EXPECT_EQ(FixedString(dialog.Record.FilterText), "Test Notes (*.txt)|*.txt");
    EXPECT_EQ(FixedString(dialog.Record.DefaultFileName), "note.txt");
    // AppFolder is the program folder that TModulesFolder made current through KVX_PROGRAM_DIR,
    // with a trailing "/".
    EXPECT_EQ(FixedString(dialog.Record.AppFolder), folder.Program() + "/");
    // A module with a version is shown as its name, then ", v.", then the version.
    EXPECT_EQ(ModuleEntryText(dialog.Record), "Test Dialog, v.0.9.0.2");
    // A module without a version is listed by its bare name.
    EXPECT_EQ(ModuleEntryText(ListedModule(folder.Folder(), true, "tstimport.so").Record), "Test Import");
}

TEST_F(ModuleHost, MissingFolderListsNothing)
{
    // A folder that does not exist gives an empty listing rather than a failure.
    EXPECT_TRUE(Listed(out.File("no such folder/"), false).empty());
}

TEST_F(ModuleHost, CallResults)
{
    TModulesFolder folder({TestModule("tstexport")});
    // The fixture gives the plan seven legs. No case may add to them or remove any.
    host.LoadPlan(ReadFixturePlan("egll_lfpg.txt"));
    struct Case {
        const char* name;
        const char* setting;  // the module's Result
        int32_t result;
        bool writes;
    };
    // In the Result setting, an empty value lets the module finish, "5" comes back as
    // ERROR_ACCESS_DENIED, and "-2" as MODULE_CANCELLED. "raise" throws inside the module's guard
    // and "escape" throws past the entry point, and both come back as ERROR_INVALID_FUNCTION.
    const Case cases[] = {
        {"done", "", MODULE_OK, true},
        {"a system error code", "5", ERROR_ACCESS_DENIED, false},
        {"cancelled, the user told", "-2", MODULE_CANCELLED, false},
        {"an exception inside the module's guard", "raise", ERROR_INVALID_FUNCTION, false},
        {"an exception out of the entry point", "escape", ERROR_INVALID_FUNCTION, false},
    };
    for (const bool import : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(import ? "import: " : "export: ") + c.name);
            WriteModulesIni(std::string("[TSTEXPORT]\r\nResult=") + c.setting + "\r\n");
            // Each case and direction gets its own file name, so one call's output cannot satisfy
            // another case's check. An import also needs its file to exist before the call.
            const std::string file = out.File(std::string(c.name) + (import ? ".in" : ".out"));
            if (import)
                WriteFileText(file, "");
            TModuleRecord record = ExportRecord(folder, file);
            // LegCount is set to 99 first, so the import's reset to 0 can be seen.
            record.LegCount = 99;

            const TModuleCall call = CallModule(folder.Path("tstexport.so"), import, host.Handle(), file, record);

            EXPECT_TRUE(call.Called);
            EXPECT_EQ(call.Result, c.result);
            if (!import)
                EXPECT_EQ(std::filesystem::exists(file), c.writes);
            else
                EXPECT_EQ(int32_t{record.LegCount}, 0);  // the host clears it before an import
            EXPECT_EQ(host.Plan.LegCount(), 7);
            // Whatever the call returned, the library must be unloaded afterwards.
            EXPECT_FALSE(IsLoaded(folder.Path("tstexport.so")));
        }
    }
    // The export that finished writes the ident of each of the seven legs in plan order, one per
    // line, each ending in CR LF.
    EXPECT_EQ(ReadFileText(out.File("done.out")), "EGLL\r\nOCK\r\nTOC\r\nBOGNA\r\nXY\r\nTOD\r\nLFPG\r\n");
}

TEST_F(ModuleHost, FilesThatAreNoModulesAreNotCalled)
{
    TModulesFolder folder({TestModule("tstnoentry"), TestModule("tstimport")});
    WriteFileText(folder.Path("notalibrary.so"), "plain text");
    struct Case {
        const char* name;
        std::string library;
        bool import;
    };
    // A file that is no library, a library without entry points, an import-only module asked to
    // export, and a path that was never created are all refused before any call is made.
    const Case cases[] = {
        {"not a library", folder.Path("notalibrary.so"), false},
        {"no entry points", folder.Path("tstnoentry.so"), false},
        {"an import module asked to export", folder.Path("tstimport.so"), false},
        {"gone since the listing", folder.Path("gone.so"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModuleRecord record{};
        const TModuleCall call = CallModule(c.library, c.import, host.Handle(), out.File("x"), record);
        EXPECT_FALSE(call.Called);
        EXPECT_FALSE(std::filesystem::exists(out.File("x")));
    }
    // No message reached the window in any of the refused cases.
    EXPECT_TRUE(host.Received.empty());
}

// The import module finds the navaids through the window's messages and
// adds its legs: the altitude mode first, every leg by WM_KVX_ADD_LEG, the
// recomputation last.
TEST_F(ModuleHost, ImportAddsLegsThroughTheMessages)
{
    TModulesFolder folder({TestModule("tstimport")});
    TNavaidLayers& l = host.Layers;
    // The navaids the import should find through the window's messages. OCK sits only at its
    // English position.
    l.Add<TAirportObject>(l.Airport, AirportRec("EGLL", 51.4775, -0.4614));
    l.Add<TAirportObject>(l.Airport, AirportRec("LFPG", 49.0097, 2.5479));
    l.Add<TVorObject>(l.Vor, VorRec("OCK", "EG", 51.305, -0.447, 115'300'000, "OCKHAM"));
    l.Add<TNdbObject>(l.Ndb, NdbRec("EPM", "EG", 51.32, -0.37, 316));
    l.Add<TGpsObject>(l.Gps, GpsRec("BOGNA", "EG", 51.0, -0.1));
    const std::string file = out.File("route.wpt");
    WriteFileText(file, "APT EGLL 51.47 -0.46\n"
                        "VOR OCK 51.30 -0.45\n"
                        "NDB EPM 51.32 -0.37\n"
                        "FIX BOGNA 51.0 -0.1\n"
                        "VOR OCK -33.9 151.2\n"  // no such station there: a user waypoint
                        "APT LFPG 49.01 2.55\n");
    // With CountLegs=1 set, the record's LegCount is checked below to come back as 6, the number
    // of legs the module added.
    WriteModulesIni("[TSTIMPORT]\r\nCountLegs=1\r\n");
    TListedModule listed = ListedModule(folder.Folder(), true, "tstimport.so");
    ASSERT_TRUE(listed.Found);
    // The import's folder, which the module is checked below to store as LastImportPath.
    SetFixedString(listed.Record.LastFolder, out.Path() + "/");

    const TModuleCall call = CallModule(folder.Path("tstimport.so"), true, host.Handle(), file, listed.Record);

    ASSERT_TRUE(call.Called);
    EXPECT_EQ(call.Result, MODULE_OK);
    EXPECT_EQ(int32_t{listed.Record.LegCount}, 6);
    // Leaves out top of climb, begin of descent and their combined kind, so only the imported legs
    // are compared.
    const std::vector<uint16_t> kinds = [&] {
        std::vector<uint16_t> k;
        for (const TLegRecord& leg : host.Plan.Legs())
            if (leg.wType != kcTopOfClimb && leg.wType != kcBeginOfDescent && leg.wType != kcTopAndDescent)
                k.push_back(leg.wType);
        return k;
    }();
    // The fifth line names OCK at a position where no OCK exists, so it arrives as a GPS user
    // waypoint instead of a VOR.
    EXPECT_EQ(kinds, (std::vector<uint16_t>{kcAirport, kcVor, kcNdb, kcGps, kcGps, kcAirport}));
    EXPECT_EQ(host.Count(WM_KVX_ADD_LEG), 6);
    const auto at = [&](UINT Msg) { return std::find(host.Received.begin(), host.Received.end(), Msg); };
    // at() finds a message's first occurrence, so the first altitude-mode request must come before
    // the first added leg.
    EXPECT_LT(at(WM_KVX_SET_ALTITUDE_MODE), at(WM_KVX_ADD_LEG));
    EXPECT_EQ(host.Received.back(), UINT(WM_KVX_RECALCULATE_PLAN));
    // The altitude-mode message reached RunAltitudeAction exactly once, asking for amAircraft.
    EXPECT_EQ(host.AltitudeModes, std::vector<int>{amAircraft});
    EXPECT_EQ(GetPrivateProfileString("TSTIMPORT", "LastImportPath", "", ModulesIni()), out.Path() + "/");
}

// A module that shows a Qt dialog, loaded and unloaded again and again in
// one process: every call runs its dialog and the library goes each time.
TEST_F(ModuleHost, DialogModuleLoadedManyTimes)
{
    TModulesFolder folder({TestModule("tstdialog")});
    const std::string library = folder.Path("tstdialog.so");
    const std::string file = out.File("note.txt");
    int dialogs = 0;
    bool accept = true;
    std::string typed;
    // Replaces the running of modal dialogs for the whole loop. The runner checks the dialog's
    // name, types into edtText, then accepts or rejects it. The runner it returns is put back
    // after the loop.
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.objectName(), "dlgTestExport");
        auto* edit = dialog.findChild<QLineEdit*>("edtText");
        if (!edit)
            return int(QDialog::Rejected);
        edit->setText(QString::fromStdString(typed));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    TScriptedMessageBoxes boxes;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // Every fourth call (i = 3, 7, …, 39) is rejected, which is 10 of the 40. That is where
        // the final count of ten warning boxes comes from.
        accept = i % 4 != 3;
        typed = "note " + std::to_string(i);
        // Without this, a cancelled call could find the previous call's note and pass the check
        // that it wrote nothing.
        std::filesystem::remove(file);
        TModuleRecord record = ListedModule(folder.Folder(), false, "tstdialog.so").Record;
        const TModuleCall call = CallModule(library, false, host.Handle(), file, record);
        ASSERT_TRUE(call.Called);
        if (accept) {
            EXPECT_EQ(call.Result, MODULE_OK);
            EXPECT_EQ(ReadFileText(file), typed + "\r\n");
        } else {
            EXPECT_EQ(call.Result, MODULE_CANCELLED);
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(boxes.Last().Text, "Export aborted");
            EXPECT_EQ(boxes.Last().Caption, "Warning");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
        }
        // The library must be gone after each call, including the cancelled ones.
        EXPECT_FALSE(IsLoaded(library));
    }
    SetModalRunner(previous);
    EXPECT_EQ(dialogs, 40);
    EXPECT_EQ(boxes.Count(), 10u);
}

// The handle module_info receives names the module itself: the address the
// loader mapped it at, the same for every load, and an address inside it.
TEST(ModuleHandles, BaseAddressOfTheLibrary)
{
    const std::string path = TestModule("tstexport");
    const HMODULE first = LoadLibrary(path);
    ASSERT_NE(first, nullptr);
    // A second load of the same path gives the same handle and raises the load count to two.
    const HMODULE second = LoadLibrary(path);
    EXPECT_EQ(first, second);
    void* entry = GetProcAddress(first, "module_info");
    ASSERT_NE(entry, nullptr);
    Dl_info info{};
    ASSERT_NE(::dladdr(entry, &info), 0);
    // The handle is the base address of the library's mapping, the same base dladdr reports for an
    // entry point inside it.
    EXPECT_EQ(info.dli_fbase, first);
    EXPECT_EQ(GetProcAddress(first, "no_such_entry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(first));
    // Only one of the two loads has been freed, so the library stays mapped.
    EXPECT_TRUE(IsLoaded(path));  // one load left
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(IsLoaded(path));
    // The count is now zero, so a further FreeLibrary on the handle fails.
    EXPECT_FALSE(FreeLibrary(first));

    EXPECT_EQ(LoadLibrary(path + ".missing"), nullptr);
    // A missing file sets ERROR_MOD_NOT_FOUND and leaves the loader's message text for
    // LastLoadError.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(LastLoadError().empty());
}
