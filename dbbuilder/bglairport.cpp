// Airports (section 3) and boundaries (section 32) of a BGL file: airports
// with their runways, frequencies and parking spots, the aprons and taxiway
// network of each airport, and the boundaries that carry a frequency, which
// become control centres.
//
// Every count and size read here is checked against the record or
// sub-record that holds it before anything is read or allocated: a
// sub-record that runs past its airport, or entries that run past their
// sub-record, make the airport malformed; it is dropped with a logged error
// and the rest of its section is skipped.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dbbuilder/bglscanner.h"
#include "dbbuilder/bglnum.h"
#include "modules/modlib/navcalc.h"

namespace {

// The longest airport name the database keeps (char[30], unterminated when full).
constexpr uint32_t kAirportNameChars = 30;
// Boundary texts: the centre's short name (char[8]) and its frequency name (char[32]).
constexpr uint32_t kCenterNameChars = 8;
constexpr uint32_t kCenterLongNameChars = 32;
// Scenery surface code of an unknown surface, and the database's.
constexpr uint16_t kBglSurfaceUnknown = 254;
constexpr uint16_t kSurfaceUnknown = 24;
// Taxiway path type kept in the network (the others are runways, parking
// links and the like).
constexpr uint8_t kPathTaxiway = 1;
// Boundary line points that are kept: plain line vertices (1 is a start,
// 3 to 6 arcs and circles).
constexpr uint8_t kBoundaryLinePoint = 2;

// The primes from 2 to 4099 (there are 565), by a sieve at compile time.
constexpr uint32_t kPrimeLimit = 4099;
constexpr size_t kPrimeCount = 565;

constexpr std::array<uint16_t, kPrimeCount> MakePrimeTable()
{
    std::array<bool, kPrimeLimit + 1> composite{};
    std::array<uint16_t, kPrimeCount> primes{};
    size_t n = 0;
    for (uint32_t i = 2; i <= kPrimeLimit; ++i) {
        if (composite[i])
            continue;
        if (n < kPrimeCount)
            primes[n] = static_cast<uint16_t>(i);
        ++n;
        for (uint32_t j = i * i; j <= kPrimeLimit; j += i)
            composite[j] = true;
    }
    return primes;
}

constexpr std::array<uint16_t, kPrimeCount> kPrimes = MakePrimeTable();
static_assert(kPrimes.front() == 2 && kPrimes[kPrimeCount - 1] == kPrimeLimit);

uint32_t IntegerSqrt(uint64_t v)
{
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return static_cast<uint32_t>(r);
}

} // namespace

// ---- Conversions ----------------------------------------------------------------

int16_t FeetFromMetres(float Metres) { return TruncClamp<int16_t>(Metres * 3.2808L); }

int16_t RadiusFromMetres(float Metres) { return TruncClamp<int16_t>(Metres * 128.0L); }

