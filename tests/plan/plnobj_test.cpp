// The flight-plan object: its leg array, plans built from navaid records and
// their nav log, the user's edits (reverse, move, delete, winds, cells) with
// the computed top-of-climb and begin-of-descent legs placed anew, and the
// messages the owner window receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fakemain.h"
#include "planfixture.h"
#include "plansetup.h"
#include "platform/msgbox.h"

namespace {

// Counts the legs whose wType equals Kind, computed legs included. The tests use it to check that
// exactly one top of climb or begin of descent remains after an edit.
int CountKind(const TFlightPlanObject& Plan, int Kind)
{
    return static_cast<int>(std::count_if(Plan.Legs().begin(), Plan.Legs().end(),
                                          [&](const TLegRecord& l) { return l.wType == Kind; }));
}

// Members are built in declaration order, so fx, main and view exist before plan is constructed
// and the constructor body can hand them to it. SetAircraft runs with recalculation off and is
// then enabled again. This leaves an empty plan with the fixture aircraft and at least one
// aircraft-changed message, which MessagesToTheOwnerWindow counts.
class PlanObjectTest : public ::testing::Test {
protected:
    PlanObjectTest() : plan(nullptr, " ", 0, nullptr)
    {
        // The owner window gets its pointer to the plan before any call that can send it a
        // message.
        main.Plan = &plan;
        plan.SetNavaids(&fx.Navaids);
        plan.SetNavIndex(&fx.Index);
        plan.AttachView(&main, &view);
        plan.DisableRecalc();
        plan.SetAircraft(FixtureAircraft());
        plan.EnableRecalc();
    }

    // KAAA, AAV, KBBB as the user would add them from the database window.
    void BuildThreeLegPlan()
    {
        // The VOR goes in last, at index 1 between the two airports, so the final order is KAAA,
        // AAV, KBBB. Each call recalculates, which places the top of climb and begin of descent
        // and sends one plan-changed message, three in all.
        plan.InsertNavaid(0, {kcAirport, 0});
        plan.InsertNavaid(1, {kcAirport, 1});
        plan.InsertNavaid(1, {kcVor, 0});
    }

    TPlanFixture fx;
    TFakeMainWindow main;
    TFakeNavLogView view;
    TFlightPlanObject plan;
    TScriptedMessageBoxes boxes;
};

// Up to 16 legs the array grows by 4 (0→4, 16→20), from 17 to 64 by 8 (17→25, 64→72), and above 64
// by a quarter (65 + 65/4 = 81). The cases sit on each side of both boundaries.
TEST(PlanLegArray, GrowthSteps)
{
    struct Case { const char* name; int from; int to; };
    const Case cases[] = {
        {"empty", 0, 4}, {"16 still small", 16, 20}, {"17 medium", 17, 25},
        {"64 still medium", 64, 72}, {"65 by a quarter", 65, 81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanLegGrowth(c.from), c.to);
    }
}

// Idents are five base-26 letters with A as zero and the last letter lowest. 1 gives AAAAB, and 27
// = 1×26 + 1 puts B in the last two places. 26^5 − 1 = 11881375 gives ZZZZZ, and the next count
// wraps to AAAAA.
TEST(PlanLegArray, UserWaypointIdents)
{
    struct Case { const char* name; uint32_t n; const char* ident; };
    const Case cases[] = {
        {"first", 0, "AAAAA"}, {"second", 1, "AAAAB"}, {"27 = 1*26 + 1", 27, "AAABB"},
        {"last before wrap", 11881375, "ZZZZZ"}, {"26^5 wraps", 11881376, "AAAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserWaypointIdent(c.n), c.ident);
    }
}

TEST_F(PlanObjectTest, RawLegOperationsIgnoreBadIndexes)
{
    // Recalculation is off, so the raw leg calls act on the array alone and no computed legs are
    // added between them.
    plan.DisableRecalc();
    TLegRecord a = MakeLegRecord(kcFix);
    SetLegIdent(a, "A");
    TLegRecord b = a;
    SetLegIdent(b, "B");
    plan.AddLeg(a);
    plan.InsertLeg(1, b);  // at the count: appends
    plan.InsertLeg(3, b);  // past it: nothing
    plan.InsertLeg(-1, b);
    // Only the insert at the count took effect; the one past it and the negative one were dropped.
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(plan.GetLeg(2), nullptr);
    EXPECT_EQ(plan.GetLeg(-1), nullptr);
    // Out-of-range deletes and swaps leave the array untouched rather than failing.
    plan.DeleteLeg(5);
    plan.SwapLegs(0, 2);
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"A", "B"}));
    plan.SwapLegs(0, 1);
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"B", "A"}));
    // Growing the count fills the new legs with zeros, so the added leg's type reads 0.
    plan.SetLegCount(3);
    EXPECT_EQ(plan.GetLeg(2)->wType, 0);
    // ClearLegs frees the storage as well as emptying it: the capacity also returns to zero.
    plan.ClearLegs();
    EXPECT_EQ(plan.LegCount(), 0);
    EXPECT_EQ(plan.LegCapacity(), 0);
}

