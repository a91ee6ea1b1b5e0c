// The flight calculator's computations and result texts; the form in
// plan/ui/calcform.cpp only reads its fields, calls these and shows the text.
#include "plan/calc.h"

#include <cmath>

#include "core/kvxmath.h"
#include "core/kvxutils.h"
#include "core/latpars.h"

namespace {

// Great-circle helpers work in metres; this turns them into nautical miles for the distance text
// and back into metres for the offset, e.g. 3704 m shows as 2.0 NM.
constexpr long double MetresPerNm = 1852.0L;
// Used only for the metre figure in the turn radius text: 1000 ft shows as 304.80 m.
constexpr long double MetresPerFoot = 0.3048L;
// Degrees to radians for the turn pages, rounded (0.02 % short of pi / 180).
constexpr long double TurnDegToRad = 0.01745L;
// Knots to feet per second (1.68781) times degrees per radian (57.2958).
constexpr long double TurnRateFactor = 96.7L;
// Knots squared over this give feet at one g of lateral load: g (32.174 ft/s^2)
// over the square of 1.68781 ft/s per knot is about 11.3; the pages use 11.23.
constexpr long double TurnRadiusFactor = 11.23L;
// Speed of sound in knots per square root of kelvin.
constexpr long double SoundSpeedFactor = 39.0L;
// The size of a Fahrenheit or Rankine degree in Celsius or kelvin, written out in long double:
// (212 - 32) x 5/9 gives 100.
constexpr long double FiveNinths = 0.5555555555555555556L;

// Returned in place of the whole result text when a computation refuses a zero divisor; the form
// shows it as it is.
std::string DivisionError()
{
    return std::string("Error: ") + DivisionByZeroText;
}

// 39 kt x sqrt(T); 0 at or below absolute zero, where the root has no value.
long double SoundSpeed(long double OatC)
{
    // Celsius to kelvin first: 15 °C is 288.15 K, whose root 16.975 times 39 gives about 662 kt.
    const long double kelvin = OatC + 273.15L;
    return kelvin > 0 ? SoundSpeedFactor * std::sqrt(kelvin) : 0.0L;
}


}  // namespace

// Only the first CalcCoordinateLength UTF-8 characters are parsed. On Ok, Value holds the degrees
// and Error is left untouched; otherwise Value is set to 0 and Error gets "Error: " and the
// parser's message naming FieldName, ready for the form to show.
bool ReadCalcCoordinate(const std::string& Text, bool IsLongitude, const std::string& FieldName,
                        long double& Value, std::string& Error)
{
    const TLatLonParseResult rc = ParseCoordinate(FirstUtf8Chars(Text, CalcCoordinateLength), Value, IsLongitude);
    if (rc == TLatLonParseResult::Ok)
        return true;
    std::string message;
    CoordParseMessage(rc, FieldName, message);
    Error = "Error: " + message;
    Value = 0;
    return false;
}

// --- Numbers ------------------------------------------------------------------

void OffsetPosition(long double& Lat, long double& Lon, long double StartLat, long double StartLon,
                    long double Course, long double DistanceNm)
{
    // DestinationPoint takes metres and the start longitude and course with
    // their signs inverted.
    DestinationPoint(Lat, Lon, StartLat, -StartLon, -Course, DistanceNm * MetresPerNm);
}

// Minutes en route are ground distance over TAS, and the rate is the absolute altitude change over
// those minutes, so climbs and descents both come out positive: 120 kt over 10 NM is 5 minutes,
// and 0 to 5000 ft gives 1000 ft/min. On false FeetPerMinute is not written.
bool ClimbRate(long double& FeetPerMinute, long double Tas, long double InitialAlt, long double GroundDistanceNm,
               long double NewAlt)
{
    const long double change = std::fabs(NewAlt - InitialAlt);
    // Zero TAS or distance would divide by zero; a zero altitude change is refused as well, and
    // the text then shows the division error.
    if (Tas == 0 || change == 0 || GroundDistanceNm == 0)
        return false;
    const long double minutes = GroundDistanceNm / Tas * 60;
    FeetPerMinute = change / minutes;
    return true;
}