uint32_t Angle32FromDegrees(float Degrees)
{
    if (!std::isfinite(Degrees))
        return 0;
    // As Angle16FromDegrees: the low 32 bits of the truncated value.
    const long double v = std::fmod(std::trunc(Degrees / 360.0L * 4294967296.0L), 4294967296.0L);
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

uint16_t RunwayNumberFromBgl(uint8_t Number)
{
    switch (Number) {
    case 37: return 36;
    case 38: return 9;
    case 39: return 13;
    case 40: return 4;
    default: return Number;
    }
}

// ---- Offset hash ---------------------------------------------------------------------

uint32_t NextPrime(uint32_t n)
{
    if (n <= 2)
        return n;
    if (n % 2 == 0)
        ++n;
    if (n <= kPrimeLimit)
        return *std::lower_bound(kPrimes.begin(), kPrimes.end(), n);
    if (n > kPrimeLimit * kPrimeLimit)
        return n;
    // Every candidate stays below 4100 squared, so the table's primes are
    // enough to test it.
    for (uint32_t c = n;; c += 2) {
        const uint32_t root = IntegerSqrt(c);
        bool prime = true;
        for (size_t i = 1; i < kPrimeCount && kPrimes[i] <= root; ++i) {
            if (c % kPrimes[i] == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            return c;
    }
}

void TOffsetHash::HashCreate(uint32_t Entries) { Slots.assign(NextPrime(Entries), 0); }

bool TOffsetHash::HashFind(uint32_t Value, uint32_t& Slot) const
{
    const uint32_t count = SlotCount();
    Slot = 0;
    if (count == 0)
        return false;
    Slot = Value % count;
    // Bounded by the slot count, so even a full table cannot loop.
    for (uint32_t probes = 0; probes < count; ++probes) {
        const uint32_t v = Slots[Slot];
        if (v == 0)
            return false;
        if (v == Value)
            return true;
        Slot = Slot + 1 == count ? 0 : Slot + 1;
    }
    return false;
}

bool TOffsetHash::HashAdd(uint32_t Value)
{
    uint32_t slot;
    if (HashFind(Value, slot))
        return false;
    if (Value != 0 && slot < SlotCount() && Slots[slot] == 0)
        Slots[slot] = Value;
    return true;
}

void TOffsetHash::HashFree() { std::vector<uint32_t>().swap(Slots); }

// ---- Airports ------------------------------------------------------------------------

bool TBglScanner::AnalyzeAirport(uint32_t Offset, uint32_t Size)
{
    const uint64_t end = uint64_t{Offset} + Size;
    uint64_t pos = Offset;
    // Two kinds are read: 0x03 and its long form 0x3C, whose sub-records
    // start 4 bytes later. Newer simulators write airports of other kinds
    // with heads of their own; read as one of these, they would give a
    // made-up name size and cost the rest of the subsection. They are
    // skipped whole by their own size.
    while (pos < end) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("airport record", pos, end, kind, size))
            return false;
        if (kind != brAirport && kind != brAirportLong) {
            if (!CheckRecordSize("airport record", pos, size, BglRecordHeadSize, end))
                return false;
            if (SkippedAirportKinds.insert(kind).second)
                LogTrace("Airport record of kind 0x%04x at offset 0x%08llx of %s skipped: only kinds 0x0003 and "
                         "0x003c are read (later records of this kind are skipped without a message)\n",
                         unsigned{kind}, Hex(pos), CurrentFile.c_str());
            pos += size;
            continue;
        }
        const uint32_t head = kind == brAirportLong ? BglAirportHeadSize + 4 : BglAirportHeadSize;
        if (!CheckRecordSize("airport record", pos, size, head + BglRecordHeadSize, end))
            return false;
        if (!AnalyzeAirportRecord(pos, size, head))
            return false;
        pos += size;
    }
    return true;
}

bool TBglScanner::AnalyzeAirportRecord(uint64_t Offset, uint32_t Size, uint32_t HeadSize)
{
    const uint64_t rec = Offset;
    const uint64_t recEnd = rec + Size;

    // An optional delete sub-record, then the name.
    uint64_t name = rec + HeadSize;
    if (Mapper.U16(name) == brDelete) {
        const uint32_t size = Mapper.U32(name + 2);
        if (!CheckRecordSize("airport delete sub-record", name, size, BglRecordHeadSize, recEnd))
            return false;
        name += size;
    }
    uint16_t nameKind;
    uint32_t nameSize;
    if (!ReadRecordHead("airport name sub-record", name, recEnd, nameKind, nameSize) ||
        !CheckRecordSize("airport name sub-record", name, nameSize, BglRecordHeadSize, recEnd))
        return false;

    char icao[8];
    packed_ident_text(Mapper.U32(rec + 40), icao);
    LogDebug("AnalyzeAirport ICAO=%s offset=0x%.8x\n", icao, static_cast<unsigned>(rec));

    const float magVar = Mapper.F32(rec + 36);
    auto airport = std::make_unique<TBuilderAirport>();
    airport->Kind = kcAirport;
    airport->Size = sizeof(TAirportInfo);
    airport->Lat = BglLatToPacked(Mapper.U32(rec + 16));
    airport->Lon = BglLonToPacked(Mapper.U32(rec + 12));
    airport->Elevation = FeetFromMillimetres(Mapper.I32(rec + 20));
    airport->MagVar = Angle16FromDegrees(magVar);
    SetIdentFromBgl(airport->Ident, Mapper.U32(rec + 40));
    // A long name is cut to the field; the rest of the record is read as usual.
    const uint32_t nameChars = std::min(nameSize - BglRecordHeadSize, kAirportNameChars);
    std::memcpy(airport->Name, Mapper.Chars(name + BglRecordHeadSize, nameChars).data(), nameChars);

    TaxiPoints.Clear();
    TaxiPaths.Clear();
    std::vector<std::unique_ptr<TApronObject>> aprons;

    for (uint64_t sub = name + nameSize; sub < recEnd;) {
        uint16_t kind;
        uint32_t size;
        if (!ReadRecordHead("airport sub-record", sub, recEnd, kind, size))
            return false;
        uint32_t need = BglRecordHeadSize;
        switch (kind) {
        case brRunway: need = BglRunwayMinSize; break;
        case brFrequency: need = BglFrequencyMinSize; break;
        case brTaxiPoint:
        case brParking:
        case brParkingLong:
        case brTaxiPath: need = 8; break;
        case brApron: need = 9; break;
        default: break;
        }
        if (!CheckRecordSize("airport sub-record", sub, size, need, recEnd))
            return false;

        bool ok = true;
        switch (kind) {
        case brRunway: {
            _tag_rwy_rec r{};
            r.Kind = kcRunway;
            r.Size = sizeof r;
            r.Lat = BglLatToPacked(Mapper.U32(sub + 24));
            r.Lon = BglLonToPacked(Mapper.U32(sub + 20));
            r.Elevation = FeetFromMillimetres(Mapper.I32(sub + 28));
            const uint16_t surface = Mapper.U16(sub + 6);
            r.Surface = surface == kBglSurfaceUnknown ? kSurfaceUnknown : surface;
            r.Length = FeetFromMetres(Mapper.F32(sub + 32));
            r.Width = FeetFromMetres(Mapper.F32(sub + 36));
            r.Heading = Angle16FromDegrees(Mapper.F32(sub + 40));
            r.Designator = Mapper.U8(sub + 9);
            r.Number = RunwayNumberFromBgl(Mapper.U8(sub + 8));
            r.MagVar = airport->MagVar;
            r.PrimaryEndValue = Mapper.U32(sub + 12);
            r.SecondaryEndValue = Mapper.U32(sub + 16);
            airport->Runways.Add(r);
            break;
        }
        case brFrequency:
            airport->Frequencies.Add(
                _tag_freq_rec{Mapper.U16(sub + 6), static_cast<int32_t>(Mapper.U32(sub + 8))});
            break;
        case brTaxiPoint:
            if (Flags & sfTaxi)
                ok = AnalyzeTaxiwayPoint(icao, sub, size);
            break;
        case brParking:
        case brParkingLong:
            ok = AnalyzeTaxiwayParking(icao, sub, size, *airport);
            break;
        case brTaxiPath:
            if (Flags & sfTaxi)
                ok = AnalyzeTaxiwayPaths(icao, sub, size);
            break;
        case brApron:
            if (Flags & sfTaxi)
                ok = AnalyzeAprons(icao, sub, size, airport->Ident, aprons);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
        sub += size;
    }

    std::unique_ptr<TTaxiInfoObject> taxi = BuildTaxiInfo(airport->Ident);
    // An airport already collected (from an earlier file) stays with its own
    // aprons and taxiways; this one's go with it, so one airport never gets
    // two ground layouts.
    if (Navaids->AddAirport(std::move(airport)) < 0) {
        LogTrace("Airport %s at offset 0x%.8x is already known; dropped with its aprons and taxiways\n", icao,
                 static_cast<unsigned>(rec));
        return true;
    }
    for (auto& apron : aprons)
        Navaids->AddApron(std::move(apron));
    if (taxi)
        Navaids->AddTaxiInfo(std::move(taxi));
    return true;
}

bool TBglScanner::AnalyzeTaxiwayParking(const char* Icao, uint64_t Offset, uint32_t Size, TBuilderAirport& Airport)
{
    LogDebug("AnalyzeTaxiwayParking\n");
    if (Mapper.U16(Offset + 6) == 0)
        return true;
    // Entries run to the end of the sub-record, whatever the count says.
    // Each: u32 name/type/airline count, f32 radius, f32 heading, 16 more
    // bytes in the long kind, u32 lon, u32 lat, 4 bytes per airline code.
    const uint32_t extra = Mapper.U16(Offset) == brParkingLong ? 16 : 0;
    const uint64_t fixed = 12 + extra + 8;
    const uint64_t end = Offset + Size;
    uint64_t e = Offset + 8;
    do {
        uint64_t entry = fixed;
        if (end - e >= fixed)
            entry += uint64_t{Mapper.U8(e + 3)} * 4;  // airline codes
        if (end - e < entry) {
            LogError("Parking sub-record of %s at offset 0x%08llx: an entry at 0x%08llx runs past its end at "
                     "0x%08llx; rest of the section skipped\n",
                     Icao, Hex(Offset), Hex(e), Hex(end));
            return false;
        }
        _tag_parking_rec41 p{};
        p.Marker = -1;
        p.TypeAndNumber = Mapper.U16(e + 1);
        p.NameWord = Mapper.U8(e);
        p.Radius = RadiusFromMetres(Mapper.F32(e + 4));
        p.Heading = Angle32FromDegrees(Mapper.F32(e + 8));
        p.Lon = BglLonToPacked(Mapper.U32(e + 12 + extra));
        p.Lat = BglLatToPacked(Mapper.U32(e + 16 + extra));
        Airport.Parkings.Add(p);
        e += entry;
    } while (e < end);
    return true;
}

bool TBglScanner::AnalyzeTaxiwayPoint(const char* Icao, uint64_t Offset, uint32_t Size)
{
    LogDebug("AnalyzeTaxiwayPoint ICAO=%s offset=0x%.8x\n", Icao, static_cast<unsigned>(Offset));
    TaxiPoints.Clear();
    // Whole entries up to the end of the sub-record; the count at +6 is not used.
    const uint32_t n = (Size - 8) / BglTaxiPointEntrySize;
    TaxiPoints.SetCapacity(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t e = Offset + 8 + uint64_t{i} * BglTaxiPointEntrySize;
        tag_twp_entry_t t;
        t.Type = Mapper.U8(e);
        t.Flags = Mapper.U8(e + 1);
        t.Value2 = Mapper.U16(e + 2);
        t.Lon = Mapper.I32(e + 4);
        t.Lat = Mapper.I32(e + 8);
        TaxiPoints.Add(t);
    }
    return true;
}

bool TBglScanner::AnalyzeTaxiwayPaths(const char* Icao, uint64_t Offset, uint32_t Size)
{
    LogDebug("AnalyzeTaxiwayPaths ICAO=%s offset=0x%.8x\n", Icao, static_cast<unsigned>(Offset));
    TaxiPaths.Clear();
    const uint32_t n = Mapper.U16(Offset + 6);
    if (8 + uint64_t{n} * BglTaxiPathEntrySize > Size) {
        LogError("Taxiway path sub-record of %s at offset 0x%08llx: its %u paths run past its size of %u bytes; "
                 "rest of the section skipped\n",
                 Icao, Hex(Offset), n, Size);
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t e = Offset + 8 + uint64_t{i} * BglTaxiPathEntrySize;
        const uint8_t type = Mapper.U8(e + 4) & 0x0F;
        if (type != kPathTaxiway)
            continue;
        tag_taxiway_path_t p;
        p.StartPoint = Mapper.U16(e);
        p.EndPoint = Mapper.U16(e + 2) & 0x0FFF;  // the top bits carry other data
        p.Type = type;
        for (int k = 0; k < 3; ++k)
            p.Value5[k] = Mapper.U8(e + 5 + k);
        p.Width = Mapper.F32(e + 8);
        p.Value12 = Mapper.U32(e + 12);
        p.Value16 = Mapper.U32(e + 16);
        TaxiPaths.Add(p);
    }
    return true;
}

bool TBglScanner::AnalyzeAprons(const char* Icao, uint64_t Offset, uint32_t Size, const char (&Ident)[6],
                                std::vector<std::unique_ptr<TApronObject>>& Aprons)
{
    LogDebug("AnalyzeAprons\n");
    const uint32_t n = Mapper.U16(Offset + 7);
    if (9 + uint64_t{n} * sizeof(_TagPointEntry) > Size) {
        LogError("Apron sub-record of %s at offset 0x%08llx: its %u points run past its size of %u bytes; rest of "
                 "the section skipped\n",
                 Icao, Hex(Offset), n, Size);
        return false;
    }
    auto apron = std::make_unique<TApronObject>();
    apron->Kind = kcApron;
    apron->Size = sizeof(TApronInfo);
    std::memcpy(apron->Ident, Ident, sizeof apron->Ident);
    apron->PointCount = static_cast<uint16_t>(n);
    apron->Points.SetCapacity(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t e = Offset + 9 + uint64_t{i} * 8;
        apron->Points.Add(_TagPointEntry{BglLatToPacked(Mapper.U32(e + 4)), BglLonToPacked(Mapper.U32(e))});
    }
    Aprons.push_back(std::move(apron));
    return true;
}

std::unique_ptr<TTaxiInfoObject> TBglScanner::BuildTaxiInfo(const char (&Ident)[6])
{
    if (TaxiPoints.Count() == 0 || TaxiPaths.Count() == 0)
        return nullptr;
    auto taxi = std::make_unique<TTaxiInfoObject>();
    taxi->Kind = kcTaxiway;
    taxi->Size = sizeof(taxi_info_t);
    std::memcpy(taxi->Ident, Ident, sizeof taxi->Ident);
    // The writer stores the counts again from the arrays (held to 16 bits).
    taxi->PointCount = static_cast<uint16_t>(std::min<int32_t>(TaxiPoints.Count(), 0xFFFF));
    taxi->PathCount = static_cast<uint16_t>(std::min<int32_t>(TaxiPaths.Count(), 0xFFFF));
    taxi->Points.SetCapacity(TaxiPoints.Count());
    for (const tag_twp_entry_t& t : TaxiPoints)
        taxi->Points.Add(_tag_taxy_point_t{BglLatToPacked(static_cast<uint32_t>(t.Lat)),
                                           BglLonToPacked(static_cast<uint32_t>(t.Lon))});
    taxi->Paths.SetCapacity(TaxiPaths.Count());
    for (const tag_taxiway_path_t& p : TaxiPaths)
        taxi->Paths.Add(_tag_taxy_path{p.StartPoint, p.EndPoint, TruncClamp<int32_t>(p.Width * 100.0L)});
    return taxi;
}

// ---- Boundaries ------------------------------------------------------------------------

void TBglScanner::AnalyzeBoundaries(uint32_t Count, uint32_t TableOffset, uint32_t BlockSize)
{
    // The block is the subsection table (16 bytes an entry) followed by the
    // record index (8 bytes an entry: file offset and size of a record).
    const uint64_t table = uint64_t{Count} * BglSubsectionEntrySize;
    if (table > BlockSize) {
        LogError("Boundary section: its table of %u subsections does not fit its block of %u bytes; section "
                 "skipped\n",
                 Count, BlockSize);
        return;
    }
    if (!Mapper.Fits(TableOffset, BlockSize)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "boundary section: its block of %u bytes at 0x%08x runs past the end of the file (%u bytes)",
                      BlockSize, TableOffset, Mapper.Size);
        throw EBglRangeError(text);
    }
    const uint32_t entries = static_cast<uint32_t>((BlockSize - table) / 8);
    if (entries == 0)
        return;
    TOffsetHash hash;
    hash.HashCreate(entries);
    const uint64_t index = TableOffset + table;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t offset = Mapper.U32(index + uint64_t{i} * 8);
        if (hash.HashAdd(offset) && !AnalyzeBoundary(offset))
            break;
    }
    hash.HashFree();
}

