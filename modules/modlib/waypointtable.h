// The waypoint table of the delimited-text exports: a header row and a row
// per leg of twelve columns (type, latitude, longitude, ident, name,
// frequency, altitude, distance, time, speed, heading, fuel). Three styles
// share it: quoted comma-separated text, semicolon-separated text for
// spreadsheets in the user's separators, and the quoted table of the ES-GPS
// for X-Plane.
#pragma once
#include <cstdint>
#include <string>

#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

enum class waypoint_table_style {
    comma,        // "Ndb", "Vor", ... in quotes, separated by ", "; header ends LF, rows CR LF
    spreadsheet,  // no quotes, ";" between; every line ends LF; separators converted
    xplane_gps,   // "NDB", "VOR", ... in quotes, separated by ","; header ends LF, rows CR LF
};

// The type word of a leg's kind in the style.
const char* waypoint_type_word(waypoint_table_style style, int kind);

// The table's text: the header, then for each leg of the plan its row (each
// row written in two pieces, the first five columns and the other seven).
// Numbers are written with "." decimals; in the spreadsheet style every "."
// of the text (names included) then becomes decimal_sep and every ";"
// list_sep. The other styles ignore the two separators. An ident or name
// stays one column: in the quoted styles its double quotes are doubled; in
// the spreadsheet style it is quoted so (its quotes doubled) when it holds
// the list separator, a double quote or a line break.
std::string waypoint_table_header(waypoint_table_style style, char decimal_sep, char list_sep);
std::string waypoint_table_row(waypoint_table_style style, const TLegRecord& leg, char decimal_sep, char list_sep);

// Writes the plan's table to the file (safely: an earlier file stays until
// the table is complete). Returns 0 or the error code of the failed file
// operation.
int32_t write_waypoint_table(HWND window, const char* file_name, waypoint_table_style style, char decimal_sep,
                             char list_sep);
