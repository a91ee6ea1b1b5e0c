// The map engine's shared toolbox: globe units, the geo point and the point
// in space, the length and angle units, vector/matrix/quaternion arithmetic
// for the globe projection, the stream helpers of the map layer files, and
// the two process-wide screen-point buffers the projections and the canvas share.
//
// Every position is an integer count of globe units: 1/5,400,000 degree, so
// one arc-minute (one nautical mile) is 90,000 and half a turn 972,000,000.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TStream;

// ---------------------------------------------------------------------------
// Globe units

inline constexpr int32_t GlobeUnitsPerDegree = 5'400'000;
inline constexpr int32_t GlobeUnitsPerMinute = 90'000;   // also one nautical mile
inline constexpr int32_t GlobeUnitsPerSecond = 1'500;
inline constexpr int32_t GlobeUnitsQuarterTurn = 486'000'000;
inline constexpr int32_t GlobeUnitsHalfTurn = 972'000'000;
// 64-bit: a longitude plus a full turn can leave the 32-bit range.
inline constexpr int64_t GlobeUnitsFullTurn = 1'944'000'000;
// Radius of the sphere on which points in space lie. Not 972,000,000 / pi
// (309,397,209.37...): the two differ by about 21 globe units, and each is
// used where it belongs (this one for points in space and the globe's pixel
// radius, the other for angle conversions).
inline constexpr int32_t GlobeRadius = 309'397'230;

inline constexpr long double GlobePi = 3.14159265358979323846264338327950288L;
// Radians to globe units (972,000,000 / pi = 309,397,209.3706445...) and back.
inline constexpr long double GlobeUnitsPerRadian = 972'000'000.0L / GlobePi;
inline constexpr long double RadiansPerGlobeUnit = GlobePi / 972'000'000.0L;

// ---------------------------------------------------------------------------
// Points

// A position: east and north positive; Longitude in [-972,000,000, 972,000,000)
// (180 degrees east is kept as 180 degrees west); Height above the sphere,
// 0 for almost every object.
struct TGeoPoint {
    int32_t Longitude = 0;
    int32_t Latitude = 0;
    int32_t Height = 0;

    friend bool operator==(const TGeoPoint&, const TGeoPoint&) = default;
};
static_assert(sizeof(TGeoPoint) == 12);

// A point in space, in globe units on a sphere of radius GlobeRadius + Height:
// Y towards the north pole, Z towards (0, 0), X towards (0, 90 degrees east).
// The same layout as TGeoPoint.
struct TPoint3D {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;

    friend bool operator==(const TPoint3D&, const TPoint3D&) = default;
};
static_assert(sizeof(TPoint3D) == sizeof(TGeoPoint));

// One full turn is added or removed at most: a value of 972,000,000 or more
// loses 1,944,000,000, one below -972,000,000 gains it. Any 32-bit value
// comes back in range; wider sums more than a turn out stay out of range.
int64_t WrapLongitude(int64_t longitude);
// Into [-half turn, half turn) by whole turns, however far out: sums and
// differences of several longitudes can lie more than one turn away, which
// WrapLongitude does not mend.
int32_t WrapFully(int64_t longitude);
// The value held at the limits of a signed 32-bit integer.
int32_t ClampToInt32(int64_t value);

// Longitude wrapped, Height 0 (or the given one).
TGeoPoint MakeGeoPoint(int32_t longitude, int32_t latitude);
TGeoPoint MakeGeoPoint3D(int32_t longitude, int32_t latitude, int32_t height);

// X = round(sin lon cos lat r), Y = round(sin lat r), Z = round(cos lon cos lat r)
// with r = Height + GlobeRadius. A height so large that a coordinate leaves
// the 32-bit range (above about 1,838,000,000 globe units) raises EGlobeException.
TPoint3D GeoPointTo3D(const TGeoPoint& point);
// The same, computed in long double throughout (GeoPointTo3D's reference).
TPoint3D GeoPointTo3DExtended(const TGeoPoint& point);

// The date-line detector of the bounds computation. The longitude's quadrant
// q (longitude / 90 degrees, truncated: -2 or -1 west of 90 W, 0 between 90 W
// and 90 E, 1 from 90 E) is compared with the one of the previous call: true
// when the sign flipped between positive and negative. The previous quadrant
// is one process-wide value (initially 0); prime it by passing the point
// before the first one tested. User-interface thread only.
bool CrossesDateLine(int32_t longitude);

