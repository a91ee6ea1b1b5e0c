// Coordinate parser and formatters: result codes with their messages, the
// text forms for screen and plan files, and that screen texts read back.
// Expected values are worked by hand (degrees + minutes/60 + seconds/3600).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/latpars.h"

namespace {

using R = TLatLonParseResult;

constexpr bool Lat = false;
constexpr bool Lon = true;

TEST(ParseCoordinate, ValuesAndResultCodes)
{
    struct Case { const char* name; std::string text; bool lon; R code; long double value; };
    const long double dms = 47 + 30 / 60.0L + 15.5L / 3600;  // 47.5043055...
    const Case cases[] = {
        // Forms that succeed.
        {"colons",                   "N47:30:15.5",                 Lat, R::Ok, dms},
        {"letters as marks",         "47d30m15.5s",                 Lat, R::Ok, dms},
        {"degree sign UTF-8",        "N47\xC2\xB0" "30'15.5\"",     Lat, R::Ok, dms},
        {"degree sign Windows-1252", "N47\xB0" "30'15.5\"",         Lat, R::Ok, dms},
        {"degree sign OEM",          "N47\xF8" "30'15.5\"",         Lat, R::Ok, dms},
        {"o-slash UTF-8",            "N47\xC3\xB8" "30'15.5",       Lat, R::Ok, dms},
        {"blanks around marks",      " \tN47\xC2\xB0 30' 15.5\" \r\n", Lat, R::Ok, dms},
        {"south, lower case",        "s33d52.5m",                   Lat, R::Ok, -33.875L},
        {"south decimal minutes",    "S33:52,5",                    Lat, R::Ok, -33.875L},
        {"east decimal minutes",     "E151\xC2\xB0 12.5'",          Lon, R::Ok, 151 + 12.5L / 60},
        {"west, lower case",         "w122d30m",                    Lon, R::Ok, -122.5L},
        {"FS2004 form",              "N47* 27.00'",                 Lat, R::Ok, 47.45L},
        {"plus in minutes",          "47:+30",                      Lat, R::Ok, 47.5L},
        {"one trailing colon",       "47:30:",                      Lat, R::Ok, 47.5L},
        {"minutes 60 to 60.5",       "47:60.2",                     Lat, R::Ok, 47 + 59.9999L / 60},
        {"west decimal",             "W122.5",                      Lon, R::Ok, -122.5L},
        {"comma decimal",            "47,5",                        Lat, R::Ok, 47.5L},
        {"leading point",            ".5",                          Lat, R::Ok, 0.5L},
        {"minus point",              "-.5",                         Lat, R::Ok, -0.5L},
        {"trailing point",           "5.",                          Lat, R::Ok, 5.0L},
        {"latitude limit",           "-90",                         Lat, R::Ok, -90.0L},
        {"longitude limit",          "E180",                        Lon, R::Ok, 180.0L},
        {"pole, sexagesimal",        "N90:00:00",                   Lat, R::Ok, 90.0L},
        {"trailing NUL",             std::string("47.5\0", 5),      Lat, R::Ok, 47.5L},
        {"tiny fraction",            "0." + std::string(6000, '0') + "1", Lat, R::Ok, 0.0L},

        // Refusals, one or more per code.
        {"empty",                    "",                            Lat, R::Empty, 0},
        {"two blanks",               "  ",                          Lat, R::NothingLeft, 0},
        {"only a degree sign",       "\xC2\xB0",                    Lat, R::NothingLeft, 0},
        {"letter in decimal",        "47x",                         Lat, R::InvalidDecimal, 0},
        {"lone UTF-8 lead byte",     "47\xC2",                      Lat, R::InvalidDecimal, 0},
        {"NUL inside",               std::string("47\0" "5", 4),    Lat, R::InvalidDecimal, 0},
        {"malformed decimal",        "1.2.3",                       Lat, R::InvalidDecimal, 0},
        {"sign only",                "N",                           Lat, R::InvalidDecimal, 0},
        {"point only",               ".",                           Lat, R::InvalidDecimal, 0},
        {"blanks are no separators", "N47 30 15.5",                 Lat, R::DecimalOutOfRange, 0},
        {"west beyond latitude",     "W122.5",                      Lat, R::DecimalOutOfRange, 0},
        {"just past 90",             "90.0001",                     Lat, R::DecimalOutOfRange, 0},
        {"past 180",                 "-180.5",                      Lon, R::DecimalOutOfRange, 0},
        {"huge decimal",             std::string(5000, '9'),        Lon, R::DecimalOutOfRange, 0},
        {"fraction in degrees",      "47.5:30",                     Lat, R::InvalidDegrees, 0},
        {"second sign in degrees",   "N-47:30",                     Lat, R::InvalidDegrees, 0},
        {"lone UTF-8 half in degrees", "47\xC2:30",                 Lat, R::InvalidDegrees, 0},
        {"minus in minutes",         "47:-30",                      Lat, R::InvalidMinutes, 0},
        {"minutes missing",          ":30",                         Lat, R::InvalidMinutes, 0},
        {"malformed minutes",        "47:30.5.5",                   Lat, R::InvalidMinutes, 0},
        {"seconds missing",          "47::15",                      Lat, R::InvalidSeconds, 0},
        {"letter in seconds",        "47:30:1x",                    Lat, R::InvalidSeconds, 0},
        {"degrees past 90",          "91:00",                       Lat, R::DegreesOutOfRange, 0},
        {"angle past 90",            "90:30",                       Lat, R::DegreesOutOfRange, 0},
        {"angle past 180",           "180:00:01",                   Lon, R::DegreesOutOfRange, 0},
        {"minutes 60.5",             "47:60.5",                     Lat, R::MinutesOutOfRange, 0},
        {"seconds 60",               "47:30:60",                    Lat, R::SecondsOutOfRange, 0},
        {"three separators",         "47:30:15:5",                  Lat, R::TooManyTokens, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long double value = 12345;
        EXPECT_EQ(int(ParseCoordinate(c.text, value, c.lon)), int(c.code));
        EXPECT_NEAR(double(value), double(c.value), 1e-12);
    }
}

TEST(ParseCoordinate, ZeroTerminatedBufferIsCleanedInPlace)
{
    char text[] = " N47\xC2\xB0 30' 15.5\" ";
    long double value = 0;
    EXPECT_EQ(ParseCoordinateText(text, value, Lat), R::Ok);
    EXPECT_NEAR(double(value), 47.50430555555556, 1e-12);
    EXPECT_STREQ(text, "+47:30:15.5");

    char windows1252[] = "W122\xB0" "18.00'";
    EXPECT_EQ(ParseCoordinateText(windows1252, value, Lon), R::Ok);
    EXPECT_NEAR(double(value), -122.3, 1e-12);

    EXPECT_EQ(ParseCoordinateText(nullptr, value, Lat), R::Empty);
    EXPECT_EQ(value, 0);
}

TEST(CoordParseMessage, TextForEveryCode)
{
    struct Case { int code; const char* text; };
    const Case cases[] = {
        {0,   "Latitude field successfully processed"},
        {1,   "Invalid or empty string in Latitude field"},
        {2,   "Invalid decimal value in Latitude field"},
        {3,   "Latitude field successfully processed"},
        {4,   "Latitude field successfully processed"},
        {5,   "Decimal value out of range in Latitude field"},
        {6,   "Invalid degree value in Latitude field"},
        {7,   "Invalid minute value in Latitude field"},
        {8,   "Invalid second value in Latitude field"},
        {9,   "Degree value out of range in Latitude field"},
        {10,  "Minute value out of range in Latitude field"},
        {11,  "Second value out of range in Latitude field"},
        {12,  "Internal error"},
        {13,  "Invalid number of tokens in Latitude field"},
        {14,  "Internal error"},  // not a parser code: never a success text
        {255, "Internal error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string text = "old";
        CoordParseMessage(TLatLonParseResult(c.code), "Latitude", text);
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    CoordParseMessage(R::Empty, "100% %s", text);  // the field name is text, not a pattern
    EXPECT_EQ(text, "Invalid or empty string in 100% %s field");
}

// Which formatter a row calls.
enum class F { Lat, Lon, Signed, DmsFine1, DmsFine2, Fixed, LatDecMin, LonDecMin };

std::string FormatAs(F f, bool decimalMinutes, long double v, const TFormatSettings& fs = InvariantFormatSettings)
{
    std::string text = "old";
    switch (f) {
    case F::Lat: FormatLatitude(decimalMinutes, text, v, fs); break;
    case F::Lon: FormatLongitude(decimalMinutes, text, v, fs); break;
    case F::Signed: FormatSignedDegrees(decimalMinutes, text, v, fs); break;
    case F::DmsFine1: FormatCoordDmsFine(1, text, double(v)); break;
    case F::DmsFine2: FormatCoordDmsFine(2, text, double(v)); break;
    case F::Fixed: FormatSignedFixed(text, v); break;
    case F::LatDecMin: FormatLatitudeDecMin(text, v); break;
    case F::LonDecMin: FormatLongitudeDecMin(text, v); break;
    }
    return text;
}

TEST(FormatCoordinates, TextForms)
{
    const bool DM = true, DMS = false;
    const long double dms = 47 + 30 / 60.0L + 15.5L / 3600;
    struct Case { const char* name; F f; bool dm; long double value; const char* text; };
    const Case cases[] = {
        // Screen forms: decimal minutes cut (30.498 -> 30.49), two-digit degrees.
        {"lat minutes cut",         F::Lat, DM,  47.5083L,  "N47\xC2\xB0 30.49"},
        {"lat two-digit degrees",   F::Lat, DM,  5.25L,     "N05\xC2\xB0 15.00"},
        {"lat south",               F::Lat, DM,  -33.875L,  "S33\xC2\xB0 52.50"},
        {"lon west",                F::Lon, DM,  -122.3L,   "W122\xC2\xB0 18.00"},
        // Minutes carry only when they would print as 60.00.
        {"lat keeps 59.99 min",     F::Lat, DM,  47.99999L,   "N47\xC2\xB0 59.99"},
        {"lat carries 59.99994 min", F::Lat, DM, 47.9999999L, "N48\xC2\xB0 0.00"},
        {"lon west carries",        F::Lon, DM,  -122.9999999L, "W123\xC2\xB0 0.00"},
        {"lat dms",                 F::Lat, DMS, dms,       "N47\xC2\xB0 30' 15.500\""},
        {"lat dms south of 0",      F::Lat, DMS, -0.5L,     "S0\xC2\xB0 30' 0.000\""},
        {"lon dms",                 F::Lon, DMS, -122.5L,   "W122\xC2\xB0 30' 0.000\""},
        // Seconds carry only when they would print as 60.000.
        {"lon keeps 59.964 s",      F::Lon, DMS, 10.99999L,   "E10\xC2\xB0 59' 59.964\""},
        {"lon carries 59.9996 s",   F::Lon, DMS, 10.9999999L, "E11\xC2\xB0 0' 0.000\""},
        {"lat carries 59.9996 s",   F::Lat, DMS, 47.9999999L, "N48\xC2\xB0 0' 0.000\""},
        {"lat pole",                F::Lat, DMS, 90.0L,       "N90\xC2\xB0 0' 0.000\""},

        {"signed minutes",          F::Signed, DM,  47.5083L,   "+47\xC2\xB0 30.49'"},
        {"signed negative",         F::Signed, DM,  -5.25L,     "-05\xC2\xB0 15.00'"},
        {"signed three digits",     F::Signed, DM,  123.5L,     "+123\xC2\xB0 30.00'"},
        {"signed minutes carry to 100", F::Signed, DM, 99.9999999L, "+100\xC2\xB0 0.00'"},
        {"signed dms",              F::Signed, DMS, dms,        "+47\xC2\xB0 30'  15.50\""},
        {"signed dms small",        F::Signed, DMS, -8.0025L,   "-08\xC2\xB0 00'  9.00\""},
        {"signed dms carries to 100", F::Signed, DMS, 99.9999999L, "+100\xC2\xB0 00'  0.00\""},

        // FSX positions: seconds kept within 0.01 .. 59.99 and cut to five decimals.
        {"fine seconds cut",        F::DmsFine1, DM, 47.4501L,    "N47\xC2\xB0 27' 0.35999\""},
        {"fine seconds raised",     F::DmsFine1, DM, 47.45L,      "N47\xC2\xB0 27' 0.01000\""},
        {"fine whole degree",       F::DmsFine1, DM, 47.0L,       "N46\xC2\xB0 59' 59.99000\""},
        {"fine zero",               F::DmsFine2, DM, 0.0L,        "E0\xC2\xB0 0' 0.01000\""},
        {"fine ten seconds",        F::DmsFine1, DM, 10.0027792L, "N10\xC2\xB0 0' 10.00512\""},
        {"fine west half degree",   F::DmsFine2, DM, -122.5L,     "W122\xC2\xB0 30' 0.01000\""},
        {"fine south",              F::DmsFine1, DM, -33.875L,    "S33\xC2\xB0 52' 30.00000\""},

        {"fixed rounds up",         F::Fixed, DM, 433.999L,   "+000434.00"},
        {"fixed negative",          F::Fixed, DM, -12.5L,     "-000012.50"},
        {"fixed carries to 1",      F::Fixed, DM, 0.999L,     "+000001.00"},
        {"fixed zero",              F::Fixed, DM, 0.0L,       "+000000.00"},
        {"fixed wide",              F::Fixed, DM, 1234567.891L, "+1234567.89"},

        // FS2004 positions: minutes kept off 0 and 60, cut to two decimals.
        {"decmin zero",             F::LatDecMin, DM, 0.0L,       "N0* 0.01'"},
        {"decmin whole degree",     F::LatDecMin, DM, 47.0L,      "N46* 59.99'"},
        {"decmin ten minutes",      F::LatDecMin, DM, 47.1667L,   "N47* 10.00'"},
        {"decmin 27 minutes",       F::LatDecMin, DM, 47.45L,     "N47* 27.00'"},
        {"decmin 60.0 becomes 59.99", F::LatDecMin, DM, 12.99999999999L, "N12* 59.99'"},
        {"decmin south pole",       F::LatDecMin, DM, -90.0L,     "S89* 59.99'"},
        {"decmin tiny south",       F::LatDecMin, DM, -0.0001L,   "S0* 0.01'"},
        {"decmin west",             F::LonDecMin, DM, -122.3L,    "W122* 18.00'"},
        {"decmin antimeridian",     F::LonDecMin, DM, 180.0L,     "E179* 59.99'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatAs(c.f, c.dm, c.value), c.text);
    }
}

TEST(FormatCoordinates, DecimalSeparatorOnlyWhereAFloatFormatWrites)
{
    const TFormatSettings comma{',', '.'};
    const long double dms = 47 + 30 / 60.0L + 15.5L / 3600;
    EXPECT_EQ(FormatAs(F::Lat, false, dms, comma), "N47\xC2\xB0 30' 15,500\"");
    EXPECT_EQ(FormatAs(F::Signed, false, dms, comma), "+47\xC2\xB0 30'  15,50\"");
    // The cut decimal minutes always use ".".
    EXPECT_EQ(FormatAs(F::Lat, true, 47.5083L, comma), "N47\xC2\xB0 30.49");
    EXPECT_EQ(FormatAs(F::Signed, true, 47.5083L, comma), "+47\xC2\xB0 30.49'");

    std::string text;
    FormatLatLon(true, text, 47.5083L, -122.3L, comma);
    EXPECT_EQ(text, "N47\xC2\xB0 30.49, W122\xC2\xB0 18.00");
    FormatLatLon(false, text, -0.5L, 10.99999L, comma);
    EXPECT_EQ(text, "S0\xC2\xB0 30' 0,000\", E10\xC2\xB0 59' 59,964\"");
}

TEST(FormatCoordinates, ValuesThatAreNoAngleGiveEmptyText)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    for (F f : {F::Lat, F::Lon, F::Signed, F::DmsFine1, F::Fixed, F::LatDecMin}) {
        SCOPED_TRACE(int(f));
        EXPECT_EQ(FormatAs(f, false, nan), "");
        EXPECT_EQ(FormatAs(f, true, nan), "");
    }
    for (F f : {F::Lat, F::Signed, F::DmsFine2, F::Fixed}) {
        SCOPED_TRACE(int(f));
        EXPECT_EQ(FormatAs(f, false, -inf), "");
        EXPECT_EQ(FormatAs(f, false, 1e300L), "");
    }
    // The plan-file positions are clamped instead.
    EXPECT_EQ(FormatAs(F::LonDecMin, true, -inf), "W179* 59.99'");
}

TEST(FormatCoordinates, ScreenTextsReadBack)
{
    // What the screen shows can be typed back in: within the printed
    // resolution, and never refused (60.000 seconds would be).
    struct Case { const char* name; long double value; bool lon; };
    const Case cases[] = {
        {"pole",          90.0L,        Lat},
        {"south pole",    -90.0L,       Lat},
        {"antimeridian",  -180.0L,      Lon},
        {"near a degree", 47.9999999L,  Lat},
        {"near a minute", 10.99999L,    Lon},
        {"equator",       0.0L,         Lat},
        {"plain",         -33.8568L,    Lat},
    };
    for (const auto& c : cases) {
        for (bool dm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dm ? " decimal minutes" : " dms"));
            const std::string text = FormatAs(c.lon ? F::Lon : F::Lat, dm, c.value);
            long double back = 0;
            ASSERT_EQ(ParseCoordinate(text, back, c.lon), R::Ok) << text;
            const long double resolution = dm ? 0.01L / 60 : 0.0005L / 3600;
            EXPECT_NEAR(double(back), double(c.value), double(resolution * 1.01L)) << text;
        }
    }
}

}  // namespace
