// The SimConnect link thread against the scripted SimConnect server: the
// binding from the settings, the open call with its definitions,
// subscriptions and the in-flight data request, the dispatch step's answers,
// the in-flight data posted to the windows as the FSUIPC link posts it,
// refusals and broken frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "scserver.h"
#include "simlinktest.h"
#include "plan/kvxmsgs.h"
#include "simlink/ipcthread.h"
#include "simlink/linksettings.h"
#include "simlink/scthread.h"
#include "simlink/simconnectwire.h"

namespace {

// The link settings naming (or not naming) a SimConnect server, for the
// length of one test.
class TSimConnectHost {
public:
    TSimConnectHost(const std::string& Host, uint16_t Port)
    {
        TSimLinkSettings s;
        s.SimConnectHost = Host;
        s.SimConnectPort = Port;
        SaveSimLinkSettings(s);
    }
    ~TSimConnectHost() { SaveSimLinkSettings(TSimLinkSettings{}); }
};

std::vector<uint8_t> PositionData(double Lat, double Lon, const char* Next, const char* Dest)
{
    TScFrameWriter w(kScRecvNull, true);
    w.F64(Lat).F64(Lon).Text(Next, 8).Text(Dest, 8);
    const auto f = w.Finish();
    return {f.begin() + kScServerHeaderSize, f.end()};
}

std::vector<uint8_t> IdentData(const char* Next, const char* Dest)
{
    std::vector<uint8_t> d(16, 0);
    std::memcpy(d.data(), Next, std::min<size_t>(std::strlen(Next), 8));
    std::memcpy(d.data() + 8, Dest, std::min<size_t>(std::strlen(Dest), 8));
    return d;
}

// Rows of the in-flight data definition the tests fill (0-based), and the
// rows that travel as 32-bit integers.
enum : size_t {
    rTime = 0, rLat = 1, rLon = 2, rAlt = 3, rVs = 4, rTas = 5, rIas = 6, rTrueHdg = 8, rMagHdg = 9,
    rGround = 11, rGs = 12, rWindSpeed = 13, rWindDir = 14, rTemperature = 22, rAmbient = 24, rWpDistance = 38,
    rTarget = 51, rCts = 52, rYear = 53, rMonth = 57, rDay = 58, rLocal = 59, rZulu = 60,
};
bool IntegerRow(size_t Row)
{
    return Row >= 53 && Row <= 62;
}

// The bytes of the definition as a simulator sends them.
std::vector<uint8_t> SampleData(const TScSampleValues& V)
{
    TScFrameWriter w(kScRecvNull, true);
    for (size_t i = 0; i < V.size(); ++i) {
        if (IntegerRow(i))
            w.U32(static_cast<uint32_t>(static_cast<int32_t>(V[i])));
        else
            w.F64(V[i]);
    }
    const auto f = w.Finish();
    return {f.begin() + kScServerHeaderSize, f.end()};
}

constexpr double kRad = 3.14159265358979323846 / 180.0;

// An aircraft at 47.45 N 122.31 W, 5,000 ft, 150 kt true, heading 90 true
// and 75 magnetic, wind from 270 true at 12 kt, 14:30:00 local and 21:30:00 UTC.
TScSampleValues Aircraft(double Clock)
{
    TScSampleValues v{};
    v[rTime] = Clock;
    v[rLat] = 47.45;
    v[rLon] = -122.31;
    v[rAlt] = 5000;
    v[rVs] = 10;  // feet per second
    v[rTas] = 150;
    v[rIas] = 140;
    v[rTrueHdg] = 90 * kRad;
    v[rMagHdg] = 75 * kRad;
    v[rGround] = 400 * 0.3048;
    v[rGs] = 160;
    v[rWindSpeed] = 12;
    v[rWindDir] = 270;
    v[rTemperature] = 518.67;  // 15 C in degrees Rankine
    v[rAmbient] = 29.92;       // inches of mercury
    v[rWpDistance] = 1852;
    v[rTarget] = 18520;
    v[rCts] = 3 * 3.14159265358979323846 / 2;
    v[rYear] = 2024;
    v[rMonth] = 6;
    v[rDay] = 20;
    v[rLocal] = 14 * 3600 + 30 * 60;
    v[rZulu] = 21 * 3600 + 30 * 60;
    return v;
}

class SimConnectLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    void TearDown() override
    {
        if (thread) {
            thread->Terminate();
            thread->WaitFor();
            if (thread->EnteredLoop())
                thread->Close();
            thread.reset();
        }
    }
    // As the link command sets it up.
    TSimConnectThread& Link()
    {
        thread = std::make_unique<TSimConnectThread>(true);
        thread->SetPriority(tpLower);
        thread->SetWindows(main.Handle(), panel.Handle());
        thread->SetInterval(5);
        return *thread;
    }
    bool Requested(const TSimConnectScriptServer::TRequest& R)
    {
        for (const auto& r : server.Requests())
            if (std::memcmp(&r, &R, sizeof R) == 0)
                return true;
        return false;
    }

