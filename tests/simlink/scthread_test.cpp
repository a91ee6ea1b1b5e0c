// The SimConnect link thread against the scripted SimConnect server: the
// binding from the settings, the open call with its definitions,
// subscriptions and the in-flight data request, the dispatch step's answers,
// the in-flight data posted to the windows as the FSUIPC link posts it,
// refusals and broken frames.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "rawpeer.h"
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

// ---- The wire, byte for byte, and servers that do not play fair -------------

namespace {

// Frames written out by hand from the protocol's public description, not
// by the link's own frame writer: little-endian 32-bit numbers, texts
// zero-padded to their field's length.
class THand {
public:
    THand() = default;
    explicit THand(std::initializer_list<int> Head)
    {
        for (int v : Head)
            bytes_.push_back(static_cast<uint8_t>(v));
    }
    THand& U32(uint32_t V)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(V >> (8 * i)));
        return *this;
    }
    THand& Raw(std::initializer_list<int> Values)
    {
        for (int v : Values)
            bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    THand& Text(const std::string& T, size_t Field)
    {
        for (size_t i = 0; i < Field; ++i)
            bytes_.push_back(i < T.size() ? static_cast<uint8_t>(T[i]) : 0);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A client's call: size, protocol 4, 0xF0000000 | call, packet number.
THand Call(uint32_t Size, int CallId, uint32_t Packet)
{
    THand h;
    return h.U32(Size).U32(4).Raw({CallId, 0, 0, 0xF0}).U32(Packet);
}

// The open call as the public description lays it out.
std::vector<uint8_t> HandOpen(const std::string& Name)
{
    return Call(296, 0x01, 0)
        .Text(Name, 256)
        .U32(0)
        .Raw({0, 'X', 'S', 'F'})
        .U32(10)
        .U32(0)
        .U32(61259)
        .U32(0)
        .Bytes();
}

std::vector<uint8_t> HandDefinition(uint32_t Packet, uint32_t Define, const char* Name, const char* Units, uint32_t Type)
{
    return Call(544, 0x0C, Packet).U32(Define).Text(Name, 256).Text(Units, 256).U32(Type).U32(0).U32(0xFFFFFFFF).Bytes();
}

std::vector<uint8_t> HandSubscription(uint32_t Packet, uint32_t Event, const char* Name)
{
    return Call(276, 0x17, Packet).U32(Event).Text(Name, 256).Bytes();
}

// Answers of a server as recorded: 12-byte header (size, version 4, kind).
std::vector<uint8_t> RecordedOpenAnswer()
{
    THand h({0x34, 0x01, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0});
    h.Text("Scripted simulator", 256);
    for (uint32_t v : {10u, 0u, 61259u, 0u, 10u, 0u, 61259u, 0u, 0u, 0u})
        h.U32(v);
    return h.Bytes();
}

// System event 2 ("1sec"), group unknown, no data.
const std::vector<uint8_t> kRecordedEvent1Sec = {24, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0};

// The client's frames in a byte stream, cut by their size field.
std::vector<std::vector<uint8_t>> Frames(const std::vector<uint8_t>& Stream)
{
    std::vector<std::vector<uint8_t>> out;
    for (size_t at = 0; Stream.size() - at >= 4;) {
        const uint32_t size = Stream[at] | Stream[at + 1] << 8 | Stream[at + 2] << 16 | uint32_t(Stream[at + 3]) << 24;
        if (size < 4 || Stream.size() - at < size)
            break;
        out.emplace_back(Stream.begin() + static_cast<std::ptrdiff_t>(at),
                         Stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return out;
}

// Sends what the test pushes and keeps what the client sends.
void Relay(TRawPeer::TConn& C)
{
    while (!C.Done()) {
        for (const auto& piece : C.TakePushed())
            C.Send(piece);
        C.Read(65536, 10);
    }
}

// The timeout of each SimConnect wait, for one test.
class TSimConnectTimeout {
public:
    explicit TSimConnectTimeout(int Ms) { SetSimConnectTimeout(Ms); }
    ~TSimConnectTimeout() { SetSimConnectTimeout(1000); }
};

} // namespace

TEST(SimConnectWireGolden, TheLinkSpeaksTheProtocolByteForByte)
{
    TRawPeer peer;
    ASSERT_TRUE(peer.Start(Relay));
    peer.Push(RecordedOpenAnswer());
    TSimConnectHost host("127.0.0.1", peer.Port());
    TSimConnectThread link(true);
    link.SetInterval(5);
    ASSERT_TRUE(link.Open());

    // The open call, 68 definitions, two subscriptions and the request for the
    // in-flight data (request 8 of definition 1, user's aircraft, every
    // second), numbered 0 to 71.
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 72; }));
    auto frames = Frames(peer.Received());
    EXPECT_EQ(frames[0], HandOpen(TSimConnectThread::ClientName()));
    EXPECT_EQ(frames[1], HandDefinition(1, 1, "ABSOLUTE TIME", "seconds", 4));
    EXPECT_EQ(frames[54], HandDefinition(54, 1, "LOCAL YEAR", "Number", 1));
    EXPECT_EQ(frames[65], HandDefinition(65, 64, "Plane Latitude", "degrees", 4));
    EXPECT_EQ(frames[67], HandDefinition(67, 64, "GPS WP NEXT ID", "String", 5));
    EXPECT_EQ(frames[69], HandSubscription(69, 2, "1sec"));
    EXPECT_EQ(frames[70], HandSubscription(70, 4, "4sec"));
    EXPECT_EQ(frames[71], Call(48, 0x0E, 71).U32(8).U32(1).U32(0).U32(4).U32(0).U32(0).U32(0).U32(0).Bytes());

    link.Resume();
    // "1sec" asks for request 24 of definition 128: user's aircraft, every second, interval 2.
    peer.Push(kRecordedEvent1Sec);
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 73; }));
    EXPECT_EQ(Frames(peer.Received())[72], Call(48, 0x0E, 72).U32(24).U32(128).U32(0).U32(4).U32(0).U32(0).U32(2).U32(0).Bytes());

    // The position of request 16 (47.5, -122.25 as doubles, then two 8-byte
    // idents) asks for the weather there, as two floats.
    THand position({72, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0});
    position.U32(16).U32(0).U32(64).U32(0).U32(1).U32(1).U32(4);
    position.Raw({0, 0, 0, 0, 0, 0xC0, 0x47, 0x40}).Raw({0, 0, 0, 0, 0, 0x90, 0x5E, 0xC0}).Text("SEA", 8).Text("BOI", 8);
    peer.Push(position.Bytes());
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 74; }));
    EXPECT_EQ(Frames(peer.Received())[73], Call(28, 0x1B, 73).U32(16).Raw({0, 0, 0x3E, 0x42, 0, 0x80, 0xF4, 0xC2}).Bytes());

    // The observation for request 16: the two characters after the first "/".
    const std::string metar = "KSEA 121853Z 27012KT 10SM 05/03 A2992";
    peer.Push(THand({54, 0, 0, 0, 4, 0, 0, 0, 10, 0, 0, 0}).U32(16).Text(metar, metar.size() + 1).Bytes());
    ASSERT_TRUE(WaitUntil([&] { return link.LastWeatherValue() == 3; }));

    // An exception (unrecognized id, for packet 71) and a quit are taken
    // and dropped: nothing goes out for them.
    peer.Push({24, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 71, 0, 0, 0, 0, 0, 0, 0});
    peer.Push({12, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0});

    // The idents of request 24: two texts of 8 characters.
    THand idents({56, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0});
    idents.U32(24).U32(0).U32(128).U32(0).U32(1).U32(1).U32(2).Text("YKM", 8).Text("KBOI", 8);
    peer.Push(idents.Bytes());
    ASSERT_TRUE(WaitUntil([&] { return link.DestinationIdent() == "KBOI"; }));
    EXPECT_EQ(link.NextWaypointIdent(), "YKM");
    EXPECT_EQ(Frames(peer.Received()).size(), 74u);
    EXPECT_EQ(link.LinkError(), "");
    link.Terminate();
    link.WaitFor();
    link.Close();
}

