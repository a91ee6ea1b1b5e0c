// The projection models: the shared view parameters and visibility sampling,
// the globe, plate carree and the flat models built on it.
#include "map/TGProject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "map/globeexception.h"

namespace {

constexpr int32_t Deg = GlobeUnitsPerDegree;
constexpr long double R = GlobeUnitsPerRadian;
constexpr long double HalfPi = GlobePi / 2;

long double Row(const TMatrix3& m, int row, long double x, long double y, long double z)
{
    return m.M[row][0] * x + m.M[row][1] * y + m.M[row][2] * z;
}

// Round of platform/numbers.h (halves to even, saturating at the 64-bit
// ends, NaN 0) for the per-point paths: the FPU's default rounding mode
// already rounds halves to even, which spares Round's remainder division,
// most of the cost of projecting a point. Nothing in the program changes
// that mode.
int64_t RoundEven(long double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18L)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18L)
        return std::numeric_limits<int64_t>::min();
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // What llrint does for an extended value, without the call: one store
    // from the FPU, rounding as its mode says.
    int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
#else
    return std::llrint(value);
#endif
}

bool Finite(long double a, long double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// Within one pixel in X and Y.
bool Touches(const TScreenPoint& a, int32_t x, int32_t y)
{
    return std::llabs(int64_t{a.X} - x) <= 1 && std::llabs(int64_t{a.Y} - y) <= 1;
}

} // namespace

// ---------------------------------------------------------------------------
// TPoint3DList

int TPoint3DList::Add(const TPoint3D& point)
{
    if (count_ == Capacity()) {
        const int capacity = Capacity();
        const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
        SetCapacity(std::min(capacity + delta, MaxCapacity));
    }
    items_[static_cast<size_t>(count_)] = point;
    return count_++;
}

