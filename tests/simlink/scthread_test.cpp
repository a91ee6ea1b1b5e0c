// The SimConnect link thread against the scripted SimConnect server: the
// binding from the settings, the open call with its definitions and
// subscriptions, the dispatch step's answers, refusals and broken frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "scserver.h"
#include "simlinktest.h"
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
    ASSERT_TRUE(WaitUntil([&] { return server.Subscriptions().size() == 2; }));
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
    EXPECT_TRUE(server.Requests().empty()) << "definition 1 is never requested";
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
    EXPECT_EQ(server.Requests().size(), 2u);

    // Characters that are no number read as 0.
    server.SendWeather(16, "KSEA RMK /AB");
    ASSERT_TRUE(WaitUntil([&] { return link.LastWeatherValue() == 0; }));
    // Nothing reaches the windows over this link.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.Messages.empty());
    EXPECT_TRUE(main.Messages.empty());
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
