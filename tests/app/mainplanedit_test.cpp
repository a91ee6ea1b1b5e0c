// The main window's plan editing commands offscreen: sending a navaid from
// the map's menu and from the current-navaid panel (an airway item as its
// segment), the leg chooser, the list of legs (reordering by drag with one
// computation at the end, Delete, centring, its popup), the procedure
// commands, the conversions, the alternate search, the wizard, the time of
// arrival, and every command refused while a plan dialog is open.
//
// The world: a flat map at 100 pixels a degree centred on 8.5 E, 50 N.
//   EDDA (50, 8) and EDDB (50, 9) in view; EDDC (56.9, 8) 6.9 degrees north
//   of EDDB; EDDD (57, 9) exactly 7 degrees north; EDDE (50, 20) far east;
//   VORA VOR (50, 8.5); DOLIP intersection (50.2, 8.3) on J12 from WESTA
//   (50.2, 8.1) to EASTA (50.2, 8.6).
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QIcon>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/navlogview.h"
#include "plan/plnobj.h"
#include "plan/sidstar.h"
#include "plan/ui/cvttrans.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/fpwizard.h"
#include "plan/ui/lbform.h"
#include "plan/ui/navloglist.h"
#include "plan/ui/plnpresenter.h"
#include "plan/ui/sidstar.h"
#include "plan/ui/timearr.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "tests/app/mainfixture.h"
#include "tests/map/navtestmap.h"

namespace {

std::vector<std::string> Idents(const TFlightPlanObject& Plan)
{
    std::vector<std::string> ids;
    for (const TLegRecord& leg : Plan.Legs())
        ids.push_back(LegIdent(leg));
    return ids;
}

using Strings = std::vector<std::string>;

_tag_rte_rec_v4 J12()
{
    _tag_rte_rec_v4 s{};
    s.Kind = kcJetRoute;
    s.SetName("J12");
    s.PrevIdent = EncodeIdent("WESTA");
    s.PrevLat = Units(50.2);
    s.PrevLon = Units(8.1);
    s.NextIdent = EncodeIdent("EASTA");
    s.NextLat = Units(50.2);
    s.NextLon = Units(8.6);
    return s;
}

class MainPlanEdit : public TMainWindowFixture {
protected:
    std::unique_ptr<TfrmKvxMain> Start()
    {
        auto w = StartFlatMap(8.5, 50);
        // Only the user's legs, so rows and legs line up as the tests expect.
        w->FlightPlan()->SetUseTocBod(false);
        for (const auto& [ident, lat, lon] : std::vector<std::tuple<const char*, double, double>>{
                 {"EDDA", 50, 8}, {"EDDB", 50, 9}, {"EDDC", 56.9, 8}, {"EDDD", 57, 9}, {"EDDE", 50, 20}}) {
            auto* a = new TAirportObject(w->AirportLayer(), nullptr);
            a->AssignRecord(AirportRec(ident, lat, lon));
            w->NavIndex().Add(a->Index(), kcAirport);
        }
        vor_ = new TVorObject(w->VorLayer(), nullptr);
        vor_->AssignRecord(VorRec("VORA", "ED", 50, 8.5, 113'900'000));
        w->NavIndex().Add(vor_->Index(), kcVor);
        gps_ = new TGpsObject(w->GpsLayer(), nullptr);
        gps_->AssignRecord(GpsRec("DOLIP", "ED", 50.2, 8.3), {J12()});
        w->NavIndex().Add(gps_->Index(), kcGps);
        return w;
    }

    static void Airports(TfrmKvxMain& W, std::initializer_list<int> Indexes)
    {
        for (int i : Indexes)
            W.FlightPlan()->InsertNavaid(W.FlightPlan()->LegCount(), {kcAirport, i});
    }
    static QPoint RowCentre(TfrmKvxMain& W, int Row)
    {
        return W.lstPlan->visualItemRect(W.lstPlan->topLevelItem(Row)).center();
    }
    static QTreeWidgetItem* PanelItem(TfrmKvxMain& W, const char* Text)
    {
        const auto found = W.TreeCurrentNavaid->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void Send(QWidget* To, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons)
    {
        QMouseEvent e(Type, At, To->mapToGlobal(At), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(To, &e);
    }

    TVorObject* vor_ = nullptr;
    TGpsObject* gps_ = nullptr;
};

TEST_F(MainPlanEdit, MapCommandsSendTheSelectedNavaid)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    TScriptedMessageBoxes boxes;
    // The map's menu holds them under "Send To Plan".
    auto* send = w->popMap->findChild<QMenu*>("popSendToPlan");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->actions(), (QList<QAction*>{w->Action("ActionAddAsLast"), w->Action("ActionInsertBefore")}));
    w->UpdateActions();
    EXPECT_FALSE(w->Action("ActionAddAsLast")->isEnabled());

