// Tables of kind tags and type names, and the packed region codes and
// identifiers of the navigation database. Every index that comes from a
// record is checked before it touches a table.
#include "core/kvxconst.h"

#include <algorithm>
#include <cstring>

// Entries must stay in ascending Code order because FindKindCode searches by halves. Code 19 is
// absent, so the table holds 37 entries for codes 1 to 38.
const TKindCodeTag KindCodeTags[KindCodeCount] = {
    {1, "NDB"},
    {2, "ILS"},
    {3, "VOR"},
    {4, "APT"},
    {5, "IM"},
    {6, "MM"},
    {7, "OM"},
    {8, "RWY"},
    {9, "GPS"},
    {10, "ATIS"},
    {11, "T.o.C."},
    {12, "B.o.D."},
    {13, "JRTE"},
    {14, "VAWY"},
    {15, "DP.VOR"},
    {16, "DP.NDB"},
    {17, "DB.FIX"},
    {18, "T/B"},
    {20, "STR.VOR"},
    {21, "STR.NDB"},
    {22, "STR.FIX"},
    {23, "FIX"},
    {24, "CTL"},
    {25, "APRN"},
    {26, "TAXI"},
    {27, "AP.VOR"},
    {28, "AP.NDB"},
    {29, "AP.FIX"},
    {30, "APTR.VOR"},
    {31, "APTR.NDB"},
    {32, "APTR.FIX"},
    {33, "DPTR.VOR"},
    {34, "DPTR.NDB"},
    {35, "DPTR.FIX"},
    {36, "STRT.VOR"},
    {37, "STRT.NDB"},
    {38, "STRT.FIX"},
};

