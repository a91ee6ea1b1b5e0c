// The FSUIPC link thread against the scripted server: the served batch
// converted into the sample and the position (values worked by hand from
// the raw offsets), the writes of auto-fly, the radios, the altimeter and
// the flight-path-angle hold, and a clean stop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

#include "fsuipcserver.h"
#include "rawpeer.h"
#include "plan/kvxmsgs.h"
#include "simlinktest.h"
#include "simlink/ipcthread.h"
#include "simlink/linksettings.h"
#include "core/kvxstore.h"

namespace {

// Radians for the raw angle offsets are built from this, so 15 × kPi / 180 reads back as 15
// degrees within 1e-12.
constexpr double kPi = std::numbers::pi;

// Raw values with answers that are easy to work out by hand.
void ServeFixture(TFsuipcScriptServer& s)
{
    // Set writes a value of the given C++ type at the offset in the script server; the type fixes
    // how many bytes sit there. The expected sample and position in the batch test are worked from
    // these raw values and their comments.
    s.Set<double>(0x04A8, 5000.0);                 // clock
    s.Set<double>(0x6010, 47.5);                   // latitude
    s.Set<double>(0x6018, -122.25);                // longitude
    s.Set<double>(0x6020, 1000.0);                 // 1000 m
    s.Set<int32_t>(0x02B8, 150 * 128);             // TAS 150 kt
    s.Set<int32_t>(0x02BC, 140 * 128);             // IAS 140 kt
    s.Set<double>(0x6028, 15.0 * kPi / 180.0);     // magnetic variation 15 degrees
    s.Set<int32_t>(0x0580, 0x60000000);            // 135 degrees (3/8 of 2^32)
    s.Set<int32_t>(0x0020, 100 * 256);             // ground 100 m
    s.Set<double>(0x6030, 100.0);                  // 100 m/s
    s.Set<uint16_t>(0x0E90, 20);                   // wind 20 kt
    s.Set<uint16_t>(0x0E92, 49152);                // from 270 true (3/4 of 65536)
    s.Set<int32_t>(0x0578, -134217728);            // pitch -11.25 (-1/32 of 2^32)
    s.Set<int32_t>(0x057C, 268435456);             // bank 22.5 (1/16)
    s.Set<double>(0x2ED0, 0.05);
    s.Set<double>(0x2ED8, -0.01);
    s.Set<uint16_t>(0x0330, 16212);                // 1013.25 hPa x 16
    s.Set<int32_t>(0x030C, 1300);
    s.Set<int16_t>(0x0E8C, -5 * 256);              // -5 C
    s.Set<double>(0x34A0, 1009.5);
    s.Set<double>(0x28C8, 1900.5);
    s.Set<uint16_t>(0x11C6, 10240);                // Mach 0.5
    s.Set<int32_t>(0x3BFC, 9000 * 256);
    s.Set<int32_t>(0x126C, 3000);
    s.Set<int32_t>(0x0318, 8000);
    s.Set<int32_t>(0x60E4, 600);
    s.Set<int32_t>(0x6198, 3600);
    s.Set<int32_t>(0x619C, 55800);
    s.Set<double>(0x60EC, 18520.0);
    s.Set<double>(0x6058, -150.5);
    s.Set<uint16_t>(0x0350, 0x1345);               // 113.45
    s.Set<uint16_t>(0x0352, 0x0810);               // 108.10
    s.Set<uint16_t>(0x0300, 123);
    s.Set<uint16_t>(0x0306, 5);
    s.Set<uint16_t>(0x0240, 2024);
    s.Set<uint8_t>(0x0238, 14);
    s.Set<uint8_t>(0x0239, 30);
    s.Set<uint8_t>(0x023A, 15);
    s.Set<uint16_t>(0x023E, 60);                   // 29 February of a leap year
    s.Set<int16_t>(0x0E8E, 3 * 256);
    s.Set<uint8_t>(0x023B, 21);
    s.Set<uint8_t>(0x023C, 30);
    s.Set<uint16_t>(0x11BE, 8192);                 // 45 degrees
    s.Set<int16_t>(0x0246, 420);                   // 7 hours behind UTC
    // Poke writes raw bytes, trailing zeros included, so the sample's six-byte ident can be
    // compared byte for byte.
    s.Poke(0x60A4, "YKM\0\0\0", 6);
    s.Set<double>(0x0918, 420.0);
    s.Set<double>(0x09B0, 410.5);
    s.Set<double>(0x610C, kPi / 2);                // course to steer 90
    s.Set<uint32_t>(0x07D4, 179778355);            // round(9000 ft = 2743.2 m x 65536)
    s.Poke(0x6137, "KBOI\0", 5);
}

// Each test gets a started script server loaded with the fixture, a panel and a main recording
// window, and at most one link thread.
class IpcLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp skips the test body when the server cannot start.
        ASSERT_TRUE(server.Start());
        ServeFixture(server);
    }
    void TearDown() override
    {
        // Terminate and WaitFor come before reset, so the thread is stopped and waited for before
        // the object is destroyed; processEvents then handles events still pending on the test's
        // thread.
        if (thread) {
            thread->Terminate();
            thread->WaitFor();
            thread.reset();
        }
        QCoreApplication::processEvents();
    }
    // A link as the link command sets it up: suspended, windows, interval, open.
    TIpcThread& Link(uint16_t Port = 0)
    {
        // The true argument creates the thread suspended, so nothing polls until Resume and a test
        // can post messages or change settings first. A Port of 0 means the fixture server's own
        // port. Assigning replaces any earlier link, so loops that call Link again terminate the
        // previous one first.
        thread = std::make_unique<TIpcThread>(true);
        thread->SetServer("127.0.0.1", Port ? Port : server.Port());
        thread->SetWindows(panel.Handle(), main.Handle());
        thread->SetInterval(5);
        thread->SetPriority(tpLower);
        return *thread;
    }
    bool WriteSeen(uint32_t Address, std::vector<uint8_t> Bytes)
    {
        // True when any logged write hit Address with exactly these bytes; WrittenTo checks the
        // address alone.
        for (const auto& w : server.Writes())
            if (w.Address == Address && w.Bytes == Bytes)
                return true;
        return false;
    }
    bool WrittenTo(uint32_t Address)
    {
        for (const auto& w : server.Writes())
            if (w.Address == Address)
                return true;
        return false;
    }
    // Waits until the poll that is running when called has finished.
    void WaitForTwoMorePolls()
    {
        // A rise of two is needed because the first read counted may belong to the poll already
        // under way; the second shows that poll is over.
        const int reads = server.Reads();
        ASSERT_TRUE(WaitUntil([&] { return server.Reads() >= reads + 2; }));
    }

    TFsuipcScriptServer server;
    TRecordingWindow panel{TRecordingWindow::TRole::Panel};
    TRecordingWindow main{TRecordingWindow::TRole::Main};
    std::unique_ptr<TIpcThread> thread;
};

