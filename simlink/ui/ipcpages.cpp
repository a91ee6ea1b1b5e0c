// The in-flight panel's page contents from one sample.
#include "simlink/ui/ipcpages.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/kvxmath.h"
#include "plan/suncalc.h"

namespace {

constexpr const char* kDeg = "\u00B0";
constexpr double kFeetToMetres = 0.3048;
constexpr double kKnotsToKmh = 1.851999999997;
constexpr double kMetresToNm = 0.000539957;
constexpr double kPoundsToTonnes = 0.45359237 / 1000;
constexpr double kPi = 3.14159265358979323846;

// Formats into a 160-byte buffer, so longer output is cut to 159 characters and still ends in a
// terminator; the format attribute lets the compiler check each call's arguments against its
// format.
__attribute__((format(printf, 1, 2))) std::string Fmt(const char* Format, ...)
{
    char buf[160];
    va_list args;
    va_start(args, Format);
    std::vsnprintf(buf, sizeof buf, Format, args);
    va_end(args);
    return buf;
}

std::string Degrees1(double V)
{
    return Fmt("%0.1f", V) + kDeg;
}

// Whole degrees, whole minutes and hundredths of a second of |Degrees|.
void SplitDms(double Degrees, int& Deg, int& Min, double& Sec)
{
    // Rounds once to whole hundredths of a second and then splits that integer, so a second that
    // would round to 60 carries into the minutes instead. For example, 47.45 gives 17082000
    // hundredths, which is 47 degrees, 2847 % 60 = 27 minutes and 0.00 seconds. The sign is
    // dropped, and callers pick the hemisphere letter.
    const long long hundredths = std::llround(std::fabs(Degrees) * 360000.0);
    Deg = static_cast<int>(hundredths / 360000);
    Min = static_cast<int>(hundredths / 6000 % 60);
    Sec = static_cast<double>(hundredths % 6000) / 100.0;
}

// Fahrenheit and Celsius of a temperature in Celsius.
std::string Temperature(double Celsius)
{
    // Both scales are rounded to whole degrees; 20 C gives "68F 20C".
    return Fmt("%0.0fF %0.0fC", Celsius * 1.8 + 32, Celsius);
}

double TotalFuelFlow(const TSimSampleRecord& S)
{
    return S.FuelFlow[0] + S.FuelFlow[1] + S.FuelFlow[2] + S.FuelFlow[3];
}

// The wind, heading and vertical-speed needles stay within 0..359.99.
double NeedleAngle(double A)
{
    // Clamps rather than wraps, so -10 shows as 0 and 365 as 359.99.
    return std::clamp(A, 0.0, 359.99);
}

}  // namespace

std::string FormatLatitudeDms(double Degrees)
{
    int d, m;
    double s;
    SplitDms(Degrees, d, m, s);
    // %0.2d pads the integer to at least two digits with zeros. -0.0 compares as >= 0 and so gets
    // "N".
    return Fmt("%s%0.2d %0.2d %0.2f", Degrees >= 0 ? "N" : "S", d, m, s);
}

std::string FormatLongitudeDms(double Degrees)
{
    int d, m;
    double s;
    SplitDms(Degrees, d, m, s);
    return Fmt("%s%0.3d %0.2d %0.2f", Degrees >= 0 ? "E" : "W", d, m, s);
}

std::string FormatStopwatchTime(long double Milliseconds)
{
    // Zero or negative input shows all zeros, and the cast drops fractional milliseconds. For
    // example, 3723456.7 ms gives "01:02:03.45".
    const long long t = Milliseconds > 0 ? static_cast<long long>(Milliseconds) : 0;
    return Fmt("%0.2lld:%0.2lld:%0.2lld.%0.2lld", t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000 / 10);
}

