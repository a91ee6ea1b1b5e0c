// TCustomIniFile's typed operations (integers, Booleans, floats, dates,
// binary blocks as text) and TIniFile, the private-profile layer: the whole
// file is read for every call and rewritten at once for every change, keeping
// every line it does not change byte for byte.
#include "platform/inifiles.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case only: bytes above 0x7F are
// compared as they are, whatever the encoding.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Dates: TDateTime counts days from 1899-12-30; for values before that day
// the whole part is the (negative) day and the fraction, taken as positive,
// the time of day, so -1.25 is 1899-12-29 06:00.

constexpr int64_t kMsPerDay = 86400000;
// Days from 1970-01-01 back to 1899-12-30.
constexpr int64_t kUnixEpochDay = 25569;

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

// Proleptic Gregorian calendar, counted in 400-year eras of 146097 days
// starting on 1 March so the leap day falls at the end of the year.
int64_t DaysFromCivil(int y, int m, int d)
{
    const int64_t yy = y - (m <= 2 ? 1 : 0);
    const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    const int64_t yoe = yy - era * 400;                              // 0..399
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;        // 0..146096
    return era * 146097 + doe - 719468 + kUnixEpochDay;
}

void CivilFromDays(int64_t day, int& y, int& m, int& d)
{
    const int64_t z = day - kUnixEpochDay + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Splits a TDateTime into its day and the time of day in milliseconds,
// rounded to the millisecond (so 14:15:16 stored as a binary fraction does
// not come back as 14:15:15.999).
void SplitDateTime(TDateTime value, int64_t& day, int64_t& ms)
{
    const double whole = std::trunc(value);
    day = static_cast<int64_t>(whole);
    ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
}

std::string DateText(int64_t day)
{
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string TimeText(int64_t ms)
{
    const int64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return buf;
}

// Reads exactly `minDigits` to `maxDigits` decimal digits from the front of s.
bool TakeNumber(std::string_view& s, size_t minDigits, size_t maxDigits, int& value)
{
    size_t n = 0;
    value = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') {
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    if (n < minDigits)
        return false;
    s.remove_prefix(n);
    return true;
}

bool TakeChar(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

// "yyyy-mm-dd" (month and day may have one digit), years 1 to 9999.
bool ParseDate(std::string_view& s, int64_t& day)
{
    int y = 0, m = 0, d = 0;
    if (!TakeNumber(s, 4, 4, y) || !TakeChar(s, '-') || !TakeNumber(s, 1, 2, m) || !TakeChar(s, '-') ||
        !TakeNumber(s, 1, 2, d))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return false;
    day = DaysFromCivil(y, m, d);
    return true;
}

// "hh:nn:ss" (each part may have one digit); gives the fraction of the day.
bool ParseTime(std::string_view& s, double& fraction)
{
    int h = 0, n = 0, sec = 0;
    if (!TakeNumber(s, 1, 2, h) || !TakeChar(s, ':') || !TakeNumber(s, 1, 2, n) || !TakeChar(s, ':') ||
        !TakeNumber(s, 1, 2, sec))
        return false;
    if (h > 23 || n > 59 || sec > 59)
        return false;
    fraction = static_cast<double>((h * 60 + n) * 60 + sec) / 86400.0;
    return true;
}

TDateTime ComposeDateTime(int64_t day, double fraction)
{
    const double d = static_cast<double>(day);
    return day < 0 ? d - fraction : d + fraction;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// ---------------------------------------------------------------------------
// The private-profile file in memory: its lines as raw bytes with their own
// line ends, so that writing back changes only the lines an operation touches.

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLineEnd = "\r\n";

struct TIniLine {
    std::string text;  // without the line end
    std::string end;   // "\r\n", "\n", "\r" or empty on a last line without one
};

enum class TLineKind { Other, Comment, Section, Key };

struct TLineInfo {
    TLineKind kind = TLineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes still on
};

TLineInfo Classify(std::string_view line)
{
    const std::string_view t = Trim(line);
    TLineInfo info;
    if (t.empty())
        return info;
    if (t.front() == ';') {
        info.kind = TLineKind::Comment;
        return info;
    }
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos) {
            info.kind = TLineKind::Section;
            info.name = Trim(t.substr(1, close - 1));
            return info;
        }
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return info;
    const std::string_view name = Trim(t.substr(0, eq));
    // A line "=value" names no key that anyone could ask for: leave it alone.
    if (name.empty())
        return info;
    info.kind = TLineKind::Key;
    info.name = name;
    info.value = Trim(t.substr(eq + 1));
    return info;
}

std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool IsBlankLine(const TIniLine& line) { return Trim(line.text).empty(); }

class TIniDocument {
public:
    // A file starting with the UTF-8 byte-order mark holds UTF-8 text (an
    // editor saved it so); every other file is Windows-1252.
    bool utf8 = false;
    std::vector<TIniLine> lines;

    void Parse(std::string_view bytes)
    {
        lines.clear();
        utf8 = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
        if (utf8)
            bytes.remove_prefix(kUtf8Bom.size());
        size_t start = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n')
                continue;
            // CR LF is one line end; a lone CR or LF is one too.
            const size_t endLen = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            lines.push_back({std::string(bytes.substr(start, i - start)), std::string(bytes.substr(i, endLen))});
            i += endLen - 1;
            start = i + 1;
        }
        if (start < bytes.size())
            lines.push_back({std::string(bytes.substr(start)), std::string()});
    }

    std::string Serialize() const
    {
        std::string out;
        if (utf8)
            out += kUtf8Bom;
        for (const auto& line : lines) {
            out += line.text;
            out += line.end;
        }
        return out;
    }

    std::string ToFile(const std::string& text) const { return utf8 ? text : Utf8ToCp1252(text); }
    std::string FromFile(std::string_view bytes) const { return utf8 ? std::string(bytes) : Cp1252ToUtf8(bytes); }

    // The first section of that name: the index of its header and the index
    // one past its last line (the next header or the end of the file).
    bool FindSection(std::string_view name, size_t& header, size_t& end) const
    {
        return FindSectionFrom(0, name, header, end);
    }

    bool FindSectionFrom(size_t from, std::string_view name, size_t& header, size_t& end) const
    {
        for (size_t i = from; i < lines.size(); ++i) {
            const TLineInfo info = Classify(lines[i].text);
            if (info.kind != TLineKind::Section || !SameName(info.name, name))
                continue;
            header = i;
            end = i + 1;
            while (end < lines.size() && Classify(lines[end].text).kind != TLineKind::Section)
                ++end;
            return true;
        }
        return false;
    }

    // Every line added after an existing one needs that line ended first.
    void EnsureLineEnd(size_t index)
    {
        if (index < lines.size() && lines[index].end.empty())
            lines[index].end = kNewLineEnd;
    }
};

enum class TLoadMode { Read, Modify };

// Reads the file into doc. A missing file (or folder) is an empty document.
// For reading any other failure is an empty document too; for a change it is
// an error, since writing over a file that could not be read would lose it.
void LoadDocument(const std::string& path, TIniDocument& doc, TLoadMode mode)
{
    // Far above any profile or scenery.cfg, which run to some hundreds of kilobytes.
    constexpr uint64_t kMaxIniFileBytes = 16u << 20;
    std::string bytes;
    const int rc = ReadWholeFile(path, bytes, kMaxIniFileBytes);
    if (rc == 0) {
        doc.Parse(bytes);
        return;
    }
    doc = TIniDocument();
    if (mode == TLoadMode::Modify && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND)
        throw EIniFileException("Unable to write to " + path, rc);
}

void SaveDocument(const std::string& path, const TIniDocument& doc)
{
    if (const int rc = WriteFileAtomic(path, doc.Serialize()))
        throw EIniFileException("Unable to write to " + path, rc);
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names and values that would not read back as written, or that would add
// lines of their own to the file (a value with a line break could plant a
// section or key), are refused rather than written.
void CheckWritable(const std::string& path, const std::string& section, const std::string& ident,
                   const std::string& value)
{
    const std::string_view key = Trim(ident);
    const bool bad = HasLineBreakOrNul(section) || section.find(']') != std::string::npos ||
                     HasLineBreakOrNul(ident) || key.empty() || ident.find('=') != std::string::npos ||
                     key.front() == ';' || key.front() == '[' || HasLineBreakOrNul(value);
    if (bad)
        throw EIniFileException("Unable to write to " + path, ERROR_INVALID_PARAMETER);
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomIniFile

TCustomIniFile::TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def)
{
    const std::string text = ReadString(section, ident, "");
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : def;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value)
{
    WriteString(section, ident, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def)
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double def)
{
    const std::string text = ReadString(section, ident, "");
    long double value = 0;
    if (!TryStrToFloat(text, value, UserFormatSettings()))
        return def;
    return static_cast<double>(value);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value)
{
    WriteString(section, ident, FloatToStr(value, UserFormatSettings()));
}

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& ident, TDateTime def)
{
    const std::string text = ReadString(section, ident, "");
    std::string_view s = Trim(text);
    int64_t day = 0;
    if (!ParseDate(s, day) || !s.empty())
        return def;
    return static_cast<TDateTime>(day);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& ident, TDateTime value)
{
    WriteString(section, ident, DateText(static_cast<int64_t>(std::trunc(value))));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def)
{
    const std::string text = ReadString(section, ident, "");
    std::string_view s = Trim(text);
    int64_t day = 0;
    double fraction = 0;
    if (!ParseDate(s, day) || !TakeChar(s, ' ') || !ParseTime(s, fraction) || !s.empty())
        return def;
    return ComposeDateTime(day, fraction);
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value)
{
    int64_t day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    WriteString(section, ident, DateText(day) + " " + TimeText(ms));
}

TDateTime TCustomIniFile::ReadTime(const std::string& section, const std::string& ident, TDateTime def)
{
    const std::string text = ReadString(section, ident, "");
    std::string_view s = Trim(text);
    double fraction = 0;
    if (!ParseTime(s, fraction) || !s.empty())
        return def;
    return fraction;
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& ident, TDateTime value)
{
    int64_t day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    WriteString(section, ident, TimeText(ms));
}

int TCustomIniFile::ReadBinaryStream(const std::string& section, const std::string& ident, TStream& value)
{
    const std::string text = ReadString(section, ident, "");
    // Only a value made wholly of hexadecimal pairs is decoded; anything else
    // (an odd digit count, a character that is no hex digit) writes nothing,
    // so a damaged value never yields a half-filled record.
    if (text.empty() || text.size() % 2 != 0)
        return 0;
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return 0;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const std::string& section, const std::string& ident, TStream& value)
{
    static const char digits[] = "0123456789ABCDEF";
    const int64_t count = value.Size() - value.Position();
    std::vector<uint8_t> bytes(static_cast<size_t>(count > 0 ? count : 0));
    value.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    WriteString(section, ident, text);
}

bool TCustomIniFile::SectionExists(const std::string& section)
{
    std::vector<std::string> keys;
    ReadSection(section, keys);
    return !keys.empty();
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident)
{
    std::vector<std::string> keys;
    ReadSection(section, keys);
    for (const auto& key : keys) {
        if (SameName(key, ident))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def)
{
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Read);
    size_t header = 0, end = 0;
    if (!doc.FindSection(doc.ToFile(section), header, end))
        return def;
    const std::string key = doc.ToFile(ident);
    for (size_t i = header + 1; i < end; ++i) {
        const TLineInfo info = Classify(doc.lines[i].text);
        if (info.kind == TLineKind::Key && SameName(info.name, key))
            return doc.FromFile(Unquote(info.value));
    }
    return def;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    CheckWritable(FileName(), section, ident, value);
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Modify);
    const std::string sectionName = doc.ToFile(section);
    const std::string key = doc.ToFile(ident);
    const std::string keyLine = key + "=" + doc.ToFile(value);

    size_t header = 0, end = 0;
    if (doc.FindSection(sectionName, header, end)) {
        size_t lastKey = header;
        bool replaced = false;
        for (size_t i = header + 1; i < end && !replaced; ++i) {
            const TLineInfo info = Classify(doc.lines[i].text);
            if (info.kind != TLineKind::Key)
                continue;
            if (SameName(info.name, key)) {
                doc.lines[i].text = keyLine;
                replaced = true;
            }
            lastKey = i;
        }
        if (!replaced) {
            // After the section's last key, so that blank lines and comments
            // that lead into the next section stay where they are.
            doc.EnsureLineEnd(lastKey);
            doc.lines.insert(doc.lines.begin() + static_cast<ptrdiff_t>(lastKey + 1),
                             TIniLine{keyLine, std::string(kNewLineEnd)});
        }
    } else {
        if (!doc.lines.empty()) {
            doc.EnsureLineEnd(doc.lines.size() - 1);
            if (!IsBlankLine(doc.lines.back()))
                doc.lines.push_back({std::string(), std::string(kNewLineEnd)});
        }
        doc.lines.push_back({"[" + sectionName + "]", std::string(kNewLineEnd)});
        doc.lines.push_back({keyLine, std::string(kNewLineEnd)});
    }
    SaveDocument(FileName(), doc);
}

void TIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys)
{
    keys.clear();
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Read);
    size_t header = 0, end = 0;
    if (!doc.FindSection(doc.ToFile(section), header, end))
        return;
    for (size_t i = header + 1; i < end; ++i) {
        const TLineInfo info = Classify(doc.lines[i].text);
        if (info.kind == TLineKind::Key)
            keys.push_back(doc.FromFile(info.name));
    }
}

