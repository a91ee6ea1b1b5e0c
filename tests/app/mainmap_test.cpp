// The main window's map, started offscreen with a data folder of its own:
// mouse gestures through real events of the map (pick, overlap chooser,
// measuring, dragging a navaid onto the list of legs), the map commands and
// what they store, the view history, the layer tree and the dialogs behind
// the centre, layer and colour commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/mapmouse.h"
#include "app/maptexts.h"
#include "tests/app/mainfixture.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/editlistbox.h"
#include "map/TGProject.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "map/ui/centerat.h"
#include "map/ui/colormgr.h"
#include "map/ui/maplayerform.h"
#include "plan/plnobj.h"
#include "plan/ui/calcform.h"
#include "plan/ui/lbform.h"
#include "plan/ui/navloglist.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "tests/common/testutil.h"

namespace fs = std::filesystem;

namespace {

const char* const Form = "frmKvxMain";

int32_t Units(double degrees)
{
    return static_cast<int32_t>(std::lround(degrees * GlobeUnitsPerDegree));
}

double Deg(int32_t units)
{
    return static_cast<double>(units) / GlobeUnitsPerDegree;
}

_tag_vor_rec VorRec(const char* ident, double lon, double lat)
{
    _tag_vor_rec r{};
    r.Kind = kcVor;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Freq = 114'200'000;
    r.SetIdent(ident);
    r.SetName("FRANKFURT");
    r.ClassAndFlags = 0x0311;
    r.SetRegion("ED");
    return r;
}

// Each test starts from an empty data folder and a program folder with an
// empty maps folder, as the window's own tests do.
class MainMap : public TMainWindowFixture {
protected:
    std::unique_ptr<TfrmKvxMain> Start() { return TMainWindowFixture::Start(1000, 800); }

    // A flat map at 100 pixels a degree centred on 8° E, 50° N, without
    // scroll bars, so the canvas centre is the widget's.
    static void FlatView(TfrmKvxMain& W)
    {
        W.Action("ActionSsNone")->trigger();
        W.Action("ActionCartesian")->trigger();
        W.Action("ActionGridNone")->trigger();
        W.Map->SetZoom(100.0L / GlobeUnitsPerDegree);
        W.Map->CenterOn(Units(8), Units(50));
    }
    static QPoint Centre(TfrmKvxMain& W) { return QPoint(W.Map->width() / 2, W.Map->height() / 2); }
    static TGeoPoint At(TfrmKvxMain& W, QPoint P)
    {
        TGeoPoint g;
        W.Map->PixelToGeo(P.x(), P.y(), g);
        return g;
    }

    // A VOR at a position (degrees), entered in the window's layer and index.
    static TVorObject* AddVor(TfrmKvxMain& W, const char* Ident, double Lon, double Lat)
    {
        auto* vor = new TVorObject(W.VorLayer(), nullptr);
        vor->AssignRecord(VorRec(Ident, Lon, Lat));
        W.NavIndex().Add(vor->Index(), kcVor);
        return vor;
    }

    // Lays the objects out as a paint does, so the map finds them under a pixel.
    static void Render(TfrmKvxMain& W) { W.Map->grab(); }

    TScriptedMessageBoxes boxes_;
};

std::vector<std::string> LegIdents(TfrmKvxMain& W)
{
    std::vector<std::string> idents;
    for (const TLegRecord& leg : W.FlightPlan()->Legs())
        idents.emplace_back(leg.szId, strnlen(leg.szId, sizeof leg.szId));
    return idents;
}

} // namespace

// ---------------------------------------------------------------------------
// Mouse

TEST_F(MainMap, AltClickPicksTheNavaidAndShowsIt)
{
    auto w = Start();
    FlatView(*w);
    const TGeoPoint c = At(*w, Centre(*w));
    TVorObject* vor = AddVor(*w, "FFM", Deg(c.Longitude), Deg(c.Latitude));
    Render(*w);
    w->CurrentNavaidDockPanel->show();

    QTest::mouseClick(w->Map, Qt::LeftButton, Qt::AltModifier, Centre(*w));
    EXPECT_EQ(w->Map->GetSelectedObject(), vor);
    // The pick fills the current-navaid panel with the VOR.
    ASSERT_EQ(w->TreeCurrentNavaid->topLevelItemCount(), 1);
    EXPECT_EQ(w->TreeCurrentNavaid->topLevelItem(0)->text(0).toStdString(), "VOR/DME FRANKFURT");
    EXPECT_EQ(w->LastMapPoint(), Centre(*w));
    // The click puts the selected object into status panel 1, sized to it.
    EXPECT_EQ(w->StatusPanels[1]->text().toStdString(), "VOR/DME, FFM (FRANKFURT), 114.200");
    EXPECT_GT(w->StatusPanels[1]->width(), 10);
}

