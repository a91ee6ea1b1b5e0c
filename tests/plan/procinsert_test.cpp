// Departure, arrival and approach procedures put into the plan from the
// airports' procedure files and taken out again, compared leg for leg with
// the plan before; where each type goes; the messages for plans and files
// that offer nothing. The files are written here, in a scratch program folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plan/sidstar.h"
#include "plansetup.h"
#include "platform/msgbox.h"
#include "programdir.h"
#include "testutil.h"

namespace {

// KAAA (0, 0): two departures and one that has only a transition. Globe
// units: 1 degree = 5,400,000.
const char* const kKaaa = R"(<?xml version="1.0"?>
<DPSTAR>
  <DP description="ALPHA1">
    <WAYPOINT kind="V" freq="112300000" id="AAV" name="ALPHA" lat="540000" lon="2700000" alt="3000" speed="180"/>
    <WAYPOINT kind="i" freq="0" id="LONGID9" name="ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" lat="0" lon="5400000" alt="5000" speed="210"/>
    <TRANSITION Description="T1">
      <WAYPOINT kind="I" freq="0" id="TRAN" name="TRAN" lat="0" lon="8100000" alt="7000" speed="250"/>
    </TRANSITION>
  </DP>
  <DP description="BRAVO2">
    <WAYPOINT kind="N" freq="415000000" id="CCN" name="CHARLIE" lat="0" lon="1620000" alt="2000" speed="160"/>
    <WAYPOINT kind="X" freq="0" id="SKIP" name="SKIP" lat="0" lon="2160000" alt="2500" speed="160"/>
    <WAYPOINT kind="I" freq="0" id="DEP2" name="DEP2" lat="0" lon="2700000" alt="4000" speed="200"/>
  </DP>
  <DP description="TRANSONLY">
    <TRANSITION Description="T2">
      <WAYPOINT kind="I" freq="0" id="TONLY" name="TONLY" lat="0" lon="2700000" alt="4000" speed="200"/>
    </TRANSITION>
  </DP>
</DPSTAR>
)";

// KBBB (0, 5), stored under a lower-case name: one arrival, one approach.
const char* const kKbbb = R"(<?xml version="1.0"?>
<DPSTAR>
  <STAR description="STAR1">
    <WAYPOINT kind="V" freq="113900000" id="ARR1" name="ARR1" lat="0" lon="21600000" alt="9000" speed="250"/>
    <WAYPOINT kind="N" freq="390000000" id="ARR2" name="ARR2" lat="0" lon="23760000" alt="6000" speed="220"/>
  </STAR>
  <APPROACH description="APP1">
    <WAYPOINT kind="N" freq="350000000" id="FAF" name="FINAL FIX" lat="0" lon="25920000" alt="3000" speed="150"/>
    <WAYPOINT kind="I" freq="0" id="MAP" name="MISSED" lat="0" lon="26460000" alt="1500" speed="130"/>
  </APPROACH>
</DPSTAR>
)";

class ProcedureTest : public ::testing::Test {
protected:
    ProcedureTest() : over_(program_.Path())
    {
        std::filesystem::create_directories(program_.File("dpstar"));
        WriteFileText(program_.File("dpstar/KAAA.xml"), kKaaa);
        WriteFileText(program_.File("dpstar/kbbb.xml"), kKbbb);
        rig.AddAirports({0, 1});
        rig.main.ProcedureRow = 0;
    }

    static std::vector<int> Kinds(const TFlightPlanObject& Plan)
    {
        std::vector<int> kinds;
        for (const TLegRecord& leg : Plan.Legs())
            if (!IsComputedKind(leg.wType))
                kinds.push_back(leg.wType);
        return kinds;
    }

    static void ExpectSameLegs(const std::vector<TLegRecord>& A, const std::vector<TLegRecord>& B)
    {
        ASSERT_EQ(A.size(), B.size());
        for (size_t i = 0; i < A.size(); ++i)
            EXPECT_EQ(std::memcmp(&A[i], &B[i], sizeof(TLegRecord)), 0) << "leg " << i << " " << LegIdent(A[i]);
    }

    TTempDir program_;
    TProgramDirOverride over_;
    TPlanRig rig;
    TScriptedMessageBoxes boxes;
};