std::string FormatHoursMinutes(long double Hours)
{
    // For 6.5 hours, whole is 6 and the minutes are round(0.5 * 60) = 30, giving "06:30". At 6.999
    // the minutes round to 60, are held at 59 and never carry into the hours. Negative input shows
    // "00:00".
    const long double whole = std::trunc(Hours);
    const int h = static_cast<int>(std::clamp(whole, 0.0L, 23.0L));
    const int m = static_cast<int>(std::clamp(std::round((Hours - whole) * 60), 0.0L, 59.0L));
    return Fmt("%0.2d:%0.2d", h, m);
}

std::string FormatGpsTime(double Seconds)
{
    // Rounds to whole seconds first: 5400 s gives "01:30" as hours and minutes, and 125 s gives
    // "02:05" as minutes and seconds.
    const long long t = std::llround(Seconds);
    if (Seconds >= 3600)
        return Fmt("%0.2lld:%0.2lld", t / 3600, t % 3600 / 60);
    return Fmt("%0.2lld:%0.2lld", t / 60, t % 60);
}

std::string FormatZone(int32_t OffsetSeconds)
{
    // Negating UTC minus local gives seconds east, and integer division truncates toward zero, so
    // -19800 gives +5 and a half hour is dropped. Zero gets a leading space to match the width of
    // a sign, and negative values carry their own "-" from %d.
    const int n = -OffsetSeconds / 3600;
    if (n >= 1)
        return Fmt("+%d", n);
    return n == 0 ? " 0" : Fmt("%d", n);
}

std::vector<int> CellWidths(const std::vector<TPanelCell>& Cells, int PanelWidth)
{
    std::vector<int> widths;
    widths.reserve(Cells.size());
    for (const TPanelCell& c : Cells) {
        // Only cells on exactly the same Y count as neighbours. With cells at X 10, 100, 190 and
        // 280, the first gets 100 - 4 - 10 = 86 pixels and the last gets PanelWidth - 280. A cell
        // past the edge gets 0.
        int right = PanelWidth;
        for (const TPanelCell& other : Cells)
            if (other.Y == c.Y && other.X > c.X)
                right = std::min(right, other.X - kPanelCellGap);
        widths.push_back(std::max(right - c.X, 0));
    }
    return widths;
}

std::vector<TPanelCell> Info1Cells(const TSimSampleRecord& S)
{
    const int t = S.LocalTime;
    // From 18000 ft up, the flight level is the rounded altitude in hundreds: 35049.6 ft becomes
    // 35050 / 100 = "FL350". Cells sit in columns at X 10, 100, 190 and 280 and rows 40 pixels
    // apart.
    const std::string altitude = S.Altitude > 18000
        ? Fmt("FL%0.3lld %0.0fm", std::llround(S.Altitude) / 100, S.Altitude * kFeetToMetres)
        : Fmt("%0.0fF %0.0fm", S.Altitude, S.Altitude * kFeetToMetres);
    return {
        {"LOCL", Fmt("%0.2d:%0.2d:%0.2d %s", t / 3600, t / 60 % 60, t % 60, FormatZone(S.TimeZoneOffset).c_str()),
         10, 20},
        {"LAT", FormatLatitudeDms(S.Latitude), 100, 20},
        {"LON", FormatLongitudeDms(S.Longitude), 190, 20},
        {"MAGVAR", Degrees1(S.MagneticVariation), 280, 20},
        {"ALT", altitude, 10, 60},
        {"TERRAIN ALT", Fmt("%0.0fF %0.0fm", S.GroundElevation, S.GroundElevation * kFeetToMetres), 100, 60},
        {"OAT", Temperature(S.OutsideAirTemperature), 190, 60},
        {"DEWPOINT", Temperature(S.DewPoint), 280, 60},
        {"IAS", Fmt("%0.1f", S.IndicatedAirspeed), 10, 100},
        {"TAS", Fmt("%0.1f %0.1f", S.TrueAirspeed, S.TrueAirspeed * kKnotsToKmh), 100, 100},
        {"GS", Fmt("%0.1f %0.1f", S.GroundSpeed, S.GroundSpeed * kKnotsToKmh), 190, 100},
        {"MACH", Fmt("%0.3f", S.Mach), 280, 100},
    };
}