TEST_F(MainMap, OverlappingNavaidsAreChosenInTheChooser)
{
    auto w = Start();
    FlatView(*w);
    const TGeoPoint c = At(*w, Centre(*w));
    // 0.027° of latitude is about 3 km: both within the pick radius.
    AddVor(*w, "FFA", Deg(c.Longitude), Deg(c.Latitude));
    TVorObject* second = AddVor(*w, "FFB", Deg(c.Longitude), Deg(c.Latitude) + 0.027);
    Render(*w);

    TAnswerDialogs answer([](QDialog& d) {
        auto& chooser = dynamic_cast<TfrmLbForm&>(d);
        EXPECT_EQ(chooser.windowTitle(), "Overlapped navaids selection");
        EXPECT_EQ(chooser.ListBox->count(), 2);
        chooser.ListBox->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    QTest::mousePress(w->Map, Qt::MiddleButton, Qt::NoModifier, Centre(*w));
    EXPECT_EQ(answer.Runs, 1);
    EXPECT_EQ(w->Map->GetSelectedObject(), second);
    QTest::mouseRelease(w->Map, Qt::MiddleButton, Qt::NoModifier, Centre(*w));
}

TEST_F(MainMap, ShiftDragMeasuresIntoStatusPanel3)
{
    auto w = Start();
    FlatView(*w);
    const QPoint from = Centre(*w);
    const QPoint to = from + QPoint(100, 0);  // one degree of longitude east on 50° N

    QTest::mousePress(w->Map, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(w->Map, to);
    QTest::mouseRelease(w->Map, Qt::LeftButton, Qt::ShiftModifier, to);

    const std::string text = w->StatusPanels[3]->text().toStdString();
    ASSERT_EQ(text.rfind("Distance: ", 0), 0u) << text;
    // 1° of longitude on 50° N: 60 nm x cos 50° = 38.6 nm; course just
    // north of east (89.6°) on the great circle.
    EXPECT_NEAR(std::stod(text.substr(10)), 38.6, 0.3) << text;
    EXPECT_NE(text.find("Bearing (89."), std::string::npos) << text;
    EXPECT_FALSE(w->MouseHandler().Measuring());
}

TEST_F(MainMap, CenterReadoutShowsThePointerOnlyWhereItIsOnTheGlobe)
{
    auto w = Start();
    w->Action("ActionSsNone")->trigger();
    w->Action("ActionSpherical")->trigger();
    // A degree a pixel: the globe is a small disc, the corners are space.
    w->Map->SetZoom(1.0L / GlobeUnitsPerDegree);
    const QPoint space(5, 5);
    TGeoPoint g;
    ASSERT_FALSE(w->Map->PixelToGeo(space.x(), space.y(), g));

    // A press on the globe shows the position under the pointer.
    const QPoint onGlobe = Centre(*w) + QPoint(10, -10);
    const TGeoPoint p = At(*w, onGlobe);
    QTest::mouseClick(w->Map, Qt::LeftButton, Qt::NoModifier, onGlobe);
    const std::string shown = w->StatusPanels[0]->text().toStdString();
    const std::string degrees = Format("(%0.5f, %0.5f)", {Deg(p.Latitude), Deg(p.Longitude)});
    EXPECT_NE(shown.find(degrees), std::string::npos) << shown;

    // Press and release in space: no position there, the read-out stays.
    QTest::mousePress(w->Map, Qt::LeftButton, Qt::NoModifier, space);
    EXPECT_EQ(w->StatusPanels[0]->text().toStdString(), shown);
    QTest::mouseRelease(w->Map, Qt::LeftButton, Qt::NoModifier, space);
    EXPECT_EQ(w->StatusPanels[0]->text().toStdString(), shown);
    EXPECT_EQ(w->LastMapPoint(), space);
}

TEST_F(MainMap, CtrlDragOfTheSelectedNavaidDropsItOnTheListOfLegs)
{
    auto w = Start();
    FlatView(*w);
    const QPoint centre = Centre(*w);
    const TGeoPoint c = At(*w, centre);
    TVorObject* vors[] = {AddVor(*w, "FFA", Deg(c.Longitude), Deg(c.Latitude)),
                          AddVor(*w, "FFB", Deg(c.Longitude) + 1, Deg(c.Latitude)),
                          AddVor(*w, "FFC", Deg(c.Longitude) + 2, Deg(c.Latitude))};
    Render(*w);

    // Where the drop lands on the list: nowhere in particular for the first
    // two, then on the first row.
    QPoint dropAt;
    int drags = 0;
    w->RunDrag = [&](QDrag& drag) {
        ++drags;
        QWidget* target = w->lstPlan->viewport();
        QDragEnterEvent enter(dropAt, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(dropAt), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? Qt::CopyAction : Qt::IgnoreAction;
    };
    auto dragVor = [&](int i) {
        const QPoint at = centre + QPoint(100 * i, 0);
        w->Map->SetSelectedObject(vors[i]);
        QTest::mousePress(w->Map, Qt::LeftButton, Qt::ControlModifier, at);
        QTest::mouseRelease(w->Map, Qt::LeftButton, Qt::ControlModifier, at);
    };

    dropAt = QPoint(5, w->lstPlan->viewport()->height() - 2);  // below the rows
    dragVor(0);
    dragVor(1);
    EXPECT_EQ(LegIdents(*w), (std::vector<std::string>{"FFA", "FFB"}));
    ASSERT_GT(w->lstPlan->topLevelItemCount(), 0);
    dropAt = w->lstPlan->visualItemRect(w->lstPlan->topLevelItem(0)).center();
    dragVor(2);
    EXPECT_EQ(drags, 3);
    EXPECT_EQ(LegIdents(*w), (std::vector<std::string>{"FFC", "FFA", "FFB"}));
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(MainMap, ZoomCommandsAndTheViewHistory)
{
    auto w = Start();
    FlatView(*w);
    const long double start = w->Map->GetScaleFactor();
    EXPECT_FALSE(w->ZoomBack());  // nothing recorded yet

    for (int i = 0; i < 4; ++i)
        w->Action("ActionZoomIn")->trigger();
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 2.0736, 1e-9);  // 1.2^4
    for (int i = 0; i < 4; ++i)
        w->Action("ActionZoomOut")->trigger();
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 1.0, 1e-9);

    // Back returns to the view before the last zoom out, then one more.
    w->Action("ActionZoomBack")->trigger();
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 1.2, 1e-9);
    ASSERT_TRUE(w->ZoomBack());
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 1.44, 1e-9);

    // Zoom all and a wheel step are recorded too; back restores the centre.
    const TGeoPoint before = At(*w, Centre(*w));
    w->Action("ActionZoomAll")->trigger();
    EXPECT_LT(w->Map->GetScaleFactor(), start);
    ASSERT_TRUE(w->ZoomBack());
    const TGeoPoint after = At(*w, Centre(*w));
    EXPECT_NEAR(Deg(after.Longitude), Deg(before.Longitude), 0.02);
    EXPECT_NEAR(Deg(after.Latitude), Deg(before.Latitude), 0.02);

    const long double beforeWheel = w->Map->GetScaleFactor();
    bool handled = false;
    w->Map->OnMouseWheelDown(w->Map, 0, 10, 10, handled);
    EXPECT_TRUE(handled);
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / beforeWheel), 1.05, 1e-9);
    ASSERT_TRUE(w->ZoomBack());
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / beforeWheel), 1.0, 1e-9);
}

