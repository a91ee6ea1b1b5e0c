// SimConnect's frames and our client of the network protocol: frame layout
// by hand, the framing's errors, the open call's refusals and a connection
// that breaks on a frame it cannot trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scserver.h"
#include "simlinktest.h"
#include "simlink/simconnect.h"
#include "simlink/simconnectwire.h"

namespace {

// Each value keeps only its low 8 bits through the cast, so characters and hex constants can be
// mixed in one expected frame.
std::vector<uint8_t> Bytes(std::initializer_list<int> Values)
{
    std::vector<uint8_t> out;
    for (int v : Values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A frame of Size bytes that claims to be a server message of that size.
std::vector<uint8_t> Frame(uint32_t Size, uint32_t Version = kScProtocol, uint32_t Kind = kScRecvNull)
{
    // At least 12 bytes so that the size, version and kind fields always fit, even when Size
    // claims less: Frame(8) is 12 bytes whose size field says 8.
    std::vector<uint8_t> f(std::max<uint32_t>(Size, 12), 0);
    for (int i = 0; i < 4; ++i) {
        // Each field is written little-endian, byte i taking bits 8i to 8i+7, so Size 16 gives
        // 0x10, 0, 0, 0.
        f[i] = static_cast<uint8_t>(Size >> (8 * i));
        f[4 + i] = static_cast<uint8_t>(Version >> (8 * i));
        f[8 + i] = static_cast<uint8_t>(Kind >> (8 * i));
    }
    return f;
}

} // namespace

TEST(SimConnectWire, FramesCarryTheirSizeVersionKindAndPacketNumber)
{
    // A client's call: size 16 + 4 + 256, protocol 4, 0xF0000000 | 0x17, packet 7.
    const auto call = TScFrameWriter(kScCallSubscribeToSystemEvent).U32(2).Text("1sec", 256).Finish(7);
    // 276 is 16 header bytes, 4 for the U32 and 256 for the fixed-width text field.
    ASSERT_EQ(call.size(), 276u);
    // 276 is 0x114, hence 0x14, 0x01 first; the kind shows up low byte first, as 0x17, 0, 0, 0xF0.
    EXPECT_EQ(std::vector<uint8_t>(call.begin(), call.begin() + 24),
              Bytes({0x14, 0x01, 0, 0, 4, 0, 0, 0, 0x17, 0, 0, 0xF0, 7, 0, 0, 0, 2, 0, 0, 0, '1', 's', 'e', 'c'}));
    // The text field is padded with zeros: 256 minus the 4 characters of "1sec" leaves 252.
    EXPECT_EQ(std::count(call.begin() + 24, call.end(), 0), 252);

    // A server's event: 12-byte header, then group, event and data.
    const auto event = TScFrameWriter(kScRecvEvent, true).U32(0xFFFFFFFF).U32(2).U32(0).Finish();
    // A server frame's header has no packet number, so 24 is 12 header bytes plus three 4-byte
    // values.
    EXPECT_EQ(event, Bytes({24, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0}));

    // A 64-bit float and a 32-bit one, little-endian.
    const auto numbers = TScFrameWriter(kScRecvNull, true).F64(47.5).F32(1.5f).Finish();
    // 47.5 as an IEEE double is 0x4047C00000000000 and 1.5f is 0x3FC00000, each written low byte
    // first after the 12-byte header.
    EXPECT_EQ(std::vector<uint8_t>(numbers.begin() + 12, numbers.end()),
              Bytes({0, 0, 0, 0, 0, 0xC0, 0x47, 0x40, 0, 0, 0xC0, 0x3F}));
}

TEST(SimConnectWire, TheReaderCutsTheStreamAndStopsAtAFrameItCannotTrust)
{
    using R = TScFrameReader::TResult;
    // a is 16 bytes and b is 12, so both holds 28 bytes.
    const auto a = Frame(16), b = Frame(12);
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> pieces;
        std::vector<R> results;  // of successive Next calls after all pieces
    };
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    // Sixteen one-byte pieces: a frame must be put together across many Feed calls.
    std::vector<std::vector<uint8_t>> bytewise;
    for (uint8_t x : a)
        bytewise.push_back({x});
    const Case cases[] = {
        {"two frames in one piece", {both}, {R::Frame, R::Frame, R::NeedMore}},
        {"a frame a byte at a time", bytewise, {R::Frame, R::NeedMore}},
        {"half a frame", {std::vector<uint8_t>(a.begin(), a.begin() + 10)}, {R::NeedMore}},
        {"size below the header", {Frame(8)}, {R::TooShort, R::TooShort}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScFrameReader reader(kScServerHeaderSize);
        for (const auto& p : c.pieces)
            reader.Feed(p.data(), p.size());
        std::vector<uint8_t> frame;
        for (R expected : c.results)
            EXPECT_EQ(reader.Next(frame), expected);
    }
    // The size field alone tells a frame too large; later bytes change nothing.
    TScFrameReader reader(kScServerHeaderSize);
    const auto big = Frame(70000);
    // Only the 12 header bytes are fed; the size field of 70000 is enough for the verdict.
    reader.Feed(big.data(), 12);
    std::vector<uint8_t> frame;
    EXPECT_EQ(reader.Next(frame), R::TooLarge);
    // A valid 12-byte frame fed after the failure does not undo it.
    reader.Feed(Frame(12).data(), 12);
    EXPECT_EQ(reader.Next(frame), R::TooLarge);

    // A reader holds at most its capacity: whole frames are counted, and
    // bytes beyond the room left break the stream.
    TScFrameReader small(kScServerHeaderSize, 40);
    // 28 bytes of both plus 6 of a make 34 bytes buffered, leaving 6 of the 40.
    small.Feed(both.data(), both.size());
    small.Feed(a.data(), 6);
    EXPECT_EQ(small.WholeFrames(), 2u);
    EXPECT_TRUE(small.HasFrame());
    EXPECT_EQ(small.Room(), 6u);
    // Taking a's 16 bytes leaves 18 buffered, so 22 are free.
    ASSERT_EQ(small.Next(frame), R::Frame);
    EXPECT_EQ(small.Room(), 22u) << "a frame taken makes room";
    // These 10 bytes complete the second copy of a, so b and a are whole: 28 bytes buffered, 12
    // free.
    small.Feed(a.data() + 6, 10);
    EXPECT_EQ(small.WholeFrames(), 2u);
    // 13 bytes exceed the 12 left, so the next Next reports Overflow and drops everything.
    small.Feed(a.data(), 13);
    EXPECT_EQ(small.Next(frame), R::Overflow);
    EXPECT_EQ(small.WholeFrames(), 0u);
    EXPECT_EQ(small.Buffered(), 0u) << "nothing is kept of a broken stream";
}

TEST(SimConnectBinding, IsCompleteOnlyWithAHost)
{
    TSimConnectBinding b;
    // An empty host is refused and leaves every pointer of the binding null.
    EXPECT_FALSE(BindSimConnect(b, {"", 5111}));
    EXPECT_EQ(b.Module, nullptr);
    EXPECT_EQ(b.SimConnect_Open, nullptr);
    ASSERT_TRUE(BindSimConnect(b, {"127.0.0.1", 5111}));
    EXPECT_NE(b.Module, nullptr);
    // Every entry point must be filled once a host is given.
    for (const void* entry : {(const void*)b.SimConnect_AddToDataDefinition, (const void*)b.SimConnect_RequestDataOnSimObject,
                              (const void*)b.SimConnect_SubscribeToSystemEvent,
                              (const void*)b.SimConnect_WeatherRequestObservationAtNearestStation,
                              (const void*)b.SimConnect_Close, (const void*)b.SimConnect_Open,
                              (const void*)b.SimConnect_GetNextDispatch})
        EXPECT_NE(entry, nullptr);
    // Unbinding clears the module and the entry points.
    UnbindSimConnect(b);
    EXPECT_EQ(b.Module, nullptr);
    EXPECT_EQ(b.SimConnect_GetNextDispatch, nullptr);
}

TEST(SimConnectOpen, SucceedsOnlyWhenTheServerAnswersInOurProtocol)
{
    struct Case {
        const char* name;
        std::function<uint16_t(TSimConnectScriptServer&)> setup;  // the port to open
        bool opens;
        const char* why;
    };
    // Each setup prepares the script server and returns the port to open; the closed-port case
    // ignores the server.
    const Case cases[] = {
        {"an answer in protocol 4", [](auto& s) { return s.Port(); }, true, ""},
        {"nothing listens", [](auto&) { return ClosedPort(); }, false, "Cannot connect"},
        {"the server wants another version",
         [](auto& s) {
             s.SetAcceptedProtocol(5);
             return s.Port();
         },
         false, "refused protocol version 4"},
        {"the server answers in another version",
         [](auto& s) {
             s.SetAnswerVersion(3);
             return s.Port();
         },
         false, "protocol version 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimConnectScriptServer server;
        ASSERT_TRUE(server.Start());
        TSimConnectBinding b;
        ASSERT_TRUE(BindSimConnect(b, {"127.0.0.1", c.setup(server)}));
        SC_HANDLE h = nullptr;
        const HRESULT hr = b.SimConnect_Open(&h, "Probe", nullptr, 1, nullptr, 0);
        EXPECT_EQ(hr == SC_S_OK, c.opens);
        EXPECT_EQ(h != nullptr, c.opens);
        // The successful case's empty why matches any error text, because find of an empty string
        // returns 0.
        EXPECT_NE(SimConnectLastError().find(c.why), std::string::npos) << SimConnectLastError();
        // Close only what opened; on refusal the handle stays null.
        if (h)
            b.SimConnect_Close(h);
        UnbindSimConnect(b);
    }
}

TEST(SimConnectDispatch, AFrameThatBreaksTheProtocolClosesTheConnection)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        const char* why;
    };
    const Case cases[] = {
        {"shorter than its header", Frame(8), "shorter than its header"},
        {"larger than the limit", Frame(70000), "larger than 65536"},
        {"in another protocol version", Frame(12, 3), "protocol version 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimConnectScriptServer server;
        ASSERT_TRUE(server.Start());
        TSimConnectBinding b;
        ASSERT_TRUE(BindSimConnect(b, {"127.0.0.1", server.Port()}));
        SC_HANDLE h = nullptr;
        ASSERT_EQ(b.SimConnect_Open(&h, "Probe", nullptr, 1, nullptr, 0), SC_S_OK);

        // A good message first: it arrives whole.
        server.SendEvent(4, 9);
        const uint8_t* data = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(WaitUntil([&] { return b.SimConnect_GetNextDispatch(h, &data, &size) == SC_S_OK; }));
        // The dispatch hands out exactly one whole event message, no more and no less.
        ASSERT_EQ(size, sizeof(TScRecvEventMsg));
        TScRecvEventMsg event;
        // memcpy reads the fields without relying on the alignment of data.
        std::memcpy(&event, data, sizeof event);
        EXPECT_EQ(event.Header.Id, kScRecvEvent);
        EXPECT_EQ(event.EventId, 4u);
        EXPECT_EQ(event.Data, 9u);

        server.SendRaw(c.frame);
        // Each poll calls GetNextDispatch so that the client reads the bad frame; the wait ends
        // once the handle reports itself closed.
        ASSERT_TRUE(WaitUntil([&] {
            b.SimConnect_GetNextDispatch(h, &data, &size);
            return !SimConnectIsOpen(h);
        }));
        EXPECT_NE(SimConnectLastError(h).find(c.why), std::string::npos) << SimConnectLastError(h);
        // After the break, dispatch keeps failing rather than handing out later frames.
        EXPECT_NE(b.SimConnect_GetNextDispatch(h, &data, &size), SC_S_OK);
        // The client must also drop the socket, which the server sees as its last client going.
        EXPECT_TRUE(WaitUntil([&] { return server.OpenClients() == 0; }));
        // Close is still called on the broken handle to release it.
        b.SimConnect_Close(h);
        UnbindSimConnect(b);
    }
}
