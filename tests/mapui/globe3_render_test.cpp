// The map control's picture: the cached bitmap and when it is rendered
// again, shapes split at the date line, great circles, texts, the day/night
// shadow, the transparent globe and animated layers, checked pixel by pixel
// on a plate carree fitted so that a degree is two pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/folders.h"

#include "mapui_fixture.h"

using namespace mapui;

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Black = 0x000000;

// The canvas's pixels (the cached picture, no paint).
QImage Cached(TGlobe3& map)
{
    return map.GetCanvasBitmap().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// ---------------------------------------------------------------------------
// The cached bitmap

TEST(Globe3Paint, OnlyARedrawRendersTheLayersAgain)
{
    auto map = MakeFlatWorld();
    int renders = 0;
    map->OnRender = [&renders](TCustomGlobe3*) { ++renders; };
    Shot(*map);
    const int first = renders;
    ASSERT_GE(first, 1);

    struct Step {
        const char* name;
        std::function<void(TGlobe3&)> action;
        int newRenders;
    };
    const Step steps[] = {
        {"exposed again: copy only", [](TGlobe3&) {}, 0},
        {"a rubber band shown: copy only", [](TGlobe3& m) { m.SetZoomRect(QRect(5, 5, 50, 50)); m.SetZoomRectShown(true); }, 0},
        {"Redraw", [](TGlobe3& m) { m.Redraw(); }, 1},
        {"pan", [](TGlobe3& m) { m.ScrollBy(10 * D, 0); }, 1},
        {"several changes inside an update", [](TGlobe3& m) {
             m.BeginUpdate();
             m.SetColor(Blue);
             m.SetGlobeColor(Green);
             m.ScrollBy(-10 * D, 0);
             m.EndUpdate();
         }, 1},
        {"a setter that changes nothing", [](TGlobe3& m) { m.SetDrawGrid(dgNone); }, 0},
    };
    int expected = first;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action(*map);
        Shot(*map);
        Shot(*map);  // a second paint never renders
        expected += step.newRenders;
        EXPECT_EQ(renders, expected);
        EXPECT_EQ(map->RenderCount(), expected);
    }
}

TEST(Globe3Paint, ImmediateDrawingGoesIntoTheCachedPicture)
{
    auto map = MakeFlatWorld();
    Shot(*map);
    const int renders = map->RenderCount();
    // Between paints: a line along the equator from 10 E to 50 E.
    map->GetCanvas().SelectPen({Red, psSolid, 1});
    map->DrawGeoLine(Geo(10, 0), Geo(50, 0), 4);
    EXPECT_TRUE(Is(Cached(*map), FlatPixel(30, 0), Red));
    const QImage shown = Shot(*map);
    EXPECT_TRUE(Is(shown, FlatPixel(30, 0), Red));
    EXPECT_EQ(map->RenderCount(), renders);
    // Until the map is rendered again.
    map->Redraw();
    EXPECT_FALSE(Is(Shot(*map), FlatPixel(30, 0), Red));
}

TEST(Globe3Paint, BackgroundGlobeAndHandMadeLand)
{
    auto map = MakeFlatWorld();
    map->SetColor(Black);
    map->SetGlobeColor(Blue);
    // A 20 x 20 degree block of "land" round (20 E, 10 N).
    AddShape(*map, {Geo(10, 0), Geo(30, 0), Geo(30, 20), Geo(10, 20)}, Green, true);
    const QImage image = Shot(*map);
    EXPECT_TRUE(Is(image, FlatPixel(20, 10), Green));
    EXPECT_TRUE(Is(image, FlatPixel(-100, -30), Blue)) << "ocean inside the world outline";
    EXPECT_FALSE(Is(image, FlatPixel(50, 10), Green));

    // A globe: the world outline is a disc, black outside it.
    auto globe = MakeMap(300, 300);
    globe->SetDrawGrid(dgNone);
    globe->SetColor(Black);
    globe->SetGlobeColor(Blue);
    globe->SetZoom(0);
    const QImage disc = Shot(*globe);
    EXPECT_TRUE(Is(disc, QPoint(150, 150), Blue));
    EXPECT_TRUE(Is(disc, QPoint(3, 3), Black));
}

