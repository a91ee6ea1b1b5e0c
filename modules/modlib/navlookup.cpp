// Navaid look-ups over the main window's messages, and the leg builders.
#include "modules/modlib/navlookup.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "modules/modlib/navcalc.h"
#include "plan/kvxmsgs.h"

namespace {

constexpr double UnitsPerDegree = 5'400'000.0;

double Degrees(int32_t Units) { return Units / UnitsPerDegree; }

LRESULT Send(HWND Window, UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return KvxSendMessage(Window, Msg, wParam, lParam);
}

// A record's ident: up to its first zero byte or the end of its field.
template <size_t N>
std::string_view IdentOf(const char (&Field)[N])
{
    const void* nul = std::memchr(Field, 0, N);
    return std::string_view(Field, nul ? static_cast<const char*>(nul) - Field : N);
}

// The kinds the look-ups search: the message pair, where the record keeps
// its ident and position, and the distance limit.
template <class Record>
struct TLookupKind {
    UINT CountMsg;
    UINT GetMsg;
    double Limit;
};

template <class Record>
const Record* RecordAt(HWND Window, const TLookupKind<Record>& Kind, int Index)
{
    return reinterpret_cast<const Record*>(Send(Window, Kind.GetMsg, static_cast<WPARAM>(static_cast<uint32_t>(Index))));
}

// Halving search for the ident, then a walk over the records of that ident
// for the first one nearer than the limit. The walk starts at the first
// record of the ident, wherever the halving landed among them, so a near
// record that sorts before a far one of the same ident is still found.
template <class Record>
const Record* FindNear(HWND Window, const TLookupKind<Record>& Kind, const char* Ident, double Lat, double Lon)
{
    if (!Ident)
        return nullptr;
    const std::string_view wanted(Ident);
    const int count = static_cast<int>(Send(Window, Kind.CountMsg));
    int lo = 0;
    int hi = count - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const Record* record = RecordAt(Window, Kind, mid);
        // A record the window does not give matches nothing: no way to tell
        // which half to search on.
        if (!record)
            return nullptr;
        // std::string_view compares bytes as unsigned characters.
        const int order = IdentOf(record->Ident).compare(wanted);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            found = mid;
            break;
        }
    }
    if (found < 0)
        return nullptr;
    while (found > 0) {
        const Record* before = RecordAt(Window, Kind, found - 1);
        if (!before || IdentOf(before->Ident) != wanted)
            break;
        --found;
    }
    for (int i = found; i < count; ++i) {
        const Record* record = RecordAt(Window, Kind, i);
        if (!record || IdentOf(record->Ident) != wanted)
            break;
        if (gc_distance(Lat, Lon, Degrees(record->Lat), Degrees(record->Lon)) < Kind.Limit)
            return record;
    }
    return nullptr;
}

// Copies at most Max characters of the text, up to its zero byte, and
// terminates: Field must hold Max + 1 bytes.
void CopyText(char* Field, size_t Max, std::string_view Text)
{
    const size_t n = Text.size() < Max ? Text.size() : Max;
    std::memcpy(Field, Text.data(), n);
    Field[n] = '\0';
}

void SetIdent(TLegRecord* Leg, std::string_view Ident) { CopyText(Leg->szId, sizeof Leg->szId - 1, Ident); }
void SetName(TLegRecord* Leg, std::string_view Name) { CopyText(Leg->szName, sizeof Leg->szName - 1, Name); }

void StartLeg(TLegRecord* Leg, uint16_t Kind, int32_t Lat, int32_t Lon)
{
    *Leg = blank_leg(Kind);
    Leg->nLatY = Degrees(Lat);
    Leg->nLonX = Degrees(Lon);
}

// VOR and NDB share their first fields.
template <class Record>
void RadioLeg(const Record* Navaid, TLegRecord* Leg, uint16_t Kind)
{
    StartLeg(Leg, Kind, Navaid->Lat, Navaid->Lon);
    Leg->nAlt = Navaid->Elevation;
    Leg->nOriginalAlt = Navaid->Elevation;
    Leg->nFreq = Navaid->Freq * 1e-6;
    Leg->wRange = Navaid->Range * 0.1;
    SetIdent(Leg, IdentOf(Navaid->Ident));
    SetName(Leg, IdentOf(Navaid->Name));
}

} // namespace

TLegRecord blank_leg(uint16_t kind)
{
    TLegRecord leg;
    std::memset(&leg, 0, sizeof leg);
    leg.wType = kind;
    leg.Size = LegRecordSize;
    return leg;
}

const _tag_vor_rec* find_vor_near(HWND window, const char* ident, double latitude, double longitude)
{
    static constexpr TLookupKind<_tag_vor_rec> kind{WM_KVX_GET_VOR_COUNT, WM_KVX_GET_VOR, FIND_VOR_LIMIT};
    return FindNear(window, kind, ident, latitude, longitude);
}

const _tag_ndb_rec* find_ndb_near(HWND window, const char* ident, double latitude, double longitude)
{
    static constexpr TLookupKind<_tag_ndb_rec> kind{WM_KVX_GET_NDB_COUNT, WM_KVX_GET_NDB, FIND_NDB_LIMIT};
    return FindNear(window, kind, ident, latitude, longitude);
}

const TAirportInfo* find_airport_near(HWND window, const char* ident, double latitude, double longitude)
{
    static constexpr TLookupKind<TAirportInfo> kind{WM_KVX_GET_AIRPORT_COUNT, WM_KVX_GET_AIRPORT,
                                                    FIND_AIRPORT_LIMIT};
    return FindNear(window, kind, ident, latitude, longitude);
}

