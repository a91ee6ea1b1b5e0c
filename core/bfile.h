// Two ways to get at the planner's binary and text files: TBufferFileStream,
// a stream over a file descriptor with one block buffer of its own, and
// TMappedFile, a whole file mapped read-only into memory.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numbers.h"
#include "platform/streams.h"

// Open modes of TBufferFileStream.
// The absolute form of a file name, as the streams' messages show it: relative
// names are taken from the current folder, "." and ".." are folded, links are kept.
std::string ExpandFileName(const std::string& name);

inline constexpr uint16_t fmCreate = 0xFFFF;      // create or truncate, read and write
inline constexpr uint16_t fmOpenRead = 0;         // existing file, read only
inline constexpr uint16_t fmOpenReadWrite = 2;    // existing file, read and write

// A file stream with one buffer of BufferSize bytes (a multiple of 4096).
// The buffer holds the block of the file at BufferFilePos; when it holds a
// block at all it holds every byte the file has in that block, so a flush
// never writes back bytes the stream did not read or write.
//
// Files are opened without sharing, as far as Linux allows: the stream takes
// an advisory flock on the open file, exclusive for the write modes and
// shared for reading. A second stream (or a mapping) that would break that
// fails with error 32, the sharing violation. Programs that ignore flock
// are not stopped.
//
// Failures raise EStreamError with the message the user sees; LastError()
// keeps the Windows error code of the last seek, read or write.
//
// Closing: CloseFile() writes a dirty buffer and closes the file, and raises
// when the last write or the close fails (the file is closed either way).
// The destructor calls CloseFile but cannot raise: writers that must know
// whether their data reached the file call CloseFile() themselves first.
class TBufferFileStream : public TStream {
public:
    // Opens the file at once (mode fmCreate, fmOpenRead or fmOpenReadWrite);
    // a buffer size of 128 or less means 4096, others round up to 4096s.
    TBufferFileStream(std::string fileName, uint16_t mode, int bufferSize = 4096);
    // Rights (the access rights of a created file on Windows) are ignored.
    static std::unique_ptr<TBufferFileStream> CreateWithRights(std::string fileName, uint16_t mode,
                                                               uint32_t rights, int bufferSize = 4096);
    ~TBufferFileStream() override;
    TBufferFileStream(const TBufferFileStream&) = delete;
    TBufferFileStream& operator=(const TBufferFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // Positions are clamped to [0, file size]: seeking cannot extend the file.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Sets the end of the file; the position goes back to the start.
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return fileSize_; }

    virtual void OpenFile();
    // Writes a dirty buffer, closes the file and frees the buffer. Safe to
    // call twice; raises "File write error" when the data did not all reach
    // the file.
    virtual void CloseFile();

    // The characters of the text: no terminator, no line end.
    void WriteString(std::string_view text);
    // Format (with "." unless fs says otherwise); returns the bytes written.
    int64_t WriteFmt(std::string_view pattern, std::initializer_list<TVarRec> args,
                     const TFormatSettings& fs = InvariantFormatSettings);
    // The same followed by CR LF.
    int64_t WriteLineFmt(std::string_view pattern, std::initializer_list<TVarRec> args,
                         const TFormatSettings& fs = InvariantFormatSettings);

    // The raw seek (origin 0, 1, 2 as SEEK_SET, SEEK_CUR, SEEK_END) and
    // write on the descriptor, past the buffer. Both record LastError and
    // return the new position or the bytes written, -1 on failure.
    int64_t FileSeek(int origin, int64_t offset);
    int64_t FileWrite(const void* buffer, int64_t count);

    int LastError() const { return lastError_; }
    int FileHandle() const { return fd_; }
    const std::string& FileName() const { return fileName_; }
    uint16_t Mode() const { return mode_; }
    int64_t BufferSize() const { return bufferSize_; }

protected:
    // Refill: reads the block at BufferFilePos into the buffer.
    virtual void bsReadFromStream();
    // Flush: writes the buffer's valid bytes back to their block.
    virtual void bsWriteToStream();

private:
    // Reads up to count bytes at the descriptor's position; -1 on failure.
    int64_t FileRead(void* buffer, int64_t count);
    [[noreturn]] void RaiseWithCode(const std::string& text, int code);

    std::string fileName_;
    uint16_t mode_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    int64_t bufferSize_;
    int64_t bufferFilePos_ = 0;  // file offset of buffer_[0], a multiple of bufferSize_
    int64_t bufferValid_ = 0;    // bytes of buffer_ that hold file data (0: no block loaded)
    int64_t posInBuffer_ = 0;    // stream position - bufferFilePos_, 0..bufferSize_
    bool dirty_ = false;
    int64_t fileSize_ = 0;       // the file's length as the stream sees it, buffer included
    int lastError_ = 0;
};

// A file mapped read-only as a whole (or its first Size bytes). The record
// is reset by OpenMappedFile; the routines never raise: callers test
// LastError after the open and the count each read returns.
//
// A file can be mapped only once at a time within the process (the second
// open fails with 183, ERROR_ALREADY_EXISTS); the mapping holds a shared
// flock, so a TBufferFileStream cannot open the file for writing meanwhile
// (nor can a file open for writing be mapped: error 32).
struct TMappedFile {
    int64_t Size = 0;
    int FileHandle = -1;               // -1 when no file is open
    int64_t MappingHandle = 0;         // registration of the file's name while mapped (0: none)
    void* View = nullptr;
    int LastError = 0;
    const uint8_t* Base = nullptr;     // first byte of the view (nullptr for an empty file)
    int64_t Position = 0;              // offset from Base of the next read, not limited
    const uint8_t* EndAddress = nullptr;  // Base + Size
};

// Size 0 maps the whole file; a size beyond the file's end fails with 87.
// An empty file opens with Size 0 and no view. The result is in rec.LastError.
void OpenMappedFile(TMappedFile& rec, const std::string& fileName, int64_t size = 0);
// Copies min(count, Size - Position) bytes and advances Position. Returns 0
// when Position is negative or count < 1; at or past the end copies nothing,
// sets Position to Size and returns Size - Position (0 or negative).
int64_t ReadMappedFile(void* buffer, int64_t count, TMappedFile& rec);
// Origin 0 from the start, 1 from Position, 2 from Size; others leave it.
int64_t SeekMappedFile(TMappedFile& rec, int64_t offset, int origin);
// Unmaps and closes; returns 0, or -1 when no file was open.
int CloseMappedFile(TMappedFile& rec);
