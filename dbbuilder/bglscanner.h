// TBglScanner: reads the simulator's BGL scenery files one at a time and
// turns their navigation records (VOR, ILS, NDB, marker beacons, waypoints
// with their airways) into navigation-database records collected in a
// TNavaids. An old-format file that carries the magnetic-variation grid gives
// magvar.db in the data folder.
//
// A BGL file (little-endian) starts with a 56-byte header: byte 1 is 2, the
// u32 at 16 is BglHeaderMagic, the u32 at 20 the number of sections. The
// section table follows at 56 (BglSectionEntry), each section points at a
// table of subsections (BglSubsectionEntry), each subsection at a block of
// records. Every record begins with a u16 kind and a u32 size (its whole
// length, sub-records included); sub-records have the same six-byte head.
//
// Each file is read whole into memory first (a file that changes while it is
// read is skipped with a logged error). Everything read from it is checked
// against its size: a read outside it raises EBglRangeError, which ends the
// file with a logged error; a record of size 0, one shorter than its fields
// or one that runs past the end of its block ends the section with a logged
// error. Records already collected stay.
//
// Airports (section 3) with their runways, frequencies, parking spots,
// taxiways and aprons, and boundaries (section 32) that become control
// centres, are read in dbbuilder/bglairport.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbbuilder/memorymap.h"
#include "dbbuilder/navaids.h"
#include "dbbuilder/tarray.h"

// ---- Scan flags: one bit per kind of data to collect -------------------------
enum : int32_t {
    sfVor = 1,
    sfNdb = 2,
    sfGps = 4,        // waypoints and airways
    sfLog = 8,        // write the scan log
    sfCenters = 16,   // control centres from boundaries
    sfAirports = 32,  // airports with runways, frequencies and parkings
    sfTaxi = 64,      // aprons and taxiways
    sfMarkers = 128,
    sfIls = 256,
};

// ---- File layout ----------------------------------------------------------------
inline constexpr uint32_t BglHeaderMagic = 0x08051803;  // u32 at +16
inline constexpr uint32_t BglHeaderSize = 56;           // the section table starts here
inline constexpr uint32_t BglSectionEntrySize = 20;     // +0 type, +8 subsection count, +12 table offset, +16 block size
inline constexpr uint32_t BglSubsectionEntrySize = 16;  // +4 record count, +8 records offset, +12 records size
inline constexpr uint32_t BglRecordHeadSize = 6;        // u16 kind, u32 size
// An old-format file (no header above) keeps the file offset of its
// magnetic-variation grid here; 0 when it has none.
inline constexpr uint32_t BglGridOffsetPosition = 110;
// 360 x 181 16-bit values, the layout of magvar.db.
inline constexpr uint32_t MagVarGridSize = 130320;
// The simulators' variation file puts a grid header at that offset: u16
// columns, u16 rows, four bytes of date; the grid follows it. A headerless
// file has the grid at the offset itself and ends with it.
inline constexpr uint32_t MagVarGridHeaderSize = 8;
inline constexpr uint16_t MagVarGridColumns = 360;
inline constexpr uint16_t MagVarGridRows = 181;

// Section types.
enum : uint32_t {
    bstAirport = 3,
    bstVor = 19,  // VOR and ILS
    bstNdb = 23,
    bstMarker = 24,
    bstBoundary = 32,
    bstWaypoint = 34,
};

// Record and sub-record kinds.
enum : uint16_t {
    brVor = 0x13,
    brLocalizer = 0x14,
    brGlideSlope = 0x15,
    brDme = 0x16,
    brNdb = 0x17,
    brMarker = 0x18,
    brName = 0x19,
    brWaypoint = 0x22,
    // Airport records (section 3) and their sub-records.
    brAirport = 0x03,
    brRunway = 0x04,
    brFrequency = 0x12,
    brTaxiPoint = 0x1A,
    brParking = 0x1B,
    brTaxiPath = 0x1C,
    brDelete = 0x33,
    brApron = 0x37,
    brAirportLong = 0x3C,  // an airport record whose fields from +52 lie 4 bytes later
    brParkingLong = 0x3D,  // parking entries with 16 more bytes each
    // Boundary sub-records.
    brBoundaryLines = 0x21,
};

