// Coordinate text: parsing typed or stored latitudes and longitudes, and
// writing degrees back in the screen and plan-file forms.
// The parser works on bytes and never reads outside its copy of the text.
#include "core/latpars.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/kvxconst.h"

namespace {

using R = TLatLonParseResult;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Control characters and blanks, taken as unsigned bytes: text in
// Windows-1252 or UTF-8 has bytes of 0x80 and above that are no blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) < 33; }

// Characters that separate degrees, minutes and seconds.
bool IsMark(unsigned char c)
{
    switch (c) {
    case 'd': case 'D': case 'm': case 'M': case 's': case 'S':
    case '\'': case '"': case '*':
    case 0xB0:  // degree sign, Windows-1252
    case 0xF8:  // degree sign of the old OEM code page ("ø" in Windows-1252)
        return true;
    default:
        return false;
    }
}

void TrimTrailingBlanksAndColon(std::string& t)
{
    while (!t.empty() && IsBlankOrControl(t.back()))
        t.pop_back();
    if (!t.empty() && t.back() == ':')
        t.pop_back();
}

// Reduces the text to its signs, digits, points, commas and ":" separators.
void CleanText(std::string& t)
{
    size_t b = 0;
    while (b < t.size() && IsBlankOrControl(t[b]))
        ++b;
    t.erase(0, b);
    TrimTrailingBlanksAndColon(t);

    // A leading hemisphere letter N or S becomes a sign before "S" turns into
    // a separator below.
    if (!t.empty()) {
        if (t[0] == 'N' || t[0] == 'n')
            t[0] = '+';
        else if (t[0] == 'S' || t[0] == 's')
            t[0] = '-';
    }

    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const unsigned char next = i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) : 0;
        // The UTF-8 forms of the degree sign (C2 B0) and of "ø" (C3 B8, the
        // old OEM degree sign as it reads in Windows-1252) are one mark.
        if ((c == 0xC2 && next == 0xB0) || (c == 0xC3 && next == 0xB8)) {
            out.push_back(':');
            ++i;
        } else {
            out.push_back(IsMark(c) ? ':' : char(c));
        }
    }
    TrimTrailingBlanksAndColon(out);
    size_t w = 0;
    for (char c : out)
        if (c != ' ' && c != '\t')
            out[w++] = c;
    out.resize(w);
    t.swap(out);
}

// First character as a sign: +1 for "+", "E", "N", -1 for "-", "S", "W"
// (either case), 0 for anything else.
int LeadingSign(char c)
{
    switch (c) {
    case '+': case 'E': case 'e': case 'N': case 'n':
        return 1;
    case '-': case 'S': case 's': case 'W': case 'w':
        return -1;
    default:
        return 0;
    }
}

// Stands for a number whose whole part has more than nine digits: beyond
// every limit used here, so such digit runs are not converted at all.
constexpr long double kTooLarge = 1e9L;

// A decimal number: an optional sign ("-" only when allowMinus), digits with
// at most one point or comma, and at least one digit. ".5" and "5." are
// numbers. False for anything else, which the caller reports as malformed
// (rather than reading it as 0).
bool ToNumber(std::string_view s, bool allowMinus, long double& out)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || (allowMinus && s[0] == '-'))) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::string_view intPart = s, fracPart;
    const size_t point = s.find_first_of(".,");
    if (point != std::string_view::npos) {
        intPart = s.substr(0, point);
        fracPart = s.substr(point + 1);
    }
    for (std::string_view part : {intPart, fracPart})
        for (char c : part)
            if (!IsDigit(c))
                return false;
    if (intPart.empty() && fracPart.empty())
        return false;

    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.remove_prefix(1);
    if (intPart.size() > 9) {
        out = negative ? -kTooLarge : kTooLarge;
        return true;
    }
    std::string norm;
    norm.reserve(intPart.size() + fracPart.size() + 2);
    norm.append(intPart.empty() ? "0" : intPart);
    if (!fracPart.empty()) {
        norm.push_back('.');
        norm.append(fracPart);
    }
    long double v = 0;
    const auto [ptr, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        v = 0;  // a fraction too small for the type (the whole part has at most 9 digits)
    else if (ec != std::errc() || ptr != norm.data() + norm.size())
        return false;
    out = negative ? -v : v;
    return true;
}

