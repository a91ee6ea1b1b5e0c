// TXGraph: the data, the scaling, the colour schemes, printing and the mouse.
// The drawing itself is in XGraph_draw.cpp.
#include "plan/ui/XGraph.h"

#include <QApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "core/kvxutils.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/inifiles.h"
#include "plan/ui/roundint.h"
#include "platform/numbers.h"

namespace {

// Cuts a header or legend to its first XGraphTextLength (70) characters; shorter texts come back
// whole.
QString FirstChars(const QString& Text) { return Text.left(XGraphTextLength); }

} // namespace

// Builds a sample chart: ClearData empties everything, four series of 25 points are filled, and
// AutoScale then derives the scale and draws onto the 25 by 25 bitmap.
TXGraph::TXGraph(QWidget* parent)
    : QWidget(parent),
      values_(size_t(XGraphMaxSeries) * XGraphMaxPoints, 0.0L)
{
    resize(25, 25);
    bitmap_ = QImage(25, 25, QImage::Format_RGB32);
    bitmap_.fill(Qt::white);
    ClearData();
    data_.GraphHeader = QStringLiteral("Header");
    data_.XAxisHeader = QStringLiteral("x-axis header");
    for (int s = 1; s <= XGraphMaxSeries; ++s)
        data_.SeriesLegends[s] = QStringLiteral("Series Legend");
    // Series 3 falls from 97 to 25 and series 4 cycles through 0, 13.2 and 26.4, so the sample
    // holds zeros but nothing at or below -1.
    for (int i = 1; i <= 25; ++i) {
        SetValue(1, i, 3.65L * i);
        SetValue(2, i, 0.5L * i);
        SetValue(3, i, 100.0L - 3 * i);
        SetValue(4, i, 13.2L * (i % 3));
    }
    AutoScale();
}

TXGraph::~TXGraph() = default;

// Unchecked: callers must pass Series and Point in 1..500. Series 2, Point 3 lands at index 1 *
// 500 + 2 = 502.
long double& TXGraph::ValueRef(int Series, int Point)
{
    return values_[size_t(Series - 1) * XGraphMaxPoints + size_t(Point - 1)];
}

// The bounds-checked read the drawing code uses; any index outside 1..500 reads as 0 instead of
// touching the table.
long double TXGraph::Value(int Series, int Point) const
{
    if (Series < 1 || Series > XGraphMaxSeries || Point < 1 || Point > XGraphMaxPoints)
        return 0;
    return values_[size_t(Series - 1) * XGraphMaxPoints + size_t(Point - 1)];
}

// DrawGraph repaints the bitmap at once; update only schedules paintEvent, which copies that
// bitmap onto the widget.
void TXGraph::Redraw()
{
    DrawGraph();
    update();
}

// ---------------------------------------------------------------------------
// Data

void TXGraph::ClearData()
{
    // With scaleForced_ cleared, the next drawing saves its scale afresh instead of keeping one a
    // stacked drawing forced.
    hasNegatives_ = false;
    scaleForced_ = false;
    data_.GraphHeader.clear();
    data_.XAxisHeader.clear();
    data_.SeriesCount = 1;
    data_.PointCount = 0;
    data_.YLegendCount = DefaultYLegends;
    data_.YOffset = 0;
    data_.YStep = 1.0;
    for (QString& s : data_.SeriesLegends)
        s.clear();
    data_.Averages.fill(0);
    std::fill(values_.begin(), values_.end(), 0.0L);
    // Point labels default to their numbers, so a point without a legend still shows "1", "2", and
    // so on.
    for (int p = 1; p <= XGraphMaxPoints; ++p)
        data_.XLegends[p] = QString::number(p);
}

void TXGraph::SetValue(int Series, int Point, long double Value)
{
    if (Series < 1 || Series > XGraphMaxSeries || Point < 1 || Point > XGraphMaxPoints)
        return;
    // Only values of -1 or below set the flag, so -0.5 leaves it as it was; nothing here clears
    // it, only ClearData and AutoScale do.
    if (Value <= -1)
        hasNegatives_ = true;
    ValueRef(Series, Point) = Value;
    // Without AutoUpdateGraph a batch of values costs no drawing until the caller redraws.
    if (AutoUpdateGraph)
        Redraw();
}

void TXGraph::SetHeader(const QString& Text)
{
    data_.GraphHeader = FirstChars(Text);
    if (AutoUpdateGraph)
        Redraw();
}

