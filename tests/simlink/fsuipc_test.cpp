// The FSUIPC client against the scripted WebSocket server: values travel
// bit for bit, groups are declared once, and every failure leaves its code.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <cstring>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fsuipcserver.h"
#include "rawpeer.h"
#include "servethread.h"
#include "simlinktest.h"
#include "simlink/fsuipc.h"

namespace {

// A TCP server that is no WebSocket server: it answers every request with
// Reply, or says nothing at all when Reply is empty.
class TRawServer {
public:
    explicit TRawServer(QByteArray Reply)
    {
        serve_.Run([&] {
            server_ = new QTcpServer(serve_.Context());
            QObject::connect(server_, &QTcpServer::newConnection, serve_.Context(), [this, Reply] {
                while (QTcpSocket* s = server_->nextPendingConnection()) {
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s, Reply] {
                        s->readAll();
                        if (!Reply.isEmpty())
                            s->write(Reply);
                    });
                }
            });
            server_->listen(QHostAddress::LocalHost, 0);
            port_ = server_->serverPort();
        });
    }
    ~TRawServer()
    {
        serve_.Run([this] { delete server_; });
    }
    uint16_t Port() const { return port_; }

private:
    TServeThread serve_;
    QTcpServer* server_ = nullptr;
    uint16_t port_ = 0;
};

class FsuipcClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        client.SetServer("127.0.0.1", server.Port());
    }
    int Count(const char* Command)
    {
        int n = 0;
        for (const auto& text : server.Commands())
            n += text.contains(Command);
        return n;
    }

    TFsuipcScriptServer server;
    TFsuipcClient client;
};

} // namespace

TEST_F(FsuipcClient, ReadsArriveBitForBitAndTheGroupIsDeclaredOnce)
{
    server.Set<uint16_t>(0x0330, 16212);
    server.Set<double>(0x6010, 47.123456789012345);
    // A 64-bit integer (no JSON number holds it exactly) travels in two halves.
    server.Set<uint64_t>(0x0560, 0x123456789ABCDEF0ull);
    server.Poke(0x6137, "KBOI", 5);
    ASSERT_TRUE(client.Open());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        uint16_t altimeter = 0;
        double latitude = 0;
        uint64_t position = 0;
        char ident[5] = {'x', 'x', 'x', 'x', 'x'};
        ASSERT_TRUE(client.Read(0x0330, 2, &altimeter));
        ASSERT_TRUE(client.Read(0x6010, 8, &latitude, TFsuipcType::Float));
        ASSERT_TRUE(client.Read(0x0560, 8, &position));
        ASSERT_TRUE(client.Read(0x6137, 5, ident, TFsuipcType::String));
        ASSERT_TRUE(client.Process()) << client.Result();
        EXPECT_EQ(altimeter, 16212);
        EXPECT_EQ(latitude, 47.123456789012345);
        EXPECT_EQ(position, 0x123456789ABCDEF0ull);
        EXPECT_EQ(std::string(ident, 5), std::string("KBOI\0", 5));
    }
    EXPECT_EQ(Count("offsets.declare"), 1);
    EXPECT_EQ(server.Reads(), 2);
}

TEST_F(FsuipcClient, WritesArriveBitForBit)
{
    ASSERT_TRUE(client.Open());
    // What moving the aircraft writes: two 64-bit positions, a text and a word.
    const int64_t position[2] = {-15989620406863644LL, -6264206841697201903LL};
    char text[128] = "KVX moved aircraft at N47 30.00 W122 15.00";
    const int16_t minusOne = -1;
    ASSERT_TRUE(client.Write(0x0560, 16, position));
    ASSERT_TRUE(client.Write(0x3380, 128, text, TFsuipcType::String));
    ASSERT_TRUE(client.Write(0x32FA, 2, &minusOne));
    ASSERT_TRUE(client.Process()) << client.Result();
    EXPECT_EQ(server.Get<int64_t>(0x0560), position[0]);
    EXPECT_EQ(server.Get<int64_t>(0x0568), position[1]);
    EXPECT_EQ(server.Get<uint16_t>(0x32FA), 0xFFFF);
    const auto stored = server.Peek(0x3380, 128);
    EXPECT_EQ(std::memcmp(stored.data(), text, 128), 0);
}

