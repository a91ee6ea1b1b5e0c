// Number and runway texts of the database window, shared by its details
// and the database exports. Positions and angles are degrees; the decimals
// are always cut, never rounded, and the sign comes from the value itself
// (so -0.5 keeps its "-" although its whole degrees are 0).
#pragma once
#include <cstdint>
#include <string>

struct _tag_rwy_rec;

// A blank for 0 and above, "-" below, then "DD.dddddd": -7.5 gives
// "-07.500000", 45.1234567 gives " 45.123456".
std::string FormatLatitudeText(long double Degrees);
// The same with three-digit degrees: -122.375 gives "-122.375000".
std::string FormatLongitudeText(long double Degrees);
// The sign character, then the degrees unpadded: 7.5 gives " 7.500000".
std::string FormatSignedDegreesText(long double Degrees);
// Seven decimals, "-" only below 0: 7.5 gives "7.5000000", 0 "0.0000000".
std::string FormatDegrees7(long double Degrees);
// FormatSignedDegreesText padded on the left with blanks to 10 characters,
// or cut to its first 10.
std::string FormatLatitudeField(long double Degrees);
// The same in 11 characters.
std::string FormatLongitudeField(long double Degrees);
// "00123" for 123, "-0045" for -45.
std::string FormatElevationField(int32_t Feet);

// The runway's primary end: number and designator letter ("9L"; "9"
// without a designator).
std::string FormatRunwayIdent(const _tag_rwy_rec& Runway);
// The opposite end: number + 18 up to 18, else - 18; L and R swapped
// ("27R" for 9L).
std::string FormatReverseRunwayIdent(const _tag_rwy_rec& Runway);
// The primary end with a two-digit number ("09L").
std::string FormatRunwayIdent2(const _tag_rwy_rec& Runway);
// The opposite end as FormatReverseRunwayIdent (not zero-padded).
std::string FormatReverseRunwayIdent2(const _tag_rwy_rec& Runway);

// The ILS flag word's texts: "GS " (glide slope), "DME ", "LOC/BK" (back
// course), in that order; empty when none is set.
std::string IlsFlagsText(uint16_t Flags);