    TSimConnectScriptServer server;
    TRecordingWindow panel{TRecordingWindow::TRole::Panel};
    TRecordingWindow main{TRecordingWindow::TRole::Main};
    std::unique_ptr<TSimConnectThread> thread;
};

} // namespace

TEST_F(SimConnectLink, WithoutAHostTheBindingIsMissingAndNothingOpens)
{
    TSimConnectHost none("", 0);
    TSimConnectThread& link = Link();
    EXPECT_FALSE(link.IsLoaded());
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SimConnectLink, OpenNamesTheClientDefinesTheDataAndSubscribes)
{
    TSimConnectHost host("127.0.0.1", server.Port());
    TSimConnectThread& link = Link();
    ASSERT_TRUE(link.IsLoaded());
    ASSERT_TRUE(link.Open());

    char pid[32];
    std::snprintf(pid, sizeof pid, "KvxIpc_%X", static_cast<unsigned>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    const auto opens = server.Opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Name, pid);
    EXPECT_EQ(opens[0].Protocol, 4u);
    EXPECT_EQ(opens[0].Major, 10u);
    EXPECT_EQ(opens[0].Minor, 0u);
    EXPECT_EQ(opens[0].BuildMajor, 61259u);
    EXPECT_EQ(opens[0].BuildMinor, 0u);
    EXPECT_EQ(opens[0].Alias, "XSF");

    const auto defs = server.Definitions();
    ASSERT_EQ(defs.size(), 68u);  // 64 in definition 1, 4 in definition 64
    struct Expected {
        size_t index;
        uint32_t define;
        const char* name;
        const char* units;
        uint32_t type;
    };
    const Expected rows[] = {
        {0, 1, "ABSOLUTE TIME", "seconds", kScDataFloat64},
        {8, 1, "PLANE HEADING DEGREES TRUE", "radians", kScDataFloat64},
        {53, 1, "LOCAL YEAR", "Number", kScDataInt32},
        {62, 1, "TIME OF DAY", "Enum", kScDataInt32},
        {63, 1, "GPS TARGET DISTANCE", "Meters", kScDataFloat64},
        {64, 64, "Plane Latitude", "degrees", kScDataFloat64},
        {66, 64, "GPS WP NEXT ID", "String", kScDataString8},
        {67, 64, "GPS APPROACH AIRPORT ID", "String", kScDataString8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(defs[r.index].Define, r.define);
        EXPECT_EQ(defs[r.index].Name, r.name);
        EXPECT_EQ(defs[r.index].Units, r.units);
        EXPECT_EQ(defs[r.index].Type, r.type);
        EXPECT_EQ(defs[r.index].Epsilon, 0.0f);
        EXPECT_EQ(defs[r.index].DatumId, kScUnused);
    }
    const auto subs = server.Subscriptions();
    EXPECT_EQ(subs[0].Event, 2u);
    EXPECT_EQ(subs[0].Name, "1sec");
    EXPECT_EQ(subs[1].Event, 4u);
    EXPECT_EQ(subs[1].Name, "4sec");
    // The in-flight data: request 8 of definition 1, every second.
    EXPECT_TRUE(Requested({8, 1, 0, kScPeriodSecond, 0, 0, 0, 0}));
    EXPECT_EQ(server.BadFrames(), 0);
}

TEST_F(SimConnectLink, EventsAskForDataAndTheDataForTheWeather)
{
    TSimConnectHost host("127.0.0.1", server.Port());
    TSimConnectThread& link = Link();
    ASSERT_TRUE(link.Open());
    link.Resume();

    // "1sec": request 24 of definition 128 (which nobody defines), every second, interval 2.
    server.SendEvent(2);
    ASSERT_TRUE(WaitUntil([&] { return Requested({24, 128, 0, kScPeriodSecond, 0, 0, 2, 0}); }));
    // "4sec": request 16 of definition 64, every second, interval 50.
    server.SendEvent(4);
    ASSERT_TRUE(WaitUntil([&] { return Requested({16, 64, 0, kScPeriodSecond, 0, 0, 50, 0}); }));

    // The position asks for the observation at the nearest station.
    server.SendObjectData(16, 64, PositionData(47.5, -122.25, "SEA", "BOI"));
    ASSERT_TRUE(WaitUntil([&] { return server.WeatherRequests().size() == 1; }));
    const auto w = server.WeatherRequests()[0];
    EXPECT_EQ(w.Request, 16u);
    EXPECT_EQ(w.Latitude, 47.5f);
    EXPECT_EQ(w.Longitude, -122.25f);

    // The two characters after the first "/" of the observation.
    server.SendWeather(16, "KSEA 121853Z 27012KT 10SM 05/03 A2992");
    ASSERT_TRUE(WaitUntil([&] { return link.LastWeatherValue() == 3; }));

    // Ignored: event 6, an exception, an observation for another request,
    // one without "/". The idents behind them show they were all taken.
    server.SendEvent(6);
    server.SendException(kScExceptionUnrecognizedId);
    server.SendWeather(99, "KSEA 121853Z 27012KT 10SM 05/77 A2992");
    server.SendWeather(16, "NIL");
    server.SendObjectData(24, 128, IdentData("YKM", "KBOI"));
    ASSERT_TRUE(WaitUntil([&] { return link.NextWaypointIdent() == "YKM"; }));
    EXPECT_EQ(link.DestinationIdent(), "KBOI");
    EXPECT_EQ(link.LastWeatherValue(), 3);
    EXPECT_EQ(server.Requests().size(), 3u);  // the in-flight data's and the two above

    // Characters that are no number read as 0.
    server.SendWeather(16, "KSEA RMK /AB");
    ASSERT_TRUE(WaitUntil([&] { return link.LastWeatherValue() == 0; }));
    // Only the in-flight data reaches the windows, and none came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.Messages.empty());
    EXPECT_TRUE(main.Messages.empty());
}

TEST(SimConnectSample, Conversions)
{
    TSimSampleRecord s{};
    TSimPositionRecord p{};
    ConvertScSample(Aircraft(1000), 250, s, p);
    struct Case {
        const char* name;
        double got, want;
    };
    const Case cases[] = {
        {"feet per second to per minute", s.VerticalSpeed, 600},
        {"true heading", s.TrueHeading, 90},
        {"magnetic heading", s.MagneticHeading, 75},
        {"variation east from the two headings", s.MagneticVariation, 15},
        {"wind from true to magnetic", s.WindDirection, 255},
        {"ground elevation in feet", s.GroundElevation, 400},
        {"Rankine to Celsius", s.OutsideAirTemperature, 15},
        {"inches of mercury to pounds a square foot", s.AmbientPressure, 2116.13},
        {"metres to nautical miles", s.DistanceToNextWaypoint, 0.999980},
        {"destination", s.DistanceToDestination, 9.99980},
        {"course to steer", s.CourseToSteer, 270},
        {"accumulated distance", s.AccumulatedDistance, 250},
        {"zone: UTC seven hours on", s.TimeZoneOffset, 25200},
        {"position latitude", p.Latitude, 47 * 5400000 + 27 * 90000},
        {"position longitude", p.Longitude, -(122 * 5400000 + 18 * 90000 + 36 * 1500)},
        {"position magnetic heading", p.MagneticHeading, 75000000},
        {"position variation", p.MagneticVariation, 15000000},
        {"position altitude", p.Altitude, 50000},
        {"position wind", p.WindDirection, 2550},
        {"local hour", p.LocalHour, 14},
        {"local minute", p.LocalMinute, 30},
        {"zulu hour", p.ZuluHour, 21},
        {"zone in minutes", p.TimeZoneOffset, 420},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 0.01) << c.name;
    EXPECT_EQ(s.Year, 2024);
    EXPECT_EQ(s.Month, 6);
    EXPECT_EQ(s.Day, 20);

    // Zones across midnight, and a variation west.
    struct Zone {
        const char* name;
        int local, zulu, offset;
    };
    for (const Zone& z : {Zone{"UTC on the next day", 22 * 3600, 5 * 3600, 25200},
                          Zone{"UTC on the day before", 2 * 3600, 16 * 3600, -36000},
                          Zone{"UTC itself", 3600, 3600, 0}}) {
        TScSampleValues v = Aircraft(0);
        v[rLocal] = z.local;
        v[rZulu] = z.zulu;
        ConvertScSample(v, 0, s, p);
        EXPECT_EQ(s.TimeZoneOffset, z.offset) << z.name;
    }
    TScSampleValues west = Aircraft(0);
    west[rTrueHdg] = 5 * kRad;
    west[rMagHdg] = 355 * kRad;
    ConvertScSample(west, 0, s, p);
    EXPECT_NEAR(s.MagneticVariation, 10, 1e-9);

    // Bytes: every value where the definition puts it; short data is none.
    const std::vector<uint8_t> bytes = SampleData(Aircraft(1000));
    ASSERT_EQ(bytes.size(), 53u * 8 + 10 * 4 + 8);
    TScSampleValues read{};
    ASSERT_TRUE(ReadScSampleValues(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, Aircraft(1000));
    EXPECT_FALSE(ReadScSampleValues(bytes.data(), bytes.size() - 1, read));
}

TEST_F(SimConnectLink, InFlightDataReachesTheWindowsAsOverFsuipc)
{
    TSimConnectHost host("127.0.0.1", server.Port());
    TSimConnectThread& link = Link();
    ASSERT_TRUE(link.Open());
    link.Resume();
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));

    // Short data is dropped; a whole sample goes to both windows with the
    // panel's repaint, and the first one brings the tick.
    std::vector<uint8_t> shortData = SampleData(Aircraft(1000));
    shortData.pop_back();
    server.SendObjectData(8, 1, shortData);
    server.SendObjectData(8, 1, SampleData(Aircraft(1000)));
    ASSERT_TRUE(WaitUntil([&] { return main.Count(WM_KVX_SIM_TICK) == 1; }));
    ASSERT_EQ(panel.Samples.size(), 1u);
    ASSERT_EQ(main.Positions.size(), 1u);
    EXPECT_EQ(panel.Count(WM_KVX_SIM_REPAINT), 1);
    EXPECT_EQ(panel.Samples[0].Altitude, 5000);
    EXPECT_EQ(main.Positions[0].MagneticHeading, 75000000);
    EXPECT_EQ(panel.Messages[0].Msg, static_cast<UINT>(WM_KVX_SIM_DATA));
    const auto tick = main.Messages.back();
    EXPECT_EQ(static_cast<int32_t>(tick.W), main.Positions[0].Longitude);
    EXPECT_EQ(static_cast<int32_t>(tick.L), main.Positions[0].Latitude);

    // Keep centred: posted in the five-second step while the switch is on.
    link.PostMessage(WM_KVX_SET_CENTER_ON_MAP, 1);
    ASSERT_TRUE(WaitUntil([&] { return link.CenterOnMap(); }));
    struct Step {
        double clock;
        int ticks, centred;
    };
    const Step steps[] = {
        {1004, 1, 0},   // within five seconds of the first sample
        {1006, 1, 1},   // past them: centred
        {1008, 1, 1},
        {1012, 2, 2},   // past ten seconds: the next tick, and centred again
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.clock);
        const size_t before = main.Positions.size();
        server.SendObjectData(8, 1, SampleData(Aircraft(st.clock)));
        // A message too many shows at the next step at the latest.
        EXPECT_TRUE(WaitUntil([&] {
            return main.Positions.size() == before + 1 && main.Count(WM_KVX_SIM_TICK) == st.ticks &&
                   main.Count(WM_KVX_CENTER_AIRCRAFT) == st.centred;
        })) << main.Count(WM_KVX_SIM_TICK) << " ticks, " << main.Count(WM_KVX_CENTER_AIRCRAFT) << " centred";
    }
}

