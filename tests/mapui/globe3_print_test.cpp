// Rendering the map onto other devices: a PDF printer page, an image at a
// printer's resolution, and the preview dialog through the modal seam. The
// window's own view and picture are the same afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <cstring>

#include "mapui_fixture.h"
#include "platform/dialogs.h"
#include "testutil.h"

using namespace mapui;

namespace {

constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;

std::vector<uint8_t> BytesOf(const TGlobeViewState& state)
{
    std::vector<uint8_t> bytes(sizeof state);
    std::memcpy(bytes.data(), &state, sizeof state);
    return bytes;
}

std::unique_ptr<TGlobe3> MapWithLand()
{
    auto map = MakeFlatWorld();
    map->SetGlobeColor(Blue);
    AddShape(*map, {Geo(10, 0), Geo(30, 0), Geo(30, 20), Geo(10, 20)}, Green, true);
    return map;
}

} // namespace

TEST(Globe3Print, PdfPageOfTheMap)
{
    auto map = MapWithLand();
    const QImage before = Shot(*map);
    TGlobeViewState viewBefore;
    map->SaveViewState(viewBefore);

    TTempDir dir;
    const std::string file = dir.File("map.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    int paints = 0;
    map->OnPaint = [&paints](TCustomGlobe3*) { ++paints; };
    map->PrintPage(printer);

    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
    EXPECT_EQ(paints, 1) << "printing runs the animated stage once, which raises OnPaint";

    // The window's view and picture are as they were.
    TGlobeViewState viewAfter;
    map->SaveViewState(viewAfter);
    EXPECT_EQ(BytesOf(viewAfter), BytesOf(viewBefore));
    EXPECT_EQ(map->GetCanvas().Width(), 720);
    EXPECT_EQ(map->GetCanvas().PixelsPerInch(), ScreenPixelsPerInch());
    EXPECT_EQ(Shot(*map), before);
}

TEST(Globe3Print, RenderToCanvasDrawsAtTheTargetResolutionWhereThePainterSaysSo)
{
    auto map = MapWithLand();
    Shot(*map);
    // A 300 dpi page: the map (720 x 360 on the screen) into 1440 x 720
    // pixels at (100, 50). The same part of the world fills it, so a degree
    // is 4 pixels and (20 E, 10 N) lands at 100 + 720 + 80, 50 + 360 - 40.
    QImage page(1700, 900, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(300 / 0.0254));
    page.setDotsPerMeterY(qRound(300 / 0.0254));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.translate(100, 50);
        EXPECT_TRUE(map->RenderToCanvas(painter, 0, 0, 1440, 720));
    }
    EXPECT_EQ(page.pixelColor(900, 370), ColorOf(Green));
    // The background is not painted: outside the land the page stays white.
    EXPECT_EQ(page.pixelColor(300, 370), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(50, 20), QColor(Qt::white));
    // A corner of the land block, (30 E, 0): x 100 + 720 + 120 = 940, y 410.
    EXPECT_EQ(page.pixelColor(938, 408), ColorOf(Green));
    EXPECT_EQ(page.pixelColor(944, 408), QColor(Qt::white));
}

TEST(Globe3Print, ARenderAskedForDuringAnotherGetsNothingAndTheFirstCompletes)
{
    // Pending paints run while a page renders; one that asks the map for a
    // page of its own meanwhile must not take the canvas from the first.
    auto map = MapWithLand();
    const QImage before = Shot(*map);
    const int ppi = ScreenPixelsPerInch();
    auto page = [ppi] {
        QImage image(720, 360, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(ppi / 0.0254));
        image.setDotsPerMeterY(qRound(ppi / 0.0254));
        image.fill(Qt::white);
        return image;
    };
    QImage inner = page(), outer = page();
    int nested = 0;
    bool nestedDrew = true;
    map->OnRender = [&](TCustomGlobe3*) {
        if (nested++ > 0)
            return;
        QPainter painter(&inner);
        nestedDrew = map->RenderToCanvasAt(painter, 720, 360, 300);
    };
    {
        QPainter painter(&outer);
        EXPECT_TRUE(map->RenderToCanvas(painter, 0, 0, 720, 360));
    }
    EXPECT_FALSE(nestedDrew);
    EXPECT_EQ(inner.pixelColor(FlatPixel(20, 10)), QColor(Qt::white));
    EXPECT_EQ(outer.pixelColor(FlatPixel(20, 10)), ColorOf(Green));
    map->OnRender = nullptr;
    EXPECT_EQ(Shot(*map), before);
}

TEST(Globe3Print, PreviewRunsThroughTheModalSeam)
{
    auto map = MapWithLand();
    QPrinter printer;
    int pages = -1;
    const TModalRunner previous = SetModalRunner([&pages](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        if (preview) {
            preview->updatePreview();
            pages = preview->pageCount();
        }
        return static_cast<int>(QDialog::Rejected);
    });
    const int result = map->PrintPreview(printer);
    SetModalRunner(previous);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(pages, 1);
}
