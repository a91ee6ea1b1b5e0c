// Globe units and geo points, the unit table, integer helpers, the vector and
// rotation arithmetic of the globe view, the layer-file stream helpers and
// the shared point buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "map/globeexception.h"
#include "map/globetypes.h"
#include "platform/streams.h"

namespace {

// Globe units per degree. 90 x 5,400,000 = 486,000,000 is the north pole's latitude below, and
// 5,400,000 / 60 = 90,000 units is the minute that one nautical mile converts to.
constexpr int32_t Deg = 5'400'000;
// The distance from the centre that GeoPointTo3D gives a point of height zero; every axis case
// below expects exactly R or -R on one coordinate.
constexpr int32_t R = 309'397'230;
// sqrt(1/2) is both the sine and the cosine of 45 degrees, the half angle of a quarter turn, so it
// appears as a quaternion component wherever a 90-degree rotation is involved.
const long double Half = std::sqrt(0.5L);

// Runs f and returns the EGlobeException text it raised ("" when none).
template <class F>
std::string GlobeErrorOf(F&& f)
{
    // Only EGlobeException is caught. Any other exception leaves this helper and fails the running
    // test instead of reading as an empty message.
    try {
        f();
    } catch (const EGlobeException& e) {
        return e.what();
    }
    // Callers that only need "some error" compare the result with "" through EXPECT_NE, so an
    // error with empty text would count as no error.
    return "";
}

// Compares all nine entries to within 1e-12 and names the failing entry by one-based row and
// column.
void ExpectMatrix(const TMatrix3& m, const double (&want)[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.M[i][j], want[i][j], 1e-12) << "row " << i + 1 << ", column " << j + 1;
}

// Each component is narrowed to double because EXPECT_NEAR takes doubles; 1e-12 is far above the
// rounding of these small products.
void ExpectVector(const TVector3& v, long double x, long double y, long double z)
{
    EXPECT_NEAR(static_cast<double>(v.X), static_cast<double>(x), 1e-12);
    EXPECT_NEAR(static_cast<double>(v.Y), static_cast<double>(y), 1e-12);
    EXPECT_NEAR(static_cast<double>(v.Z), static_cast<double>(z), 1e-12);
}

} // namespace

// ---------------------------------------------------------------------------
// Geo points

TEST(WrapLongitude, AddsOrRemovesOneTurnAtMost)
{
    struct Case { const char* name; int64_t in; int64_t out; };
    // Longitudes fall in [-972,000,000, 972,000,000): +180 degrees becomes -180, but -180 stays.
    // Only one turn of 1,944,000,000 is added or removed, so 3,000,000,000 - 1,944,000,000 =
    // 1,056,000,000 is still east of 180, and INT32_MAX - 1,944,000,000 = 203,483,647.
    const Case cases[] = {
        {"180 east becomes 180 west", 972'000'000, -972'000'000},
        {"180 west stays", -972'000'000, -972'000'000},
        {"just below 180 east stays", 971'999'999, 971'999'999},
        {"just past 180 west", -972'000'001, 971'999'999},
        {"zero", 0, 0},
        {"far east loses one turn only", 3'000'000'000LL, 1'056'000'000},
        {"largest 32-bit value", INT32_MAX, 203'483'647},
        {"smallest 32-bit value", INT32_MIN, -203'483'648},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument is 64-bit, so sums past the 32-bit range, as in the far-east case, can be
        // passed without overflowing first.
        EXPECT_EQ(WrapLongitude(c.in), c.out);
    }
}

TEST(MakeGeoPoint, WrapsTheLongitudeAndKeepsTheRest)
{
    // MakeGeoPoint gives height zero. MakeGeoPoint3D passes the height through unchanged, and both
    // wrap only the longitude.
    EXPECT_EQ(MakeGeoPoint(972'000'000, 5), (TGeoPoint{-972'000'000, 5, 0}));
    EXPECT_EQ(MakeGeoPoint3D(-972'000'001, -7, 1234), (TGeoPoint{971'999'999, -7, 1234}));
}