void TXGraph::SetXAxisHeader(const QString& Text)
{
    data_.XAxisHeader = FirstChars(Text);
    if (AutoUpdateGraph)
        Redraw();
}

void TXGraph::SetXLegend(int Point, const QString& Text)
{
    if (Point < 1 || Point > XGraphMaxPoints)
        return;
    data_.XLegends[Point] = FirstChars(Text);
    if (AutoUpdateGraph)
        Redraw();
}

void TXGraph::SetSeriesLegend(int Series, const QString& Text)
{
    if (Series < 1 || Series > XGraphMaxSeries)
        return;
    data_.SeriesLegends[Series] = FirstChars(Text);
    if (AutoUpdateGraph)
        Redraw();
}

void TXGraph::SetPointCount(int Count)
{
    // Clamped to 0..500 and redrawn whether AutoUpdateGraph is set or not.
    data_.PointCount = std::clamp(Count, 0, XGraphMaxPoints);
    Redraw();
}

// ---------------------------------------------------------------------------
// Scaling

void TXGraph::RebuildYLegends()
{
    // Legend i reads (i - YOffset - 1) * YStep, so with YOffset 2 and YStep 5 legend 1 is -10,
    // legend 3 is 0 and legend 30 is 135.
    for (int i = 1; i <= XGraphMaxYLegends; ++i)
        data_.YLegends[i] = QString::number(Round((i - data_.YOffset - 1) * data_.YStep));
}

void TXGraph::AutoScale()
{
    TXGraphData& d = data_;
    // Any kind the user chose gives way to DefaultGraphType, and scaleForced_ is cleared so the
    // next drawing saves this new scale.
    d.GraphType = DefaultGraphType;
    scaleForced_ = false;

    // Every slot takes part, those beyond the data included (they hold 0).
    long double maxValue = -99999999.0L, minValue = 99999999.0L;
    // lastPoint and lastSeries end at the highest point and series index holding a non-zero value,
    // or 0 when every value is 0.
    int lastPoint = 0, lastSeries = 0;
    for (int s = 1; s <= XGraphMaxSeries; ++s)
        for (int p = 1; p <= XGraphMaxPoints; ++p) {
            const long double v = ValueRef(s, p);
            maxValue = std::max(maxValue, v);
            minValue = std::min(minValue, v);
            if (v != 0) {
                lastPoint = std::max(lastPoint, p);
                lastSeries = std::max(lastSeries, s);
            }
        }

    const long double legends = DefaultYLegends > 0 ? DefaultYLegends : 1;
    // About ten per cent headroom: in the sample data the maximum 97 gives 97 * 1.1 / 20, about
    // 5.3, which Round brings to 5.
    d.YStep = Round(maxValue * 1.1L / legends);
    // Reached only when DefaultGraphType is stacked bars, since GraphType was just set to it.
    if (d.GraphType == gkStackedBars)
        d.YStep = Round((maxValue + minValue) / 1.9L / legends * lastSeries);
    hasNegatives_ = false;
    // With a minimum below 0 the range spans both signs and the kind becomes lines; for maximum 50
    // and minimum -28, YStep is Round(78 * 1.1 / 20) = 4 and YOffset is 28 / 4 = 7 divisions below
    // zero.
    if (minValue < 0) {
        hasNegatives_ = true;
        d.YStep = Round((maxValue - minValue) * 1.1L / legends);
        if (d.YStep == 0)
            d.YStep = 1;
        d.GraphType = gkLines;
        d.YOffset = RoundInt(-minValue / d.YStep);
    }
    // Values so small that the step rounds to 0, such as a maximum of 0.3: the step becomes 1 and
    // the division count follows lastSeries * maxValue, here 0, which the next test raises to 1.
    if (d.YStep == 0) {
        d.YStep = 1;
        d.YLegendCount = RoundInt(lastSeries * maxValue);
    }
    // Outside these two cases YLegendCount keeps whatever it held before this call.
    if (d.YLegendCount == 0)
        d.YLegendCount = 1;
    // The shown counts shrink to the last non-zero data, so trailing zero points are dropped until
    // SetPointCount says otherwise.
    d.SeriesCount = lastSeries;
    d.PointCount = lastPoint;
    RebuildYLegends();
    // Series past lastSeries hold only zeros, so the sum over all 500 divided by SeriesCount is
    // the mean over the shown series; points past lastPoint average 0.
    for (int p = 1; p <= XGraphMaxPoints; ++p) {
        long double sum = 0;
        for (int s = 1; s <= XGraphMaxSeries; ++s)
            sum += ValueRef(s, p);
        d.Averages[p] = d.SeriesCount == 0 ? 0 : sum / d.SeriesCount;
    }
    Redraw();
}

