// Positions in the degree-and-minute texts of the line-per-waypoint exports.
//
// Every text here cuts (never rounds) to its last digit, so a waypoint is
// never shown a step further than it lies. A value held in binary can fall
// a hair short of the decimal step it stands for (51.3 is held as
// 51.29999999999999716); such a value counts as the step, so 51.3 reads
// 51.300000 and not 51.299999. Anything further than a millionth of the
// last digit below a step is cut as it is.
// The cut is CutToSteps (platform/stepcut.h), shared with the other exports.
#pragma once
#include <string>

// "N 51* 30.00", "W  0* 15.00": the hemisphere letter (N and E only for a
// value above 0, so 0 reads S or W), the whole degrees right-aligned in
// three characters, "* " and the minutes cut to hundredths in at least two
// characters.
std::string acs_coordinate_text(double Degrees, bool IsLongitude);

// "51.500000", "-0.250000": degrees with six decimals, cut; a value between
// -1 and 0 keeps its minus sign.
std::string vas_coordinate_text(double Degrees);

// "N 51*28.6", "W 00*27.7": the hemisphere letter (N and E for 0 as well),
// a blank, the whole degrees in at least two digits, "*", the whole minutes
// in two digits, "." and the tenth of a minute, cut.
std::string ins_latitude_text(double Degrees);
std::string ins_longitude_text(double Degrees);
