// Drawing the flight plan: route, direct line, alternate, waypoint marks,
// leg labels and, in plan-only mode, the navaid symbols of the waypoints.
#include "plan/ui/plnpresenter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/kvxconst.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"

namespace {

constexpr long double DegToRad = 3.14159265358979323846264338327950288L / 180.0L;
// Globe units of arc per metre: 90,000 a nautical mile of 1,852 m.
constexpr long double UnitsPerMetre = 48.5961123110151L;
constexpr TColor Navy = MakeGlobeColor(0, 0, 128);


// Pixel coordinates far off the canvas stay well inside the 32-bit range.
long double Held(long double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -1'000'000'000.0L, 1'000'000'000.0L);
}
int Nearest(long double v)
{
    return static_cast<int>(std::lround(Held(v)));
}
int TowardZero(long double v)
{
    return static_cast<int>(std::trunc(Held(v)));
}

// The point at Angle degrees and Distance pixels from P: 0 is straight up,
// 90 to the left (canvas y grows downwards).
long double AtX(const TScreenPoint& P, long double Angle, long double Distance)
{
    return P.X - Distance * std::sin(Angle * DegToRad);
}
long double AtY(const TScreenPoint& P, long double Angle, long double Distance)
{
    return P.Y - Distance * std::cos(Angle * DegToRad);
}

// A radius line from P, ending at the nearest pixel.
void RadiusLine(TGlobeCanvas& canvas, const TScreenPoint& P, long double Angle, long double Length)
{
    canvas.MoveTo(P.X, P.Y);
    canvas.LineTo(Nearest(AtX(P, Angle, Length)), Nearest(AtY(P, Angle, Length)));
}

// A tick along the radius from Inner to Outer pixels, ends truncated.
void Tick(TGlobeCanvas& canvas, const TScreenPoint& P, long double Angle, long double Inner, long double Outer)
{
    canvas.MoveTo(TowardZero(AtX(P, Angle, Inner)), TowardZero(AtY(P, Angle, Inner)));
    canvas.LineTo(TowardZero(AtX(P, Angle, Outer)), TowardZero(AtY(P, Angle, Outer)));
}

void Circle(TGlobeCanvas& canvas, const TScreenPoint& P, int r)
{
    canvas.Ellipse(P.X - r, P.Y - r, P.X + r, P.Y + r);
}

void Square(TGlobeCanvas& canvas, const TScreenPoint& P, int h)
{
    canvas.Rectangle(P.X - h, P.Y - h, P.X + h, P.Y + h);
}

void Triangle(TGlobeCanvas& canvas, const TScreenPoint& P, int r)
{
    const TScreenPoint pts[3] = {{P.X + r, P.Y + r}, {P.X, P.Y - r}, {P.X - r, P.Y + r}};
    canvas.Polygon(pts, 3);
}

// Character height in pixels of a font of Points points on the canvas.
int PointsToPixels(const TGlobeCanvas& canvas, int Points)
{
    return Points * canvas.PixelsPerInch() / 72;
}

TFontHandle Arial(const TGlobeCanvas& canvas, int Points)
{
    TFontHandle font;
    font.FaceName = "Arial";
    font.Height = PointsToPixels(canvas, Points);
    return font;
}

TColor PenColorOf(const TPointPresenter& presenter)
{
    return GlobeColorForDrawing(presenter.PointPen().PenColor());
}

bool Project(TGlobe3& globe, const TGeoPoint& point, TScreenPoint& pixel)
{
    TPrjModel* model = globe.GetProjectionModel();
    if (!model || !model->GeoToPixel(point, 0))
        return false;
    pixel = PointBuffer().At(0);
    return true;
}

std::string NoDecimals(double Value)
{
    return Format("%0.0f", {static_cast<long double>(Value)});
}

} // namespace

int32_t PlanMapScale(int32_t UnitsPerInch)
{
    return static_cast<int32_t>(Round(UnitsPerInch / UnitsPerMetre));
}

std::string PlanLegLabel(const TLegRecord& From, const TLegRecord& To, bool FiguresValid)
{
    return Format("%s/%s - %s/%s*", {Cp1252ToUtf8(LegIdent(From)), Cp1252ToUtf8(LegIdent(To)), NoDecimals(To.nDist),
                                     FiguresValid ? NoDecimals(To.wCorrectedHdg) : std::string(NoFigureText)});
}

