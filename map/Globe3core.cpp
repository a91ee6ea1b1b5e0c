// The map control's view, selection, redraw flag and drawing primitives,
// without a window.
#include "map/Globe3core.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "map/globeexception.h"
#include "map/globeturns.h"
#include "platform/numbers.h"

namespace {

constexpr long double MaxSpan = 2'147'483'647.0L;
// Runs of the per-point path are drawn in pieces of at most this many
// points: clipping a polyline at most doubles it at each of the four canvas
// edges, so a piece always fits the shared buffers.
constexpr int MaxRun = PointBufferCapacity / 16;

// A pixel coordinate held where the projections hold theirs.
int32_t ClampPixel(long double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        Round(std::clamp<long double>(value, -TPrjModel::PixelLimit, TPrjModel::PixelLimit)));
}

// a x b / c rounded half away from zero, in 64 bits (b <= c in every use).
int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    const int64_t product = a * b;
    const int64_t q = product / c, r = product % c;
    if (2 * std::llabs(r) >= std::llabs(c))
        return q + ((product < 0) != (c < 0) ? -1 : 1);
    return q;
}

// The longitude distance the short way round; 0 counts as 1, so that it can divide.
int64_t LongitudeSpan(int64_t a, int64_t b)
{
    int64_t span = std::llabs(a - b);
    if (span >= HalfTurn)
        span = FullTurn - span;
    return span == 0 ? 1 : span;
}

TPenHandle HandleOf(const TGlobePen& pen)
{
    return {GlobeColorForDrawing(pen.PenColor()), pen.PenStyle(), pen.PenWidth()};
}

} // namespace

// ---------------------------------------------------------------------------
// TGlobeViewState

static_assert(std::numeric_limits<long double>::digits == 64 && LDBL_MAX_EXP == 16384,
              "the view record needs the x87 80-bit extended format");

long double ExtendedFromBytes(const uint8_t (&bytes)[10])
{
    long double value = 0;
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
}

void ExtendedToBytes(long double value, uint8_t (&bytes)[10])
{
    std::memcpy(bytes, &value, sizeof bytes);
}

// ---------------------------------------------------------------------------
// Construction

TCustomGlobe3::TCustomGlobe3() : canvas_(this), model_(std::make_unique<TSphericalPrj>(*this))
{
    RegisterEngineClasses(classes_);
    // The model starts at scale 1: the view's derived values follow it.
    const long double scale = model_->ScaleFactor();
    UpdateAltitude();
    viewExtent_ = {0, 0, RoundToInt32(CanvasWidth() / scale), RoundToInt32(CanvasHeight() / scale)};
}

TCustomGlobe3::~TCustomGlobe3()
{
    destroying_ = true;
}

void TCustomGlobe3::RegisterGlobeClass(const std::string& className, TGlobeClassFactory factory)
{
    classes_.Register(className, std::move(factory));
}

// ---------------------------------------------------------------------------
// Redraw

void TCustomGlobe3::Redraw()
{
    if (updateLock_ > 0)
        return;
    dirty_ = true;
    InvalidateWindow();
}

void TCustomGlobe3::EndUpdate()
{
    if (updateLock_ > 0)
        --updateLock_;
    if (updateLock_ == 0)
        Redraw();
}

// ---------------------------------------------------------------------------
// Selection

void TCustomGlobe3::AddToSelection(TGlobeObject* object)
{
    if (std::find(selection_.begin(), selection_.end(), object) == selection_.end())
        selection_.push_back(object);
}

void TCustomGlobe3::RemoveFromSelection(TGlobeObject* object)
{
    selection_.erase(std::remove(selection_.begin(), selection_.end(), object), selection_.end());
}

void TCustomGlobe3::SetSelectedObject(TGlobeObject* object)
{
    TGlobeObject* current = GetSelectedObject();
    if (object == current)
        return;
    if (current && !destroying_ && OnDeSelected)
        OnDeSelected(this, current);
    // Each object leaves the list as it is deselected: walk a copy.
    const std::vector<TGlobeObject*> selected = selection_;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        (*it)->SetSelected(false);
    selection_.clear();
    if (object)
        object->SetSelected(true);
    if (!destroying_ && OnSelected)
        OnSelected(this, object);
}

