// The chart control: scaling worked by hand, the graph kinds a window can
// choose drawn into the bitmap and probed at a few pixels, the value box of a
// click, dragging the legend edge, editing the headers, the colour-scheme
// file and printing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QInputDialog>
#include <QPrinter>

#include <string>

#include "plan/ui/XGraph.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "tests/planui/dlgtest.h"
#include "tests/planui/pdftext.h"
#include "testutil.h"

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Yellow = 0x00FFFF;

// A graph of 400 x 300 pixels without the legend boxes. With one series
// 10, 20, 30, 40 the largest value is 40 = 20 divisions of 2 (round(44 / 20)),
// so the tallest bar reaches the plot's top. Without the legend the plot is
// round(400 - 0.5 x 45) = 378 pixels wide (377.5, half to even) and a column
// round((378 - 45) / 5) = 67: point p stands at x = 45 + 67 p.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graph.SchemeFileName = dir.File("scheme.ini");
        graph.SetSchemeColor(1, 1, Red);
        graph.SetSchemeColor(1, 2, Blue);
        graph.ShowLegend = false;
        graph.resize(400, 300);
        graph.ClearData();
    }

    void Load(std::initializer_list<std::initializer_list<double>> Series, int Kind = gkBars)
    {
        graph.ClearData();
        int s = 1;
        for (const auto& values : Series) {
            int p = 1;
            for (double v : values)
                graph.SetValue(s, p++, v);
            ++s;
        }
        graph.DefaultGraphType = Kind;
        graph.ResizeGraph();
        graph.AutoScale();
    }

    // The plot's top follows the header font's height; the rest of the
    // vertical layout follows from it: a division is round(PlotHeight / 21)
    // pixels and the x axis lies 20 divisions under the top.
    int RowH() const { return static_cast<int>(Round(graph.Data().PlotHeight / 21.0L)); }
    int Base() const { return graph.Data().PlotTop + 20 * RowH(); }
    static int X(int Point) { return 45 + 67 * Point; }
    // Height of a value in pixels: 2 per division.
    int H(double Value) const { return static_cast<int>(Round(Value / 2 * RowH())); }

    bool Is(int x, int y, TColor Color) const { return graph.Bitmap().pixelColor(x, y) == ColorToQColor(Color); }

    TTempDir dir;
    TXGraph graph;
};

// ---------------------------------------------------------------------------
// Scaling

TEST(GraphScale, AutoScaleFindsTheStepOffsetAndCounts)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<std::tuple<int, int, double>> values;  // series, point, value
        long double yStep;
        int yLegendCount, yOffset, pointCount, seriesCount, graphType;
        bool negatives;
        const char* firstLegend;
        const char* lastLegend;  // legend 30
    };
    const Case cases[] = {
        {"all zero: step 1, one division", gkBars, {}, 1, 1, 0, 0, 0, gkBars, false, "0", "29"},
        {"up to 35,000 ft: step round(38,500 / 20)", gkLines, {{1, 1, 1000}, {1, 2, 35000}, {1, 3, 2000}},
         1925, 20, 0, 3, 1, gkLines, false, "0", "55825"},
        {"small values: step 1, as many divisions as the largest value", gkBars, {{1, 4, 5}},
         1, 5, 0, 4, 1, gkBars, false, "0", "29"},
        {"negatives: lines, step round(400 x 1.1 / 20), offset round(100 / 22)", gkBars,
         {{1, 1, -100}, {1, 2, 300}}, 22, 20, 5, 2, 1, gkLines, true, "-110", "528"},
        {"a single -0.5: offset round(0.5) = 0", gkBars, {{1, 1, -0.5}}, 1, 20, 0, 1, 1, gkLines, true, "0", "29"},
        {"stacked: step round((100 + 0) / 1.9 / 20 x 2 series)", gkStackedBars, {{1, 1, 100}, {2, 1, 50}},
         5, 20, 0, 1, 2, gkStackedBars, false, "0", "145"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TXGraph graph;
        graph.ClearData();
        graph.DefaultGraphType = c.kind;
        for (const auto& [s, p, v] : c.values)
            graph.SetValue(s, p, v);
        graph.AutoScale();
        const TXGraphData& d = graph.Data();
        EXPECT_EQ(d.YStep, c.yStep);
        EXPECT_EQ(d.YLegendCount, c.yLegendCount);
        EXPECT_EQ(d.YOffset, c.yOffset);
        EXPECT_EQ(d.PointCount, c.pointCount);
        EXPECT_EQ(d.SeriesCount, c.seriesCount);
        EXPECT_EQ(d.GraphType, c.graphType);
        EXPECT_EQ(graph.HasNegatives(), c.negatives);
        EXPECT_EQ(d.YLegends[1].toStdString(), c.firstLegend);
        EXPECT_EQ(d.YLegends[30].toStdString(), c.lastLegend);
    }
}