// TAS squared over the factor: 200 kt gives 40000 / 11.23, about 3561.89 ft.
long double PivotalAltitude(long double Tas)
{
    return Tas * Tas / TurnRadiusFactor;
}

// Radius is TAS squared over tan(bank) times 11.23; a bank of 0 makes the tangent, the divisor,
// zero and is refused. 120 kt at 30° gives 14400 / (0.5772 x 11.23), about 2222 ft.
bool TurnRadius(long double& RadiusFt, long double Bank, long double Tas)
{
    if (Bank == 0)
        return false;
    RadiusFt = Tas * Tas / (std::tan(Bank * TurnDegToRad) * TurnRadiusFactor);
    return true;
}

// Absolute values keep the rate positive whatever the signs of TAS or radius: 120 kt on a 2222 ft
// radius gives 11604 / 2222, about 5.22 deg/s.
bool TurnRate(long double& DegreesPerSecond, long double RadiusFt, long double Tas)
{
    if (RadiusFt == 0)
        return false;
    DegreesPerSecond = std::fabs(Tas) * TurnRateFactor / std::fabs(RadiusFt);
    return true;
}

// Mach comes from TAS and the outside temperature, then the indicated speed from that Mach at the
// altitude; both are handed back.
void TasToIas(long double& Ias, long double& Mach, long double Oat, long double Tas, long double Altitude)
{
    Mach = MachFromTas(Oat, Tas);
    Ias = CasFromMach(Altitude, Mach);
}

// The reverse path: Mach from the indicated speed at the altitude, then TAS as the local speed of
// sound times Mach, so at or below absolute zero TAS is 0.
void IasToTas(long double& Tas, long double& Mach, long double Ias, long double Altitude, long double Oat)
{
    Mach = MachFromCas(Altitude, Ias);
    Tas = SoundSpeed(Oat) * Mach;
}

// Both speeds derive from the given Mach independently: TAS through the temperature, IAS through
// the altitude.
void MachToSpeed(long double& Ias, long double& Tas, long double Oat, long double Mach, long double Altitude)
{
    Tas = SoundSpeed(Oat) * Mach;
    Ias = CasFromMach(Altitude, Mach);
}

// --- Result texts -------------------------------------------------------------

std::string DistanceResultText(long double Lat1, long double Lon1, long double Lat2, long double Lon2,
                               const TFormatSettings& fs)
{
    // The metre distance is divided into nautical miles and shown to one decimal.
    return Format("Distance: %0.1f nautical miles", {GreatCircleDistance(Lat1, Lon1, Lat2, Lon2) / MetresPerNm},
                  fs);
}

std::string CourseResultText(long double Lat1, long double Lon1, long double Lat2, long double Lon2,
                             const TFormatSettings& fs)
{
    return Format("Bearing: %0.1f deg", {GreatCircleCourse(Lat1, Lon1, Lat2, Lon2)}, fs);
}

std::string DecimalDegreesResultText(long double Value, const TFormatSettings& fs)
{
    return "Result: " + Format("%0.6f", {Value}, fs);
}

std::string SignedDegreesResultText(bool DecimalMinutes, long double Value, const TFormatSettings& fs)
{
    std::string text;
    FormatSignedDegrees(DecimalMinutes, text, Value, fs);
    return "Result: " + text;
}

// The offset point is formatted latitude first, then longitude, each as signed degrees in the
// chosen minutes style.
std::string OffsetResultText(bool DecimalMinutes, long double StartLat, long double StartLon, long double Course,
                             long double DistanceNm, const TFormatSettings& fs)
{
    long double lat = 0, lon = 0;
    OffsetPosition(lat, lon, StartLat, StartLon, Course, DistanceNm);
    std::string latText, lonText;
    FormatSignedDegrees(DecimalMinutes, latText, lat, fs);
    FormatSignedDegrees(DecimalMinutes, lonText, lon, fs);
    return "Result: " + latText + ", " + lonText;
}

