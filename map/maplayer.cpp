// TGlobeLayer: the object and presenter lists, settings, visibility by
// altitude, the per-frame object update and the drawing loop, and the
// searches. The layer file's reader and writer are in maplayerfile.cpp.
#include "map/maplayer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "map/globeexception.h"
#include "platform/numbers.h"

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Takes the entry out of the list when it is there, looking from the end:
// lists are emptied from the end, so that is where the entry usually is.
template <class T>
bool EraseFromBack(std::vector<T*>& list, const T* entry)
{
    if (list.empty())
        return false;
    if (list.back() == entry) {
        list.pop_back();
        return true;
    }
    const auto it = std::find(list.rbegin(), list.rend(), entry);
    if (it == list.rend())
        return false;
    list.erase(std::next(it).base());
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifetime

TGlobeLayer::TGlobeLayer(TLayeredGlobe* map) : map_(map)
{
    if (map_ && !map_->makingGlobalLayer_) {
        map_->layers_.push_back(this);
        map_->layersChanged_ = true;
    }
    Reset();
}

TGlobeLayer::~TGlobeLayer()
{
    // A destructor must not throw; the objects' own events are guarded.
    try {
        Clear();
    } catch (...) {
    }
    // Anything a failing destructor left behind is let go of, not freed twice.
    objects_.clear();
    presenters_.clear();
    if (!map_)
        return;
    EraseFromBack(map_->layers_, this);
    if (map_->globalLayer_ == this)
        map_->globalLayer_ = nullptr;
    map_->layersChanged_ = true;
    map_->Redraw();
}

void TGlobeLayer::Delete()
{
    delete this;
}

void TGlobeLayer::FreeObjects(std::vector<TGlobeObject*>& objects)
{
    // Each object leaves the list from its destructor (RemoveObject); the
    // last one goes first, so that costs nothing.
    while (!objects.empty()) {
        TGlobeObject* object = objects.back();
        delete object;
        if (!objects.empty() && objects.back() == object)
            objects.pop_back();
    }
}

void TGlobeLayer::FreePresenters(std::vector<TGlobePresenter*>& presenters)
{
    while (!presenters.empty()) {
        TGlobePresenter* presenter = presenters.back();
        delete presenter;
        if (!presenters.empty() && presenters.back() == presenter)
            presenters.pop_back();
    }
}

void TGlobeLayer::Clear()
{
    if (map_) {
        const TGlobeObject* selected = map_->GetSelectedObject();
        if (selected && selected->Layer == this)
            map_->SetSelectedObject(nullptr);
    }
    FreeObjects(objects_);
    FreePresenters(presenters_);
    loaded_ = false;
}

void TGlobeLayer::Reset()
{
    filename_.clear();
    Bounds = {};
    enabled_ = visible_ = true;
    animated_ = loadOnDemand_ = false;
    maxFontHeight_ = zoomMin_ = zoomMax_ = 0;
    zoomUnits_ = TGlobeUnits::NauticalMile;
    Clear();
    if (map_)
        map_->Redraw();
}

// ---------------------------------------------------------------------------
// Lists

TCustomGlobe3* TGlobeLayer::GetGlobe()
{
    return map_;
}

void TGlobeLayer::AddObject(TGlobeObject* object)
{
    ListChanged();
    objects_.push_back(object);
    loaded_ = true;
}

namespace {

// Lists are emptied from their ends: look there in both before searching.
template <class T>
void EraseFromEither(std::vector<T*>& list, std::vector<T*>& stash, const T* entry)
{
    if (!list.empty() && list.back() == entry) {
        list.pop_back();
        return;
    }
    if (!stash.empty() && stash.back() == entry) {
        stash.pop_back();
        return;
    }
    if (!EraseFromBack(list, entry))
        EraseFromBack(stash, entry);
}

} // namespace

void TGlobeLayer::RemoveObject(TGlobeObject* object)
{
    ListChanged();
    EraseFromEither(objects_, stashedObjects_, object);
}

int TGlobeLayer::IndexOfObject(const TGlobeObject* object) const
{
    const auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

void TGlobeLayer::MoveObject(int from, int to)
{
    const int count = ObjectCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    ListChanged();
    TGlobeObject* object = objects_[static_cast<size_t>(from)];
    objects_.erase(objects_.begin() + from);
    objects_.insert(objects_.begin() + to, object);
}

TGlobeObject* TGlobeLayer::GetObject(int index) const
{
    return index >= 0 && index < ObjectCount() ? objects_[static_cast<size_t>(index)] : nullptr;
}

TGlobePresenter* TGlobeLayer::GetPresenter(int index) const
{
    return index >= 0 && index < PresenterCount() ? presenters_[static_cast<size_t>(index)] : nullptr;
}

void TGlobeLayer::AddPresenter(TGlobePresenter* presenter)
{
    presenters_.push_back(presenter);
}

void TGlobeLayer::RemovePresenter(TGlobePresenter* presenter)
{
    EraseFromEither(presenters_, stashedPresenters_, presenter);
}

TObjectPresenter* TGlobeLayer::FindPresenter(std::string_view name, int featureID)
{
    return FindGlobePresenter(name, featureID);
}

TGlobePresenter* TGlobeLayer::FindGlobePresenter(std::string_view name, int featureID)
{
    for (TGlobePresenter* presenter : presenters_) {
        if (featureID != 0 && presenter->FeatureID != featureID)
            continue;
        if (name.empty() || SameText(presenter->Name, name))
            return presenter;
    }
    TGlobeLayer* global = map_ ? map_->GlobalLayer() : nullptr;
    if (global && global != this)
        return global->FindGlobePresenter(name, featureID);
    return nullptr;
}

void TGlobeLayer::DeleteUnusedPresenters()
{
    for (TGlobePresenter* presenter : presenters_)
        presenter->InUse = false;
    for (TGlobeObject* object : objects_) {
        if (auto* presenter = dynamic_cast<TGlobePresenter*>(object->Presenter()))
            presenter->InUse = true;
    }
    for (int i = PresenterCount() - 1; i >= 0; --i) {
        if (i < PresenterCount() && !presenters_[static_cast<size_t>(i)]->InUse)
            presenters_[static_cast<size_t>(i)]->Delete();
    }
}

// ---------------------------------------------------------------------------
// Settings

void TGlobeLayer::SetFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    if (!map_)
        return;
    map_->layersChanged_ = true;
    // Every object's bounds are recomputed on the next drawing.
    map_->SetScaleChanged();
    map_->Redraw();
}

void TGlobeLayer::SetVisible(bool value)
{
    SetFlag(visible_, value);
}

void TGlobeLayer::SetEnabled(bool value)
{
    SetFlag(enabled_, value);
}

void TGlobeLayer::SetAnimated(bool value)
{
    SetFlag(animated_, value);
}

void TGlobeLayer::SetLoadOnDemand(bool value)
{
    SetFlag(loadOnDemand_, value);
}

void TGlobeLayer::SetOverrideVisible(bool value)
{
    SetFlag(overrideVisible_, value);
}

void TGlobeLayer::SetZoomMin(int32_t value)
{
    if (value == zoomMin_)
        return;
    zoomMin_ = value;
    if (map_) {
        map_->layersChanged_ = true;
        map_->Redraw();
    }
}

void TGlobeLayer::SetZoomMax(int32_t value)
{
    if (value == zoomMax_)
        return;
    zoomMax_ = value;
    if (map_) {
        map_->layersChanged_ = true;
        map_->Redraw();
    }
}

void TGlobeLayer::SetZoomUnits(TGlobeUnits value)
{
    if (value == zoomUnits_)
        return;
    try {
        const auto convert = [this, value](int32_t v) {
            const long double converted = GlobeUnitsToUnits(UnitsToGlobeUnits(zoomUnits_, v), value);
            return RoundToInt32(converted);
        };
        const int32_t newMin = convert(zoomMin_), newMax = convert(zoomMax_);
        zoomMin_ = newMin;
        zoomMax_ = newMax;
    } catch (const EGlobeException&) {
        // Pixels have no fixed length, and a range past the 32-bit limits
        // has no form in the new unit: the numbers stay as they are.
    }
    zoomUnits_ = value;
}

void TGlobeLayer::SetName(const std::string& value)
{
    name_ = value;
    if (map_)
        map_->layersChanged_ = true;
}

std::string TGlobeLayer::FilePath() const
{
    if (!filename_.empty() && filename_.front() == '/')
        return filename_;
    return directory_ + filename_;
}

int TGlobeLayer::Index() const
{
    return map_ ? map_->IndexOfLayer(this) : -1;
}

void TGlobeLayer::SetIndex(int index)
{
    const int from = Index();
    if (!map_ || from < 0 || index < 0 || index >= map_->LayerCount())
        throw EGlobeException("TGlobeLayer.SetIndex: Bad position");
    auto& layers = map_->layers_;
    layers.erase(layers.begin() + from);
    layers.insert(layers.begin() + index, this);
    map_->layersChanged_ = true;
    map_->Redraw();
}

// ---------------------------------------------------------------------------
// Visibility and bounds

void TGlobeLayer::UpdateBounds()
{
    Bounds = {};
    if (objects_.empty() || !visible_)
        return;
    int64_t west = std::numeric_limits<int64_t>::max(), south = west;
    int64_t east = std::numeric_limits<int64_t>::min(), north = east;
    for (TGlobeObject* object : objects_) {
        if (!(object->State & osBoundsValid))
            object->UpdateBounds();
        const TGeoRect& b = object->Bounds;
        west = std::min<int64_t>(west, b.West);
        south = std::min<int64_t>(south, b.South);
        east = std::max<int64_t>(east, int64_t{b.West} + b.Width);
        north = std::max<int64_t>(north, int64_t{b.South} + b.Height);
    }
    --west;
    --south;
    Bounds = {ClampToInt32(west), ClampToInt32(south), ClampToInt32(east - west), ClampToInt32(north - south)};
}

bool TGlobeLayer::IsVisible()
{
    if (!visible_)
        return false;
    if ((Bounds.Width == 0 || Bounds.Height == 0) && !loaded_)
        Load();
    bool visible = true;
    if (map_) {
        // A limit too large for globe units lies above every altitude.
        const auto limit = [this](int32_t value) -> int64_t {
            try {
                return map_->GlobeUnitsOf(zoomUnits_, value);
            } catch (const EGlobeException&) {
                return std::numeric_limits<int64_t>::max();
            }
        };
        const int64_t altitude = map_->Altitude();
        if (zoomMin_ > 0)
            visible = limit(zoomMin_) < altitude;
        if (zoomMax_ > 0)
            visible = visible && limit(zoomMax_) >= altitude;
    }
    if (loadOnDemand_ && visible != loaded_) {
        if (visible)
            Load();
        else
            Clear();
    }
    if (!visible || animated_ || Bounds.Width == -1 || Bounds.Height == -1 || Bounds.Width > LayerWorldWidth)
        return visible;
    TPrjModel* model = map_ ? map_->GetProjectionModel() : nullptr;
    if (!model)
        return visible;
    uint8_t clipCode = 0;
    return model->RectVisible(Bounds, nullptr, clipCode);
}

namespace {

// How many objects ahead a walk asks for an object's first bytes, which
// hold its state, bounds and the single point's quick-test cap.
constexpr size_t PrefetchAhead = 8;

void PrefetchObject(const TGlobeObject* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
    __builtin_prefetch(bytes + 192);
}

} // namespace

void TGlobeLayer::SetSpatialIndex(bool on)
{
    useGrid_ = on;
    grid_.Clear();
}

const std::vector<TGlobeObject*>& TGlobeLayer::ShownObjects() const
{
    return shownList_ == listChanges_ ? shown_ : objects_;
}

void TGlobeLayer::UpdateObject(TGlobeObject& object, bool scaleChanged, bool redraw)
{
    constexpr TGlobeObjectStates shown = osDrawn | osPartHidden | osPartShown;
    if (scaleChanged || !(object.State & osBoundsValid)) {
        object.UpdateBounds();
        object.State |= osChanged;
    }
    if (object.State & (osHidden | osTooSmall)) {
        // An object hidden or shrunk since the last drawing must not keep
        // the osDrawn of that drawing.
        object.State &= static_cast<TGlobeObjectStates>(~shown);
        return;
    }
    if (!(object.State & osChanged) && !redraw)
        return;
    object.State &= static_cast<TGlobeObjectStates>(~shown);
    if (object.IsVisible(*map_))
        object.State |= osDrawn;
    else
        object.State &= static_cast<TGlobeObjectStates>(~osChanged);
}

void TGlobeLayer::UpdateEveryObject(bool scaleChanged, bool redraw)
{
    const uint64_t list = listChanges_, changes = objectChanges_;
    // The grid files the bounds as the walk leaves them, kept aside while
    // each object is at hand.
    const bool file = useGrid_ && objects_.size() >= SpatialIndexMinObjects && objects_.size() < UINT32_MAX;
    if (file && pointLikeList_ != list) {
        pointLike_.resize(objects_.size());
        // A layer holds long runs of one class (a loaded database: every
        // waypoint alike): the cast is asked once per run, not per object.
        const std::type_info* runType = nullptr;
        bool runPointLike = false;
        for (size_t i = 0; i < objects_.size(); ++i) {
            const std::type_info& type = typeid(*objects_[i]);
            if (&type != runType) {
                runType = &type;
                runPointLike = dynamic_cast<const TSinglePointObject*>(objects_[i]) != nullptr;
            }
            pointLike_[i] = runPointLike;
        }
        pointLikeList_ = list;
    }
    bounds_.clear();
    filing_.clear();
    shown_.clear();
    shownAt_.clear();
    for (size_t i = 0; i < objects_.size(); ++i) {
        TGlobeObject* object = objects_[i];
        UpdateObject(*object, scaleChanged, redraw);
        if (object->State & osDrawn) {
            shown_.push_back(object);
            shownAt_.push_back(static_cast<uint32_t>(i));
        }
        if (!file || i >= pointLike_.size())
            continue;
        bounds_.push_back(object->Bounds);
        // A hidden object, or one smaller than a pixel, stays undrawn until
        // it changes or the scale does, and either brings the next walk.
        if (object->State & (osHidden | osTooSmall))
            filing_.push_back(TLayerGrid::fiNone);
        else
            filing_.push_back(pointLike_[i] ? TLayerGrid::fiCell : TLayerGrid::fiAlways);
    }
    shownList_ = list;
    visited_ = objects_.size();
    if (!file || listChanges_ != list || bounds_.size() != objects_.size()) {
        grid_.Clear();
        return;
    }
    grid_.Build(bounds_, filing_);
    gridList_ = list;
    gridObjects_ = changes;
    gridScale_ = map_->GetScaleFactor();
}

bool TGlobeLayer::UpdateNearView(bool redraw)
{
    // The grid holds the bounds of its last filing: no object may have
    // changed since, nor the list, nor the scale the bounds depend on.
    TPrjModel* model = map_->GetProjectionModel();
    if (!useGrid_ || !grid_.Built() || !model || gridList_ != listChanges_ || gridObjects_ != objectChanges_ ||
        shownList_ != listChanges_ || grid_.Size() != objects_.size() || gridScale_ != map_->GetScaleFactor())
        return false;
    // Besides the objects near the view, those drawn last time, which are
    // the only ones whose osDrawn may need clearing.
    want_.assign((objects_.size() + 63) / 64, 0);
    grid_.Collect(*model, want_);
    for (const uint32_t at : shownAt_)
        want_[at >> 6] |= uint64_t{1} << (at & 63);
    const uint64_t list = listChanges_;
    shown_.clear();
    shownAt_.clear();
    visit_.clear();
    for (size_t word = 0; word < want_.size(); ++word) {
        for (uint64_t bits = want_[word]; bits != 0; bits &= bits - 1)
            visit_.push_back(static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
    }
    visited_ = 0;
    for (size_t k = 0; k < visit_.size(); ++k) {
        const size_t at = visit_[k];
        if (listChanges_ != list || at >= objects_.size())
            break;
        // The objects lie all over the heap: ask for the next ones early.
        if (k + PrefetchAhead < visit_.size() && visit_[k + PrefetchAhead] < objects_.size())
            PrefetchObject(objects_[visit_[k + PrefetchAhead]]);
        TGlobeObject* object = objects_[at];
        ++visited_;
        UpdateObject(*object, false, redraw);
        if (object->State & osDrawn) {
            shown_.push_back(object);
            shownAt_.push_back(static_cast<uint32_t>(at));
        }
    }
    shownList_ = list;
    return true;
}

void TGlobeLayer::UpdateObjects()
{
    if (!map_)
        return;
    const bool scaleChanged = map_->ZoomChanged();
    const bool redraw = map_->Dirty();
    visited_ = 0;
    // A layer drawn although hidden (OverrideVisible) needs its objects'
    // flags as much as a visible one.
    if (visible_ || overrideVisible_) {
        if (scaleChanged || !UpdateNearView(redraw))
            UpdateEveryObject(scaleChanged, redraw);
    }
    if (Bounds.Width == 0 || Bounds.Height == 0)
        UpdateBounds();
}

// ---------------------------------------------------------------------------
// Drawing

void TGlobeLayer::Render()
{
    if (!map_)
        return;
    if (map_->Printing()) {
        map_->ProcessPendingMessages();
        if (map_->PrintAborted())
            return;
    }
    if (!visible_ && !overrideVisible_)
        return;
    const TGlobeObjectStates flag = map_->TransparentPass() ? osPartHidden : osPartShown;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(std::max(map_->PeriodicUpdateTime, 0));
    auto deadline = Clock::now() + period;
    // Every 255 positions of the list the window may get the picture so far.
    size_t lastStretch = SIZE_MAX;
    const auto periodic = [&](size_t i) {
        if (i / 255 == lastStretch)
            return;
        lastStretch = i / 255;
        if (map_->PeriodicUpdateTime > 0 && Clock::now() > deadline) {
            map_->CopyToWindow();
            deadline = Clock::now() + period;
        }
    };
    const auto draw = [&](size_t i, TGlobeObject* object) {
        if ((object->State & osDrawn) && (object->State & flag)) {
            bool done = false;
            if (map_->OnRenderObject)
                map_->OnRenderObject(map_, object, done);
            if (!done && i < objects_.size() && objects_[i] == object)
                object->Render();
        }
        periodic(i);
    };
    // Only the objects the last UpdateObjects drew can be osDrawn. The
    // OnRenderObject handler may change the list: then the objects after
    // the current position are walked by index, each re-checked.
    size_t from = 0;
    if (shownList_ == listChanges_) {
        const uint64_t list = listChanges_;
        from = SIZE_MAX;
        for (size_t k = 0; k < shown_.size(); ++k) {
            if (k + PrefetchAhead < shown_.size())
                PrefetchObject(shown_[k + PrefetchAhead]);
            draw(shownAt_[k], shown_[k]);
            if (listChanges_ != list) {
                from = size_t{shownAt_[k]} + 1;
                break;
            }
        }
    }
    for (size_t i = from; i < objects_.size(); ++i)
        draw(i, objects_[i]);

    // Titles: the global presenters' first, then the layer's own.
    const auto titles = [this](const std::vector<TGlobePresenter*>& presenters) {
        const std::vector<TGlobePresenter*> copy = presenters;
        for (TGlobePresenter* presenter : copy) {
            if (!presenter->CustomDrawText)
                presenter->RenderTitles(*this);
        }
    };
    if (TGlobeLayer* global = map_->GlobalLayer(); global && global != this && global->Visible())
        titles(global->presenters_);
    if (visible_)
        titles(presenters_);
}

// ---------------------------------------------------------------------------
// Searches

TGlobeObject* TGlobeLayer::FindObjectAtPoint(int32_t longitude, int32_t latitude)
{
    const TGeoPoint point{longitude, latitude, 0};
    for (size_t i = objects_.size(); i-- > 0;) {
        if (objects_[i]->HitTest(point))
            return objects_[i];
    }
    return nullptr;
}

TGlobeObject* TGlobeLayer::FindObjectAtPixel(int x, int y)
{
    TGeoPoint point;
    if (!map_ || !map_->PixelToGeo(x, y, point) || !IsVisible())
        return nullptr;
    const int count = ObjectCount();
    if (count == 0)
        return nullptr;
    // From just below the selected object when it is hit here, so that
    // repeated clicks step down through stacked objects; else from the top.
    int start = count - 1;
    TGlobeObject* selected = map_->GetSelectedObject();
    if (selected && selected->Layer == this && selected->HitTest(point)) {
        const int index = IndexOfObject(selected);
        if (index >= 0)
            start = index == 0 ? count - 1 : index - 1;
    }
    for (int n = 0, i = start; n < count; ++n, i = i == 0 ? count - 1 : i - 1) {
        TGlobeObject* object = objects_[static_cast<size_t>(i)];
        if ((object->State & osDrawn) && object->HitTest(point))
            return object;
    }
    return nullptr;
}

namespace {

template <class Match>
TGlobeObject* FindAfter(const std::vector<TGlobeObject*>& objects, const TGlobeObject* after, Match match)
{
    size_t start = 0;
    if (after) {
        const auto it = std::find(objects.begin(), objects.end(), after);
        if (it != objects.end())
            start = static_cast<size_t>(it - objects.begin()) + 1;
    }
    for (size_t i = start; i < objects.size(); ++i) {
        if (match(*objects[i]))
            return objects[i];
    }
    return nullptr;
}

} // namespace

TGlobeObject* TGlobeLayer::FindByTitle(const std::string& title, const TGlobeObject* after)
{
    return FindAfter(objects_, after, [&title](const TGlobeObject& o) { return o.Title == title; });
}

TGlobeObject* TGlobeLayer::FindByID(int32_t id, const TGlobeObject* after)
{
    return FindAfter(objects_, after, [id](const TGlobeObject& o) { return o.ID == id; });
}

TGlobeObject* TGlobeLayer::FindByRowID(int32_t rowID, const TGlobeObject* after)
{
    return FindAfter(objects_, after, [rowID](const TGlobeObject& o) { return o.RowID == rowID; });
}
