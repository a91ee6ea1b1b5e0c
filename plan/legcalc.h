// The leg computation: turns the plan's waypoints into a navigation log
// (magnetic course, length, wind, heading to fly, ground speed, altitude, time
// and fuel per leg, with running totals), chooses the cruise altitude, and
// places the computed top-of-climb, begin-of-descent and merged legs.
//
// It works on plain data the plan object owns: the leg array, the aircraft
// block, the wind table, a magnetic-variation source and a small state record.
// Units: NM, minutes, US gallons, knots, feet, degrees.
#pragma once
#include <cstdint>
#include <vector>

#include "core/acftblock.h"
#include "plan/planrecs.h"
#include "plan/windtable.h"

class TMagVar;

// Where the computation gets the magnetic variation: degrees to add to a true
// course for the magnetic one (-180 to 180; larger values are read as signed
// longitudes). Tests give fixed variations through it.
class TVariationSource {
public:
    virtual ~TVariationSource() = default;
    virtual long double GetVariation(long double Lat, long double Lon) const = 0;
};

// The world grid of magvar.db. The grid must outlive the source.
class TMagVarSource final : public TVariationSource {
public:
    explicit TMagVarSource(const TMagVar& MagVar) : magVar_(MagVar) {}
    long double GetVariation(long double Lat, long double Lon) const override;

private:
    const TMagVar& magVar_;
};

// One variation everywhere; 0 for a plan that has no grid yet.
class TFixedVariation final : public TVariationSource {
public:
    explicit TFixedVariation(long double Degrees = 0) : degrees_(Degrees) {}
    long double GetVariation(long double, long double) const override { return degrees_; }

private:
    long double degrees_;
};

// Flight phases of a leg; each takes its air speed, vertical rate and fuel
// flow from the aircraft block.
enum TLegPhase : uint8_t { lpClimb = 0, lpCruise = 1, lpDescent = 2 };

// The plan's fields that a run reads (mode, UseTocBod) and writes (the rest).
struct TPlanCalcState {
    TAltitudeMode AltitudeMode = amAircraft;
    bool UseTocBod = true;  // insert the computed legs, or only mark where they fall

    double CruiseAltitude = 0;  // feet; written by every run outside manual mode
    // Index of the leg holding the top of climb / begin of descent, -1 when
    // none (both -1 after a manual run, which places no computed legs).
    int32_t TopOfClimbIndex = -1;
    int32_t BeginOfDescentIndex = -1;
    bool FirstIsAirportLike = true;
    bool LastIsAirportLike = true;

    // -1 when every wind triangle was solved. Otherwise the first leg whose
    // course cannot be held against its wind at the phase's air speed: the run
    // stopped there, no computed legs remain, and no leg carries a heading to
    // fly, ground speed, time or fuel (all 0, running totals too). Courses,
    // distances, distance totals, altitudes and winds are still filled in.
    int32_t UnsolvedLeg = -1;
    bool LogValid() const { return UnsolvedLeg < 0; }
};

// Cruising altitude for a direction of flight: Altitude rounded to the foot,
// then down to whole thousands, then down to odd thousands for courses from 0
// to below 180 and to even thousands otherwise. Never below the lowest level
// of the direction: 1,000 ft eastbound, 2,000 ft westbound.
int64_t SemicircularAltitude(double Altitude, double Course);

// Great-circle distance in NM with the factor 0.000539957 NM per metre (the
// computed legs and manual mode; the other modes divide by 1,852).
long double LegDistanceNm(long double Lat1, long double Lon1, long double Lat2, long double Lon2);

// Rounded up to the foot, then up to the next multiple of 500 ft (a multiple
// stays): the altitude grid of the climb and descent profiles. Less than a
// millionth of a foot above a whole foot counts as that foot (rounding noise).
long double RoundUpTo500(long double Feet);

class TPlanCalculator {
public:
    TPlanCalculator(std::vector<TLegRecord>& Legs, const TAircraftBlock& Aircraft, TWindTable& Winds,
                    const TVariationSource& Variation, TPlanCalcState& State);

    // Recomputes every leg: removes the computed legs of the previous run,
    // then runs the manual computation in manual mode, or else the cruise,
    // climb and descent passes, then the running totals. Nothing for an empty
    // plan. Running it twice gives the same legs.
    void Calculate();

private:
    void CalculateManual();
    // Computes leg Index (at least 1) for one phase, inserting a computed leg
    // where the profile crosses the cruise altitude or the climb meets the
    // descent. False when a wind triangle has no solution (UnsolvedLeg noted).
    bool CalculateLeg(int Index, bool Forward, TLegPhase Phase);

    void DeleteComputedLegs();
    void SetLegWind(TLegRecord& Leg) const;
    void PrepareLegs();           // courses, distances and winds of every leg
    void AssignCruiseAltitude();  // the cruise altitude to every leg but airport-like ends
    void SumTotals();
    void ClearUnsolvedLog();
    bool Failed(int Index);

    long double Variation(const TLegRecord& At) const;
    // The wind along leg Index at Fraction from its start, as the speed and
    // the direction it blows towards.
    void LegWind(int Index, double Fraction, double& Speed, double& ToDirection) const;
    // The computed point at Fraction of leg Index, from the leg's start to the point.
    TLegRecord MakeComputedLeg(uint16_t Kind, int Index, long double Fraction) const;
    void SetFullLeg(int Index);  // course and distance from the previous waypoint
    // ... from the point made at Fraction of the leg.
    void ShortenLeg(int Index, const TLegRecord& Point, long double Fraction);
    bool TimeAndFuel(int Index, double FuelFlow);

    std::vector<TLegRecord>& legs_;
    const TAircraftBlock& aircraft_;
    TWindTable& winds_;
    const TVariationSource& variation_;
    TPlanCalcState& state_;
    int failedAt_ = -1;  // index of the first leg whose wind triangle failed
};
