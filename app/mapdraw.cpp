// The main window's own drawing on the map: the shadow, the sun and the
// time-zone labels after a render, and the graticule with its degree labels.
#include "app/mapdraw.h"

#include <chrono>
#include <cmath>
#include <string>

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

    // 64-bit counters: the last step may pass the 32-bit range's edge.
    for (int64_t l = -GlobeUnitsHalfTurn; l < GlobeUnitsHalfTurn; l += step) {
        const auto lon = static_cast<int32_t>(l);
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
        DrawParallel(Map, lat);
        DrawParallel(Map, -lat);
        if (!flat)
            continue;
        for (const int32_t label : {lat, -lat}) {
            TScreenPoint p;
            if (Project(Map, NearDateLine, label, p) && p.Y > -LabelSlack && p.Y < height)
                canvas.TextOut(ParallelLabelX, p.Y, GraticuleLabel(label, false));
        }
    }

    SelectPenStyle(canvas, psDashDot, SunColor);
    DrawParallel(Map, Tropic);
    DrawParallel(Map, -Tropic);
    SelectPenStyle(canvas, psSolid, SunColor);
    canvas.SelectBrush(brush);
}
