// Rounding, the Delphi-style Format, FloatToStr and the strict text-to-number
// parsers. Decimal output is built from the value's 18 significant digits and
// rounded half away from zero on that digit string, as the original runtime's
// 80-bit conversion does; nothing here depends on the C locale.
#include "platform/numbers.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

constexpr int kMaxDigits = 18;

// A finite magnitude as significant decimal digits:
// value = d[0].d[1]d[2]...d[count-1] x 10^exp. count == 0 is zero.
// Trailing zeros are always stripped.
struct DecimalDigits {
    char d[kMaxDigits + 1];
    int count = 0;
    int exp = 0;
};

void StripTrailingZeros(DecimalDigits& g)
{
    while (g.count > 0 && g.d[g.count - 1] == '0')
        --g.count;
    if (g.count == 0)
        g.exp = 0;
}

DecimalDigits ToDigits(long double magnitude)
{
    DecimalDigits g;
    if (magnitude == 0)
        return g;
    // "%.17Le" gives exactly 18 significant digits, correctly rounded. The
    // character after the first digit is the C library's decimal point, which
    // follows LC_NUMERIC: skip anything that is not a digit instead of
    // expecting '.'.
    char buf[64];
    const int len = std::snprintf(buf, sizeof buf, "%.17Le", magnitude);
    int i = 0;
    for (; i < len && buf[i] != 'e'; ++i)
        if (buf[i] >= '0' && buf[i] <= '9' && g.count < kMaxDigits)
            g.d[g.count++] = buf[i];
    ++i;
    bool negExp = false;
    if (i < len && (buf[i] == '-' || buf[i] == '+'))
        negExp = buf[i++] == '-';
    int e = 0;
    for (; i < len; ++i)
        e = e * 10 + (buf[i] - '0');
    g.exp = negExp ? -e : e;
    StripTrailingZeros(g);
    return g;
}

// Keeps `keep` significant digits, rounding half away from zero on the digit
// string. keep <= 0 rounds to zero or up to the next power of ten.
void RoundToDigits(DecimalDigits& g, int keep)
{
    if (g.count == 0 || keep >= g.count)
        return;
    if (keep < 0) {
        g.count = 0;
        g.exp = 0;
        return;
    }
    const bool up = g.d[keep] >= '5';
    g.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && g.d[i] == '9')
            g.d[i--] = '0';
        if (i >= 0) {
            ++g.d[i];
        } else {
            // All nines (or nothing kept): the next power of ten.
            g.d[0] = '1';
            g.count = 1;
            ++g.exp;
        }
    }
    StripTrailingZeros(g);
}

char DigitAt(const DecimalDigits& g, int index)
{
    return index >= 0 && index < g.count ? g.d[index] : '0';
}

// Fixed notation from digits already rounded to `decimals` places.
// groupSep == '\0' writes no grouping.
void AppendFixed(std::string& out, const DecimalDigits& g, int decimals, char decimalSep, char groupSep)
{
    const int intDigits = (g.count == 0 || g.exp < 0) ? 1 : g.exp + 1;
    for (int i = 0; i < intDigits; ++i) {
        if (groupSep != '\0' && i > 0 && (intDigits - i) % 3 == 0)
            out += groupSep;
        out += g.exp < 0 ? '0' : DigitAt(g, i);
    }
    if (decimals > 0) {
        out += decimalSep;
        for (int k = 1; k <= decimals; ++k)
            out += DigitAt(g, g.exp + k);
    }
}

void AppendExponentDigits(std::string& out, int exp, int minDigits)
{
    char buf[12];
    char* end = buf + sizeof buf;
    char* p = end;
    unsigned v = static_cast<unsigned>(exp < 0 ? -exp : exp);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (end - p < minDigits)
        out.append(static_cast<size_t>(minDigits - (end - p)), '0');
    out.append(p, end);
}

// %e: one digit, the separator, precision-1 digits, "E", sign, 3+ digits.
void AppendScientific(std::string& out, const DecimalDigits& g, int precision, char decimalSep)
{
    out += DigitAt(g, 0);
    if (precision > 1) {
        out += decimalSep;
        for (int i = 1; i < precision; ++i)
            out += DigitAt(g, i);
    }
    out += 'E';
    out += g.exp < 0 ? '-' : '+';
    AppendExponentDigits(out, g.exp, 3);
}