TEST_F(PlanObjectTest, PlanFromNavaidsFillsTheNavLog)
{
    BuildThreeLegPlan();
    // Climb to 9,000 ft (eastbound odd thousands below 9,500) takes 9 minutes
    // at 120 kt: the top of climb lies about 18 NM out, the descent starts
    // about 18 NM before KBBB.
    ASSERT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "AAV", "KBBB"}));
    // Exactly one of each computed leg is added to the three user legs.
    ASSERT_EQ(CountKind(plan, kcTopOfClimb), 1);
    ASSERT_EQ(CountKind(plan, kcBeginOfDescent), 1);
    EXPECT_EQ(plan.GetLeg(1)->wType, kcTopOfClimb);
    EXPECT_NEAR(plan.GetLeg(1)->nTdist, 18.0, 1.0);
    const TLegRecord& last = plan.Legs().back();
    // Via AAV, 0.1 degree north of the line: 1.50333 + 3.50143 degrees of
    // 59.997 NM (planar estimate of the short legs).
    EXPECT_NEAR(last.nTdist, 300.27, 0.05);
    EXPECT_EQ(plan.Legs()[plan.LegCount() - 2].wType, kcBeginOfDescent);
    // The begin of descent sits about 18 NM short of the last leg's total distance.
    EXPECT_NEAR(last.nTdist - plan.Legs()[plan.LegCount() - 2].nTdist, 18.0, 1.0);

    // The view has one row per leg, computed legs included, so AAV is row 2, behind the top of
    // climb in row 1.
    ASSERT_EQ(view.RowCount(), plan.LegCount());
    const TNavLogRow& vor = view.Rows[2];
    // The index cell is one-based: row 2 shows "3".
    EXPECT_EQ(vor.Cells[nlcIndex], "3");
    EXPECT_EQ(vor.Cells[nlcId], "AAV");
    EXPECT_EQ(vor.Cells[nlcName], "ALPHA");
    EXPECT_EQ(vor.Cells[nlcVia], "Direct");
    EXPECT_EQ(vor.Cells[nlcFreq], "112.30");
    EXPECT_EQ(vor.Cells[nlcAlt], "9000");
    EXPECT_EQ(vor.Image, 1);
    const TNavLogRow& dep = view.Rows[0];
    // An airport has no frequency and shows "---".
    EXPECT_EQ(dep.Cells[nlcFreq], "---");
    EXPECT_EQ(dep.Image, 4);
    EXPECT_EQ(dep.Cells[nlcLat], "N0\xC2\xB0 0' 0.000\"");
    // The map object's points are the waypoints, in globe units.
    ASSERT_EQ(plan.GetPointCount(), plan.LegCount());
    EXPECT_EQ(plan.GetPoint(2).Latitude, 540000);
    EXPECT_EQ(plan.GetPoint(2).Longitude, 8100000);
    // Building a plan marks it modified; Clear resets this flag.
    EXPECT_TRUE(plan.Modified());
}