TEST_F(ProcedureTest, EachTypeGoesInAndComesOutLeavingThePlanAsItWas)
{
    struct Case {
        const char* name;
        void (TFlightPlanObject::*insert)();
        void (TFlightPlanObject::*remove)();
        std::string label;
        std::vector<std::string> listed;
        std::vector<std::string> route;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"DP", &TFlightPlanObject::InsertDp, &TFlightPlanObject::RemoveDp, "Available DPs (KAAA)",
         {"ALPHA1", "BRAVO2", "TRANSONLY"}, {"KAAA", "AAV", "LONGID", "KBBB"}, {4, 15, 17, 4}},
        {"STAR", &TFlightPlanObject::InsertStar, &TFlightPlanObject::RemoveStar, "Available STAR (KBBB)",
         {"STAR1"}, {"KAAA", "ARR1", "ARR2", "KBBB"}, {4, 20, 21, 4}},
        {"approach", &TFlightPlanObject::InsertApproach, &TFlightPlanObject::RemoveApproach, "Available DPs (KBBB)",
         {"APP1"}, {"KAAA", "FAF", "MAP", "KBBB"}, {4, 28, 29, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TLegRecord> before = rig.plan.Legs();
        rig.main.ProcedureDialogs.clear();
        (rig.plan.*c.insert)();
        ASSERT_EQ(rig.main.ProcedureDialogs.size(), 1u);
        EXPECT_EQ(rig.main.ProcedureDialogs[0].Caption, "Insert DP");
        EXPECT_EQ(rig.main.ProcedureDialogs[0].Label, c.label);
        EXPECT_EQ(rig.main.ProcedureDialogs[0].Items, c.listed);
        EXPECT_TRUE(rig.main.ProcedureDialogs[0].PlanLocked);
        EXPECT_EQ(UserIdents(rig.plan), c.route);
        EXPECT_EQ(Kinds(rig.plan), c.kinds);
        (rig.plan.*c.remove)();
        ExpectSameLegs(rig.plan.Legs(), before);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ProcedureTest, WhereEachTypeGoes)
{
    // A second departure replaces the first, right after the departure
    // airport; a point of an unknown kind is left out, the rest keep order.
    rig.plan.InsertDp();
    rig.main.ProcedureRow = 1;
    rig.plan.InsertDp();
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "CCN", "DEP2", "KBBB"}));

    // An arrival chosen after the approach goes in front of it.
    rig.main.ProcedureRow = 0;
    rig.plan.InsertApproach();
    rig.plan.InsertStar();
    EXPECT_EQ(UserIdents(rig.plan),
              (std::vector<std::string>{"KAAA", "CCN", "DEP2", "ARR1", "ARR2", "FAF", "MAP", "KBBB"}));
    EXPECT_TRUE(HasComputedLegs(rig.plan));

    // OK without a choice takes the first procedure; a departure of
    // transitions only leaves no departure legs.
    rig.main.ProcedureRow = -1;
    rig.plan.InsertDp();
    EXPECT_EQ(UserIdents(rig.plan),
              (std::vector<std::string>{"KAAA", "AAV", "LONGID", "ARR1", "ARR2", "FAF", "MAP", "KBBB"}));
    rig.main.ProcedureRow = 2;
    rig.plan.InsertDp();
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "ARR1", "ARR2", "FAF", "MAP", "KBBB"}));

    // A plan of one airport: the arrival goes before it.
    TPlanRig one;
    one.AddAirports({1});
    one.main.ProcedureRow = 0;
    one.plan.InsertStar();
    EXPECT_EQ(UserIdents(one.plan), (std::vector<std::string>{"ARR1", "ARR2", "KBBB"}));
}

TEST_F(ProcedureTest, CancelledOrRefusedLeavesThePlan)
{
    rig.plan.InsertStar();
    const std::vector<TLegRecord> withStar = rig.plan.Legs();
    const int rowsSet = rig.view.SetRowsCalls;

    // Cancelling the choice keeps the arrival already there.
    rig.main.ProcedureOk = false;
    rig.plan.InsertStar();
    ExpectSameLegs(rig.plan.Legs(), withStar);

    // Removing a type the plan does not hold does not even recompute.
    rig.plan.RemoveDp();
    EXPECT_EQ(rig.view.SetRowsCalls, rowsSet);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ProcedureTest, MessagesWhenNothingCanBeOffered)
{
    struct Case {
        const char* name;
        std::vector<int> airports;  // the plan, by fixture airport: 0 KAAA, 1 KBBB, 2 KCCC
        void (TFlightPlanObject::*insert)();
        std::string text;           // empty: the reader's own message
        unsigned icon;
        bool brokenFile = false;    // KCCC's file is there but does not read
    };
    const Case cases[] = {
        {"empty plan", {}, &TFlightPlanObject::InsertDp, "Need at least one leg within flight plan for DP/STAR/Approach",
         MB_ICONWARNING},
        {"no file", {2, 0}, &TFlightPlanObject::InsertDp, "No DP are available for KCCC", MB_ICONWARNING},
        {"no departures in the file", {1, 0}, &TFlightPlanObject::InsertDp, "No DP are available for KBBB",
         MB_ICONWARNING},
        {"no arrivals in the file", {1, 0}, &TFlightPlanObject::InsertStar, "No STAR are available for KAAA",
         MB_ICONWARNING},
        {"no approaches in the file", {1, 0}, &TFlightPlanObject::InsertApproach,
         "No Approaches are available for KAAA", MB_ICONWARNING},
        {"file that does not read", {2}, &TFlightPlanObject::InsertDp, "", MB_ICONERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.brokenFile)
            WriteFileText(program_.File("dpstar/KCCC.xml"), "<DPSTAR><DP description=");
        TScriptedMessageBoxes box;
        TPlanRig r;
        for (int a : c.airports)
            r.AddAirports({a});
        const std::vector<TLegRecord> before = r.plan.Legs();
        (r.plan.*c.insert)();
        ASSERT_EQ(box.Count(), 1u);
        if (!c.text.empty())
            EXPECT_EQ(box.Last().Text, c.text);
        else
            EXPECT_NE(box.Last().Text.find("KCCC.xml"), std::string::npos) << box.Last().Text;
        EXPECT_EQ(box.Last().Flags, MB_OK | c.icon);
        EXPECT_TRUE(r.main.ProcedureDialogs.empty());
        ExpectSameLegs(r.plan.Legs(), before);
    }

    // The airport leg must be an airport: a plan ending at a VOR.
    TScriptedMessageBoxes box;
    TPlanRig r;
    r.AddAirports({0});
    r.plan.InsertNavaid(1, {kcVor, 0});
    r.plan.InsertStar();
    EXPECT_EQ(box.Last().Text, "Last leg inside flight plan must be an Airport");
    EXPECT_EQ(box.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    r.plan.InsertNavaid(0, {kcVor, 0});
    r.plan.InsertDp();
    EXPECT_EQ(box.Last().Text, "First leg inside flight plan must be an Airport");
}

}  // namespace
