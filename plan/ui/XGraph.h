// TXGraph: the program's own chart control. A picture control that keeps a
// fixed table of up to 500 series of 500 values, scales it and paints it as
// bars, stacked bars, lines, lines with marks, marks, bars with the average
// line, percentage bars, a pie or deviation bars, onto its own bitmap or onto
// a printer page. Clicks above and below the plot edit the two headers, a
// click in the plot shows a box with the clicked values, and the plot's right
// edge can be dragged to widen the legend.
//
// Series colours come from a small INI file of colour schemes ("VUDUDAV.INI"
// in the data folder): section "Scheme<n>", key the colour index, value a
// colour name ("clRed") or "$00BBGGRR". Index 0 is text and frames, -1 and -2
// box backgrounds, 1.. the series.
//
// Points and series are numbered from 1, as the arrays below are indexed;
// slot 0 of each is unused. All geometry is in pixels of the target.
#pragma once
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ui/uicolors.h"

class QPainter;
class QPrinter;

// The graph kinds (TXGraphData::GraphType).
enum TXGraphKind : int32_t {
    gkBars = 1,
    gkStackedBars = 2,
    gkLines = 3,
    gkBarsWithAverage = 4,
    gkPercentBars = 5,
    gkPie = 6,
    gkLinesWithMarks = 7,
    gkMarks = 8,
    gkDeviationBars = 9,
};

inline constexpr int XGraphMaxSeries = 500;
inline constexpr int XGraphMaxPoints = 500;
inline constexpr int XGraphMaxYLegends = 30;
// Headers and legends keep at most this many characters.
inline constexpr int XGraphTextLength = 70;

// The graph's data record: what is shown and where.
struct TXGraphData {
    int32_t GraphType = gkBars;
    QString GraphHeader;  // above the plot
    QString XAxisHeader;  // under the x axis
    int32_t PointCount = 0;     // x positions shown, at most 500
    int32_t YLegendCount = 20;  // y divisions, 1..30
    int32_t SeriesCount = 1;    // at most 500
    std::array<long double, XGraphMaxPoints + 1> Averages{};  // mean of each point over the series
    std::array<QString, XGraphMaxPoints + 1> XLegends;        // "1" .. "500" after ClearData
    std::array<QString, XGraphMaxYLegends + 1> YLegends;
    std::array<QString, XGraphMaxSeries + 1> SeriesLegends;
    long double YStep = 1.0;  // value per y division, whole after scaling
    int32_t YOffset = 0;      // y divisions below zero
    int32_t PlotLeft = 45;
    int32_t PlotTop = 40;
    int32_t PlotWidth = 360;
    int32_t PlotHeight = 250;
    int32_t MarkSize = 3;  // half-diagonal of a marker
};

// A font as the control keeps it: face and size in points, and its colour.
struct TXGraphFont {
    QString Name = QStringLiteral("Arial");
    int Size = 9;
    TColor Color = 0x800000;
};

class TXGraph : public QWidget {
    Q_OBJECT
public:
    // The sample graph of four series, scaled and drawn.
    explicit TXGraph(QWidget* parent = nullptr);
    ~TXGraph() override;

    // ---- properties
    int ColorScheme = 1;         // the "Scheme<n>" section whose colours are used
    int DefaultGraphType = gkBars;  // the kind AutoScale installs
    int DefaultYLegends = 20;    // y divisions AutoScale aims at
    bool AutoUpdateGraph = false;  // redraw after every SetValue, SetHeader, SetXLegend, SetSchemeColor
    bool MouseEdit = true;       // clicks above / below the plot edit the headers
    bool MouseInfo = true;       // clicks in the plot show the value box; its right edge drags
    bool ShowLegend = true;      // legend boxes right of the plot
    int LegendWidth = 150;       // pixels
    int ThickLineWidth = 3;      // series lines and the average line
    int AxisLineWidth = 3;
    TXGraphFont HeaderFont{QStringLiteral("Arial"), 16, 0x800000};
    TXGraphFont AxisFont{QStringLiteral("Arial"), 9, 0x800000};
    TXGraphFont LegendFont{QStringLiteral("Arial"), 7, 0x800000};  // kept, not drawn with
    // The scheme file; a bare name lands in the data folder.
    std::string SchemeFileName = "VUDUDAV.INI";

    const TXGraphData& Data() const { return data_; }
    // Values[Series][Point]; 0 outside 1..500.
    long double Value(int Series, int Point) const;
    bool HasNegatives() const { return hasNegatives_; }
    // The picture the control shows (and the value box draws into).
    const QImage& Bitmap() const { return bitmap_; }
    bool InfoShown() const { return infoShown_; }
    int ClickPoint() const { return clickPoint_; }
    int ClickSeries() const { return clickSeries_; }
    bool Printing() const { return printing_; }

