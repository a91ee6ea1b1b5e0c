// The sample scenery: BGL files for a region, built from real airport
// positions and elevations (data/sample/airports.csv) with everything else
// (runways, frequencies, parking, taxiways, navaids, waypoints, airways,
// control centres) generated around them. The generation is deterministic:
// the same airports, model and date give the same bytes. Sample data, not
// for navigation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplescenery/wmm.h"

struct TSampleAirport {
    std::string Icao;
    std::string Type;  // "large_airport", "medium_airport", ...
    std::string Name;
    double Lat = 0;    // degrees, north positive
    double Lon = 0;    // degrees, east positive
    int ElevationFt = 0;
    std::string Country;  // ISO code
    std::string Region;   // ISO region, "US-WA"
    std::string Municipality;
};

// The airports of a CSV text with the header
// "ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,iso_region,municipality"
// (fields may be quoted, as RFC 4180 has it). False with the reason in
// Error for a text that is not such a file; rows whose ident is not 3 or 4
// capitals and digits, or whose position is not a number, are refused too.
bool ReadSampleAirports(const std::string& CsvText, std::vector<TSampleAirport>& Airports, std::string& Error);

struct TSampleFile {
    std::string Path;  // relative, "/"-separated
    std::vector<uint8_t> Bytes;
};

struct TSampleScenery {
    std::vector<TSampleFile> Files;
    // What was generated, for the tool's report and the tests.
    int Airports = 0, Runways = 0, Vors = 0, Ndbs = 0, Ils = 0, Waypoints = 0, Airways = 0, Centers = 0;
};

// Navigation data under "scenery/", the magnetic-variation grid (from the
// model on the given date) under "magvar/" in the simulators' layout:
// an old-format file with a grid header before the grid (MagVarFile).
TSampleScenery BuildSampleScenery(const std::vector<TSampleAirport>& Airports, const TWmmModel& Model,
                                  double DecimalYear);

// Writes every file under Folder (created when missing); 0 or the error code
// of the first failure.
int WriteSampleScenery(const TSampleScenery& Scenery, const std::string& Folder);
