// The main window's own drawing on the map: the shadow, the sun and the
// time-zone labels after a render, and the graticule with its degree labels.
#include "app/mapdraw.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <typeinfo>

#include "app/maptexts.h"
#include "map/ui/Globe3.h"

namespace {

// 1970-01-01 in days since 1899-12-30.
constexpr double UnixEpochDays = 25569.0;

// 180° less one unit: the half-lines of a parallel run from here to 0 and on
// to its negative, so neither end sits on the meridian where lines split.
constexpr int32_t NearDateLine = 971'999'999;
constexpr int32_t FiveDegrees = 5 * GlobeUnitsPerDegree;
// The southernmost and northernmost points of a meridian (89°).
constexpr int32_t MeridianEnd = 89 * GlobeUnitsPerDegree;
// Parallels are drawn while below 85°.
constexpr int32_t ParallelLimit = 85 * GlobeUnitsPerDegree;
constexpr int32_t Tropic = 125'415'756;
constexpr int MeridianSegments = 180;
constexpr int ParallelSegments = 72;

// Label placement in canvas pixels.
constexpr int MeridianLabelRise = 30;  // above the bottom edge
constexpr int ParallelLabelX = 16;
// An 8-point label is well under this wide: labels starting further left
// than this, or right of the canvas, cannot show and are skipped.
constexpr int LabelSlack = 100;

constexpr TColor LabelColor = 0xFFFFFF;
constexpr int LabelPoints = 8;
constexpr const char* LabelFontName = "Arial";

void SetBrushStyle(TGlobe3& map, TBrushStyle style)
{
    TBrushHandle brush = map.GetCanvas().Brush();
    brush.Style = style;
    map.GetCanvas().SelectBrush(brush);
}

// Puts the map's ControlFont name and size back and the canvas's brush to
// solid when it goes out of scope, also when drawing throws.
class TSunFontGuard {
public:
    explicit TSunFontGuard(TGlobe3& map) : map_(map), name_(map.ControlFont.Name), size_(map.ControlFont.Size) {}
    ~TSunFontGuard()
    {
        SetBrushStyle(map_, bsSolid);
        map_.ControlFont.Name = name_;
        map_.ControlFont.Size = size_;
    }
    TSunFontGuard(const TSunFontGuard&) = delete;
    TSunFontGuard& operator=(const TSunFontGuard&) = delete;

private:
    TGlobe3& map_;
    std::string name_;
    int32_t size_;
};

void SelectPenStyle(TGlobeCanvas& canvas, TPenStyle style, TColor color)
{
    TPenHandle pen = canvas.Pen();
    pen.Style = style;
    pen.Color = color;
    canvas.SelectPen(pen);
}

// The pixel of a position, when the projection gives one.
bool Project(TGlobe3& map, int32_t longitude, int32_t latitude, TScreenPoint& pixel)
{
    if (!map.GetProjectionModel()->GeoToPixel(MakeGeoPoint(longitude, latitude), 0))
        return false;
    pixel = PointBuffer().At(0);
    return true;
}

// A parallel at one latitude: two half-lines, east of Greenwich then west.
void DrawParallel(TGlobe3& map, int32_t latitude)
{
    map.DrawGeoLine(MakeGeoPoint(NearDateLine, latitude), MakeGeoPoint(0, latitude), ParallelSegments);
    map.DrawGeoLine(MakeGeoPoint(0, latitude), MakeGeoPoint(-NearDateLine, latitude), ParallelSegments);
}

void DrawSun(TGlobe3& map, const TGeoPoint& subSolarPoint)
{
    TSunFontGuard guard(map);
    SetBrushStyle(map, bsClear);
    map.ControlFont.Name = SunFontName;
    map.ControlFont.Size = SunFontSize;
    map.ControlFont.Color = SunColor;
    map.DrawText(subSolarPoint.Longitude, subSolarPoint.Latitude, TGlobeUnits::Pixel, SunGlyph);
}

void DrawTimeZoneLabels(TGlobe3& map, TColor color)
{
    map.ControlFont.Color = color;
    SetBrushStyle(map, bsClear);
    for (const TTimeZoneLabel& label : TimeZoneLabels())
        map.DrawText(label.Longitude, label.Latitude, TGlobeUnits::Pixel, label.Text);
    SetBrushStyle(map, bsSolid);
}

} // namespace