    // An empty plan takes the navaid at once, without the chooser.
    w->Map->SetSelectedObject(vor_);
    w->UpdateActions();
    EXPECT_TRUE(w->Action("ActionInsertBefore")->isEnabled());
    TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
    w->Action("ActionInsertBefore")->trigger();
    EXPECT_EQ(none.Runs, 0);
    EXPECT_EQ(Idents(plan), Strings{"VORA"});

    // "Add as last" lets the alternate go.
    plan.Clear();
    Airports(*w, {0, 1});
    plan.SetAlternate(AirportRec("EDDC", 56.9, 8));
    w->Action("ActionAddAsLast")->trigger();
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "EDDB", "VORA"}));
    EXPECT_FALSE(plan.HasAlternate());

    // "Insert before": the chooser lists the legs; the alternate stays.
    plan.SetAlternate(AirportRec("EDDC", 56.9, 8));
    struct Case {
        const char* name;
        int row;  // chosen; -1 none
        bool ok;
        Strings route;
    };
    const Case cases[] = {
        {"before the second leg", 1, true, {"EDDA", "VORA", "EDDB", "VORA"}},
        {"cancelled", 0, false, {"EDDA", "VORA", "EDDB", "VORA"}},
        {"nothing chosen appends", -1, true, {"EDDA", "VORA", "EDDB", "VORA", "VORA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        TAnswerDialogs answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmLbForm&>(d);
            EXPECT_EQ(form.windowTitle(), "Insert before");
            EXPECT_EQ(form.ListBox->EditLabel()->Caption(), "&Available legs");
            for (int i = 0; i < form.ListBox->count(); ++i)
                lines << form.ListBox->item(i)->text();
            form.ListBox->setCurrentRow(c.row);
            if (c.row < 0)
                form.ListBox->clearSelection();
            return int(c.ok ? QDialog::Accepted : QDialog::Rejected);
        });
        w->Action("ActionInsertBefore")->trigger();
        EXPECT_EQ(answer.Runs, 1);
        EXPECT_EQ(lines.front(), "EDDA @ EDDA International");
        EXPECT_EQ(Idents(plan), c.route);
    }
    EXPECT_TRUE(plan.HasAlternate());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MainPlanEdit, PanelCommandsSendANavaidOrAnAirway)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    w->ShowCurrentNavaid(gps_);
    QTreeWidgetItem* airway = PanelItem(*w, "ICAO Id: J12");
    ASSERT_TRUE(airway);

    // An airway item: "Add as last" only; its segment follows the last leg.
    Airports(*w, {0, 1});
    plan.SetAlternate(AirportRec("EDDC", 56.9, 8));
    w->TreeCurrentNavaid->setCurrentItem(airway);
    w->UpdateActions();
    EXPECT_TRUE(w->Action("ActionAddAsLast2")->isEnabled());
    EXPECT_FALSE(w->Action("ActionInsertBefore2")->isEnabled());
    w->Action("ActionAddAsLast2")->trigger();
    // From EDDB (9 E) the east end comes first.
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "EDDB", "EASTA", "DOLIP", "WESTA"}));
    EXPECT_EQ(plan.GetLeg(3)->wType, kcJetRoute);
    EXPECT_FALSE(plan.HasAlternate());

    // The navaid of the root item, before a chosen leg.
    w->TreeCurrentNavaid->setCurrentItem(w->TreeCurrentNavaid->topLevelItem(0));
    w->UpdateActions();
    EXPECT_TRUE(w->Action("ActionInsertBefore2")->isEnabled());
    TAnswerDialogs before([](QDialog& d) {
        dynamic_cast<TfrmLbForm&>(d).ListBox->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    w->Action("ActionInsertBefore2")->trigger();
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "DOLIP", "EDDB", "EASTA", "DOLIP", "WESTA"}));
    EXPECT_EQ(plan.GetLeg(1)->wType, kcGps);

    // A press on an airway item drags it: dropped on the second row, the
    // segment goes in there (flown from EDDA: west end first); the drop keeps
    // the alternate.
    plan.Clear();
    Airports(*w, {0, 1});
    plan.SetAlternate(AirportRec("EDDC", 56.9, 8));
    int drags = 0;
    w->RunDrag = [&](QDrag& d) {
        ++drags;
        EXPECT_TRUE(w->lstPlanDragOver(*d.mimeData(), RowCentre(*w, 1)));
        EXPECT_TRUE(w->lstPlanDragDrop(*d.mimeData(), RowCentre(*w, 1)));
        return Qt::CopyAction;
    };
    const QPoint at = w->TreeCurrentNavaid->visualItemRect(airway).center();
    QTest::mousePress(w->TreeCurrentNavaid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w->TreeCurrentNavaid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "WESTA", "DOLIP", "EASTA", "EDDB"}));
    EXPECT_TRUE(plan.HasAlternate());
    // A detail item carries nothing to drag.
    QTest::mousePress(w->TreeCurrentNavaid->viewport(), Qt::LeftButton, {},
                      w->TreeCurrentNavaid->visualItemRect(airway->child(0)).center());
    EXPECT_EQ(drags, 1);
    // Nor does a press on the root's branch arrow, which only folds it, or
    // one below the items.
    QTreeWidgetItem* root = w->TreeCurrentNavaid->topLevelItem(0);
    w->TreeCurrentNavaid->scrollToItem(root);
    const QRect rootRect = w->TreeCurrentNavaid->visualItemRect(root);
    ASSERT_TRUE(root->isExpanded());
    QTest::mouseClick(w->TreeCurrentNavaid->viewport(), Qt::LeftButton, {},
                      QPoint(rootRect.left() - w->TreeCurrentNavaid->indentation() / 2, rootRect.center().y()));
    EXPECT_FALSE(root->isExpanded());
    const QPoint below = rootRect.center() + QPoint(0, 2 * rootRect.height());
    ASSERT_EQ(w->TreeCurrentNavaid->itemAt(below), nullptr);
    QTest::mousePress(w->TreeCurrentNavaid->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(drags, 1);
    w->RunDrag = nullptr;
    root->setExpanded(true);

    // The right button focuses the item under it and opens the panel's menu
    // with "Send To Plan".
    w->TreeCurrentNavaid->setCurrentItem(root);
    w->TreeCurrentNavaid->scrollToItem(airway);
    QTest::mousePress(w->TreeCurrentNavaid->viewport(), Qt::RightButton, {},
                      w->TreeCurrentNavaid->visualItemRect(airway).center());
    EXPECT_EQ(w->TreeCurrentNavaid->currentItem(), airway);
    EXPECT_TRUE(w->popCurrentNavaid->isVisible());
    EXPECT_TRUE(w->popCurrentNavaid->findChild<QMenu*>("popSendToPlan2"));
    w->popCurrentNavaid->hide();
}

