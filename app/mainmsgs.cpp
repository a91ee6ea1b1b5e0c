// The main window's private messages and WM_COPYDATA look-ups: getters over
// the navaid layers and the plan, the few commands the plug-ins and the link
// thread may trigger, and the plan details line. Everything runs on the
// user-interface thread, nested inside a plug-in call when a plug-in sends.
//
// Every pointer a caller hands in is checked for null before it is read, and
// every index is checked against the count it indexes before anything is
// touched; a bad argument answers 0.
#include "app/mainmsgs.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/mainconsts.h"
#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/magvar.h"
#include "map/mapcolors.h"
#include "map/navaids.h"
#include "plan/kvxmsgs.h"
#include "plan/plnobj.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/records.h"

namespace {

// A look-up's window around the query point, degrees, and its radius, metres.
constexpr long double NearWindowDegrees = 0.5L;
constexpr long double NearRadiusMetres = 5500.0L;

// Pounds per US gallon of fuel.
constexpr long double JetFuelWeight = 6.7L;
constexpr long double OtherFuelWeight = 6.0L;

// Index arguments travel as the low 32 bits of the message parameter.
int32_t IndexArg(uintptr_t Value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(Value));
}

template <class T>
LRESULT PointerResult(const T* Pointer)
{
    return reinterpret_cast<LRESULT>(Pointer);
}

int LayerCount(IKvxMessageHost& Host, int Kind)
{
    const TNavLayer* layer = Host.NavLayer(Kind);
    return layer ? layer->ObjectCount() : 0;
}

// The object at Index of the layer of Kind, when it is of class T; nullptr
// for an index outside 0..count - 1 (checked before the layer is asked).
template <class T>
const T* ObjectAt(IKvxMessageHost& Host, int Kind, int32_t Index)
{
    const TNavLayer* layer = Host.NavLayer(Kind);
    if (!layer || Index < 0 || Index >= layer->ObjectCount())
        return nullptr;
    return dynamic_cast<const T*>(layer->GetObject(Index));
}

// One airport sub-record: the airport index against the airport count, then
// the sub-index against the count the airport record states (and the array
// the object holds, which agrees with it).
template <class T>
const T* AirportSubRecord(IKvxMessageHost& Host, int32_t AirportIndex, int32_t Index, uint16_t TAirportInfo::*Count,
                          std::span<const T> (TAirportObject::*Array)() const)
{
    const TAirportObject* airport = ObjectAt<TAirportObject>(Host, kcAirport, AirportIndex);
    if (!airport)
        return nullptr;
    const std::span<const T> items = (airport->*Array)();
    if (Index < 0 || Index >= airport->Record().*Count || static_cast<size_t>(Index) >= items.size())
        return nullptr;
    return &items[static_cast<size_t>(Index)];
}

// ---- look-ups near a point

std::string QueryIdent(const TNavaidQuery& Query)
{
    return FixedString(Query.Ident);
}

// Half a degree window first (cheap, and it keeps the great-circle test to
// a few candidates), then the ident, then the distance.
bool InWindow(const TNavaidQuery& Query, int32_t Lat, int32_t Lon)
{
    return std::fabs((static_cast<long double>(Query.Latitude) - Lat) / UnitsPerDegree) < NearWindowDegrees &&
           std::fabs((static_cast<long double>(Query.Longitude) - Lon) / UnitsPerDegree) < NearWindowDegrees;
}

bool InRadius(const TNavaidQuery& Query, int32_t Lat, int32_t Lon)
{
    return GreatCircleDistance(Query.Latitude / UnitsPerDegree, Query.Longitude / UnitsPerDegree, Lat / UnitsPerDegree,
                               Lon / UnitsPerDegree) < NearRadiusMetres;
}

template <class T>
const T* FindNear(const TNavLayer& Layer, const TNavaidQuery& Query)
{
    const std::string ident = QueryIdent(Query);
    for (const TGlobeObject* object : Layer.Objects()) {
        const T* navaid = dynamic_cast<const T*>(object);
        if (!navaid)
            continue;
        const auto& record = navaid->Record();
        if (InWindow(Query, record.Lat, record.Lon) && FixedString(record.Ident) == ident &&
            InRadius(Query, record.Lat, record.Lon))
            return navaid;
    }
    return nullptr;
}

// ---- intersection blocks

