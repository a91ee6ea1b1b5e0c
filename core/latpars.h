// Coordinate text: the parser for latitudes and longitudes that users type
// and that FS2004 plans hold, the words that explain a refusal, and the
// formatters for the screen and for the simulators' plan files.
// All free functions without state. Degrees are long double ("extended").
#pragma once
#include <cstdint>
#include <string>

#include "platform/numbers.h"

// The parser's result; one byte. Codes 3 and 4 are never produced.
enum class TLatLonParseResult : uint8_t {
    Ok = 0,
    Empty = 1,              // empty text
    InvalidDecimal = 2,     // decimal value with a character other than digit, sign, point, comma; or malformed
    DecimalOutOfRange = 5,  // decimal value beyond 90 (latitude) or 180 (longitude)
    InvalidDegrees = 6,     // degree part missing or not a whole number
    InvalidMinutes = 7,     // minute part missing or malformed
    InvalidSeconds = 8,     // second part missing or malformed
    DegreesOutOfRange = 9,  // degrees (or the whole angle) beyond the limit
    MinutesOutOfRange = 10, // minutes of 60.5 or more
    SecondsOutOfRange = 11, // seconds of 60 or more
    NothingLeft = 12,       // nothing left once marks and blanks are gone
    TooManyTokens = 13,     // more than two separators
};

// Parses UTF-8 text typed by a user (the text is not changed). Accepts
// decimal degrees ("-122.5", "W122,5"), degrees and decimal minutes
// ("N47:30.25") and degrees, minutes, seconds ("47°30'15.5\"",
// "47d30m15.5s"), with a leading hemisphere letter or sign. Blanks are
// dropped, not taken as separators. Value is 0 on every code but Ok. Any
// byte sequence is safe.
TLatLonParseResult ParseCoordinate(const std::string& Text, long double& Value, bool IsLongitude);

// The same on a zero-terminated buffer in Windows-1252 (as FS2004 plans
// hold it; the UTF-8 degree sign is understood too). The buffer is
// modified in place: it is left holding the cleaned text, never longer.
TLatLonParseResult ParseCoordinateText(char* Text, long double& Value, bool IsLongitude);

// The message for a result code, naming the field ("Latitude").
void CoordParseMessage(TLatLonParseResult Code, const std::string& FieldName, std::string& Text);

// Screen forms with hemisphere letter. DecimalMinutes selects "N47° 30.49"
// (minutes cut, not rounded, to two decimals, always with "."), otherwise
// "N47° 30' 15.500\"" with the seconds' decimal separator from fs.
// A value that is no angle (NaN, infinite, 1e15 or more) gives an empty text.
void FormatLatitude(bool DecimalMinutes, std::string& Text, long double Latitude, const TFormatSettings& fs);
void FormatLongitude(bool DecimalMinutes, std::string& Text, long double Longitude, const TFormatSettings& fs);
// FormatLatitude + ", " + FormatLongitude.
void FormatLatLon(bool DecimalMinutes, std::string& Text, long double Latitude, long double Longitude,
                  const TFormatSettings& fs);

// A signed angle: "+47° 30.49'" or "+47° 30'  15.50\"" (three-digit degrees
// from 100 on).
void FormatSignedDegrees(bool DecimalMinutes, std::string& Text, long double Angle, const TFormatSettings& fs);

// FSX plan position: "N47° 27' 0.35999\"" (Kind 1 latitude, any other
// longitude); seconds kept within 0.01 .. 59.99, cut to five decimals;
// always ".".
void FormatCoordDmsFine(uint8_t Kind, std::string& Text, double Value);

// FSX plan altitude: "+000434.00" (sign, six digits, hundredths).
void FormatSignedFixed(std::string& Text, long double Value);

// FS2004 plan positions: "N47* 27.00'", "W122* 18.00'" (minutes kept within
// 0.01 .. 59.99, cut to two decimals; always ".").
void FormatLatitudeDecMin(std::string& Text, long double Latitude);
void FormatLongitudeDecMin(std::string& Text, long double Longitude);

