// The main window started offscreen with a data folder of its own: the
// files it recreates, the settings it restores at the next start, the
// database it loads, the close query and the services it offers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "app/helper.h"
#include "app/main.h"
#include "app/main_startup.h"
#include "app/splash.h"
#include "tests/app/mainfixture.h"
#include "core/container.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/ui/floatedit.h"
#include "map/TGProject.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/kvxmsgs.h"
#include "plan/plandlgs.h"
#include "plan/plnobj.h"
#include "plan/ui/plnpresenter.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "tests/common/testutil.h"
#include "tools/gennavdb_lib.h"

namespace fs = std::filesystem;

namespace {

const char* const Form = "frmKvxMain";

// Section name the main window keeps its own settings under; each TDataStore call that targets the
// window passes it as the first argument.
double DaysNow()
{
    // Builds a fractional day count: whole days from 30 Dec 1899 to today, plus the share of today
    // already gone (at 18:00 that adds 64800000 / 86400000 = 0.75). The version-check test writes
    // and compares its stamp in this form.
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
           now.time().msecsSinceStartOfDay() / 86400000.0;
}

// Each test starts from an empty data folder and a program folder whose
// maps folder is empty (no base map unless the test puts one there).
class MainWindow : public TMainWindowFixture {
protected:
    // Records every message box shown while the test runs. Tests that expect no question check
    // that its count stays zero. One test scripts the answer to an error box through it.
    TScriptedMessageBoxes boxes_;
};

// Sums the objects on the GPS, NDB, VOR, airport and ILS layers; the fix layer is not counted.
// Zero means no navigation database is on the map. Tests compare this sum before and after a
// command to see whether the layers were replaced.
int NavaidCount(TfrmKvxMain& W)
{
    return W.GpsLayer()->ObjectCount() + W.NdbLayer()->ObjectCount() + W.VorLayer()->ObjectCount() +
           W.AirportLayer()->ObjectCount() + W.IlsLayer()->ObjectCount();
}

} // namespace

// Runs the whole program entry point with hooks that log each stage, then checks the order of
// creation, showing and teardown, and the default files it recreates.
TEST_F(MainWindow, StartupRecreatesDefaultFilesAndShutsDownInOrder)
{
    std::vector<std::string> order;
    // QPointer turns null once the window is destroyed, so the teardown hooks can tell whether the
    // window still exists when they run.
    QPointer<TfrmKvxMain> window;
    TPlannerHooks hooks;
    // Keeps the splash screen out, so nothing but the main window takes part in the run.
    hooks.ShowSplash = false;
    hooks.CreateLogbook = [&](TfrmKvxMain& m) {
        order.push_back("logbook");
        // The logbook hook is the first one handed the window, so the pointer is captured here for
        // the later teardown hooks.
        window = &m;
    };
    hooks.CreateInFlightPanel = [&](TfrmKvxMain&) { order.push_back("panel"); };
    // Logs whether the window is visible when startup finishes, then closes it so the event loop
    // ends and PlannerMain returns.
    hooks.Started = [&](TfrmKvxMain& m) {
        order.push_back(m.isVisible() ? "shown" : "hidden");
        m.close();
    };
    // Both teardown hooks are expected to see the window still alive, with the panel removed
    // before the logbook. That means they run before the window is freed, in the reverse of the
    // order they were created.
    hooks.DestroyInFlightPanel = [&] { order.push_back(window ? "panel gone, window alive" : "window gone"); };
    hooks.DestroyLogbook = [&] { order.push_back(window ? "logbook gone, window alive" : "window gone"); };

    char name[] = "kvx";
    // argv holds only the program name and ends in a null pointer, as the C convention for
    // argument vectors requires.
    char* argv[] = {name, nullptr};
    EXPECT_EQ(PlannerMain(1, argv, hooks), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"logbook", "panel", "shown", "panel gone, window alive",
                                               "logbook gone, window alive"}));
    // After PlannerMain returns, the window must be freed, which nulls the QPointer.
    EXPECT_TRUE(window.isNull());
    // The data folder starts empty, so each of these files must have been written during the run.
    for (const char* file : {"alternates.txt", "countries.txt", "aircraft.kvx4", "map_color_schemes.ini",
                             "logbook.db", "kvx35.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::exists(DataFilePath(file)));
    }
}

// The stored projection index is clamped to the range 0 to 7, and a missing key falls back to 2.
// Whatever the window used is written back when it closes.
TEST_F(MainWindow, ProjectionIsRestoredClampedAndStoredBack)
{
    struct Case {
        const char* name;
        bool stored;
        int value;
        int expected;
    };
    // Worked cases: 9 clamps down to 7, -3 clamps up to 0, and no key gives 2, the spherical
    // projection.
    const Case cases[] = {
        {"Behrmann", true, 7, 7},
        {"above the range", true, 9, 7},
        {"below the range", true, -3, 0},
        {"nothing stored", false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The store lives in its own scope, so it is gone before the window starts and reads
            // the settings.
            TDataStore store;
            if (c.stored)
                store.WriteInteger(Form, "ActionProjection", c.value);
            else
                store.DeleteKey(Form, "ActionProjection");
        }
        auto w = Start();
        EXPECT_EQ(w->CheckedProjection(), c.expected);
        // Each checked index must also select the matching projection on the map: 7 the Behrmann
        // equal-area model, 0 Cartesian, 2 spherical.
        if (c.expected == 7) {
            EXPECT_NE(dynamic_cast<TBehrmannCylEqualAreaPrj*>(w->Map->GetProjectionModel()), nullptr);
        } else if (c.expected == 0) {
            EXPECT_EQ(w->Map->Projection(), gpCartesian);
        } else if (c.expected == 2) {
            EXPECT_EQ(w->Map->Projection(), gpSpherical);
        }
        // Destroying the window writes its settings. The -99 default shows a missing key as a
        // failure rather than passing by chance.
        w.reset();
        TDataStore store;
        EXPECT_EQ(store.ReadInteger(Form, "ActionProjection", -99), c.expected);
    }
}