// Each row of the list of legs shows its leg kind's icon in the first
// column: rows of one kind share it, other kinds have their own.
TEST_F(MainPlanEdit, LegRowsShowTheIconOfTheirKind)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    Airports(*w, {0});
    plan.InsertNavaid(1, {kcVor, 0});
    plan.InsertNavaid(2, {kcGps, 0});
    Airports(*w, {1});
    ASSERT_EQ(Idents(plan), (Strings{"EDDA", "VORA", "DOLIP", "EDDB"}));
    ASSERT_EQ(w->lstPlan->topLevelItemCount(), 4);
    std::vector<qint64> keys;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QIcon icon = w->lstPlan->topLevelItem(row)->icon(0);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
        keys.push_back(icon.cacheKey());
    }
    EXPECT_EQ(keys[0], keys[3]) << "both airports";
    EXPECT_NE(keys[0], keys[1]) << "airport and VOR";
    EXPECT_NE(keys[1], keys[2]) << "VOR and intersection";
    EXPECT_NE(keys[0], keys[2]) << "airport and intersection";
}

TEST_F(MainPlanEdit, ListOfLegs)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    Airports(*w, {0});
    plan.InsertNavaid(1, {kcVor, 0});
    plan.InsertNavaid(2, {kcGps, 0});
    Airports(*w, {1});
    ASSERT_EQ(Idents(plan), (Strings{"EDDA", "VORA", "DOLIP", "EDDB"}));

    // EDDA carried down over three rows: one exchange per row, the records
    // only moved (EDDA keeps its distance 0) until the drag ends.
    std::vector<Strings> steps;
    double carriedTotal = -1;
    w->RunDrag = [&](QDrag& d) {
        for (int row : {1, 2, 3}) {
            EXPECT_TRUE(w->lstPlanDragOver(*d.mimeData(), RowCentre(*w, row)));
            steps.push_back(Idents(plan));
        }
        carriedTotal = plan.GetLeg(3)->nTdist;
        return Qt::MoveAction;
    };
    w->lstPlan->SelectRow(0);
    const QPoint from = RowCentre(*w, 0);
    Send(w->lstPlan->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(w->lstPlan->viewport(), QEvent::MouseMove, from + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    w->RunDrag = nullptr;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (Strings{"VORA", "EDDA", "DOLIP", "EDDB"}));
    EXPECT_EQ(steps[2], (Strings{"VORA", "DOLIP", "EDDB", "EDDA"}));
    EXPECT_EQ(carriedTotal, 0);
    // Computed once at the end: the distances run up along the new order,
    // and the carried leg stays selected.
    EXPECT_GT(plan.GetLeg(3)->nTdist, plan.GetLeg(2)->nTdist);
    EXPECT_GT(plan.GetLeg(2)->nTdist, 0);
    EXPECT_EQ(w->lstPlan->SelectedRow(), 3);

    // Delete takes the selected leg out.
    w->lstPlan->setFocus();
    QTest::keyClick(w->lstPlan, Qt::Key_Delete);
    EXPECT_EQ(Idents(plan), (Strings{"VORA", "DOLIP", "EDDB"}));

    // A double click centres the map on the leg.
    w->Map->CenterOn(Units(0), Units(0));
    w->lstPlan->SelectRow(1);
    QTest::mouseDClick(w->lstPlan->viewport(), Qt::LeftButton, {}, RowCentre(*w, 1));
    TGeoPoint centre{};
    ASSERT_TRUE(w->Map->PixelToGeo(w->Map->width() / 2, w->Map->height() / 2, centre));
    EXPECT_NEAR(centre.Latitude, Units(50.2), 60'000);
    EXPECT_NEAR(centre.Longitude, Units(8.3), 60'000);

    // The right button opens the list's menu.
    QTest::mousePress(w->lstPlan->viewport(), Qt::RightButton, {}, RowCentre(*w, 0));
    EXPECT_TRUE(w->popPlan->isVisible());
    w->popPlan->hide();
}

TEST_F(MainPlanEdit, AWindTheAircraftCannotFlyIsToldNotHidden)
{
    // The Cessna 172 of the default aircraft file climbs at 74 kt: a 90 kt
    // wind across the eastbound route at every waypoint leaves no heading
    // that holds the course.
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    TAircraftBlock cessna{};
    cessna.RecordMark = AircraftRecordMark;
    SetFixedString(cessna.Name, "Cessna 172 Skyhawk", false);
    cessna.MaxFuel = 56;
    cessna.ClimbRate = 730;
    cessna.ClimbSpeed = 74;
    cessna.DescentRate = 500;
    cessna.DescentSpeed = 110;
    cessna.CruiseAlt = 6000;
    cessna.ClimbFuel = 11;
    cessna.CruiseFuel = 9;
    cessna.CruiseSpeed = 122;
    cessna.DescentFuel = 5;
    cessna.CraftType = ctProp;
    plan.SetAircraft(cessna);
    Airports(*w, {0});
    plan.InsertNavaid(1, {kcVor, 0});
    Airports(*w, {1});
    const std::string calm = w->PlanDetails();
    ASSERT_EQ(calm.rfind("Using Aircraft Cessna 172 Skyhawk, Alternate: n/a, Req. Fuel: ", 0), 0u) << calm;
    ASSERT_NE(calm, "Using Aircraft Cessna 172 Skyhawk, Alternate: n/a, Req. Fuel: 0 lbs");

    auto blow = [&](double Speed) {
        for (const char* ident : {"EDDA", "VORA", "EDDB"})
            plan.Winds().Put(ident, 360, Speed);
        plan.Recalculate();
    };
    const std::string unsolved =
        "Using Aircraft Cessna 172 Skyhawk, Alternate: n/a, Plan cannot be computed: leg EDDA to VORA cannot be "
        "flown in its wind";
    TScriptedMessageBoxes boxes;
    blow(90);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              "The leg EDDA to VORA cannot be flown: its wind is too strong for the aircraft's air speed.\r"
              "The flight plan cannot be computed until the wind, the aircraft or the route changes.");
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(w->PlanDetails(), unsolved);
    // The list shows no times or fuel to fly by.
    ASSERT_EQ(w->lstPlan->topLevelItemCount(), 3);
    for (const int column : {nlcCrs, nlcEte, nlcTete, nlcFuel, nlcFuelTot})
        EXPECT_EQ(w->lstPlan->topLevelItem(2)->text(column).toStdString(), "---") << column;
    // Nor do the map's leg labels: a length, but no heading.
    for (int i : {0, 1}) {
        const std::string label = PlanLegLabel(plan, i);
        EXPECT_TRUE(label.ends_with("/---*")) << label;
    }

    // Computed again, failing the same way: the line keeps saying so, no second box.
    plan.Recalculate();
    blow(95);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(w->PlanDetails(), unsolved);

    // A wind it can fly clears it all; the next failure is told again.
    blow(10);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(w->PlanDetails().rfind("Using Aircraft Cessna 172 Skyhawk, Alternate: n/a, Req. Fuel: ", 0), 0u);
    EXPECT_NE(w->lstPlan->topLevelItem(2)->text(nlcEte).toStdString(), "---");
    EXPECT_FALSE(PlanLegLabel(plan, 0).ends_with("/---*")) << PlanLegLabel(plan, 0);
    blow(90);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(w->PlanDetails(), unsolved);
    plan.SetModified(false);
}

TEST_F(MainPlanEdit, ProcedureCommands)
{
    namespace fs = std::filesystem;
    fs::create_directories(programDir_->File("dpstar"));
    WriteFileText(programDir_->File("dpstar/EDDA.xml"),
                  R"(<DPSTAR><DP description="DEP1">
  <WAYPOINT kind="I" freq="0" id="D1" name="D1" lat="270540000" lon="43740000" alt="3000" speed="200"/>
</DP></DPSTAR>)");
    WriteFileText(programDir_->File("dpstar/EDDB.xml"),
                  R"(<DPSTAR><STAR description="ARR1">
  <WAYPOINT kind="I" freq="0" id="S1" name="S1" lat="270540000" lon="47520000" alt="6000" speed="220"/>
</STAR><APPROACH description="APP1">
  <WAYPOINT kind="N" freq="350000000" id="A1" name="A1" lat="270000000" lon="48060000" alt="3000" speed="160"/>
</APPROACH></DPSTAR>)");
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    Airports(*w, {0, 1});
    auto* dpstar = w->menuBar()->findChild<QMenu*>("mnuDpStar");
    ASSERT_TRUE(dpstar);
    EXPECT_TRUE(dpstar->actions().contains(w->Action("ActionRemoveApproach")));
    EXPECT_EQ(w->Action("ActionRemoveApproach")->text(), "R&emove approach");

    TAnswerDialogs first([](QDialog& d) {
        dynamic_cast<TfrmLbForm&>(d).ListBox->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    for (const char* name : {"ActionInsertDp", "ActionInsertApproach", "ActionInsertStar"})
        w->Action(name)->trigger();
    EXPECT_EQ(first.Runs, 3);
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "D1", "S1", "A1", "EDDB"}));
    w->Action("ActionRemoveApproach")->trigger();
    w->Action("ActionRemoveStar")->trigger();
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "D1", "EDDB"}));
    w->Action("ActionRemoveDp")->trigger();
    EXPECT_EQ(Idents(plan), (Strings{"EDDA", "EDDB"}));
}