// %g and FloatToStr: the shortest form; scientific when the exponent reaches
// the precision or the value is below 1E-4 (so 0.0001 stays fixed, 0.00001
// becomes "1E-5"); exponent with a sign only when negative and no padding.
void AppendGeneral(std::string& out, const DecimalDigits& g, int precision, char decimalSep)
{
    if (g.count == 0) {
        out += '0';
        return;
    }
    if (g.exp >= precision || g.exp < -4) {
        out += g.d[0];
        if (g.count > 1) {
            out += decimalSep;
            out.append(g.d + 1, static_cast<size_t>(g.count - 1));
        }
        out += 'E';
        if (g.exp < 0)
            out += '-';
        AppendExponentDigits(out, g.exp, 1);
    } else if (g.exp < 0) {
        out += '0';
        out += decimalSep;
        out.append(static_cast<size_t>(-g.exp - 1), '0');
        out.append(g.d, static_cast<size_t>(g.count));
    } else {
        for (int i = 0; i <= g.exp; ++i)
            out += DigitAt(g, i);
        if (g.count > g.exp + 1) {
            out += decimalSep;
            out.append(g.d + g.exp + 1, static_cast<size_t>(g.count - g.exp - 1));
        }
    }
}

// type is one of e f g n m (lower case); precision < 0 means the default.
void AppendFloat(std::string& out, char type, long double v, int precision, const TFormatSettings& fs)
{
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-INF" : "INF";
        return;
    }
    DecimalDigits g = ToDigits(std::fabs(v));
    const bool negative = std::signbit(v);
    switch (type) {
    case 'e': {
        // Fewer than two digits is not offered: "%.1e" of 12 gives "1.2E+001".
        const int p = precision < 0 ? 15 : std::clamp(precision, 2, kMaxDigits);
        RoundToDigits(g, p);
        if (negative && g.count > 0)
            out += '-';
        AppendScientific(out, g, p, fs.DecimalSeparator);
        break;
    }
    case 'g': {
        const int p = precision < 0 ? 15 : std::clamp(precision, 1, kMaxDigits);
        RoundToDigits(g, p);
        if (negative && g.count > 0)
            out += '-';
        AppendGeneral(out, g, p, fs.DecimalSeparator);
        break;
    }
    default: {
        // f, n, m: fixed decimals (at most 18, as the runtime allows).
        // Values of 1E18 and above keep plain notation; their digits past the
        // 18th are zeros.
        const int decimals = precision < 0 ? 2 : std::min(precision, kMaxDigits);
        RoundToDigits(g, g.exp + 1 + decimals);
        if (negative && g.count > 0)
            out += '-';
        AppendFixed(out, g, decimals, fs.DecimalSeparator, type == 'f' ? '\0' : fs.ThousandSeparator);
        break;
    }
    }
}

void AppendUnsigned(std::string& out, bool negative, uint64_t magnitude, int minDigits, bool hex)
{
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const unsigned base = hex ? 16 : 10;
    do {
        *--p = "0123456789ABCDEF"[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    if (negative)
        out += '-';
    if (end - p < minDigits)
        out.append(static_cast<size_t>(minDigits - (end - p)), '0');
    out.append(p, end);
}

// Characters (UTF-8 sequences) in out from byte `from`.
size_t CountChars(const std::string& s, size_t from)
{
    size_t n = 0;
    for (size_t i = from; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte length of the first `chars` UTF-8 characters of s.
size_t PrefixBytes(const std::string& s, size_t chars)
{
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == chars)
                return i;
            ++seen;
        }
    }
    return s.size();
}

[[noreturn]] void ThrowInvalid(std::string_view pattern)
{
    throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

[[noreturn]] void ThrowMissing(std::string_view pattern)
{
    throw EConvertError("No argument for format '" + std::string(pattern) + "'");
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Val's integer rules. bits is 32 or 64; see TryStrToInt64 for the ranges.
bool ParseInteger(std::string_view s, int bits, int64_t& value)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && IsSpaceOrTab(s[i]))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return false;
    const uint64_t signedMax = bits == 64 ? uint64_t(INT64_MAX) : uint64_t(INT32_MAX);
    const uint64_t patternMax = bits == 64 ? UINT64_MAX : uint64_t(UINT32_MAX);
    const uint64_t limit = negative ? signedMax + 1 : (hex ? patternMax : signedMax);
    const unsigned base = hex ? 16 : 10;
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    if (negative)
        value = static_cast<int64_t>(0 - magnitude);
    else if (bits == 32)
        value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    else
        value = static_cast<int64_t>(magnitude);
    return true;
}

int64_t ClampToInt64(long double t)
{
    if (std::isnan(t))
        return 0;
    constexpr long double kTwo63 = 9223372036854775808.0L;
    if (t >= kTwo63)
        return INT64_MAX;
    if (t < -kTwo63)
        return INT64_MIN;
    return static_cast<int64_t>(t);
}

bool SingleAscii(std::string_view s, bool allowSpace, char& c)
{
    if (s.size() != 1)
        return false;
    const unsigned char u = static_cast<unsigned char>(s[0]);
    if (u >= 0x7F || u < 0x20 || (u == 0x20 && !allowSpace) || (u >= '0' && u <= '9'))
        return false;
    c = s[0];
    return true;
}

} // namespace

