// The planner's shared vocabulary: leg and navaid kind codes with their tags,
// the names of settings sections and keys and of the program's files, the
// type-name tables of the navigation database, and the packed region codes and
// identifiers its records carry. Everything here is constant; texts are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// ---- Kind codes -----------------------------------------------------------
// One numbering for a plan leg's wType and for the kind word of navigation
// database records. Code 19 is not used.
enum : uint16_t {
    kcNdb = 1,
    kcIls = 2,
    kcVor = 3,
    kcAirport = 4,
    kcInnerMarker = 5,
    kcMiddleMarker = 6,
    kcOuterMarker = 7,
    kcRunway = 8,
    kcGps = 9,  // intersection or GPS waypoint
    kcAtis = 10,
    kcTopOfClimb = 11,
    kcBeginOfDescent = 12,
    kcJetRoute = 13,
    kcVictorAirway = 14,
    kcDpVor = 15,
    kcDpNdb = 16,
    kcDpFix = 17,
    kcTopAndDescent = 18,  // top of climb and beginning of descent at one point
    kcStarVor = 20,
    kcStarNdb = 21,
    kcStarFix = 22,
    kcFix = 23,  // fix or user waypoint
    kcControlCenter = 24,
    kcApron = 25,
    kcTaxiway = 26,
    kcApproachVor = 27,
    kcApproachNdb = 28,
    kcApproachFix = 29,
    kcApproachTransVor = 30,
    kcApproachTransNdb = 31,
    kcApproachTransFix = 32,
    kcDepartureTransVor = 33,
    kcDepartureTransNdb = 34,
    kcDepartureTransFix = 35,
    kcStarTransVor = 36,
    kcStarTransNdb = 37,
    kcStarTransFix = 38,
};

struct TKindCodeTag {
    uint16_t Code;
    const char* Tag;
};

inline constexpr int KindCodeCount = 37;
// Sorted by code, so FindKindCode can search it by halves.
extern const TKindCodeTag KindCodeTags[KindCodeCount];

// Index of Code in KindCodeTags (0 to 36), -1 when the code is not there.
int FindKindCode(int Code);
// The tag of a kind code ("NDB", "STRT.FIX", ...), "UNKN" for an unknown code.
const char* KindCodeTag(int Code);

// The kinds that sort as NDB, VOR and intersection wherever legs are grouped
// by navaid type: the plain kind and its procedure variants. Inline, so the
// plug-ins, which link no planner library, share them.
inline bool IsNdbKind(int Code)
{
    switch (Code) {
    case kcNdb: case kcDpNdb: case kcStarNdb: case kcApproachNdb:
    case kcApproachTransNdb: case kcDepartureTransNdb: case kcStarTransNdb:
        return true;
    default:
        return false;
    }
}

inline bool IsVorKind(int Code)
{
    switch (Code) {
    case kcVor: case kcDpVor: case kcStarVor: case kcApproachVor:
    case kcApproachTransVor: case kcDepartureTransVor: case kcStarTransVor:
        return true;
    default:
        return false;
    }
}

inline bool IsIntersectionKind(int Code)
{
    switch (Code) {
    case kcGps: case kcJetRoute: case kcVictorAirway: case kcDpFix: case kcStarFix:
    case kcFix: case kcApproachFix: case kcApproachTransFix: case kcDepartureTransFix:
    case kcStarTransFix:
        return true;
    default:
        return false;
    }
}

// ---- Settings sections and keys -------------------------------------------

// Main window and map view.
inline constexpr char SectionMap[] = "Map";
inline constexpr char KeyMapColors[] = "MapColors";
inline constexpr char KeyViewRect[] = "ViewRect";
inline constexpr char KeySizeRect[] = "SizeRect";
inline constexpr char KeyMapPoz[] = "MapPoz";
inline constexpr char KeyScaleFactor[] = "ScaleFactor";
inline constexpr char KeyLatLonMode[] = "LatLonMode";
inline constexpr char KeyIpcLink[] = "IpcLink";

// Profile graph.
inline constexpr char KeyChartColor[] = "ChartColor";
inline constexpr char KeyPlacement[] = "Placement";
inline constexpr char KeyGraphKind[] = "GraphKind";

// Plan and automatic routing.
inline constexpr char SectionFlightPlan[] = "FlightPlan";
inline constexpr char KeyAverageDistance[] = "AverageDistance";
inline constexpr char KeyUseVor[] = "UseVor";
inline constexpr char KeyUseGps[] = "UseGps";
inline constexpr char KeyUseNdb[] = "UseNdb";
inline constexpr char KeyUseApt[] = "UseApt";
inline constexpr char KeyUseJetRoutes[] = "UseJetRoutes";
inline constexpr char KeyUseVictorAirways[] = "UseVictorAirways";
inline constexpr char KeyGenGps[] = "GenGps";
// 0 aircraft, 1 automatic, 2 manual.
inline constexpr char KeyAltitudeMode[] = "AltitudeMode";
// Date of the last new-version check (an 8-byte date value).
inline constexpr char KeyLVrsCheck[] = "LVrsCheck";

// Database exports and the aircraft imports and exports (folders last used).
inline constexpr char KeyDirectories[] = "Directories";
inline constexpr char KeyLastXmlExport[] = "LastXmlExport";
inline constexpr char KeyLastCsvExport[] = "LastCsvExport";
inline constexpr char KeyLastRtplot40Import[] = "LastRtplot40Import";
inline constexpr char KeyLastAcfXmlImport[] = "LastAcfXmlImport";
inline constexpr char KeyLastAcfXmlExport[] = "LastAcfXmlExport";

