// Map objects: state, bounds, hit tests, point lists and their file forms,
// and the registry of classes that layer files may name.
#include "map/globeobjects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "map/Globe3core.h"
#include "map/globeexception.h"
#include "map/globeturns.h"
#include "platform/numbers.h"
#include "platform/streams.h"

namespace {

constexpr TGeoRect WholeWorld{-GlobeUnitsHalfTurn, -GlobeUnitsQuarterTurn, static_cast<int32_t>(GlobeUnitsFullTurn),
                              GlobeUnitsHalfTurn};

bool OnWholeMinutes(int32_t value)
{
    return value % GlobeUnitsPerMinute == 0;
}

// Stores a west edge and the extent east of it. An edge west of -180
// degrees is moved a turn east: the bounds then reach across the date line
// from its eastern side, which the bounds test handles.
void SetLongitudeRange(TGeoRect& bounds, int64_t west, int64_t east)
{
    if (east - west >= FullTurn) {
        bounds.West = WholeWorld.West;
        bounds.Width = WholeWorld.Width;
        return;
    }
    if (west < -HalfTurn)
        west += FullTurn, east += FullTurn;
    bounds.West = static_cast<int32_t>(west);
    bounds.Width = static_cast<int32_t>(east - west);
}

} // namespace

// ---------------------------------------------------------------------------
// Seams

TGlobeCanvasHost* TObjectLayer::GetMap()
{
    return GetGlobe();
}

void TGlobePersistent::Assign(const TGlobePersistent&)
{
}

// ---------------------------------------------------------------------------
// TGlobeClassRegistry

bool TGlobeClassRegistry::LessNoCase::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void TGlobeClassRegistry::Register(const std::string& className, TGlobeClassFactory factory)
{
    if (classes_.find(std::string_view(className)) != classes_.end())
        throw EGlobeException("TGlobe3.RegisterGlobeClass: Class %s already registered", {className});
    classes_.emplace(className, std::move(factory));
}