TEST_F(PlanObjectTest, ReverseSwapsLegsAndClearsTheAlternate)
{
    BuildThreeLegPlan();
    plan.SetAlternate(fx.Navaids.Airports[2]);
    ASSERT_TRUE(plan.HasAlternate());
    EXPECT_EQ(main.Messages.back().Text, "KCCC");
    // Reverse swaps the user legs end for end, drops the alternate and recomputes climb and
    // descent for the new direction. The last plan-changed message then carries "n/a" for the
    // missing alternate, and no message box is shown.
    plan.Reverse();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KBBB", "AAV", "KAAA"}));
    EXPECT_FALSE(plan.HasAlternate());
    EXPECT_EQ(plan.GetLeg(1)->wType, kcTopOfClimb);  // placed anew after the new departure
    EXPECT_EQ(main.Messages.back().Msg, static_cast<UINT>(WM_KVX_PLAN_CHANGED));
    EXPECT_EQ(main.Messages.back().Text, "n/a");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanObjectTest, ReverseRefusesProcedureLegs)
{
    BuildThreeLegPlan();
    // Recalculation is off while the procedure leg goes in before KBBB. Kind 20 is listed as a
    // STAR VOR in the procedure tests.
    plan.DisableRecalc();
    TLegRecord star = MakeLegRecord(20);
    SetLegIdent(star, "STAR");
    plan.InsertLeg(plan.LegCount() - 1, star);
    plan.EnableRecalc();
    const auto before = UserIdents(plan);
    // A plan that holds such a leg is not reversed: the order stays as it was and one error box
    // gives the reason.
    plan.Reverse();
    EXPECT_EQ(UserIdents(plan), before);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Can't reverse a flight plan containing DP-STAR");
    EXPECT_EQ(boxes.Last().Caption, "Korvex");
    // Only the icon bits, masked with 0xF0, are compared, so the button flags do not matter.
    EXPECT_EQ(boxes.Last().Flags & 0xF0, static_cast<unsigned>(MB_ICONERROR));
}

TEST_F(PlanObjectTest, MoveLegsUpAndDown)
{
    BuildThreeLegPlan();  // KAAA, TOC, AAV, BOD, KBBB
    plan.SetAlternate(fx.Navaids.Airports[2]);
    // Every refusal starts from the same plan and must leave it unchanged. A move off either end
    // is silent, while no selection or a selected computed leg shows one box. boxCount is taken
    // per case so that each case expects at most one new box.
    struct Refusal { const char* name; int row; bool up; const char* message; };
    const Refusal refusals[] = {
        {"first leg up: nothing", 0, true, nullptr},
        {"last leg down: nothing", 4, false, nullptr},
        {"no selection up", -1, true, "No leg selected"},
        {"no selection down", -1, false, "No leg selected"},
        {"computed leg up", 1, true, "Can't move TOC or BOD"},
        {"computed leg down", 3, false, "Can't move TOC or BOD"},
    };
    const auto before = UserIdents(plan);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        const size_t boxCount = boxes.Count();
        view.Selected = r.row;
        r.up ? plan.MoveSelectedLegUp() : plan.MoveSelectedLegDown();
        EXPECT_EQ(UserIdents(plan), before);
        if (r.message) {
            ASSERT_EQ(boxes.Count(), boxCount + 1);
            EXPECT_EQ(boxes.Last().Text, r.message);
        } else {
            EXPECT_EQ(boxes.Count(), boxCount);
        }
    }
    // KBBB (row 4) up past the begin of descent and AAV; an airport moving
    // up drops the alternate. It stays selected in its new row.
    view.Selected = 4;
    // The selected leg moves above both the begin of descent and AAV; climb and descent are then
    // placed anew.
    plan.MoveSelectedLegUp();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "KBBB", "AAV"}));
    EXPECT_FALSE(plan.HasAlternate());
    EXPECT_EQ(LegIdent(*plan.GetLeg(view.Selected)), "KBBB");
    // Still one top of climb after the departure and one descent before the end.
    EXPECT_EQ(CountKind(plan, kcTopOfClimb) + CountKind(plan, kcTopAndDescent), 1);
    EXPECT_EQ(plan.GetLeg(1)->wType == kcTopOfClimb || plan.GetLeg(1)->wType == kcTopAndDescent, true);

    // KAAA down past the top of climb.
    view.Selected = 0;
    plan.MoveSelectedLegDown();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KBBB", "KAAA", "AAV"}));
    // The selection follows the moved leg into its new row.
    EXPECT_EQ(LegIdent(*plan.GetLeg(view.Selected)), "KAAA");
}

