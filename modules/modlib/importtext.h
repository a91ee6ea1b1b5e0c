// What the import modules share for reading the text plan files of other
// programs: the file read whole within a size limit, its lines as a C text
// stream hands them out, and the scanning of words and numbers that
// sscanf/strtod would do, without the user's locale (numbers always take
// ".") and without writing past a field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plan files are small; a larger file is not a plan.
inline constexpr uint64_t IMPORT_FILE_LIMIT = 16u * 1024u * 1024u;

// Reads the whole regular file of at most IMPORT_FILE_LIMIT bytes into text.
// Returns 0 or the Windows-style error code (2 missing, 5 a folder or a pipe,
// 223 too large, ...); text is left empty on failure.
int read_import_file(const char* fileName, std::string& text);

// How a line longer than the reader's limit comes out.
enum class TLongLine {
    Pieces,  // in pieces of the limit, as fgets with a fixed buffer hands it out
    Cut,     // cut at the limit, the rest of the line dropped
};

// The lines of the text without their ends (LF, CR LF, or the end of the
// text), each at most maxLength characters (maxLength >= 1). A text that ends
// with a line end has no empty line after it.
std::vector<std::string> text_lines(std::string_view text, size_t maxLength, TLongLine longLines);

// Scanning from a cursor into a zero-terminated text, as the scanf
// conversions do: each skips leading blanks and control characters
// (isspace of the C locale), reads its item and advances the cursor past it.
// Each answers false, leaving the cursor where it was, when there is no item.
//
// A word: the next run of non-blank characters. Only its first maxLength
// characters are kept; the cursor moves past the whole word.
bool scan_word(const char*& cursor, std::string& word, size_t maxLength);
// A decimal integer with an optional sign (the digits that follow are
// taken; a value beyond the 32-bit range is clamped).
bool scan_int(const char*& cursor, int32_t& value);
// A floating-point number as strtod reads it in the C locale.
bool scan_double(const char*& cursor, double& value);

// The leading number of the text as atof reads it in the C locale: 0 when
// the text starts with none.
double leading_double(const char* text);

// A latitude and longitude a plan leg can take: finite, within +-90 and
// +-180 degrees.
bool is_plan_position(double latitude, double longitude);
