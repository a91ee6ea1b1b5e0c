// The reader of the older SquawkBox FMS plan files: the departure the header
// line names and the waypoint lines. It only reads text; finding the
// airports and navaids is the module's business.
//
// Colons separate the fields; the reader takes them as blanks and scans the
// words, so a line of blanks instead of colons reads the same.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct TSbpWaypoint {
    char Kind = 0;          // the line's first character, in upper case
    std::string Ident;      // in upper case, at most 7 characters
    double Latitude = 0;    // degrees, north positive
    double Longitude = 0;   // degrees, east positive
};

struct TSbpPlan {
    std::string Departure;  // as written, at most 7 characters
    std::vector<TSbpWaypoint> Waypoints;
};

// Reads the whole text. The first line must scan as departure, destination
// and a whole number (lines are read up to 1,023 characters, the rest of a
// longer line dropped); false when it does not. Then every line, the first
// included, that scans as a kind letter, an ident, a latitude and a
// longitude on the globe gives a waypoint; other lines are passed over.
bool read_sbp_plan(std::string_view Text, TSbpPlan& Plan);
