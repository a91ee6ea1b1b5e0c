// The BGL reader: header and section walk, the VOR/ILS, NDB, marker and
// waypoint analyzers, the magnetic-variation grid and the scan log.
#include "dbbuilder/bglscanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/kvxconst.h"
#include "modules/modlib/navcalc.h"
#include "modules/modlib/strutil.h"
#include "dbbuilder/bglnum.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

// Nautical miles per kilometre, for 1 NM = 1.8532 km.
constexpr long double kNmPerKm = 0.53960716598316426853L;

// The longest name the database keeps of a navaid (char[26], terminated).
constexpr uint32_t kNameChars = 25;

} // namespace

// ---- Conversions ----------------------------------------------------------------

int32_t BglLatToPacked(uint32_t Value) { return degrees_to_packed(bgl_latitude(Value)); }
int32_t BglLonToPacked(uint32_t Value) { return degrees_to_packed(bgl_longitude(Value)); }

int16_t FeetFromMillimetres(int32_t Millimetres)
{
    return TruncClamp<int16_t>(Millimetres * 0.001L * 3.2808L);
}

int16_t FeetFromWholeMetres(int32_t Millimetres)
{
    return TruncClamp<int16_t>((Millimetres / 1000) * 3.2808L);
}

uint16_t TenthsNmFromMetres(float Metres)
{
    return TruncClamp<uint16_t>(Metres * 0.001L * kNmPerKm * 10);
}

uint16_t WholeNmTenthsFromMetres(float Metres)
{
    const long double nm = Metres * 0.001L * kNmPerKm;
    if (std::isnan(nm))
        return 0;
    return TruncClamp<uint16_t>(std::trunc(nm) * 10);
}

uint16_t Angle16FromDegrees(float Degrees)
{
    if (!std::isfinite(Degrees))
        return 0;
    // A whole number of turns drops out; fmod of an integral value is exact,
    // so this is the low 16 bits of the truncated value for any magnitude.
    const long double v = std::fmod(std::trunc(Degrees / 360.0L * 65536.0L), 65536.0L);
    return static_cast<uint16_t>(static_cast<int32_t>(v));
}

uint16_t AltitudeWordFromMetres(float Metres) { return TruncClamp<uint16_t>(Metres * 0.65536L); }

uint16_t RegionFromBgl(uint32_t Value)
{
    // Through the text, so that every code the database holds decodes to the
    // region it names (the unused codes 1 and above 1443 become "AA").
    char text[4];
    region_code_text(static_cast<uint16_t>(Value & 0x7FF), text);
    return EncodeRegionText(text);
}

void SetIdentFromBgl(char* Field, size_t FieldSize, uint32_t Packed)
{
    // A 32-bit value holds up to six symbols: the text needs 7 bytes, the
    // field is filled without a terminator when the ident is as long as it.
    char text[8];
    packed_ident_text(Packed, text);
    SetFixedString(Field, FieldSize, text, false);
}

std::string SystemErrorText(int Code)
{
    std::string text = SysErrorMessage(Code).substr(0, 256);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) < '!' || text.back() == '.'))
        text.pop_back();
    return text;
}

// ---- Scanner: life, log ------------------------------------------------------------

TBglScanner::TBglScanner() : Navaids(std::make_unique<TNavaids>()) {}

TBglScanner::~TBglScanner()
{
    Mapper.Close();
    CloseLog();
}

void TBglScanner::SetOutputFile(const std::string& Path) { OutputPath = Path; }