// Sections of the database export set-ups. The 767 set-up has two names of
// one text: the export and its set-up dialog each keep their own.
inline constexpr char SectionCsvExportSetup[] = "CSV.Export.Setup";
inline constexpr char SectionXmlExportSetup[] = "XML.Export.Setup";
inline constexpr char SectionNavdashExportSetup[] = "NAVDASH.Export.Setup";
inline constexpr char SectionSquawkboxExportSetup[] = "SQUAWKBOX.Export.Setup";
inline constexpr char Section767PicExportSetup[] = "767.Pilot.In.Command.Export.Setup";
inline constexpr char Section767PicSetup[] = "767.Pilot.In.Command.Export.Setup";
inline constexpr char SectionAvioGrasfExportSetup[] = "AvioGrasf.Export.Setup";

// ---- File names -----------------------------------------------------------

inline constexpr char AircraftFileName[] = "aircraft.kvx4";  // in the data folder
inline constexpr char TextureFileName[] = "kvx_text.bmp";    // beside the executable
inline constexpr char DataFolderName[] = "kvx40/";           // under the application-data folder
inline constexpr char ModulesIniFileName[] = "modules.ini";  // in the data folder

// ---- Container tag --------------------------------------------------------
// The 11 characters at +21 of every container header, without a terminator;
// the byte before them always holds 12.
inline constexpr std::string_view ContainerTag = "KVX!DB!CORE";
inline constexpr uint8_t ContainerTagLengthByte = 12;
static_assert(ContainerTag.size() == 11);

// ---- Degree sign ----------------------------------------------------------
// UTF-8 in memory; files written in the 8-bit code page carry it as 0xB0.
inline constexpr char DegreeSign[] = "\xC2\xB0";

// ---- Type-name tables of the navigation database --------------------------

// Airport frequency types are stored as codes 1 to 15; code c names entry c - 1.
inline constexpr int FrequencyTypeCount = 15;
extern const char* const FrequencyTypeNames[FrequencyTypeCount];
// The name of a frequency type code, or the code as a number when it lies
// outside 1 to 15 (a damaged or newer database still shows something).
std::string FrequencyTypeName(int32_t Code);

struct TRunwaySurface {
    const char* Name;
    uint32_t Color;  // Windows colour value 0x00BBGGRR
};
inline constexpr int RunwaySurfaceCount = 25;
extern const TRunwaySurface RunwaySurfaceTable[RunwaySurfaceCount];
// Surface name by surface code; "UNKNOWN" for a code past the table.
const char* RunwaySurfaceName(int Code);
// Map colour by surface code; 0 for a code past the table.
uint32_t RunwaySurfaceColor(int Code);

// Designator letters by designator code 0 to 6 (0: none, a blank).
inline constexpr char RunwayDesignatorChars[] = " LRCHAB";
inline constexpr int RunwayDesignatorCount = 7;
// The character of RunwayDesignatorChars, a blank for a code past the table.
char RunwayDesignatorChar(int Code);
// "L", "R", "C", "H" for 1 to 4, a blank for every other code (A and B included).
const char* RunwayDesignatorLetter(int Code);

inline constexpr int ParkingNameCount = 12;
extern const char* const ParkingNames[ParkingNameCount];
inline constexpr int ParkingTypeCount = 14;
extern const char* const ParkingTypeNames[ParkingTypeCount];

inline constexpr int BoundaryKindCount = 24;
extern const char* const BoundaryKindNames[BoundaryKindCount];
// The boundary kind's name, empty for a code past the table.
const char* BoundaryKindName(int Code);

// ---- Packed region codes --------------------------------------------------
// Two symbols first x 38 + second over the alphabet: two blanks (0 and 1),
// "0" to "9" (2 to 11), "A" to "Z" (12 to 37). A blank first symbol makes a
// one-character region. 1443 ("ZZ") is the largest valid code.
inline constexpr uint16_t MaxRegionCode = 1443;

// Region text of up to two characters: 0 gives "", 1 and codes that stay
// above 1443 after keeping their low 11 bits give "AA".
std::string DecodeRegionCode(uint16_t Code);
// The code of two symbols. Digits and capital letters count as themselves;
// any other character counts as a blank. A blank second symbol after a real
// first one makes a one-character region, so the code decodes to that character.
uint16_t EncodeRegionCode(char First, char Second);
// The code of the first two characters of Text; "" gives 0 and a one-character
// text the one-character region.
uint16_t EncodeRegionText(std::string_view Text);

// ---- Packed identifiers ---------------------------------------------------
// Bits 5 and up hold the identifier in base 38, last character least
// significant: "." 0, "/" 1, "0" to "9" 2 to 11, "A" to "Z" 12 to 37. The low
// five bits are not part of the identifier. At most six characters fit.
inline constexpr int MaxPackedIdentLength = 6;

// The identifier of a packed value; a value below 32 gives "".
std::string DecodeIdent(uint32_t Packed);
// The packed value of an identifier (low five bits 0), or 0 when it cannot be
// packed: empty, a character outside the alphabet, or a value too large for
// the 27 bits. A leading "." does not survive decoding (it is the digit 0).
uint32_t EncodeIdent(std::string_view Ident);

// ---- Record helpers -------------------------------------------------------

// Region text, "." and identifier of a 24-byte intersection record of the
// navigation database (identifier char[6] at +12, not necessarily terminated;
// region code u16 at +22).
std::string FormatRegionIdent(const void* Record);

// Parking sub-records of an airport: the u16 at +2 holds the type (bits 0-3)
// and the number (bits 4-15), the u16 at +4 the name code (bits 0-5).
// "GATE A 5" for name codes above 11 (the letter of code + 53), else the
// parking name and the number ("GATE 5", "N PARKING 12").
std::string FormatParkingName(const void* ParkingRecord);
// The parking type name; types 14 and 15 give "".
std::string ParkingTypeName(const void* ParkingRecord);
