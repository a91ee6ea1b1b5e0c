// Navigation arithmetic: great circles on a spherical earth, the wind
// triangles, standard-atmosphere air data and the small helpers. Degenerate
// inputs (identical or antipodal points, zero speeds, impossible triangles)
// get defined results: no division by zero, no NaN from rounding.
#include "core/kvxmath.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/numbers.h"

namespace {

// pi/180 and 180/pi to extended precision.
constexpr long double DegToRad = 0.0174532925199432957691L;
constexpr long double RadToDeg = 57.2957795130823208731L;
constexpr long double Pi = 3.14159265358979323846264338327950288L;
constexpr long double TwoPi = 2.0L * Pi;

// Twice the radius of GreatCircleDistance's sphere (radius 6,366,317.0898831 m).
constexpr long double DistanceTwoRadii = 12732634.17976626L;
// Radius for CourseAndDistance and DestinationPoint.
constexpr long double CourseEarthRadius = 6367311.80827745669785L;
// Radius of the chord interpolation, a double; it cancels out of the result.
constexpr double ChordEarthRadius = 6367311.80825677;

// Speed of sound at sea level (kt) and its square.
constexpr long double SeaLevelSoundSpeed = 661.5L;
constexpr long double SeaLevelSoundSpeedSquared = 437582.25L;
// Ceiling of the atmosphere model, feet.
constexpr long double AtmosphereCeilingFt = 140000.0L;

// Below this length (relative to the sphere's radius) the interpolated chord
// point sits at the earth's centre and has no direction of its own.
constexpr long double CentreTolerance = 1e-12L;

// Haversine term a = sin^2(dLat/2) + cos Lat1 cos Lat2 sin^2(dLon/2), angles in
// radians. Mathematically in 0..1; the clamp at 0 keeps a rounding error from
// reaching the square root.
long double HaversineTerm(long double lat1, long double lon1, long double lat2, long double lon2)
{
    const long double sdLat = std::sin((lat2 - lat1) / 2.0L);
    const long double sdLon = std::sin((lon2 - lon1) / 2.0L);
    const long double a = sdLat * sdLat + std::cos(lat1) * std::cos(lat2) * sdLon * sdLon;
    return a < 0.0L ? 0.0L : a;
}

// atan2 in degrees as a course 0 to below 360. A tiny negative angle plus 360
// can round to 360 itself; that is course 0. Adding 0 turns -0 into +0.
long double CourseDegrees(long double y, long double x)
{
    long double deg = std::atan2(y, x) * RadToDeg;
    if (deg < 0.0L)
        deg += 360.0L;
    if (deg >= 360.0L)
        deg -= 360.0L;
    return deg + 0.0L;
}

// The same for the double routines; rounding to a double can again reach 360.
double CourseDegrees(double y, double x)
{
    const double deg = static_cast<double>(CourseDegrees(static_cast<long double>(y), static_cast<long double>(x)));
    return deg >= 360.0 ? 0.0 : deg;
}

// Longitude in degrees brought into -180..180.
long double WrapLongitude(long double lon)
{
    if (lon > 180.0L || lon < -180.0L)
        lon = std::remainder(lon, 360.0L);
    return lon + 0.0L;
}

// The point a quarter circle from (lat1, lon1) along its meridian northward,
// over the pole when the start lies north of the equator. It lies on a great
// circle through the start and its antipode, so it serves as their midpoint.
void QuarterCircleNorth(long double& lat, long double& lon, long double lat1, long double lon1)
{
    lat = lat1 + 90.0L;
    lon = lon1;
    if (lat > 90.0L) {
        lat = 180.0L - lat;
        lon += 180.0L;
    }
    lon = WrapLongitude(lon);
}

struct Vec3 {
    double x, y, z;
};

// Earth-centred vector of a position on a sphere of the given radius, each
// component rounded to a double.
Vec3 EarthVector(long double lat, long double lon, long double radius)
{
    const long double phi = lat * DegToRad;
    const long double lam = lon * DegToRad;
    return {static_cast<double>(radius * std::cos(phi) * std::cos(lam)),
            static_cast<double>(radius * std::cos(phi) * std::sin(lam)),
            static_cast<double>(radius * std::sin(phi))};
}

// Latitude and longitude of the direction of v; false when v is too short to
// have one (length at most tolerance).
bool VectorToLatLon(long double& lat, long double& lon, const Vec3& v, long double tolerance)
{
    const long double x = v.x, y = v.y, z = v.z;
    const long double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > tolerance))
        return false;
    long double q = z / len;
    if (q > 1.0L)
        q = 1.0L;
    else if (q < -1.0L)
        q = -1.0L;
    lon = std::atan2(y, x) * RadToDeg;
    lat = 90.0L - std::acos(q) * RadToDeg;
    return true;
}

} // namespace