TEST(GraphScale, ValuesOutsideTheTableAreIgnoredAndOnlyMinusOneOrLessMarksNegatives)
{
    TXGraph graph;
    graph.ClearData();
    graph.SetValue(0, 1, 5);
    graph.SetValue(1, 501, 5);
    graph.SetValue(501, 1, 5);
    graph.SetValue(1, 1, -0.5);
    EXPECT_FALSE(graph.HasNegatives());
    graph.SetValue(500, 500, -1);
    EXPECT_TRUE(graph.HasNegatives());
    EXPECT_EQ(graph.Value(1, 1), -0.5L);
    EXPECT_EQ(graph.Value(500, 500), -1.0L);
    EXPECT_EQ(graph.Value(1, 501), 0.0L);

    // The averages divide by the series shown.
    graph.ClearData();
    graph.SetValue(1, 1, 10);
    graph.SetValue(2, 1, 30);
    graph.SetValue(2, 2, 8);
    graph.AutoScale();
    EXPECT_EQ(graph.Data().Averages[1], 20.0L);
    EXPECT_EQ(graph.Data().Averages[2], 4.0L);
    // Labels are numbered points after ClearData, headers at most 70 characters.
    graph.SetHeader(QString(80, 'h'));
    EXPECT_EQ(graph.Data().GraphHeader.size(), 70);
    EXPECT_EQ(graph.Data().XLegends[500], "500");
}

// ---------------------------------------------------------------------------
// Kinds

TEST_F(GraphTest, BarsStandOnTheAxisUpToTheirValue)
{
    Load({{10, 20, 30, 40}});
    ASSERT_EQ(graph.Data().PlotWidth, 378);
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        const double v = 10.0 * p;
        EXPECT_TRUE(Is(X(p), Base() - 4, Red));
        EXPECT_TRUE(Is(X(p), Base() - H(v) + 3, Red));
        // Half a division above the bar: background.
        EXPECT_FALSE(Is(X(p), Base() - H(v) - RowH() / 2, Red));
    }
    EXPECT_EQ(Base() - H(40), graph.Data().PlotTop);
}

TEST_F(GraphTest, LinesAndMarksPassThroughThePoints)
{
    struct Case { const char* name; int kindIndex; bool line, marks; };
    // Markers are outlined in the series' colour and filled white.
    const Case cases[] = {
        {"lines", gkLines, true, false},
        {"marks", gkMarks, false, true},
        {"lines with marks", gkLinesWithMarks, true, true},
    };
    Load({{10, 20, 30, 40}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kindIndex == gkLines)
            graph.ShowLines();
        else if (c.kindIndex == gkMarks)
            graph.ShowMarks();
        else
            graph.ShowLinesWithMarks();
        // Halfway between points 2 and 3 only the line passes; the
        // marker's left corner lies 3 pixels before the line starts; a
        // marker's middle is white.
        const int midX = (X(2) + X(3)) / 2;
        const int midY = Base() - (H(20) + H(30)) / 2;
        EXPECT_EQ(Is(midX, midY, Red), c.line);
        EXPECT_EQ(Is(X(1) - 3, Base() - H(10), Red), c.marks);
        EXPECT_EQ(Is(X(1), Base() - H(10), Red), c.line && !c.marks);
        // No bars.
        EXPECT_FALSE(Is(X(1), Base() - 4, Red));
    }
}

