// Writer of BGL scenery files (library kvxbglwrite): records built from plain
// values in the scenery's own units, gathered into subsections and sections,
// and laid out as a file the builder's scanner reads. The sample-scenery tool
// writes its files with it; the builder's tests and benchmark make their
// fixtures with it, malformed ones by patching the record bytes
// (TBglBytes::PatchU32) or the built image (TBglLayout gives every offset).
//
// Every record kind the scanner takes has a T<Kind> struct and a <Kind>Record
// builder; the sub-records of an airport have their own builders too, so a
// test can put them together in any order. A boundary section keeps an index
// of its records (file offset and size of each) right after its subsection
// table, inside its block size; Build writes it from TBglSection::Index.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Little-endian bytes.
class TBglBytes {
public:
    TBglBytes& U8(uint8_t v);
    TBglBytes& U16(uint16_t v);
    TBglBytes& U32(uint32_t v);
    TBglBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    TBglBytes& F32(float v);
    // The characters of text, then zeros up to Width (Width 0: the text only;
    // a longer text is cut to Width).
    TBglBytes& Chars(std::string_view text, size_t Width = 0);
    TBglBytes& Zeros(size_t n);
    TBglBytes& Append(const TBglBytes& other);
    void PatchU16(size_t At, uint16_t v);
    void PatchU32(size_t At, uint32_t v);
    size_t Size() const { return Data.size(); }

    std::vector<uint8_t> Data;
};

// ---- Scenery units --------------------------------------------------------------
// Packed positions, rounded: latitude (90 - lat) / 180 x 2^29, longitude
// (lon + 180) / 360 x 3 x 2^28. Exact, so that a reader gets the degrees
// back unchanged, when 90 - lat is a multiple of 180 / 2^k (45, 22.5,
// -33.75) and lon + 180 one of 360 / 2^k (-120, 11.25, 150).
uint32_t BglLat(double Degrees);
uint32_t BglLon(double Degrees);
// Base-38 symbols ("0"-"9" 2-11, "A"-"Z" 12-37) of an ident, last symbol
// least significant, without the shift.
uint32_t BglIdentValue(std::string_view Ident);
// A packed ident as records keep it: the value shifted left by 5.
uint32_t BglIdent(std::string_view Ident);
// A region word: the two-symbol region code in the low 11 bits and the
// airport ident's value above them. "K" alone is the code of "K".
uint32_t BglRegion(std::string_view Region, std::string_view Airport = "");
// Magnetic variation as airport, navaid and waypoint records store it: west
// positive, an easterly variation as 360 minus it (so 15 E is 345, 15 W is
// 15). EastDegrees is the usual declination, east positive.
float SceneryMagVar(double EastDegrees);

// ---- Records ---------------------------------------------------------------------------

struct TBglLocalizer {
    float Heading = 0;  // degrees true
    float Width = 5;
};

struct TBglGlideSlope {
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    int32_t ElevationMm = 0;
    float RangeM = 0;
    float Pitch = 3;  // degrees
};

// A VOR (any Type) or an ILS (Type 4), record kind 0x13.
struct TBglVor {
    uint8_t Type = 2;     // station class; 4 ILS
    uint8_t Flags = 0x11; // bit 2: ILS back course
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    int32_t ElevationMm = 0;
    uint32_t FreqHz = 0;
    float RangeM = 0;
    float MagVar = 0;  // degrees, west positive as scenery stores it (SceneryMagVar)
    std::string Ident;
    std::string Region;
    std::string Airport;
    std::optional<TBglLocalizer> Localizer;
    std::optional<TBglGlideSlope> GlideSlope;
    bool Dme = false;
    std::optional<std::string> Name;  // the name sub-record, when present
};
TBglBytes VorRecord(const TBglVor& v);

// An NDB, record kind 0x17; the name sub-record always follows the 40-byte head.
struct TBglNdb {
    uint16_t Type = 1;
    uint32_t FreqHz = 0;
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    int32_t ElevationMm = 0;
    float RangeM = 0;
    float MagVar = 0;
    std::string Ident;
    std::string Region;
    std::string Airport;
    std::string Name;
};
TBglBytes NdbRecord(const TBglNdb& n);

// A marker beacon, record kind 0x18 (32 bytes).
struct TBglMarker {
    uint8_t Which = 0;  // 0 inner, 1 middle, 2 outer
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    int32_t AltitudeMm = 0;
    float Heading = 0;
    std::string Ident;
    std::string Region;
};
TBglBytes MarkerRecord(const TBglMarker& m);

// One side of an airway entry.
struct TBglNeighbour {
    uint8_t Type = 0;  // 0 none, 1 NDB, 2 VOR, 3 other
    std::string Ident;
    std::string Region;
    std::string Airport;
    float MinAltitudeM = 0;
};

// An airway passing a waypoint (33 bytes).
struct TBglAirway {
    uint8_t Type = 2;  // 1 victor, 2 jet, 3 both
    std::string Name;  // up to 8 characters
    TBglNeighbour Next;
    TBglNeighbour Prev;
};

