// The main window over a data folder a real user could have: files kept by
// hand, damaged or unreadable files, and what it writes back at the end.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/main.h"
#include "app/main_startup.h"
#include "core/acftfile.h"
#include "core/kvlists.h"
#include "core/kvxstore.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "tests/app/mainfixture.h"
#include "tests/common/testutil.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scripted message box recorder, so the boxes the window raises can be counted
// and their text checked.
class MainWindowData : public TMainWindowFixture {
protected:
    TScriptedMessageBoxes boxes_;
};

TEST_F(MainWindowData, AlternatesAreWrittenBackOnlyWhenChanged)
{
    const std::string path = DataFilePath("alternates.txt");
    // The hand-kept list mixes a comment line, a pair with a trailing comment, a line with no key
    // and a tab-separated pair; only the two keyed pairs count, so Count is 2.
    const std::string own = "; my own list\r\nEDDF,EDDK ; Frankfurt\r\n\t, no key here\r\nLFPG\tLFPO";
    WriteFileText(path, own);
    {
        auto w = Start();
        EXPECT_EQ(w->Alternates().Count(), 2);
    }
    // The window ends with its scope, so the file is compared after the point where it would be
    // written back.
    EXPECT_EQ(ReadFileText(path), own) << "a list nobody changed is not rewritten";

    {
        auto w = Start();
        // One added pair makes the list changed; the expected text keeps every original line as it
        // was, ends the last one with CRLF and appends the pair as "KSEA,KPDX".
        w->Alternates().Put("KSEA", "KPDX");
    }
    EXPECT_EQ(ReadFileText(path),
              "; my own list\r\nEDDF,EDDK ; Frankfurt\r\n\t, no key here\r\nLFPG\tLFPO\r\nKSEA,KPDX\r\n");
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MainWindowData, StoredBoundsAreKeptOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        int32_t stored[4];
    };
    // Each stored rectangle is x, y, width and height as four 32-bit values; the cases push size
    // or place to the ends of the int32 range, where place plus size no longer fits in 32 bits.
    const Case cases[] = {
        {"largest size", {0, 0, INT32_MAX, INT32_MAX}},
        {"largest place and size", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
        {"far off to the left and above", {INT32_MIN, -100000, 400, 300}},
        {"far off to the right and below", {100000, 100000, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The store is ended before Start, so the bounds are in place when the window reads
            // them.
            TDataStore store;
            store.WriteBuffer("frmKvxMain", "SizeRect", sizeof(c.stored), c.stored);
        }
        {
            auto w = Start();
            EXPECT_TRUE(area.contains(QRect(w->pos(), w->size()))) << w->x() << "," << w->y() << " " << w->width()
                                                                    << "x" << w->height();
            // Both the window's actual geometry and the rectangle it would restore to must lie
            // inside the available area.
            EXPECT_TRUE(area.contains(w->RestoreRect()));
        }
        // What is stored back at the end is on the screen too.
        TDataStore store;
        int32_t stored[4] = {};
        // Four int32 values make 16 bytes, and ReadBuffer returns the count of bytes read back.
        ASSERT_EQ(store.ReadBuffer("frmKvxMain", "SizeRect", sizeof(stored), stored), 16);
        EXPECT_TRUE(area.contains(QRect(stored[0], stored[1], stored[2], stored[3])));
    }
    // Bounds that fit are taken as they are.
    {
        // A 300 x 200 window placed 10 and 20 pixels inside the area's corner fits, so it must
        // come back unchanged.
        const int32_t fits[4] = {area.x() + 10, area.y() + 20, 300, 200};
        TDataStore store;
        store.WriteBuffer("frmKvxMain", "SizeRect", sizeof(fits), fits);
    }
    auto w = Start();
    EXPECT_EQ(w->RestoreRect(), QRect(area.x() + 10, area.y() + 20, 300, 200));
}

TEST_F(MainWindowData, UnreadableSettingsFileIsToldAndNeverWrittenOver)
{
    // A folder of the file's name: the tests run as root, where a file
    // without read permission could still be read.
    const std::string path = DataFilePath("kvx35.ini");
    // The window must tell the problem once, start with the defaults, and leave the folder in
    // place even after a toggled view setting.
    ASSERT_TRUE(fs::create_directory(path));
    {
        auto w = Start();
        EXPECT_TRUE(w->Action("ActionViewVor")->isChecked()) << "the defaults";
        w->Action("ActionViewVor")->trigger();
    }
    EXPECT_TRUE(fs::is_directory(path));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().Text, "Can't read the settings file " + path +
                                      ": Access is denied. The program starts with its default settings.");
    // No temporary file of a save, marked by ".~kvx" in its name, may be left in the data folder.
    for (const auto& entry : fs::directory_iterator(GetDataFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".~kvx"), std::string::npos) << entry.path();
    // Removing the folder lets later runs find no settings path in the way.
    fs::remove(path);
}