void TXGraph::ResizeGraph()
{
    // Never below 1 pixel, so QImage gets a valid size even while the widget is collapsed.
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    bitmap_ = QImage(w, h, QImage::Format_RGB32);
    // Fonts sized in points measure as on the screen.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    bitmap_.setDotsPerMeterX(qRound(dpi / 0.0254));
    bitmap_.setDotsPerMeterY(qRound(dpi / 0.0254));
    bitmap_.fill(Qt::white);
    // The plot keeps PlotTop pixels above and below it; at least 10 pixels survive a tiny widget.
    data_.PlotHeight = std::max(h - 2 * data_.PlotTop, 10);
    // With the legend the plot leaves room for 1.5 PlotLeft and the legend, without it only half a
    // PlotLeft: a 600-pixel widget with PlotLeft 45 and legend 150 gives 600 - 67.5 - 150 = 382.5
    // before rounding.
    const long double plotWidth = ShowLegend ? w - 1.5L * data_.PlotLeft - LegendWidth : w - 0.5L * data_.PlotLeft;
    data_.PlotWidth = std::max(RoundInt(plotWidth), 10);
    // update only schedules the repaint, which happens after DrawGraph has filled the new bitmap.
    update();
    DrawGraph();
}

void TXGraph::PrintGraph(QPrinter& Printer)
{
    // The screen geometry is saved so the page layout below can be undone once printing ends.
    const int keptLeft = data_.PlotLeft, keptTop = data_.PlotTop;
    const int keptWidth = data_.PlotWidth, keptHeight = data_.PlotHeight, keptLegend = LegendWidth;
    const long double w = Printer.width(), h = Printer.height();
    const long double shown = data_.PlotWidth + LegendWidth;
    // The legend keeps its share of plot plus legend: on a page 4800 wide, with PlotWidth 360 and
    // LegendWidth 150, it becomes 4800 * 150 / 510, about 1412.
    LegendWidth = shown > 0 ? RoundInt(w * LegendWidth / shown) : 0;
    data_.PlotLeft = RoundInt(w * 0.08L);
    data_.PlotTop = RoundInt(h * 0.1L);
    // In the same example PlotLeft is 384 and PlotWidth is RoundInt(4800 - 1694.4) - 384 = 2722;
    // the height below is capped at that width.
    data_.PlotWidth = RoundInt(w - LegendWidth * 1.2L) - data_.PlotLeft;
    data_.PlotHeight = std::min(RoundInt(h * 0.75L), data_.PlotWidth);

    QPainter painter;
    // printing_ makes DrawGraph paint on canvas_ instead of the bitmap, and makes DrawOn skip the
    // header layout and use the larger small font.
    printing_ = true;
    // Beginning the painter starts the document, ending it ends it.
    if (painter.begin(&Printer)) {
        canvas_ = &painter;
        DrawGraph();
        canvas_ = nullptr;
        painter.end();
    }
    // Geometry and legend width come back for the next screen drawing.
    printing_ = false;
    data_.PlotLeft = keptLeft;
    data_.PlotTop = keptTop;
    data_.PlotWidth = keptWidth;
    data_.PlotHeight = keptHeight;
    LegendWidth = keptLegend;
}

// ---------------------------------------------------------------------------
// Kinds

void TXGraph::RestoreScale()
{
    // Brings back the offset, step and division count DrawOn saved before a stacked or percentage
    // drawing forced its own; clearing scaleForced_ lets the next drawing save again.
    data_.YOffset = savedYOffset_;
    data_.YStep = savedYStep_;
    data_.YLegendCount = savedYLegendCount_;
    scaleForced_ = false;
}

void TXGraph::ShowBars()
{
    RestoreScale();
    data_.GraphType = gkBars;
    Redraw();
}

void TXGraph::ShowStackedBars()
{
    // SetValue sets the flag for a value at or below -1, AutoScale for any minimum below 0; the
    // kind stays unchanged.
    if (hasNegatives_) {
        ShowMessageBox("Not supported for negative values.");
        return;
    }
    RestoreScale();
    data_.GraphType = gkStackedBars;
    Redraw();
}

void TXGraph::ShowLines()
{
    RestoreScale();
    data_.GraphType = gkLines;
    Redraw();
}