TEST_F(SimConnectLink, PlaysAlongWithTheScriptedSimulatorsSeconds)
{
    server.AttachAircraft(TMovingAircraft{});
    TSimConnectHost host("127.0.0.1", server.Port());
    TSimConnectThread& link = Link();
    ASSERT_TRUE(link.Open());
    link.Resume();
    ASSERT_TRUE(WaitUntil([&] { return server.Subscriptions().size() == 2; }));
    // A simulated second whenever the link has answered the last one's
    // "1sec" (each brings one request), so nothing piles up; the observation
    // of the aircraft's weather ("... 05/03 ...") follows the first "4sec".
    size_t ticks = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (server.Requests().size() >= ticks) {
                ++ticks;
                server.Tick();
            }
            return link.LastWeatherValue() == 3;
        },
        15000))
        << ticks << " seconds, " << server.WeatherRequests().size() << " weather requests";
    // Definition 128 was never defined: its requests bring exceptions, not idents.
    EXPECT_EQ(link.NextWaypointIdent(), "");
    // Every second's in-flight data reached the windows.
    ASSERT_TRUE(WaitUntil([&] { return !panel.Samples.empty() && !main.Positions.empty(); }));
    EXPECT_NEAR(panel.Samples.back().Altitude, 5000, 1e-6);
    EXPECT_EQ(panel.Samples.back().Year, 2024);
}

