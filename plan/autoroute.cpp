// Legs from navaid records, look-ups of navaids at a position, and automatic
// routing: the gap before a leg is filled with navaids found about every
// AverageDistance NM along the great circle towards the target, and with
// generated user waypoints where no navaid brings the route nearer. The
// navaids near each step come from the route index (routeindex.h), built
// once per loaded database.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/kvxmath.h"
#include "map/navindex.h"
#include "plan/mainservices.h"
#include "plan/navlegs.h"
#include "plan/plandlgs.h"
#include "plan/plannavaids.h"
#include "plan/plnobj.h"
#include "plan/routeindex.h"

namespace {

long double Deg(int32_t Units) { return GlobeUnitsToDegrees(Units); }

// The distance below which two points count as having reached the target
// (no progress), metres.
constexpr long double kMinProgress = 1000;

// The routing compares candidates by the dot product of unit vectors first
// (RouteDot): it falls as the great-circle distance grows, so the nearest
// entries are among those whose dot lies within kTieSlack of the largest.
// The slack is far above double rounding (1e-16) and below any real
// difference that matters; those few entries are then measured with
// GreatCircleDistance in index order, which keeps the exact entry (ties to
// the earlier one).
constexpr double kTieSlack = 1e-11;

// Restores the caption, recalculates and refreshes however the run ends.
class TRouteGuard {
public:
    TRouteGuard(TFlightPlanObject& Plan, IKvxMainServices* Owner, bool& Busy)
        : plan_(Plan), owner_(Owner), busy_(Busy)
    {
        busy_ = true;
        if (owner_)
            caption_ = owner_->Caption().substr(0, 255);
    }
    ~TRouteGuard()
    {
        if (owner_)
            owner_->SetCaption(caption_);
        busy_ = false;
        plan_.Calculate();
        plan_.RefreshView();
    }
    TRouteGuard(const TRouteGuard&) = delete;
    TRouteGuard& operator=(const TRouteGuard&) = delete;

private:
    TFlightPlanObject& plan_;
    IKvxMainServices* owner_;
    bool& busy_;
    std::string caption_;
};

bool SameLeg(const TLegRecord& A, const TLegRecord& B)
{
    return std::memcmp(A.szId, B.szId, LegIdentSize) == 0 && std::memcmp(A.szName, B.szName, LegNameSize) == 0;
}

}  // namespace

// ---- legs from records --------------------------------------------------------------

void TFlightPlanObject::PutWindOfNewLeg(const TLegRecord& Leg)
{
    winds_.Put(LegIdent(Leg), 0, 0);
}

void TFlightPlanObject::InsertVorLeg(const _tag_vor_rec& Vor, int Index, double Speed, double Alt)
{
    const TLegRecord leg = MakeVorLeg(Vor, TNavLegOptions{AltitudeMode(), Speed, Alt});
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
}

void TFlightPlanObject::InsertNdbLeg(const _tag_ndb_rec& Ndb, int Index, double Speed, double Alt)
{
    const TLegRecord leg = MakeNdbLeg(Ndb, VariationAt(Ndb.Lat, Ndb.Lon), TNavLegOptions{AltitudeMode(), Speed, Alt});
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
}

void TFlightPlanObject::InsertGpsLeg(const TGpsNode& Gps, int Index, double Speed, double Alt)
{
    const TLegRecord leg = MakeGpsLeg(Gps, VariationAt(Gps.Lat, Gps.Lon), TNavLegOptions{AltitudeMode(), Speed, Alt});
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
}

void TFlightPlanObject::InsertFixLeg(const _tag_fix_rec& Fix, int Index, double Speed, double Alt)
{
    const TLegRecord leg = MakeFixLeg(Fix, VariationAt(Fix.Lat, Fix.Lon), TNavLegOptions{AltitudeMode(), Speed, Alt});
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
}

