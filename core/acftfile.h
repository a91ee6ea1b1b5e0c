// The user's aircraft file, aircraft.kvx4 in the data folder: a 48-byte head
// (the common container head, the head length and the selected aircraft's
// index) followed by 128-byte TAircraftBlock records up to the end of the
// file. The routines below read, enumerate, extend and rewrite it on the
// user-interface thread; each reports its own failures in a message box and
// returns a code (callers do not report again):
//    0  done;
//   -3  the file is not an aircraft file (it is left as it was);
//   -4  SaveAircraftFile: the callback refused a record (the old file stays);
//   >0  the Windows code of a failed open, read or write.
// When the file is missing, every routine that reads it first recreates the
// default file from the program's packed resource.
//
// A file shorter than the 48-byte head, or with a head of another kind or
// version, is refused. A file of just the head is a valid, empty list (saving
// an empty list writes one). Reading takes whole records only: a file whose
// length past the head is not a multiple of 128 keeps its complete records,
// and the bytes of the cut record at the end are ignored (a later add or save
// drops them); nothing is ever read past the end.
//
// Writing never destroys the old file: the new content goes to a temporary
// file in the same folder that replaces the old one only when complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/acftblock.h"
#include "core/container.h"
#include "core/statuscaption.h"

inline constexpr uint32_t AircraftFileHeadSize = 48;
inline constexpr uint32_t AircraftFileRecordSize = sizeof(TAircraftBlock);
// The packed default file: 59 aircraft, the 24th (index 23) selected.
inline constexpr int DefaultAircraftResourceId = 18846;

#pragma pack(push, 1)
struct TAircraftFileHead {
    TContainerHeader Common;  // kind ckAircraft, minor version 0
    uint32_t HeadLength;      // AircraftFileHeadSize
    uint32_t SelectedIndex;   // 0-based record index
    uint8_t Reserved[8];      // 0
};
#pragma pack(pop)
static_assert(sizeof(TAircraftFileHead) == AircraftFileHeadSize);
static_assert(offsetof(TAircraftFileHead, HeadLength) == 32);
static_assert(offsetof(TAircraftFileHead, SelectedIndex) == 36);
static_assert(offsetof(TAircraftFileHead, Reserved) == 40);

// A complete head for a file whose selected record is SelectedIndex.
TAircraftFileHead MakeAircraftFileHead(uint32_t SelectedIndex);
// The checks a head must pass, in this order: common head size 32, major
// version 4, minor version 0, the magic, kind ckAircraft, tag length 12.
bool IsValidAircraftFileHead(const TAircraftFileHead& Head);

// The data folder (created when missing) and "aircraft.kvx4".
std::string GetAircraftFileName();

// Writes the default file from the packed resource, replacing any file
// there. Returns what the extraction returns (0 done, -2 damaged resource,
// or a Windows code); the routines below go on to open the file either way
// and report what they find.
int RecreateDefaultAircraftFile(IStatusCaption* StatusWindow);

// Copies the selected record into Block. A selected index with no record
// behind it leaves Block as it was and gives 0. A selected record without
// the record mark is damaged: "The selected aircraft in <file> is damaged."
// is shown, Block is left as it was and the result is -3.
int ReadSelectedAircraft(IStatusCaption* StatusWindow, TAircraftBlock& Block);

// Called for each record in file order until it returns false.
using TAircraftEnumProc = bool (*)(const TAircraftBlock& Record, int Index, bool IsSelected, void* Context);
// Without a callback nothing is read and the result is 0.
int EnumerateAircraftFile(IStatusCaption* StatusWindow, TAircraftEnumProc Callback, void* Context);

// Selects the record whose Name equals Block's (exactly, case-sensitive)
// and that carries the record mark; without one, appends Block and selects it.
int AddAircraftToFile(IStatusCaption* StatusWindow, const TAircraftBlock& Block);

// Fills Record (handed over zeroed) with the record at Index; false stops the save.
using TAircraftSaveProc = bool (*)(TAircraftBlock& Record, int Index, void* Context);
// Rewrites the whole file: the head with SelectedIndex, then Count records
// from the callback. Returns 0, -4 when the callback refuses (the old file is
// kept whole), or the Windows code of a failed write. Without a callback
// nothing is done and the result is 0.
int SaveAircraftFile(IStatusCaption* StatusWindow, int Count, int SelectedIndex, void* Context,
                     TAircraftSaveProc Callback);