// ---------------------------------------------------------------------------
// TGraticuleWindow

namespace {
constexpr double Radians = static_cast<double>(RadiansPerGlobeUnit);
// Pixels beyond an edge that a line may still reach with its width.
constexpr int LineMargin = 8;
} // namespace

TGraticuleWindow::TGraticuleWindow(TGlobe3& Map) : map_(Map)
{
    const TPrjModel* model = Map.GetProjectionModel();
    if (!model)
        return;
    width_ = Map.GetCanvas().Width();
    height_ = Map.GetCanvas().Height();
    if (const auto* globe = dynamic_cast<const TSphericalPrj*>(model))
        SetUpGlobe(*globe);
    else
        flat_ = typeid(*model) == typeid(TCartesianPrj) || typeid(*model) == typeid(TMercatorPrj);
}

// A line is drawn segment by segment between the points that face the
// viewer; a segment's pixels lie within half its length of one of its ends,
// and the canvas within the largest distance of its corners from the
// globe's centre pixel. A point at an angle t from the axis lies rp sin t
// from that pixel, so a line whose every point lies further from the axis
// than reach_ draws nothing on the canvas.
void TGraticuleWindow::SetUpGlobe(const TSphericalPrj& Globe)
{
    globe_ = true;
    const double rp = static_cast<double>(Globe.Rp());
    double corner = 0;
    for (const int x : {0, width_})
        for (const int y : {0, height_})
            corner = std::max(corner, std::hypot(double(x) - Globe.XOrigin, double(y) - Globe.YOrigin));
    const double meridianStep = 2.0 * MeridianEnd / MeridianSegments * Radians;
    const double parallelStep = static_cast<double>(NearDateLine) / ParallelSegments * Radians;
    const double reach = corner + rp * std::max(meridianStep, parallelStep) / 2 + LineMargin;
    const TMatrix3& m = Globe.Matrix();
    const double length = std::sqrt(m.M[2][0] * m.M[2][0] + m.M[2][1] * m.M[2][1] + m.M[2][2] * m.M[2][2]);
    if (!(rp > 0) || !std::isfinite(rp) || !(length > 0) || !std::isfinite(length) || !(reach < rp))
        return;  // every line shows
    // The axis: depth below 0 faces the viewer, above 0 in the far-side pass.
    const double sign = map_.FarSidePass() ? 1 : -1;
    axisX_ = sign * m.M[2][0] / length;
    axisZ_ = sign * m.M[2][2] / length;
    axisLatitude_ = std::asin(std::clamp(sign * m.M[2][1] / length, -1.0, 1.0));
    // A little more for the rounding of the points and of the above.
    reach_ = std::asin(reach / rp) + 1e-6;
    sinReach_ = std::sin(reach_);
}

bool TGraticuleWindow::MeridianShows(int32_t Longitude) const
{
    if (globe_) {
        // The meridian's plane has the normal (cos lon, 0, -sin lon): no
        // point of the meridian lies nearer the axis than the plane.
        const double lon = Longitude * Radians;
        return std::fabs(axisX_ * std::cos(lon) - axisZ_ * std::sin(lon)) <= sinReach_;
    }
    TScreenPoint p;
    if (!flat_ || !Project(map_, Longitude, 0, p))
        return true;
    // A vertical line, its label under it.
    return p.X >= -LabelSlack - LineMargin && p.X <= width_ + LineMargin;
}

bool TGraticuleWindow::ParallelShows(int32_t Latitude) const
{
    if (globe_) {
        // The parallel's nearest point to the axis lies on the axis's meridian.
        return std::fabs(Latitude * Radians - axisLatitude_) <= reach_;
    }
    TScreenPoint p;
    if (!flat_ || !Project(map_, 0, Latitude, p))
        return true;
    // A horizontal line, its label at its left end.
    return p.Y >= -LabelSlack - LineMargin && p.Y <= height_ + LineMargin;
}