TEST_F(FsuipcClient, WritesShareOneGroupThatGrowsOnlyForANewOffset)
{
    ASSERT_TRUE(client.Open());
    const uint16_t heading = 0x4000, altimeter = 16212, course = 90;
    struct Step {
        const char* name;
        std::vector<std::pair<uint32_t, const uint16_t*>> writes;
        int declaresAfter;
    };
    const Step steps[] = {
        {"the first write declares the group", {{0x07CC, &heading}}, 1},
        {"the same offset again", {{0x07CC, &heading}}, 1},
        {"a new offset grows the group", {{0x0330, &altimeter}}, 2},
        {"any mix of known offsets", {{0x0330, &altimeter}, {0x07CC, &heading}}, 2},
        {"another new one", {{0x0C4E, &course}, {0x07CC, &heading}}, 3},
        {"all of them", {{0x0C4E, &course}, {0x0330, &altimeter}, {0x07CC, &heading}}, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (const auto& [offset, value] : step.writes) {
            server.Set<uint16_t>(offset, 0);
            ASSERT_TRUE(client.Write(offset, 2, value));
        }
        ASSERT_TRUE(client.Process()) << client.Result();
        for (const auto& [offset, value] : step.writes)
            EXPECT_EQ(server.Get<uint16_t>(offset), *value);
        EXPECT_EQ(Count("offsets.declare"), step.declaresAfter);
    }
    // Only the offsets named in a write change: the others keep their values.
    server.Set<uint16_t>(0x0330, 1234);
    ASSERT_TRUE(client.Write(0x07CC, 2, &heading));
    ASSERT_TRUE(client.Process()) << client.Result();
    EXPECT_EQ(server.Get<uint16_t>(0x0330), 1234);
}

TEST_F(FsuipcClient, ALateAnswerIsNotTakenForTheNextExchange)
{
    ASSERT_TRUE(client.Open());
    client.SetTimeout(300);
    server.Set<uint16_t>(0x0330, 1000);
    server.SetMode(TFsuipcScriptServer::TMode::Hold);
    uint16_t value = 0;
    client.Read(0x0330, 2, &value);
    EXPECT_FALSE(client.Process());
    EXPECT_EQ(client.Result(), FSUIPC_ERR_TIMEOUT);
    EXPECT_EQ(value, 0) << "a failed exchange leaves the destination alone";

    // The old answer (1000) comes in after all; the next exchange must take its own.
    server.SetMode(TFsuipcScriptServer::TMode::Normal);
    server.ReleaseHeld();
    server.Set<uint16_t>(0x0330, 2000);
    client.SetTimeout(2000);
    client.Read(0x0330, 2, &value);
    ASSERT_TRUE(client.Process()) << client.Result();
    EXPECT_EQ(value, 2000);
}

TEST_F(FsuipcClient, EveryFailureLeavesItsCode)
{
    struct Case {
        const char* name;
        std::function<void(TFsuipcScriptServer&, TFsuipcClient&)> run;
        uint32_t code;
    };
    uint16_t word = 0;
    const auto readOnce = [&](TFsuipcScriptServer& s, TFsuipcClient& c, TFsuipcScriptServer::TMode mode) {
        ASSERT_TRUE(c.Open());
        // Short for the answer that never comes; the others must not run out of time.
        c.SetTimeout(mode == TFsuipcScriptServer::TMode::Silent ? 300 : 5000);
        s.SetMode(mode);
        word = 0x5A5A;
        c.Read(0x0330, 2, &word);
        EXPECT_FALSE(c.Process());
        EXPECT_EQ(word, 0x5A5A);
    };
    const Case cases[] = {
        {"open twice",
         [](auto&, TFsuipcClient& c) {
             ASSERT_TRUE(c.Open());
             EXPECT_FALSE(c.Open());
         },
         FSUIPC_ERR_OPEN},
        {"process before open",
         [&](auto&, TFsuipcClient& c) {
             c.Read(0x0330, 2, &word);
             EXPECT_FALSE(c.Process());
         },
         FSUIPC_ERR_NOTOPEN},
        {"nothing queued",
         [](auto&, TFsuipcClient& c) {
             ASSERT_TRUE(c.Open());
             EXPECT_FALSE(c.Process());
         },
         FSUIPC_ERR_NODATA},
        {"more than one exchange holds",
         [&](auto&, TFsuipcClient& c) {
             int queued = 0;
             while (c.Read(0x0330, 2, &word) && queued < 100000)
                 ++queued;
             EXPECT_GT(queued, 100);
         },
         FSUIPC_ERR_SIZE},
        {"no answer in time", [&](auto& s, auto& c) { readOnce(s, c, TFsuipcScriptServer::TMode::Silent); },
         FSUIPC_ERR_TIMEOUT},
        {"answer is no JSON", [&](auto& s, auto& c) { readOnce(s, c, TFsuipcScriptServer::TMode::Malformed); },
         FSUIPC_ERR_DATA},
        {"text where a number belongs", [&](auto& s, auto& c) { readOnce(s, c, TFsuipcScriptServer::TMode::WrongData); },
         FSUIPC_ERR_DATA},
        {"answer too large",
         [&](auto& s, auto& c) {
             readOnce(s, c, TFsuipcScriptServer::TMode::Oversized);
             EXPECT_FALSE(c.IsOpen());
         },
         FSUIPC_ERR_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFsuipcScriptServer s;
        ASSERT_TRUE(s.Start());
        TFsuipcClient client;
        client.SetServer("127.0.0.1", s.Port());
        c.run(s, client);
        EXPECT_EQ(client.Result(), c.code);
    }
}

TEST(FsuipcOpen, AServerThatIsNotTheInterfaceIsTold)
{
    TFsuipcScriptServer noSubprotocol;
    ASSERT_TRUE(noSubprotocol.Start(0, {}));
    TRawServer notFound("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TRawServer silent("");
    struct Case {
        const char* name;
        uint16_t port;
        uint32_t code;
    };
    const Case cases[] = {
        {"nothing listens", ClosedPort(), FSUIPC_ERR_NOFS},
        {"handshake without the fsuipc subprotocol", noSubprotocol.Port(), FSUIPC_ERR_VERSION},
        {"handshake refused", notFound.Port(), FSUIPC_ERR_VERSION},
        {"handshake never answered", silent.Port(), FSUIPC_ERR_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFsuipcClient client;
        client.SetServer("127.0.0.1", c.port);
        client.SetTimeout(500);
        EXPECT_FALSE(client.Open());
        EXPECT_EQ(client.Result(), c.code);
        EXPECT_FALSE(client.IsOpen());
    }
}

TEST(FsuipcOpen, CodesReadAsTheirTexts)
{
    EXPECT_STREQ(FsuipcResultText(0), "Successful operation");
    EXPECT_STREQ(FsuipcResultText(2), "Cannot link to FSUIPC or WideClient");
    EXPECT_STREQ(FsuipcResultText(15), "Read or Write request cannot be added, memory for Process is full");
    EXPECT_STREQ(FsuipcResultText(16), "Unknown error");
    EXPECT_EQ(FsuipcConnectErrorText(2), "Cannot connect to Flight Simulator error #2\r(Cannot link to FSUIPC or WideClient)");
}

// A host name is looked up by the client and the socket goes to the
// addresses found, in their order, until one is reached; a name that is not
// found is code 2, as a server that is not there.
TEST(FsuipcOpen, AHostNameConnectsToTheAddressesItsLookupFound)
{
    TFsuipcScriptServer v4;
    ASSERT_TRUE(v4.Start());
    TFsuipcScriptServer v6;
    const bool haveV6 = v6.Start(0, {QStringLiteral("fsuipc")}, QHostAddress::LocalHostIPv6);
    struct Case {
        const char* name;
        bool mapped;  // through the names below, else the system's lookup
        std::string host;
        uint16_t port;
        uint32_t code;
    };
    const Case cases[] = {
        {"localhost, looked up by the system", false, "localhost", v4.Port(), FSUIPC_ERR_OK},
        {"a name at an IPv6 address", true, "sim6.test", v6.Port(), FSUIPC_ERR_OK},
        {"a name whose first address refuses", true, "sim.test", v4.Port(), FSUIPC_ERR_OK},
        {"a name not found", true, "nosuch.test", v4.Port(), FSUIPC_ERR_NOFS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.host == "sim6.test" && !haveV6) {
            ADD_FAILURE() << "no IPv6 loopback here to serve on";
            continue;
        }
        std::optional<TMappedLookup> names;
        if (c.mapped)
            names.emplace(TMappedLookup::TNames{{"sim6.test", {"::1"}}, {"sim.test", {"::1", "127.0.0.1"}}});
        TFsuipcClient client;
        client.SetServer(c.host, c.port);
        EXPECT_EQ(client.Open(), c.code == FSUIPC_ERR_OK);
        EXPECT_EQ(client.Result(), c.code);
        if (c.code != FSUIPC_ERR_OK)
            continue;
        uint16_t word = 0;
        ASSERT_TRUE(client.Read(0x0330, 2, &word));
        EXPECT_TRUE(client.Process()) << client.Result();
    }
}

// A host name whose lookup never answers costs the open no more than its
// time limit and holds one lookup however often the link is tried; Abort
// from another thread ends the open at once.
TEST(FsuipcStop, AHostNameNeverLookedUpCostsTheOpenItsLimitOnly)
{
    // Each row names a host of its own: the lookup a row lets go of may
    // still be finishing when the next row starts, and an open of the same
    // host would wait for that one instead of starting its own.
    struct Case {
        const char* name;
        const char* host;
        bool stop;
    };
    const Case cases[] = {
        {"left to its limit, twice", "fsuipc.invalid", false},
        {"stopped while it waits", "stopped.invalid", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<THangingLookup> lookup(std::in_place);
        TFsuipcClient client;
        client.SetServer(c.host, 2048);
        client.SetTimeout(c.stop ? 60000 : 100);
        int opens = 0;
        const auto open = [&] {
            for (int i = 0; i < (c.stop ? 1 : 2); ++i)
                opens += client.Open();
        };
        EXPECT_TRUE(OpenPastHangingLookup(lookup, open, c.stop ? [&] { client.Abort(); } : std::function<void()>()))
            << "the open waited for the lookup";
        ASSERT_TRUE(lookup);
        EXPECT_EQ(opens, 0);
        EXPECT_EQ(client.Result(), FSUIPC_ERR_NOFS);
        EXPECT_EQ(lookup->Calls(), 1);
    }
}

// ---- The wire as text, and servers that do not play fair --------------------

namespace {

// The WebSocket server's side of one client: the handshake request and the
// client's frames as they came (first byte, unmasked payload); each frame
// is answered with the next of Answers.
struct TWsCapture {
    std::mutex Mutex;
    std::string Request;
    std::vector<std::pair<uint8_t, std::string>> Frames;

    TRawPeer::TScript Script(std::vector<std::string> Answers)
    {
        return [this, Answers](TRawPeer::TConn& c) {
            std::string request;
            if (!WsAccept(c, "fsuipc", 5000, &request))
                return;
            {
                std::lock_guard l(Mutex);
                Request = request;
            }
            size_t next = 0;
            while (!c.Done()) {
                uint8_t head = 0;
                std::vector<uint8_t> payload;
                if (!WsReadFrame(c, head, payload, 50))
                    continue;
                {
                    std::lock_guard l(Mutex);
                    Frames.emplace_back(head, std::string(payload.begin(), payload.end()));
                }
                if (next < Answers.size())
                    c.Send(WsFrame(kWsText, Answers[next++]));
            }
        };
    }
    size_t Count()
    {
        std::lock_guard l(Mutex);
        return Frames.size();
    }
};

QJsonDocument Json(const std::string& Text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(Text));
}

} // namespace

TEST(FsuipcWireGolden, OneExchangeIsTheseCommandsAndTakesTheseAnswers)
{
    // Answers as an FSUIPC WebSocket server gives them, one a command.
    const std::vector<std::string> answers = {
        R"({"command":"offsets.declare","name":"kvxW1","success":true})",
        R"({"command":"offsets.write","name":"kvxW1","success":true})",
        R"({"command":"offsets.declare","name":"kvxR2","success":true})",
        R"({"command":"offsets.read","name":"kvxR2","success":true,"data":{"o0":16212,"o1":-19200,)"
        R"("o2":47.123456789012345,"o3":2596069104,"o4":305419896,"o5":"KBOI"}})",
    };
    TWsCapture capture;
    TRawPeer peer;
    ASSERT_TRUE(peer.Start(capture.Script(answers)));
    TFsuipcClient client;
    client.SetServer("127.0.0.1", peer.Port());
    ASSERT_TRUE(client.Open());

    const uint16_t heading = 0x4000;
    uint16_t altimeter = 0;
    int32_t tas = 0;
    double latitude = 0;
    uint64_t position = 0;
    char ident[5] = {'x', 'x', 'x', 'x', 'x'};
    ASSERT_TRUE(client.Write(0x07CC, 2, &heading));
    ASSERT_TRUE(client.Read(0x0330, 2, &altimeter));
    ASSERT_TRUE(client.Read(0x02B8, 4, &tas, TFsuipcType::Int));
    ASSERT_TRUE(client.Read(0x6010, 8, &latitude, TFsuipcType::Float));
    ASSERT_TRUE(client.Read(0x0560, 8, &position));
    ASSERT_TRUE(client.Read(0x6137, 5, ident, TFsuipcType::String));
    ASSERT_TRUE(client.Process()) << client.Result();

    // What went out: the handshake for the fsuipc subprotocol at /fsuipc/,
    // then four text frames, each whole.
    std::lock_guard l(capture.Mutex);
    EXPECT_EQ(capture.Request.rfind("GET /fsuipc/ HTTP/1.1\r\n", 0), 0u) << capture.Request;
    EXPECT_NE(capture.Request.find("Sec-WebSocket-Protocol: fsuipc\r\n"), std::string::npos) << capture.Request;
    EXPECT_NE(capture.Request.find("Sec-WebSocket-Version: 13\r\n"), std::string::npos) << capture.Request;
    const char* const expected[] = {
        R"({"command":"offsets.declare","name":"kvxW1","offsets":[{"name":"o0","address":1996,"type":"uint","size":2}]})",
        R"({"command":"offsets.write","name":"kvxW1","offsets":[{"name":"o0","value":16384}]})",
        R"({"command":"offsets.declare","name":"kvxR2","offsets":[)"
        R"({"name":"o0","address":816,"type":"uint","size":2},{"name":"o1","address":696,"type":"int","size":4},)"
        R"({"name":"o2","address":24592,"type":"float","size":8},{"name":"o3","address":1376,"type":"uint","size":4},)"
        R"({"name":"o4","address":1380,"type":"uint","size":4},{"name":"o5","address":24887,"type":"string","size":5}]})",
        R"({"command":"offsets.read","name":"kvxR2"})",
    };
    ASSERT_EQ(capture.Frames.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(capture.Frames[i].first, 0x81) << "a whole text frame";
        EXPECT_FALSE(Json(expected[i]).isNull());
        EXPECT_EQ(Json(capture.Frames[i].second), Json(expected[i])) << capture.Frames[i].second;
    }
    // What came back landed bit for bit; the 64-bit value from its two halves.
    EXPECT_EQ(altimeter, 16212);
    EXPECT_EQ(tas, -19200);
    EXPECT_EQ(latitude, 47.123456789012345);
    EXPECT_EQ(position, 0x123456789ABCDEF0ull);
    EXPECT_EQ(std::string(ident, 5), std::string("KBOI\0", 5));
}

TEST(FsuipcWireGolden, ARecordedRefusalFailsTheExchange)
{
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        uint32_t code;
    };
    const Case cases[] = {
        {"the read refused",
         {R"({"command":"offsets.declare","name":"kvxR1","success":true})",
          R"({"command":"offsets.read","name":"kvxR1","success":false,"errorCode":2,"errorMessage":"Offset group not declared"})"},
         FSUIPC_ERR_DATA},
        {"the declaration refused",
         {R"({"command":"offsets.declare","name":"kvxR1","success":false,"errorCode":3,"errorMessage":"Bad offset declaration"})",
          R"({"command":"offsets.read","name":"kvxR1","success":false,"errorCode":2,"errorMessage":"Offset group not declared"})"},
         FSUIPC_ERR_DATA},
        {"a value of the wrong kind",
         {R"({"command":"offsets.declare","name":"kvxR1","success":true})",
          R"({"command":"offsets.read","name":"kvxR1","success":true,"data":{"o0":"x"}})"},
         FSUIPC_ERR_DATA},
        {"read as asked",
         {R"({"command":"offsets.declare","name":"kvxR1","success":true})",
          R"({"command":"offsets.read","name":"kvxR1","success":true,"data":{"o0":1013}})"},
         FSUIPC_ERR_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWsCapture capture;
        TRawPeer peer;
        ASSERT_TRUE(peer.Start(capture.Script(c.answers)));
        TFsuipcClient client;
        client.SetServer("127.0.0.1", peer.Port());
        ASSERT_TRUE(client.Open());
        uint16_t word = 7;
        ASSERT_TRUE(client.Read(0x0330, 2, &word));
        EXPECT_EQ(client.Process(), c.code == FSUIPC_ERR_OK);
        EXPECT_EQ(client.Result(), c.code);
        EXPECT_EQ(word, c.code == FSUIPC_ERR_OK ? 1013 : 7) << "a failed exchange leaves the destination alone";
    }
}

TEST(FsuipcFlood, AFloodingServerLosesTheLinkAndTheMemoryStaysBounded)
{
    std::vector<uint8_t> garbage, pings;
    for (int i = 0; i < 256; ++i) {
        const auto f = WsFrame(kWsText, "not an answer {");
        garbage.insert(garbage.end(), f.begin(), f.end());
    }
    for (int i = 0; i < 16384; ++i) {
        const auto f = WsFrame(kWsPing, "");
        pings.insert(pings.end(), f.begin(), f.end());
    }
    // Sends Burst as fast as the network takes it; reads what the client
    // sends, or leaves it unread.
    const auto flood = [](const std::vector<uint8_t>& Burst, bool Reads) {
        return [&Burst, Reads](TRawPeer::TConn& c) {
            if (!WsAccept(c, "fsuipc", 5000))
                return;
            while (!c.Done()) {
                if (Reads)
                    while (c.Drain(1 << 22) > 0) {
                    }
                c.Send(Burst);
            }
        };
    };
    struct Case {
        const char* name;
        TRawPeer::TScript script;
        const char* why;  // nullptr: the link may live on
    };
    const Case cases[] = {
        {"messages that are no answers", flood(garbage, true), "more than 64 messages or 4194304 bytes"},
        {"pings, their answers left unread", flood(pings, false), "does not take what the link sends"},
        {"pings, their answers read", flood(pings, true), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRawPeer peer;
        ASSERT_TRUE(peer.Start(c.script));
        TFsuipcClient client;
        client.SetServer("127.0.0.1", peer.Port());
        ASSERT_TRUE(client.Open());
        const size_t growth = PeakHeapGrowth([&] { return client.IsOpen(); }, 3000);
        if (c.why) {
            EXPECT_FALSE(client.IsOpen());
            EXPECT_NE(client.LastError().find(c.why), std::string::npos) << client.LastError();
            uint16_t word = 0;
            client.Read(0x0330, 2, &word);
            EXPECT_FALSE(client.Process());
            EXPECT_EQ(client.Result(), FSUIPC_ERR_NOTOPEN);
        }
        EXPECT_LT(growth, size_t{16} << 20);
        QElapsedTimer t;
        t.start();
        client.Close();
        EXPECT_LT(t.elapsed(), 1000) << "closing waited for the flood";
    }
}

// A close the link's own socket makes over what the server sent says what
// the server sent, with code 13 for data the link cannot take; a close the
// server makes says the server closed (code 12). The rows run side by side:
// the unfinished message takes the WebSocket layer 5 s to give up on.
TEST(FsuipcClose, TheReasonTellsWhatTheServerDid)
{
    // Accepts, waits for the client's read, and answers it with Answer.
    const auto answerWith = [](std::vector<uint8_t> Answer, bool HangUp = false) -> TRawPeer::TScript {
        return [Answer, HangUp](TRawPeer::TConn& c) {
            if (!WsAccept(c, "fsuipc", 5000))
                return;
            WsReadUntil(c, "offsets.read");
            if (HangUp)
                return;
            c.Send(Answer);
            while (!c.Done())
                c.Drain(1 << 16), c.Pause(10);
        };
    };
    const auto closeFrame = [](uint16_t Code, const std::string& Reason) {
        return WsFrame(kWsClose, std::string{static_cast<char>(Code >> 8), static_cast<char>(Code & 0xFF)} + Reason);
    };
    // A text frame that says it holds 100 bytes, and 10 of them.
    std::vector<uint8_t> unfinished{0x81, 100};
    unfinished.insert(unfinished.end(), 10, '{');
    // A text frame's head announcing 1 MiB, beyond the 128 KiB a frame may hold.
    const std::vector<uint8_t> hugeFrame{0x81, 127, 0, 0, 0, 0, 0, 0x10, 0, 0};
    const char* const broken = "The FSUIPC server sent a frame that breaks the WebSocket protocol";
    const char* const closed = "The FSUIPC server closed the connection";
    struct Case {
        const char* name;
        TRawPeer::TScript script;
        uint32_t code;
        const char* why;
    };
    const Case cases[] = {
        {"text that is not UTF-8", answerWith(WsFrame(kWsText, "{\"command\":\"offsets.read\",\"name\":\"\xC3\x28\"}")),
         FSUIPC_ERR_DATA, "The FSUIPC server sent a text message that is not UTF-8"},
        {"a reserved bit set", answerWith(WsFrame(0x40 | kWsText, "{}")), FSUIPC_ERR_DATA, broken},
        {"a continuation of nothing", answerWith(WsFrame(0x0, "{}")), FSUIPC_ERR_DATA, broken},
        {"a reserved opcode", answerWith(WsFrame(0x3, "{}")), FSUIPC_ERR_DATA, broken},
        {"a frame beyond the link's bound", answerWith(hugeFrame), FSUIPC_ERR_DATA,
         "The FSUIPC server sent a message larger than 1048576 bytes or a frame larger than 131072 bytes"},
        {"a message left unfinished", answerWith(unfinished), FSUIPC_ERR_SENDMSG,
         "The FSUIPC server stopped sending in the middle of a message"},
        {"the server's close: data it does not take", answerWith(closeFrame(1003, "")), FSUIPC_ERR_SENDMSG, closed},
        {"the server's close: going away", answerWith(closeFrame(1001, "bye")), FSUIPC_ERR_SENDMSG, closed},
        {"the server hangs up", answerWith({}, true), FSUIPC_ERR_SENDMSG, closed},
    };
    struct Outcome {
        bool opened = false, processed = true;
        uint32_t code = 0;
        std::string why;
    };
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::unique_ptr<TRawPeer>> peers;
    std::vector<std::thread> clients;
    for (size_t i = 0; i < std::size(cases); ++i) {
        peers.push_back(std::make_unique<TRawPeer>());
        ASSERT_TRUE(peers.back()->Start(cases[i].script));
        clients.emplace_back([&, i, port = peers.back()->Port()] {
            TFsuipcClient client;
            client.SetServer("127.0.0.1", port);
            client.SetTimeout(15000);  // beyond the 5 s an unfinished message is given
            Outcome& o = outcomes[i];
            o.opened = client.Open();
            if (!o.opened)
                return;
            uint16_t word = 0;
            client.Read(0x0330, 2, &word);
            o.processed = client.Process();
            o.code = client.Result();
            o.why = client.LastError();
        });
    }
    for (auto& t : clients)
        t.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Outcome& o = outcomes[i];
        ASSERT_TRUE(o.opened);
        EXPECT_FALSE(o.processed);
        EXPECT_EQ(o.code, cases[i].code);
        EXPECT_EQ(o.why, cases[i].why);
    }
}
