// Airway insertion: an intersection of the database and its neighbours on one
// of the airways through it become legs of the airway's kind (13 jet route,
// 14 victor airway), named after the airway, in the order the airway is
// flown from the leg before the insertion point.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "plan/mainservices.h"
#include "plan/plnobj.h"
#include "platform/numbers.h"

namespace {

// A leg that the airway's points must keep clear of, metres.
constexpr long double kSamePointDistance = 5000;

struct TAirwayPoint {
    std::string Ident;
    long double Lat = 0;  // degrees
    long double Lon = 0;
};

long double Distance(long double Lat, long double Lon, const TAirwayPoint& P)
{
    return GreatCircleDistance(Lat, Lon, P.Lat, P.Lon);
}

// Trailing blanks and control bytes of a record text cut.
std::string TrimTrailing(std::string Text)
{
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) < 33)
        Text.pop_back();
    return Text;
}

}  // namespace

bool TFlightPlanObject::IsIdentInPlanNear(const std::string& Ident, long double Lat, long double Lon) const
{
    for (const TLegRecord& leg : legs_)
        if (LegIdent(leg) == Ident && GreatCircleDistance(leg.nLatY, leg.nLonX, Lat, Lon) < kSamePointDistance)
            return true;
    return false;
}

void TFlightPlanObject::InsertAirwayPointLeg(const std::string& Name, const std::string& Ident, int Index, int Kind,
                                             double Alt, double Speed, long double Lat, long double Lon)
{
    if (dispatching_ || Index < 0 || Index > LegCount())
        return;
    TLegRecord leg = MakeLegRecord(static_cast<uint16_t>(Kind));
    leg.nLatY = static_cast<double>(Lat);
    leg.nLonX = static_cast<double>(Lon);
    if (calcState_.AltitudeMode == amManual) {
        leg.nAlt = Alt;
        leg.nManualAlt = Alt;
        leg.nManualSpeed = Speed;
    }
    SetLegIdent(leg, Ident);
    const std::string name = TrimTrailing(Name);
    SetLegName(leg, name.empty() ? Ident : name);
    leg.wMagDev = static_cast<double>(SignedLongitude(magVar_ ? magVar_->GetVariation(Lat, Lon) : 0));
    // The altitude entered for the airway, as the elevation field keeps it
    // (half a foot up, halves to even): 0 outside manual mode.
    leg.nOriginalAlt = static_cast<double>(Round(static_cast<long double>(Alt) + 0.5L));
    InsertLeg(Index, leg);
    PutWindOfNewLeg(leg);
    Calculate();
    RefreshView();
}

void TFlightPlanObject::InsertAirway(const _tag_rte_rec_v4& Segment, const TGpsNode& Node, int Index)
{
    if (Locked() || !IsAirwayKind(Segment.Kind))
        return;
    Index = std::max(0, std::min(Index, LegCount()));
    // A packed ident of 0 (or one too small to name anything) means the
    // airway ends at the intersection on that side.
    const std::string ident1 = Segment.PrevIdent ? DecodeIdent(Segment.PrevIdent) : std::string();
    const std::string ident2 = Segment.NextIdent ? DecodeIdent(Segment.NextIdent) : std::string();
    if (ident1.empty() && ident2.empty())
        return;
    const std::string airway = Segment.GetName();

    double speed = 0;
    double alt = 0;
    if (!AskManualSpeedAndAlt(airway, speed, alt))
        return;

    const TAirwayPoint node{Node.GetIdent(), GlobeUnitsToDegrees(Node.Lat), GlobeUnitsToDegrees(Node.Lon)};
    const TAirwayPoint p1{ident1, GlobeUnitsToDegrees(Segment.PrevLat), GlobeUnitsToDegrees(Segment.PrevLon)};
    const TAirwayPoint p2{ident2, GlobeUnitsToDegrees(Segment.NextLat), GlobeUnitsToDegrees(Segment.NextLon)};
    // The one neighbour of a segment at the airway's end.
    const TAirwayPoint& only = ident1.empty() ? p2 : p1;
    const bool both = !ident1.empty() && !ident2.empty();

    std::vector<TAirwayPoint> order;
    const bool emptyPlan = LegCount() == 0;
    if (emptyPlan) {
        // Nothing to fly from: both neighbours go in the airway's own
        // direction, the intersection between them; a lone neighbour follows
        // the intersection.
        order = both ? std::vector<TAirwayPoint>{p1, node, p2} : std::vector<TAirwayPoint>{node, only};
    } else if (Index > 0) {
        // From the leg before: the nearer end comes first (ties: point 1).
        // That is the user's leg before: a computed climb or descent point
        // there only marks where the profile changes and moves with the plan.
        int before = Index - 1;
        while (before > 0 && IsComputedKind(legs_[static_cast<size_t>(before)].wType))
            --before;
        const TLegRecord& prev = legs_[static_cast<size_t>(before)];
        const long double lat = prev.nLatY;
        const long double lon = prev.nLonX;
        if (both)
            order = Distance(lat, lon, p1) > Distance(lat, lon, p2) ? std::vector<TAirwayPoint>{p2, node, p1}
                                                                    : std::vector<TAirwayPoint>{p1, node, p2};
        else
            order = Distance(lat, lon, only) > Distance(lat, lon, node) ? std::vector<TAirwayPoint>{node, only}
                                                                        : std::vector<TAirwayPoint>{only, node};
    } else {
        // In front of the first leg: the airway is flown towards it, so the
        // end nearer that leg comes last (ties: point 1 first).
        const TLegRecord& next = legs_.front();
        const long double lat = next.nLatY;
        const long double lon = next.nLonX;
        if (both)
            order = Distance(lat, lon, p1) < Distance(lat, lon, p2) ? std::vector<TAirwayPoint>{p2, node, p1}
                                                                    : std::vector<TAirwayPoint>{p1, node, p2};
        else
            order = Distance(lat, lon, only) < Distance(lat, lon, node) ? std::vector<TAirwayPoint>{node, only}
                                                                        : std::vector<TAirwayPoint>{only, node};
    }

    // Each point is recomputed into the plan on its own, which re-places the
    // computed climb and descent legs: the next point goes after the user's
    // legs counted so far, not at a fixed index that a computed leg may have
    // taken meanwhile.
    int ordinal = 0;
    for (int i = 0; i < Index; ++i)
        ordinal += !IsComputedKind(legs_[static_cast<size_t>(i)].wType);
    int inserted = 0;
    for (const TAirwayPoint& p : order) {
        if (!emptyPlan && IsIdentInPlanNear(p.Ident, p.Lat, p.Lon))
            continue;
        InsertAirwayPointLeg(airway, p.Ident, IndexAfterUserLegs(ordinal), Segment.Kind, alt, speed, p.Lat, p.Lon);
        ++ordinal;
        ++inserted;
    }
    if (inserted == 0)
        ShowError("Route is already in use");
}
