// The flight plan drawn on a real map control, checked pixel by pixel: a
// three-waypoint plan with an alternate on a plate carree zoomed so that a
// degree is 400 pixels (about 26,700 m of ground per inch at 96 ppi: close
// enough for squares of 4 pixels, labels and every navaid symbol).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

#include "../plan/planfixture.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"
#include "plan/ui/plnpresenter.h"

namespace {

constexpr TColor Route = MakeGlobeColor(0, 200, 0);
constexpr TColor Navy = MakeGlobeColor(0, 0, 128);
constexpr TColor LabelInk = MakeGlobeColor(255, 0, 255);
constexpr TColor VorInk = MakeGlobeColor(255, 0, 0);
constexpr TColor FixInk = MakeGlobeColor(255, 128, 0);
constexpr TColor SymbolText = MakeGlobeColor(255, 255, 0);

constexpr long double PixelsPerDegree = 400;

struct TPlanMap {
    std::unique_ptr<TGlobe3> Map = std::make_unique<TGlobe3>();
    TFlightPlanLayer* Layer = nullptr;
    TFlightPlanPresenter* Presenter = nullptr;
    TFlightPlanObject* Plan = nullptr;
    TVorPresenter* Vor = nullptr;
    TFixPresenter* Fix = nullptr;

    TPlanMap()
    {
        Map->SetScrollBars(ssNone);
        Map->setAttribute(Qt::WA_DontShowOnScreen);
        Map->resize(400, 300);
        Map->show();
        Map->SetProjection(gpCartesian);
        Map->SetDrawGrid(dgNone);
        Map->SetZoom(PixelsPerDegree / GlobeUnitsPerDegree);
        Map->CenterOn(DegreesToGlobeUnits(0.25), 0);

        auto* navaids = Map->AddLayer("navaid presenters");
        Vor = TGlobePresenter::CreateNamed<TVorPresenter>(navaids);
        Vor->PointPen().SetPenColor(VorInk);
        Vor->PointFont().SetFontColor(SymbolText);
        Fix = TGlobePresenter::CreateNamed<TFixPresenter>(navaids);
        Fix->PointPen().SetPenColor(FixInk);
        Fix->PointFont().SetFontColor(SymbolText);

        Layer = new TFlightPlanLayer(Map.get());
        Layer->SetName("Flight Plan");
        Presenter = TGlobePresenter::CreateNamed<TFlightPlanPresenter>(Layer, "FlightPlanPresenter", 10);
        Presenter->PolylinePen().SetPenColor(Route);
        Presenter->PolylinePen().SetPenWidth(1);
        Presenter->TitleFont().SetFontColor(LabelInk);
        Presenter->SetVorPresenter(Vor);
        Presenter->SetFixPresenter(Fix);

        // KAAA (0, 0) -> BBV (0, 0.3) -> KCCC (0.2, 0.5), alternate KALT due
        // south of KCCC at (-0.2, 0.5).
        Plan = new TFlightPlanObject(Layer, " ", 0, Presenter);
        Plan->DisableRecalc();
        Plan->SetUseTocBod(false);
        Plan->SetAircraft(FixtureAircraft());
        Plan->InsertAirportLeg(FixtureAirport("KAAA", "AIRPORT A", 0, 0), 0, 0, 0);
        Plan->InsertVorLeg(FixtureVor("BBV", "BRAVO", 0, 0.3, 113.9), 1, 0, 0);
        Plan->InsertAirportLeg(FixtureAirport("KCCC", "AIRPORT C", 0.2, 0.5), 2, 0, 0);
        Plan->SetAlternate(FixtureAirport("KALT", "ALTERNATE", -0.2, 0.5));
        Plan->EnableRecalc();
        Plan->Recalculate();
    }

    QImage Shot() { return Map->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QPoint Pixel(double lat, double lon)
    {
        Map->GetProjectionModel()->GeoToPixel(
            TGeoPoint{DegreesToGlobeUnits(lon), DegreesToGlobeUnits(lat), 0}, 0);
        const TScreenPoint p = PointBuffer().At(0);
        return {p.X, p.Y};
    }
};

bool Is(const QImage& image, QPoint p, TColor color)
{
    return image.pixelColor(p) == GlobeColorToQColor(color);
}

// Pixels of the colour in the rectangle; with a tolerance (the sum of the
// channel differences) for antialiased text.
int CountIn(const QImage& image, QRect rect, TColor color, int tolerance = 0)
{
    const QColor want = GlobeColorToQColor(color);
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QColor got = image.pixelColor(x, y);
            const int d = std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue());
            if (d <= tolerance)
                ++n;
        }
    return n;
}

// Text ink against the cyan globe.
constexpr int TextTolerance = 150;

} // namespace