void TFlightPlanObject::InsertAirportLeg(const TAirportInfo& Airport, int Index, double Speed, double Alt)
{
    const TLegRecord leg =
        MakeAirportLeg(Airport, VariationAt(Airport.Lat, Airport.Lon), TNavLegOptions{AltitudeMode(), Speed, Alt});
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
}

// ---- look-ups by position ------------------------------------------------------------

namespace {
// Whether the record lies at the position: within MaxDiff degrees in
// latitude and in longitude, then within MaxDist metres.
template <class Rec>
bool IsAt(const Rec& rec, long double Lat, long double Lon, long double MaxDiff, bool DiffInclusive,
          long double MaxDist, bool DistInclusive)
{
    const long double lat = Deg(rec.Lat);
    const long double lon = Deg(rec.Lon);
    const long double dLat = std::fabs(lat - Lat);
    // The short way round, so a station just across the date line counts.
    const long double dLon = LongitudeSeparation(lon, Lon);
    const bool nearBox = DiffInclusive ? dLat <= MaxDiff && dLon <= MaxDiff : dLat < MaxDiff && dLon < MaxDiff;
    if (!nearBox)
        return false;
    const long double d = GreatCircleDistance(Lat, Lon, lat, lon);
    return DistInclusive ? d <= MaxDist : d < MaxDist;
}
}  // namespace

// The first station of the kind in layer order that IsAt accepts. With the
// route index only the stations near enough to pass are measured; no other
// can, and they are taken in layer order, so the answer is the same.
template <class Get>
int TFlightPlanObject::FindStationAt(int Kind, Get get, long double Lat, long double Lon, long double MaxDiff,
                                     bool DiffInclusive, long double MaxDist, bool DistInclusive) const
{
    const auto isAt = [&](int i) {
        const auto* rec = get(i);
        return rec && IsAt(*rec, Lat, Lon, MaxDiff, DiffInclusive, MaxDist, DistInclusive);
    };
    const TRouteIndex* index = RouteIndex();
    if (!index) {
        const int count = navaids_->Count(Kind);
        for (int i = 0; i < count; ++i)
            if (isAt(i))
                return i;
        return -1;
    }
    std::vector<int32_t> near;
    index->StationsNear(Kind, Lat, Lon, MaxDist, near);
    for (const int32_t i : near)
        if (isAt(i))
            return i;
    return -1;
}

int TFlightPlanObject::FindVorAt(long double Lat, long double Lon) const
{
    if (!navaids_)
        return -1;
    return FindStationAt(kcVor, [&](int i) { return navaids_->Vor(i); }, Lat, Lon, 0.5L, true, 12000, false);
}

int TFlightPlanObject::FindNdbAt(long double Lat, long double Lon) const
{
    if (!navaids_)
        return -1;
    return FindStationAt(kcNdb, [&](int i) { return navaids_->Ndb(i); }, Lat, Lon, 0.4L, false, 5000, true);
}

const TRouteIndex* TFlightPlanObject::RouteIndex() const
{
    if (!navaids_ || !navIndex_) {
        routeIndex_.reset();
        return nullptr;
    }
    if (!routeIndex_ || !routeIndex_->Describes(*navIndex_, *navaids_))
        routeIndex_ = std::make_unique<TRouteIndex>(*navIndex_, *navaids_);
    return routeIndex_.get();
}

const TAirportInfo* TFlightPlanObject::FindAirportAt(int& Index, long double Lat, long double Lon) const
{
    Index = -1;
    if (!navaids_)
        return nullptr;
    const int count = navaids_->Count(kcAirport);
    for (int i = 0; i < count; ++i) {
        const TAirportInfo* airport = navaids_->Airport(i);
        if (airport && IsAt(*airport, Lat, Lon, 0.3L, false, 3000, false)) {
            Index = i;
            return airport;
        }
    }
    return nullptr;
}

// ---- routing steps ----------------------------------------------------------------------

