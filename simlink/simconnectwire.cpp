// Frames of SimConnect's network protocol.
#include "simlink/simconnectwire.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte i receives bits 8i to 8i+7, so 0x00000104 is stored as 04 01 00 00 whatever the host's byte
// order is.
void StoreU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// Reads four bytes in little-endian order. Each byte is widened to uint32_t before it is shifted,
// so the byte shifted by 24 is never shifted as an int.
uint32_t ScLoadU32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

float ScLoadF32(const uint8_t* p)
{
    const uint32_t bits = ScLoadU32(p);
    float f;
    // memcpy moves the loaded bit pattern into the float unchanged, without reading one type
    // through a pointer to another.
    std::memcpy(&f, &bits, 4);
    return f;
}

double ScLoadF64(const uint8_t* p)
{
    // The low word comes first and the high word follows at p + 4, the same order in which F64
    // writes them.
    const uint64_t bits = uint64_t{ScLoadU32(p)} | uint64_t{ScLoadU32(p + 4)} << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

std::string ScLoadText(const uint8_t* p, size_t Length)
{
    const auto* text = reinterpret_cast<const char*>(p);
    // strnlen stops at the first zero or at Length. A full 6-byte field with no terminator gives 6
    // characters, and nothing past Length is read.
    return std::string(text, strnlen(text, Length));
}

// ---- Writer -----------------------------------------------------------------

TScFrameWriter::TScFrameWriter(uint32_t Kind, bool Server, uint32_t Protocol) : server_(Server)
{
    // The header starts zero-filled. The protocol goes at offset 4 and the kind at offset 8. A
    // client's call number is ORed with 0xF0000000, so kScCallOpen becomes 0xF0000001. Finish
    // fills in the size at offset 0 and the packet number at offset 12.
    bytes_.assign(Server ? kScServerHeaderSize : kScClientHeaderSize, 0);
    StoreU32(bytes_.data() + 4, Protocol);
    StoreU32(bytes_.data() + 8, Server ? Kind : 0xF0000000u | Kind);
}

TScFrameWriter& TScFrameWriter::U32(uint32_t v)
{
    const size_t at = bytes_.size();
    bytes_.resize(at + 4);
    StoreU32(bytes_.data() + at, v);
    return *this;
}

TScFrameWriter& TScFrameWriter::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

TScFrameWriter& TScFrameWriter::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    return U32(static_cast<uint32_t>(bits >> 32));
}

TScFrameWriter& TScFrameWriter::Byte(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

TScFrameWriter& TScFrameWriter::Text(std::string_view v, size_t Length)
{
    const size_t at = bytes_.size();
    // The zeros from resize are the padding, and at most Length bytes are copied. "ABC" with
    // Length 6 gives 41 42 43 00 00 00. Text longer than Length is cut and has no terminator.
    bytes_.resize(at + Length, 0);
    std::memcpy(bytes_.data() + at, v.data(), std::min(v.size(), Length));
    return *this;
}

TScFrameWriter& TScFrameWriter::Bytes(const void* Data, size_t Size)
{
    const auto* p = static_cast<const uint8_t*>(Data);
    bytes_.insert(bytes_.end(), p, p + Size);
    return *this;
}

std::vector<uint8_t> TScFrameWriter::Finish(uint32_t PacketNumber)
{
    // The size is written last, so it counts everything appended. Returning the member gives a
    // copy, and the writer keeps its bytes.
    StoreU32(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
    // A server's 12-byte header has no packet number field.
    if (!server_)
        StoreU32(bytes_.data() + 12, PacketNumber);
    return bytes_;
}

// ---- Reader -----------------------------------------------------------------

void TScFrameReader::Feed(const void* Data, size_t Size)
{
    // Once broken, the reader keeps nothing more.
    if (broken_)
        return;
    // Room counts only the unread bytes: those already taken before start_ are dropped just below
    // and do not count.
    if (Size > Room()) {
        broken_ = true;
        brokenAs_ = TResult::Overflow;
        buffer_.clear();
        buffer_.shrink_to_fit();
        start_ = 0;
        return;
    }
    // Drop what was taken before appending, so the buffer stays small.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    const auto* p = static_cast<const uint8_t*>(Data);
    buffer_.insert(buffer_.end(), p, p + Size);
}

TScFrameReader::TResult TScFrameReader::Next(std::vector<uint8_t>& Frame)
{
    if (broken_)
        return brokenAs_;
    if (Buffered() < 4)
        return TResult::NeedMore;
    const uint32_t size = ScLoadU32(buffer_.data() + start_);
    // With a client header of 16, a size of 8 gives TooShort and a size of 70000 gives TooLarge.
    // broken_ makes the same result come back on every later call.
    if (size < headerSize_ || size > kScMaxFrameSize) {
        broken_ = true;
        brokenAs_ = size < headerSize_ ? TResult::TooShort : TResult::TooLarge;
        return brokenAs_;
    }
    if (Buffered() < size)
        return TResult::NeedMore;
    Frame.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + size));
    // The frame's bytes stay in buffer_ until the next Feed erases them.
    start_ += size;
    return TResult::Frame;
}

bool TScFrameReader::HasFrame() const
{
    if (broken_ || Buffered() < 4)
        return false;
    const uint32_t size = ScLoadU32(buffer_.data() + start_);
    // This is the same test as Next, but it changes no state: a bad size gives false here and
    // leaves the reader unbroken.
    return size >= headerSize_ && size <= kScMaxFrameSize && Buffered() >= size;
}

size_t TScFrameReader::WholeFrames() const
{
    if (broken_)
        return 0;
    size_t count = 0;
    // Walks the size fields from start_ without consuming anything. count grows only after a whole
    // frame is stepped over. A 30-byte buffer holding frames of 12 and 12 plus 6 stray bytes gives
    // 2.
    for (size_t at = start_; buffer_.size() - at >= 4; ++count) {
        const uint32_t size = ScLoadU32(buffer_.data() + at);
        if (size < headerSize_ || size > kScMaxFrameSize || buffer_.size() - at < size)
            break;
        at += size;
    }
    return count;
}
