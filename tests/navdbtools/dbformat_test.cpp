// The database window's number and runway texts, worked by hand: decimals
// are cut (never rounded), the sign comes from the value, fields are padded
// or cut to their width.
#include <gtest/gtest.h>

#include <string>

#include "core/navdbrec.h"
#include "navdbtools/dbformat.h"
#include "plan/planrecs.h"

TEST(DbFormat, CoordinateTexts)
{
    using F = std::string (*)(long double);
    // A plain function pointer, so every formatter tested here must take a long double and return
    // a std::string.
    struct Case { const char* name; F format; long double value; const char* text; };
    const Case cases[] = {
        {"latitude south",              FormatLatitudeText,      -7.5L,        "-07.500000"},
        {"latitude cut, not rounded",   FormatLatitudeText,      45.1234567L,  " 45.123456"},
        {"sign from the value",         FormatLatitudeText,      -0.5L,        "-00.500000"},
        {"latitude zero",               FormatLatitudeText,      0.0L,         " 00.000000"},
        {"longitude east",              FormatLongitudeText,     7.5L,         " 007.500000"},
        {"longitude west",              FormatLongitudeText,     -122.375L,    "-122.375000"},
        {"signed degrees unpadded",     FormatSignedDegreesText, 7.5L,         " 7.500000"},
        {"signed degrees below 1",      FormatSignedDegreesText, -0.25L,       "-0.250000"},
        {"seven decimals",              FormatDegrees7,          7.5L,         "7.5000000"},
        {"seven decimals of zero",      FormatDegrees7,          0.0L,         "0.0000000"},
        {"seven decimals negative",     FormatDegrees7,          -0.5L,        "-0.5000000"},
        {"latitude field padded",       FormatLatitudeField,     7.5L,         "  7.500000"},
        {"latitude field exact",        FormatLatitudeField,     -45.5L,       "-45.500000"},
        {"latitude field cut",          FormatLatitudeField,     123.5L,       " 123.50000"},
        {"longitude field exact",       FormatLongitudeField,    -122.375L,    "-122.375000"},
        {"longitude field padded",      FormatLongitudeField,    7.5L,         "   7.500000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is passed straight in as a long double literal, so no unit conversion comes
        // between the case and the formatter.
        EXPECT_EQ(c.format(c.value), c.text);
    }
}

// The last case guards the other side. Five units is 0.000000925... degrees, so it must still cut
// to 0.000000 and not round up to 0.000001. The guard for binary error must not turn into
// rounding.
TEST(DbFormat, ExactDecimalsOfStoredPositionsKeepTheirLastDigit)
{
    // Positions are stored in 1/5,400,000 degree, and none of these is exact
    // in binary: each is held a hair below the decimal it stands for, which
    // must not cost the last digit when the decimals are cut. Each unit
    // count is the decimal times 5,400,000, worked by hand.
    using F = std::string (*)(long double);
    struct Case { const char* name; F format; int32_t units; const char* text; };
    const Case cases[] = {
        {"0.000125 latitude",             FormatLatitudeText,      675,        " 00.000125"},
        {"south 0.000125",                FormatLatitudeText,      -675,       "-00.000125"},
        {"45.123455 latitude",            FormatLatitudeText,      243666657,  " 45.123455"},
        {"-122.000005 longitude",         FormatLongitudeText,     -658800027, "-122.000005"},
        {"0.000045, seven decimals",      FormatDegrees7,          243,        "0.0000450"},
        {"123.4567850, seven decimals",   FormatDegrees7,          666666639,  "123.4567850"},
        {"-0.0000050, seven decimals",    FormatDegrees7,          -27,        "-0.0000050"},
        {"0.00000093 still cut, not rounded", FormatLatitudeText, 5,        " 00.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each unit count goes through GlobeUnitsToDegrees first, so the formatter sees the
        // inexact value a stored position really gives. 675 units is 0.000125 degrees, because
        // 0.000125 × 5,400,000 = 675.
        EXPECT_EQ(c.format(GlobeUnitsToDegrees(c.units)), c.text);
    }
}

// Always five characters, padded with zeros. A minus sign takes the first place, so -45 keeps only
// four digits: "-0045".
TEST(DbFormat, ElevationField)
{
    EXPECT_EQ(FormatElevationField(123), "00123");
    EXPECT_EQ(FormatElevationField(0), "00000");
    EXPECT_EQ(FormatElevationField(-45), "-0045");
}

// The reverse end adds or takes 18 (9 gives 27, 36 gives 18), and L and R swap. C and H stay as
// they are. The 2 variants pad only the stored end to two digits: 9L becomes "09L", but the
// reverse of 27R is still "9L".
TEST(DbFormat, RunwayIdents)
{
    struct Case {
        const char* name;
        uint16_t number, designator;
        const char *ident, *reverse, *ident2, *reverse2;
    };
    const Case cases[] = {
        {"9 left",            9,  rdLeft,   "9L",  "27R", "09L", "27R"},
        {"27 right",          27, rdRight,  "27R", "9L",  "27R", "9L"},
        {"18 centre",         18, rdCenter, "18C", "36C", "18C", "36C"},
        {"36 without letter", 36, rdNone,   "36",  "18",  "36",  "18"},
        {"5 without letter",  5,  rdNone,   "5",   "23",  "05",  "23"},
        {"water keeps H",     4,  rdWater,  "4H",  "22H", "04H", "22H"},
        {"code past the table shows no letter", 12, 9, "12", "30", "12", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _tag_rwy_rec r{};
        r.Number = c.number;
        r.Designator = c.designator;
        EXPECT_EQ(FormatRunwayIdent(r), c.ident);
        EXPECT_EQ(FormatReverseRunwayIdent(r), c.reverse);
        EXPECT_EQ(FormatRunwayIdent2(r), c.ident2);
        EXPECT_EQ(FormatReverseRunwayIdent2(r), c.reverse2);
    }
}

// Bit 0x02 alone gives "GS " with its trailing space, and bit 0x01 adds no text. 0x0C gives "DME
// LOC/BK", and 0x0F joins both texts.
TEST(DbFormat, IlsFlagsText)
{
    EXPECT_EQ(IlsFlagsText(0x0F), "GS DME LOC/BK");
    EXPECT_EQ(IlsFlagsText(0x03), "GS ");
    EXPECT_EQ(IlsFlagsText(0x0C), "DME LOC/BK");
    EXPECT_EQ(IlsFlagsText(0x01), "");
}
