// The plan's navaid seams over the map's navaid layers.
#include "plan/navlayers.h"

#include <cmath>
#include <typeinfo>
#include <string>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/magvar.h"
#include "map/navaids.h"

namespace {

// The object as a navaid of class T, or nullptr. Navaid objects are of the
// class itself nearly always, and comparing the dynamic type costs far less
// than a cast through the hierarchy (the routing's index reads every object).
template <class T>
const T* As(const TGlobeObject* Object)
{
    if (Object && typeid(*Object) == typeid(T))
        return static_cast<const T*>(Object);
    return dynamic_cast<const T*>(Object);
}

// Whether an object in the layer of Kind is that kind's navaid.
bool IsKindObject(int Kind, const TGlobeObject* Object)
{
    switch (Kind) {
    case kcNdb: return As<TNdbObject>(Object) != nullptr;
    case kcIls: return As<TIlsObject>(Object) != nullptr;
    case kcVor: return As<TVorObject>(Object) != nullptr;
    case kcAirport: return As<TAirportObject>(Object) != nullptr;
    case kcGps: return As<TGpsObject>(Object) != nullptr;
    case kcFix: return As<TFixObject>(Object) != nullptr;
    default: return dynamic_cast<const TNavaidObject*>(Object) != nullptr;
    }
}

// How near a station must lie to be "at" a position: a box of degrees, then
// a great-circle distance in metres, each bound inclusive or not.
struct TNearRule {
    long double MaxDiff;
    bool DiffInclusive;
    long double MaxMetres;
    bool MetresInclusive;
};

const TNearRule* NearRuleOf(int Kind)
{
    static constexpr TNearRule Vor{0.5L, true, 12000.0L, false};
    static constexpr TNearRule Ndb{0.4L, false, 5000.0L, true};
    static constexpr TNearRule Airport{0.3L, false, 3000.0L, false};
    switch (Kind) {
    case kcVor: return &Vor;
    case kcNdb: return &Ndb;
    case kcAirport: return &Airport;
    default: return nullptr;
    }
}

bool Within(long double Value, long double Limit, bool Inclusive)
{
    return Inclusive ? Value <= Limit : Value < Limit;
}

template <class T>
std::optional<T> CopyOf(const T* Record)
{
    if (!Record)
        return std::nullopt;
    return *Record;
}

} // namespace

void TNavLayerNavaids::SetNavLayer(TGlobeLayer* Layer, int Kind)
{
    if (Kind >= 0 && Kind < KindSlots)
        layers_[static_cast<size_t>(Kind)] = Layer;
}

TGlobeLayer* TNavLayerNavaids::NavLayer(int Kind) const
{
    return Kind >= 0 && Kind < KindSlots ? layers_[static_cast<size_t>(Kind)] : nullptr;
}

TGlobeObject* TNavLayerNavaids::ObjectAt(int Kind, int Index) const
{
    const TGlobeLayer* layer = NavLayer(Kind);
    return layer ? layer->GetObject(Index) : nullptr;
}

// ---- IPlanNavaids ------------------------------------------------------------

int TNavLayerNavaids::Count(int Kind) const
{
    const TGlobeLayer* layer = NavLayer(Kind);
    return layer ? layer->ObjectCount() : 0;
}

bool TNavLayerNavaids::Position(int Kind, int Index, int32_t& Lat, int32_t& Lon) const
{
    const TGlobeObject* object = ObjectAt(Kind, Index);
    if (!object || !IsKindObject(Kind, object) || object->GetPointCount() < 1)
        return false;
    const TGeoPoint p = object->GetPoint(0);
    Lat = p.Latitude;
    Lon = p.Longitude;
    return true;
}

const _tag_ndb_rec* TNavLayerNavaids::Ndb(int Index) const
{
    const auto* o = As<TNdbObject>(ObjectAt(kcNdb, Index));
    return o ? &o->Record() : nullptr;
}

const _tag_vor_rec* TNavLayerNavaids::Vor(int Index) const
{
    const auto* o = As<TVorObject>(ObjectAt(kcVor, Index));
    return o ? &o->Record() : nullptr;
}

const TAirportInfo* TNavLayerNavaids::Airport(int Index) const
{
    const auto* o = As<TAirportObject>(ObjectAt(kcAirport, Index));
    return o ? &o->Record() : nullptr;
}