long double ArcSinClamped(long double X)
{
    if (X >= 1.0L)
        X = 1.0L;
    else if (X < -1.0L)
        X = -1.0L;
    return std::asin(X);
}

long double GreatCircleDistance(long double Lat1, long double Lon1, long double Lat2, long double Lon2)
{
    const long double a = HaversineTerm(Lat1 * DegToRad, Lon1 * DegToRad, Lat2 * DegToRad, Lon2 * DegToRad);
    return DistanceTwoRadii * ArcSinClamped(std::sqrt(a));
}

long double CourseAndDistance(long double& Course, long double Lat1, long double Lon1, long double Lat2,
                              long double Lon2)
{
    const long double lat1 = Lat1 * DegToRad, lon1 = Lon1 * DegToRad;
    const long double lat2 = Lat2 * DegToRad, lon2 = Lon2 * DegToRad;
    const long double a = HaversineTerm(lat1, lon1, lat2, lon2);
    if (a == 0.0L) {
        // Same point: atan2 of two rounding residues would give 0 or 180 by chance.
        Course = 0.0L;
        return 0.0L;
    }
    const long double dLon = lon2 - lon1;
    Course = CourseDegrees(std::sin(dLon),
                           std::cos(lat1) * std::tan(lat2) - std::sin(lat1) * std::cos(dLon));
    return 2.0L * CourseEarthRadius * ArcSinClamped(std::sqrt(a));
}

long double GreatCircleCourse(long double Lat1, long double Lon1, long double Lat2, long double Lon2)
{
    const long double lat1 = Lat1 * DegToRad, lat2 = Lat2 * DegToRad;
    const long double dLon = (Lon2 - Lon1) * DegToRad;
    const long double cosDLon = std::cos(dLon);
    const long double y = std::cos(lat2) * std::sin(dLon);
    const long double x =
        0.5L * (std::sin(lat1 + lat2) * (1.0L - cosDLon) - std::sin(lat1 - lat2) * (1.0L + cosDLon));
    // Identical points give atan2(+-0, +-0), which is 0 or 180 by the signs of zero.
    if (y == 0.0L && x == 0.0L)
        return 0.0L;
    return CourseDegrees(y, x);
}

void DestinationPoint(long double& Lat, long double& Lon, long double Lat1, long double InvertedLon1,
                      long double InvertedCourse, long double Distance)
{
    const long double lat1 = Lat1 * DegToRad;
    const long double L = InvertedLon1 * DegToRad;
    const long double K = InvertedCourse * DegToRad;
    const long double d = Distance / CourseEarthRadius;

    const long double sinLat1 = std::sin(lat1), cosLat1 = std::cos(lat1);
    const long double sinD = std::sin(d), cosD = std::cos(d);
    const long double lat = ArcSinClamped(sinLat1 * cosD + cosLat1 * sinD * std::cos(K));
    const long double dLon = std::atan2(std::sin(K) * sinD * cosLat1, cosD - sinLat1 * std::sin(lat));
    // With the inverted inputs, east-positive longitude = -L - dLon.
    long double lon = -L - dLon;
    if (lon > Pi)
        lon -= TwoPi;
    else if (lon < -Pi)
        lon += TwoPi;
    if (lon > Pi || lon < -Pi) // a start longitude far outside -180..180
        lon = std::remainder(lon, TwoPi);

    Lat = lat * RadToDeg;
    Lon = lon * RadToDeg;
}

void InterpolateGreatCircle(long double& Lat, long double& Lon, long double Lat1, long double Lon1,
                            long double Lat2, long double Lon2, long double Fraction)
{
    const Vec3 p = EarthVector(Lat1, Lon1, ChordEarthRadius);
    const Vec3 q = EarthVector(Lat2, Lon2, ChordEarthRadius);
    const Vec3 v{static_cast<double>(p.x + Fraction * (static_cast<long double>(q.x) - p.x)),
                 static_cast<double>(p.y + Fraction * (static_cast<long double>(q.y) - p.y)),
                 static_cast<double>(p.z + Fraction * (static_cast<long double>(q.z) - p.z))};
    if (!VectorToLatLon(Lat, Lon, v, CentreTolerance * ChordEarthRadius))
        QuarterCircleNorth(Lat, Lon, Lat1, Lon1);
}

