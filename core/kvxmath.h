// Navigation arithmetic on a spherical earth: great-circle distance, course,
// destination and interpolation; the two wind triangles and wind interpolation;
// standard-atmosphere conversions between Mach, true and calibrated air speed;
// and the small angle, range, fuel and calendar helpers.
//
// Units: angles in degrees (latitude north-positive, longitude east-positive,
// courses clockwise from true north), distances in metres, speeds in knots,
// altitudes in feet, temperatures in degrees Celsius. Every function is pure
// and keeps no state, so any thread may call any of them at any time.
// Extended precision is long double (80-bit on x86-64).
#pragma once
#include <concepts>
#include <cstdint>

// --- Great circles --------------------------------------------------------

// Haversine distance on a sphere of radius 6,366,317.0898831 m. Identical
// points give 0, antipodal points half the circumference.
long double GreatCircleDistance(long double Lat1, long double Lon1, long double Lat2, long double Lon2);
// How far apart two longitudes lie the short way round, in degrees (0 to
// 180): 179.9 E and 179.9 W are 0.2 apart.
long double LongitudeSeparation(long double Lon1, long double Lon2);

// Initial true course (0 to below 360) into Course, and the haversine distance
// on a sphere of radius 6,367,311.80827745669785 m as the result. The two
// distance routines differ by about 0.016 %; callers use the one named for
// them. Identical points give distance 0 and course 0. The tangent of Lat2 is
// unbounded at the poles, so the course to a pole is not meaningful.
long double CourseAndDistance(long double& Course, long double Lat1, long double Lon1, long double Lat2,
                              long double Lon2);

// Initial true course from point 1 to point 2, 0 to below 360; 0 for
// identical points.
long double GreatCircleCourse(long double Lat1, long double Lon1, long double Lat2, long double Lon2);

// The point reached after Distance metres along the great circle leaving
// (Lat1, -InvertedLon1) on the true course -InvertedCourse. The start longitude
// and the course come in with their signs inverted (callers pass minus the
// east-positive longitude and minus the clockwise course); Lat and Lon come out
// in the ordinary convention, Lon in -180..180.
void DestinationPoint(long double& Lat, long double& Lon, long double Lat1, long double InvertedLon1,
                      long double InvertedCourse, long double Distance);

// The point at Fraction along the straight chord from point 1 to point 2,
// projected radially onto the sphere. Fraction 0.5 is the true midpoint; other
// fractions are not proportional to arc length. Fraction is not clamped.
// Where the chord passes through the earth's centre (antipodal points at 0.5)
// every great circle through the ends qualifies; the result is then the point a
// quarter circle from point 1 along its meridian, northward (over the pole when
// point 1 lies north of the equator).
void InterpolateGreatCircle(long double& Lat, long double& Lon, long double Lat1, long double Lon1,
                            long double Lat2, long double Lon2, long double Fraction);

// Midpoint of the great circle between the two points (Lon in -180..180), with
// the same result as InterpolateGreatCircle for antipodal points.
void GreatCircleMidpoint(long double& Lat, long double& Lon, long double Lat1, long double Lon1,
                         long double Lat2, long double Lon2);

// Arcsine in radians with the argument limited to -1..1, so rounding just past
// the limit cannot produce NaN.
long double ArcSinClamped(long double X);

// --- Wind -------------------------------------------------------------------

// Wind correction for a wind blowing FROM WindFromDirection. On success,
// DriftAngle is the angle from heading to track in degrees (-180..180,
// positive clockwise) and GroundSpeed is in knots. Zero air speed sets both to
// 0 and returns false; a wind too strong to hold the course (no heading, or a
// negative ground speed) returns false and leaves both outputs unwritten.
bool SolveWindTriangle(long double& DriftAngle, long double& GroundSpeed, long double TrueAirSpeed,
                       long double Course, long double WindFromDirection, long double WindSpeed);

// Heading (0 to below 360) and ground speed that hold Course against a wind
// blowing TOWARDS WindToDirection. Returns false and writes nothing when no
// heading holds the course with a non-negative ground speed. With zero air
// speed any heading is as good as another; the course is returned as heading.
bool SolveHeadingAndGroundSpeed(double& Heading, double& GroundSpeed, double TrueAirSpeed, double Course,
                                double WindToDirection, double WindSpeed);

// Vector interpolation between two winds (Fraction clamped to 0..1); the
// direction comes out 0 to below 360. Two calm winds interpolate their
// directions as if both blew at 1 kt and report the speed 0.0001 kt, so the
// direction survives.
void InterpolateWind(double& Speed, double& Direction, double Speed1, double Direction1, double Speed2,
                     double Direction2, double Fraction);

// --- Air data (standard atmosphere) --------------------------------------

// Mach number from outside air temperature and true air speed; 0 at or below
// absolute zero.
long double MachFromTas(long double OutsideAirTemperatureC, long double TrueAirSpeed);

// Calibrated air speed in knots for a Mach number at a pressure altitude;
// 0 above 140,000 ft.
long double CasFromMach(long double PressureAltitudeFt, long double Mach);

// Mach number for a calibrated air speed at a pressure altitude; 0 above
// 140,000 ft.
long double MachFromCas(long double PressureAltitudeFt, long double CalibratedAirSpeed);

// Sea-level static pressure over static pressure at the altitude (1/delta);
// 0 above the model's ceiling of 140,000 ft.
long double PressureRatioInverse(long double PressureAltitudeFt);

// --- Angles, range, fuel, calendar ---------------------------------------

// Brought into 0..360 by whole turns: values above 360 come out above 0 (720
// gives 360), negative values at or above 0 (-0.0001 gives 359.9999). NaN and
// infinities come out NaN.
long double NormalizeAngle(long double Angle);

// Angles of 180 or more less 180, all others plus 180.
long double ReciprocalHeading(long double Angle);

// Longitudes above 180 less 360 (180 itself stays).
long double SignedLongitude(long double Longitude);

// Range in nautical miles: MaxFuel (gallons) / CruiseFuel (gallons per hour)
// x CruiseSpeed (knots), rounded halves to even. A CruiseFuel of 0 or 1 counts
// as 1. A product beyond the 64-bit range gives INT64_MAX.
int64_t AircraftRange(uint32_t MaxFuel, uint32_t CruiseFuel, uint32_t CruiseSpeed);

// The same from any aircraft block carrying the three unsigned fields, so the
// aircraft record's own unit need not be known here.
template <class Block>
    requires requires(const Block& b) {
        { b.MaxFuel } -> std::convertible_to<uint32_t>;
        { b.CruiseFuel } -> std::convertible_to<uint32_t>;
        { b.CruiseSpeed } -> std::convertible_to<uint32_t>;
    }
int64_t AircraftRange(const Block& Aircraft)
{
    return AircraftRange(Aircraft.MaxFuel, Aircraft.CruiseFuel, Aircraft.CruiseSpeed);
}

// Pounds of fuel: 6.7 lb per US gallon for craft type 0 (jet), 6.0 for every
// other type.
long double FuelVolumeToWeight(uint16_t CraftType, long double Gallons);

// Gregorian month (through Month, 1..12) and day of month (the result) of the
// 1-based DayOfYear. A day outside the year (0, or past 365 or 366 in a leap
// year) gives Month 0 and returns DayOfYear unchanged.
uint16_t DayOfYearToDate(uint16_t DayOfYear, int Year, uint16_t& Month);
