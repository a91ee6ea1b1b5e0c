// Automatic routing over the small equator database of planfixture.h: the
// chain of navaids it finds between two airports, the options, the target
// leg, ties, duplicates, and a run that lets window messages through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kvxmath.h"
#include "fakemain.h"
#include "plan/plandlgs.h"
#include "planfixture.h"
#include "plansetup.h"

namespace {

class AutoRouteTest : public ::testing::Test {
protected:
    AutoRouteTest() : plan(nullptr, " ", 0, nullptr)
    {
        main.Plan = &plan;
        plan.SetNavaids(&fx.Navaids);
        plan.SetNavIndex(&fx.Index);
        plan.AttachView(&main, &view);
        plan.DisableRecalc();
        plan.SetAircraft(FixtureAircraft());
        plan.EnableRecalc();
        plan.InsertNavaid(0, {kcAirport, 0});  // KAAA
        plan.InsertNavaid(1, {kcAirport, 1});  // KBBB
    }

    void SetOptions(TPlanOptions Options) { SavePlanOptions(main.Settings(), Options); }

    TPlanFixture fx;
    TFakeMainWindow main;
    TFakeNavLogView view;
    TFlightPlanObject plan;
};

TEST_F(AutoRouteTest, ChainBetweenTwoAirports)
{
    plan.AutoRoute();
    // BBV is the approach VOR beyond KBBB; from KAAA the 90 NM steps land
    // near AAV, then CCN; with 126 NM left the halfway point (0, 4.05) is
    // nearest DDDDD, which leaves 61 NM to BBV: done.
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "AAV", "CCN", "DDDDD", "BBV", "KBBB"}));
    EXPECT_EQ(main.CurrentCaption, "Korvex");
    EXPECT_EQ(main.Captions, (std::vector<std::string>{"Routing from ALPHA", "Routing from CHARLIE",
                                                       "Routing from DDDDD", "Korvex"}));
    // Every navaid brought the route at least 1000 m nearer to BBV.
    const TLegRecord* bbv = plan.GetLeg(plan.LegCount() - 2);
    long double previous = 1e30L;
    for (const TLegRecord& leg : plan.Legs()) {
        if (IsComputedKind(leg.wType) || &leg == bbv)
            break;
        const long double d = GreatCircleDistance(leg.nLatY, leg.nLonX, bbv->nLatY, bbv->nLonX);
        EXPECT_LE(d, previous - 1000) << LegIdent(leg);
        previous = d;
    }
    EXPECT_EQ(main.Messages.back().Msg, static_cast<UINT>(WM_KVX_PLAN_CHANGED));
}

TEST_F(AutoRouteTest, OptionsDecideTheCandidates)
{
    struct Case { const char* name; TPlanOptions options; std::vector<std::string> route; };
    TPlanOptions none;
    none.UseVor = none.UseNdb = none.UseApt = none.UseGps = none.GenGps = false;
    TPlanOptions gen = none;
    gen.GenGps = true;
    TPlanOptions noVor;
    noVor.UseVor = false;
    TPlanOptions zero = none;
    zero.AverageDistance = 0;  // taken as 1 NM: the run ends
    const Case cases[] = {
        // The approach VOR ignores the options; nothing else is inserted.
        {"all off", none, {"KAAA", "BBV", "KBBB"}},
        // User waypoints at the 90 NM steps: 306 NM to BBV, 216, then the
        // halfway points at 108 and 54 NM left.
        {"generated waypoints", gen, {"KAAA", "AAAAA", "AAAAB", "AAAAC", "BBV", "KBBB"}},
        // Without VOR candidates the first step point (0, 1.4996) is nearest
        // KAAA itself (1.4996 degrees, CCN lies 1.5004 away), which makes no
        // progress: a user waypoint goes there; from it the next step
        // point is CCN's.
        {"no VOR candidates", noVor, {"KAAA", "AAAAA", "CCN", "DDDDD", "BBV", "KBBB"}},
        {"zero step", zero, {"KAAA", "BBV", "KBBB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanFixture fresh;
        TFakeMainWindow owner;
        TFakeNavLogView log;
        TFlightPlanObject p(nullptr, " ", 0, nullptr);
        p.SetNavaids(&fresh.Navaids);
        p.SetNavIndex(&fresh.Index);
        p.AttachView(&owner, &log);
        p.SetAircraft(FixtureAircraft());
        p.InsertNavaid(0, {kcAirport, 0});
        p.InsertNavaid(1, {kcAirport, 1});
        SavePlanOptions(owner.Settings(), c.options);
        p.AutoRoute();
        EXPECT_EQ(UserIdents(p), c.route);
    }
}

TEST_F(AutoRouteTest, TargetLegAndArrivalProcedures)
{
    // The first leg selected: only the computed legs go, and come back.
    view.Selected = 0;
    plan.AutoRoute();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "KBBB"}));
    EXPECT_TRUE(IsComputedKind(plan.GetLeg(1)->wType));

    // A STAR leg at (0, 2.9) before the selected destination: the route
    // ends there. Half of its 174 NM is near AAV; AAV to it is 84 NM, below
    // the step.
    plan.DisableRecalc();
    TLegRecord star = MakeLegRecord(22);
    SetLegIdent(star, "STAR1");
    star.nLonX = 2.9;
    plan.InsertLeg(plan.LegCount() - 1, star);
    plan.EnableRecalc();
    view.Selected = plan.LegCount() - 1;
    plan.AutoRoute();
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "AAV", "STAR1", "KBBB"}));
}