const TGpsNode* TNavLayerNavaids::Gps(int Index) const
{
    const auto* o = As<TGpsObject>(ObjectAt(kcGps, Index));
    return o ? &o->Record() : nullptr;
}

const _tag_fix_rec* TNavLayerNavaids::Fix(int Index) const
{
    const auto* o = As<TFixObject>(ObjectAt(kcFix, Index));
    return o ? &o->Record() : nullptr;
}

// ---- look-ups by ident ---------------------------------------------------------

int TNavLayerNavaids::FindIndex(int Kind, std::string_view Ident, long double Lat, long double Lon) const
{
    auto* layer = dynamic_cast<TNavLayer*>(NavLayer(Kind));
    if (!layer || Ident.empty())
        return -1;
    return layer->FindNavaid(std::string(Ident), Lat, Lon);
}

std::optional<TAirportInfo> TNavLayerNavaids::FindAirport(std::string_view Ident, long double Lat,
                                                          long double Lon) const
{
    return CopyOf(Airport(FindIndex(kcAirport, Ident, Lat, Lon)));
}

std::optional<_tag_vor_rec> TNavLayerNavaids::FindVor(std::string_view Ident, long double Lat, long double Lon) const
{
    return CopyOf(Vor(FindIndex(kcVor, Ident, Lat, Lon)));
}

std::optional<_tag_ndb_rec> TNavLayerNavaids::FindNdb(std::string_view Ident, long double Lat, long double Lon) const
{
    return CopyOf(Ndb(FindIndex(kcNdb, Ident, Lat, Lon)));
}

std::optional<TGpsNode> TNavLayerNavaids::FindGps(std::string_view Ident, long double Lat, long double Lon) const
{
    return CopyOf(Gps(FindIndex(kcGps, Ident, Lat, Lon)));
}

// ---- look-ups by position ------------------------------------------------------

int TNavLayerNavaids::FindAtIndex(int Kind, long double Lat, long double Lon) const
{
    const TNearRule* rule = NearRuleOf(Kind);
    if (!rule)
        return -1;
    const int count = Count(Kind);
    for (int i = 0; i < count; ++i) {
        int32_t la = 0, lo = 0;
        // The record's own position: the map point has the same latitude
        // and the longitude wrapped, which the short-way difference absorbs.
        if (!Position(Kind, i, la, lo))
            continue;
        const long double lat = GlobeUnitsToDegrees(la);
        const long double lon = GlobeUnitsToDegrees(lo);
        const long double dLat = std::fabs(lat - Lat);
        const long double dLon = LongitudeSeparation(lon, Lon);
        if (!Within(dLat, rule->MaxDiff, rule->DiffInclusive) || !Within(dLon, rule->MaxDiff, rule->DiffInclusive))
            continue;
        if (Within(GreatCircleDistance(Lat, Lon, lat, lon), rule->MaxMetres, rule->MetresInclusive))
            return i;
    }
    return -1;
}

std::optional<_tag_vor_rec> TNavLayerNavaids::FindVorAt(long double Lat, long double Lon) const
{
    return CopyOf(Vor(FindAtIndex(kcVor, Lat, Lon)));
}

std::optional<_tag_ndb_rec> TNavLayerNavaids::FindNdbAt(long double Lat, long double Lon) const
{
    return CopyOf(Ndb(FindAtIndex(kcNdb, Lat, Lon)));
}

std::optional<TPlanAirport> TNavLayerNavaids::FindAirportAt(long double Lat, long double Lon) const
{
    const auto* o = dynamic_cast<const TAirportObject*>(ObjectAt(kcAirport, FindAtIndex(kcAirport, Lat, Lon)));
    if (!o)
        return std::nullopt;
    TPlanAirport result;
    result.Info = o->Record();
    result.Runways.assign(o->Runways().begin(), o->Runways().end());
    result.Parkings.assign(o->Parkings().begin(), o->Parkings().end());
    return result;
}

long double TNavLayerNavaids::MagneticVariation(long double Lat, long double Lon) const
{
    return magVar_ ? magVar_->GetVariation(Lat, Lon) : 0;
}

TAltitudeMode TNavLayerNavaids::AltitudeMode() const
{
    return altitudeMode_ ? altitudeMode_() : amAircraft;
}