TEST_F(MainMap, ZoomWindowDragZoomsOnceAndIsRecorded)
{
    auto w = Start();
    FlatView(*w);
    const long double start = w->Map->GetScaleFactor();
    w->Action("ActionZoomWindow")->trigger();
    EXPECT_TRUE(w->ZoomWindowMode());
    EXPECT_EQ(w->Map->MouseRotateButton, mzbNone);

    // A box a quarter of the map's width and height: the scale grows four times.
    const QPoint c = Centre(*w);
    const QPoint half(w->Map->width() / 8, w->Map->height() / 8);
    QTest::mousePress(w->Map, Qt::LeftButton, Qt::NoModifier, c - half);
    QTest::mouseMove(w->Map, c + half);
    QTest::mouseRelease(w->Map, Qt::LeftButton, Qt::NoModifier, c + half);
    EXPECT_FALSE(w->ZoomWindowMode());
    EXPECT_EQ(w->Map->MouseRotateButton, mzbLeft);
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 4.0, 0.1);
    ASSERT_TRUE(w->ZoomBack());
    EXPECT_NEAR(static_cast<double>(w->Map->GetScaleFactor() / start), 1.0, 1e-9);
}

// The map keeps a turn of +180 as -180: compare turns, not numbers.
int Turn(int degrees)
{
    return degrees == 180 ? -180 : degrees;
}

