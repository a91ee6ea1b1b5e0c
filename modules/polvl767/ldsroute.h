// The reader of the Level-D 767 route files: which airports the header line
// names and which waypoint lines follow it. It only reads text; finding the
// airports and navaids is the module's business.
//
// Lines are matched with regular expressions (PCRE2's POSIX interface,
// case-insensitive) after they are put in upper case. A line longer than
// 1,023 characters comes in pieces of that length, each matched on its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct TLdsWaypoint {
    std::string Ident;   // at most 15 characters
    std::string Airway;  // at most 31 characters; empty off airways
    double Latitude = 0;   // degrees, north positive
    double Longitude = 0;  // degrees, east positive
};

struct TLdsRoute {
    bool HasHeader = false;
    std::string Departure;  // ICAO idents of the header, at most 15 characters
    std::string Arrival;
    std::vector<TLdsWaypoint> Waypoints;  // the waypoint lines after the header, in file order
};

// Reads the whole text. Before the header only a header line counts (its
// first character H, L, a blank or a bar, then four comma-separated fields,
// the first two not empty); after it, every line that matches a waypoint
// line of eleven, ten or nine fields after the W gives a waypoint (fields 1,
// 2, 4 and 5: ident, airway, latitude, longitude; the surplus fields of a
// longer line join the first). A waypoint whose position is no place on the
// globe is passed over. False only when the expressions cannot be compiled.
bool read_lds_route(std::string_view Text, TLdsRoute& Route);
