// Reading text plan files for the import modules.
#include "modules/modlib/importtext.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/savefile.h"

namespace {

// The C locale for strtod and strtol, made once: a "." always separates the
// decimals, whatever locale the program runs under.
locale_t CLocale()
{
    // A static local: it is made once, its first use is thread-safe by the language's rules, and
    // it is never freed.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Space, and tab through carriage return, are the characters isspace accepts in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

} // namespace

int read_import_file(const char* fileName, std::string& text)
{
    text.clear();
    std::string bytes;
    // A null name is passed on as an empty one. On failure text stays empty, because it was
    // cleared first and receives the bytes only on success.
    const int error = ReadWholeFile(fileName ? fileName : "", bytes, IMPORT_FILE_LIMIT);
    if (error)
        return error;
    text.swap(bytes);
    return 0;
}

// With maxLength 3, the text "a\r\nbcdefg\n" gives "a", then "bcd" and "efg" as Pieces, or just
// "bcd" as Cut. The final LF moves start to the end, so no empty line follows it, while "\n\n"
// gives two empty lines.
std::vector<std::string> text_lines(std::string_view text, size_t maxLength, TLongLine longLines)
{
    // A limit of 0 would make the piece loop never advance.
    if (maxLength == 0)
        maxLength = 1;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        // Only one CR directly before the line end is dropped; any other CR stays in the line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() <= maxLength || longLines == TLongLine::Cut) {
            lines.emplace_back(line.substr(0, maxLength));
        } else {
            for (size_t at = 0; at < line.size(); at += maxLength)
                lines.emplace_back(line.substr(at, maxLength));
        }
        start = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return lines;
}

bool scan_word(const char*& cursor, std::string& word, size_t maxLength)
{
    const char* p = SkipBlanks(cursor);
    const char* begin = p;
    while (*p && !IsBlank(*p))
        ++p;
    if (p == begin)
        return false;
    const size_t length = static_cast<size_t>(p - begin);
    // The stored word may be cut, but the cursor still moves past the whole word: "ABCDEFG rest"
    // with maxLength 5 stores "ABCDE" and leaves the cursor at the blank before "rest".
    word.assign(begin, length < maxLength ? length : maxLength);
    cursor = p;
    return true;
}

bool scan_int(const char*& cursor, int32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = ::strtol_l(cursor, &end, 10, CLocale());
    // When no digits follow, as with a lone "-", strtol_l leaves end at the start, so the cursor
    // is not moved.
    if (end == cursor)
        return false;
    // Where long has 64 bits, 3000000000 arrives unchanged and is clamped here to INT32_MAX.
    value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
    cursor = end;
    return true;
}

bool scan_double(const char*& cursor, double& value)
{
    char* end = nullptr;
    const double d = ::strtod_l(cursor, &end, CLocale());
    if (end == cursor)
        return false;
    value = d;
    cursor = end;
    return true;
}

double leading_double(const char* text)
{
    double value = 0;
    // A null text is read as an empty one and gives 0; "12.5nm" gives 12.5.
    const char* cursor = text ? text : "";
    return scan_double(cursor, value) ? value : 0.0;
}

bool is_plan_position(double latitude, double longitude)
{
    // NaN and the infinities fail isfinite. The limits themselves, such as 90 or -180, are
    // accepted.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}
