// TXGraph: drawing the graph onto its bitmap or a printer page, and the
// value box of a click.
//
// The routines draw as a GDI canvas would: a pen, a brush and a font set by
// the steps that need them and left for the next; rectangles exclude their
// right and bottom edges; a text drawn while the brush is solid gets the
// brush's colour behind it.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "map/symbolfont.h"
#include "plan/ui/XGraph.h"
#include "plan/ui/roundint.h"
#include "platform/numbers.h"

namespace {

// The value as the value box shows it: fixed point with three decimals of
// the value rounded to seven significant digits; exponent form from eight
// digits before the point on.
QString FixedValueText(long double Value)
{
    // Zero and non-finite values skip the digit count, whose logarithm is undefined for them.
    if (Value == 0 || !std::isfinite(static_cast<double>(Value)))
        return QString::fromStdString(Format("%0.3f", {Value}));
    // Whole digits: 1234.56789 gives floor(3.09) + 1 = 4, and 0.00012 gives floor(-3.92) + 1 = -3.
    const int digits = static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(Value))))) + 1;
    // From eight whole digits on, such as 123456789, exponent form with seven decimals.
    if (digits > 7)
        return QString::fromStdString(Format("%.7e", {Value}));
    // Rounds to seven significant digits: 1234.56789 is scaled by 1000, rounded to 1234568 and
    // brought back to 1234.568 before three decimals are printed.
    const long double scale = std::pow(10.0L, 7 - digits);
    const long double rounded = std::round(Value * scale) / scale;
    return QString::fromStdString(Format("%0.3f", {rounded}));
}

// Also the least width of a box showing values, since DrawValueBox measures it in both cases.
const QString NoValuesText = QStringLiteral("No values here!");

} // namespace

// ---------------------------------------------------------------------------
// Canvas

TColor TXGraph::SchemeColor(int Index)
{
    // The cache lives for one drawing: DrawGraph and DrawValueBox clear it first, so the scheme
    // file is read at most once per index per drawing.
    auto it = colorCache_.find(Index);
    if (it != colorCache_.end())
        return it->second;
    const TColor color = GetSchemeColor(ColorScheme, Index);
    colorCache_[Index] = color;
    return color;
}

void TXGraph::SetPenColor(int Index)
{
    // Only stored; each line, box or marker routine builds its own pen from penColor_ when it
    // draws.
    penColor_ = SchemeColor(Index);
}

void TXGraph::SetBrushColor(int Index)
{
    // The brush is kept in fields too and applied by TextAt, Box and Marker when they draw.
    brushColor_ = ColorToQColor(SchemeColor(Index));
    brushSolid_ = true;
}

void TXGraph::ApplyFont(const QString& Name, qreal PointSize, TColor Color)
{
    canvasFont_ = QFont(PlatformFontFamily(Name.toStdString()));
    canvasFont_.setPointSizeF(PointSize);
    canvasFontColor_ = Color;
    // Every font change resets the text background to solid white, so texts after it stand on
    // white until a Box or SetBrushColor changes the brush.
    brushColor_ = Qt::white;
    brushSolid_ = true;
}

void TXGraph::SetHeaderFont()
{
    ApplyFont(HeaderFont.Name, HeaderFont.Size, HeaderFont.Color);
}

void TXGraph::SetAxisFont()
{
    ApplyFont(AxisFont.Name, AxisFont.Size, AxisFont.Color);
}

void TXGraph::SetSmallFont()
{
    // On the screen a font of two points, about three pixels: the labels
    // mark their places and the value box tells them. On paper the device's
    // ordinary small size.
    const QString face = canvasFont_.family();
    // The face stays the one the previous font call set; only size and colour change.
    canvasFont_ = QFont(face);
    canvasFont_.setPointSizeF(printing_ ? 8 : 2);
    canvasFontColor_ = clBlack;
    brushColor_ = Qt::white;
    brushSolid_ = true;
}

