// TMemoryMapper: one scenery file read whole into memory, and the
// bounds-checked reads the scanner makes from it. Every offset a reader uses
// comes from the file itself, so every read is checked against the size
// read; one that falls outside raises EBglRangeError instead of touching
// memory past the data.
//
// The file is read, not mapped: a mapped file that another program cuts
// short while it is scanned faults the process (SIGBUS) at the first read
// past its new end, and a scenery folder is something the simulator and its
// add-on installers change at any time. A file that changes while it is
// read is refused as changed, and the copy in memory never changes.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A read outside the file. The message names the offset, the length and the
// file size.
class EBglRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TMemoryMapper::Open's result for a file whose size is not the one the
// folder walk listed, or that changed while it was read.
inline constexpr int MapperFileChanged = -1;

class TMemoryMapper {
public:
    TMemoryMapper() = default;
    ~TMemoryMapper() { Close(); }
    TMemoryMapper(const TMemoryMapper&) = delete;
    TMemoryMapper& operator=(const TMemoryMapper&) = delete;

    // Reads the file, whose size the folder walk listed as FileSize (the low
    // 32 bits of its size). Returns 0, 13 for FileSize 0 (nothing is read),
    // MapperFileChanged when the file's size is no longer FileSize or the file
    // changed while it was read, otherwise the Windows code of the failed
    // open or read.
    int Open(const std::string& Path, uint32_t FileSize);
    // Drops the data; safe when nothing is open.
    void Close();
    bool IsOpen() const { return Base != nullptr; }

    // Whether Length bytes from Offset lie wholly inside the file. 64-bit
    // arithmetic: a 32-bit offset plus a 32-bit length cannot wrap.
    bool Fits(uint64_t Offset, uint64_t Length) const { return Offset <= Size && Length <= Size - Offset; }
    // Raises EBglRangeError unless Fits.
    void Require(uint64_t Offset, uint64_t Length) const;

    // Little-endian values at a byte offset from Base; each read is checked.
    uint8_t U8(uint64_t Offset) const;
    uint16_t U16(uint64_t Offset) const;
    uint32_t U32(uint64_t Offset) const;
    int32_t I32(uint64_t Offset) const { return static_cast<int32_t>(U32(Offset)); }
    float F32(uint64_t Offset) const;
    // Length bytes of the view from Offset, checked.
    std::string_view Chars(uint64_t Offset, uint64_t Length) const;

    const uint8_t* Base = nullptr;   // first byte of the data
    const uint8_t* Cursor = nullptr; // Base at open; the readers address by offset
    const uint8_t* End = nullptr;    // Base + Size
    uint32_t Size = 0;

private:
    std::vector<uint8_t> data_;
};
