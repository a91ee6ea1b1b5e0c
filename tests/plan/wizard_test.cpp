// The flight-plan wizard's work: type-ahead over the sorted airports, and a
// plan made from a departure and a destination by the automatic routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/plandlgs.h"
#include "plan/wizard.h"
#include "plansetup.h"

namespace {

TEST(WizardTypeAhead, FindsByTheFirstFourCharacters)
{
    TPlanNavaidTables navaids;
    for (const char* ident : {"EDDF", "EDDM", "EDDS", "KJFK", "LFPG"})
        navaids.Airports.push_back(FixtureAirport(ident, ident, 0, 0));
    struct Case {
        const char* name;
        const char* typed;
        const char* found;  // nullptr: nothing
    };
    const Case cases[] = {
        // Two letters find one of the airports that start with them (the
        // search meets EDDS first).
        {"prefix in lower case", "ed", "EDDS"},
        {"one letter", "k", "KJFK"},
        {"three letters", "EDD", "EDDS"},
        {"whole ident", "eddm", "EDDM"},
        {"characters past the fourth do not count", "EDDFX", "EDDF"},
        {"four characters that name no airport", "EDDX", nullptr},
        {"no airport with the prefix", "ZZ", nullptr},
        {"nothing typed", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int i = FindAirportTypeAhead(navaids, c.typed);
        if (!c.found) {
            EXPECT_EQ(i, -1);
            continue;
        }
        ASSERT_GE(i, 0);
        EXPECT_EQ(navaids.Airport(i)->GetIdent(), c.found);
    }
    EXPECT_EQ(FindAirportTypeAhead(TPlanNavaidTables{}, "EDDF"), -1);
}

TEST(WizardPlan, DepartureToDestinationRouted)
{
    TPlanRig rig;
    // Whatever the plan held goes.
    rig.AddAirports({2});
    ASSERT_TRUE(CreateWizardPlan(rig.plan, rig.fx.Navaids, 0, 1));
    // The route of the automatic routing between KAAA and KBBB with the
    // default 90 NM steps, the approach VOR BBV in front of the destination.
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "AAV", "CCN", "DDDDD", "BBV", "KBBB"}));
    EXPECT_TRUE(HasComputedLegs(rig.plan));

    // A longer step, stored as the options dialog stores it, routes anew.
    TPlanOptions options;
    options.AverageDistance = 200;
    options.GenGps = false;
    SavePlanOptions(rig.main.Settings(), options);
    ASSERT_TRUE(CreateWizardPlan(rig.plan, rig.fx.Navaids, 0, 1));
    // 306 NM to BBV: half-way (0, 2.55) is nearest CCN (0, 3), then 153 NM
    // left is below the step.
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "CCN", "BBV", "KBBB"}));
}

TEST(WizardPlan, CancelledQuestionRoutesNothing)
{
    TPlanRig rig;
    rig.plan.SetAltitudeMode(amManual);
    rig.main.ManualAltOk = false;
    EXPECT_FALSE(CreateWizardPlan(rig.plan, rig.fx.Navaids, 0, 1));
    EXPECT_EQ(rig.plan.LegCount(), 0);
    EXPECT_EQ(rig.main.ProcessMessagesCalls, 0);
    // Airports the database does not hold are refused before anything changes.
    rig.main.ManualAltOk = true;
    rig.AddAirports({0});
    EXPECT_FALSE(CreateWizardPlan(rig.plan, rig.fx.Navaids, 0, 9));
    EXPECT_EQ(UserIdents(rig.plan), std::vector<std::string>{"KAAA"});
}

}  // namespace