TEST_F(SimConnectLink, AnOpenThatFailsTriesFiveTimes)
{
    struct Case {
        const char* name;
        bool refuse;       // nothing listens
        int opensSeen;     // open calls the server saw
    };
    const Case cases[] = {
        {"nothing listens", true, 0},
        {"the server wants another protocol version", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimConnectScriptServer picky;
        ASSERT_TRUE(picky.Start());
        picky.SetAcceptedProtocol(5);
        TSimConnectHost host("127.0.0.1", c.refuse ? ClosedPort() : picky.Port());
        TSimConnectThread& link = Link();
        ASSERT_TRUE(link.IsLoaded());
        EXPECT_FALSE(link.Open());
        EXPECT_EQ(static_cast<int>(picky.Opens().size()), c.opensSeen);
        thread.reset();
    }
}

TEST_F(SimConnectLink, ABrokenFrameEndsTheLinkQuietly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
    };
    const Case cases[] = {
        {"a frame shorter than its header", {8, 0, 0, 0, 4, 0, 0, 0}},
        {"a frame larger than the protocol allows", {0x70, 0x11, 0x01, 0, 4, 0, 0, 0, 4, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimConnectScriptServer s;
        ASSERT_TRUE(s.Start());
        TSimConnectHost host("127.0.0.1", s.Port());
        TSimConnectThread& link = Link();
        ASSERT_TRUE(link.Open());
        link.Resume();
        ASSERT_TRUE(WaitUntil([&] { return s.OpenClients() == 1; }));
        s.SendRaw(c.frame);
        // The dispatch step drops the connection; the thread goes on idling.
        ASSERT_TRUE(WaitUntil([&] { return s.OpenClients() == 0; }));
        EXPECT_TRUE(link.Running());
        link.Terminate();
        link.WaitFor();
        link.Close();
        thread.reset();
    }
}
