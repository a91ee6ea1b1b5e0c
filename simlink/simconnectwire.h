// SimConnect's network protocol, without sockets: the frames a client sends
// and those it receives, little-endian throughout.
//
// Every frame starts with its total size in bytes (header included) and the
// protocol version. A client's frame then holds 0xF0000000 plus the call's
// number and the client's running packet number (16-byte header); a
// server's frame holds the kind of the message (12-byte header). Texts of a
// fixed length are zero-padded and need not be terminated when full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The protocol of FSX SP2, which the later simulators still accept.
inline constexpr uint32_t kScProtocol = 4;
// What the open call tells the server about the client library it stands for.
inline constexpr uint32_t kScVersionMajor = 10, kScVersionMinor = 0, kScBuildMajor = 61259, kScBuildMinor = 0;

inline constexpr size_t kScClientHeaderSize = 16;
inline constexpr size_t kScServerHeaderSize = 12;
// A frame larger than this is not the protocol's.
inline constexpr size_t kScMaxFrameSize = 65536;
// What a reader holds at most: a peer that sends more before the frames
// already read are taken breaks the stream.
inline constexpr size_t kScMaxBuffered = 4 * kScMaxFrameSize;

// Client calls by their number in the protocol.
enum : uint32_t {
    kScCallOpen = 0x01,
    kScCallAddToDataDefinition = 0x0C,
    kScCallRequestDataOnSimObject = 0x0E,
    kScCallSubscribeToSystemEvent = 0x17,
    kScCallWeatherRequestObservationAtNearestStation = 0x1B,
};

// Kinds of the messages a server sends.
enum : uint32_t {
    kScRecvNull = 0,
    kScRecvException = 1,
    kScRecvOpen = 2,
    kScRecvQuit = 3,
    kScRecvEvent = 4,
    kScRecvSimObjectData = 8,
    kScRecvWeatherObservation = 10,
};

// Exceptions a server reports (the ones these programs use).
enum : uint32_t {
    kScExceptionUnrecognizedId = 3,
    kScExceptionVersionMismatch = 5,
};

// Data types of a data definition.
enum : uint32_t { kScDataInt32 = 1, kScDataFloat64 = 4, kScDataString8 = 5 };
// Periods of a data request.
enum : uint32_t { kScPeriodOnce = 1, kScPeriodSecond = 4 };
// "No datum id".
inline constexpr uint32_t kScUnused = 0xFFFFFFFF;

#pragma pack(push, 1)
struct TScRecvHeader {
    uint32_t Size;
    uint32_t Version;
    uint32_t Id;
};
struct TScRecvOpenMsg {
    TScRecvHeader Header;
    char ApplicationName[256];
    uint32_t ApplicationVersionMajor, ApplicationVersionMinor, ApplicationBuildMajor, ApplicationBuildMinor;
    uint32_t SimConnectVersionMajor, SimConnectVersionMinor, SimConnectBuildMajor, SimConnectBuildMinor;
    uint32_t Reserved1, Reserved2;
};
struct TScRecvExceptionMsg {
    TScRecvHeader Header;
    uint32_t Exception;
    uint32_t SendId;  // the client's packet number of the call at fault
    uint32_t Index;
};
struct TScRecvEventMsg {
    TScRecvHeader Header;
    uint32_t GroupId;
    uint32_t EventId;
    uint32_t Data;
};
// The object's data follows the fixed part.
struct TScRecvSimObjectDataMsg {
    TScRecvHeader Header;
    uint32_t RequestId, ObjectId, DefineId, Flags, EntryNumber, OutOf, DefineCount;
};
// The zero-terminated observation text follows.
struct TScRecvWeatherObservationMsg {
    TScRecvHeader Header;
    uint32_t RequestId;
};
#pragma pack(pop)

static_assert(sizeof(TScRecvHeader) == 12);
static_assert(sizeof(TScRecvOpenMsg) == 308);
static_assert(sizeof(TScRecvExceptionMsg) == 24);
static_assert(sizeof(TScRecvEventMsg) == 24);
static_assert(sizeof(TScRecvSimObjectDataMsg) == 40);
static_assert(sizeof(TScRecvWeatherObservationMsg) == 16);

// Builds one frame: the header is written by Finish.
class TScFrameWriter {
public:
    // A client's call (16-byte header) or, with Server set, a server's message (12-byte header).
    explicit TScFrameWriter(uint32_t Kind, bool Server = false, uint32_t Protocol = kScProtocol);

    TScFrameWriter& U32(uint32_t v);
    TScFrameWriter& F32(float v);
    TScFrameWriter& F64(double v);
    TScFrameWriter& Byte(uint8_t v);
    // Text cut or zero-padded to Length bytes.
    TScFrameWriter& Text(std::string_view v, size_t Length);
    TScFrameWriter& Bytes(const void* Data, size_t Size);
    // The frame with its size (and, for a client, its packet number) filled in.
    std::vector<uint8_t> Finish(uint32_t PacketNumber = 0);

private:
    std::vector<uint8_t> bytes_;
    bool server_;
};

// Cuts a byte stream into frames. A size below the header or above
// kScMaxFrameSize is an error that ends the stream: nothing after it can be
// trusted. So is more than Capacity bytes held at once (Overflow).
class TScFrameReader {
public:
    enum class TResult { Frame, NeedMore, TooShort, TooLarge, Overflow };
    explicit TScFrameReader(size_t HeaderSize, size_t Capacity = kScMaxBuffered)
        : headerSize_(HeaderSize), capacity_(Capacity)
    {
    }

    // Appends the bytes; when they do not fit into Room() the stream is
    // broken (Overflow) and nothing is kept.
    void Feed(const void* Data, size_t Size);
    // The next whole frame into Frame.
    TResult Next(std::vector<uint8_t>& Frame);
    size_t Buffered() const { return buffer_.size() - start_; }
    size_t Room() const { return broken_ ? 0 : capacity_ - Buffered(); }
    // How many whole frames are held (up to the first one that breaks the stream).
    size_t WholeFrames() const;
    // Whether the next frame is held whole.
    bool HasFrame() const;

private:
    size_t headerSize_;
    size_t capacity_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool broken_ = false;
    TResult brokenAs_ = TResult::NeedMore;
};

uint32_t ScLoadU32(const uint8_t* p);
float ScLoadF32(const uint8_t* p);
double ScLoadF64(const uint8_t* p);
// A text of at most Length bytes, up to its first zero.
std::string ScLoadText(const uint8_t* p, size_t Length);