TFormatSettings FormatSettingsFromSeparators(std::string_view decimalPoint, std::string_view groupSeparator)
{
    TFormatSettings fs;  // '.' and ','
    char c;
    if (SingleAscii(decimalPoint, false, c))
        fs.DecimalSeparator = c;
    if (SingleAscii(groupSeparator, true, c))
        fs.ThousandSeparator = c;
    else if (groupSeparator == "\xC2\xA0"             // no-break space
             || groupSeparator == "\xE2\x80\xAF"      // narrow no-break space
             || groupSeparator == "\xE2\x80\x89"      // thin space
             || groupSeparator == "\xE2\x80\x87")     // figure space
        fs.ThousandSeparator = ' ';
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = fs.DecimalSeparator == '.' ? ',' : '.';
    return fs;
}

TFormatSettings UserFormatSettings()
{
    const QLocale locale = QLocale::system();
    return FormatSettingsFromSeparators(locale.decimalPoint().toStdString(),
                                        locale.groupSeparator().toStdString());
}

int64_t Round(long double value)
{
    // Inside the int64 range the FPU's round-to-nearest mode is exactly
    // "halves to even" (the program never changes the rounding mode).
    if (value > -9.2e18L && value < 9.2e18L)
        return static_cast<int64_t>(std::llrintl(value));
    return ClampToInt64(value);
}

int64_t Trunc(long double value)
{
    return ClampToInt64(std::trunc(value));
}