struct TGpsBlockCache {
    // The GPS layer the blocks were made from and its object count then.
    const TNavLayer* Layer = nullptr;
    int Count = -1;
    // The layer's positions in ascending byte order of the idents (a stable
    // order: equal idents keep their layer order). The plug-ins' look-ups
    // halve the list WM_KVX_GET_GPS hands out, so it must come sorted; the
    // database is, but a point inserted by the user joins the layer at its
    // end.
    std::vector<int> Order;
    // Keyed by object; a vector's bytes keep their address when the map
    // rehashes, so a block moves only when it is rebuilt or dropped.
    std::unordered_map<const TGpsObject*, std::vector<std::byte>> Blocks;
};

TGpsBlockCache& GpsCache()
{
    static TGpsBlockCache cache;
    return cache;
}

std::string_view GpsIdent(const TGlobeObject* Object)
{
    const auto* gps = dynamic_cast<const TGpsObject*>(Object);
    if (!gps)
        return {};
    const auto& ident = gps->Record().Ident;
    return std::string_view(ident, strnlen(ident, sizeof ident));
}

// Drops every block and sorts the layer anew when the GPS layer is not the
// one the blocks came from.
void CheckGpsLayer(const TNavLayer* Layer)
{
    TGpsBlockCache& cache = GpsCache();
    const int count = Layer ? Layer->ObjectCount() : 0;
    if (cache.Layer != Layer || cache.Count != count) {
        cache.Blocks.clear();
        cache.Layer = Layer;
        cache.Count = count;
        cache.Order.resize(static_cast<size_t>(count));
        std::iota(cache.Order.begin(), cache.Order.end(), 0);
        // std::string_view compares bytes as unsigned characters.
        std::stable_sort(cache.Order.begin(), cache.Order.end(), [Layer](int a, int b) {
            return GpsIdent(Layer->GetObject(a)) < GpsIdent(Layer->GetObject(b));
        });
    }
}

// The intersection at Index of the sorted list; nullptr outside it.
const TGpsObject* SortedGpsAt(IKvxMessageHost& Host, int32_t Index)
{
    CheckGpsLayer(Host.NavLayer(kcGps));
    const TGpsBlockCache& cache = GpsCache();
    if (Index < 0 || Index >= cache.Count)
        return nullptr;
    return ObjectAt<TGpsObject>(Host, kcGps, cache.Order[static_cast<size_t>(Index)]);
}

LRESULT GpsResult(const TGpsObject* Object)
{
    return Object ? PointerResult(GpsRecordBlock(*Object)) : 0;
}

// ---- WM_COPYDATA

LRESULT HandleCopyData(IKvxMessageHost& Host, const COPYDATASTRUCT* Data)
{
    if (!Data || !Data->lpData)
        return 0;
    switch (Data->dwData) {
    case KVX_CD_FIND_VOR:
    case KVX_CD_FIND_NDB:
    case KVX_CD_FIND_GPS: {
        if (Data->cbData != sizeof(TNavaidQuery))
            return 0;
        TNavaidQuery query;
        std::memcpy(&query, Data->lpData, sizeof query);
        if (Data->dwData == KVX_CD_FIND_VOR) {
            const TNavLayer* layer = Host.NavLayer(kcVor);
            const TVorObject* vor = layer ? FindVorNear(*layer, query) : nullptr;
            return vor ? PointerResult(&vor->Record()) : 0;
        }
        if (Data->dwData == KVX_CD_FIND_NDB) {
            const TNavLayer* layer = Host.NavLayer(kcNdb);
            const TNdbObject* ndb = layer ? FindNdbNear(*layer, query) : nullptr;
            return ndb ? PointerResult(&ndb->Record()) : 0;
        }
        const TNavLayer* layer = Host.NavLayer(kcGps);
        CheckGpsLayer(layer);
        return GpsResult(layer ? FindGpsNear(*layer, query) : nullptr);
    }
    case KVX_CD_MAP_COLORS:
        if (!ReceiveMapColors(*Data, Host.MapColors()))
            return 0;
        Host.ApplyMapColors();
        Host.ApplyMapBaseColors();
        return 1;
    default:
        return 0;
    }
}

// The binary angle of a variation in degrees: 2^32 is a full turn, wrapped
// into the signed 32-bit range.
LRESULT VariationAngle(long double Degrees)
{
    const int64_t turns = Round(Degrees / 360.0L * 4294967296.0L);
    return static_cast<int32_t>(static_cast<uint32_t>(turns));
}