TEST_F(PlanObjectTest, DeleteSelectedLeg)
{
    // On an empty plan the delete is refused before the selection is looked at.
    view.Selected = 0;
    plan.DeleteSelectedLeg();
    EXPECT_EQ(boxes.Last().Text, "Need at least one leg within flight plan for deleting");
    BuildThreeLegPlan();
    view.Selected = -1;
    plan.DeleteSelectedLeg();
    EXPECT_EQ(boxes.Last().Text, "No leg selected");
    view.Selected = 1;
    plan.DeleteSelectedLeg();
    EXPECT_EQ(boxes.Last().Text, "Can't delete TOC or BOD");
    // Each of the three refusals showed one box and removed nothing.
    EXPECT_EQ(boxes.Count(), 3u);

    // A wind stored under KBBB goes with its leg: deleting the only KBBB leg also removes the wind
    // entry.
    plan.Winds().Put("KBBB", 270, 20);
    view.Selected = plan.LegCount() - 1;  // KBBB
    plan.DeleteSelectedLeg();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "AAV"}));
    EXPECT_EQ(plan.Winds().Find("KBBB"), nullptr);
    EXPECT_EQ(view.Selected, view.RowCount() - 1);  // the new last row
}

TEST_F(PlanObjectTest, MessagesToTheOwnerWindow)
{
    // The fixture's SetAircraft has already sent at least one aircraft-changed message, and the
    // owner's handler keeps its own copy of the aircraft block. Clearing the log lets the later
    // counts start from zero.
    ASSERT_GE(main.Count(WM_KVX_AIRCRAFT_CHANGED), 1);
    EXPECT_EQ(FixedString(main.Aircraft.Name), "Cessna");  // the handler copied the block
    main.Messages.clear();

    BuildThreeLegPlan();
    // Each insertion recalculates and refreshes once.
    EXPECT_EQ(main.Count(WM_KVX_PLAN_CHANGED), 3);
    EXPECT_EQ(main.Messages.back().Text, "n/a");
    EXPECT_EQ(main.Messages.back().AircraftName, "Cessna");
    // An rfind at position 0 checks that PlanDetails starts with this text; the fuel figure that
    // follows is left open.
    EXPECT_EQ(main.PlanDetails.rfind("Using Aircraft Cessna, Alternate: n/a, Req. Fuel: ", 0), 0u);

    plan.SetAlternate(fx.Navaids.Airports[2]);
    // Setting an alternate sends its ident to the owner at once.
    EXPECT_EQ(main.Messages.back().Text, "KCCC");
    EXPECT_EQ(plan.Alternate().nAlt, 0);
    EXPECT_EQ(plan.Alternate().nOriginalAlt, 0.5);
    plan.RefreshView();
    EXPECT_EQ(main.PlanDetails.rfind("Using Aircraft Cessna, Alternate: KCCC, Req. Fuel: ", 0), 0u);

    main.Messages.clear();
    plan.ClearAlternate();
    plan.ClearAlternate();  // already none: no second message
    // Only the first ClearAlternate changed anything, so exactly one message arrives, carrying
    // "n/a".
    ASSERT_EQ(main.Messages.size(), 1u);
    EXPECT_EQ(main.Messages[0].Text, "n/a");
}