TEST_F(MainWindowData, DamagedSelectedAircraftLeavesTheWindowWithoutOne)
{
    TAircraftBlock good {};
    good.RecordMark = AircraftRecordMark;
    good.CruiseSpeed = 120;
    SetFixedString(good.Name, "Cessna 172 Skyhawk", false);
    TAircraftBlock garbled = good;
    // The second record gets a wrong record mark, an out-of-range speed and a name of non-text
    // bytes, and index 1 is saved as the selected aircraft.
    garbled.RecordMark = 0x3B1F00E7;
    garbled.CruiseSpeed = 0x7FFF0000;
    std::memcpy(garbled.Name, "\xFE\x01garbage", 10);
    const TAircraftBlock records[] = {good, garbled};
    ASSERT_EQ(SaveAircraftFile(nullptr, 2, 1, const_cast<TAircraftBlock*>(records),
                               [](TAircraftBlock& r, int i, void* c) {
                                   r = static_cast<const TAircraftBlock*>(c)[i];
                                   return true;
                               }),
              0);
    const std::vector<uint8_t> before = ReadFileBytes(GetAircraftFileName());

    auto w = Start();
    // The window falls back to an all-zero aircraft and tells the damage exactly once.
    EXPECT_EQ(w->Aircraft().RecordMark, 0);
    EXPECT_EQ(FixedString(w->Aircraft().Name), "");
    EXPECT_EQ(w->Aircraft().CruiseSpeed, 0u);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().Text, "The selected aircraft in " + GetAircraftFileName() + " is damaged.");
    w.reset();
    // The file must be unchanged byte for byte after the window ends, so the damaged record is not
    // rewritten.
    EXPECT_EQ(ReadFileBytes(GetAircraftFileName()), before);
}

TEST_F(MainWindowData, StartUpClearsStaleTemporaryFilesOfInterruptedSaves)
{
    const std::string stale = DataFilePath("aircraft.kvx4.~kvx7Gh2Qa");
    const std::string running = DataFilePath("kvx35.ini.~kvxP0o9I8");
    WriteFileText(stale, "half an aircraft file");
    WriteFileText(running, "a save of another process");
    const timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    // Only the first file is aged two hours; the second keeps the current time, as a save still
    // running in another process would.
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), twoHoursAgo, 0), 0);

    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    // Started closes the window at once, so PlannerMain runs through start-up and shutdown and
    // returns 0.
    hooks.Started = [](TfrmKvxMain& m) { m.close(); };
    char name[] = "kvx";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(PlannerMain(1, argv, hooks), 0);
    // Only the old temporary file is cleared; the recent one is left.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
}

// A message box that a SIGTERM interrupts, as a user's session ending would.
class TTerminatedBox : public IMessageBoxSink {
public:
    int Show(const TMessageBoxCall&) override
    {
        ::raise(SIGTERM);
        std::abort();  // not reached when the signal ended the program
    }
};

// The planner started with a box coming up while its window is made, in a
// process of its own (the death test's).
void StartWithAStartUpBoxAndTerminate()
{
    // A folder in place of the settings file makes the window raise its unreadable-settings box
    // while it is being made, and that box raises SIGTERM.
    fs::create_directory(DataFilePath("kvx35.ini"));  // an unreadable settings file is told
    TTerminatedBox box;
    SetMessageBoxSink(&box);
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    // The death test expects the process to end with status 128 + SIGTERM, 143, instead of
    // reaching the abort after PlannerMain.
    hooks.HandleSignals = true;
    char name[] = "kvx";
    char* argv[] = {name, nullptr};
    PlannerMain(1, argv, hooks);
    // Reached only if PlannerMain returned, which the death test counts as a failure since abort
    // gives a different exit.
    std::abort();
}

TEST_F(MainWindowData, TerminatedDuringAStartUpBoxEndsAtOnce)
{
    // The threadsafe style re-runs the test binary for the child process instead of forking one
    // that already has Qt threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithAStartUpBoxAndTerminate(), ::testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