int TXGraph::TextWidth(const QString& Text) const
{
    // Inside a drawing text is measured for the target device, so printer texts measure in printer
    // pixels; outside one the null device gives screen metrics.
    const QFontMetrics metrics(canvasFont_, canvas_ ? canvas_->device() : nullptr);
    return metrics.horizontalAdvance(Text);
}

int TXGraph::TextHeight(const QString&) const
{
    // The height depends only on the font; the text argument is ignored.
    const QFontMetrics metrics(canvasFont_, canvas_ ? canvas_->device() : nullptr);
    return metrics.height();
}

void TXGraph::TextAt(int X, int Y, const QString& Text)
{
    // Needs canvas_ set, so it works only inside a drawing.
    const QFontMetrics metrics(canvasFont_, canvas_->device());
    const int top = Y + 1;
    // With a solid brush the text's whole advance box is filled first, giving it an opaque
    // background.
    if (brushSolid_)
        canvas_->fillRect(QRect(X, top, metrics.horizontalAdvance(Text), metrics.height()), brushColor_);
    canvas_->setFont(canvasFont_);
    canvas_->setPen(ColorToQColor(canvasFontColor_));
    // drawText takes a baseline, so adding the ascent puts the text's top at top.
    canvas_->drawText(QPoint(X, top + metrics.ascent()), Text);
}

void TXGraph::TextCentred(int X, int Y, const QString& Text)
{
    // A text 50 pixels wide centred on X 200 starts at 175.
    TextAt(X - RoundInt(TextWidth(Text) / 2.0L), Y, Text);
}

void TXGraph::TextRight(int X, int Y, const QString& Text)
{
    // TextAt puts the top one pixel lower.
    TextAt(X - TextWidth(Text), Y - RoundInt(TextHeight(Text) / 2.0L) - 1, Text);
}

