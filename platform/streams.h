// The abstract byte stream of the class library (size, position, read,
// write, seek) and an in-memory stream. File streams derive from TStream.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/kvxplatform_export.h"

enum TSeekOrigin : uint16_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// Stream failures carry their formatted text and, where the system gave
// one, the Windows error code (0 when none).
class KVXPLATFORM_API EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& text, int code = 0) : std::runtime_error(text), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

class KVXPLATFORM_API TStream {
public:
    virtual ~TStream();

    // Copies up to count bytes; returns the number copied.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns the number written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
    virtual int64_t Size();

    // Read or write exactly count bytes, raising EStreamError otherwise.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (0: the whole source from its start).
    int64_t CopyFrom(TStream& source, int64_t count);
};

class KVXPLATFORM_API TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }

    void Clear() { data_.clear(); pos_ = 0; }
    const std::vector<uint8_t>& Data() const { return data_; }
    std::vector<uint8_t>& Data() { return data_; }
    const uint8_t* Memory() const { return data_.data(); }

    // Loads the whole file, refused when over maxBytes (returns a Windows
    // error code, 0 on success; ReadWholeFile's codes).
    int LoadFromFile(const std::string& path, uint64_t maxBytes);
    // Saves the whole content through the safe-save rule (returns a Windows error code).
    int SaveToFile(const std::string& path) const;

private:
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};
