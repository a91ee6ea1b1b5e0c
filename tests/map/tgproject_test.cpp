// Projection models: numbering, hand-worked pixels, round trips geo -> pixel
// -> geo at the poles, the date line and the globe's limb, visibility and
// clipping, rotations, and what the models hand the canvas to draw.
//
// The fake map has an 800 x 600 canvas, so every model starts with its origin
// at (400, 300). At scale 1 / 5,400,000 one degree of longitude is one pixel
// on plate carree, and R x s = 180 / pi = 57.2958 pixels per radian.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map/TGProject.h"
#include "map/globeexception.h"
#include "map/globetypes.h"

namespace {

constexpr int32_t Deg = 5'400'000;
constexpr int32_t HalfTurn = 972'000'000;
constexpr long double OnePixelPerDegree = 1.0L / 5'400'000;

// Tags of the main window's projection commands.
enum Tag { tagCartesian, tagMercator, tagGlobe, tagEquidistant, tagSinusoidal, tagPeters, tagAlbers, tagBehrmann };

class FakeView : public TProjectionView {
public:
    int Width = 800, Height = 600;
    bool FarSide = false;
    bool Texture = false;
    int LonStep = 0, LatStep = 0;
    int ViewChanges = 0;
    // ScreenBoxVisible: every call's samples; a forced answer when set.
    std::vector<std::vector<TScreenPoint>> Boxes;
    int ForceBox = -1;  // -1: the real rule, 0: false, 1: true
    std::vector<std::string> Pen;
    struct Line { TGeoPoint From, To; int Segments; };
    std::vector<Line> Lines;
    std::vector<std::vector<TScreenPoint>> Polygons;
    std::vector<uint8_t> PolygonClipCodes;
    std::vector<std::vector<TGeoPoint>> Triangles;
    std::vector<TGeoRect> Rects;

    int CanvasWidth() const override { return Width; }
    int CanvasHeight() const override { return Height; }
    bool FarSidePass() const override { return FarSide; }
    void ViewChanged() override { ++ViewChanges; }
    bool ScreenBoxVisible(int count, uint8_t& clipCode) override
    {
        Boxes.push_back(Points(count));
        const bool real = TProjectionView::ScreenBoxVisible(count, clipCode);
        return ForceBox < 0 ? real : ForceBox == 1;
    }
    bool TextureBackground() const override { return Texture; }
    int LongitudeStep() const override { return LonStep; }
    int LatitudeStep() const override { return LatStep; }
    void SetPenDotted(bool dotted) override { Pen.push_back(dotted ? "dotted" : "solid"); }
    void DrawGeoLine(const TGeoPoint& from, const TGeoPoint& to, int segments) override
    {
        Lines.push_back({from, to, segments});
    }
    void DrawPolygon(int count, uint8_t clipCode) override
    {
        Polygons.push_back(Points(count));
        PolygonClipCodes.push_back(clipCode);
    }
    void DrawTextureTriangle(const TGeoPoint (&corners)[3]) override
    {
        Triangles.push_back({corners[0], corners[1], corners[2]});
    }
    void DrawTextureRect(const TGeoRect& rect) override { Rects.push_back(rect); }

    static std::vector<TScreenPoint> Points(int count)
    {
        std::vector<TScreenPoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back(PointBuffer().At(i));
        return points;
    }
};

class FakeObject : public TPrjObject {
public:
    std::vector<TGeoPoint> Points;
    bool PartHidden = false, PartShown = false, AcrossMeridian = false;
    std::unique_ptr<TPoint3DList> Cache;

    int GetPointCount() const override { return static_cast<int>(Points.size()); }
    TGeoPoint GetPoint(int index) const override { return Points.at(static_cast<size_t>(index)); }
    bool HasPrjState(TPrjObjectState state) const override
    {
        switch (state) {
        case TPrjObjectState::PartHidden: return PartHidden;
        case TPrjObjectState::PartShown: return PartShown;
        default: return AcrossMeridian;
        }
    }
    void SetPrjState(TPrjObjectState state, bool on) override
    {
        switch (state) {
        case TPrjObjectState::PartHidden: PartHidden = on; break;
        case TPrjObjectState::PartShown: PartShown = on; break;
        default: AcrossMeridian = on; break;
        }
    }
    std::unique_ptr<TPoint3DList>& SpaceCache() override { return Cache; }
};

// Allocates the shared point buffers, as a live map control does.
class Projection : public ::testing::Test {
protected:
    void SetUp() override { AddGlobeInstance(96); }
    void TearDown() override { RemoveGlobeInstance(); }

    std::unique_ptr<TPrjModel> Make(int tag, long double scale)
    {
        auto model = CreateProjectionModelByTag(tag, view);
        model->SetScaleFactor(scale);
        return model;
    }
    // A globe looking straight at (0, 0).
    std::unique_ptr<TPrjModel> FacingGlobe(long double scale)
    {
        auto model = Make(tagGlobe, scale);
        model->SetParameter(0, 0);
        return model;
    }
    static TScreenPoint At(int index) { return PointBuffer().At(index); }

    FakeView view;
};

TGeoPoint Geo(long double lonDeg, long double latDeg)
{
    return MakeGeoPoint(static_cast<int32_t>(std::llround(lonDeg * Deg)),
                        static_cast<int32_t>(std::llround(latDeg * Deg)));
}

// Runs f and returns the EGlobeException text it raised ("" when none).
template <class F>
std::string GlobeErrorOf(F&& f)
{
    try {
        f();
    } catch (const EGlobeException& e) {
        return e.what();
    }
    return "";
}

} // namespace

// ---------------------------------------------------------------------------
// Numbering and defaults

