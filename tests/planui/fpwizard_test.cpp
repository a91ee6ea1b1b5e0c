// The flight-plan wizard's window: its refusals, type-ahead in the airport
// lists, a plan made by "Create", and options changed on the way that the
// next "Create" routes with.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "core/ui/floatedit.h"
#include "dlgtest.h"
#include "plan/ui/fpwizard.h"
#include "plan/ui/plnopt.h"
#include "platform/msgbox.h"
#include "tests/plan/plansetup.h"

namespace {

class WizardFormTest : public ::testing::Test {
protected:
    WizardFormTest()
    {
        wizard.SetDataStore(&rig.main.Settings());
        wizard.SetAirports(&rig.fx.Navaids);
        wizard.SetFlightPlan(&rig.plan);
        wizard.RefreshLists();
    }
    static void Select(TAirportListView* List, int Row) { List->setCurrentIndex(List->model()->index(Row, 0)); }

    TPlanRig rig;
    TfrmFpWizard wizard;
};

TEST_F(WizardFormTest, ListsShowEveryAirport)
{
    ASSERT_EQ(wizard.lstStart->model()->rowCount(), 3);
    EXPECT_EQ(wizard.lstStartData(1), "KBBB @ AIRPORT B");
    EXPECT_EQ(wizard.lstDest->model()->rowCount(), 3);
    // The lists follow a database that changed.
    rig.fx.Navaids.Airports.push_back(FixtureAirport("KDDD", "AIRPORT D", 1, 1));
    wizard.RefreshLists();
    EXPECT_EQ(wizard.lstStart->model()->rowCount(), 4);
    // Typing selects by the first letters.
    wizard.lstDest->setFocus();
    QTest::keyClicks(wizard.lstDest, "kdd");
    EXPECT_EQ(wizard.lstDest->SelectedRow(), 3);
    EXPECT_EQ(wizard.lstStartDataFind("kbbbx"), 1);
}

TEST_F(WizardFormTest, RefusesIncompleteChoices)
{
    struct Case {
        const char* name;
        int start;
        int dest;
        const char* text;
    };
    const Case cases[] = {
        {"no departure", -1, 1, "Departure airport is not defined"},
        {"no destination", 0, -1, "Destination airport is not defined"},
        {"round trip", 1, 1, "Flight Plan Wizard can't create round-trips.\rTo create a round-trip, file a flight plan manually"},
    };
    rig.AddAirports({2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes;
        wizard.lstStart->clearSelection();
        wizard.lstDest->clearSelection();
        if (c.start >= 0)
            Select(wizard.lstStart, c.start);
        if (c.dest >= 0)
            Select(wizard.lstDest, c.dest);
        wizard.btnNext->click();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, c.text);
        EXPECT_EQ(boxes.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(UserIdents(rig.plan), std::vector<std::string>{"KCCC"});
    }
}

TEST_F(WizardFormTest, CreateRoutesWithTheOptionsOfTheMoment)
{
    TScriptedMessageBoxes boxes;
    Select(wizard.lstStart, 0);
    Select(wizard.lstDest, 1);
    wizard.btnNext->click();
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "AAV", "CCN", "DDDDD", "BBV", "KBBB"}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Flight Plan has been successfully created and is ready for use!");
    EXPECT_EQ(boxes.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
    // The wizard stays open and comes back as it was.
    EXPECT_EQ(wizard.windowTitle(), "Wizard");
    EXPECT_TRUE(wizard.isEnabled());

    // A 200 NM step set through the options button: the next plan has fewer points.
    TModalAnswer answer([](QDialog& d) {
        auto& options = dynamic_cast<TfrmPlanOptions&>(d);
        options.spnDist->SetValue(200);
        return int(QDialog::Accepted);
    });
    wizard.btnAutoRoute->click();
    EXPECT_EQ(answer.Runs(), 1);
    wizard.btnNext->click();
    EXPECT_EQ(UserIdents(rig.plan), (std::vector<std::string>{"KAAA", "CCN", "BBV", "KBBB"}));
}

}  // namespace