TEST_F(MainMap, RotationsStopAtTheirLimits)
{
    struct Case {
        const char* name;
        TMapRotation from;
        std::vector<const char*> actions;
        TMapRotation to;
    };
    const Case cases[] = {
        {"left stops on 180", {0, 178, 0}, {"ActionRotateLeft"}, {0, 180, 0}},
        {"left at 180 stays", {0, 178, 0}, {"ActionRotateLeft", "ActionRotateLeft"}, {0, 180, 0}},
        {"right leaves 180", {0, 178, 0}, {"ActionRotateLeft", "ActionRotateRight"}, {0, 175, 0}},
        {"right by five", {0, 20, 0}, {"ActionRotateRight"}, {0, 15, 0}},
        {"right stops on -180", {0, -177, 0}, {"ActionRotateRight", "ActionRotateRight"}, {0, -180, 0}},
        {"left leaves -180", {0, -177, 0}, {"ActionRotateRight", "ActionRotateLeft"}, {0, -175, 0}},
        {"top stops on 90", {88, 0, 0}, {"ActionRotateTop", "ActionRotateTop"}, {90, 0, 0}},
        {"bottom from -88", {-88, 0, 0}, {"ActionRotateBottom"}, {-90, 0, 0}},
        {"left Z stops on -180", {0, 0, -176}, {"ActionRotateZLeft"}, {0, 0, -180}},
        {"right Z stops on 180", {0, 0, 179}, {"ActionRotateZRight", "ActionRotateZRight"}, {0, 0, 180}},
        {"reset", {40, -60, 70}, {"ActionRotateReset"}, {23, 0, 0}},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->Map->SetXRotationInDegs(c.from.X);
        w->Map->SetYRotationInDegs(c.from.Y);
        w->Map->SetZRotationInDegs(c.from.Z);
        for (const char* action : c.actions)
            w->Action(action)->trigger();
        EXPECT_EQ(w->Map->XRotationInDegs(), c.to.X);
        EXPECT_EQ(Turn(w->Map->YRotationInDegs()), Turn(c.to.Y));
        EXPECT_EQ(Turn(w->Map->ZRotationInDegs()), Turn(c.to.Z));
    }
    // The keys: Shift turns by one degree, and Shift+Page Up stops on 90.
    w->Map->SetXRotationInDegs(89);
    QTest::keyClick(w->Map, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(w->Map->XRotationInDegs(), 90);
    QTest::keyClick(w->Map, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(w->Map->XRotationInDegs(), 90);
    w->Map->SetYRotationInDegs(10);
    QTest::keyClick(w->Map, Qt::Key_Home);
    EXPECT_EQ(w->Map->YRotationInDegs(), 15);
}

TEST_F(MainMap, ProjectionActionsInstallTheirProjection)
{
    auto w = Start();
    w->Action("ActionMercator")->trigger();
    EXPECT_EQ(w->Map->Projection(), gpMercator);
    EXPECT_EQ(w->CheckedProjection(), 1);
    w->Action("ActionAlbers")->trigger();
    EXPECT_NE(dynamic_cast<TAlbersEqualAreaConicPrj*>(w->Map->GetProjectionModel()), nullptr);
    EXPECT_EQ(w->CheckedProjection(), 6);
    w->Action("ActionSpherical")->trigger();
    EXPECT_EQ(w->Map->Projection(), gpSpherical);
}

TEST_F(MainMap, SwitchesApplyAndAreStored)
{
    struct Case {
        const char* action;
        std::function<bool(TfrmKvxMain&)> applied;
    };
    const Case cases[] = {
        {"ActionMapTransparent", [](TfrmKvxMain& w) { return w.Map->TransparentGlobe(); }},
        {"ActionShadow", [](TfrmKvxMain& w) { return w.Action("ActionShadow")->isChecked(); }},
        {"ActionViewFullScreen", [](TfrmKvxMain& w) { return w.Panel1->frameStyle() == QFrame::NoFrame; }},
        {"ActionFlightPlanOnly", [](TfrmKvxMain& w) { return w.PlanOnly(); }},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        for (bool on : {true, false}) {
            w->Action(c.action)->trigger();
            EXPECT_EQ(c.applied(*w), on);
            TDataStore store;
            EXPECT_EQ(store.ReadBool(Form, c.action, !on), on);
        }
    }
}

// "Airports" shows and hides the aprons and taxiways with the airports.
TEST_F(MainMap, AirportsSwitchTakesApronsAndTaxiwaysAlong)
{
    auto w = Start();
    ASSERT_TRUE(w->Action("ActionViewAirports")->isChecked());
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "shown again" : "hidden");
        w->Action("ActionViewAirports")->trigger();
        EXPECT_EQ(w->AirportLayer()->Visible(), on);
        EXPECT_EQ(w->ApronLayer()->Visible(), on);
        EXPECT_EQ(w->TaxiwayLayer()->Visible(), on);
        TDataStore store;
        EXPECT_EQ(store.ReadBool(Form, "ActionViewAirports", !on), on);
    }
}