void TIniFile::ReadSections(std::vector<std::string>& sections)
{
    sections.clear();
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Read);
    std::vector<std::string_view> seen;
    for (const auto& line : doc.lines) {
        const TLineInfo info = Classify(line.text);
        if (info.kind != TLineKind::Section)
            continue;
        // A section that appears twice is one section (read from its first
        // occurrence), so it is listed once.
        bool duplicate = false;
        for (const auto& s : seen)
            duplicate = duplicate || SameName(s, info.name);
        if (duplicate)
            continue;
        seen.push_back(info.name);
        sections.push_back(doc.FromFile(info.name));
    }
}

void TIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& lines)
{
    lines.clear();
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Read);
    size_t header = 0, end = 0;
    if (!doc.FindSection(doc.ToFile(section), header, end))
        return;
    for (size_t i = header + 1; i < end; ++i) {
        const TLineInfo info = Classify(doc.lines[i].text);
        if (info.kind == TLineKind::Key)
            lines.push_back(doc.FromFile(info.name) + "=" + doc.FromFile(Unquote(info.value)));
    }
}

void TIniFile::EraseSection(const std::string& section)
{
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Modify);
    const std::string name = doc.ToFile(section);
    // Every section of that name goes, so that a second copy further down
    // does not take the erased one's place for later reads.
    bool erased = false;
    size_t from = 0, header = 0, end = 0;
    while (doc.FindSectionFrom(from, name, header, end)) {
        doc.lines.erase(doc.lines.begin() + static_cast<ptrdiff_t>(header),
                        doc.lines.begin() + static_cast<ptrdiff_t>(end));
        from = header;
        erased = true;
    }
    if (erased)
        SaveDocument(FileName(), doc);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Modify);
    size_t header = 0, end = 0;
    if (!doc.FindSection(doc.ToFile(section), header, end))
        return;
    // Every line of the key in the section goes: a duplicate further down
    // would otherwise come back as the key's value.
    const std::string key = doc.ToFile(ident);
    bool deleted = false;
    for (size_t i = end; i > header + 1;) {
        --i;
        const TLineInfo info = Classify(doc.lines[i].text);
        if (info.kind == TLineKind::Key && SameName(info.name, key)) {
            doc.lines.erase(doc.lines.begin() + static_cast<ptrdiff_t>(i));
            deleted = true;
        }
    }
    if (deleted)
        SaveDocument(FileName(), doc);
}

