// The in-flight panel: the texts and gauges of its pages from a sample set
// by hand, the sun page against an almanac sunrise, the page buttons, the
// stopwatch, the stored switches, and where the panel comes up and how it
// is dragged. Expected values are worked by hand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "simlink/ui/frmipc.h"
#include "simlink/ui/ipcpages.h"
#include "core/kvxstore.h"
#include "core/ui/floatedit.h"
#include "plan/kvxmsgs.h"
#include "plan/suncalc.h"
#include "tests/app/mainfixture.h"
#include "tests/simlink/simlinktest.h"

namespace {

std::map<std::string, std::string> ByLabel(const std::vector<TPanelCell>& Cells)
{
    std::map<std::string, std::string> m;
    for (const TPanelCell& c : Cells)
        m[c.Label] = c.Value;
    return m;
}

TSimSampleRecord Sample()
{
    TSimSampleRecord s{};
    s.Latitude = 47.45;
    s.Longitude = -122.31;
    s.Altitude = 5000;
    s.MagneticVariation = 15;
    s.OutsideAirTemperature = -40;
    s.DewPoint = 3;
    s.IndicatedAirspeed = 140;
    s.TrueAirspeed = 150;
    s.GroundSpeed = 100;
    s.Mach = 0.5;
    s.LocalTime = 14 * 3600 + 30 * 60 + 5;
    s.ZuluTime = 21 * 3600 + 30 * 60;
    s.TimeZoneOffset = 25200;  // UTC seven hours on
    s.Year = 2024;
    s.Month = 6;
    s.Day = 20;
    return s;
}

}  // namespace

