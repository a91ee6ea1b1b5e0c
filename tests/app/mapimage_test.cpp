// The map view as picture files, on a PDF page, on a preview page and on
// the clipboard. The map is the fitted plate carree of the map-control
// tests (a degree is two pixels) with one green square on a blue globe, so
// the expected pixels are worked out by hand.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <cerrno>
#include <stdexcept>

#include "app/mapimage.h"
#include "plan/ui/prevfrm.h"
#include "platform/errors.h"
#include "platform/savefile.h"
#include "tests/common/testutil.h"
#include "tests/planui/pdftext.h"
#include "tests/mapui/mapui_fixture.h"

using namespace mapui;

namespace {

constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;

// 720 x 360: green over 10..30 E, 0..20 N, blue elsewhere; painted once so
// the canvas bitmap holds the view.
std::unique_ptr<TGlobe3> MapWithLand()
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    AddShape(*map, {Geo(10, 0), Geo(30, 0), Geo(30, 20), Geo(10, 20)}, Green, true);
    Shot(*map);
    return map;
}

QImage Rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    return v;
}

bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(MapImage, BitmapPngAndJpegReadBackAsTheMap)
{
    auto map = MapWithLand();
    const QImage picture = Rgb32(map->GetCanvasBitmap());
    ASSERT_EQ(picture.size(), QSize(720, 360));
    ASSERT_TRUE(Is(picture, FlatPixel(20, 10), Green));
    ASSERT_TRUE(Is(picture, FlatPixel(-90, -45), Blue));

    TTempDir dir;
    struct Case {
        const char* name;
        int type;
        const char* file;
        const char* qtFormat;
        bool lossless;
    };
    const Case cases[] = {
        {"bitmap", mitBitmap, "map.bmp", "BMP", true},
        {"JPEG", mitJpeg, "map.jpg", "JPEG", false},
        {"PNG", mitPng, "map.png", "PNG", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.file);
        ASSERT_EQ(SaveMapImage(*map, file, c.type), 0);
        QImage back;
        ASSERT_TRUE(back.load(QString::fromStdString(file), c.qtFormat));
        back = Rgb32(back);
        ASSERT_EQ(back.size(), picture.size());
        if (c.lossless) {
            EXPECT_EQ(back, picture);
        } else {
            EXPECT_TRUE(Near(back.pixelColor(FlatPixel(20, 10)), ColorOf(Green), 8));
            EXPECT_TRUE(Near(back.pixelColor(FlatPixel(-90, -45)), ColorOf(Blue), 8));
        }
    }

    // The JPEG is baseline (SOF0, no progressive SOF2) at quality 90: the
    // standard luminance table's first two zigzag entries, 16 and 11, scale
    // by (200 - 2 * 90) % to 3 and 2.
    const std::vector<uint8_t> jpeg = ReadFileBytes(dir.File("map.jpg"));
    bool baseline = false, progressive = false;
    int dc = -1, ac1 = -1;
    for (size_t i = 2; i + 4 < jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA;) {
        const uint8_t marker = jpeg[i + 1];
        const size_t length = static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
        baseline |= marker == 0xC0;
        progressive |= marker == 0xC2;
        if (marker == 0xDB && dc < 0 && i + 6 < jpeg.size() && jpeg[i + 4] == 0x00) {
            dc = jpeg[i + 5];
            ac1 = jpeg[i + 6];
        }
        i += 2 + length;
    }
    EXPECT_TRUE(baseline);
    EXPECT_FALSE(progressive);
    EXPECT_EQ(dc, 3);
    EXPECT_EQ(ac1, 2);
}