// Fixed parts of the records, in bytes.
inline constexpr uint32_t BglVorHeadSize = 40;       // sub-records follow
inline constexpr uint32_t BglNdbHeadSize = 40;       // the name sub-record follows
inline constexpr uint32_t BglMarkerMinSize = 16;     // up to the latitude
inline constexpr uint32_t BglWaypointHeadSize = 28;  // airway entries follow
inline constexpr uint32_t BglAirwayEntrySize = 33;
inline constexpr uint32_t BglAirportHeadSize = 52;     // the first sub-record follows (56: long form)
inline constexpr uint32_t BglRunwayMinSize = 44;       // up to the heading
inline constexpr uint32_t BglFrequencyMinSize = 12;    // up to the frequency; its name follows
inline constexpr uint32_t BglBoundaryHeadSize = 32;    // sub-records follow
inline constexpr uint32_t BglTaxiPointEntrySize = 12;
inline constexpr uint32_t BglTaxiPathEntrySize = 20;
inline constexpr uint32_t BglBoundaryPointSize = 10;

// VOR/ILS record type byte (+6) of an ILS.
inline constexpr uint8_t BglIlsType = 4;

// Waypoint airway entry types (+0 of an entry).
enum : uint8_t {
    bawVictor = 1,
    bawJet = 2,
    bawBoth = 3,
};

#pragma pack(push, 1)
// The taxi data of the airport being read (bglairport.cpp): one taxiway point
// as the scenery gives it, positions still packed the scenery's way.
struct tag_twp_entry_t {
    uint8_t Type;
    uint8_t Flags;
    uint16_t Value2;  // as read
    int32_t Lon;
    int32_t Lat;
};
// One taxiway path as the scenery gives it.
struct tag_taxiway_path_t {
    uint16_t StartPoint;
    uint16_t EndPoint;
    uint8_t Type;
    uint8_t Value5[3];  // as read
    float Width;        // metres
    uint32_t Value12;   // as read
    uint32_t Value16;   // as read
};
#pragma pack(pop)
static_assert(sizeof(tag_twp_entry_t) == 12);
static_assert(sizeof(tag_taxiway_path_t) == 20);

// ---- Conversions from scenery units ---------------------------------------------
// Each is worked in long double and cut towards zero; a value outside the
// stored field's range is held at the field's limit (NaN gives 0), so
// damaged input cannot wrap into a plausible value or reach undefined
// float-to-integer conversions.

// Packed scenery latitude / longitude to the database's 1/5,400,000 degree.
int32_t BglLatToPacked(uint32_t Value);
int32_t BglLonToPacked(uint32_t Value);
// Feet from millimetres (x 0.001 x 3.2808).
int16_t FeetFromMillimetres(int32_t Millimetres);
// Feet from the whole metres of a millimetre value (integer division first).
int16_t FeetFromWholeMetres(int32_t Millimetres);
// Tenths of a nautical mile (1 NM = 1853.2 m) from metres.
uint16_t TenthsNmFromMetres(float Metres);
// Whole nautical miles first, then tenths: always a multiple of 10.
uint16_t WholeNmTenthsFromMetres(float Metres);
// Degrees / 360 x 65536 in 16 bits: 360 degrees is 0, -10 degrees 63716.
uint16_t Angle16FromDegrees(float Degrees);
// A waypoint's minimum altitude word: metres x 0.65536 (a full word is 100,000 m).
uint16_t AltitudeWordFromMetres(float Metres);
// Feet from metres (x 3.2808): runway length and width.
int16_t FeetFromMetres(float Metres);
// A parking radius: metres x 128.
int16_t RadiusFromMetres(float Metres);
// Degrees / 360 x 2^32 in 32 bits: 90 degrees is 1,073,741,824, 360 is 0.
uint32_t Angle32FromDegrees(float Degrees);
// A scenery runway number as the database keeps it: 37 to 40 become 36, 9,
// 13 and 4; every other number stays as it is.
uint16_t RunwayNumberFromBgl(uint8_t Number);
// The region code of a scenery region value (code in the low 11 bits,
// anything above ignored), as the database stores it.
uint16_t RegionFromBgl(uint32_t Value);
// A packed scenery ident into a database ident field: up to six characters,
// zero-filled, unterminated when full.
void SetIdentFromBgl(char* Field, size_t FieldSize, uint32_t Packed);
template <size_t N>
void SetIdentFromBgl(char (&Field)[N], uint32_t Packed)
{
    SetIdentFromBgl(Field, N, Packed);
}