void GreatCircleMidpoint(long double& Lat, long double& Lon, long double Lat1, long double Lon1,
                         long double Lat2, long double Lon2)
{
    const Vec3 p = EarthVector(Lat1, Lon1, 1.0L);
    const Vec3 q = EarthVector(Lat2, Lon2, 1.0L);
    const Vec3 m{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0, (p.z + q.z) / 2.0};
    if (!VectorToLatLon(Lat, Lon, m, CentreTolerance))
        QuarterCircleNorth(Lat, Lon, Lat1, Lon1);
}

bool SolveWindTriangle(long double& DriftAngle, long double& GroundSpeed, long double TrueAirSpeed,
                       long double Course, long double WindFromDirection, long double WindSpeed)
{
    if (TrueAirSpeed == 0.0L) {
        DriftAngle = 0.0L;
        GroundSpeed = 0.0L;
        return false;
    }
    const long double course = Course * DegToRad;
    const long double windFrom = WindFromDirection * DegToRad;
    // s: sine of the wind correction angle. Beyond 1 the cross-wind component
    // exceeds the air speed and no heading holds the course.
    const long double s = (WindSpeed / TrueAirSpeed) * std::sin(windFrom - course);
    if (std::fabs(s) > 1.0L)
        return false;

    long double heading = course + std::asin(s);
    if (heading < 0.0L)
        heading += TwoPi;
    else if (heading > TwoPi)
        heading -= TwoPi;

    if (TrueAirSpeed * std::sqrt(1.0L - s * s) - WindSpeed * std::cos(windFrom - course) < 0.0L)
        return false; // a head wind stronger than the air speed

    // Ground speed again from the heading, by the law of cosines; the square is
    // |air vector + wind vector|^2 and only rounding can take it below 0.
    const long double rel = heading - windFrom;
    const long double gs2 = WindSpeed * WindSpeed + TrueAirSpeed * TrueAirSpeed -
                            2.0L * WindSpeed * TrueAirSpeed * std::cos(rel);
    GroundSpeed = std::sqrt(gs2 < 0.0L ? 0.0L : gs2);
    DriftAngle = std::atan2(WindSpeed * std::sin(rel), TrueAirSpeed - WindSpeed * std::cos(rel)) * RadToDeg;
    return true;
}

bool SolveHeadingAndGroundSpeed(double& Heading, double& GroundSpeed, double TrueAirSpeed, double Course,
                                double WindToDirection, double WindSpeed)
{
    const double windTo = static_cast<double>(WindToDirection * DegToRad);
    const double course = static_cast<double>(Course * DegToRad);
    const double wx = WindSpeed * std::sin(windTo), wy = WindSpeed * std::cos(windTo);
    const double nx = std::sin(course), ny = std::cos(course);

    // Ground speed g solves |g N - W| = TAS: g^2 - b g + (|W|^2 - TAS^2) = 0.
    const double b = 2.0 * (nx * wx + ny * wy);
    const double disc = b * b - 4.0 * (wx * wx + wy * wy - TrueAirSpeed * TrueAirSpeed);
    if (disc < 0.0 || (b < 0.0 && b * b > disc))
        return false; // no real root, or even the larger root is negative

    const double gs = (b + std::sqrt(disc)) / 2.0;
    GroundSpeed = gs;
    if (TrueAirSpeed == 0.0)
        Heading = Course; // the air vector is zero; its direction is rounding noise
    else
        Heading = CourseDegrees(gs * nx - wx, gs * ny - wy);
    return true;
}

void InterpolateWind(double& Speed, double& Direction, double Speed1, double Direction1, double Speed2,
                     double Direction2, double Fraction)
{
    if (Fraction < 0.0)
        Fraction = 0.0;
    else if (Fraction > 1.0)
        Fraction = 1.0;

    // Two calm winds still carry directions; interpolate those as unit winds.
    const bool calm = Speed1 == 0.0 && Speed2 == 0.0;
    if (calm)
        Speed1 = Speed2 = 1.0;

    const double d1 = static_cast<double>(Direction1 * DegToRad);
    const double d2 = static_cast<double>(Direction2 * DegToRad);
    const double x = (1.0 - Fraction) * (Speed1 * std::sin(d1)) + Fraction * (Speed2 * std::sin(d2));
    const double y = (1.0 - Fraction) * (Speed1 * std::cos(d1)) + Fraction * (Speed2 * std::cos(d2));

    Speed = std::sqrt(x * x + y * y);
    Direction = CourseDegrees(x, y);
    if (calm)
        Speed = 0.0001;
}

