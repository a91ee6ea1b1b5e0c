// The buffered file stream and the read-only mapped file.
#include "core/bfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>

#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

constexpr int64_t kBlock = 4096;

// The tail every system failure carries: the code and the system's text.
std::string ErrorSuffix(int code)
{
    return "\rWindows error code: " + std::to_string(code) + ")\r(" + SysErrorMessage(code) + ")";
}

// flock refuses a conflicting lock with EWOULDBLOCK: for the caller that is
// another open of the file, the sharing violation.
int LockError(int err)
{
    return err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrnoToWinError(err);
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

} // namespace

std::string ExpandFileName(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(name, ec);
    if (ec)
        return name;
    return abs.lexically_normal().string();
}

// ---------------------------------------------------------------------------
// TBufferFileStream

TBufferFileStream::TBufferFileStream(std::string fileName, uint16_t mode, int bufferSize)
    : fileName_(std::move(fileName)), mode_(mode), bufferSize_(bufferSize)
{
    TBufferFileStream::OpenFile();
}

std::unique_ptr<TBufferFileStream> TBufferFileStream::CreateWithRights(std::string fileName, uint16_t mode,
                                                                       uint32_t /*rights*/, int bufferSize)
{
    return std::make_unique<TBufferFileStream>(std::move(fileName), mode, bufferSize);
}

TBufferFileStream::~TBufferFileStream()
{
    // A destructor cannot report: a failed last write stays in LastError for
    // nobody. Writers that care call CloseFile() before letting go.
    try {
        CloseFile();
    } catch (...) {
    }
}

void TBufferFileStream::OpenFile()
{
    int64_t size = bufferSize_ <= 128 ? kBlock : bufferSize_;
    size = (size + kBlock - 1) / kBlock * kBlock;
    try {
        buffer_.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        throw EStreamError("Not enough memory to allocate for file buffer");
    }
    bufferSize_ = size;

    const bool create = mode_ == fmCreate;
    const int access = mode_ & 3;
    const bool writable = create || access != 0;
    // O_NONBLOCK keeps the open of a FIFO from hanging; it is dropped again
    // once the name has proved to be a regular file.
    int flags = O_CLOEXEC | O_NONBLOCK | (writable ? O_RDWR : O_RDONLY);
    if (create)
        flags |= O_CREAT;  // truncated only once the lock is ours

    int err = 0;
    int fd = -1;
    if (!create && access == 3) {
        err = ERROR_INVALID_PARAMETER;
    } else if ((fd = ::open(fileName_.c_str(), flags, 0666)) < 0) {
        err = ErrnoToWinError(errno);
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            err = ErrnoToWinError(errno);
        else if (!S_ISREG(st.st_mode))
            err = ERROR_ACCESS_DENIED;
        else if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
            err = LockError(errno);
        else if (create && ::ftruncate(fd, 0) != 0)
            err = ErrnoToWinError(errno);
        else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            err = ErrnoToWinError(errno);
        if (err != 0)
            ::close(fd);
    }
    if (err == 0) {
        fd_ = fd;
        fileSize_ = FileSeek(SEEK_END, 0);
        if (fileSize_ < 0 || FileSeek(SEEK_SET, 0) != 0) {
            err = lastError_;
            ::close(fd_);
            fd_ = -1;
            fileSize_ = 0;
        }
    }
    if (err != 0) {
        lastError_ = err;
        buffer_.clear();
        buffer_.shrink_to_fit();
        throw EStreamError((create ? "Can't create file " : "Can't open file ") + ExpandFileName(fileName_) +
                               ErrorSuffix(err),
                           err);
    }
    bufferValid_ = 0;
    bufferFilePos_ = 0;
    posInBuffer_ = 0;
    dirty_ = false;
    lastError_ = 0;
}

void TBufferFileStream::CloseFile()
{
    if (fd_ < 0)
        return;
    std::string failure;
    int failureCode = 0;
    if (dirty_) {
        try {
            bsWriteToStream();
        } catch (const EStreamError& e) {
            failure = e.what();
            failureCode = e.Code();
        }
    }
    // close can report a write the kernel deferred (NFS, quotas); the data
    // did not reach the file, so it counts as a failed write. The descriptor
    // is gone either way.
    if (::close(fd_) != 0 && errno != EINTR && failure.empty() && mode_ != fmOpenRead) {
        lastError_ = ErrnoToWinError(errno);
        failure = "File write error" + ErrorSuffix(lastError_);
        failureCode = lastError_;
    }
    fd_ = -1;
    dirty_ = false;
    bufferValid_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
    if (!failure.empty())
        throw EStreamError(failure, failureCode);
}

void TBufferFileStream::RaiseWithCode(const std::string& text, int code)
{
    lastError_ = code;
    throw EStreamError(text + ErrorSuffix(code), code);
}

int64_t TBufferFileStream::FileSeek(int origin, int64_t offset)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return -1;
    }
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence[origin]);
    if (r < 0) {
        lastError_ = offset < 0 && errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrnoToWinError(errno);
        return -1;
    }
    lastError_ = 0;
    return static_cast<int64_t>(r);
}