TEST_F(PlanObjectTest, ManualModeDropsComputedLegsAndOpensCells)
{
    BuildThreeLegPlan();
    // This is read before the switch, while the computed climb leg still holds row 1 and AAV is in
    // row 2.
    const double cruiseSpeedOnAav = plan.GetLeg(2)->nCorrectedSpeed;
    // Manual mode removes the computed legs, so every leg is a user leg and AAV moves to row 1.
    // AAV's manual altitude and speed start from the computed 9000 ft and its former cruise speed.
    plan.SetAltitudeMode(amManual);
    EXPECT_EQ(UserIdents(plan).size(), static_cast<size_t>(plan.LegCount()));
    EXPECT_EQ(plan.GetLeg(1)->nManualAlt, 9000);
    EXPECT_EQ(plan.GetLeg(1)->nManualSpeed, cruiseSpeedOnAav);
    EXPECT_TRUE(view.ColumnEditable(nlcAlt));
    EXPECT_TRUE(view.ColumnEditable(nlcSpeed));

    // The edits run in turn on row 1. A rejected edit returns false and keeps the last accepted
    // altitude, 9500. Flight-level text, upper or lower case and with or without a space, is taken
    // times 100: "FL 370" gives 37000.
    struct Edit { const char* name; int column; const char* text; bool ok; double alt; };
    const Edit edits[] = {
        {"pasted flight level", nlcAlt, "FL 370", true, 37000},
        {"lower-case fl", nlcAlt, "fl250", true, 25000},
        {"feet", nlcAlt, "9500", true, 9500},
        {"not a number", nlcAlt, "95x", false, 9500},
        {"read-only column", nlcDist, "12", false, 9500},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(plan.EndItemEdit(1, e.column, e.text), e.ok);
        EXPECT_EQ(plan.GetLeg(1)->nManualAlt, e.alt);
    }
    EXPECT_TRUE(plan.EndItemEdit(1, nlcSpeed, "180"));
    EXPECT_EQ(plan.GetLeg(1)->nManualSpeed, 180);
    // An ident longer than five characters is cut to five.
    EXPECT_TRUE(plan.EndItemEdit(1, nlcId, "LONGID"));
    EXPECT_EQ(LegIdent(*plan.GetLeg(1)), "LONGI");

    // Going back to aircraft mode locks the cells again and places the top of climb anew.
    plan.SetAltitudeMode(amAircraft);
    EXPECT_FALSE(view.ColumnEditable(nlcAlt));
    EXPECT_EQ(CountKind(plan, kcTopOfClimb), 1);
}

TEST_F(PlanObjectTest, EditWind)
{
    BuildThreeLegPlan();
    // Only AAV has a wind, so the legs' winds differ.
    plan.Winds().Put("AAV", 90, 10);
    // No selection, different winds: the dialog opens at 0 and 0.
    view.Selected = -1;
    // The answer is OK, 270 degrees, 25 kt, with the fourth field set. This applies the wind to
    // every leg, and the loop checks computed legs as well.
    main.WindAnswers.push_back({true, 270, 25, true});
    plan.EditWind();
    ASSERT_EQ(main.WindPresets.size(), 1u);
    EXPECT_EQ(main.WindPresets[0], std::make_pair(0, 0));
    for (const TLegRecord& leg : plan.Legs()) {
        SCOPED_TRACE(LegIdent(leg));
        EXPECT_EQ(leg.wWindHdg, 270);
        EXPECT_EQ(leg.wWindVel, 25);
    }
    // Same wind everywhere: the dialog opens with it; Cancel changes nothing.
    main.WindAnswers.push_back({false});
    // Cancel leaves every wind at 270/25, which is the second preset recorded.
    plan.EditWind();
    EXPECT_EQ(main.WindPresets[1], std::make_pair(270, 25));

    // A selected leg: only its identifier's wind, shared by a second leg of it.
    plan.DisableRecalc();
    // The copy is appended while recalculation is off, so it ends the plan as a second AAV leg.
    // Row 2 is still the first AAV, behind the top of climb.
    plan.AddLeg(*plan.GetLeg(2));  // AAV again
    plan.EnableRecalc();
    view.Selected = 2;
    // With the fourth field false, the wind goes to the selected leg's identifier. It reaches both
    // AAV legs, while the other user legs keep 270; computed legs are skipped by the check.
    main.WindAnswers.push_back({true, 180, 40, false});
    plan.EditWind();
    for (const TLegRecord& leg : plan.Legs()) {
        if (LegIdent(leg) == "AAV") {
            EXPECT_EQ(leg.wWindHdg, 180);
            EXPECT_EQ(leg.wWindVel, 40);
        } else if (!IsComputedKind(leg.wType)) {
            EXPECT_EQ(leg.wWindHdg, 270);
        }
    }
}

