// The main window's map texts and map arithmetic, kept apart from the window
// so they can be worked out and tested without a screen: hover hints and
// status-bar texts for navaids, the measuring read-out, the overlapped-navaid
// chooser and its pick, rotation steps, the centre-at conversion, the
// graticule's steps and labels and the time-zone labels.
//
// Every text is UTF-8 (the degree sign is "°"); record text fields, stored in
// Windows-1252, are converted. "\r" separates the lines of a hint. Positions
// are globe units (5,400,000 per degree) unless a parameter says degrees.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/globetypes.h"
#include "platform/numbers.h"

class TGlobeObject;
class TNavaidObject;
class TNavLayer;
class TNavIndex;
class TMagVar;

// What a hover hint needs besides the object.
struct THintContext {
    // Coordinate format of the window: 0 degrees, minutes, seconds; 1 decimal minutes.
    int LatLonMode = 0;
    // Variation at the navaid's position; nullptr counts as 0 everywhere.
    const TMagVar* MagVar = nullptr;
    // Country name of a region text ("ED"); empty or unset: none known.
    std::function<std::string(const std::string& Region)> CountryName;
    // Decimal separator of the numbers and of the seconds in coordinates.
    TFormatSettings Settings = InvariantFormatSettings;
};

// The hover hint of an ILS, VOR, NDB, GPS intersection, fix or airport:
// lines separated by "\r", labels and values separated by "\t\t " in the
// ILS and VOR hints. Frequencies in MHz (kHz for NDBs), elevations in feet,
// ranges in nautical miles, angles in degrees. Airports list their runways
// as pairs ("9L/27R") and their frequencies one per line; intersections
// list the airways through them. Empty for any other object (the window
// hides its hint then).
std::string NavaidHintText(const TNavaidObject& Object, const THintContext& Context);

// Status-bar text of the selected object: kind, upper-cased title, name and
// frequency for radio navaids ("VOR/DME, FFM (FRANKFURT), 114.200"),
// "APT, ", "INT, " for airports and intersections, ident, long name and
// frequency for a control centre, the upper-cased title for anything else.
// Empty for nullptr (the window then empties the panel).
std::string SelectedObjectText(const TGlobeObject* Object, const TFormatSettings& Settings = InvariantFormatSettings);

// The measuring read-out between two positions: distance in nautical miles
// and degrees from GeodesicDistance (globe units along the ellipsoid), the
// initial true course (great circle) and both ends in decimal degrees.
std::string MeasureText(const TGeoPoint& Start, const TGeoPoint& End, long double GeodesicDistance,
                        const TFormatSettings& Settings = InvariantFormatSettings);

// One line of the overlapped-navaid chooser, at most ChooserLineLength
// characters: kind tag and ident (plus " @ " and name for airports, VORs
// and NDBs) as stored in the record; the title for any other object.
inline constexpr int ChooserLineLength = 64;
std::string ChooserLine(const TGlobeObject& Object);

// Navaid layers by kind code (kcNdb, kcVor, kcAirport, kcGps, kcFix);
// nullptr when there is none.
using TNavLayerLookup = std::function<TNavLayer*(int Kind)>;

// Navaids picked under the pointer at Latitude, Longitude (degrees): every
// NDB, VOR, airport, GPS intersection and fix of the index whose position
// lies less than PickWindowDegrees from the pointer in latitude and in
// longitude and at most PickRadiusMetres away along the great circle, in
// index order. ILS and other kinds are never picked; index entries whose
// layer is missing or has no object at that index are passed over. The
// longitude window is measured the short way round, across the date line too.
inline constexpr long double PickWindowDegrees = 0.2L;
inline constexpr long double PickRadiusMetres = 5000.0L;
std::vector<TNavaidObject*> PickNavaids(const TNavIndex& Index, const TNavLayerLookup& Layers, long double Latitude,
                                        long double Longitude);

// ---- Map commands ---------------------------------------------------------------

// The map's three rotations in whole degrees.
struct TMapRotation {
    int X = 0;  // tilt, -90..90
    int Y = 0;  // turn about the axis, -180..180
    int Z = 0;  // turn in the screen plane, -180..180
    friend bool operator==(const TMapRotation&, const TMapRotation&) = default;
};

enum class TRotateCommand {
    Left,     // Y up by the step, at most 180
    Right,    // Y down, at least -180
    Top,      // X up, at most 90
    Bottom,   // X down, at least -90
    ZLeft,    // Z down, at least -180
    ZRight,   // Z up, at most 180
    Reset,    // X 23, Y 0, Z 0
};

// The rotation after one command. A step that would pass its limit stops on
// it; a value already past it is brought back to it. Step is in whole
// degrees (5 for the menu commands, 1 for the finer keyboard steps).
TMapRotation RotationStep(const TMapRotation& Current, TRotateCommand Command, int Step = 5);

// Degrees to globe units the way the centre-at command converts them:
// whole degrees, minutes and seconds truncated (sign kept), the rest of a
// second rounded to the nearest globe unit (halves to even). 47.5 gives
// 256,500,000.
int32_t CenterAtToUnits(long double Degrees);

// Status panel 0: "Center: " with the position in the window's coordinate
// format (LatLonMode 0 or 1), the decimal degrees with five decimals and
// " - Mag: " with Variation (degrees, one decimal) and "°". Variation is
// TMagVar's (east negative), shown with the sign the hints and the navaid
// panels show it with, so all read-outs of one place agree.
std::string MapCenterText(int LatLonMode, long double Latitude, long double Longitude, long double Variation,
                          const TFormatSettings& Settings = InvariantFormatSettings);

// Status panel 2: "Dist: " and the nautical miles covered by ten inches of
// canvas at UnitsPerInch (globe units per inch), one decimal, " nm".
std::string MapScaleText(long double UnitsPerInch, const TFormatSettings& Settings = InvariantFormatSettings);

// The graticule's spacing at a scale: Multiplier x BaseStep globe units.
struct TGraticuleStep {
    int Multiplier = 1;     // 1, 5 or 10
    int32_t BaseStep = 0;   // 675,000 (0.125°) up to 5,400,000 (1°)
    int32_t Step() const { return Multiplier * BaseStep; }
    friend bool operator==(const TGraticuleStep&, const TGraticuleStep&) = default;
};
// From the scale in nautical miles per inch of canvas; the finest step is
// 0.125°, the widest 10°.
TGraticuleStep GraticuleStep(long double NmPerInch);

// A graticule line's label: hemisphere letter (E/W for a longitude, N/S for
// a latitude), whole degrees, "*", and the remaining minutes with one
// decimal when there are any ("E8* 7.5'", "S45*"). Value in globe units.
std::string GraticuleLabel(int32_t Value, bool Longitude, const TFormatSettings& Settings = InvariantFormatSettings);

// A time-zone label of the flat maps and where it goes (globe units).
struct TTimeZoneLabel {
    std::string Text;  // "0", "+1" .. "+11", "-1" .. "-11", "-12"
    int32_t Longitude = 0;
    int32_t Latitude = 0;
};
// Every label, each on 89° N and on 80° S: "0" on the prime meridian, "+n"
// at n x 15° east and "-n" at n x 15° west for n = 1..11, "-12" at 180°.
std::vector<TTimeZoneLabel> TimeZoneLabels();
