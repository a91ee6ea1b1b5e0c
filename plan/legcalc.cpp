// The navigation-log computation: the run over all legs, the manual-mode
// computation, and the shared leg helpers. The climb and descent profile of
// one leg (CalculateLeg) is in tocbod.cpp.
#include "plan/legcalc.h"

#include <cmath>

#include "core/kvxmath.h"
#include "core/magvar.h"
#include "platform/numbers.h"
#include "plan/legcalc_p.h"

long double TMagVarSource::GetVariation(long double Lat, long double Lon) const
{
    return magVar_.GetVariation(Lat, Lon);
}

int64_t SemicircularAltitude(double Altitude, double Course)
{
    int64_t c = std::isfinite(Altitude) ? Round(Altitude) : 0;
    c -= ((c % 1000) + 1000) % 1000;  // down to whole thousands, also below 0
    const bool eastbound = Course >= 0 && Course < 180;
    if (eastbound ? c % 2000 == 0 : c % 2000 != 0)
        c -= 1000;
    // Without this floor a low altitude ((999, 45) gives -1,000) would put the
    // whole route below sea level.
    const int64_t lowest = eastbound ? 1000 : 2000;
    return c < lowest ? lowest : c;
}

long double LegDistanceNm(long double Lat1, long double Lon1, long double Lat2, long double Lon2)
{
    return GreatCircleDistance(Lat1, Lon1, Lat2, Lon2) * 0.000539957L;
}

long double RoundUpTo500(long double Feet)
{
    // The profile's altitudes come out of a chain of trigonometry whose noise
    // (far below a millionth of a foot) must not lift an exact 48,000 ft to
    // 48,001 and so onto the next 500 ft level.
    long double c = std::ceil(Feet - 1e-6L);
    long double r = std::fmod(c, 500.0L);
    if (r < 0)
        r += 500.0L;
    return r == 0 ? c : c + (500.0L - r);
}

long double NormalizeLogCourse(long double Course)
{
    // Once each way, so north is 360 and never 0.
    if (Course > 360.0L)
        Course -= 360.0L;
    if (Course <= 0.0L)
        Course += 360.0L;
    return Course;
}

long double ProfileFraction(long double Numerator, long double Denominator)
{
    if (!(Denominator > 0) || !std::isfinite(Denominator))
        return 0;
    const long double f = Numerator / Denominator;
    if (!(f > 0))  // also NaN
        return 0;
    return f > 1 ? 1 : f;
}

TPlanCalculator::TPlanCalculator(std::vector<TLegRecord>& Legs, const TAircraftBlock& Aircraft, TWindTable& Winds,
                                 const TVariationSource& Variation, TPlanCalcState& State)
    : legs_(Legs), aircraft_(Aircraft), winds_(Winds), variation_(Variation), state_(State)
{
}

long double TPlanCalculator::Variation(const TLegRecord& At) const
{
    return SignedLongitude(variation_.GetVariation(At.nLatY, At.nLonX));
}

void TPlanCalculator::LegWind(int Index, double Fraction, double& Speed, double& ToDirection) const
{
    const TLegRecord& from = legs_[Index - 1];
    const TLegRecord& to = legs_[Index];
    InterpolateWind(Speed, ToDirection, from.wWindVel, static_cast<double>(ReciprocalHeading(from.wWindHdg)),
                    to.wWindVel, static_cast<double>(ReciprocalHeading(to.wWindHdg)), Fraction);
}

void TPlanCalculator::DeleteComputedLegs()
{
    for (size_t i = legs_.size(); i-- > 0;)
        if (IsComputedKind(legs_[i].wType))
            legs_.erase(legs_.begin() + static_cast<ptrdiff_t>(i));
}

void TPlanCalculator::SetLegWind(TLegRecord& Leg) const
{
    const TWindEntry* wind = winds_.Find(LegIdent(Leg));
    Leg.wWindVel = wind ? wind->Speed : 0.0;
    double direction = wind ? wind->Direction : 0.0;
    if (direction > 360)
        direction -= 360;
    if (direction < 0)
        direction += 360;
    Leg.wWindHdg = direction;
}

static void ZeroLogFields(TLegRecord& Leg)
{
    Leg.wHeading = Leg.nDist = Leg.nTdist = Leg.nEte = Leg.nTete = 0;
    Leg.nFuel = Leg.nTFuel = Leg.nCorrectedSpeed = Leg.wCorrectedHdg = 0;
}