void TBglScanner::SetLogFile(const std::string& Path)
{
    LogPath = Path;
    if ((Flags & sfLog) == 0)
        return;
    CloseLog();
    LogFile = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void TBglScanner::CloseLog()
{
    if (LogFile >= 0)
        ::close(LogFile);
    LogFile = -1;
}

void TBglScanner::WriteLogLine(TBglLogLevel Level, const char* Prefix, const char* Text)
{
    if (LogFile >= 0) {
        std::string line = Prefix;
        line += Text;
        line += '\n';
        // A log that cannot be written is not worth failing the scan for.
        (void)PlatformWrite(LogFile, line.data(), line.size());
    }
    if (LogSink)
        LogSink(Level, Text);
}

#define KVX_FORMAT_LOG_TEXT(text)                               \
    char text[4096];                                            \
    do {                                                        \
        va_list args;                                           \
        va_start(args, Format);                                 \
        std::vsnprintf(text, sizeof text, Format, args);        \
        va_end(args);                                           \
    } while (0)

void TBglScanner::LogDebug(const char* Format, ...)
{
    if (!DebugEnabled || (LogFile < 0 && !LogSink))
        return;
    KVX_FORMAT_LOG_TEXT(text);
    WriteLogLine(TBglLogLevel::Debug, "* DEBG: ", text);
}

void TBglScanner::LogTrace(const char* Format, ...)
{
    if (!DebugEnabled || (LogFile < 0 && !LogSink))
        return;
    KVX_FORMAT_LOG_TEXT(text);
    WriteLogLine(TBglLogLevel::Trace, "* TRACE: ", text);
}

void TBglScanner::LogError(const char* Format, ...)
{
    if (LogFile < 0 && !LogSink)
        return;
    KVX_FORMAT_LOG_TEXT(text);
    WriteLogLine(TBglLogLevel::Error, "* ERROR: ", text);
}

#undef KVX_FORMAT_LOG_TEXT

// ---- File and section walk ------------------------------------------------------------

void TBglScanner::AnalyzeBgl(const std::string& Path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(Path, ec);
    if (ec) {
        const int code = ErrnoToWinError(ec.value());
        LogError("Could not open %s. Error %d\n(%s)", Path.c_str(), code, SystemErrorText(code).c_str());
        return;
    }
    AnalyzeBgl(Path, static_cast<uint32_t>(size));
}

void TBglScanner::AnalyzeBgl(const std::string& Path, uint32_t Size)
{
    CurrentFile = Path;
    const int rc = Mapper.Open(Path, Size);
    if (rc == MapperFileChanged) {
        LogError("File %s changed while it was scanned and was skipped.", Path.c_str());
        return;
    }
    if (rc != 0) {
        LogError("Could not open %s. Error %d\n(%s)", Path.c_str(), rc, SystemErrorText(rc).c_str());
        return;
    }
    try {
        const bool header = Mapper.Fits(16, 4) && Mapper.U8(1) == 2 && Mapper.U32(16) == BglHeaderMagic;
        if (header) {
            const uint32_t count = Mapper.U32(20);
            // The whole table must be there before the walk starts, so a
            // damaged count cannot drive a long loop of failing reads.
            if (!Mapper.Fits(BglHeaderSize, uint64_t{count} * BglSectionEntrySize)) {
                char text[160];
                std::snprintf(text, sizeof text, "the table of %u sections runs past the end of the file (%u bytes)",
                              count, Mapper.Size);
                throw EBglRangeError(text);
            }
            for (uint32_t i = 0; i < count; ++i) {
                const uint64_t entry = BglHeaderSize + uint64_t{i} * BglSectionEntrySize;
                const uint32_t type = Mapper.U32(entry);
                const uint32_t subsections = Mapper.U32(entry + 8);
                const uint32_t table = Mapper.U32(entry + 12);
                if (type == bstBoundary) {
                    if (Flags & sfCenters)
                        AnalyzeBoundaries(subsections, table, Mapper.U32(entry + 16));
                } else {
                    AnalyzeSection(type, subsections, table);
                }
            }
        } else {
            const uint32_t grid = Mapper.U32(BglGridOffsetPosition);
            if (grid != 0)
                WriteMagDegFile(grid);
            else
                LogTrace("%s seems not to be a valid fs2004/fsx BGL\n", Path.c_str());
        }
    } catch (const std::exception& e) {
        LogError("%s: %s", Path.c_str(), e.what());
        LogError("An exception has been caught in function AnalyzeBgl(). File was:\n%s", Path.c_str());
    }
    Mapper.Close();
}

void TBglScanner::AnalyzeSection(uint32_t Type, uint32_t Count, uint32_t TableOffset)
{
    bool wanted;
    switch (Type) {
    case bstAirport: wanted = Flags & sfAirports; break;
    case bstVor: wanted = Flags & (sfIls | sfVor); break;
    case bstNdb: wanted = Flags & sfNdb; break;
    case bstMarker: wanted = Flags & sfMarkers; break;
    case bstWaypoint: wanted = Flags & sfGps; break;
    default: wanted = false; break;
    }
    if (!wanted)
        return;
    if (TableOffset >= Mapper.Size) {
        LogError("Section of type %u: its subsection table at 0x%08x lies outside the file (%u bytes); section skipped\n",
                 Type, TableOffset, Mapper.Size);
        return;
    }
    if (!Mapper.Fits(TableOffset, uint64_t{Count} * BglSubsectionEntrySize)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "section of type %u: its table of %u subsections at 0x%08x runs past the end of the file (%u bytes)",
                      Type, Count, TableOffset, Mapper.Size);
        throw EBglRangeError(text);
    }
    for (uint32_t i = 0; i < Count; ++i) {
        const uint64_t entry = TableOffset + uint64_t{i} * BglSubsectionEntrySize;
        const uint32_t records = Mapper.U32(entry + 4);
        const uint32_t offset = Mapper.U32(entry + 8);
        const uint32_t size = Mapper.U32(entry + 12);
        if (!Mapper.Fits(offset, size)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "section of type %u, subsection %u: its %u bytes of records at 0x%08x run past the end "
                          "of the file (%u bytes)",
                          Type, i, size, offset, Mapper.Size);
            throw EBglRangeError(text);
        }
        bool ok = true;
        switch (Type) {
        case bstAirport: ok = AnalyzeAirport(offset, size); break;
        case bstVor: ok = AnalyzeVorIls(offset, size); break;
        case bstNdb: ok = AnalyzeNdb(records, offset, size); break;
        case bstMarker: ok = AnalyzeMarkers(records, offset, size); break;
        case bstWaypoint: ok = AnalyzeWaypoints(records, offset, size); break;
        default: break;
        }
        if (!ok)
            return;
    }
}

