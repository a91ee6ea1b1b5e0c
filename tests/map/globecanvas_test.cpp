// The map canvas: clipping worked by hand, rendering into a small bitmap,
// resizing with the view, the texture rasteriser, text placement and the
// symbol font.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakeglobemap.h"
#include "map/globecanvas.h"
#include "map/globeexception.h"
#include "map/symbolfont.h"
#include "testutil.h"

namespace {

// Colours read back from the bitmap are QRgb values, 0xAARRGGBB with full alpha, so they compare
// directly with QImage::pixel.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Yellow = 0xFFFFFF00;
// TColor values are what the canvas takes; each reads back from the bitmap as the QRgb constant of
// the same name, so RedColor 0x0000FF draws as Red 0xFFFF0000.
constexpr TColor RedColor = 0x0000FF;   // colours are 0x00BBGGRR
constexpr TColor BlueColor = 0xFF0000;
constexpr TColor YellowColor = 0x00FFFF;

// A map whose canvas is size x size pixels, white.
struct TCanvasFixture {
    // Resize at 96 pixels per inch makes the bitmap, then Clear with 0xFFFFFF (white in either
    // byte order), so every pixel a test does not draw reads White.
    explicit TCanvasFixture(int width = 100, int height = 100)
    {
        map.Canvas.Resize(width, height, 96);
        map.Canvas.Clear(0xFFFFFF);
    }
    // Reads the bitmap directly, so a check sees exactly what the canvas drew; x and y must lie
    // inside the bitmap.
    QRgb At(int x, int y) { return map.Canvas.Bitmap().pixel(x, y); }
    TFakeGlobeMap map;
    // Declared after map because members are built in declaration order, so map.Canvas exists when
    // the reference binds to it.
    TGlobeCanvas& canvas = map.Canvas;
};

// Starts inverted, with the minima at 2^30 and the maxima at -1, so the first pixel found sets all
// four bounds; Empty checks maxX alone because any found pixel makes it at least 0.
struct TBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
};