std::array<TPanelGauge, 4> Info1Gauges(const TSimSampleRecord& S)
{
    std::array<TPanelGauge, 4> g;

    g[0].Label = "WIND";
    g[0].Cx = 50;
    // A calm wind leaves the gauge with no text lines and its needle at 0, but it still gets a
    // colour. For wind from 270 at 20 kt on heading 240, the 30-degree difference gives 17.3 kt of
    // headwind (HW, because the cosine is positive) and 10.0 kt of crosswind.
    if (S.WindSpeed > 0) {
        g[0].Angle = NeedleAngle(S.WindDirection);
        const double r = (S.WindDirection - S.MagneticHeading) * kPi / 180;
        const double head = S.WindSpeed * std::cos(r);
        const double cross = S.WindSpeed * std::sin(r);
        g[0].Lines = {Fmt("%0.3lld / %lld", std::llround(S.WindDirection), std::llround(S.WindSpeed)),
                      Fmt("%s%0.1f XW:%0.1f", head >= 0 ? "HW:" : "TW:", std::fabs(head), std::fabs(cross))};
    }
    g[0].Color = S.WindSpeed > 100 ? kPanelRed : S.WindSpeed > 50 ? kPanelYellow : kPanelGreen;

    g[1].Label = "HDG";
    g[1].Cx = 124;
    g[1].Angle = NeedleAngle(static_cast<double>(ReciprocalHeading(S.MagneticHeading)));
    g[1].Lines = {Degrees1(S.MagneticHeading)};

    g[2].Label = "NORTH";
    g[2].Cx = 198;
    g[2].Angle = static_cast<double>(NormalizeAngle(ReciprocalHeading(NormalizeAngle(360 - S.MagneticHeading))));

    // Level flight points left, 5,000 ft/min up straight up, -5,000 down.
    const double v = std::clamp(S.VerticalSpeed, -5000.0, 5000.0);
    g[3].Label = "VSPD";
    g[3].Cx = 272;
    g[3].Angle = NeedleAngle(static_cast<double>(NormalizeAngle(ReciprocalHeading(v * 90 / 5000 - 90))));
    const double absVs = std::fabs(S.VerticalSpeed);
    // The colour thresholds use the unclamped vertical speed, so 6000 ft/min is red although the
    // needle stops at 5000.
    g[3].Color = absVs > 2500 ? kPanelRed : absVs > 1500 ? kPanelYellow : kPanelGreen;
    g[3].Lines = {Fmt("%0.0f F/m", S.VerticalSpeed),
                  Fmt("P:%0.1f", S.Pitch) + kDeg + Fmt(" B:%0.1f", S.Bank) + kDeg};
    return g;
}

std::string Info1DateLine(const TSimSampleRecord& S)
{
    // ZuluTime is split as seconds since midnight: 77400 gives 21 hours and 30 minutes, "2130Z".
    return Fmt("%0.4d-%0.2d-%0.2d %0.2d%0.2dZ", S.Year, S.Month, S.Day, S.ZuluTime / 3600, S.ZuluTime / 60 % 60);
}