TEST(IpcPages, TextFormats)
{
    struct Case {
        const char* name;
        std::string got, want;
    };
    const Case cases[] = {
        {"north latitude", FormatLatitudeDms(47.45), "N47 27 0.00"},
        {"south latitude", FormatLatitudeDms(-33.5), "S33 30 0.00"},
        {"equator is north", FormatLatitudeDms(0), "N00 00 0.00"},
        {"seconds rounding up carry", FormatLatitudeDms(10.9999999), "N11 00 0.00"},
        {"west longitude", FormatLongitudeDms(-122.31), "W122 18 36.00"},
        {"east longitude", FormatLongitudeDms(8.5), "E008 30 0.00"},
        {"1.6 s", FormatStopwatchTime(1600), "00:00:01.60"},
        {"hundredths cut", FormatStopwatchTime(1999.99L), "00:00:01.99"},
        {"an hour", FormatStopwatchTime(3600000), "01:00:00.00"},
        {"all fields", FormatStopwatchTime(3723450), "01:02:03.45"},
        {"zone east", FormatZone(-7200), "+2"},
        {"zone zero", FormatZone(0), " 0"},
        {"zone west", FormatZone(18000), "-5"},
        {"half past five", FormatHoursMinutes(5.5L), "05:30"},
        {"before midnight held", FormatHoursMinutes(-1.5L), "00:00"},
        {"past midnight held", FormatHoursMinutes(24.5L), "23:30"},
        {"minutes and seconds", FormatGpsTime(754), "12:34"},
        {"hours and minutes", FormatGpsTime(3725), "01:02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(IpcPages, InstrumentCells)
{
    TSimSampleRecord s = Sample();
    auto info1 = ByLabel(Info1Cells(s));
    EXPECT_EQ(info1["LOCL"], "14:30:05 -7");
    EXPECT_EQ(info1["LAT"], "N47 27 0.00");
    EXPECT_EQ(info1["LON"], "W122 18 36.00");
    EXPECT_EQ(info1["MAGVAR"], "15.0\u00B0");
    EXPECT_EQ(info1["ALT"], "5000F 1524m");
    EXPECT_EQ(info1["OAT"], "-40F -40C");
    EXPECT_EQ(info1["DEWPOINT"], "37F 3C");
    EXPECT_EQ(info1["IAS"], "140.0");
    EXPECT_EQ(info1["TAS"], "150.0 277.8");
    EXPECT_EQ(info1["GS"], "100.0 185.2");
    EXPECT_EQ(info1["MACH"], "0.500");
    EXPECT_EQ(Info1DateLine(s), "2024-06-20 2130Z");
    // Flight levels only above 18,000 ft.
    s.Altitude = 18000;
    EXPECT_EQ(ByLabel(Info1Cells(s))["ALT"], "18000F 5486m");
    s.Altitude = 18001;
    EXPECT_EQ(ByLabel(Info1Cells(s))["ALT"], "FL180 5487m");

    // Two engines of 420 pph with 3,000 lb aboard and half an hour to go.
    s.Altitude = 10000;
    s.FuelFlow[0] = s.FuelFlow[1] = 420;
    s.FuelWeight = 3000;
    s.GrossWeight = 12000;
    s.TimeToDestination = 1800;
    s.GroundSpeed = 150;
    auto info2 = ByLabel(Info2Cells(s));
    EXPECT_EQ(info2["FFL"], "840pph");
    EXPECT_EQ(info2["FUEL PRED"], "2.6kp");
    EXPECT_EQ(info2["RANGE PRED"], "536m");
    EXPECT_EQ(info2["CRAFT W."], "12000p 5.4t");
    EXPECT_EQ(info2["HORIZON"], "117.0nm");
    // No flow to speak of: no predictions; below sea level the horizon of sea level.
    s.FuelFlow[0] = 1;
    s.FuelFlow[1] = 1;
    s.Altitude = -100;
    info2 = ByLabel(Info2Cells(s));
    EXPECT_EQ(info2["FUEL PRED"], "---");
    EXPECT_EQ(info2["RANGE PRED"], "");
    EXPECT_EQ(info2["HORIZON"], "0.0nm");
}

TEST(IpcPages, Gauges)
{
    struct Case {
        const char* name;
        double windSpeed, windFrom, heading, vs;
        double windAngle, hdgAngle, northAngle, vsAngle;
        uint32_t windColor, vsColor;
        std::vector<std::string> windLines;
        std::string vsLine;
    };
    const Case cases[] = {
        {"calm, level, heading north", 0, 0, 0, 0, 0, 180, 180, 90, kPanelGreen, kPanelGreen, {}, "0 F/m"},
        {"head wind from the right, climbing", 60, 300, 270, 2000, 300, 90, 270, 126, kPanelYellow, kPanelYellow,
         {"300 / 60", "HW:52.0 XW:30.0"}, "2000 F/m"},
        {"strong tail wind, climbing fast", 120, 90, 270, 6000, 90, 90, 270, 180, kPanelRed, kPanelRed,
         {"090 / 120", "TW:120.0 XW:0.0"}, "6000 F/m"},
        {"descending at the limit", 10, 359.999, 90, -5000, 359.99, 270, 90, 0, kPanelGreen, kPanelRed,
         {"360 / 10", "TW:0.0 XW:10.0"}, "-5000 F/m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimSampleRecord s{};
        s.WindSpeed = c.windSpeed;
        s.WindDirection = c.windFrom;
        s.MagneticHeading = c.heading;
        s.VerticalSpeed = c.vs;
        s.Pitch = 2.5;
        s.Bank = -10;
        const auto g = Info1Gauges(s);
        EXPECT_NEAR(g[0].Angle, c.windAngle, 1e-9);
        EXPECT_EQ(g[0].Color, c.windColor);
        EXPECT_EQ(g[0].Lines, c.windLines);
        EXPECT_NEAR(g[1].Angle, c.hdgAngle, 1e-9);
        EXPECT_NEAR(g[2].Angle, c.northAngle, 1e-9);
        EXPECT_NEAR(g[3].Angle, c.vsAngle, 1e-9);
        EXPECT_EQ(g[3].Color, c.vsColor);
        ASSERT_EQ(g[3].Lines.size(), 2u);
        EXPECT_EQ(g[3].Lines[0], c.vsLine);
        EXPECT_EQ(g[3].Lines[1], "P:2.5\u00B0 B:-10.0\u00B0");
    }
    // The tip (0, 15) points down at 0, up at 180 and left at 90.
    EXPECT_EQ(NeedlePoints(0, 50, 180)[4], std::make_pair(50, 195));
    EXPECT_EQ(NeedlePoints(180, 50, 180)[4], std::make_pair(50, 165));
    EXPECT_EQ(NeedlePoints(90, 50, 180)[4], std::make_pair(35, 180));
}

TEST(IpcPages, GpsCellsAndCrossTrack)
{
    TSimSampleRecord s{};
    std::memcpy(s.NextWaypointIdent, "YKM", 3);
    s.DistanceToNextWaypoint = 12.34;
    s.TimeToNextWaypoint = 754;
    s.GroundSpeed = 50;
    s.CrossTrackError = -1852;
    auto gps = ByLabel(GpsCells(s));
    EXPECT_EQ(gps["TO"], "YKM 12.3nm");
    EXPECT_EQ(gps["ETE"], "12:34");
    EXPECT_EQ(gps["DST/TETE"], "---/----");
    EXPECT_EQ(gps["GS"], "50KT");
    EXPECT_EQ(gps["XTK"], "<1.00 nm");

    std::memcpy(s.NextWaypointIdent, "ABCDEF", 6);  // the full field, not terminated
    s.DistanceToNextWaypoint = 250;
    s.GroundSpeed = 120;
    s.TimeToDestination = 5400;
    s.DistanceToDestination = 180.3;
    s.CrossTrackError = 926;
    gps = ByLabel(GpsCells(s));
    EXPECT_EQ(gps["TO"], "ABCDEF 250nm");
    EXPECT_EQ(gps["DST/TETE"], "01:30 180.3M");
    EXPECT_EQ(gps["XTK"], ">0.50 nm");
    s.DistanceToDestination = 1234;
    s.CrossTrackError = 0;
    gps = ByLabel(GpsCells(s));
    EXPECT_EQ(gps["DST/TETE"], "01:30 1234M");
    EXPECT_EQ(gps["XTK"], "0.00 nm");

    struct Marker {
        double metres;
        int x;
    };
    for (const Marker m : {Marker{0, 180}, Marker{-6400, 110}, Marker{6400, 250}, Marker{20000, 320},
                           Marker{-20000, 40}})
        EXPECT_EQ(CrossTrackMarkerX(m.metres), m.x) << m.metres;
}

// The Almanac for Computers' worked example: Wayne, NJ (40.9 N, 74.3 W),
// 25 June 1990, sunrise 5:26 EDT (UTC 4 hours on).
TEST(IpcPages, SunPageAgainstTheAlmanac)
{
    TSimSampleRecord s{};
    s.Latitude = 40.9;
    s.Longitude = -74.3;
    s.Year = 1990;
    s.Month = 6;
    s.Day = 25;
    s.LocalTime = 5 * 3600 + 26 * 60;
    s.TimeZoneOffset = 4 * 3600;
    TSunCalc sun;
    auto cells = ByLabel(SunCells(s, sun));
    const std::string rise = cells["SUNRISE"];
    ASSERT_EQ(rise.size(), 5u) << rise;
    const int minutes = std::stoi(rise.substr(0, 2)) * 60 + std::stoi(rise.substr(3));
    EXPECT_NEAR(minutes, 5 * 60 + 26, 2) << rise;
    // The sun at sunrise about on the horizon.
    EXPECT_EQ(cells.size(), 9u);
    EXPECT_NEAR(std::stod(cells["ELEVATION"]), -0.8, 0.6);

    struct Bad {
        const char* name;
        int month, day;
    };
    for (const Bad b : {Bad{"day 0", 6, 0}, Bad{"month 13", 13, 1}, Bad{"30 February", 2, 30}}) {
        s.Month = b.month;
        s.Day = b.day;
        EXPECT_TRUE(SunCells(s, sun).empty()) << b.name;
    }
}

TEST(IpcPages, LastFiveLaps)
{
    TLapList laps;
    laps.Add(0);
    EXPECT_EQ(laps.Lines(), std::vector<std::string>{"1: 00:00:00:00"});
    laps.Clear();
    for (int i = 1; i <= 6; ++i)
        laps.Add(i * 1000);
    EXPECT_EQ(laps.Lines(), (std::vector<std::string>{"1: 00:00:02.00", "2: 00:00:03.00", "3: 00:00:04.00",
                                                      "4: 00:00:05.00", "5: 00:00:06.00"}));
}

// A value may take the room up to the next cell of its row, less a gap, or
// up to the panel's edge.
TEST(IpcPages, CellWidthsReachTheNextCellOfTheRow)
{
    const std::vector<TPanelCell> cells = {
        {"A", "", 10, 20}, {"B", "", 100, 20}, {"C", "", 190, 20}, {"D", "", 10, 60}, {"GS", "", 10, 160},
        {"XTK", "", 70, 160}, {"PAST", "", 400, 60},
    };
    EXPECT_EQ(CellWidths(cells, 360), (std::vector<int>{86, 86, 170, 350, 56, 290, 0}));
}

// ---- the panel itself

class IpcFormPanel : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        CreateIpcForm();
    }
    void TearDown() override
    {
        FreeIpcForm();
        TMainWindowFixture::TearDown();
    }
};

TEST_F(IpcFormPanel, PageButtonsShowTheirControls)
{
    TIpcForm& f = *IpcForm;
    EXPECT_EQ(f.Page(), TIpcForm::pgInfo1);
    struct Case {
        QPushButton* button;
        int page;
        bool chrono, assistant;
    };
    const Case cases[] = {
        {f.btnAssist, TIpcForm::pgAssist, false, true},   {f.btnChr, TIpcForm::pgChrono, true, false},
        {f.btnSun, TIpcForm::pgSun, false, false},         {f.btnGps, TIpcForm::pgGps, false, false},
        {f.btnInfoPage2, TIpcForm::pgInfo2, false, false}, {f.btnInfoPage1, TIpcForm::pgInfo1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        c.button->click();
        EXPECT_EQ(f.Page(), c.page);
        EXPECT_EQ(!f.btnStart->isHidden(), c.chrono);
        EXPECT_EQ(!f.btnLap->isHidden(), c.chrono);
        EXPECT_EQ(!f.chkAutoFly->isHidden(), c.assistant);
        EXPECT_EQ(!f.grpFpa->isHidden(), c.assistant);
        EXPECT_EQ(f.PaintBox->isHidden(), c.assistant);
        EXPECT_TRUE(f.chkLandingLights->isHidden());
    }
}

TEST_F(IpcFormPanel, StopwatchRunsPausesAndStops)
{
    TIpcForm& f = *IpcForm;
    f.show();
    f.btnChr->click();
    EXPECT_EQ(f.ChronoText(), "00:00:00.00");
    EXPECT_FALSE(f.btnStop->isEnabled());

    f.btnStart->click();
    EXPECT_FALSE(f.btnStart->isEnabled());
    EXPECT_TRUE(f.btnStop->isEnabled() && f.btnPause->isEnabled() && f.btnLap->isEnabled());
    // The timer's ticks repaint the page with the running time.
    ASSERT_TRUE(WaitUntil([&] { return f.ChronoText() >= "00:00:00.10"; }));
    f.btnLap->click();
    EXPECT_EQ(f.Laps().Count, 1);

    f.btnPause->click();
    EXPECT_TRUE(f.Paused());
    EXPECT_EQ(f.btnPause->text(), "Resume");
    f.PaintBoxPaint();
    const std::string frozen = f.ChronoText();
    f.btnLap->click();  // no laps while paused
    EXPECT_EQ(f.Laps().Count, 1);
    EXPECT_FALSE(WaitUntil([&] { return f.ChronoText() != frozen; }, 150));

    // Stopped while paused: the caption stays until Pause is pressed again,
    // and the stopped time no longer moves.
    f.btnStop->click();
    EXPECT_FALSE(f.Paused());
    EXPECT_EQ(f.btnPause->text(), "Resume");
    EXPECT_TRUE(f.btnStart->isEnabled());
    EXPECT_FALSE(f.btnPause->isEnabled());
    EXPECT_EQ(f.ChronoText(), frozen);
    f.PaintBoxPaint();
    EXPECT_EQ(f.ChronoText(), frozen);

    f.btnStart->click();
    EXPECT_EQ(f.ChronoText(), "00:00:00.00");
    EXPECT_EQ(f.Laps().Count, 0);
    f.btnStop->click();
}

TEST_F(IpcFormPanel, SwitchesAndPositionAreStored)
{
    IpcForm->chkCenterOnMap->click();
    IpcForm->chkEnableFpa->click();
    IpcForm->move(120, 80);
    // No thread: the angle buttons only step the box, held to +-5.
    for (int i = 0; i < 60; ++i)
        IpcForm->btnIncreaseFpaClick();
    EXPECT_DOUBLE_EQ(static_cast<double>(IpcForm->edtFpa->Value()), 5.0);
    IpcForm->btnDecreaseFpaClick();
    EXPECT_DOUBLE_EQ(static_cast<double>(IpcForm->edtFpa->Value()), 4.9);
    FreeIpcForm();

    {
        TDataStore store;
        EXPECT_TRUE(store.ReadBool("IpcForm", "chkCenterOnMap", false));
        EXPECT_TRUE(store.ReadBool("IpcForm", "chkEnableFpa", false));
        EXPECT_FALSE(store.ReadBool("IpcForm", "chkAutoFly", true));
        EXPECT_EQ(store.ReadInteger("IpcForm", "Left", 0), 120);
        EXPECT_EQ(store.ReadInteger("IpcForm", "Top", 0), 80);
    }
    CreateIpcForm();
    EXPECT_TRUE(IpcForm->chkCenterOnMap->isChecked());
    EXPECT_TRUE(IpcForm->chkEnableFpa->isChecked());
    EXPECT_FALSE(IpcForm->chkAutoFly->isChecked());
    EXPECT_EQ(IpcForm->pos(), QPoint(120, 80));
    // The angle is never stored.
    EXPECT_DOUBLE_EQ(static_cast<double>(IpcForm->edtFpa->Value()), 0.0);
}

// Values too wide for their room are drawn smaller: no value's ink reaches
// into the gap before the next cell of its row.
TEST_F(IpcFormPanel, WideValuesStayInTheirColumns)
{
    TIpcForm& f = *IpcForm;
    TSimSampleRecord s = Sample();
    s.GrossWeight = 987654;
    s.FuelWeight = 876543;
    for (double& flow : s.FuelFlow)
        flow = 22222;
    s.TimeToDestination = 3600;
    s.AltimeterInHg = 29.92;
    s.AltimeterHpa = 1013.25;
    s.AmbientPressure = 2116.2;
    s.AccumulatedDistance = 12'345'678;
    ASSERT_TRUE(PostSimSample(f.Handle(), WM_KVX_SIM_DATA, s));
    ASSERT_TRUE(WaitUntil([&] { return f.Sample().GrossWeight == s.GrossWeight; }));
    f.btnInfoPage2->click();
    f.PaintBoxPaint();
    const QImage& image = f.Bitmap();
    const std::vector<TPanelCell> cells = Info2Cells(f.Sample());
    const std::vector<int> widths = CellWidths(cells, image.width());
    int checked = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TPanelCell& c = cells[i];
        const int gapLeft = c.X + widths[i];
        if (gapLeft + kPanelCellGap >= image.width())
            continue;  // the last cell of its row
        SCOPED_TRACE(c.Label + " " + c.Value);
        ++checked;
        for (int y = c.Y; y < std::min(c.Y + 38, image.height()); ++y)
            for (int x = gapLeft; x < gapLeft + kPanelCellGap; ++x) {
                const QColor p = image.pixelColor(x, y);
                // The values are green; labels are cyan and lie in the cells.
                ASSERT_FALSE(p.green() > 60 && p.blue() < 60) << "value ink at " << x << "," << y;
            }
    }
    EXPECT_GE(checked, 12);
}

// Where the panel comes up: its stored place, else beside the main window
// (or inside it, clear of its menu bar, when the screen has no room
// beside it); in every case wholly on the screen's available area.
TEST_F(IpcFormPanel, ComesUpBesideTheMainWindowAndOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QSize window;          // the main window's size
        bool stored;
        QPoint at;             // the stored place
        std::optional<QPoint> want;  // where the panel must be, when it is one point
    };
    const Case cases[] = {
        {"nothing stored, room beside", {400, 300}, false, {}, std::nullopt},
        {"nothing stored, no room beside", area.size(), false, {}, std::nullopt},
        {"stored", area.size(), true, {40, 30}, QPoint(40, 30)},
        {"stored beyond the screen", area.size(), true, {area.right() + 500, area.bottom() + 400},
         QPoint(area.right() + 1, area.bottom() + 1)},  // less the frame's size
        {"stored before the screen", area.size(), true, {-900, -50}, area.topLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeIpcForm();
        {
            TDataStore store;
            store.EraseSection("IpcForm");
            if (c.stored) {
                store.WriteInteger("IpcForm", "Left", c.at.x());
                store.WriteInteger("IpcForm", "Top", c.at.y());
            }
        }
        auto w = Start(c.window.width(), c.window.height());
        w->move(area.topLeft());
        CreateIpcForm();
        IpcForm->show();
        const QRect panel = IpcForm->frameGeometry();
        EXPECT_TRUE(area.contains(panel)) << panel.x() << "," << panel.y();
        if (c.want) {
            const bool beyond = c.want->x() > area.right();
            EXPECT_EQ(panel.topLeft(), beyond ? *c.want - QPoint(panel.width(), panel.height()) : *c.want);
            continue;
        }
        const QRect menu(w->menuBar()->mapToGlobal(QPoint(0, 0)), w->menuBar()->size());
        EXPECT_FALSE(panel.intersects(menu));
        if (c.window.width() < area.width() - 362)
            EXPECT_EQ(panel.left(), w->frameGeometry().right() + 1);
        // Where it was put is where it comes up next time.
        IpcForm->hide();
        TDataStore store;
        EXPECT_EQ(store.ReadInteger("IpcForm", "Left", -1), panel.x());
        EXPECT_EQ(store.ReadInteger("IpcForm", "Top", -1), panel.y());
    }

    // A panel never shown nor moved leaves the place unstored.
    FreeIpcForm();
    {
        TDataStore store;
        store.EraseSection("IpcForm");
    }
    CreateIpcForm();
    FreeIpcForm();
    TDataStore store;
    EXPECT_FALSE(store.ValueExists("IpcForm", "Left"));
}

// A press anywhere on the panel drags it; where the window system does not
// move windows for a program (here), the panel follows the mouse itself.
TEST_F(IpcFormPanel, DraggedByTheMouse)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    IpcForm->move(area.topLeft() + QPoint(100, 100));
    IpcForm->show();
    const QPoint start = IpcForm->pos();
    const QPoint local(300, 150);
    auto send = [](QWidget* To, QEvent::Type Type, QPoint Local, QPoint Global, Qt::MouseButton Button,
                   Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(Local), QPointF(Global), Button, Buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(To, &e);
    };
    const QPoint g = IpcForm->mapToGlobal(local);
    send(IpcForm, QEvent::MouseButtonPress, local, g, Qt::LeftButton, Qt::LeftButton);
    send(IpcForm, QEvent::MouseMove, local + QPoint(30, 20), g + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    send(IpcForm, QEvent::MouseButtonRelease, local + QPoint(30, 20), g + QPoint(30, 20), Qt::LeftButton,
         Qt::NoButton);
    EXPECT_EQ(IpcForm->pos(), start + QPoint(30, 20));
    // Dropped beyond the screen's edge, it comes back onto it.
    const QPoint g2 = IpcForm->mapToGlobal(local);
    send(IpcForm, QEvent::MouseButtonPress, local, g2, Qt::LeftButton, Qt::LeftButton);
    send(IpcForm, QEvent::MouseMove, local, g2 + QPoint(5000, 0), Qt::NoButton, Qt::LeftButton);
    send(IpcForm, QEvent::MouseButtonRelease, local, g2 + QPoint(5000, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(area.contains(IpcForm->frameGeometry()));
    // A move without the button held moves nothing.
    const QPoint kept = IpcForm->pos();
    send(IpcForm, QEvent::MouseMove, local, g2 + QPoint(-40, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(IpcForm->pos(), kept);
}