// ---------------------------------------------------------------------------
// View

void TCustomGlobe3::UpdateAltitude()
{
    const long double scale = model_->ScaleFactor();
    if (scale > 0 && std::isfinite(scale))
        altitude_ = RoundToInt32(CanvasWidth() / scale / Tan50);
}

void TCustomGlobe3::ApplyScale(long double scale)
{
    const int width = CanvasWidth(), height = CanvasHeight();
    altitude_ = RoundToInt32(width / scale / Tan50);
    viewExtent_ = {0, 0, RoundToInt32(width / scale), RoundToInt32(height / scale)};
    model_->SetScaleFactor(scale);
    zoomChanged_ = true;
    Redraw();
    if (OnZoomed)
        OnZoomed(this);
}

void TCustomGlobe3::SetZoom(long double scale)
{
    if (!std::isfinite(scale) || scale < 0)
        return;
    const int width = CanvasWidth(), height = CanvasHeight();
    try {
        if (scale == 0) {
            model_->XOrigin = width / 2;
            model_->YOrigin = height / 2;
            const TWorldExtent world = model_->WorldExtent();
            // An extent of 0 divides to infinity, which the cap below takes.
            scale = std::min(height / std::fabs(world.MaxY - world.MinY), width / std::fabs(world.MaxX - world.MinX));
        }
        scale = std::min(scale, MaxScaleFactor);
        const long double span = std::max(width, height);
        if (span / scale > MaxSpan)
            scale = span / MaxSpan;
        const long double old = model_->ScaleFactor();
        if (scale != old) {
            // The canvas centre stays where it is.
            const int32_t cx = width / 2, cy = height / 2;
            const int32_t x = ClampPixel(cx + Round(scale * (model_->XOrigin - cx) / old));
            const int32_t y = ClampPixel(cy + Round(scale * (model_->YOrigin - cy) / old));
            model_->XOrigin = x;
            model_->YOrigin = y;
            ApplyScale(scale);
        }
    } catch (const std::exception&) {
        // A step that fails leaves the rest undone; the scroll bars follow whatever was done.
    }
    UpdateScrollBars();
}

void TCustomGlobe3::ZoomToRect(const TViewRect& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0) {
        SetZoom(0);
        return;
    }
    const int width = CanvasWidth(), height = CanvasHeight();
    try {
        const long double old = model_->ScaleFactor();
        long double scale = std::min(static_cast<long double>(height) / rect.Height,
                                     static_cast<long double>(width) / rect.Width);
        scale = std::min(scale, MaxScaleFactor);
        const int64_t centreX = int64_t{rect.Left} + rect.Width / 2;
        const int64_t centreY = int64_t{rect.Top} + rect.Height / 2;
        const int32_t x = ClampPixel(Round(scale * (model_->XOrigin / old - centreX)) + width / 2);
        const int32_t y = ClampPixel(Round(scale * (model_->YOrigin / old - centreY)) + height / 2);
        const long double span = std::max(width, height);
        if (span / scale > MaxSpan)
            scale = span / MaxSpan;
        model_->XOrigin = x;
        model_->YOrigin = y;
        if (scale != old)
            ApplyScale(scale);
    } catch (const std::exception&) {
    }
    UpdateScrollBars();
    Redraw();
}

void TCustomGlobe3::SetAltitude(int32_t value)
{
    if (value == 0)
        SetZoom(0);
    else
        SetZoom(CanvasWidth() / (Tan50 * value));
}

void TCustomGlobe3::SetOrigin(int32_t x, int32_t y)
{
    if (x != model_->XOrigin || y != model_->YOrigin) {
        model_->XOrigin = x;
        model_->YOrigin = y;
        if (OnPanned)
            OnPanned(this);
    }
    UpdateScrollBars();
    Redraw();
}

void TCustomGlobe3::ScrollBy(int32_t dx, int32_t dy)
{
    if (dx != 0 || dy != 0) {
        const long double scale = model_->ScaleFactor();
        model_->XOrigin = ClampPixel(model_->XOrigin - Round(dx * scale));
        model_->YOrigin = ClampPixel(model_->YOrigin - Round(dy * scale));
        if (OnPanned)
            OnPanned(this);
    }
    UpdateScrollBars();
    Redraw();
}

