// Drawing helpers rendered into images: gradient columns and shadow offsets.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "core/ui/ovcutils.h"

namespace {

// The bounding box of the pixels of exactly one colour (empty when none).
QRect BoundsOf(const QImage& img, const QColor& colour)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour)
                r |= QRect(x, y, 1, 1);
    return r;
}

// A font whose glyph U+2588 (full block) draws a solid box without
// smoothed edges, so shadow offsets show pixel for pixel.
QFont BlockFont()
{
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

const QString kBlock = QString(QChar(0x2588));

} // namespace

TEST(FillGradientHorizontal, ColumnsRunFromStartToEndColour)
{
    struct Case {
        const char* name;
        QRect rect;
        TColor start, end;
        std::vector<std::pair<int, int>> redAt;  // column -> red channel
        int untouchedColumn;                     // -1: none to check
    };
    const Case cases[] = {
        {"256 columns (right - left = 255): black to pure red", QRect(0, 0, 256, 4), clBlack, 0x0000FF,
         {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}, 256},
        {"2.5 rounds to even: 0, 2.5, 5 give 0, 2, 5", QRect(10, 0, 3, 4), 0x000000, 0x000005,
         {{10, 0}, {11, 2}, {12, 5}}, 13},
        {"falling: 255, 191.25, 127.5, 63.75, 0", QRect(20, 0, 5, 4), 0x0000FF, 0x000000,
         {{20, 255}, {21, 191}, {22, 128}, {23, 64}, {24, 0}}, 25},
        {"one column gets the start colour", QRect(30, 0, 1, 4), 0x000040, 0x0000FF, {{30, 0x40}}, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(260, 6, QImage::Format_RGB32);
        img.fill(QColor(0, 0xAA, 0xAA));
        {
            QPainter p(&img);
            FillGradientHorizontal(p, c.rect, c.start, c.end);
        }
        for (auto [x, red] : c.redAt) {
            SCOPED_TRACE(x);
            EXPECT_EQ(img.pixelColor(x, c.rect.top()), QColor(red, 0, 0));
            EXPECT_EQ(img.pixelColor(x, c.rect.bottom()), QColor(red, 0, 0)) << "the whole column";
        }
        EXPECT_EQ(img.pixelColor(c.untouchedColumn, 1), QColor(0, 0xAA, 0xAA)) << "nothing right of the rectangle";
        EXPECT_EQ(img.pixelColor(c.rect.left(), 5), QColor(0, 0xAA, 0xAA)) << "nothing below it";
    }
}

TEST(FillGradientHorizontal, ChannelsMoveSeparatelyAndEmptyRectDrawsNothing)
{
    QImage img(10, 2, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        FillGradientHorizontal(p, QRect(0, 0, 5, 2), 0x00000080, 0x00FF4000);  // 0xBBGGRR
        FillGradientHorizontal(p, QRect(6, 0, 0, 2), clBlack, clBlack);
    }
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0x80, 0, 0));
    EXPECT_EQ(img.pixelColor(2, 0), QColor(0x40, 0x20, 0x80));
    EXPECT_EQ(img.pixelColor(4, 0), QColor(0, 0x40, 0xFF));
    EXPECT_EQ(img.pixelColor(6, 0), QColor(Qt::white));
}

TEST(DrawShadowText, ShadowIsOffsetTowardItsPosition)
{
    struct Case { const char* name; TShadowPosition pos; QPoint offset; };
    const Case cases[] = {
        {"left top", spLeftTop, {-2, -2}},
        {"left bottom", spLeftBottom, {-2, 2}},
        {"right bottom", spRightBottom, {2, 2}},
        {"right top", spRightTop, {2, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(60, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        QRect rect(10, 10, 40, 40);
        int result = 0;
        {
            QPainter p(&img);
            p.setFont(BlockFont());
            p.setPen(Qt::red);
            result = DrawShadowText(p, kBlock, -1, c.pos, clBlue, 2, Qt::AlignLeft | Qt::AlignTop, rect);
        }
        const QRect text = BoundsOf(img, Qt::red);
        const QRect shadow = BoundsOf(img, Qt::blue);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(shadow, text.translated(c.offset)) << "the text covers the rest of its shadow";
        EXPECT_EQ(rect, QRect(10, 10, 40, 40).united(QRect(10, 10, 40, 40).translated(c.offset)));
        EXPECT_EQ(result, QFontMetrics(BlockFont()).height() + 2);
    }
}

TEST(DrawShadowText, LengthLimitsTheTextAndEmptyTextGivesZero)
{
    auto widthOf = [](int length) {
        QImage img(100, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QRect rect(0, 0, 100, 40);
        QPainter p(&img);
        p.setFont(BlockFont());
        p.setPen(Qt::red);
        DrawShadowText(p, kBlock + kBlock + kBlock, length, spRightBottom, clBlue, 1, Qt::AlignLeft, rect);
        p.end();
        return BoundsOf(img, Qt::red).width();
    };
    EXPECT_LT(widthOf(1), widthOf(2));
    EXPECT_LT(widthOf(2), widthOf(-1));
    EXPECT_EQ(widthOf(3), widthOf(-1));

    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    QRect rect(0, 0, 10, 10);
    EXPECT_EQ(DrawShadowText(p, "", -1, spLeftTop, clBlue, 2, Qt::AlignLeft, rect), 0);
}