// The graticule's spacing follows the zoom: 10 degrees when an inch of the
// map covers more than 100 nautical miles (9,000,000 globe units), 5 above
// 50, else 1.
TEST_F(MainMap, GridSpacingFollowsTheNauticalMilesPerInch)
{
    struct Case {
        const char* name;
        long double nmPerInch;
        int step;
    };
    const Case cases[] = {
        {"100.1 NM", 100.1L, 10}, {"exactly 100 NM", 100, 5}, {"50.1 NM", 50.1L, 5},
        {"exactly 50 NM", 50, 1}, {"1 NM", 1, 1},
    };
    auto w = Start();
    const long double ppi = w->Map->GetCanvas().PixelsPerInch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->Map->SetZoom(ppi / (c.nmPerInch * 90'000));
        EXPECT_EQ(w->Map->GetUnitsPerInch(), std::lround(c.nmPerInch * 90'000));
        EXPECT_EQ(w->Map->LatitudeStep(), c.step);
        EXPECT_EQ(w->Map->LongitudeStep(), c.step);
    }
}

TEST_F(MainMap, ResizingTheMapShowsItsNewScaleAsAZoomDoes)
{
    // A resize keeps the same part of the world on the canvas, so the scale
    // grows with the canvas's diagonal: the distance of ten inches shrinks
    // by the same ratio, in the status bar as after a zoom (the graticule's
    // step follows too).
    auto w = Start();
    const long double ppi = w->Map->GetCanvas().PixelsPerInch();
    w->Map->SetZoom(ppi / (60 * 90'000.0L));  // 60 NM an inch
    ASSERT_EQ(w->StatusPanels[2]->text().toStdString(), "Dist: 600.0 nm");
    ASSERT_EQ(w->Map->LatitudeStep(), 5);
    const double before = std::hypot(w->Map->GetCanvas().Width(), w->Map->GetCanvas().Height());

    w->resize(1600, 1300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::hypot(w->Map->GetCanvas().Width(), w->Map->GetCanvas().Height()) >
                                             1.5 * before; }, 5000));
    const double after = std::hypot(w->Map->GetCanvas().Width(), w->Map->GetCanvas().Height());
    const std::string text = w->StatusPanels[2]->text().toStdString();
    ASSERT_EQ(text.rfind("Dist: ", 0), 0u) << text;
    EXPECT_NEAR(std::stod(text.substr(6)), 600 * before / after, 0.1) << text;
    EXPECT_EQ(w->Map->LatitudeStep(), 1);  // below 50 NM an inch
}

// "Textured": the texture beside the program (or in its maps folder) goes
// on the globe; without one the command unchecks itself, says which file it
// missed and stores off. The state is stored either way.
TEST_F(MainMap, TexturedTakesTheTextureOrSaysItIsMissing)
{
    const std::string shipped = std::string(KVX_SOURCE_DIR) + "/data/maps/kvx_text.bmp";
    ASSERT_TRUE(fs::exists(shipped));
    struct Case {
        const char* name;
        const char* placed;  // where the texture is put in the program folder; nullptr: nowhere
        bool textured;
    };
    const Case cases[] = {
        {"beside the program", "kvx_text.bmp", true},
        {"in the maps folder", "maps/kvx_text.bmp", true},
        {"missing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(programDir_->File("kvx_text.bmp"));
        fs::remove(programDir_->File("maps/kvx_text.bmp"));
        if (c.placed)
            fs::copy_file(shipped, programDir_->File(c.placed));
        auto w = Start();
        ASSERT_FALSE(w->Action("ActionTextured")->isChecked());
        TScriptedMessageBoxes boxes({IDOK});
        w->Action("ActionTextured")->trigger();
        EXPECT_EQ(w->Action("ActionTextured")->isChecked(), c.textured);
        EXPECT_EQ(w->Map->GetTextureBackground(), c.textured);
        TDataStore store;
        EXPECT_EQ(store.ReadBool(Form, "ActionTextured", !c.textured), c.textured);
        if (c.textured) {
            EXPECT_EQ(w->Map->TextureFilename(), programDir_->File(c.placed));
            EXPECT_EQ(boxes.Count(), 0u);
            w->Action("ActionTextured")->trigger();
            EXPECT_FALSE(w->Map->GetTextureBackground());
            TDataStore after;
            EXPECT_FALSE(after.ReadBool(Form, "ActionTextured", true));
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "Cannot texture: " + programDir_->File("kvx_text.bmp") + " not found");
            EXPECT_EQ(boxes.Last().Flags & MB_ICONERROR, unsigned(MB_ICONERROR));
        }
    }
}

// ---------------------------------------------------------------------------
// Dialogs

TEST_F(MainMap, CenterOnUsesTheSelectionElseTheDialog)
{
    auto w = Start();
    w->Action("ActionSsNone")->trigger();
    TAnswerDialogs answer([](QDialog& d) {
        auto& form = dynamic_cast<TfrmCenterAt&>(d);
        form.edtLatitude->setText("47.5");
        form.edtLongitude->setText("8.25");
        form.accept();
        return form.result();
    });
    w->Action("ActionCenterOn")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    // 47.5 x 5,400,000 and 8.25 x 5,400,000 globe units, shown as degrees.
    EXPECT_NE(w->StatusPanels[0]->text().toStdString().find("(47.50000, 8.25000)"), std::string::npos)
        << w->StatusPanels[0]->text().toStdString();
    TGeoPoint centre = At(*w, Centre(*w));
    EXPECT_NEAR(centre.Latitude, 256'500'000, 2 / w->Map->GetScaleFactor());
    EXPECT_NEAR(centre.Longitude, 44'550'000, 2 / w->Map->GetScaleFactor());

    // With a selection the map centres on it without asking.
    TVorObject* vor = AddVor(*w, "FFM", 10, 45);
    Render(*w);
    w->Map->SetSelectedObject(vor);
    w->Action("ActionCenterOn")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    EXPECT_NE(w->StatusPanels[0]->text().toStdString().find("(45.00000, 10.00000)"), std::string::npos);
}

TEST_F(MainMap, CalculatorGetsTheCoordinateFormat)
{
    auto w = Start();
    w->Action("ActionDdMm")->trigger();
    bool format = false;
    TAnswerDialogs answer([&](QDialog& d) {
        format = dynamic_cast<TfrmKvxCalc&>(d).CoordinateFormat;
        return int(QDialog::Rejected);
    });
    w->Action("ActionCalculator")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    EXPECT_TRUE(format);
}

namespace {

// A base-map layer file "Beacons" with four points titled b, A, c and a (in
// that order) at 10°, 11°, 12° and 13° E on 45° N. The file carries Tag 0,
// as a layer file written by any other map would.
void WriteBeaconLayer(const std::string& Path, const std::string& Name = "Beacons")
{
    TGlobe3 map;
    TGlobeLayer* layer = map.AddLayer(Name);
    layer->Tag = 0;
    auto* points = TGlobePresenter::CreateNamed<TPointPresenter>(layer);
    const char* titles[] = {"b", "A", "c", "a"};
    for (int i = 0; i < 4; ++i) {
        auto* o = new TGeoDataObject(layer, titles[i], 0, points);
        o->AddPoint({Units(10 + i), Units(45), 0});
    }
    layer->SaveToFile(Path);
}

// The map's layers with that name.
std::vector<TGlobeLayer*> LayersNamed(TfrmKvxMain& W, const std::string& Name)
{
    std::vector<TGlobeLayer*> found;
    for (TGlobeLayer* layer : W.Map->Layers())
        if (layer->Name() == Name)
            found.push_back(layer);
    return found;
}

int BaseMapLayerCount(TfrmKvxMain& W)
{
    int n = 0;
    for (TGlobeLayer* layer : W.Map->Layers())
        n += layer->Tag == 18;
    return n;
}

// Whether the layer file stores its layer as visible.
bool FileSaysVisible(const std::string& Path)
{
    TGlobe3 map;
    TGlobeLayer* layer = map.AddLayer("");
    layer->SetFilename(Path);
    return layer->Visible();
}

} // namespace

TEST_F(MainMap, LayerTreeListsObjectsCentresOnThemAndSwitchesLayers)
{
    WriteBeaconLayer(programDir_->File("maps/beacons.lyr"));
    auto w = Start();
    w->Action("ActionSsNone")->trigger();
    ASSERT_EQ(w->treeLayers->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w->treeLayers->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Beacons");

    w->treeLayers->expandItem(root);
    // Case ignored; of the two equal titles the later object comes first.
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), "a");
    EXPECT_EQ(root->child(1)->text(0), "A");
    EXPECT_EQ(root->child(2)->text(0), "b");
    EXPECT_EQ(root->child(3)->text(0), "c");
    EXPECT_FALSE(root->child(0)->icon(0).isNull());

    // Focusing "b" selects it and centres the map on 10° E, 45° N.
    w->treeLayers->setCurrentItem(root->child(2));
    ASSERT_NE(w->Map->GetSelectedObject(), nullptr);
    EXPECT_EQ(w->Map->GetSelectedObject()->Title, "b");
    EXPECT_EQ(w->StatusPanels[1]->text(), "b");
    const TGeoPoint centre = At(*w, Centre(*w));
    EXPECT_NEAR(Deg(centre.Longitude), 10, 0.05);
    EXPECT_NEAR(Deg(centre.Latitude), 45, 0.05);

    w->treeLayers->collapseItem(root);
    EXPECT_EQ(root->childCount(), 0);

    // The switch goes into the layer's own file as well.
    const std::string file = programDir_->File("maps/beacons.lyr");
    TGlobeLayer* layer = w->Map->GetLayer(0);
    root->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(layer->Visible());
    EXPECT_FALSE(FileSaysVisible(file));
    root->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(layer->Visible());
    EXPECT_TRUE(FileSaysVisible(file));
}

TEST_F(MainMap, ListedBaseMapLayersKeepTheirTagThroughReloads)
{
    // One listed file exists (its own Tag is 0), the other is gone.
    const std::string beacons = scratch_->File("beacons.lyr");
    WriteBeaconLayer(beacons);
    const std::string gone = scratch_->File("gone.lyr");
    const std::string listed = beacons + "\n" + gone + "\n";
    ASSERT_EQ(WriteFileAtomic(programDir_->File("maps/maps.dat"), listed), 0);

    auto w = Start();
    const int layers = w->Map->LayerCount();
    auto expectLoaded = [&] {
        const std::vector<TGlobeLayer*> found = LayersNamed(*w, "Beacons");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->Tag, 18);
        EXPECT_EQ(found[0]->Index(), 0);
        // The missing file leaves an empty layer but no tree item.
        EXPECT_EQ(BaseMapLayerCount(*w), 2);
        EXPECT_EQ(w->Map->LayerCount(), layers);
        ASSERT_EQ(w->treeLayers->topLevelItemCount(), 1);
        EXPECT_EQ(w->treeLayers->topLevelItem(0)->text(0), "Beacons");
    };
    {
        SCOPED_TRACE("at start");
        expectLoaded();
    }

    // The dialog reloads the base map whatever its answer.
    struct Case {
        const char* name;
        int result;
    };
    for (const Case& c : {Case{"OK", QDialog::Accepted}, Case{"Cancel", QDialog::Rejected},
                          Case{"Cancel again", QDialog::Rejected}}) {
        SCOPED_TRACE(c.name);
        TAnswerDialogs answer([&](QDialog&) { return c.result; });
        w->Action("ActionMapLayers")->trigger();
        EXPECT_EQ(answer.Runs, 1);
        EXPECT_EQ(ReadFileText(programDir_->File("maps/maps.dat")), listed);
        expectLoaded();
    }

    // An emptied list takes the base map away.
    TAnswerDialogs answer([](QDialog& d) {
        auto& form = dynamic_cast<TfrmMapLayer&>(d);
        while (form.lstLayers->count() > 0) {
            form.lstLayers->setCurrentRow(0);
            form.btnRemoveClick();
        }
        return int(QDialog::Accepted);
    });
    w->Action("ActionMapLayers")->trigger();
    EXPECT_EQ(ReadFileText(programDir_->File("maps/maps.dat")), "");
    EXPECT_TRUE(LayersNamed(*w, "Beacons").empty());
    EXPECT_EQ(BaseMapLayerCount(*w), 0);
    EXPECT_EQ(w->Map->LayerCount(), layers - 2);
    EXPECT_EQ(w->treeLayers->topLevelItemCount(), 0);
}

TEST_F(MainMap, BaseMapLayersThatFailAreReportedAndSkipped)
{
    // Between two good files: one of another version, one cut short.
    const std::string first = scratch_->File("beacons.lyr");
    const std::string version = scratch_->File("version.lyr");
    const std::string cut = scratch_->File("cut.lyr");
    const std::string last = scratch_->File("late.lyr");
    WriteBeaconLayer(first);
    WriteBeaconLayer(last, "Late");
    std::vector<uint8_t> bytes = ReadFileBytes(first);
    bytes[1] = 0x02;  // version 0x0200
    ASSERT_EQ(WriteFileAtomic(version, bytes.data(), bytes.size()), 0);
    bytes = ReadFileBytes(first);
    bytes.resize(bytes.size() / 2);
    ASSERT_EQ(WriteFileAtomic(cut, bytes.data(), bytes.size()), 0);
    const std::string listed = first + "\n" + version + "\n" + cut + "\n" + last + "\n";
    ASSERT_EQ(WriteFileAtomic(programDir_->File("maps/maps.dat"), listed), 0);
    const std::vector<uint8_t> versionBefore = ReadFileBytes(version), cutBefore = ReadFileBytes(cut);

    auto w = Start();
    // Each failure is told, naming its file; the layers after it load.
    const std::vector<TMessageBoxCall> calls = boxes_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].Text.find("version.lyr"), std::string::npos) << calls[0].Text;
    EXPECT_NE(calls[1].Text.find(cut), std::string::npos) << calls[1].Text;
    ASSERT_EQ(w->treeLayers->topLevelItemCount(), 2);
    EXPECT_EQ(w->treeLayers->topLevelItem(0)->text(0), "Beacons");
    EXPECT_EQ(w->treeLayers->topLevelItem(1)->text(0), "Late");
    ASSERT_EQ(LayersNamed(*w, "Late").size(), 1u);
    EXPECT_EQ(LayersNamed(*w, "Late")[0]->Index(), 1);
    EXPECT_EQ(LayersNamed(*w, "Late")[0]->ObjectCount(), 4);
    EXPECT_EQ(BaseMapLayerCount(*w), 2) << "no empty layer stays for a file that failed";

    // Switching the layers that did load writes only their files.
    for (int i = 0; i < 2; ++i)
        w->treeLayers->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    w.reset();
    EXPECT_EQ(ReadFileBytes(version), versionBefore);
    EXPECT_EQ(ReadFileBytes(cut), cutBefore);
    EXPECT_FALSE(FileSaysVisible(last));
}