void TCustomGlobe3::SetAxisRotation(int axis, int64_t value)
{
    // Axis 0 is Z (model parameter 2), 1 Y (1), 2 X (0).
    if (axis >= 0 && axis <= 2) {
        const int parameter = 2 - axis;
        // The X rotation is held within +-90 degrees by the model; the
        // others are angles round the globe and wrap.
        const int32_t v = axis == 2 ? ClampToInt32(value) : WrapFully(value);
        if (v != model_->Parameter(parameter))
            model_->SetParameter(parameter, v);
    }
    Redraw();
}

void TCustomGlobe3::SetRotation(int index, int32_t value)
{
    int64_t v = value;
    if (index & 4)
        v *= GlobeUnitsPerDegree;
    else if (index & 8)
        v *= GlobeUnitsPerMinute;
    else if (index & 16)
        v *= GlobeUnitsPerSecond;
    SetAxisRotation(index & 3, v);
}

int32_t TCustomGlobe3::GetRotation(int index) const
{
    const auto raw = [this](int axis) { return model_->Parameter(2 - axis); };
    if (index >= 0 && index <= 2)
        return raw(index);
    if (index >= 4 && index <= 6)
        return raw(index & 3) / GlobeUnitsPerDegree;
    if (index >= 8 && index <= 10)
        return raw(index & 3) / GlobeUnitsPerMinute;
    if (index >= 16 && index <= 18)
        return raw(index & 3) / GlobeUnitsPerSecond;
    return 0;
}

void TCustomGlobe3::CenterOn(int32_t longitude, int32_t latitude)
{
    const int32_t cx = CanvasWidth() / 2, cy = CanvasHeight() / 2;
    SetOrigin(cx, cy);
    TGeoPoint centre;
    PixelToGeo(cx, cy, centre);
    SetAxisRotation(2, int64_t{model_->XRotation()} + latitude - centre.Latitude);
    SetAxisRotation(1, int64_t{model_->YRotation()} + longitude - centre.Longitude);
}

void TCustomGlobe3::SetProjection(TGlobeProjection kind)
{
    SetProjectionModel(CreateProjectionModel(kind, *this));
}

void TCustomGlobe3::SetProjectionModel(std::unique_ptr<TPrjModel> model)
{
    if (!model)
        model = std::make_unique<TSphericalPrj>(*this);
    if (&model->Map() != static_cast<TProjectionView*>(this))
        throw EGlobeException("TGlobe3.SetProjectionModel: The model belongs to another map");
    const TPrjModel& incoming = *model;
    const TPrjModel& current = *model_;
    const bool sameClass = typeid(incoming) == typeid(current);
    TGeoPoint centre;
    const bool onMap = !sameClass && PixelToGeo(CanvasWidth() / 2, CanvasHeight() / 2, centre);
    model_ = std::move(model);
    projection_ = ProjectionOf(model_.get());
    if (sameClass || !onMap) {
        SetZoom(0);
    } else {
        ZoomToRect(viewExtent_);
        CenterOn(centre.Longitude, centre.Latitude);
    }
}

bool TCustomGlobe3::PixelToGeo(int32_t x, int32_t y, TGeoPoint& point)
{
    if (model_->PixelToGeo(x, y, 0)) {
        const TScreenPoint p = PointBuffer().At(0);
        point = {WrapFully(p.X), p.Y, 0};
        return true;
    }
    point = {GlobeUnitsHalfTurn, GlobeUnitsHalfTurn, 0};
    return false;
}

void TCustomGlobe3::SaveViewState(TGlobeViewState& state) const
{
    state = {};
    ExtendedToBytes(model_->ScaleFactor(), state.ScaleFactor);
    state.XOrigin = model_->XOrigin;
    state.YOrigin = model_->YOrigin;
    state.XRotation = model_->XRotation();
    state.YRotation = model_->YRotation();
    state.ZRotation = model_->ZRotation();
}