    // ---- data
    // Headers, legends, values and averages emptied; one series, no points,
    // DefaultYLegends divisions, XLegends the numbers 1 to 500. No redraw.
    void ClearData();
    // Ignored unless 1 <= Series, Point <= 500. A value of -1 or less marks
    // the data as holding negatives.
    void SetValue(int Series, int Point, long double Value);
    void SetHeader(const QString& Text);
    void SetXAxisHeader(const QString& Text);
    void SetXLegend(int Point, const QString& Text);
    void SetSeriesLegend(int Series, const QString& Text);

    // The points shown (at most 500), drawn again: AutoScale counts up to the
    // last non-zero value, so a caller whose last values are 0 says how many it has.
    void SetPointCount(int Count);

    // ---- scaling and drawing
    // Installs DefaultGraphType, finds the scale for the values, and draws.
    void AutoScale();
    // The bitmap takes the control's size and the plot fits it; draws.
    void ResizeGraph();
    // Repaints everything onto the bitmap (or the printer while printing).
    void DrawGraph();
    // The graph on the printer as one document.
    void PrintGraph(QPrinter& Printer);

    // The kind setters: the scale the last drawing kept comes back, then the
    // kind is set and drawn. Stacked bars are refused while the data holds
    // negatives ("Not supported for negative values.").
    void ShowBars();
    void ShowStackedBars();
    void ShowLines();
    void ShowBarsWithAverage();
    void ShowLinesWithMarks();
    void ShowMarks();

    // ---- colours
    // Writes the colour into the scheme file.
    void SetSchemeColor(int Scheme, int Index, TColor Color);
    // Reads it afresh from the file; the index's default when absent or unreadable.
    TColor GetSchemeColor(int Scheme, int Index) const;
    // The default colour of an index, as its colour text.
    static QString DefaultSchemeColorText(int Index);
    std::string SchemeFilePath() const;

    // ---- mouse (what the mouse events call; public for tests)
    void GraphMouseDown(Qt::MouseButton Button, int X, int Y);
    void GraphMouseUp(Qt::MouseButton Button, int X, int Y);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // ---- drawing (XGraph_draw.cpp)
    // Canvas helpers: the target painter with a pen, brush and font kept as
    // the drawing routines set them.
    TColor SchemeColor(int Index);
    void SetPenColor(int Index);
    void SetBrushColor(int Index);
    void SetHeaderFont();
    void SetAxisFont();
    void SetSmallFont();
    void ApplyFont(const QString& Name, qreal PointSize, TColor Color);
    int TextWidth(const QString& Text) const;
    int TextHeight(const QString& Text) const;
    // Texts: top left at (X, Y + 1); centred on X; right-aligned at X and
    // vertically centred on Y.
    void TextAt(int X, int Y, const QString& Text);
    void TextCentred(int X, int Y, const QString& Text);
    void TextRight(int X, int Y, const QString& Text);
    // A rectangle drawn with the current pen and filled with colour Index;
    // right and bottom exclusive, corners in any order.
    void Box(int Index, int X1, int Y1, int X2, int Y2);
    void Line(int X1, int Y1, int X2, int Y2);
    void ThickLine(int X1, int Y1, int X2, int Y2);
    void AxisLine(int X1, int Y1, int X2, int Y2);
    void GridLine(int X1, int Y1, int X2, int Y2);
    void ThickPolyline(const std::vector<QPoint>& Points);
    void Marker(int X, int Y);
    void DrawLabelsAndLegends(int ColW, int RowH);
    void DrawSeries(int ColW, int RowH, int Base, int BarGap);
    void DrawPie();
    void DrawDeviationBars();
    void DrawValueBox(int X, int Y);
    void DrawOn(QPainter& Canvas);
    void RebuildYLegends();
    void RestoreScale();

    long double& ValueRef(int Series, int Point);
    void Redraw();  // DrawGraph and a repaint

    TXGraphData data_;
    std::vector<long double> values_;  // 500 x 500, series major
    QImage bitmap_;
    QPainter* canvas_ = nullptr;  // during a drawing
    TColor penColor_ = 0;
    QFont canvasFont_;
    TColor canvasFontColor_ = 0;
    QColor brushColor_;
    bool brushSolid_ = true;
    std::map<int, TColor> colorCache_;  // the scheme file as read at the start of one drawing
    bool printing_ = false;
    bool hasNegatives_ = false;
    bool dragLegend_ = false;
    bool sizingCursor_ = false;  // the legend drag's cursor is shown
    bool infoShown_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int clickPoint_ = 0;
    int clickSeries_ = 0;
    int32_t savedYOffset_ = 0;
    long double savedYStep_ = 1.0;
    int32_t savedYLegendCount_ = 10;
    // True while the record holds the scale a stacked or percentage drawing
    // forced on it, so another drawing of that kind keeps what was saved.
    bool scaleForced_ = false;
};
