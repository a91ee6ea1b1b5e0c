// Safe saving: temporary file in the target's folder, renamed when complete.
#include "platform/savefile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace {

struct WriteFault {
    bool armed = false;
    int err = 0;
    uint64_t allowed = 0;
};
std::mutex g_faultMutex;
WriteFault g_fault;
std::atomic<bool> g_faultArmed{false};

// The temporary name is the target's with this suffix and six characters
// that mkstemp chooses.
constexpr std::string_view TempSuffix = ".~kvx";
constexpr size_t TempRandomLength = 6;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

long PlatformWrite(int fd, const void* data, size_t size)
{
    if (g_faultArmed.load(std::memory_order_relaxed)) {
        std::lock_guard lock(g_faultMutex);
        if (g_fault.armed) {
            if (g_fault.allowed == 0) {
                errno = g_fault.err;
                return -1;
            }
            if (size > g_fault.allowed)
                size = static_cast<size_t>(g_fault.allowed);
            const long n = static_cast<long>(::write(fd, data, size));
            if (n > 0)
                g_fault.allowed -= static_cast<uint64_t>(n);
            return n;
        }
    }
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

void InjectWriteFault(int err, uint64_t allowedBytes)
{
    std::lock_guard lock(g_faultMutex);
    g_fault = {true, err, allowedBytes};
    g_faultArmed = true;
}

void ClearWriteFault()
{
    std::lock_guard lock(g_faultMutex);
    g_fault = {};
    g_faultArmed = false;
}

TSafeFileWriter::TSafeFileWriter(std::string targetPath) : target_(std::move(targetPath)) {}

TSafeFileWriter::~TSafeFileWriter()
{
    if (!committed_)
        Abort();
}

int TSafeFileWriter::Open()
{
    if (fd_ >= 0)
        return 0;
    // The temporary name keeps the target's name in front so a stray file is
    // recognisable; mkstemp makes it unique and creates it exclusively.
    std::string pattern = target_ + std::string(TempSuffix) + std::string(TempRandomLength, 'X');
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        error_ = ErrnoToWinError(errno);
        // A missing folder reads as a missing path, as Windows reports it.
        if (errno == ENOENT)
            error_ = ERROR_PATH_NOT_FOUND;
        return error_;
    }
    fd_ = fd;
    temp_.assign(buf.data());
    error_ = 0;
    return 0;
}

int TSafeFileWriter::Write(const void* data, size_t size)
{
    if (error_ != 0)
        return error_;
    if (fd_ < 0)
        return error_ = ERROR_INVALID_HANDLE;
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        const long n = PlatformWrite(fd_, p, size);
        if (n < 0)
            return error_ = ErrnoToWinError(errno);
        if (n == 0)
            return error_ = ERROR_DISK_FULL;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int TSafeFileWriter::Commit()
{
    if (error_ != 0) {
        Abort();
        return error_;
    }
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    // Keep the permissions of the file being replaced; a new file gets the
    // ordinary ones (mkstemp makes it 0600).
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        error_ = ErrnoToWinError(errno);
        Abort();
        return error_;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        error_ = ErrnoToWinError(errno);
        Abort();
        return error_;
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = ErrnoToWinError(errno);
        Abort();
        return error_;
    }
    committed_ = true;
    // Make the rename itself durable.
    const int dfd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

void TSafeFileWriter::Abort()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty() && !committed_)
        ::unlink(temp_.c_str());
}

int WriteFileAtomic(const std::string& path, const void* data, size_t size)
{
    TSafeFileWriter w(path);
    if (int rc = w.Open())
        return rc;
    if (int rc = w.Write(data, size))
        return rc;
    return w.Commit();
}

int WriteFileAtomic(const std::string& path, std::string_view data)
{
    return WriteFileAtomic(path, data.data(), data.size());
}

namespace {
template <typename Container>
int ReadWholeFileInto(const std::string& path, Container& out, uint64_t maxBytes, uint64_t* fileSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrnoToWinError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int rc = ErrnoToWinError(errno);
        ::close(fd);
        return rc;
    }
    // Windows refuses to open a folder as a file; a pipe or a device has no
    // end to read to.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes) {
        if (fileSize)
            *fileSize = size;
        ::close(fd);
        return ERROR_FILE_TOO_LARGE;
    }
    Container data;
    try {
        data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::length_error&) {
        ::close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int rc = ErrnoToWinError(errno);
            ::close(fd);
            return rc;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    out = std::move(data);
    return 0;
}
} // namespace

int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes, uint64_t* fileSize)
{
    return ReadWholeFileInto(path, out, maxBytes, fileSize);
}

int ReadWholeFile(const std::string& path, std::string& out, uint64_t maxBytes, uint64_t* fileSize)
{
    return ReadWholeFileInto(path, out, maxBytes, fileSize);
}

std::string FileTooLargeText(const std::string& path, uint64_t size)
{
    return path + " is too large to be read (" + std::to_string(size) + " bytes).";
}

int ForceDirectories(const std::string& path)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (DirectoryExists(p))
        return 0;
    const auto slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (int rc = ForceDirectories(p.substr(0, slash)))
            return rc;
    }
    if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST)
        return ErrnoToWinError(errno);
    return DirectoryExists(p) ? 0 : ERROR_PATH_NOT_FOUND;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsTempFileName(std::string_view Name)
{
    const size_t tail = TempSuffix.size() + TempRandomLength;
    if (Name.size() <= tail || Name.substr(Name.size() - tail, TempSuffix.size()) != TempSuffix)
        return false;
    for (const char c : Name.substr(Name.size() - TempRandomLength))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

namespace {
// A database built in a temporary file (the logbook) has SQLite's files
// beside it, named after it; a kill midway leaves them with it.
bool IsTempCompanionName(std::string_view Name)
{
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"}) {
        if (Name.size() > suffix.size() && Name.substr(Name.size() - suffix.size()) == suffix)
            return IsTempFileName(Name.substr(0, Name.size() - suffix.size()));
    }
    return false;
}
} // namespace

int RemoveStaleTempFiles(const std::string& Folder, int64_t MaxAgeSeconds)
{
    DIR* dir = ::opendir(Folder.c_str());
    if (!dir)
        return 0;
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempFileName(entry->d_name) && !IsTempCompanionName(entry->d_name))
            continue;
        const std::string path = Folder + "/" + entry->d_name;
        struct stat st {};
        // lstat: a link of that name is not ours, and what it points to is left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (static_cast<int64_t>(now) - static_cast<int64_t>(st.st_mtime) <= MaxAgeSeconds)
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