bool TBglScanner::AnalyzeBoundary(uint32_t Offset)
{
    const uint64_t rec = Offset;
    if (!Mapper.Fits(rec, BglRecordHeadSize)) {
        char text[160];
        std::snprintf(text, sizeof text, "boundary record at 0x%08x lies outside the file (%u bytes)", Offset,
                      Mapper.Size);
        throw EBglRangeError(text);
    }
    const uint32_t size = Mapper.U32(rec + 2);
    if (!CheckRecordSize("boundary record", rec, size, BglBoundaryHeadSize, Mapper.Size))
        return false;
    const uint64_t recEnd = rec + size;

    // It must lead with a frequency; anything else is no control centre.
    uint64_t sub = rec + BglBoundaryHeadSize;
    if (recEnd - sub < BglRecordHeadSize || Mapper.U16(sub) != brFrequency)
        return true;
    const uint32_t freqSize = Mapper.U32(sub + 2);
    if (!CheckRecordSize("boundary frequency sub-record", sub, freqSize, BglFrequencyMinSize, recEnd))
        return false;

    auto center = std::make_unique<TControlCenterObject>();
    center->Kind = kcControlCenter;
    center->Size = sizeof(TControlCenterInfo);
    center->Freq = Mapper.U32(sub + 8);
    const uint32_t longChars = std::min(freqSize - BglFrequencyMinSize, kCenterLongNameChars);
    std::memcpy(center->LongName, Mapper.Chars(sub + BglFrequencyMinSize, longChars).data(), longChars);
    center->LowerAltitude = Mapper.I32(rec + 16);
    center->UpperAltitude = Mapper.I32(rec + 28);
    sub += freqSize;

    // A name may follow: an 8-character field 8 bytes into the sub-record,
    // read no further than the sub-record's end.
    if (recEnd - sub >= BglRecordHeadSize && Mapper.U16(sub) == brName) {
        const uint32_t nameSize = Mapper.U32(sub + 2);
        if (!CheckRecordSize("boundary name sub-record", sub, nameSize, BglRecordHeadSize, recEnd))
            return false;
        const uint32_t inside = nameSize > 8 ? nameSize - 8 : 0;
        const uint32_t n = std::min({kCenterNameChars, nameSize - BglRecordHeadSize, inside});
        std::memcpy(center->Name, Mapper.Chars(sub + 8, n).data(), n);
        sub += nameSize;
    }

    while (sub < recEnd) {
        uint16_t kind;
        uint32_t subSize;
        if (!ReadRecordHead("boundary sub-record", sub, recEnd, kind, subSize))
            return false;
        const uint32_t need = kind == brBoundaryLines ? 8 : BglRecordHeadSize;
        if (!CheckRecordSize("boundary sub-record", sub, subSize, need, recEnd))
            return false;
        if (kind == brBoundaryLines && !AnalyzeBoundaryLines(sub, subSize, *center))
            return false;
        sub += subSize;
    }

    if (center->Points.Count() == 0)
        return true;
    center->PointCount = static_cast<uint16_t>(std::min<int32_t>(center->Points.Count(), 0xFFFF));
    center->BoundaryKind = Mapper.U8(rec + 6);
    Navaids->AddCenter(std::move(center));
    return true;
}

bool TBglScanner::AnalyzeBoundaryLines(uint64_t Offset, uint32_t Size, TControlCenterObject& Center)
{
    const uint32_t n = Mapper.U16(Offset + 6);
    if (8 + uint64_t{n} * BglBoundaryPointSize > Size) {
        LogError("Boundary line sub-record at offset 0x%08llx: its %u points run past its size of %u bytes; rest "
                 "of the section skipped\n",
                 Hex(Offset), n, Size);
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t e = Offset + 8 + uint64_t{i} * BglBoundaryPointSize;
        if (Mapper.U8(e) != kBoundaryLinePoint)
            continue;
        Center.Points.Add(_TagPointEntry{BglLatToPacked(Mapper.U32(e + 2)), BglLonToPacked(Mapper.U32(e + 6))});
    }
    return true;
}
