// Navigation arithmetic against published figures and hand-worked values.
// Airports: LAX (33 deg 57' N, 118 deg 24' W) and JFK (40 deg 38' N, 73 deg 47' W),
// the worked example of Ed Williams' Aviation Formulary (distance 0.623585 rad,
// initial course 1.150035 rad; 100 NM from LAX on course 066 lies at 34 deg 37' N,
// 116 deg 33' W). Atmosphere: ICAO standard atmosphere pressure ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/kvxmath.h"

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
// Each routine family uses its own sphere radius, so dividing a result in metres by the matching
// constant recovers the central angle in radians that the case tables list.
constexpr long double kDistanceRadius = 6366317.0898831L;       // GreatCircleDistance
constexpr long double kCourseRadius = 6367311.80827745669785L;  // CourseAndDistance, DestinationPoint

// Signed degrees, north and east positive: LAX is 33.95 and -118.4, so the tables can use the
// ordinary convention directly.
constexpr long double kLaxLat = 33.0L + 57.0L / 60.0L, kLaxLon = -(118.0L + 24.0L / 60.0L);
constexpr long double kJfkLat = 40.0L + 38.0L / 60.0L, kJfkLon = -(73.0L + 47.0L / 60.0L);

// Difference of two directions in degrees, 0..180.
double AngleDiff(long double a, long double b)
{
    // fmod keeps the sign of a - b, so fabs first brings the difference into 0..360; for a = 359,
    // b = 1 it gives 358, which the next line folds to 2.
    const double d = std::fabs(std::fmod(static_cast<double>(a - b), 360.0));
    return d > 180.0 ? 360.0 - d : d;
}

} // namespace