void TCustomGlobe3::RestoreViewState(const TGlobeViewState& state)
{
    // A stored scale that is not a finite positive number is ignored by SetZoom.
    SetZoom(ExtendedFromBytes(state.ScaleFactor));
    SetRotation(2, state.XRotation);
    SetRotation(1, state.YRotation);
    SetRotation(0, state.ZRotation);
    SetOrigin(state.XOrigin, state.YOrigin);
}

// ---------------------------------------------------------------------------
// Units

int32_t TCustomGlobe3::GlobeUnitsOf(TGlobeUnits unit, long double value) const
{
    if (unit == TGlobeUnits::Pixel)
        return RoundToInt32(value / model_->ScaleFactor());
    return UnitsToGlobeUnits(unit, value);
}

int32_t TCustomGlobe3::UnitsToPixels(int32_t value, TGlobeUnits unit) const
{
    if (unit == TGlobeUnits::Pixel)
        return value;
    return RoundToInt32(GlobeUnitsOf(unit, value) * model_->ScaleFactor());
}

// ---------------------------------------------------------------------------
// Drawing settings

void TCustomGlobe3::SetMinTextHeight(int value)
{
    if (value == minTextHeight_)
        return;
    minTextHeight_ = value;
    Redraw();
}

void TCustomGlobe3::SetLongitudeStep(int value)
{
    if (value < 0 || value > 179)
        return;
    longitudeStep_ = value;
    Redraw();
}

void TCustomGlobe3::SetLatitudeStep(int value)
{
    if (value < 0 || value > 89)
        return;
    latitudeStep_ = value;
    Redraw();
}

void TCustomGlobe3::SetTextureFilename(const std::string& fileName)
{
    textureFilename_ = fileName;
    bool loaded = false;
    try {
        loaded = texture_.LoadFromFile(fileName);
    } catch (const EGlobeException&) {
        loaded = false;
    }
    if (!loaded) {
        textureFilename_.clear();
        textureBackground_ = false;
    }
    Redraw();
}

void TCustomGlobe3::SetTextureBackground(bool value)
{
    textureBackground_ = value && texture_.HasData();
    Redraw();
}

// ---------------------------------------------------------------------------
// TGlobeCanvasHost

TPenHandle TCustomGlobe3::GetSelectedPenHandle()
{
    return HandleOf(SelectedPen);
}

TBrushHandle TCustomGlobe3::GetSelectedBrushHandle()
{
    return {GlobeColorForDrawing(SelectedBrush.BrushColor()), SelectedBrush.BrushStyle()};
}

int TCustomGlobe3::GetMinTextHeight()
{
    return MulDiv(minTextHeight_, canvas_.PixelsPerInch(), ScreenPixelsPerInch());
}

void TCustomGlobe3::SetScaleChanged()
{
    zoomChanged_ = true;
    try {
        UpdateAltitude();
    } catch (const EGlobeException&) {
    }
}

void TCustomGlobe3::SetViewExtentSize(int32_t width, int32_t height)
{
    viewExtent_ = {0, 0, width, height};
}

// ---------------------------------------------------------------------------
// TProjectionView

void TCustomGlobe3::ViewChanged()
{
    UpdateScrollBars();
    Redraw();
}

void TCustomGlobe3::SetPenDotted(bool dotted)
{
    TPenHandle pen = canvas_.Pen();
    pen.Style = dotted ? psDot : psSolid;
    canvas_.SelectPen(pen);
}

void TCustomGlobe3::DrawPolygon(int count, uint8_t clipCode)
{
    canvas_.DrawPolygon(count, clipCode);
}

void TCustomGlobe3::DrawTextureTriangle(const TGeoPoint (&corners)[3])
{
    canvas_.DrawTextureTriangle(corners, texture_);
}

void TCustomGlobe3::DrawTextureRect(const TGeoRect& rect)
{
    canvas_.DrawTextureRect(rect, texture_);
}