TEST(SimConnectFlood, AServerThatSendsMoreThanTheLinkHoldsEndsTheLink)
{
    // Once the link has opened (its open call answered, its 68 definitions
    // and 2 subscriptions in) the server streams valid messages (event 6,
    // which asks nothing of the link) as fast as the network takes them.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 2048; ++i) {
        const std::vector<uint8_t> event6 = {24, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0, 0, 0, 0, 0};
        burst.insert(burst.end(), event6.begin(), event6.end());
    }
    TRawPeer peer;
    ASSERT_TRUE(peer.Start([&](TRawPeer::TConn& c) {
        std::vector<uint8_t> open(296), definitions(68 * 544 + 2 * 276);
        if (!c.ReadExactly(open.data(), open.size(), 5000) || !c.Send(RecordedOpenAnswer()) ||
            !c.ReadExactly(definitions.data(), definitions.size(), 5000))
            return;
        while (!c.Done()) {
            c.Drain(1 << 20);
            c.Send(burst);
        }
    }));
    TSimConnectHost host("127.0.0.1", peer.Port());
    TSimConnectThread link(true);
    link.SetInterval(50);
    ASSERT_TRUE(link.Open());
    link.Resume();
    const size_t growth = PeakHeapGrowth([&] { return link.LinkError().empty(); }, 4000);
    EXPECT_NE(link.LinkError().find("more than 262144 bytes"), std::string::npos) << link.LinkError();
    EXPECT_LT(growth, size_t{8} << 20);
    EXPECT_TRUE(link.Running()) << "the thread goes on idling";
    link.Terminate();
    link.WaitFor();
    link.Close();
}