// The stored altitude mode is clamped to the range 0 to 2. The window checks the matching action,
// hands the mode to the plan and writes the clamped value back at close.
TEST_F(MainWindow, AltitudeModeIsRestoredClamped)
{
    struct Case {
        const char* name;
        int stored;
        const char* action;
        TAltitudeMode planMode;
        int written;
    };
    // Worked cases: 5 clamps to 2, manual; -1 clamps to 0, aircraft; 1 stays automatic.
    const Case cases[] = {
        {"above the range is manual", 5, "ActionAltitudeManual", amManual, 2},
        {"below the range is aircraft", -1, "ActionAltitudeAircraft", amAircraft, 0},
        {"automatic", 1, "ActionAltitudeAutomatic", amAutomatic, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TDataStore store;
            store.WriteInteger("FlightPlan", "AltitudeMode", c.stored);
        }
        auto w = Start();
        EXPECT_TRUE(w->Action(c.action)->isChecked());
        EXPECT_EQ(w->FlightPlan()->AltitudeMode(), c.planMode);
        w.reset();
        TDataStore store;
        EXPECT_EQ(store.ReadInteger("FlightPlan", "AltitudeMode", -99), c.written);
    }
}

// The stored map colour block is taken only at exactly 140 bytes. One byte more or less and the
// defaults stay.
TEST_F(MainWindow, MapColorsOfTheWrongSizeAreIgnored)
{
    // The custom record differs from the defaults only in its globe colour, so that one field
    // shows whether the stored block was used.
    TMapColorRecord custom = DefaultMapColors;
    custom.GlobeColor = 0x123456;
    struct Case {
        const char* name;
        int size;
        int32_t expectedGlobe;
    };
    const Case cases[] = {
        {"139 bytes", 139, DefaultMapColors.GlobeColor},
        {"141 bytes", 141, DefaultMapColors.GlobeColor},
        {"140 bytes", 140, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The buffer is zero-filled and receives as much of the record as fits. Any bytes
            // beyond the record stay zero, so only the length differs between the cases.
            std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0);
            std::memcpy(bytes.data(), &custom, std::min<size_t>(bytes.size(), sizeof(custom)));
            TDataStore store;
            store.WriteBuffer("Map", "MapColors", c.size, bytes.data());
        }
        auto w = Start();
        const int32_t globe = w->MapColors().GlobeColor;  // a packed record: read by value
        EXPECT_EQ(globe, c.expectedGlobe);
        // The colour must reach the map itself, not just the window's copy of the record.
        EXPECT_EQ(w->Map->GlobeColor(), static_cast<TColor>(c.expectedGlobe));
    }
}