int64_t TBufferFileStream::FileWrite(const void* buffer, int64_t count)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const long n = PlatformWrite(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = ErrnoToWinError(errno);
            return -1;
        }
        if (n == 0) {
            lastError_ = ERROR_DISK_FULL;
            return done;
        }
        done += n;
    }
    lastError_ = 0;
    return done;
}

int64_t TBufferFileStream::FileRead(void* buffer, int64_t count)
{
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = ErrnoToWinError(errno);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    lastError_ = 0;
    return done;
}

void TBufferFileStream::bsReadFromStream()
{
    if (FileSeek(SEEK_SET, bufferFilePos_) != bufferFilePos_)
        throw EStreamError("File pointers do not match in function ReadFromStreambsReadFromStream");
    const int64_t n = FileRead(buffer_.data(), bufferSize_);
    if (n < 0)
        RaiseWithCode("File read error", lastError_);
    bufferValid_ = n;
}

void TBufferFileStream::bsWriteToStream()
{
    if (FileSeek(SEEK_SET, bufferFilePos_) != bufferFilePos_)
        throw EStreamError("File pointers do not match in function ReadFromStreambsWriteToStream");
    const int64_t n = FileWrite(buffer_.data(), bufferValid_);
    if (n != bufferValid_)
        RaiseWithCode("File write error", n < 0 ? lastError_ : ERROR_DISK_FULL);
    dirty_ = false;
}

int64_t TBufferFileStream::Read(void* buffer, int64_t count)
{
    if (fd_ < 0)
        return 0;
    count = std::min(count, fileSize_ - (bufferFilePos_ + posInBuffer_));
    if (count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (bufferValid_ == 0)
        bsReadFromStream();
    int64_t done = 0;
    for (;;) {
        const int64_t n = std::clamp<int64_t>(bufferValid_ - posInBuffer_, 0, count - done);
        std::memcpy(out + done, buffer_.data() + posInBuffer_, static_cast<size_t>(n));
        posInBuffer_ += n;
        done += n;
        if (done == count)
            break;
        // A short block means the file ends here, whatever FileSize says
        // (another program shortened it): hand back what there is.
        if (bufferValid_ < bufferSize_)
            break;
        if (dirty_)
            bsWriteToStream();
        bufferFilePos_ += bufferSize_;
        posInBuffer_ = 0;
        bsReadFromStream();
    }
    return done;
}

int64_t TBufferFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    if (fd_ < 0)
        RaiseWithCode("File write error", ERROR_INVALID_HANDLE);
    const auto* in = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    for (;;) {
        // Load the block before changing any byte of it: the flush writes
        // back the whole valid part of the buffer, so the bytes around the
        // new ones must be the file's own, not what the buffer held before.
        if (bufferValid_ == 0 && bufferFilePos_ < fileSize_)
            bsReadFromStream();
        if (bufferValid_ < posInBuffer_) {
            // Only when the file was shortened behind our back: zeros, as
            // the file system would give for the gap.
            std::fill(buffer_.begin() + bufferValid_, buffer_.begin() + posInBuffer_, uint8_t{0});
            bufferValid_ = posInBuffer_;
        }
        const int64_t n = std::min(count - done, bufferSize_ - posInBuffer_);
        if (n > 0) {
            std::memcpy(buffer_.data() + posInBuffer_, in + done, static_cast<size_t>(n));
            dirty_ = true;
            posInBuffer_ += n;
            done += n;
            if (posInBuffer_ > bufferValid_) {
                bufferValid_ = posInBuffer_;
                fileSize_ = std::max(fileSize_, bufferFilePos_ + posInBuffer_);
            }
        }
        if (done == count)
            break;
        if (dirty_)
            bsWriteToStream();
        bufferFilePos_ += bufferSize_;
        posInBuffer_ = 0;
        bufferValid_ = 0;
    }
    return count;
}

int64_t TBufferFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int64_t pos = bufferFilePos_ + posInBuffer_;
    if (offset == 0 && origin == soCurrent)
        return pos;
    int64_t target;
    switch (origin) {
    case soBeginning: target = offset; break;
    case soCurrent: target = SaturatingAdd(pos, offset); break;
    case soEnd: target = SaturatingAdd(fileSize_, offset); break;
    default: throw EStreamError("Bad origin specified");
    }
    target = std::clamp<int64_t>(target, 0, fileSize_);
    const int64_t block = target / bufferSize_ * bufferSize_;
    if (block != bufferFilePos_) {
        if (dirty_)
            bsWriteToStream();
        bufferFilePos_ = block;
        bufferValid_ = 0;
    }
    posInBuffer_ = target - bufferFilePos_;
    return target;
}