// Binary search over KindCodeTags: each pass compares the middle entry's code and keeps the half
// that can still hold Code. For example, Code 19 narrows to an empty range and gives -1.
int FindKindCode(int Code)
{
    int lo = 0;
    int hi = KindCodeCount - 1;
    while (lo <= hi) {
        // Written this way rather than (lo + hi) / 2 so that the sum cannot overflow.
        const int mid = lo + (hi - lo) / 2;
        const int c = KindCodeTags[mid].Code;
        if (c == Code)
            return mid;
        if (c < Code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

const char* KindCodeTag(int Code)
{
    const int i = FindKindCode(Code);
    // An unknown code such as 19 or 0 shows as "UNKN", never as a null pointer.
    return i < 0 ? "UNKN" : KindCodeTags[i].Tag;
}

// ---- Type-name tables -----------------------------------------------------

const char* const FrequencyTypeNames[FrequencyTypeCount] = {
    "ATIS", "MULTICOM", "UNICOM", "CTAF", "GROUND", "TOWER", "CLEARANCE", "APPROACH",
    "DEPARTURE", "CENTER", "FSS", "AWOS", "ASOS", "CLEARANCE_PRE_TAXI",
    "REMOTE_CLEARANCE_DELIVERY",
};

std::string FrequencyTypeName(int32_t Code)
{
    // Codes are one-based, so code 1 gives "ATIS". Code 16 or 0 falls through and prints as "16"
    // or "0".
    if (Code >= 1 && Code <= FrequencyTypeCount)
        return FrequencyTypeNames[Code - 1];
    return std::to_string(Code);
}

// Indexed directly by surface code, so the position of each row is its code. The "UNKNOWN" rows
// with colour 0 fill codes 3, 5, 6, 10, 11 and 24; removing one would shift every later surface.
const TRunwaySurface RunwaySurfaceTable[RunwaySurfaceCount] = {
    {"CONCRETE", 0xD2D2D6},
    {"GRASS", 0x00C000},
    {"WATER", 0xFFEFC4},
    {"UNKNOWN", 0},
    {"ASPHALT", 0x787878},
    {"UNKNOWN", 0},
    {"UNKNOWN", 0},
    {"CLAY", 0x78826F},
    {"SNOW", 0xECF6F6},
    {"ICE", 0xFAFAFA},
    {"UNKNOWN", 0},
    {"UNKNOWN", 0},
    {"DIRT", 0x005100},
    {"CORAL", 0xDDBBFF},
    {"GRAVEL", 0xBDDFDD},
    {"OIL_TREATED", 0x008000},
    {"STEEL_MATS", 0xAA8080},
    {"BITUMINOUS", 0x626262},
    {"BRICK", 0x0080FF},
    {"MACADAM", 0xD2D2D4},
    {"PLANKS", 0xD8D8D8},
    {"SAND", 0xB7DBDB},
    {"SHALE", 0x78826F},
    {"TARMAC", 0x0080FF},
    {"UNKNOWN", 0},
};

// A negative or too-large code gives "UNKNOWN", the same text as the table's own unknown rows.
const char* RunwaySurfaceName(int Code)
{
    if (Code < 0 || Code >= RunwaySurfaceCount)
        return "UNKNOWN";
    return RunwaySurfaceTable[Code].Name;
}

uint32_t RunwaySurfaceColor(int Code)
{
    if (Code < 0 || Code >= RunwaySurfaceCount)
        return 0;
    return RunwaySurfaceTable[Code].Color;
}

// Codes 5 and 6 give 'A' and 'B' here, while RunwayDesignatorLetter gives a blank for them.
char RunwayDesignatorChar(int Code)
{
    if (Code < 0 || Code >= RunwayDesignatorCount)
        return ' ';
    return RunwayDesignatorChars[Code];
}

const char* RunwayDesignatorLetter(int Code)
{
    switch (Code) {
    case 1: return "L";
    case 2: return "R";
    case 3: return "C";
    case 4: return "H";
    default: return " ";
    }
}

// Indexed by the parking name code 0 to 11; FormatParkingName turns higher codes into gate
// letters.
const char* const ParkingNames[ParkingNameCount] = {
    "NONE", "PARKING", "N PARKING", "NE PARKING", "E PARKING", "SE PARKING",
    "S PARKING", "SW PARKING", "W PARKING", "NW PARKING", "GATE", "DOCK",
};

// Indexed by the 4-bit parking type, so only 0 to 13 have names.
const char* const ParkingTypeNames[ParkingTypeCount] = {
    "NONE", "RAMP GA", "RAMP GA SMALL", "RAMP GA MEDIUM", "RAMP GA LARGE",
    "RAMP CARGO", "RAMP MIL CARGO", "RAMP MIL COMBAT", "GATE SMALL", "GATE MEDIUM",
    "GATE HEAVY", "DOCK GA", "FUEL", "VEHICLE",
};

const char* const BoundaryKindNames[BoundaryKindCount] = {
    "NONE", "CENTER", "CLASS_A", "CLASS_B", "CLASS_C", "CLASS_D", "CLASS_E", "CLASS_F",
    "CLASS_G", "TOWER", "CLEARANCE", "GROUND", "DEPARTURE", "APPROACH", "MOA",
    "RESTRICTED", "PROHIBITED", "WARNING", "ALERT", "DANGER", "NATIONAL_PARK", "MODEC",
    "RADAR", "TRAINING",
};

// A code outside 0 to 23 gives an empty string rather than a name.
const char* BoundaryKindName(int Code)
{
    if (Code < 0 || Code >= BoundaryKindCount)
        return "";
    return BoundaryKindNames[Code];
}

// ---- Packed region codes --------------------------------------------------

namespace {

// One base serves both alphabets. The static_asserts below keep each alphabet at exactly 38
// symbols, so any remainder modulo the base is a valid index.
constexpr int RegionBase = 38;
// The two leading blanks are symbols 0 and 1. A quotient of 0 or 1 therefore decodes to a blank
// first character.
constexpr char RegionAlphabet[] = "  0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(sizeof(RegionAlphabet) - 1 == RegionBase);

// The same order as the region alphabet, except that "." and "/" take the places of the two
// blanks.
constexpr char IdentAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(sizeof(IdentAlphabet) - 1 == RegionBase);

// The region symbol of a character: digits 2 to 11, capitals 12 to 37, and
// anything else a blank, so a stray byte cannot push the code past 1443.
int RegionSymbol(char C)
{
    // For example, '0' (48) gives 2 and 'A' (65) gives 12, matching their places in
    // RegionAlphabet.
    if (C >= '0' && C <= '9')
        return C - 46;
    if (C >= 'A' && C <= 'Z')
        return C - 53;
    return 0;
}

int IdentSymbol(char C)
{
    if (C == '.')
        return 0;
    if (C == '/')
        return 1;
    if (C >= '0' && C <= '9')
        return C - '0' + 2;
    if (C >= 'A' && C <= 'Z')
        return C - 'A' + 12;
    // -1 marks a character that cannot be packed, lower case included; EncodeIdent then returns 0.
    return -1;
}

uint16_t ReadU16(const void* Record, size_t Offset)
{
    uint16_t v;
    // memcpy allows an unaligned offset inside a record. The bytes are read in host order.
    std::memcpy(&v, static_cast<const unsigned char*>(Record) + Offset, sizeof v);
    return v;
}

}  // namespace

std::string DecodeRegionCode(uint16_t Code)
{
    unsigned code = Code;
    // Keeping the low 11 bits folds a flagged code back into range; for example, 0x8005 becomes 5
    // and decodes to "3".
    if (code > MaxRegionCode)
        code &= 0x7FF;
    if (code == 0)
        return {};
    // A code still above 1443 after masking cannot be decoded, so it yields the fixed text "AA",
    // as code 1 does.
    if (code == 1 || code > MaxRegionCode)
        return "AA";
    // code <= 1443, so both quotient and remainder lie within 0..37.
    const char first = RegionAlphabet[code / RegionBase];
    // For example, 848 gives 848 / 38 = 22 ('K') and 848 % 38 = 12 ('A'), so the text is "KA".
    const char second = RegionAlphabet[code % RegionBase];
    // Any code below 76 has a blank first symbol and becomes one character, which may itself be a
    // blank.
    if (first == ' ')
        return std::string(1, second);
    return std::string{first, second};
}

uint16_t EncodeRegionCode(char First, char Second)
{
    const int first = RegionSymbol(First);
    const int second = RegionSymbol(Second);
    // "K" with nothing after it is the one-character region "K": the decoder
    // only gives one character when the first symbol is the blank.
    if (second == 0 && first != 0)
        return static_cast<uint16_t>(first);
    // For example, "KA" gives 22 * 38 + 12 = 848, and "ZZ" gives 37 * 38 + 37 = 1443.
    return static_cast<uint16_t>(first * RegionBase + second);
}

uint16_t EncodeRegionText(std::string_view Text)
{
    // Missing characters count as blanks, so "" gives 0 and "K" gives 22.
    const char first = Text.size() > 0 ? Text[0] : ' ';
    const char second = Text.size() > 1 ? Text[1] : ' ';
    return EncodeRegionCode(first, second);
}

// ---- Packed identifiers ---------------------------------------------------

std::string DecodeIdent(uint32_t Packed)
{
    // The low five bits are dropped first. A value below 32 leaves 0, so the loop does not run and
    // the result is "".
    uint32_t v = Packed >> 5;
    std::string text;
    while (v != 0) {
        text.push_back(IdentAlphabet[v % RegionBase]);
        v /= RegionBase;
    }
    // The loop produces the least significant character first, so the text is reversed to read in
    // order.
    std::reverse(text.begin(), text.end());
    return text;
}

uint32_t EncodeIdent(std::string_view Ident)
{
    if (Ident.empty() || Ident.size() > static_cast<size_t>(MaxPackedIdentLength))
        return 0;
    // The sum is built in 64 bits because six symbols can reach 38^6 - 1, which is more than 32
    // bits can hold; the 27-bit limit is checked afterwards.
    uint64_t v = 0;
    for (char c : Ident) {
        const int s = IdentSymbol(c);
        if (s < 0)
            return 0;
        v = v * RegionBase + static_cast<uint64_t>(s);
    }
    // 27 bits above the five spare ones.
    if (v > (UINT32_MAX >> 5))
        return 0;
    // For example, "AB" packs to (12 * 38 + 13) << 5 = 469 << 5 = 15008.
    return static_cast<uint32_t>(v << 5);
}

// ---- Record helpers -------------------------------------------------------

std::string FormatRegionIdent(const void* Record)
{
    const char* ident = static_cast<const char*>(Record) + 12;
    // The six-byte field is full for a six-character ident and then has no terminator.
    const size_t len = strnlen(ident, 6);
    // The region code comes from the u16 at +22 and may itself decode to "".
    return DecodeRegionCode(ReadU16(Record, 22)) + "." + std::string(ident, len);
}

std::string FormatParkingName(const void* ParkingRecord)
{
    // For example, the value 0x0053 holds type 3 (bits 0-3) and number 5 (bits 4-15).
    const uint16_t typeAndNumber = ReadU16(ParkingRecord, 2);
    const int name = ReadU16(ParkingRecord, 4) & 0x3F;
    const std::string number = std::to_string(typeAndNumber >> 4);
    // Name code 12 gives 'A' (65), so with number 5 the result is "GATE A 5".
    if (name > 11)
        return "GATE " + std::string(1, static_cast<char>(name + 53)) + " " + number;
    return std::string(ParkingNames[name]) + " " + number;
}

std::string ParkingTypeName(const void* ParkingRecord)
{
    const int type = ReadU16(ParkingRecord, 2) & 0x0F;
    // The field has four bits, so types 14 and 15 get no name.
    if (type >= ParkingTypeCount)
        return {};
    return ParkingTypeNames[type];
}