// ---------------------------------------------------------------------------
// Units

enum class TGlobeUnits : uint8_t {
    Degree,
    Minute,
    NauticalMile,
    Kilometer,
    Mile,
    Second,
    Third,
    Hundreth,
    Thousanth,
    Meter,
    CentiMeter,
    Yard,
    Foot,
    Inch,
    GlobeUnit,
    Pixel,
};
inline constexpr int GlobeUnitsCount = 16;

// Globe units per unit. Pixel's entry is 0: a length in pixels depends on the
// scale, so every user of the table handles Pixel itself.
long double GlobeUnitsFactor(TGlobeUnits unit);

// round(value x factor), halves to even. A result outside the 32-bit range
// raises EGlobeException instead of wrapping.
int32_t UnitsToGlobeUnits(TGlobeUnits unit, long double value);
// value / factor. Pixel has no fixed factor and raises EGlobeException.
long double GlobeUnitsToUnits(int32_t value, TGlobeUnits unit);
// The first unit whose abbreviation matches, ignoring case ("t" is Third,
// which shares "T" with Thousanth); none raises EGlobeException
// "StrToUnits: Unknown Unit <text>".
TGlobeUnits StrToUnits(std::string_view text);
// "D", "MN", "NM", ...
std::string UnitsToStr(TGlobeUnits unit);

// ---------------------------------------------------------------------------
// Integer helpers

// a x b / c with a 64-bit product, rounded half away from zero (as the
// system's MulDiv). Division by zero or a quotient outside the 32-bit range
// raises EGlobeException instead of answering -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// Round (halves to even) to a 32-bit integer; NaN or a value outside the
// range raises EGlobeException.
int32_t RoundToInt32(long double value);

// ---------------------------------------------------------------------------
// Vectors, matrices, quaternions (axes as TPoint3D)

struct TVector3 {
    long double X = 0;
    long double Y = 0;
    long double Z = 0;
};

// Row by row: M[row][column].
struct TMatrix3 {
    double M[3][3] = {};
};
static_assert(sizeof(TMatrix3) == 72);

struct TQuaternion {
    long double X = 0;
    long double Y = 0;
    long double Z = 0;
    long double W = 0;
};

// Divides by the length; a vector of squared length below 1e-10 is left as it is.
void NormalizeVector(TVector3& vector);
// (x, y, z) normalised.
TVector3 MakeVector(long double x, long double y, long double z);
// The point in space of the point, normalised.
TVector3 GeoToUnitVector(const TGeoPoint& point);
// Longitude = round(atan2(X, Z)) and Latitude = round(arcsin(Y)) in globe
// units, Y clamped to -1..1 first. The longitude is not wrapped: (0, 0, -1)
// gives +972,000,000.
TGeoPoint UnitVectorToGeo(const TVector3& vector, int32_t height);
long double DotProduct(const TVector3& a, const TVector3& b);
// The normalised cross product (a zero-length one stays zero).
TVector3 CrossProduct(const TVector3& a, const TVector3& b);
// matrix x vector, normalised.
TVector3 RotateVector(const TMatrix3& matrix, const TVector3& vector);
// (axis x sin(angle/2), cos(angle/2)), angle in radians.
TQuaternion AxisAngleQuaternion(const TVector3& axis, long double angle);
// The view rotation of the globe from its three rotations in globe units
// (the X rotation measured from a view of the far side: pi - X).
TQuaternion RotationQuaternion(long double xRotation, long double yRotation, long double zRotation);
TMatrix3 QuaternionToMatrix(const TQuaternion& q);
void ScaleMatrix(TMatrix3& matrix, double factor);
TMatrix3 TransposeMatrix(const TMatrix3& source);

// ---------------------------------------------------------------------------
// Stream helpers of the map layer files (little-endian)
//
// Reads take exactly the bytes they need: a stream that ends early raises
// EStreamError ("Stream read error") rather than leaving a value half read,
// except StreamReadInteger on a TMappedMemoryStream, which raises that
// stream's own EMappedMemoryError ("Can't seek ...", code 38) that the layer
// loader stops on. Writes raise EStreamError when the stream takes fewer bytes.

