// The details the database window shows for the navaid of a row: the one-
// line summary of its status bar, the lines of its details box, whether the
// navaid can go into the flight plan, and for an airport the lines of its
// runway tree (runway ends, size, surface and the ILS serving them) and the
// names of the procedures in its procedure file. No widgets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _tag_rwy_rec;
class TGlobeLayer;
class TGlobeObject;
class TMagVar;
class TXMLDPSTARType;

struct TNavaidDetails {
    // An airport, VOR, ILS, NDB, intersection or user fix; nothing else is
    // described (the other fields stay empty).
    bool Known = false;
    // Every described kind but the ILS can be sent to the plan.
    bool CanSendToPlan = false;
    std::string Summary;             // "EDDF (FRANKFURT MAIN) @ 50.0333, 8.5706" (UTF-8)
    std::vector<std::string> Lines;  // the details box, one property a line
};

// DecimalMinutes selects the coordinate format of the "Location: " line;
// MagVar gives the variation of every kind but the airport (which carries
// its own); nullptr reads 0.
TNavaidDetails DescribeNavaid(const TGlobeObject* Object, bool DecimalMinutes, const TMagVar* MagVar);

// The ILS of the runway's ends, from the ILS layer: the count found (0-2),
// First the end below 180 degrees, Second the other (-1 when none).
int MatchRunwayIls(const TGlobeLayer* IlsLayer, int32_t& First, int32_t& Second, const _tag_rwy_rec& Runway);

// A runway's line of the runway tree: "9L/27R (7000x150) ASPHALT", then the
// frequencies and flag texts of the ILS found on IlsLayer (none without one).
std::string RunwayDetailText(const _tag_rwy_rec& Runway, const TGlobeLayer* IlsLayer);

// The names ("description") of the procedures of a procedure document:
// its DP, STAR and APPROACH elements, in document order.
struct TProcedureNames {
    std::vector<std::string> Dp;
    std::vector<std::string> Star;
    std::vector<std::string> Approach;
};
TProcedureNames ReadProcedureNames(const TXMLDPSTARType& Document);
