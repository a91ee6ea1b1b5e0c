// The main window's helpers: the radio words of the tune command, the
// runway ILS search over an ILS layer, and the "What's this" mode driven by
// key and mouse events in its own loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "app/mainhelpers.h"
#include "core/kvxconst.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"

namespace {

// ---------------------------------------------------------------------------
// Radio converters

TEST(NavFrequencyToBcd, DigitsOfTensOfKilohertzAbove100MHz)
{
    // Each NAV case gives a frequency in hertz and, when it converts, the four BCD digits of tens
    // of kilohertz above 100 MHz: 113,900,000 Hz is 11390 tens of kHz, less 10000 leaves 1390,
    // read as 0x1390. For 110,305,000 Hz, 11030.5 is cut to 11030, giving 0x1030.
    struct Case { const char* name; int32_t hz; bool ok; uint16_t bcd; };
    const Case cases[] = {
        {"113.90 MHz",                   113'900'000, true, 0x1390},
        {"lowest NAV channel 108.00",    108'000'000, true, 0x0800},
        {"highest NAV channel 117.95",   117'950'000, true, 0x1795},
        {"below 10 kHz is cut off",      110'305'000, true, 0x1030},
        {"100 MHz exactly",              100'000'000, true, 0x0000},
        {"last four-digit value",        199'990'000, true, 0x9999},
        {"below 100 MHz has no word",     99'990'000, false, 0},
        {"200 MHz needs a fifth digit",  200'000'000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The word starts as 0xFFFF and the failing cases expect 0, so the converter clears the
        // word even when it returns false.
        uint16_t bcd = 0xFFFF;
        EXPECT_EQ(NavFrequencyToBcd(c.hz, bcd), c.ok);
        EXPECT_EQ(bcd, c.bcd);
    }
}

TEST(AdfFrequencyToBcd, MainDigitsAndExtensionWord)
{
    // The ADF word holds the last three whole kilohertz; the extension keeps the thousands digit
    // at 0x0100 and a half kilohertz as 5 in the low digit. 1234.5 kHz thus gives 0x0234 and
    // 0x0105.
    struct Case { const char* name; long double khz; bool ok; uint16_t main, ext; };
    const Case cases[] = {
        {"1234.5 kHz",                 1234.5L, true, 0x0234, 0x0105},
        {"346 kHz",                     346.0L, true, 0x0346, 0x0000},
        {"1000 kHz exactly",           1000.0L, true, 0x0000, 0x0100},
        {"999.5 kHz",                   999.5L, true, 0x0999, 0x0005},
        {"any fraction counts as .5",   190.25L, true, 0x0190, 0x0005},
        {"highest 1999.5 kHz",         1999.5L, true, 0x0999, 0x0105},
        {"zero",                          0.0L, true, 0x0000, 0x0000},
        {"2000 kHz has no thousands",  2000.0L, false, 0, 0},
        {"negative",                     -1.0L, false, 0, 0},
        {"not a number", std::numeric_limits<long double>::quiet_NaN(), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start at 0xFFFF, so the zeros expected on failure show that the converter
        // writes both words on every path.
        uint16_t main = 0xFFFF, ext = 0xFFFF;
        EXPECT_EQ(AdfFrequencyToBcd(c.khz, main, ext), c.ok);
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(ext, c.ext);
    }
}

TEST(CourseToWord, RoundsHalvesToEvenWithin0To359)
{
    // Course words are whole degrees from 0 to 359. Halves round to even, and values out of range
    // come back into it: -5 gives 355 and 365.2 gives 5. 359.6 and 360 itself end at 359, not 0.
    // NaN gives 0.
    struct Case { const char* name; long double deg; uint16_t word; };
    const Case cases[] = {
        {"359.6 stays below 360",    359.6L, 359},
        {"0.4 rounds down",            0.4L, 0},
        {"360 becomes 359",          360.0L, 359},
        {"half to even, down",         0.5L, 0},
        {"half to even, up",           1.5L, 2},
        {"half to even, 2.5",          2.5L, 2},
        {"whole",                     90.0L, 90},
        {"variation below north",     -5.0L, 355},
        {"variation past north",     365.2L, 5},
        {"not a number", std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t word = 0xFFFF;
        CourseToWord(c.deg, word);
        EXPECT_EQ(word, c.word);
    }
}

// ---------------------------------------------------------------------------
// Runway ILS search. The runway's point is 50° N, 8° E. 0.02° of longitude
// there is about 1,428 m (111,113 m a degree x cos 50°): inside 10,000 ft
// (3,048 m), outside 4,000 ft (1,219 m). Course words: 90° is 16384, 270°
// 49152, 180° 32768.

constexpr long double RunwayLat = 50.0L, RunwayLon = 8.0L;

// The record is zeroed first, so every field but kind, size, position and course is 0.
_tag_ils_rec IlsRecord(int32_t latUnits, int32_t lonUnits, uint16_t course)
{
    _tag_ils_rec r{};
    r.Kind = kcIls;
    r.Size = sizeof(_tag_ils_rec);
    r.Lat = latUnits;
    r.Lon = lonUnits;
    r.Course = course;
    return r;
}

// Converts degrees to globe units, rounding to the nearest unit.
int32_t Units(long double deg)
{
    return static_cast<int32_t>(std::lround(deg * GlobeUnitsPerDegree));
}

// The new object is not kept by the caller; the test reaches it only through the layer it is
// created on.
void AddIls(TNavLayer* layer, const _tag_ils_rec& r)
{
    (new TIlsObject(layer, nullptr))->AssignRecord(r);
}

TEST(FindRunwayIls, MatchesByEndRangeAndBox)
{
    // The fields are the ILS position in units and its course word; the runway heading and search
    // range in feet; the expected low and high layer indices, with -1 meaning none; and the
    // expected count.
    struct Case {
        const char* name;
        int32_t lat, lon;
        uint16_t course;
        long double heading, rangeFt;
        int32_t low, high;
        int count;
    };
    // Each of these is 0.02° of longitude east or west of the runway point. That is about 1,428 m:
    // inside the 10,000 ft range, outside 4,000 ft.
    const int32_t east = Units(8.02L), west = Units(7.98L), at50 = Units(50.0L);
    // In the cases, an ILS with course 90° always fills low and one with 270° always fills high,
    // whatever the heading. The two north-edge cases use a 1e6 ft range so that only the 0.5° box
    // decides them. The bearing cases show the allowed difference from the heading is strictly
    // under 5°.
    const Case cases[] = {
        {"this end, heading below 180",    at50, east, 16384, 90, 10000, 0, -1, 1},
        {"this end, heading 180 or more",  at50, west, 49152, 270, 10000, -1, 0, 1},
        {"opposite end goes high",         at50, west, 49152, 90, 10000, -1, 0, 1},
        {"opposite end goes low",          at50, east, 16384, 270, 10000, 0, -1, 1},
        {"ahead but course across",        at50, east, 32768, 90, 10000, -1, -1, 0},
        {"crossing runway's ILS",          Units(50.013L), Units(8.0L), 0, 90, 10000, -1, -1, 0},
        {"too far",                        at50, east, 16384, 90, 4000, -1, -1, 0},
        // Due north: the bearing is exactly 360, so the heading 0 matches
        // after reducing the difference of 360.
        {"on the box's north edge",        Units(50.5L), Units(8.0L), 0, 0, 1e6L, 0, -1, 1},
        {"one unit past the edge",         Units(50.5L) + 1, Units(8.0L), 0, 0, 1e6L, -1, -1, 0},
        {"bearing 4.9 off heading",        Units(50.01L), Units(8.0L), 0, 4.9L, 10000, 0, -1, 1},
        {"bearing exactly 5 off fails",    Units(50.01L), Units(8.0L), 0, 5, 10000, -1, -1, 0},
    };
    // A fresh map and layer per case keep the lone ILS at index 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLayeredGlobe map;
        auto* layer = new TNavLayer(&map);
        AddIls(layer, IlsRecord(c.lat, c.lon, c.course));
        // Both slots start at 7 and the misses expect -1, so the search resets both before it
        // looks.
        int32_t low = 7, high = 7;
        EXPECT_EQ(FindRunwayIls(*layer, low, high, RunwayLat, RunwayLon, c.rangeFt, c.heading), c.count);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(FindRunwayIls, BothEndsLaterMatchWinsOtherObjectsSkipped)
{
    TLayeredGlobe map;
    auto* layer = new TNavLayer(&map);
    _tag_vor_rec vor{};
    vor.Kind = kcVor;
    vor.Lat = Units(50.0L);
    vor.Lon = Units(8.02L);
    (new TVorObject(layer, nullptr))->AssignRecord(vor);                  // 0: not an ILS
    AddIls(layer, IlsRecord(Units(50.0L), Units(8.02L), 16384));          // 1: runway 09
    AddIls(layer, IlsRecord(Units(50.0L), Units(8.01L), 16384));          // 2: runway 09 again
    AddIls(layer, IlsRecord(Units(50.0L), Units(7.98L), 49152));          // 3: runway 27

    // The VOR at index 0 is passed over. Both runway-09 records match, and the later one, index 2,
    // ends up in low. The result is 2 although three records match.
    int32_t low = 0, high = 0;
    EXPECT_EQ(FindRunwayIls(*layer, low, high, RunwayLat, RunwayLon, 10000, 90), 2);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 3);
}

// ---------------------------------------------------------------------------
// "What's this" mode. A window holds a panel with context 200 around a
// button without one, and a label without any context on the window.

class WhatsThis : public ::testing::Test {
protected:
    // The panel alone gets a context, so a click on the button can only find help through its
    // parent.
    void SetUp() override
    {
        window.setGeometry(100, 100, 300, 200);
        auto* layout = new QVBoxLayout(&window);
        panel = new QFrame(&window);
        auto* panelLayout = new QVBoxLayout(panel);
        button = new QPushButton("Go", panel);
        panelLayout->addWidget(button);
        label = new QLabel("plain", &window);
        layout->addWidget(panel);
        layout->addWidget(label);
        contexts[panel] = 200;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Should the mode not end, Escape ends it so the test fails instead of hanging.
        safety.setSingleShot(true);
        safety.setInterval(5000);
        // The timer is armed only inside RunWith, so a mode that never ends is stopped after five
        // seconds and the test fails rather than hangs.
        QObject::connect(&safety, &QTimer::timeout, [this] { QTest::keyClick(&window, Qt::Key_Escape); });
    }

    // Unknown objects give 0, which the mode takes as "no context". Clicking the label shows no
    // help and returns 0.
    int Lookup(const QObject* o) const
    {
        auto it = contexts.find(o);
        return it == contexts.end() ? 0 : it->second;
    }

    // Runs the mode; Step runs inside its loop.
    int RunWith(const std::function<void()>& Step)
    {
        // Queuing Step with a zero delay makes it run once the mode's own loop is spinning; posted
        // before that, its events would reach no running mode.
        QTimer::singleShot(0, &window, Step);
        safety.start();
        // RunWhatsThisMode blocks until the mode ends. The second callback records every help
        // display, so a test can check what was shown and where.
        const int result = RunWhatsThisMode([this](const QObject* o) { return Lookup(o); },
                                            [this](int c, const QPoint& p) {
                                                ++shown;
                                                shownContext = c;
                                                shownPoint = p;
                                            });
        safety.stop();
        return result;
    }

    QWidget window;
    QFrame* panel = nullptr;
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    std::map<const QObject*, int> contexts;
    QTimer safety;
    int shown = 0;
    int shownContext = 0;
    QPoint shownPoint;
};

// The click on the button resolves to the panel's context 200. The help is placed at the panel's
// top-left corner in screen coordinates, and the button never sees the click.
TEST_F(WhatsThis, ClickShowsParentsContextAtItsCornerAndIsEaten)
{
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(RunWith([this] { QTest::mouseClick(button, Qt::LeftButton); }), 200);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownContext, 200);
    EXPECT_EQ(shownPoint, panel->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(clicks, 0);
}

TEST_F(WhatsThis, EscapeOrControlWithoutContextEndsWithoutHelp)
{
    // Escape and a click on a control without context both end the mode with 0, and neither shows
    // help.
    EXPECT_EQ(RunWith([this] { QTest::keyClick(&window, Qt::Key_Escape); }), 0);
    EXPECT_EQ(RunWith([this] { QTest::mouseClick(label, Qt::LeftButton); }), 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(WhatsThis, RunsOnceWithHelpCursorAndRestoresAfterwards)
{
    // The checks run inside the loop, while the mode holds the override cursor and reports itself
    // running.
    bool runningInside = false, cursorInside = false;
    int nested = -1;
    RunWith([&] {
        runningInside = TWhatsThisMode::IsRunning();
        cursorInside = QApplication::overrideCursor() &&
                       QApplication::overrideCursor()->shape() == Qt::WhatsThisCursor;
        // The label gains context 7 here, so the later re-entry can show that the mode ends on it.
        contexts[label] = 7;
        // While a mode runs, a second call returns 0 at once instead of nesting; this form passes
        // no show callback.
        nested = RunWhatsThisMode([this](const QObject* o) { return Lookup(o); });  // returns at once
        // Escape then ends the outer mode, after which the cursor and running state are checked.
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_TRUE(runningInside);
    EXPECT_TRUE(cursorInside);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(TWhatsThisMode::IsRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The mode can be entered again.
    EXPECT_EQ(RunWith([this] { QTest::mouseClick(label, Qt::LeftButton); }), 7);
}

TEST_F(WhatsThis, BarItemsGiveTheActionsContext)
{
    QMenu menu;
    QAction* open = menu.addAction("Open");
    QAction* separator = menu.addSeparator();
    QMenu* sub = menu.addMenu("More");
    contexts[open] = 310;
    contexts[sub->menuAction()] = 320;
    QToolBar* bar = new QToolBar(&window);
    QAction* tool = bar->addAction("Tool");
    contexts[tool] = 330;
    bar->show();
    auto lookup = [this](const QObject* o) { return Lookup(o); };

    struct Case { const char* name; QWidget* control; QWidget* bar; QAction* action; bool result; int context; };
    const Case cases[] = {
        {"menu item",            &menu, &menu, open, true, 310},
        {"separator",            &menu, &menu, separator, false, -1},
        {"sub-menu item",        &menu, &menu, sub->menuAction(), false, -1},
        {"tool button on a bar", bar->widgetForAction(tool), bar, tool, true, 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.control, nullptr);
        // Item rectangles come from the menu's or the toolbar's own geometry, depending on which
        // bar holds the action.
        const QRect rect = qobject_cast<QMenu*>(c.bar) ? menu.actionGeometry(c.action) : bar->actionGeometry(c.action);
        const QPoint corner = c.bar->mapToGlobal(rect.topLeft());
        QPoint point = c.bar->mapToGlobal(rect.center());
        int context = -1;
        // A match returns true, sets the context and moves the point to the item's top-left
        // corner. A separator or a sub-menu's item returns false and leaves context and point
        // untouched.
        EXPECT_EQ(GetHelpContextAt(c.control, point, context, lookup), c.result);
        EXPECT_EQ(context, c.context);
        EXPECT_EQ(point, c.result ? corner : c.bar->mapToGlobal(rect.center()));
    }

    // No control: the click ends the mode with the context as it was.
    QPoint point(5, 5);
    int context = 0;
    // With no control the call still reports true, so the mode ends, but it changes neither the
    // context nor the point.
    EXPECT_TRUE(GetHelpContextAt(nullptr, point, context, lookup));
    EXPECT_EQ(context, 0);
    EXPECT_EQ(point, QPoint(5, 5));
}

}  // namespace