// Store flags of a map object's file form; the point encoding reads two of them.
inline constexpr uint8_t sfTitle = 1;
inline constexpr uint8_t sfID = 2;
inline constexpr uint8_t sfHeights = 4;      // points carry a height
inline constexpr uint8_t sfCompact = 8;      // points are whole arc-minutes, 16-bit counts of 90,000
inline constexpr uint8_t sfDelta = 16;
inline constexpr uint8_t sfSinglePoint = 32;
inline constexpr uint8_t sfZoomRange = 128;

void StreamWriteByte(TStream& stream, uint8_t value);
uint8_t StreamReadByte(TStream& stream);
// Written from a signed 16-bit value, read back unsigned: callers reinterpret
// signed fields with static_cast<int16_t>.
void StreamWriteWord(TStream& stream, int16_t value);
uint16_t StreamReadWord(TStream& stream);
void StreamWriteInteger(TStream& stream, int32_t value);
int32_t StreamReadInteger(TStream& stream);
// A length byte and that many bytes of Windows-1252 text: the UTF-8 text is
// converted (characters outside the code page become "?") and cut to 255 bytes.
void StreamWriteShortString(TStream& stream, std::string_view text);
std::string StreamReadShortString(TStream& stream);

// With sfCompact: Longitude, Latitude and (with sfHeights) Height as signed
// 16-bit counts of 90,000 globe units, each divided with truncation; without
// it the same fields as signed 32-bit globe units. Writers clear sfCompact
// for points that are not on whole arc-minutes.
void StreamWriteGeoPoint(TStream& stream, const TGeoPoint& point, uint8_t storeFlags);
// The reverse; the longitude is wrapped and Height is 0 without sfHeights.
// Compact values times 90,000 can pass the 32-bit range (32,767 arc-minutes
// is 2,949,030,000): they are worked in 64 bits, the longitude brought into
// range by whole turns, latitude and height clamped to the 32-bit range.
TGeoPoint StreamReadGeoPoint(TStream& stream, uint8_t storeFlags);

// True when the count bytes at a and b are equal (a count of 0 or less: true).
bool CompareBytes(const void* a, const void* b, int64_t count);
inline const std::string& ChooseText(bool flag, const std::string& a, const std::string& b)
{
    return flag ? a : b;
}

// ---------------------------------------------------------------------------
// Shared screen-point buffers
//
// PointBuffer() and ClipBuffer() hold PointBufferCapacity screen points each,
// shared by every map control of the process: the projections write projected
// points into PointBuffer, the canvas clips between the two and draws from
// PointBuffer. They exist while at least one map control does: the control's
// constructor calls AddGlobeInstance (the first one allocates both buffers
// zero-filled and reads the screen's resolution), its destructor
// RemoveGlobeInstance (the last one frees them).
//
// Every access is checked: asking for room for more points than the buffer
// holds, or for an index outside it, raises EGlobeException and writes
// nothing, so one object with too many points cannot run past the buffer.
// User-interface thread only, no lock.

struct TScreenPoint {
    int32_t X = 0;
    int32_t Y = 0;

    friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};
static_assert(sizeof(TScreenPoint) == 8);

inline constexpr int PointBufferCapacity = 65'537;

class TPointBuffer {
public:
    explicit TPointBuffer(const char* name) : name_(name) {}
    TPointBuffer(const TPointBuffer&) = delete;
    TPointBuffer& operator=(const TPointBuffer&) = delete;

    // The first point of the buffer, valid for count points. Raises
    // "<name>.Room: Bad Count <count>" for a count below 0 or above
    // PointBufferCapacity, "<name>: Not allocated" without a map control.
    TScreenPoint* Room(int count);
    // The point at index; raises "<name>.At: Bad Index <index>" outside the buffer.
    TScreenPoint& At(int index);
    bool Allocated() const { return points_ != nullptr; }

private:
    friend void AddGlobeInstance(int);
    friend void RemoveGlobeInstance();
    const char* name_;
    std::unique_ptr<TScreenPoint[]> points_;
};

TPointBuffer& PointBuffer();
TPointBuffer& ClipBuffer();

// Counts one more live map control; the first allocates the buffers and keeps
// the screen's vertical pixels per inch: the given value when positive,
// otherwise the primary screen's logical resolution (96 without a screen).
void AddGlobeInstance(int screenPixelsPerInch = 0);
// Counts one less (never below 0); the last frees the buffers.
void RemoveGlobeInstance();
int GlobeInstanceCount();
// The resolution read by the first map control (96 before any).
int ScreenPixelsPerInch();