TEST(GeoPointTo3D, AxesPointToTheirPlaces)
{
    // sin 30 x R = R / 2 exactly; cos 30 x R = 267,945,861.04; sin 45 x R = 218,776,879.41.
    struct Case { const char* name; TGeoPoint in; TPoint3D out; };
    // Longitude 0 lies along +Z, 90 E along +X and the north pole along +Y. The cases fit X = r
    // cos lat sin lon, Y = r sin lat, Z = r cos lat cos lon, with r = R + height.
    const Case cases[] = {
        {"0, 0 on Z", {0, 0, 0}, {0, 0, R}},
        {"90 E on X", {90 * Deg, 0, 0}, {R, 0, 0}},
        {"90 W on -X", {-90 * Deg, 0, 0}, {-R, 0, 0}},
        {"180 W on -Z", {-180 * Deg, 0, 0}, {0, 0, -R}},
        {"north pole on Y", {0, 90 * Deg, 0}, {0, R, 0}},
        {"south pole, any longitude", {45 * Deg, -90 * Deg, 0}, {0, -R, 0}},
        {"90 E, 30 N", {90 * Deg, 30 * Deg, 0}, {267'945'861, 154'698'615, 0}},
        {"0, 45 N", {0, 45 * Deg, 0}, {0, 218'776'879, 218'776'879}},
        {"height adds to the radius", {0, 0, 1000}, {0, 0, R + 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Integer coordinates are compared exactly, so a rounding difference of one unit fails.
        EXPECT_EQ(GeoPointTo3D(c.in), c.out);
    }
}

// rfind with start 0 checks only that the message begins with "Round: Value " and leaves the rest
// of the text free.
TEST(GeoPointTo3D, HeightBeyondThe32BitRangeIsRefused)
{
    // R + 1,900,000,000 > 2^31 - 1: Z cannot be stored.
    EXPECT_EQ(GlobeErrorOf([] { GeoPointTo3D({0, 0, 1'900'000'000}); }).rfind("Round: Value ", 0), 0u);
    // Just inside: R + 1,838,086,417 = 2^31 - 1.
    EXPECT_EQ(GeoPointTo3D({0, 0, 1'838'086'417}).Z, INT32_MAX);
}

TEST(GeoPointTo3D, AgreesWithTheExtendedComputationEverywhere)
{
    // Points spread over the whole globe and over heights from the deepest
    // to well above any altitude, plus the axes and whole degrees near the
    // date line and the poles, where coordinates land on or near halves.
    uint64_t state = 0x9E3779B97F4A7C15u;
    // A 64-bit linear congruential step keeps the point set identical on every run. Only the upper
    // 32 bits are returned, because the low bits of such a generator repeat quickly.
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 32);
    };
    std::vector<TGeoPoint> points;
    for (int i = 0; i < 100'000; ++i) {
        // Longitudes fall in [-972,000,000, 971,999,999] and latitudes in [-486,000,000,
        // 486,000,000], which covers the whole wrapped range with both poles included.
        const int32_t lon = static_cast<int32_t>(next() % 1'944'000'000u) - 972'000'000;
        const int32_t lat = static_cast<int32_t>(next() % 972'000'001u) - 486'000'000;
        // Every fourth point gets a height in [-999,999,999, 999,999,999]; the rest stay within
        // [0, 19,999,999].
        const int32_t height = i % 4 == 0 ? static_cast<int32_t>(next() % 1'999'999'999u) - 999'999'999
                                          : static_cast<int32_t>(next() % 20'000'000u);
        points.push_back({lon, lat, height});
    }
    // 361 whole longitudes from -180 to 180, times ten latitudes, add 3,610 grid points. They
    // include +180 degrees, which reaches GeoPointTo3D unwrapped.
    for (int lon = -180; lon <= 180; ++lon)
        for (const int lat : {-90, -89, -45, -1, 0, 1, 30, 60, 89, 90})
            points.push_back({lon * Deg, lat * Deg, 0});
    int differences = 0;
    for (const TGeoPoint& p : points) {
        // Every difference is counted, but only the first five are printed so that a systematic
        // error does not flood the log.
        if (!(GeoPointTo3D(p) == GeoPointTo3DExtended(p)) && ++differences <= 5)
            ADD_FAILURE() << p.Longitude << ", " << p.Latitude << ", " << p.Height;
    }
    EXPECT_EQ(differences, 0);
}

TEST(UnitVector, RoundTripsThroughSpace)
{
    struct Case { const char* name; TGeoPoint in; TGeoPoint out; };
    const Case cases[] = {
        // At a pole every longitude is the same point; atan2(0, 0) gives 0.
        {"north pole", {123 * Deg, 90 * Deg, 0}, {0, 90 * Deg, 0}},
        {"south pole", {-45 * Deg, -90 * Deg, 0}, {0, -90 * Deg, 0}},
        // The date line comes back as +180 degrees: the result is not wrapped.
        {"date line", {-180 * Deg, 0, 0}, {180 * Deg, 0, 0}},
        {"date line north", {-180 * Deg, 60 * Deg, 0}, {180 * Deg, 60 * Deg, 0}},
        {"just west of the date line", {179 * Deg + 5'399'999, -10 * Deg, 0}, {179 * Deg + 5'399'999, -10 * Deg, 0}},
        {"south west", {-123 * Deg - 456'789, -33 * Deg - 12'345, 0}, {-123 * Deg - 456'789, -33 * Deg - 12'345, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The height of the result comes from the second argument, not from the vector, which is
        // why 77 is expected in every case.
        const TGeoPoint back = UnitVectorToGeo(GeoToUnitVector(c.in), 77);
        // Integer points in space carry about half a globe unit of rounding.
        EXPECT_NEAR(back.Longitude, c.out.Longitude, 1);
        EXPECT_NEAR(back.Latitude, c.out.Latitude, 1);
        EXPECT_EQ(back.Height, 77);
    }
}

TEST(UnitVectorToGeo, EdgeVectors)
{
    // The -Z direction comes back as +180 degrees (972,000,000), not wrapped to -180. The vector
    // (1, 0, 0) gives 90 E with the height that was passed in.
    EXPECT_EQ(UnitVectorToGeo({0, 0, -1}, 0), (TGeoPoint{972'000'000, 0, 0}));
    EXPECT_EQ(UnitVectorToGeo({1, 0, 0}, 5), (TGeoPoint{486'000'000, 0, 5}));
    // Y a little past 1 from rounding is clamped, not turned into NaN.
    EXPECT_EQ(UnitVectorToGeo({0, 1.0000001L, 0}, 0).Latitude, 486'000'000);
}

TEST(CrossesDateLine, ReportsSignFlipsOfTheQuadrant)
{
    // The first longitude of each row primes the detector; the flags are the
    // answers for the others.
    struct Case { const char* name; std::vector<int32_t> longitudes; std::vector<bool> crosses; };
    // Going by the cases, longitudes at or east of 90 E count as east, those at or west of 90 W
    // count as west, and everything between is the middle. A crossing is reported only when the
    // previous point was east and this one west, or the reverse. A middle point replaces the
    // remembered quadrant, so east, then middle, then west reports nothing.
    const Case cases[] = {
        {"170 E to 170 W", {170 * Deg, -170 * Deg}, {true}},
        {"170 W to 170 E", {-170 * Deg, 170 * Deg}, {true}},
        {"through 10 E", {170 * Deg, 10 * Deg, -170 * Deg}, {false, false}},
        {"90 E counts as east", {90 * Deg, -100 * Deg}, {true}},
        {"just below 90 E is the middle", {90 * Deg - 1, -100 * Deg}, {false}},
        {"10 W is the middle", {170 * Deg, -10 * Deg}, {false}},
        {"just east of 90 W is the middle", {170 * Deg, -90 * Deg + 1}, {false}},
        {"90 W itself is west", {170 * Deg, -90 * Deg}, {true}},
        {"180 W itself is west", {-180 * Deg, 100 * Deg}, {true}},
        {"staying east", {100 * Deg, 170 * Deg, 179 * Deg}, {false, false}},
        {"there and back", {170 * Deg, -170 * Deg, 170 * Deg}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The detector keeps state between calls, so each case feeds its first longitude once and
        // discards the result. Without this, the last point of the previous case would decide this
        // case's first answer.
        CrossesDateLine(c.longitudes[0]);
        for (size_t i = 1; i < c.longitudes.size(); ++i)
            EXPECT_EQ(CrossesDateLine(c.longitudes[i]), c.crosses[i - 1]) << "point " << i;
    }
}

// ---------------------------------------------------------------------------
// Units

TEST(StrToUnits, FindsTheFirstMatchIgnoringCase)
{
    struct Case { const char* text; TGlobeUnits unit; };
    // Matching ignores case but not padding ("nm " fails below). Where two units share an
    // abbreviation, the one earlier in the table is returned.
    const Case cases[] = {
        {"t", TGlobeUnits::Third},  // shared with Thousanth; the first wins
        {"pi", TGlobeUnits::Pixel},
        {"nm", TGlobeUnits::NauticalMile},
        {"Km", TGlobeUnits::Kilometer},
        {"MN", TGlobeUnits::Minute},
        {"D", TGlobeUnits::Degree},
        {"gu", TGlobeUnits::GlobeUnit},
        {"In", TGlobeUnits::Inch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToUnits(c.text), c.unit);
    }
    // Unknown text, including the empty string, raises with the text appended verbatim after
    // "Unknown Unit ".
    EXPECT_EQ(GlobeErrorOf([] { StrToUnits("xyz"); }), "StrToUnits: Unknown Unit xyz");
    EXPECT_EQ(GlobeErrorOf([] { StrToUnits(""); }), "StrToUnits: Unknown Unit ");
    EXPECT_EQ(GlobeErrorOf([] { StrToUnits("nm "); }), "StrToUnits: Unknown Unit nm ");
}

TEST(UnitsToStr, AbbreviationsReadBackToTheirUnit)
{
    // Walks every enumerator from 0 to GlobeUnitsCount - 1 and checks that its abbreviation parses
    // back to the same unit.
    for (int i = 0; i < GlobeUnitsCount; ++i) {
        const auto unit = static_cast<TGlobeUnits>(i);
        SCOPED_TRACE(UnitsToStr(unit));
        // Thousanth writes "T", which reads back as Third.
        EXPECT_EQ(StrToUnits(UnitsToStr(unit)), unit == TGlobeUnits::Thousanth ? TGlobeUnits::Third : unit);
    }
    EXPECT_EQ(UnitsToStr(TGlobeUnits::Yard), "YD");
    // A value cast from 16 is refused, and the message carries the number rather than a name.
    EXPECT_EQ(GlobeErrorOf([] { UnitsToStr(static_cast<TGlobeUnits>(16)); }), "UnitsToStr: Bad Unit 16");
}

TEST(UnitsToGlobeUnits, RoundsValueTimesFactor)
{
    struct Case { const char* name; TGlobeUnits unit; long double value; int32_t out; };
    // The value is multiplied by the unit's factor in globe units and then rounded. A kilometre is
    // 90,000 / 1.852 = 48,596.1 units. A mile, taken as 5,280 feet of 90,000 / 6,080 units each,
    // is 78,157.9 units, rounded to 78,158.
    const Case cases[] = {
        {"one kilometre", TGlobeUnits::Kilometer, 1, 48'596},
        {"one nautical mile", TGlobeUnits::NauticalMile, 1, 90'000},
        {"1,852 metres are a nautical mile", TGlobeUnits::Meter, 1852, 90'000},
        {"6,080 feet are a nautical mile", TGlobeUnits::Foot, 6080, 90'000},
        {"a statute mile", TGlobeUnits::Mile, 1, 78'158},
        {"1.5 degrees", TGlobeUnits::Degree, 1.5L, 8'100'000},
        {"minus one kilometre", TGlobeUnits::Kilometer, -1, -48'596},
        {"half to even, down", TGlobeUnits::GlobeUnit, 2.5L, 2},
        {"half to even, up", TGlobeUnits::GlobeUnit, 3.5L, 4},
        {"pixels have no factor", TGlobeUnits::Pixel, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitsToGlobeUnits(c.unit, c.value), c.out);
    }
    // 400 degrees do not fit 32 bits.
    EXPECT_EQ(GlobeErrorOf([] { UnitsToGlobeUnits(TGlobeUnits::Degree, 400); }).rfind("Round: Value ", 0), 0u);
}

TEST(GlobeUnitsToUnits, DividesByTheFactor)
{
    // Division undoes the factor: 90,000 units are one nautical mile and -2,700,000 units are half
    // a degree. Metres need a tolerance because the quotient by the metre factor is not exact in
    // floating point.
    EXPECT_DOUBLE_EQ(static_cast<double>(GlobeUnitsToUnits(90'000, TGlobeUnits::NauticalMile)), 1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(GlobeUnitsToUnits(-2'700'000, TGlobeUnits::Degree)), -0.5);
    EXPECT_NEAR(static_cast<double>(GlobeUnitsToUnits(90'000, TGlobeUnits::Meter)), 1852.0, 1e-9);
    // Pixels have no factor, so the reverse conversion raises and names the unit by its
    // abbreviation.
    EXPECT_EQ(GlobeErrorOf([] { GlobeUnitsToUnits(1, TGlobeUnits::Pixel); }),
              "GlobeUnitsToUnits: Unit PI has no fixed length");
}

// ---------------------------------------------------------------------------
// Integer helpers

TEST(MulDiv, RoundsHalvesAwayFromZeroWithA64BitProduct)
{
    struct Case { const char* name; int32_t a, b, c, out; };
    // The 32-bit arguments are multiplied in 64 bits, so INT32_MAX x 4 / 4 comes back exact. The
    // quotient rounds halves away from zero whatever the signs: 5 / 2 = 2.5 gives 3, while -5 / 2
    // and 5 / -2 both give -3.
    const Case cases[] = {
        {"exact", 10, 6, 4, 15},
        {"below half", 10, 1, 3, 3},
        {"above half", 20, 1, 3, 7},
        {"half up", 5, 1, 2, 3},
        {"half, negative product", -5, 1, 2, -3},
        {"half, negative divisor", 5, 1, -2, -3},
        {"both negative", -10, 3, -4, 8},
        {"product past 32 bits", INT32_MAX, 4, 4, INT32_MAX},
        {"smallest result", INT32_MIN, 3, 3, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out);
    }
    // A zero divisor raises, and so does a quotient outside the 32-bit range, with the three
    // operands in the message. INT32_MIN x -1 = 2,147,483,648, which is one past INT32_MAX.
    EXPECT_EQ(GlobeErrorOf([] { MulDiv(1, 1, 0); }), "MulDiv: Division by zero (1 * 1 / 0)");
    EXPECT_EQ(GlobeErrorOf([] { MulDiv(INT32_MAX, 2, 1); }), "MulDiv: Overflow (2147483647 * 2 / 1)");
    EXPECT_EQ(GlobeErrorOf([] { MulDiv(INT32_MIN, -1, 1); }), "MulDiv: Overflow (-2147483648 * -1 / 1)");
}

TEST(RoundToInt32, HalvesToEvenAndRefusesOverflow)
{
    // Unlike MulDiv, this rounds halves to even: 2.5 gives 2, -0.5 gives 0 and -1.5 gives -2.
    EXPECT_EQ(RoundToInt32(2.5L), 2);
    EXPECT_EQ(RoundToInt32(-0.5L), 0);
    EXPECT_EQ(RoundToInt32(-1.5L), -2);
    EXPECT_EQ(RoundToInt32(2147483647.4L), INT32_MAX);
    EXPECT_EQ(RoundToInt32(-2147483648.5L), INT32_MIN);  // half to even stays inside
    // 2,147,483,647.5 rounds to the even 2,147,483,648, one past INT32_MAX, so it raises even
    // though -2,147,483,648.5 above fits. NaN and infinity raise as well.
    EXPECT_NE(GlobeErrorOf([] { RoundToInt32(2147483647.5L); }), "");
    EXPECT_NE(GlobeErrorOf([] { RoundToInt32(-2147483649.0L); }), "");
    EXPECT_NE(GlobeErrorOf([] { RoundToInt32(std::numeric_limits<long double>::quiet_NaN()); }), "");
    EXPECT_NE(GlobeErrorOf([] { RoundToInt32(std::numeric_limits<long double>::infinity()); }), "");
}

// ---------------------------------------------------------------------------
// Vectors, matrices, quaternions

TEST(Vectors, NormaliseDotAndCross)
{
    // MakeVector normalises: (3, 4, 0) has length 5.
    ExpectVector(MakeVector(3, 4, 0), 0.6L, 0.8L, 0);
    // Squared length 1e-12 is below 1e-10: left as it is.
    ExpectVector(MakeVector(1e-6L, 0, 0), 1e-6L, 0, 0);
    EXPECT_NEAR(static_cast<double>(DotProduct({1, 2, 3}, {4, -5, 6})), 12.0, 1e-15);
    ExpectVector(CrossProduct({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    // The raw product (0, 0, 2) x (3, 0, 0) = (0, 6, 0) is returned at unit length.
    ExpectVector(CrossProduct({0, 0, 2}, {3, 0, 0}), 0, 1, 0);  // normalised
    // Parallel inputs give a zero vector, which normalisation leaves unchanged rather than
    // dividing by zero.
    ExpectVector(CrossProduct({1, 2, 3}, {2, 4, 6}), 0, 0, 0);  // parallel: zero stays zero
}

TEST(Rotation, QuaternionsAndMatricesOfHandWorkedViews)
{
    // Worked from hx = (pi - X)/2, hy = Y/2, hz = Z/2 and the matrix rows:
    // no rotation is a half turn about X (the viewer looks at 0, 0 from -Z);
    // Y = 90 degrees brings 90 E to the centre; X = 90 degrees the north pole;
    // Z = 90 degrees swaps the screen's axes.
    const int32_t q90 = 486'000'000;
    struct Case {
        const char* name;
        int32_t x, y, z;
        TQuaternion q;
        double m[3][3];
        TVector3 facing;  // the unit vector that lands on (0, 0, -1)
    };
    const Case cases[] = {
        {"no rotation", 0, 0, 0, {1, 0, 0, 0}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0, 0, 1}},
        {"Y 90 degrees", 0, q90, 0, {Half, 0, -Half, 0}, {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {1, 0, 0}},
        {"X 90 degrees", q90, 0, 0, {Half, 0, 0, Half}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {0, 1, 0}},
        {"Z 90 degrees", 0, 0, q90, {Half, Half, 0, 0}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {0, 0, 1}},
        {"X and Y 90 degrees", q90, q90, 0, {0.5L, 0.5L, -0.5L, 0.5L}, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {0, 1, 0}},
        // Every sine and cosine is sqrt(1/2): each product term counts.
        {"all three 90 degrees", q90, q90, q90, {0, Half, 0, Half}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks three steps in turn. First the quaternion built from the three view
        // angles, then the matrix made from it, and last that the matrix sends the listed facing
        // vector to (0, 0, -1), the point straight in front of the viewer.
        const TQuaternion q = RotationQuaternion(c.x, c.y, c.z);
        EXPECT_NEAR(static_cast<double>(q.X), static_cast<double>(c.q.X), 1e-15);
        EXPECT_NEAR(static_cast<double>(q.Y), static_cast<double>(c.q.Y), 1e-15);
        EXPECT_NEAR(static_cast<double>(q.Z), static_cast<double>(c.q.Z), 1e-15);
        EXPECT_NEAR(static_cast<double>(q.W), static_cast<double>(c.q.W), 1e-15);
        const TMatrix3 m = QuaternionToMatrix(q);
        ExpectMatrix(m, c.m);
        ExpectVector(RotateVector(m, c.facing), 0, 0, -1);
    }
}

TEST(Rotation, AxisAngleQuaternionAboutY)
{
    // A quarter turn about Y: (0, sin 45, 0, cos 45), whose matrix by the
    // row formulas is ((0, 0, -1), (0, 1, 0), (1, 0, 0)).
    const TQuaternion q = AxisAngleQuaternion({0, 1, 0}, GlobePi / 2);
    EXPECT_NEAR(static_cast<double>(q.X), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(q.Y), static_cast<double>(Half), 1e-15);
    EXPECT_NEAR(static_cast<double>(q.Z), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(q.W), static_cast<double>(Half), 1e-15);
    ExpectMatrix(QuaternionToMatrix(q), {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
    ExpectVector(RotateVector(QuaternionToMatrix(q), {1, 0, 0}), 0, 0, 1);
}

TEST(Rotation, AnyViewIsOrthonormalAndItsTransposeUndoesIt)
{
    // 23.5 degrees tilt (the map's default), 40 degrees east, 10 degrees turn.
    const TMatrix3 m = QuaternionToMatrix(RotationQuaternion(126'900'000, 216'000'000, 54'000'000));
    const TMatrix3 t = TransposeMatrix(m);
    // The transpose of a rotation matrix is its inverse, so the transpose times the matrix must
    // equal the identity to within 1e-12.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += t.M[i][k] * m.M[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }
    const TVector3 v = MakeVector(0.3L, -0.5L, 0.8L);
    // Rotating forward with m and back with its transpose must return the normalised vector.
    const TVector3 back = RotateVector(t, RotateVector(m, v));
    ExpectVector(back, v.X, v.Y, v.Z);
}

TEST(Matrix, TransposeAndScale)
{
    TMatrix3 m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    ExpectMatrix(TransposeMatrix(m), {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}});
    ScaleMatrix(m, 0.5);
    ExpectMatrix(m, {{0.5, 1, 1.5}, {2, 2.5, 3}, {3.5, 4, 4.5}});
}

// ---------------------------------------------------------------------------
// Stream helpers

TEST(StreamHelpers, WriteLittleEndianBytes)
{
    TMemoryStream s;
    // Values are written little-endian: the word -2 becomes FE FF and 0x12345678 becomes 78 56 34
    // 12. A short string is a length byte followed by the text converted from UTF-8, so the length
    // 6 counts a single byte for ü.
    StreamWriteByte(s, 0xAB);
    StreamWriteWord(s, -2);
    StreamWriteInteger(s, 0x12345678);
    StreamWriteInteger(s, -2);
    StreamWriteShortString(s, "Z\xC3\xBCrich");  // "Zürich": ü is 0xFC in Windows-1252
    const std::vector<uint8_t> want = {0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                                       6,    'Z',  0xFC, 'r',  'i',  'c',  'h'};
    EXPECT_EQ(s.Data(), want);

    s.SetPosition(0);
    EXPECT_EQ(StreamReadByte(s), 0xAB);
    // The word reader returns the unsigned 0xFFFE; a caller reading a signed field casts it to
    // int16_t to get -2 back.
    EXPECT_EQ(StreamReadWord(s), 0xFFFE);  // unsigned; signed fields cast back
    EXPECT_EQ(static_cast<int16_t>(0xFFFE), -2);
    EXPECT_EQ(StreamReadInteger(s), 0x12345678);
    EXPECT_EQ(StreamReadInteger(s), -2);
    // Reading converts the single byte back to UTF-8, so the result equals the original text.
    EXPECT_EQ(StreamReadShortString(s), "Z\xC3\xBCrich");
}

TEST(StreamHelpers, ShortStringsAreCutTo255Bytes)
{
    TMemoryStream s;
    // Text longer than 255 bytes is cut to 255 with a length byte of 255, giving 256 bytes in all.
    StreamWriteShortString(s, std::string(300, 'x'));
    ASSERT_EQ(s.Size(), 256);
    EXPECT_EQ(s.Data()[0], 255);
    s.SetPosition(0);
    EXPECT_EQ(StreamReadShortString(s), std::string(255, 'x'));
}

TEST(StreamHelpers, ShortReadsRaiseInsteadOfReturningHalfAValue)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; void (*read)(TStream&); };
    // Each case holds fewer bytes than its read needs, and the reader must raise EStreamError
    // instead of returning a partial value. The compact point has its two longitude bytes but no
    // latitude.
    const Case cases[] = {
        {"byte of nothing", {}, [](TStream& s) { StreamReadByte(s); }},
        {"word of one byte", {1}, [](TStream& s) { StreamReadWord(s); }},
        {"integer of three bytes", {1, 2, 3}, [](TStream& s) { StreamReadInteger(s); }},
        {"string longer than the data", {10, 'a', 'b'}, [](TStream& s) { StreamReadShortString(s); }},
        {"compact point without latitude", {90, 0}, [](TStream& s) { StreamReadGeoPoint(s, sfCompact); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s(c.bytes);
        try {
            c.read(s);
            ADD_FAILURE() << "no error";
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
}

TEST(StreamGeoPoint, EncodingsByteForByte)
{
    struct Case {
        const char* name;
        TGeoPoint point;
        uint8_t flags;
        std::vector<uint8_t> bytes;
        TGeoPoint back;
    };
    // The compact form stores 16-bit whole minutes of 90,000 units, truncated toward zero. For
    // example, 8,100,000 / 90,000 = 90 = 0x5A, -243,000,000 / 90,000 = -2,700 = 0xF574, and
    // 8,189,999 is 90.99 minutes, stored as 90. The full form stores 32-bit units. Heights are
    // written only with sfHeights; without it they read back as 0.
    const Case cases[] = {
        {"compact 1 deg 30 min E, 45 S",
         {8'100'000, -243'000'000, 0}, sfCompact, {0x5A, 0x00, 0x74, 0xF5}, {8'100'000, -243'000'000, 0}},
        {"compact with height 2 minutes",
         {0, 90'000, 180'000}, sfCompact | sfHeights, {0, 0, 1, 0, 2, 0}, {0, 90'000, 180'000}},
        {"compact truncates toward zero",
         {8'189'999, -8'189'999, 0}, sfCompact, {0x5A, 0x00, 0xA6, 0xFF}, {8'100'000, -8'100'000, 0}},
        {"compact drops the height without the flag",
         {90'000, 0, 900'000}, sfCompact, {1, 0, 0, 0}, {90'000, 0, 0}},
        {"full without height",
         {-972'000'000, 486'000'000, 777}, 0,
         {0x00, 0x75, 0x10, 0xC6, 0x80, 0xC5, 0xF7, 0x1C}, {-972'000'000, 486'000'000, 0}},
        {"full with height",
         {1, -1, 258}, sfHeights, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 1, 0, 0}, {1, -1, 258}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s;
        StreamWriteGeoPoint(s, c.point, c.flags);
        EXPECT_EQ(s.Data(), c.bytes);
        s.SetPosition(0);
        EXPECT_EQ(StreamReadGeoPoint(s, c.flags), c.back);
        // The reader must consume exactly the bytes the writer produced for the same flags.
        EXPECT_EQ(s.Position(), s.Size());
    }
}

TEST(StreamGeoPoint, ReadingBringsStoredValuesIntoRange)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; uint8_t flags; TGeoPoint out; };
    // After scaling, values read back are wrapped in longitude and clamped to 32 bits. For
    // example, 0x2A30 = 10,800 minutes is 180 E and is returned as 180 W. The height 0x8000 =
    // -32,768 minutes is -2,949,120,000 units, clamped to INT32_MIN.
    const Case cases[] = {
        // 10,800 minutes = 180 E, kept as 180 W.
        {"compact 180 E", {0x30, 0x2A, 0, 0}, sfCompact, {-972'000'000, 0, 0}},
        // 32,767 x 90,000 = 2,949,030,000: two turns out, -938,970,000 after
        // removing two; the latitude and height pass 32 bits and are clamped.
        {"compact beyond 32 bits", {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}, sfCompact | sfHeights,
         {-938'970'000, INT32_MAX, INT32_MIN}},
        {"full 180 E", {0x00, 0x8B, 0xEF, 0x39, 0, 0, 0, 0}, 0, {-972'000'000, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s(c.bytes);
        EXPECT_EQ(StreamReadGeoPoint(s, c.flags), c.out);
    }
}

TEST(CompareBytes, EqualBlocksOnly)
{
    const char a[] = "abcdef";
    const char b[] = "abcdeF";
    // Only the first n bytes are compared, so the differing sixth byte matters only when n is 6. A
    // length of zero compares equal.
    EXPECT_TRUE(CompareBytes(a, b, 5));
    EXPECT_FALSE(CompareBytes(a, b, 6));
    EXPECT_TRUE(CompareBytes(a, b, 0));
}

// ---------------------------------------------------------------------------
// Shared point buffers

TEST(PointBuffers, LiveWithTheMapControlsAndRefuseOverflow)
{
    // The buffers and the instance count are shared state, so this test needs no map control to be
    // alive when it starts.
    ASSERT_EQ(GlobeInstanceCount(), 0);
    // Before any instance is added, the buffer holds no storage and asking it for room raises.
    EXPECT_EQ(GlobeErrorOf([] { PointBuffer().Room(1); }), "PointBuffer: Not allocated");

    // The first instance allocates both buffers, zero-filled, and fixes the screen resolution at
    // the value it passes.
    AddGlobeInstance(120);
    EXPECT_EQ(GlobeInstanceCount(), 1);
    EXPECT_EQ(ScreenPixelsPerInch(), 120);
    // Room(n) returns the start of storage with at least n slots and accepts up to
    // PointBufferCapacity; At checks each index against the same capacity.
    TScreenPoint* points = PointBuffer().Room(PointBufferCapacity);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[PointBufferCapacity - 1], (TScreenPoint{0, 0}));  // zero-filled
    EXPECT_EQ(ClipBuffer().At(PointBufferCapacity - 1), (TScreenPoint{0, 0}));
    // The clip buffer is a separate block from the point buffer.
    EXPECT_NE(ClipBuffer().Room(0), points);

    // Out-of-range counts and indexes, negative ones included, raise with the buffer's name and
    // the bad value in the message.
    EXPECT_EQ(GlobeErrorOf([] { PointBuffer().Room(65'538); }), "PointBuffer.Room: Bad Count 65538");
    EXPECT_EQ(GlobeErrorOf([] { ClipBuffer().Room(-1); }), "ClipBuffer.Room: Bad Count -1");
    EXPECT_EQ(GlobeErrorOf([] { ClipBuffer().At(65'537); }), "ClipBuffer.At: Bad Index 65537");
    EXPECT_EQ(GlobeErrorOf([] { PointBuffer().At(-1); }), "PointBuffer.At: Bad Index -1");

    // A second control shares the buffers and keeps the first resolution.
    PointBuffer().At(7) = {3, -4};
    // A second instance neither reallocates nor clears the buffers. The same pointer and the value
    // stored at index 7 survive, and the resolution passed here is ignored.
    AddGlobeInstance(200);
    EXPECT_EQ(ScreenPixelsPerInch(), 120);
    EXPECT_EQ(PointBuffer().Room(8), points);
    EXPECT_EQ(points[7], (TScreenPoint{3, -4}));

    RemoveGlobeInstance();
    EXPECT_TRUE(PointBuffer().Allocated());
    // The storage is freed only when the last instance is removed, and removing with none left
    // keeps the count at zero.
    RemoveGlobeInstance();
    EXPECT_FALSE(PointBuffer().Allocated());
    EXPECT_FALSE(ClipBuffer().Allocated());
    RemoveGlobeInstance();  // never below zero
    EXPECT_EQ(GlobeInstanceCount(), 0);

    // Without a screen (a console process) the resolution is 96.
    AddGlobeInstance();
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
    RemoveGlobeInstance();
}