TEST_F(PlanObjectTest, AWindTheAircraftCannotFlyIsToldOnceAndLeavesNoTimesOrFuel)
{
    // The fixture aircraft climbs at 120 kt; 150 kt from the north at every
    // waypoint of the eastbound route leaves no heading for the climb.
    BuildThreeLegPlan();
    // A plan built with no wind is solved and names no unsolved leg.
    ASSERT_TRUE(plan.CalcState().LogValid());
    EXPECT_EQ(plan.UnsolvedLegText(), "");
    const std::string warning =
        "The leg KAAA to AAV cannot be flown: its wind is too strong for the aircraft's air speed.\r"
        "The flight plan cannot be computed until the wind, the aircraft or the route changes.";
    // Answers the wind dialog with OK, Speed knots from 360 degrees, applied to every leg.
    auto windForAll = [&](int Speed) {
        main.WindAnswers.push_back({true, 360, Speed, true});
        plan.EditWind();
    };

    // The first leg that fails is the climb from KAAA; one warning box names it.
    windForAll(150);
    EXPECT_EQ(plan.UnsolvedLegText(), "KAAA to AAV");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, warning);
    EXPECT_EQ(boxes.Last().Caption, "Korvex");
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
    // With a leg unsolved the view lists only the three user legs, and every course, time and fuel
    // cell reads "---".
    ASSERT_EQ(view.RowCount(), 3);
    for (const TNavLogRow& row : view.Rows)
        for (const int column : {nlcCrs, nlcEte, nlcTete, nlcFuel, nlcFuelTot})
            EXPECT_EQ(row.Cells[column], "---") << row.Cells[nlcId] << " " << column;
    EXPECT_NE(view.Rows[2].Cells[nlcDist], "0.0");  // the route still measures

    // Failing again is not told again; a wind it can fly clears the log's state.
    plan.Recalculate();
    windForAll(160);
    EXPECT_EQ(boxes.Count(), 1u);
    windForAll(20);
    EXPECT_EQ(plan.UnsolvedLegText(), "");
    EXPECT_NE(view.Rows[2].Cells[nlcEte], "---");
    EXPECT_EQ(boxes.Count(), 1u);
    windForAll(150);
    EXPECT_EQ(boxes.Count(), 2u);

    // A plan emptied, by Clear or leg by leg, has nothing unsolved; the
    // same route failing again is a new failure.
    plan.Clear();
    EXPECT_EQ(plan.UnsolvedLegText(), "");
    EXPECT_TRUE(plan.CalcState().LogValid());
    BuildThreeLegPlan();
    windForAll(150);
    EXPECT_EQ(boxes.Count(), 3u);
    // Row 0 is deleted until the plan is empty. The log ends valid and no further box is shown.
    while (plan.LegCount() > 0) {
        view.Selected = 0;
        plan.DeleteSelectedLeg();
    }
    EXPECT_TRUE(plan.CalcState().LogValid());
    EXPECT_EQ(boxes.Count(), 3u);
}