int TFlightPlanObject::FirstArrivalLegIndex() const
{
    for (int i = 0; i < LegCount(); ++i) {
        switch (legs_[static_cast<size_t>(i)].wType) {
        case 20: case 21: case 22: case 27: case 28: case 29: return i;
        default: break;
        }
    }
    return -1;
}

int TFlightPlanObject::FindApproachNavaid(int Kind, long double Lat0, long double Lon0, long double LatD,
                                          long double LonD, long double Limit) const
{
    if (!navaids_)
        return -1;
    const long double c0 = GreatCircleCourse(Lat0, Lon0, LatD, LonD);
    long double best = Limit;
    int result = -1;
    // A score is the distance times a weight of at least 1: only stations
    // nearer than Limit metres can score below it. With the route index
    // just those are measured, in layer order as the full walk takes them.
    std::vector<int32_t> objects;
    const TRouteIndex* index = Kind == kcVor || Kind == kcNdb ? RouteIndex() : nullptr;
    if (index)
        index->StationsNear(Kind, LatD, LonD, Limit, objects);
    const int count = index ? static_cast<int>(objects.size()) : navaids_->Count(Kind);
    for (int k = 0; k < count; ++k) {
        const int i = index ? objects[static_cast<size_t>(k)] : k;
        int32_t la = 0;
        int32_t lo = 0;
        if (!navaids_->Position(Kind, i, la, lo))
            continue;
        const long double lat = Deg(la);
        const long double lon = Deg(lo);
        const long double d = GreatCircleDistance(LatD, LonD, lat, lon);
        long double a1 = std::fabs(GreatCircleCourse(LatD, LonD, lat, lon) - c0);
        if (a1 > 180)
            a1 = 360 - a1;
        long double a2 = std::fabs(GreatCircleCourse(Lat0, Lon0, lat, lon) - c0);
        if (a2 > 180)
            a2 = 360 - a2;
        const long double score = d * ((2 * a2 + a1) * 0.02L + 1);
        if (score < best) {
            best = score;
            result = i;
        }
    }
    return result;
}

bool TFlightPlanObject::IsNavaidInPlan(int Kind, int NavIndexPosition) const
{
    if (!navaids_ || !navIndex_ || NavIndexPosition < 0 || NavIndexPosition >= navIndex_->Count())
        return false;
    const int obj = navIndex_->Items()[static_cast<size_t>(NavIndexPosition)].ObjectIndex;
    // The ident and name a leg of this navaid carries, as its builder makes
    // them (names trimmed, the ident for a blank name), so a navaid whose
    // leg is already in the plan is always recognised.
    TLegRecord probe;
    const TNavLegOptions options;
    switch (Kind) {
    case kcNdb:
        if (const _tag_ndb_rec* r = navaids_->Ndb(obj))
            probe = MakeNdbLeg(*r, 0, options);
        else
            return false;
        break;
    case kcVor:
        if (const _tag_vor_rec* r = navaids_->Vor(obj))
            probe = MakeVorLeg(*r, options);
        else
            return false;
        break;
    case kcAirport:
        if (const TAirportInfo* r = navaids_->Airport(obj))
            probe = MakeAirportLeg(*r, 0, options);
        else
            return false;
        break;
    case kcGps:
        if (const TGpsNode* r = navaids_->Gps(obj))
            probe = MakeGpsLeg(*r, 0, options);
        else
            return false;
        break;
    default:
        return false;
    }
    return std::any_of(legs_.begin(), legs_.end(), [&](const TLegRecord& leg) { return SameLeg(leg, probe); });
}

// ---- AutoRoute ------------------------------------------------------------------------------

