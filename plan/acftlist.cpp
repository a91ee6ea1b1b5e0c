// The aircraft manager's list, the take-off speed rules and the reader of
// the older product's aircraft files.
#include "plan/acftlist.h"

#include <QString>

#include <cstring>
#include <sys/stat.h>

#include "core/kvxutils.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"

// ---- The list -------------------------------------------------------------------

std::string AircraftName(const TAircraftBlock& Block) { return FixedString(Block.Name); }

int TAircraftList::CompareNames(std::string_view A, std::string_view B)
{
    const QString a = QString::fromStdString(Cp1252ToUtf8(A));
    const QString b = QString::fromStdString(Cp1252ToUtf8(B));
    return QString::compare(a, b, Qt::CaseInsensitive);
}

void TAircraftList::Replace(int Index, const TAircraftBlock& Block)
{
    TEntry& e = entries_[static_cast<size_t>(Index)];
    e.Block = Block;
    e.Text = AircraftName(Block);
}

int TAircraftList::Add(const TAircraftBlock& Block)
{
    const std::string text = AircraftName(Block);
    // After every entry that does not sort behind the new one, so entries of
    // equal names keep the order in which they came.
    size_t place = 0;
    while (place < entries_.size() && CompareNames(entries_[place].Text, text) <= 0)
        ++place;
    entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(place), TEntry {text, Block});
    return static_cast<int>(place);
}

void TAircraftList::Delete(int Index)
{
    if (Valid(Index))
        entries_.erase(entries_.begin() + Index);
}

int TAircraftList::FindExact(std::string_view Text) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (CompareNames(entries_[i].Text, Text) == 0)
            return static_cast<int>(i);
    return -1;
}

std::vector<TAircraftBlock> TAircraftList::Blocks() const
{
    std::vector<TAircraftBlock> blocks;
    blocks.reserve(entries_.size());
    for (const TEntry& e : entries_)
        blocks.push_back(e.Block);
    return blocks;
}

// ---- Take-off speeds ------------------------------------------------------------

TTakeOffCheck CheckTakeOffSpeeds(int64_t V1, int64_t VR, int64_t V2)
{
    if (V1 == 0 && VR == 0 && V2 == 0)
        return TTakeOffCheck::Ok;
    if (V1 < 70)
        return TTakeOffCheck::BadV1;
    if (VR < V1 + 10)
        return TTakeOffCheck::BadVR;
    if (V2 < VR + 10)
        return TTakeOffCheck::BadV2;
    return TTakeOffCheck::Ok;
}

const char* TakeOffCheckMessage(TTakeOffCheck Check)
{
    switch (Check) {
    case TTakeOffCheck::Ok:
        return "";
    case TTakeOffCheck::BadV1:
        return "Invalid V1 Speed Value! Must be at least 70 knots";
    case TTakeOffCheck::BadVR:
        return "Vr Speed must be at least 10 knots higher than V1 Speed!";
    case TTakeOffCheck::BadV2:
        return "V2 Speed must be at least 10 knots higher than Vr Speed!";
    }
    return "";
}

// ---- The older product's aircraft file ------------------------------------------

namespace {

// Offsets of the .fpa file.
constexpr size_t FpaName = 2;
constexpr size_t FpaNameSize = 49;
constexpr size_t FpaCruiseSpeed = 52;
constexpr size_t FpaCruiseFuel = 56;
constexpr size_t FpaCruiseAlt = 60;
constexpr size_t FpaClimbSpeed = 64;
constexpr size_t FpaClimbRate = 68;
constexpr size_t FpaClimbFuel = 72;
constexpr size_t FpaDescentSpeed = 76;
constexpr size_t FpaDescentRate = 80;
constexpr size_t FpaDescentFuel = 84;
constexpr size_t FpaMaxFuel = 88;

// A .fpa file is 96 bytes; anything much larger is not one, and is not read.
constexpr uint64_t kMaxRtplotFileBytes = 1u << 20;

} // namespace

int ParseRtplotAircraft(const uint8_t* Data, size_t Size, TAircraftBlock& Block)
{
    if (Size < 2)
        return ERROR_HANDLE_EOF;
    if (GetU16LE(Data) != RtplotAircraftVersion)
        return -3;
    if (Size < RtplotAircraftFileSize)
        return ERROR_HANDLE_EOF;

    TAircraftBlock b {};
    char name[FpaNameSize + 1] = {};
    std::memcpy(name, Data + FpaName, FpaNameSize);
    TrimTrailingBlanks(name);
    SetFixedString(b.Name, name, true);
    b.CruiseSpeed = GetU32LE(Data + FpaCruiseSpeed);
    b.CruiseFuel = GetU32LE(Data + FpaCruiseFuel);
    b.CruiseAlt = GetU32LE(Data + FpaCruiseAlt);
    b.ClimbSpeed = GetU16LE(Data + FpaClimbSpeed);
    b.ClimbRate = GetU16LE(Data + FpaClimbRate);
    b.ClimbFuel = GetU32LE(Data + FpaClimbFuel);
    b.DescentSpeed = GetU16LE(Data + FpaDescentSpeed);
    b.DescentRate = GetU16LE(Data + FpaDescentRate);
    b.DescentFuel = GetU32LE(Data + FpaDescentFuel);
    b.MaxFuel = GetU32LE(Data + FpaMaxFuel);
    b.CraftType = ctJet;
    b.Reliability = 100;
    Block = b;
    return 0;
}

int ReadRtplotAircraftFile(const std::string& FileName, TAircraftBlock& Block)
{
    // Read whole through the shared reader, which opens without blocking and
    // takes regular files only: a named pipe or a device cannot hang the window.
    std::vector<uint8_t> data;
    uint64_t size = 0;
    if (const int rc = ReadWholeFile(FileName, data, kMaxRtplotFileBytes, &size)) {
        if (rc == ERROR_FILE_TOO_LARGE) {
            ShowMessageBox(FileTooLargeText(FileName, size), {}, MB_OK | MB_ICONERROR);
        } else {
            // What exists but is no regular file was opened and then refused
            // as unreadable; anything else failed to open.
            struct stat st {};
            const bool opened = ::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
            ShowOsErrorBox((opened ? "Can't read from file: " : "Can't create file: ") + FileName, rc);
        }
        return rc;
    }
    if (data.size() < sizeof(uint16_t)) {
        ShowOsErrorBox("Can't read from file: " + FileName, ERROR_HANDLE_EOF);
        return ERROR_HANDLE_EOF;
    }
    if (GetU16LE(data.data()) != RtplotAircraftVersion) {
        ShowMessageBox("Can't read from file: " + FileName + "\rNot a Rtplot 4.0 aircraft file", {},
                       MB_OK | MB_ICONERROR);
        return -3;
    }
    if (data.size() < RtplotAircraftFileSize) {
        ShowOsErrorBox("Can't read from file: " + FileName, ERROR_HANDLE_EOF);
        return ERROR_HANDLE_EOF;
    }
    return ParseRtplotAircraft(data.data(), data.size(), Block);
}