void TXGraph::ShowBarsWithAverage()
{
    RestoreScale();
    data_.GraphType = gkBarsWithAverage;
    Redraw();
}

void TXGraph::ShowLinesWithMarks()
{
    RestoreScale();
    data_.GraphType = gkLinesWithMarks;
    Redraw();
}

void TXGraph::ShowMarks()
{
    RestoreScale();
    data_.GraphType = gkMarks;
    Redraw();
}

// ---------------------------------------------------------------------------
// Colour schemes

QString TXGraph::DefaultSchemeColorText(int Index)
{
    // Index -1 and -2 are box backgrounds, 0 text and frames, positive indexes the series; these
    // texts are what GetSchemeColor falls back to.
    switch (Index) {
    case -2:
    case -1:
        return QStringLiteral("clWhite");
    case 0:
    case 9:
        return QStringLiteral("clBlack");
    case 1:
        return QStringLiteral("clLime");
    case 2:
        return QStringLiteral("clBlue");
    case 3:
        return QStringLiteral("clRed");
    case 4:
        return QStringLiteral("clGreen");
    case 5:
        return QStringLiteral("clMaroon");
    case 6:
        return QStringLiteral("clOlive");
    case 7:
        return QStringLiteral("clSilver");
    case 8:
        return QStringLiteral("clTeal");
    case 10:
        return QStringLiteral("clAqua");
    default:
        // Below -2 too: every other index is grey.
        return QStringLiteral("$00888888");
    }
}

std::string TXGraph::SchemeFilePath() const
{
    // A bare name is the data folder's file, as the profile window's other
    // settings are; a path is taken as given.
    if (SchemeFileName.find('/') == std::string::npos)
        return DataFilePath(SchemeFileName);
    return SchemeFileName;
}

TColor TXGraph::GetSchemeColor(int Scheme, int Index) const
{
    // The default text serves twice: as the ini default when the key is missing, and as the colour
    // when the file's text does not parse.
    const QString fallback = DefaultSchemeColorText(Index);
    std::string text = fallback.toStdString();
    try {
        // The file is opened afresh on each call; drawing goes through SchemeColor, which keeps
        // one read per index per drawing.
        TIniFile ini(SchemeFilePath());
        text = ini.ReadString("Scheme" + std::to_string(Scheme), std::to_string(Index), text);
    } catch (const std::exception&) {
        // An unreadable file reads as one without the entry.
    }
    TColor color = 0;
    if (StringToColor(QString::fromStdString(text), color))
        return color;
    StringToColor(fallback, color);
    return color;
}

void TXGraph::SetSchemeColor(int Scheme, int Index, TColor Color)
{
    try {
        TIniFile ini(SchemeFilePath());
        ini.WriteString("Scheme" + std::to_string(Scheme), std::to_string(Index), ColorToString(Color).toStdString());
    } catch (const std::exception&) {
        // The scheme file cannot be written (a read-only data folder): the
        // colour is lost with the file, as any other unsaved setting.
    }
    // DrawGraph clears the colour cache first, so this redraw already shows the new colour.
    if (AutoUpdateGraph)
        Redraw();
}

// ---------------------------------------------------------------------------
// Mouse

