// The leg computation's rules one at a time: the semicircular and automatic
// cruise altitudes, the placement of the computed legs on reference routes,
// the ends of the route, courses and winds, and the faults it must survive
// (legs of no length, zero rates, low altitudes, winds that cannot be flown).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "plan/legcalc.h"

namespace {

// Degrees of longitude along the equator for a distance in NM, on the sphere
// of the distance formula (radius 6,366,317.0898831 m, 1,852 m per NM).
double EquatorDegrees(double nm) { return nm * 1852.0 / 6366317.0898831 * 180.0 / std::numbers::pi; }

TAircraftBlock Jet()
{
    TAircraftBlock a;
    std::memset(&a, 0, sizeof a);
    a.RecordMark = AircraftRecordMark;
    a.CruiseAlt = 35000;
    a.ClimbRate = 2000;
    a.ClimbSpeed = 250;
    a.DescentRate = 2000;
    a.DescentSpeed = 300;
    a.CruiseSpeed = 450;
    a.ClimbFuel = 900;
    a.CruiseFuel = 700;
    a.DescentFuel = 400;
    return a;
}

TLegRecord Leg(uint16_t kind, const char* id, double lat, double lon, double elevation = 0)
{
    TLegRecord leg = MakeLegRecord(kind);
    SetLegIdent(leg, id);
    leg.nLatY = lat;
    leg.nLonX = lon;
    leg.nAlt = leg.nOriginalAlt = elevation;
    return leg;
}

// A plan with everything the computation needs, zero variation by default.
struct TPlan {
    std::vector<TLegRecord> legs;
    TAircraftBlock aircraft = Jet();
    TWindTable winds;
    TFixedVariation variation;
    TPlanCalcState state;

    explicit TPlan(TAltitudeMode mode = amAircraft) { state.AltitudeMode = mode; }
    void Calculate() { TPlanCalculator(legs, aircraft, winds, variation, state).Calculate(); }
    std::string Idents() const
    {
        std::string s;
        for (const TLegRecord& leg : legs)
            s += (s.empty() ? "" : " ") + LegIdent(leg);
        return s;
    }
};

} // namespace

TEST(SemicircularAltitude, OddThousandsEastEvenWestNeverBelowTheLowestLevel)
{
    struct Case { const char* name; double altitude, course; int64_t feet; };
    const Case cases[] = {
        {"eastbound odd stays", 35000, 90, 35000},
        {"westbound odd goes down", 35000, 270, 34000},
        {"eastbound between levels", 36500, 90, 35000},
        {"180 counts as westbound", 36500, 180, 36000},
        {"0 counts as eastbound", 36000, 0, 35000},
        {"just below 180", 36000, 179.999, 35000},
        {"negative course is westbound", 35000, -10, 34000},
        {"rounded to the foot first", 36999.5, 270, 36000},
        {"999 eastbound: lowest eastbound level, not -1,000", 999, 45, 1000},
        {"0 westbound: lowest westbound level", 0, 270, 2000},
        {"1,500 westbound would be 0", 1500, 270, 2000},
        {"below sea level", -5000, 90, 1000},
        {"beyond the 32-bit range", 4294967295.0, 90, 4294967000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SemicircularAltitude(c.altitude, c.course), c.feet);
    }
}

TEST(RoundUpTo500, UpToTheFootThenToTheGrid)
{
    struct Case { const char* name; long double in, out; };
    const Case cases[] = {
        {"just past a level", 12001, 12500},
        {"a level stays", 12000, 12000},
        {"fraction below a level", 11999.2L, 12000},
        {"fraction past a level", 12000.01L, 12500},
        {"zero", 0, 0},
        {"below sea level goes up", -1199.5L, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundUpTo500(c.in), c.out);
    }
}