// A waypoint, record kind 0x22: 28 bytes, then its airway entries.
struct TBglWaypoint {
    uint8_t Type = 1;  // 1 named, 2 unnamed, 3 VOR, 4 NDB, 5 off-route, 6 IAF, 7 FAF
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    float MagVar = 0;
    std::string Ident;
    std::string Region;
    std::string Airport;
    std::vector<TBglAirway> Airways;
};
TBglBytes WaypointRecord(const TBglWaypoint& w);

// ---- Airports ---------------------------------------------------------------------------
// An airport record: u16 kind (0x3C for the long form, whose fields from +52
// lie 4 bytes later), u32 size, the position at +12/+16, the elevation (mm)
// at +20, the magnetic variation at +36, the packed ICAO ident at +40; then
// an optional delete sub-record (0x33), the name sub-record (0x19) and the
// sub-records below, in the order of the struct's members.

// Runway, sub-record kind 4 (44 bytes).
struct TBglRunway {
    uint16_t Surface = 4;   // 254: unknown
    uint8_t Number = 0;     // primary end, 1-36 (the reader maps 37-40 to 36, 9, 13, 4)
    uint8_t Designator = 0; // primary end: 0 none, 1 L, 2 R, 3 C, 4 water, 5 A, 6 B
    uint32_t PrimaryIls = 0;    // packed ident, 0: none
    uint32_t SecondaryIls = 0;
    uint32_t Lon = 0;       // runway centre
    uint32_t Lat = 0;
    int32_t ElevationMm = 0;
    float LengthM = 0;
    float WidthM = 0;
    float Heading = 0;      // degrees true, primary end
};
TBglBytes RunwaySubRecord(const TBglRunway& r);

// Frequency, sub-record kind 0x12: u16 type at +6, u32 Hz at +8, the name
// from +12 (size - 12 characters). Boundaries lead with the same sub-record.
struct TBglFrequency {
    uint16_t Type = 0;  // 1 ATIS ... 15 (the builder copies the code)
    uint32_t FreqHz = 0;
    std::string Name;
};
TBglBytes FrequencySubRecord(const TBglFrequency& f);

// One parking spot: u32 (name code in bits 0-7, type and number in bits
// 8-23, airline-code count in bits 24-31), f32 radius (m), f32 heading
// (degrees true), 16 more bytes in the extended kind, u32 lon, u32 lat, then
// 4 bytes per airline code.
struct TBglParking {
    uint8_t Name = 0;       // name code
    uint16_t TypeAndNumber = 0;  // type in bits 0-3, number above
    float RadiusM = 0;
    float Heading = 0;
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    std::vector<std::string> Airlines;  // up to 4 characters each
};
// Parking spots, sub-record kind 0x1B (0x3D when Extended): u16 count at +6,
// the entries from +8. Count overrides the number stated (default: the spots).
struct TBglParkings {
    bool Extended = false;
    std::vector<TBglParking> Spots;
    std::optional<uint16_t> Count;
};
TBglBytes ParkingSubRecord(const TBglParkings& p);

// Taxiway points, sub-record kind 0x1A: u16 count at +6, 12-byte entries
// from +8 (type, flags, u16, lon, lat).
struct TBglTaxiPoint {
    uint8_t Type = 1;
    uint8_t Flags = 0;
    uint16_t Value = 0;
    uint32_t Lon = 0;
    uint32_t Lat = 0;
};
TBglBytes TaxiPointSubRecord(const std::vector<TBglTaxiPoint>& points);

// Taxiway paths, sub-record kind 0x1C: u16 count at +6, 20-byte entries from
// +8: u16 start, u16 end (the end's top 4 bits carry other data), a byte with
// the path type in its low 4 bits, 3 bytes, f32 width (m), two u32.
struct TBglTaxiPath {
    uint16_t Start = 0;
    uint16_t End = 0;
    uint8_t TypeByte = 1;  // 1: taxiway; 2 runway, 3 parking, ...
    uint8_t More[3] = {0, 0, 0};
    float WidthM = 0;
    uint32_t Value12 = 0;
    uint32_t Value16 = 0;
};
TBglBytes TaxiPathSubRecord(const std::vector<TBglTaxiPath>& paths);

// An apron outline, sub-record kind 0x37: one byte at +6, u16 point count at
// +7, 8-byte points (lon, lat) from +9.
struct TBglPoint {
    uint32_t Lon = 0;
    uint32_t Lat = 0;
};
TBglBytes ApronSubRecord(const std::vector<TBglPoint>& points);

// A sub-record the reader skips, kind 0x33, Size bytes long (6 at least).
TBglBytes DeleteSubRecord(uint32_t Size);