// The system's text for an error code, trailing blanks, controls and dots removed.
std::string SystemErrorText(int Code);

// ---- The boundary section's offset hash ----------------------------------------------

// The smallest prime not below n (n itself when n <= 2), taken from a table
// of the 565 primes up to 4099 or, up to 4099 squared, by trial division with
// them; above that n itself (an odd n raised by one first).
uint32_t NextPrime(uint32_t n);

// The record offsets of one boundary section already read: open addressing
// over a prime number of slots, 0 marking an empty slot, so a record listed
// by several index entries is read once.
class TOffsetHash {
public:
    // Room for Entries values: NextPrime(Entries) empty slots.
    void HashCreate(uint32_t Entries);
    // True when Value was not there yet (it is then stored). 0 is never
    // stored, so it is new every time.
    bool HashAdd(uint32_t Value);
    // Whether Value is stored; Slot is where it is, or where it would go.
    bool HashFind(uint32_t Value, uint32_t& Slot) const;
    void HashFree();
    uint32_t SlotCount() const { return static_cast<uint32_t>(Slots.size()); }

private:
    std::vector<uint32_t> Slots;
};

// ---- The scanner --------------------------------------------------------------------

enum class TBglLogLevel { Debug, Trace, Error };
// Receives every line the log records (the text without prefix or line end),
// whether or not a log file is open.
using TBglLogSink = std::function<void(TBglLogLevel Level, const std::string& Text)>;

class TBglScanner {
public:
    TBglScanner();
    virtual ~TBglScanner();
    TBglScanner(const TBglScanner&) = delete;
    TBglScanner& operator=(const TBglScanner&) = delete;

    // The database file the scan writes (TNavaids::SaveDatabase, rtfile.txt beside it).
    void SetOutputFile(const std::string& Path);
    // Stores the path; with sfLog set, closes an open log and opens Path as a
    // new, empty log file. A log that cannot be created is not written.
    void SetLogFile(const std::string& Path);
    void CloseLog();

    // Reads the first Size bytes of one BGL file (the size the folder walk
    // listed) into Navaids. Failures are logged; nothing is returned.
    void AnalyzeBgl(const std::string& Path, uint32_t Size);
    // The same with the size taken from the file system (low 32 bits).
    void AnalyzeBgl(const std::string& Path);

    // Formatted lines of the log: "* DEBG: ", "* TRACE: " or "* ERROR: " and
    // the text (at most 4095 characters). Debug and trace lines need
    // DebugEnabled; nothing is recorded without a log file or a sink.
    void LogDebug(const char* Format, ...) __attribute__((format(printf, 2, 3)));
    void LogTrace(const char* Format, ...) __attribute__((format(printf, 2, 3)));
    void LogError(const char* Format, ...) __attribute__((format(printf, 2, 3)));

    std::unique_ptr<TNavaids> Navaids;
    TMemoryMapper Mapper;
    int LogFile = -1;  // descriptor of the open log; -1 when none
    int32_t Flags = 0;
    std::string LogPath;
    std::string OutputPath;
    bool DebugEnabled = true;
    TArray<tag_twp_entry_t> TaxiPoints;
    TArray<tag_taxiway_path_t> TaxiPaths;
    TBglLogSink LogSink;

protected:
    // One section of a wanted type: walks its subsection table and hands each
    // block of records to its analyzer. Types other than 3, 19, 23, 24 and 34,
    // and types whose flag is clear, are skipped unread.
    void AnalyzeSection(uint32_t Type, uint32_t Count, uint32_t TableOffset);