const TGlobeClassFactory* TGlobeClassRegistry::Find(std::string_view className) const
{
    const auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<std::string> TGlobeClassRegistry::ClassNames() const
{
    std::vector<std::string> names;
    names.reserve(classes_.size());
    for (const auto& entry : classes_)
        names.push_back(entry.first);
    return names;
}

TGlobePersistent* TGlobeClassRegistry::Create(std::string_view className, TObjectLayer* layer,
                                              std::string_view fileName) const
{
    const TGlobeClassFactory* factory = Find(className);
    if (!factory)
        throw EGlobeException("LoadFromFile: Unknown Globe Object Class %s in %s", {className, fileName});
    return (*factory)(layer);
}

TGlobePersistent* TGlobeClassRegistry::Read(std::string_view className, TObjectLayer* layer, TStream& stream,
                                            std::string_view fileName) const
{
    TGlobePersistent* record = Create(className, layer, fileName);
    try {
        record->LoadFromStream(stream);
    } catch (...) {
        delete record;
        throw;
    }
    return record;
}

void RegisterEngineClasses(TGlobeClassRegistry& registry)
{
    registry.Register("TGlobePen", [](TObjectLayer* layer) -> TGlobePersistent* {
        return new TGlobeAttributeRecord(layer, std::make_unique<TGlobePen>(layer));
    });
    registry.Register("TGlobeBrush", [](TObjectLayer* layer) -> TGlobePersistent* {
        return new TGlobeAttributeRecord(layer, std::make_unique<TGlobeBrush>(layer));
    });
    registry.Register("TGlobeFont", [](TObjectLayer* layer) -> TGlobePersistent* {
        return new TGlobeAttributeRecord(layer, std::make_unique<TGlobeFont>(layer));
    });
    registry.Register("TGeoDataObject",
                      [](TObjectLayer* layer) -> TGlobePersistent* { return new TGeoDataObject(layer); });
    registry.Register("TBitmapObject",
                      [](TObjectLayer* layer) -> TGlobePersistent* { return new TBitmapObject(layer); });
}

// ---------------------------------------------------------------------------
// TGlobeObject: lifetime

TGlobeObject::TGlobeObject(TObjectLayer* layer) : TGlobePersistent(layer)
{
    Attach();
}

TGlobeObject::TGlobeObject(TObjectLayer* layer, const std::string& title, int32_t id, TObjectPresenter* presenter)
    : TGlobePersistent(layer)
{
    Attach();
    try {
        Title = title;
        ID = id;
        SetPresenter(presenter);
    } catch (...) {
        // The destructor does not run for an object whose constructor failed.
        if (Layer)
            Layer->RemoveObject(this);
        throw;
    }
}

void TGlobeObject::Attach()
{
    if (!Layer)
        return;
    Layer->AddObject(this);
    try {
        Layer->ResetBounds();
        TCustomGlobe3* map = Map();
        if (map && map->OnObjectCreate)
            map->OnObjectCreate(map, this);
    } catch (...) {
        Layer->RemoveObject(this);
        throw;
    }
}

TGlobeObject::~TGlobeObject()
{
    if (!Layer)
        return;
    // A destructor must not throw: a failing event handler is not allowed
    // to keep the object in its layer's list.
    try {
        if (TCustomGlobe3* map = Map()) {
            map->InvalidateWindow();
            map->RemoveFromSelection(this);
            if (Selected())
                SetSelected(false);
            if (!map->Destroying() && map->OnObjectFree)
                map->OnObjectFree(map, this);
        }
    } catch (...) {
    }
    try {
        Layer->RemoveObject(this);
    } catch (...) {
    }
}

void TGlobeObject::Delete()
{
    if (Layer)
        Layer->RemoveObject(this);
    delete this;
}

// ---------------------------------------------------------------------------
// TGlobeObject: properties

TCustomGlobe3* TGlobeObject::Map() const
{
    return Layer ? Layer->GetGlobe() : nullptr;
}

void TGlobeObject::SetPresenter(TObjectPresenter* presenter)
{
    if (!presenter || presenter == presenter_ || !presenter->CanRender(*this))
        return;
    presenter_ = presenter;
    FeatureID = presenter->GetFeatureID();
    Invalidate();
}

void TGlobeObject::ClearPresenter()
{
    presenter_ = nullptr;
    Invalidate();
}

void TGlobeObject::SetSelected(bool value)
{
    if (value == Selected())
        return;
    State |= osChanged;
    if (value)
        State |= osSelected;
    else
        State &= ~osSelected;
    if (Layer)
        Layer->ObjectChanged();
    TCustomGlobe3* map = Map();
    if (map) {
        if (value)
            map->AddToSelection(this);
        else
            map->RemoveFromSelection(this);
    }
    NotifySelect();
    if (map)
        map->Redraw();
}

void TGlobeObject::SetHidden(bool value)
{
    if (value == Hidden())
        return;
    if (value)
        State |= osHidden;
    else
        State &= ~osHidden;
    State |= osChanged;
    if (Layer)
        Layer->ObjectChanged();
    if (TCustomGlobe3* map = Map())
        map->Redraw();
}

int TGlobeObject::Index() const
{
    return Layer ? Layer->IndexOfObject(this) : -1;
}

void TGlobeObject::SetIndex(int index)
{
    const int from = Index();
    if (!Layer || from < 0 || index < 0 || index >= Layer->ObjectCount())
        throw EGlobeException("TGlobeObject.SetIndex: Bad position");
    Layer->MoveObject(from, index);
    if (TCustomGlobe3* map = Map())
        map->Redraw();
}

void TGlobeObject::NotifySelect()
{
    TCustomGlobe3* map = Map();
    if (map && !map->Destroying() && map->OnObjectSelect)
        map->OnObjectSelect(map, this);
}

void TGlobeObject::Assign(const TGlobePersistent& source)
{
    TGlobePersistent::Assign(source);
    const auto* other = dynamic_cast<const TGlobeObject*>(&source);
    if (!other)
        return;
    SetPresenter(other->presenter_);
    Title = other->Title;
    ID = other->ID;
    RowID = other->RowID;
    Value = other->Value;
    Bounds = other->Bounds;
    State = static_cast<TGlobeObjectStates>((other->State & ~osSelected) | (State & osSelected));
    // The copied bounds may count as valid, so nothing would rebuild a cache
    // of this object's former points.
    spaceCache_.reset();
    if (Layer)
        Layer->ObjectChanged();
}

bool TGlobeObject::HasPrjState(TPrjObjectState state) const
{
    switch (state) {
    case TPrjObjectState::PartHidden: return (State & osPartHidden) != 0;
    case TPrjObjectState::PartShown: return (State & osPartShown) != 0;
    case TPrjObjectState::AcrossMeridian: return (State & osAcrossMeridian) != 0;
    }
    return false;
}

void TGlobeObject::SetPrjState(TPrjObjectState state, bool on)
{
    TGlobeObjectStates flag = 0;
    switch (state) {
    case TPrjObjectState::PartHidden: flag = osPartHidden; break;
    case TPrjObjectState::PartShown: flag = osPartShown; break;
    case TPrjObjectState::AcrossMeridian: flag = osAcrossMeridian; break;
    }
    if (on)
        State |= flag;
    else
        State &= static_cast<TGlobeObjectStates>(~flag);
}

// ---------------------------------------------------------------------------
// TGlobeObject: bounds, visibility, hit test

void TGlobeObject::Invalidate()
{
    State &= ~osBoundsValid;
    if (!Layer)
        return;
    Layer->ObjectChanged();
    Layer->ResetBounds();
    if (TCustomGlobe3* map = Map()) {
        if (Layer->GetAnimated())
            map->InvalidateWindow();
        else
            map->Redraw();
    }
}

void TGlobeObject::Render()
{
    if (presenter_)
        presenter_->Render(*this);
}

bool TGlobeObject::IsVisible(TCustomGlobe3& map)
{
    if (ZoomMin == ZoomMax)
        return true;
    return ZoomMin < map.Altitude() && map.Altitude() <= ZoomMax;
}

void TGlobeObject::UpdateBounds()
{
    spaceCache_.reset();
    // Objects without a layer (the map's temporary lines) get their bounds
    // too: the drawing primitives need the date-line flags to split them.
    const int count = GetPointCount();
    if (count < 2) {
        PointBounds();
        FinishBounds();
        return;
    }

    // The date-line detector compares each longitude's quadrant with the
    // previous one; priming it with the last point closes the outline.
    CrossesDateLine(GetPoint(count - 1).Longitude);
    int crossings = 0;
    int64_t minLon = std::numeric_limits<int64_t>::max(), maxLon = std::numeric_limits<int64_t>::min();
    int64_t minLat = minLon, maxLat = maxLon;
    // Smallest longitude east of Greenwich, largest west of it.
    int64_t minEast = minLon, maxWest = maxLon;
    for (int i = 0; i < count; ++i) {
        const TGeoPoint p = GetPoint(i);
        if (CrossesDateLine(p.Longitude))
            ++crossings;
        minLon = std::min<int64_t>(minLon, p.Longitude);
        maxLon = std::max<int64_t>(maxLon, p.Longitude);
        minLat = std::min<int64_t>(minLat, p.Latitude);
        maxLat = std::max<int64_t>(maxLat, p.Latitude);
        if (p.Longitude >= 0)
            minEast = std::min<int64_t>(minEast, p.Longitude);
        else
            maxWest = std::max<int64_t>(maxWest, p.Longitude);
    }

    State &= static_cast<TGlobeObjectStates>(~(osCrossesDateLine | osEnclosesPole));
    // The edges lie one globe unit outside the extreme points, so that every
    // point falls inside the half-open bounds test.
    int64_t south = minLat - 1, north = maxLat + 1;
    if (crossings == 0) {
        SetLongitudeRange(Bounds, minLon - 1, maxLon + 1);
    } else {
        State |= osCrossesDateLine;
        if (crossings % 2 != 0) {
            // The outline runs round a pole: every longitude, and the
            // latitudes up to the pole on the outline's side.
            State |= osEnclosesPole;
            SetLongitudeRange(Bounds, -HalfTurn, HalfTurn);
            if (minLat + maxLat >= 0)
                north = QuarterTurn + 1;
            else
                south = -QuarterTurn;
        } else {
            // From the easternmost-hemisphere edge east across 180 degrees to
            // the eastern edge of the points beyond it.
            SetLongitudeRange(Bounds, minEast - 1, maxWest + FullTurn + 1);
        }
    }
    Bounds.South = ClampToInt32(south);
    Bounds.Height = ClampToInt32(north - south);
    FinishBounds();
}

void TGlobeObject::PointBounds()
{
    const TGeoPoint p = GetPoint(0);
    int64_t half = 0;
    if (const TCustomGlobe3* map = Map()) {
        const long double scale = map->GetScaleFactor();
        if (scale > 0 && std::isfinite(scale))
            half = std::min<int64_t>(Round(3.0L / scale), FullTurn) / 2;
    }
    const int64_t south = int64_t{p.Latitude} - half, north = int64_t{p.Latitude} + half;
    // Near a pole one pixel spans many degrees of longitude, and at the pole
    // the longitude under the pointer is arbitrary: a square that reaches a
    // pole spans every longitude.
    if (north >= QuarterTurn || south <= -QuarterTurn)
        SetLongitudeRange(Bounds, -HalfTurn, HalfTurn);
    else
        SetLongitudeRange(Bounds, int64_t{p.Longitude} - half, int64_t{p.Longitude} + half);
    Bounds.South = ClampToInt32(south);
    Bounds.Height = ClampToInt32(north - south);
}

void TGlobeObject::FinishBounds()
{
    if (presenter_)
        presenter_->UpdateVisibility(*this);
    State |= osBoundsValid;
}

int TGlobeObject::BoundsContain(const TGeoPoint& point)
{
    if (Hidden())
        return 0;
    if (!(State & osBoundsValid)) {
        State &= static_cast<TGlobeObjectStates>(~(osTooSmall | osDrawn | osPartHidden | osPartShown));
        UpdateBounds();
    }
    const int64_t south = Bounds.South, north = south + Bounds.Height;
    if (point.Latitude < south || point.Latitude >= north)
        return 0;
    const int64_t west = Bounds.West, east = west + Bounds.Width, lon = point.Longitude;
    if (east <= HalfTurn)
        return lon >= west && lon < east ? 3 : 0;
    if (lon >= west && lon < HalfTurn)
        return 2;
    if (lon >= -HalfTurn && lon < east - FullTurn)
        return 1;
    return 0;
}

bool TGlobeObject::HitTest(const TGeoPoint& point)
{
    if (BoundsContain(point) <= 0)
        return false;
    return presenter_ ? presenter_->HitTest(*this, point) : true;
}

TGeoPoint TGlobeObject::GetCentroid()
{
    return {WrapFully(int64_t{Bounds.West} + Bounds.Width / 2), ClampToInt32(int64_t{Bounds.South} + Bounds.Height / 2),
            0};
}

// ---------------------------------------------------------------------------
// TGlobeObject: object block

void TGlobeObject::WriteHeader(TStream& stream)
{
    if (!Title.empty())
        StoreFlags |= sfTitle;
    if (ID != 0)
        StoreFlags |= sfID;
    if (ZoomMin != ZoomMax)
        StoreFlags |= sfZoomRange;
    StreamWriteWord(stream, StoreFlags);
    if (StoreFlags & sfTitle)
        StreamWriteShortString(stream, Title);
    if (StoreFlags & sfID)
        StreamWriteInteger(stream, ID);
    if (StoreFlags & sfZoomRange) {
        StreamWriteInteger(stream, ZoomMin);
        StreamWriteInteger(stream, ZoomMax);
    }
    StreamWriteWord(stream, FeatureID);
}

TGlobeObject::THeader TGlobeObject::ReadHeader(TStream& stream)
{
    THeader h;
    h.StoreFlags = static_cast<uint8_t>(StreamReadWord(stream) & 0xFF);
    if (h.StoreFlags & sfTitle) {
        h.Title = StreamReadShortString(stream);
        h.HasTitle = true;
    }
    if (h.StoreFlags & sfID) {
        h.ID = StreamReadInteger(stream);
        h.HasID = true;
    }
    if (h.StoreFlags & sfZoomRange) {
        h.ZoomMin = StreamReadInteger(stream);
        h.ZoomMax = StreamReadInteger(stream);
        h.HasZoomRange = true;
    }
    h.FeatureID = static_cast<int16_t>(StreamReadWord(stream));
    return h;
}

bool TGlobeObject::ApplyHeader(const THeader& header)
{
    StoreFlags = header.StoreFlags;
    if (header.HasTitle)
        Title = header.Title;
    if (header.HasID)
        ID = header.ID;
    if (header.HasZoomRange) {
        ZoomMin = header.ZoomMin;
        ZoomMax = header.ZoomMax;
    }
    FeatureID = header.FeatureID;
    TObjectPresenter* presenter = Layer ? Layer->FindPresenter({}, FeatureID) : nullptr;
    if (presenter)
        SetPresenter(presenter);
    return presenter != nullptr;
}

void TGlobeObject::SaveToStream(TStream& stream)
{
    WriteHeader(stream);
}

void TGlobeObject::LoadFromStream(TStream& stream)
{
    ApplyHeader(ReadHeader(stream));
}

// ---------------------------------------------------------------------------
// TGeoDataObject: point list

TGeoDataObject::TGeoDataObject(TObjectLayer* layer) : TGlobeObject(layer)
{
}

TGeoDataObject::TGeoDataObject(TObjectLayer* layer, const std::string& title, int32_t id,
                               TObjectPresenter* presenter)
    : TGlobeObject(layer, title, id, presenter)
{
    ClipCode = 255;
}

void TGeoDataObject::SetCapacity(int capacity)
{
    if (capacity < count_ || capacity > MaxPointCount)
        throw EGlobeException("PointList.SetCapacity: Bad Size %d", {capacity});
    points_.resize(static_cast<size_t>(capacity));
    points_.shrink_to_fit();
}

void TGeoDataObject::Grow()
{
    const int capacity = Capacity();
    const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : capacity > 0 ? 4 : 1;
    // Past MaxPointCount SetCapacity refuses: the sum stays within int.
    SetCapacity(capacity + delta);
}

void TGeoDataObject::SetPointCount(int count)
{
    if (count < 0 || count > MaxPointCount)
        throw EGlobeException("PointList.SetCount: Bad Count %d", {count});
    if (count > Capacity())
        SetCapacity(count);
    if (count > count_)
        std::fill(points_.begin() + count_, points_.begin() + count, TGeoPoint{});
    count_ = count;
}

TGeoPoint TGeoDataObject::GetPoint(int index) const
{
    if (index < 0)
        throw EGlobeException("PointList.%s: Bad Index %d", {"Get", index});
    if (index >= count_)
        return {};
    return points_[static_cast<size_t>(index)];
}

void TGeoDataObject::SetPoint(int index, const TGeoPoint& point)
{
    if (index < 0)
        throw EGlobeException("PointList.%s: Bad Index %d", {"Put", index});
    if (index >= count_) {
        if (index >= MaxPointCount)
            throw EGlobeException("PointList.SetCount: Bad Count %d", {int64_t{index} + 1});
        SetPointCount(index + 1);
    }
    points_[static_cast<size_t>(index)] = point;
    Invalidate();
}

int TGeoDataObject::AddPoint(const TGeoPoint& point)
{
    if (count_ == Capacity())
        Grow();
    points_[static_cast<size_t>(count_)] = point;
    ++count_;
    Invalidate();
    return count_ - 1;
}

void TGeoDataObject::DeletePoint(int index)
{
    if (index < 0 || index >= count_)
        throw EGlobeException("PointList.%s: Bad Index %d", {"Delete", index});
    std::copy(points_.begin() + index + 1, points_.begin() + count_, points_.begin() + index);
    --count_;
    Invalidate();
}

void TGeoDataObject::Clear()
{
    count_ = 0;
    points_.clear();
    points_.shrink_to_fit();
}

void TGeoDataObject::Assign(const TGlobePersistent& source)
{
    TGlobeObject::Assign(source);
    const auto* other = dynamic_cast<const TGlobeObject*>(&source);
    if (!other || other == this)
        return;
    const int count = other->GetPointCount();
    SetPointCount(count);
    ClipCode = other->ClipCode;
    for (int i = 0; i < count; ++i)
        points_[static_cast<size_t>(i)] = other->GetPoint(i);
}

void TGeoDataObject::MoveBy(int32_t deltaLongitude, int32_t deltaLatitude)
{
    if (deltaLongitude != 0 || deltaLatitude != 0) {
        for (int i = 0; i < count_; ++i) {
            const TGeoPoint p = points_[static_cast<size_t>(i)];
            SetPoint(i, {WrapFully(int64_t{p.Longitude} + deltaLongitude),
                         ClampToInt32(int64_t{p.Latitude} + deltaLatitude), p.Height});
        }
    }
    Invalidate();
}

TGeoPoint TGeoDataObject::GetCentroid()
{
    if (count_ == 0)
        return {};
    long double lonSum = 0, latSum = 0;
    int64_t lon = points_[0].Longitude;
    for (int i = 0; i < count_; ++i) {
        const TGeoPoint& p = points_[static_cast<size_t>(i)];
        if (i > 0) {
            int64_t step = int64_t{p.Longitude} - points_[static_cast<size_t>(i) - 1].Longitude;
            if (step >= HalfTurn)
                step -= FullTurn;
            else if (step < -HalfTurn)
                step += FullTurn;
            lon += step;
        }
        lonSum += lon;
        latSum += p.Latitude;
    }
    return {WrapFully(Round(lonSum / count_)), ClampToInt32(Round(latSum / count_)), 0};
}

bool TGeoDataObject::IsVisible(TCustomGlobe3& map)
{
    if (!TGlobeObject::IsVisible(map))
        return false;
    TPrjModel* model = map.GetProjectionModel();
    return model && model->RectVisible(Bounds, this, ClipCode);
}

void TGeoDataObject::Render()
{
    if (Presenter()) {
        TGlobeObject::Render();
        return;
    }
    TCustomGlobe3* map = Map();
    if (!map || count_ == 0)
        return;
    if (count_ == 1) {
        TPrjModel* model = map->GetProjectionModel();
        if (model && model->GeoToPixel(points_[0], 0)) {
            const TScreenPoint p = PointBuffer().At(0);
            map->GetCanvas().Ellipse(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3);
        }
        return;
    }
    map->DrawGeoDataObject(*this);
}

// ---------------------------------------------------------------------------
// TGeoDataObject: file form

void TGeoDataObject::SaveToStream(TStream& stream)
{
    // Walking back from the last point: the flags the points allow, and
    // repeated points dropped (the one at index 1 stays, so that a line of
    // two equal points keeps both).
    StoreFlags = sfCompact;
    for (int i = count_ - 1; i >= 0; --i) {
        const TGeoPoint& p = points_[static_cast<size_t>(i)];
        if (p.Height != 0)
            StoreFlags |= sfHeights;
        // Heights count too: a compact point keeps only whole arc-minutes.
        if (!OnWholeMinutes(p.Longitude) || !OnWholeMinutes(p.Latitude) || !OnWholeMinutes(p.Height))
            StoreFlags &= ~sfCompact;
        if (i >= 2 && p == points_[static_cast<size_t>(i) - 1])
            DeletePoint(i);
    }
    if (count_ > MaxStoredPointCount)
        throw EGlobeException("TGeoDataObject.SaveToStream: Too many points %d", {count_});

    const bool compact = (StoreFlags & sfCompact) != 0;
    const bool heights = (StoreFlags & sfHeights) != 0;
    const int64_t unit = compact ? GlobeUnitsPerMinute : 1;
    const int64_t limit = compact ? 127 : 32'767;
    struct TDelta {
        int64_t Lon, Lat, Height;
    };
    const auto delta = [unit](const TGeoPoint& from, const TGeoPoint& to) {
        return TDelta{to.Longitude / unit - from.Longitude / unit, to.Latitude / unit - from.Latitude / unit,
                      to.Height / unit - from.Height / unit};
    };
    const auto fits = [limit](int64_t d) { return std::llabs(d) < limit; };

    if (count_ >= 2) {
        int64_t estimate = 8;
        for (int i = 1; i < count_; ++i) {
            const TDelta d = delta(points_[static_cast<size_t>(i) - 1], points_[static_cast<size_t>(i)]);
            estimate += 4;
            if (!fits(d.Lon) || !fits(d.Lat) || !fits(d.Height))
                estimate += 6;
        }
        if (estimate < int64_t{8} * count_)
            StoreFlags |= sfDelta;
    } else {
        StoreFlags |= sfSinglePoint;
    }

    WriteHeader(stream);
    if (!(StoreFlags & sfSinglePoint))
        StreamWriteWord(stream, static_cast<int16_t>(static_cast<uint16_t>(count_)));
    StreamWriteGeoPoint(stream, count_ > 0 ? points_[0] : TGeoPoint{}, StoreFlags);
    const auto writeValue = [&stream, compact](int64_t v) {
        if (compact)
            StreamWriteByte(stream, static_cast<uint8_t>(static_cast<int8_t>(v)));
        else
            StreamWriteWord(stream, static_cast<int16_t>(v));
    };
    for (int i = 1; i < count_; ++i) {
        const TGeoPoint& p = points_[static_cast<size_t>(i)];
        if (!(StoreFlags & sfDelta)) {
            StreamWriteGeoPoint(stream, p, StoreFlags);
            continue;
        }
        const TDelta d = delta(points_[static_cast<size_t>(i) - 1], p);
        if (fits(d.Lon) && fits(d.Lat) && (!heights || fits(d.Height))) {
            writeValue(d.Lon);
            writeValue(d.Lat);
            if (heights)
                writeValue(d.Height);
        } else {
            writeValue(limit);  // the escape: a full point follows
            StreamWriteGeoPoint(stream, p, StoreFlags);
        }
    }
}

void TGeoDataObject::LoadFromStream(TStream& stream)
{
    const THeader header = ReadHeader(stream);
    const uint8_t flags = header.StoreFlags;
    const bool compact = (flags & sfCompact) != 0;
    const bool heights = (flags & sfHeights) != 0;
    const bool deltas = (flags & sfDelta) != 0;
    const int stored = (flags & sfSinglePoint) ? 1 : StreamReadWord(stream);
    // The form always holds the first point, so even a count of 0 reads one.
    const int count = std::max(stored, 1);

    // The count comes from the file: check it against the bytes left before
    // allocating, so a truncated file fails cleanly instead of reading past the end.
    const int values = heights ? 3 : 2;
    const int64_t fullPoint = int64_t{compact ? 2 : 4} * values;
    const int64_t leastPoint = deltas ? int64_t{compact ? 1 : 2} * values : fullPoint;
    if (fullPoint + (count - 1) * leastPoint > stream.Size() - stream.Position())
        throw EStreamError("Stream read error");

    std::vector<TGeoPoint> points(static_cast<size_t>(count));
    points[0] = StreamReadGeoPoint(stream, flags);
    const int64_t unit = compact ? GlobeUnitsPerMinute : 1;
    const int64_t escape = compact ? 127 : 32'767;
    const auto readValue = [&stream, compact]() -> int64_t {
        return compact ? static_cast<int8_t>(StreamReadByte(stream)) : static_cast<int16_t>(StreamReadWord(stream));
    };
    // Running coordinates in units.
    int64_t lon = points[0].Longitude / unit, lat = points[0].Latitude / unit, height = points[0].Height / unit;
    for (size_t i = 1; i < points.size(); ++i) {
        if (!deltas) {
            points[i] = StreamReadGeoPoint(stream, flags);
            continue;
        }
        const int64_t first = readValue();
        if (first == escape) {
            points[i] = StreamReadGeoPoint(stream, flags);
            lon = points[i].Longitude / unit;
            lat = points[i].Latitude / unit;
            height = points[i].Height / unit;
            continue;
        }
        lon += first;
        lat += readValue();
        if (heights)
            height += readValue();
        points[i] = {WrapFully(lon * unit), ClampToInt32(lat * unit), ClampToInt32(height * unit)};
    }

    const bool found = ApplyHeader(header);
    points_ = std::move(points);
    count_ = count;
    if (!found && Layer) {
        if (TObjectPresenter* global = Layer->FindPresenter({}, count_ == 1 ? -1 : -2))
            SetPresenter(global);
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// TSinglePointObject

void TSinglePointObject::SetPosition(const TGeoPoint& point)
{
    position_ = point;
    Invalidate();
}

void TSinglePointObject::MoveBy(int32_t deltaLongitude, int32_t deltaLatitude)
{
    position_ = {WrapFully(int64_t{position_.Longitude} + deltaLongitude),
                 ClampToInt32(int64_t{position_.Latitude} + deltaLatitude), 0};
    Invalidate();
}

void TSinglePointObject::Assign(const TGlobePersistent& source)
{
    TGlobeObject::Assign(source);
    if (const auto* other = dynamic_cast<const TGlobeObject*>(&source); other && other != this)
        SetPosition(other->GetPoint(0));
}

void TSinglePointObject::SaveToStream(TStream& stream)
{
    StoreFlags &= ~sfHeights;
    if (OnWholeMinutes(position_.Longitude) && OnWholeMinutes(position_.Latitude))
        StoreFlags |= sfCompact;
    else
        StoreFlags &= ~sfCompact;
    WriteHeader(stream);
    StreamWriteGeoPoint(stream, position_, StoreFlags);
}

void TSinglePointObject::LoadFromStream(TStream& stream)
{
    const THeader header = ReadHeader(stream);
    const TGeoPoint position = StreamReadGeoPoint(stream, header.StoreFlags & ~sfHeights);
    ApplyHeader(header);
    SetPosition(position);
}

bool TSinglePointObject::IsVisible(TCustomGlobe3& map)
{
    if (!TGlobeObject::IsVisible(map))
        return false;
    TPrjModel* model = map.GetProjectionModel();
    if (!model)
        return false;
    UpdateBoxCap(boxCap_, Bounds);
    if (model->BoxSurelyHidden(boxCap_))
        return false;
    const int64_t west = Bounds.West, east = west + Bounds.Width;
    const int32_t south = Bounds.South, north = ClampToInt32(int64_t{south} + Bounds.Height);
    const TGeoPoint corners[4] = {{WrapFully(west), south, 0},
                                  {WrapFully(east), south, 0},
                                  {WrapFully(east), north, 0},
                                  {WrapFully(west), north, 0}};
    // Only corners that project keep their place in the buffer.
    int visible = 0;
    for (const TGeoPoint& corner : corners) {
        if (model->GeoToPixel(corner, visible))
            ++visible;
    }
    if (visible == 0)
        return false;
    State |= osPartShown;
    return map.ScreenBoxVisible(visible, ClipCode);
}

// ---------------------------------------------------------------------------
// TBitmapObject

TBitmapObject::TBitmapObject(TObjectLayer* layer) : TSinglePointObject(layer)
{
}

void TBitmapObject::SetBMPFilename(const std::string& fileName)
{
    bmpFilename_ = fileName;
    bool loaded = false;
    if (!fileName.empty()) {
        try {
            loaded = Texture.LoadFromFile(fileName);
        } catch (const EGlobeException&) {
            loaded = false;
        }
    }
    if (!loaded)
        Texture.Clear();
    Texture.TransparentIndex = transparentIndex_;
    Invalidate();
}

void TBitmapObject::SetGlobeUnitsPerPixel(int32_t value)
{
    globeUnitsPerPixel_ = value;
    Invalidate();
}

void TBitmapObject::SetTransparentIndex(int32_t value)
{
    transparentIndex_ = value;
    Texture.TransparentIndex = value;
    Invalidate();
}

TColor TBitmapObject::TransparentColor() const
{
    return transparentIndex_ < 0 ? 0 : Texture.ColorOfIndex(transparentIndex_);
}

void TBitmapObject::SetTransparentColor(TColor color)
{
    SetTransparentIndex(Texture.IndexOfColor(color));
}

void TBitmapObject::Assign(const TGlobePersistent& source)
{
    TSinglePointObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBitmapObject*>(&source); other && other != this) {
        SetGlobeUnitsPerPixel(other->globeUnitsPerPixel_);
        SetBMPFilename(other->bmpFilename_);
    }
}

void TBitmapObject::SaveToStream(TStream& stream)
{
    TSinglePointObject::SaveToStream(stream);
    StreamWriteInteger(stream, globeUnitsPerPixel_);
    StreamWriteInteger(stream, transparentIndex_);
    StreamWriteShortString(stream, bmpFilename_);
}

void TBitmapObject::LoadFromStream(TStream& stream)
{
    const THeader header = ReadHeader(stream);
    const TGeoPoint position = StreamReadGeoPoint(stream, header.StoreFlags & ~sfHeights);
    const int32_t unitsPerPixel = StreamReadInteger(stream);
    const int32_t transparentIndex = StreamReadInteger(stream);
    const std::string fileName = StreamReadShortString(stream);
    ApplyHeader(header);
    SetPosition(position);
    globeUnitsPerPixel_ = unitsPerPixel;
    transparentIndex_ = transparentIndex;
    SetBMPFilename(fileName);
}

void TBitmapObject::Render()
{
    if (Presenter()) {
        TGlobeObject::Render();
        return;
    }
    if (TCustomGlobe3* map = Map(); map && Texture.HasData())
        map->GetCanvas().DrawTextureRect(Texture.Rect, Texture);
}

void TBitmapObject::UpdateBounds()
{
    if (Texture.HasData()) {
        // 64-bit products: a large bitmap at a coarse resolution passes the
        // 32-bit range; the extent is held within it.
        const int64_t width = std::clamp<int64_t>(int64_t{Texture.BitmapWidth()} * globeUnitsPerPixel_, 0, FullTurn);
        const int64_t height =
            std::clamp<int64_t>(int64_t{Texture.BitmapHeight()} * globeUnitsPerPixel_, 0, FullTurn);
        const TGeoPoint& p = Position();
        Texture.Rect = {p.Longitude, ClampToInt32(int64_t{p.Latitude} - height), static_cast<int32_t>(width),
                        static_cast<int32_t>(height)};
        Bounds = Texture.Rect;
    } else {
        Bounds = WholeWorld;
    }
    SpaceCache().reset();
    FinishBounds();
}