TEST_F(MainMap, SchemeColoursGoToBaseMapPresentersByFeature)
{
    // One presenter per feature, each with one object so that the file keeps
    // it, all in the file's own colours.
    const TColor filePen = 0x010101, fileBrush = 0x020202, fileTitle = 0x030303;
    struct Case {
        const char* name;
        int16_t feature;
        char kind;  // 'p' point, 'l' polyline, 'g' polygon
        // Expected afterwards, 0 for the file's colour; offset -1 unchanged.
        int32_t TMapColorRecord::*pen;
        int32_t TMapColorRecord::*brush;
        int32_t TMapColorRecord::*title;
        int offset;
    };
    using R = TMapColorRecord;
    const Case cases[] = {
        {"lakes", 1, 'g', &R::LakesOutlineColor, &R::LakesFillColor, nullptr, -1},
        {"rivers", 2, 'l', &R::RiversColor, nullptr, nullptr, -1},
        {"land", 3, 'g', &R::LandOutLineColor, &R::LandFillColor, nullptr, -1},
        {"feature 4 keeps the file's colours", 4, 'g', nullptr, nullptr, nullptr, -1},
        {"city labels", 8, 'p', nullptr, nullptr, &R::CitiesColor, 1000},
        {"town labels", 10, 'p', nullptr, nullptr, &R::CitiesColor, 1300},
        {"roads", 10, 'l', &R::RoadsColor, nullptr, nullptr, -1},
        {"railways", 11, 'l', &R::RailRoadsColor, nullptr, nullptr, -1},
    };
    {
        TGlobe3 map;
        TGlobeLayer* layer = map.AddLayer("Features");
        for (const Case& c : cases) {
            TGlobePresenter* p = nullptr;
            if (c.kind == 'p') {
                auto* point = TGlobePresenter::CreateNamed<TPointPresenter>(layer, c.name, c.feature);
                point->PointPen().SetPenColor(filePen);
                point->PointBrush().SetBrushColor(fileBrush);
                p = point;
            } else if (c.kind == 'l') {
                auto* line = TGlobePresenter::CreateNamed<TPolylinePresenter>(layer, c.name, c.feature);
                line->PolylinePen().SetPenColor(filePen);
                p = line;
            } else {
                auto* polygon = TGlobePresenter::CreateNamed<TPolygonPresenter>(layer, c.name, c.feature);
                polygon->PolygonPen().SetPenColor(filePen);
                polygon->PolygonBrush().SetBrushColor(fileBrush);
                p = polygon;
            }
            p->TitleFont().SetFontColor(fileTitle);
            auto* o = new TGeoDataObject(layer, c.name, 0, p);
            o->AddPoint({Units(10), Units(45), 0});
            o->AddPoint({Units(11), Units(45), 0});
            o->AddPoint({Units(11), Units(46), 0});
        }
        layer->SaveToFile(programDir_->File("maps/features.lyr"));
    }

    auto w = Start();
    // A scheme whose every colour differs from the file's and from the others.
    TMapColorRecord& colors = w->MapColors();
    int32_t next = 0x100000;
    for (int32_t R::*field : {&R::LakesOutlineColor, &R::LakesFillColor, &R::RiversColor, &R::LandOutLineColor,
                              &R::LandFillColor, &R::CitiesColor, &R::RoadsColor, &R::RailRoadsColor})
        colors.*field = next += 0x010000;
    w->ApplyMapColors();

    const std::vector<TGlobeLayer*> found = LayersNamed(*w, "Features");
    ASSERT_EQ(found.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGlobePresenter* p = nullptr;
        for (TGlobePresenter* candidate : found[0]->Presenters())
            if (candidate->Name == c.name)
                p = candidate;
        ASSERT_NE(p, nullptr);
        const auto expected = [&](int32_t R::*field, TColor file) {
            return field ? static_cast<TColor>(colors.*field) : file;
        };
        if (auto* point = dynamic_cast<TPointPresenter*>(p)) {
            EXPECT_EQ(point->PointPen().PenColor(), expected(c.pen, filePen));
            EXPECT_EQ(point->PointBrush().BrushColor(), expected(c.brush, fileBrush));
        } else if (auto* line = dynamic_cast<TPolylinePresenter*>(p)) {
            EXPECT_EQ(line->PolylinePen().PenColor(), expected(c.pen, filePen));
        } else if (auto* polygon = dynamic_cast<TPolygonPresenter*>(p)) {
            EXPECT_EQ(polygon->PolygonPen().PenColor(), expected(c.pen, filePen));
            EXPECT_EQ(polygon->PolygonBrush().BrushColor(), expected(c.brush, fileBrush));
        }
        EXPECT_EQ(p->TitleFont().FontColor(), expected(c.title, fileTitle));
        if (c.offset >= 0) {
            EXPECT_EQ(p->TitleOffset(), c.offset);
        }
    }
}