TEST(MapImage, MetafileIsPlaceableWithTheMapAsOneDib)
{
    auto map = MapWithLand();
    const QImage picture = Rgb32(map->GetCanvasBitmap());
    TTempDir dir;
    const std::string file = dir.File("map.wmf");
    ASSERT_EQ(SaveMapImage(*map, file, mitMetafile), 0);
    const std::vector<uint8_t> b = ReadFileBytes(file);
    ASSERT_GT(b.size(), 22u + 18u);

    // Placeable header: key, box 0, 0, 720, 360 at 96 units an inch, and
    // the XOR of its first ten words.
    EXPECT_EQ(Le(b, 0, 4), 0x9AC6CDD7u);
    EXPECT_EQ(Le(b, 6, 2), 0u);
    EXPECT_EQ(Le(b, 8, 2), 0u);
    EXPECT_EQ(Le(b, 10, 2), 720u);
    EXPECT_EQ(Le(b, 12, 2), 360u);
    EXPECT_EQ(Le(b, 14, 2), 96u);
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= Le(b, i, 2);
    EXPECT_EQ(Le(b, 20, 2), sum);

    // Standard header: 9 words, version 3, the size in words covers the rest.
    EXPECT_EQ(Le(b, 24, 2), 9u);
    EXPECT_EQ(Le(b, 26, 2), 0x0300u);
    EXPECT_EQ(Le(b, 28, 4) * 2, b.size() - 22);

    // The records chain to an end-of-file record at the file's end; one
    // STRETCHDIB copies the 720 x 360 24-bit DIB onto the same box.
    size_t at = 22 + 18;
    size_t dib = 0;
    uint32_t lastFunction = 0xFFFF, largest = 0;
    while (at + 6 <= b.size()) {
        const uint32_t words = Le(b, at, 4);
        ASSERT_GE(words, 3u);
        lastFunction = Le(b, at + 4, 2);
        largest = std::max(largest, words);
        if (lastFunction == 0x0F43) {
            EXPECT_EQ(Le(b, at + 6, 4), 0x00CC0020u);  // SRCCOPY
            const uint32_t srcDst[8] = {360, 720, 0, 0, 360, 720, 0, 0};
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(Le(b, at + 12 + 2 * static_cast<size_t>(i), 2), srcDst[i]) << "coordinate " << i;
            dib = at + 28;
        }
        at += static_cast<size_t>(words) * 2;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(lastFunction, 0u);
    EXPECT_EQ(Le(b, 34, 4), largest);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(Le(b, dib, 4), 40u);
    EXPECT_EQ(Le(b, dib + 4, 4), 720u);
    EXPECT_EQ(Le(b, dib + 8, 4), 360u);
    EXPECT_EQ(Le(b, dib + 14, 2), 24u);

    // Rows bottom-up, B G R, 2,160 bytes each (already a multiple of 4).
    QImage bits(720, 360, QImage::Format_RGB32);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 720; ++x) {
            const size_t p = dib + 40 + static_cast<size_t>(359 - y) * 2160 + static_cast<size_t>(x) * 3;
            bits.setPixel(x, y, qRgb(b.at(p + 2), b.at(p + 1), b.at(p)));
        }
    EXPECT_EQ(bits, picture);
}

TEST(MapImage, MetafileRowsArePaddedToWholeDwords)
{
    // 3 x 2 pixels: 9 bytes of a row padded to 12; the bottom row comes first.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    image.setPixel(0, 1, qRgb(10, 20, 30));
    std::string out;
    ASSERT_TRUE(EncodePlaceableMetafile(image, out));
    const size_t dib = 22 + 18 + 10 + 10 + 28;
    ASSERT_EQ(out.size(), dib + 40 + 24 + 6);
    const std::string bits = out.substr(dib + 40, 24);
    EXPECT_EQ(bits, std::string("\x1e\x14\x0a\x03\x02\x01\x03\x02\x01\0\0\0"
                                "\x03\x02\x01\x03\x02\x01\x03\x02\x01\0\0\0",
                                24));

    EXPECT_FALSE(EncodePlaceableMetafile(QImage(32768, 1, QImage::Format_RGB32), out)) << "wider than 16 bits hold";
}

TEST(MapImage, AllFilesWritesNothingAndUnknownTypesFail)
{
    auto map = MapWithLand();
    TTempDir dir;
    EXPECT_EQ(SaveMapImage(*map, dir.File("map.xyz"), mitAllFiles), 0);
    EXPECT_EQ(SaveMapImage(*map, dir.File("map.xyz"), 6), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(ListFolder(dir.Path()).empty());
}

TEST(MapImage, FailedWriteLeavesTheOldFile)
{
    auto map = MapWithLand();
    TTempDir dir;
    const std::string file = dir.File("map.img");
    for (int type : {mitBitmap, mitJpeg, mitMetafile, mitPng}) {
        SCOPED_TRACE(type);
        WriteFileText(file, "old picture");
        InjectWriteFault(ENOSPC, 100);
        EXPECT_EQ(SaveMapImage(*map, file, type), ERROR_DISK_FULL);
        ClearWriteFault();
        EXPECT_EQ(ReadFileText(file), "old picture");
        EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"map.img"});
    }
    EXPECT_EQ(SaveMapImage(*map, dir.File("missing/map.png"), mitPng), ERROR_PATH_NOT_FOUND);
}