std::vector<uint8_t> Word(int v)
{
    // Little-endian bytes of a 16-bit word, as the server logs them: Word(16384) is {0x00, 0x40}.
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)};
}

} // namespace

TEST_F(IpcLink, TheServedBatchBecomesTheSampleAndThePosition)
{
    // Open connects while the thread is still suspended, and Resume starts the polling; the wait
    // needs both windows since each gets its own record.
    TIpcThread& link = Link();
    ASSERT_TRUE(link.Open());
    link.Resume();
    ASSERT_TRUE(WaitUntil([&] { return !panel.Samples.empty() && !main.Positions.empty(); }));

    const TSimSampleRecord& s = panel.Samples.front();
    EXPECT_EQ(s.SimTime, 5000.0);
    EXPECT_EQ(s.Latitude, 47.5);
    EXPECT_EQ(s.Longitude, -122.25);
    // The test expects 1000 m as 3280.8399 ft, and the ground's 100 m by the same factor as
    // 328.08399 ft.
    EXPECT_NEAR(s.Altitude, 3280.8399, 1e-9);
    EXPECT_EQ(s.TrueAirspeed, 150.0);
    EXPECT_EQ(s.IndicatedAirspeed, 140.0);
    EXPECT_NEAR(s.MagneticVariation, 15.0, 1e-12);
    EXPECT_EQ(s.TrueHeading, 135.0);
    // The magnetic heading is the true heading less the variation, 135 - 15 = 120, and the wind
    // from 270 true likewise reads 255.
    EXPECT_NEAR(s.MagneticHeading, 120.0, 1e-12);
    EXPECT_NEAR(s.GroundElevation, 328.08399, 1e-9);
    EXPECT_NEAR(s.GroundSpeed, 194.38444925, 1e-9);
    EXPECT_EQ(s.WindSpeed, 20.0);
    EXPECT_NEAR(s.WindDirection, 255.0, 1e-12);
    EXPECT_EQ(s.Pitch, -11.25);
    EXPECT_EQ(s.Bank, 22.5);
    // The raw 0.05 and -0.01 come out in degrees: 0.05 × 180 / π = 2.8648 and -0.01 × 180 / π =
    // -0.57296.
    EXPECT_NEAR(s.Incidence, 2.864788975654116, 1e-12);
    EXPECT_NEAR(s.SideSlip, -0.5729577951308232, 1e-12);
    // 16212 / 16 = 1013.25 hPa, which is also expected as 29.92 inHg.
    EXPECT_EQ(s.AltimeterHpa, 1013.25);
    EXPECT_NEAR(s.AltimeterInHg, 29.92, 1e-12);
    EXPECT_NEAR(s.VerticalSpeed, 999.63090703125, 1e-9);
    EXPECT_EQ(s.OutsideAirTemperature, -5.0);
    EXPECT_EQ(s.SeaLevelPressure, 1009.5);
    EXPECT_EQ(s.AmbientPressure, 1900.5);
    EXPECT_EQ(s.Mach, 0.5);
    EXPECT_EQ(s.FuelWeight, 3000.0);
    EXPECT_EQ(s.GrossWeight, 12000.0);
    EXPECT_EQ(s.CabinAltitude, 8000.0);
    EXPECT_EQ(s.TimeToNextWaypoint, 600.0);
    EXPECT_EQ(s.TimeToDestination, 3600.0);
    EXPECT_EQ(s.ArrivalTime, 55800.0);
    EXPECT_NEAR(s.DistanceToNextWaypoint, 10.00000364, 1e-9);
    EXPECT_EQ(s.CrossTrackError, -150.5);
    EXPECT_NEAR(s.Nav1Frequency, 113.45, 1e-12);
    EXPECT_NEAR(s.Nav2Frequency, 108.10, 1e-12);
    // The DME words 123 and 5 read in tenths, giving 12.3 and 0.5.
    EXPECT_NEAR(s.Dme1Distance, 12.3, 1e-12);
    EXPECT_EQ(s.Dme2Distance, 0.5);
    EXPECT_EQ(s.FuelFlow[0], 420.0);
    EXPECT_EQ(s.FuelFlow[1], 410.5);
    EXPECT_EQ(s.FuelFlow[2], 0.0);
    EXPECT_NEAR(s.DistanceToDestination, 194.38444925, 1e-9);  // one hour at the ground speed
    EXPECT_NEAR(s.CourseToSteer, 90.0, 1e-12);
    EXPECT_EQ(s.AccumulatedDistance, 0.0);
    EXPECT_EQ(s.Year, 2024);
    // Day 60 of 2024, a leap year, is 29 February.
    EXPECT_EQ(s.Month, 2);
    EXPECT_EQ(s.Day, 29);
    // Local 14:30:15 plus the 420 minutes behind UTC gives 21:30:15 Zulu; the offset is kept as
    // 25200 seconds in the sample and as 420 minutes in the position.
    EXPECT_EQ(s.LocalTime, 14 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(s.ZuluTime, 21 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(s.TimeZoneOffset, 25200);
    EXPECT_EQ(s.DewPoint, 3.0);
    EXPECT_EQ(s.AngleOfAttack, 45.0);
    // The wind correction expected below has the size asin(20 × sin 135° / 150) = 5.40993 degrees,
    // 135 being the wind direction 255 less the course 120.
    EXPECT_NEAR(s.AutopilotAltitude, 9000.000003667672, 1e-6);
    // TAS 150 on course 120 (the magnetic heading), wind from 255 at 20.
    EXPECT_NEAR(s.WindCorrectionAngle, -5.40993289029163, 1e-9);
    // Both idents are compared over their full length, so their zero padding must come through as
    // well.
    EXPECT_EQ(std::string(s.NextWaypointIdent, 6), std::string("YKM\0\0\0", 6));
    EXPECT_EQ(std::string(s.DestinationIdent, 5), std::string("KBOI\0", 5));

    // The position holds latitude and longitude at 5,400,000 units a degree, headings and
    // variation in millionths of a degree, and altitude, airspeed and wind direction as ten times
    // the sample value in whole numbers: 3280.8399 ft becomes 32808.
    const TSimPositionRecord& p = main.Positions.front();
    EXPECT_EQ(p.Latitude, 256500000);     // 47.5 x 5,400,000
    EXPECT_EQ(p.Longitude, -660150000);   // -(122 x 5,400,000 + 15 x 90,000)
    EXPECT_EQ(p.MagneticHeading, 120000000);
    EXPECT_EQ(p.TrueHeading, 135000000);
    EXPECT_EQ(p.MagneticVariation, 15000000);
    EXPECT_EQ(p.Altitude, 32808);
    EXPECT_EQ(p.TrueAirspeed, 1500);
    EXPECT_EQ(p.WindDirection, 2550);
    EXPECT_EQ(p.WindSpeed, 20);
    EXPECT_EQ(p.LocalHour, 14);
    EXPECT_EQ(p.LocalMinute, 30);
    EXPECT_EQ(p.Second, 15);
    EXPECT_EQ(p.ZuluHour, 21);
    EXPECT_EQ(p.ZuluMinute, 30);
    EXPECT_EQ(p.TimeZoneOffset, 420);

    // The panel hears of the sample, then the repaint; the main window of
    // the position, then (the clock being past 10 s) the tick.
    ASSERT_GE(panel.Messages.size(), 2u);
    EXPECT_EQ(panel.Messages[0].Msg, unsigned(WM_KVX_SIM_DATA));
    EXPECT_EQ(panel.Messages[1].Msg, unsigned(WM_KVX_SIM_REPAINT));
    ASSERT_TRUE(WaitUntil([&] { return main.Messages.size() >= 2; }));
    EXPECT_EQ(main.Messages[0].Msg, unsigned(WM_KVX_SIM_DATA));
    EXPECT_EQ(main.Messages[1].Msg, unsigned(WM_KVX_SIM_TICK));
    // The tick's wParam carries the longitude and its lParam the latitude, both in the position's
    // units.
    EXPECT_EQ(static_cast<int32_t>(main.Messages[1].W), -660150000);
    EXPECT_EQ(static_cast<int32_t>(main.Messages[1].L), 256500000);
    // No centring message goes out here, where WM_KVX_SET_CENTER_ON_MAP was never posted.
    EXPECT_EQ(main.Count(WM_KVX_CENTER_AIRCRAFT), 0);
}

// ConvertIpcSample is driven directly from raw values, with no server or thread: each case sets a
// few fields over a zeroed TIpcRawValues and checks the sample and position.
TEST(IpcConvert, AnglesPositionsFrequenciesAndDates)
{
    struct Case {
        const char* name;
        std::function<void(TIpcRawValues&)> raw;
        std::function<void(const TSimSampleRecord&, const TSimPositionRecord&)> check;
    };
    // The BCD word 0x0000 gives 100.00, the leading 1 not being in the word, just as 0x1345 gave
    // 113.45 in the batch test.
    const Case cases[] = {
        {"a heading past 180 reads negative, its magnetic heading comes into range",
         [](TIpcRawValues& r) {
             // As int32, 0xC0000000 is -1/4 of the circle, so the true heading reads -90, and the
             // magnetic heading -90 - 15 = -105 is brought into range as 255.
             r.Heading = static_cast<int32_t>(0xC0000000u);  // 270
             r.MagVarRad = 15.0 * kPi / 180.0;
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord& p) {
             EXPECT_EQ(s.TrueHeading, -90.0);
             EXPECT_NEAR(s.MagneticHeading, 255.0, 1e-12);
             EXPECT_EQ(p.TrueHeading, -90000000);
         }},
        {"a direction of exactly 360 stays 360",
         [](TIpcRawValues& r) {
             r.Heading = 0;
             r.MagVarRad = -kPi / 2;   // -90
             // With true heading 0 and variation -90 the magnetic heading is 90, and the wind 270
             // + 90 = 360 is kept as 360, not turned into 0.
             r.WindDirection = 49152;  // 270 true, less -90: 360
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord& p) {
             EXPECT_NEAR(s.MagneticHeading, 90.0, 1e-12);
             EXPECT_NEAR(s.WindDirection, 360.0, 1e-9);
             EXPECT_EQ(p.WindDirection, 3600);
         }},
        {"wind direction wraps below zero",
         [](TIpcRawValues& r) {
             r.WindDirection = 0;
             // Wind from 0 true less 10 degrees of variation is -10, wrapped to 350.
             r.MagVarRad = 10.0 * kPi / 180.0;
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord& p) {
             EXPECT_NEAR(s.WindDirection, 350.0, 1e-12);
             EXPECT_EQ(p.WindDirection, 3500);
         }},
        {"BCD of the lowest NAV frequency",
         [](TIpcRawValues& r) { r.Nav1Bcd = 0x0000; },
         [](const TSimSampleRecord& s, const TSimPositionRecord&) { EXPECT_EQ(s.Nav1Frequency, 100.0); }},
        {"day 60 of a common year is the first of March",
         [](TIpcRawValues& r) {
             // Day 60 of a year with no 29 February falls on 1 March.
             r.Year = 2023;
             r.DayOfYear = 60;
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord&) {
             EXPECT_EQ(s.Month, 3);
             EXPECT_EQ(s.Day, 1);
         }},
        {"a day past the year's end gives month 0",
         [](TIpcRawValues& r) {
             r.Year = 2024;
             // Day 367 is past even a leap year's 366 days, and the month comes out 0.
             r.DayOfYear = 367;
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord&) { EXPECT_EQ(s.Month, 0); }},
        {"no wind triangle without air speed",
         [](TIpcRawValues& r) {
             // With no air speed the wind triangle is not worked and the correction angle stays 0,
             // even with 30 kt of wind.
             r.Tas128 = 0;
             r.WindSpeed = 30;
         },
         [](const TSimSampleRecord& s, const TSimPositionRecord&) { EXPECT_EQ(s.WindCorrectionAngle, 0.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Value-initialised, so every raw field a case leaves alone is zero.
        TIpcRawValues raw{};
        c.raw(raw);
        TSimSampleRecord s{};
        TSimPositionRecord p{};
        ConvertIpcSample(raw, 0, s, p);
        c.check(s, p);
    }
}

TEST(IpcConvert, DegreesBecomeGlobeUnitsByDegreesMinutesAndSeconds)
{
    struct Case {
        const char* name;
        double degrees;
        int32_t units;
    };
    // Globe units are 5,400,000 a degree, 90,000 a minute and 1,500 a second. 122.3 gives 122
    // degrees and 18 minutes, 658,800,000 + 1,620,000 = 660,420,000, once the seconds' rest rounds
    // away; half a second south is -750; 180 gives 972,000,000, which fits int32.
    const Case cases[] = {
        {"half a degree north", 47.5, 256500000},
        {"west, a quarter degree", -122.25, -660150000},
        {"zero", 0.0, 0},
        // 122.3 is not exact in binary: the seconds' rest rounds up to a whole second.
        {"a decimal that is not exact", 122.3, 660420000},
        {"half a second south", -0.5 / 3600.0, -750},
        {"the antimeridian", 180.0, 972000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DegreesToGlobeUnits(c.degrees), c.units);
    }
}

TEST_F(IpcLink, AutoFlyAndTheRadiosWriteTheirWords)
{
    server.Set<int32_t>(0x07C8, 1);  // the simulator's heading hold is on
    TIpcThread& link = Link();
    ASSERT_TRUE(link.Open());
    // Taken by the worker after its first sleep.
    link.PostMessage(WM_KVX_SET_AUTOFLY, 1);
    // lParam holds the frequency word in its high 16 bits and a second word below it: radio 1
    // writes 90 to 0x0C4E, radio 3 writes its low word to 0x0356, and radio 2 writes only its
    // frequency, so 0x9999 goes nowhere.
    link.PostMessage(WM_KVX_TUNE_RADIO, 1, static_cast<LPARAM>((0x1345u << 16) | 90));
    link.PostMessage(WM_KVX_TUNE_RADIO, 2, static_cast<LPARAM>((0x1170u << 16) | 0x9999));
    link.PostMessage(WM_KVX_TUNE_RADIO, 3, static_cast<LPARAM>((0x0362u << 16) | 0x0001));
    link.PostMessage(WM_KVX_TUNE_RADIO, 4, static_cast<LPARAM>(0x7777u << 16));
    link.Resume();
    // 16384 is 90 / 360 × 65536, the heading word for the fixture's course to steer of π/2; the
    // wait also needs 0x0356, the last radio write.
    ASSERT_TRUE(WaitUntil([&] { return WriteSeen(0x07CC, Word(16384)) && WrittenTo(0x0356); }));
    // Two more polls, so any further radio write would already be in the log before the order is
    // checked.
    WaitForTwoMorePolls();

    // Course to steer 90 degrees: 90 / 360 x 65536. The radios in the order
    // NAV2, NAV1 with its course, ADF with its extension; wParam 4 tunes nothing.
    std::vector<uint32_t> radioWrites;
    // Every write but the heading word is a radio write; the expected list puts 0x0352 first, not
    // the order the messages were posted in.
    for (const auto& w : server.Writes())
        if (w.Address != 0x07CC)
            radioWrites.push_back(w.Address);
    EXPECT_EQ(radioWrites, (std::vector<uint32_t>{0x0352, 0x0350, 0x0C4E, 0x034C, 0x0356}));
    EXPECT_EQ(server.Get<uint16_t>(0x0352), 0x1170);
    EXPECT_EQ(server.Get<uint16_t>(0x0350), 0x1345);
    EXPECT_EQ(server.Get<uint16_t>(0x0C4E), 90);
    EXPECT_EQ(server.Get<uint16_t>(0x034C), 0x0362);
    EXPECT_EQ(server.Get<uint16_t>(0x0356), 0x0001);

    // A course to steer of 360 degrees is heading word 0.
    server.Set<double>(0x610C, 2 * kPi);
    ASSERT_TRUE(WaitUntil([&] { return WriteSeen(0x07CC, Word(0)); }));
    // Auto-fly stays on while the course changes.
    EXPECT_TRUE(link.State().AutoFly);
}

TEST_F(IpcLink, TheAutomaticAltimeterFollowsTheAltitudeBands)
{
    struct Case {
        const char* name;
        double metres;
        int written;  // -1: nothing
    };
    // Each case starts a fresh link after setting the altitude; 5608.32 m is 18,400 ft and 5943.6
    // m is 19,500 ft. Below the band the sea-level pressure 1009.5 hPa goes out as 16152, at
    // 18,400 ft the standard 16212, and at 19,500 ft no altimeter write appears.
    const Case cases[] = {
        {"below 18,400 ft: the sea-level pressure", 1000.0, 16152},  // round(1009.5 x 16)
        {"exactly 18,400 ft: standard pressure", 5608.319991475353, 16212},
        {"exactly 19,500 ft: nothing", 5943.599990965728, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared so a write from the previous case's link cannot count for this one.
        server.ClearWrites();
        server.Set<double>(0x6020, c.metres);
        TIpcThread& link = Link();
        link.SetAutoAltimeter(true);  // a direct call: the first poll's 5-second step sees it
        ASSERT_TRUE(link.Open());
        link.Resume();
        WaitForTwoMorePolls();
        if (c.written < 0)
            EXPECT_FALSE(WrittenTo(0x0330));
        else
            EXPECT_TRUE(WriteSeen(0x0330, Word(c.written)));
        // The link is stopped here, before the next case's Link call replaces it.
        link.Terminate();
        link.WaitFor();
    }
}

TEST_F(IpcLink, APausedClockHoldsTheTimedStepsUntilItMovesOn)
{
    TIpcThread& link = Link();
    ASSERT_TRUE(link.Open());
    link.Resume();
    WaitForTwoMorePolls();  // the first poll ran every step at clock 5000
    // The automatic altimeter is switched on only now, after the first poll has already run its
    // timed steps at clock 5000.
    link.SetAutoAltimeter(true);
    WaitForTwoMorePolls();
    EXPECT_FALSE(WrittenTo(0x0330)) << "the clock stands still: no 5-second step";
    // Moving the clock 5.5 s past the first poll's clock passes the 5-second step, and the
    // sea-level pressure goes out as 16152.
    server.Set<double>(0x04A8, 5005.5);
    ASSERT_TRUE(WaitUntil([&] { return WriteSeen(0x0330, Word(16152)); }));
}

TEST_F(IpcLink, TheFlightPathAngleHoldCommandsAVerticalSpeed)
{
    struct Case {
        const char* name;
        double metres;       // altitude; the autopilot is at 9000 ft
        int32_t angleMicro;  // degrees x 1,000,000 as the panel sends it
        double heldAngle;
        int written;
    };
    // The written word is the vertical speed in feet a minute: sin(angle) × 150 kt × 101.26859143,
    // rounded. At 1000 m the aircraft is below the 9000 ft autopilot altitude and climbs, writing
    // at least 400 even for 0 or a descent angle; at 3000 m it descends, and 0 gives 0. Angles
    // past ±6.5 degrees are held at ±6.5.
    const Case cases[] = {
        // round(sin 3 x 150 kt x 101.26859143)
        {"climb at 3 degrees", 1000.0, 3000000, 3.0, 795},
        {"climb at 0 degrees still climbs", 1000.0, 0, 0.0, 400},
        {"climb ignores a descent angle", 1000.0, -3000000, -3.0, 400},
        {"descent at -3 degrees", 3000.0, -3000000, -3.0, -795},
        {"descent at 0 degrees", 3000.0, 0, 0.0, 0},
        {"an angle above the limit is held at 6.5", 1000.0, 7200000, 6.5, 1720},  // round(sin 6.5 x 15190.29)
        {"an angle below the limit is held at -6.5", 3000.0, -10000000, -6.5, -1720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearWrites();
        // The clock is set back to 5000 in every case, so the later move to 5002.5 is a fresh
        // 2-second step.
        server.Set<double>(0x04A8, 5000.0);
        server.Set<double>(0x6020, c.metres);
        TIpcThread& link = Link();
        ASSERT_TRUE(link.Open());
        // The thread takes its messages in order: once the hold shows as
        // enabled, the angle posted before it has been taken too.
        link.PostMessage(WM_KVX_SET_FPA_ANGLE, 0, static_cast<LPARAM>(c.angleMicro));
        link.PostMessage(WM_KVX_SET_FPA_ENABLED, 1);
        link.Resume();
        ASSERT_TRUE(WaitUntil([&] { return link.State().FpaEnabled; }));
        EXPECT_EQ(link.State().FpaAngle, c.heldAngle);
        EXPECT_FALSE(WrittenTo(0x07F2)) << "the first 2-second step ran before the messages";
        // 2.5 s past the first poll's clock is beyond the 2-second step, so the next poll writes
        // the vertical speed.
        server.Set<double>(0x04A8, 5002.5);
        ASSERT_TRUE(WaitUntil([&] { return WrittenTo(0x07F2); }));
        // Read back as int16, so descents come out negative.
        EXPECT_EQ(server.Get<int16_t>(0x07F2), c.written);
        link.Terminate();
        link.WaitFor();
    }
}

TEST_F(IpcLink, StopsCleanlyInTheMiddleOfATurn)
{
    TMovingAircraft aircraft;
    aircraft.TurnRate = 3.0;
    // The served aircraft moves 0.5 s for each poll, turning at the rate set above.
    server.AttachAircraft(aircraft, 0.5);
    TIpcThread& link = Link();
    ASSERT_TRUE(link.Open());
    // With centring switched on, the main window is expected to get WM_KVX_CENTER_AIRCRAFT.
    link.PostMessage(WM_KVX_SET_CENTER_ON_MAP, 1);
    link.Resume();
    ASSERT_TRUE(WaitUntil([&] { return panel.Samples.size() >= 30; }));
    link.Terminate();
    link.WaitFor();
    // EnteredLoop shows the worker reached its polling loop before the stop.
    EXPECT_TRUE(link.EnteredLoop());

    // Turning right at 3 degrees a second, 0.5 s a poll: each heading 1.5 more.
    for (size_t i = 1; i < 10; ++i)
        EXPECT_NEAR(std::remainder(panel.Samples[i].TrueHeading - panel.Samples[i - 1].TrueHeading, 360.0), 1.5, 1e-6);
    // The heading steps go through std::remainder, so a step across 0 or 180 still reads 1.5;
    // unlike the single batch sample, the accumulated distance grows while the aircraft moves.
    EXPECT_GT(panel.Samples.back().AccumulatedDistance, 0.0);
    EXPECT_GT(main.Count(WM_KVX_CENTER_AIRCRAFT), 0);
}

TEST_F(IpcLink, AFailedPollPostsNothingAndALostSimulatorLeavesTheLinkIdle)
{
    // A server of the test's own, so its answers can be switched and it can be destroyed while the
    // fixture server stays up.
    auto gone = std::make_unique<TFsuipcScriptServer>();
    ASSERT_TRUE(gone->Start());
    ServeFixture(*gone);
    TIpcThread& link = Link(gone->Port());
    ASSERT_TRUE(link.Open());
    link.Resume();
    ASSERT_TRUE(WaitUntil([&] { return !panel.Samples.empty(); }));

    // Answers the link cannot use: the polls read and post nothing, and go on trying.
    gone->SetMode(TFsuipcScriptServer::TMode::WrongData);
    // Unusable answers turn Connected off, yet the thread goes on polling.
    ASSERT_TRUE(WaitUntil([&] { return !link.State().Connected; }));
    const int reads = gone->Reads();
    // The counts are taken after three more reads and compared after three more: no sample or
    // repaint may arrive between. processEvents first delivers anything posted before the count.
    ASSERT_TRUE(WaitUntil([&] { return gone->Reads() >= reads + 3; }));
    QCoreApplication::processEvents();
    const size_t posted = panel.Samples.size();
    const size_t repaints = panel.Count(WM_KVX_SIM_REPAINT);
    ASSERT_TRUE(WaitUntil([&] { return gone->Reads() >= reads + 6; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.Samples.size(), posted);
    EXPECT_EQ(size_t(panel.Count(WM_KVX_SIM_REPAINT)), repaints);

    gone->SetMode(TFsuipcScriptServer::TMode::Normal);
    // Normal answers bring samples back without a new Open.
    ASSERT_TRUE(WaitUntil([&] { return panel.Samples.size() > posted + 2; }));

    // The simulator goes away: the link stays on and idle (at most the poll
    // under way still delivers), and stops cleanly.
    gone.reset();
    // Once the server is gone, at most one more sample, from the poll under way, may arrive within
    // 300 ms, and the thread is still running.
    QCoreApplication::processEvents();
    const size_t last = panel.Samples.size();
    EXPECT_FALSE(WaitUntil([&] { return panel.Samples.size() > last + 1; }, 300));
    EXPECT_TRUE(link.Running());
    link.Terminate();
    link.WaitFor();
}

TEST_F(IpcLink, ARefusedConnectionLeavesCode2AndItsText)
{
    // The link is pointed at ClosedPort(); Open fails there with result code 2, whose text is
    // checked below.
    TIpcThread& link = Link(ClosedPort());
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.ResultCode(), 2u);
    EXPECT_EQ(FsuipcConnectErrorText(link.ResultCode()),
              "Cannot connect to Flight Simulator error #2\r(Cannot link to FSUIPC or WideClient)");
}

TEST(SimLinkSettings, AreKeptWithTheLinkAndFallBackToTheDefaults)
{
    const TSimLinkSettings defaults = LoadSimLinkSettings();
    EXPECT_EQ(defaults.FsuipcHost, "localhost");
    EXPECT_EQ(defaults.FsuipcPort, 2048);
    EXPECT_EQ(defaults.SimConnectHost, "");
    // The host is saved with spaces around it and loads trimmed.
    SaveSimLinkSettings({" 192.168.1.20 ", 12048, "simpc", 5000});
    const TSimLinkSettings saved = LoadSimLinkSettings();
    EXPECT_EQ(saved.FsuipcHost, "192.168.1.20");
    EXPECT_EQ(saved.FsuipcPort, 12048);
    EXPECT_EQ(saved.SimConnectHost, "simpc");
    EXPECT_EQ(saved.SimConnectPort, 5000);
    {
        // The out-of-range port is written straight into the store, not through
        // SaveSimLinkSettings; the store object lives only in this block.
        TDataStore store;
        store.WriteInteger(kSimLinkSection, "FsuipcPort", 70000);
    }
    EXPECT_EQ(LoadSimLinkSettings().FsuipcPort, 2048) << "a port out of range keeps the default";
    // Saving the defaults puts the store back for the tests that follow.
    SaveSimLinkSettings(TSimLinkSettings{});
}

TEST(IpcLinkStop, EndsAtOnceWhateverTheServerDoes)
{
    // The server trickles the answer (Whole, sent once Ready) a byte every 30 ms.
    const auto trickle = [](TRawPeer::TConn& c, const std::vector<uint8_t>& Whole, std::atomic<bool>& Ready) {
        // Ready is set before the first byte, so the test stops the link while the answer is still
        // arriving; the server's incoming data is drained between bytes.
        Ready = true;
        for (uint8_t b : Whole) {
            c.Drain(1 << 16);
            // A failed Send ends the script; otherwise it pauses 30 ms before the next byte.
            if (!c.Send(&b, 1))
                return;
            c.Pause(30);
        }
        // After the last byte the connection is held open, still drained, until the peer reports
        // it done.
        while (!c.Done())
            c.Drain(1 << 16), c.Pause(10);
    };
    std::atomic<bool> ready{false};
    struct Case {
        const char* name;
        bool running;  // stopped while it runs, or while it opens
        TRawPeer::TScript script;
    };
    const Case cases[] = {
        {"the handshake's answer a byte at a time", false,
         [&](TRawPeer::TConn& c) {
             std::string request;
             while (request.find("\r\n\r\n") == std::string::npos && !c.Done()) {
                 const auto piece = c.Read(1, 50);
                 request.append(piece.begin(), piece.end());
             }
             // The answer ends without the blank line that closes HTTP headers, so the handshake
             // never completes; left alone, Open would wait for its 4000 ms timeout.
             const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n";
             trickle(c, std::vector<uint8_t>(answer.begin(), answer.end()), ready);
         }},
        {"the answer to the read a byte at a time", true,
         [&](TRawPeer::TConn& c) {
             if (!WsAccept(c, "fsuipc", 5000))
                 return;
             WsReadUntil(c, "offsets.read");
             // A text frame of 200 spaces at 30 ms a byte takes about six seconds to arrive, far
             // past the 2-second limit for the stop.
             trickle(c, WsFrame(kWsText, std::string(200, ' ')), ready);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ready = false;
        TRawPeer peer;
        ASSERT_TRUE(peer.Start(c.script));
        TIpcThread link(true);
        link.SetServer("127.0.0.1", peer.Port());
        // With a 4-second timeout and the 2-second limit checked below, only the stop itself can
        // end the open or the read in time.
        link.SetTimeout(4000);
        link.SetInterval(50);
        // Opened off the test's thread, as a window opens it off its own.
        std::atomic<bool> opened{false}, done{false};
        // Open runs on its own thread because in the first case it does not return before the
        // stop; in the second it must succeed before Resume.
        std::thread opener([&] {
            opened = link.Open();
            done = true;
        });
        if (c.running) {
            ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
            ASSERT_TRUE(opened.load());
            link.Resume();
        }
        ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));
        QElapsedTimer t;
        t.start();
        // Terminate is called on the test's thread while Open or the poll is still waiting on the
        // server.
        link.Terminate();
        link.WaitFor();
        // The opener is given up to 20 s, but the elapsed check below demands the whole stop
        // within 2 s.
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 20000));
        EXPECT_LT(t.elapsed(), 2000) << "the stop waited for the server";
        opener.join();
        // In both cases the link reports the stop as its error.
        EXPECT_EQ(link.LinkError(), "The FSUIPC link was stopped");
    }
}