// The text between the separators, empty parts skipped.
std::vector<std::string_view> SplitParts(std::string_view t)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find(':', start);
        if (end == std::string_view::npos)
            end = t.size();
        if (end > start)
            parts.push_back(t.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

R ParseDecimalDegrees(std::string& t, long double limit, long double& value)
{
    const int sign = LeadingSign(t[0]);
    if (sign != 0)
        t[0] = sign < 0 ? '-' : '+';
    for (char& c : t) {
        if (c == ',')
            c = '.';
        else if (!IsDigit(c) && c != '+' && c != '-' && c != '.')
            return R::InvalidDecimal;
    }
    std::string_view number = t;
    if (number[0] == '+')
        number.remove_prefix(1);
    long double v = 0;
    if (!ToNumber(number, true, v))
        return R::InvalidDecimal;
    if (std::fabs(v) > limit)
        return R::DecimalOutOfRange;
    value = v;
    return R::Ok;
}

R ParseSexagesimal(std::string_view t, bool withSeconds, long double limit, long double& value)
{
    const int sign = LeadingSign(t[0]);
    if (sign != 0)
        t.remove_prefix(1);
    const std::vector<std::string_view> parts = SplitParts(t);

    // Degrees: a whole number of digits (the sign was taken above).
    if (parts.empty())
        return R::InvalidDegrees;
    std::string_view deg = parts[0];
    for (char c : deg)
        if (!IsDigit(c))
            return R::InvalidDegrees;
    while (deg.size() > 1 && deg[0] == '0')
        deg.remove_prefix(1);
    if (deg.size() > 4)
        return R::DegreesOutOfRange;
    long double degrees = 0;
    for (char c : deg)
        degrees = degrees * 10 + (c - '0');
    if (degrees > limit)
        return R::DegreesOutOfRange;

    // Minutes: digits, one point or comma, an optional "+"; no "-".
    if (parts.size() < 2)
        return R::InvalidMinutes;
    long double minutes = 0;
    if (!ToNumber(parts[1], false, minutes))
        return R::InvalidMinutes;
    if (minutes >= 60.5L)
        return R::MinutesOutOfRange;
    if (minutes >= 60)
        minutes = 59.9999L;  // a formatter's rounding may write 60.00 minutes

    long double seconds = 0;
    if (withSeconds) {
        if (parts.size() < 3)
            return R::InvalidSeconds;
        if (!ToNumber(parts[2], false, seconds))
            return R::InvalidSeconds;
        if (seconds >= 60)
            return R::SecondsOutOfRange;
    }

    // The limit holds for the whole angle: "90:30" is no latitude.
    long double v = degrees + minutes / 60 + seconds / 3600;
    if (v > limit)
        return R::DegreesOutOfRange;
    value = sign < 0 ? -v : v;
    return R::Ok;
}

// The parser on a byte string that may hold any bytes; t is left cleaned.
R ParseBytes(std::string& t, long double& value, bool isLongitude)
{
    value = 0;
    if (t.empty())
        return R::Empty;
    CleanText(t);
    if (t.empty())
        return R::NothingLeft;

    const long double limit = isLongitude ? 180 : 90;
    size_t separators = 0;
    for (char c : t)
        separators += c == ':';
    switch (separators) {
    case 0:
        return ParseDecimalDegrees(t, limit, value);
    case 1:
    case 2:
        return ParseSexagesimal(t, separators == 2, limit, value);
    default:
        return R::TooManyTokens;
    }
}

// Values beyond this are no angle; their whole degrees would not fit the
// integer conversions either.
constexpr long double kMaxAngle = 1e15L;

bool IsFormattable(long double v) { return std::isfinite(v) && std::fabs(v) < kMaxAngle; }

// Minutes by a fixed-point conversion to four decimals, cut (not rounded)
// to two: 30.498 gives "30.49". Always ".".
std::string MinutesCut2(long double minutes)
{
    std::string s = Format("%0.4f", {minutes}, InvariantFormatSettings);
    s.resize(s.size() - 2);
    return s;
}

// Whole degrees and the cut minutes text of an absolute angle. Minutes within
// 0.00005 of a whole degree round to "60.0000" before the cut: they carry
// into the degrees, so the text never shows 60 minutes.
struct TDecimalMinutes {
    int64_t Degrees;
    std::string MinutesText;
};

TDecimalMinutes SplitDecimalMinutes(long double v)
{
    TDecimalMinutes r{Trunc(v), {}};
    r.MinutesText = MinutesCut2((v - r.Degrees) * 60);
    if (r.MinutesText.compare(0, 2, "60") == 0) {
        ++r.Degrees;
        r.MinutesText = MinutesCut2(0.0L);
    }
    return r;
}

// Degrees, minutes, seconds of an absolute angle, with the seconds text at
// the given precision. Seconds that would print as 60 carry into the minutes
// and minutes into the degrees, so the text never shows 60 seconds.
struct TDms {
    int64_t Degrees;
    int64_t Minutes;
    std::string SecondsText;
};

TDms SplitDms(long double v, const char* secondsFormat, const TFormatSettings& fs)
{
    TDms r;
    r.Degrees = Trunc(v);
    const long double m = (v - r.Degrees) * 60;
    r.Minutes = Trunc(m);
    const long double s = (m - r.Minutes) * 60;
    r.SecondsText = Format(secondsFormat, {s}, fs);
    if (r.SecondsText.compare(0, 2, "60") == 0) {
        r.SecondsText = Format(secondsFormat, {0.0L}, fs);
        if (++r.Minutes >= 60) {
            r.Minutes = 0;
            ++r.Degrees;
        }
    }
    return r;
}

void FormatHemisphere(bool decimalMinutes, std::string& text, long double value, char positive, char negative,
                      const TFormatSettings& fs)
{
    if (!IsFormattable(value)) {
        text.clear();
        return;
    }
    const std::string letter(1, value < 0 ? negative : positive);
    const long double v = std::fabs(value);
    if (decimalMinutes) {
        const TDecimalMinutes dm = SplitDecimalMinutes(v);
        text = Format("%s%0.2d%s %s", {letter, dm.Degrees, DegreeSign, dm.MinutesText});
    } else {
        const TDms dms = SplitDms(v, "%0.3f", fs);
        text = Format("%s%d%s %d' %s\"", {letter, dms.Degrees, DegreeSign, dms.Minutes, dms.SecondsText});
    }
}

// FS2004 position: minutes kept off 0 and 60, two decimals cut.
void FormatDecMin(std::string& text, long double value, char positive, char negative, long double maxValue)
{
    if (std::isnan(value)) {
        text.clear();
        return;
    }
    const char letter = value < 0 ? negative : positive;
    long double v = std::fabs(value);
    if (v < 0.000166666666667L)
        v = 0.000166666666667L;
    if (v > maxValue)
        v = maxValue;
    int64_t d = Trunc(v);
    long double m = (v - d) * 60;
    if (m == 0) {
        // A whole degree is written just short of it.
        if (d >= 1) {
            --d;
            m = 59.99L;
        } else {
            d = 0;
            m = 0.01L;
        }
    } else if (m >= 60) {
        m = 59.99L;  // just short of the next degree, which is d + 1
    }
    std::string mt = Format("%0.6f", {m}, InvariantFormatSettings);
    mt.resize(mt.size() - 4);
    if (mt.compare(0, 4, "60.0") == 0)
        mt = "59.99";
    else if (mt.compare(0, 4, "0.00") == 0)
        mt = "0.01";
    text = std::string(1, letter) + Format("%d* %s'", {d, mt});
}

}  // namespace

