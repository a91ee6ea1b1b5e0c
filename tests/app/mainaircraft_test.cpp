// The main window's aircraft command: the manager opens on the aircraft
// file, and an aircraft made active there flies the plan afterwards, with
// its times and fuel, and names itself in the details line.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include <cmath>
#include <string>
#include <vector>

#include "core/acftfile.h"
#include "core/kvxconst.h"
#include "core/ui/editlistbox.h"
#include "plan/planrecs.h"
#include "plan/plnobj.h"
#include "plan/ui/aircraft.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "tests/app/mainfixture.h"

namespace {

// Every phase flown at one speed and one fuel flow: without wind the plan
// takes distance / speed hours and burns that time x the flow.
TAircraftBlock Even(const std::string& Name, uint16_t Type, uint16_t Speed, uint32_t Flow)
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    b.CraftType = Type;
    b.ClimbSpeed = b.DescentSpeed = Speed;
    b.CruiseSpeed = Speed;
    b.ClimbFuel = b.CruiseFuel = b.DescentFuel = Flow;
    b.ClimbRate = 1000;
    b.DescentRate = 1000;
    b.CruiseAlt = 8000;
    b.MaxFuel = 1000;
    SetFixedString(b.Name, Name, false);
    return b;
}

bool CopyRecord(TAircraftBlock& Record, int Index, void* Context)
{
    Record = (*static_cast<const std::vector<TAircraftBlock>*>(Context))[static_cast<size_t>(Index)];
    return true;
}

TLegRecord Airport(const char* Ident, double Lat, double Lon)
{
    TLegRecord leg = MakeLegRecord(kcAirport);
    SetLegIdent(leg, Ident);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    return leg;
}

class MainAircraft : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        // The prop, selected, and the jet: twice as fast, four times the flow.
        std::vector<TAircraftBlock> records = {Even("Slow Prop", ctProp, 120, 10), Even("Fast Jet", ctJet, 240, 40)};
        ASSERT_EQ(SaveAircraftFile(nullptr, 2, 0, &records, CopyRecord), 0);
    }
};

const TLegRecord& LastLeg(TfrmKvxMain& W) { return *W.FlightPlan()->GetLeg(W.FlightPlan()->LegCount() - 1); }

TEST_F(MainAircraft, ANewActiveAircraftFliesThePlan)
{
    auto w = Start();
    EXPECT_EQ(FixedString(w->Aircraft().Name), "Slow Prop");
    w->FlightPlan()->Clear();
    w->FlightPlan()->AddLeg(Airport("EDDF", 50.0333, 8.5706));
    w->FlightPlan()->AddLeg(Airport("EDDM", 48.3538, 11.7861));
    w->FlightPlan()->Recalculate();

    const double distance = LastLeg(*w).nTdist;
    ASSERT_GT(distance, 150.0);
    ASSERT_LT(distance, 180.0);
    // 120 kt: distance / 2 minutes; 10 gal/h: a sixth of a gallon a minute.
    EXPECT_NEAR(LastLeg(*w).nTete, distance / 2, 0.01);
    EXPECT_NEAR(LastLeg(*w).nTFuel, distance / 12, 0.01);

    TScriptedMessageBoxes boxes({IDNO});  // the close question: Set is not saved
    TAnswerDialogs answer([](QDialog& d) {
        auto* form = dynamic_cast<TfrmKvxAircraft*>(&d);
        EXPECT_TRUE(form);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_TRUE(form->Store) << "the command hands the manager a settings store";
        form->lstViewCraft->setCurrentRow(0);  // Fast Jet, first in name order
        form->btnSet->click();
        form->setResult(-1);
        form->btnOk->click();
        return form->result();
    });
    w->Action("ActionAircraft")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Aircraft Database File has changed. Save it?");

    EXPECT_EQ(FixedString(w->Aircraft().Name), "Fast Jet");
    EXPECT_EQ(FixedString(w->FlightPlan()->GetAircraft()->Name), "Fast Jet");
    // 240 kt halves the time; 40 gal/h over half the time doubles the fuel.
    EXPECT_NEAR(LastLeg(*w).nTete, distance / 4, 0.01);
    EXPECT_NEAR(LastLeg(*w).nTFuel, distance / 6, 0.01);
    // A jet's fuel weighs 6.7 lb a gallon.
    const long long pounds = std::llround(distance / 6 * 6.7);
    const std::string details = w->PlanDetails();
    EXPECT_EQ(details.rfind("Using Aircraft Fast Jet, Alternate: n/a, Req. Fuel: ", 0), 0u) << details;
    const long long shown = std::stoll(details.substr(details.rfind(": ") + 2));
    EXPECT_LE(std::llabs(shown - pounds), 1) << details;

    // The manager closed without a change leaves the plan alone.
    TAnswerDialogs cancel([](QDialog&) { return int(QDialog::Rejected); });
    w->Action("ActionAircraft")->trigger();
    EXPECT_EQ(FixedString(w->Aircraft().Name), "Fast Jet");
    EXPECT_NEAR(LastLeg(*w).nTete, distance / 4, 0.01);
}

} // namespace