std::string Format(std::string_view pattern, std::initializer_list<TVarRec> args, const TFormatSettings& fs)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    const TVarRec* const argv = args.begin();
    const size_t argc = args.size();
    size_t nextArg = 0;
    const size_t n = pattern.size();
    size_t i = 0;

    // A number in the pattern, or "*" taking an integer argument.
    auto readNumber = [&](int& v) -> bool {
        if (i < n && pattern[i] == '*') {
            ++i;
            if (nextArg >= argc)
                ThrowMissing(pattern);
            const TVarRec& a = argv[nextArg++];
            long long x;
            if (a.kind() == TVarRec::Kind::Int)
                x = a.asInt();
            else if (a.kind() == TVarRec::Kind::UInt)
                x = a.asUInt() > uint64_t(INT_MAX) ? INT_MAX : static_cast<long long>(a.asUInt());
            else
                ThrowInvalid(pattern);
            v = static_cast<int>(std::clamp<long long>(x, -INT_MAX, INT_MAX));
            return true;
        }
        if (i >= n || pattern[i] < '0' || pattern[i] > '9')
            return false;
        long long x = 0;
        while (i < n && pattern[i] >= '0' && pattern[i] <= '9') {
            x = x * 10 + (pattern[i++] - '0');
            if (x > INT_MAX)
                ThrowInvalid(pattern);
        }
        v = static_cast<int>(x);
        return true;
    };

    while (i < n) {
        const size_t pct = pattern.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, pct - i));
        i = pct + 1;
        if (i < n && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }

        int number = 0;
        bool have = readNumber(number);
        if (have && i < n && pattern[i] == ':') {
            if (number < 0)
                ThrowInvalid(pattern);
            nextArg = static_cast<size_t>(number);
            ++i;
            have = false;
        }
        bool left = false;
        if (!have) {
            if (i < n && pattern[i] == '-') {
                left = true;
                ++i;
            }
            have = readNumber(number);
        }
        int width = have ? number : 0;
        if (width < 0) {
            left = true;
            width = -width;
        }
        int precision = -1;
        if (i < n && pattern[i] == '.') {
            ++i;
            int p = 0;
            if (readNumber(p))
                precision = p < 0 ? -1 : p;
            else
                precision = 0;
        }
        if (i >= n)
            ThrowInvalid(pattern);
        char type = pattern[i++];
        if (type >= 'A' && type <= 'Z')
            type = static_cast<char>(type - 'A' + 'a');
        if (nextArg >= argc)
            ThrowMissing(pattern);
        const TVarRec& a = argv[nextArg++];
        const TVarRec::Kind kind = a.kind();

        const size_t start = out.size();
        switch (type) {
        case 'd':
            if (kind == TVarRec::Kind::Int) {
                const bool negative = a.asInt() < 0;
                const uint64_t u = static_cast<uint64_t>(a.asInt());
                AppendUnsigned(out, negative, negative ? 0 - u : u, precision, false);
            } else if (kind == TVarRec::Kind::UInt) {
                AppendUnsigned(out, false, a.asUInt(), precision, false);
            } else {
                ThrowInvalid(pattern);
            }
            break;
        case 'u':
        case 'x': {
            uint64_t u;
            if (kind == TVarRec::Kind::Int)
                u = a.isWide() ? static_cast<uint64_t>(a.asInt())
                               : static_cast<uint64_t>(static_cast<uint32_t>(a.asInt()));
            else if (kind == TVarRec::Kind::UInt)
                u = a.asUInt();
            else
                ThrowInvalid(pattern);
            AppendUnsigned(out, false, u, precision, type == 'x');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm':
            if (kind != TVarRec::Kind::Float)
                ThrowInvalid(pattern);
            AppendFloat(out, type, a.asFloat(), precision, fs);
            break;
        case 'p': {
            if (kind != TVarRec::Kind::Pointer)
                ThrowInvalid(pattern);
            const uint64_t u = reinterpret_cast<uintptr_t>(a.asPointer());
            AppendUnsigned(out, false, u, u <= UINT32_MAX ? 8 : 16, true);
            break;
        }
        case 's':
            if (kind == TVarRec::Kind::String) {
                const std::string& s = a.asString();
                out.append(s, 0, precision < 0 ? s.size() : PrefixBytes(s, static_cast<size_t>(precision)));
            } else if (kind == TVarRec::Kind::Char) {
                if (precision != 0)
                    out += a.asChar();
            } else {
                ThrowInvalid(pattern);
            }
            break;
        default:
            ThrowInvalid(pattern);
        }

        if (width > 0) {
            const size_t len = CountChars(out, start);
            if (len < static_cast<size_t>(width)) {
                const size_t pad = static_cast<size_t>(width) - len;
                if (left)
                    out.append(pad, ' ');
                else
                    out.insert(start, pad, ' ');
            }
        }
    }
    return out;
}

std::string FloatToStr(long double value, const TFormatSettings& fs)
{
    std::string out;
    AppendFloat(out, 'g', value, 15, fs);
    return out;
}

bool TryStrToInt64(std::string_view text, int64_t& value)
{
    int64_t v;
    if (!ParseInteger(text, 64, v))
        return false;
    value = v;
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value)
{
    int64_t v;
    if (!ParseInteger(text, 32, v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToIntDef(std::string_view text, int32_t def)
{
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& fs)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsSpaceOrTab(text[b]))
        ++b;
    while (e > b && IsSpaceOrTab(text[e - 1]))
        --e;

    // Check the strict grammar here and hand strtold a copy with '.' as the
    // separator: strtold alone would also take hex, "inf", "nan" and the C
    // locale's separator.
    std::string norm;
    norm.reserve(e - b);
    size_t i = b;
    auto isDigit = [&](size_t k) { return k < e && text[k] >= '0' && text[k] <= '9'; };
    if (i < e && (text[i] == '+' || text[i] == '-'))
        norm += text[i++];
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        norm += text[i];
    if (i < e && text[i] == fs.DecimalSeparator) {
        norm += '.';
        for (++i; isDigit(i); ++i, ++digits)
            norm += text[i];
    }
    if (digits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            norm += text[i++];
        int expDigits = 0;
        for (; isDigit(i); ++i, ++expDigits)
            norm += text[i];
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;

    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const long double v = cLocale ? strtold_l(norm.c_str(), nullptr, cLocale) : std::strtold(norm.c_str(), nullptr);
    if (std::isinf(v))
        return false;  // beyond the extended range
    value = v;
    return true;
}