bool TIniFile::SectionExists(const std::string& section)
{
    TIniDocument doc;
    LoadDocument(FileName(), doc, TLoadMode::Read);
    size_t header = 0, end = 0;
    return doc.FindSection(doc.ToFile(section), header, end);
}

// ---------------------------------------------------------------------------
// Free functions

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& fileName)
{
    return TIniFile(fileName).ReadString(section, key, def);
}

int32_t GetPrivateProfileInt(const std::string& section, const std::string& key, int32_t def,
                             const std::string& fileName)
{
    // The service's own number rule, looser than ReadInteger: a missing or
    // empty value gives the default; otherwise an optional sign and the
    // leading decimal digits (hexadecimal after "0x"), so "12 NM" is 12 and a
    // value without digits is 0. Overlong numbers wrap to 32 bits.
    const std::string text = TIniFile(fileName).ReadString(section, key, "");
    std::string_view s = Trim(text);
    if (s.empty())
        return def;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    uint32_t value = 0;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        while (!s.empty() && HexDigit(s.front()) >= 0) {
            value = value * 16u + static_cast<uint32_t>(HexDigit(s.front()));
            s.remove_prefix(1);
        }
    } else {
        while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
            value = value * 10u + static_cast<uint32_t>(s.front() - '0');
            s.remove_prefix(1);
        }
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName)
{
    try {
        TIniFile(fileName).WriteString(section, key, value);
        return true;
    } catch (const EIniFileException& e) {
        SetLastError(e.Code());
        return false;
    }
}
