// Legs from navaid records, look-ups of navaids at a position, and automatic
// routing: the gap before a leg is filled with navaids found about every
// AverageDistance NM along the great circle towards the target, and with
// generated user waypoints where no navaid brings the route nearer.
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

namespace {

long double Deg(int32_t Units) { return GlobeUnitsToDegrees(Units); }

// The distance below which two points count as having reached the target
// (no progress), metres.
constexpr long double kMinProgress = 1000;

// The routing compares candidates by the dot product of unit vectors first:
// it falls as the great-circle distance grows, so the nearest entries are
// among those whose dot lies within kTieSlack of the largest. The slack is
// far above double rounding (1e-16) and below any real difference that
// matters; those few entries are then measured with GreatCircleDistance in
// index order, which keeps the exact entry (ties to the earlier one).
constexpr double kTieSlack = 1e-11;

struct TUnitVector {
    double X, Y, Z;
};

TUnitVector UnitVector(long double Lat, long double Lon)
{
    const double lat = static_cast<double>(Lat) * (M_PI / 180.0);
    const double lon = static_cast<double>(Lon) * (M_PI / 180.0);
    const double c = std::cos(lat);
    return {c * std::cos(lon), c * std::sin(lon), std::sin(lat)};
}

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
template <class Get>
int FindAt(int Count, Get get, long double Lat, long double Lon, long double MaxDiff, bool DiffInclusive,
           long double MaxDist, bool DistInclusive)
{
    for (int i = 0; i < Count; ++i) {
        const auto* rec = get(i);
        if (!rec)
            continue;
        const long double lat = Deg(rec->Lat);
        const long double lon = Deg(rec->Lon);
        const long double dLat = std::fabs(lat - Lat);
        // The short way round, so a station just across the date line counts.
        const long double dLon = LongitudeSeparation(lon, Lon);
        const bool nearBox = DiffInclusive ? dLat <= MaxDiff && dLon <= MaxDiff : dLat < MaxDiff && dLon < MaxDiff;
        if (!nearBox)
            continue;
        const long double d = GreatCircleDistance(Lat, Lon, lat, lon);
        if (DistInclusive ? d <= MaxDist : d < MaxDist)
            return i;
    }
    return -1;
}
}  // namespace

int TFlightPlanObject::FindVorAt(long double Lat, long double Lon) const
{
    if (!navaids_)
        return -1;
    return FindAt(navaids_->Count(kcVor), [&](int i) { return navaids_->Vor(i); }, Lat, Lon, 0.5L, true, 12000,
                  false);
}

int TFlightPlanObject::FindNdbAt(long double Lat, long double Lon) const
{
    if (!navaids_)
        return -1;
    return FindAt(navaids_->Count(kcNdb), [&](int i) { return navaids_->Ndb(i); }, Lat, Lon, 0.4L, false, 5000,
                  true);
}

const TAirportInfo* TFlightPlanObject::FindAirportAt(int& Index, long double Lat, long double Lon) const
{
    Index = -1;
    if (!navaids_)
        return nullptr;
    Index = FindAt(navaids_->Count(kcAirport), [&](int i) { return navaids_->Airport(i); }, Lat, Lon, 0.3L, false,
                   3000, false);
    return Index >= 0 ? navaids_->Airport(Index) : nullptr;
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
    const int count = navaids_->Count(Kind);
    for (int i = 0; i < count; ++i) {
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

    // The admitted index entries with their unit vectors, once per run.
    struct TCandidate {
        TUnitVector V;
        int Entry;
    };
    std::vector<TCandidate> candidates;
    if (navIndex_ && navaids_) {
        const auto items = navIndex_->Items();
        candidates.reserve(items.size());
        for (size_t e = 0; e < items.size(); ++e) {
            const int kind = items[e].Kind;
            const bool admitted = (kind == kcVor && options.UseVor) || (kind == kcNdb && options.UseNdb) ||
                                  (kind == kcAirport && options.UseApt) ||
                                  ((kind == kcGps || kind == kcFix) && options.UseGps);
            int32_t la = 0;
            int32_t lo = 0;
            if (admitted && navaids_->Position(kind, items[e].ObjectIndex, la, lo))
                candidates.push_back({UnitVector(Deg(la), Deg(lo)), static_cast<int>(e)});
        }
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
    std::vector<std::pair<double, int>> near;  // (dot, candidate) within the slack of the best so far
    while (remaining > avg) {
        const long double f = remaining <= 2 * avg ? 0.5L : avg / remaining;
        long double pLat = 0;
        long double pLon = 0;
        InterpolateGreatCircle(pLat, pLon, fromLat, fromLon, toLat, toLon, f);

        // The nearest admitted entry to P nearer than the remaining distance.
        const TUnitVector p = UnitVector(pLat, pLon);
        double bestDot = -2;
        near.clear();
        for (size_t c = 0; c < candidates.size(); ++c) {
            if ((c & 4095) == 0 && !letMessagesRun())
                return;
            const TUnitVector& v = candidates[c].V;
            const double dot = p.X * v.X + p.Y * v.Y + p.Z * v.Z;
            if (dot >= bestDot - kTieSlack) {
                if (dot > bestDot)
                    bestDot = dot;
                near.emplace_back(dot, static_cast<int>(c));
            }
        }
        long double best = remaining;
        int bestEntry = -1;
        long double candLat = 0;
        long double candLon = 0;
        for (const auto& [dot, c] : near) {
            if (dot < bestDot - kTieSlack)
                continue;
            const TNavIndexEntry& entry = navIndex_->Items()[static_cast<size_t>(candidates[static_cast<size_t>(c)].Entry)];
            int32_t la = 0;
            int32_t lo = 0;
            navaids_->Position(entry.Kind, entry.ObjectIndex, la, lo);
            const long double d = GreatCircleDistance(pLat, pLon, Deg(la), Deg(lo));
            if (d < best) {
                best = d;
                bestEntry = candidates[static_cast<size_t>(c)].Entry;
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
