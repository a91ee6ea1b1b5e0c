// The common head of the binary data files, the compressed container's
// reader and writer, and the probe of a file's kind.
#include "core/container.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "core/bfile.h"
#include "core/digests.h"
#include "core/kvxconst.h"
#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

constexpr int64_t kHeadSize = sizeof(TCompressedContainerHeader);
constexpr int kBufferSize = 4096;
// The payload buffer starts at this size and doubles up to the stated size,
// so a head that claims far more than its stream holds costs little memory.
constexpr size_t kFirstChunk = 64 * 1024;

// Raises the failure with the tail the buffered stream's own errors carry.
[[noreturn]] void RaiseStreamError(const std::string& text, int code)
{
    throw EStreamError(text + "\rWindows error code: " + std::to_string(code) + ")\r(" + SysErrorMessage(code) +
                           ")",
                       code);
}

// Reads exactly count bytes; returns 0 or the Windows code of the failure.
int ReadExactly(TBufferFileStream& file, void* buffer, int64_t count)
{
    try {
        if (file.Read(buffer, count) == count)
            return 0;
    } catch (const EStreamError&) {
        return file.LastError() != 0 ? file.LastError() : ERROR_READ_FAULT;
    }
    // The file was shortened while we read it.
    return ERROR_HANDLE_EOF;
}

// Inflates one zlib stream that must yield exactly `size` bytes and end
// with the last input byte. Never writes past `size`: once the output holds
// that many bytes, one more byte of room shows whether the stream would go on.
bool InflateExact(const uint8_t* in, size_t inSize, size_t size, std::vector<uint8_t>& out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};

    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(inSize);
    out.clear();
    size_t produced = 0;
    uint8_t probe = 0;
    for (;;) {
        if (produced == out.size() && out.size() < size)
            out.resize(std::min(size, std::max(out.size() * 2, kFirstChunk)));
        const bool full = produced == size;
        zs.next_out = full ? &probe : out.data() + produced;
        zs.avail_out = full ? 1 : static_cast<uInt>(out.size() - produced);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        if (full) {
            if (zs.avail_out == 0)
                return false;  // more data than the head states
        } else {
            produced = static_cast<size_t>(zs.next_out - out.data());
        }
        if (ret == Z_STREAM_END)
            break;
        // Z_BUF_ERROR: no progress, the input ran out before the stream's end.
        if (ret != Z_OK)
            return false;
    }
    // Fewer bytes than stated, or bytes after the stream's end that the
    // digest covers but nothing reads: the head does not describe this payload.
    return produced == size && zs.avail_in == 0;
}

// The payload of the container, or a result code of ReadContainerFile.
int LoadPayload(const std::string& fileName, TContainerKind expectedKind, std::vector<uint8_t>& payload)
{
    TBufferFileStream file(fileName, fmOpenRead, kBufferSize);
    const int64_t fileSize = file.Size();
    if (fileSize < kHeadSize)
        return -2;
    TCompressedContainerHeader head;
    if (int rc = ReadExactly(file, &head, kHeadSize))
        return rc;
    if (!CheckContainerHeader(head.Common, expectedKind) || fileSize - kHeadSize != head.CompressedSize)
        return -2;
    // Sizes from the file are checked before anything is allocated for them.
    if (head.UncompressedSize > MaxContainerPayloadSize || head.CompressedSize > compressBound(MaxContainerPayloadSize))
        return -2;

    std::vector<uint8_t> packed(head.CompressedSize);
    if (int rc = ReadExactly(file, packed.data(), static_cast<int64_t>(packed.size())))
        return rc;
    file.CloseFile();

    uint8_t digest[16];
    Md5Digest(packed.data(), packed.size(), digest);
    if (std::memcmp(digest, head.Digest, sizeof digest) != 0)
        return -3;
    if (!InflateExact(packed.data(), packed.size(), head.UncompressedSize, payload))
        return -2;
    return 0;
}