std::string ClimbRateResultText(long double Tas, long double InitialAlt, long double GroundDistanceNm,
                                long double NewAlt, const TFormatSettings& fs)
{
    long double rate = 0;
    // A refused computation replaces the whole sentence with the division error text.
    if (!ClimbRate(rate, Tas, InitialAlt, GroundDistanceNm, NewAlt))
        return DivisionError();
    return Format("Rate of Climb/Descent = %0.0f feet per minute", {rate}, fs);
}

std::string PivotalAltitudeResultText(long double Tas, const TFormatSettings& fs)
{
    return "Result: " + Format("%0.2f feet", {PivotalAltitude(Tas)}, fs);
}

std::string TurnRadiusResultText(long double Bank, long double Tas, const TFormatSettings& fs)
{
    long double radius = 0;
    if (!TurnRadius(radius, Bank, Tas))
        return DivisionError();
    return Format("Radius: %0.2f feet (%0.2f meters)", {radius, radius * MetresPerFoot}, fs);
}

std::string TurnRateResultText(long double RadiusFt, long double Tas, const TFormatSettings& fs)
{
    long double rate = 0;
    if (!TurnRate(rate, RadiusFt, Tas))
        return DivisionError();
    // The escaped quote prints a double quote, the seconds mark, so the unit reads degrees per
    // second.
    return Format("Rate: %0.2f deg/\"", {rate}, fs);
}

std::string TasToIasResultText(long double Oat, long double Tas, long double Altitude, const TFormatSettings& fs)
{
    long double ias = 0, mach = 0;
    TasToIas(ias, mach, Oat, Tas, Altitude);
    return Format("IAS: %0.1f, Mach: %0.2f", {ias, mach}, fs);
}

std::string IasToTasResultText(long double Ias, long double Altitude, long double Oat, const TFormatSettings& fs)
{
    long double tas = 0, mach = 0;
    IasToTas(tas, mach, Ias, Altitude, Oat);
    return Format("TAS: %0.1f, Mach: %0.2f", {tas, mach}, fs);
}

std::string MachToSpeedResultText(long double Oat, long double Mach, long double Altitude, const TFormatSettings& fs)
{
    long double ias = 0, tas = 0;
    MachToSpeed(ias, tas, Oat, Mach, Altitude);
    return Format("IAS: %0.1f, TAS: %0.1f", {ias, tas}, fs);
}

// --- Live conversions ---------------------------------------------------------

long double ConvertLength(long double Value, TLengthUnit From, TLengthUnit To)
{
    // Factors from the row's unit to the column's, in the order of TLengthUnit.
    // Feet to nautical miles is 0.3048 / 1852 in full: the short 1.64e-4
    // would be 0.35 % off and show 6076 ft as 0.9965 NM.
    static constexpr long double Factors[6][6] = {
        {1, 3.2808399L, 1.093613298L, 1e-3L, 6.21371e-4L, 5.39957e-4L},
        {0.3048L, 1, 0.333333333L, 3.048e-4L, 1.89394e-4L, 0.3048L / 1852.0L},
        {0.9144L, 3, 1, 9.144e-4L, 5.68182e-4L, 4.93737e-4L},
        {1000, 3280.839895013L, 1093.613298338L, 1, 0.621371192L, 0.539956803L},
        {1609.344L, 5280, 1760, 1.609344L, 1, 0.868976242L},
        {1852, 6076.115485564L, 2025.371828521L, 1.851999999997L, 1.150779448L, 1},
    };
    // Metres to kilometres divides, so that whole metres give exact thousandths.
    if (From == TLengthUnit::Metres && To == TLengthUnit::Kilometres)
        return Value / 1000;
    // Row is the source unit and column the target, both indexed by the enum value, so From and To
    // must lie in the six units; equal units hit the diagonal factor 1. Feet to nautical miles:
    // 6076 x 0.3048 / 1852 gives 0.99998, shown as 1.0000.
    return Value * Factors[static_cast<int>(From)][static_cast<int>(To)];
}