TEST(PlanCalculator, AutomaticModeTakesTheCruiseAltitudeFromTheRouteLength)
{
    // 100 ft per NM of route on the 500 ft grid, at most the aircraft's, then
    // the semicircular rule for the overall course.
    struct Case { const char* name; double nm; bool westbound; uint32_t aircraftCruise; double feet; };
    const Case cases[] = {
        {"100 NM westbound", 100, true, 35000, 10000},
        {"100 NM eastbound", 100, false, 35000, 9000},
        {"1,000 NM eastbound, aircraft at 25,000", 1000, false, 25000, 25000},
        {"1,000 NM westbound, aircraft at 25,000", 1000, true, 25000, 24000},
        {"3 NM eastbound: the lowest level, not -1,000", 3, false, 35000, 1000},
        {"3 NM westbound: the lowest level, not 0", 3, true, 35000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlan plan(amAutomatic);
        plan.aircraft.CruiseAlt = c.aircraftCruise;
        const double span = EquatorDegrees(c.nm);
        plan.legs = {Leg(kcVor, "START", 0, c.westbound ? 0 : -span), Leg(kcVor, "MID", 0, -span / 2),
                     Leg(kcVor, "END", 0, c.westbound ? -span : 0)};
        plan.Calculate();
        EXPECT_EQ(plan.state.CruiseAltitude, c.feet);
        for (const TLegRecord& leg : plan.legs)
            EXPECT_EQ(leg.nAlt, c.feet);  // an en-route plan flies level
    }
}

TEST(PlanCalculator, TopOfClimbAndBeginOfDescentOnAStraightRoute)
{
    // Climb 2,000 ft/min at 250 kt, descent 2,000 ft/min at 300 kt, no wind:
    // 35,000 ft take 17.5 min, 72.9 NM climbing and 87.5 NM descending. Legs
    // of 100 NM along the equator, all elevations 0.
    TPlan plan;
    const double leg = EquatorDegrees(100);
    plan.legs = {Leg(kcAirport, "DEP", 0, 0), Leg(kcVor, "WPA", 0, leg), Leg(kcVor, "WPB", 0, 2 * leg),
                 Leg(kcAirport, "ARR", 0, 3 * leg)};
    plan.Calculate();

    ASSERT_EQ(plan.Idents(), "DEP T.O.C WPA WPB B.O.D ARR");
    EXPECT_EQ(plan.state.CruiseAltitude, 35000);
    EXPECT_EQ(plan.state.TopOfClimbIndex, 1);
    EXPECT_EQ(plan.state.BeginOfDescentIndex, 4);
    const TLegRecord& toc = plan.legs[1];
    const TLegRecord& bod = plan.legs[4];
    EXPECT_EQ(toc.wType, kcTopOfClimb);
    EXPECT_EQ(LegName(toc), "Top of climb");
    EXPECT_NEAR(toc.nDist, 72.9, 0.1);
    EXPECT_NEAR(plan.legs[2].nDist, 100 - 72.9, 0.1);  // the split leg is shortened
    EXPECT_EQ(bod.wType, kcBeginOfDescent);
    EXPECT_EQ(LegName(bod), "Begin of Descent");
    EXPECT_NEAR(bod.nDist, 12.5, 0.1);
    EXPECT_NEAR(plan.legs[5].nDist, 87.5, 0.1);
    for (int i : {1, 2, 3, 4})
        EXPECT_EQ(plan.legs[i].nAlt, 35000) << i;
    EXPECT_EQ(plan.legs[0].nAlt, 0);
    EXPECT_EQ(plan.legs[5].nAlt, 0);
    EXPECT_NEAR(plan.legs[5].nTdist, 300, 0.1);
    // Climb, cruise and descent legs burn at their own flows.
    EXPECT_NEAR(toc.nFuel, 900 * toc.nEte / 60, 1e-9);
    EXPECT_NEAR(plan.legs[3].nFuel, 700 * plan.legs[3].nEte / 60, 1e-9);
    EXPECT_NEAR(plan.legs[5].nFuel, 400 * plan.legs[5].nEte / 60, 1e-9);
}

TEST(PlanCalculator, TwoAirportsCloseTogetherGetOneMergedPoint)
{
    // 30 NM: climbing 480 ft/NM and descending 400 ft/NM meet after
    // 30 x 400 / 880 = 13.6 NM, at 6,545 ft, on the grid 7,000 ft.
    TPlan plan;
    plan.legs = {Leg(kcAirport, "DEP", 0, 0), Leg(kcAirport, "ARR", 0, EquatorDegrees(30))};
    plan.Calculate();

    ASSERT_EQ(plan.Idents(), "DEP T/B ARR");
    const TLegRecord& merged = plan.legs[1];
    EXPECT_EQ(merged.wType, kcTopAndDescent);
    EXPECT_EQ(LegName(merged), "Top of Climb/Begin of Descent");
    EXPECT_NEAR(merged.nDist, 13.6, 0.05);
    EXPECT_EQ(merged.nAlt, 7000);
    EXPECT_EQ(plan.state.TopOfClimbIndex, 1);
    EXPECT_EQ(plan.state.BeginOfDescentIndex, 1);
}

TEST(PlanCalculator, EndsThatAreNotAirportsAnchorNoClimbOrDescent)
{
    // From a VOR to an airport: no climb, so no top of climb and no merged
    // point; the descent still begins where it must.
    TPlan plan;
    const double leg = EquatorDegrees(100);
    plan.legs = {Leg(kcVor, "VOR", 0, 0), Leg(kcFix, "FIX", 0, leg), Leg(kcAirport, "ARR", 0, 2 * leg)};
    plan.Calculate();
    ASSERT_EQ(plan.Idents(), "VOR FIX B.O.D ARR");
    EXPECT_EQ(plan.state.TopOfClimbIndex, -1);
    EXPECT_FALSE(plan.state.FirstIsAirportLike);
    EXPECT_TRUE(plan.state.LastIsAirportLike);
    for (int i : {0, 1, 2})
        EXPECT_EQ(plan.legs[i].nAlt, 35000) << i;
}

TEST(PlanCalculator, SingleLegIsClearedToTheStartOfTheLog)
{
    struct Case { const char* name; uint16_t kind; double elevation; double alt; };
    const Case cases[] = {
        {"a VOR flies the cruise altitude", kcVor, 0, 35000},
        {"an airport sits at its elevation", kcAirport, 1234.5, 1234.5},
        {"a runway too", kcRunway, 20.5, 20.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlan plan;
        TLegRecord only = Leg(c.kind, "ONLY", 42, -71, c.elevation);
        only.wHeading = only.nDist = only.nTdist = only.nEte = only.nTete = 55;
        only.nFuel = only.nTFuel = only.nCorrectedSpeed = only.wCorrectedHdg = 55;
        plan.legs = {only};
        plan.Calculate();
        const TLegRecord& leg = plan.legs.at(0);
        for (double v : {leg.wHeading, leg.nDist, leg.nTdist, leg.nEte, leg.nTete, leg.nFuel, leg.nTFuel,
                         leg.nCorrectedSpeed, leg.wCorrectedHdg})
            EXPECT_EQ(v, 0);
        EXPECT_EQ(leg.nAlt, c.alt);
    }
}

TEST(PlanCalculator, NorthIs360OutsideManualModeAnd0InIt)
{
    struct Case { const char* name; TAltitudeMode mode; double course; };
    const Case cases[] = {
        {"aircraft mode", amAircraft, 360},
        {"automatic mode", amAutomatic, 360},
        {"manual mode", amManual, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlan plan(c.mode);
        plan.legs = {Leg(kcVor, "SOUTH", 40, -70), Leg(kcVor, "NORTH", 41, -70)};
        plan.legs[1].nManualSpeed = 200;
        plan.Calculate();
        EXPECT_EQ(plan.legs[1].wHeading, c.course);
    }
}

TEST(PlanCalculator, WindsComeFromTheTableByIdentifier)
{
    TPlan plan;
    plan.legs = {Leg(kcVor, "AAA", 40, -70), Leg(kcVor, "BBB", 40, -69), Leg(kcVor, "AAA", 40, -68)};
    plan.legs[1].wWindHdg = 123;  // a record's own wind does not count
    plan.legs[1].wWindVel = 45;
    plan.winds.Put("AAA", 380, 20);  // brought into 0..360 once
    plan.Calculate();
    EXPECT_EQ(plan.legs[0].wWindHdg, 20);
    EXPECT_EQ(plan.legs[2].wWindHdg, 20);  // legs sharing an identifier share the wind
    EXPECT_EQ(plan.legs[0].wWindVel, 20);
    EXPECT_EQ(plan.legs[1].wWindHdg, 0);
    EXPECT_EQ(plan.legs[1].wWindVel, 0);
}

TEST(PlanCalculator, ManualModeFliesTheWindPutIntoTheTable)
{
    // The wind dialog changes the table only. The manual computation used to
    // fly each leg's old wind and then write it back over the new entry.
    TPlan plan(amManual);
    plan.legs = {Leg(kcAirport, "DEP", 40, -70), Leg(kcVor, "VOR", 40.5, -69.5), Leg(kcAirport, "ARR", 41, -69)};
    for (TLegRecord& leg : plan.legs) {
        leg.nManualSpeed = 200;
        leg.nManualAlt = 8000;
    }
    plan.winds.Put("VOR", 270, 10);
    plan.Calculate();
    EXPECT_EQ(plan.legs[1].wWindVel, 10);

    plan.winds.Put("VOR", 90, 60);
    plan.Calculate();
    EXPECT_EQ(plan.legs[1].wWindHdg, 90);
    EXPECT_EQ(plan.legs[1].wWindVel, 60);
    ASSERT_NE(plan.winds.Find("VOR"), nullptr);
    EXPECT_EQ(plan.winds.Find("VOR")->Speed, 60);
    // Legs whose identifier has no entry keep their own wind and enter it.
    plan.legs[2].wWindHdg = 200;
    plan.legs[2].wWindVel = 15;
    plan.winds.Erase("ARR");
    plan.Calculate();
    ASSERT_NE(plan.winds.Find("ARR"), nullptr);
    EXPECT_EQ(plan.winds.Find("ARR")->Direction, 200);
}

TEST(PlanCalculator, DepartureAboveTheDescentProfileKeepsItsElevation)
{
    // From an airport at 8,000 ft down to one at sea level 10 NM away: the
    // descent profile reaches 4,000 ft at the departure. Writing that over the
    // departure would put it 4,000 ft below its own runway.
    TPlan plan;
    plan.legs = {Leg(kcAirport, "HIGH", 0, 0, 8000.5), Leg(kcAirport, "LOW", 0, EquatorDegrees(10), 0.5)};
    plan.Calculate();
    EXPECT_EQ(plan.Idents(), "HIGH LOW");
    EXPECT_EQ(plan.legs[0].nAlt, 8000.5);
    EXPECT_EQ(plan.legs[1].nAlt, 0.5);
    EXPECT_TRUE(plan.state.LogValid());
}

TEST(PlanCalculator, LegsOfNoLengthAndZeroRatesStayOnTheRoute)
{
    // Every value a division could spoil must stay a number, and every
    // computed leg on its leg (so the route keeps its length): a leg that
    // starts and ends at one point, an aircraft that neither climbs nor
    // descends, a climb starting exactly on a level above the cruise altitude.
    struct Case {
        const char* name;
        std::vector<TLegRecord> legs;
        uint16_t climbRate, descentRate;
        double routeNm;
    };
    const double d = EquatorDegrees(2);
    const Case cases[] = {
        {"zero-length first leg from a field above the cruise altitude",
         {Leg(kcAirport, "HIGH", 0, 0, 5000), Leg(kcVor, "SAME", 0, 0), Leg(kcAirport, "LOW", 0, d, 0.5)}, 2000,
         2000, 2},
        {"every waypoint at one spot",
         {Leg(kcAirport, "A", 10, 10), Leg(kcVor, "B", 10, 10), Leg(kcFix, "C", 10, 10), Leg(kcAirport, "D", 10, 10)},
         2000, 2000, 0},
        {"zero rates, destination above the departure",
         {Leg(kcAirport, "LOW", 0, 0, 0.5), Leg(kcAirport, "HIGH", 0, 10 * d, 3000.5)}, 0, 0, 20},
        {"zero rates with waypoints",
         {Leg(kcAirport, "LOW", 0, 0), Leg(kcVor, "V", 0, d), Leg(kcVor, "W", 0, 2 * d),
          Leg(kcAirport, "HIGH", 0, 3 * d, 900)},
         0, 0, 6},
        {"zero climb rate only",
         {Leg(kcAirport, "LOW", 0, 0), Leg(kcVor, "V", 0, 30 * d), Leg(kcAirport, "HIGH", 0, 60 * d, 900)}, 0, 2000,
         120},
    };
    for (const auto& c : cases) {
        for (TAltitudeMode mode : {amAutomatic, amAircraft, amManual}) {
            for (bool insert : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode) + (insert ? "" : ", only marked"));
                TPlan plan(mode);
                plan.state.UseTocBod = insert;
                plan.aircraft.ClimbRate = c.climbRate;
                plan.aircraft.DescentRate = c.descentRate;
                plan.legs = c.legs;
                for (TLegRecord& leg : plan.legs)
                    leg.nManualSpeed = 150;
                plan.Calculate();
                EXPECT_TRUE(plan.state.LogValid());
                EXPECT_NEAR(plan.legs.back().nTdist, c.routeNm, 0.01);
                for (const TLegRecord& leg : plan.legs) {
                    SCOPED_TRACE(LegIdent(leg));
                    for (double v : {leg.nLatY, leg.nLonX, leg.nAlt, leg.wHeading, leg.nDist, leg.nTdist, leg.nEte,
                                     leg.nTete, leg.nFuel, leg.nTFuel, leg.nCorrectedSpeed, leg.wCorrectedHdg,
                                     leg.wWindVel, leg.wWindHdg})
                        EXPECT_TRUE(std::isfinite(v)) << v;
                    EXPECT_GE(leg.nAlt, 0);
                }
            }
        }
    }
}

TEST(PlanCalculator, ComputedLegOfAClimbFromAboveCruiseSitsAtTheLegsStart)
{
    // A climb leg that starts above the cruise altitude has its top of climb
    // at its start, not behind it (nor nowhere, for a leg of no length).
    TPlan plan(amAutomatic);  // 4 NM of route: cruise 1,000 ft eastbound
    const double d = EquatorDegrees(2);
    plan.legs = {Leg(kcAirport, "HIGH", 0, 0, 5000.5), Leg(kcVor, "V", 0, d), Leg(kcAirport, "LOW", 0, 2 * d, 0.5)};
    plan.Calculate();
    ASSERT_EQ(plan.legs.at(1).wType, kcTopOfClimb);
    EXPECT_NEAR(plan.legs[1].nLatY, 0, 1e-9);
    EXPECT_NEAR(plan.legs[1].nLonX, 0, 1e-9);
    EXPECT_NEAR(plan.legs[1].nDist, 0, 1e-9);
}

TEST(PlanCalculator, ComputedPointOnAWaypointFliesTheLegItLiesOn)
{
    // A computed point that falls on an end of the leg it splits leaves one
    // part of that leg 0 NM long. That part has no course of its own (the
    // course between two coincident points is 0 or rounding noise): it flies
    // the split leg's course at that end, with the wind triangle of its phase.
    //
    // The legs run on the two great circles that cross the equator at
    // (0, 0) on the courses 45 and 135. The coincident points lie on that
    // crossing: a point computed onto it can be off only by rounding, north,
    // south, east or west, so a course from it could never be a diagonal's by
    // chance. Variation 10 (added), wind from 055 at 50 kt everywhere: legs
    // leaving the crossing on 45 (magnetic 055) fly into a head wind, legs
    // on 135 (magnetic 145) in a cross wind from the left. Worked by hand:
    //   climb at 250 kt: heading 145 - asin(50/250) = 133.4630, ground speed
    //   sqrt(250^2 - 50^2) = 244.9490; against the head wind 200 kt;
    //   descent at 300 kt: heading 145 - asin(50/300) = 135.4059, ground speed
    //   sqrt(300^2 - 50^2) = 295.8040; against the head wind 250 kt.
    // The rounding to 500 ft puts a waypoint on the cruise altitude (35,000 ft,
    // eastbound) when the leg next to it climbs or descends just under it:
    // 58 NM at 200 kt climb 34,800 ft, 72.5 NM at 250 kt descend 34,800 ft.
    const double climbHeading = 133.4630, climbSpeed = 244.9490;
    const double descentHeading = 135.4059, descentSpeed = 295.8040;
    const auto at = [](uint16_t kind, const char* id, double course, double nm, double elevation = 0) {
        // A right spherical triangle with the equator: sin lat = sin s cos c,
        // tan lon = tan s sin c, for the arc s from (0, 0) on the course c.
        const double s = EquatorDegrees(nm) * std::numbers::pi / 180, c = course * std::numbers::pi / 180;
        return Leg(kind, id, std::asin(std::sin(s) * std::cos(c)) * 180 / std::numbers::pi,
                   std::atan(std::tan(s) * std::sin(c)) * 180 / std::numbers::pi, elevation);
    };
    struct Case {
        const char* name;
        std::vector<TLegRecord> legs;
        const char* idents;
        size_t zeroLeg;  // the part of no length
        double heading, groundSpeed;
    };
    const Case cases[] = {
        {"top of climb on the waypoint before it",
         {at(kcAirport, "DEP", 225, 58), Leg(kcVor, "WPA", 0, 0), at(kcVor, "WPB", 135, 100),
          at(kcAirport, "ARR", 135, 300)},
         "DEP WPA T.O.C WPB B.O.D ARR", 2, climbHeading, climbSpeed},
        {"begin of descent on the waypoint after it",
         {at(kcAirport, "DEP", 315, 250), at(kcVor, "WPA", 315, 100), Leg(kcVor, "WPB", 0, 0),
          at(kcAirport, "ARR", 45, 72.5)},
         "DEP T.O.C WPA B.O.D WPB ARR", 4, descentHeading, descentSpeed},
        // 10 NM to a field at 6,000 ft: the climb (4,899 ft in 10 NM) never
        // meets the descent inside the leg.
        {"merged point on the destination",
         {at(kcAirport, "DEP", 315, 10), Leg(kcAirport, "ARR", 0, 0, 6000)}, "DEP T/B ARR", 2, descentHeading,
         descentSpeed},
        // From a field at 4,100 ft 10 NM from one at sea level: the whole leg
        // descends only 4,057 ft, so the profiles meet at the departure (and
        // the grid's 4,500 ft, above the field, places the point).
        {"merged point on the departure",
         {Leg(kcAirport, "DEP", 0, 0, 4100), at(kcAirport, "ARR", 135, 10)}, "DEP T/B ARR", 1, climbHeading,
         climbSpeed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlan plan;
        plan.variation = TFixedVariation(10);
        plan.legs = c.legs;
        for (const TLegRecord& leg : c.legs)
            plan.winds.Put(LegIdent(leg), 55, 50);
        plan.Calculate();
        ASSERT_EQ(plan.Idents(), c.idents);
        ASSERT_TRUE(plan.state.LogValid());
        EXPECT_EQ(plan.state.CruiseAltitude, 35000);
        const TLegRecord& zero = plan.legs.at(c.zeroLeg);
        EXPECT_NEAR(zero.nDist, 0, 1e-6);
        EXPECT_NEAR(zero.wHeading, 145, 1e-6);
        EXPECT_NEAR(zero.wCorrectedHdg, c.heading, 1e-4);
        EXPECT_NEAR(zero.nCorrectedSpeed, c.groundSpeed, 1e-4);
        EXPECT_NEAR(zero.nEte, 0, 1e-6);
    }
}

TEST(PlanCalculator, ImpossibleWindVoidsTheLogUntilItCanBeFlown)
{
    TPlan plan;
    const double leg = EquatorDegrees(100);
    plan.legs = {Leg(kcAirport, "DEP", 0, 0), Leg(kcVor, "WPA", 0, leg), Leg(kcVor, "WPB", 0, 2 * leg),
                 Leg(kcAirport, "ARR", 0, 3 * leg)};
    plan.Calculate();
    ASSERT_TRUE(plan.state.LogValid());
    ASSERT_EQ(plan.legs.size(), 6u);

    // 2,000 kt from ahead at WPB: no heading holds the course.
    plan.winds.Put("WPB", 90, 2000);
    plan.Calculate();
    EXPECT_FALSE(plan.state.LogValid());
    EXPECT_EQ(plan.state.UnsolvedLeg, 2);  // WPA -> WPB, the first leg flying into it
    EXPECT_EQ(plan.Idents(), "DEP WPA WPB ARR");
    EXPECT_EQ(plan.state.TopOfClimbIndex, -1);
    EXPECT_EQ(plan.state.BeginOfDescentIndex, -1);
    for (const TLegRecord& l : plan.legs) {
        SCOPED_TRACE(LegIdent(l));
        EXPECT_EQ(l.nCorrectedSpeed, 0);
        EXPECT_EQ(l.wCorrectedHdg, 0);
        EXPECT_EQ(l.nEte, 0);
        EXPECT_EQ(l.nTete, 0);
        EXPECT_EQ(l.nFuel, 0);
        EXPECT_EQ(l.nTFuel, 0);
    }
    EXPECT_NEAR(plan.legs[3].nTdist, 300, 0.1);  // distances do not depend on the wind

    plan.winds.Put("WPB", 90, 20);
    plan.Calculate();
    EXPECT_TRUE(plan.state.LogValid());
    EXPECT_EQ(plan.Idents(), "DEP T.O.C WPA WPB B.O.D ARR");
}

TEST(PlanCalculator, EmptyPlansAndComputedLegsAlone)
{
    TPlan plan;
    plan.Calculate();
    EXPECT_TRUE(plan.legs.empty());
    plan.legs = {MakeLegRecord(kcTopOfClimb), MakeLegRecord(kcBeginOfDescent)};
    plan.Calculate();
    EXPECT_TRUE(plan.legs.empty());
}