TLatLonParseResult ParseCoordinate(const std::string& Text, long double& Value, bool IsLongitude)
{
    std::string copy = Text;
    return ParseBytes(copy, Value, IsLongitude);
}

TLatLonParseResult ParseCoordinateText(char* Text, long double& Value, bool IsLongitude)
{
    if (!Text) {
        Value = 0;
        return R::Empty;
    }
    std::string copy(Text);
    const R result = ParseBytes(copy, Value, IsLongitude);
    std::memcpy(Text, copy.c_str(), copy.size() + 1);  // never longer than the original
    return result;
}

void CoordParseMessage(TLatLonParseResult Code, const std::string& FieldName, std::string& Text)
{
    const char* before = "";
    const char* after = "";
    switch (static_cast<uint8_t>(Code)) {
    case 0: case 3: case 4:
        after = " field successfully processed";
        break;
    case 1: before = "Invalid or empty string in "; break;
    case 2: before = "Invalid decimal value in "; break;
    case 5: before = "Decimal value out of range in "; break;
    case 6: before = "Invalid degree value in "; break;
    case 7: before = "Invalid minute value in "; break;
    case 8: before = "Invalid second value in "; break;
    case 9: before = "Degree value out of range in "; break;
    case 10: before = "Minute value out of range in "; break;
    case 11: before = "Second value out of range in "; break;
    case 13: before = "Invalid number of tokens in "; break;
    default:
        // 12, and any code the parser does not produce: never a success text.
        Text = "Internal error";
        return;
    }
    Text = std::string(before) + FieldName + (*after ? after : " field");
}