TEST(FlightPlanPresenter, ScaleAndLegLabelText)
{
    // 100,000 m is 4,859,611.2 globe units.
    EXPECT_EQ(PlanMapScale(4'859'611), 100'000);
    EXPECT_EQ(PlanMapScale(0), 0);

    struct Case {
        const char* name;
        const char* from;
        const char* to;
        double dist, heading;
        std::string text;
        bool figuresValid = true;
    };
    const Case cases[] = {
        {"whole values", "KAAA", "AAV", 90, 45, "KAAA/AAV - 90/45*"},
        {"decimals rounded", "AAV", "CCN", 89.6, 359.7, "AAV/CCN - 90/360*"},
        {"short leg", "CCN", "DDDDD", 0.2, 7.2, "CCN/DDDDD - 0/7*"},
        {"code-page ident", "\xC9TA", "X", 5, 10, "\xC3\x89TA/X - 5/10*"},
        // A plan that could not be computed has a length but no heading.
        {"heading not computed", "KAAA", "AAV", 90, 0, "KAAA/AAV - 90/---*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLegRecord from = MakeLegRecord(kcFix), to = MakeLegRecord(kcFix);
        SetLegIdent(from, c.from);
        SetLegIdent(to, c.to);
        to.nDist = c.dist;
        to.wCorrectedHdg = c.heading;
        EXPECT_EQ(PlanLegLabel(from, to, c.figuresValid), c.text);
    }
}

TEST(FlightPlanPresenter, NormalModeDrawsRouteSquaresLabelsAndAlternate)
{
    TPlanMap m;
    ASSERT_EQ(m.Plan->LegCount(), 3);
    const QImage image = m.Shot();
    const QPoint a = m.Pixel(0, 0), b = m.Pixel(0, 0.3), c = m.Pixel(0.2, 0.5), alt = m.Pixel(-0.2, 0.5);

    // The first leg runs along the equator.
    EXPECT_TRUE(Is(image, (a + b) / 2, Route));
    EXPECT_TRUE(Is(image, a + QPoint(30, 0), Route));

    // Navy squares of half-size 4 around the waypoints: their left edges.
    for (const QPoint& p : {a, b, c}) {
        EXPECT_TRUE(Is(image, p + QPoint(-4, -2), Navy)) << p.x() << "," << p.y();
        EXPECT_FALSE(Is(image, p + QPoint(-7, -2), Navy));
    }

    // Leg labels in the title colour under the first two waypoints, none
    // under the last; no VOR symbol in normal mode.
    const QRect underA(a.x() - 60, a.y() + 4, 120, 30);
    EXPECT_GT(CountIn(image, underA, LabelInk, TextTolerance), 5);
    EXPECT_GT(CountIn(image, QRect(b.x() - 60, b.y() + 4, 120, 30), LabelInk, TextTolerance), 5);
    EXPECT_EQ(CountIn(image, QRect(c.x() - 60, c.y() + 4, 120, 30), LabelInk, TextTolerance), 0);
    EXPECT_EQ(CountIn(image, QRect(b.x() - 30, b.y() - 30, 60, 60), VorInk), 0);

    // The alternate: a dash-dot line straight down from KCCC, with gaps.
    int ink = 0, samples = 0;
    for (int y = c.y() + 8; y <= alt.y() - 8; ++y, ++samples)
        ink += Is(image, {c.x(), y}, Route) ? 1 : 0;
    ASSERT_GT(samples, 100);
    EXPECT_GT(ink, samples / 3) << "the line is there";
    EXPECT_LT(ink, samples * 19 / 20) << "and broken";
}

TEST(FlightPlanPresenter, PlanOnlyModeDrawsSymbolsInsteadOfSquaresAndLabels)
{
    TPlanMap m;
    m.Shot();
    const int renders = m.Map->RenderCount();
    m.Presenter->SetFlightPlanOnly(true);
    const QImage image = m.Shot();
    EXPECT_EQ(m.Map->RenderCount(), renders + 1) << "the switch redraws the map";
    m.Presenter->SetFlightPlanOnly(true);
    m.Shot();
    EXPECT_EQ(m.Map->RenderCount(), renders + 1) << "an unchanged switch does not";

    const QPoint a = m.Pixel(0, 0), b = m.Pixel(0, 0.3);
    EXPECT_TRUE(Is(image, (a + b) / 2, Route)) << "the route stays";
    EXPECT_EQ(CountIn(image, QRect(0, 0, 400, 300), Navy), 0) << "no waypoint squares";
    EXPECT_EQ(CountIn(image, QRect(0, 0, 400, 300), LabelInk, TextTolerance), 0) << "no leg labels";

    // BBV: the VOR rose in the VOR presenter's pen, its needle pointing up
    // (variation 0), and its identifier below in the point-font colour.
    EXPECT_TRUE(Is(image, b + QPoint(0, -10), VorInk));
    EXPECT_GT(CountIn(image, QRect(b.x() - 40, b.y() + 20, 80, 40), SymbolText, TextTolerance), 5);
    // The airports: squares of 1,500 m half-size (5 pixels) in the fix pen.
    EXPECT_TRUE(Is(image, a + QPoint(-5, -3), FixInk));
}

TEST(FlightPlanPresenter, DrawsNothingWithoutAMapWindowOrAPlan)
{
    TLayeredGlobe bare;
    auto* layer = new TFlightPlanLayer(&bare);
    auto* presenter = TGlobePresenter::CreateNamed<TFlightPlanPresenter>(layer);
    presenter->PolylinePen().SetPenColor(Route);
    auto* plan = new TFlightPlanObject(layer, " ", 0, presenter);
    plan->InsertAirportLeg(FixtureAirport("KAAA", "AIRPORT A", 0, 0), 0, 0, 0);
    plan->InsertAirportLeg(FixtureAirport("KBBB", "AIRPORT B", 0, 5), 1, 0, 0);
    plan->SetAircraft(FixtureAircraft());
    bare.SetZoom(0);
    presenter->Render(*plan);
    const QImage image = bare.GetCanvas().Bitmap().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(CountIn(image, image.rect(), Route), 0);

    // A plain line object given to the plan presenter on a real map.
    TPlanMap m;
    auto* line = new TGeoDataObject(m.Layer, "line", 1, m.Presenter);
    line->AddPoint(TGeoPoint{0, 0, 0});
    line->AddPoint(TGeoPoint{DegreesToGlobeUnits(0.1), 0, 0});
    m.Presenter->Render(*line);  // nothing to draw, nothing to crash
}