    // The analyzers of one block of records [Offset, Offset + Size), which
    // AnalyzeSection has checked to lie in the file. Each returns false when
    // a malformed record (logged) ends the section; a record of another kind
    // ends only the block, quietly.
    bool AnalyzeVorIls(uint32_t Offset, uint32_t Size);
    bool AnalyzeNdb(uint32_t Count, uint32_t Offset, uint32_t Size);
    bool AnalyzeMarkers(uint32_t Count, uint32_t Offset, uint32_t Size);
    bool AnalyzeWaypoints(uint32_t Count, uint32_t Offset, uint32_t Size);

    // Airports and boundaries (dbbuilder/bglairport.cpp). Virtual so that a
    // test can see the dispatch; the same checks apply as above.
    virtual bool AnalyzeAirport(uint32_t Offset, uint32_t Size);
    virtual void AnalyzeBoundaries(uint32_t Count, uint32_t TableOffset, uint32_t BlockSize);

    // One airport record with its sub-records (AnalyzeAirport has checked
    // that its head and size lie in the block). False (logged) when it is
    // malformed; the airport is then dropped and the section ends.
    bool AnalyzeAirportRecord(uint64_t Offset, uint32_t Size, uint32_t HeadSize);
    // Sub-records of the airport being read; Offset and Size are the
    // sub-record's, already checked to lie inside the airport record. Each
    // returns false (logged) when its entries run past the sub-record.
    bool AnalyzeTaxiwayParking(const char* Icao, uint64_t Offset, uint32_t Size, TBuilderAirport& Airport);
    bool AnalyzeTaxiwayPoint(const char* Icao, uint64_t Offset, uint32_t Size);
    bool AnalyzeTaxiwayPaths(const char* Icao, uint64_t Offset, uint32_t Size);
    // The apron goes to Aprons; they are handed on with their airport.
    bool AnalyzeAprons(const char* Icao, uint64_t Offset, uint32_t Size, const char (&Ident)[6],
                       std::vector<std::unique_ptr<TApronObject>>& Aprons);
    // The taxiway network of TaxiPoints and TaxiPaths; null unless both hold entries.
    std::unique_ptr<TTaxiInfoObject> BuildTaxiInfo(const char (&Ident)[6]);
    // One boundary record of the section's index: a control centre when it
    // leads with a frequency and has line points. False (logged) when it is
    // malformed, which ends the section.
    bool AnalyzeBoundary(uint32_t Offset);
    bool AnalyzeBoundaryLines(uint64_t Offset, uint32_t Size, TControlCenterObject& Center);

    // Copies the grid found at GridOffset into magvar.db in the data folder:
    // after a grid header of 360 columns and 181 rows when the whole grid
    // follows it in the file, or from the offset itself when the file ends
    // exactly with the grid. Anything else is no grid (random bytes can hold
    // a plausible offset) and leaves magvar.db as it was; so does a failed
    // write, as the old file is replaced only by a complete new one.
    void WriteMagDegFile(uint32_t GridOffset);

    // Record walk helpers for every analyzer. ReadRecordHead reads the kind
    // and size of the record at Offset in a block ending at BlockEnd; false
    // (logged) when the six-byte head itself does not fit. CheckRecordSize:
    // false (logged) when Size is below MinSize (0 included) or the record
    // runs past BlockEnd. What names the record kind in the message.
    bool ReadRecordHead(const char* What, uint64_t Offset, uint64_t BlockEnd, uint16_t& Kind, uint32_t& Size);
    bool CheckRecordSize(const char* What, uint64_t Offset, uint32_t Size, uint32_t MinSize, uint64_t BlockEnd);

    // The file being read, for messages.
    std::string CurrentFile;
    // Airport record kinds other than the two read, each logged once a scan.
    std::set<uint16_t> SkippedAirportKinds;

private:
    void WriteLogLine(TBglLogLevel Level, const char* Prefix, const char* Text);
    bool AnalyzeVorIlsRecord(uint32_t Offset, uint32_t Size);
};
