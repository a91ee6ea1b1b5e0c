// Globe units, geo points, units table, vector arithmetic, stream helpers
// and the shared point buffers of the map engine.
#include "map/globetypes.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "map/globeexception.h"
#include "map/mmStream.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/streams.h"

// ---------------------------------------------------------------------------
// Points

int32_t WrapFully(int64_t longitude)
{
    int64_t r = (longitude + GlobeUnitsHalfTurn) % GlobeUnitsFullTurn;
    if (r < 0)
        r += GlobeUnitsFullTurn;
    return static_cast<int32_t>(r - GlobeUnitsHalfTurn);
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t WrapLongitude(int64_t longitude)
{
    if (longitude >= GlobeUnitsHalfTurn)
        return longitude - GlobeUnitsFullTurn;
    if (longitude < -GlobeUnitsHalfTurn)
        return longitude + GlobeUnitsFullTurn;
    return longitude;
}

TGeoPoint MakeGeoPoint(int32_t longitude, int32_t latitude)
{
    return MakeGeoPoint3D(longitude, latitude, 0);
}

TGeoPoint MakeGeoPoint3D(int32_t longitude, int32_t latitude, int32_t height)
{
    // One wrap brings every 32-bit value into range, so the cast is exact.
    return TGeoPoint{static_cast<int32_t>(WrapLongitude(longitude)), latitude, height};
}

namespace {

// Rounds Value to the nearest whole number into Result unless it lies so
// near a half that a wider type's rounding could differ; false then.
bool RoundClearOfHalf(double value, int32_t& result)
{
    const double r = std::nearbyint(value);
    if (!(std::fabs(value - r) <= 0.5 - 1e-4))
        return false;
    result = static_cast<int32_t>(r);
    return true;
}

} // namespace

TPoint3D GeoPointTo3D(const TGeoPoint& point)
{
    // Double precision first: its sine and cosine cost a fraction of the
    // extended ones, and the coordinates agree once rounded to whole units
    // (the error stays near 1e-6 units for radii up to 1.3e9). A coordinate
    // that comes too near a half to be sure is computed again in long double.
    if (point.Height > -1'000'000'000 && point.Height < 1'000'000'000) {
        const double lambda = point.Longitude * static_cast<double>(RadiansPerGlobeUnit);
        const double phi = point.Latitude * static_cast<double>(RadiansPerGlobeUnit);
        const double r = static_cast<double>(point.Height) + GlobeRadius;
        const double cosPhi = std::cos(phi);
        TPoint3D p;
        if (RoundClearOfHalf(std::sin(lambda) * cosPhi * r, p.X) && RoundClearOfHalf(std::sin(phi) * r, p.Y) &&
            RoundClearOfHalf(std::cos(lambda) * cosPhi * r, p.Z))
            return p;
    }
    return GeoPointTo3DExtended(point);
}

TPoint3D GeoPointTo3DExtended(const TGeoPoint& point)
{
    const long double lambda = point.Longitude * RadiansPerGlobeUnit;
    const long double phi = point.Latitude * RadiansPerGlobeUnit;
    // In long double: Height + GlobeRadius alone can pass the 32-bit range.
    const long double r = static_cast<long double>(point.Height) + GlobeRadius;
    const long double cosPhi = std::cos(phi);
    return TPoint3D{RoundToInt32(std::sin(lambda) * cosPhi * r), RoundToInt32(std::sin(phi) * r),
                    RoundToInt32(std::cos(lambda) * cosPhi * r)};
}

namespace {
int g_previousQuadrant = 0;
}

bool CrossesDateLine(int32_t longitude)
{
    const int quadrant = longitude / GlobeUnitsQuarterTurn;  // truncates toward zero
    const bool crosses = (quadrant < 0 && g_previousQuadrant > 0) || (quadrant > 0 && g_previousQuadrant < 0);
    g_previousQuadrant = quadrant;
    return crosses;
}

// ---------------------------------------------------------------------------
// Units

namespace {

struct TUnitInfo {
    const char* Abbreviation;
    long double Factor;  // globe units per unit
};

// The metric factors follow from 1 NM = 1,852 m, the imperial ones from
// 1 NM = 6,080 ft; the values are kept as written, not recomputed.
constexpr TUnitInfo Units[GlobeUnitsCount] = {
    {"D", 5'400'000.0L},
    {"MN", 90'000.0L},
    {"NM", 90'000.0L},
    {"KM", 48'596.1123110151L},
    {"MI", 78'157.8948396814L},
    {"S", 1'500.0L},
    {"T", 250.0L},
    {"H", 15.0L},
    {"T", 1.0L},
    {"M", 48.5961123110151L},
    {"CM", 0.485961123110151L},
    {"YD", 44.4078947952735L},
    {"FT", 14.8026315984245L},
    {"IN", 1.23355263320204L},
    {"GU", 1.0L},
    {"PI", 0.0L},
};

// Callers pass enumeration values; a cast byte from elsewhere must still not
// index past the table.
const TUnitInfo& UnitInfo(TGlobeUnits unit, const char* where)
{
    const int i = static_cast<int>(unit);
    if (i < 0 || i >= GlobeUnitsCount)
        throw EGlobeException("%s: Bad Unit %d", {where, i});
    return Units[i];
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

long double GlobeUnitsFactor(TGlobeUnits unit)
{
    return UnitInfo(unit, "GlobeUnitsFactor").Factor;
}

int32_t UnitsToGlobeUnits(TGlobeUnits unit, long double value)
{
    return RoundToInt32(value * UnitInfo(unit, "UnitsToGlobeUnits").Factor);
}

long double GlobeUnitsToUnits(int32_t value, TGlobeUnits unit)
{
    const TUnitInfo& info = UnitInfo(unit, "GlobeUnitsToUnits");
    if (info.Factor == 0)
        throw EGlobeException("GlobeUnitsToUnits: Unit %s has no fixed length", {info.Abbreviation});
    return value / info.Factor;
}

TGlobeUnits StrToUnits(std::string_view text)
{
    for (int i = 0; i < GlobeUnitsCount; ++i)
        if (SameTextAscii(text, Units[i].Abbreviation))
            return static_cast<TGlobeUnits>(i);
    throw EGlobeException("StrToUnits: Unknown Unit %s", {text});
}

std::string UnitsToStr(TGlobeUnits unit)
{
    return UnitInfo(unit, "UnitsToStr").Abbreviation;
}

// ---------------------------------------------------------------------------
// Integer helpers

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        throw EGlobeException("MulDiv: Division by zero (%d * %d / 0)", {a, b});
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // |remainder| < |c| <= 2^31, so doubling it stays well inside 64 bits.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -static_cast<int64_t>(c) : c))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max())
        throw EGlobeException("MulDiv: Overflow (%d * %d / %d)", {a, b, c});
    return static_cast<int32_t>(quotient);
}

int32_t RoundToInt32(long double value)
{
    if (std::isnan(value))
        throw EGlobeException("Round: Value %g out of range", {value});
    const int64_t r = Round(value);  // saturates at the 64-bit ends
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        throw EGlobeException("Round: Value %g out of range", {value});
    return static_cast<int32_t>(r);
}

// ---------------------------------------------------------------------------
// Vectors, matrices, quaternions

namespace {
constexpr long double MinSquaredLength = 1e-10L;
}

void NormalizeVector(TVector3& vector)
{
    const long double squared = vector.X * vector.X + vector.Y * vector.Y + vector.Z * vector.Z;
    if (squared < MinSquaredLength)
        return;
    const long double length = std::sqrt(squared);
    vector.X /= length;
    vector.Y /= length;
    vector.Z /= length;
}

TVector3 MakeVector(long double x, long double y, long double z)
{
    TVector3 v{x, y, z};
    NormalizeVector(v);
    return v;
}

TVector3 GeoToUnitVector(const TGeoPoint& point)
{
    const TPoint3D p = GeoPointTo3D(point);
    return MakeVector(p.X, p.Y, p.Z);
}

TGeoPoint UnitVectorToGeo(const TVector3& vector, int32_t height)
{
    const long double y = std::clamp(vector.Y, -1.0L, 1.0L);
    return TGeoPoint{RoundToInt32(std::atan2(vector.X, vector.Z) * GlobeUnitsPerRadian),
                     RoundToInt32(std::asin(y) * GlobeUnitsPerRadian), height};
}

long double DotProduct(const TVector3& a, const TVector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TVector3 CrossProduct(const TVector3& a, const TVector3& b)
{
    return MakeVector(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

TVector3 RotateVector(const TMatrix3& matrix, const TVector3& vector)
{
    const auto& m = matrix.M;
    return MakeVector(m[0][0] * vector.X + m[0][1] * vector.Y + m[0][2] * vector.Z,
                      m[1][0] * vector.X + m[1][1] * vector.Y + m[1][2] * vector.Z,
                      m[2][0] * vector.X + m[2][1] * vector.Y + m[2][2] * vector.Z);
}

TQuaternion AxisAngleQuaternion(const TVector3& axis, long double angle)
{
    const long double s = std::sin(angle / 2);
    return TQuaternion{axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle / 2)};
}

TQuaternion RotationQuaternion(long double xRotation, long double yRotation, long double zRotation)
{
    const long double hx = (GlobePi - xRotation * RadiansPerGlobeUnit) / 2;
    const long double hy = yRotation * RadiansPerGlobeUnit / 2;
    const long double hz = zRotation * RadiansPerGlobeUnit / 2;
    const long double sx = std::sin(hx), cx = std::cos(hx);
    const long double sy = std::sin(hy), cy = std::cos(hy);
    const long double sz = std::sin(hz), cz = std::cos(hz);
    return TQuaternion{cz * sx * cy - sz * cx * sy, sz * sx * cy + cz * cx * sy, sz * cx * cy - cz * sx * sy,
                       cz * cx * cy + sz * sx * sy};
}

TMatrix3 QuaternionToMatrix(const TQuaternion& q)
{
    const long double x = q.X, y = q.Y, z = q.Z, w = q.W;
    TMatrix3 r;
    auto& m = r.M;
    m[0][0] = static_cast<double>(1 - 2 * (y * y + z * z));
    m[0][1] = static_cast<double>(2 * (x * y + z * w));
    m[0][2] = static_cast<double>(2 * (x * z - y * w));
    m[1][0] = static_cast<double>(2 * (x * y - z * w));
    m[1][1] = static_cast<double>(1 - 2 * (x * x + z * z));
    m[1][2] = static_cast<double>(2 * (y * z + x * w));
    m[2][0] = static_cast<double>(2 * (x * z + y * w));
    m[2][1] = static_cast<double>(2 * (y * z - x * w));
    m[2][2] = static_cast<double>(1 - 2 * (x * x + y * y));
    return r;
}

void ScaleMatrix(TMatrix3& matrix, double factor)
{
    for (auto& row : matrix.M)
        for (double& e : row)
            e *= factor;
}

TMatrix3 TransposeMatrix(const TMatrix3& source)
{
    TMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.M[i][j] = source.M[j][i];
    return r;
}

// ---------------------------------------------------------------------------
// Stream helpers

void StreamWriteByte(TStream& stream, uint8_t value)
{
    stream.WriteBuffer(&value, 1);
}

uint8_t StreamReadByte(TStream& stream)
{
    uint8_t b = 0;
    stream.ReadBuffer(&b, 1);
    return b;
}

void StreamWriteWord(TStream& stream, int16_t value)
{
    const auto u = static_cast<uint16_t>(value);
    const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
    stream.WriteBuffer(b, 2);
}

uint16_t StreamReadWord(TStream& stream)
{
    uint8_t b[2] = {};
    stream.ReadBuffer(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void StreamWriteInteger(TStream& stream, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 24)};
    stream.WriteBuffer(b, 4);
}

int32_t StreamReadInteger(TStream& stream)
{
    if (auto* mapped = dynamic_cast<TMappedMemoryStream*>(&stream))
        return mapped->ReadInteger();
    uint8_t b[4] = {};
    stream.ReadBuffer(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

void StreamWriteShortString(TStream& stream, std::string_view text)
{
    // One byte per character in the code page, so the cut never splits one.
    std::string bytes = Utf8ToCp1252(text);
    if (bytes.size() > 255)
        bytes.resize(255);
    StreamWriteByte(stream, static_cast<uint8_t>(bytes.size()));
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string StreamReadShortString(TStream& stream)
{
    const uint8_t length = StreamReadByte(stream);
    std::string bytes(length, '\0');
    stream.ReadBuffer(bytes.data(), length);
    return Cp1252ToUtf8(bytes);
}

void StreamWriteGeoPoint(TStream& stream, const TGeoPoint& point, uint8_t storeFlags)
{
    const bool heights = (storeFlags & sfHeights) != 0;
    if (storeFlags & sfCompact) {
        // Any 32-bit value / 90,000 fits 16 bits (|result| <= 23,861).
        StreamWriteWord(stream, static_cast<int16_t>(point.Longitude / GlobeUnitsPerMinute));
        StreamWriteWord(stream, static_cast<int16_t>(point.Latitude / GlobeUnitsPerMinute));
        if (heights)
            StreamWriteWord(stream, static_cast<int16_t>(point.Height / GlobeUnitsPerMinute));
    } else {
        StreamWriteInteger(stream, point.Longitude);
        StreamWriteInteger(stream, point.Latitude);
        if (heights)
            StreamWriteInteger(stream, point.Height);
    }
}

namespace {


} // namespace

TGeoPoint StreamReadGeoPoint(TStream& stream, uint8_t storeFlags)
{
    const bool heights = (storeFlags & sfHeights) != 0;
    TGeoPoint p;
    if (storeFlags & sfCompact) {
        const auto minutes = [&stream] {
            return static_cast<int64_t>(static_cast<int16_t>(StreamReadWord(stream))) * GlobeUnitsPerMinute;
        };
        p.Longitude = WrapFully(minutes());
        p.Latitude = ClampToInt32(minutes());
        p.Height = heights ? ClampToInt32(minutes()) : 0;
    } else {
        p.Longitude = static_cast<int32_t>(WrapLongitude(StreamReadInteger(stream)));
        p.Latitude = StreamReadInteger(stream);
        p.Height = heights ? StreamReadInteger(stream) : 0;
    }
    return p;
}

bool CompareBytes(const void* a, const void* b, int64_t count)
{
    return count <= 0 || std::memcmp(a, b, static_cast<size_t>(count)) == 0;
}

// ---------------------------------------------------------------------------
// Shared screen-point buffers

namespace {

int g_globeInstanceCount = 0;
int g_screenPixelsPerInch = 96;

int ReadScreenPixelsPerInch()
{
    // A console (test) process has no screen: assume the common 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int ppi = static_cast<int>(Round(screen->logicalDotsPerInchY()));
            if (ppi > 0)
                return ppi;
        }
    }
    return 96;
}

} // namespace

TScreenPoint* TPointBuffer::Room(int count)
{
    if (!points_)
        throw EGlobeException("%s: Not allocated", {name_});
    if (count < 0 || count > PointBufferCapacity)
        throw EGlobeException("%s.Room: Bad Count %d", {name_, count});
    return points_.get();
}

TScreenPoint& TPointBuffer::At(int index)
{
    if (!points_)
        throw EGlobeException("%s: Not allocated", {name_});
    if (index < 0 || index >= PointBufferCapacity)
        throw EGlobeException("%s.At: Bad Index %d", {name_, index});
    return points_[index];
}

TPointBuffer& PointBuffer()
{
    static TPointBuffer buffer("PointBuffer");
    return buffer;
}

TPointBuffer& ClipBuffer()
{
    static TPointBuffer buffer("ClipBuffer");
    return buffer;
}

void AddGlobeInstance(int screenPixelsPerInch)
{
    if (g_globeInstanceCount == 0) {
        // Allocated before counting, so a failed allocation leaves no
        // control counted without its buffers. make_unique value-initialises:
        // the points start at (0, 0).
        auto points = std::make_unique<TScreenPoint[]>(PointBufferCapacity);
        auto clip = std::make_unique<TScreenPoint[]>(PointBufferCapacity);
        g_screenPixelsPerInch = screenPixelsPerInch > 0 ? screenPixelsPerInch : ReadScreenPixelsPerInch();
        PointBuffer().points_ = std::move(points);
        ClipBuffer().points_ = std::move(clip);
    }
    ++g_globeInstanceCount;
}

void RemoveGlobeInstance()
{
    if (g_globeInstanceCount == 0)
        return;
    if (--g_globeInstanceCount != 0)
        return;
    PointBuffer().points_.reset();
    ClipBuffer().points_.reset();
}

int GlobeInstanceCount()
{
    return g_globeInstanceCount;
}

int ScreenPixelsPerInch()
{
    return g_screenPixelsPerInch;
}
