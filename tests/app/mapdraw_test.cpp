// The main window's own map drawing: the shadow's time, the shadow and the
// sun, the time-zone labels and the graticule with its labels, checked on
// the pixels of a map window that is laid out offscreen. The flat map is a
// plate carree fitted to 720 x 360 pixels, so a degree is two pixels and
// (0°, 0°) is the pixel (360, 180).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>

#include "app/mapdraw.h"
#include "map/ui/Globe3.h"

namespace {

constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;
constexpr TColor Black = 0x000000;
constexpr TColor Grey = 0x808080;

std::unique_ptr<TGlobe3> MakeMap(int width, int height, TGlobeProjection projection)
{
    auto map = std::make_unique<TGlobe3>();
    map->SetScrollBars(ssNone);
    map->setAttribute(Qt::WA_DontShowOnScreen);
    map->resize(width, height);
    map->show();
    map->SetProjection(projection);
    map->SetZoom(0);
    map->CenterOn(0, 0);
    map->SetDrawGrid(dgNone);
    return map;
}

QPoint FlatPixel(double lonDeg, double latDeg)
{
    return QPoint(360 + static_cast<int>(lonDeg * 2), 180 - static_cast<int>(latDeg * 2));
}

// Renders the map and hands back what the window shows.
QImage Shot(TGlobe3& map)
{
    return map.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The number of pixels in the rectangle that pass the test.
int Count(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

std::function<bool(QColor)> Exactly(TColor color)
{
    const QColor c = GlobeColorToQColor(color);
    return [c](QColor p) { return p == c; };
}

// Label text is smoothed; its strokes are near white.
bool Whitish(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

bool Greenish(QColor c)
{
    return c.green() > 100 && c.red() < 60 && c.blue() < 60;
}

} // namespace

TEST(MapShadowTime, SimulatorClockOrSystemClock)
{
    // 21 June 2024 18:00 UTC is 45,464.75 days after 30 December 1899.
    const double utc = 45464.75;
    struct Case {
        const char* name;
        TSimTime sim;
        double expected;
    };
    const Case cases[] = {
        {"no link: UTC now", {false, 10, 30, 0, 120}, 45464.75},
        // 10:30 local, 2 h behind UTC: 12:30 UTC on today's UTC date.
        {"link: local time plus offset", {true, 10, 30, 0, 120}, 45464.0 + 12.5 / 24},
        // 23:15:36 local, 5 h 30 min ahead of UTC: 17:45:36 UTC.
        {"link: zone east of Greenwich", {true, 23, 15, 36, -330}, 45464.0 + (17 * 3600 + 45 * 60 + 36) / 86400.0},
        // 22:00 local, 3 h behind: 01:00 UTC of the next day.
        {"link: past midnight UTC", {true, 22, 0, 0, 180}, 45465.0 + 1.0 / 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MapShadowTime(c.sim, utc), c.expected, 1e-9);
    }
    // The system clock: some time after 2024 and before 2100.
    EXPECT_GT(UtcNowDateTime(), 45292.0);
    EXPECT_LT(UtcNowDateTime(), 73051.0);
}

TEST(MapRender, ShadowAndSunOnlyWhenSwitchedOnAndNotPrinting)
{
    // 20 March 2024 12:00 UTC (45,371.5 days), near the equinox: the sun
    // stands over about (0°, 0°); on the equator it has set 90° east and
    // west, is 6° below the horizon at 96° and deep down beyond.
    const double noon = 45371.5;
    struct Case {
        const char* name;
        bool shadow, printing;
        bool drawn;
    };
    const Case cases[] = {
        {"on", true, false, true},
        {"on but printing", true, true, false},
        {"off", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeMap(720, 360, gpCartesian);
        map->SetColor(Black);
        map->SetGlobeColor(Blue);
        map->ControlFont.Name = "Arial";
        map->ControlFont.Size = 9;
        TMapRenderState state{c.shadow, c.printing, noon, Green};
        map->OnRender = [&](TCustomGlobe3*) { MapRender(*map, state); };
        const QImage image = Shot(*map);

        // Every second pixel is shaded: look at 4 x 4 blocks.
        const auto block = [](double lon, double lat) { return QRect(FlatPixel(lon, lat), QSize(4, 4)); };
        const int blueNight = Count(image, block(150, 0), Exactly(Blue));
        EXPECT_EQ(Count(image, block(150, 0), Exactly(NightColor)) > 0, c.drawn) << "night at 150° E";
        EXPECT_EQ(Count(image, block(-150, 0), Exactly(NightColor)) > 0, c.drawn) << "night at 150° W";
        EXPECT_EQ(Count(image, block(93, 0), Exactly(TwilightColor)) > 0, c.drawn) << "dusk at 93° E";
        EXPECT_EQ(Count(image, block(-93, 0), Exactly(TwilightColor)) > 0, c.drawn) << "dawn at 93° W";
        EXPECT_EQ(blueNight, c.drawn ? 12 : 16) << "half the pixels keep the globe's colour";
        for (const double lon : {-60.0, -30.0, 45.0, 80.0}) {
            EXPECT_EQ(Count(image, block(lon, 0), Exactly(Blue)), 16) << "day at " << lon;
            EXPECT_EQ(Count(image, block(lon, -20), Exactly(Blue)), 16) << "day at " << lon << ", 20° S";
        }
        // The sun's orange disc to the lower right of the sub-solar point.
        const int sun = Count(image, QRect(FlatPixel(0, 0), QSize(40, 40)), Exactly(SunColor));
        EXPECT_EQ(sun > 20, c.drawn) << sun << " orange pixels";
        EXPECT_EQ(map->ControlFont.Name, "Arial");
        EXPECT_EQ(map->ControlFont.Size, 9);
    }
}

TEST(MapPaintGraticule, LinesEverywhereLabelsOnlyOnFlatMaps)
{
    struct Case {
        const char* name;
        TGlobeProjection projection;
        bool flat;
    };
    const Case cases[] = {
        {"plate carree", gpCartesian, true},
        {"globe", gpSpherical, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeMap(720, 360, c.projection);
        map->SetColor(Black);
        map->SetGlobeColor(Black);
        map->GridPen.SetPenColor(Grey);
        map->SetDrawGrid(dgInFront);
        map->OnPaintGraticule = [&](TCustomGlobe3*) { MapPaintGraticule(*map); };
        TMapRenderState state{false, false, 0, Green};
        map->OnRender = [&](TCustomGlobe3*) { MapRender(*map, state); };
        const QImage image = Shot(*map);

        // The equator, dash-dotted orange, on the row of the canvas centre
        // on both maps (the globe looks at 0°, 0°).
        const int equator = Count(image, QRect(0, 180, 720, 1), Exactly(SunColor));
        EXPECT_GT(equator, c.flat ? 250 : 150) << equator << " orange pixels on the equator";

        // Labels: white degree labels, green time-zone labels.
        const int white = Count(image, image.rect(), Whitish);
        const int green = Count(image, image.rect(), Greenish);
        if (!c.flat) {
            EXPECT_EQ(white, 0);
            EXPECT_EQ(green, 0);
            continue;
        }
        // Meridian labels 30 pixels above the bottom, parallel labels at x = 16.
        const QRect bottom(0, 330, 720, 30), left(16, 0, 40, 330);
        EXPECT_GT(Count(image, bottom, Whitish), 200);
        EXPECT_GT(Count(image, left, Whitish), 100);
        EXPECT_EQ(white, Count(image, bottom, Whitish) + Count(image, left, Whitish))
            << "no white outside the label bands";
        EXPECT_GT(green, 100);
    }
}

TEST(MapPaintGraticule, SpacingFollowsTheScale)
{
    // Fitted to 720 pixels, an inch covers 2,880 NM: a line every 10°.
    auto map = MakeMap(720, 360, gpCartesian);
    map->SetColor(Black);
    map->SetGlobeColor(Black);
    map->GridPen.SetPenColor(Grey);
    map->SetDrawGrid(dgInFront);
    map->OnPaintGraticule = [&](TCustomGlobe3*) { MapPaintGraticule(*map); };
    ASSERT_GT(map->GetUnitsPerInch() / 90000.0, 250.0);
    const QImage image = Shot(*map);
    const auto column = [&](double lon) {
        return Count(image, QRect(FlatPixel(lon, 0).x(), 20, 1, 290), Exactly(Grey));
    };
    EXPECT_GT(column(10), 150) << "the meridian at 10° E, dashed";
    EXPECT_GT(column(-170), 150) << "the meridian at 170° W";
    EXPECT_LT(column(5), 30) << "no meridian at 5° E";
    const auto row = [&](double lat) {
        return Count(image, QRect(60, FlatPixel(0, lat).y(), 600, 1), Exactly(Grey));
    };
    EXPECT_GT(row(40), 300) << "the parallel at 40° N";
    EXPECT_GT(row(-80), 300) << "the parallel at 80° S";
    EXPECT_LT(row(35), 80) << "no parallel at 35° N";
    // The tropics, orange, near 23.2° N and S (rows 134 and 226).
    EXPECT_GT(Count(image, QRect(60, 133, 600, 3), Exactly(SunColor)), 250);
    EXPECT_GT(Count(image, QRect(60, 225, 600, 3), Exactly(SunColor)), 250);
}

// The lines the graticule leaves out would have put no pixel on the canvas:
// drawn alone in green, every one of them, nothing green shows. Zoomed in,
// most lines are left out.
TEST(MapPaintGraticule, LinesLeftOutWouldDrawNothing)
{
    constexpr int32_t Deg = GlobeUnitsPerDegree;
    constexpr int32_t NearDateLine = 971'999'999;
    struct Case {
        const char* name;
        TGlobeProjection projection;
        double nmAcross;  // 0: the world fitted
        double lon, lat;
        double minLeftOut;  // the share of lines left out, at least
    };
    const Case cases[] = {
        {"globe, world", gpSpherical, 0, 0, 0, 0},
        {"globe, 500 NM over 51 N", gpSpherical, 500, 10, 51, 0.85},
        {"globe, 500 NM by the pole across the date line", gpSpherical, 500, 179.5, 85, 0.25},
        {"globe, 100 NM by the equator", gpSpherical, 100, -60, 0.5, 0.95},
        {"Mercator, 500 NM over 51 N", gpMercator, 500, 10, 51, 0.9},
        {"plate carree, 500 NM", gpCartesian, 500, -170, -30, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = MakeMap(720, 360, c.projection);
        map->SetColor(Black);
        map->SetGlobeColor(Black);
        if (c.nmAcross > 0) {
            map->SetZoom(720 / (c.nmAcross * 90'000));
            map->CenterOn(static_cast<int32_t>(c.lon * Deg), static_cast<int32_t>(c.lat * Deg));
        }
        map->SetDrawGrid(dgInFront);
        int lines = 0, leftOut = 0;
        map->OnPaintGraticule = [&](TCustomGlobe3*) {
            const TGraticuleWindow window(*map);
            TGlobeCanvas& canvas = map->GetCanvas();
            TPenHandle pen = canvas.Pen();
            pen.Color = Green;
            pen.Style = psSolid;
            canvas.SelectPen(pen);
            for (int lon = -180; lon < 180; ++lon, ++lines) {
                if (window.MeridianShows(lon * Deg))
                    continue;
                ++leftOut;
                map->DrawGeoLine(MakeGeoPoint(lon * Deg, -89 * Deg), MakeGeoPoint(lon * Deg, 89 * Deg), 180);
            }
            for (int lat = -84; lat <= 84; ++lat, ++lines) {
                if (window.ParallelShows(lat * Deg))
                    continue;
                ++leftOut;
                map->DrawGeoLine(MakeGeoPoint(NearDateLine, lat * Deg), MakeGeoPoint(0, lat * Deg), 72);
                map->DrawGeoLine(MakeGeoPoint(0, lat * Deg), MakeGeoPoint(-NearDateLine, lat * Deg), 72);
            }
        };
        const QImage image = Shot(*map);
        ASSERT_GT(lines, 0);
        EXPECT_EQ(Count(image, image.rect(), Greenish), 0);
        EXPECT_GE(leftOut, c.minLeftOut * lines) << leftOut << " of " << lines << " left out";
    }
}