TEST(Globe3Paint, GraticuleBehindOrInFrontOfTheLayers)
{
    struct Case {
        const char* name;
        TDrawGrid grid;
        bool gridOverLand;  // at a grid crossing inside the land block
        bool gridOverSea;
    };
    const Case cases[] = {
        {"no grid", dgNone, false, false},
        {"behind", dgBehind, false, true},
        {"in front", dgInFront, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeFlatWorld();
        map->SetGlobeColor(Blue);
        map->GridPen.SetPenColor(Red);
        map->SetDrawGrid(c.grid);
        AddShape(*map, {Geo(5, 5), Geo(40, 5), Geo(40, 40), Geo(5, 40)}, Green, true);
        const QImage image = Shot(*map);
        // The dotted grid: look along the 30 N parallel for any grid pixel.
        const auto gridAlong = [&image](int fromLon, int toLon) {
            for (int lon = fromLon; lon <= toLon; ++lon)
                if (Is(image, FlatPixel(lon, 30), Red))
                    return true;
            return false;
        };
        EXPECT_EQ(gridAlong(10, 35), c.gridOverLand);
        EXPECT_EQ(gridAlong(-60, -10), c.gridOverSea);
    }
}

TEST(Globe3Paint, OnPaintDrawsOnTheWindowOverThePicture)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    map->OnPaint = [](TCustomGlobe3* sender) {
        auto* m = static_cast<TGlobe3*>(sender);
        m->GetCanvas().SelectPen({Red, psSolid, 1});
        m->DrawGeoLine(Geo(-50, -10), Geo(-10, -10), 4);
    };
    const QImage shown = Shot(*map);
    EXPECT_TRUE(Is(shown, FlatPixel(-30, -10), Red));
    EXPECT_FALSE(Is(Cached(*map), FlatPixel(-30, -10), Red));
}

TEST(Globe3Paint, AFailingRenderStillShowsThePictureAndReportsOnceAfterThePaint)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    std::vector<std::string> errors;
    map->OnError = [&errors](TLayeredGlobe*, const std::string& text) { errors.push_back(text); };
    int paints = 0;
    map->OnPaint = [&paints](TCustomGlobe3*) { ++paints; };
    map->OnRender = [](TCustomGlobe3*) { throw std::runtime_error("render failed"); };
    const QImage image = Shot(*map);
    EXPECT_TRUE(Is(image, FlatPixel(-100, -30), Blue));
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(errors.empty()) << "not shown inside the paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"render failed"});
}

// ---------------------------------------------------------------------------
// Date line

namespace {

// The box 170 E to 170 W, 0 to 10 N, whose north edge is a saw of 12,000
// teeth between 10 and 12 N: every point lies 4 pixels from the one before,
// so each side of the date line keeps about 6,000 points on the canvas.
std::vector<TGeoPoint> SawToothBox()
{
    std::vector<TGeoPoint> points = {Geo(170, 0), Geo(-170, 0)};
    constexpr int Teeth = 12'000;
    for (int i = 0; i <= Teeth; ++i) {
        const double lon = -170 - 20.0 * i / Teeth;  // westward across 180
        points.push_back(Geo(lon < -180 ? lon + 360 : lon, i % 2 ? 12 : 10));
    }
    return points;
}

} // namespace

