// The main window's current-navaid and procedure panels, filled by a pick
// on the map (Alt+click) offscreen: an airport with a runway, its ILS and a
// procedure file; an intersection on two airways; the closed panel; a
// procedure file that does not read; emptied with the database.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/kvxconst.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "navdbtools/ui/navpanels.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/map/navtestmap.h"

namespace {

// The texts of an item and its descendants, two blanks a level.
std::string Texts(const QTreeWidgetItem* Item, int Depth = 0)
{
    std::string out = std::string(static_cast<size_t>(Depth) * 2, ' ') + Item->text(0).toStdString() + "\n";
    for (int i = 0; i < Item->childCount(); ++i)
        out += Texts(Item->child(i), Depth + 1);
    return out;
}

std::string Texts(const QTreeWidget& Tree)
{
    std::string out;
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        out += Texts(Tree.topLevelItem(i));
    return out;
}

// The first item of the tree, depth first, whose text is Text.
QTreeWidgetItem* Find(const QTreeWidget& Tree, const std::string& Text)
{
    const auto found = Tree.findItems(QString::fromStdString(Text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class MainNavPanels : public TMainWindowFixture {
protected:
    // A flat map at 100 pixels a degree centred on 8.5 E, 50 N, no scroll
    // bars: the canvas centre is the widget's.
    std::unique_ptr<TfrmKvxMain> Start()
    {
        auto w = StartFlatMap(8.5, 50);
        w->DpStarDockPanel->show();
        return w;
    }
    static QPoint Centre(TfrmKvxMain& W) { return QPoint(W.Map->width() / 2, W.Map->height() / 2); }
    static void AltClick(TfrmKvxMain& W, QPoint At)
    {
        W.Map->grab();
        QTest::mouseClick(W.Map, Qt::LeftButton, Qt::AltModifier, At);
    }

    // EDDF at the map's centre with runway 27R and an ILS serving it (not
    // in the navaid index, so the pick finds the airport alone).
    TAirportObject* AddAirport(TfrmKvxMain& W)
    {
        _tag_ils_rec ils = IlsRec("IFRW", 50.0, 8.48, ilsLocalizer | ilsGlideSlope, "ILS 27R");
        ils.Course = 0xC000;
        (new TIlsObject(W.IlsLayer(), nullptr))->AssignRecord(ils);
        _tag_rwy_rec runway = RunwayRec(50.0, 8.5, 27, rdRight);
        runway.Heading = 0xC000;
        auto* airport = new TAirportObject(W.AirportLayer(), nullptr);
        airport->AssignRecord(AirportRec("EDDF", 50.0, 8.5, "FRANKFURT MAIN"), {runway}, {{6, 118'300'000}});
        W.NavIndex().Add(airport->Index(), kcAirport);
        return airport;
    }

    // The procedure file, named in lower case: the look-up ignores case.
    void WriteProcedures(const std::string& Text)
    {
        std::filesystem::create_directories(programDir_->File("dpstar"));
        std::ofstream(programDir_->File("dpstar/eddf.xml")) << Text;
    }

    TScriptedMessageBoxes boxes_;
};

const char* const Procedures = R"(<DPSTAR>
  <DP description="TOBAK 1A">
    <WAYPOINT kind="V" freq="114200000" id="FFM" name="Frankfurt" lat="272700000" lon="48600000" alt="5000" speed="250"/>
  </DP>
  <STAR description="UNOKO 2B">
    <WAYPOINT kind="I" freq="0" id="UNOKO" name="Unoko" lat="275400000" lon="45900000" alt="9000" speed="250"/>
  </STAR>
</DPSTAR>
)";

} // namespace

TEST_F(MainNavPanels, PickedAirportFillsBothPanels)
{
    auto w = Start();
    TAirportObject* airport = AddAirport(*w);
    WriteProcedures(Procedures);

    AltClick(*w, Centre(*w));
    ASSERT_EQ(w->Map->GetSelectedObject(), airport);

    ASSERT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 1);
    const std::string current = Texts(*w->TreeCurrentNavaid);
    EXPECT_EQ(current.rfind("Airport: FRANKFURT MAIN\n  ICAO Id: EDDF\n", 0), 0u) << current;
    EXPECT_NE(current.find("  Frequencies\n    TOWER, 118.30\n  Runways\n    27R/9L\n"), std::string::npos) << current;
    EXPECT_NE(current.find("      ILS\n        ICAO Id: IFRW @ ILS 27R\n          Frequency: 110.70\n"),
              std::string::npos)
        << current;
    const TNavPanelItem root = NavPanelItem(w->TreeCurrentNavaid->topLevelItem(0));
    EXPECT_EQ(root.Kind, kcAirport);
    EXPECT_EQ(root.Object, airport);
    EXPECT_TRUE(w->TreeCurrentNavaid->topLevelItem(0)->isExpanded());

    // 272,700,000 units are 50.5 N; 48,600,000 are 9 E; 275,400,000 are 51 N
    // and 45,900,000 8.5 E.
    const std::string deg = "\xC2\xB0";
    EXPECT_EQ(Texts(*w->TreeDpStar),
              "DP\n"
              "  TOBAK 1A\n"
              "    V - FFM, Frankfurt, N50" + deg + " 30' 0.000\", E9" + deg +
                  " 0' 0.000\", 5000 ft, 250 kts, 114.20 mhz\n"
                  "STAR\n"
                  "  UNOKO 2B\n"
                  "    I - UNOKO, Unoko, N51" + deg + " 0' 0.000\", E8" + deg + " 30' 0.000\", 9000 ft, 250 kts\n");
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MainNavPanels, FocusedProcedureWaypointCentresTheMap)
{
    auto w = Start();
    AddAirport(*w);
    WriteProcedures(Procedures);
    AltClick(*w, Centre(*w));

    QTreeWidgetItem* unoko = Find(*w->TreeDpStar, "UNOKO 2B")->child(0);
    w->TreeDpStar->setCurrentItem(unoko);
    TGeoPoint centre;
    ASSERT_TRUE(w->Map->PixelToGeo(Centre(*w).x(), Centre(*w).y(), centre));
    EXPECT_NEAR(centre.Latitude, 275'400'000, 60'000);  // within a pixel
    EXPECT_NEAR(centre.Longitude, 45'900'000, 60'000);

    // A procedure item carries no point: the map stays.
    w->TreeDpStar->setCurrentItem(Find(*w->TreeDpStar, "DP"));
    ASSERT_TRUE(w->Map->PixelToGeo(Centre(*w).x(), Centre(*w).y(), centre));
    EXPECT_NEAR(centre.Latitude, 275'400'000, 60'000);
}

TEST_F(MainNavPanels, PickedIntersectionShowsItsAirwaysForThePlanCommands)
{
    auto w = Start();
    auto* gps = new TGpsObject(w->GpsLayer(), nullptr);
    gps->AssignRecord(GpsRec("DOLIP", "ED", 50.0, 8.5), {Segment(kcJetRoute, "J12", "ABC", "DEF", 51.0, 9.0),
                                                          Segment(kcVictorAirway, "V5", "GHI", "XYZ", 52.0, 10.0)});
    w->NavIndex().Add(gps->Index(), kcGps);

    AltClick(*w, Centre(*w));
    ASSERT_EQ(w->Map->GetSelectedObject(), gps);
    QTreeWidgetItem* j12 = Find(*w->TreeCurrentNavaid, "ICAO Id: J12");
    QTreeWidgetItem* v5 = Find(*w->TreeCurrentNavaid, "ICAO Id: V5");
    ASSERT_TRUE(j12 && v5) << Texts(*w->TreeCurrentNavaid);
    EXPECT_EQ(Texts(j12).rfind("ICAO Id: J12\n  Type: J\n  From: ED.ABC @ N50\xC2\xB0 0' 0.000\", E8\xC2\xB0 0' 0.000\"\n", 0),
              0u)
        << Texts(j12);

    struct Case { const char* name; QTreeWidgetItem* item; int kind; const _tag_rte_rec_v4* segment; };
    const Case cases[] = {
        {"root", w->TreeCurrentNavaid->topLevelItem(0), kcGps, nullptr},
        {"jet route", j12, kcJetRoute, &gps->Segments()[0]},
        {"victor airway", v5, kcVictorAirway, &gps->Segments()[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNavPanelItem item = NavPanelItem(c.item);
        EXPECT_EQ(item.Kind, c.kind);
        // An airway item names the intersection it is entered at.
        EXPECT_EQ(item.Object, gps);
        EXPECT_EQ(item.Segment, c.segment);
    }
    const TNavPanelItem detail = NavPanelItem(j12->child(0));
    EXPECT_EQ(detail.Kind, 0);
    EXPECT_EQ(detail.Object, nullptr);
    // Not an airport: the procedure panel is left as it was (empty).
    EXPECT_EQ(w->TreeDpStar->topLevelItemCount(), 0);
}

TEST_F(MainNavPanels, ClosedPanelStaysEmptyWhileTheProceduresStillFill)
{
    auto w = Start();
    AddAirport(*w);
    WriteProcedures(Procedures);
    w->CurrentNavaidDockPanel->close();
    AltClick(*w, Centre(*w));
    EXPECT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 0);
    EXPECT_EQ(w->TreeDpStar->topLevelItemCount(), 2);
}

TEST_F(MainNavPanels, ProcedureFileThatDoesNotReadIsReported)
{
    auto w = Start();
    AddAirport(*w);
    WriteProcedures("<DPSTAR><DP description=\"A\">");
    AltClick(*w, Centre(*w));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(w->TreeDpStar->topLevelItemCount(), 0);
    // The current-navaid panel is filled all the same.
    EXPECT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 1);
}

TEST_F(MainNavPanels, ClearingTheDatabaseEmptiesBothPanels)
{
    auto w = Start();
    AddAirport(*w);
    WriteProcedures(Procedures);
    AltClick(*w, Centre(*w));
    ASSERT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 1);
    ASSERT_EQ(w->TreeDpStar->topLevelItemCount(), 2);
    w->ClearNavDatabase();
    EXPECT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 0);
    EXPECT_EQ(w->TreeDpStar->topLevelItemCount(), 0);
}
