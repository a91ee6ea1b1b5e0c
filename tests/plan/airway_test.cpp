// Airway insertion: the order in which an airway segment's points go into the
// plan, points the plan already holds, the legs built for them, manual
// altitudes, and a segment across the date line. Positions lie on the
// equator, where one degree is 111,112 m on the distance sphere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "plan/legcalc.h"
#include "plansetup.h"
#include "platform/msgbox.h"

namespace {

TGpsNode Node(const char* Ident, double Lat, double Lon) { return FixtureGps(Ident, Lat, Lon); }

// A segment through a node: point 1 (previous) and point 2 (next); a null
// ident leaves that side empty (packed ident 0).
_tag_rte_rec_v4 Segment(uint16_t Kind, const char* Name, const char* Prev, double PrevLat, double PrevLon,
                        const char* Next, double NextLat, double NextLon)
{
    _tag_rte_rec_v4 s;
    std::memset(&s, 0, sizeof s);
    s.Kind = Kind;
    s.SetName(Name);
    if (Prev) {
        s.PrevIdent = EncodeIdent(Prev);
        s.PrevLat = DegreesToGlobeUnits(PrevLat);
        s.PrevLon = DegreesToGlobeUnits(PrevLon);
    }
    if (Next) {
        s.NextIdent = EncodeIdent(Next);
        s.NextLat = DegreesToGlobeUnits(NextLat);
        s.NextLon = DegreesToGlobeUnits(NextLon);
    }
    return s;
}

std::vector<std::string> Idents(const std::vector<std::string>& Ids) { return Ids; }

class AirwayTest : public ::testing::Test {
protected:
    TPlanRig rig;
    TScriptedMessageBoxes boxes;
};

TEST_F(AirwayTest, PointsGoInTheOrderTheAirwayIsFlown)
{
    // KAAA (0, 0) and KBBB (0, 5); the airway V1 crosses between them with
    // WEST at (0, 1), MID at (0, 2) and EAST at (0, 3). Whichever way the
    // database stores the segment, flying from KAAA meets WEST first.
    struct Case {
        const char* name;
        bool westIsPrevious;
        std::vector<int> airports;  // fixture airports: 0 KAAA, 1 KBBB
        int index;                  // where the segment goes; -1 after the last leg
        std::vector<std::string> route;
    };
    const Case cases[] = {
        {"stored eastbound, after KAAA", true, {0, 1}, 1, {"KAAA", "WEST", "MID", "EAST", "KBBB"}},
        {"stored westbound, after KAAA", false, {0, 1}, 1, {"KAAA", "WEST", "MID", "EAST", "KBBB"}},
        // From KBBB the airway is flown west: EAST first.
        {"after KBBB", true, {1}, -1, {"KBBB", "EAST", "MID", "WEST"}},
        {"after KBBB, stored westbound", false, {1}, -1, {"KBBB", "EAST", "MID", "WEST"}},
        // In front of the first leg the airway is flown towards it: the end
        // nearer KBBB comes last.
        {"in front of the first leg", true, {1}, 0, {"WEST", "MID", "EAST", "KBBB"}},
        {"in front of the first leg, stored westbound", false, {1}, 0, {"WEST", "MID", "EAST", "KBBB"}},
        // An empty plan takes the airway in its stored direction.
        {"empty plan, stored eastbound", true, {}, 0, {"WEST", "MID", "EAST"}},
        {"empty plan, stored westbound", false, {}, 0, {"EAST", "MID", "WEST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanRig r;
        for (int a : c.airports)
            r.AddAirports({a});
        const _tag_rte_rec_v4 s = c.westIsPrevious ? Segment(kcVictorAirway, "V1", "WEST", 0, 1, "EAST", 0, 3)
                                                   : Segment(kcVictorAirway, "V1", "EAST", 0, 3, "WEST", 0, 1);
        r.plan.InsertAirway(s, Node("MID", 0, 2), c.index < 0 ? r.plan.LegCount() : c.index);
        EXPECT_EQ(UserIdents(r.plan), c.route);
        for (const TLegRecord& leg : r.plan.Legs()) {
            if (LegIdent(leg) == "WEST" || LegIdent(leg) == "MID" || LegIdent(leg) == "EAST") {
                EXPECT_EQ(leg.wType, kcVictorAirway);
                EXPECT_EQ(LegName(leg), "V1");
            }
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AirwayTest, ComputedLegsDoNotSplitTheSegment)
{
    // 300 NM at 9,500 ft: the plan carries top of climb and begin of descent,
    // which every point's recomputation places anew.
    rig.AddAirports({0, 1});
    ASSERT_TRUE(HasComputedLegs(rig.plan));
    rig.plan.InsertAirway(Segment(kcJetRoute, "J5", "WEST", 0, 1, "EAST", 0, 3), Node("MID", 0, 2), 1);
    EXPECT_EQ(UserIdents(rig.plan), Idents({"KAAA", "WEST", "MID", "EAST", "KBBB"}));
    EXPECT_TRUE(HasComputedLegs(rig.plan));

    // Dropped on the destination's row, below the begin of descent (about
    // 19 NM before KBBB): the airway is still flown from KAAA, the user's
    // leg before, so WEST comes first.
    TPlanRig r;
    r.AddAirports({0, 1});
    const int destination = r.plan.LegCount() - 1;
    ASSERT_TRUE(IsComputedKind(r.plan.GetLeg(destination - 1)->wType));
    r.plan.InsertAirway(Segment(kcJetRoute, "J5", "EAST", 0, 3, "WEST", 0, 1), Node("MID", 0, 2), destination);
    EXPECT_EQ(UserIdents(r.plan), Idents({"KAAA", "WEST", "MID", "EAST", "KBBB"}));
}

TEST_F(AirwayTest, PointsAlreadyInThePlanAreSkipped)
{
    rig.AddAirports({0, 1});
    const _tag_rte_rec_v4 s = Segment(kcVictorAirway, "V1", "WEST", 0, 1, "EAST", 0, 3);
    rig.plan.InsertAirway(s, Node("MID", 0, 2), 1);
    const std::vector<TLegRecord> before = rig.plan.Legs();
    ASSERT_EQ(boxes.Count(), 0u);

    // The same segment again: nothing goes in and the user is told.
    rig.plan.InsertAirway(s, Node("MID", 0, 2), 4);
    ASSERT_EQ(rig.plan.LegCount(), static_cast<int>(before.size()));
    EXPECT_EQ(std::memcmp(rig.plan.Legs().data(), before.data(), before.size() * sizeof(TLegRecord)), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].Text, "Route is already in use");
    EXPECT_EQ(boxes.Calls()[0].Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

TEST_F(AirwayTest, OnlyAPointWithinFiveKilometresCountsAsInThePlan)
{
    // A leg named EAST stands near EAST's position; the segment's EAST is
    // skipped only when it lies under 5,000 m from it.
    struct Case {
        const char* name;
        double eastLon;  // of the EAST already in the plan
        std::vector<std::string> route;
    };
    const Case cases[] = {
        {"4.4 km away: skipped", 3.04, {"KAAA", "WEST", "MID", "EAST", "KBBB"}},
        {"6.1 km away: inserted", 3.055, {"KAAA", "WEST", "MID", "EAST", "EAST", "KBBB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanRig r;
        r.AddAirports({0, 1});
        r.plan.InsertAirwayPointLeg("V9", "EAST", 1, kcVictorAirway, 0, 0, 0, c.eastLon);
        r.plan.InsertAirway(Segment(kcVictorAirway, "V1", "WEST", 0, 1, "EAST", 0, 3), Node("MID", 0, 2), 1);
        EXPECT_EQ(UserIdents(r.plan), c.route);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AirwayTest, SegmentAtTheEndOfAnAirway)
{
    struct Case {
        const char* name;
        bool neighbourIsPrevious;
        std::vector<int> airports;
        std::vector<std::string> route;
    };
    const Case cases[] = {
        // From KAAA the neighbour at (0, 1) is nearer than the node at (0, 2).
        {"neighbour before", true, {0, 1}, {"KAAA", "END1", "MID", "KBBB"}},
        {"neighbour after", false, {0, 1}, {"KAAA", "END1", "MID", "KBBB"}},
        // With nothing to fly from, the node comes first.
        {"empty plan", true, {}, {"MID", "END1"}},
        {"empty plan, neighbour after", false, {}, {"MID", "END1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanRig r;
        for (int a : c.airports)
            r.AddAirports({a});
        const _tag_rte_rec_v4 s = c.neighbourIsPrevious ? Segment(kcJetRoute, "J1", "END1", 0, 1, nullptr, 0, 0)
                                                        : Segment(kcJetRoute, "J1", nullptr, 0, 0, "END1", 0, 1);
        r.plan.InsertAirway(s, Node("MID", 0, 2), c.airports.empty() ? 0 : 1);
        EXPECT_EQ(UserIdents(r.plan), c.route);
    }
    // A segment without neighbours changes nothing and asks nothing.
    rig.AddAirports({0, 1});
    const std::vector<TLegRecord> before = rig.plan.Legs();
    rig.plan.InsertAirway(Segment(kcJetRoute, "J1", nullptr, 0, 0, nullptr, 0, 0), Node("MID", 0, 2), 1);
    EXPECT_EQ(rig.plan.LegCount(), static_cast<int>(before.size()));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AirwayTest, AcrossTheDateLine)
{
    // The departure stands at 179 E; the airway runs from 177 E over the node
    // at 179.6 E to 179.8 W. The east end is 1.2 degrees from the departure
    // the short way round, the west end 2 degrees: the east end comes first.
    rig.fx.Navaids.Airports.push_back(FixtureAirport("NZAA", "DATELINE", 0, 179));
    rig.fx.RebuildIndex();
    rig.plan.InsertNavaid(0, {kcAirport, 3});
    rig.plan.InsertAirway(Segment(kcJetRoute, "J9", "WENDS", 0, 177, "EENDS", 0, -179.8), Node("NODE", 0, 179.6), 1);
    EXPECT_EQ(UserIdents(rig.plan), Idents({"NZAA", "EENDS", "NODE", "WENDS"}));

    // A point that stands in the plan just across the line (2.2 km away) is
    // recognised as the same.
    TPlanRig r;
    r.plan.InsertAirwayPointLeg("J9", "EENDS", 0, kcJetRoute, 0, 0, 0, 179.99);
    r.plan.InsertAirway(Segment(kcJetRoute, "J9", "WENDS", 0, 177, "EENDS", 0, -179.99), Node("NODE", 0, 179.6),
                        1);
    EXPECT_EQ(UserIdents(r.plan), Idents({"EENDS", "NODE", "WENDS"}));
}

TEST_F(AirwayTest, ManualModeAsksOnceAndFillsEveryLeg)
{
    rig.AddAirports({0, 1});
    rig.plan.SetAltitudeMode(amManual);
    rig.main.ManualSpeed = 280;
    rig.main.ManualAlt = 17001;
    rig.main.ManualAltNames.clear();
    rig.plan.InsertAirway(Segment(kcVictorAirway, "V23", "WEST", 0, 1, "EAST", 0, 3), Node("MID", 0, 2), 1);
    EXPECT_EQ(rig.main.ManualAltNames, Idents({"V23"}));
    int airwayLegs = 0;
    for (const TLegRecord& leg : rig.plan.Legs()) {
        if (leg.wType != kcVictorAirway)
            continue;
        ++airwayLegs;
        EXPECT_EQ(leg.nManualAlt, 17001);
        EXPECT_EQ(leg.nManualSpeed, 280);
        // 17,001.5 rounds to the even 17,002.
        EXPECT_EQ(leg.nOriginalAlt, 17002);
    }
    EXPECT_EQ(airwayLegs, 3);

    // Cancelled: nothing goes in.
    const int count = rig.plan.LegCount();
    rig.main.ManualAltOk = false;
    rig.plan.InsertAirway(Segment(kcVictorAirway, "V24", "NORTH", 1, 2, "SOUTH", -1, 2), Node("MID2", 0, 2.5), 1);
    EXPECT_EQ(rig.plan.LegCount(), count);
}

TEST_F(AirwayTest, PointLegFields)
{
    // A variation of 350 degrees reads as 10 degrees west.
    const TFixedVariation variation(350);
    rig.plan.SetMagVar(&variation);
    struct Case {
        const char* name;
        const char* airway;
        const char* expectedName;
    };
    const Case cases[] = {
        {"airway name", "J60", "J60"},
        {"trailing blanks cut", "J60  ", "J60"},
        {"blank name gives the ident", "   ", "PNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.plan.Clear();
        rig.plan.InsertAirwayPointLeg(c.airway, "PNT", 0, kcJetRoute, 9000, 300, 12.5, -45.25);
        ASSERT_EQ(rig.plan.LegCount(), 1);
        const TLegRecord& leg = *rig.plan.GetLeg(0);
        EXPECT_EQ(leg.wType, kcJetRoute);
        EXPECT_EQ(leg.Size, LegRecordSize);
        EXPECT_EQ(LegIdent(leg), "PNT");
        EXPECT_EQ(LegName(leg), c.expectedName);
        EXPECT_DOUBLE_EQ(leg.nLatY, 12.5);
        EXPECT_DOUBLE_EQ(leg.nLonX, -45.25);
        EXPECT_DOUBLE_EQ(leg.wMagDev, -10);
        // Outside manual mode the entered values are not kept.
        EXPECT_EQ(leg.nManualAlt, 0);
        EXPECT_EQ(leg.nManualSpeed, 0);
        EXPECT_EQ(leg.nFreq, 0);
    }
}

TEST_F(AirwayTest, RefusedWhileThePlanIsLocked)
{
    rig.AddAirports({0, 1});
    const int count = rig.plan.LegCount();
    {
        const TFlightPlanObject::TDialogLock lock(rig.plan);
        rig.plan.InsertAirway(Segment(kcVictorAirway, "V1", "WEST", 0, 1, "EAST", 0, 3), Node("MID", 0, 2), 1);
    }
    EXPECT_EQ(rig.plan.LegCount(), count);
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