TEST_F(AutoRouteTest, NavaidAlreadyInThePlanIsNotInsertedTwice)
{
    plan.InsertNavaid(1, {kcVor, 0});  // AAV
    view.Selected = plan.LegCount() - 1;
    plan.AutoRoute();
    // From KAAA the step point is nearest AAV, already a leg: nothing is
    // inserted, the next step starts again from KAAA with AAV's distance.
    const auto ids = UserIdents(plan);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "AAV"), 1) << ::testing::PrintToString(ids);
    EXPECT_EQ(ids.front(), "KAAA");
    EXPECT_EQ(ids.back(), "KBBB");
}

TEST_F(AutoRouteTest, IntersectionOnAVorBecomesTheVor)
{
    fx.Navaids.GpsNodes.push_back(FixtureGps("VORIX", 0.1, 1.55));  // 5.6 km from AAV
    TPlanOptions gpsOnly;
    gpsOnly.UseVor = gpsOnly.UseNdb = gpsOnly.UseApt = false;
    SetOptions(gpsOnly);
    fx.RebuildIndex();
    plan.AutoRoute();
    const auto ids = UserIdents(plan);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[1], "AAV") << ::testing::PrintToString(ids);
}

TEST_F(AutoRouteTest, TiesKeepTheEarlierIndexEntry)
{
    // Two NDBs at one place are exactly as far from any step point; VORs
    // off so the first step picks one of them.
    TPlanOptions ndbOnly;
    ndbOnly.UseVor = ndbOnly.UseApt = ndbOnly.UseGps = ndbOnly.GenGps = false;
    SetOptions(ndbOnly);
    struct Case { const char* name; bool northFirst; const char* first; };
    const Case cases[] = {{"north listed first", true, "NTH"}, {"south listed first", false, "STH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _tag_ndb_rec north = FixtureNdb("NTH", "NORTH", 0.2, 1.5, 300);
        const _tag_ndb_rec south = FixtureNdb("STH", "SOUTH", 0.2, 1.5, 301);
        fx.Navaids.Ndbs = {c.northFirst ? north : south, c.northFirst ? south : north};
        fx.RebuildIndex();
        plan.DisableRecalc();
        plan.SetLegCount(0);
        plan.InsertNavaid(0, {kcAirport, 0});
        plan.InsertNavaid(1, {kcAirport, 1});
        plan.EnableRecalc();
        view.Selected = -1;
        plan.AutoRoute();
        const auto ids = UserIdents(plan);
        ASSERT_GE(ids.size(), 3u);
        EXPECT_EQ(ids[1], c.first) << ::testing::PrintToString(ids);
    }
}

TEST_F(AutoRouteTest, CommandsWaitWhileMessagesRun)
{
    plan.SetMessageInterval(0);
    int calls = 0;
    main.OnProcessMessages = [&]() {
        ++calls;
        EXPECT_TRUE(plan.Busy());
        const int before = plan.LegCount();
        TLegRecord leg = MakeLegRecord(kcFix);
        plan.AddLeg(leg);
        plan.Reverse();
        plan.Clear();
        plan.SetAltitudeMode(amManual);
        plan.AutoRoute();  // no second run inside the first
        EXPECT_EQ(plan.LegCount(), before);
        return true;
    };
    plan.AutoRoute();
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(plan.Busy());
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "AAV", "CCN", "DDDDD", "BBV", "KBBB"}));
    EXPECT_EQ(plan.AltitudeMode(), amAircraft);
}

TEST_F(AutoRouteTest, QuitEndsTheRunAndRestoresTheCaption)
{
    plan.SetMessageInterval(0);
    main.OnProcessMessages = [] { return false; };
    plan.AutoRoute();
    // The approach VOR went in before the search; nothing after it.
    EXPECT_EQ(UserIdents(plan), (std::vector<std::string>{"KAAA", "BBV", "KBBB"}));
    EXPECT_EQ(main.CurrentCaption, "Korvex");
    EXPECT_TRUE(IsComputedKind(plan.GetLeg(1)->wType));  // recalculated by the guard
}

TEST_F(AutoRouteTest, LookupsAtAPosition)
{
    struct Case { const char* name; int kind; double lat, lon; int index; };
    const Case cases[] = {
        {"VOR at its place", kcVor, 0.1, 1.5, 0},
        {"VOR 11 km off", kcVor, 0.1, 1.6, 0},
        {"VOR 13 km off", kcVor, 0.1, 1.62, -1},
        {"NDB 4.4 km off", kcNdb, 0, 3.04, 0},
        {"NDB 5.6 km off", kcNdb, 0, 3.05, -1},
        {"airport 2.2 km off", kcAirport, 0, 5.02, 1},
        {"airport 3.3 km off", kcAirport, 0, 5.03, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int found = -1;
        if (c.kind == kcVor)
            found = plan.FindVorAt(c.lat, c.lon);
        else if (c.kind == kcNdb)
            found = plan.FindNdbAt(c.lat, c.lon);
        else
            plan.FindAirportAt(found, c.lat, c.lon);
        EXPECT_EQ(found, c.index);
    }
}

}  // namespace

namespace {

TEST_F(AutoRouteTest, LookupAcrossTheDateLine)
{
    // A station just east of the date line is found from just west of it.
    fx.Navaids.Vors.push_back(FixtureVor("DLV", "DATELINE", 0, 179.98, 114.1));
    const int dlv = static_cast<int>(fx.Navaids.Vors.size()) - 1;
    EXPECT_EQ(plan.FindVorAt(0, -179.99), dlv);
    EXPECT_EQ(plan.FindVorAt(0, 179.0), -1);
}

}  // namespace