void TPlanCalculator::PrepareLegs()
{
    for (size_t i = 0; i < legs_.size(); ++i) {
        TLegRecord& leg = legs_[i];
        leg.nManualSpeed = 0;
        SetLegWind(leg);
        if (i == 0) {
            ZeroLogFields(leg);
            continue;
        }
        const TLegRecord& prev = legs_[i - 1];
        leg.nDist = static_cast<double>(GreatCircleDistance(prev.nLatY, prev.nLonX, leg.nLatY, leg.nLonX) / 1852.0L);
        // The variation at the end of the leg.
        leg.wHeading = static_cast<double>(
            NormalizeLogCourse(GreatCircleCourse(prev.nLatY, prev.nLonX, leg.nLatY, leg.nLonX) + Variation(leg)));
    }
}

void TPlanCalculator::AssignCruiseAltitude()
{
    const size_t last = legs_.size() - 1;
    const double cruise = state_.CruiseAltitude;
    TLegRecord& first = legs_.front();
    const bool firstKeeps =
        first.wType == kcAirport || ((first.wType == kcIls || first.wType == kcRunway) && first.nAlt > 0);
    if (!firstKeeps)
        first.nAlt = cruise;
    for (size_t i = 1; i < legs_.size(); ++i)
        if (!(i == last && IsAirportLikeKind(legs_[i].wType)))
            legs_[i].nAlt = cruise;
}

// Ends of the route: an airport-like first or last waypoint sits at its
// elevation and anchors the climb or the descent.
static void MarkEnds(std::vector<TLegRecord>& legs, TPlanCalcState& state)
{
    state.TopOfClimbIndex = state.BeginOfDescentIndex = -1;
    state.FirstIsAirportLike = state.LastIsAirportLike = true;
    TLegRecord& last = legs.back();
    if (IsAirportLikeKind(last.wType))
        last.nAlt = last.nOriginalAlt;
    else
        state.LastIsAirportLike = false;
    TLegRecord& first = legs.front();
    if (IsAirportLikeKind(first.wType))
        first.nAlt = first.nOriginalAlt;
    else
        state.FirstIsAirportLike = false;
}

void TPlanCalculator::SumTotals()
{
    for (size_t i = 1; i < legs_.size(); ++i) {
        const TLegRecord& prev = legs_[i - 1];
        TLegRecord& leg = legs_[i];
        leg.nTdist = prev.nTdist + leg.nDist;
        leg.nTete = prev.nTete + leg.nEte;
        leg.nTFuel = prev.nTFuel + leg.nFuel;
    }
}

bool TPlanCalculator::Failed(int Index)
{
    if (failedAt_ < 0)
        failedAt_ = Index;
    return false;
}

static void ZeroWindResults(std::vector<TLegRecord>& legs)
{
    for (size_t i = 1; i < legs.size(); ++i) {
        TLegRecord& leg = legs[i];
        leg.wCorrectedHdg = leg.nCorrectedSpeed = leg.nEte = leg.nFuel = 0;
    }
}

void TPlanCalculator::ClearUnsolvedLog()
{
    // Name the user's leg: computed legs go, and a computed leg that failed
    // stands for the leg it had split off, which takes its index.
    int index = failedAt_;
    for (int i = 0; i < failedAt_; ++i)
        if (IsComputedKind(legs_[static_cast<size_t>(i)].wType))
            --index;
    DeleteComputedLegs();
    PrepareLegs();  // undoes the shortening of split legs
    AssignCruiseAltitude();
    MarkEnds(legs_, state_);
    ZeroWindResults(legs_);
    SumTotals();
    state_.UnsolvedLeg = index;
}

