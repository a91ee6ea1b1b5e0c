// The navaid presenters: each kind's symbol at the map's current scale, the
// frequency labels, the GPS waypoints' airways, and the own aircraft with
// its wind arrow. Every routine gives back the canvas pen and brush it found.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QImage>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "map/navaids.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"

namespace {

// Degrees times this gives the radians that std::sin and std::cos take. It is used for magnetic
// variation, course, runway heading and the wind turn.
constexpr long double DegToRad = GlobePi / 180.0L;
// Fixed colours that do not come from any presenter's pen: red for selected symbols and the own
// aircraft, white for runway borders, yellow for the wind speed and the aircraft's title and
// rings, cyan for the wind arrow.
constexpr TColor Red = MakeGlobeColor(255, 0, 0);
constexpr TColor White = MakeGlobeColor(255, 255, 255);
constexpr TColor Yellow = MakeGlobeColor(255, 255, 0);
constexpr TColor Cyan = MakeGlobeColor(0, 255, 255);
constexpr TColor CentreLineColor = MakeGlobeColor(250, 240, 228);

// Pixel coordinates far off the canvas are held well inside the 32-bit range.
int Px(long double value)
{
    // std::lround has no defined result for NaN, so NaN maps to 0 instead.
    if (std::isnan(value))
        return 0;
    // Clamping before rounding keeps the result inside int. For example, 5e12 becomes
    // 1,000,000,000, which is still far off any canvas.
    constexpr long double limit = 1'000'000'000.0L;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}


// Takes long double ends so that callers can pass trigonometric results directly. Both ends are
// rounded and clamped through Px.
void Line(TGlobeCanvas& canvas, long double x1, long double y1, long double x2, long double y2)
{
    canvas.MoveTo(Px(x1), Px(y1));
    canvas.LineTo(Px(x2), Px(y2));
}

// Draws the circle as the ellipse in the bounding box of radius r around (x, y). A radius of 0
// gives a zero-sized box.
void Circle(TGlobeCanvas& canvas, int x, int y, int r)
{
    canvas.Ellipse(x - r, y - r, x + r, y + r);
}

// The object's first point on the canvas; false when it does not project.
bool ProjectFirstPoint(TLayeredGlobe& map, TGlobeObject& object, TScreenPoint& point)
{
    // With no projection model there is nothing to project, so the result is false. The pixel is
    // read back from PointBuffer at index 0, the same index passed to GeoToPixel, so the two must
    // stay paired.
    TPrjModel* model = map.GetProjectionModel();
    if (!model || !model->GeoToPixel(object.GetPoint(0), 0))
        return false;
    point = PointBuffer().At(0);
    return true;
}

// A position in degrees in globe units, held within the 32-bit range.
TGeoPoint GeoPointOfDegrees(long double lat, long double lon)
{
    // Clamping to ±2e9 before rounding keeps the cast to int32_t in range, so an out-of-range
    // degree value saturates rather than wrapping.
    const auto unitsOf = [](long double degrees) {
        const long double units = std::clamp(degrees * GlobeUnitsPerDegree, -2'000'000'000.0L, 2'000'000'000.0L);
        return static_cast<int32_t>(std::lround(units));
    };
    // MakeGeoPoint takes the longitude first, then the latitude.
    return MakeGeoPoint(unitsOf(lon), unitsOf(lat));
}

// Does the same as ProjectFirstPoint, but for a position given in degrees. On false, point is left
// untouched.
bool ProjectDegrees(TPrjModel& model, long double lat, long double lon, TScreenPoint& point)
{
    if (!model.GeoToPixel(GeoPointOfDegrees(lat, lon), 0))
        return false;
    point = PointBuffer().At(0);
    return true;
}

// Bounds of a single-point object: its position plus and minus Half globe
// units, the west edge wrapped into the longitude range.
void SetBoundsAround(TGlobeObject& object, int64_t half)
{
    // Half is limited to half a turn so that the box never spans more than the whole longitude
    // range. A negative half becomes zero.
    half = std::clamp<int64_t>(half, 0, GlobeUnitsHalfTurn);
    const TGeoPoint p = object.GetPoint(0);
    // The sum is taken in 64 bits so that the subtraction cannot overflow. For example, a point at
    // -halfturn + 10 with half 30 gives -halfturn - 20, which wraps to +halfturn - 20.
    int64_t west = int64_t{p.Longitude} - half;
    if (west < -GlobeUnitsHalfTurn)
        west += GlobeUnitsFullTurn;
    // The south edge is not wrapped; it is only held at the int32 minimum.
    const int64_t south = std::max<int64_t>(int64_t{p.Latitude} - half, std::numeric_limits<int32_t>::min());
    object.Bounds.West = static_cast<int32_t>(west);
    object.Bounds.South = static_cast<int32_t>(south);
    // Width is capped at a full turn and height at the int32 maximum, so 2 * half always fits the
    // stored fields.
    object.Bounds.Width = static_cast<int32_t>(std::min<int64_t>(2 * half, GlobeUnitsFullTurn));
    object.Bounds.Height = static_cast<int32_t>(std::min<int64_t>(2 * half, std::numeric_limits<int32_t>::max()));
}

// GreatCircleDistance in double: off by far less than a millimetre on any
// leg, and a fraction of the extended one's cost.
double RoughDistance(long double lat1, long double lon1, long double lat2, long double lon2)
{
    constexpr double SphereRadius = 6'366'317.0898831;  // GreatCircleDistance's sphere
    constexpr double Rad = 3.14159265358979323846 / 180;
    // Uses the haversine form: a = sin²(Δφ/2) + cos φ1 cos φ2 sin²(Δλ/2), and the distance is
    // 2R·asin(√a).
    const double phi1 = static_cast<double>(lat1) * Rad, phi2 = static_cast<double>(lat2) * Rad;
    const double sLat = std::sin((phi2 - phi1) / 2);
    const double sLon = std::sin(static_cast<double>(lon2 - lon1) * Rad / 2);
    const double a = sLat * sLat + std::cos(phi1) * std::cos(phi2) * sLon * sLon;
    // Rounding can push a just outside [0, 1], where sqrt or asin would give NaN, so it is clamped
    // first.
    return 2 * SphereRadius * std::asin(std::min(1.0, std::sqrt(std::max(0.0, a))));
}

// Whether an airway leg is shorter than the longest the map draws, 2,500 km
// by GreatCircleDistance; only legs within a per cent of it need that.
bool LegShortEnough(long double lat1, long double lon1, long double lat2, long double lon2)
{
    constexpr long double Limit = 2'500'000.0L;
    const double d = RoughDistance(lat1, lon1, lat2, lon2);
    if (d < 0.99 * static_cast<double>(Limit))
        return true;
    // Only the band between 2,475,000 and 2,525,000 m reaches the extended call. For example, a
    // rough 2,490,000 m is decided by GreatCircleDistance, while a rough 2,400,000 m returns true
    // at once.
    if (d > 1.01 * static_cast<double>(Limit))
        return false;
    return GreatCircleDistance(lat1, lon1, lat2, lon2) < Limit;
}

// Rounds to the nearest whole globe unit in 64 bits. SetBoundsAround clamps the result afterwards.
int64_t MetresToUnits(long double metres)
{
    return static_cast<int64_t>(std::llround(metres * GlobeUnitsFactor(TGlobeUnits::Meter)));
}

// The great-circle arc between two positions (degrees) as a polyline in the
// canvas's pen, broken where a point does not project or the line would
// jump across the canvas (the seam of a flat projection).
void DrawGreatCircle(TLayeredGlobe& map, long double lat1, long double lon1, long double lat2, long double lon2)
{
    TPrjModel* model = map.GetProjectionModel();
    if (!model)
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    // One step per 100 km begun; the extended distance only where the rough
    // one lies within a metre of a whole step.
    const double rough = RoughDistance(lat1, lon1, lat2, lon2) / 100'000.0;
    long double distance = rough * 100'000.0;
    // NaN, and legs of 40 steps (4,000 km) or more, also take the extended distance. For example,
    // a rough 3.000002 lies within a metre of 300 km, so the extended distance decides between 3
    // and 4 steps.
    if (std::fabs(rough - std::round(rough)) < 1e-5 || !(rough < 40))
        distance = GreatCircleDistance(lat1, lon1, lat2, lon2);
    // The step count is the whole 100 km units in the distance, plus one, held between 1 and 32.
    // For example, 250 km gives 3 steps and 4 points, and any leg of 3,100 km or more gives 32.
    const int steps = std::clamp(static_cast<int>(distance / 100'000.0L) + 1, 1, 32);
    bool drawing = false;
    TScreenPoint last;
    // Point 0 and the last point are the exact ends, so interpolation rounding cannot move them.
    // The points between lie at fraction i/steps along the arc.
    for (int i = 0; i <= steps; ++i) {
        long double lat = lat1, lon = lon1;
        if (i == steps) {
            lat = lat2;
            lon = lon2;
        } else if (i > 0) {
            InterpolateGreatCircle(lat, lon, lat1, lon1, lat2, lon2, static_cast<long double>(i) / steps);
        }
        TScreenPoint p;
        // A point that does not project ends the current run. The next point that does project
        // starts a fresh run with MoveTo.
        if (!ProjectDegrees(*model, lat, lon, p)) {
            drawing = false;
            continue;
        }
        // A jump of half the canvas width or more counts as crossing the projection's seam and
        // starts a new run. For example, on an 800-pixel canvas, x going from 790 to 5 moves 785 ≥
        // 401, so the next point is a MoveTo.
        if (drawing && std::abs(int64_t{p.X} - last.X) < canvas.Width() / 2 + 1)
            canvas.LineTo(p.X, p.Y);
        else
            canvas.MoveTo(p.X, p.Y);
        drawing = true;
        last = p;
    }
}

} // namespace

// ---------------------------------------------------------------------------

TScreenPoint RotateOutlinePoint(int px, int py, long double Angle, long double Factor)
{
    // Rotates (px, py) by Angle degrees in screen axes (y down), so a positive angle turns
    // clockwise on screen, then scales by Factor. For example, (0, -17) at 90 degrees with Factor
    // 2 comes to roughly (34, 0).
    const long double b = Angle * DegToRad;
    const long double c = std::cos(b), s = std::sin(b);
    return {static_cast<int32_t>(Round((px * c - py * s) * Factor + 0.5L)),
            static_cast<int32_t>(Round((px * s + py * c) * Factor + 0.5L))};
}

// ---------------------------------------------------------------------------
// TNavaidPresenter

TNavaidPresenter::TNavaidPresenter(TGlobeLayer* layer) : TPointPresenter(layer) {}

// Titles sit above the symbol when shown. Turning titles off also sets the alignment to none,
// which TGpsPresenter::Render checks before it draws a waypoint's title.
void TNavaidPresenter::SetShowTitles(bool Value)
{
    ShowTitles = Value;
    SetTitleAlignment(Value ? taTop : taNone);
}

// The navaid Renders that call this need a shown layer, a map, and the flight-plan-only mode off.
// Airports, aprons and the aircraft make their own checks instead.
bool TNavaidPresenter::ShouldDraw() const
{
    return OwnerLayer() && OwnerLayer()->Visible() && !FlightPlanOnly && Map();
}

// The result is 0 when there is no map or the scale is not positive (NaN included). Every caller
// here treats a value of 0 or less as nothing to draw.
long double TNavaidPresenter::MetresPerInch() const
{
    TLayeredGlobe* map = Map();
    if (!map)
        return 0;
    const long double scale = map->GetScaleFactor();
    if (!(scale > 0))
        return 0;
    return map->GetCanvas().PixelsPerInch() / scale / GlobeUnitsFactor(TGlobeUnits::Meter);
}

long double TNavaidPresenter::NauticalMilesPerInch() const
{
    // Divides by 1852 metres per nautical mile, so a 0 from MetresPerInch passes through
    // unchanged.
    return MetresPerInch() / 1852.0L;
}

TColor TNavaidPresenter::SymbolColor(const TGlobeObject& Object) const
{
    // A selected object is always drawn red. Otherwise the layer pen's colour is used, passed
    // through GlobeColorForDrawing.
    return Object.Selected() ? Red : GlobeColorForDrawing(PointPen().PenColor());
}

// Centres Text horizontally with its top offset below the point. It is skipped when the object has
// no title (even if Text is set), when the font is below the minimum text height, or when
// OnRenderTitle draws the title itself.
void TNavaidPresenter::DrawLabel(TGlobeObject& Object, const TScreenPoint& Point, const std::string& Text)
{
    TLayeredGlobe* map = Map();
    if (!map || Object.Title.empty() || Text.empty())
        return;
    TGlobeFont& font = TitleFont();
    // The font must reach at least 3 pixels, whatever the map allows. For example, a map minimum
    // of 1 still requires 3.
    if (font.GetPixelHeight() < std::max(map->GetMinTextHeight(), 3))
        return;
    bool done = false;
    // The handler may take over before any font is selected. Setting done skips the default text.
    if (map->OnRenderTitle)
        map->OnRenderTitle(map, &Object, done);
    if (done)
        return;
    font.Select(false);
    int offset = TitleOffset();
    // An offset in a unit other than pixels is converted through that unit's globe factor and the
    // map scale, so the gap grows and shrinks with zoom.
    if (font.FontUnit() != TGlobeUnits::Pixel)
        offset = Px(GlobeUnitsFactor(font.FontUnit()) * TitleOffset() * map->GetScaleFactor());
    TGlobeCanvas& canvas = map->GetCanvas();
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    canvas.TextOut(Point.X, Point.Y + offset, Text);
}

// ---------------------------------------------------------------------------
// NDB

void TNdbPresenter::UpdateVisibility(TGlobeObject& object)
{
    // The base visibility pass runs first. Then a single-point NDB gets a box of PointSize minus
    // 300 metres around it (never negative), written over Bounds.
    TPointPresenter::UpdateVisibility(object);
    if (object.GetPointCount() == 1)
        SetBoundsAround(object, MetresToUnits(std::max<int64_t>(int64_t{PointSize()} - 300, 0)));
}

void TNdbPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    TLayeredGlobe& map = *Map();
    const long double mpi = MetresPerInch();
    TScreenPoint p;
    // Nothing is drawn at 160,000 metres per inch or more.
    if (mpi <= 0 || mpi >= 160'000 || !ProjectFirstPoint(map, object, p))
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    const int x = p.X, y = p.Y;
    // From 80,000 up to 160,000 metres per inch, the NDB is a small cross in the layer pen. The +1
    // lets the right and lower arms reach one pixel further.
    if (mpi >= 80'000) {
        PointPen().Select(object.Selected());
        const int c = map.UnitsToPixels(2, TGlobeUnits::Pixel);
        Line(canvas, x - c, y, x + c + 1, y);
        Line(canvas, x, y - c, x, y + c + 1);
        return;
    }
    const auto* ndb = dynamic_cast<const TNdbObject*>(&object);
    // With large symbols, the point size is scaled by 20/15 in pixels, so PointSize 15 gives a
    // radius of 20. Otherwise PointSize is a radius in metres, converted at the map scale.
    const long double h = LargeSymbols ? PointSize() * 20 / 15 : map.UnitsToPixels(PointSize(), TGlobeUnits::Meter);
    // The whole symbol is turned by the record's magnetic variation. An object that is not a
    // TNdbObject gets no turn.
    const long double v = TurnFraction16ToDegrees(ndb ? ndb->Record().MagVar : 0) * DegToRad;
    const TColor color = SymbolColor(object);
    canvas.SelectPen({color, psSolid, 2});
    canvas.SelectBrush({0, bsClear});
    // Screen y grows downward, so subtracting h·cos v heads up the screen. With v = 0, the radius
    // line runs straight up.
    Line(canvas, x, y, x - h * std::sin(v), y - h * std::cos(v));
    Circle(canvas, x, y, Px(h));
    canvas.SelectPen({color, psDot, 1});
    // A dotted ring is drawn at 1.15 times the radius. Three notches 120 degrees apart, the first
    // on the turned north line, join it to the solid ring.
    Circle(canvas, x, y, static_cast<int>(Round(1.15L * h)));
    canvas.SelectPen({color, psSolid, 2});
    for (const int k : {0, 120, 240}) {
        const long double a = v + k * DegToRad;
        Line(canvas, x - h * std::sin(a), y - h * std::cos(a), x - 1.15L * h * std::sin(a), y - 1.15L * h * std::cos(a));
    }
    if (ShowFrequency && ndb)
        DrawLabel(object, p, Format("%0.1f", {ndb->Record().Freq / 1'000'000.0L}, UserFormatSettings()));
}

// ---------------------------------------------------------------------------
// VOR

void TVorPresenter::UpdateVisibility(TGlobeObject& object)
{
    if (object.GetPointCount() == 1) {
        // The half-size is in kilometres: 40/15 of the point size plus 2 for large symbols,
        // otherwise the point size plus 2. For example, PointSize 15 gives 42 or 17.
        const int64_t km = LargeSymbols ? int64_t{PointSize()} * 40 / 15 + 2 : int64_t{PointSize()} + 2;
        SetBoundsAround(object, MetresToUnits(std::max<int64_t>(km, 0) * 1000.0L));
    }
    // The bounds are set before TGlobePresenter::UpdateVisibility runs, the reverse of the NDB's
    // order.
    TGlobePresenter::UpdateVisibility(object);
}

void TVorPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    TLayeredGlobe& map = *Map();
    const long double mpi = MetresPerInch();
    TScreenPoint p;
    // Nothing is drawn at 420,000 metres per inch or more. From 140,000 up, the VOR shrinks to a
    // 4-pixel square in the layer's pen and brush.
    if (mpi <= 0 || mpi >= 420'000 || !ProjectFirstPoint(map, object, p))
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    const int x = p.X, y = p.Y;
    if (mpi >= 140'000) {
        PointPen().Select(object.Selected());
        PointBrush().Select(object.Selected());
        canvas.Rectangle(x - 2, y - 2, x + 2, y + 2);
        return;
    }
    const auto* vor = dynamic_cast<const TVorObject*>(&object);
    // Large symbols use 2.6666 times the point size in pixels, close to the 40/15 of the
    // visibility box. Otherwise PointSize is a radius in kilometres.
    const long double s =
        LargeSymbols ? Round(PointSize() * 2.6666L) : map.UnitsToPixels(PointSize(), TGlobeUnits::Kilometer);
    const long double v = TurnFraction16ToDegrees(vor ? vor->Record().MagVar : 0) * DegToRad;
    canvas.SelectPen({SymbolColor(object), psSolid, 1});
    canvas.SelectBrush({0, bsClear});
    Circle(canvas, x, y, Px(s));
    // The centre square's half side is one kilometre in pixels plus one, so it stays visible when
    // a kilometre rounds to zero pixels.
    const int q = map.UnitsToPixels(1, TGlobeUnits::Kilometer) + 1;
    canvas.Rectangle(x - q, y - q, x + q, y + q);
    Line(canvas, x, y, x - s * std::sin(v), y - s * std::cos(v));
    // The rose: a long tick every 30 degrees, a shorter one every 10 and
    // the shortest halfway between, each with its opposite.
    const auto tick = [&](long double a, long double inner) {
        const long double sa = std::sin(a), ca = std::cos(a);
        Line(canvas, x + s * sa, y + s * ca, x + inner * sa, y + inner * ca);
        Line(canvas, x - s * sa, y - s * ca, x - inner * sa, y - inner * ca);
    };
    // Eighteen 10-degree steps over half a turn, each tick drawn with its opposite, make the full
    // rose. A multiple of 30 starts at 0.8 of the radius, the other tens at 0.94, and k+5 at 0.96.
    for (int k = 0; k < 180; k += 10) {
        tick(v + k * DegToRad, (k % 30 == 0 ? 0.8L : 0.94L) * s);
        tick(v + (k + 5) * DegToRad, 0.96L * s);
    }
    // The frequency label needs a closer zoom than the rose (under 80,000 metres per inch) and
    // shows two decimals.
    if (ShowFrequency && vor && mpi < 80'000)
        DrawLabel(object, p, Format("%0.2f", {vor->Record().Freq / 1'000'000.0L}, UserFormatSettings()));
}

// ---------------------------------------------------------------------------
// ILS

void TIlsPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    TLayeredGlobe& map = *Map();
    const auto* ils = dynamic_cast<const TIlsObject*>(&object);
    TScreenPoint p;
    // The object must really be a TIlsObject, and the scale must exceed 5.4e-5. The negated
    // comparison also rejects a NaN scale.
    if (!ils || !(map.GetScaleFactor() > 5.4e-5L) || !ProjectFirstPoint(map, object, p))
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    PointPen().Select(object.Selected());
    PointBrush().Select(object.Selected());
    const _tag_ils_rec& r = ils->Record();
    const long double course = TurnFraction16ToDegrees(r.Course) * DegToRad;
    // A narrow triangle from the antenna to a base Length pixels away along
    // the bearing (screen north up).
    const auto beam = [&](const TScreenPoint& from, long double bearing, int length) {
        const long double sb = std::sin(bearing), cb = std::cos(bearing);
        const long double bx = from.X + length * sb, by = from.Y - length * cb;
        // The base centre lies Length pixels along the bearing, and its corners are a sixteenth of
        // Length to either side. For example, a 160-pixel beam is 20 pixels wide at its base.
        const int half = length / 16;
        const TScreenPoint pts[3] = {from, {Px(bx + half * cb), Px(by + half * sb)}, {Px(bx - half * cb), Px(by - half * sb)}};
        canvas.Polygon(pts, 3);
    };
    // The localizer beam starts at the object's own position and points along the course.
    beam(p, course, map.UnitsToPixels(1300, TGlobeUnits::Meter));
    TPrjModel* model = map.GetProjectionModel();
    // When the glide-slope flag is set and its position projects, a shorter beam is drawn from
    // there, pointing half a turn away from the course.
    if ((r.Flags & ilsGlideSlope) && model && model->GeoToPixel(MakeGeoPoint(r.GlideSlopeLon, r.GlideSlopeLat), 0))
        beam(PointBuffer().At(0), course + GlobePi, map.UnitsToPixels(700, TGlobeUnits::Meter));
}

// ---------------------------------------------------------------------------
// GPS waypoints and their airways

TGpsPresenter::TGpsPresenter(TGlobeLayer* layer) : TNavaidPresenter(layer)
{
    // Render places and draws the waypoint titles itself, through PlaceTitle.
    CustomDrawText = true;
}

void TGpsPresenter::UpdateVisibility(TGlobeObject& object)
{
    if (object.GetPointCount() == 1)
        SetBoundsAround(object, MetresToUnits(800));
    TGlobePresenter::UpdateVisibility(object);
}

void TGpsPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    TLayeredGlobe& map = *Map();
    const long double mpi = MetresPerInch();
    const auto* gps = dynamic_cast<const TGpsObject*>(&object);
    // There is no single upper scale limit here, because the symbol and the airways each have
    // their own limit below.
    if (!gps || mpi <= 0)
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    const TGpsNode& r = gps->Record();
    TScreenPoint p;
    // The triangle and title need under 125,000 metres per inch. Waypoints of the hidden type
    // appear only when ShowUnnamed is on.
    if (mpi < 125'000 && (ShowUnnamed || r.WaypointType() != GpsTypeHidden) && ProjectFirstPoint(map, object, p)) {
        // The half-size is 200 m when very close (under 5,000 metres per inch) and 900 m
        // otherwise.
        const int l = map.UnitsToPixels(mpi < 5'000 ? 200 : 900, TGlobeUnits::Meter);
        PointPen().Select(object.Selected());
        // A selected waypoint uses the layer brush's selected state. Others get a solid brush in
        // the layer brush's colour, which DrawKeptTriangle requires.
        if (object.Selected())
            PointBrush().Select(true);
        else
            canvas.SelectBrush({GlobeColorForDrawing(PointBrush().BrushColor()), bsSolid});
        // A selected waypoint is always drawn as a polygon. For the rest, the kept image is tried
        // first, and the same polygon is drawn when it declines.
        if (object.Selected() || !DrawKeptTriangle(canvas, p, l)) {
            const TScreenPoint pts[3] = {{p.X + l, p.Y + l}, {p.X, p.Y - l}, {p.X - l, p.Y + l}};
            canvas.Polygon(pts, 3);
        }

        TGlobeFont& font = TitleFont();
        if (TitleAlignment() != taNone && !object.Title.empty() &&
            font.GetPixelHeight() >= std::max(map.GetMinTextHeight(), 2)) {
            bool done = false;
            if (map.OnRenderTitle)
                map.OnRenderTitle(&map, &object, done);
            if (!done) {
                font.Select(object.Selected());
                int offset = TitleOffset();
                if (font.FontUnit() != TGlobeUnits::Pixel)
                    offset = Px(GlobeUnitsFactor(font.FontUnit()) * TitleOffset() * map.GetScaleFactor());
                // PlaceTitle turns the alignment and offset into an anchor point and a canvas text
                // alignment.
                const TTitlePlacement place = PlaceTitle(TitleAlignment(), p.X, p.Y, offset);
                canvas.SetTextAlign(place.Align);
                canvas.TextOut(place.X, place.Y, object.Title);
            }
        }
    }

    // Airways are drawn up to 400,000 metres per inch, further out than the symbols. They are
    // drawn even when the waypoint itself was hidden or did not project.
    if (!(ShowJetRoutes || ShowVictorAirways) || mpi >= 400'000)
        return;
    const long double lat = static_cast<long double>(object.GetPoint(0).Latitude) / GlobeUnitsPerDegree;
    const long double lon = static_cast<long double>(object.GetPoint(0).Longitude) / GlobeUnitsPerDegree;
    const auto deg = [](int32_t units) { return static_cast<long double>(units) / GlobeUnitsPerDegree; };
    const std::span<const _tag_rte_rec_v4> segments = gps->Segments();
    std::vector<TGpsObject::TLabelPlace>& places = gps->LabelPlaces();
    // The label places stay in step with the segments. Any change in their count resets every
    // place to unknown.
    if (places.size() != segments.size())
        places.assign(segments.size(), {});
    const TGeoPoint own = object.GetPoint(0);
    for (size_t k = 0; k < segments.size(); ++k) {
        const _tag_rte_rec_v4& s = segments[k];
        const bool jet = s.Kind == kcJetRoute && ShowJetRoutes;
        const bool victor = s.Kind == kcVictorAirway && ShowVictorAirways;
        // A segment is drawn only when its kind is switched on and it names a next waypoint.
        if (!(jet || victor) || s.NextIdent == 0)
            continue;
        const long double nextLat = deg(s.NextLat), nextLon = deg(s.NextLon);
        // Longer legs are links the scenery got wrong, not airways.
        if (!LegShortEnough(lat, lon, nextLat, nextLon))
            continue;
        canvas.SelectPen({GlobeColorForDrawing(jet ? JetRouteColor : VictorAirwayColor), psSolid, 1});
        // The arc runs from the next waypoint back to this one, in the pen just selected.
        DrawGreatCircle(map, nextLat, nextLon, lat, lon);
        if (!ShowTitles)
            continue;
        // The label sits between the neighbours; without a previous one,
        // between this waypoint and the next. Worked out once per segment
        // (and again should the waypoint move).
        TGpsObject::TLabelPlace& place = places[k];
        // A place is recomputed when it is unknown, or, without a previous waypoint, when this
        // waypoint has moved since. A midpoint of the previous and next waypoints does not depend
        // on this position.
        if (!place.Known || (s.PrevIdent == 0 && (place.From.Longitude != own.Longitude ||
                                                  place.From.Latitude != own.Latitude))) {
            long double midLat = 0, midLon = 0;
            if (s.PrevIdent != 0)
                GreatCircleMidpoint(midLat, midLon, deg(s.PrevLat), deg(s.PrevLon), nextLat, nextLon);
            else
                GreatCircleMidpoint(midLat, midLon, lat, lon, nextLat, nextLon);
            // The place records that it is known, the position it was worked out from, and the
            // midpoint in globe units.
            place = {true, own, GeoPointOfDegrees(midLat, midLon)};
        }
        TPrjModel* model = map.GetProjectionModel();
        if (!model || !model->GeoToPixel(place.At, 0))
            continue;
        const TScreenPoint m = PointBuffer().At(0);
        TitleFont().Select(false);
        canvas.SetTextColor(GlobeColorForDrawing(jet ? JetRouteLabelColor : VictorAirwayLabelColor));
        canvas.SetBkTransparent(true);
        canvas.SetTextAlign(TA_CENTER | TA_BASELINE);
        // Segment names are fixed-width Windows-1252 fields, converted to UTF-8 for the canvas.
        canvas.TextOut(m.X, m.Y, Cp1252ToUtf8(FixedString(s.Name)));
    }
}

// A waypoint triangle is a few pixels drawn thousands of times a frame, and
// the painter's set-up for a polygon costs many times its pixels. Aliased
// drawing at whole-pixel corners comes out the same wherever it is moved by
// whole pixels, so the triangle is drawn once into a small image and copied:
// its pixels are those the pen and brush cover (found as the pixels that come
// out the same over a black and a white ground), fully opaque, the rest
// fully transparent, so that a copy leaves exactly the canvas's pixels of a
// drawn triangle.
struct TGpsPresenter::TTriangleImage {
    TPenHandle Pen;
    TBrushHandle Brush;
    int Half = 0;
    int Margin = 0;  // pixels around the corners' box
    int PixelsPerInch = 0;
    QImage Pixels;   // premultiplied ARGB, each pixel opaque or transparent
};

// Returns false, drawing nothing, for a device-backed canvas, a pen or brush that is not solid, a
// half outside 0..32, a pen wider than 8, or an image that would not lie wholly on the canvas. The
// caller then draws the polygon.
bool TGpsPresenter::DrawKeptTriangle(TGlobeCanvas& Canvas, const TScreenPoint& Point, int Half)
{
    const TPenHandle& pen = Canvas.Pen();
    const TBrushHandle& brush = Canvas.Brush();
    if (Canvas.Device() || pen.Style != psSolid || brush.Style != bsSolid || Half < 0 || Half > 32 ||
        pen.Width > 8)
        return false;
    // The margin leaves room for the pen outside the corners. For example, half 10 with a 1-pixel
    // pen gives margin 3 and a 27-pixel square image.
    const int margin = std::max(pen.Width, 1) + 2;
    const int size = 2 * (Half + margin) + 1;
    const int64_t left = int64_t{Point.X} - Half - margin, top = int64_t{Point.Y} - Half - margin;
    // For example, a point at x = 5 with half 10 and margin 3 gives left = -8, so the call is
    // declined.
    if (left < 0 || top < 0 || left + size > Canvas.Width() || top + size > Canvas.Height())
        return false;
    // The kept image is rebuilt whenever the pen, brush, half-size or the canvas's pixels per inch
    // change. The margin follows from the pen and so needs no check of its own.
    if (!triangle_ || !(triangle_->Pen == pen) || !(triangle_->Brush == brush) || triangle_->Half != Half ||
        triangle_->PixelsPerInch != Canvas.PixelsPerInch()) {
        auto made = std::make_shared<TTriangleImage>();
        made->Pen = pen;
        made->Brush = brush;
        made->Half = Half;
        made->Margin = margin;
        made->PixelsPerInch = Canvas.PixelsPerInch();
        const int c = Half + margin;
        const TScreenPoint pts[3] = {{c + Half, c + Half}, {c, c - Half}, {c - Half, c + Half}};
        // Each ground gets a fresh off-screen canvas of the image's size and pixels per inch. Its
        // bitmap is copied out before that canvas goes.
        const auto drawOn = [&](TColor ground) {
            auto canvas = std::make_unique<TGlobeCanvas>(nullptr);
            canvas->Resize(size, size, Canvas.PixelsPerInch());
            canvas->Clear(ground);
            canvas->SelectPen(pen);
            canvas->SelectBrush(brush);
            canvas->Polygon(pts, 3);
            return canvas->Bitmap().copy();
        };
        const QImage black = drawOn(MakeGlobeColor(0, 0, 0));
        const QImage white = drawOn(MakeGlobeColor(255, 255, 255));
        // The comparison reads pixels as 32-bit QRgb, so any other format makes the call decline.
        if (black.format() != QImage::Format_RGB32 || white.format() != QImage::Format_RGB32)
            return false;
        made->Pixels = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size; ++y) {
            const auto* b = reinterpret_cast<const QRgb*>(black.constScanLine(y));
            const auto* w = reinterpret_cast<const QRgb*>(white.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(made->Pixels.scanLine(y));
            for (int x = 0; x < size; ++x)
                out[x] = b[x] == w[x] ? (b[x] | 0xFF000000u) : 0u;
        }
        // Replacing the shared pointer releases the previous image.
        triangle_ = std::move(made);
    }
    // The image's top-left is the point minus half and margin, so the image's centre pixel lands
    // on the point.
    Canvas.Draw(static_cast<int>(left), static_cast<int>(top), triangle_->Pixels);
    return true;
}

// ---------------------------------------------------------------------------
// User waypoints, markers, airports

void TFixPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    TLayeredGlobe& map = *Map();
    TScreenPoint p;
    // A fix needs a scale above 1.8e-5. It is drawn as a 500 m triangle in the layer's pen and
    // brush.
    if (!(map.GetScaleFactor() > 1.8e-5L) || !ProjectFirstPoint(map, object, p))
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    PointPen().Select(object.Selected());
    PointBrush().Select(object.Selected());
    const int c = map.UnitsToPixels(500, TGlobeUnits::Meter);
    const TScreenPoint pts[3] = {{p.X + c, p.Y + c}, {p.X, p.Y - c}, {p.X - c, p.Y + c}};
    canvas.Polygon(pts, 3);
}

void TMarkerPresenter::Render(TGlobeObject& object)
{
    if (!ShouldDraw())
        return;
    // The guard brackets the base point drawing, so the base drawing also hands back the canvas's
    // pen and brush.
    TCanvasStateGuard state(Map()->GetCanvas());
    TPointPresenter::Render(object);
}

void TAirportPresenter::Render(TGlobeObject& object)
{
    // The main window never hides airports with the flight-plan-only mode.
    TLayeredGlobe* mapPtr = Map();
    // Only a map and a shown layer are required. FlightPlanOnly is not checked here.
    if (!mapPtr || !OwnerLayer() || !OwnerLayer()->Visible())
        return;
    TLayeredGlobe& map = *mapPtr;
    const long double npi = NauticalMilesPerInch();
    TScreenPoint p;
    // The circle is drawn under 46 nautical miles per inch, and the runways only at 29 or less.
    if (npi <= 0 || npi >= 46 || !ProjectFirstPoint(map, object, p))
        return;
    TGlobeCanvas& canvas = map.GetCanvas();
    TCanvasStateGuard state(canvas);
    PointPen().Select(object.Selected());
    canvas.SelectBrush({0, bsClear});
    Circle(canvas, p.X, p.Y, map.UnitsToPixels(500, TGlobeUnits::Meter));

    const auto* airport = dynamic_cast<const TAirportObject*>(&object);
    TPrjModel* model = map.GetProjectionModel();
    if (!airport || npi > 29 || !model)
        return;
    for (const _tag_rwy_rec& r : airport->Runways()) {
        // A runway is skipped when its surface code is outside the known range or its position
        // does not project. That position is used as the runway's centre.
        if (r.Surface >= RunwaySurfaceCount || !model->GeoToPixel(MakeGeoPoint(r.Lon, r.Lat), 0))
            continue;
        const TScreenPoint c = PointBuffer().At(0);
        const long double half = map.UnitsToPixels(r.Length, TGlobeUnits::Foot) / 2.0L;
        const long double h = TurnFraction16ToDegrees(r.Heading) * DegToRad;
        // dx and dy run from the centre to one end along the heading, with y negated for the
        // downward screen axis. For example, a 6,000 ft runway at 10 pixels per 1,000 ft has a
        // half of 30 pixels.
        const long double dx = half * std::sin(h), dy = half * std::cos(h);
        const auto band = [&](TColor color, TPenStyle style, int width) {
            canvas.SelectPen({color, style, std::max(width, 1)});
            Line(canvas, c.X + dx, c.Y - dy, c.X - dx, c.Y + dy);
        };
        // The bands are drawn widest first: white 8 feet wider than the runway, then the surface
        // colour at the runway width, then a dashed centre line. Each is at least one pixel wide.
        band(White, psSolid, map.UnitsToPixels(r.Width + 8, TGlobeUnits::Foot));
        band(GlobeColorForDrawing(RunwaySurfaceColor(r.Surface)), psSolid, map.UnitsToPixels(r.Width, TGlobeUnits::Foot));
        band(CentreLineColor, psDash, map.UnitsToPixels(8, TGlobeUnits::Foot));
    }
}

// ---------------------------------------------------------------------------
// Control centres and aprons

void TCenterPresenter::SetShowTitles(bool Value)
{
    // Control centre titles sit in the middle of the shape rather than above it.
    ShowTitles = Value;
    SetTitleAlignment(Value ? taCenter : taNone);
}

void TApronPresenter::Render(TGlobeObject& object)
{
    TLayeredGlobe* map = Map();
    if (!map || !OwnerLayer() || !OwnerLayer()->Visible() || FlightPlanOnly)
        return;
    const long double scale = map->GetScaleFactor();
    if (!(scale > 0))
        return;
    // Here the scale becomes a count per inch through globe units per arc minute, and aprons show
    // only below 5.
    const long double npi = map->GetCanvas().PixelsPerInch() / scale / GlobeUnitsPerMinute;
    if (npi >= 5)
        return;
    TCanvasStateGuard state(map->GetCanvas());
    TPolygonPresenter::Render(object);
}

// ---------------------------------------------------------------------------
// The own aircraft

void TAircraftPresenter::Render(TGlobeObject& object)
{
    // The wind arrow stays at a fixed spot near the canvas's top-left, about (35, 30). The
    // aircraft symbol follows the projected position.
    TLayeredGlobe* map = Map();
    if (!map || !OwnerLayer() || !OwnerLayer()->Visible())
        return;
    TGlobeCanvas& canvas = map->GetCanvas();
    {
        TCanvasStateGuard state(canvas);

        // The wind arrow points where the wind blows to.
        static constexpr TScreenPoint Arrow[9] = {{0, -17}, {-5, -10}, {-2, -10}, {-2, 11}, {5, 13},
                                                  {5, 8},   {2, 7},    {2, -10},  {5, -10}};
        // The outline points up, so turning it by the wind angle minus 180 shows where the wind
        // goes. For example, a wind angle of 270 turns it 90 degrees to point right. With no wind,
        // it points up.
        const long double windTurn = WindSpeed == 0 ? 0 : NormalizeAngle(WindAngle - 180);
        TScreenPoint arrow[9];
        int lowest = std::numeric_limits<int>::min();
        for (int i = 0; i < 9; ++i) {
            const TScreenPoint r = RotateOutlinePoint(Arrow[i].X, Arrow[i].Y, windTurn, 2);
            // The outline is doubled in size, then its origin is moved to (35, 30).
            arrow[i] = {r.X + 35, r.Y + 30};
            // lowest tracks the arrow's bottom on screen, so the speed text sits 5 pixels below it
            // at any rotation.
            lowest = std::max(lowest, arrow[i].Y);
        }
        canvas.SelectPen({Cyan, psSolid, 1});
        canvas.SelectBrush({Cyan, bsSolid});
        canvas.Polygon(arrow, 8);
        const int ppi = canvas.PixelsPerInch();
        if (WindSpeed > 0) {
            // Font sizes are points scaled to the canvas's pixels per inch. For example, 10 points
            // at 96 ppi is 13 pixels with integer division.
            canvas.SelectFont({"Arial", 10 * ppi / 72, 0, true});
            canvas.SetTextColor(Yellow);
            canvas.SetBkTransparent(true);
            canvas.SetTextAlign(TA_CENTER | TA_TOP);
            canvas.TextOut(35, lowest + 5, std::to_string(WindSpeed) + "kt");
        }

        TScreenPoint p;
        if (ProjectFirstPoint(*map, object, p)) {
            canvas.SelectFont({"Arial", 16 * ppi / 72, 0, true});
            canvas.SetTextColor(Yellow);
            canvas.SetBkTransparent(true);
            canvas.SetTextAlign(TA_LEFT | TA_BASELINE);
            // The title is left-aligned on its baseline, 16 pixels to the right of the position.
            canvas.TextOut(p.X + 16, p.Y, object.Title);

            // Nose towards +y: the symbol angle is the heading plus 180.
            static constexpr TScreenPoint Outline[25] = {
                {-1, -15}, {-2, -14}, {-2, -13}, {-6, -14}, {-6, -12}, {-2, -10}, {-2, -4}, {-13, -5}, {-13, -3},
                {-2, 2},   {-2, 12},  {-1, 15},  {0, 16},   {1, 15},   {2, 12},   {2, 2},   {13, -3},  {13, -5},
                {2, -4},   {2, -10},  {6, -12},  {6, -14},  {2, -13},  {2, -14},  {1, -15}};
            TScreenPoint outline[25];
            for (int i = 0; i < 25; ++i) {
                // SymbolAngle turns the outline and 1.2 enlarges it. At SymbolAngle 180, the nose
                // at (0, 16) ends up pointing straight up.
                const TScreenPoint r = RotateOutlinePoint(Outline[i].X, Outline[i].Y, SymbolAngle, 1.2L);
                outline[i] = {p.X + r.X, p.Y + r.Y};
            }
            canvas.SelectPen({Red, psSolid, 1});
            canvas.SelectBrush({Red, bsSolid});
            canvas.Polygon(outline, 24);

            canvas.SelectPen({Yellow, psDot, 1});
            canvas.SelectBrush({0, bsClear});
            // These are dotted range rings at 240, 160, 80, 40 and 20 nautical miles, converted at
            // the map scale.
            for (const int nm : {240, 160, 80, 40, 20})
                Circle(canvas, p.X, p.Y, map->UnitsToPixels(nm, TGlobeUnits::NauticalMile));
        }
    }
    // The base point drawing runs after the guard's scope has closed.
    TPointPresenter::Render(object);
}