// The box of all pixels that are not the background.
TBox InkBox(const QImage& image, QRgb background)
{
    // Visits every pixel row by row and widens the box for each one that differs from the
    // background; a blank image returns the inverted box, which reports Empty.
    TBox box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

bool HaveFonts()
{
    // Font rendering needs a QGuiApplication; the cast yields null when the running application is
    // only a QCoreApplication or there is none, and the text cases then skip.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Clipping

TEST(GlobeCanvas, ClipsAgainstEdgesOnePixelOutside)
{
    // closed picks polygon over polyline clipping; out is what the clipper leaves in the shared
    // point buffer, with the clip lines at x = -1, x = 100, y = -1 and y = 100 as the expected
    // points show.
    struct Case {
        const char* name;
        bool closed;
        std::vector<TScreenPoint> in;
        std::vector<TScreenPoint> out;
    };
    const Case cases[] = {
        {"triangle inside untouched", true, {{10, 10}, {90, 10}, {50, 90}}, {{10, 10}, {90, 10}, {50, 90}}},
        {"triangle wholly above", true, {{10, -30}, {50, -10}, {90, -40}}, {}},
        // Both points fail the left edge: nothing is left.
        {"two points left of the canvas", false, {{-20, 10}, {-10, 50}}, {}},
        {"line across from left to right", false, {{-100, 50}, {200, 50}}, {{-1, 50}, {100, 50}}},
        // Top: x = 150 + MulDiv(-151, -200, -200) = -1; right: y = 150 + MulDiv(-50, -151, -151) = 100.
        {"diagonal through two corners", false, {{-50, -50}, {150, 150}}, {{-1, -1}, {100, 100}}},
        // Left: y = 3 + MulDiv(-11, -3, -20) = 3 - 2 (1.65 rounds to 2).
        {"crossing rounded", false, {{-10, 0}, {10, 3}}, {{-1, 1}, {10, 3}}},
        {"square around the canvas", true,
         {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}},
         {{-1, -1}, {100, -1}, {100, 100}, {-1, 100}}},
        {"out over the right edge and back", false,
         {{50, 50}, {150, 50}, {50, 60}},
         {{50, 50}, {100, 50}, {100, 55}, {50, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasFixture f;
        // The points travel through TFakeGlobeMap's shared buffer: Clip reads the first n, writes
        // its result back and returns the new count, which Points(n) reads out.
        TFakeGlobeMap::SetPoints(c.in);
        const int n = f.canvas.Clip(static_cast<int>(c.in.size()), c.closed, 0x55);
        EXPECT_EQ(TFakeGlobeMap::Points(n), c.out);
        // Clip code 0: no clipping at all.
        TFakeGlobeMap::SetPoints(c.in);
        // With code 0 the count comes back unchanged and the points stay where they were.
        EXPECT_EQ(f.canvas.Clip(static_cast<int>(c.in.size()), c.closed, 0), static_cast<int>(c.in.size()));
        EXPECT_EQ(TFakeGlobeMap::Points(static_cast<int>(c.in.size())), c.in);
    }
}

// Overflow of the clip buffers and a bad point count must both raise EGlobeException instead of
// writing past the buffers.
TEST(GlobeCanvas, RefusesMorePointsThanTheBuffersHold)
{
    TCanvasFixture f;
    // Every segment crosses the top edge: the first pass would write the
    // 32,769 points inside and 65,537 crossings.
    std::vector<TScreenPoint> zigzag;
    // y alternates between 10 and -10, so each consecutive pair of points straddles the top clip
    // line at y = -1.
    for (int i = 0; i < PointBufferCapacity; ++i)
        zigzag.push_back({i % 100, i % 2 == 0 ? 10 : -10});
    TFakeGlobeMap::SetPoints(zigzag);
    try {
        f.canvas.DrawPolygon(PointBufferCapacity, 255);
        // Reached only if DrawPolygon returned without throwing.
        FAIL() << "no exception";
    } catch (const EGlobeException& e) {
        EXPECT_STREQ(e.what(), "ClipBuffer.At: Bad Index 65537");
    }
    // One point more than the capacity, or a negative count, is refused outright.
    EXPECT_THROW(f.canvas.DrawPolyline(PointBufferCapacity + 1, 0), EGlobeException);
    EXPECT_THROW(f.canvas.DrawPolyline(-1, 255), EGlobeException);
}

// ---------------------------------------------------------------------------
// Rendering

TEST(GlobeCanvas, DrawsClippedLinesOnlyInside)
{
    // drawn lists pixels that must turn red and clear lists pixels that must stay white.
    struct Case {
        const char* name;
        std::vector<TScreenPoint> points;
        std::vector<QPoint> drawn;
        std::vector<QPoint> clear;
    };
    // In the third case every point lies on the clip lines y = -1 and x = 100 just outside the
    // canvas, so nothing at all lands inside.
    const Case cases[] = {
        {"across from far outside", {{-100'000, 50}, {100'000, 50}}, {{0, 50}, {50, 50}, {99, 50}}, {{50, 49}, {50, 51}}},
        {"diagonal from far outside", {{-100'000, -100'000}, {100'000, 100'000}}, {{0, 0}, {10, 10}, {99, 99}}, {{10, 11}, {11, 10}}},
        {"along the edge lines", {{-5, -1}, {200, -1}, {200, 100}}, {}, {{0, 0}, {50, 0}, {99, 0}, {99, 50}, {99, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasFixture f;
        f.canvas.SelectPen({RedColor, psSolid, 1});
        TFakeGlobeMap::SetPoints(c.points);
        // DrawPolyline clips first, so endpoints 100,000 pixels away reach the painter only as
        // their crossings with the clip lines.
        f.canvas.DrawPolyline(static_cast<int>(c.points.size()), 255);
        for (const QPoint& p : c.drawn)
            EXPECT_EQ(f.At(p.x(), p.y()), Red) << p.x() << "," << p.y();
        for (const QPoint& p : c.clear)
            EXPECT_EQ(f.At(p.x(), p.y()), White) << p.x() << "," << p.y();
    }
}

TEST(GlobeCanvas, FillsClippedPolygons)
{
    struct Case {
        const char* name;
        TPenHandle pen;
        TBrushHandle brush;
        bool bkTransparent;
        std::vector<TScreenPoint> points;
        std::vector<std::pair<QPoint, QRgb>> expect;
    };
    // Each case pairs a pen, a brush and a background mode with the colour expected at chosen
    // pixels.
    const Case cases[] = {
        {"square without outline", {0, psClear, 1}, {RedColor, bsSolid}, true,
         {{20, 20}, {80, 20}, {80, 80}, {20, 80}},
         {{{50, 50}, Red}, {{20, 20}, Red}, {{79, 79}, Red}, {{80, 80}, White}, {{19, 50}, White}}},
        // The outline runs one pixel outside the canvas, so it never shows.
        {"square far around the canvas", {BlueColor, psSolid, 1}, {RedColor, bsSolid}, true,
         {{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}},
         {{{0, 0}, Red}, {{99, 0}, Red}, {{0, 99}, Red}, {{99, 99}, Red}, {{50, 0}, Red}, {{0, 50}, Red}}},
        {"hollow brush", {RedColor, psSolid, 1}, {RedColor, bsClear}, true,
         {{10, 10}, {90, 10}, {90, 90}, {10, 90}},
         {{{10, 50}, Red}, {{50, 10}, Red}, {{50, 50}, White}}},
        // Horizontal hatch: rows 8 pixels apart, the gaps untouched...
        {"hatch on a transparent background", {0, psClear, 1}, {RedColor, bsHorizontal}, true,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{{50, 3}, Red}, {{50, 11}, Red}, {{50, 0}, White}, {{50, 4}, White}}},
        // ...or filled with the background colour.
        {"hatch on an opaque background", {0, psClear, 1}, {RedColor, bsHorizontal}, false,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{{50, 3}, Red}, {{50, 4}, Yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasFixture f;
        f.canvas.SelectPen(c.pen);
        f.canvas.SelectBrush(c.brush);
        // Yellow is set as the background in every case, but only the opaque hatch case lets it
        // show in the gaps between hatch rows.
        f.canvas.SetBkColor(YellowColor);
        f.canvas.SetBkTransparent(c.bkTransparent);
        TFakeGlobeMap::SetPoints(c.points);
        // Clip code 255 clips the square; in the far case the clipped outline runs along x = -1, y
        // = -1, x = 100 and y = 100, all off the bitmap.
        f.canvas.DrawPolygon(static_cast<int>(c.points.size()), 255);
        for (const auto& [p, color] : c.expect)
            EXPECT_EQ(f.At(p.x(), p.y()), color) << p.x() << "," << p.y();
    }
}

TEST(GlobeCanvas, PenStylesAndRectangles)
{
    TCanvasFixture f;
    // A transparent background keeps the gaps of the dotted pen white instead of filling them.
    f.canvas.SetBkTransparent(true);
    // A dotted pen one pixel wide: three on, three off.
    f.canvas.SelectPen({RedColor, psDot, 1});
    f.canvas.MoveTo(0, 10);
    f.canvas.LineTo(60, 10);
    // Sixty pixels in runs of three on and three off give ten lit runs, 30 pixels, starting lit at
    // x = 0.
    int on = 0;
    for (int x = 0; x < 60; ++x)
        on += f.At(x, 10) == Red;
    EXPECT_EQ(on, 30);
    EXPECT_EQ(f.At(0, 10), Red);
    EXPECT_EQ(f.At(3, 10), White);

    // Wider than a pixel, a dashed pen draws solid.
    f.canvas.SelectPen({BlueColor, psDash, 3});
    f.canvas.MoveTo(5, 50);
    f.canvas.LineTo(60, 50);
    // The dashed pen shows no gaps anywhere from x = 5 to 55 along its centre row.
    for (int x = 5; x <= 55; ++x)
        ASSERT_EQ(f.At(x, 50), Blue) << x;
    // Three pixels wide around row 50, the line reaches row 51 but not row 53.
    EXPECT_EQ(f.At(30, 51), Blue);
    EXPECT_EQ(f.At(30, 53), White);

    // Rectangles leave out their right and bottom edges.
    f.canvas.SelectPen({RedColor, psSolid, 1});
    f.canvas.SelectBrush({0, bsClear});
    // Covers columns and rows 70 to 79: the corner 79,79 is outlined, 80,80 is not, and the hollow
    // brush leaves the middle white.
    f.canvas.Rectangle(70, 70, 80, 80);
    EXPECT_EQ(f.At(70, 70), Red);
    EXPECT_EQ(f.At(79, 79), Red);
    EXPECT_EQ(f.At(80, 80), White);
    EXPECT_EQ(f.At(75, 75), White);

    // The colour "none" draws neither outline nor fill.
    f.canvas.Clear(YellowColor);
    // Pen and brush both take GlobeColorNone, so the yellow cleared just before must survive the
    // rectangle.
    f.canvas.SelectPen({GlobeColorNone, psSolid, 1});
    f.canvas.SelectBrush({GlobeColorNone, bsSolid});
    f.canvas.Rectangle(10, 10, 30, 30);
    EXPECT_EQ(f.At(10, 10), Yellow);
    EXPECT_EQ(f.At(20, 20), Yellow);
}

TEST(GlobeCanvas, StockObjects)
{
    TCanvasFixture f;
    f.canvas.SelectPen({RedColor, psDot, 3});
    f.canvas.SelectBrush({RedColor, bsCross});
    f.canvas.SelectNoFont();
    // BLACK_PEN replaces only the pen, with colour 0, solid, width 1; the hatched brush and the
    // absent font stay as they were.
    f.canvas.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(f.canvas.Pen(), (TPenHandle{0, psSolid, 1}));
    EXPECT_EQ(f.canvas.Brush().Style, bsCross);
    EXPECT_FALSE(f.canvas.Font().has_value());
    // The expectations show stock object 0 sets a solid 0xFFFFFF brush and brings a font back.
    f.canvas.SelectStockObject(0);
    EXPECT_EQ(f.canvas.Brush(), (TBrushHandle{0xFFFFFF, bsSolid}));
    EXPECT_TRUE(f.canvas.Font().has_value());
}

// ---------------------------------------------------------------------------
// Size

TEST(GlobeCanvas, SetSizeRescalesTheView)
{
    // The fields before ok give the view and the new size; those after give the expected origin,
    // scale, ScaleChanged flag and reported extent, where -1 means no extent was reported.
    struct Case {
        const char* name;
        int width, height, ppi;
        int32_t xOrigin, yOrigin;
        long double scale;
        bool ok;
        int32_t newX, newY;
        long double newScale;
        bool scaleChanged;
        int32_t extentWidth, extentHeight;
    };
    // Worked case "diagonal doubled": 100 x 100 to 200 x 200 doubles the diagonal, so origin 50,40
    // becomes 100,80 and scale 1e-5 becomes 2e-5; the extent is 200 / 2e-5 = 10,000,000. In "scale
    // held at 4" the doubled 3.0 would be 6 but stops at 4, and the extent is 200 / 4 = 50.
    const Case cases[] = {
        {"zero width refused", 0, 100, 96, 50, 40, 1e-5L, false, 50, 40, 1e-5L, false, -1, -1},
        {"negative height refused", 100, -5, 96, 50, 40, 1e-5L, false, 50, 40, 1e-5L, false, -1, -1},
        {"zero resolution refused", 100, 100, 0, 50, 40, 1e-5L, false, 50, 40, 1e-5L, false, -1, -1},
        {"diagonal doubled", 200, 200, 96, 50, 40, 1e-5L, true, 100, 80, 2e-5L, true, 10'000'000, 10'000'000},
        {"scale held at 4", 200, 200, 96, 50, 40, 3.0L, true, 100, 80, 4.0L, true, 50, 50},
        // 25.5 and 20.5 round to the even neighbour.
        {"diagonal halved", 50, 50, 96, 51, 41, 1e-5L, true, 26, 20, 5e-6L, true, 10'000'000, 10'000'000},
        {"same diagonal, printer resolution", 100, 100, 600, 50, 40, 1e-5L, true, 50, 40, 1e-5L, false,
         10'000'000, 10'000'000},
        // Never more than 2^31 - 1 globe units across.
        {"scale raised to the floor", 400, 300, 96, 0, 0, 1e-12L, true, 0, 0, 400 / 2'147'483'647.0L, true,
         2'147'483'647, 1'610'612'735},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasFixture f;
        f.map.Model->XOrigin = c.xOrigin;
        f.map.Model->YOrigin = c.yOrigin;
        f.map.Model->SetScaleFactor(c.scale);
        f.map.ScaleChanged = false;
        // The flags are reset so that anything SetSize reports shows up in them and nothing
        // earlier does.
        f.map.ExtentWidth = f.map.ExtentHeight = -1;
        EXPECT_EQ(f.canvas.SetSize(c.width, c.height, c.ppi), c.ok);
        // A refused size keeps the fixture's width of 100 and resolution of 96.
        EXPECT_EQ(f.canvas.Width(), c.ok ? c.width : 100);
        EXPECT_EQ(f.canvas.PixelsPerInch(), c.ok ? c.ppi : 96);
        EXPECT_EQ(f.map.Model->XOrigin, c.newX);
        EXPECT_EQ(f.map.Model->YOrigin, c.newY);
        // Compared as a ratio because the long double scale need not match the expected value to
        // the last bit.
        EXPECT_NEAR(static_cast<double>(f.map.Model->ScaleFactor() / c.newScale), 1.0, 1e-12);
        EXPECT_EQ(f.map.ScaleChanged, c.scaleChanged);
        // The floor case: 400 / (2^31 - 1) puts the width at 2,147,483,647 units, and the height
        // is 300 / scale = 1,610,612,735.25, reported as 1,610,612,735.
        EXPECT_EQ(f.map.ExtentWidth, c.extentWidth);
        EXPECT_EQ(f.map.ExtentHeight, c.extentHeight);
        // The bitmap keeps its size until Resize.
        EXPECT_EQ(f.canvas.Bitmap().size(), QSize(100, 100));
    }
}

TEST(GlobeCanvas, ResizeMakesANewBitmap)
{
    TCanvasFixture f;
    const int redraws = f.map.Redraws;
    // With the fake map's TransparentBackground set, the new bitmap reads Black at its corner, and
    // the map counts one background reset and one redraw.
    f.map.TransparentBackground = true;
    f.canvas.Resize(120, 80, 96);
    EXPECT_EQ(f.canvas.Bitmap().size(), QSize(120, 80));
    EXPECT_EQ(f.At(119, 79), Black);
    EXPECT_EQ(f.map.Redraws, redraws + 1);
    EXPECT_EQ(f.map.BackgroundResets, 1);

    // A zero width is refused: the bitmap keeps 120 x 80 and no further redraw happens.
    f.canvas.Resize(0, 80, 96);
    EXPECT_EQ(f.canvas.Bitmap().size(), QSize(120, 80));
    EXPECT_EQ(f.map.Redraws, redraws + 1);
}

// ---------------------------------------------------------------------------
// Texture

namespace {

// 8 x 4 texels: the southern half red (west) and blue... as named below.
// Palette: 0 red, 1 green, 2 blue, 3 yellow (as 0xRRGGBB in the file).
std::string WriteQuadrantTexture(const TTempDir& dir)
{
    // Builds an uncompressed 8-bit BMP by hand, with every field written little-endian by put32
    // and put16.
    std::vector<uint8_t> b = {'B', 'M'};
    const auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&b](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    // File size: 14-byte file header, 40-byte info header, a 16-byte palette of four 4-byte
    // entries, and 32 pixel bytes (8 x 4 at one byte each, rows already a multiple of 4).
    put32(14 + 40 + 16 + 32);
    put32(0);
    // Offset of the pixel data, just past both headers and the palette.
    put32(14 + 40 + 16);
    put32(40);
    put32(8);
    // A positive height means the rows are stored bottom-up.
    put32(4);
    put16(1);
    // One plane at 8 bits per pixel, uncompressed, 32 bytes of image data, no resolution given,
    // and 4 palette colours.
    put16(8);
    put32(0);
    put32(32);
    put32(0);
    put32(0);
    put32(4);
    put32(0);
    // Each palette entry is written blue, green, red, then a zero byte, since shift 0 takes the
    // low blue byte of the 0xRRGGBB value first.
    for (const uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u})
        for (const int shift : {0, 8, 16, 24})
            b.push_back(shift == 24 ? 0 : static_cast<uint8_t>(rgb >> shift));
    // Rows bottom-up: two southern rows of 0 0 0 0 1 1 1 1, two northern of 2 2 2 2 3 3 3 3.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 8; ++col)
            b.push_back(static_cast<uint8_t>((row < 2 ? 0 : 2) + (col < 4 ? 0 : 1)));
    const std::string path = dir.File("quadrants.bmp");
    // The bytes are handed over as a std::string, so embedded zero bytes must survive the write.
    WriteFileText(path, std::string(b.begin(), b.end()));
    return path;
}

// A 100 x 50 canvas showing the world: x = 50 + longitude x s,
// y = 25 - latitude x s with s = 100 pixels per full turn.
struct TTextureFixture : TCanvasFixture {
    TTextureFixture() : TCanvasFixture(100, 50)
    {
        // Cleared to black, so any pixel the texture misses reads Black.
        canvas.Clear(0);
        map.Model->XOrigin = 50;
        map.Model->YOrigin = 25;
        // At 100 pixels per 1,944,000,000 globe units, a full turn of longitude spans the
        // 100-pixel width and a half turn of latitude the 50-pixel height.
        map.Model->SetScaleFactor(100.0L / 1'944'000'000);
        // An EXPECT rather than an ASSERT, since a constructor cannot return early on failure.
        EXPECT_TRUE(texture.LoadFromFile(WriteQuadrantTexture(dir)));
    }
    TTempDir dir;
    TTextureData texture;
};

// Starts at -972,000,000 in both directions and spans a full turn east-west and a half turn
// north-south: exactly the 100 x 50 pixels of the fixture.
const TGeoRect World{-972'000'000, -486'000'000, 1'944'000'000, 972'000'000};

} // namespace

TEST(GlobeCanvas, TextureRectCoversTheWorldWithoutGaps)
{
    TTextureFixture f;
    f.canvas.DrawTextureRect(World, f.texture);
    // Each probe sits at the middle of a quadrant, away from the diagonal where the two triangles
    // meet.
    EXPECT_EQ(f.At(25, 12), Blue);    // north-west
    EXPECT_EQ(f.At(75, 12), Yellow);  // north-east
    EXPECT_EQ(f.At(25, 37), Red);     // south-west
    EXPECT_EQ(f.At(75, 37), 0xFF00FF00);  // south-east
    // The two triangles meet along the diagonal and reach every edge.
    int black = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            black += f.At(x, y) == Black;
    EXPECT_EQ(black, 0);
}

TEST(GlobeCanvas, TextureTransparentIndexIsNotDrawn)
{
    TTextureFixture f;
    // Index 2 is the blue palette entry, so the north-west quadrant stays black while the yellow
    // north-east quadrant still draws.
    f.texture.TransparentIndex = 2;
    f.canvas.DrawTextureRect(World, f.texture);
    EXPECT_EQ(f.At(25, 12), Black);
    EXPECT_EQ(f.At(75, 12), Yellow);
}

TEST(GlobeCanvas, TextureTriangleSkippedWhereItCannotShow)
{
    struct Case {
        const char* name;
        std::function<void(TTextureFixture&)> setup;
        bool drawn;
    };
    // Corners are built in whole degrees from GlobeUnitsPerDegree.
    const int32_t degree = GlobeUnitsPerDegree;
    const Case cases[] = {
        {"plain", [](TTextureFixture&) {}, true},
        // With the view centred on 90 E, the triangle straddles 90 W.
        {"across the opposite meridian", [](TTextureFixture& f) { f.map.Model->SetParameter(3, 90 * degree); }, false},
        {"off the canvas", [](TTextureFixture& f) { f.map.Model->XOrigin = 100'000; }, false},
        {"no texture data", [](TTextureFixture& f) { f.texture.Clear(); }, false},
        {"no projection", [](TTextureFixture& f) { f.map.Model.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextureFixture f;
        // Each setup alters a fresh fixture before the same triangle near 90 W is drawn.
        c.setup(f);
        const TGeoPoint corners[3] = {MakeGeoPoint(-100 * degree, 0), MakeGeoPoint(-80 * degree, 10 * degree),
                                      MakeGeoPoint(-85 * degree, -10 * degree)};
        f.canvas.DrawTextureTriangle(corners, f.texture);
        // The triangle counts as drawn if any pixel has left the cleared black.
        EXPECT_EQ(!InkBox(f.canvas.Bitmap(), Black).Empty(), c.drawn);
    }
}

TEST(GlobeCanvas, TextureStaysInsideTextureAndBitmap)
{
    TTextureFixture f;
    // The texture covers only the north-east quarter: coordinates elsewhere
    // fall outside it and read its edge texels.
    f.texture.Rect = TGeoRect{0, 0, 972'000'000, 486'000'000};
    f.canvas.DrawTextureRect(World, f.texture);
    EXPECT_EQ(f.At(2, 47), Red);  // clamped to column 0, row 0
    EXPECT_EQ(f.At(97, 2), Yellow);

    // A canvas larger than its bitmap (as while a print borrows it) draws
    // only into the bitmap.
    f.canvas.Clear(0);
    // The canvas now claims 400 x 200 while the bitmap stays 100 x 50, so texture drawing must
    // clip to the bitmap or it would write past its rows.
    ASSERT_TRUE(f.canvas.SetSize(400, 200, 96));
    f.canvas.DrawTextureRect(World, f.texture);
    EXPECT_EQ(f.canvas.Bitmap().size(), QSize(100, 50));
    EXPECT_FALSE(InkBox(f.canvas.Bitmap(), Black).Empty());
}

// ---------------------------------------------------------------------------
// Text

TEST(SymbolFont, CodesBecomeUnicodeSymbols)
{
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"airplane", QStringLiteral("Q"), QString::fromUcs4(U"\u2708")},
        {"sun (code 174)", QString(QChar(0xAE)), QString::fromUcs4(U"\u2739")},
        {"private-use form of 174", QString(QChar(0xF0AE)), QString::fromUcs4(U"\u2739")},
        {"code 128 arrives as the euro sign", QString(QChar(0x20AC)), QString::fromUcs4(U"\u24EA")},
        {"last code", QString(QChar(0xFF)), QString::fromUcs4(U"\u229E")},
        {"several", QStringLiteral("lnu"), QString::fromUcs4(U"\u25CF\u25A0\u25C6")},
        {"outside the code range", QString(QChar(0x4E00)), QString(QChar(0x4E00))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SymbolFontText(c.in), c.out);
    }
    // Font names are matched regardless of case: a symbol family and two other names map to DejaVu
    // Sans, Arial maps to Liberation Sans, and an unmapped family such as Verdana passes through
    // as given.
    EXPECT_TRUE(IsSymbolFontName("wingdings"));
    EXPECT_FALSE(IsSymbolFontName("Arial"));
    EXPECT_EQ(PlatformFontFamily("ARIAL"), "Liberation Sans");
    EXPECT_EQ(PlatformFontFamily("WingDings"), "DejaVu Sans");
    EXPECT_EQ(PlatformFontFamily("Tahoma"), "DejaVu Sans");
    EXPECT_EQ(PlatformFontFamily("Glass Gauge"), "DejaVu Sans");
    EXPECT_EQ(PlatformFontFamily("Verdana"), "Verdana");
}

TEST(GlobeCanvasText, AlignmentPlacesTextAroundTheReferencePoint)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    struct Case {
        const char* name;
        uint32_t align;
        int escapement;
        // check receives the ink box of "HH" drawn at the reference point 100,100 on a 200 x 200
        // canvas.
        std::function<void(const TBox&)> check;
    };
    const Case cases[] = {
        {"left, top", TA_LEFT | TA_TOP, 0,
         [](const TBox& b) {
             EXPECT_GE(b.minX, 100);
             EXPECT_GE(b.minY, 100);
             EXPECT_GT(b.maxX, 115);
         }},
        {"right, bottom", TA_RIGHT | TA_BOTTOM, 0,
         [](const TBox& b) {
             EXPECT_LE(b.maxX, 100);
             EXPECT_LE(b.maxY, 100);
             EXPECT_LT(b.minX, 85);
         }},
        {"centre, baseline", TA_CENTER | TA_BASELINE, 0,
         [](const TBox& b) {
             EXPECT_NEAR((b.minX + b.maxX) / 2.0, 100, 2);
             EXPECT_NEAR(b.maxY, 99, 1);  // "H" stands on the baseline
             EXPECT_LT(b.minY, 90);
         }},
        {"left, top, turned a quarter counter-clockwise", TA_LEFT | TA_TOP, 900,
         [](const TBox& b) {
             EXPECT_GE(b.minX, 100);
             EXPECT_LE(b.maxY, 100);
             EXPECT_GT(b.maxY - b.minY, b.maxX - b.minX);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasFixture f(200, 200);
        TFontHandle font;
        font.FaceName = "Arial";
        font.Height = 20;
        font.Escapement = c.escapement;
        f.canvas.SelectFont(font);
        f.canvas.SetTextColor(0);
        f.canvas.SetTextAlign(c.align);
        f.canvas.SetBkTransparent(true);
        f.canvas.TextOut(100, 100, "HH");
        // Ink is whatever is not white, black text with a transparent background.
        const TBox box = InkBox(f.canvas.Bitmap(), White);
        ASSERT_FALSE(box.Empty());
        c.check(box);
    }
}

TEST(GlobeCanvasText, LabelsKeptAcrossFramesDrawAsThePainterDrawsThem)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    struct Case {
        const char* name;
        const char* face;
        int height;
        bool bold;
        const char* text;
    };
    const Case cases[] = {
        {"airport ident", "Arial", 11, false, "EDDF"},
        {"airway and frequency", "Arial", 9, false, "UL975 112.30"},
        {"bold, larger", "Verdana", 16, true, "VORTAC"},
        {"accents and a lone glyph", "Arial", 13, false, "\u00C4gypten \u00E9"},
        {"one letter", "Arial", 20, false, "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas for each case, so no shaped text carries over between cases.
        TCanvasFixture f(160, 40);
        TFontHandle font;
        font.FaceName = c.face;
        font.Height = c.height;
        font.Bold = c.bold;
        f.canvas.SelectFont(font);
        f.canvas.SetTextColor(RedColor);
        f.canvas.SetTextAlign(TA_LEFT | TA_BASELINE);
        f.canvas.SetBkTransparent(true);
        // Twice on one frame and once on the next, at other places: the
        // text is shaped once and must land as the painter would put it.
        f.canvas.TextOut(5, 25, c.text);
        f.canvas.TextOut(5, 25, c.text);
        // Clearing leaves only the third drawing, at 7,30, to compare.
        f.canvas.Clear(0xFFFFFF);
        f.canvas.TextOut(7, 30, c.text);
        const QImage& drawn = f.canvas.Bitmap();

        // Same size, format and resolution as the canvas bitmap, so the only difference left is
        // what gets painted.
        QImage expected(drawn.size(), drawn.format());
        expected.setDotsPerMeterX(drawn.dotsPerMeterX());
        expected.setDotsPerMeterY(drawn.dotsPerMeterY());
        expected.fill(Qt::white);
        // The same face mapping the canvas uses, with the height as a pixel size.
        QFont qfont(PlatformFontFamily(c.face));
        qfont.setPixelSize(c.height);
        qfont.setWeight(c.bold ? QFont::Bold : QFont::Normal);
        QPainter painter(&expected);
        painter.setFont(qfont);
        painter.setPen(QColor(255, 0, 0));
        // QPainter puts the baseline at the given y, which matches TA_BASELINE on the canvas.
        painter.drawText(QPoint(7, 30), QString::fromUtf8(c.text));
        painter.end();
        ASSERT_FALSE(InkBox(drawn, White).Empty());
        // The images must match pixel for pixel, anti-aliasing included.
        EXPECT_EQ(drawn, expected);
    }
}

TEST(GlobeCanvasText, LabelsBetweenShapesLeaveTheShapesTheirPens)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    // A label takes the pen for its colour; the lines drawn after it, with
    // their pen selected before the label, again, or changed and changed
    // back, are drawn in their own pen.
    TCanvasFixture f(120, 70);
    TFontHandle font;
    font.FaceName = "Arial";
    font.Height = 14;
    f.canvas.SelectFont(font);
    f.canvas.SetBkTransparent(true);
    f.canvas.SetTextAlign(TA_LEFT | TA_TOP);
    const TPenHandle red{RedColor, psSolid, 1};
    // Draws a solid horizontal run from x = 2 to 100 with whatever pen is current.
    const auto line = [&f](int y) {
        const TScreenPoint points[] = {{2, y}, {100, y}};
        f.canvas.Polyline(points, 2);
    };
    f.canvas.SelectPen(red);
    line(2);
    f.canvas.SetTextColor(BlueColor);
    f.canvas.TextOut(5, 8, "HH");
    line(52);  // the pen selected before the label
    f.canvas.SelectPen(red);
    f.canvas.TextOut(40, 8, "HH");
    line(56);  // the same pen selected again
    f.canvas.SelectPen({YellowColor, psSolid, 1});
    f.canvas.SelectPen(red);
    f.canvas.TextOut(75, 8, "HH");
    line(60);  // changed and changed back
    f.canvas.SetTextColor(YellowColor);
    f.canvas.TextOut(5, 28, "HH");
    f.canvas.SetTextColor(BlueColor);
    f.canvas.TextOut(40, 28, "HH");
    // Every line must come out red, whichever way its pen was selected around the labels.
    for (const int y : {2, 52, 56, 60})
        EXPECT_EQ(f.At(50, y), Red) << y;
    const QImage& drawn = f.canvas.Bitmap();
    // Each label in its own colour only: its ink blends that colour with
    // the white below (blue: red = green, blue full; yellow: red and green
    // full), and there is ink.
    const auto inkOnly = [&drawn](int left, int top, bool yellow) {
        int inked = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 30; ++x) {
                const QRgb p = drawn.pixel(x, y);
                if (p == White)
                    continue;
                ++inked;
                const bool blend = yellow ? qRed(p) == 255 && qGreen(p) == 255
                                          : qRed(p) == qGreen(p) && qBlue(p) == 255;
                if (!blend)
                    return false;
            }
        // Requires some ink, so an empty cell does not pass as correctly coloured.
        return inked > 0;
    };
    for (const int left : {5, 40, 75})
        EXPECT_TRUE(inkOnly(left, 8, false)) << left;
    EXPECT_TRUE(inkOnly(5, 28, true));
    EXPECT_TRUE(inkOnly(40, 28, false));
}

TEST(GlobeCanvasText, LabelsDrawnAsABatchLandAsDrawnOneByOne)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    // Overlapping labels in two colours and two fonts, one on an opaque
    // background and one turned, then a line in the pen selected before the
    // labels: gathered into a batch, every pixel must come out as when each
    // label is drawn at once, and the line keeps its own pen.
    const auto draw = [](TCanvasFixture& f, bool batch) {
        TFontHandle small;
        small.FaceName = "Arial";
        small.Height = 12;
        TFontHandle large = small;
        large.FaceName = "Verdana";
        large.Height = 17;
        large.Bold = true;
        TFontHandle turned = small;
        turned.Escapement = 300;
        f.canvas.SelectPen({RedColor, psSolid, 1});
        f.canvas.SetBkTransparent(true);
        f.canvas.SetTextAlign(TA_CENTER | TA_TOP);
        // Labels from here on are gathered and drawn at EndLabelBatch, yet must stack in the same
        // order as when drawn one by one.
        if (batch)
            f.canvas.BeginLabelBatch();
        f.canvas.SelectFont(small);
        f.canvas.SetTextColor(BlueColor);
        f.canvas.TextOut(40, 10, "EDDF");
        f.canvas.TextOut(44, 14, "KJFK");       // over the first
        f.canvas.SetTextColor(RedColor);
        f.canvas.TextOut(42, 12, "WAAS");       // red over blue
        f.canvas.SetTextColor(BlueColor);
        f.canvas.TextOut(46, 16, "EDDF");       // blue over red again
        f.canvas.SelectFont(large);
        f.canvas.TextOut(60, 30, "VOR 112.30");
        f.canvas.SelectFont(small);
        f.canvas.SetBkTransparent(false);
        f.canvas.SetBkColor(YellowColor);
        f.canvas.TextOut(62, 34, "NDB");        // a filled box over both
        f.canvas.SetBkTransparent(true);
        f.canvas.TextOut(64, 36, "UL975");
        f.canvas.SelectFont(turned);
        f.canvas.TextOut(100, 60, "T601");
        f.canvas.SelectFont(small);
        f.canvas.TextOut(102, 58, "ABC");
        if (batch)
            f.canvas.EndLabelBatch();
        // Drawn after the batch with the pen selected at the start, so the batch must not leave
        // the text colour in the pen.
        const TScreenPoint points[] = {{2, 75}, {150, 75}};
        f.canvas.Polyline(points, 2);
    };
    TCanvasFixture one(160, 80), batched(160, 80);
    draw(one, false);
    draw(batched, true);
    ASSERT_FALSE(InkBox(one.canvas.Bitmap(), White).Empty());
    // Whole-image equality: any order, colour or background difference in the batched labels shows
    // up here.
    EXPECT_EQ(batched.canvas.Bitmap(), one.canvas.Bitmap());
    EXPECT_EQ(batched.At(100, 75), Red);

    // Ending without a batch, or twice, draws nothing more.
    const QImage before = batched.canvas.Bitmap().copy();
    batched.canvas.EndLabelBatch();
    batched.canvas.EndLabelBatch();
    EXPECT_EQ(batched.canvas.Bitmap(), before);
}

TEST(GlobeCanvasText, TextsAlikeInPartAreToldApart)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    // Texts kept for the font that share a beginning, differ in one byte
    // or in length, or are too long for the quick index: each drawn again
    // after all the others is still itself.
    const std::vector<std::string> texts = {
        "EDD", "EDDF", "EDDF ", "EDDG", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSU", "ABCDEFGHIJKLMNOPQRSTU", "A",
    };
    TFontHandle font;
    font.FaceName = "Arial";
    font.Height = 12;
    // Clears, draws one red text at 3,3 and returns a deep copy of the result.
    const auto draw = [&font](TCanvasFixture& f, const std::string& text) {
        f.canvas.Clear(0xFFFFFF);
        f.canvas.SelectFont(font);
        f.canvas.SetTextColor(RedColor);
        f.canvas.SetBkTransparent(true);
        f.canvas.TextOut(3, 3, text);
        return f.canvas.Bitmap().copy();
    };
    TCanvasFixture shared(200, 20);
    // The shared canvas shapes every text first, so each later draw may reuse kept results.
    for (const std::string& text : texts)
        draw(shared, text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TCanvasFixture fresh(200, 20);
        // A fresh canvas has nothing kept, so equal images show the kept text was the right one.
        EXPECT_EQ(draw(shared, text), draw(fresh, text));
    }
}

TEST(GlobeCanvasText, BackgroundSymbolsAndNoFont)
{
    if (!HaveFonts())
        GTEST_SKIP() << "fonts need a GUI application";
    TCanvasFixture f;
    TFontHandle font;
    font.FaceName = "Arial";
    font.Height = 16;
    f.canvas.SelectFont(font);
    // "HH" at 16 pixels measures wider than 10 pixels and at least 16 tall.
    const QSize extent = f.canvas.TextExtent("HH");
    EXPECT_GT(extent.width(), 10);
    EXPECT_GE(extent.height(), 16);

    // An opaque background fills the text's cell.
    f.canvas.SetBkTransparent(false);
    f.canvas.SetBkColor(YellowColor);
    // With an opaque yellow background the whole cell from 10,10 to the far corner of the extent
    // is yellow, and a pixel two past its right edge stays white.
    f.canvas.TextOut(10, 10, "HH");
    EXPECT_EQ(f.At(10, 10), Yellow);
    EXPECT_EQ(f.At(10 + extent.width() - 1, 10 + extent.height() - 1), Yellow);
    EXPECT_EQ(f.At(10 + extent.width() + 1, 10), White);

    // The symbol font's sun (code 174) is drawn as that symbol of the
    // symbol family.
    const auto draw = [&f](const char* face, const char* text) {
        TFontHandle symbol;
        symbol.FaceName = face;
        symbol.Height = 30;
        f.canvas.SelectFont(symbol);
        f.canvas.SetBkTransparent(true);
        f.canvas.Clear(0xFFFFFF);
        f.canvas.TextOut(30, 30, text);
        return f.canvas.Bitmap().copy();
    };
    // Code 174 in the symbol face must draw exactly like U+2739 in DejaVu Sans, and unlike the raw
    // character drawn in that face.
    const QImage sun = draw("WingDings", "\u00AE");
    EXPECT_FALSE(InkBox(sun, White).Empty());
    EXPECT_EQ(sun, draw("DejaVu Sans", "\u2739"));
    EXPECT_NE(sun, draw("DejaVu Sans", "\u00AE"));

    f.canvas.Clear(0xFFFFFF);
    // Without a font, text draws nothing and measures 0 x 0.
    f.canvas.SelectNoFont();
    f.canvas.TextOut(30, 30, "HH");
    EXPECT_TRUE(InkBox(f.canvas.Bitmap(), White).Empty());
    EXPECT_EQ(f.canvas.TextExtent("HH"), QSize(0, 0));
}