void TBufferFileStream::SetSize(int64_t newSize)
{
    if (newSize == fileSize_)
        return;
    if (newSize < 0) {
        lastError_ = ERROR_INVALID_PARAMETER;
        throw EStreamError(SysErrorMessage(lastError_), lastError_);
    }
    if (dirty_)
        bsWriteToStream();
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) {
        lastError_ = ErrnoToWinError(errno);
        throw EStreamError(SysErrorMessage(lastError_), lastError_);
    }
    bufferFilePos_ = 0;
    bufferValid_ = 0;
    posInBuffer_ = 0;
    const int64_t size = FileSeek(SEEK_END, 0);
    fileSize_ = size < 0 ? newSize : size;
    FileSeek(SEEK_SET, 0);
}

void TBufferFileStream::WriteString(std::string_view text)
{
    Write(text.data(), static_cast<int64_t>(text.size()));
}

int64_t TBufferFileStream::WriteFmt(std::string_view pattern, std::initializer_list<TVarRec> args,
                                    const TFormatSettings& fs)
{
    const std::string text = Format(pattern, args, fs);
    return Write(text.data(), static_cast<int64_t>(text.size()));
}

int64_t TBufferFileStream::WriteLineFmt(std::string_view pattern, std::initializer_list<TVarRec> args,
                                        const TFormatSettings& fs)
{
    const std::string text = Format(pattern, args, fs) + "\r\n";
    return Write(text.data(), static_cast<int64_t>(text.size()));
}

// ---------------------------------------------------------------------------
// Mapped files

namespace {

// Files mapped by this process, by canonical path: one mapping per file at a
// time. The token stored in the record finds the entry again at close.
std::mutex g_mappedMutex;
std::map<int64_t, std::string> g_mapped;
int64_t g_nextToken = 1;

// Returns the new token, or 0 when the path is mapped already.
int64_t RegisterMapping(const std::string& canonical)
{
    std::lock_guard lock(g_mappedMutex);
    for (const auto& [token, path] : g_mapped)
        if (path == canonical)
            return 0;
    const int64_t token = g_nextToken++;
    g_mapped.emplace(token, canonical);
    return token;
}

void UnregisterMapping(int64_t token)
{
    std::lock_guard lock(g_mappedMutex);
    g_mapped.erase(token);
}

} // namespace

void OpenMappedFile(TMappedFile& rec, const std::string& fileName, int64_t size)
{
    // Reopening a record that still holds a file would leak the mapping and
    // keep the file registered as mapped.
    if (rec.FileHandle >= 0)
        CloseMappedFile(rec);
    rec = TMappedFile{};

    int64_t token = 0;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    auto fail = [&](int code) {
        if (token != 0)
            UnregisterMapping(token);
        if (fd >= 0)
            ::close(fd);
        rec = TMappedFile{};
        rec.LastError = code;
    };
    if (fd < 0)
        return fail(ErrnoToWinError(errno));

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(ErrnoToWinError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    // Readers share the file; a writer holding it (or coming later) is
    // refused, so the file cannot shrink under the view from within the program.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return fail(LockError(errno));

    const int64_t fileSize = static_cast<int64_t>(st.st_size);
    // Mapping past the end would fault on the first read of the missing pages.
    if (size < 0 || size > fileSize)
        return fail(ERROR_INVALID_PARAMETER);
    if (size == 0)
        size = fileSize;

    char* canonical = ::realpath(fileName.c_str(), nullptr);
    if (!canonical)
        return fail(ErrnoToWinError(errno));
    token = RegisterMapping(canonical);
    std::free(canonical);
    if (token == 0)
        return fail(ERROR_ALREADY_EXISTS);

    void* view = nullptr;
    if (size > 0) {
        // An empty file has nothing to map (mmap refuses length 0); it opens
        // with no view and every read returns 0.
        view = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED)
            return fail(ErrnoToWinError(errno));
    }

    rec.Size = size;
    rec.FileHandle = fd;
    rec.MappingHandle = token;
    rec.View = view;
    rec.Base = static_cast<const uint8_t*>(view);
    rec.Position = 0;
    rec.EndAddress = rec.Base ? rec.Base + size : nullptr;
    rec.LastError = 0;
}

int64_t ReadMappedFile(void* buffer, int64_t count, TMappedFile& rec)
{
    if (rec.Position < 0 || count <= 0)
        return 0;
    int64_t n = rec.Size - rec.Position;
    if (count < n)
        n = count;
    if (n <= 0) {
        rec.Position = rec.Size;
        return n;
    }
    std::memcpy(buffer, rec.Base + rec.Position, static_cast<size_t>(n));
    rec.Position += n;
    return n;
}

int64_t SeekMappedFile(TMappedFile& rec, int64_t offset, int origin)
{
    switch (origin) {
    case 0: rec.Position = offset; break;
    case 1: rec.Position = SaturatingAdd(rec.Position, offset); break;
    case 2: rec.Position = SaturatingAdd(rec.Size, offset); break;
    default: break;
    }
    return rec.Position;
}

int CloseMappedFile(TMappedFile& rec)
{
    if (rec.FileHandle < 0)
        return -1;
    if (rec.View)
        ::munmap(rec.View, static_cast<size_t>(rec.Size));
    if (rec.MappingHandle != 0)
        UnregisterMapping(rec.MappingHandle);
    ::close(rec.FileHandle);
    rec = TMappedFile{};
    return 0;
}