TEST(Globe3DateLine, LinesAndOutlinesAreSplitAtTheMeridianOppositeTheCentre)
{
    struct Case {
        const char* name;
        bool polygon;
        std::vector<TGeoPoint> points;
        QPoint eastPiece, westPiece;
    };
    const Case cases[] = {
        {"line 170 E to 170 W along 10 N", false, {Geo(170, 10), Geo(-170, 10)}, FlatPixel(175, 10),
         FlatPixel(-175, 10)},
        {"box 170 E to 170 W, 0 to 10 N", true, {Geo(170, 0), Geo(-170, 0), Geo(-170, 10), Geo(170, 10)},
         FlatPixel(175, 5), FlatPixel(-175, 5)},
        {"the box with a saw of 12,000 points", true, SawToothBox(), FlatPixel(175, 5), FlatPixel(-175, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeFlatWorld();
        map->SetGlobeColor(Blue);
        AddShape(*map, c.points, Red, c.polygon);
        const QImage image = Shot(*map);
        EXPECT_TRUE(Is(image, c.eastPiece, Red));
        EXPECT_TRUE(Is(image, c.westPiece, Red));
        // Nothing across the map between the pieces.
        for (int lon = -160; lon <= 160; lon += 5)
            EXPECT_FALSE(Is(image, FlatPixel(lon, c.polygon ? 5 : 10), Red)) << lon;
    }
}

TEST(Globe3DateLine, GreatCirclesTakeTheArcTheModeAsksFor)
{
    struct Case {
        const char* name;
        int mode;
        TGeoPoint from, to;
        std::vector<QPoint> on, off;
    };
    // Along the equator from 0 to 90 E: the short arc passes 45 E, the long
    // one 135 W, the full circle both. From 60 N 0 E to 60 N 90 E the short
    // arc bulges north of the parallel: its middle at 45 E lies at about
    // 67.8 N (tan lat = tan 60 / cos 45).
    const Case cases[] = {
        {"short arc", 0, Geo(0, 0), Geo(90, 0), {FlatPixel(45, 0)}, {FlatPixel(-135, 0)}},
        {"long arc", 1, Geo(0, 0), Geo(90, 0), {FlatPixel(-135, 0)}, {FlatPixel(45, 0)}},
        {"whole circle", 2, Geo(0, 0), Geo(90, 0), {FlatPixel(45, 0), FlatPixel(-135, 0)}, {}},
        {"north of the parallel", 0, Geo(0, 60), Geo(90, 60), {FlatPixel(45, 67.8)}, {FlatPixel(45, 60)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeFlatWorld();
        map->SetGlobeColor(Blue);
        Shot(*map);
        map->GetCanvas().SelectPen({Red, psSolid, 1});
        map->DrawGreatCircle(c.from, c.to, c.mode);
        const QImage image = Shot(*map);
        // A pixel of the line may sit one off the hand-worked one.
        const auto near = [&image](QPoint p) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (Is(image, p + QPoint(dx, dy), Red))
                        return true;
            return false;
        };
        for (const QPoint& p : c.on)
            EXPECT_TRUE(near(p)) << p.x() << "," << p.y();
        for (const QPoint& p : c.off)
            EXPECT_FALSE(near(p)) << p.x() << "," << p.y();
    }
}

TEST(Globe3DateLine, GreatCircleOfOnePointFallsBackToAOneStepLine)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    Shot(*map);
    map->GetCanvas().SelectPen({Red, psSolid, 1});
    map->DrawGreatCircle(Geo(20, 20), Geo(20, 20), 0);
    const QImage image = Shot(*map);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += Is(image, QPoint(x, y), Red) ? 1 : 0;
    EXPECT_LE(red, 1);
}

// ---------------------------------------------------------------------------
// Texts, shadow, far side, animation

TEST(Globe3Text, TextBelowTheMinimumHeightIsNotDrawn)
{
    struct Case {
        const char* name;
        int size;
        bool drawn;
    };
    const Case cases[] = {{"below MinTextHeight 5", 4, false}, {"at 5", 5, true}, {"large", 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeFlatWorld();
        map->SetGlobeColor(Blue);
        Shot(*map);
        map->ControlFont.Color = Red;
        map->ControlFont.Size = c.size;
        map->GetCanvas().SelectBrush({Blue, bsClear});
        map->DrawText(0, 0, TGlobeUnits::Pixel, "WWW");
        const QImage image = Shot(*map);
        bool any = false;
        // The text's top-left corner is at the position (the canvas centre).
        for (int y = 180; y < 210 && !any; ++y)
            for (int x = 360; x < 420 && !any; ++x)
                any = !Is(image, QPoint(x, y), Blue);
        EXPECT_EQ(any, c.drawn);
    }
}

TEST(Globe3Shadow, NightAtTheAntimeridianAtNoonOnTheJuneSolstice)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    Shot(*map);
    // 21 June 2024 12:00:00 UTC: 45,464.5 days after 30 December 1899.
    const double noon = 45464.5;
    TGeoPoint sun;
    constexpr TColor Night = 0x000000, Twilight = 0xC0C0C0;
    map->DrawShadow(Night, Twilight, sun, 1, noon);
    EXPECT_EQ(sun.Longitude, 0);
    EXPECT_NEAR(sun.Latitude / double(D), 23.43, 0.02);
    const QImage image = Shot(*map);
    struct Probe {
        const char* name;
        double lon, lat;
        TColor expected;
    };
    const Probe probes[] = {
        {"noon at Greenwich", 0, 0, Blue},
        {"midnight on the date line", 179, 0, Night},
        {"polar day", 100, 80, Blue},
        {"polar night", 0, -80, Night},
        // 93 E on the equator: the sun 3 degrees below the horizon.
        {"dusk", 93, 0, Twilight},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(Is(image, FlatPixel(p.lon, p.lat), p.expected));
    }
}

TEST(Globe3Shadow, ALargerStepTouchesOnlyEveryStepthPixel)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    Shot(*map);
    TGeoPoint sun;
    map->DrawShadow(Black, Black, sun, 4, 45464.5);
    const QImage image = Shot(*map);
    // Deep in the night round 180 degrees: rows 0, 4, 8 ... with columns
    // 0, 4, 8 ... and, on odd rows, 2, 6, 10 ...
    const QPoint night = FlatPixel(170, 0);
    const int y = night.y() - night.y() % 8;  // an even row (multiple of 8)
    const int x = night.x() - night.x() % 4;
    EXPECT_TRUE(Is(image, QPoint(x, y), Black));
    EXPECT_FALSE(Is(image, QPoint(x + 1, y), Black));
    EXPECT_FALSE(Is(image, QPoint(x, y + 1), Black));
    EXPECT_TRUE(Is(image, QPoint(x + 2, y + 4), Black)) << "odd rows are staggered by half a step";
    EXPECT_FALSE(Is(image, QPoint(x, y + 4), Black));
}

TEST(Globe3FarSide, TransparentGlobeShowsTheFarSideInTheTransparentBrush)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        // The globe fitted to 300 x 300 (radius 150 pixels), looking at (0, 0).
        auto map = MakeMap(300, 300);
        map->SetDrawGrid(dgNone);
        map->SetZoom(0);
        map->CenterOn(0, 0);
        map->SetColor(Black);
        map->SetGlobeColor(Blue);
        map->SetTransparentGlobe(transparent);
        // A block on the far side round (180, 40 N): seen through the globe
        // it lies above the centre, at y = 150 - 150 sin 40 = 54. One in
        // front round (0, 40 S), at y = 150 + 96 = 246.
        AddShape(*map, {Geo(170, 30), Geo(-170, 30), Geo(-170, 50), Geo(170, 50)}, Red, true, "far");
        AddShape(*map, {Geo(-10, -50), Geo(10, -50), Geo(10, -30), Geo(-10, -30)}, Green, true, "near");
        const QImage image = Shot(*map);
        EXPECT_TRUE(Is(image, QPoint(150, 246), Green));
        EXPECT_FALSE(Is(image, QPoint(150, 54), Red)) << "the far side never takes its own colours";
        EXPECT_EQ(Is(image, QPoint(150, 54), map->TransparentBrush.BrushColor()), transparent);
        // The globe is filled only when it is not transparent.
        EXPECT_EQ(Is(image, QPoint(60, 150), Blue), !transparent);
    }
}