TEST_F(PlanObjectTest, InsertNavaidInManualModeAsksSpeedAndAltitude)
{
    // In manual mode each insertion asks the owner for speed and altitude, answered here with 140
    // kt and 6500 ft. The question carries the name of the point being added.
    plan.SetAltitudeMode(amManual);
    main.ManualSpeed = 140;
    main.ManualAlt = 6500;
    plan.InsertNavaid(0, {kcGps, 0});
    ASSERT_EQ(main.ManualAltNames, std::vector<std::string>{"DDDDD"});
    EXPECT_EQ(plan.GetLeg(0)->nManualAlt, 6500);
    EXPECT_EQ(plan.GetLeg(0)->nManualSpeed, 140);
    EXPECT_EQ(LegName(*plan.GetLeg(0)), "K1.DDDDD");
    // Refusing the question cancels the VOR insertion.
    main.ManualAltOk = false;
    plan.InsertNavaid(0, {kcVor, 0});
    EXPECT_EQ(plan.LegCount(), 1);
    // InsertNavaid returns 1 here while the leg count stays at 1.
    EXPECT_EQ(plan.InsertNavaid(0, {kcVor, 99}), 1);  // no such navaid: nothing
    EXPECT_EQ(plan.LegCount(), 1);
}

TEST_F(PlanObjectTest, ClearKeepsAircraftAndMode)
{
    BuildThreeLegPlan();
    plan.SetAltitudeMode(amAutomatic);
    plan.SetAlternate(fx.Navaids.Airports[2]);
    // Clear empties the legs, map points, rows, alternate and winds, and resets the modified flag.
    // It keeps the altitude mode and the aircraft set before it.
    plan.Clear();
    EXPECT_EQ(plan.LegCount(), 0);
    EXPECT_EQ(plan.GetPointCount(), 0);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_FALSE(plan.HasAlternate());
    EXPECT_FALSE(plan.Modified());
    EXPECT_EQ(plan.Winds().Count(), 0u);
    EXPECT_EQ(plan.AltitudeMode(), amAutomatic);
    EXPECT_EQ(FixedString(plan.GetAircraft()->Name), "Cessna");
}

TEST(NavLogTexts, CellFormats)
{
    struct Case { const char* name; double feet; const char* text; };
    // From 18000 ft, altitudes show as flight levels, feet/100 rounded half to even: 35050 is
    // 350.5 and shows as FL 350. Lower altitudes show rounded whole feet: 2500.4 shows as 2500.
    const Case alts[] = {
        {"below the levels", 17999, "17999"},
        {"first level", 18000, "FL 180"},
        {"half a level rounds to even", 35050, "FL 350"},
        {"rounded feet", 2500.4, "2500"},
    };
    for (const auto& c : alts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNavLogAltitude(c.feet), c.text);
    }
    // The fraction is dropped, not rounded: 125.9 gives 02:05.
    EXPECT_EQ(FormatNavLogTime(125.9), "02:05");
    EXPECT_EQ(FormatNavLogTime(0), "00:00");

    TLegRecord airway = MakeLegRecord(kcJetRoute);
    SetLegIdent(airway, "ABC");
    SetLegName(airway, "J80");
    airway.nFuel = 10;
    // The second argument is the zero-based row, shown one higher as "5". ctJet is the aircraft
    // class passed with the leg.
    const TNavLogRow row = MakeNavLogRow(airway, 4, false, ctJet);
    EXPECT_EQ(row.Cells[nlcIndex], "5");
    // An airway leg shows its name under Via and leaves the Name cell empty.
    EXPECT_EQ(row.Cells[nlcName], "");
    EXPECT_EQ(row.Cells[nlcVia], "J80");
    EXPECT_EQ(row.Cells[nlcFuel], "67.0");  // 10 gal at 6.7 lb
    EXPECT_EQ(row.Image, 6);
    EXPECT_EQ(row.Cells[nlcWindDir], "0\xC2\xB0");
}

TEST(NavLogTexts, KeyFilter)
{
    // Digits, signs, the decimal point, backspace and control code 22 pass. Letters, space, comma
    // and non-ASCII characters are refused. Flight-level text therefore cannot be typed key by
    // key, although EndItemEdit accepts it whole.
    for (char32_t k : {U'0', U'9', U'+', U'-', U'.', U'\b', char32_t{22}})
        EXPECT_TRUE(NavLogKeyAllowed(k)) << static_cast<int>(k);
    for (char32_t k : {U'F', U'l', U' ', U',', U'\u00e9'})
        EXPECT_FALSE(NavLogKeyAllowed(k)) << static_cast<int>(k);
}

}  // namespace