TEST(MapImage, PrintingHoldsTheFlagOnlyWhileTheMapDraws)
{
    auto map = MapWithLand();
    bool printing = false;
    std::vector<bool> seen;
    map->OnRender = [&](TCustomGlobe3*) { seen.push_back(printing); };

    TTempDir dir;
    const std::string file = dir.File("map.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    PrintMapPage(*map, printer, printing);
    EXPECT_FALSE(printing);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_EQ(printer.docName(), "Korvex Map");
    const std::vector<uint8_t> pdf = ReadFileBytes(file);
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");

    // A failing render still clears the flag.
    map->OnRender = [](TCustomGlobe3*) { throw std::runtime_error("render failed"); };
    printer.setOutputFileName(QString::fromStdString(dir.File("failed.pdf")));
    EXPECT_THROW(PrintMapPage(*map, printer, printing), std::runtime_error);
    EXPECT_FALSE(printing);
}

TEST(MapImage, PreviewPageDrawsTheMapInsideTheRectangle)
{
    auto map = MapWithLand();
    bool printing = false;
    bool printingSeen = false;
    map->OnRender = [&](TCustomGlobe3*) { printingSeen = printing; };

    // A page at the screen's resolution, so the map keeps its pixel size;
    // the rectangle puts its top-left corner at (100, 40).
    const int ppi = ScreenPixelsPerInch();
    QImage page(1000, 500, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(ppi / 0.0254));
    page.setDotsPerMeterY(qRound(ppi / 0.0254));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        EXPECT_TRUE(RenderMapPreviewPage(*map, painter, QRect(100, 40, 720, 360), printing));
        painter.fillRect(0, 0, 1, 1, Qt::red);  // the painter is back at the page's origin
    }
    EXPECT_TRUE(printingSeen);
    EXPECT_FALSE(printing);
    EXPECT_TRUE(Is(page, FlatPixel(20, 10) + QPoint(100, 40), Green));
    // Land (30 E, 0) ends at x 100 + 360 + 60; printing paints no background.
    EXPECT_TRUE(Is(page, QPoint(518, 218), Green));
    EXPECT_EQ(page.pixelColor(523, 218), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(50, 20), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::red));
}

TEST(MapImage, PreviewShowsThePageAsItPrintsAtEveryZoom)
{
    // Land in the four corners of the world and in its middle, so a page
    // that shows the map shifted, cut or not at all differs from the print.
    auto map = MapWithLand();
    AddShape(*map, {Geo(-170, 60), Geo(-150, 60), Geo(-150, 80), Geo(-170, 80)}, Blue, true, "north-west");
    AddShape(*map, {Geo(150, 60), Geo(170, 60), Geo(170, 80), Geo(150, 80)}, Green, true, "north-east");
    AddShape(*map, {Geo(-170, -80), Geo(-150, -80), Geo(-150, -60), Geo(-170, -60)}, Green, true, "south-west");
    AddShape(*map, {Geo(150, -80), Geo(170, -80), Geo(170, -60), Geo(150, -60)}, Blue, true, "south-east");
    AddShape(*map, {Geo(-10, -10), Geo(5, -10), Geo(5, 5), Geo(-10, 5)}, Blue, true, "middle");
    bool printing = false;
    TTempDir dir;
    const std::string file = dir.File("map.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    PrintMapPage(*map, printer, printing);

    TfrmPrintPreview preview(printer);
    preview.OnDrawPage = [&](TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& Rect) {
        RenderMapPreviewPage(*map, Canvas, Rect, printing, Sender.PrinterDpiX);
    };
    preview.show();
    struct Case { const char* name; int zoomIndex; };
    const Case cases[] = {{"25 %", 0}, {"50 %", 1}, {"100 %", 3}, {"150 %", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview.ZoomBox->setCurrentIndex(c.zoomIndex);
        // The page is drawn and shown once control is back in the event
        // loop. What the window shows is read back from the screen: the part
        // of the page inside the scroll box.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QRect part = preview.PB1->visibleRegion().boundingRect();
        ASSERT_GT(part.width(), 100);
        ASSERT_GT(part.height(), 100);
        const QPoint at = preview.PB1->mapTo(&preview, part.topLeft());
        const QImage shown = Rgb32(
            preview.screen()->grabWindow(preview.winId(), at.x(), at.y(), part.width(), part.height()).toImage());
        ASSERT_EQ(shown.size(), part.size());
        std::string error;
        const QImage page = PdfPageImage(file, preview.PB1->size(), &error);
        ASSERT_EQ(page.size(), preview.PB1->size()) << error;
        const QImage printed = page.copy(part);
        // Of the pixels either picture inks, nearly all alike: only edges
        // are smoothed differently.
        int inked = 0, differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = shown.pixelColor(x, y), b = printed.pixelColor(x, y);
                if (Near(a, Qt::white, 60) && Near(b, Qt::white, 60))
                    continue;
                ++inked;
                differing += !Near(a, b, 60);
            }
        }
        EXPECT_GT(inked, shown.width() * shown.height() / 100);
        EXPECT_LT(differing, inked / 10);
    }
}

TEST(MapImage, ClipboardGetsTheMapPicture)
{
    auto map = MapWithLand();
    ASSERT_TRUE(CopyMapToClipboard(*map));
    EXPECT_EQ(Rgb32(QGuiApplication::clipboard()->image()), Rgb32(map->GetCanvasBitmap()));
}