TEST(KvxMathGreatCircle, DistanceAndCourseOfKnownPairs)
{
    // Central angle in radians; course in degrees (-1: not checked).
    struct Case { const char* name; long double lat1, lon1, lat2, lon2, angle, course, tol; };
    // A negative angle or course marks a value the case does not check; the southern-hemisphere
    // row checks only the course, and the antipodes row only the distance, since its course is not
    // unique.
    const Case cases[] = {
        {"same point north", 50.0L, 8.0L, 50.0L, 8.0L, 0.0L, 0.0L, 1e-12L},
        {"same point south", -33.9L, 151.2L, -33.9L, 151.2L, 0.0L, 0.0L, 1e-12L},
        {"LAX to JFK (published)", kLaxLat, kLaxLon, kJfkLat, kJfkLon, 0.623585L, 1.150035L * 180.0L / kPi, 1e-6L},
        {"JFK to LAX", kJfkLat, kJfkLon, kLaxLat, kLaxLon, 0.623585L, 273.858164L, 1e-6L},
        {"quarter meridian north", 0.0L, 0.0L, 90.0L, 0.0L, kPi / 2.0L, -1.0L, 1e-12L},
        {"due south", 10.0L, 0.0L, 0.0L, 0.0L, 10.0L * kPi / 180.0L, 180.0L, 1e-12L},
        {"east over the date line", 0.0L, 179.0L, 0.0L, -179.0L, 2.0L * kPi / 180.0L, 90.0L, 1e-12L},
        {"west over the date line", 0.0L, -179.0L, 0.0L, 179.0L, 2.0L * kPi / 180.0L, 270.0L, 1e-12L},
        {"southern hemisphere", -33.0L, 151.0L, -37.0L, 175.0L, -1.0L, 108.289308L, 1e-6L},
        {"antipodes", 0.0L, 0.0L, 0.0L, 180.0L, kPi, -1.0L, 1e-12L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long double gcd = GreatCircleDistance(c.lat1, c.lon1, c.lat2, c.lon2);
        // Preset to -1 so that the range checks below fail if CourseAndDistance never writes the
        // course.
        long double course = -1;
        const long double cad = CourseAndDistance(course, c.lat1, c.lon1, c.lat2, c.lon2);
        if (c.angle >= 0) {
            EXPECT_NEAR(gcd / kDistanceRadius, c.angle, c.tol);
            // CourseAndDistance returns metres on its own sphere, so it is scaled by a different
            // radius than GreatCircleDistance.
            EXPECT_NEAR(cad / kCourseRadius, c.angle, c.tol);
        }
        // The course must lie in 0..360 in every case, including those where its value is not
        // compared, such as the same point and the antipodes.
        EXPECT_GE(course, 0.0L);
        EXPECT_LT(course, 360.0L);
        if (c.course >= 0) {
            // Courses are in degrees while the tolerance was set for radians, hence the factor of
            // 100: 1e-6 becomes 1e-4 degrees for the published pair.
            EXPECT_NEAR(course, c.course, c.tol * 100);
            // GreatCircleCourse must give the same course that CourseAndDistance writes.
            EXPECT_NEAR(GreatCircleCourse(c.lat1, c.lon1, c.lat2, c.lon2), c.course, c.tol * 100);
        }
    }
}

TEST(KvxMathGreatCircle, LongitudeSeparationTakesTheShortWay)
{
    struct Case { const char* name; long double a, b, expected; };
    // The separation is taken the shorter way round, in 0..180: 179.9 and -179.9 are 0.2 apart
    // rather than 359.8, and 370 and 10 differ by a whole turn, so 0.
    const Case cases[] = {
        {"same side", 10, 12.5, 2.5},
        {"across the date line", 179.9L, -179.9L, 0.2L},
        {"across Greenwich", -0.5L, 0.5L, 1},
        {"opposite", 90, -90, 180},
        {"whole turns", 370, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(static_cast<double>(LongitudeSeparation(c.a, c.b)), static_cast<double>(c.expected), 1e-12);
    }
}

TEST(KvxMathGreatCircle, IdenticalPointsGiveCourseZeroEverywhere)
{
    // atan2 of two zeros gives 0 or 180 by the signs of the zeros, which
    // differ between hemispheres; a point to itself must always read 0.
    const long double lats[] = {-89.5L, -45.0L, -0.5L, 0.0L, 12.34L, 67.8L};
    for (long double lat : lats) {
        SCOPED_TRACE(static_cast<double>(lat));
        long double course = -1;
        // Exact equality, not nearness: identical points must give a distance of exactly zero at
        // every latitude.
        EXPECT_EQ(CourseAndDistance(course, lat, 21.0L, lat, 21.0L), 0.0L);
        EXPECT_EQ(course, 0.0L);
        // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit is checked separately.
        EXPECT_FALSE(std::signbit(course));
        EXPECT_EQ(GreatCircleCourse(lat, 21.0L, lat, 21.0L), 0.0L);
        EXPECT_EQ(GreatCircleDistance(lat, 21.0L, lat, 21.0L), 0.0L);
    }
}

TEST(KvxMathGreatCircle, DistanceRoutinesUseTheirOwnRadius)
{
    // 1 degree along the equator on each sphere; the two differ by about 0.016 %.
    long double course = 0;
    // At the equator one degree of longitude is one degree of arc, so each routine must return its
    // own radius times pi/180.
    EXPECT_NEAR(GreatCircleDistance(0, 0, 0, 1), 6366317.0898831L * kPi / 180.0L, 1e-6);
    EXPECT_NEAR(CourseAndDistance(course, 0, 0, 0, 1), 6367311.80827745669785L * kPi / 180.0L, 1e-6);
    EXPECT_NEAR(GreatCircleDistance(0, 0, 0, 180), 20000374.99999990L, 1e-3); // pi x 6,366,317.09
}

TEST(KvxMathGreatCircle, ArcSinClampedLimitsItsArgument)
{
    struct Case { const char* name; long double x, out; };
    // Arguments outside -1..1 are clamped to the ends, giving plus or minus pi/2 instead of NaN; 1
    // + 1e-15 stands for rounding drift just past the end.
    const Case cases[] = {
        {"just above 1", 1.0L + 1e-15L, kPi / 2},
        {"far above 1", 7.0L, kPi / 2},
        {"just below -1", -1.0L - 1e-15L, -kPi / 2},
        {"half", 0.5L, kPi / 6},
        {"zero", 0.0L, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ArcSinClamped(c.x), c.out, 1e-15);
    }
}

TEST(KvxMathGreatCircle, DestinationPointTakesInvertedLongitudeAndCourse)
{
    // Inputs in the ordinary convention; the call passes both negated.
    struct Case { const char* name; long double lat1, lon1, course, dist, lat, lon, tol; };
    const long double twoDeg = 2.0L * kPi / 180.0L * kCourseRadius; // 222,261.1 m
    const long double tenDeg = 10.0L * kPi / 180.0L * kCourseRadius;
    // A lon of -1000 marks a point whose longitude is not checked, because at the pole every
    // longitude names the same place; nine times ten degrees north of the equator reaches 90 N.
    // The LAX row allows 1/120 degree, half an arc minute, since the published point is given to
    // the arc minute.
    const Case cases[] = {
        {"east across the date line", 0, 179, 90, twoDeg, 0, -179, 1e-9L},
        {"west along the equator", 0, 10, 270, tenDeg, 0, 0, 1e-9L},
        {"east along the equator", 0, -10, 90, tenDeg, 0, 0, 1e-9L},
        {"north to the pole", 0, 30, 0, 9 * tenDeg, 90, -1000, 1e-9L},
        {"south", 10, 20, 180, tenDeg, 0, 20, 1e-9L},
        {"zero distance stays", 47.5L, -122.3L, 123, 0, 47.5L, -122.3L, 1e-12L},
        // 100 NM (1 NM = 1 arc minute) on course 066 from LAX: 34 deg 37' N,
        // 116 deg 33' W, published to the arc minute.
        {"LAX 100 NM on 066 (published)", kLaxLat, kLaxLon, 66, 100.0L / 60.0L * kPi / 180.0L * kCourseRadius,
         34.0L + 37.0L / 60.0L, -(116.0L + 33.0L / 60.0L), 1.0L / 120.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long double lat = -1000, lon = -1000;
        // Only the inputs are negated, and the expected longitudes stay in the ordinary
        // convention: starting at 179 E and going east by 2 degrees is passed as -179 and -90, and
        // must come back as -179.
        DestinationPoint(lat, lon, c.lat1, -c.lon1, -c.course, c.dist);
        EXPECT_NEAR(lat, c.lat, c.tol);
        // Skips the longitude of the pole case.
        if (c.lon > -1000) {
            EXPECT_NEAR(lon, c.lon, c.tol);
        }
        // Crossing the date line must wrap the result into -180..180 rather than give 181.
        EXPECT_GE(lon, -180.0L);
        EXPECT_LE(lon, 180.0L);
    }
}

TEST(KvxMathGreatCircle, InterpolationFollowsTheChord)
{
    // On the equator from 0 to 90 east, the chord point at fraction f lies at
    // longitude atan(f / (1 - f)): 18.4349 deg at 0.25, not a quarter of the arc.
    struct Case { const char* name; long double lat1, lon1, lat2, lon2, f, lat, lon; };
    // Beyond the end the point is not clamped: with A = (1, 0) and B = (0, 1), f = 2 gives -A + 2B
    // = (-1, 2), longitude atan2(2, -1) = 116.565 deg. The date-line row expects 180, which
    // AngleDiff also matches against -180.
    const Case cases[] = {
        {"start", 0, 0, 0, 90, 0.0L, 0, 0},
        {"end", 0, 0, 0, 90, 1.0L, 0, 90},
        {"quarter of the chord", 0, 0, 0, 90, 0.25L, 0, 18.4349488229220106L},
        {"midpoint", 0, 0, 0, 90, 0.5L, 0, 45},
        // Mean of (c,0,c) and (0,c,c): latitude atan(sqrt 2) = 54.7356 deg.
        {"midpoint at 45 N", 45, 0, 45, 90, 0.5L, 54.7356103172453457L, 45},
        {"over the date line", 10, 170, -10, -170, 0.5L, 0, 180},
        {"beyond the end (not clamped)", 0, 0, 0, 90, 2.0L, 0, 180 - 63.4349488229220106L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long double lat = -1000, lon = -1000;
        InterpolateGreatCircle(lat, lon, c.lat1, c.lon1, c.lat2, c.lon2, c.f);
        EXPECT_NEAR(lat, c.lat, 1e-9);
        // AngleDiff compares longitudes modulo 360, so a result of -180 matches an expected 180.
        EXPECT_NEAR(AngleDiff(lon, c.lon), 0.0, 1e-9);
        // Only at the midpoint fraction is the separate midpoint routine checked against the same
        // expectations.
        if (c.f == 0.5L) {
            long double mlat = -1000, mlon = -1000;
            GreatCircleMidpoint(mlat, mlon, c.lat1, c.lon1, c.lat2, c.lon2);
            EXPECT_NEAR(mlat, c.lat, 1e-9);
            EXPECT_NEAR(AngleDiff(mlon, c.lon), 0.0, 1e-9);
        }
    }
}

TEST(KvxMathGreatCircle, MidpointOfAntipodesIsAQuarterCircleFromBoth)
{
    // The chord passes through the centre: any great circle through the ends
    // qualifies. The result must be finite and 90 degrees from both ends.
    struct Case { const char* name; long double lat1, lon1; };
    const Case cases[] = {
        {"on the equator", 0, 0},
        {"mid latitudes", 45, 45},
        {"southern start", -30, -60},
        {"pole", 90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The antipode of (lat, lon) is (-lat, lon plus or minus 180), with the sign chosen to
        // keep the longitude within -180..180; the pole (90, 0) maps to (-90, 180).
        const long double lat2 = -c.lat1, lon2 = c.lon1 > 0 ? c.lon1 - 180 : c.lon1 + 180;
        long double lat[2], lon[2];
        InterpolateGreatCircle(lat[0], lon[0], c.lat1, c.lon1, lat2, lon2, 0.5L);
        GreatCircleMidpoint(lat[1], lon[1], c.lat1, c.lon1, lat2, lon2);
        for (int i = 0; i < 2; ++i) {
            // ASSERT stops the case before the distance checks, which would otherwise work on NaN.
            ASSERT_TRUE(std::isfinite(lat[i]) && std::isfinite(lon[i]));
            // A point 90 degrees from both ends has a central angle of pi/2 to each.
            EXPECT_NEAR(GreatCircleDistance(c.lat1, c.lon1, lat[i], lon[i]) / kDistanceRadius, kPi / 2, 1e-9);
            EXPECT_NEAR(GreatCircleDistance(lat2, lon2, lat[i], lon[i]) / kDistanceRadius, kPi / 2, 1e-9);
        }
    }
}

TEST(KvxMathWind, SolveWindTriangleTakesWindFrom)
{
    // TAS 100 on course 000. A 20 kt cross wind: sin(WCA) = 0.2, WCA 11.537 deg,
    // ground speed 100 x sqrt(0.96) = 97.980.
    struct Case { const char* name; long double tas, course, windFrom, windSpeed; bool ok; long double drift, gs; };
    // Wind from the east, to the right of course 000, gives a negative drift of 11.537 degrees. A
    // head wind equal to the air speed still solves, with ground speed 0, while any wind stronger
    // than the air speed fails.
    const Case cases[] = {
        {"wind from the east", 100, 0, 90, 20, true, -11.5369590328155L, 97.9795897113271L},
        {"wind from the west", 100, 0, 270, 20, true, 11.5369590328155L, 97.9795897113271L},
        {"tail wind (from behind)", 100, 0, 180, 20, true, 0, 120},
        {"head wind", 100, 0, 0, 20, true, 0, 80},
        {"head wind equal to air speed", 100, 90, 90, 100, true, 0, 0},
        {"cross wind stronger than air speed", 100, 0, 90, 120, false, 0, 0},
        {"head wind stronger than air speed", 100, 0, 0, 120, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sentinel 12345 shows whether the routine writes its outputs on failure.
        long double drift = 12345, gs = 12345;
        EXPECT_EQ(SolveWindTriangle(drift, gs, c.tas, c.course, c.windFrom, c.windSpeed), c.ok);
        if (c.ok) {
            EXPECT_NEAR(drift, c.drift, 1e-9);
            EXPECT_NEAR(gs, c.gs, 1e-9);
        } else {
            EXPECT_EQ(drift, 12345); // left as they were
            EXPECT_EQ(gs, 12345);
        }
    }

    long double drift = 12345, gs = 12345;
    // Zero air speed fails like the strong-wind cases but, unlike them, sets both outputs to 0.
    EXPECT_FALSE(SolveWindTriangle(drift, gs, 0, 0, 90, 20));
    EXPECT_EQ(drift, 0);
    EXPECT_EQ(gs, 0);
}

TEST(KvxMathWind, SolveHeadingAndGroundSpeedTakesWindTowards)
{
    struct Case { const char* name; double tas, course, windTo, windSpeed; bool ok; double heading, gs; };
    // The heading points into the wind: wind towards the east needs heading 360 - 11.537 =
    // 348.463, not -11.537. Zero air speed with the wind along the course succeeds, giving the
    // course as heading and the wind speed as ground speed.
    const Case cases[] = {
        {"no wind", 120, 237, 45, 0, true, 237, 120},
        {"wind towards the west (from the east)", 100, 0, 270, 20, true, 11.5369590328155, 97.9795897113271},
        {"wind towards the east (from the west)", 100, 0, 90, 20, true, 360 - 11.5369590328155, 97.9795897113271},
        {"tail wind (towards the course)", 100, 0, 0, 20, true, 0, 120},
        {"head wind", 100, 90, 270, 20, true, 90, 80},
        {"no air speed, wind along the course", 0, 180, 180, 20, true, 180, 20},
        {"cross wind stronger than air speed", 100, 0, 270, 120, false, 0, 0},
        {"head wind stronger than air speed", 100, 0, 180, 120, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double heading = 12345, gs = 12345;
        EXPECT_EQ(SolveHeadingAndGroundSpeed(heading, gs, c.tas, c.course, c.windTo, c.windSpeed), c.ok);
        if (c.ok) {
            // AngleDiff tolerates a result on either side of north; the next two checks still
            // require 0 <= heading < 360.
            EXPECT_NEAR(AngleDiff(heading, c.heading), 0.0, 1e-9);
            EXPECT_GE(heading, 0.0);
            EXPECT_LT(heading, 360.0);
            EXPECT_NEAR(gs, c.gs, 1e-9);
        } else {
            EXPECT_EQ(heading, 12345); // nothing written
            EXPECT_EQ(gs, 12345);
        }
    }
}

TEST(KvxMathWind, InterpolateWindAsVectors)
{
    struct Case { const char* name; double s1, d1, s2, d2, f, speed, dir, speedTol; };
    // Winds are averaged as vectors. 10 kt from 90 and 10 kt from 180 average to 10 cos 45 = 7.071
    // kt from 135, and 350 with 10 gives 10 cos 10 = 9.848 kt from 0, not from 180. The fraction
    // is clamped to 0..1. A calm end adds nothing, so f = 0.25 towards 20 kt from 60 gives 5 kt
    // from 60. speedTol 0 on the calm row requires exactly 0.0001.
    const Case cases[] = {
        {"calm keeps its direction", 0, 0, 0, 90, 0.5, 0.0001, 45, 0},
        {"opposite winds cancel", 10, 90, 10, 270, 0.5, 0, -1, 1e-6},
        {"quarter turn", 10, 90, 10, 180, 0.5, 7.07106781186548, 135, 1e-9},
        {"across north", 10, 350, 10, 10, 0.5, 9.84807753012208, 0, 1e-9},
        {"fraction above 1 clamped", 10, 90, 30, 200, 1.5, 30, 200, 1e-9},
        {"fraction below 0 clamped", 10, 90, 30, 200, -0.5, 10, 90, 1e-9},
        {"one calm end", 0, 300, 20, 60, 0.25, 5, 60, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 presets make the 0..360 direction check fail if nothing is written.
        double speed = -1, dir = -1;
        InterpolateWind(speed, dir, c.s1, c.d1, c.s2, c.d2, c.f);
        EXPECT_NEAR(speed, c.speed, c.speedTol);
        EXPECT_GE(dir, 0.0);
        EXPECT_LT(dir, 360.0);
        // For cancelling winds only the range of the direction is checked, not its value.
        if (c.dir >= 0) {
            EXPECT_NEAR(AngleDiff(dir, c.dir), 0.0, 1e-9);
        }
    }
}

TEST(KvxMathAirData, PressureRatioFollowsTheStandardAtmosphere)
{
    // ICAO standard atmosphere, delta = p / p0: 696.8 / 1013.25 hPa at 10,000 ft, ...
    struct Case { const char* name; long double ft, delta; };
    const Case cases[] = {
        {"sea level", 0, 1.0L},
        {"10,000 ft", 10000, 0.6877L},
        {"20,000 ft", 20000, 0.4595L},
        {"30,000 ft", 30000, 0.2970L},
        {"tropopause 36,089 ft", 36089, 0.2234L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine returns 1/delta, so its reciprocal is compared with the tabulated ratios to
        // four places.
        EXPECT_NEAR(1.0L / PressureRatioInverse(c.ft), c.delta, 1e-4);
    }
    // 140,000 ft is the last altitude with a result; above it the routine returns 0.
    EXPECT_GT(PressureRatioInverse(140000), 0.0L);
    EXPECT_EQ(PressureRatioInverse(140000.5L), 0.0L);
}

TEST(KvxMathAirData, MachAndCalibratedAirSpeed)
{
    // Hand-worked from the model (a0 = 661.5 kt, delta as above); at sea level
    // CAS = Mach x 661.5 exactly. FL350 M0.80 is about 272 KCAS on flight computers.
    struct Case { const char* name; long double ft, mach, cas; };
    const Case cases[] = {
        {"sea level Mach 1", 0, 1.0L, 661.5L},
        {"sea level Mach 0.5", 0, 0.5L, 330.75L},
        {"FL350 Mach 0.80", 35000, 0.8L, 271.931334156059L},
        {"10,000 ft 250 KCAS", 10000, 0.452263387897431L, 250},
        {"FL350 272 KCAS", 35000, 0.800182280244036L, 272},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row is checked both ways, so CasFromMach and MachFromCas must be inverses at that
        // altitude.
        EXPECT_NEAR(CasFromMach(c.ft, c.mach), c.cas, 1e-9);
        EXPECT_NEAR(MachFromCas(c.ft, c.cas), c.mach, 1e-12);
    }
    // Above the model's ceiling, and for zero speed, both conversions return 0.
    EXPECT_EQ(CasFromMach(140001, 0.8L), 0.0L);
    EXPECT_EQ(MachFromCas(140001, 250), 0.0L);
    EXPECT_EQ(CasFromMach(0, 0), 0.0L);
    EXPECT_EQ(MachFromCas(0, 0), 0.0L);
}

TEST(KvxMathAirData, MachFromTrueAirSpeed)
{
    // a = 39 kt x sqrt(K): 662.02 kt at 15 C, 574.04 kt at -56.5 C.
    struct Case { const char* name; long double oat, tas, mach; };
    // At ISA sea level, 15 C is 288.15 K and 39 x sqrt(288.15) = 662.02 kt, so 661.5 / 662.02 =
    // 0.99921. At or below absolute zero the routine returns 0.
    const Case cases[] = {
        {"ISA sea level", 15, 661.5L, 0.999208062232397L},
        {"ISA tropopause", -56.5L, 480, 0.836175201802267L},
        {"absolute zero", -273.15L, 480, 0},
        {"below absolute zero", -300, 480, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MachFromTas(c.oat, c.tas), c.mach, 1e-12);
    }
}

TEST(KvxMathAngles, NormalizeReciprocalSigned)
{
    struct Case { const char* name; long double in, normalized, reciprocal, signedLon; };
    // NormalizeAngle keeps 360 as 360 but reduces 720 to 360 and -360 to 0. ReciprocalHeading does
    // not wrap: it adds 180 below 180 and subtracts 180 from 180 upwards, so 720 gives 540 and
    // -360 gives -180. SignedLongitude subtracts one turn above 180 only, so 725 gives 365.
    const Case cases[] = {
        {"zero", 0, 0, 180, 0},
        {"just below zero", -0.0001L, 359.9999L, 179.9999L, -0.0001L},
        {"half turn", 180, 180, 0, 180},
        {"just past half", 180.5L, 180.5L, 0.5L, -179.5L},
        {"full turn stays", 360, 360, 180, 0},
        {"two turns", 720, 360, 540, 360},
        {"past two turns", 725, 5, 545, 365},
        {"minus one turn", -360, 0, -180, -360},
        {"minus a quarter", -90, 270, 90, -90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(NormalizeAngle(c.in), c.normalized, 1e-12);
        EXPECT_NEAR(ReciprocalHeading(c.in), c.reciprocal, 1e-12);
        EXPECT_NEAR(SignedLongitude(c.in), c.signedLon, 1e-12);
    }
    // A huge angle must not spin a subtraction loop forever.
    const long double big = NormalizeAngle(1e30L);
    // Only the range of the result is checked for 1e30.
    EXPECT_GE(big, 0.0L);
    EXPECT_LE(big, 360.0L);
    // An infinite angle gives NaN rather than a value in range.
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<long double>::infinity())));
}

TEST(KvxMathFuel, RangeAndWeight)
{
    struct Case { const char* name; uint32_t maxFuel, cruiseFuel, cruiseSpeed; int64_t range; };
    // Range is max fuel / fuel flow x cruise speed, rounded half to even: 1000 / 50 x 120 = 2400,
    // while 45 / 10 x 1 = 4.5 gives 4 and 5.5 gives 6. A fuel flow of 0 counts as 1. UINT32_MAX
    // squared, about 1.8e19, exceeds INT64_MAX and saturates.
    const Case cases[] = {
        {"ordinary", 1000, 50, 120, 2400},
        {"no fuel flow counts as 1", 1000, 0, 150, 150000},
        {"fuel flow 1", 1000, 1, 150, 150000},
        {"4.5 rounds to even", 45, 10, 1, 4},
        {"5.5 rounds to even", 55, 10, 1, 6},
        {"beyond 64 bits saturates", UINT32_MAX, 0, UINT32_MAX, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AircraftRange(c.maxFuel, c.cruiseFuel, c.cruiseSpeed), c.range);
    }
    // The overload reads the fields MaxFuel, CruiseFuel and CruiseSpeed by name: 300 / 12 x 140 =
    // 3500.
    struct Block { uint32_t MaxFuel = 300, CruiseFuel = 12, CruiseSpeed = 140; } block;
    EXPECT_EQ(AircraftRange(block), 3500);

    // The first argument selects a weight per unit volume: 6.7 for 0, and 6.0 for both 1 and 2 (75
    // / 12.5 = 6).
    EXPECT_NEAR(FuelVolumeToWeight(0, 100), 670.0L, 1e-12);
    EXPECT_NEAR(FuelVolumeToWeight(1, 100), 600.0L, 1e-12);
    EXPECT_NEAR(FuelVolumeToWeight(2, 12.5L), 75.0L, 1e-12);
}

TEST(KvxMathCalendar, DayOfYearToDateIsGregorian)
{
    struct Case { const char* name; uint16_t dayOfYear; int year; uint16_t month, day; };
    // A day past the end of the year is returned unchanged with month 0, and day 0 gives day 0 and
    // month 0. 1900 is not a leap year, since century years must divide by 400, so day 60 of 1900
    // is 1 March.
    const Case cases[] = {
        {"first day", 1, 2023, 1, 1},
        {"30 January", 30, 2023, 1, 30},
        {"last of January", 31, 2023, 1, 31},
        {"first of February", 32, 2023, 2, 1},
        {"28 February leap year", 59, 2024, 2, 28},
        {"29 February leap year", 60, 2024, 2, 29},
        {"28 February common year", 59, 2023, 2, 28},
        {"1 March common year", 60, 2023, 3, 1},
        {"1900 is not leap", 60, 1900, 3, 1},
        {"2000 is leap", 60, 2000, 2, 29},
        {"31 December common year", 365, 2023, 12, 31},
        {"31 December leap year", 366, 2024, 12, 31},
        {"past a common year", 366, 2023, 0, 366},
        {"past a leap year", 367, 2024, 0, 367},
        {"day 0 is outside the year", 0, 2023, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value 99 shows that month is written in every case, including when it is 0.
        uint16_t month = 99;
        EXPECT_EQ(DayOfYearToDate(c.dayOfYear, c.year, month), c.day);
        EXPECT_EQ(month, c.month);
    }
}