// A check for a new version starts when the stored stamp is at least 9.45 days old or lies in the
// future. On a first run none starts, but a stamp is written.
TEST_F(MainWindow, NewVersionCheckIsDueAfter945Days)
{
    struct Case {
        const char* name;
        bool stored;
        double age;  // days before now
        bool due;
    };
    // 9.44 days is just short of the threshold and 9.45 reaches it. A date 10 days ahead gives a
    // negative age and also counts as due.
    const Case cases[] = {
        {"9.44 days", true, 9.44, false},
        {"9.45 days", true, 9.45, true},
        {"a date 10 days ahead", true, -10, true},
        {"first run", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stamp is set back by the case's age from now; for the future case, age -10 puts it
        // 10 days ahead.
        const double stored = DaysNow() - c.age;
        {
            TDataStore store;
            // The key is removed first, so the first-run case really finds no stamp left by an
            // earlier case.
            store.DeleteKey(Form, "LVrsCheck");
            if (c.stored)
                store.WriteBuffer(Form, "LVrsCheck", sizeof(stored), &stored);
        }
        auto w = Start();
        EXPECT_EQ(w->VersionChecksStarted(), c.due ? 1 : 0);
        TDataStore store;
        double now = 0;
        // After any start the stamp must exist and hold exactly 8 bytes, one double.
        ASSERT_EQ(store.ReadBuffer(Form, "LVrsCheck", sizeof(now), &now), 8);
        // A stamp that was not due must come back untouched. A due stamp, or a first run, is
        // replaced by the current time, give or take 1/1440 of a day, one minute.
        if (c.stored && !c.due)
            EXPECT_EQ(now, stored);
        else
            EXPECT_NEAR(now, DaysNow(), 1.0 / 1440);
    }
}

// Changes made in one window are written when it is destroyed and must be read back by a fresh
// window in the same data folder.
TEST_F(MainWindow, SettingsWrittenAtCloseAreReadAtTheNextStart)
{
    {
        auto w = Start();
        w->resize(700, 500);
        w->move(40, 30);
        w->Action("ActionViewVor")->trigger();  // on by default: now off
        // Mercator is projection index 1, and degrees-and-minutes is coordinate format 1. At the
        // next start that format also sets the plan's lat/lon mode to 1.
        w->Action("ActionMercator")->trigger();
        w->Action("ActionDdMm")->trigger();
        w->Action("ActionGridNone")->trigger();
        w->Action("ActionSsVert")->trigger();
        w->Action("ActionAltitudeManual")->trigger();
        // Adds an entry to the recent-database list, which must survive the restart as the only
        // item.
        w->mruDb.Add("/data/one.kvx4");
    }
    // A second window, started after the first has been freed, must restore every choice made
    // above.
    auto w = Start();
    EXPECT_FALSE(w->Action("ActionViewVor")->isChecked());
    EXPECT_FALSE(w->VorLayer()->Visible());
    EXPECT_EQ(w->CheckedProjection(), 1);
    EXPECT_EQ(w->CoordinateFormat(), 1);
    EXPECT_EQ(w->FlightPlan()->LatLonMode(), 1);
    EXPECT_TRUE(w->Action("ActionGridNone")->isChecked());
    EXPECT_EQ(w->Map->DrawGrid(), dgNone);
    EXPECT_EQ(w->Map->ScrollBars(), ssVertical);
    EXPECT_EQ(w->FlightPlan()->AltitudeMode(), amManual);
    EXPECT_EQ(w->mruDb.Items(), std::vector<std::string>{"/data/one.kvx4"});
    // Only the size is compared: the restored rectangle must keep the 700 by 500 set before close.
    EXPECT_EQ(w->RestoreRect().size(), QSize(700, 500));
}

TEST_F(MainWindow, StartupHandsTheCoordinateFormatToThePlanWithoutStoringIt)
{
    // The format's command runs while the settings load, before the plan
    // exists: it must neither touch the plan nor write the setting.
    {
        TDataStore store;
        // Format 1 is stored before the window starts, so the restored value must come from the
        // settings alone.
        store.WriteInteger(Form, "LatLonMode", 1);
    }
    auto w = Start();
    EXPECT_EQ(w->FlightPlan()->LatLonMode(), 1);
    EXPECT_TRUE(w->Action("ActionDdMm")->isChecked());
    // After the first show the command stores its choice.
    w->Action("ActionDdMmSs")->trigger();
    TDataStore store;
    EXPECT_EQ(store.ReadInteger(Form, "LatLonMode", -1), 0);
    EXPECT_EQ(w->FlightPlan()->LatLonMode(), 0);
}

// Opening a database through the menu fills the navaid layers and the search index, adds the file
// to the recent list and, with no startup database yet, saves it as startup without asking.
TEST_F(MainWindow, OpenedDatabaseIsLoadedAndBecomesTheStartupDatabase)
{
    const std::string db = MakeDatabase("world.kvx4");
    {
        auto w = Start();
        // Scripts the file dialog to return the prepared database, so mnuOpenClick opens it
        // without user input.
        TPickFiles pick({db});
        w->mnuOpenClick();
        EXPECT_GT(NavaidCount(*w), 0);
        EXPECT_GT(w->NavIndex().Count(), 0);
        // The index's capacity must equal its count, so no spare room is left after loading.
        EXPECT_EQ(w->NavIndex().Capacity(), w->NavIndex().Count());
        EXPECT_TRUE(w->mruDb.Contains(db));
        EXPECT_EQ(boxes_.Count(), 0u);  // no startup file yet: saved without asking
        EXPECT_TRUE(fs::exists(DataFilePath("startup.kvx4")));
        TDataStore store;
        // The folder of the opened file is stored with a trailing slash. The database was made in
        // the scratch folder, so that is the expected value.
        EXPECT_EQ(store.ReadString(Form, "ActionOpenDataBase", ""), scratch_->Path() + "/");
    }
    // The next start loads it again.
    auto w = Start();
    // The new window loads startup.kvx4 from the data folder on its own.
    EXPECT_GT(NavaidCount(*w), 0);
}

// Dropped files that are not navigation databases are skipped. They neither load nor create the
// startup file.
TEST_F(MainWindow, DroppedFilesLoadOnlyNavigationDatabases)
{
    const std::string db = MakeDatabase("drop.kvx4");
    const std::string text = scratch_->File("notes.txt");
    WriteFileText(text, "not a database");
    auto w = Start();

    w->DropFiles({text});
    EXPECT_EQ(NavaidCount(*w), 0);
    EXPECT_FALSE(fs::exists(DataFilePath("startup.kvx4")));

    // With the text file listed first, the database after it must still load, so a non-database
    // entry does not stop the list.
    w->DropFiles({text, db});
    EXPECT_GT(NavaidCount(*w), 0);
    EXPECT_TRUE(fs::exists(DataFilePath("startup.kvx4")));
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A database that fails to load and a recent entry whose file is missing leave both the map and
// the stored startup database unchanged.
TEST_F(MainWindow, DatabaseThatFailsToLoadLeavesTheStartupDatabaseAlone)
{
    const std::string good = MakeDatabase("good.kvx4");
    fs::copy_file(good, DataFilePath("startup.kvx4"));
    // The startup file's bytes are kept to prove at the end that nothing rewrote it.
    const std::vector<uint8_t> before = ReadFileBytes(DataFilePath("startup.kvx4"));
    // A navigation-database header over a body that is cut short.
    std::vector<uint8_t> cut(before.begin(), before.begin() + 200);
    const std::string broken = scratch_->File("broken.kvx4");
    WriteFileText(broken, std::string(cut.begin(), cut.end()));

    auto w = Start();
    const int loaded = NavaidCount(*w);
    ASSERT_GT(loaded, 0);
    // Answers the one error box the loader raises for the cut-short file.
    boxes_.Answer(IDOK);  // the loader's own error box
    w->DropFiles({broken});
    EXPECT_EQ(NavaidCount(*w), loaded);  // the database on the map stays
    // A recent entry whose file does not exist loads nothing. The entry itself stays in the list.
    w->mruDbClick(scratch_->File("gone.kvx4"));
    EXPECT_EQ(NavaidCount(*w), loaded);
    EXPECT_TRUE(w->mruDb.Contains(scratch_->File("gone.kvx4")));
    // None of the boxes shown may offer to make the failed file the startup database.
    for (const TMessageBoxCall& call : boxes_.Calls())
        EXPECT_EQ(call.Text.find("Save this database as startup?"), std::string::npos) << call.Text;
    EXPECT_EQ(ReadFileBytes(DataFilePath("startup.kvx4")), before);
}

// A file that fails its checks never empties the layers: each command keeps
// the loaded database (still marked modified) when nothing new would load,
// and says which file failed once. Files that hold no database do not even
// raise the save question.
TEST_F(MainWindow, FailedDatabaseKeepsTheLoadedOneAndItsModifiedMark)
{
    const std::string good = MakeDatabase("good.kvx4");
    const std::vector<uint8_t> bytes = ReadFileBytes(good);
    const std::string broken = scratch_->File("broken.kvx4");
    WriteFileText(broken, std::string(bytes.begin(), bytes.begin() + 200));
    const std::string text = scratch_->File("notes.txt");
    WriteFileText(text, "not a database");
    // The question raised first whenever the loaded database is marked modified.
    const std::string save = "Current database has been modified. Save it?";
    struct Case {
        const char* name;
        std::function<void(TfrmKvxMain&)> run;
        std::vector<std::string> asked;  // box texts, in order
    };
    const Case cases[] = {
        {"dropped text file", [&](TfrmKvxMain& w) { w.DropFiles({text}); }, {}},
        {"dropped broken database", [&](TfrmKvxMain& w) { w.DropFiles({broken, text}); },
         {save, "Can't read from file: " + broken}},
        {"opened broken database",
         [&](TfrmKvxMain& w) {
             TPickFiles pick({broken});
             w.mnuOpenClick();
         },
         {save, "Can't read from file: " + broken}},
        {"recent broken database", [&](TfrmKvxMain& w) { w.mruDbClick(broken); },
         {save, "Can't read from file: " + broken}},
    };
    // Copied once before the loop, so every case's fresh window starts with this database loaded.
    fs::copy_file(good, DataFilePath("startup.kvx4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        const int loaded = NavaidCount(*w);
        ASSERT_GT(loaded, 0);
        // The modified mark makes each command ask about saving before it touches the file.
        w->SetDatabaseModified(true);
        // Scripted answers in order: No to the save question, then OK to the read error. The
        // text-file case must use neither.
        TScriptedMessageBoxes boxes({IDNO, IDOK});
        c.run(*w);
        EXPECT_EQ(NavaidCount(*w), loaded);
        EXPECT_TRUE(w->DatabaseModified());
        std::vector<std::string> asked;
        for (const TMessageBoxCall& call : boxes.Calls())
            asked.push_back(call.Text.substr(0, call.Text.find('\r')));
        EXPECT_EQ(asked, c.asked);
        // The mark is cleared before the window is freed at the end of the iteration.
        w->SetDatabaseModified(false);
    }
}

// The close query asks about the modified plan first, then about the modified database. It asks
// about the database even after Cancel on the plan, and Cancel keeps the window open.
TEST_F(MainWindow, CloseQueryAsksAboutPlanThenDatabase)
{
    struct Case {
        const char* name;
        bool planModified;
        bool dbModified;
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool closes;
    };
    const std::string plan = "Current flight plan has been modified. Save it?";
    const std::string db = "Current database has been modified. Save it?";
    // Cases: an unmodified window closes without asking. Cancel then No asks both and stays open.
    // No to both closes. A modified database alone asks only about the database.
    const Case cases[] = {
        {"nothing changed", false, false, {}, {}, true},
        {"cancel keeps it open, database still asked", true, true, {IDCANCEL, IDNO}, {plan, db}, false},
        {"no to both closes", true, true, {IDNO, IDNO}, {plan, db}, true},
        {"only the database", false, true, {IDNO}, {db}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        w->FlightPlan()->SetModified(c.planModified);
        w->SetDatabaseModified(c.dbModified);
        // Answers are consumed in order, one per box shown.
        TScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(w->FormCloseQuery(), c.closes);
        std::vector<std::string> asked;
        for (const TMessageBoxCall& call : boxes.Calls())
            asked.push_back(call.Text);
        EXPECT_EQ(asked, c.asked);
        // Both marks are cleared so that freeing the window ends the case without further
        // questions.
        w->FlightPlan()->SetModified(false);
        w->SetDatabaseModified(false);
    }
}

// The window's service interface and its custom messages must act on the window itself: its
// caption, the settings, the aircraft, the altitude mode and the plan details line.
TEST_F(MainWindow, ServicesAndMessagesReachTheWindow)
{
    auto w = Start();
    // Uses the window only through IKvxMainServices, the way other parts of the program reach it.
    IKvxMainServices& services = *w;
    services.SetCaption("Routing from A");
    EXPECT_EQ(w->windowTitle().toStdString(), "Routing from A");
    EXPECT_EQ(services.Caption(), "Routing from A");
    EXPECT_EQ(services.ApplicationTitle(), w->AppTitle());
    EXPECT_TRUE(services.ProcessMessages());

    // Writes through the shared settings object and then checks the value with a separate store.
    services.Settings().WriteInteger("FlightPlan", "AverageDistance", 77);
    QCoreApplication::processEvents();  // the store is written at the next turn
    {
        TDataStore store;
        EXPECT_EQ(store.ReadInteger("FlightPlan", "AverageDistance", 0), 77);
    }

    // The reply to WM_KVX_GET_AIRCRAFT is the address of the window's own aircraft, cast to
    // LRESULT.
    EXPECT_EQ(SendMessage(services.Handle(), WM_KVX_GET_AIRCRAFT, 0, 0),
              reinterpret_cast<LRESULT>(&w->Aircraft()));
    // wParam 2 selects the manual mode, the same number the altitude setting stores for manual.
    SendMessage(services.Handle(), WM_KVX_SET_ALTITUDE_MODE, 2, 0);
    EXPECT_TRUE(w->Action("ActionAltitudeManual")->isChecked());
    EXPECT_EQ(w->FlightPlan()->AltitudeMode(), amManual);

    // The block is zero-filled, and only its name is set.
    TAircraftBlock block{};
    std::strcpy(block.Name, "Test Jet");
    // wParam carries a pointer to the aircraft block and lParam a pointer to the alternate's
    // ident.
    SendMessage(services.Handle(), WM_KVX_PLAN_CHANGED, reinterpret_cast<WPARAM>(&block),
                reinterpret_cast<LPARAM>("EDDF"));
    EXPECT_EQ(w->PlanDetails(), "Using Aircraft Test Jet, Alternate: EDDF, Req. Fuel: 0 lbs");
    // The first show filled the line with the window's own aircraft.
}

// With no maps.dat present, the window lists the layer files found in the maps folder, writes that
// list and loads them. A layer's checkbox in the tree controls its visibility and is kept across
// starts.
TEST_F(MainWindow, BaseMapListIsWrittenWhenMissingAndLayersFollowTheTree)
{
    // The base map is taken from the real program folder, which the fixture replaced, and the test
    // is skipped when the build has none.
    const std::string source = savedProgramDir_ + "/maps/10_land.lyr";
    if (!fs::exists(source))
        GTEST_SKIP() << "no base map in the build";
    const std::string layerFile = programDir_->File("maps/Land_Mixed.lyr");
    fs::copy_file(source, layerFile);

    auto w = Start();
    EXPECT_EQ(w->LayerFiles(), std::vector<std::string>{layerFile});
    // maps.dat holds one full layer path per line, each ending in a newline.
    EXPECT_EQ(ReadFileText(programDir_->File("maps/maps.dat")), layerFile + "\n");
    ASSERT_EQ(w->treeLayers->topLevelItemCount(), 1);
    TGlobeLayer* base = w->Map->GetLayer(0);
    // Tag 18 marks base-map layers, which the layer-wiring test below also relies on to tell them
    // apart.
    EXPECT_EQ(base->Tag, 18);
    EXPECT_GT(base->ObjectCount(), 0);

    // Unchecking hides the layer and keeps that in its file.
    w->treeLayers->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(base->Visible());
    w.reset();
    auto again = Start();
    // The unchecked state must come back both on the map layer and in the tree.
    EXPECT_FALSE(again->Map->GetLayer(0)->Visible());
    EXPECT_EQ(again->treeLayers->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// Help commands open the context page when one exists and the index otherwise. Nothing opens when
// no help is installed or on quit, and every call reports success.
TEST(Helper, HelpRequestsOpenExistingPagesOnly)
{
    TTempDir program;
    // The program folder variable is saved so it can be set back once the test ends.
    const char* saved = std::getenv("KVX_PROGRAM_DIR");
    const std::string savedDir = saved ? saved : "";
    ::setenv("KVX_PROGRAM_DIR", program.Path().c_str(), 1);
    std::vector<std::string> opened;
    THelperClass& helper = THelperClass::Instance();
    // Swaps in an opener that only records the requested page. The previous opener is returned and
    // restored at the end.
    THelpOpener previous = helper.SetOpener([&](const std::string& page) {
        opened.push_back(page);
        return true;
    });

    // With no help folder, the call still returns true but opens nothing.
    EXPECT_TRUE(helper.ApplicationHelp(HELP_CONTEXT, 10));  // no help installed
    EXPECT_TRUE(opened.empty());

    fs::create_directories(program.File("help"));
    WriteFileText(program.File("help/index.html"), "<html/>");
    WriteFileText(program.File("help/ctx10.html"), "<html/>");
    struct Case {
        const char* name;
        unsigned command;
        intptr_t data;
        const char* page;  // nullptr: nothing opens
    };
    // Only context 10 has its own page, ctx10.html. The popup context 99, the index, finder,
    // keyword, popup-position and unknown commands all fall back to index.html.
    const Case cases[] = {
        {"context with a page of its own", HELP_CONTEXT, 10, "help/ctx10.html"},
        {"popup context without a page", HELP_CONTEXTPOPUP, 99, "help/index.html"},
        {"quit", HELP_QUIT, 0, nullptr},
        {"index", HELP_INDEX, 0, "help/index.html"},
        {"finder", HELP_FINDER, 5, "help/index.html"},
        {"keyword", HELP_KEY, 0, "help/index.html"},
        {"popup position (13)", HELP_SETPOPUP_POS, 0, "help/index.html"},
        {"unknown command", 0x7777, 3, "help/index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Every command returns true, including the unknown 0x7777.
        EXPECT_TRUE(helper.ApplicationHelp(c.command, c.data));
        if (c.page)
            EXPECT_EQ(opened, std::vector<std::string>{program.File(c.page)});
        else
            EXPECT_TRUE(opened.empty());
    }

    helper.SetOpener(previous);
    ::setenv("KVX_PROGRAM_DIR", savedDir.c_str(), 1);
}

// DisplayAvailable passes only when the chosen platform has what it needs, and fills the reason
// string exactly when it fails.
TEST(Startup, DisplayCheckNamesWhatIsMissing)
{
    struct Case {
        const char* name;
        const char* platform;
        const char* display;
        const char* wayland;
        bool ok;
    };
    // Offscreen needs no variable. X needs DISPLAY. The default platform fails with nothing set.
    // Wayland fails with only DISPLAY set.
    const Case cases[] = {
        {"offscreen needs nothing", "offscreen", nullptr, nullptr, true},
        {"X without DISPLAY", "xcb", nullptr, nullptr, false},
        {"X with DISPLAY", "xcb", ":99", nullptr, true},
        {"default with nothing", nullptr, nullptr, nullptr, false},
        {"wayland without its display", "wayland", ":0", nullptr, false},
    };
    // The three variables are saved first; an unset one is kept as an empty string.
    const std::string saved[3] = {std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "",
                                  std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "",
                                  std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : ""};
    // A null value unsets the variable rather than setting it to an empty string.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("QT_QPA_PLATFORM", c.platform);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        std::string why;
        EXPECT_EQ(DisplayAvailable(why), c.ok);
        // The reason must be empty exactly when the check passes, and filled when it fails.
        EXPECT_EQ(why.empty(), c.ok);
    }
    set("QT_QPA_PLATFORM", saved[0].empty() ? nullptr : saved[0].c_str());
    set("DISPLAY", saved[1].empty() ? nullptr : saved[1].c_str());
    set("WAYLAND_DISPLAY", saved[2].empty() ? nullptr : saved[2].c_str());
}

// Answering Yes to the plan's save question but cancelling the file dialog must keep the window
// open and the plan modified. Picking a file saves the plan there and lets the window close.
TEST_F(MainWindow, SaveAnsweredYesButNotSavedKeepsTheWindowOpen)
{
    auto w = Start();
    // Two legs that differ in ident and latitude give the plan some content to save.
    TLegRecord leg = MakeLegRecord(4);
    std::strcpy(leg.szId, "EDDF");
    w->FlightPlan()->AddLeg(leg);
    std::strcpy(leg.szId, "EDDM");
    leg.nLatY = 48.35;
    w->FlightPlan()->AddLeg(leg);
    w->FlightPlan()->SetModified(true);

    {
        // Yes, then the file dialog is cancelled: the changes must not be lost.
        TScriptedMessageBoxes boxes({IDYES});
        // Every modal dialog is rejected, so the save dialog ends cancelled. The previous runner
        // is put back right after the query.
        const TModalRunner previous = SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_FALSE(w->FormCloseQuery());
        SetModalRunner(previous);
        EXPECT_TRUE(w->FlightPlan()->Modified());
    }
    {
        TScriptedMessageBoxes boxes({IDYES});
        TPickFiles pick({scratch_->File("route.kvx4")});
        EXPECT_TRUE(w->FormCloseQuery());
        EXPECT_FALSE(w->FlightPlan()->Modified());
        // The saved file must be recognised as a plan container, and it must join the plan's
        // recent list.
        EXPECT_EQ(GetContainerFileKind(scratch_->File("route.kvx4")), ckPlan);
        EXPECT_TRUE(w->fpMru.Contains(scratch_->File("route.kvx4")));
    }
}

// A window that starts in full screen must, on leaving it, return to the stored bounds and store
// the full-screen action as off.
TEST_F(MainWindow, FullScreenAtStartReturnsToTheStoredBounds)
{
    {
        // Four int32 values, x, y, width and height, the same layout the full-screen cycle test
        // reads back into a QRect.
        const int32_t size[4] = {50, 60, 640, 480};
        TDataStore store;
        store.WriteBuffer(Form, "SizeRect", sizeof(size), size);
        store.WriteBool(Form, "ActionViewFullScreen", true);
    }
    auto w = Start();
    EXPECT_TRUE(w->Action("ActionViewFullScreen")->isChecked());
    // While in full screen the window cannot have the stored 640 by 480 size.
    EXPECT_NE(w->geometry().size(), QSize(640, 480));
    w->Action("ActionViewFullScreen")->trigger();
    EXPECT_EQ(w->geometry().size(), QSize(640, 480));
    TDataStore store;
    // The default of true means a missing key would fail here, so the stored value must really be
    // false.
    EXPECT_FALSE(store.ReadBool(Form, "ActionViewFullScreen", true));
}

// A stored layout that fails to restore is deleted and the default docks appear. A valid layout
// written at close must then restore at the next start.
TEST_F(MainWindow, LayoutThatDoesNotRestoreIsDropped)
{
    {
        TDataStore store;
        const char junk[] = "not a window layout";
        // sizeof counts the terminating null, so the stored junk is the text plus one zero byte.
        store.WriteBuffer(Form, "DockingManager", sizeof(junk), junk);
        store.WriteBuffer(Form, "BarManager", sizeof(junk), junk);
    }
    auto w = Start();
    EXPECT_TRUE(w->LayersDockPanel->isVisible());
    {
        TDataStore store;
        EXPECT_FALSE(store.ValueExists(Form, "DockingManager"));
        EXPECT_FALSE(store.ValueExists(Form, "BarManager"));
    }
    // The layout written at close restores at the next start.
    w->Action("ActionViewDpStarExplorer")->trigger();
    w.reset();
    auto again = Start();
    EXPECT_TRUE(again->DpStarDockPanel->isHidden());
    EXPECT_FALSE(again->Action("ActionViewDpStarExplorer")->isChecked());
    TDataStore store;
    // Called with no buffer, ReadBuffer is expected to report the stored byte count, used here to
    // prove the layout exists.
    EXPECT_GT(store.ReadBuffer(Form, "DockingManager", 0, nullptr), 0);
}

// The manual altitude dialog must still write its values to the store even when the window's
// shared store is released while the dialog runs its own events.
TEST_F(MainWindow, ManualAltDialogKeepsItsStoreWhileEventsRun)
{
    auto w = Start();
    // The dialog's own event loop runs queued work, the release of the
    // window's shared store among it, before the values are written.
    TAnswerDialogs answer([](QDialog& d) {
        // Events are processed before the values are set, so the pending release happens in the
        // middle of the dialog.
        QCoreApplication::processEvents();
        d.findChild<TFloatEdit*>("edtSpeed")->SetValue(180);
        d.findChild<TFloatEdit*>("edtAlt")->SetValue(9000);
        QCoreApplication::processEvents();
        return int(QDialog::Accepted);
    });
    IKvxMainServices& services = *w;
    services.Settings();  // a shared store is pending release
    int speed = 0;
    int alt = 0;
    // The entered speed and altitude come back through the two reference arguments.
    ASSERT_TRUE(services.ExecuteManualAlt("EDDF", speed, alt));
    EXPECT_EQ(answer.Runs, 1);
    EXPECT_EQ(speed, 180);
    EXPECT_EQ(alt, 9000);
    // Lets any queued store work finish before a separate store reads the saved values.
    QCoreApplication::processEvents();
    TDataStore store;
    const TManualAltValues kept = LoadManualAlt(store);
    EXPECT_EQ(kept.Speed, 180);
    EXPECT_EQ(kept.Alt, 9000);
}

// When Yes is answered to the database save question but the save dialog is cancelled, each
// command stops there: nothing loads, no other dialog runs, the mark stays and the recent list is
// not touched.
TEST_F(MainWindow, DatabaseLeftUnsavedAfterYesStopsTheCommand)
{
    const std::string db = MakeDatabase("next.kvx4");
    struct Case {
        const char* name;
        std::function<void(TfrmKvxMain&)> run;
    };
    // The close query, a drop, Open and a recent entry all ask the same question before acting.
    const Case cases[] = {
        {"close query keeps the window", [](TfrmKvxMain& w) { EXPECT_FALSE(w.FormCloseQuery()); }},
        {"dropped database", [&db](TfrmKvxMain& w) { w.DropFiles({db}); }},
        {"open database", [](TfrmKvxMain& w) { w.mnuOpenClick(); }},
        {"recent database", [&db](TfrmKvxMain& w) { w.mruDbClick(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(DataFilePath("startup.kvx4"));  // a case that went on must not feed the next
        auto w = Start();
        // With no startup database, the layers start empty, so any load would show as a nonzero
        // count.
        ASSERT_EQ(NavaidCount(*w), 0);
        w->SetDatabaseModified(true);
        TScriptedMessageBoxes boxes({IDYES});
        // The save dialog is cancelled; no other dialog may follow it.
        TAnswerDialogs cancel([](QDialog&) { return int(QDialog::Rejected); });
        c.run(*w);
        // Exactly one dialog, the cancelled save, may run; for Open, that means the file picker
        // never appears.
        EXPECT_EQ(cancel.Runs, 1);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].Text, "Current database has been modified. Save it?");
        EXPECT_TRUE(w->DatabaseModified());
        EXPECT_EQ(NavaidCount(*w), 0);
        EXPECT_FALSE(w->mruDb.Contains(db));
        w->SetDatabaseModified(false);
    }
}

// A window created and freed without ever being shown must leave the stored projection and
// altitude mode as they were, yet still write its other settings.
TEST_F(MainWindow, ClosedBeforeTheFirstShowKeepsProjectionAndAltitudeMode)
{
    {
        TDataStore store;
        store.WriteInteger(Form, "ActionProjection", 5);
        store.WriteInteger("FlightPlan", "AltitudeMode", 2);
    }
    {
        TfrmKvxMain never;  // made and freed without being shown
        // The window stays in its starting state because it was never shown.
        EXPECT_TRUE(never.Starting());
    }
    TDataStore store;
    // Both values would not survive if the unshown window had written its own defaults over them.
    EXPECT_EQ(store.ReadInteger(Form, "ActionProjection", -1), 5);
    EXPECT_EQ(store.ReadInteger("FlightPlan", "AltitudeMode", -1), 2);
    // The rest of the settings were written as usual.
    EXPECT_EQ(store.ReadBuffer(Form, "SizeRect", 0, nullptr), 16);
}

// Each stored setting out of its range is clamped, or ignored when its size is wrong, before the
// window uses it.
TEST_F(MainWindow, SettingsOutOfRangeAreClamped)
{
    struct Case {
        const char* name;
        std::function<void(TDataStore&)> store;
        std::function<void(TfrmKvxMain&)> check;
    };
    // Worked cases: look and feel 7 becomes Office 11 and -1 becomes flat. Grid 5 becomes none.
    // Coordinate format 9 becomes 1. Link option 9 becomes 3 while the second value, 44, is kept.
    // A 12-byte link block is ignored and the first option stays at its default of 2.
    const Case cases[] = {
        {"look and feel 7 is Office 11", [](TDataStore& s) { s.WriteInteger(Form, "ActionLookAndFeel", 7); },
         [](TfrmKvxMain& w) { EXPECT_TRUE(w.Action("ActionOffice11")->isChecked()); }},
        {"look and feel -1 is flat", [](TDataStore& s) { s.WriteInteger(Form, "ActionLookAndFeel", -1); },
         [](TfrmKvxMain& w) { EXPECT_TRUE(w.Action("ActionFlat")->isChecked()); }},
        {"grid 5 is none", [](TDataStore& s) { s.WriteInteger(Form, "ActionGrid", 5); },
         [](TfrmKvxMain& w) {
             EXPECT_TRUE(w.Action("ActionGridNone")->isChecked());
             EXPECT_EQ(w.Map->DrawGrid(), dgNone);
         }},
        {"coordinate format 9 is degrees and minutes", [](TDataStore& s) { s.WriteInteger(Form, "LatLonMode", 9); },
         [](TfrmKvxMain& w) {
             EXPECT_EQ(w.CoordinateFormat(), 1);
             EXPECT_TRUE(w.Action("ActionDdMm")->isChecked());
         }},
        {"link option 9 becomes 3",
         [](TDataStore& s) {
             const int32_t ipc[2] = {9, 44};
             s.WriteBuffer("IpcLink", "IpcLink", sizeof(ipc), ipc);
         },
         [](TfrmKvxMain& w) {
             EXPECT_EQ(w.IpcLinkOptions()[0], 3);
             EXPECT_EQ(w.IpcLinkOptions()[1], 44);
         }},
        {"link block of 12 bytes is ignored",
         [](TDataStore& s) {
             const int32_t ipc[3] = {1, 5, 6};
             s.WriteBuffer("IpcLink", "IpcLink", sizeof(ipc), ipc);
         },
         [](TfrmKvxMain& w) { EXPECT_EQ(w.IpcLinkOptions()[0], 2); }},
        {"status bar off", [](TDataStore& s) { s.WriteBool(Form, "ActionViewStatusBar", false); },
         [](TfrmKvxMain& w) {
             EXPECT_FALSE(w.Action("ActionViewStatusBar")->isChecked());
             EXPECT_FALSE(w.StatusBar->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the settings file makes each case start from the defaults, so an earlier case
        // cannot leak in.
        fs::remove(DataFilePath("kvx35.ini"));  // each case from the defaults
        {
            TDataStore store;
            c.store(store);
        }
        auto w = Start();
        c.check(*w);
    }
}

// The window builds its own layers in a fixed order, each with a single presenter of the listed
// class, name and feature ID. It also maps navaid kinds to layers and ties the plan presenter's
// ident switch to its action.
TEST_F(MainWindow, MapLayersAndPresentersAreBuiltAndWiredToThePlan)
{
    auto w = Start();
    struct Row {
        const char* layer;
        std::type_index layerClass;
        const char* presenterClass;
        const char* presenter;
        int featureID;
    };
    const Row rows[] = {
        {"LocalAirCraft", typeid(TGlobeLayer), "TAircraftPresenter", "LocalAircraftPresenter", 0},
        {"fly_to", typeid(TGlobeLayer), "TPointPresenter", "fly_to", 0},
        {"Measuring", typeid(TGlobeLayer), "TPolylinePresenter", "MeasuringPresenter", 0},
        {"FlightTrack", typeid(TGlobeLayer), "TPolylinePresenter", "FlightTrackPresenter", 0},
        {"ControlCenters", typeid(TGlobeLayer), "TCenterPresenter", "ControlCenters", 10},
        {"Flight Plan", typeid(TFlightPlanLayer), "TFlightPlanPresenter", "FlightPlanPresenter", 10},
        {"Intersections", typeid(TGlobeLayer), "TMarkerPresenter", "Markers", 19},
        {"Fixes", typeid(TGpsLayer), "TFixPresenter", "Fixes", 18},
        {"Ndb", typeid(TNdbLayer), "TNdbPresenter", "NDB", 12},
        {"VOR", typeid(TVorLayer), "TVorPresenter", "Vor", 13},
        {"Aprons", typeid(TGlobeLayer), "TApronPresenter", "Aprons", 25},
        {"Taxiways", typeid(TGlobeLayer), "TTaxiPresenter", "Taxiways", 26},
        {"Intersections", typeid(TGpsLayer), "TGpsPresenter", "Intersections", 11},
        {"Airports", typeid(TAirportLayer), "TAirportPresenter", "Airports", 14},
        {"Ils", typeid(TNavLayer), "TIlsPresenter", "ILS", 15},
    };
    // Layers not tagged 18 are collected in map order, which must match the rows one for one.
    std::vector<TGlobeLayer*> own;
    for (int i = 0; i < w->Map->LayerCount(); ++i)
        if (w->Map->GetLayer(i)->Tag != 18)  // base-map layers are not the window's own
            own.push_back(w->Map->GetLayer(i));
    ASSERT_EQ(own.size(), std::size(rows));
    for (size_t i = 0; i < own.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.presenter);
        TGlobeLayer* layer = own[i];
        EXPECT_EQ(layer->Name(), r.layer);
        EXPECT_EQ(std::type_index(typeid(*layer)), r.layerClass);
        ASSERT_EQ(layer->PresenterCount(), 1);
        TGlobePresenter* p = layer->GetPresenter(0);
        EXPECT_STREQ(p->ClassName(), r.presenterClass);
        EXPECT_EQ(p->Name, r.presenter);
        EXPECT_EQ(p->FeatureID, r.featureID);
    }
    // The sixth own layer is the flight plan layer, per the row order above, and it must be
    // disabled.
    EXPECT_FALSE(own[5]->Enabled());  // clicks pass through the plan

    // Each kind number must return its layer; kind 5 has no layer and returns null.
    const std::pair<int, TGlobeLayer*> kinds[] = {{1, w->NdbLayer()},     {2, w->IlsLayer()}, {3, w->VorLayer()},
                                                  {4, w->AirportLayer()}, {9, w->GpsLayer()}, {23, w->FixLayer()},
                                                  {5, nullptr}};
    for (const auto& [kind, layer] : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(static_cast<TGlobeLayer*>(w->NavLayer(kind)), layer);
    }
    auto* airports = dynamic_cast<TAirportPresenter*>(w->AirportLayer()->GetPresenter(0));
    ASSERT_NE(airports, nullptr);
    // The airport presenter must point at the window's ILS layer.
    EXPECT_EQ(airports->IlsLayer(), w->IlsLayer());

    // The plan's ident switch follows the Icao ID command.
    ASSERT_TRUE(w->Action("ActionShowIcaoId")->isChecked());
    EXPECT_TRUE(w->PlanPresenter()->ShowIdents());
    w->Action("ActionShowIcaoId")->trigger();
    EXPECT_FALSE(w->PlanPresenter()->ShowIdents());
    w.reset();
    auto again = Start();
    // The switched-off state is stored and restored at the next start.
    EXPECT_FALSE(again->PlanPresenter()->ShowIdents());
}

// A country name is looked up either from two-letter text or from the same letters packed into a
// 16-bit code. A code of 0 gives an empty name.
TEST_F(MainWindow, CountryNameFromTextOrPackedRegion)
{
    auto w = Start();
    EXPECT_EQ(w->GetCountryName("ED"), "GERMANY");
    EXPECT_EQ(w->GetCountryName(EncodeRegionCode('E', 'D')), "GERMANY");
    EXPECT_EQ(w->GetCountryName(uint16_t{0}), "");
}

// Switching among the four looks again and again must reuse styles instead of adding a new one
// each time.
TEST_F(MainWindow, LookAndFeelChangesReuseTheirStyles)
{
    auto w = Start();
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"ActionFlat", "ActionOffice11", "ActionUltraFlat", "ActionStandard"})
            w->Action(name)->trigger();
    // After twelve switches, three rounds of four looks, at most three styles may remain as direct
    // children. One more switch must not add any.
    const size_t kept = w->findChildren<QStyle*>(Qt::FindDirectChildrenOnly).size();
    EXPECT_LE(kept, 3u);
    w->Action("ActionOffice11")->trigger();
    EXPECT_EQ(w->findChildren<QStyle*>(Qt::FindDirectChildrenOnly).size(), kept);
}

// Entering and leaving full screen must not move or resize the window. Closing while in full
// screen must still store the normal bounds.
TEST_F(MainWindow, FullScreenCyclesDoNotMoveTheWindow)
{
    {
        const int32_t size[4] = {50, 60, 640, 480};
        TDataStore store;
        store.WriteBuffer(Form, "SizeRect", sizeof(size), size);
    }
    {
        auto w = Start();
        const QPoint start = w->pos();
        QAction* full = w->Action("ActionViewFullScreen");
        full->trigger();  // on
        full->trigger();  // off
        EXPECT_EQ(w->pos(), start);
        EXPECT_EQ(w->size(), QSize(640, 480));
        // The third trigger leaves the window in full screen when it is freed at the end of the
        // scope.
        full->trigger();  // closed while full screen
    }
    TDataStore store;
    int32_t size[4] = {};
    ASSERT_EQ(store.ReadBuffer(Form, "SizeRect", sizeof(size), size), 16);
    // The bounds read back must be the ones stored before the start, not the full-screen geometry.
    EXPECT_EQ(QRect(size[0], size[1], size[2], size[3]), QRect(50, 60, 640, 480));
}

// The splash label shows the binary's version inside the loading text, and the label is hidden.
// After ShowSplash, once the pending events run, no splash window remains at top level.
TEST(Splash, ShowsTheLoadingTextAndIsFreedAfterwards)
{
    {
        TfrmSplash splash;
        // The version text is the running binary's "major.minor.release.build",
        // empty when it carries no version record (as this test program may).
        TFileVersionInfo info{};
        const std::string version = ReadVersionInfo(info) ? info.FileVersion : "";
        if (!version.empty()) {
            const QRegularExpression dotted(R"(^\d+\.\d+\.\d+\.\d+$)");
            EXPECT_TRUE(dotted.match(QString::fromStdString(version)).hasMatch()) << version;
        }
        // With no version record, the text reads "Loading KVX . Please wait...", with an empty
        // version between the spaces.
        EXPECT_EQ(splash.Label1->text().toStdString(), "Loading KVX " + version + ". Please wait...");
        EXPECT_FALSE(splash.Label1->isVisible());
        EXPECT_EQ(splash.Bitmap().size(), QSize(616, 346));
    }
    ShowSplash(20);
    QCoreApplication::processEvents();
    // No top-level widget may still carry the splash's object name after the queued events run.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), "frmSplash");
}
