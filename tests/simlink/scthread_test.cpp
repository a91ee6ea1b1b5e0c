// The SimConnect link thread against the scripted SimConnect server: the
// binding from the settings, the open call with its definitions and
// subscriptions, the dispatch step's answers, refusals and broken frames.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "rawpeer.h"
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

    // The open call, 68 definitions and two subscriptions, numbered 0 to 70.
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 71; }));
    auto frames = Frames(peer.Received());
    EXPECT_EQ(frames[0], HandOpen(TSimConnectThread::ClientName()));
    EXPECT_EQ(frames[1], HandDefinition(1, 1, "ABSOLUTE TIME", "seconds", 4));
    EXPECT_EQ(frames[54], HandDefinition(54, 1, "LOCAL YEAR", "Number", 1));
    EXPECT_EQ(frames[65], HandDefinition(65, 64, "Plane Latitude", "degrees", 4));
    EXPECT_EQ(frames[67], HandDefinition(67, 64, "GPS WP NEXT ID", "String", 5));
    EXPECT_EQ(frames[69], HandSubscription(69, 2, "1sec"));
    EXPECT_EQ(frames[70], HandSubscription(70, 4, "4sec"));

    link.Resume();
    // "1sec" asks for request 24 of definition 128: user's aircraft, every second, interval 2.
    peer.Push(kRecordedEvent1Sec);
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 72; }));
    EXPECT_EQ(Frames(peer.Received())[71], Call(48, 0x0E, 71).U32(24).U32(128).U32(0).U32(4).U32(0).U32(0).U32(2).U32(0).Bytes());

    // The position of request 16 (47.5, -122.25 as doubles, then two 8-byte
    // idents) asks for the weather there, as two floats.
    THand position({72, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0});
    position.U32(16).U32(0).U32(64).U32(0).U32(1).U32(1).U32(4);
    position.Raw({0, 0, 0, 0, 0, 0xC0, 0x47, 0x40}).Raw({0, 0, 0, 0, 0, 0x90, 0x5E, 0xC0}).Text("SEA", 8).Text("BOI", 8);
    peer.Push(position.Bytes());
    ASSERT_TRUE(WaitUntil([&] { return Frames(peer.Received()).size() == 73; }));
    EXPECT_EQ(Frames(peer.Received())[72], Call(28, 0x1B, 72).U32(16).Raw({0, 0, 0x3E, 0x42, 0, 0x80, 0xF4, 0xC2}).Bytes());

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
    EXPECT_EQ(Frames(peer.Received()).size(), 73u);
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