TEST(SimConnectStop, EndsAnOpenUnderWayAtOnceWhateverTheServerDoes)
{
    struct Case {
        const char* name;
        TRawPeer::TScript script;
    };
    const Case cases[] = {
        {"a server that never answers the open call",
         [](TRawPeer::TConn& c) {
             while (!c.Done())
                 c.Drain(1 << 16), c.Pause(10);
         }},
        {"a server that answers a byte at a time",
         [](TRawPeer::TConn& c) {
             for (uint8_t b : RecordedOpenAnswer()) {
                 c.Drain(1 << 16);
                 if (!c.Send(&b, 1))
                     return;
                 c.Pause(30);
             }
         }},
    };
    TSimConnectTimeout timeout(4000);  // each try of five
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRawPeer peer;
        ASSERT_TRUE(peer.Start(c.script));
        TSimConnectHost host("127.0.0.1", peer.Port());
        TSimConnectThread link(true);
        // Opened off the test's thread, as a window opens it off its own.
        std::atomic<bool> opened{true}, done{false};
        std::thread opener([&] {
            opened = link.Open();
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return peer.Serving(); }));
        QElapsedTimer t;
        t.start();
        link.Terminate();
        const bool ended = WaitUntil([&] { return done.load(); }, 20000);
        const qint64 took = t.elapsed();
        opener.join();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(opened.load());
        EXPECT_LT(took, 2000) << "the open waited for the server";
        EXPECT_EQ(peer.Clients(), 1) << "no further tries after the stop";
        link.WaitFor();
        link.Close();
    }
}

// A host name whose lookup never answers costs each try of the open no more
// than the open's time limit and holds one lookup however often it is
// tried; a stop from another thread ends the open at once.
TEST(SimConnectStop, AHostNameNeverLookedUpCostsTheOpenItsLimitOnly)
{
    TSimConnectTimeout timeout(100);  // each try of five
    // Each row names a host of its own: the lookup a row lets go of may
    // still be finishing when the next row starts, and an open of the same
    // host would wait for that one instead of starting its own.
    struct Case {
        const char* name;
        const char* host;
        bool stop;
        const char* error;
    };
    const Case cases[] = {
        {"left to its limit", "sim.invalid", false,
         "Cannot find the SimConnect server sim.invalid: the name lookup did not answer in time"},
        {"stopped while it waits", "stopped.invalid", true, "The SimConnect open call was abandoned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimConnectHost host(c.host, 5111);
        std::optional<THangingLookup> lookup(std::in_place);
        TSimConnectThread link(true);
        bool opened = true;
        EXPECT_TRUE(OpenPastHangingLookup(
            lookup, [&] { opened = link.Open(); }, c.stop ? [&] { link.Terminate(); } : std::function<void()>()))
            << "the open waited for the lookup";
        ASSERT_TRUE(lookup);
        EXPECT_FALSE(opened);
        EXPECT_EQ(SimConnectLastError(), c.error);
        EXPECT_EQ(lookup->Calls(), 1);
    }
}