bool TBglScanner::ReadRecordHead(const char* What, uint64_t Offset, uint64_t BlockEnd, uint16_t& Kind,
                                 uint32_t& Size)
{
    if (Offset > BlockEnd || BlockEnd - Offset < BglRecordHeadSize) {
        LogError("%s at offset 0x%08llx: its head runs past 0x%08llx, the end of its block; rest of the section "
                 "skipped\n",
                 What, Hex(Offset), Hex(BlockEnd));
        return false;
    }
    Kind = Mapper.U16(Offset);
    Size = Mapper.U32(Offset + 2);
    return true;
}

bool TBglScanner::CheckRecordSize(const char* What, uint64_t Offset, uint32_t Size, uint32_t MinSize,
                                  uint64_t BlockEnd)
{
    if (Size == 0 || Size < MinSize) {
        LogError("%s at offset 0x%08llx has size %u, less than the %u bytes of its fields; rest of the section "
                 "skipped\n",
                 What, Hex(Offset), Size, std::max<uint32_t>(MinSize, 1));
        return false;
    }
    if (Offset > BlockEnd || Size > BlockEnd - Offset) {
        LogError("%s at offset 0x%08llx (size %u) runs past 0x%08llx, the end of its block; rest of the section "
                 "skipped\n",
                 What, Hex(Offset), Size, Hex(BlockEnd));
        return false;
    }
    return true;
}

// ---- VOR and ILS ---------------------------------------------------------------------

bool TBglScanner::AnalyzeVorIls(uint32_t Offset, uint32_t Size)
{
    const uint64_t end = uint64_t{Offset} + Size;
    uint64_t pos = Offset;
    while (pos < end) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("VOR/ILS record", pos, end, kind, size))
            return false;
        if (kind != brVor)
            return true;
        if (!CheckRecordSize("VOR/ILS record", pos, size, BglVorHeadSize, end))
            return false;
        if (!AnalyzeVorIlsRecord(static_cast<uint32_t>(pos), size))
            return false;
        pos += size;
    }
    return true;
}

