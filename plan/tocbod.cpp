// One leg of the climb, cruise and descent profile: the wind triangle, the
// altitude at the leg's far end (climbing forward) or near end (descending
// backward), time and fuel, and the computed legs where the climb reaches
// the cruise altitude (top of climb), where the descent has to leave it
// (begin of descent), or where the two meet below it on a short route.
#include <algorithm>

#include "core/kvxmath.h"
#include "plan/legcalc.h"
#include "plan/legcalc_p.h"

namespace {

struct TPhaseFigures {
    double Speed;  // true air speed, knots
    double Rate;   // feet per minute, 0 in the cruise
    double Flow;   // US gallons per hour
};

// The block's numbers are unsigned, 16 and 32 bits: read them so.
TPhaseFigures PhaseFigures(const TAircraftBlock& a, TLegPhase phase)
{
    switch (phase) {
    case lpClimb:
        return {static_cast<double>(uint16_t{a.ClimbSpeed}), static_cast<double>(uint16_t{a.ClimbRate}),
                static_cast<double>(uint32_t{a.ClimbFuel})};
    case lpDescent:
        return {static_cast<double>(uint16_t{a.DescentSpeed}), static_cast<double>(uint16_t{a.DescentRate}),
                static_cast<double>(uint32_t{a.DescentFuel})};
    default:
        return {static_cast<double>(uint32_t{a.CruiseSpeed}), 0.0, static_cast<double>(uint32_t{a.CruiseFuel})};
    }
}

struct TComputedLegText {
    const char* Ident;
    const char* Name;
};

// The course in which the great circle from From to To arrives at To; 0
// for a leg of no length, as GreatCircleCourse gives for one.
long double ArrivalCourse(const TLegRecord& From, const TLegRecord& To)
{
    if (From.nLatY == To.nLatY && From.nLonX == To.nLonX)
        return 0;
    return ReciprocalHeading(GreatCircleCourse(To.nLatY, To.nLonX, From.nLatY, From.nLonX));
}

TComputedLegText ComputedLegText(uint16_t kind)
{
    switch (kind) {
    case kcTopOfClimb: return {ComputedLegIdent(kind), "Top of climb"};
    case kcBeginOfDescent: return {ComputedLegIdent(kind), "Begin of Descent"};
    default: return {ComputedLegIdent(kind), "Top of Climb/Begin of Descent"};
    }
}

} // namespace

TLegRecord TPlanCalculator::MakeComputedLeg(uint16_t Kind, int Index, long double Fraction) const
{
    TLegRecord point = MakeLegRecord(Kind);
    const TComputedLegText text = ComputedLegText(Kind);
    SetLegIdent(point, text.Ident);
    SetLegName(point, text.Name);

    const TLegRecord& from = legs_[static_cast<size_t>(Index - 1)];
    const TLegRecord& to = legs_[static_cast<size_t>(Index)];
    long double lat, lon;
    InterpolateGreatCircle(lat, lon, from.nLatY, from.nLonX, to.nLatY, to.nLonX, Fraction);
    point.nLatY = static_cast<double>(lat);
    point.nLonX = static_cast<double>(lon);
    // Interpolated between the stored from-directions: the point keeps a
    // wind of the same kind as every other leg.
    double speed, direction;
    InterpolateWind(speed, direction, from.wWindVel, from.wWindHdg, to.wWindVel, to.wWindHdg,
                    static_cast<double>(Fraction));
    point.wWindVel = speed;
    point.wWindHdg = direction;
    point.nDist = static_cast<double>(LegDistanceNm(from.nLatY, from.nLonX, point.nLatY, point.nLonX));
    // A point on the leg's start leaves this leg no length, and the course
    // between two coincident points is 0 or rounding noise: it takes the
    // course of the leg it opens, so that its heading and ground speed are
    // those flown from there.
    const long double course = Fraction <= 0 ? GreatCircleCourse(from.nLatY, from.nLonX, to.nLatY, to.nLonX)
                                             : GreatCircleCourse(from.nLatY, from.nLonX, point.nLatY, point.nLonX);
    point.wHeading = static_cast<double>(NormalizeLogCourse(course + Variation(point)));
    return point;
}

void TPlanCalculator::SetFullLeg(int Index)
{
    const TLegRecord& from = legs_[static_cast<size_t>(Index - 1)];
    TLegRecord& leg = legs_[static_cast<size_t>(Index)];
    leg.nDist = static_cast<double>(LegDistanceNm(from.nLatY, from.nLonX, leg.nLatY, leg.nLonX));
    leg.wHeading = static_cast<double>(
        NormalizeLogCourse(GreatCircleCourse(from.nLatY, from.nLonX, leg.nLatY, leg.nLonX) + Variation(leg)));
}