void TPoint3DList::SetCapacity(int capacity)
{
    if (capacity < count_ || capacity > MaxCapacity)
        throw EGlobeException("PointList.SetCapacity: Bad Size %d", {capacity});
    items_.resize(static_cast<size_t>(capacity));
    items_.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// TProjectionView

bool TProjectionView::ScreenBoxVisible(int count, uint8_t& clipCode)
{
    if (count < 2)
        return false;
    TPointBuffer& points = PointBuffer();
    int32_t minX = points.At(0).X, maxX = minX, minY = points.At(0).Y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        const TScreenPoint& p = points.At(i);
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const int width = CanvasWidth(), height = CanvasHeight();
    auto code = [&](int32_t x, int32_t y) {
        return static_cast<uint8_t>((x < 0 ? 1 : 0) | (x > width ? 2 : 0) | (y < 0 ? 4 : 0) | (y > height ? 8 : 0));
    };
    const uint8_t low = code(minX, minY), high = code(maxX, maxY);
    clipCode = static_cast<uint8_t>(low * 16 + high);
    // Both corners beyond the same edge: the whole box is.
    return (low & high) == 0;
}

// ---------------------------------------------------------------------------
// TPrjModel

TPrjModel::TPrjModel(TProjectionView& map) : map_(map)
{
    XOrigin = map.CanvasWidth() / 2;
    YOrigin = map.CanvasHeight() / 2;
}

int32_t TPrjModel::Parameter(int index) const
{
    switch (index) {
    case 0: return xRotation_;
    case 1: return yRotation_;
    case 2: return zRotation_;
    case 3: return centralMeridian_;
    case 4: return firstParallel_;
    case 5: return secondParallel_;
    case 6: return centralParallel_;
    default: return 0;
    }
}

void TPrjModel::SetParameter(int index, int32_t value)
{
    switch (index) {
    case 0: xRotation_ = value; break;
    case 1: yRotation_ = value; break;
    case 2: zRotation_ = value; break;
    case 3: centralMeridian_ = value; break;
    case 4: firstParallel_ = value; break;
    case 5: secondParallel_ = value; break;
    case 6: centralParallel_ = value; break;
    default: break;
    }
}

void TPrjModel::SetScaleFactor(long double value)
{
    scaleFactor_ = value;
}

int32_t TPrjModel::PixelOf(long double offset, int32_t origin)
{
    // RoundEven saturates at the 64-bit ends, so the sum cannot overflow.
    const int64_t r = RoundEven(std::clamp<long double>(offset, -4.0e18L, 4.0e18L));
    return static_cast<int32_t>(std::clamp<int64_t>(r + origin, -PixelLimit, PixelLimit));
}

bool TPrjModel::ProjectPoint(int32_t longitude, int32_t latitude, int index)
{
    return GeoToPixel(MakeGeoPoint(longitude, latitude), index);
}

int TPrjModel::SampleBox(int64_t west, int64_t south, int64_t east, int64_t north, int& visible)
{
    const int32_t w = ClampToInt32(west), s = ClampToInt32(south);
    const int32_t e = ClampToInt32(east), n = ClampToInt32(north);
    int count = 0;
    visible = 0;
    auto sample = [&](int32_t lon, int32_t lat) {
        if (ProjectPoint(lon, lat, count++))
            ++visible;
    };
    sample(w, s);
    sample(w, n);
    sample(e, n);
    sample(e, s);
    for (int64_t lon = int64_t{w} + 15 * Deg; lon < e; lon += 15 * Deg) {
        sample(static_cast<int32_t>(lon), s);
        sample(static_cast<int32_t>(lon), n);
    }
    for (int64_t lat = int64_t{s} + 15 * Deg; lat < n; lat += 15 * Deg) {
        sample(w, static_cast<int32_t>(lat));
        sample(e, static_cast<int32_t>(lat));
    }
    return count;
}

void UpdateBoxCap(TBoxCap& cap, const TGeoRect& bounds)
{
    if (cap.Valid && cap.Bounds == bounds)
        return;
    cap.Bounds = bounds;
    const double rad = static_cast<double>(RadiansPerGlobeUnit);
    const double lon = (static_cast<double>(bounds.West) + static_cast<double>(bounds.Width) / 2) * rad;
    const double lat = (static_cast<double>(bounds.South) + static_cast<double>(bounds.Height) / 2) * rad;
    const double c = std::cos(lat);
    cap.X = std::sin(lon) * c;
    cap.Y = std::sin(lat);
    cap.Z = std::cos(lon) * c;
    // From the centre to a corner: half the height along the meridian, then
    // at most half the width along a parallel, whose arc is no shorter than
    // the great circle between its ends.
    cap.Radius = (std::fabs(static_cast<double>(bounds.Width)) + std::fabs(static_cast<double>(bounds.Height))) / 2 * rad;
    cap.Valid = true;
}

bool TPrjModel::BoxSurelyHidden(const TBoxCap&) const
{
    return false;
}

bool TPrjModel::RectVisible(const TGeoRect& bounds, TPrjObject* object, uint8_t& clipCode)
{
    const int64_t west = bounds.West, south = bounds.South;
    const int64_t east = west + bounds.Width, north = south + bounds.Height;
    if (object) {
        const bool across = WrapLongitude(west - centralMeridian_) + bounds.Width > GlobeUnitsHalfTurn;
        object->SetPrjState(TPrjObjectState::AcrossMeridian, across);
    }

    int count = 0, visible = 0;
    bool result = false;
    auto test = [&](int64_t w, int64_t e) {
        count = SampleBox(w, south, e, north, visible);
        result = map_.ScreenBoxVisible(count, clipCode);
        if (object) {
            if (visible < count)
                object->SetPrjState(TPrjObjectState::PartHidden, true);
            if (visible > 0)
                object->SetPrjState(TPrjObjectState::PartShown, true);
        }
    };
    if (east <= GlobeUnitsHalfTurn) {
        test(west, east);
    } else {
        // Bounds across the date line: the part up to 180 east, then the
        // part that continues from 180 west.
        test(west, GlobeUnitsHalfTurn);
        if (!result)
            test(-GlobeUnitsHalfTurn, east - GlobeUnitsFullTurn);
    }
    if (!object && visible == 0)
        return false;
    return result;
}

int TPrjModel::ProjectObject(TPrjObject& object)
{
    TPointBuffer& points = PointBuffer();
    const int n = object.GetPointCount();
    int kept = 0;
    TScreenPoint last;
    for (int i = 0; i < n; ++i) {
        if (!GeoToPixel(object.GetPoint(i), kept))
            continue;
        const TScreenPoint p = points.At(kept);
        // Pixels are held within +-PixelLimit, so the differences fit.
        if (kept == 0 || std::abs(p.X - last.X) > 1 || std::abs(p.Y - last.Y) > 1) {
            last = p;
            ++kept;
        }
    }
    return kept;
}

void TPrjModel::ProjectBorder()
{
    // The outline is drawn as seen from the prime meridian, whatever the view.
    const int32_t savedMeridian = centralMeridian_;
    centralMeridian_ = 0;
    int count = 0;
    auto add = [&](int64_t lon, int64_t lat) {
        // A point without a pixel is left out rather than leaving a stale one.
        if (ProjectPoint(ClampToInt32(lon), ClampToInt32(lat), count))
            ++count;
    };
    try {
        const int64_t minLon = worldLimits_[0], minLat = worldLimits_[1];
        const int64_t maxLon = worldLimits_[2] - 1, maxLat = worldLimits_[3];
        for (int i = 0; i < 36; ++i)
            add(minLon + int64_t{i} * 10 * Deg, minLat);
        for (int i = 0; i < 18; ++i)
            add(maxLon, minLat + int64_t{i} * 10 * Deg);
        for (int i = 0; i < 36; ++i)
            add(maxLon - int64_t{i} * 10 * Deg, maxLat);
        for (int i = 0; i < 18; ++i)
            add(minLon, maxLat - int64_t{i} * 10 * Deg);
    } catch (...) {
        centralMeridian_ = savedMeridian;
        throw;
    }
    centralMeridian_ = savedMeridian;
    map_.DrawPolygon(count, 255);
}

void TPrjModel::PaintGraticule()
{
    map_.SetPenDotted(true);
    const int64_t lonStep = int64_t{map_.LongitudeStep()} * Deg;
    if (lonStep > 0) {
        const int segments = std::max(meridianSegments_, 2);
        for (int64_t lon = -GlobeUnitsHalfTurn; lon < GlobeUnitsHalfTurn; lon += lonStep)
            map_.DrawGeoLine(MakeGeoPoint(static_cast<int32_t>(lon), 89 * Deg),
                             MakeGeoPoint(static_cast<int32_t>(lon), -89 * Deg), segments);
    }
    const int64_t latStep = int64_t{map_.LatitudeStep()} * Deg;
    if (latStep > 0) {
        const int segments = std::max(parallelSegments_, 2);
        for (int64_t lat = 0; lat < 85 * Deg; lat += latStep) {
            for (const int32_t l : {static_cast<int32_t>(lat), static_cast<int32_t>(-lat)}) {
                map_.DrawGeoLine(MakeGeoPoint(0, l), MakeGeoPoint(GlobeUnitsHalfTurn - 1, l), segments);
                map_.DrawGeoLine(MakeGeoPoint(0, l), MakeGeoPoint(-GlobeUnitsHalfTurn + 1, l), segments);
            }
        }
    }
    map_.SetPenDotted(false);
}

// ---------------------------------------------------------------------------
// TSphericalPrj

TSphericalPrj::TSphericalPrj(TProjectionView& map) : TPrjModel(map)
{
    meridianSegments_ = 36;
    parallelSegments_ = 72;
    capabilities_ = prjWholeSphere | prjTexture;
    RebuildMatrices();
}

void TSphericalPrj::RebuildMatrices()
{
    const long double s = scaleFactor_;
    rp_ = s * GlobeRadius;
    rp2_ = rp_ * rp_;
    m_ = QuaternionToMatrix(RotationQuaternion(xRotation_, yRotation_, zRotation_));
    // A rotation's inverse is its transpose.
    minv_ = TransposeMatrix(m_);
    ScaleMatrix(m_, static_cast<double>(s));
    ScaleMatrix(minv_, static_cast<double>(1 / s));
}

void TSphericalPrj::SetScaleFactor(long double value)
{
    scaleFactor_ = value;
    RebuildMatrices();
    map_.ViewChanged();
}

void TSphericalPrj::SetParameter(int index, int32_t value)
{
    if (index == 0)
        value = std::clamp(value, -GlobeUnitsQuarterTurn, GlobeUnitsQuarterTurn);
    else if (index == 1 || index == 2)
        value = static_cast<int32_t>(WrapLongitude(value));
    TPrjModel::SetParameter(index, value);
    SetScaleFactor(scaleFactor_);
}

bool TSphericalPrj::GeoToPixel(const TGeoPoint& point, int index)
{
    const TPoint3D p = GeoPointTo3D(point);
    const long double x = Row(m_, 0, p.X, p.Y, p.Z);
    const long double y = Row(m_, 1, p.X, p.Y, p.Z);
    const long double z = Row(m_, 2, p.X, p.Y, p.Z);
    if (!Finite(x, y))
        return false;
    PointBuffer().At(index) = TScreenPoint{PixelOf(x, XOrigin), PixelOf(y, YOrigin)};
    return FacesViewer(z);
}

bool TSphericalPrj::PixelToGeo(int32_t x, int32_t y, int index)
{
    long double dx = static_cast<long double>(x) - XOrigin;
    long double dy = static_cast<long double>(y) - YOrigin;
    long double d = rp2_ - dx * dx - dy * dy;
    const bool inside = d >= 0;
    if (!inside) {
        // Outside the disc: take the nearest rim point; the pixel shows it
        // when that point's own pixel is this one or a neighbour.
        const long double len = std::hypot(dx, dy);
        dx *= rp_ / len;
        dy *= rp_ / len;
        d = 0;
    }
    const long double wz = -std::sqrt(d);
    const long double wx = Row(minv_, 0, dx, dy, wz);
    const long double wy = Row(minv_, 1, dx, dy, wz);
    const long double wzz = Row(minv_, 2, dx, dy, wz);
    if (!std::isfinite(wx) || !std::isfinite(wy) || !std::isfinite(wzz))
        return false;
    const long double sinLat = std::clamp<long double>(wy / GlobeRadius, -1, 1);
    const int64_t lon = RoundEven(std::atan2(wx, wzz) * R);
    const TGeoPoint point{static_cast<int32_t>(WrapLongitude(lon)),
                          static_cast<int32_t>(RoundEven(std::asin(sinLat) * R)), 0};
    if (!inside) {
        const TPoint3D p = GeoPointTo3D(point);
        const TScreenPoint rim{PixelOf(Row(m_, 0, p.X, p.Y, p.Z), XOrigin),
                               PixelOf(Row(m_, 1, p.X, p.Y, p.Z), YOrigin)};
        if (!Touches(rim, x, y))
            return false;
    }
    PointBuffer().At(index) = TScreenPoint{point.Longitude, point.Latitude};
    return true;
}

int TSphericalPrj::ProjectObject(TPrjObject& object)
{
    std::unique_ptr<TPoint3DList>& cache = object.SpaceCache();
    if (!cache || cache->Kind != TPoint3DList::TKind::Space) {
        auto list = std::make_unique<TPoint3DList>();
        const int n = object.GetPointCount();
        list->SetCapacity(n);
        // One pixel's worth of globe units: finer steps would not show.
        const int64_t t = RoundEven(1 / scaleFactor_);
        TGeoPoint last;
        for (int i = 0; i < n; ++i) {
            const TGeoPoint p = object.GetPoint(i);
            if (i == 0 || std::llabs(int64_t{p.Longitude} - last.Longitude) > t ||
                std::llabs(int64_t{p.Latitude} - last.Latitude) > t) {
                list->Add(GeoPointTo3D(p));
                last = p;
            }
        }
        list->SetCapacity(list->Count());
        cache = std::move(list);
    }

    const bool toRim =
        object.HasPrjState(TPrjObjectState::PartShown) && object.HasPrjState(TPrjObjectState::PartHidden);
    TPointBuffer& points = PointBuffer();
    int stored = 0;
    long double lastX = 0, lastY = 0;
    for (int i = 0; i < cache->Count(); ++i) {
        const TPoint3D& p = (*cache)[i];
        long double x = Row(m_, 0, p.X, p.Y, p.Z);
        long double y = Row(m_, 1, p.X, p.Y, p.Z);
        if (toRim && !FacesViewer(Row(m_, 2, p.X, p.Y, p.Z))) {
            const long double len = std::hypot(x, y);
            // Exactly behind the centre the rim has no nearest point.
            if (!(len > 0))
                continue;
            x *= rp_ / len;
            y *= rp_ / len;
        }
        if (!Finite(x, y))
            continue;
        if (stored > 0 && std::fabs(x - lastX) < 1 && std::fabs(y - lastY) < 1)
            continue;
        points.At(stored) = TScreenPoint{PixelOf(x, XOrigin), PixelOf(y, YOrigin)};
        lastX = x;
        lastY = y;
        ++stored;
    }
    return stored;
}

void TSphericalPrj::DrawTexturedFace(const TVector3& a, const TVector3& b, const TVector3& c, int depth, bool western)
{
    if (depth == 0) {
        auto geo = [&](const TVector3& v) {
            // + 0.0 turns -0 into +0, so that a corner on the date line
            // keeps its side.
            int64_t lon = RoundEven(std::atan2(v.X + 0.0L, v.Z + 0.0L) * R) - 1;
            if (western)
                lon = -std::llabs(lon);
            const long double sinLat = std::clamp<long double>(v.Y, -1, 1);
            return TGeoPoint{static_cast<int32_t>(lon), static_cast<int32_t>(RoundEven(std::asin(sinLat) * R)), 0};
        };
        const TGeoPoint corners[3] = {geo(a), geo(b), geo(c)};
        map_.DrawTextureTriangle(corners);
        return;
    }
    auto faces = [&](const TVector3& v) { return FacesViewer(Row(m_, 2, v.X, v.Y, v.Z)); };
    if (!faces(a) && !faces(b) && !faces(c))
        return;
    const TVector3 ab = MakeVector(a.X + b.X, a.Y + b.Y, a.Z + b.Z);
    const TVector3 bc = MakeVector(b.X + c.X, b.Y + c.Y, b.Z + c.Z);
    const TVector3 ac = MakeVector(a.X + c.X, a.Y + c.Y, a.Z + c.Z);
    DrawTexturedFace(a, ac, ab, depth - 1, western);
    DrawTexturedFace(b, ab, bc, depth - 1, western);
    DrawTexturedFace(c, bc, ac, depth - 1, western);
    DrawTexturedFace(ab, bc, ac, depth - 1, western);
}

void TSphericalPrj::ProjectBorder()
{
    if (map_.TextureBackground()) {
        // Finer triangles as the globe grows on the screen.
        int depth = scaleFactor_ <= 2e-7L ? 3 : 4;
        if (scaleFactor_ > 2e-6L)
            ++depth;
        const TVector3 px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
        // The octahedron: the eastern faces first, then the western ones.
        DrawTexturedFace(py, pz, px, depth, false);
        DrawTexturedFace(py, px, nz, depth, false);
        DrawTexturedFace(ny, px, pz, depth, false);
        DrawTexturedFace(ny, nz, px, depth, false);
        DrawTexturedFace(py, nx, pz, depth, true);
        DrawTexturedFace(py, nz, nx, depth, true);
        DrawTexturedFace(ny, pz, nx, depth, true);
        DrawTexturedFace(ny, nx, nz, depth, true);
        return;
    }
    TPointBuffer& points = PointBuffer();
    for (int i = 0; i < 90; ++i) {
        const long double a = i * 4 * GlobePi / 180;
        points.At(i) = TScreenPoint{PixelOf(rp_ * std::cos(a), XOrigin), PixelOf(rp_ * std::sin(a), YOrigin)};
    }
    map_.DrawPolygon(90, 255);
}

TWorldExtent TSphericalPrj::WorldExtent() const
{
    return TWorldExtent{-GlobeRadius, -GlobeRadius, GlobeRadius, GlobeRadius};
}

bool TSphericalPrj::BoxSurelyHidden(const TBoxCap& cap) const
{
    // A corner lies within the cap's angle of the centre, so its rotated
    // point within rp times that angle of the centre's (the chord is shorter
    // than the arc). Two pixels more cover the rounding of the corners'
    // points to whole globe units and of their pixels.
    if (!cap.Valid || !(cap.Radius < 1))
        return false;
    const double rp = static_cast<double>(rp_);
    const double s = static_cast<double>(scaleFactor_);
    if (!(rp > 0) || !std::isfinite(rp) || !std::isfinite(s))
        return false;
    const double spread = rp * cap.Radius + 2 + 2 * s;
    const double gx = cap.X * GlobeRadius, gy = cap.Y * GlobeRadius, gz = cap.Z * GlobeRadius;
    const auto row = [&](int r) { return m_.M[r][0] * gx + m_.M[r][1] * gy + m_.M[r][2] * gz; };
    // Every corner on the side not drawn in this pass: none projects.
    const double z = row(2);
    if (map_.FarSidePass() ? z < -spread : z > spread)
        return true;
    const double x = row(0) + XOrigin, y = row(1) + YOrigin;
    const double width = map_.CanvasWidth(), height = map_.CanvasHeight();
    return x < -spread || x > width + spread || y < -spread || y > height + spread;
}

// ---------------------------------------------------------------------------
// TCartesianPrj

TCartesianPrj::TCartesianPrj(TProjectionView& map) : TPrjModel(map)
{
    worldLimits_ = {-180 * Deg, -90 * Deg, 180 * Deg, 90 * Deg};
    capabilities_ = prjTexture;
}

bool TCartesianPrj::InLimits(const TGeoPoint& point) const
{
    return worldLimits_[0] <= point.Longitude && point.Longitude < worldLimits_[2] &&
           worldLimits_[1] <= point.Latitude && point.Latitude <= worldLimits_[3];
}

bool TCartesianPrj::Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const
{
    x = static_cast<long double>(lonOffset);
    y = latitude;
    return true;
}

bool TCartesianPrj::PixelOfPoint(const TGeoPoint& point, TScreenPoint& pixel) const
{
    long double x = 0, y = 0;
    const int64_t lonOffset = WrapLongitude(int64_t{point.Longitude} - centralMeridian_);
    if (!Forward(lonOffset, point.Latitude, x, y))
        return false;
    x *= scaleFactor_;
    y *= scaleFactor_;
    if (!Finite(x, y))
        return false;
    pixel = TScreenPoint{PixelOf(x, XOrigin), PixelOf(-y, YOrigin)};
    return true;
}

bool TCartesianPrj::GeoToPixel(const TGeoPoint& point, int index)
{
    const bool inside = InLimits(point);
    if (!inside && limitsClip_)
        return false;
    TScreenPoint pixel;
    if (!PixelOfPoint(point, pixel))
        return false;
    PointBuffer().At(index) = pixel;
    return inside;
}

bool TCartesianPrj::Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const
{
    if (!Finite(x, y))
        return false;
    // Far beyond any world: held where the sums below cannot overflow.
    const int64_t lon = WrapLongitude(RoundEven(std::clamp<long double>(x, -4.0e18L, 4.0e18L)) + centralMeridian_);
    const int64_t lat = RoundEven(std::clamp<long double>(y, -4.0e18L, 4.0e18L));
    inside = worldLimits_[0] <= lon && lon <= worldLimits_[2] && worldLimits_[1] <= lat && lat <= worldLimits_[3];
    point.Longitude = static_cast<int32_t>(std::clamp<int64_t>(lon, -GlobeUnitsHalfTurn, GlobeUnitsHalfTurn - 1));
    point.Latitude = static_cast<int32_t>(std::clamp<int64_t>(lat, worldLimits_[1], worldLimits_[3]));
    point.Height = 0;
    return true;
}

bool TCartesianPrj::PixelToGeo(int32_t x, int32_t y, int index)
{
    const long double s = scaleFactor_;
    if (!(s > 0) || !std::isfinite(s))
        return false;
    TGeoPoint point;
    bool inside = true;
    const long double dx = (static_cast<long double>(x) - XOrigin) / s;
    const long double dy = (static_cast<long double>(YOrigin) - y) / s;
    if (!Inverse(dx, dy, point, inside))
        return false;
    if (!inside) {
        // Pixels of the outline are rounded and may fall just outside the
        // world: a pixel touching the pixel of the nearest edge point shows that point.
        TScreenPoint edge;
        if (!PixelOfPoint(point, edge) || !Touches(edge, x, y))
            return false;
    }
    PointBuffer().At(index) = TScreenPoint{point.Longitude, point.Latitude};
    return true;
}

void TCartesianPrj::SetParameter(int index, int32_t value)
{
    if (index == 0) {
        if (XAxisChanges == xaCentralParallel) {
            if (centralParallel_ > -GlobeUnitsQuarterTurn && centralParallel_ < GlobeUnitsQuarterTurn)
                centralParallel_ = WrapFully(int64_t{value} - xRotation_ + centralParallel_);
        } else {
            // The view pans so that the latitude moved by the rotation keeps its place.
            TScreenPoint p;
            if (PixelOfPoint(MakeGeoPoint(yRotation_, ClampToInt32(int64_t{xRotation_} - value)), p))
                YOrigin = p.Y;
            map_.ViewChanged();
        }
    } else if (index == 1) {
        if (YAxisChanges == yaCentralMeridian) {
            centralMeridian_ = WrapFully(int64_t{value} - yRotation_ + centralMeridian_);
        } else {
            TScreenPoint p;
            const TGeoPoint moved =
                MakeGeoPoint(WrapFully(int64_t{yRotation_} - value), ClampToInt32(-int64_t{xRotation_}));
            if (PixelOfPoint(moved, p))
                XOrigin = p.X;
            map_.ViewChanged();
        }
    }
    TPrjModel::SetParameter(index, value);
}

void TCartesianPrj::ProjectBorder()
{
    if (!map_.TextureBackground()) {
        TPrjModel::ProjectBorder();
        return;
    }
    for (int row = 0; row < 45; ++row)
        for (int column = 0; column < 120; ++column)
            map_.DrawTextureRect(TGeoRect{-180 * Deg + column * 3 * Deg, -90 * Deg + row * 4 * Deg, 3 * Deg, 4 * Deg});
}

TWorldExtent TCartesianPrj::WorldExtent() const
{
    // Every model here has its extremes on the outline of its limits:
    // sample it every degree, as seen from the central meridian.
    TWorldExtent e{std::numeric_limits<long double>::max(), std::numeric_limits<long double>::max(),
                   std::numeric_limits<long double>::lowest(), std::numeric_limits<long double>::lowest()};
    auto add = [&](int64_t lonOffset, int64_t lat) {
        long double x = 0, y = 0;
        if (Forward(lonOffset, static_cast<int32_t>(lat), x, y) && Finite(x, y)) {
            e.MinX = std::min(e.MinX, x);
            e.MaxX = std::max(e.MaxX, x);
            e.MinY = std::min(e.MinY, y);
            e.MaxY = std::max(e.MaxY, y);
        }
    };
    const int64_t minLon = worldLimits_[0], minLat = worldLimits_[1];
    const int64_t maxLon = worldLimits_[2], maxLat = worldLimits_[3];
    for (int64_t lon = minLon; lon < maxLon; lon += Deg) {
        add(lon, minLat);
        add(lon, maxLat);
    }
    for (int64_t lat = minLat; lat < maxLat; lat += Deg) {
        add(minLon, lat);
        add(maxLon, lat);
    }
    add(maxLon, minLat);
    add(maxLon, maxLat);
    return e;
}

bool TCartesianPrj::BoxSurelyHidden(const TBoxCap& cap) const
{
    if (!cap.Valid || !Cylindrical())
        return false;
    const long double s = scaleFactor_;
    if (!(s > 0) || !std::isfinite(s))
        return false;
    // Two pixels beyond an edge: rounding never brings a corner back.
    constexpr long double margin = 2;
    const TGeoRect& b = cap.Bounds;
    const int width = map_.CanvasWidth(), height = map_.CanvasHeight();
    // The corners' pixel x, as PixelOfPoint has it before rounding.
    const auto x = [&](int64_t longitude) {
        return static_cast<long double>(WrapLongitude(int64_t{WrapFully(longitude)} - centralMeridian_)) * s + XOrigin;
    };
    const long double xw = x(b.West), xe = x(int64_t{b.West} + b.Width);
    if ((xw < -margin && xe < -margin) || (xw > width + margin && xe > width + margin))
        return true;

    if (edges_.Scale != s || edges_.YOrigin != YOrigin || edges_.Height != height || edges_.Limits != worldLimits_) {
        // Pixel y is YOrigin - y * s, and y grows with the latitude: above
        // the top edge beyond the latitude of y = (YOrigin + margin) / s,
        // below the bottom one under that of (YOrigin - height - margin) / s.
        // Inverse brings both into the limits, and a corner beyond the
        // limits never projects; one globe unit more covers its rounding.
        edges_ = {s, YOrigin, height, worldLimits_, std::numeric_limits<int64_t>::max(),
                  std::numeric_limits<int64_t>::min()};
        TGeoPoint p;
        bool inside = true;
        if (Inverse(0, (YOrigin + margin) / s, p, inside))
            edges_.AboveTop = int64_t{p.Latitude} + 1;
        if (Inverse(0, (YOrigin - height - margin) / s, p, inside))
            edges_.BelowBottom = int64_t{p.Latitude} - 1;
    }
    const int64_t south = b.South, north = ClampToInt32(int64_t{b.South} + b.Height);
    return south > edges_.AboveTop || north < edges_.BelowBottom;
}

// ---------------------------------------------------------------------------
// TMercatorPrj

TMercatorPrj::TMercatorPrj(TProjectionView& map) : TCartesianPrj(map)
{
    worldLimits_ = {-180 * Deg, -89 * Deg, 180 * Deg, 89 * Deg};
    limitsClip_ = true;
}

namespace {

long double MercatorYOf(int32_t latitude)
{
    const long double phi = latitude * RadiansPerGlobeUnit;
    return std::log(std::tan(phi / 2 + GlobePi / 4)) * R;
}

// The Mercator y of a latitude, remembered: a frame projects the same
// navaids' latitudes as the last one, and the extended logarithm and
// tangent cost far more than a look-up. Direct-mapped, one latitude a slot.
// A slot holds y as a double and the float that makes up the rest (y has
// 64 significant bits, the double 53, so the rest has at most 11), exactly,
// in 16 bytes: a world of navaids has some 200,000 latitudes.
long double MercatorY(int32_t latitude)
{
    struct TSlot {
        int32_t Latitude = 0;
        float Rest = 0;
        double High = std::numeric_limits<double>::quiet_NaN();  // NaN: empty
    };
    constexpr uint32_t Bits = 18;
    thread_local std::unique_ptr<TSlot[]> table;
    if (!table)
        table = std::make_unique<TSlot[]>(size_t{1} << Bits);
    const uint32_t hash = static_cast<uint32_t>(latitude) * 2654435761u;
    TSlot& slot = table[hash >> (32 - Bits)];
    if (slot.Latitude == latitude && !std::isnan(slot.High))
        return static_cast<long double>(slot.High) + slot.Rest;
    const long double y = MercatorYOf(latitude);
    const double high = static_cast<double>(y);
    const float rest = static_cast<float>(y - high);
    // Kept only when the two give y back exactly (not for infinities).
    if (std::isfinite(high) && static_cast<long double>(high) + rest == y) {
        slot.Latitude = latitude;
        slot.Rest = rest;
        slot.High = high;
    }
    return y;
}

} // namespace

int TMercatorPrj::ProjectObject(TPrjObject& object)
{
    // The outlines of a base map hold more latitudes than the shared memo
    // above keeps, so each object keeps its own.
    const int n = object.GetPointCount();
    std::unique_ptr<TPoint3DList>& cache = object.SpaceCache();
    if (!cache || cache->Kind != TPoint3DList::TKind::MercatorY || cache->Ys.size() != static_cast<size_t>(n)) {
        auto list = std::make_unique<TPoint3DList>();
        list->Kind = TPoint3DList::TKind::MercatorY;
        list->Ys.resize(static_cast<size_t>(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            list->Ys[static_cast<size_t>(i)] = MercatorYOf(object.GetPoint(i).Latitude);
        cache = std::move(list);
    }
    const std::vector<long double>& ys = cache->Ys;

    // GeoToPixel point by point, as TPrjModel::ProjectObject has it.
    TPointBuffer& points = PointBuffer();
    int kept = 0;
    TScreenPoint last;
    for (int i = 0; i < n; ++i) {
        const TGeoPoint point = object.GetPoint(i);
        // A point beyond the limits does not count as visible, stored or not.
        if (!InLimits(point))
            continue;
        long double y = ys[static_cast<size_t>(i)];
        if (!std::isfinite(y))
            continue;
        long double x = static_cast<long double>(WrapLongitude(int64_t{point.Longitude} - centralMeridian_));
        x *= scaleFactor_;
        y *= scaleFactor_;
        if (!Finite(x, y))
            continue;
        const TScreenPoint p{PixelOf(x, XOrigin), PixelOf(-y, YOrigin)};
        points.At(kept) = p;
        if (kept == 0 || std::abs(p.X - last.X) > 1 || std::abs(p.Y - last.Y) > 1) {
            last = p;
            ++kept;
        }
    }
    return kept;
}

bool TMercatorPrj::Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const
{
    x = static_cast<long double>(lonOffset);
    y = MercatorY(latitude);
    return std::isfinite(y);
}

bool TMercatorPrj::Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const
{
    // The longitude as plate carree has it; the latitude from the Mercator y.
    if (!TCartesianPrj::Inverse(x, 0, point, inside) || !std::isfinite(y))
        return false;
    const int64_t lat = RoundEven((2 * std::atan(std::exp(y / R)) - HalfPi) * R);
    if (lat < worldLimits_[1] || lat > worldLimits_[3])
        inside = false;
    point.Latitude = static_cast<int32_t>(std::clamp<int64_t>(lat, worldLimits_[1], worldLimits_[3]));
    return true;
}

// ---------------------------------------------------------------------------
// TRadianPrj

bool TRadianPrj::Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const
{
    long double u = 0, v = 0;
    if (!ForwardRad(lonOffset * RadiansPerGlobeUnit, latitude * RadiansPerGlobeUnit, u, v))
        return false;
    x = u * R;
    y = v * R;
    return Finite(x, y);
}

bool TRadianPrj::Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const
{
    long double lambda = 0, phi = 0;
    inside = true;
    if (!Finite(x, y) || !InverseRad(x / R, y / R, lambda, phi, inside))
        return false;
    if (std::isnan(lambda) || std::isnan(phi))
        return false;
    if (std::fabs(lambda) > GlobePi || std::fabs(phi) > HalfPi) {
        inside = false;
        lambda = std::clamp<long double>(lambda, -GlobePi, GlobePi);
        phi = std::clamp<long double>(phi, -HalfPi, HalfPi);
    }
    int64_t lon = centralMeridian_ + RoundEven(lambda * R);
    if (lon > GlobeUnitsHalfTurn - 1)
        lon -= GlobeUnitsFullTurn;
    else if (lon < -GlobeUnitsHalfTurn)
        lon += GlobeUnitsFullTurn;
    point = TGeoPoint{static_cast<int32_t>(lon), static_cast<int32_t>(RoundEven(phi * R)), 0};
    return true;
}

// ---------------------------------------------------------------------------
// TEquidistantPrj

TEquidistantPrj::TEquidistantPrj(TProjectionView& map) : TRadianPrj(map)
{
    worldLimits_ = {-180 * Deg, -180 * Deg, 180 * Deg, 180 * Deg};
    capabilities_ = prjWholeSphere | prjTexture;
    limitsClip_ = true;
}

bool TEquidistantPrj::ForwardRad(long double lambda, long double phi, long double& u, long double& v) const
{
    // rho: the angular distance from the centre; theta: the azimuth from
    // north. Only rho needs an inverse function: cos(theta) is
    // sin(phi)/sin(rho), and sin(theta) follows from it with the sign of
    // sin(lambda). Double precision is ample at pixel scale and far faster
    // than extended on every point of a redraw.
    const double l = static_cast<double>(lambda);
    const double p = static_cast<double>(phi);
    const double sinPhi = std::sin(p), cosPhi = std::cos(p);
    const double sinLambda = std::sin(l), cosLambda = std::cos(l);
    const double cosRho = std::clamp(cosPhi * cosLambda, -1.0, 1.0);
    const double rho = std::acos(cosRho);
    const double sinRho = std::sqrt(std::max(0.0, 1.0 - cosRho * cosRho));
    if (sinRho < 1e-5) {
        u = 0;
        v = rho;
        return true;
    }
    const double cosTheta = std::clamp(sinPhi / sinRho, -1.0, 1.0);
    double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    if (sinLambda < 0)
        sinTheta = -sinTheta;
    u = rho * sinTheta;
    v = rho * cosTheta;
    return true;
}

bool TEquidistantPrj::InverseRad(long double u, long double v, long double& lambda, long double& phi,
                                 bool& inside) const
{
    long double rho = std::hypot(u, v);
    if (rho <= 1e-10L) {
        lambda = 0;
        phi = 0;
        return true;
    }
    if (rho > GlobePi) {
        // Beyond the antipode's circle: the nearest point of the rim.
        inside = false;
        u *= GlobePi / rho;
        v *= GlobePi / rho;
        rho = GlobePi;
    }
    phi = std::asin(std::clamp<long double>(v * std::sin(rho) / rho, -1, 1));
    const long double cosPhi = std::cos(phi);
    lambda = cosPhi > 0 ? std::acos(std::clamp<long double>(std::cos(rho) / cosPhi, -1, 1)) : 0;
    if (u < 0)
        lambda = -lambda;
    return true;
}

void TEquidistantPrj::ProjectBorder()
{
    const long double radius = scaleFactor_ * GlobeRadius * GlobePi;
    TPointBuffer& points = PointBuffer();
    for (int i = 0; i < 90; ++i) {
        const long double a = i * 4 * GlobePi / 180;
        points.At(i) = TScreenPoint{PixelOf(radius * std::cos(a), XOrigin), PixelOf(radius * std::sin(a), YOrigin)};
    }
    map_.DrawPolygon(90, 255);
}

TWorldExtent TEquidistantPrj::WorldExtent() const
{
    const long double r = GlobeRadius * GlobePi;
    return TWorldExtent{-r, -r, r, r};
}

// ---------------------------------------------------------------------------
// Cylindrical equal-area

TCylEqualAreaPrj::TCylEqualAreaPrj(TProjectionView& map) : TRadianPrj(map)
{
    worldLimits_ = {-180 * Deg, -90 * Deg, 180 * Deg, 90 * Deg};
    limitsClip_ = true;
    UpdateConstants();
}

void TCylEqualAreaPrj::UpdateConstants()
{
    c_ = std::cos(firstParallel_ * RadiansPerGlobeUnit);
}

void TCylEqualAreaPrj::SetParameter(int index, int32_t value)
{
    TCartesianPrj::SetParameter(index, value);
    if (index == 4)
        UpdateConstants();
}

bool TCylEqualAreaPrj::ForwardRad(long double lambda, long double phi, long double& u, long double& v) const
{
    u = lambda * c_;
    v = std::sin(phi) / c_;
    return true;
}

bool TCylEqualAreaPrj::InverseRad(long double u, long double v, long double& lambda, long double& phi,
                                  bool& inside) const
{
    if (c_ == 0)
        return false;
    const long double s = v * c_;
    if (std::fabs(s) > 1)
        inside = false;
    phi = std::asin(std::clamp<long double>(s, -1, 1));
    lambda = u / c_;
    return true;
}

TBehrmannCylEqualAreaPrj::TBehrmannCylEqualAreaPrj(TProjectionView& map) : TCylEqualAreaPrj(map)
{
    firstParallel_ = 30 * Deg;
    UpdateConstants();
}

TPetersPrj::TPetersPrj(TProjectionView& map) : TCylEqualAreaPrj(map)
{
    firstParallel_ = 45 * Deg;
    UpdateConstants();
}

// ---------------------------------------------------------------------------
// TAlbersEqualAreaConicPrj

TAlbersEqualAreaConicPrj::TAlbersEqualAreaConicPrj(TProjectionView& map) : TRadianPrj(map)
{
    worldLimits_ = {-180 * Deg, -90 * Deg, 180 * Deg, 90 * Deg};
    limitsClip_ = true;
    firstParallel_ = 45 * Deg;
    secondParallel_ = 0;
    UpdateConstants();
}

void TAlbersEqualAreaConicPrj::UpdateConstants()
{
    const long double sin1 = std::sin(firstParallel_ * RadiansPerGlobeUnit);
    const long double cos1 = std::cos(firstParallel_ * RadiansPerGlobeUnit);
    n_ = (sin1 + std::sin(secondParallel_ * RadiansPerGlobeUnit)) / 2;
    if (n_ == 0)
        n_ = 1;
    q_ = cos1 * cos1 + 2 * n_ * sin1;
    rho0_ = std::sqrt(q_) / n_;
}

void TAlbersEqualAreaConicPrj::SetParameter(int index, int32_t value)
{
    TCartesianPrj::SetParameter(index, value);
    if (index == 4 || index == 5)
        UpdateConstants();
}

bool TAlbersEqualAreaConicPrj::ForwardRad(long double lambda, long double phi, long double& u, long double& v) const
{
    const long double rho = std::sqrt(q_ - 2 * n_ * std::sin(phi)) / n_;
    const long double theta = n_ * lambda;
    u = rho * std::sin(theta);
    v = rho0_ - rho * std::cos(theta);
    return Finite(u, v);
}

bool TAlbersEqualAreaConicPrj::InverseRad(long double u, long double v, long double& lambda, long double& phi,
                                          bool& inside) const
{
    const long double dy = rho0_ - v;
    const long double rho2 = dy * dy + u * u;
    // The angle about the cone's apex in its own quadrant (for a cone
    // opening downwards, n > 0, dy is positive on the map): pixels outside
    // the fan then come out beyond +-pi in lambda instead of folding back in.
    const long double sign = n_ < 0 ? -1 : 1;
    const long double theta = std::atan2(sign * u, sign * dy);
    const long double s = (q_ - rho2 * n_ * n_) / (2 * n_);
    if (std::fabs(s) > 1)
        inside = false;
    phi = std::asin(std::clamp<long double>(s, -1, 1));
    lambda = theta / n_;
    return true;
}

// ---------------------------------------------------------------------------
// TSinusoidalPrj

TSinusoidalPrj::TSinusoidalPrj(TProjectionView& map) : TRadianPrj(map)
{
    worldLimits_ = {-180 * Deg, -90 * Deg, 180 * Deg, 90 * Deg};
    limitsClip_ = true;
}

bool TSinusoidalPrj::ForwardRad(long double lambda, long double phi, long double& u, long double& v) const
{
    u = std::cos(phi) * lambda;
    v = phi;
    return true;
}

bool TSinusoidalPrj::InverseRad(long double u, long double v, long double& lambda, long double& phi, bool& inside) const
{
    phi = std::clamp<long double>(v, -HalfPi, HalfPi);
    if (phi != v)
        inside = false;
    // At the poles cos phi is tiny and lambda huge: the caller brings it to +-pi.
    lambda = u == 0 ? 0 : u / std::cos(phi);
    return true;
}

// ---------------------------------------------------------------------------
// Choosing a model

std::unique_ptr<TPrjModel> CreateProjectionModel(TGlobeProjection kind, TProjectionView& map)
{
    switch (kind) {
    case gpCartesian: return std::make_unique<TCartesianPrj>(map);
    case gpMercator: return std::make_unique<TMercatorPrj>(map);
    default: return std::make_unique<TSphericalPrj>(map);
    }
}

TGlobeProjection ProjectionOf(const TPrjModel* model)
{
    TGlobeProjection kind = gpUnknown;
    if (dynamic_cast<const TSphericalPrj*>(model))
        kind = gpSpherical;
    if (dynamic_cast<const TCartesianPrj*>(model))
        kind = gpCartesian;
    if (dynamic_cast<const TMercatorPrj*>(model))
        kind = gpMercator;
    return kind;
}

std::unique_ptr<TPrjModel> CreateProjectionModelByTag(int tag, TProjectionView& map)
{
    switch (tag) {
    case 0: return std::make_unique<TCartesianPrj>(map);
    case 1: return std::make_unique<TMercatorPrj>(map);
    case 2: return std::make_unique<TSphericalPrj>(map);
    case 3: return std::make_unique<TEquidistantPrj>(map);
    case 4: return std::make_unique<TSinusoidalPrj>(map);
    case 5: return std::make_unique<TPetersPrj>(map);
    case 6: return std::make_unique<TAlbersEqualAreaConicPrj>(map);
    case 7: return std::make_unique<TBehrmannCylEqualAreaPrj>(map);
    default: return nullptr;
    }
}
