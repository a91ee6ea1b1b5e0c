// What the text exports take from a leg of the plan: its ident and name as
// text, the labels of a waypoint row (with the stand-ins for a missing ident
// or name), and upper case in the 8-bit code page the files are written in.
// The kind groups the formats tell apart are IsNdbKind, IsVorKind,
// IsIntersectionKind (core/kvxconst.h) and IsAirwayKind (plan/planrecs.h).
#pragma once
#include <string>
#include <string_view>

#include "plan/planrecs.h"

// The ident and the name: up to the first zero byte or the field's end (a
// full field carries no terminator).
std::string leg_ident_text(const TLegRecord& leg);
std::string leg_name_text(const TLegRecord& leg);

// The text without trailing bytes that rtrim (strutil.h) drops: blanks and
// control characters.
std::string rtrim_text(std::string text);

// The ident and name a waypoint row shows: the name trimmed, "NoName" when
// nothing is left; the ident trimmed, or the first five characters of that
// name when nothing is left ("NoNam" for a leg with neither).
struct waypoint_labels {
    std::string Ident;
    std::string Name;
};
waypoint_labels leg_waypoint_labels(const TLegRecord& leg);

// Every letter of the Windows-1252 text in upper case (the accented ones
// included; the German sharp s and the micro sign have no capital of their
// own in the code page and stay).
std::string upper_case_text(std::string text);

// A text as one field of a format without quoting: every separator
// character of the format, the double quote and the line breaks (CR, LF)
// become blanks, so the field neither splits nor shifts the fields after it.
std::string separated_field_text(std::string text, std::string_view separators);

// A text as one quoted field of a CSV-like format: in double quotes, each
// of its own double quotes doubled.
std::string quoted_field_text(std::string_view text);

// The same, but quoted only when it holds the separator, a double quote or
// a line break; otherwise the text as it is.
std::string csv_field_text(std::string_view text, char separator);