TEST_F(MainMap, MapLayersDialogRewritesTheListOnlyWithOk)
{
    const std::string file = programDir_->File("maps/beacons.lyr");
    WriteBeaconLayer(file);
    struct Case {
        const char* name;
        int result;
        std::string listed;  // maps.dat afterwards
        int treeItems;
    };
    const Case cases[] = {
        {"Cancel keeps the list", QDialog::Rejected, file + "\n", 1},
        {"OK takes the edited list", QDialog::Accepted, "", 0},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnswerDialogs answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmMapLayer&>(d);
            EXPECT_EQ(form.Layers(), std::vector<std::string>{file});
            form.lstLayers->setCurrentRow(0);
            form.btnRemoveClick();
            return c.result;
        });
        w->Action("ActionMapLayers")->trigger();
        EXPECT_EQ(answer.Runs, 1);
        EXPECT_EQ(ReadFileText(programDir_->File("maps/maps.dat")), c.listed);
        EXPECT_EQ(w->treeLayers->topLevelItemCount(), c.treeItems);
    }
}

TEST_F(MainMap, ColorsManagerResultIsKeptOnlyWhenUsed)
{
    struct Case {
        const char* name;
        bool use;  // Use pressed, else only Preview
        bool kept;
    };
    const Case cases[] = {
        {"preview then cancel puts the colours back", false, false},
        {"use keeps them", true, true},
    };
    const TColor picked = 0x123456;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        const TColor original = static_cast<TColor>(w->MapColors().GlobeColor);
        ASSERT_NE(original, picked);
        TAnswerDialogs answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmColorsManager&>(d);
            form.ColorBox("GlobeColor")->SetSelected(picked);
            if (c.use)
                form.btnUseClick();
            else
                form.btnPreviewClick();
            // The map shows the colour while the dialog is open.
            EXPECT_EQ(w->Map->GlobeColor(), picked);
            return int(QDialog::Rejected);
        });
        w->Action("ActionColorsSetup")->trigger();
        EXPECT_EQ(answer.Runs, 1);
        const TColor expected = c.kept ? picked : original;
        EXPECT_EQ(static_cast<TColor>(w->MapColors().GlobeColor), expected);
        EXPECT_EQ(w->Map->GlobeColor(), expected);
        TMapColorRecord stored{};
        TDataStore store;
        ASSERT_EQ(store.ReadBuffer("Map", "MapColors", sizeof stored, &stored), static_cast<int>(sizeof stored));
        EXPECT_EQ(static_cast<TColor>(stored.GlobeColor), expected);
    }
}

TEST_F(MainMap, ResetColorsAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool reset;
    };
    const Case cases[] = {
        {"No keeps the colours", IDNO, false},
        {"Cancel keeps the colours", IDCANCEL, false},
        {"Yes puts the defaults back", IDYES, true},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->MapColors().GlobeColor = 0x123456;
        boxes_.Answer(c.answer);
        w->Action("ActionResetColors")->trigger();
        EXPECT_EQ(boxes_.Last().Text, "Reset to default colors. Are you sure?");
        EXPECT_EQ(int32_t(w->MapColors().GlobeColor), c.reset ? int32_t(DefaultMapColors.GlobeColor) : 0x123456);
        if (c.reset) {
            EXPECT_EQ(std::memcmp(&w->MapColors(), &DefaultMapColors, sizeof DefaultMapColors), 0);
            EXPECT_EQ(w->Map->GlobeColor(), static_cast<TColor>(DefaultMapColors.GlobeColor));
        }
    }
}