TEST_F(MainPlanEdit, Conversions)
{
    auto w = Start();
    const std::string noLeg = "Need at least one leg within flight plan for DP/STAR/Approach conversion";
    {
        TScriptedMessageBoxes boxes;
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        w->Action("ActionConvertToDpStar")->trigger();
        w->Action("ActionConvertToTransition")->trigger();
        EXPECT_EQ(none.Runs, 0);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Calls()[0].Text, noLeg);
        EXPECT_EQ(boxes.Calls()[1].Text, noLeg);
        EXPECT_EQ(boxes.Calls()[1].Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    }

    // The airport box lists the airports in view, the departure chosen.
    Airports(*w, {1, 0});
    QStringList listed;
    TAnswerDialogs dpstar([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmDpStar&>(d);
        for (int i = 0; i < form.cmbIcao->count(); ++i)
            listed << form.cmbIcao->itemText(i);
        EXPECT_EQ(form.cmbIcao->currentText(), "EDDB");
        form.edtName->setText("NEW 1");
        form.btnConvert->click();
        return int(QDialog::Rejected);
    });
    w->Action("ActionConvertToDpStar")->trigger();
    EXPECT_EQ(listed, (QStringList{"EDDA", "EDDB"}));
    const TXMLDPSTARType written = LoadDPSTAR(programDir_->File("dpstar/eddb.xml"));
    ASSERT_EQ(written.DP().Count(), 1);
    EXPECT_EQ(written.DP()[0].WAYPOINT().Count(), 2);

    // The transition dialog: its kind comes back from the last time and is kept.
    {
        TDataStore store;
        store.WriteInteger("frmConvertTransition", "grpTransKind", 9);
    }
    QStringList airports;
    TAnswerDialogs transition([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmConvertTransition&>(d);
        for (int i = 0; i < form.lstAirports->count(); ++i)
            airports << form.lstAirports->item(i)->text();
        EXPECT_EQ(form.lstAirports->currentRow(), 0);
        EXPECT_EQ(form.grpTransKind->ItemIndex(), 2);
        form.grpTransKind->SetItemIndex(1);
        return int(QDialog::Rejected);
    });
    w->Action("ActionConvertToTransition")->trigger();
    EXPECT_EQ(airports, (QStringList{"EDDA", "EDDB"}));
    EXPECT_EQ(TDataStore().ReadInteger("frmConvertTransition", "grpTransKind", -1), 1);

    // With no airport in view there is nothing to add a transition to.
    w->Map->CenterOn(Units(-40), Units(0));
    TScriptedMessageBoxes boxes;
    w->Action("ActionConvertToTransition")->trigger();
    EXPECT_EQ(transition.Runs, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              "Could not find airports to add this transition to\rThis happens if there is no airport currently "
              "visible on the moving map\rMake sure you can view your airport of interext is visible on m.m.");
}