void TPlanCalculator::Calculate()
{
    state_.UnsolvedLeg = -1;
    if (legs_.empty())
        return;
    failedAt_ = -1;
    DeleteComputedLegs();
    if (legs_.empty())
        return;
    if (state_.AltitudeMode == amManual) {
        state_.TopOfClimbIndex = state_.BeginOfDescentIndex = -1;
        CalculateManual();
        return;
    }

    const TLegRecord& first = legs_.front();
    const TLegRecord& last = legs_.back();
    const long double overallCourse = GreatCircleCourse(first.nLatY, first.nLonX, last.nLatY, last.nLonX);
    const uint32_t aircraftCruise = aircraft_.CruiseAlt;
    state_.CruiseAltitude = static_cast<double>(SemicircularAltitude(aircraftCruise, static_cast<double>(overallCourse)));

    PrepareLegs();
    state_.FirstIsAirportLike = state_.LastIsAirportLike = true;

    if (state_.AltitudeMode == amAutomatic) {
        // 100 ft per NM of route, on the 500 ft grid, never above the aircraft's.
        long double total = 0;
        for (const TLegRecord& leg : legs_)
            total += leg.nDist;
        const long double byLength = RoundUpTo500(total * 100.0L);
        const long double cruise = aircraftCruise >= byLength ? byLength : static_cast<long double>(aircraftCruise);
        state_.CruiseAltitude =
            static_cast<double>(SemicircularAltitude(static_cast<double>(cruise), static_cast<double>(overallCourse)));
    }
    // Only now, so that in automatic mode no waypoint is left at the
    // aircraft's altitude: the passes below do not revisit an end that is
    // not an airport.
    AssignCruiseAltitude();

    bool solved = true;
    for (size_t i = 1; solved && i < legs_.size(); ++i)
        solved = CalculateLeg(static_cast<int>(i), true, lpCruise);

    if (solved) {
        MarkEnds(legs_, state_);
        if (state_.FirstIsAirportLike || !state_.LastIsAirportLike) {
            // The count grows as computed legs go in.
            for (int i = 1; solved && i < static_cast<int>(legs_.size()) - 1; ++i) {
                if (i == state_.TopOfClimbIndex + 1)
                    continue;
                solved = CalculateLeg(i, true, state_.FirstIsAirportLike ? lpClimb : lpCruise);
            }
        }
    }
    if (solved && state_.LastIsAirportLike) {
        const int n = static_cast<int>(legs_.size());
        for (int i = n - 1; solved && i >= 1; --i)
            if (i > state_.BeginOfDescentIndex)
                solved = CalculateLeg(i, false, lpDescent);
    }

    if (!solved) {
        ClearUnsolvedLog();
        return;
    }
    SumTotals();
}

void TPlanCalculator::CalculateManual()
{
    // Each leg flies the wind of its identifier, as in the other modes: a
    // wind put into the table (the wind dialog) must not be overwritten by the
    // leg's old wind when the legs are written back below.
    for (TLegRecord& leg : legs_) {
        if (const TWindEntry* wind = winds_.Find(LegIdent(leg))) {
            leg.wWindVel = wind->Speed;
            leg.wWindHdg = wind->Direction;
        }
    }

    TLegRecord& first = legs_.front();
    first.nCorrectedSpeed = first.nManualSpeed;
    if (first.wType == kcAirport)
        first.nAlt = first.nOriginalAlt;
    first.wHeading = first.wCorrectedHdg = first.nDist = first.nTdist = 0;
    first.nEte = first.nTete = first.nFuel = first.nTFuel = 0;

    const double fuelFlow = aircraft_.CruiseFuel;
    for (size_t i = 1; i < legs_.size(); ++i) {
        const TLegRecord& prev = legs_[i - 1];
        TLegRecord& leg = legs_[i];
        const double speed = leg.nManualSpeed;
        leg.nAlt = leg.nManualAlt;
        leg.nDist = static_cast<double>(LegDistanceNm(leg.nLatY, leg.nLonX, prev.nLatY, prev.nLonX));
        // The variation at the start of the leg; north stays 0 here.
        leg.wHeading = static_cast<double>(
            NormalizeAngle(GreatCircleCourse(prev.nLatY, prev.nLonX, leg.nLatY, leg.nLonX) + Variation(prev)));
        if (state_.UnsolvedLeg >= 0)
            continue;  // the log is void past an unsolved leg; only geometry goes on

        double windSpeed, windTo, heading, groundSpeed;
        LegWind(static_cast<int>(i), 0.15, windSpeed, windTo);  // weighted towards the start
        if (!SolveHeadingAndGroundSpeed(heading, groundSpeed, speed, leg.wHeading, windTo, windSpeed)) {
            state_.UnsolvedLeg = static_cast<int32_t>(i);
            continue;
        }
        leg.wCorrectedHdg = heading;
        leg.nCorrectedSpeed = groundSpeed;
        leg.nEte = groundSpeed == 0 ? 0.0 : leg.nDist / groundSpeed * 60.0;
        leg.nFuel = fuelFlow * leg.nEte / 60.0;
    }

    if (state_.UnsolvedLeg >= 0) {
        ZeroWindResults(legs_);
    } else {
        for (size_t i = 1; i < legs_.size(); ++i)
            winds_.Put(LegIdent(legs_[i]), legs_[i].wWindHdg, legs_[i].wWindVel);
    }
    SumTotals();

    TLegRecord& last = legs_.back();
    if (last.wType == kcAirport)
        last.nAlt = last.nOriginalAlt;
    if (legs_.front().wType == kcAirport)
        legs_.front().nAlt = legs_.front().nOriginalAlt;
}