bool TBglScanner::AnalyzeVorIlsRecord(uint32_t Offset, uint32_t Size)
{
    const uint64_t rec = Offset;
    const uint8_t type = Mapper.U8(rec + 6);
    const uint8_t bglFlags = Mapper.U8(rec + 7);
    const bool ils = type == BglIlsType;
    if (ils ? (Flags & sfIls) == 0 : (Flags & sfVor) == 0)
        return true;

    bool hasLocalizer = false, hasGlideSlope = false, hasDme = false;
    float heading = 0, gsRange = 0, gsPitch = 0;
    uint32_t gsLon = 0, gsLat = 0;
    int32_t gsElevation = 0;
    char name[kNameChars + 1] = {};

    // Sub-records up to the end of the record. A kind this reader does not
    // take ends the walk quietly; a known one that is too short for its
    // fields, or runs past the record, makes the record malformed.
    const uint64_t recEnd = rec + Size;
    uint64_t sub = rec + BglVorHeadSize;
    while (recEnd - sub >= BglRecordHeadSize) {
        const uint16_t kind = Mapper.U16(sub);
        const uint32_t size = Mapper.U32(sub + 2);
        const char* what;
        uint32_t need;
        if (kind == brLocalizer && ils) {
            what = "localizer sub-record";
            need = 12;
        } else if (kind == brGlideSlope && ils) {
            what = "glide-slope sub-record";
            need = 28;
        } else if (kind == brDme) {
            what = "DME sub-record";
            need = BglRecordHeadSize;
        } else if (kind == brName) {
            what = "name sub-record";
            need = BglRecordHeadSize;
        } else {
            break;
        }
        if (!CheckRecordSize(what, sub, size, need, recEnd))
            return false;
        switch (kind) {
        case brLocalizer:
            hasLocalizer = true;
            heading = Mapper.F32(sub + 8);
            break;
        case brGlideSlope:
            hasGlideSlope = true;
            gsLon = Mapper.U32(sub + 8);
            gsLat = Mapper.U32(sub + 12);
            gsElevation = Mapper.I32(sub + 16);
            gsRange = Mapper.F32(sub + 20);
            gsPitch = Mapper.F32(sub + 24);
            break;
        case brDme:
            hasDme = true;
            break;
        case brName: {
            const uint32_t n = std::min(size - BglRecordHeadSize, kNameChars);
            std::memset(name, 0, sizeof name);
            std::memcpy(name, Mapper.Chars(sub + BglRecordHeadSize, n).data(), n);
            break;
        }
        }
        sub += size;
    }

    const uint32_t lon = Mapper.U32(rec + 8);
    const uint32_t lat = Mapper.U32(rec + 12);
    const int32_t elevation = Mapper.I32(rec + 16);
    const uint32_t freq = Mapper.U32(rec + 20);
    const float range = Mapper.F32(rec + 24);
    const float magVar = Mapper.F32(rec + 28);
    const uint32_t ident = Mapper.U32(rec + 32);
    const uint32_t region = Mapper.U32(rec + 36);

    if (ils) {
        _tag_ils_rec r{};
        r.Kind = kcIls;
        r.Size = sizeof r;
        r.Lat = BglLatToPacked(lat);
        r.Lon = BglLonToPacked(lon);
        // With a glide slope its antenna gives height and range.
        r.Elevation = FeetFromMillimetres(hasGlideSlope ? gsElevation : elevation);
        r.Range = TenthsNmFromMetres(hasGlideSlope ? gsRange : range);
        r.Freq = static_cast<int32_t>(freq);
        SetIdentFromBgl(r.Ident, ident);
        std::memcpy(r.Name, name, sizeof r.Name);
        r.MagVar = Angle16FromDegrees(magVar);
        r.Flags = ilsLocalizer | (hasGlideSlope ? ilsGlideSlope : 0) | (hasDme ? ilsDme : 0) |
                  ((bglFlags & 0x04) ? ilsBackCourse : 0);
        r.Course = hasLocalizer ? Angle16FromDegrees(heading) : 0;
        if (hasGlideSlope) {
            r.GlideSlopeAngle = Angle16FromDegrees(gsPitch);
            r.GlideSlopeLat = BglLatToPacked(gsLat);
            r.GlideSlopeLon = BglLonToPacked(gsLon);
        }
        r.Region = RegionFromBgl(region);
        Navaids->AddIls(r);
    } else {
        _tag_vor_rec r{};
        r.Kind = kcVor;
        r.Size = sizeof r;
        r.Lat = BglLatToPacked(lat);
        r.Lon = BglLonToPacked(lon);
        r.Elevation = FeetFromWholeMetres(elevation);
        r.Range = TenthsNmFromMetres(range);
        r.Freq = static_cast<int32_t>(freq);
        SetIdentFromBgl(r.Ident, ident);
        rtrim(name);
        std::memcpy(r.Name, name, sizeof r.Name);
        r.MagVar = Angle16FromDegrees(magVar);
        r.ClassAndFlags = static_cast<uint16_t>(type << 8 | bglFlags);
        r.Region = RegionFromBgl(region);
        Navaids->AddVor(r);
    }
    return true;
}

// ---- NDB ---------------------------------------------------------------------------