TEST_F(MainPlanEdit, FindAlternate)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    Airports(*w, {0});
    plan.InsertNavaid(1, {kcVor, 0});
    w->UpdateActions();  // as the idle loop does: the command needs a leg
    {
        TScriptedMessageBoxes boxes;
        w->Action("ActionFindAlternate")->trigger();
        EXPECT_EQ(boxes.Last().Text, "Last leg in flight plan must be an airport, if you want to find alternate");
        EXPECT_FALSE(plan.HasAlternate());
    }
    plan.Clear();
    Airports(*w, {0, 1});

    // Listed and loaded: taken without a question.
    w->Alternates().Put("EDDB", "EDDC");
    {
        TScriptedMessageBoxes boxes;
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        w->Action("ActionFindAlternate")->trigger();
        EXPECT_EQ(none.Runs, 0);
        EXPECT_EQ(boxes.Count(), 0u);
        ASSERT_TRUE(plan.HasAlternate());
        EXPECT_EQ(LegIdent(plan.Alternate()), "EDDC");
    }

    // Listed but not loaded: the chooser offers the airports under 7
    // degrees away (EDDD at exactly 7 is not), sorted, the first chosen.
    w->Alternates().Put("EDDB", "ZZZZ");
    TScriptedMessageBoxes boxes({IDYES});
    QStringList offered;
    TAnswerDialogs chooser([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmLbForm&>(d);
        EXPECT_EQ(form.windowTitle(), "Set alternate for EDDB");
        for (int i = 0; i < form.ListBox->count(); ++i)
            offered << form.ListBox->item(i)->text();
        EXPECT_EQ(form.ListBox->currentRow(), 0);
        form.ListBox->setCurrentRow(2);
        return int(QDialog::Accepted);
    });
    w->Action("ActionFindAlternate")->trigger();
    EXPECT_EQ(offered, (QStringList{"EDDA", "EDDB", "EDDC"}));
    EXPECT_EQ(LegIdent(plan.Alternate()), "EDDC");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Do you want to add EDDB, EDDC to automatic alternate search list?");
    // Remembered in the list and in the file.
    EXPECT_EQ(w->Alternates().ValueOf("EDDB")->Text, "EDDC");
    EXPECT_NE(ReadFileText(GetKvxDataFolder() + "alternates.txt").find("EDDB,EDDC\r\n"), std::string::npos);
}