TEST_F(GraphTest, StackedBarsPileTheSeriesAndTheAverageLineCrossesBars)
{
    Load({{10, 20, 30, 30}, {5, 5, 5, 5}});
    graph.ShowStackedBars();
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Is(X(p), Base() - 4, Red));
        EXPECT_TRUE(Is(X(p), Base() - H(10.0 * p) - 3, Blue));
        EXPECT_FALSE(Is(X(p), Base() - H(10.0 * p) - H(5) - 3, Blue));
    }

    // Bars with the average: the black line at the mean of the series,
    // (10 + 5) / 2 = 7.5 at point 1, 17.5 at point 3.
    graph.ShowBarsWithAverage();
    const int y1 = Base() - H(7.5), y3 = Base() - H(17.5);
    EXPECT_TRUE(Is(X(1), y1, clBlack));
    EXPECT_TRUE(Is((X(1) + X(3)) / 2, (y1 + y3) / 2, clBlack));
    // Two series side by side: bars of round(67 / 2.5) = 27 pixels from the
    // column's left edge x - 34.
    EXPECT_TRUE(Is(X(2) - 34 + 13, Base() - 4, Red));
    EXPECT_TRUE(Is(X(2) - 34 + 27 + 13, Base() - 4, Blue));
}

TEST_F(GraphTest, StackedBarsAreRefusedForNegativeValues)
{
    Load({{10, -20, 30}});
    ASSERT_EQ(graph.Data().GraphType, gkLines);
    TScriptedMessageBoxes boxes;
    graph.ShowStackedBars();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Not supported for negative values.");
    EXPECT_EQ(graph.Data().GraphType, gkLines);
}

TEST_F(GraphTest, PercentBarsFillTheColumnAndKeepTheScaleForTheNextKind)
{
    // 10 and 30: a quarter and three quarters of each column; the scale is
    // 10 divisions of 10 % from the axis to the plot's top.
    Load({{10, 10}, {30, 30}}, gkPercentBars);
    const int rowH = static_cast<int>(Round(graph.Data().PlotHeight / 11.0L));
    const int top = graph.Data().PlotTop;
    const int base = top + 10 * rowH;
    EXPECT_TRUE(Is(X(1), base - 4, Red));
    EXPECT_TRUE(Is(X(1), base - static_cast<int>(Round(2.5L * rowH)) - 3, Blue));
    EXPECT_TRUE(Is(X(1), top + 2, Blue));
    EXPECT_EQ(graph.Data().YLegends[11], "100");

    // Drawn again (a resize), then lines: the step of the data, round(33 / 20) = 2.
    graph.ResizeGraph();
    graph.ShowLines();
    EXPECT_EQ(graph.Data().YStep, 2.0L);
    EXPECT_EQ(graph.Data().YLegendCount, 20);
}

TEST_F(GraphTest, PieSlicesStartAtTheTopAndTurnLeft)
{
    // 10 of 40: the first point's slice is the quarter from the top to the
    // left; the second point's colour covers the rest.
    Load({{10, 30}}, gkPie);
    const TXGraphData& d = graph.Data();
    const int diameter = d.PlotHeight;
    const int left = d.PlotLeft + static_cast<int>(Round((d.PlotWidth - d.PlotHeight) * 0.5L));
    const int cx = left + diameter / 2, cy = d.PlotTop + diameter / 2;
    EXPECT_TRUE(Is(cx - diameter / 5, cy - diameter / 5, Red));
    EXPECT_TRUE(Is(cx + diameter / 5, cy + diameter / 5, Blue));
    EXPECT_TRUE(Is(cx + diameter / 5, cy - diameter / 5, Blue));
}