bool TBglScanner::AnalyzeNdb(uint32_t Count, uint32_t Offset, uint32_t Size)
{
    const uint64_t end = uint64_t{Offset} + Size;
    uint64_t pos = Offset;
    // The kind word is not checked: the section holds NDB records only.
    for (uint32_t i = 0; i < Count && pos < end; ++i) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("NDB record", pos, end, kind, size))
            return false;
        if (!CheckRecordSize("NDB record", pos, size, BglNdbHeadSize, end))
            return false;

        // The name sub-record follows the 40-byte head; a record without room
        // for one has no name.
        char name[kNameChars + 1] = {};
        if (size >= BglNdbHeadSize + BglRecordHeadSize) {
            const uint64_t sub = pos + BglNdbHeadSize;
            const uint32_t subSize = Mapper.U32(sub + 2);
            if (!CheckRecordSize("NDB name sub-record", sub, subSize, BglRecordHeadSize, pos + size))
                return false;
            const uint32_t n = std::min(subSize - BglRecordHeadSize, kNameChars);
            std::memcpy(name, Mapper.Chars(sub + BglRecordHeadSize, n).data(), n);
        }

        _tag_ndb_rec r{};
        r.Kind = kcNdb;
        r.Size = sizeof r;
        r.Lat = BglLatToPacked(Mapper.U32(pos + 16));
        r.Lon = BglLonToPacked(Mapper.U32(pos + 12));
        r.Elevation = FeetFromWholeMetres(Mapper.I32(pos + 20));
        r.Range = WholeNmTenthsFromMetres(Mapper.F32(pos + 24));
        // Hz x 1000 in 32 bits, as the database keeps NDB frequencies.
        r.Freq = static_cast<int32_t>(Mapper.U32(pos + 8) * 1000u);
        SetIdentFromBgl(r.Ident, Mapper.U32(pos + 32));
        std::memcpy(r.Name, name, sizeof r.Name);
        r.Region = RegionFromBgl(Mapper.U32(pos + 36));
        r.MagVar = Angle16FromDegrees(Mapper.F32(pos + 28));
        Navaids->AddNdb(r);
        pos += size;
    }
    return true;
}

// ---- Marker beacons ---------------------------------------------------------------------

bool TBglScanner::AnalyzeMarkers(uint32_t Count, uint32_t Offset, uint32_t Size)
{
    const uint64_t end = uint64_t{Offset} + Size;
    uint64_t pos = Offset;
    for (uint32_t i = 0; i < Count && pos < end; ++i) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("marker record", pos, end, kind, size))
            return false;
        if (kind != brMarker)
            return true;
        if (!CheckRecordSize("marker record", pos, size, BglMarkerMinSize, end))
            return false;
        // +7: 0 inner, 1 middle, 2 outer; other values are no marker we keep.
        const uint8_t which = Mapper.U8(pos + 7);
        if (which <= 2) {
            const uint16_t markerKind = static_cast<uint16_t>(kcInnerMarker + which);
            Navaids->AddMarker(markerKind, BglLatToPacked(Mapper.U32(pos + 12)), BglLonToPacked(Mapper.U32(pos + 8)));
        }
        pos += size;
    }
    return true;
}

// ---- Waypoints and airways -----------------------------------------------------------------

namespace {

// One neighbour of an airway entry (12 bytes): u32 type in the low five bits
// (0 none, 1 NDB, 2 VOR, 3 other) with the packed ident above, u32 region
// code in the low 11 bits, f32 minimum altitude in metres.
struct TRawNeighbour {
    uint32_t Ident = 0;
    uint16_t Region = 0;
    uint16_t Altitude = 0;
};

TRawNeighbour ReadNeighbour(const TMemoryMapper& m, uint64_t at)
{
    TRawNeighbour n;
    const uint32_t word = m.U32(at);
    if ((word & 0x1F) == 0)  // no waypoint on this side
        return n;
    n.Ident = word & ~uint32_t{0x1F};
    n.Region = RegionFromBgl(m.U32(at + 4));
    n.Altitude = AltitudeWordFromMetres(m.F32(at + 8));
    return n;
}

} // namespace