const TGpsNode* find_gps_near(HWND window, const char* ident, double latitude, double longitude)
{
    static constexpr TLookupKind<TGpsNode> kind{WM_KVX_GET_GPS_COUNT, WM_KVX_GET_GPS, FIND_GPS_LIMIT};
    return FindNear(window, kind, ident, latitude, longitude);
}

int find_ils_near(HWND window, double latitude, double longitude, double range_feet, double heading, int* first,
                  int* second)
{
    int found[2] = {-1, -1};
    const double limit = range_feet * 0.3048;
    const int count = static_cast<int>(Send(window, WM_KVX_GET_ILS_COUNT));
    for (int i = 0; i < count; ++i) {
        const auto* ils = reinterpret_cast<const _tag_ils_rec*>(
            Send(window, WM_KVX_GET_ILS, static_cast<WPARAM>(static_cast<uint32_t>(i))));
        if (!ils)
            continue;
        const double lat = Degrees(ils->Lat);
        const double lon = Degrees(ils->Lon);
        if (lat < latitude - 0.5 || lat > latitude + 0.5 || lon < longitude - 0.5 || lon > longitude + 0.5)
            continue;
        double bearing = 0;
        if (!(gc_distance_course(lat, lon, latitude, longitude, &bearing) < limit))
            continue;
        const double course = ils->Course * 360.0 / 65536.0;
        const auto serves = [&](double h) {
            return std::fabs(heading_difference(bearing, h)) < 5 && std::fabs(heading_difference(bearing, course)) < 5;
        };
        if (serves(heading)) {
            found[heading >= 180 ? 1 : 0] = i;
            continue;
        }
        double reciprocal = heading + 180;
        if (reciprocal > 360)
            reciprocal -= 360;
        if (serves(reciprocal))
            found[reciprocal >= 180 ? 1 : 0] = i;
    }
    if (first)
        *first = found[0];
    if (second)
        *second = found[1];
    return (found[0] != -1 ? 1 : 0) + (found[1] != -1 ? 1 : 0);
}

const void* find_navaid_copydata(HWND window, uintptr_t kind, const char* ident, double latitude, double longitude)
{
    TNavaidQuery query{};
    if (ident)
        CopyText(query.Ident, sizeof query.Ident - 1, ident);
    query.Latitude = static_cast<int32_t>(std::lround(latitude * UnitsPerDegree));
    query.Longitude = static_cast<int32_t>(std::lround(longitude * UnitsPerDegree));
    COPYDATASTRUCT data{kind, static_cast<uint32_t>(sizeof query), &query};
    return reinterpret_cast<const void*>(Send(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
}

void leg_from_airport(const TAirportInfo* airport, TLegRecord* leg)
{
    StartLeg(leg, kcAirport, airport->Lat, airport->Lon);
    leg->nAlt = airport->Elevation;
    leg->nOriginalAlt = airport->Elevation;
    SetIdent(leg, IdentOf(airport->Ident));
    SetName(leg, IdentOf(airport->Name));
}

void leg_from_vor(const _tag_vor_rec* vor, TLegRecord* leg)
{
    RadioLeg(vor, leg, kcVor);
    leg->nManualAlt = vor->Elevation;
}

void leg_from_vor_alt(const _tag_vor_rec* vor, TLegRecord* leg, double altitude)
{
    RadioLeg(vor, leg, kcVor);
    leg->nAlt = altitude;
    leg->nManualAlt = altitude;
}

void leg_from_ndb(const _tag_ndb_rec* ndb, TLegRecord* leg) { RadioLeg(ndb, leg, kcNdb); }

void leg_from_ndb_alt(const _tag_ndb_rec* ndb, TLegRecord* leg, double altitude)
{
    RadioLeg(ndb, leg, kcNdb);
    leg->nAlt = altitude;
    leg->nManualAlt = altitude;
}

namespace {

// An intersection has no elevation of its own: 10 ft stands in for it.
constexpr double IntersectionAltitude = 10;

void GpsLeg(const TGpsNode* Node, TLegRecord* Leg)
{
    StartLeg(Leg, kcGps, Node->Lat, Node->Lon);
    Leg->nOriginalAlt = IntersectionAltitude;
    SetIdent(Leg, IdentOf(Node->Ident));
    char region[4] = {};
    region_code_text(Node->Region, region);
    std::string name = region;
    name += '.';
    name += IdentOf(Node->Ident);
    SetName(Leg, name);
}

} // namespace

void leg_from_gps(const TGpsNode* node, TLegRecord* leg)
{
    GpsLeg(node, leg);
    leg->nAlt = IntersectionAltitude;
}

void leg_from_gps_alt(const TGpsNode* node, TLegRecord* leg, double altitude)
{
    GpsLeg(node, leg);
    leg->nAlt = altitude;
    leg->nManualAlt = altitude;
}

int append_leg(HWND window, const TLegRecord& leg)
{
    return static_cast<int>(Send(window, WM_KVX_ADD_LEG, reinterpret_cast<WPARAM>(&leg)));
}

int add_user_leg(HWND window, const char* ident, double latitude, double longitude)
{
    TLegRecord leg = blank_leg(kcGps);
    leg.nLatY = latitude;
    leg.nLonX = longitude;
    const std::string_view text = ident ? ident : "";
    SetIdent(&leg, text);
    SetName(&leg, text);
    return append_leg(window, leg);
}

int plan_leg_count(HWND window) { return static_cast<int>(Send(window, WM_KVX_GET_LEG_COUNT)); }

const TLegRecord* plan_leg(HWND window, int index)
{
    if (index < 0)
        return nullptr;
    return reinterpret_cast<const TLegRecord*>(Send(window, WM_KVX_GET_LEG, static_cast<WPARAM>(index)));
}
