// TMemoryMapper: a scenery file read into memory, with checked reads.
#include "dbbuilder/memorymap.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace {

// Device, file number, size and modification time to the nanosecond; any difference between the
// two checks means the file was replaced or written during the read.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

// The previous contents are dropped first, so any failure leaves the mapper empty; 0 means
// success, anything else is an error code.
int TMemoryMapper::Open(const std::string& Path, uint32_t FileSize)
{
    Close();
    if (FileSize == 0)
        return ERROR_INVALID_DATA;
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoToWinError(errno);
    struct stat before {};
    if (::fstat(fd, &before) != 0 || S_ISDIR(before.st_mode)) {
        // For a folder fstat succeeded and errno says nothing, so access denied is returned; when
        // fstat fails, before stays zeroed and errno gives the code.
        const int code = S_ISDIR(before.st_mode) ? ERROR_ACCESS_DENIED : ErrnoToWinError(errno);
        ::close(fd);
        return code;
    }
    // The listed size is the low 32 bits of the file's.
    if (static_cast<uint32_t>(before.st_size) != FileSize) {
        ::close(fd);
        return MapperFileChanged;
    }
    std::vector<uint8_t> data(FileSize);
    size_t got = 0;
    int code = 0;
    while (got < data.size()) {
        // Each pread names its own offset and may return fewer bytes than asked, so the loop
        // continues from got until the buffer is full; an interrupted call is retried.
        const ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            code = ErrnoToWinError(errno);
            break;
        }
        if (n == 0) {
            code = MapperFileChanged;  // cut short while it was read
            break;
        }
        got += static_cast<size_t>(n);
    }
    struct stat after {};
    // The second fstat catches changes that did not shorten the file, such as a rewrite in place
    // that leaves the size unchanged but moves the modification time.
    if (code == 0 && (::fstat(fd, &after) != 0 || !SameFile(before, after)))
        code = MapperFileChanged;
    ::close(fd);
    if (code != 0)
        return code;
    // The buffer is installed only after every check passed; Base points into data_ and stays
    // valid until the next Open or Close.
    data_ = std::move(data);
    Base = data_.data();
    Cursor = Base;
    Size = FileSize;
    End = Base + Size;
    return 0;
}

void TMemoryMapper::Close()
{
    data_ = {};
    Base = nullptr;
    Cursor = nullptr;
    End = nullptr;
    Size = 0;
}

// When Fits rejects the range, a message with the length, the offset and the file size is thrown
// as EBglRangeError.
void TMemoryMapper::Require(uint64_t Offset, uint64_t Length) const
{
    if (Fits(Offset, Length))
        return;
    char text[160];
    std::snprintf(text, sizeof text,
                  "read of %" PRIu64 " bytes at offset 0x%08" PRIx64 " lies outside the file (%" PRIu32 " bytes)",
                  Length, Offset, Size);
    throw EBglRangeError(text);
}

uint8_t TMemoryMapper::U8(uint64_t Offset) const
{
    Require(Offset, 1);
    return Base[Offset];
}

uint16_t TMemoryMapper::U16(uint64_t Offset) const
{
    Require(Offset, 2);
    const uint8_t* p = Base + Offset;
    // Assembles the value byte by byte in little-endian order whatever the host's order: bytes
    // 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t TMemoryMapper::U32(uint64_t Offset) const
{
    Require(Offset, 4);
    const uint8_t* p = Base + Offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float TMemoryMapper::F32(uint64_t Offset) const
{
    const uint32_t bits = U32(Offset);
    float v;
    // memcpy reinterprets the four bytes' bits as a float without breaking aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string_view TMemoryMapper::Chars(uint64_t Offset, uint64_t Length) const
{
    Require(Offset, Length);
    // A view into the buffer, not a copy and not terminated; it is valid only until the mapper is
    // reopened or closed.
    return {reinterpret_cast<const char*>(Base + Offset), static_cast<size_t>(Length)};
}