std::vector<TPanelCell> Info2Cells(const TSimSampleRecord& S)
{
    // Fuel left at destination is the fuel weight minus total flow times the hours to destination.
    // For 10000 lb, 2000 pph and 1800 s, that is 9000 lb, shown as "9.0kp". At a total flow of 2
    // or less, no prediction is made.
    const double f = TotalFuelFlow(S);
    const std::string fuelPrediction =
        f > 2 ? Fmt("%0.1fkp", (S.FuelWeight - f * S.TimeToDestination / 3600) / 1000) : "---";
    // RANGE PRED multiplies ground speed by the hours of fuel at the current flow, for example 400
    // kt with 9000 lb at 3000 pph gives 1200. It is left empty under the same flow threshold.
    // HORIZON at 10000 ft gives 100 * 1.17 = "117.0nm".
    return {
        {"CRAFT W.", Fmt("%0.0fp %0.1ft", S.GrossWeight, S.GrossWeight * kPoundsToTonnes), 10, 20},
        {"FUEL W.", Fmt("%0.0fp %0.1ftn", S.FuelWeight, S.FuelWeight * kPoundsToTonnes), 100, 20},
        {"FFL", Fmt("%0.0fpph", f), 190, 20},
        {"FUEL PRED", fuelPrediction, 280, 20},
        {"AOI", Degrees1(S.Incidence), 10, 60},
        {"SIDE SLIP", Degrees1(S.SideSlip), 100, 60},
        {"CABIN ALT", Fmt("%0.1f", S.CabinAltitude), 190, 60},
        // Below sea level the horizon is no nearer than at sea level.
        {"HORIZON", Fmt("%0.1fnm", std::sqrt(std::max(S.Altitude, 0.0)) * 1.17), 280, 60},
        {"ALTIMETER", Fmt("%0.2f %0.2f", S.AltimeterInHg, S.AltimeterHpa), 10, 100},
        {"AMB PRESS", Fmt("%0.0fl %0.0fk", S.AmbientPressure, S.AmbientPressure * 4.882427627), 100, 100},
        {"SEA PRESS", Fmt("%0.2f", S.SeaLevelPressure), 190, 100},
        {"WCA", Fmt("%0.2f", S.WindCorrectionAngle), 280, 100},
        {"NAV1", Fmt("%0.2f", S.Nav1Frequency), 10, 140},
        {"NAV2", Fmt("%0.2f", S.Nav2Frequency), 100, 140},
        {"DME1", Fmt("%0.1f", S.Dme1Distance), 190, 140},
        {"DME2", Fmt("%0.1f", S.Dme2Distance), 280, 140},
        {"AOA", Degrees1(S.AngleOfAttack), 10, 180},
        {"ACUM DIST", Fmt("%0.0fm %0.0fk", S.AccumulatedDistance * kMetresToNm, S.AccumulatedDistance / 1000), 100,
         180},
        {"RANGE PRED", f > 2 ? Fmt("%0.0fm", S.GroundSpeed * S.FuelWeight / f) : std::string(), 190, 180},
    };
}

std::vector<TPanelCell> GpsCells(const TSimSampleRecord& S)
{
    // The ident may fill its array with no terminator, so strnlen caps the length at the array
    // size.
    const std::string ident(S.NextWaypointIdent, strnlen(S.NextWaypointIdent, sizeof S.NextWaypointIdent));
    const double dist = S.DistanceToNextWaypoint;
    const std::string to = ident + " " + (dist >= 200 ? Fmt("%0.0fnm", dist) : Fmt("%0.1fnm", dist));
    std::string destination = "---/----";
    // Below 60 kt ground speed, the destination time and distance are not computed and "---/----"
    // is shown.
    if (S.GroundSpeed > 60) {
        const double d = S.DistanceToDestination;
        destination = FormatGpsTime(S.TimeToDestination) + (d > 1000 ? Fmt(" %0.0fM", d) : Fmt(" %0.1fM", d));
    }
    // The error is treated as metres and shown in nm with a side mark: -1852 m gives "<1.00 nm",
    // and exactly zero gets no mark.
    const double xtk = std::fabs(S.CrossTrackError * kMetresToNm);
    const char* side = S.CrossTrackError < 0 ? "<" : S.CrossTrackError > 0 ? ">" : "";
    return {
        {"TO", to, 10, 10},
        {"ETE", FormatGpsTime(S.TimeToNextWaypoint), 10, 40},
        {"DST/TETE", destination, 10, 70},
        {"DST/ETA", FormatGpsTime(S.ArrivalTime), 10, 100},
        {"CTS", Degrees1(S.CourseToSteer), 10, 130},
        {"GS", Fmt("%0.0fKT", S.GroundSpeed), 10, 160},
        {"XTK", Fmt("%s%0.2f nm", side, xtk), 70, 160},
    };
}