long double MachFromTas(long double OutsideAirTemperatureC, long double TrueAirSpeed)
{
    const long double kelvin = OutsideAirTemperatureC + 273.15L;
    if (kelvin <= 0.0L)
        return 0.0L;
    // Speed of sound about 39 kt per square root of kelvin.
    return TrueAirSpeed / 39.0L / std::sqrt(kelvin);
}

long double PressureRatioInverse(long double PressureAltitudeFt)
{
    if (PressureAltitudeFt > AtmosphereCeilingFt)
        return 0.0L;
    // Troposphere law with lapse 3.566 K per 1000 ft over 518.67 R; the base
    // stays positive up to about 145,000 ft, above the ceiling.
    return std::pow(1.0L - PressureAltitudeFt * 3.566L / 518670.0L, -5.2563L);
}

long double CasFromMach(long double PressureAltitudeFt, long double Mach)
{
    const long double p = PressureRatioInverse(PressureAltitudeFt);
    if (p == 0.0L)
        return 0.0L;
    // Impact pressure over static pressure (subsonic), then over sea-level pressure.
    const long double e = 1.0L + 0.2L * Mach * Mach;
    const long double q = std::sqrt(std::pow(e, 7.0L)) - 1.0L;
    const long double r = q / p + 1.0L;
    if (r < 0.0L)
        return 0.0L;
    const long double k = 5.0L * (std::pow(r, 2.0L / 7.0L) - 1.0L);
    if (k < 0.0L)
        return 0.0L;
    return SeaLevelSoundSpeed * std::sqrt(k);
}

long double MachFromCas(long double PressureAltitudeFt, long double CalibratedAirSpeed)
{
    // p is 0 above the ceiling, which makes r 1 and the result 0.
    const long double p = PressureRatioInverse(PressureAltitudeFt);
    const long double e = 1.0L + 0.2L * CalibratedAirSpeed * CalibratedAirSpeed / SeaLevelSoundSpeedSquared;
    if (e < 0.0L)
        return 0.0L;
    const long double r = p * (std::sqrt(std::pow(e, 7.0L)) - 1.0L) + 1.0L;
    if (r < 0.0L)
        return 0.0L;
    const long double k = 5.0L * (std::pow(r, 2.0L / 7.0L) - 1.0L);
    if (k < 0.0L)
        return 0.0L;
    return std::sqrt(k);
}

long double NormalizeAngle(long double Angle)
{
    // fmod takes off whole turns exactly, so a huge angle cannot spin a
    // subtraction loop; the adjustments keep the loop's results (720 -> 360).
    if (Angle > 360.0L) {
        Angle = std::fmod(Angle, 360.0L);
        if (Angle == 0.0L)
            Angle = 360.0L;
    } else if (Angle < 0.0L) {
        Angle = std::fmod(Angle, 360.0L);
        if (Angle < 0.0L)
            Angle += 360.0L;
        Angle += 0.0L;
    }
    return Angle; // NaN stays NaN; infinities became NaN in fmod
}

long double ReciprocalHeading(long double Angle)
{
    return Angle >= 180.0L ? Angle - 180.0L : Angle + 180.0L;
}

long double SignedLongitude(long double Longitude)
{
    return Longitude > 180.0L ? Longitude - 360.0L : Longitude;
}

int64_t AircraftRange(uint32_t MaxFuel, uint32_t CruiseFuel, uint32_t CruiseSpeed)
{
    if (CruiseFuel <= 1)
        CruiseFuel = 1;
    const double range = static_cast<double>(MaxFuel) / CruiseFuel * CruiseSpeed;
    // Up to (2^32-1)^2, which passes the 64-bit range: saturate before rounding.
    if (range >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    return Round(range);
}

long double FuelVolumeToWeight(uint16_t CraftType, long double Gallons)
{
    return Gallons * (CraftType == 0 ? 6.7L : 6.0L);
}

uint16_t DayOfYearToDate(uint16_t DayOfYear, int Year, uint16_t& Month)
{
    // Days in the year up to the end of each month.
    static constexpr uint16_t Common[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    static constexpr uint16_t Leap[12] = {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    const uint16_t* ends = leap ? Leap : Common;

    Month = 0;
    if (DayOfYear == 0)
        return 0;
    for (uint16_t m = 0; m < 12; ++m) {
        if (DayOfYear <= ends[m]) {
            Month = m + 1;
            return static_cast<uint16_t>(DayOfYear - (m == 0 ? 0 : ends[m - 1]));
        }
    }
    return DayOfYear;
}

long double LongitudeSeparation(long double Lon1, long double Lon2)
{
    return std::fabs(std::remainder(Lon1 - Lon2, 360.0L));
}
