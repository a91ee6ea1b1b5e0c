// The module frame: the record module_info fills (through a real test
// module listed by the host), the common export head over the real message
// dispatcher, and the guard of the entry points.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "modules/modlib/modframe.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/modules/modfixture.h"

namespace {

// Each test in this suite starts with no modules.ini. A test that wrote LastPath, LastImportPath
// or Ext would otherwise leave those keys in place for the next test.
class ModuleFrame : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(ModulesIni()); }
};

// Builds a leg of the given kind that carries only an ident. Every other field is whatever
// MakeLegRecord sets, so the airport check depends on the kind alone.
TLegRecord Leg(uint16_t Kind, const char* Ident)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    return leg;
}

} // namespace

// A module with an import reads its import key while the host lists import
// modules and its export key otherwise; a missing file or key is an empty folder.
TEST_F(ModuleFrame, LastFolderByListing)
{
    // No ini file exists yet, so the listing reads a missing file, and the LastFolder field must
    // come back empty rather than holding left-over bytes.
    TModulesFolder folder({TestModule("tstexport")});
    EXPECT_EQ(FixedString(ListedModule(folder.Folder(), false, "tstexport.so").Record.LastFolder), "");

    // One section holds both keys with different values, so each case shows which key the listing
    // picked for its kind.
    WriteModulesIni("[TSTEXPORT]\r\nLastPath=/exports/\r\nLastImportPath=/imports/\r\n");
    struct Case {
        const char* name;
        bool import;
        const char* folder;
        int32_t flags;
    };
    // The import listing must set MODULE_FLAG_IMPORT in the record, and the export listing must
    // leave the flags at 0.
    const Case cases[] = {
        {"export listing", false, "/exports/", 0},
        {"import listing", true, "/imports/", MODULE_FLAG_IMPORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TListedModule listed = ListedModule(folder.Folder(), c.import, "tstexport.so");
        ASSERT_TRUE(listed.Found);
        EXPECT_EQ(FixedString(listed.Record.LastFolder), c.folder);
        EXPECT_EQ(int32_t{listed.Record.ModuleFlags}, c.flags);
        EXPECT_EQ(FixedString(listed.Record.DisplayName), "Test Export");
        EXPECT_EQ(FixedString(listed.Record.VersionText), "1.2.3.4");
    }
}

TEST_F(ModuleFrame, LongFolderIsCutTo511Characters)
{
    TModulesFolder folder({TestModule("tstexport")});
    // "/" plus 600 letters plus "/" is 602 characters. The field keeps the first 511: the leading
    // "/" and 510 letters, which drops the trailing slash.
    const std::string longFolder = "/" + std::string(600, 'f') + "/";
    WriteModulesIni("[TSTEXPORT]\r\nLastPath=" + longFolder + "\r\n");
    const TListedModule listed = ListedModule(folder.Folder(), false, "tstexport.so");
    ASSERT_TRUE(listed.Found);
    EXPECT_EQ(FixedString(listed.Record.LastFolder), longFolder.substr(0, 511));
}

// A four-letter extension fills its field; the flags after it keep what the
// host put there in either listing.
TEST_F(ModuleFrame, FourLetterExtension)
{
    TModulesFolder folder({TestModule("tstexport")});
    // A four-letter extension fills the DefaultExt field completely. The flags check below shows
    // that the write does not run into ModuleFlags.
    WriteModulesIni("[TSTEXPORT]\r\nExt=efpu\r\n");
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "import listing" : "export listing");
        const TListedModule listed = ListedModule(folder.Folder(), import, "tstexport.so");
        ASSERT_TRUE(listed.Found);
        EXPECT_EQ(FixedString(listed.Record.DefaultExt), "efpu");
        EXPECT_EQ(int32_t{listed.Record.ModuleFlags}, import ? MODULE_FLAG_IMPORT : 0);
    }
}

TEST_F(ModuleFrame, FirstAndLastAirportCheck)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> kinds;
        bool passes;
    };
    // Only the first and last legs are checked. A computed descent point as the last leg fails
    // even though an airport comes before it, and an empty plan has no first leg, so it fails too.
    const Case cases[] = {
        {"airport to airport", {kcAirport, kcVor, kcGps, kcAirport}, true},
        {"a lone airport is first and last", {kcAirport}, true},
        {"starts at a VOR", {kcVor, kcAirport}, false},
        {"ends at a fix", {kcAirport, kcGps}, false},
        {"ends at the computed descent point", {kcAirport, kcBeginOfDescent}, false},
        {"no legs", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case, so that the plan and the Received log start empty.
        TModuleTestHost host;
        for (uint16_t kind : c.kinds)
            host.Plan.AddLeg(Leg(kind, "X"));
        // Collects the message boxes raised while it lives, so the test can check their count,
        // text, caption, flags and owner.
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(check_first_last_airports(host.Handle()), c.passes);
        if (c.passes) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "Export failed.\nThe first and last items in the plan must be airports");
            EXPECT_EQ(boxes.Last().Caption, "ERROR");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
            EXPECT_EQ(boxes.Last().Owner, static_cast<void*>(host.Handle()));
        }
        // The check gets the plan's size by sending WM_KVX_GET_LEG_COUNT to the window. It shows
        // up here because WindowProc logs every message before dispatching it.
        EXPECT_GE(host.Count(WM_KVX_GET_LEG_COUNT), 1);
    }
    // One module captions the box its own way.
    TModuleTestHost host;
    host.Plan.AddLeg(Leg(kcVor, "X"));
    TScriptedMessageBoxes boxes;
    // The optional second argument replaces the default "ERROR" caption.
    EXPECT_FALSE(check_first_last_airports(host.Handle(), "Error"));
    EXPECT_EQ(boxes.Last().Caption, "Error");
}

TEST(ModuleGuard, NothingLeavesAnEntryPoint)
{
    struct Case {
        const char* name;
        std::function<int32_t()> body;
        int32_t result;
    };
    // module_guard returns the body's result unchanged and turns every exception into a code.
    // std::bad_alloc gives ERROR_NOT_ENOUGH_MEMORY, EIniFileException gives the code it carries,
    // and anything else, even a thrown int, gives ERROR_INVALID_FUNCTION.
    const Case cases[] = {
        {"a result passes through", [] { return int32_t{-2}; }, -2},
        {"allocation failure", []() -> int32_t { throw std::bad_alloc(); }, ERROR_NOT_ENOUGH_MEMORY},
        {"settings file not written", []() -> int32_t { throw EIniFileException("no room", ERROR_DISK_FULL); },
         ERROR_DISK_FULL},
        {"anything else", []() -> int32_t { throw std::runtime_error("bad"); }, ERROR_INVALID_FUNCTION},
        {"not even an exception class", []() -> int32_t { throw 42; }, ERROR_INVALID_FUNCTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(module_guard(c.body), c.result);
    }
}

TEST(ModuleFormat, PointDecimalsAndLongLines)
{
    // %0.0f rounds 392.6 up to 393, %-9s pads "EGLL" with five trailing blanks, and the decimal
    // separator is a point.
    EXPECT_EQ(module_format("%0.6f|%0.0f|%-9s|", 51.5, 392.6, "EGLL"), "51.500000|393|EGLL     |");
    // No fixed buffer: a line of any length comes out whole.
    const std::string longText(10000, 'x');
    EXPECT_EQ(module_format("%s!", longText.c_str()), longText + "!");
}