TEST_F(GraphTest, OtherKindsDrawAxesButNoSeries)
{
    Load({{10, 20, 30, 40}}, 12);
    EXPECT_EQ(graph.Data().GraphType, 12);
    EXPECT_FALSE(Is(X(4), Base() - 4, Red));
    // Deviation bars keep the record's offset.
    Load({{10, 20}, {30, 0}}, gkDeviationBars);
    EXPECT_EQ(graph.Data().YOffset, 0);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(GraphTest, AClickShowsTheValueBoxAndReleasingErasesIt)
{
    graph.SetSchemeColor(1, -2, Yellow);
    Load({{10, 20, 30, 40}});
    const QImage before = graph.Bitmap();

    struct Case { const char* name; int x; int point; int series; };
    const Case cases[] = {
        // round((X - 45) / 67) is the point; in bars the series is
        // round(a / round(67 / 1.1) + 0.1), a = 34 + X - (45 + 67 p).
        {"inside bar 3", X(3) + 5, 3, 1},
        {"left edge of bar 2", X(2) - 30, 2, 0},  // a = 4: round(4 / 61 + 0.1) = 0
        // Left of the first column: no point, though a = 34 + 2 counts as
        // series round(36 / 61 + 0.1) = 1.
        {"left of the first column", 47, 0, 1},
    };
    const int y = Base() - 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graph.GraphMouseDown(Qt::LeftButton, c.x, y);
        EXPECT_TRUE(graph.InfoShown());
        EXPECT_EQ(graph.ClickPoint(), c.point);
        EXPECT_EQ(graph.ClickSeries(), c.series);
        // The box of a point has the background of colour -2, "No values
        // here!" that of colour -1 (white).
        EXPECT_EQ(Is(c.x + 1, y + 1, Yellow), c.point > 0);
        graph.GraphMouseUp(Qt::LeftButton, c.x, y);
        EXPECT_FALSE(graph.InfoShown());
        EXPECT_EQ(graph.Bitmap(), before);
    }

    // Two points of two series: columns of round(333 / 3) = 111 pixels and
    // bars of round(111 / 2.5) = 44. At x = 206 the point is round(161 /
    // 111) = 1 and the series round((56 + 50) / 44 + 0.5) = 3, past the
    // series: the box lists them all.
    Load({{10, 20}, {5, 5}});
    graph.GraphMouseDown(Qt::LeftButton, 206, Base() - 2);
    EXPECT_EQ(graph.ClickPoint(), 1);
    EXPECT_EQ(graph.ClickSeries(), 0);
    EXPECT_TRUE(Is(207, Base() - 1, Yellow));
    graph.GraphMouseUp(Qt::LeftButton, 206, Base() - 2);
}

TEST_F(GraphTest, DraggingThePlotEdgeWidensTheLegend)
{
    Load({{10, 20, 30, 40}});
    const int width = graph.Data().PlotWidth, legend = graph.LegendWidth;
    const int edge = graph.Data().PlotLeft + width - 2;
    graph.GraphMouseDown(Qt::LeftButton, edge, Base() - 10);
    EXPECT_FALSE(graph.InfoShown());
    graph.GraphMouseUp(Qt::LeftButton, edge - 40, Base() - 10);
    EXPECT_EQ(graph.LegendWidth, legend + 40);
    EXPECT_EQ(graph.Data().PlotWidth, width - 40);
}

TEST_F(GraphTest, ClicksAboveAndBelowThePlotEditTheHeaders)
{
    Load({{10, 20}});
    graph.SetHeader(QStringLiteral("Old header"));
    graph.SetXAxisHeader(QStringLiteral("feet"));
    QString caption, prompt, offered;
    QString answer;
    bool accept = true;
    TModalAnswer modal([&](QDialog& dialog) {
        auto* box = dynamic_cast<QInputDialog*>(&dialog);
        caption = box->windowTitle();
        prompt = box->labelText();
        offered = box->textValue();
        box->setTextValue(answer);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });

    answer = QString(75, 'x');
    graph.GraphMouseDown(Qt::LeftButton, 100, graph.Data().PlotTop - 5);
    EXPECT_EQ(caption, "Enter header text");
    EXPECT_EQ(prompt, "60 chars max.");
    EXPECT_EQ(offered, "Old header");
    EXPECT_EQ(graph.Data().GraphHeader, QString(70, 'x'));

    answer = QStringLiteral("altitude");
    graph.GraphMouseDown(Qt::LeftButton, 100, graph.Data().PlotTop + graph.Data().PlotHeight + 5);
    EXPECT_EQ(caption, "ZADOvude");
    EXPECT_EQ(prompt, "feet->");
    EXPECT_EQ(graph.Data().XAxisHeader, "altitude");

    accept = false;
    answer = QStringLiteral("ignored");
    graph.GraphMouseDown(Qt::LeftButton, 100, graph.Data().PlotTop + graph.Data().PlotHeight + 5);
    EXPECT_EQ(graph.Data().XAxisHeader, "altitude");
    EXPECT_EQ(modal.Runs(), 3);

    // Without MouseEdit nothing asks.
    graph.MouseEdit = false;
    graph.GraphMouseDown(Qt::LeftButton, 100, graph.Data().PlotTop - 5);
    EXPECT_EQ(modal.Runs(), 3);
}