TEST_F(MainPlanEdit, AlternatesAcrossTheDateLine)
{
    auto w = Start();
    TAirportLayer* layer = w->AirportLayer();
    for (const auto& [ident, lon] : std::vector<std::pair<const char*, double>>{{"NZAA", 179.5}, {"NZBB", -178}}) {
        auto* a = new TAirportObject(layer, nullptr);
        a->AssignRecord(AirportRec(ident, -37, lon));
    }
    QStringList offered;
    TAnswerDialogs chooser([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmLbForm&>(d);
        for (int i = 0; i < form.ListBox->count(); ++i)
            offered << form.ListBox->item(i)->text();
        return int(QDialog::Rejected);
    });
    w->ChooseAlternate("NZAA", -37, 179.5);
    // 2.5 degrees apart the short way round.
    EXPECT_EQ(offered, (QStringList{"NZAA", "NZBB"}));
}

TEST_F(MainPlanEdit, WizardLeavesAnUntitledRoutedPlan)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    Airports(*w, {2});
    ASSERT_TRUE(plan.Modified());
    // Cancel at the save question: nothing happens.
    {
        TScriptedMessageBoxes boxes({IDCANCEL});
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        w->Action("ActionFpWizard")->trigger();
        EXPECT_EQ(none.Runs, 0);
        EXPECT_EQ(Idents(plan), Strings{"EDDC"});
    }
    TScriptedMessageBoxes boxes({IDNO});
    TAnswerDialogs wizard([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmFpWizard&>(d);
        // The old plan is gone before the wizard shows.
        EXPECT_EQ(plan.LegCount(), 0);
        EXPECT_EQ(form.lstStart->model()->rowCount(), 5);
        form.lstStart->setCurrentIndex(form.lstStart->model()->index(0, 0));
        form.lstDest->setCurrentIndex(form.lstDest->model()->index(1, 0));
        form.btnNext->click();
        return int(QDialog::Rejected);
    });
    w->Action("ActionFpWizard")->trigger();
    EXPECT_EQ(wizard.Runs, 1);
    EXPECT_EQ(plan.GetLeg(0)->wType, kcAirport);
    EXPECT_EQ(LegIdent(*plan.GetLeg(0)), "EDDA");
    EXPECT_EQ(LegIdent(*plan.GetLeg(plan.LegCount() - 1)), "EDDB");
    EXPECT_EQ(boxes.Last().Text, "Flight Plan has been successfully created and is ready for use!");
    EXPECT_TRUE(w->PlanUntitled());
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle());
}

