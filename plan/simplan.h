// What the simulators' plan files (FSX XML and FS2004 text, both ".pln")
// carry besides the waypoints, the choices made before such a save, and the
// result codes and messages their readers and writers share.
//
// Readers fill a fresh TSimPlanData and hand it over only on success, so a
// file that fails leaves the caller's data as it was. Writers go through a
// temporary file renamed over the target at the end.
#pragma once
#include <string>
#include <vector>

#include "plan/planfile.h"  // TSimPlanFormat
#include "plan/planrecs.h"

// The answers of the start-position dialog; the defaults are what a save
// uses when the user does not confirm it.
struct TDepartureChoice {
    std::string StartPosition;  // "" for none (the active runway)
    int FlightType = 0;         // 0 IFR, 1 VFR
    int RouteType = 0;          // 0 direct, 1 low altitude, 2 high altitude
};

// Header values, UTF-8. Writers take them as given (MakeSimPlanHeader builds
// them from the legs); readers fill what the file holds and leave the rest
// empty. The FSX file always states "IFR" and carries RouteType; the FS2004
// file carries FlightRules and always route type 0.
struct TSimPlanHeader {
    std::string Title;              // "EDDF to KJFK"
    std::string Description;        // "EDDF, KJFK"
    std::string FlightRules;        // "IFR" or "VFR"
    int RouteType = 0;              // as TDepartureChoice
    double CruisingAlt = 0;         // feet: the highest leg altitude
    std::string DepartureId;
    std::string DestinationId;
    std::string DeparturePosition;  // "" for none
    std::string DepartureName;
    std::string DestinationName;
};

struct TSimPlanData {
    TSimPlanHeader Header;
    std::vector<TLegRecord> Legs;
};

// Result codes besides 0 and the Windows codes of files that cannot be
// read or written.
enum : int {
    spNotFsxPlan = -2,       // no FS2004 section and no FSX document
    spNoLegs = -6,           // nothing to save; no file written
    spEndsNotAirports = -7,  // first or last leg not an airport; no file written
    spNoWaypointFound = -8,  // the file gave no leg; the plan was left as it was
};

// A plan is a few kilobytes; a file far beyond that is no plan, and reading
// it whole would only exhaust memory.
inline constexpr uint64_t MaxSimPlanFileBytes = 16u << 20;

struct TSimPlanResult {
    int Code = 0;
    // The XML parser's or the file system's words; for ERROR_FILE_TOO_LARGE
    // the whole message (FileTooLargeText).
    std::string Detail;
    TSimPlanFormat Format = TSimPlanFormat::Unknown;  // what a read took the file for
    // Reading: the waypoints of the file, in file order, that gave no leg
    // (UTF-8 idents): without a position that reads, or (FS2004) of a type
    // the format does not know. A waypoint missing from the database is no
    // such case: it stays where the file puts it. The climb and descent
    // points a planner computed and wrote are left out of the plan and not
    // listed.
    std::vector<std::string> LeftOut;

    bool Ok() const { return Code == 0; }
};

// Both simulators start and end a plan at an airport.
bool SimPlanEndsAreAirports(const std::vector<TLegRecord>& Legs);

// The header of a save: title "<first> to <last>", description
// "<first>, <last>", rules and route type from the choice, the highest nAlt
// of all legs, the first and last leg's idents and names, the start position.
TSimPlanHeader MakeSimPlanHeader(const std::vector<TLegRecord>& Legs, const TDepartureChoice& Choice);

// The checks every writer makes first: spNoLegs, spEndsNotAirports or 0.
int CheckSimPlanLegs(const std::vector<TLegRecord>& Legs);

// Message texts.
inline constexpr char SimPlanEndsMessage[] = "First and last leg of this flight plan must be airports";
inline constexpr char NotFsxPlanPattern[] =
    "%s is not a valid FSX pln file format\rMaybe this is a pre-FSX flight plan";
inline constexpr char NoWaypointFoundPattern[] =
    "No waypoint of %s could be placed; the flight plan is unchanged.";
inline constexpr char WaypointsLeftOutPattern[] =
    "%d waypoints of %s could not be placed and were left out: %s";

// The boxes for a failed read: the FSX text for spNotFsxPlan, the size for
// a file too large, otherwise "Can't open file: <name>" with the system's error.
void ShowSimPlanReadError(const std::string& FileName, const TSimPlanResult& Result);
// After a read that worked: an error box when the file gave no leg (the
// plan is not touched), a warning naming the waypoints left out when some
// were, nothing when every waypoint became a leg.
void ShowSimPlanLeftOut(const std::string& FileName, const TSimPlanResult& Result, bool NoLegs);
// The boxes for a save that did not happen: the airports rule, or
// "Can't save file: <name>" with the system's error. spNoLegs shows nothing.
void ShowSimPlanSaveError(const std::string& FileName, const TSimPlanResult& Result);
