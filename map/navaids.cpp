// Navaid objects filled from their navigation-database records, and the
// layers that find a navaid by ident near a position. The presenters are in
// navaids_presenters.cpp.
#include "map/navaids.h"

#include <algorithm>
#include <cstring>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "platform/cp1252.h"

namespace {

constexpr size_t MaxDisplayNameBytes = 35;
constexpr size_t MaxSubRecords = 65535;  // the records' counts are 16 bits

// An ident field as the object's title: the bytes up to the first NUL,
// lower-cased (idents are letters and digits).
std::string LowerIdent(const char* Field, size_t Size)
{
    std::string text = FixedString(Field, Size);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return Cp1252ToUtf8(text);
}

template <class T>
void CapCount(std::vector<T>& items)
{
    if (items.size() > MaxSubRecords)
        items.resize(MaxSubRecords);
}

// The field up to its first NUL equals Ident, byte for byte.
bool IdentEquals(const char* Field, size_t Size, const std::string& Ident)
{
    const void* nul = std::memchr(Field, 0, Size);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - Field) : Size;
    return length == Ident.size() && std::memcmp(Field, Ident.data(), length) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TNavaidObject

TNavaidObject::TNavaidObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TSinglePointObject(layer, std::string(), id, presenter)
{
}

void TNavaidObject::SetRecordPosition(int32_t Lat, int32_t Lon)
{
    SetPosition(MakeGeoPoint(Lon, Lat));
}

void TNavaidObject::SetDisplayNameBytes(std::string_view Cp1252)
{
    DisplayName = Cp1252ToUtf8(Cp1252.substr(0, std::min(Cp1252.size(), MaxDisplayNameBytes)));
}

// ---------------------------------------------------------------------------
// Radio navaids and user waypoints

TNdbObject::TNdbObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TNdbObject::AssignRecord(const _tag_ndb_rec& Record)
{
    record_ = Record;
    Title = LowerIdent(Record.Ident, sizeof Record.Ident);
    SetDisplayNameBytes(FixedString(Record.Name));
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

TVorObject::TVorObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TVorObject::AssignRecord(const _tag_vor_rec& Record)
{
    record_ = Record;
    Title = LowerIdent(Record.Ident, sizeof Record.Ident);
    SetDisplayNameBytes(FixedString(Record.Name));
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

TIlsObject::TIlsObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TIlsObject::AssignRecord(const _tag_ils_rec& Record)
{
    record_ = Record;
    Title = LowerIdent(Record.Ident, sizeof Record.Ident);
    SetDisplayNameBytes(FixedString(Record.Name));
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

TFixObject::TFixObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TFixObject::AssignRecord(const _tag_fix_rec& Record)
{
    record_ = Record;
    Title = LowerIdent(Record.Ident, sizeof Record.Ident);
    DisplayName.clear();
    KindCode = kcFix;
    SetRecordPosition(Record.Lat, Record.Lon);
}

// ---------------------------------------------------------------------------
// GPS waypoints and airports

TGpsObject::TGpsObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TGpsObject::AssignRecord(const TGpsNode& Record, std::vector<_tag_rte_rec_v4> Segments)
{
    CapCount(Segments);
    record_ = Record;
    record_.RouteCount = static_cast<uint16_t>(Segments.size());
    segments_ = std::move(Segments);
    labelPlaces_.clear();
    Title = LowerIdent(Record.Ident, sizeof Record.Ident);
    SetDisplayNameBytes(FormatRegionIdent(&record_));
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

TAirportObject::TAirportObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TAirportObject::AssignRecord(const TAirportInfo& Record, std::vector<_tag_rwy_rec> Runways,
                                  std::vector<_tag_freq_rec> Frequencies, std::vector<_tag_parking_rec41> Parkings)
{
    CapCount(Runways);
    CapCount(Frequencies);
    CapCount(Parkings);
    record_ = Record;
    record_.RunwayCount = static_cast<uint16_t>(Runways.size());
    record_.FreqCount = static_cast<uint16_t>(Frequencies.size());
    record_.ParkingCount = static_cast<uint16_t>(Parkings.size());
    runways_ = std::move(Runways);
    frequencies_ = std::move(Frequencies);
    parkings_ = std::move(Parkings);
    // The ICAO ident keeps its case: airports are looked up as stored.
    Title = Cp1252ToUtf8(FixedString(Record.Ident));
    SetDisplayNameBytes(FixedString(Record.Name));
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

// ---------------------------------------------------------------------------
// Markers and the rest

TMarkerObject::TMarkerObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

void TMarkerObject::AssignRecord(const _tag_imo_rec& Record)
{
    switch (Record.Kind) {
    case kcInnerMarker: Title = "Im"; break;
    case kcMiddleMarker: Title = "Mm"; break;
    case kcOuterMarker: Title = "Om"; break;
    default: Title.clear(); break;
    }
    DisplayName.clear();
    KindCode = Record.Kind;
    SetRecordPosition(Record.Lat, Record.Lon);
}

_tag_imo_rec TMarkerObject::Record() const
{
    const TGeoPoint p = Position();
    return _tag_imo_rec{static_cast<uint16_t>(KindCode), static_cast<uint16_t>(sizeof(_tag_imo_rec)), p.Latitude,
                        p.Longitude};
}

TRouteObject::TRouteObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TNavaidObject(layer, presenter, id)
{
}

TCenterObject::TCenterObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TGeoDataObject(layer, std::string(), id, presenter)
{
}

void TCenterObject::AssignRecord(const TControlCenterInfo& Record)
{
    record_ = Record;
    Title = Cp1252ToUtf8(FixedString(Record.Name));
}

void TCenterObject::SetOutline(std::span<const _TagPointEntry> Points)
{
    Clear();
    if (Points.empty()) {
        Invalidate();
        return;
    }
    SetCapacity(static_cast<int>(Points.size()) + 1);
    for (const _TagPointEntry& p : Points)
        AddPoint(MakeGeoPoint(p.Lon, p.Lat));
    AddPoint(MakeGeoPoint(Points[0].Lon, Points[0].Lat));
    Invalidate();
}

TTaxiObject::TTaxiObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id)
    : TSinglePointObject(layer, std::string(), id, presenter)
{
}

void TTaxiObject::AssignEntries(std::vector<_tag_taxy_path> Paths, std::vector<_tag_taxy_point_t> Points)
{
    CapCount(Paths);
    CapCount(Points);
    paths_ = std::move(Paths);
    points_ = std::move(Points);
    SetPosition(points_.empty() ? TGeoPoint{} : MakeGeoPoint(points_[0].Lon, points_[0].Lat));
}

// ---------------------------------------------------------------------------
// Layers

bool TNavLayer::IsNear(const TGlobeObject& Object, long double Latitude, long double Longitude)
{
    const TGeoPoint p = Object.GetPoint(0);
    const long double lat = static_cast<long double>(p.Latitude) / GlobeUnitsPerDegree;
    const long double lon = static_cast<long double>(p.Longitude) / GlobeUnitsPerDegree;
    return GreatCircleDistance(Latitude, Longitude, lat, lon) < FindNavaidRadiusMetres;
}

int TNavLayer::FindNavaid(const std::string&, long double, long double)
{
    return -1;
}

namespace {

// The first object of class T whose ident field (picked by Field) is Ident
// and that lies near the position.
template <class T, class FieldOf>
int FindNavaidIn(const std::vector<TGlobeObject*>& Objects, const std::string& Ident, long double Latitude,
                 long double Longitude, FieldOf Field, bool (*Near)(const TGlobeObject&, long double, long double))
{
    for (size_t i = 0; i < Objects.size(); ++i) {
        const auto* object = dynamic_cast<const T*>(Objects[i]);
        if (!object)
            continue;
        const auto& field = Field(*object);
        if (IdentEquals(field, sizeof field, Ident) && Near(*object, Latitude, Longitude))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int TGpsLayer::FindNavaid(const std::string& Ident, long double Latitude, long double Longitude)
{
    return FindNavaidIn<TGpsObject>(
        Objects(), Ident, Latitude, Longitude, [](const TGpsObject& o) -> const auto& { return o.Record().Ident; },
        &IsNear);
}

int TAirportLayer::FindNavaid(const std::string& Ident, long double Latitude, long double Longitude)
{
    return FindNavaidIn<TAirportObject>(
        Objects(), Ident, Latitude, Longitude,
        [](const TAirportObject& o) -> const auto& { return o.Record().Ident; }, &IsNear);
}

int TVorLayer::FindNavaid(const std::string& Ident, long double Latitude, long double Longitude)
{
    return FindNavaidIn<TVorObject>(
        Objects(), Ident, Latitude, Longitude, [](const TVorObject& o) -> const auto& { return o.Record().Ident; },
        &IsNear);
}

int TNdbLayer::FindNavaid(const std::string& Ident, long double Latitude, long double Longitude)
{
    return FindNavaidIn<TNdbObject>(
        Objects(), Ident, Latitude, Longitude, [](const TNdbObject& o) -> const auto& { return o.Record().Ident; },
        &IsNear);
}