TEST_F(MainPlanEdit, TimeOfArrivalAndLockedPlan)
{
    auto w = Start();
    TFlightPlanObject& plan = *w->FlightPlan();
    TAnswerDialogs arrival([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<TfrmArrTime*>(&d));
        return int(QDialog::Rejected);
    });
    w->Action("ActionTimeOfArrival")->trigger();
    EXPECT_EQ(arrival.Runs, 1);

    // While a plan dialog is open every plan command is refused silently.
    Airports(*w, {0, 1});
    w->Map->SetSelectedObject(vor_);
    w->ShowCurrentNavaid(gps_);
    w->TreeCurrentNavaid->setCurrentItem(w->TreeCurrentNavaid->topLevelItem(0));
    w->lstPlan->SelectRow(0);
    w->UpdateActions();
    for (const char* name : {"ActionAddAsLast", "ActionInsertBefore", "ActionAddAsLast2", "ActionInsertBefore2",
                             "ActionFindAlternate"})
        EXPECT_TRUE(w->Action(name)->isEnabled()) << name;
    const Strings before = Idents(plan);
    TScriptedMessageBoxes boxes;
    TAnswerDialogs none([](QDialog&) { return int(QDialog::Accepted); });
    {
        const TFlightPlanObject::TDialogLock lock(plan);
        for (const char* name : {"ActionAddAsLast", "ActionInsertBefore", "ActionAddAsLast2", "ActionInsertBefore2",
                                 "ActionInsertDp", "ActionRemoveDp", "ActionFindAlternate", "ActionConvertToDpStar",
                                 "ActionConvertToTransition", "ActionFpWizard", "ActionDeleteLeg"})
            w->Action(name)->trigger();
    }
    EXPECT_EQ(Idents(plan), before);
    EXPECT_EQ(none.Runs, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
