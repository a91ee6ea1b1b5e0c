// Saving never destroys the old file: everything the program writes over is
// written to a temporary file in the same folder and renamed over the old one
// only when complete. A failed save leaves the old file as it was.
//
// Every write to a file goes through PlatformWrite, where tests can inject a
// failure (as a full disk would) to show that a failed save loses nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/kvxplatform_export.h"

// A temporary file beside the target, renamed over it by Commit.
class KVXPLATFORM_API TSafeFileWriter {
public:
    explicit TSafeFileWriter(std::string targetPath);
    ~TSafeFileWriter();  // removes the temporary file unless committed
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Creates the temporary file; returns a Windows error code (0 on success).
    int Open();
    // Appends bytes; returns a Windows error code. After a failure every
    // further call fails with the same code.
    int Write(const void* data, size_t size);
    int Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames over the target (keeping the old file's
    // permissions); returns a Windows error code. On failure the target is untouched.
    int Commit();
    // Drops the temporary file.
    void Abort();

    const std::string& TargetPath() const { return target_; }
    const std::string& TempPath() const { return temp_; }
    int Descriptor() const { return fd_; }

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

// Writes the whole file safely; returns a Windows error code.
KVXPLATFORM_API int WriteFileAtomic(const std::string& path, const void* data, size_t size);
KVXPLATFORM_API int WriteFileAtomic(const std::string& path, std::string_view data);

// Removes from Folder the temporary files that interrupted saves left (the
// program was killed, the machine went down): regular files named as this
// program names them ("<file>.~kvx" and six letters or digits), and the
// SQLite journal, WAL and shared-memory files of such a file ("-journal",
// "-wal", "-shm" after its name), whose last change is more than
// MaxAgeSeconds ago, so that a save still running in another process keeps
// its files. Returns how many went.
KVXPLATFORM_API int RemoveStaleTempFiles(const std::string& Folder, int64_t MaxAgeSeconds = 3600);
// Whether a file name has the form of this program's temporary files.
KVXPLATFORM_API bool IsTempFileName(std::string_view Name);

// Reads the whole of a regular file of at most maxBytes bytes; returns a
// Windows error code. The file is opened without blocking, so a named pipe
// cannot hang the caller: a folder, pipe, device or socket gives
// ERROR_ACCESS_DENIED. A larger file gives ERROR_FILE_TOO_LARGE, its size in
// *fileSize when asked for (FileTooLargeText words it); a buffer that cannot
// be had gives ERROR_NOT_ENOUGH_MEMORY. On failure out is left as it was.
KVXPLATFORM_API int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes,
                                  uint64_t* fileSize = nullptr);
KVXPLATFORM_API int ReadWholeFile(const std::string& path, std::string& out, uint64_t maxBytes,
                                  uint64_t* fileSize = nullptr);
// "<path> is too large to be read (<size> bytes)."
KVXPLATFORM_API std::string FileTooLargeText(const std::string& path, uint64_t size);

// Creates the folder with every missing parent; returns a Windows error code.
KVXPLATFORM_API int ForceDirectories(const std::string& path);
KVXPLATFORM_API bool FileExists(const std::string& path);
KVXPLATFORM_API bool DirectoryExists(const std::string& path);

// write(2) as every file writer of the program calls it, with the test seam.
// Returns the bytes written or -1 with errno set.
KVXPLATFORM_API long PlatformWrite(int fd, const void* data, size_t size);

// Test seam: the next writes fail with errno err once `allowedBytes` more
// bytes have been written (0: the next write fails at once). Cleared by
// ClearWriteFault.
KVXPLATFORM_API void InjectWriteFault(int err, uint64_t allowedBytes = 0);
KVXPLATFORM_API void ClearWriteFault();
