// TGlobeLayer: the object and presenter lists, settings, visibility by
// altitude, the per-frame object update and the drawing loop, and the
// searches. The layer file's reader and writer are in maplayerfile.cpp.
#include "map/maplayer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>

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

void TGlobeLayer::UpdateObjects()
{
    if (!map_)
        return;
    const bool scaleChanged = map_->ZoomChanged();
    const bool redraw = map_->Dirty();
    // A layer drawn although hidden (OverrideVisible) needs its objects'
    // flags as much as a visible one.
    if (visible_ || overrideVisible_) {
        constexpr TGlobeObjectStates shown = osDrawn | osPartHidden | osPartShown;
        for (size_t i = 0; i < objects_.size(); ++i) {
            TGlobeObject* object = objects_[i];
            if (scaleChanged || !(object->State & osBoundsValid)) {
                object->UpdateBounds();
                object->State |= osChanged;
            }
            if (object->State & (osHidden | osTooSmall)) {
                // An object hidden or shrunk since the last drawing must not
                // keep the osDrawn of that drawing.
                object->State &= static_cast<TGlobeObjectStates>(~shown);
                continue;
            }
            if (!(object->State & osChanged) && !redraw)
                continue;
            object->State &= static_cast<TGlobeObjectStates>(~shown);
            if (object->IsVisible(*map_))
                object->State |= osDrawn;
            else
                object->State &= static_cast<TGlobeObjectStates>(~osChanged);
        }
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
    // The OnRenderObject handler may change the list: index, and re-check it.
    for (size_t i = 0; i < objects_.size(); ++i) {
        TGlobeObject* object = objects_[i];
        if ((object->State & osDrawn) && (object->State & flag)) {
            bool done = false;
            if (map_->OnRenderObject)
                map_->OnRenderObject(map_, object, done);
            if (!done && i < objects_.size() && objects_[i] == object)
                object->Render();
        }
        if (i % 255 == 0 && map_->PeriodicUpdateTime > 0 && Clock::now() > deadline) {
            map_->CopyToWindow();
            deadline = Clock::now() + period;
        }
    }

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