// Each helper converts one pair directly with the offsets 273.15 (kelvin), 32 (Fahrenheit) and
// 491.67 (Rankine at 0 °C), and the ratios 1.8 and 1.25 per Celsius degree.
long double KelvinToCelsius(long double t) { return t - 273.15L; }
long double KelvinToFahrenheit(long double t) { return (t - 273.15L) * 9 / 5 + 32; }
long double KelvinToRankine(long double t) { return t * 1.8L; }
long double KelvinToReaumur(long double t) { return (t - 273.15L) / 1.25L; }
long double CelsiusToKelvin(long double t) { return t + 273.15L; }
long double CelsiusToFahrenheit(long double t) { return t * 1.8L + 32; }
long double CelsiusToRankine(long double t) { return t * 1.8L + 491.67L; }
long double CelsiusToReaumur(long double t) { return t / 1.25L; }
long double FahrenheitToCelsius(long double t) { return (t - 32) * FiveNinths; }
long double FahrenheitToRankine(long double t) { return t + 491.67L - 32; }
long double FahrenheitToReaumur(long double t) { return (t - 32) / 2.25L; }
long double FahrenheitToKelvin(long double t) { return (t - 32) * FiveNinths + 273.15L; }
long double RankineToCelsius(long double t) { return (t - 491.67L) * FiveNinths; }
long double RankineToFahrenheit(long double t) { return t - 491.67L + 32; }
long double RankineToReaumur(long double t) { return (t - 491.67L) / 2.25L; }
// Rankine and kelvin share their zero, so only the degree size changes: 491.67 R gives 273.15 K.
long double RankineToKelvin(long double t) { return t * FiveNinths; }
long double ReaumurToCelsius(long double t) { return t * 1.25L; }
long double ReaumurToFahrenheit(long double t) { return t * 2.25L + 32; }
// Goes through Fahrenheit and adds 459.67: 0 °Ré is 32 °F, then 491.67 R, the same as
// CelsiusToRankine(0).
long double ReaumurToRankine(long double t) { return ReaumurToFahrenheit(t) + 459.67L; }
long double ReaumurToKelvin(long double t) { return t * 1.25L + 273.15L; }

// The outer switch picks the source unit and the inner one the direct helper for the target; the
// same unit returns Value untouched. 100 °C to Fahrenheit goes through CelsiusToFahrenheit and
// gives 212.
long double ConvertTemperature(long double Value, TTemperatureUnit From, TTemperatureUnit To)
{
    using U = TTemperatureUnit;
    if (From == To)
        return Value;
    switch (From) {
    case U::Celsius:
        switch (To) {
        case U::Reaumur: return CelsiusToReaumur(Value);
        case U::Fahrenheit: return CelsiusToFahrenheit(Value);
        case U::Kelvin: return CelsiusToKelvin(Value);
        case U::Rankine: return CelsiusToRankine(Value);
        default: break;
        }
        break;
    case U::Reaumur:
        switch (To) {
        case U::Celsius: return ReaumurToCelsius(Value);
        case U::Fahrenheit: return ReaumurToFahrenheit(Value);
        case U::Kelvin: return ReaumurToKelvin(Value);
        case U::Rankine: return ReaumurToRankine(Value);
        default: break;
        }
        break;
    case U::Fahrenheit:
        switch (To) {
        case U::Celsius: return FahrenheitToCelsius(Value);
        case U::Reaumur: return FahrenheitToReaumur(Value);
        case U::Kelvin: return FahrenheitToKelvin(Value);
        case U::Rankine: return FahrenheitToRankine(Value);
        default: break;
        }
        break;
    case U::Kelvin:
        switch (To) {
        case U::Celsius: return KelvinToCelsius(Value);
        case U::Reaumur: return KelvinToReaumur(Value);
        case U::Fahrenheit: return KelvinToFahrenheit(Value);
        case U::Rankine: return KelvinToRankine(Value);
        default: break;
        }
        break;
    case U::Rankine:
        switch (To) {
        case U::Celsius: return RankineToCelsius(Value);
        case U::Reaumur: return RankineToReaumur(Value);
        case U::Fahrenheit: return RankineToFahrenheit(Value);
        case U::Kelvin: return RankineToKelvin(Value);
        default: break;
        }
        break;
    }
    // Reached only when From or To is none of the five listed units; the value then comes back
    // unchanged.
    return Value;
}