void TFlightPlanObject::AutoRoute()
{
    if (busy_ || dispatching_)
        return;  // one run at a time; no run from inside a run's message loop
    TRouteGuard guard(*this, owner_, busy_);
    if (LegCount() < 2)
        return;

    int target = SelectedLegIndex();
    if (target < 0)
        target = LegCount() - 1;
    for (int i = 0; i <= target && i < LegCount(); ++i)
        if (IsComputedKind(legs_[static_cast<size_t>(i)].wType))
            --target;
    for (int i = LegCount() - 1; i >= 0; --i)
        if (IsComputedKind(legs_[static_cast<size_t>(i)].wType))
            legs_.erase(legs_.begin() + i);
    if (target <= 0)
        return;
    const int arrival = FirstArrivalLegIndex();
    if (arrival >= 0 && arrival < target)
        target = arrival;

    // An approach navaid before a destination airport or runway (regardless
    // of the options): a VOR, else an NDB, in the direction of arrival.
    if (navaids_ && target == LegCount() - 1 &&
        (legs_[static_cast<size_t>(target)].wType == kcAirport || legs_[static_cast<size_t>(target)].wType == kcRunway)) {
        const TLegRecord& d = legs_[static_cast<size_t>(target)];
        const TLegRecord& p0 = legs_[static_cast<size_t>(target - 1)];
        const int vor = FindApproachNavaid(kcVor, p0.nLatY, p0.nLonX, d.nLatY, d.nLonX, 50000);
        if (vor >= 0) {
            const TLegRecord probe = MakeVorLeg(*navaids_->Vor(vor), TNavLegOptions{});
            if (std::none_of(legs_.begin(), legs_.end(), [&](const TLegRecord& l) { return SameLeg(l, probe); }))
                InsertVorLeg(*navaids_->Vor(vor), target, 0, 0);
        } else {
            const int ndb = FindApproachNavaid(kcNdb, p0.nLatY, p0.nLonX, d.nLatY, d.nLonX, 50000);
            if (ndb >= 0) {
                const TLegRecord probe = MakeNdbLeg(*navaids_->Ndb(ndb), 0, TNavLegOptions{});
                if (std::none_of(legs_.begin(), legs_.end(), [&](const TLegRecord& l) { return SameLeg(l, probe); }))
                    InsertNdbLeg(*navaids_->Ndb(ndb), target, 0, 0);
            }
        }
    }

    long double fromLat = legs_[static_cast<size_t>(target - 1)].nLatY;
    long double fromLon = legs_[static_cast<size_t>(target - 1)].nLonX;
    const long double toLat = legs_[static_cast<size_t>(target)].nLatY;
    const long double toLon = legs_[static_cast<size_t>(target)].nLonX;
    int insertAt = target;
    const TPlanOptions options = owner_ ? LoadPlanOptions(owner_->Settings()) : TPlanOptions{};
    // A step of 0 NM would never shorten the remaining distance.
    const long double avg = std::max(options.AverageDistance, kMinAverageDistance) * 1852.0L;

    // The route index holds the entries by group of kinds, built once for
    // the loaded database; the options pick the groups of this run.
    const TRouteIndex* index = RouteIndex();
    std::vector<int> groups;
    if (index) {
        if (options.UseVor)
            groups.push_back(TRouteIndex::rgVor);
        if (options.UseNdb)
            groups.push_back(TRouteIndex::rgNdb);
        if (options.UseApt)
            groups.push_back(TRouteIndex::rgAirport);
        if (options.UseGps)
            groups.push_back(TRouteIndex::rgGps);
    }

    auto lastDispatch = std::chrono::steady_clock::now() - std::chrono::milliseconds(messageIntervalMs_);
    // False when the application is quitting.
    auto letMessagesRun = [&]() {
        if (!owner_)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastDispatch < std::chrono::milliseconds(messageIntervalMs_))
            return true;
        dispatching_ = true;
        const bool go_on = owner_->ProcessMessages();
        dispatching_ = false;
        lastDispatch = std::chrono::steady_clock::now();
        return go_on;
    };
    auto setCaption = [&](const std::string& text) {
        if (owner_)
            owner_->SetCaption("Routing from " + text);
    };

    long double remaining = GreatCircleDistance(fromLat, fromLon, toLat, toLon);
    std::vector<int32_t> near;  // the entries within the slack of the best dot
    while (remaining > avg) {
        const long double f = remaining <= 2 * avg ? 0.5L : avg / remaining;
        long double pLat = 0;
        long double pLon = 0;
        InterpolateGreatCircle(pLat, pLon, fromLat, fromLon, toLat, toLon, f);

        // The nearest admitted entry to P nearer than the remaining distance.
        if (!letMessagesRun())
            return;
        near.clear();
        if (index)
            index->Nearest(groups, pLat, pLon, kTieSlack, near);
        long double best = remaining;
        int bestEntry = -1;
        long double candLat = 0;
        long double candLon = 0;
        for (const int32_t c : near) {
            const TNavIndexEntry& entry = navIndex_->Items()[static_cast<size_t>(c)];
            int32_t la = 0;
            int32_t lo = 0;
            navaids_->Position(entry.Kind, entry.ObjectIndex, la, lo);
            const long double d = GreatCircleDistance(pLat, pLon, Deg(la), Deg(lo));
            if (d < best) {
                best = d;
                bestEntry = c;
                candLat = Deg(la);
                candLon = Deg(lo);
            }
        }

        long double toCandidate = 0;
        const bool progress = bestEntry >= 0 &&
                              (toCandidate = GreatCircleDistance(toLat, toLon, candLat, candLon)) <= remaining - kMinProgress;
        if (!progress) {
            if (options.GenGps) {
                NextUserWaypointIdent();
                InsertFixLeg(MakeUserWaypointRecord(userIdent_, pLat, pLon), insertAt, 0, 0);
                setCaption(userIdent_);
                ++insertAt;
            }
            fromLat = pLat;
            fromLon = pLon;
            remaining = GreatCircleDistance(fromLat, fromLon, toLat, toLon);
            continue;
        }

        const TNavIndexEntry entry = navIndex_->Items()[static_cast<size_t>(bestEntry)];
        if (!IsNavaidInPlan(entry.Kind, bestEntry)) {
            switch (entry.Kind) {
            case kcNdb: {
                const _tag_ndb_rec& r = *navaids_->Ndb(entry.ObjectIndex);
                InsertNdbLeg(r, insertAt, 0, 0);
                setCaption(r.GetName());
                break;
            }
            case kcVor: {
                const _tag_vor_rec& r = *navaids_->Vor(entry.ObjectIndex);
                InsertVorLeg(r, insertAt, 0, 0);
                setCaption(r.GetName());
                break;
            }
            case kcAirport: {
                const TAirportInfo& r = *navaids_->Airport(entry.ObjectIndex);
                InsertAirportLeg(r, insertAt, 0, 0);
                setCaption(r.GetName());
                break;
            }
            case kcGps: {
                // An intersection on a VOR or an NDB becomes that station.
                const TGpsNode& r = *navaids_->Gps(entry.ObjectIndex);
                if (const int v = FindVorAt(candLat, candLon); v >= 0) {
                    InsertVorLeg(*navaids_->Vor(v), insertAt, 0, 0);
                    setCaption(navaids_->Vor(v)->GetName());
                } else if (const int n = FindNdbAt(candLat, candLon); n >= 0) {
                    InsertNdbLeg(*navaids_->Ndb(n), insertAt, 0, 0);
                    setCaption(navaids_->Ndb(n)->GetName());
                } else {
                    InsertGpsLeg(r, insertAt, 0, 0);
                    setCaption(r.GetIdent());
                }
                break;
            }
            default: {
                const _tag_fix_rec& r = *navaids_->Fix(entry.ObjectIndex);
                InsertFixLeg(r, insertAt, 0, 0);
                setCaption(r.GetIdent());
                break;
            }
            }
            ++insertAt;
            fromLat = candLat;
            fromLon = candLon;
        }
        remaining = toCandidate;
    }
}