// Windows refuses to create a file over a folder or a read-only file; the
// rename of the safe save would not, so the refusal is made here.
void RefuseUnwritableTarget(const std::string& fileName)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode) || ::access(fileName.c_str(), W_OK) != 0)
        RaiseStreamError("Can't create file " + ExpandFileName(fileName), ERROR_ACCESS_DENIED);
}

} // namespace

TContainerHeader MakeContainerHeader(uint32_t Kind, uint16_t MinorVersion)
{
    TContainerHeader h{};
    h.HeaderSize = ContainerHeaderSize;
    h.Magic = ContainerMagic;
    h.MajorVersion = ContainerMajorVersion;
    h.MinorVersion = MinorVersion;
    h.Kind = Kind;
    h.TagLength = ContainerTagLengthByte;
    std::memcpy(h.Tag, ContainerTag.data(), sizeof h.Tag);
    return h;
}

bool IsValidContainerHeader(const TContainerHeader& Header)
{
    return Header.HeaderSize == ContainerHeaderSize && Header.Magic == ContainerMagic &&
           Header.MajorVersion == ContainerMajorVersion && Header.MinorVersion <= ContainerMinorVersion &&
           Header.TagLength == ContainerTagLengthByte;
}

bool CheckContainerHeader(const TContainerHeader& Header, uint32_t Kind)
{
    return IsValidContainerHeader(Header) && Header.Kind == Kind;
}

int ReadContainerFile(const std::string& FileName, TStream& Target, TContainerKind ExpectedKind)
{
    // Inflated into a buffer of our own first: Target sees nothing unless
    // every check has passed.
    std::vector<uint8_t> payload;
    try {
        if (int rc = LoadPayload(FileName, ExpectedKind, payload))
            return rc;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    Target.Seek(0, soEnd);
    Target.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
    return 0;
}

int WriteContainerFile(const std::string& FileName, const TMemoryStream& Source, TContainerKind Kind)
{
    const std::vector<uint8_t>& data = Source.Data();
    if (data.size() > MaxContainerPayloadSize)
        return ERROR_INVALID_PARAMETER;

    static const uint8_t kNothing = 0;
    std::vector<uint8_t> packed;
    uLongf packedSize = 0;
    try {
        packedSize = compressBound(static_cast<uLong>(data.size()));
        packed.resize(packedSize);
        if (compress2(packed.data(), &packedSize, data.empty() ? &kNothing : data.data(),
                      static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
            return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }

    TCompressedContainerHeader head{};
    head.Common = MakeContainerHeader(Kind, ContainerMinorVersion);
    head.UncompressedSize = static_cast<uint32_t>(data.size());
    head.CompressedSize = static_cast<uint32_t>(packedSize);
    Md5Digest(packed.data(), packedSize, head.Digest);

    // The whole file goes to a temporary file beside the target, written
    // through the buffered stream so its failures carry the stream's texts;
    // the rename happens only once all of it is on disk. On any raise the
    // writer's destructor removes the temporary file.
    RefuseUnwritableTarget(FileName);
    TSafeFileWriter writer(FileName);
    if (int rc = writer.Open())
        RaiseStreamError("Can't create file " + ExpandFileName(FileName), rc);
    {
        TBufferFileStream file(writer.TempPath(), fmCreate, kBufferSize);
        file.WriteBuffer(&head, kHeadSize);
        file.WriteBuffer(packed.data(), static_cast<int64_t>(packedSize));
        file.CloseFile();
    }
    if (int rc = writer.Commit())
        RaiseStreamError("File write error", rc);
    return 0;
}

int GetContainerFileKind(const std::string& FileName)
{
    try {
        TBufferFileStream file(FileName, fmOpenRead, kBufferSize);
        TContainerHeader head;
        if (file.Read(&head, sizeof head) != static_cast<int64_t>(sizeof head))
            return -1;
        // A kind that does not fit a non-negative int is no kind of ours.
        if (!IsValidContainerHeader(head) || head.Kind > 0x7FFFFFFFu)
            return -1;
        return static_cast<int>(head.Kind);
    } catch (...) {
        return -1;
    }
}