std::string PlanLegLabel(const TFlightPlanObject& Plan, int Index)
{
    return PlanLegLabel(*Plan.GetLeg(Index), *Plan.GetLeg(Index + 1), Plan.FiguresValid());
}

TFlightPlanPresenter::TFlightPlanPresenter(TGlobeLayer* layer) : TPolylinePresenter(layer) {}

void TFlightPlanPresenter::SetFlightPlanOnly(bool Value)
{
    if (Value == flightPlanOnly_)
        return;
    flightPlanOnly_ = Value;
    RedrawMap();
}

void TFlightPlanPresenter::Render(TGlobeObject& object)
{
    auto* globe = dynamic_cast<TGlobe3*>(Map());
    auto* plan = dynamic_cast<TFlightPlanObject*>(&object);
    if (!globe || !plan || !globe->GetProjectionModel())
        return;
    TGlobeCanvas& canvas = globe->GetCanvas();
    TCanvasStateGuard state(canvas);

    PolylinePen().Select(object.Selected());
    const TPenHandle route = canvas.Pen();
    const int32_t scale = PlanMapScale(globe->GetUnitsPerInch());
    // The points are the waypoints as the last calculation placed them;
    // a leg array changed since then draws only what both hold.
    const int count = std::min(plan->LegCount(), plan->GetPointCount());
    const auto waypoint = [plan](int i) { return plan->GetPoint(i); };

    if (count > 0) {
        canvas.SelectPen({route.Color, route.Style, 1});
        globe->DrawGreatCircle(waypoint(0), waypoint(count - 1), 0);
    }
    for (int i = 1; i <= count; ++i) {
        if (i < count) {
            canvas.SelectPen(route);
            globe->DrawGreatCircle(waypoint(i - 1), waypoint(i), 0);
        } else if (plan->HasAlternate()) {
            const TLegRecord& alt = plan->Alternate();
            const TGeoPoint line[2] = {waypoint(i - 1), TGeoPoint{DegreesToGlobeUnits(alt.nLonX),
                                                                  DegreesToGlobeUnits(alt.nLatY), 0}};
            canvas.SelectPen({route.Color, psDashDot, route.Width});
            globe->DrawPolyline(line, 1);
        }
        TScreenPoint p;
        if (!Project(*globe, waypoint(i - 1), p))
            continue;
        if (flightPlanOnly_) {
            DrawSymbol(*globe, *plan->GetLeg(i - 1), p, scale);
        } else {
            canvas.SelectPen({Navy, psSolid, 1});
            canvas.SelectBrush({0, bsClear});
            Square(canvas, p, scale > 99'999 ? globe->UnitsToPixels(3, TGlobeUnits::Kilometer) : 4);
        }
    }

    if (flightPlanOnly_ || scale > 200'000)
        return;
    if (!(object.State & osDrawn) || object.Presenter() != this || object.Title.empty())
        return;
    canvas.SelectFont(Arial(canvas, scale < 25'001 ? 10 : 8));
    canvas.SetTextColor(GlobeColorForDrawing(TitleFont().FontColor()));
    canvas.SetBkTransparent(true);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    const int below = scale < 100'001 ? globe->UnitsToPixels(3, TGlobeUnits::Kilometer) + 2 : 6;
    for (int i = 0; i + 1 < count; ++i) {
        TScreenPoint p;
        if (Project(*globe, waypoint(i), p))
            canvas.TextOut(p.X, p.Y + below, PlanLegLabel(*plan, i));
    }
}

void TFlightPlanPresenter::DrawSymbol(TGlobe3& Globe, const TLegRecord& Leg, const TScreenPoint& P, int32_t Scale)
{
    TGlobeCanvas& canvas = Globe.GetCanvas();
    const int kind = Leg.wType;
    const std::string ident = Cp1252ToUtf8(LegIdent(Leg));
    const auto freqText = [&Leg] {
        std::string text = Format("%0.2f", {static_cast<long double>(Leg.nFreq)});
        text.erase(0, text.find_first_not_of(' '));
        return text;
    };

    if (IsVorKind(kind)) {
        if (!vor_ || Scale >= 140'000)
            return;
        const long double r = vor_->LargeSymbols ? Round(vor_->PointSize() * 2.6666L)
                                                 : Globe.UnitsToPixels(vor_->PointSize(), TGlobeUnits::Kilometer);
        canvas.SelectPen({PenColorOf(*vor_), psSolid, 1});
        canvas.SelectBrush({0, bsClear});
        Circle(canvas, P, Nearest(r));
        Square(canvas, P, Globe.UnitsToPixels(1, TGlobeUnits::Kilometer) + 1);
        RadiusLine(canvas, P, Leg.wMagDev, r);
        // The rose turns with the station's variation: long ticks every 30
        // degrees, shorter every 10, the shortest halfway between.
        for (int k = 0; k < 360; k += 10) {
            Tick(canvas, P, Leg.wMagDev + k, (k % 30 == 0 ? 0.8L : 0.94L) * r, r);
            Tick(canvas, P, Leg.wMagDev + k + 5, 0.96L * r, r);
        }
        if (Scale < 70'000)
            DrawSymbolLabel(Globe, *vor_, P, Nearest(1.15L * r) + 2, Scale, ident, freqText());
        return;
    }

    if (IsNdbKind(kind)) {
        if (!ndb_ || Scale >= 160'000)
            return;
        const TColor color = PenColorOf(*ndb_);
        canvas.SelectBrush({0, bsClear});
        if (Scale >= 80'000) {
            canvas.SelectPen({color, psSolid, 1});
            Square(canvas, P, 2);
            return;
        }
        const long double r = ndb_->LargeSymbols ? ndb_->PointSize() * 20 / 15
                                                 : Globe.UnitsToPixels(ndb_->PointSize(), TGlobeUnits::Meter);
        canvas.SelectPen({color, psDot, 1});
        Circle(canvas, P, Nearest(1.15L * r));
        canvas.SelectPen({color, psSolid, 2});
        Circle(canvas, P, Nearest(r));
        RadiusLine(canvas, P, Leg.wMagDev, r);
        for (const int a : {0, 120, 240})
            Tick(canvas, P, Leg.wMagDev + a, r, 1.15L * r);
        if (Scale < 70'000)
            DrawSymbolLabel(Globe, *ndb_, P, Nearest(1.15L * r) + 2, Scale, ident, freqText());
        return;
    }

    if (!fix_)
        return;
    const TColor color = PenColorOf(*fix_);
    canvas.SelectPen({color, psSolid, 1});
    if (kind == kcGps || (IsIntersectionKind(kind) && !IsAirwayKind(kind))) {
        if (Scale >= 125'000)
            return;
        const int r = Globe.UnitsToPixels(1000, TGlobeUnits::Meter);
        if (kind == kcGps)
            canvas.SelectBrush({color, bsSolid});
        else
            canvas.SelectBrush({0, bsClear});
        Triangle(canvas, P, r);
        const TPointPresenter& owner = kind == kcGps && gps_ ? static_cast<const TPointPresenter&>(*gps_) : *fix_;
        DrawSymbolLabel(Globe, owner, P, r + 2, Scale, ident, {});
        return;
    }
    if (Scale >= 50'000)
        return;
    const int r = Globe.UnitsToPixels(1500, TGlobeUnits::Meter);
    canvas.SelectBrush({0, bsClear});
    Square(canvas, P, r);
    DrawSymbolLabel(Globe, *fix_, P, r + 2, Scale, ident, {});
}

void TFlightPlanPresenter::DrawSymbolLabel(TGlobe3& Globe, const TPointPresenter& Owner, const TScreenPoint& P,
                                           int Offset, int32_t Scale, const std::string& Ident,
                                           const std::string& Freq)
{
    if (Owner.TitleFont().GetPixelHeight() < std::max(Globe.GetMinTextHeight(), 2))
        return;
    TGlobeCanvas& canvas = Globe.GetCanvas();
    canvas.SelectFont(Arial(canvas, Scale < 25'001 ? 9 : 6));
    canvas.SetTextColor(GlobeColorForDrawing(Owner.PointFont().FontColor()));
    canvas.SetBkTransparent(true);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    const int top = P.Y + Offset;
    canvas.TextOut(P.X, top, Ident);
    if (!Freq.empty())
        canvas.TextOut(P.X, top + canvas.TextExtent(Ident).height(), Freq);
}