TEST_F(Projection, NumberingOfKindsAndCommandTags)
{
    EXPECT_EQ(int{gpSpherical}, 0);
    EXPECT_EQ(int{gpCartesian}, 1);
    EXPECT_EQ(int{gpMercator}, 2);
    EXPECT_EQ(int{gpUnknown}, 3);

    // The Projection property: 1 and 2 build the flat models, anything else the globe.
    EXPECT_EQ(ProjectionOf(CreateProjectionModel(gpCartesian, view).get()), gpCartesian);
    EXPECT_EQ(ProjectionOf(CreateProjectionModel(gpMercator, view).get()), gpMercator);
    EXPECT_EQ(ProjectionOf(CreateProjectionModel(gpSpherical, view).get()), gpSpherical);
    EXPECT_EQ(ProjectionOf(CreateProjectionModel(gpUnknown, view).get()), gpSpherical);
    EXPECT_EQ(ProjectionOf(nullptr), gpUnknown);

    struct Case {
        const char* name;
        int tag;
        bool (*isClass)(const TPrjModel*);
        TGlobeProjection kind;
        uint8_t capabilities;
        int32_t limits[4];  // degrees
    };
    const Case cases[] = {
        {"0 plate carree", 0, [](const TPrjModel* m) { return typeid(*m) == typeid(TCartesianPrj); }, gpCartesian,
         prjTexture, {-180, -90, 180, 90}},
        {"1 Mercator", 1, [](const TPrjModel* m) { return typeid(*m) == typeid(TMercatorPrj); }, gpMercator, prjTexture,
         {-180, -89, 180, 89}},
        {"2 globe", 2, [](const TPrjModel* m) { return typeid(*m) == typeid(TSphericalPrj); }, gpSpherical,
         prjWholeSphere | prjTexture, {0, 0, 0, 0}},
        {"3 azimuthal equidistant", 3, [](const TPrjModel* m) { return typeid(*m) == typeid(TEquidistantPrj); },
         gpCartesian, prjWholeSphere | prjTexture, {-180, -180, 180, 180}},
        {"4 sinusoidal", 4, [](const TPrjModel* m) { return typeid(*m) == typeid(TSinusoidalPrj); }, gpCartesian,
         prjTexture, {-180, -90, 180, 90}},
        {"5 Peters", 5, [](const TPrjModel* m) { return typeid(*m) == typeid(TPetersPrj); }, gpCartesian, prjTexture,
         {-180, -90, 180, 90}},
        {"6 Albers", 6, [](const TPrjModel* m) { return typeid(*m) == typeid(TAlbersEqualAreaConicPrj); }, gpCartesian,
         prjTexture, {-180, -90, 180, 90}},
        {"7 Behrmann", 7, [](const TPrjModel* m) { return typeid(*m) == typeid(TBehrmannCylEqualAreaPrj); },
         gpCartesian, prjTexture, {-180, -90, 180, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = CreateProjectionModelByTag(c.tag, view);
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(c.isClass(model.get()));
        EXPECT_EQ(ProjectionOf(model.get()), c.kind);
        EXPECT_EQ(model->Capabilities(), c.capabilities);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(model->WorldLimits()[static_cast<size_t>(i)], c.limits[i] * Deg) << "limit " << i;
    }
    EXPECT_EQ(CreateProjectionModelByTag(8, view), nullptr);
    EXPECT_EQ(CreateProjectionModelByTag(-1, view), nullptr);
}

TEST_F(Projection, DefaultsOfANewModel)
{
    view.Width = 801;  // odd: the origin is truncated
    view.Height = 599;
    struct Case { const char* name; int tag; int meridianSegments, parallelSegments; int32_t firstParallel; };
    const Case cases[] = {
        {"plate carree", tagCartesian, 72, 144, 0},
        {"globe", tagGlobe, 36, 72, 0},
        {"Behrmann", tagBehrmann, 72, 144, 30 * Deg},
        {"Peters", tagPeters, 72, 144, 45 * Deg},
        {"Albers", tagAlbers, 72, 144, 45 * Deg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = CreateProjectionModelByTag(c.tag, view);
        EXPECT_EQ(m->XOrigin, 400);
        EXPECT_EQ(m->YOrigin, 299);
        EXPECT_EQ(m->ScaleFactor(), 1.0L);
        EXPECT_EQ(m->XRotation(), 126'900'000);
        EXPECT_EQ(m->YRotation(), 0);
        EXPECT_EQ(m->ZRotation(), 0);
        EXPECT_EQ(m->CentralMeridian(), 0);
        EXPECT_EQ(m->SecondParallel(), 0);
        EXPECT_EQ(m->FirstParallel(), c.firstParallel);
        EXPECT_EQ(m->YAxisChanges, yaCentralMeridian);
        EXPECT_EQ(m->XAxisChanges, xaYOrigin);
        EXPECT_EQ(m->MeridianSegments(), c.meridianSegments);
        EXPECT_EQ(m->ParallelSegments(), c.parallelSegments);
    }
}

// ---------------------------------------------------------------------------
// Geo to pixel

TEST_F(Projection, HandWorkedPixels)
{
    // Worked with R s = 57.29578 pixels per radian: Mercator y(45) =
    // ln tan 67.5 = 0.881374 -> 50.499; Behrmann y(90) = 57.2958 / cos 30 =
    // 66.159, x(-180) = -pi cos 30 x 57.2958 = -155.885; Peters y(90) = 81.028;
    // equidistant (90 E, 45 N): rho 90, azimuth 45 -> 63.64 each way;
    // Albers (45, 0): n = sin 45 / 2, q = 1, rho0 = 2 sqrt 2; the pole's
    // rho = sqrt(1 - 2n) / n = 1.530734 -> y 74.352; (90 E, 0): theta = n pi/2
    // -> x rho0 sin theta = 85.444, y rho0 (1 - cos theta) = 24.355.
    struct Case {
        const char* name;
        int tag;
        long double scale;
        TGeoPoint point;
        bool visible;
        int32_t x, y;
    };
    const Case cases[] = {
        {"plate carree 10 E 20 N", tagCartesian, OnePixelPerDegree, Geo(10, 20), true, 410, 280},
        {"plate carree 95 N stored, not visible", tagCartesian, OnePixelPerDegree, Geo(0, 95), false, 400, 205},
        {"plate carree 180 W visible", tagCartesian, OnePixelPerDegree, Geo(-180, 0), true, 220, 300},
        {"plate carree halves to even: 2.5", tagCartesian, 0.5L, MakeGeoPoint(5, -5), true, 402, 302},
        {"plate carree halves to even: 3.5", tagCartesian, 0.5L, MakeGeoPoint(7, 7), true, 404, 296},
        {"Mercator 45 N", tagMercator, OnePixelPerDegree, Geo(30, 45), true, 430, 250},
        {"Mercator 89 S, the limit", tagMercator, OnePixelPerDegree, Geo(0, -89), true, 400, 300 + 272},
        {"Behrmann pole", tagBehrmann, OnePixelPerDegree, Geo(0, 90), true, 400, 300 - 66},
        {"Behrmann 180 W", tagBehrmann, OnePixelPerDegree, Geo(-180, 0), true, 400 - 156, 300},
        {"Peters pole", tagPeters, OnePixelPerDegree, Geo(0, -90), true, 400, 300 + 81},
        {"equidistant 90 E", tagEquidistant, OnePixelPerDegree, Geo(90, 0), true, 490, 300},
        {"equidistant north pole", tagEquidistant, OnePixelPerDegree, Geo(0, 90), true, 400, 210},
        {"equidistant 90 E 45 N", tagEquidistant, OnePixelPerDegree, Geo(90, 45), true, 464, 236},
        {"equidistant 90 W 45 S", tagEquidistant, OnePixelPerDegree, Geo(-90, -45), true, 336, 364},
        {"sinusoidal 90 E 60 N", tagSinusoidal, OnePixelPerDegree, Geo(90, 60), true, 445, 240},
        {"Albers origin", tagAlbers, OnePixelPerDegree, Geo(0, 0), true, 400, 300},
        {"Albers north pole", tagAlbers, OnePixelPerDegree, Geo(0, 90), true, 400, 226},
        {"Albers 90 E", tagAlbers, OnePixelPerDegree, Geo(90, 0), true, 485, 276},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = Make(c.tag, c.scale);
        EXPECT_EQ(m->GeoToPixel(c.point, 3), c.visible);
        EXPECT_EQ(At(3), (TScreenPoint{c.x, c.y}));
    }
}

TEST_F(Projection, MercatorRemembersNoWrongLatitude)
{
    // One pixel per globe unit: y = ln tan(45 + lat / 2) x 972e6 / pi,
    // worked to 20 digits (45 N 272,694,528.237; 30 S -169,953,788.147;
    // 60.5 N 412,904,394.463), the view's origin at (400, 300).
    const auto m = Make(tagMercator, 1);
    struct Case { const char* name; int32_t latitude; int32_t y; };
    const Case cases[] = {
        {"45 N", 45 * Deg, 300 - 272'694'528},
        {"30 S", -30 * Deg, 300 + 169'953'788},
        {"60.5 N", 60 * Deg + Deg / 2, 300 - 412'904'394},
    };
    const auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(m->GeoToPixel(MakeGeoPoint(0, c.latitude), 0));
            EXPECT_EQ(At(0), (TScreenPoint{400, c.y}));
        }
    };
    check();
    // Many more latitudes than anything could keep (to 85 degrees, where y
    // still fits the pixel range), each checked against its neighbour one
    // unit north: y grows by sec(latitude) units a unit.
    for (int32_t lat = -459'000'000; lat < 459'000'000; lat += 4'801) {
        ASSERT_TRUE(m->GeoToPixel(MakeGeoPoint(0, lat), 0));
        ASSERT_TRUE(m->GeoToPixel(MakeGeoPoint(0, lat + 1), 1));
        const double secant = 1 / std::cos(lat / static_cast<double>(Deg) * 3.14159265358979 / 180);
        ASSERT_NEAR(At(0).Y - At(1).Y, secant, 1.01) << lat;
    }
    check();
}

TEST_F(Projection, MercatorLimits)
{
    const auto m = Make(tagMercator, OnePixelPerDegree);
    // Outside the limits nothing is stored.
    PointBuffer().At(1) = TScreenPoint{-7, -7};
    EXPECT_FALSE(m->GeoToPixel(Geo(0, 89.5L), 1));
    EXPECT_FALSE(m->GeoToPixel(Geo(0, -90), 1));
    EXPECT_EQ(At(1), (TScreenPoint{-7, -7}));
}

TEST_F(Projection, GlobeFacingZeroZero)
{
    // s = 1e-6: Rp = 309.397 pixels. (60 E, 30 N): x = Rp cos 30 sin 60 =
    // 232.048, y = Rp sin 30 = 154.699 (up).
    const auto m = FacingGlobe(1e-6L);
    EXPECT_TRUE(m->GeoToPixel(Geo(0, 0), 0));
    EXPECT_EQ(At(0), (TScreenPoint{400, 300}));
    EXPECT_FALSE(m->GeoToPixel(Geo(180, 0), 1));
    EXPECT_EQ(At(1), (TScreenPoint{400, 300}));
    EXPECT_TRUE(m->GeoToPixel(Geo(60, 30), 2));
    EXPECT_EQ(At(2), (TScreenPoint{632, 145}));
    EXPECT_FALSE(m->GeoToPixel(Geo(-120, -30), 3));  // behind, still stored
    EXPECT_EQ(At(3), (TScreenPoint{400 - 232, 300 + 155}));

    // The far side of a transparent globe is drawn in a pass of its own.
    view.FarSide = true;
    EXPECT_TRUE(m->GeoToPixel(Geo(180, 0), 0));
    EXPECT_FALSE(m->GeoToPixel(Geo(0, 0), 0));
}

TEST_F(Projection, GlobeRotations)
{
    const auto m = FacingGlobe(1e-6L);
    struct Case { const char* name; int index; int32_t value; int32_t stored; TGeoPoint atCentre; };
    const Case cases[] = {
        {"X 100 degrees is held at 90", 0, 100 * Deg, 90 * Deg, Geo(0, 90)},
        {"X -100 degrees is held at -90", 0, -100 * Deg, -90 * Deg, Geo(0, -90)},
        {"X 45 degrees", 0, 45 * Deg, 45 * Deg, Geo(0, 45)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int changes = view.ViewChanges;
        m->SetParameter(c.index, c.value);
        EXPECT_EQ(m->Parameter(c.index), c.stored);
        EXPECT_EQ(view.ViewChanges, changes + 1);
        EXPECT_TRUE(m->GeoToPixel(c.atCentre, 0));
        EXPECT_EQ(At(0), (TScreenPoint{400, 300}));
    }
    m->SetParameter(0, 0);
    m->SetParameter(1, 200 * Deg);  // wrapped to 160 W, which comes to the centre
    EXPECT_EQ(m->YRotation(), -160 * Deg);
    EXPECT_TRUE(m->GeoToPixel(Geo(-160, 0), 0));
    EXPECT_EQ(At(0), (TScreenPoint{400, 300}));
    m->SetParameter(2, -190 * Deg);
    EXPECT_EQ(m->ZRotation(), 170 * Deg);
}

TEST_F(Projection, PixelsFarOffTheCanvasAreHeldAtTheLimit)
{
    // At 4 pixels per globe unit half the world is about 3.9e9 pixels away,
    // beyond 32 bits: held at the limit, the side is kept.
    const auto flat = Make(tagCartesian, 4.0L);
    flat->GeoToPixel(Geo(179, -89), 0);
    EXPECT_EQ(At(0), (TScreenPoint{TPrjModel::PixelLimit, TPrjModel::PixelLimit}));
    flat->GeoToPixel(Geo(-179, 89), 0);
    EXPECT_EQ(At(0), (TScreenPoint{-TPrjModel::PixelLimit, -TPrjModel::PixelLimit}));
    const auto globe = FacingGlobe(4.0L);
    globe->GeoToPixel(Geo(90, 0), 0);
    EXPECT_EQ(At(0).X, TPrjModel::PixelLimit);
}

// ---------------------------------------------------------------------------
// Pixel to geo

// Round trips at s = 1e-3 (5,400 pixels per degree, R s = 309,397 pixels per
// radian). A pixel is rounded by up to half a pixel, 500 globe units, so a
// point comes back within 1,000 where the projection stretches little. Where
// it squeezes latitudes together (the cylindrical equal-area and Albers
// poles, the globe's limb) a pixel error e (in radians, 0.71 px / R s at
// most) becomes an angle of sqrt(2 e x rho): 0.12 degree at the globe's limb,
// 0.14 at the Albers south pole (rho = 3.695, n = 0.354), so 800,000 globe
// units (0.148 degree) there. The longitude of a pole is not compared.
TEST_F(Projection, RoundTripsOfTheFlatModels)
{
    struct Point { const char* name; long double lonFromCentre, lat; int32_t tolLon, tolLat; };
    const Point points[] = {
        {"centre", 0, 0, 1000, 1000},
        {"mid", 47.3L, -33.3L, 1000, 1000},
        {"date line, 180 W", -180, 0, 1000, 1000},
        {"date line, just east", 179.999L, 12, 1000, 1000},
        {"date line, just west", -179.999L, -12, 1000, 1000},
        {"north pole", 25, 90, -1, 800'000},
        {"south pole", -25, -90, -1, 800'000},
        {"near the north pole", 120, 89.5L, -1, 100'000},
    };
    const int tags[] = {tagCartesian, tagMercator, tagEquidistant, tagSinusoidal, tagPeters, tagAlbers, tagBehrmann};
    const int32_t meridians[] = {0, 30 * Deg, -150 * Deg};
    for (const int tag : tags)
        for (const int32_t cm : meridians)
            for (const auto& p : points) {
                SCOPED_TRACE(std::string(p.name) + ", tag " + std::to_string(tag) + ", central meridian " +
                             std::to_string(cm / Deg));
                const auto m = Make(tag, 1e-3L);
                m->SetParameter(3, cm);
                long double lat = p.lat;
                if (tag == tagMercator)
                    lat = std::clamp<long double>(lat, -89, 89);  // its world ends at 89 degrees
                const TGeoPoint geo = MakeGeoPoint(
                    static_cast<int32_t>(WrapLongitude(cm + std::llround(p.lonFromCentre * Deg))),
                    static_cast<int32_t>(std::llround(lat * Deg)));
                ASSERT_TRUE(m->GeoToPixel(geo, 0));
                const TScreenPoint pixel = At(0);
                ASSERT_TRUE(m->PixelToGeo(pixel.X, pixel.Y, 1));
                const TScreenPoint back = At(1);
                EXPECT_GE(back.X, -HalfTurn);  // 180 E is kept as 180 W
                EXPECT_LT(back.X, HalfTurn);
                if (p.tolLon >= 0) {
                    const int64_t dLon = WrapLongitude(int64_t{back.X} - geo.Longitude);
                    EXPECT_LE(std::llabs(dLon), p.tolLon) << "longitude " << back.X << " for " << geo.Longitude;
                }
                EXPECT_LE(std::llabs(int64_t{back.Y} - geo.Latitude), p.tolLat)
                    << "latitude " << back.Y << " for " << geo.Latitude;
            }
}

// The globe at the same scale: 500 globe units per half pixel, stretched
// where the surface is seen at a slant; (40 E, 50 N) under the default tilt
// lies 41 degrees from the centre: 707 x (1 / cos 41) / cos 50 = 1,450 in
// longitude.
TEST_F(Projection, RoundTripsOfTheGlobe)
{
    struct Case { const char* name; int32_t xRot, yRot; long double lon, lat; int32_t tolLon, tolLat; };
    const Case cases[] = {
        {"centre", 0, 0, 0, 0, 1000, 1000},
        {"default tilt", 126'900'000, 0, 40, 50, 1500, 1000},
        {"north pole tilted towards the viewer", 45 * Deg, 0, 10, 90, -1, 1000},
        {"south pole tilted towards the viewer", -45 * Deg, 0, 10, -90, -1, 1000},
        {"date line at the centre", 0, 180 * Deg, -180, 10, 1000, 1000},
        {"date line, east side", 20 * Deg, 170 * Deg, 179.999L, 0, 1000, 1000},
        {"date line, west side", 20 * Deg, -170 * Deg, -179.999L, 0, 1000, 1000},
        {"limb, east", 0, 0, 89.99L, 0, 700'000, 1000},
        {"limb, north", 0, 0, 0, 89.99L, -1, 700'000},
        {"limb seen from 100 W", 30 * Deg, -100 * Deg, -10.01L, 0, 700'000, 700'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = Make(tagGlobe, 1e-3L);
        m->SetParameter(0, c.xRot);
        m->SetParameter(1, c.yRot);
        const TGeoPoint geo = Geo(c.lon, c.lat);
        ASSERT_TRUE(m->GeoToPixel(geo, 0));
        const TScreenPoint pixel = At(0);
        ASSERT_TRUE(m->PixelToGeo(pixel.X, pixel.Y, 1));
        const TScreenPoint back = At(1);
        EXPECT_GE(back.X, -HalfTurn);
        EXPECT_LT(back.X, HalfTurn);
        if (c.tolLon >= 0) {
            EXPECT_LE(std::llabs(WrapLongitude(int64_t{back.X} - geo.Longitude)), c.tolLon) << back.X;
        }
        EXPECT_LE(std::llabs(int64_t{back.Y} - geo.Latitude), c.tolLat) << back.Y;
    }
}

TEST_F(Projection, PixelsOffTheWorld)
{
    // At one pixel per degree (R s = 57.2958): the globe at s = 1e-6 has Rp =
    // 309.397, so pixel 709 right of centre + 1 touches the rim's pixel and
    // + 2 does not; equidistant's disc has radius 180; Albers' apex lies
    // rho0 x 57.2958 = 162.06 pixels above the origin, and the fan's
    // pixels lie 1.53 to 3.70 radians (88 to 212 pixels) from it: straight
    // above the apex at that distance is no point of the map; sinusoidal at 60 N
    // ends 90 pixels either side; Peters' top edge is 81 pixels up.
    struct Case {
        const char* name;
        int tag;
        long double scale;
        int32_t centralMeridian;
        int32_t x, y;
        bool onMap;
        long double lonDeg, latDeg;  // expected when on the map
        long double tolDeg;
    };
    const Case cases[] = {
        {"globe centre", tagGlobe, 1e-6L, 0, 400, 300, true, 0, 0, 0.2L},
        {"globe next to the rim", tagGlobe, 1e-6L, 0, 400 + 310, 300, true, 90, 0, 0.01L},
        {"globe two pixels outside", tagGlobe, 1e-6L, 0, 400 + 311, 300, false, 0, 0, 0},
        {"globe far corner", tagGlobe, 1e-6L, 0, 0, 0, false, 0, 0, 0},
        {"plate carree beyond the top", tagCartesian, OnePixelPerDegree, 0, 400, 300 - 92, false, 0, 0, 0},
        {"plate carree top edge", tagCartesian, OnePixelPerDegree, 0, 400, 300 - 90, true, 0, 90, 0.01L},
        {"plate carree repeats sideways", tagCartesian, OnePixelPerDegree, 0, 400 + 190, 300, true, -170, 0, 0.01L},
        {"Mercator beyond its 89 degrees", tagMercator, OnePixelPerDegree, 0, 400, 300 - 300, false, 0, 0, 0},
        {"equidistant left of the origin is west", tagEquidistant, OnePixelPerDegree, 30 * Deg, 390, 300, true, 20, 0,
         0.01L},
        {"equidistant origin is the central meridian", tagEquidistant, OnePixelPerDegree, 30 * Deg, 400, 300, true, 30,
         0, 0.01L},
        {"equidistant outside its disc", tagEquidistant, OnePixelPerDegree, 0, 400 + 150, 300 - 150, false, 0, 0, 0},
        {"Albers above the apex", tagAlbers, OnePixelPerDegree, 0, 400, 46, false, 0, 0, 0},
        {"Albers above the apex, aside", tagAlbers, OnePixelPerDegree, 0, 410, 46, false, 0, 0, 0},
        {"Albers beside the fan", tagAlbers, OnePixelPerDegree, 0, 400 - 300, 300 - 100, false, 0, 0, 0},
        {"sinusoidal beyond its outline at 60 N", tagSinusoidal, OnePixelPerDegree, 0, 400 + 100, 300 - 60, false, 0, 0,
         0},
        {"sinusoidal inside at 60 N", tagSinusoidal, OnePixelPerDegree, 0, 400 + 80, 300 - 60, true, 160, 60, 0.05L},
        {"Peters above its top", tagPeters, OnePixelPerDegree, 0, 400, 300 - 83, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = Make(c.tag, c.scale);
        if (c.tag == tagGlobe)
            m->SetParameter(0, 0);
        m->SetParameter(3, c.centralMeridian);
        PointBuffer().At(0) = TScreenPoint{-7, -7};
        ASSERT_EQ(m->PixelToGeo(c.x, c.y, 0), c.onMap);
        if (!c.onMap) {
            EXPECT_EQ(At(0), (TScreenPoint{-7, -7}));
            continue;
        }
        EXPECT_NEAR(At(0).X / static_cast<double>(Deg), static_cast<double>(c.lonDeg), static_cast<double>(c.tolDeg));
        EXPECT_NEAR(At(0).Y / static_cast<double>(Deg), static_cast<double>(c.latDeg), static_cast<double>(c.tolDeg));
    }
}

TEST_F(Projection, ArithmeticFailuresAreOffTheMap)
{
    for (const int tag : {tagCartesian, tagMercator, tagSinusoidal, tagGlobe}) {
        SCOPED_TRACE(tag);
        const auto m = Make(tag, 0.0L);
        EXPECT_FALSE(m->PixelToGeo(410, 300, 0));
    }
}

// ---------------------------------------------------------------------------
// Rotations of the flat models

TEST_F(Projection, FlatRotationsPanOrShift)
{
    struct Case {
        const char* name;
        TXAxisChanges xAxis;
        TYAxisChanges yAxis;
        int32_t centralParallel;
        int index;
        int32_t value;
        int32_t xOrigin, yOrigin, centralMeridian, wantCentralParallel;
        int viewChanges;
    };
    const int32_t x0 = 126'900'000;  // the default X rotation
    const Case cases[] = {
        {"Y rotation shifts the central meridian", xaYOrigin, yaCentralMeridian, 0, 1, 10 * Deg, 400, 300, 10 * Deg, 0,
         0},
        {"Y rotation pans sideways", xaYOrigin, yaXOrigin, 0, 1, 10 * Deg, 390, 300, 0, 0, 1},
        {"X rotation pans vertically", xaYOrigin, yaCentralMeridian, 0, 0, x0 + 5 * Deg, 400, 305, 0, 0, 1},
        {"X rotation shifts the central parallel", xaCentralParallel, yaCentralMeridian, 0, 0, x0 + 5 * Deg, 400, 300,
         0, 5 * Deg, 0},
        {"central parallel at 90 stays", xaCentralParallel, yaCentralMeridian, 90 * Deg, 0, x0 + 5 * Deg, 400, 300, 0,
         90 * Deg, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.ViewChanges = 0;
        const auto m = Make(tagCartesian, OnePixelPerDegree);
        m->XAxisChanges = c.xAxis;
        m->YAxisChanges = c.yAxis;
        m->SetParameter(6, c.centralParallel);
        m->SetParameter(c.index, c.value);
        EXPECT_EQ(m->Parameter(c.index), c.value);
        EXPECT_EQ(m->XOrigin, c.xOrigin);
        EXPECT_EQ(m->YOrigin, c.yOrigin);
        EXPECT_EQ(m->CentralMeridian(), c.centralMeridian);
        EXPECT_EQ(m->CentralParallel(), c.wantCentralParallel);
        EXPECT_EQ(view.ViewChanges, c.viewChanges);
    }
}

TEST_F(Projection, CentralMeridianFollowsYRotationAcrossTheDateLine)
{
    const auto m = Make(tagCartesian, OnePixelPerDegree);
    m->SetParameter(1, 170 * Deg);
    m->SetParameter(1, 190 * Deg);
    EXPECT_EQ(m->CentralMeridian(), -170 * Deg);
    EXPECT_TRUE(m->GeoToPixel(Geo(-170, 0), 0));
    EXPECT_EQ(At(0).X, 400);
    // Raw rotations can be two turns apart: -2e9 - 190 deg - 170 deg =
    // -3,944,000,000 is -56,000,000 two turns on; then 2e9 + 2e9 - 56,000,000
    // = 3,944,000,000 is 56,000,000.
    m->SetParameter(1, -2'000'000'000);
    EXPECT_EQ(m->CentralMeridian(), -56'000'000);
    m->SetParameter(1, 2'000'000'000);
    EXPECT_EQ(m->CentralMeridian(), 56'000'000);
}

TEST_F(Projection, StandardParallels)
{
    // Worked: (30, 60): n = (0.5 + 0.866025) / 2 = 0.683013, q = 0.75 + n =
    // 1.433013, rho0 = sqrt q / n = 1.752654. (30, -30): n would be 0, so 1;
    // q = 0.75 + 1 = 1.75, rho0 = 1.322876.
    auto albers = Make(tagAlbers, OnePixelPerDegree);
    auto* a = dynamic_cast<TAlbersEqualAreaConicPrj*>(albers.get());
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(static_cast<double>(a->N()), 0.353553, 1e-6);
    EXPECT_NEAR(static_cast<double>(a->Q()), 1.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(a->Rho0()), 2.828427, 1e-6);
    a->SetParameter(4, 30 * Deg);
    a->SetParameter(5, 60 * Deg);
    EXPECT_NEAR(static_cast<double>(a->N()), 0.683013, 1e-6);
    EXPECT_NEAR(static_cast<double>(a->Q()), 1.433013, 1e-6);
    EXPECT_NEAR(static_cast<double>(a->Rho0()), 1.752654, 1e-6);
    a->SetParameter(5, -30 * Deg);
    EXPECT_EQ(a->N(), 1.0L);
    EXPECT_NEAR(static_cast<double>(a->Q()), 1.75, 1e-12);
    EXPECT_NEAR(static_cast<double>(a->Rho0()), 1.322876, 1e-6);
    // Those parallels give no answer near the north pole: no pixel, no failure.
    EXPECT_FALSE(a->GeoToPixel(Geo(0, 89), 0));

    // A cylindrical equal-area on the equator stretches nothing: 90 degrees
    // north is R s = 57.3 pixels up.
    auto peters = Make(tagPeters, OnePixelPerDegree);
    peters->SetParameter(4, 0);
    peters->GeoToPixel(Geo(0, 90), 0);
    EXPECT_EQ(At(0).Y, 300 - 57);
}

// ---------------------------------------------------------------------------
// Visibility and clipping

TEST(ScreenBox, BoxAgainstTheCanvas)
{
    AddGlobeInstance(96);
    struct Case { const char* name; std::vector<TScreenPoint> points; bool visible; int clipCode; };
    const Case cases[] = {
        {"inside", {{10, 10}, {700, 500}}, true, 0},
        {"left of the canvas", {{-50, 10}, {-1, 500}}, false, 0x11},
        {"across the left edge", {{-50, 10}, {20, 500}}, true, 0x10},
        {"below the canvas", {{10, 601}, {700, 900}}, false, 0x88},
        {"covering the canvas", {{-5, -5}, {900, 900}}, true, 0x5A},
        {"corner to corner beyond two edges", {{-10, 700}, {-5, 800}}, false, 0x99},
    };
    FakeView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.points.size(); ++i)
            PointBuffer().At(static_cast<int>(i)) = c.points[i];
        uint8_t clip = 255;
        EXPECT_EQ(view.TProjectionView::ScreenBoxVisible(static_cast<int>(c.points.size()), clip), c.visible);
        EXPECT_EQ(clip, c.clipCode);
    }
    uint8_t clip = 0;
    EXPECT_FALSE(view.TProjectionView::ScreenBoxVisible(1, clip));
    RemoveGlobeInstance();
}

TEST_F(Projection, RectAcrossTheDateLineIsTestedInTwoParts)
{
    // Bounds from 170 E, 20 degrees wide, 10 high: first 170 E to 180 E (180 E
    // is stored as 180 W, x 220), then 180 W to 170 W. One pixel per degree.
    const auto m = Make(tagCartesian, OnePixelPerDegree);
    view.ForceBox = 0;
    FakeObject object;
    uint8_t clip = 0;
    EXPECT_FALSE(m->RectVisible(TGeoRect{170 * Deg, 0, 20 * Deg, 10 * Deg}, &object, clip));
    ASSERT_EQ(view.Boxes.size(), 2u);
    const std::vector<TScreenPoint> first{{570, 300}, {570, 290}, {220, 290}, {220, 300}};
    const std::vector<TScreenPoint> second{{220, 300}, {220, 290}, {230, 290}, {230, 300}};
    EXPECT_EQ(view.Boxes[0], first);
    EXPECT_EQ(view.Boxes[1], second);
    EXPECT_TRUE(object.AcrossMeridian);

    // The first part visible: the second is not tested.
    view.Boxes.clear();
    view.ForceBox = 1;
    EXPECT_TRUE(m->RectVisible(TGeoRect{170 * Deg, 0, 20 * Deg, 10 * Deg}, nullptr, clip));
    EXPECT_EQ(view.Boxes.size(), 1u);
}

TEST_F(Projection, RectSamplesEvery15Degrees)
{
    // 0..40 E, 0..20 N: four corners, 15 and 30 E on both edges, 15 N on both sides.
    const auto m = Make(tagCartesian, OnePixelPerDegree);
    uint8_t clip = 255;
    EXPECT_TRUE(m->RectVisible(TGeoRect{0, 0, 40 * Deg, 20 * Deg}, nullptr, clip));
    EXPECT_EQ(clip, 0);
    ASSERT_EQ(view.Boxes.size(), 1u);
    const std::vector<TScreenPoint> samples{{400, 300}, {400, 280}, {440, 280}, {440, 300}, {415, 300},
                                            {415, 280}, {430, 300}, {430, 280}, {400, 285}, {440, 285}};
    EXPECT_EQ(view.Boxes[0], samples);
}

TEST_F(Projection, RectVisibilityOnTheGlobe)
{
    struct Case {
        const char* name;
        TGeoRect bounds;
        bool withObject;
        bool visible, partHidden, partShown, across;
    };
    const Case cases[] = {
        {"front", TGeoRect{-10 * Deg, -10 * Deg, 20 * Deg, 20 * Deg}, true, true, false, true, false},
        {"behind, no object", TGeoRect{160 * Deg, -10 * Deg, 15 * Deg, 20 * Deg}, false, false, false, false, false},
        // With an object the screen box decides; the flags tell the layer nothing shows.
        {"behind, across the date line", TGeoRect{170 * Deg, -10 * Deg, 20 * Deg, 20 * Deg}, true, true, true, false,
         true},
        {"over the limb", TGeoRect{80 * Deg, -10 * Deg, 20 * Deg, 20 * Deg}, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = FacingGlobe(1e-6L);
        FakeObject object;
        uint8_t clip = 255;
        EXPECT_EQ(m->RectVisible(c.bounds, c.withObject ? &object : nullptr, clip), c.visible);
        EXPECT_EQ(object.PartHidden, c.partHidden);
        EXPECT_EQ(object.PartShown, c.partShown);
        EXPECT_EQ(object.AcrossMeridian, c.across);
    }
}

// The quick test may only turn down a point object's bounds that the full
// test (every corner projected, the visible ones' screen box against the
// canvas) turns down too; zoomed in, it must turn down nearly all of a
// world-wide spread of boxes.
TEST_F(Projection, QuickRejectOnlyWhatTheCornersReject)
{
    const auto cornersShow = [&](TPrjModel& m, const TGeoRect& b) {
        const int64_t west = b.West, east = west + b.Width;
        const int32_t south = b.South, north = ClampToInt32(int64_t{south} + b.Height);
        const TGeoPoint corners[4] = {{WrapFully(west), south, 0},
                                      {WrapFully(east), south, 0},
                                      {WrapFully(east), north, 0},
                                      {WrapFully(west), north, 0}};
        int visible = 0;
        for (const TGeoPoint& corner : corners)
            if (m.GeoToPixel(corner, visible))
                ++visible;
        uint8_t clip = 0;
        return visible > 0 && view.TProjectionView::ScreenBoxVisible(visible, clip);
    };
    // 500 NM across the 800-pixel canvas, and the world at 2 pixels a degree.
    const long double zoomed = 800.0L / (500 * 90'000);
    const long double world = 2.0L / Deg;
    struct View {
        const char* name;
        int tag;
        long double scale;
        int32_t xRotation, yRotation;  // the globe's; a flat map pans by its origin
        int32_t xOrigin, yOrigin;
        bool farSide;
        double minRejected;  // the share of boxes the quick test must turn down
    };
    const View views[] = {
        {"globe, world", tagGlobe, world, 20 * Deg, 40 * Deg, 400, 300, false, 0.3},
        {"globe, zoomed over 51 N", tagGlobe, zoomed, 51 * Deg, -10 * Deg, 400, 300, false, 0.98},
        {"globe, zoomed, panned", tagGlobe, zoomed, -30 * Deg, 170 * Deg, -2000, 900, false, 0.98},
        {"globe, far side", tagGlobe, world, 20 * Deg, 40 * Deg, 400, 300, true, 0.3},
        {"Mercator, world", tagMercator, world, 0, 0, 400, 300, false, 0.05},
        {"Mercator, zoomed over 50 N", tagMercator, zoomed, 0, 0, -10'000, 5'900, false, 0.98},
        {"plate carree, zoomed", tagCartesian, zoomed, 0, 0, 3'000, -5'000, false, 0.98},
        {"equidistant: no quick test", tagEquidistant, zoomed, 0, 0, 400, 300, false, 0},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        view.FarSide = v.farSide;
        const auto m = Make(v.tag, v.scale);
        if (v.tag == tagGlobe) {
            m->SetParameter(0, v.xRotation);
            m->SetParameter(1, v.yRotation);
        }
        m->XOrigin = v.xOrigin;
        m->YOrigin = v.yOrigin;
        int boxes = 0, rejected = 0, wrong = 0;
        // Symbol-sized boxes (6 pixels), a degree and ten degrees wide,
        // every few degrees, up to the poles and across the date line.
        for (const int64_t half : {static_cast<int64_t>(3 / v.scale), int64_t{Deg} / 2, int64_t{5} * Deg}) {
            for (int64_t lat = -90 * Deg; lat <= 90 * Deg; lat += 3 * Deg) {
                for (int64_t lon = -180 * Deg; lon < 180 * Deg; lon += 4 * Deg + Deg / 2) {
                    const TGeoRect b{ClampToInt32(lon - half), ClampToInt32(lat - half), ClampToInt32(2 * half),
                                     ClampToInt32(2 * half)};
                    TBoxCap cap;
                    UpdateBoxCap(cap, b);
                    const bool quick = m->BoxSurelyHidden(cap);
                    ++boxes;
                    rejected += quick;
                    if (quick && cornersShow(*m, b)) {
                        ++wrong;
                        ADD_FAILURE() << "turned down, yet shows: " << lon / Deg << ", " << lat / Deg << " half "
                                      << half;
                    }
                    if (wrong > 5)
                        return;
                }
            }
        }
        EXPECT_GE(rejected, v.minRejected * boxes) << rejected << " of " << boxes;
    }
    view.FarSide = false;

    // The figures follow the bounds they were made for.
    TBoxCap cap;
    UpdateBoxCap(cap, TGeoRect{0, 0, 2 * Deg, 2 * Deg});
    EXPECT_NEAR(cap.Z, 1, 1e-3);
    UpdateBoxCap(cap, TGeoRect{89 * Deg, -Deg, 2 * Deg, 2 * Deg});
    EXPECT_NEAR(cap.X, 1, 1e-12);
    EXPECT_NEAR(cap.Radius, 2 * M_PI / 180, 1e-12);
}

TEST_F(Projection, ProjectObjectKeepsVisiblePointsAPixelApart)
{
    // One pixel per degree: 0.5 E rounds onto the first pixel, 1 E moves one
    // pixel only (kept points move more than one), 95 N is invisible.
    const auto m = Make(tagCartesian, OnePixelPerDegree);
    FakeObject object;
    object.Points = {Geo(0, 0), Geo(0.5L, 0), Geo(1, 0), Geo(0, 95), Geo(3, 0), Geo(3, 2), Geo(3, 2.5L)};
    ASSERT_EQ(m->ProjectObject(object), 3);
    EXPECT_EQ(At(0), (TScreenPoint{400, 300}));
    EXPECT_EQ(At(1), (TScreenPoint{403, 300}));
    EXPECT_EQ(At(2), (TScreenPoint{403, 298}));
}

TEST_F(Projection, GlobeClipsLinesAtTheLimb)
{
    // Rp = 309.397: 60 E lies 267.946 right of centre; 150 E is behind, its
    // mirror image 154.699 right; on the rim it is 309 right.
    struct Case { const char* name; bool partShown, partHidden; std::vector<TScreenPoint> pixels; };
    const Case cases[] = {
        {"partly hidden: the hidden end goes to the rim", true, true, {{400, 300}, {668, 300}, {709, 300}}},
        {"wholly shown: projected as it is", true, false, {{400, 300}, {668, 300}, {555, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = FacingGlobe(1e-6L);
        FakeObject object;
        object.Points = {Geo(0, 0), Geo(60, 0), Geo(150, 0)};
        object.PartShown = c.partShown;
        object.PartHidden = c.partHidden;
        ASSERT_EQ(m->ProjectObject(object), static_cast<int>(c.pixels.size()));
        EXPECT_EQ(FakeView::Points(static_cast<int>(c.pixels.size())), c.pixels);
    }
}

TEST_F(Projection, GlobeCachesPointsInSpaceOncePerObject)
{
    // s = 1e-6: one pixel is 1,000,000 globe units; a point closer than that
    // to the last cached one is not cached, nor drawn a pixel apart.
    const auto m = FacingGlobe(1e-6L);
    FakeObject object;
    object.Points = {Geo(0, 0), MakeGeoPoint(1'000'000, 0), MakeGeoPoint(1'000'001, 0), Geo(10, 0)};
    EXPECT_EQ(m->ProjectObject(object), 2);
    ASSERT_NE(object.Cache, nullptr);
    EXPECT_EQ(object.Cache->Count(), 3);
    EXPECT_EQ(object.Cache->Capacity(), 3);
    EXPECT_EQ((*object.Cache)[2], GeoPointTo3D(Geo(10, 0)));
    // The cache stands in for the points until the object drops it.
    object.Points = {Geo(50, 0)};
    EXPECT_EQ(m->ProjectObject(object), 2);
    EXPECT_EQ(At(1), (TScreenPoint{400 + 54, 300}));  // sin 10 x Rp = 53.73
    // A new rotation needs no new cache.
    m->SetParameter(1, 10 * Deg);
    EXPECT_EQ(m->ProjectObject(object), 2);
    EXPECT_EQ(At(0), (TScreenPoint{400 - 54, 300}));
    EXPECT_EQ(At(1), (TScreenPoint{400, 300}));
}

TEST_F(Projection, MercatorKeepsEachObjectsLatitudesAndDrawsAsPointByPoint)
{
    // An outline across the date line and up to both limits, with points
    // closer than a pixel and some beyond the limits: the kept y of every
    // point must give the pixels GeoToPixel gives point by point (the base
    // model's ProjectObject), in every view, before and after the view moves.
    FakeObject object;
    for (int i = 0; i <= 400; ++i) {
        const long double t = i / 400.0L;
        object.Points.push_back(Geo(160 + 40 * t, -89.5L + 179 * t));
        object.Points.push_back(Geo(160 + 40 * t + 0.001L, -89.5L + 179 * t));
    }
    object.Points.push_back(Geo(-179.99L, 89));
    object.Points.push_back(Geo(179.99L, -89));
    struct View { const char* name; long double scale; int32_t centralMeridian; int32_t xOrigin, yOrigin; };
    const View views[] = {
        {"world", OnePixelPerDegree, 0, 400, 300},
        {"zoomed on the date line", 1e-5L, 180 * Deg - 1, 400, 300},
        {"zoomed, panned far", 1e-4L, -170 * Deg, -20'000, 90'000},
        {"one unit a pixel", 1, 10 * Deg, 400, 300},
    };
    const auto m = Make(tagMercator, OnePixelPerDegree);
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        m->SetScaleFactor(v.scale);
        m->SetParameter(1, v.centralMeridian);
        m->XOrigin = v.xOrigin;
        m->YOrigin = v.yOrigin;
        const int expectedCount = m->TPrjModel::ProjectObject(object);
        const std::vector<TScreenPoint> expected = FakeView::Points(expectedCount);
        ASSERT_GT(expectedCount, 2);
        const int count = m->ProjectObject(object);
        ASSERT_NE(object.Cache, nullptr);
        EXPECT_EQ(object.Cache->Kind, TPoint3DList::TKind::MercatorY);
        EXPECT_EQ(FakeView::Points(count), expected);
    }

    // One slot serves both models: the globe does not take the Mercator
    // values for points in space, nor Mercator the globe's points.
    const auto globe = FacingGlobe(1e-6L);
    FakeObject fresh;
    fresh.Points = object.Points;
    const std::vector<TScreenPoint> globePixels = FakeView::Points(globe->ProjectObject(fresh));
    EXPECT_EQ(FakeView::Points(globe->ProjectObject(object)), globePixels);
    EXPECT_EQ(object.Cache->Kind, TPoint3DList::TKind::Space);
    m->SetScaleFactor(OnePixelPerDegree);
    m->SetParameter(1, 0);
    m->XOrigin = 400;
    m->YOrigin = 300;
    const std::vector<TScreenPoint> mercatorPixels = FakeView::Points(m->TPrjModel::ProjectObject(object));
    EXPECT_EQ(FakeView::Points(m->ProjectObject(object)), mercatorPixels);
}

TEST(PointList, GrowsLikeTheRuntimeListsAndRefusesBadSizes)
{
    TPoint3DList list;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        list.Add(TPoint3D{i, 0, 0});
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    // +4 up to 8, +16 up to 64, then a quarter: 76 + 19 = 95, 95 + 23 = 118.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[99], (TPoint3D{99, 0, 0}));

    EXPECT_EQ(GlobeErrorOf([&] { list.SetCapacity(99); }), "PointList.SetCapacity: Bad Size 99");
    EXPECT_EQ(GlobeErrorOf([&] { list.SetCapacity(134'217'728); }), "PointList.SetCapacity: Bad Size 134217728");
    EXPECT_EQ(list.Capacity(), 118);
    list.SetCapacity(100);
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_EQ(list[0], (TPoint3D{0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Outline and grid

TEST_F(Projection, FlatOutlineIsTheLimitsSeenFromGreenwich)
{
    const auto m = Make(tagCartesian, OnePixelPerDegree);
    m->SetParameter(3, 30 * Deg);
    m->ProjectBorder();
    EXPECT_EQ(m->CentralMeridian(), 30 * Deg);  // restored
    ASSERT_EQ(view.Polygons.size(), 1u);
    const auto& p = view.Polygons[0];
    ASSERT_EQ(p.size(), 108u);
    EXPECT_NE(view.PolygonClipCodes[0], 0);
    EXPECT_EQ(p[0], (TScreenPoint{220, 390}));     // 180 W, 90 S
    EXPECT_EQ(p[35], (TScreenPoint{570, 390}));    // 170 E, 90 S
    EXPECT_EQ(p[36], (TScreenPoint{580, 390}));    // just short of 180 E, northwards
    EXPECT_EQ(p[54], (TScreenPoint{580, 210}));    // then westwards along 90 N
    EXPECT_EQ(p[90], (TScreenPoint{220, 210}));    // 180 W, 90 N, southwards
    EXPECT_EQ(p[107], (TScreenPoint{220, 380}));   // 80 S

    // Mercator's outline runs along its 89-degree limits.
    const auto mercator = Make(tagMercator, OnePixelPerDegree);
    mercator->ProjectBorder();
    ASSERT_EQ(view.Polygons.size(), 2u);
    ASSERT_EQ(view.Polygons[1].size(), 108u);
    EXPECT_EQ(view.Polygons[1][0], (TScreenPoint{220, 572}));
}

TEST_F(Projection, DiscOutlines)
{
    // Globe at s = 1e-6: radius 309.397; equidistant at one pixel per degree:
    // 309,397,230 x pi / 5,400,000 = 180.00001.
    struct Case { const char* name; int tag; long double scale; int32_t radius; };
    const Case cases[] = {
        {"globe", tagGlobe, 1e-6L, 309},
        {"equidistant", tagEquidistant, OnePixelPerDegree, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.Polygons.clear();
        const auto m = Make(c.tag, c.scale);
        m->ProjectBorder();
        ASSERT_EQ(view.Polygons.size(), 1u);
        const auto& p = view.Polygons[0];
        ASSERT_EQ(p.size(), 90u);
        EXPECT_EQ(p[0], (TScreenPoint{400 + c.radius, 300}));
        EXPECT_EQ(p[45], (TScreenPoint{400 - c.radius, 300}));  // 180 degrees round
        for (const auto& q : p)
            EXPECT_NEAR(std::hypot(q.X - 400.0, q.Y - 300.0), c.radius, 1.0);
    }
}

TEST_F(Projection, TexturedBackgrounds)
{
    view.Texture = true;
    const auto flat = Make(tagCartesian, OnePixelPerDegree);
    flat->ProjectBorder();
    EXPECT_TRUE(view.Polygons.empty());
    ASSERT_EQ(view.Rects.size(), 45u * 120u);
    EXPECT_EQ(view.Rects.front(), (TGeoRect{-180 * Deg, -90 * Deg, 3 * Deg, 4 * Deg}));
    EXPECT_EQ(view.Rects[1], (TGeoRect{-177 * Deg, -90 * Deg, 3 * Deg, 4 * Deg}));
    EXPECT_EQ(view.Rects.back(), (TGeoRect{177 * Deg, 86 * Deg, 3 * Deg, 4 * Deg}));

    // The globe subdivides an octahedron 3, 4 or 5 times by scale, dropping
    // faces wholly behind: about half of 8 x 4^depth triangles remain.
    struct Case { const char* name; long double scale; size_t whole; };
    const Case cases[] = {
        {"depth 3 up to 2e-7", 2e-7L, 512},
        {"depth 4 above", 1e-6L, 2048},
        {"depth 5 above 2e-6", 3e-6L, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.Triangles.clear();
        const auto globe = FacingGlobe(c.scale);
        globe->ProjectBorder();
        EXPECT_GT(view.Triangles.size(), c.whole / 2 - 1);
        EXPECT_LT(view.Triangles.size(), c.whole * 3 / 4);
        for (const auto& t : view.Triangles) {
            // A triangle keeps to one side of the date line: the eastern
            // faces' corners lie at -1 globe unit or east of it, the western
            // ones' at -1 or west of it.
            const bool allEast = std::all_of(t.begin(), t.end(), [](const TGeoPoint& p) { return p.Longitude >= -1; });
            const bool allWest = std::all_of(t.begin(), t.end(), [](const TGeoPoint& p) { return p.Longitude <= -1; });
            EXPECT_TRUE(allEast || allWest);
            for (const auto& corner : t) {
                EXPECT_GE(corner.Longitude, -HalfTurn);
                EXPECT_LT(corner.Longitude, HalfTurn);
                EXPECT_LE(std::abs(corner.Latitude), 90 * Deg);
            }
        }
    }
}

TEST_F(Projection, Graticule)
{
    // Meridians get the model's meridian segments, half parallels its parallel segments.
    struct Case {
        const char* name;
        int tag;
        int lonStep, latStep;
        size_t lines;
        int meridianSegments, parallelSegments;
    };
    const Case cases[] = {
        {"flat, 90 and 45 degrees", tagCartesian, 90, 45, 4 + 2 * 4, 72, 144},
        {"globe, 90 and 45 degrees", tagGlobe, 90, 45, 4 + 2 * 4, 36, 72},
        {"parallels only, every 30 degrees", tagCartesian, 0, 30, 3 * 4, 72, 144},
        {"nothing", tagCartesian, 0, 0, 0, 72, 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.Lines.clear();
        view.Pen.clear();
        view.LonStep = c.lonStep;
        view.LatStep = c.latStep;
        const auto m = Make(c.tag, OnePixelPerDegree);
        m->PaintGraticule();
        EXPECT_EQ(view.Pen, (std::vector<std::string>{"dotted", "solid"}));
        ASSERT_EQ(view.Lines.size(), c.lines);
        if (c.lonStep > 0) {
            EXPECT_EQ(view.Lines[0].From, Geo(-180, 89));
            EXPECT_EQ(view.Lines[0].To, Geo(-180, -89));
            EXPECT_EQ(view.Lines[0].Segments, c.meridianSegments);
            EXPECT_EQ(view.Lines[3].From, Geo(90, 89));
        }
        if (c.latStep > 0) {
            const size_t first = c.lonStep > 0 ? 4 : 0;
            // The equator twice, each time as two halves from 0 to either side.
            EXPECT_EQ(view.Lines[first].From, Geo(0, 0));
            EXPECT_EQ(view.Lines[first].To, MakeGeoPoint(HalfTurn - 1, 0));
            EXPECT_EQ(view.Lines[first].Segments, c.parallelSegments);
            EXPECT_EQ(view.Lines[first + 1].To, MakeGeoPoint(-HalfTurn + 1, 0));
            EXPECT_EQ(view.Lines[first + 3].To, MakeGeoPoint(-HalfTurn + 1, 0));
            EXPECT_EQ(view.Lines[first + 6].To, MakeGeoPoint(HalfTurn - 1, -c.latStep * Deg));
            EXPECT_EQ(view.Lines[first + 7].To, MakeGeoPoint(-HalfTurn + 1, -c.latStep * Deg));
        }
    }
}

TEST_F(Projection, WorldExtents)
{
    // Worked: R = 309,397,209.37; Behrmann x = pi cos 30 R = 841,776,692,
    // y = R / cos 30 = 357,261,124; Mercator y = ln tan 89.5 R = 1,466,960,075;
    // the equidistant outline's radius pi x 309,397,230 = 972,000,065.
    struct Case { const char* name; int tag; double maxX, maxY; };
    const Case cases[] = {
        {"plate carree", tagCartesian, 972e6, 486e6},
        {"Mercator", tagMercator, 972e6, 1'466'960'075},
        {"globe", tagGlobe, 309'397'230, 309'397'230},
        {"equidistant", tagEquidistant, 972'000'065, 972'000'065},
        {"sinusoidal", tagSinusoidal, 972e6, 486e6},
        {"Behrmann", tagBehrmann, 841'776'692, 357'261'124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWorldExtent e = Make(c.tag, 1)->WorldExtent();
        EXPECT_NEAR(static_cast<double>(e.MaxX), c.maxX, 100);
        EXPECT_NEAR(static_cast<double>(e.MaxY), c.maxY, 100);
        EXPECT_NEAR(static_cast<double>(e.MinX), -c.maxX, 100);
        EXPECT_NEAR(static_cast<double>(e.MinY), -c.maxY, 100);
    }
}