std::vector<TPanelCell> SunCells(const TSimSampleRecord& S, TSunCalc& Sun)
{
    // These range checks come first, then QDate rejects days such as 30 February. Either way the
    // result is empty and Sun is left untouched.
    if (S.Month < 1 || S.Month > 12 || S.Day < 1 || S.Day > 31)
        return {};
    const QDate date(S.Year, S.Month, S.Day);
    if (!date.isValid())
        return {};
    // TDateTime counts days from 1899-12-30; the clock time to the millisecond,
    // plus one so the moment is never exactly midnight.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    // At local noon, 43200000 + 1 ms over 86400000 adds 0.50000001 of a day to the day count.
    Sun.SetDate(days + (S.LocalTime * 1000.0 + 1) / 86400000.0);
    Sun.SetLatitude(S.Latitude);
    Sun.SetLongitude(S.Longitude);
    // Negating the offset gives hours east, so an offset of -7200 gives a zone of 2.0.
    Sun.TimeZone = -S.TimeZoneOffset / 3600.0L;
    Sun.Calculate();
    return {
        {"SUNSET", FormatHoursMinutes(Sun.Sunset()), 10, 20},
        {"SUNRISE", FormatHoursMinutes(Sun.Sunrise()), 100, 20},
        {"NOON", FormatHoursMinutes(Sun.Noon()), 190, 20},
        {"DAY LEN", FormatHoursMinutes(Sun.DayLength()), 280, 20},
        {"AZIMUTH", Degrees1(static_cast<double>(Sun.Azimuth())), 10, 100},
        {"ELEVATION", Degrees1(static_cast<double>(Sun.Elevation())), 100, 100},
        {"DECL ANGLE", Degrees1(static_cast<double>(Sun.Declination())), 190, 100},
        {"HOUR ANGLE", Degrees1(static_cast<double>(Sun.HourAngle())), 280, 100},
        {"MAX ALTITUDE", Degrees1(static_cast<double>(Sun.MaxAltitude())), 10, 180},
    };
}

std::array<std::pair<int, int>, 9> NeedlePoints(double Angle, int Cx, int Cy)
{
    static constexpr std::array<std::pair<int, int>, 9> shape = {
        {{-1, -15}, {-1, 10}, {-3, 10}, {-3, 11}, {0, 15}, {3, 11}, {3, 10}, {1, 10}, {1, -15}}};
    // The shape is an arrow along y with its head at y = 15, which is downward on screen. The
    // standard rotation then turns it clockwise: at 90 degrees the tip (0, 15) lands at (Cx - 15,
    // Cy), pointing left.
    const double a = Angle * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    std::array<std::pair<int, int>, 9> out;
    for (size_t i = 0; i < shape.size(); ++i) {
        const auto [x, y] = shape[i];
        out[i] = {Cx + static_cast<int>(std::lround(x * c - y * s)), Cy + static_cast<int>(std::lround(x * s + y * c))};
    }
    return out;
}

int CrossTrackMarkerX(double CrossTrackMetres)
{
    // Negates the error, holds it to 12.8 km either side and scales it to 140 pixels. So +6400 m
    // gives d = -70 and x = 250, and -6400 m gives x = 110.
    const double d = std::clamp(-CrossTrackMetres, -12800.0, 12800.0) * 140 / 12800;
    return static_cast<int>(std::lround(180 - d));
}

void TLapList::Add(long double Milliseconds)
{
    // Fills free slots in order until all five are used. After that, each new lap shifts the
    // others left, dropping the oldest, and goes last, while Count stays at 5.
    if (Count < static_cast<int>(Laps.size())) {
        Laps[Count++] = Milliseconds;
        return;
    }
    std::move(Laps.begin() + 1, Laps.end(), Laps.begin());
    Laps.back() = Milliseconds;
}

std::vector<std::string> TLapList::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < Count; ++i)
        lines.push_back(Fmt("%d: ", i + 1) + (Laps[i] == 0 ? std::string("00:00:00:00") : FormatStopwatchTime(Laps[i])));
    return lines;
}