LRESULT FindAirport(IKvxMessageHost& Host, const char* Ident)
{
    const TNavLayer* layer = Host.NavLayer(kcAirport);
    if (!Ident || !layer)
        return 0;
    const std::string_view wanted(Ident);
    for (const TGlobeObject* object : layer->Objects()) {
        const auto* airport = dynamic_cast<const TAirportObject*>(object);
        if (airport && FixedString(airport->Record().Ident) == wanted)
            return PointerResult(airport);
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------

std::string FormatPlanDetails(const TAircraftBlock& Aircraft, const char* Alternate, const TFlightPlanObject* Plan)
{
    // A log that could not be computed has no fuel to sum: say why instead.
    if (const std::string leg = Plan ? Plan->UnsolvedLegText() : std::string(); !leg.empty())
        return Format("Using Aircraft %s, Alternate: %s, Plan cannot be computed: leg %s cannot be flown in its wind",
                      {Cp1252ToUtf8(FixedString(Aircraft.Name)), Cp1252ToUtf8(Alternate ? Alternate : "n/a"), leg});
    long double gallons = 0;
    if (Plan) {
        for (const TLegRecord& leg : Plan->Legs())
            gallons += leg.nFuel;
    }
    const long double pounds = gallons * (Aircraft.CraftType == ctJet ? JetFuelWeight : OtherFuelWeight);
    return Format("Using Aircraft %s, Alternate: %s, Req. Fuel: %0.0f lbs",
                  {Cp1252ToUtf8(FixedString(Aircraft.Name)), Cp1252ToUtf8(Alternate ? Alternate : "n/a"), pounds});
}

const TVorObject* FindVorNear(const TNavLayer& Layer, const TNavaidQuery& Query)
{
    return FindNear<TVorObject>(Layer, Query);
}

const TNdbObject* FindNdbNear(const TNavLayer& Layer, const TNavaidQuery& Query)
{
    return FindNear<TNdbObject>(Layer, Query);
}

const TGpsObject* FindGpsNear(const TNavLayer& Layer, const TNavaidQuery& Query)
{
    return FindNear<TGpsObject>(Layer, Query);
}

const TGpsNode* GpsRecordBlock(const TGpsObject& Object)
{
    const TGpsNode& head = Object.Record();
    const std::span<const _tag_rte_rec_v4> segments = Object.Segments();
    const size_t segmentBytes = segments.size_bytes();
    std::vector<std::byte>& block = GpsCache().Blocks[&Object];
    // The object guarantees RouteCount == segments.size(), so the block is
    // exactly as long as a reader following RouteCount expects.
    const bool current = block.size() == sizeof head + segmentBytes &&
                         std::memcmp(block.data(), &head, sizeof head) == 0 &&
                         (segmentBytes == 0 || std::memcmp(block.data() + sizeof head, segments.data(), segmentBytes) == 0);
    if (!current) {
        std::vector<std::byte> fresh(sizeof head + segmentBytes);
        std::memcpy(fresh.data(), &head, sizeof head);
        if (segmentBytes)
            std::memcpy(fresh.data() + sizeof head, segments.data(), segmentBytes);
        block = std::move(fresh);
    }
    return reinterpret_cast<const TGpsNode*>(block.data());
}

void DropGpsRecordBlocks()
{
    TGpsBlockCache& cache = GpsCache();
    cache.Blocks.clear();
    cache.Order.clear();
    cache.Layer = nullptr;
    cache.Count = -1;
}

bool HandleKvxMessage(IKvxMessageHost& Host, UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT& Result)
{
    Result = 0;
    TFlightPlanObject* plan = Host.FlightPlan();
    const int32_t index = IndexArg(wParam);
    const int32_t subIndex = IndexArg(static_cast<uintptr_t>(lParam));

    switch (Msg) {
    // ---- counts and getters over the navaid layers
    case WM_KVX_GET_GPS_COUNT:
        Result = LayerCount(Host, kcGps);
        return true;
    case WM_KVX_GET_AIRPORT_COUNT:
        Result = LayerCount(Host, kcAirport);
        return true;
    case WM_KVX_GET_VOR_COUNT:
        Result = LayerCount(Host, kcVor);
        return true;
    case WM_KVX_GET_NDB_COUNT:
        Result = LayerCount(Host, kcNdb);
        return true;
    case WM_KVX_GET_FIX_COUNT:
        Result = LayerCount(Host, kcFix);
        return true;
    case WM_KVX_GET_ILS_COUNT:
        Result = LayerCount(Host, kcIls);
        return true;
    case WM_KVX_GET_AIRPORT:
        if (const auto* airport = ObjectAt<TAirportObject>(Host, kcAirport, index))
            Result = PointerResult(&airport->Record());
        return true;
    case WM_KVX_GET_VOR:
        if (const auto* vor = ObjectAt<TVorObject>(Host, kcVor, index))
            Result = PointerResult(&vor->Record());
        return true;
    case WM_KVX_GET_NDB:
        if (const auto* ndb = ObjectAt<TNdbObject>(Host, kcNdb, index))
            Result = PointerResult(&ndb->Record());
        return true;
    case WM_KVX_GET_FIX:
        if (const auto* fix = ObjectAt<TFixObject>(Host, kcFix, index))
            Result = PointerResult(&fix->Record());
        return true;
    case WM_KVX_GET_ILS:
        if (const auto* ils = ObjectAt<TIlsObject>(Host, kcIls, index))
            Result = PointerResult(&ils->Record());
        return true;
    case WM_KVX_GET_GPS:
        Result = GpsResult(SortedGpsAt(Host, index));
        return true;
    case WM_KVX_GET_AIRPORT_RUNWAY:
        Result = PointerResult(
            AirportSubRecord<_tag_rwy_rec>(Host, index, subIndex, &TAirportInfo::RunwayCount, &TAirportObject::Runways));
        return true;
    case WM_KVX_GET_AIRPORT_FREQUENCY:
        Result = PointerResult(AirportSubRecord<_tag_freq_rec>(Host, index, subIndex, &TAirportInfo::FreqCount,
                                                               &TAirportObject::Frequencies));
        return true;
    case WM_KVX_GET_AIRPORT_GATE:
        Result = PointerResult(AirportSubRecord<_tag_parking_rec41>(Host, index, subIndex, &TAirportInfo::ParkingCount,
                                                                    &TAirportObject::Parkings));
        return true;
    case WM_KVX_FIND_AIRPORT:
        Result = FindAirport(Host, reinterpret_cast<const char*>(lParam));
        return true;

    // ---- the plan
    case WM_KVX_GET_LEG_COUNT:
        Result = plan ? plan->LegCount() : 0;
        return true;
    case WM_KVX_GET_LEG:
        if (plan && index >= 0 && index < plan->LegCount())
            Result = PointerResult(plan->GetLeg(index));
        return true;
    case WM_KVX_ADD_LEG:
        // The plan copies the record; nothing is recomputed until the sender
        // asks for it.
        if (plan && wParam)
            Result = plan->AddLeg(*reinterpret_cast<const TLegRecord*>(wParam));
        return true;
    case WM_KVX_RECALCULATE_PLAN:
        if (plan)
            plan->Recalculate();
        return true;
    case WM_KVX_GET_CRUISE_ALTITUDE:
        if (plan)
            Result = static_cast<LRESULT>(Round(static_cast<long double>(plan->CruiseAltitude()) * 100.0L));
        return true;
    case WM_KVX_HAS_ALTERNATE:
        Result = plan && plan->HasAlternate() ? 1 : 0;
        return true;
    case WM_KVX_GET_ALTERNATE:
        if (plan)
            Result = PointerResult(&plan->Alternate());
        return true;
    case WM_KVX_SET_ALTITUDE_MODE: {
        const int mode = static_cast<int>(wParam & 0xFF);
        if (mode == amAutomatic || mode == amAircraft || mode == amManual)
            Host.RunAltitudeAction(mode);
        return true;
    }
    case WM_KVX_PLAN_CHANGED: {
        const auto* aircraft = reinterpret_cast<const TAircraftBlock*>(wParam);
        Host.SetPlanDetails(
            FormatPlanDetails(aircraft ? *aircraft : Host.Aircraft(), reinterpret_cast<const char*>(lParam), plan));
        return true;
    }
    case WM_KVX_AUTOROUTE_OPTIONS:
        Host.ShowAutoRouteOptions();
        return true;

    // ---- aircraft, map, simulator link
    case WM_KVX_GET_AIRCRAFT:
        Result = PointerResult(&Host.Aircraft());
        return true;
    case WM_KVX_AIRCRAFT_CHANGED:
        if (lParam)
            std::memmove(&Host.Aircraft(), reinterpret_cast<const void*>(lParam), sizeof(TAircraftBlock));
        return true;
    case WM_KVX_REDRAW_MAP:
        Host.RedrawMap();
        return true;
    case WM_KVX_GET_MAGVAR: {
        const long double lat = IndexArg(wParam) / UnitsPerDegree;
        const long double lon = subIndex / UnitsPerDegree;
        Result = VariationAngle(Host.MagVar().GetVariation(lat, lon));
        return true;
    }
    case WM_KVX_CENTER_AIRCRAFT:
        Host.CenterMapOn(IndexArg(wParam), subIndex);
        return true;
    case WM_KVX_SIM_TICK:
        return true;
    case WM_KVX_SIM_LINK_LOST:
        Host.SimLinkLost();
        return true;

    // ---- standard messages
    case WM_COPYDATA:
        Result = HandleCopyData(Host, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return true;
    case WM_HELP:
        Host.ShowHelpContext(MainWindowHelpContext);
        Result = 1;
        return true;
    default:
        return false;
    }
}