void TXGraph::Box(int Index, int X1, int Y1, int X2, int Y2)
{
    // Corners are normalised, so a bar from its base to a value above or below it draws either
    // way.
    const int left = std::min(X1, X2), right = std::max(X1, X2);
    const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
    // The brush changes even when the rectangle is empty, and stays for the texts that follow.
    SetBrushColor(Index);
    // A zero-height bar, as for a value of 0, draws nothing.
    if (right - left < 1 || bottom - top < 1)
        return;
    // The fill covers right - left by bottom - top pixels and the outline one less, so Box(1, 10,
    // 10, 20, 15) fills and frames x 10..19 and y 10..14.
    canvas_->fillRect(QRect(left, top, right - left, bottom - top), brushColor_);
    canvas_->setPen(QPen(ColorToQColor(penColor_), 0));
    // No brush, so drawRect adds only the frame over the fill.
    canvas_->setBrush(Qt::NoBrush);
    canvas_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TXGraph::Line(int X1, int Y1, int X2, int Y2)
{
    // Width 0 is Qt's one-pixel cosmetic pen, on the printer too.
    canvas_->setPen(QPen(ColorToQColor(penColor_), 0));
    canvas_->drawLine(X1, Y1, X2, Y2);
}

void TXGraph::ThickLine(int X1, int Y1, int X2, int Y2)
{
    // A width set below 1 draws as 1.
    canvas_->setPen(QPen(ColorToQColor(penColor_), std::max(ThickLineWidth, 1)));
    canvas_->drawLine(X1, Y1, X2, Y2);
}

void TXGraph::AxisLine(int X1, int Y1, int X2, int Y2)
{
    canvas_->setPen(QPen(ColorToQColor(penColor_), std::max(AxisLineWidth, 1)));
    canvas_->drawLine(X1, Y1, X2, Y2);
}

void TXGraph::GridLine(int X1, int Y1, int X2, int Y2)
{
    canvas_->setPen(QPen(ColorToQColor(penColor_), 0, Qt::DotLine));
    canvas_->drawLine(X1, Y1, X2, Y2);
}

void TXGraph::ThickPolyline(const std::vector<QPoint>& Points)
{
    // One point or none draws nothing, so a single-point line series shows only through markers.
    if (Points.size() < 2)
        return;
    canvas_->setPen(QPen(ColorToQColor(penColor_), std::max(ThickLineWidth, 1)));
    canvas_->drawPolyline(Points.data(), static_cast<int>(Points.size()));
}

void TXGraph::Marker(int X, int Y)
{
    // A diamond whose corners stand MarkSize pixels from the centre, filled with the current brush
    // when that is solid.
    const int m = data_.MarkSize;
    const QPoint corners[4] = {{X, Y - m}, {X + m, Y}, {X, Y + m}, {X - m, Y}};
    canvas_->setPen(QPen(ColorToQColor(penColor_), 0));
    canvas_->setBrush(brushSolid_ ? QBrush(brushColor_) : QBrush(Qt::NoBrush));
    canvas_->drawPolygon(corners, 4);
    // Left empty so outlines drawn later stay unfilled.
    canvas_->setBrush(Qt::NoBrush);
}

// ---------------------------------------------------------------------------
// The graph

void TXGraph::DrawGraph()
{
    // Colours are read from the scheme file again for each drawing, so SetSchemeColor changes show
    // at the next one.
    colorCache_.clear();
    // While printing, PrintGraph has pointed canvas_ at the printer's painter; without it nothing
    // is drawn.
    if (printing_) {
        if (canvas_)
            DrawOn(*canvas_);
        return;
    }
    if (bitmap_.isNull())
        return;
    // The painter is local, so canvas_ points at it only for the call and is reset before it goes
    // out of scope.
    QPainter painter(&bitmap_);
    canvas_ = &painter;
    DrawOn(painter);
    canvas_ = nullptr;
}

void TXGraph::DrawOn(QPainter& Canvas)
{
    TXGraphData& d = data_;
    // Antialiasing off keeps lines and boxes on whole pixels, as the canvas model expects.
    Canvas.setRenderHint(QPainter::Antialiasing, false);

    // 1. Clear, then black brush and pen.
    SetPenColor(-1);
    // Colour -1 as frame and fill clears an area larger than plot, legend and margins together.
    Box(-1, 0, 0, 3 * d.PlotLeft + d.PlotWidth + LegendWidth, 5 * d.PlotTop + d.PlotHeight);
    SetBrushColor(0);
    SetPenColor(0);

    // 2. Counts within the tables.
    d.YLegendCount = std::clamp(d.YLegendCount, 1, XGraphMaxYLegends);
    d.PointCount = std::clamp(d.PointCount, 0, XGraphMaxPoints);
    d.SeriesCount = std::clamp(d.SeriesCount, 0, XGraphMaxSeries);
    // A zero step would divide by zero in the value heights of DrawSeries.
    if (d.YStep == 0)
        d.YStep = 1;

    // 3. On the screen the plot starts under the header.
    if (!printing_) {
        // The header font fixes the plot's top while PlotTop + PlotHeight stays put: with PlotTop
        // 40, PlotHeight 250 and a header 26 pixels high, PlotTop becomes 34 and PlotHeight 256.
        SetHeaderFont();
        const int top = TextHeight(QStringLiteral("Mg")) + 8;
        d.PlotHeight += d.PlotTop - top;
        d.PlotTop = top;
    }

    // 4-6. The y legends; stacked kinds draw from zero, percentages in tens.
    RebuildYLegends();
    const bool stacked = d.GraphType == gkStackedBars || d.GraphType == gkPercentBars;
    // The first stacked drawing saves the offset; while scaleForced_ is set, later ones keep that
    // save instead of saving the forced 0.
    if (stacked) {
        if (!scaleForced_)
            savedYOffset_ = d.YOffset;
        d.YOffset = 0;
    } else {
        savedYOffset_ = d.YOffset;
    }
    // Percentage bars show 0 to 100 in ten steps of 10, overwriting the legends RebuildYLegends
    // just built.
    if (d.GraphType == gkPercentBars) {
        if (!scaleForced_) {
            savedYStep_ = d.YStep;
            savedYLegendCount_ = d.YLegendCount;
        }
        d.YStep = 10;
        d.YLegendCount = 10;
        for (int i = 1; i <= 11; ++i)
            d.YLegends[i] = QString::number((i - 1) * 10);
    } else {
        savedYStep_ = d.YStep;
        savedYLegendCount_ = d.YLegendCount;
    }
    // Set after the saves, so the next drawing knows whether the record holds a forced scale.
    scaleForced_ = stacked;

    // 7-8. The grid of the plot.
    const int barGap = d.PlotWidth > 200 ? 3 : 1;
    SetAxisFont();
    // With PlotWidth 360, PlotLeft 45 and 20 points colW is 315 / 21 = 15; with PlotHeight 250 and
    // 20 divisions rowH is 250 / 21, about 11.9, so 12.
    const int colW = RoundInt(static_cast<long double>(d.PlotWidth - d.PlotLeft) / (d.PointCount + 1));
    const int rowH = RoundInt(static_cast<long double>(d.PlotHeight) / (d.YLegendCount + 1));
    // The zero line lies YLegendCount - YOffset rows below PlotTop: in the example 40 + 20 * 12 =
    // 280, or 196 with YOffset 7.
    const int base = RoundInt(static_cast<long double>(d.YLegendCount - d.YOffset) * rowH) + d.PlotTop;
    // One column past the last point: 45 + 21 * 15 = 360 in the example.
    const int axisEnd = d.PlotLeft + (d.PointCount + 1) * colW;

    // 9-11. Axes, y legends and grid lines.
    AxisLine(d.PlotLeft, d.PlotTop, d.PlotLeft, d.PlotTop + (d.YLegendCount + 1) * rowH);
    for (int n = 1; n <= d.YLegendCount + 1; ++n) {
        // Division n sits n - YOffset - 1 rows above base, matching legend (n - YOffset - 1) *
        // YStep, so legend YOffset + 1, which reads 0, lands on the zero line.
        const int y = base - (n - d.YOffset - 1) * rowH;
        // The table holds 30 legends; a 31st division has none.
        TextRight(d.PlotLeft - 3, y, n <= XGraphMaxYLegends ? d.YLegends[n] : QString());
        GridLine(d.PlotLeft, y, axisEnd, y);
    }
    AxisLine(d.PlotLeft, base, axisEnd, base);

    // 12. Labels, legends and headers.
    DrawLabelsAndLegends(colW, rowH);
    SetHeaderFont();
    const int centre = d.PlotLeft + RoundInt(d.PlotWidth / 2.0L);
    TextCentred(centre, d.PlotTop - TextHeight(d.GraphHeader) - 2, d.GraphHeader);
    SetAxisFont();
    // With negatives or deviation bars the x header goes below the plot's bottom; otherwise just
    // under the zero line.
    const int axisHeaderY = hasNegatives_ || d.GraphType == gkDeviationBars
        ? TextHeight(d.XAxisHeader) + d.PlotTop + d.PlotHeight
        : TextHeight(d.XAxisHeader) + d.PlotTop + RoundInt(static_cast<long double>(rowH) * (d.YLegendCount - d.YOffset));
    TextCentred(centre, axisHeaderY, d.XAxisHeader);

    // 13. The series.
    DrawSeries(colW, rowH, base, barGap);
}

void TXGraph::DrawLabelsAndLegends(int ColW, int RowH)
{
    const TXGraphData& d = data_;
    SetSmallFont();
    // Legend texts are cut to the number of "1" widths the legend holds, less 3 for the "n."
    // prefix when that count is 4 to 34: a 150-pixel legend with 6-pixel digits gives 25 - 3 = 22.
    int maxChars = RoundInt(static_cast<long double>(LegendWidth) / std::max(TextWidth(QStringLiteral("1")), 1));
    if (3 < maxChars && maxChars < 35)
        maxChars -= 3;
    maxChars = std::max(maxChars, 0);

    // Deviation bars, or any point legend longer than 9 characters, switch the axis to numbers and
    // move the texts into a numbered legend box.
    bool numbered = d.GraphType == gkDeviationBars;
    for (int i = 1; i <= d.PointCount && !numbered; ++i)
        numbered = d.XLegends[i].size() > 9;
    // Labels sit under the plot when there are negatives, else just under the zero line.
    const int labelY = hasNegatives_ ? d.PlotTop + d.PlotHeight + 3
                                     : RoundInt(static_cast<long double>(RowH) * (d.YLegendCount - d.YOffset)) + d.PlotTop + 2;
    const int right = d.PlotLeft + d.PlotWidth;
    int legendOffset = 0;

    if (numbered) {
        if (d.GraphType == gkDeviationBars) {
            // Deviation bars lay points out as rows, numbered down the y axis at each row's
            // middle.
            const int rowHeight =
                d.PointCount > 0 ? RoundInt(static_cast<long double>(d.PlotHeight - d.PlotTop) / d.PointCount) : 0;
            for (int n = 1; n <= d.PointCount; ++n)
                TextRight(d.PlotLeft - 2, d.PlotTop + (n - 1) * rowHeight + rowHeight / 2, QString::number(n));
        } else if (d.PointCount > 49) {
            // From 50 points on only every tenth point is labelled: 73 points get labels 10 to 70.
            for (int i = 1; i <= d.PointCount / 10; ++i)
                TextCentred(d.PlotLeft + 10 * i * ColW, labelY, QString::number(10 * i));
        } else {
            for (int i = 1; i <= d.PointCount; ++i)
                TextCentred(d.PlotLeft + i * ColW, labelY, QString::number(i));
        }
        if (ShowLegend) {
            const int f = RoundInt(TextHeight(QStringLiteral("Mg")) * 1.1L);
            // Each legend box is a colour-0 shadow 3 pixels down and right of a colour -1 panel.
            Box(0, right + 6, d.PlotTop - f + 10, right + LegendWidth + 6, d.PlotTop + (d.PointCount - 1) * f + 11);
            Box(-1, right + 3, d.PlotTop - f + 7, right + LegendWidth + 3, d.PlotTop + (d.PointCount - 1) * f + 8);
            for (int n = 1; n <= d.PointCount; ++n)
                TextAt(right + 7, d.PlotTop + (n - 2) * f + 7,
                       QString::number(n) + QStringLiteral(".") + d.XLegends[n].left(maxChars));
            // The series legend drawn next starts below this box, 5 pixels lower still on paper.
            legendOffset = (d.PointCount - 1) * f + 12 + (printing_ ? 5 : 0);
        }
    } else {
        SetPenColor(0);
        if (d.PointCount > 49) {
            for (int i = 1; i <= d.PointCount / 10; ++i)
                TextCentred(d.PlotLeft + 10 * i * ColW, labelY, d.XLegends[10 * i]);
        } else {
            for (int i = 1; i <= d.PointCount; ++i)
                TextCentred(d.PlotLeft + i * ColW, labelY, d.XLegends[i]);
        }
    }

    // A single series gets no legend.
    if (d.SeriesCount != 1 && ShowLegend) {
        const int f = RoundInt(TextHeight(QStringLiteral("Mg")) * 1.1L);
        Box(0, right + 6, d.PlotTop + legendOffset + 6, right + LegendWidth + 6,
            d.PlotTop + d.SeriesCount * f + legendOffset + 11);
        Box(-1, right + 3, d.PlotTop + legendOffset + 3, right + LegendWidth + 3,
            d.PlotTop + d.SeriesCount * f + legendOffset + 8);
        // Each swatch is as wide as the text "12" in the small font.
        const int swatchW = TextWidth(QStringLiteral("12"));
        for (int s = 1; s <= d.SeriesCount; ++s) {
            const int y = d.PlotTop + (s - 1) * f + legendOffset + 7;
            Box(s, right + 7, y, right + 7 + swatchW - 2, y + f - 2);
            // Box left the swatch colour in the brush; text colour and a white background are set
            // again for the legend text.
            canvasFontColor_ = SchemeColor(0);
            brushColor_ = Qt::white;
            TextAt(right + 7 + swatchW, y, QString::number(s) + QStringLiteral(".") + d.SeriesLegends[s].left(maxChars));
        }
    }
}

void TXGraph::DrawSeries(int ColW, int RowH, int Base, int BarGap)
{
    const TXGraphData& d = data_;
    // A value's height in pixels: with YStep 5 and RowH 12, 23 gives 23 / 5 * 12 = 55.2, so 55
    // pixels above Base; negatives go below it.
    auto height = [&](long double v) { return RoundInt(v / d.YStep * RowH); };
    auto yOf = [&](long double v) { return Base - height(v); };
    const int half = RoundInt(ColW / 2.0L);
    auto markers = [&] {
        for (int s = 1; s <= d.SeriesCount; ++s) {
            SetPenColor(s);
            for (int p = 1; p <= d.PointCount; ++p)
                Marker(d.PlotLeft + p * ColW, yOf(Value(s, p)));
        }
    };

    switch (d.GraphType) {
    case gkBars:
    case gkBarsWithAverage: {
        // One series fills 1/1.1 of the column, several share it by SeriesCount + 0.5: a 15-pixel
        // column gives a 14-pixel bar, or 4 pixels each for three series.
        const int barW = d.SeriesCount == 1 ? RoundInt(ColW / (d.SeriesCount + 0.1L))
                                            : RoundInt(ColW / (d.SeriesCount + 0.5L));
        // A point's bars start half a column left of its x position and stand side by side in
        // series order; GraphMouseDown inverts this layout to find the clicked series.
        for (int s = 1; s <= d.SeriesCount; ++s)
            for (int p = 1; p <= d.PointCount; ++p)
                Box(s, (s - 1) * barW + p * ColW + d.PlotLeft - half, Base, s * barW + p * ColW + d.PlotLeft - half,
                    yOf(Value(s, p)));
        // The line follows Averages as AutoScale computed them; nothing here recomputes them.
        if (d.GraphType == gkBarsWithAverage) {
            SetPenColor(0);
            std::vector<QPoint> line;
            for (int p = 1; p <= d.PointCount; ++p)
                line.emplace_back(d.PlotLeft + p * ColW, yOf(d.Averages[p]));
            ThickPolyline(line);
        }
        SetPenColor(0);
        break;
    }
    case gkStackedBars:
    case gkPercentBars:
        for (int p = 1; p <= d.PointCount; ++p) {
            long double sum = 0;
            // For percentage bars each value becomes its share of the point's sum: values 1 and 3
            // give 25 and 75, and with YStep 10 a full column is 10 rows.
            if (d.GraphType == gkPercentBars)
                for (int s = 1; s <= d.SeriesCount; ++s)
                    sum += Value(s, p);
            // Each series stacks on the pixel heights of those below it, so rounding opens no
            // gaps.
            int offset = 0;
            for (int s = 1; s <= d.SeriesCount; ++s) {
                long double v = Value(s, p);
                if (d.GraphType == gkPercentBars)
                    v = sum == 0 ? 0 : v / sum * 100;
                const int h = height(v);
                // A stack spans from half a column before its point to half a column before the
                // next, less BarGap.
                Box(s, p * ColW + d.PlotLeft - half, Base - offset, (p + 1) * ColW + d.PlotLeft - half - BarGap,
                    Base - offset - h);
                offset += h;
            }
        }
        break;
    case gkLines:
    case gkLinesWithMarks:
        for (int s = 1; s <= d.SeriesCount; ++s) {
            SetPenColor(s);
            std::vector<QPoint> line;
            for (int p = 1; p <= d.PointCount; ++p)
                line.emplace_back(d.PlotLeft + p * ColW, yOf(Value(s, p)));
            ThickPolyline(line);
        }
        if (d.GraphType == gkLinesWithMarks)
            markers();
        SetPenColor(0);
        break;
    case gkMarks:
        markers();
        SetPenColor(0);
        break;
    case gkPie:
        DrawPie();
        break;
    case gkDeviationBars:
        DrawDeviationBars();
        break;
    default:
        // Any other GraphType value writes a notice in the plot's middle instead.
        SetAxisFont();
        TextCentred(d.PlotLeft + RoundInt(d.PlotWidth / 2.0L), d.PlotTop + d.PlotHeight / 2,
                    QStringLiteral("DefaultGraphType not supported"));
        break;
    }
}

void TXGraph::DrawPie()
{
    const TXGraphData& d = data_;
    // The disc is the smaller of plot width and height; a wide plot centres it by half the
    // difference.
    int diameter = d.PlotHeight, inset = 0;
    if (d.PlotWidth >= d.PlotHeight)
        inset = RoundInt((d.PlotWidth - d.PlotHeight) * 0.5L);
    else
        diameter = d.PlotWidth;
    const QRect disc(d.PlotLeft + inset, d.PlotTop, diameter, diameter);
    canvas_->setPen(QPen(ColorToQColor(penColor_), 0));
    SetBrushColor(0);
    canvas_->setBrush(brushColor_);
    // A colour-0 disc offset by 2 pixels makes the shadow; the slices cover the undisplaced disc.
    canvas_->drawEllipse(disc.translated(2, 2));

    long double total = 0;
    // The total adds series 1 over all 500 points, so points beyond PointCount still count in it.
    for (int p = 1; p <= XGraphMaxPoints; ++p)
        total += Value(1, p);
    if (total != 0) {
        // Each slice starts at the top and covers the points before p; the
        // smaller ones drawn last leave each point its own sector.
        long double fromP = 0;
        // Values past the shown points go into fromP first, so every shown slice shrinks by them.
        for (int p = XGraphMaxPoints; p > std::min(d.PointCount + 1, XGraphMaxPoints); --p)
            fromP += Value(1, p);
        // Slices start at 12 o'clock (90 * 16 sixteenths of a degree) and run counterclockwise
        // over the points before p, largest first: values 2, 3, 5 draw 360, 180 and 72 degrees in
        // colours 3, 2 and 1, leaving the points 72, 108 and 180 degrees.
        for (int p = std::min(d.PointCount + 1, XGraphMaxPoints); p >= 2; --p) {
            fromP += Value(1, p);
            const long double remaining = total - fromP;
            SetBrushColor(p - 1);
            canvas_->setBrush(brushColor_);
            canvas_->drawPie(disc, 90 * 16, RoundInt(remaining / total * 360 * 16));
        }
    }
    canvas_->setBrush(Qt::NoBrush);

    if (ShowLegend && d.PointCount > 0) {
        SetAxisFont();
        const int right = d.PlotLeft + d.PlotWidth;
        const int lineH = RoundInt(TextHeight(QStringLiteral("Mg")) * 1.2L);
        const int swatchW = TextWidth(QStringLiteral("12"));
        // One panel, then per point a swatch in its colour and its x legend.
        Box(-1, right + 3, d.PlotTop, right + LegendWidth + 3, d.PlotTop + d.PointCount * lineH + 8);
        for (int p = 1; p <= d.PointCount; ++p) {
            const int y = d.PlotTop + (p - 1) * lineH + 4;
            Box(p, right + 7, y, right + 7 + swatchW - 2, y + lineH - 2);
            brushColor_ = Qt::white;
            TextAt(right + 7 + swatchW, y, d.XLegends[p]);
        }
    }
}

void TXGraph::DrawDeviationBars()
{
    TXGraphData& d = data_;
    // No points draws nothing, which also keeps PointCount out of the divisions below.
    if (d.PointCount <= 0)
        return;
    const int keptOffset = d.YOffset;
    // The value axis runs horizontally with zero in the middle: 20 divisions put zero 10 columns
    // right of PlotLeft. YOffset is restored at the end.
    d.YOffset = d.YLegendCount / 2;
    const int colW = RoundInt(static_cast<long double>(d.PlotWidth - d.PlotLeft) / (d.YLegendCount + 1));
    const int rowH = RoundInt(static_cast<long double>(d.PlotHeight - d.PlotTop) / d.PointCount);
    const int zeroX = d.PlotLeft + d.YOffset * colW;
    // A point's row is shared by its series, at least one pixel each.
    const int barH = std::max(RoundInt(rowH / (d.SeriesCount + 0.5L)), 1);

    // The value of each column under the bars.
    SetAxisFont();
    for (int n = 1; n <= d.YLegendCount + 1; ++n)
        TextCentred(d.PlotLeft + (n - 1) * colW, d.PlotTop + d.PointCount * rowH + 2,
                    QString::number(Round((n - 1 - d.YOffset) * d.YStep)));
    for (int p = 1; p <= d.PointCount; ++p)
        for (int s = 1; s <= d.SeriesCount; ++s) {
            // Each bar is the value's distance from the point's average; with YStep 5 and colW 15,
            // a deviation of -7 reaches 21 pixels left of the zero line.
            const long double deviation = Value(s, p) - d.Averages[p];
            const int top = d.PlotTop + (p - 1) * rowH + (s - 1) * barH + 2;
            Box(s, zeroX, top, zeroX + RoundInt(deviation / d.YStep * colW), top + barH);
        }
    SetPenColor(0);
    Line(zeroX, d.PlotTop, zeroX, d.PlotTop + d.PointCount * rowH);
    d.YOffset = keptOffset;
}

// ---------------------------------------------------------------------------
// The value box

void TXGraph::DrawValueBox(int X, int Y)
{
    // Nothing is drawn before a bitmap exists.
    if (bitmap_.isNull())
        return;
    const TXGraphData& d = data_;
    // Painted straight into the bitmap outside DrawGraph, in whatever font the last drawing left,
    // which after DrawOn is the axis font.
    QPainter painter(&bitmap_);
    canvas_ = &painter;
    colorCache_.clear();
    const int lineH = RoundInt(TextHeight(NoValuesText) * 1.07L);
    const int noValuesW = TextWidth(NoValuesText);

    // With a series, three lines: point legend, series legend and value; without one, the point
    // legend, a dash and one "s : value" line per series.
    if (clickPoint_ > 0) {
        std::vector<QString> lines{d.XLegends[clickPoint_]};
        int w = std::max(noValuesW, TextWidth(d.XLegends[clickPoint_]));
        if (clickSeries_ > 0) {
            lines.push_back(d.SeriesLegends[clickSeries_]);
            lines.push_back(FixedValueText(Value(clickSeries_, clickPoint_)));
            w = std::max(w, TextWidth(d.SeriesLegends[clickSeries_]));
        } else {
            lines.push_back(QStringLiteral("-"));
            for (int s = 1; s <= d.SeriesCount; ++s)
                lines.push_back(QString::number(s) + QStringLiteral(" : ") + FixedValueText(Value(s, clickPoint_)));
        }
        // 25 pixels of margin past the widest text.
        w += 25;
        const int h = static_cast<int>(lines.size()) * lineH + 4;
        // The lines stand on the box's own background.
        Box(0, X + 3, Y + 3, X + w + 3, Y + h + 3);
        Box(-2, X, Y, X + w, Y + h);
        for (size_t k = 0; k < lines.size(); ++k)
            TextAt(X + 2, Y + static_cast<int>(k) * lineH, lines[k]);
    } else {
        // No point: a one-line box with the notice.
        Box(0, X + 3, Y + 3, X + noValuesW + 8, Y + lineH + 3);
        Box(-1, X, Y, X + noValuesW + 5, Y + lineH);
        TextAt(X + 2, Y, NoValuesText);
    }
    canvas_ = nullptr;
    // Tells GraphMouseUp to redraw and so erase the box.
    infoShown_ = true;
}