void TCustomGlobe3::DrawGeoLine(const TGeoPoint& from, const TGeoPoint& to, int segments)
{
    segments = std::clamp(segments, 1, TGeoDataObject::MaxPointCount - 1);
    int64_t dLon = int64_t{to.Longitude} - from.Longitude;
    const int32_t qFrom = from.Longitude / GlobeUnitsQuarterTurn, qTo = to.Longitude / GlobeUnitsQuarterTurn;
    // From one side of the 180-degree meridian to the other: the short way across it.
    if (qFrom != 0 && qTo == -qFrom)
        dLon = (FullTurn - std::llabs(dLon)) * qFrom;
    const int64_t dLat = int64_t{to.Latitude} - from.Latitude;

    TGeoDataObject line(nullptr);
    line.SetPointCount(segments + 1);
    for (int k = 0; k <= segments; ++k) {
        line.SetPoint(k, {WrapFully(from.Longitude + MulDiv64(dLon, k, segments)),
                          ClampToInt32(from.Latitude + MulDiv64(dLat, k, segments)), from.Height});
    }
    // Flagged as partly shown and partly hidden, the line takes the
    // per-point path, where points that do not project break it.
    line.State = osBoundsValid | osPartHidden | osPartShown;
    DrawGeoDataObject(line);
}

// ---------------------------------------------------------------------------
// DrawGeoDataObject

void TCustomGlobe3::DrawGeoDataObject(TGeoDataObject& object)
{
    if (!(object.State & osBoundsValid))
        object.UpdateBounds();
    if (!(object.State & osDrawn))
        object.IsVisible(*this);
    if (transparentPass_)
        canvas_.SelectPen(HandleOf(TransparentPen));

    const int count = object.GetPointCount();
    const bool straddling = (object.State & (osAcrossMeridian | osCrossesDateLine | osEnclosesPole)) != 0;
    const bool partly = (object.State & osPartHidden) && (object.State & osPartShown);
    if (!partly && ((model_->Capabilities() & prjWholeSphere) || !straddling) && count <= PointBufferCapacity) {
        const int kept = model_->ProjectObject(object);
        if (kept > 1)
            canvas_.DrawPolyline(kept, object.ClipCode);
        return;
    }
    if (count < 2)
        return;

    // Point by point: a run of projected points is drawn whenever a point
    // does not project or the line crosses the meridian opposite the central
    // one, where it is cut at the interpolated latitude.
    const int32_t central = model_->CentralMeridian();
    const int64_t antimeridian = WrapFully(int64_t{central} + HalfTurn);
    const auto quadrant = [central](int32_t longitude) {
        return static_cast<int>(WrapFully(int64_t{longitude} - central) / QuarterTurn);
    };
    int run = 0;
    const auto flush = [this, &run] {
        if (run >= 2)
            canvas_.DrawPolyline(run, 255);
        run = 0;
    };
    TGeoPoint previous;
    bool havePrevious = false;
    for (int i = 0; i < count; ++i) {
        const TGeoPoint point = object.GetPoint(i);
        if (run >= MaxRun) {
            // A full piece: draw it and go on from its last point.
            flush();
            if (model_->GeoToPixel(previous, 0))
                run = 1;
        }
        if (havePrevious) {
            const int qPrevious = quadrant(previous.Longitude), q = quadrant(point.Longitude);
            if ((qPrevious < 0 && q > 0) || (qPrevious > 0 && q < 0)) {
                try {
                    const long double share =
                        static_cast<long double>(LongitudeSpan(antimeridian, previous.Longitude)) /
                        LongitudeSpan(point.Longitude, previous.Longitude);
                    const int32_t latitude = ClampToInt32(
                        previous.Latitude + Round(share * (int64_t{point.Latitude} - previous.Latitude)));
                    if (model_->GeoToPixel({WrapFully(antimeridian - qPrevious), latitude, previous.Height}, run))
                        ++run;
                    flush();
                    if (model_->GeoToPixel({WrapFully(antimeridian + qPrevious), latitude, 0}, 0))
                        run = 1;
                } catch (const std::exception&) {
                    // A crossing that cannot be worked out only loses its two end pieces.
                }
            }
        }
        if (model_->GeoToPixel(point, run)) {
            ++run;
            previous = point;
            havePrevious = true;
        } else {
            flush();
        }
    }
    flush();
}