namespace {

// A text from an input box; false when cancelled.
bool InputBox(QWidget* Parent, const QString& Caption, const QString& Prompt, QString& Text)
{
    QInputDialog box(Parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(Caption);
    box.setLabelText(Prompt);
    // The box opens on the current text, so accepting without edits keeps it.
    box.setTextValue(Text);
    // Any result but Accepted leaves Text untouched.
    if (RunModal(box) != QDialog::Accepted)
        return false;
    Text = box.textValue();
    return true;
}

} // namespace

void TXGraph::GraphMouseDown(Qt::MouseButton, int X, int Y)
{
    TXGraphData& d = data_;
    if (MouseEdit) {
        // A click above the plot edits GraphHeader and one below it XAxisHeader; each redraws even
        // when cancelled, and neither stops the value box handling that follows.
        if (Y < d.PlotTop) {
            QString text = d.GraphHeader;
            if (InputBox(this, QStringLiteral("Enter header text"), QStringLiteral("60 chars max."), text))
                d.GraphHeader = FirstChars(text);
            Redraw();
        } else if (Y > d.PlotTop + d.PlotHeight) {
            QString text = d.XAxisHeader;
            if (InputBox(this, QStringLiteral("ZADOvude"), d.XAxisHeader + QStringLiteral("->"), text))
                d.XAxisHeader = FirstChars(text);
            Redraw();
        }
    }
    if (!MouseInfo)
        return;
    dragLegend_ = false;
    // The press position is kept for GraphMouseUp, which turns the horizontal distance into a
    // legend resize.
    pressX_ = X;
    pressY_ = Y;
    // The hit area reaches 10 pixels past the plot's right edge so the drag handle can be caught
    // from just outside it.
    if (!(d.PlotTop < Y && Y < d.PlotTop + d.PlotHeight && d.PlotLeft < X && X < d.PlotLeft + d.PlotWidth + 10))
        return;
    // The strip from 5 pixels inside to 10 outside the right edge starts a legend drag instead of
    // a value box; the override cursor is pushed only once and popped in GraphMouseUp.
    if (X > d.PlotLeft + d.PlotWidth - 5) {
        dragLegend_ = true;
        if (!sizingCursor_)
            QApplication::setOverrideCursor(Qt::SizeHorCursor);
        sizingCursor_ = true;
        return;
    }
    // Pie and deviation bars do not lay points out in columns, so they get no value box.
    if (d.GraphType == gkPie || d.GraphType == gkDeviationBars)
        return;

    // A plot narrower than its points has no columns to click in.
    const int colW = RoundInt(static_cast<long double>(d.PlotWidth - d.PlotLeft) / (d.PointCount + 1));
    clickPoint_ = 0;
    clickSeries_ = 0;
    if (colW > 0) {
        // The column maths mirrors DrawOn: with PlotWidth 445, PlotLeft 45 and 19 points colW is
        // 400 / 20 = 20, and a click at X 265 gives point 220 / 20 = 11.
        clickPoint_ = RoundInt(static_cast<long double>(X - d.PlotLeft) / colW);
        if (d.GraphType == gkBars || d.GraphType == gkBarsWithAverage) {
            // a is the offset into the point's bar group, which starts half a column before the
            // point; above, a = 10 + 265 - 265 = 10, two series give barW RoundInt(20 / 2.5) = 8,
            // and the series is RoundInt(10 / 8 + 0.5) = 2.
            const long double a = RoundInt(colW / 2.0L) + X - (d.PlotLeft + colW * clickPoint_);
            const int barW = d.SeriesCount == 1 ? RoundInt(colW / 1.1L) : RoundInt(colW / (d.SeriesCount + 0.5L));
            if (barW > 0)
                clickSeries_ = d.SeriesCount == 1 ? RoundInt(a / barW + 0.1L) : RoundInt(a / barW + 0.5L);
        }
    }
    // Point 0 shows "No values here!"; series 0, which every non-bar kind gets, lists all series
    // at the point.
    if (clickPoint_ < 0 || clickPoint_ > d.PointCount)
        clickPoint_ = 0;
    if (clickSeries_ > d.SeriesCount)
        clickSeries_ = 0;
    // The box is painted into the bitmap outside DrawGraph; update shows it, and the redraw on
    // release wipes it.
    DrawValueBox(X, Y);
    update();
}

void TXGraph::GraphMouseUp(Qt::MouseButton, int X, int)
{
    // Pops the cursor pushed on press, once.
    if (sizingCursor_)
        QApplication::restoreOverrideCursor();
    sizingCursor_ = false;
    if (dragLegend_) {
        // Moving left widens the legend and narrows the plot by the same amount: press at 400 and
        // release at 380 add 20 to LegendWidth and take 20 from PlotWidth.
        LegendWidth += pressX_ - X;
        data_.PlotWidth += X - pressX_;
        Redraw();
    }
    // infoShown_ is set by DrawValueBox; this redraw erases the box from the bitmap.
    if (infoShown_) {
        Redraw();
        infoShown_ = false;
    }
    dragLegend_ = false;
}

void TXGraph::mousePressEvent(QMouseEvent* Event)
{
    // The base handler runs before the graph's own handling here, and after it on release.
    QWidget::mousePressEvent(Event);
    const QPoint p = Event->position().toPoint();
    GraphMouseDown(Event->button(), p.x(), p.y());
}

void TXGraph::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    GraphMouseUp(Event->button(), p.x(), p.y());
    QWidget::mouseReleaseEvent(Event);
}

void TXGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only ResizeGraph replaces the bitmap, so until it runs the picture may cover less than the
    // widget.
    painter.drawImage(0, 0, bitmap_);
}