TEST(Globe3Animated, AnimatedLayersAreDrawnOnEveryPaintButNeverCached)
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    TGeoDataObject* moving = AddShape(*map, {Geo(-20, -20), Geo(20, -20), Geo(20, 20), Geo(-20, 20)}, Red, true, "moving");
    map->GetLayer(0)->SetAnimated(true);
    int paints = 0;
    map->OnPaint = [&paints](TCustomGlobe3*) { ++paints; };
    const QImage shown = Shot(*map);
    EXPECT_TRUE(Is(shown, FlatPixel(0, 0), Red));
    EXPECT_FALSE(Is(Cached(*map), FlatPixel(0, 0), Red));
    const int renders = map->RenderCount();
    // Moving the object repaints without rendering the layers again.
    moving->MoveBy(60 * D, 0);
    const QImage moved = Shot(*map);
    EXPECT_TRUE(Is(moved, FlatPixel(60, 0), Red));
    EXPECT_FALSE(Is(moved, FlatPixel(0, 0), Red));
    EXPECT_EQ(map->RenderCount(), renders);
    EXPECT_EQ(paints, 2);
}

// ---------------------------------------------------------------------------
// The base map

TEST(Globe3BaseMap, LandWhereLandIsAndNoneInTheOceans)
{
    const QDir maps(QString::fromStdString(ProgramFilePath("maps")));
    const QStringList files = maps.entryList({"*.lyr"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no base map in " << maps.path().toStdString();
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    for (const QString& file : files)
        map->AddLayer("")->SetFilename(maps.filePath(file).toStdString());
    ASSERT_EQ(map->LayerCount(), files.size());
    // The land's fill is the colour of the land presenter's brush (FeatureID 3).
    TGlobePresenter* landPresenter = nullptr;
    for (TGlobeLayer* layer : map->Layers())
        if (TGlobePresenter* p = layer->FindGlobePresenter("", 3); p && p->OwnerLayer() == layer)
            landPresenter = p;
    ASSERT_NE(landPresenter, nullptr);
    const TColor land = dynamic_cast<TPolygonPresenter&>(*landPresenter).PolygonBrush().BrushColor();
    ASSERT_NE(land, Blue);

    const QImage image = Shot(*map);
    // Land fill within 2 pixels (a degree) of the place.
    const auto landNear = [&image, land](double lon, double lat) {
        const QPoint c = FlatPixel(lon, lat);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (Is(image, c + QPoint(dx, dy), land))
                    return true;
        return false;
    };
    struct Place {
        const char* name;
        double lon, lat;
        bool land;
    };
    const Place places[] = {
        {"Sahara", 10, 23, true},           {"Amazon", -60, -5, true},
        {"Australia", 134, -25, true},      {"Siberia", 100, 62, true},
        {"Canada", -100, 58, true},         {"Greenland", -40, 72, true},
        {"Antarctica", 40, -80, true},      {"Gulf of Guinea", 0, 0, false},
        {"mid Atlantic", -35, 30, false},   {"south Atlantic", -20, -40, false},
        {"Indian Ocean", 80, -20, false},   {"south Pacific", -130, -30, false},
        {"north Pacific", -160, 35, false}, {"Southern Ocean", 100, -55, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(landNear(p.lon, p.lat), p.land);
    }
}

// ---------------------------------------------------------------------------
// The kept base picture

namespace {

constexpr int32_t BaseTag = 7;

// Land and a border line in two tagged layers at the front, a route in a
// layer of its own over them.
void BuildKeptScene(TGlobe3& map)
{
    map.SetColor(Black);
    map.SetGlobeColor(Blue);
    AddShape(map, {Geo(-20, -10), Geo(40, -10), Geo(40, 30), Geo(-20, 30)}, Green, true, "land");
    AddShape(map, {Geo(10, -40), Geo(10, 50)}, Red, false, "borders");
    AddShape(map, {Geo(-60, 0), Geo(60, 20)}, 0xFFFFFF, false, "route");
    map.GetLayer(0)->Tag = BaseTag;
    map.GetLayer(1)->Tag = BaseTag;
}

TGlobeLayer& LayerNamed(TGlobe3& map, const std::string& name)
{
    for (TGlobeLayer* layer : map.Layers())
        if (layer->Name() == name)
            return *layer;
    throw std::runtime_error("no layer " + name);
}

// The first object of the layer with the presenter it draws with.
TGeoDataObject& FirstShape(TGlobe3& map, const std::string& layer)
{
    return *static_cast<TGeoDataObject*>(LayerNamed(map, layer).GetObject(0));
}

// Fills 64 KB of the stack below the caller with the byte: a call the
// caller makes next finds it in every local it has not set. Outside the
// address checker, which would keep the top of this frame for its red
// zone and leave the next call's first locals as they were.
[[gnu::noinline, gnu::no_sanitize("address")]] void DirtyStack(uint8_t byte)
{
    volatile uint8_t junk[64 * 1024];
    for (volatile uint8_t& b : junk)
        b = byte;
}

} // namespace

// The key of a view is made of its values alone: made twice for the same
// view over stacks holding different bytes, it is the same.
TEST(Globe3KeptPicture, TheSameViewGivesTheSameKeyWhateverTheStackHeld)
{
    struct View {
        const char* name;
        std::function<void(TGlobe3&)> set;
    };
    const View views[] = {
        {"as built", [](TGlobe3&) {}},
        {"zoomed in", [](TGlobe3& m) { m.SetZoom(m.GetScaleFactor() * 1.25L); }},
        {"Mercator, panned", [](TGlobe3& m) { m.SetProjection(gpMercator); m.ScrollBy(7 * D, 3 * D); }},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        auto map = MakeFlatWorld();
        map->SetKeptLayerTag(BaseTag);
        BuildKeptScene(*map);
        view.set(*map);
        // No call between the filling and the key's (not even the smart
        // pointer's) may write where the key's values will pass.
        TGlobe3* const plain = map.get();
        DirtyStack(0x55);
        const std::vector<uint8_t> first = plain->KeptPictureKey(2);
        DirtyStack(0xAA);
        const std::vector<uint8_t> second = plain->KeptPictureKey(2);
        const auto differ = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        EXPECT_TRUE(first == second) << "the keys differ from byte " << differ.first - first.begin();
    }
}

// Every change the base picture depends on draws it anew: after each step
// the map that keeps its base picture shows what a map drawing every layer
// each time shows, on the render right after the change and on later ones;
// a change above the base map alone reuses the kept picture.
TEST(Globe3KeptPicture, ShowsWhatAFullRenderShowsAfterEveryChange)
{
    auto kept = MakeFlatWorld();
    auto full = MakeFlatWorld();
    kept->SetKeptLayerTag(BaseTag);
    BuildKeptScene(*kept);
    BuildKeptScene(*full);

    struct Step {
        const char* name;
        std::function<void(TGlobe3&)> action;
        bool reusesBase;  // the render right after the change starts from the kept picture
    };
    const Step steps[] = {
        {"a plain redraw", [](TGlobe3&) {}, true},
        {"the route's colour", [](TGlobe3& m) {
             static_cast<TPolylinePresenter*>(LayerNamed(m, "route").GetPresenter(0))->PolylinePen().SetPenColor(Red);
         }, true},
        {"pan", [](TGlobe3& m) { m.ScrollBy(7 * D, 3 * D); }, false},
        {"zoom", [](TGlobe3& m) { m.SetZoom(m.GetScaleFactor() * 1.25L); }, false},
        {"rotation", [](TGlobe3& m) { m.SetRotation(1, 5 * D); }, false},
        {"projection", [](TGlobe3& m) { m.SetProjection(gpMercator); }, false},
        {"background colour", [](TGlobe3& m) { m.SetColor(Red); }, false},
        {"globe colour", [](TGlobe3& m) { m.SetGlobeColor(Black); }, false},
        {"the land's brush", [](TGlobe3& m) {
             static_cast<TPolygonPresenter*>(LayerNamed(m, "land").GetPresenter(0))->PolygonBrush().SetBrushColor(Red);
         }, false},
        {"the border's pen width", [](TGlobe3& m) {
             static_cast<TPolylinePresenter*>(LayerNamed(m, "borders").GetPresenter(0))->PolylinePen().SetPenWidth(3);
         }, false},
        {"a point of the land moved", [](TGlobe3& m) {
             TGeoDataObject& land = FirstShape(m, "land");
             land.AddPoint(Geo(-40, 30));
             land.Invalidate();
         }, false},
        {"the border hidden", [](TGlobe3& m) { FirstShape(m, "borders").SetHidden(true); }, false},
        {"the land layer switched off", [](TGlobe3& m) { LayerNamed(m, "land").SetVisible(false); }, false},
        {"the land layer back, behind the route", [](TGlobe3& m) {
             LayerNamed(m, "land").SetVisible(true);
             LayerNamed(m, "land").SetIndex(2);
         }, false},
        {"canvas size", [](TGlobe3& m) { m.resize(600, 330); }, false},
    };
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage a = Shot(*kept), b = Shot(*full);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b);
    };
    same("first render");
    kept->Redraw();
    full->Redraw();
    same("second render, which keeps the base");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action(*kept);
        step.action(*full);
        kept->Redraw();
        full->Redraw();
        const int before = kept->KeptPictureRenders();
        same("right after the change");
        EXPECT_EQ(kept->KeptPictureRenders() - before, step.reusesBase ? 1 : 0);
        for (int i = 0; i < 2; ++i) {
            kept->Redraw();
            full->Redraw();
            same("a later render");
        }
        EXPECT_EQ(kept->KeptPictureRenders() - before, step.reusesBase ? 3 : 1) << "the view kept from its second render";
    }
}

// Where the kept picture could not hold what the base layers show, every
// render draws them: with a graticule behind them, a transparent globe, or a
// handler that draws objects itself.
TEST(Globe3KeptPicture, NotUsedWhereTheBaseIsNotDrawnOnItsOwn)
{
    const std::function<void(TGlobe3&)> cases[] = {
        [](TGlobe3& m) { m.SetDrawGrid(dgBehind); },
        [](TGlobe3& m) { m.SetTransparentGlobe(true); },
        [](TGlobe3& m) { m.OnRenderObject = [](TLayeredGlobe*, TGlobeObject*, bool&) {}; },
    };
    for (const auto& set : cases) {
        auto map = MakeFlatWorld();
        map->SetKeptLayerTag(BaseTag);
        BuildKeptScene(*map);
        set(*map);
        for (int i = 0; i < 3; ++i) {
            map->Redraw();
            Shot(*map);
        }
        EXPECT_EQ(map->KeptPictureRenders(), 0);
    }
}