double UtcNowDateTime()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return UnixEpochDays + static_cast<double>(ms) / 86'400'000.0;
}

double MapShadowTime(const TSimTime& Sim, double UtcNow)
{
    if (!Sim.Valid)
        return UtcNow;
    const double timeOfDay = (Sim.Hour * 3600.0 + Sim.Minute * 60.0 + Sim.Second) / 86400.0;
    return std::floor(UtcNow) + timeOfDay + Sim.ZoneOffsetMinutes / 1440.0;
}

void MapRender(TGlobe3& Map, const TMapRenderState& State)
{
    if (State.Shadow && !State.Printing) {
        TGeoPoint sun{};
        Map.DrawShadow(Map.GetTextureBackground() ? NightColorTextured : NightColor, TwilightColor, sun, 2,
                       State.ShadowTime);
        DrawSun(Map, sun);
    }
    if (Map.Projection() != gpSpherical)
        DrawTimeZoneLabels(Map, State.GridColor);
}

void MapPaintGraticule(TGlobe3& Map)
{
    TGlobeCanvas& canvas = Map.GetCanvas();
    const long double nmPerInch = Map.GetUnitsPerInch() / 90000.0L;
    const int32_t step = GraticuleStep(nmPerInch).Step();
    const bool flat = Map.Projection() != gpSpherical;
    const TColor gridColor = canvas.Pen().Color;
    const int width = canvas.Width(), height = canvas.Height();

    SelectPenStyle(canvas, psDot, gridColor);
    TFontHandle font;
    font.FaceName = LabelFontName;
    // Points to pixels at the canvas's resolution, so a print scales them.
    font.Height = MulDiv(LabelPoints, canvas.PixelsPerInch(), 72);
    canvas.SelectFont(font);
    canvas.SetTextColor(LabelColor);
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.SetBkTransparent(true);
    const TBrushHandle brush = canvas.Brush();
    canvas.SelectBrush({brush.Color, bsClear});

    const TGraticuleWindow window(Map);
    const auto parallel = [&](int32_t lat) {
        if (window.ParallelShows(lat))
            DrawParallel(Map, lat);
    };

    // 64-bit counters: the last step may pass the 32-bit range's edge.
    for (int64_t l = -GlobeUnitsHalfTurn; l < GlobeUnitsHalfTurn; l += step) {
        const auto lon = static_cast<int32_t>(l);
        if (!window.MeridianShows(lon))
            continue;
        SelectPenStyle(canvas, lon % FiveDegrees == 0 ? psDash : psDot, gridColor);
        Map.DrawGeoLine(MakeGeoPoint(lon, -MeridianEnd), MakeGeoPoint(lon, MeridianEnd), MeridianSegments);
        TScreenPoint p;
        if (flat && Project(Map, lon, -MeridianEnd, p) && p.X > -LabelSlack && p.X < width)
            canvas.TextOut(p.X, height - MeridianLabelRise, GraticuleLabel(lon, true));
    }

    for (int64_t a = 0; a < ParallelLimit; a += step) {
        const auto lat = static_cast<int32_t>(a);
        if (lat == 0)
            SelectPenStyle(canvas, psDashDot, SunColor);
        else
            SelectPenStyle(canvas, lat % FiveDegrees == 0 ? psDash : psDot, gridColor);
        parallel(lat);
        parallel(-lat);
        if (!flat)
            continue;
        for (const int32_t label : {lat, -lat}) {
            TScreenPoint p;
            if (Project(Map, NearDateLine, label, p) && p.Y > -LabelSlack && p.Y < height)
                canvas.TextOut(ParallelLabelX, p.Y, GraticuleLabel(label, false));
        }
    }

    SelectPenStyle(canvas, psDashDot, SunColor);
    parallel(Tropic);
    parallel(-Tropic);
    SelectPenStyle(canvas, psSolid, SunColor);
    canvas.SelectBrush(brush);
}