bool TBglScanner::AnalyzeWaypoints(uint32_t Count, uint32_t Offset, uint32_t Size)
{
    const uint64_t end = uint64_t{Offset} + Size;
    uint64_t pos = Offset;
    for (uint32_t i = 0; i < Count && pos < end; ++i) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("waypoint record", pos, end, kind, size))
            return false;
        if (kind != brWaypoint)
            return true;
        if (!CheckRecordSize("waypoint record", pos, size, BglWaypointHeadSize, end))
            return false;
        const uint8_t type = Mapper.U8(pos + 6);
        const uint32_t entries = Mapper.U8(pos + 7);
        if (BglWaypointHeadSize + entries * BglAirwayEntrySize > size) {
            LogError("waypoint record at offset 0x%08llx: its %u airway entries run past its size of %u bytes; rest "
                     "of the section skipped\n",
                     Hex(pos), entries, size);
            return false;
        }

        auto node = std::make_unique<TGpsNodeObject>();
        node->Kind = kcGps;
        node->TypeWord = static_cast<uint16_t>(type << 8);
        node->Lon = BglLonToPacked(Mapper.U32(pos + 8));
        node->Lat = BglLatToPacked(Mapper.U32(pos + 12));
        SetIdentFromBgl(node->Ident, Mapper.U32(pos + 20));
        node->Region = RegionFromBgl(Mapper.U32(pos + 24));

        for (uint32_t j = 0; j < entries; ++j) {
            const uint64_t e = pos + BglWaypointHeadSize + uint64_t{j} * BglAirwayEntrySize;
            const uint8_t airway = Mapper.U8(e);
            _tag_rte_rec_v4 s{};
            const std::string_view name = Mapper.Chars(e + 1, 8);  // not terminated when full
            s.SetName(FixedString(name.data(), name.size()));
            const TRawNeighbour next = ReadNeighbour(Mapper, e + 9);
            const TRawNeighbour prev = ReadNeighbour(Mapper, e + 21);
            s.NextIdent = next.Ident;
            s.NextRegion = next.Region;
            s.NextAltitude = next.Altitude;
            s.PrevIdent = prev.Ident;
            s.PrevRegion = prev.Region;
            s.PrevAltitude = prev.Altitude;
            switch (airway) {
            case bawVictor:
                s.Kind = kcVictorAirway;
                node->Segments.Add(s);
                break;
            case bawJet:
                s.Kind = kcJetRoute;
                node->Segments.Add(s);
                break;
            case bawBoth:
                s.Kind = kcJetRoute;
                node->Segments.Add(s);
                s.Kind = kcVictorAirway;
                node->Segments.Add(s);
                break;
            default:
                LogTrace("waypoint record at offset 0x%08llx: airway entry %u of unknown type %u skipped\n", Hex(pos),
                         j, airway);
                break;
            }
        }
        node->RouteCount = static_cast<uint16_t>(node->Segments.Count());
        // A waypoint already collected (same ident and region) stays; this one is dropped.
        Navaids->AddGpsNode(std::move(node));
        pos += size;
    }
    return true;
}

// ---- Magnetic variation -------------------------------------------------------------------

void TBglScanner::WriteMagDegFile(uint32_t GridOffset)
{
    LogDebug("WriteMagDegFile\n");
    const std::string path = DataFilePath("magvar.db");
    // Copying from the offset when a header stands there would shift every
    // column by four cells. A header with a cut-off grid, or bytes that are
    // neither layout, would give a partial or made-up grid: keep the old one.
    uint64_t grid;
    if (Mapper.Fits(GridOffset, uint64_t{MagVarGridHeaderSize} + MagVarGridSize) &&
        Mapper.U16(GridOffset) == MagVarGridColumns && Mapper.U16(uint64_t{GridOffset} + 2) == MagVarGridRows) {
        grid = uint64_t{GridOffset} + MagVarGridHeaderSize;
    } else if (uint64_t{GridOffset} + MagVarGridSize == Mapper.Size) {
        grid = GridOffset;
    } else {
        LogError("%s holds no magnetic variation grid at offset 0x%08x: neither a grid header of %u columns and %u "
                 "rows followed by its %u bytes, nor %u bytes ending the file (%u bytes); %s is left as it was\n",
                 CurrentFile.c_str(), GridOffset, unsigned{MagVarGridColumns}, unsigned{MagVarGridRows},
                 MagVarGridSize, MagVarGridSize, Mapper.Size, path.c_str());
        return;
    }
    TSafeFileWriter writer(path);
    int rc = writer.Open();
    if (rc == 0) {
        LogTrace("Writing Magnetic Deviation Table to %s", path.c_str());
        rc = writer.Write(Mapper.Base + grid, MagVarGridSize);
        if (rc == 0)
            rc = writer.Commit();
    }
    if (rc != 0) {
        writer.Abort();
        LogError("Could not write %s. Error %d\n(%s)", path.c_str(), rc, SystemErrorText(rc).c_str());
        return;
    }
    LogTrace("Successfully written %d bytes to %s\n", static_cast<int>(MagVarGridSize), path.c_str());
}
