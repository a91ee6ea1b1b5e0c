// What the aircraft manager works with besides its window: the sorted list
// of aircraft entries, the take-off speed rules, the editor values of a
// block, and the reader of the older product's aircraft files (.fpa).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/acftblock.h"

// The manager's list: one entry per aircraft, its text the aircraft's name
// (Windows-1252, as the block holds it) and its own copy of the block. New
// entries go in at their place in name order, letters compared without
// regard to case; an entry renamed in place keeps its position. Every entry
// always has its block.
class TAircraftList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
    // Index must be valid.
    const std::string& Text(int Index) const { return entries_[static_cast<size_t>(Index)].Text; }
    const TAircraftBlock& Block(int Index) const { return entries_[static_cast<size_t>(Index)].Block; }
    // Replaces the block and sets the text to its name, in place.
    void Replace(int Index, const TAircraftBlock& Block);

    // Adds the block under its name at its sorted place; returns that place.
    int Add(const TAircraftBlock& Block);
    void Delete(int Index);
    // The first entry whose text equals Text, letters compared without
    // regard to case; -1 when none.
    int FindExact(std::string_view Text) const;
    // Every block in list order.
    std::vector<TAircraftBlock> Blocks() const;

    // The order of two names: negative, 0 or positive; letters (of the whole
    // Windows-1252 range) compared without regard to case.
    static int CompareNames(std::string_view A, std::string_view B);

private:
    struct TEntry {
        std::string Text;
        TAircraftBlock Block;
    };
    std::vector<TEntry> entries_;
};

// The name of a block: its bytes up to the first zero.
std::string AircraftName(const TAircraftBlock& Block);

// The verdict on the three take-off speeds (knots).
enum class TTakeOffCheck {
    Ok,        // acceptable (all three 0: the aircraft has none)
    BadV1,     // V1 below 70
    BadVR,     // VR less than V1 + 10
    BadV2,     // V2 less than VR + 10
};
TTakeOffCheck CheckTakeOffSpeeds(int64_t V1, int64_t VR, int64_t V2);
// The message of a refused check ("" for Ok).
const char* TakeOffCheckMessage(TTakeOffCheck Check);

// ---- The older product's aircraft file (.fpa) ---------------------------------
// 96 bytes, little-endian: u16 version (4), char[49] name (blank-padded),
// one byte not read, then the cruise, climb, descent and fuel figures.

inline constexpr size_t RtplotAircraftFileSize = 96;
inline constexpr uint16_t RtplotAircraftVersion = 4;

// Reads FileName into Block: 0 done; -3 not a version 4 file; otherwise the
// Windows code of a failed open or read (a file shorter than 96 bytes fails
// with ERROR_HANDLE_EOF, a folder, pipe or device with ERROR_ACCESS_DENIED,
// a file past 1 MiB with ERROR_FILE_TOO_LARGE). The file is read whole
// without blocking. Every failure is reported in a box here; Block is
// changed only on 0. The block: all zero, the name without
// its trailing blanks and control characters, the figures of the file,
// CraftType jet and Reliability 100.
int ReadRtplotAircraftFile(const std::string& FileName, TAircraftBlock& Block);

// The same from the file's bytes, without boxes: 0, -3, or ERROR_HANDLE_EOF
// when fewer than 96 bytes are given.
int ParseRtplotAircraft(const uint8_t* Data, size_t Size, TAircraftBlock& Block);