void FormatLatitude(bool DecimalMinutes, std::string& Text, long double Latitude, const TFormatSettings& fs)
{
    FormatHemisphere(DecimalMinutes, Text, Latitude, 'N', 'S', fs);
}

void FormatLongitude(bool DecimalMinutes, std::string& Text, long double Longitude, const TFormatSettings& fs)
{
    FormatHemisphere(DecimalMinutes, Text, Longitude, 'E', 'W', fs);
}

void FormatLatLon(bool DecimalMinutes, std::string& Text, long double Latitude, long double Longitude,
                  const TFormatSettings& fs)
{
    std::string lon;
    FormatLatitude(DecimalMinutes, Text, Latitude, fs);
    FormatLongitude(DecimalMinutes, lon, Longitude, fs);
    Text += ", ";
    Text += lon;
}

void FormatSignedDegrees(bool DecimalMinutes, std::string& Text, long double Angle, const TFormatSettings& fs)
{
    if (!IsFormattable(Angle)) {
        Text.clear();
        return;
    }
    const char* sign = Angle >= 0 ? "+" : "-";
    const long double v = std::fabs(Angle);
    if (DecimalMinutes) {
        const TDecimalMinutes dm = SplitDecimalMinutes(v);
        Text = Format(dm.Degrees >= 100 ? "%s%0.3d%s %s'" : "%s%0.2d%s %s'",
                      {sign, dm.Degrees, DegreeSign, dm.MinutesText});
    } else {
        const TDms dms = SplitDms(v, "%0.2f", fs);
        Text = Format(dms.Degrees >= 100 ? "%s%0.3d%s %0.2d'  %s\"" : "%s%0.2d%s %0.2d'  %s\"",
                      {sign, dms.Degrees, DegreeSign, dms.Minutes, dms.SecondsText});
    }
}

void FormatCoordDmsFine(uint8_t Kind, std::string& Text, double Value)
{
    if (!IsFormattable(Value)) {
        Text.clear();
        return;
    }
    const char* letter = Kind == 1 ? (Value < 0 ? "S" : "N") : (Value < 0 ? "W" : "E");
    // In double, as the plan writer hands the value over: the seconds'
    // last digits depend on it.
    const double v = std::fabs(Value);
    int64_t d = Trunc(v);
    const double m = (v - double(d)) * 60;
    int64_t mi = Trunc(m);
    double s = (m - double(mi)) * 60;
    if (mi == 0 && s == 0) {
        // A whole degree is written just short of it; 0 just past it.
        if (d > 0) {
            --d;
            mi = 59;
            s = 59.99;
        } else {
            s = 0.01;
        }
    }
    if (s < 0.01)
        s = 0.01;
    if (s > 59.99)
        s = 59.99;
    std::string st = Format("%0.12f", {s}, InvariantFormatSettings);
    st.resize(st.size() - 7);  // cut to five decimals
    Text = Format("%s%d%s %d' %s\"", {letter, d, DegreeSign, mi, st});
}

void FormatSignedFixed(std::string& Text, long double Value)
{
    if (!IsFormattable(Value)) {
        Text.clear();
        return;
    }
    const int64_t hundredths = Round(std::fabs(Value) * 100);
    Text = Format("%s%0.6d.%0.2d", {Value < 0 ? "-" : "+", hundredths / 100, hundredths % 100});
}

void FormatLatitudeDecMin(std::string& Text, long double Latitude)
{
    FormatDecMin(Text, Latitude, 'N', 'S', 89.9999983333333L);
}

void FormatLongitudeDecMin(std::string& Text, long double Longitude)
{
    FormatDecMin(Text, Longitude, 'E', 'W', 179.999998333333L);
}
