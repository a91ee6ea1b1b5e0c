// TLayeredGlobe: the map's layer list, the global layer and its fallback
// presenters, the searches over all layers, progress and error reports, and
// the filled-outline primitive that the polygon presenter draws through.
#include <algorithm>
#include <cmath>

#include "map/globecolor.h"
#include "map/globeexception.h"
#include "map/globeturns.h"
#include "map/maplayer.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

// One degree in globe units; the pole walk below steps in tens of it and the gap fill along the
// meridian steps in single degrees.
constexpr int32_t Degree = GlobeUnitsPerDegree;

// The longitude distance the short way round; 0 counts as 1, so that it can divide.
int64_t LongitudeSpan(int64_t a, int64_t b)
{
    // A difference of a half turn or more is measured the other way round: 170 degrees east and
    // 170 degrees west differ by 340 degrees, so the span is 20 degrees.
    int64_t span = std::llabs(a - b);
    if (span >= HalfTurn)
        span = FullTurn - span;
    // Returning 1 for equal longitudes keeps the crossing share in DrawGeoPolygon from dividing by
    // zero.
    return span == 0 ? 1 : span;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifetime

TLayeredGlobe::TLayeredGlobe()
{
    // The presenter classes are collected in a local registry first, then each is registered with
    // this globe under its own name.
    TGlobeClassRegistry presenters;
    RegisterPresenterClasses(presenters);
    for (const std::string& name : presenters.ClassNames())
        RegisterGlobeClass(name, *presenters.Find(name));

    // makingGlobalLayer_ is true only while the global layer itself is being constructed.
    makingGlobalLayer_ = true;
    globalLayer_ = new TGlobeLayer(this);
    makingGlobalLayer_ = false;
    globalLayer_->SetName("GlobalLayer");
    // Clear gives the new globe its global presenters; layersChanged_ is reset afterwards because
    // Clear marks the layers as changed and construction should not count as a change.
    Clear();
    layersChanged_ = false;
}

TLayeredGlobe::~TLayeredGlobe()
{
    // Objects freed from here on raise no selection or free events.
    SetDestroying();
    // The profile is released before any layer is deleted.
    profile_.reset();
    // A layer may take itself out of layers_ while it is deleted, so the back entry is popped only
    // if it still holds the deleted pointer; this keeps a layer from being deleted twice.
    while (!layers_.empty()) {
        TGlobeLayer* layer = layers_.back();
        delete layer;
        if (!layers_.empty() && layers_.back() == layer)
            layers_.pop_back();
    }
    // The global layer goes last, after every ordinary layer has been deleted.
    delete globalLayer_;
    globalLayer_ = nullptr;
}

// ---------------------------------------------------------------------------
// Layers

TGlobeLayer* TLayeredGlobe::GetLayer(int index) const
{
    if (index < 0 || index >= LayerCount())
        throw EGlobeException("TGlobe3.GetLayer: Bad layer index %d", {index});
    // The index has been checked against LayerCount just above.
    return layers_[static_cast<size_t>(index)];
}

int TLayeredGlobe::IndexOfLayer(const TGlobeLayer* layer) const
{
    const auto it = std::find(layers_.begin(), layers_.end(), layer);
    // Gives the position of the first match, or -1 when the layer is not in the list.
    return it == layers_.end() ? -1 : static_cast<int>(it - layers_.begin());
}

TGlobeLayer* TLayeredGlobe::AddLayer(const std::string& name)
{
    // layers_ is not changed here; the new layer only receives this globe through its constructor.
    auto* layer = new TGlobeLayer(this);
    layer->SetName(name);
    return layer;
}

void TLayeredGlobe::MakeGlobalPresenters()
{
    // The global layer's three fallback presenters are numbered -1, -2 and -3; Clear calls this
    // again each time it resets that layer.
    TGlobePresenter::CreateNamed<TPointPresenter>(globalLayer_, "GlobalPointPresenter", -1);
    TGlobePresenter::CreateNamed<TPolylinePresenter>(globalLayer_, "GlobalPolylinePresenter", -2);
    TGlobePresenter::CreateNamed<TPolygonPresenter>(globalLayer_, "GlobalPolygonPresenter", -3);
}

void TLayeredGlobe::Clear()
{
    // The selection is cleared and the profile closed before the layers that hold their objects
    // are deleted.
    SetSelectedObject(nullptr);
    CloseProfile();
    while (!layers_.empty()) {
        TGlobeLayer* layer = layers_.back();
        delete layer;
        if (!layers_.empty() && layers_.back() == layer)
            layers_.pop_back();
    }
    layersChanged_ = true;
    if (globalLayer_) {
        // The name is read before Reset and set again after it, so the global layer keeps its name
        // through a clear.
        const std::string name = globalLayer_->Name();
        globalLayer_->Reset();
        globalLayer_->SetName(name);
        MakeGlobalPresenters();
    }
    Redraw();
}

// ---------------------------------------------------------------------------
// Events

bool TLayeredGlobe::DoProgress(int msgType, const std::string& msgText)
{
    // The handler may set abort; a true result asks the caller to stop, and with no handler the
    // answer is false.
    bool abort = false;
    if (OnProgress)
        OnProgress(this, msgType, msgText, abort);
    return abort;
}

void TLayeredGlobe::ShowError(const std::string& text)
{
    // With no OnError handler the text is shown in a modal error box.
    if (OnError)
        OnError(this, text);
    else
        PlatformMessageBox(nullptr, text, "Error", MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------------
// Searches

TGlobeObject* TLayeredGlobe::FindObjectAtPoint(const TGeoPoint& point)
{
    // Layers are searched from the last to the first, so the object comes from the highest-indexed
    // layer that holds one; unlike the pixel search, disabled and hidden layers are included.
    for (size_t i = layers_.size(); i-- > 0;) {
        if (TGlobeObject* object = layers_[i]->FindObjectAtPoint(point.Longitude, point.Latitude))
            return object;
    }
    return nullptr;
}

TGlobeObject* TLayeredGlobe::FindObjectAtPixel(int x, int y)
{
    for (size_t i = layers_.size(); i-- > 0;) {
        TGlobeLayer* layer = layers_[i];
        if (!layer->Enabled() || !layer->Visible())
            continue;
        if (TGlobeObject* object = layer->FindObjectAtPixel(x, y))
            return object;
    }
    return nullptr;
}

namespace {

// The search starts in the layer of after and passes after only to that layer; later layers are
// searched from their start, and earlier layers are never revisited. If after's layer is not in
// the list, the search begins at the first layer as if after were null.
template <class Find>
TGlobeObject* FindFromLayerOf(const std::vector<TGlobeLayer*>& layers, const TGlobeObject* after, Find find)
{
    size_t start = 0;
    if (after) {
        const auto it = std::find(layers.begin(), layers.end(), after->Layer);
        if (it != layers.end())
            start = static_cast<size_t>(it - layers.begin());
        else
            after = nullptr;
    }
    for (size_t i = start; i < layers.size(); ++i) {
        if (TGlobeObject* object = find(*layers[i], i == start ? after : nullptr))
            return object;
    }
    return nullptr;
}

} // namespace

TGlobeObject* TLayeredGlobe::FindByTitle(const std::string& title, const TGlobeObject* after)
{
    return FindFromLayerOf(layers_, after,
                           [&title](TGlobeLayer& layer, const TGlobeObject* a) { return layer.FindByTitle(title, a); });
}

TGlobeObject* TLayeredGlobe::FindByID(int32_t id, const TGlobeObject* after)
{
    return FindFromLayerOf(layers_, after,
                           [id](TGlobeLayer& layer, const TGlobeObject* a) { return layer.FindByID(id, a); });
}

// ---------------------------------------------------------------------------
// DrawGeoPolygon

void TLayeredGlobe::DrawGeoPolygon(TGeoDataObject& object)
{
    if (!(object.State & osBoundsValid))
        object.UpdateBounds();
    // IsVisible is called for what it records in an object that has not been drawn yet; its result
    // is not used.
    if (!(object.State & osDrawn))
        object.IsVisible(*this);
    TGlobeCanvas& canvas = GetCanvas();
    // The transparent pen and brush are selected even when the outline turns out not to be drawn.
    if (TransparentPass()) {
        canvas.SelectPen({GlobeColorForDrawing(TransparentPen.PenColor()), TransparentPen.PenStyle(),
                          TransparentPen.PenWidth()});
        canvas.SelectBrush({GlobeColorForDrawing(TransparentBrush.BrushColor()), TransparentBrush.BrushStyle()});
    }
    TPrjModel* model = GetProjectionModel();
    const int count = object.GetPointCount();
    if (!model || count < 3)
        return;

    // An outline too large for the shared point buffers (more points than
    // they hold, or more than clipping can grow into them) is left undrawn
    // rather than failing the whole picture.
    try {
        const bool straddling = (object.State & (osAcrossMeridian | osCrossesDateLine | osEnclosesPole)) != 0;
        // The fast path draws the whole outline at once when the projection covers the whole
        // sphere or the outline crosses no meridian, date line or pole.
        if ((model->Capabilities() & prjWholeSphere) || !straddling) {
            if (count > PointBufferCapacity)
                return;
            const int kept = model->ProjectObject(object);
            if (kept > 2)
                canvas.DrawPolygon(kept, object.ClipCode);
            return;
        }

        // Split where the outline crosses the meridian opposite the central
        // one: the part just east of it and the part just west of it are
        // filled separately, each closed along that meridian.
        const int32_t central = model->CentralMeridian();
        // Example: with a central meridian of 0, the sum of 972,000,000 wraps to -972,000,000.
        const int64_t antimeridian = WrapFully(int64_t{central} + HalfTurn);
        // The offset from the central meridian is divided by a quarter turn, truncating toward
        // zero: -2 or -1 means more than 90 degrees west of centre, 1 means 90 degrees or more
        // east, and 0 covers everything in between.
        const auto quadrant = [central](int32_t longitude) {
            return static_cast<int>(WrapFully(int64_t{longitude} - central) / QuarterTurn);
        };
        const bool enclosesPole = (object.State & osEnclosesPole) != 0;
        // The pole the outline runs round: the bounds reach it.
        const int32_t poleLatitude =
            int64_t{object.Bounds.South} + object.Bounds.Height > QuarterTurn ? 89 * Degree : -89 * Degree;
        std::vector<TGeoPoint> east, west;
        const TGeoPoint last = object.GetPoint(count - 1);
        // The first edge runs from the closing point to point 0, so the walk starts on the closing
        // point's side; an outline around a pole is collected entirely into east.
        bool toEast = enclosesPole || quadrant(last.Longitude) > 0;
        TGeoPoint previous = last;
        for (int i = 0; i < count; ++i) {
            const TGeoPoint point = object.GetPoint(i);
            const int qPrevious = quadrant(previous.Longitude), q = quadrant(point.Longitude);
            if ((qPrevious < 0 && q > 0) || (qPrevious > 0 && q < 0)) {
                // Example with a central meridian of 0: from 170 E at latitude 10 to 170 W at
                // latitude 20, the spans are 10 and 20 degrees, the share is 0.5 and the crossing
                // lies at latitude 15.
                const long double share = static_cast<long double>(LongitudeSpan(antimeridian, previous.Longitude)) /
                                          LongitudeSpan(point.Longitude, previous.Longitude);
                const int32_t crossing = ClampToInt32(
                    previous.Latitude + static_cast<int64_t>(std::nearbyint(
                                            share * static_cast<long double>(int64_t{point.Latitude} - previous.Latitude))));
                if (enclosesPole) {
                    // Round the pole along its parallel, all the way round.
                    east.push_back({WrapFully(antimeridian - qPrevious), crossing, 0});
                    east.push_back({WrapFully(antimeridian - qPrevious), poleLatitude, 0});
                    // The sign of qPrevious sets the direction of the walk: for qPrevious 1 the
                    // step is +10 degrees and 35 points are added before a full turn is reached.
                    const int64_t step = int64_t{qPrevious} * 10 * Degree;
                    for (int64_t lon = antimeridian - qPrevious + step;
                         std::llabs(lon - (antimeridian - qPrevious)) < FullTurn; lon += step)
                        east.push_back({WrapFully(lon), poleLatitude, 0});
                    east.push_back({WrapFully(antimeridian + qPrevious), poleLatitude, 0});
                    east.push_back({WrapFully(antimeridian + qPrevious), crossing, 0});
                } else {
                    // The two edges lie one globe unit to each side of the antimeridian, so each
                    // part closes on its own side of the map.
                    const int32_t eastEdge = WrapFully(antimeridian - 1), westEdge = WrapFully(antimeridian + 1);
                    // Close the gap along the meridian since the side's last crossing.
                    if (!east.empty() && east.back().Longitude == eastEdge) {
                        int64_t lat = east.back().Latitude;
                        const int64_t stepLat = crossing > lat ? Degree : -Degree;
                        for (lat += stepLat; (stepLat > 0 ? lat < crossing : lat > crossing); lat += stepLat) {
                            east.push_back({eastEdge, static_cast<int32_t>(lat), 0});
                            west.push_back({westEdge, static_cast<int32_t>(lat), 0});
                        }
                    }
                    east.push_back({eastEdge, crossing, 0});
                    west.push_back({westEdge, crossing, 0});
                    // Each crossing switches the side that receives the points that follow; the
                    // pole case never switches sides.
                    toEast = !toEast;
                }
            }
            (toEast ? east : west).push_back(point);
            previous = point;
        }

        const auto fill = [model, &canvas](const std::vector<TGeoPoint>& side) {
            // A side is projected into the point buffer whole, as the fast
            // path projects a whole outline; the clip checks its own growth.
            if (side.size() < 3 || side.size() > static_cast<size_t>(PointBufferCapacity))
                return;
            try {
                int n = 0;
                TScreenPoint lastKept;
                for (const TGeoPoint& p : side) {
                    if (!model->GeoToPixel(p, n))
                        continue;
                    const TScreenPoint s = PointBuffer().At(n);
                    // A point that lands within one pixel of the last kept point leaves n
                    // unchanged, so the next projection overwrites its slot.
                    if (n == 0 || std::abs(s.X - lastKept.X) > 1 || std::abs(s.Y - lastKept.Y) > 1) {
                        lastKept = s;
                        ++n;
                    }
                }
                if (n > 2)
                    canvas.DrawPolygon(n, 255);
            } catch (const EGlobeException&) {
                // A side whose clipping outgrows the buffers is left out;
                // the other side is still filled.
            }
        };
        // The two sides are filled independently, so a failure on the east side does not stop the
        // west side from being drawn.
        fill(east);
        fill(west);
    } catch (const EGlobeException&) {
    }
}