struct TBglAirport {
    bool LongForm = false;  // kind 0x3C
    uint32_t Lon = 0;
    uint32_t Lat = 0;
    int32_t ElevationMm = 0;
    float MagVar = 0;  // degrees, west positive as scenery stores it (SceneryMagVar)
    std::string Icao;
    std::string Name;
    std::optional<uint32_t> DeleteSize;  // a delete sub-record before the name
    std::vector<TBglRunway> Runways;
    std::vector<TBglFrequency> Frequencies;
    std::vector<TBglParkings> Parkings;
    std::vector<TBglTaxiPoint> TaxiPoints;  // one sub-record when not empty
    std::vector<TBglTaxiPath> TaxiPaths;    // one sub-record when not empty
    std::vector<std::vector<TBglPoint>> Aprons;
    std::vector<TBglBytes> Extra;  // raw sub-records, last
};
TBglBytes AirportRecord(const TBglAirport& a);
// Where the name sub-record of an airport record starts.
size_t AirportNameOffset(const TBglAirport& a);

// ---- Boundaries ------------------------------------------------------------------------------
// A boundary record: u16 kind 0x20, u32 size, byte type at +6, a byte, six
// u32 from +8 (+16 and +28 are the lower and upper altitudes the builder
// copies), then sub-records from +32: the frequency (0x12), a name (0x19, an
// 8-character field at +8) and line sub-records (0x21: u16 count at +6,
// 10-byte points from +8: type byte, a byte, u32 lat, u32 lon).

struct TBglBoundaryPoint {
    uint8_t Type = 2;  // 1 start, 2 line, 3-6 arcs and circles
    uint32_t Lat = 0;
    uint32_t Lon = 0;
};

struct TBglBoundary {
    uint8_t Type = 1;  // boundary kind
    uint32_t Fields[6] = {0, 0, 0, 0, 0, 0};  // +8 .. +28
    std::optional<TBglFrequency> Frequency;
    std::optional<std::string> Name;
    std::vector<std::vector<TBglBoundaryPoint>> Lines;  // one sub-record each
};
TBglBytes BoundaryRecord(const TBglBoundary& b);

// ---- Files -----------------------------------------------------------------------------

// Section types and record kinds as the writer puts them out.
enum : uint32_t {
    bwAirportSection = 3,
    bwVorSection = 19,
    bwNdbSection = 23,
    bwMarkerSection = 24,
    bwBoundarySection = 32,
    bwWaypointSection = 34,
};

struct TBglSubsection {
    uint32_t Count = 0;  // the record count the table states
    TBglBytes Records;
    std::vector<uint32_t> Starts;  // where each added record begins in Records
    TBglSubsection& Add(const TBglBytes& Record)
    {
        Starts.push_back(static_cast<uint32_t>(Records.Size()));
        Records.Append(Record);
        ++Count;
        return *this;
    }
};

// One entry of a boundary section's record index: record Record of
// subsection Subsection.
struct TBglIndexEntry {
    size_t Subsection = 0;
    size_t Record = 0;
};

struct TBglSection {
    uint32_t Type = 0;
    std::vector<TBglSubsection> Subsections;
    // The record index: every entry becomes (file offset, size) of its record,
    // right after the subsection table. IndexAll lists every record once.
    std::vector<TBglIndexEntry> Index;
    TBglBytes Extra;  // after the index, counted in the block size too
    TBglSubsection& AddSubsection()
    {
        Subsections.emplace_back();
        return Subsections.back();
    }
    void IndexAll();
};

// Where Build put each part of a section.
struct TBglSectionLayout {
    uint32_t EntryOffset = 0;  // its entry in the section table
    uint32_t TableOffset = 0;  // its subsection table
    uint32_t IndexOffset = 0;  // its record index
    uint32_t ExtraOffset = 0;
    std::vector<uint32_t> RecordsOffsets;  // per subsection
};
using TBglLayout = std::vector<TBglSectionLayout>;

// Header (56 bytes), section table, then per section its subsection table,
// its record index, its extra bytes and the records of each subsection in turn.
class TBglFileWriter {
public:
    TBglSection& AddSection(uint32_t Type);
    std::vector<uint8_t> Build(TBglLayout* Layout = nullptr) const;

    std::vector<TBglSection> Sections;
};

// An old-format file (byte 1 is 0, no header) whose u32 at 110 is GridOffset
// and whose grid bytes start there; the file is at least 114 bytes long.
std::vector<uint8_t> OldFormatFile(const std::vector<uint8_t>& Grid, uint32_t GridOffset);
// The simulators' magnetic-variation file: an old-format file whose u32 at
// 110 is 128, where a grid header stands (u16 columns 360, u16 rows 181,
// four bytes of date, left 0 as no reader uses them), then the 130,320
// bytes of the grid: 136 + 130,320 bytes in all.
std::vector<uint8_t> MagVarFile(const std::vector<uint8_t>& Grid);
// 130,320 bytes of a pattern that differs from cell to cell (Seed changes it).
std::vector<uint8_t> MagVarGrid(uint16_t Seed);
// The byte image of 360 x 181 grid values, longitude-major (magvar.db's layout).
std::vector<uint8_t> GridBytes(const std::vector<uint16_t>& Values);

bool SaveBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);