// ---------------------------------------------------------------------------
// Colour schemes and printing

TEST(GraphColors, SchemeFileEntriesAndTheirDefaults)
{
    TTempDir dir;
    TXGraph graph;
    graph.SchemeFileName = dir.File("VUDUDAV.INI");
    struct Case { const char* name; int index; TColor color; };
    const Case defaults[] = {
        {"box background", -2, 0xFFFFFF}, {"frames and text", 0, 0x000000}, {"series 1 lime", 1, 0x00FF00},
        {"series 5 maroon", 5, 0x000080}, {"series 9 black", 9, 0x000000}, {"series 10 aqua", 10, 0xFFFF00},
        {"beyond the table grey", 11, 0x888888},
    };
    for (const auto& c : defaults) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graph.GetSchemeColor(1, c.index), c.color);
    }

    graph.SetSchemeColor(1, 1, 0x0000FF);
    graph.SetSchemeColor(2, 3, 0x123456);
    TIniFile ini(dir.File("VUDUDAV.INI"));
    EXPECT_EQ(ini.ReadString("Scheme1", "1", ""), "clRed");
    EXPECT_EQ(ini.ReadString("Scheme2", "3", ""), "$00123456");
    EXPECT_EQ(graph.GetSchemeColor(1, 1), 0x0000FFu);
    EXPECT_EQ(graph.GetSchemeColor(2, 3), 0x123456u);
    EXPECT_EQ(graph.GetSchemeColor(2, 1), 0x00FF00u);
    // A text that is no colour reads as the default.
    ini.WriteString("Scheme1", "2", "clNoSuchColour");
    EXPECT_EQ(graph.GetSchemeColor(1, 2), 0xFF0000u);

    // A bare name lands in the data folder.
    TXGraph bare;
    EXPECT_EQ(bare.SchemeFilePath(), DataFilePath("VUDUDAV.INI"));
}

TEST(GraphPrint, ThePageHoldsTheHeaderAndLegendsAndTheScreenLayoutStays)
{
    TTempDir dir;
    TXGraph graph;
    graph.SchemeFileName = dir.File("scheme.ini");
    graph.resize(500, 300);
    graph.ClearData();
    for (int p = 1; p <= 3; ++p)
        graph.SetValue(1, p, 10000.0 * p);
    graph.SetHeader(QStringLiteral("KSEA to KBOI"));
    graph.ResizeGraph();
    graph.AutoScale();
    const TXGraphData before = graph.Data();
    const int legend = graph.LegendWidth;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("graph.pdf")));
    graph.PrintGraph(printer);
    EXPECT_FALSE(graph.Printing());

    std::string error;
    const auto pages = PdfPages(dir.File("graph.pdf"), &error);
    ASSERT_EQ(pages.size(), 1u) << error;
    EXPECT_NE(pages[0].find("KSEA to KBOI"), std::string::npos);
    // Divisions of round(33,000 / 20) = 1650 ft.
    EXPECT_NE(pages[0].find("1650"), std::string::npos);
    EXPECT_NE(pages[0].find("31350"), std::string::npos);
    EXPECT_EQ(graph.Data().PlotLeft, before.PlotLeft);
    EXPECT_EQ(graph.Data().PlotTop, before.PlotTop);
    EXPECT_EQ(graph.Data().PlotWidth, before.PlotWidth);
    EXPECT_EQ(graph.Data().PlotHeight, before.PlotHeight);
    EXPECT_EQ(graph.LegendWidth, legend);
}

}  // namespace
