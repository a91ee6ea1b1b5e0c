// TStream helpers and the memory stream.
#include "platform/streams.h"

#include <algorithm>
#include <cstring>

#include "platform/savefile.h"

TStream::~TStream() = default;

int64_t TStream::Size()
{
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t result = count;
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 61440)));
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    if (pos_ < 0 || count <= 0)
        return 0;
    const int64_t avail = static_cast<int64_t>(data_.size()) - pos_;
    if (avail <= 0)
        return 0;
    const int64_t n = std::min(count, avail);
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (pos_ < 0 || count <= 0)
        return 0;
    const auto end = static_cast<size_t>(pos_ + count);
    if (end > data_.size())
        data_.resize(end);
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: pos_ = offset; break;
    case soCurrent: pos_ += offset; break;
    case soEnd: pos_ = static_cast<int64_t>(data_.size()) + offset; break;
    }
    return pos_;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    data_.resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
    if (pos_ > newSize)
        pos_ = newSize;
}

int TMemoryStream::LoadFromFile(const std::string& path, uint64_t maxBytes)
{
    std::vector<uint8_t> bytes;
    const int rc = ReadWholeFile(path, bytes, maxBytes);
    if (rc != 0)
        return rc;
    data_ = std::move(bytes);
    pos_ = 0;
    return 0;
}

int TMemoryStream::SaveToFile(const std::string& path) const
{
    return WriteFileAtomic(path, data_.data(), data_.size());
}