void TPlanCalculator::ShortenLeg(int Index, const TLegRecord& Point, long double Fraction)
{
    TLegRecord& leg = legs_[static_cast<size_t>(Index)];
    leg.nDist = static_cast<double>(LegDistanceNm(Point.nLatY, Point.nLonX, leg.nLatY, leg.nLonX));
    // A point on the leg's end leaves the rest no length: it keeps the course
    // in which the leg arrives there (the point and the waypoint coincide, so
    // a course between them would be 0 or rounding noise).
    const long double course = Fraction >= 1 ? ArrivalCourse(legs_[static_cast<size_t>(Index - 1)], leg)
                                             : GreatCircleCourse(Point.nLatY, Point.nLonX, leg.nLatY, leg.nLonX);
    leg.wHeading = static_cast<double>(NormalizeLogCourse(course + Variation(leg)));
}

bool TPlanCalculator::TimeAndFuel(int Index, double FuelFlow)
{
    TLegRecord& leg = legs_[static_cast<size_t>(Index)];
    const double groundSpeed = std::max(leg.nCorrectedSpeed, 0.01);
    leg.nEte = leg.nDist / groundSpeed * 60.0;
    leg.nFuel = FuelFlow * leg.nEte / 60.0;
    return true;
}

bool TPlanCalculator::CalculateLeg(int Index, bool Forward, TLegPhase Phase)
{
    int i = Index;
    TPlanCalcState& s = state_;
    // Legs are reached by index throughout: insertions move them in memory.
    auto leg = [this](int k) -> TLegRecord& { return legs_[static_cast<size_t>(k)]; };
    auto alt = [&leg](int k) { return leg(k).nAlt; };
    auto setAlt = [&leg](int k, double feet) { leg(k).nAlt = feet; };
    const bool insert = s.UseTocBod;

    // Past the top of climb there is no climb; up to the begin of descent no descent.
    if (Phase == lpClimb && s.TopOfClimbIndex != -1 && i > s.TopOfClimbIndex)
        Phase = lpCruise;
    if (Phase == lpDescent && s.BeginOfDescentIndex != -1 && i <= s.BeginOfDescentIndex)
        Phase = lpCruise;
    const TPhaseFigures figures = PhaseFigures(aircraft_, Phase);
    const double cruise = s.CruiseAltitude;

    double windSpeed, windTo, heading, groundSpeed;
    LegWind(i, 0.5, windSpeed, windTo);
    if (!SolveHeadingAndGroundSpeed(heading, groundSpeed, figures.Speed, leg(i).wHeading, windTo, windSpeed))
        return Failed(i);
    leg(i).wCorrectedHdg = heading;
    leg(i).nCorrectedSpeed = groundSpeed;

    const int last = static_cast<int>(legs_.size()) - 1;
    if (Phase == lpCruise) {
        const bool keeps = (i == last && s.LastIsAirportLike) || (i == 0 && s.FirstIsAirportLike);
        if (!keeps)
            setAlt(i, cruise);
        return TimeAndFuel(i, figures.Flow);
    }

    const double d = leg(i).nDist;
    // Ground speed at least 1 kt for the profile: a standstill would climb forever.
    const double g = std::max(leg(i).nCorrectedSpeed, 1.0);

    if (Forward) {
        // The altitude reached at the end of the leg.
        const double start = alt(i - 1);
        const double a = static_cast<double>(RoundUpTo500(d / g * 60.0 * figures.Rate + start));
        if (a > cruise && s.TopOfClimbIndex == -1) {
            if (i != last)
                setAlt(i, cruise);
            const long double f = ProfileFraction(cruise - start, a - start);
            TLegRecord point = MakeComputedLeg(kcTopOfClimb, i, f);
            point.nAlt = cruise;
            if (insert) {
                ShortenLeg(i, point, f);
                const TPhaseFigures climb = PhaseFigures(aircraft_, lpClimb);
                if (!SolveHeadingAndGroundSpeed(heading, groundSpeed, climb.Speed, point.wHeading, windTo, windSpeed))
                    return Failed(i);
                point.wCorrectedHdg = heading;
                point.nCorrectedSpeed = groundSpeed;
            }
            s.TopOfClimbIndex = i;
            if (insert) {
                if (s.BeginOfDescentIndex != -1 && i < s.BeginOfDescentIndex)
                    ++s.BeginOfDescentIndex;
                legs_.insert(legs_.begin() + i, point);
                if (!CalculateLeg(i, Forward, lpClimb) || !CalculateLeg(i + 1, Forward, lpCruise))
                    return false;
            }
            // Leg i is now the top-of-climb leg when inserted, else the whole leg.
            return TimeAndFuel(i, figures.Flow);
        }
        if (i == s.TopOfClimbIndex && s.BeginOfDescentIndex != s.TopOfClimbIndex)
            setAlt(i, cruise);
        else if (i == last && (!s.FirstIsAirportLike || s.LastIsAirportLike)) {
            // the destination keeps its elevation
        } else
            setAlt(i, std::min(a, cruise));
        return TimeAndFuel(i, figures.Flow);
    }

    // Backward: the altitude at the leg's start on the descent profile.
    const double a = static_cast<double>(RoundUpTo500(d / g * 60.0 * figures.Rate + alt(i)));
    const bool mergedPlaced = s.TopOfClimbIndex == s.BeginOfDescentIndex && s.TopOfClimbIndex != -1;
    if (s.FirstIsAirportLike && s.LastIsAirportLike && a > alt(i - 1) && 0.98 * cruise > alt(i - 1) &&
        !mergedPlaced) {
        // The descent crosses the climb inside this leg: climb and descent meet.
        if (s.TopOfClimbIndex >= 0 && insert) {
            const int toc = s.TopOfClimbIndex;
            legs_.erase(legs_.begin() + toc);
            if (i > toc)
                --i;
            s.TopOfClimbIndex = s.BeginOfDescentIndex = -2;  // only time and fuel below
            SetFullLeg(toc);
            if (!CalculateLeg(toc, false, lpDescent))
                return false;
            // Leg i may be the rejoined leg: take its wind afresh.
            LegWind(i, 0.5, windSpeed, windTo);
        }
        // Read the leg as it stands now: after the removal above its length and
        // end altitudes are those of the whole leg, not of the removed part.
        const double length = leg(i).nDist;
        const double endAlt = alt(i), startAlt = alt(i - 1);
        const TPhaseFigures climb = PhaseFigures(aircraft_, lpClimb);
        const TPhaseFigures descent = PhaseFigures(aircraft_, lpDescent);
        double climbHeading, climbGround, descentHeading, descentGround;
        if (!SolveHeadingAndGroundSpeed(climbHeading, climbGround, climb.Speed, leg(i).wHeading, windTo, windSpeed) ||
            !SolveHeadingAndGroundSpeed(descentHeading, descentGround, descent.Speed, leg(i).wHeading, windTo,
                                        windSpeed))
            return Failed(i);
        leg(i).wCorrectedHdg = descentHeading;
        leg(i).nCorrectedSpeed = descentGround;
        const double gC = std::max(climbGround, 1.0), gD = std::max(descentGround, 1.0);
        const long double f = ProfileFraction(endAlt - startAlt + length * 60.0 * descent.Rate / gD,
                                              (climb.Rate / gC + descent.Rate / gD) * length * 60.0);
        const TLegRecord point = MakeComputedLeg(kcTopAndDescent, i, f);
        if (insert)
            ShortenLeg(i, point, f);
        s.TopOfClimbIndex = s.BeginOfDescentIndex = i;
        if (insert) {
            legs_.insert(legs_.begin() + i, point);
            return CalculateLeg(i, true, lpClimb) && CalculateLeg(i + 1, false, lpDescent);
        }
        return TimeAndFuel(i, figures.Flow);
    }

    if (a > cruise && s.BeginOfDescentIndex == -1) {
        const long double f = ProfileFraction(a - cruise, a - alt(i));
        TLegRecord point = MakeComputedLeg(kcBeginOfDescent, i, f);
        point.nAlt = cruise;
        if (insert)
            ShortenLeg(i, point, f);
        s.BeginOfDescentIndex = i;
        if (insert) {
            legs_.insert(legs_.begin() + i, point);
            if (!CalculateLeg(i, false, lpCruise) || !CalculateLeg(i + 1, false, lpDescent))
                return false;
        }
        // Not inserted: leg i keeps the cruise pass's time and fuel.
        return true;
    }

    if (s.TopOfClimbIndex == -2 && s.BeginOfDescentIndex == -2)
        return TimeAndFuel(i, figures.Flow);
    if (i - 1 == s.BeginOfDescentIndex && s.BeginOfDescentIndex != s.TopOfClimbIndex)
        setAlt(i - 1, cruise);
    else if (i - 1 == 0 && s.FirstIsAirportLike) {
        // the departure keeps its elevation, even above the descent profile
    } else
        setAlt(i - 1, a < cruise ? a : cruise);
    return TimeAndFuel(i, figures.Flow);
}
