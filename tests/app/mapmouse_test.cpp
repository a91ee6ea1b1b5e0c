// The main window's mouse handling on the map, driven on a real map control
// through a fake window: navaid pick and the overlap chooser, measuring,
// the context menu, the zoom window, hover hints, the wheel and the drag
// towards the plan. A few cases go through real mouse events of the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <string>
#include <vector>

#include "app/mapmouse.h"
#include "core/kvxconst.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "plan/ui/lbform.h"
#include "platform/dialogs.h"
#include "tests/app/navfixture.h"
#include "tests/map/navtestmap.h"

namespace {

// The map shows a plate carree at 100 pixels a degree with 8° E, 50° N at
// the centre pixel (400, 300) of an 800 x 600 canvas, so positions and
// pixels convert by hand.
constexpr double CentreLon = 8.0, CentreLat = 50.0, PixelsPerDegree = 100.0;

// Converts a position to the pixel by hand: x grows east from 400 and y grows down from 300, so
// latitude is subtracted. For example, Pixel(9, 51) is (500, 200). Halves round away from zero, so
// Pixel(7.5, 48.5) is (350, 450).
QPoint Pixel(double lon, double lat)
{
    return QPoint(static_cast<int>(std::lround(400 + (lon - CentreLon) * PixelsPerDegree)),
                  static_cast<int>(std::lround(300 - (lat - CentreLat) * PixelsPerDegree)));
}

// Turns the map's integer globe units back into degrees, so checks can use the degree values the
// cases are written in.
double Deg(int32_t units)
{
    return static_cast<double>(units) / GlobeUnitsPerDegree;
}

// 3 km of latitude in degrees (on the 6,366 km sphere of the pick).
constexpr double ThreeKm = 0.027;

// Implements the host interface on a real map and records every call the handler makes in the
// public fields below. Each test then asserts on what was asked for, not on side effects in a
// window. The fixed answers are latitude/longitude mode 1, no variation grid and no country name.
class TFakeHost : public IMapMouseHost {
    // First, so that it is made before its layers and goes after them.
    TGlobe3 map_;

public:
    // The widget is marked not to show on screen before it is shown, so it gets real geometry and
    // paints without a visible window. Resizing comes before show so the first layout is already
    // 800 x 600.
    TFakeHost()
    {
        map_.SetScrollBars(ssNone);
        map_.setAttribute(Qt::WA_DontShowOnScreen);
        map_.resize(800, 600);
        map_.show();
        map_.SetDrawGrid(dgNone);
        map_.SetProjection(gpCartesian);
        // A zoom of PixelsPerDegree over GlobeUnitsPerDegree gives pixels per globe unit, so one
        // degree spans 100 pixels. It is set before centring, so CenterOn places 8° E, 50° N on
        // pixel (400, 300).
        map_.SetZoom(PixelsPerDegree / GlobeUnitsPerDegree);
        map_.CenterOn(Units(CentreLon), Units(CentreLat));
        map_.MouseZoomButton = mzbMiddle;

        auto* measuring = map_.AddLayer("Measuring");
        // This is the object MeasureLine hands to the handler. The tests read its point count, its
        // points and its Hidden state to follow a measuring drag.
        Line = new TGeoDataObject(measuring, "Measuring", 0, nullptr);
    }

    // Nav is built from map_ as soon as map_ is constructed, before the constructor body runs. The
    // navaid layers therefore exist before the measuring layer is added.
    TNavaidLayers Nav{map_};
    TGeoDataObject* Line = nullptr;

    // Lays the objects out as a paint does, so the map finds them under a pixel.
    void Render() { map_.grab(); }

    // ---- what the handler did
    std::vector<TGeoPoint> Centres;
    // Counts RecordView calls. The zoom-window test expects one on each zoom-window press.
    int Views = 0;
    // Keeps every ShowCurrentNavaid call in order, duplicates included. A real click records the
    // same VOR twice: once on the press and once on the release.
    std::vector<TGlobeObject*> Current;
    std::vector<TAirportObject*> DpStar;
    // Holds every text sent to each status panel, in order, so back() is the latest. The tests
    // read panel 3 for the measuring read-out and panel 1 for the click status.
    std::map<int, std::vector<std::string>> Panels;
    std::vector<QPoint> Popups;
    int ZoomIns = 0, ZoomOuts = 0;
    std::vector<TGlobeObject*> Drags;
    // ZoomWindowMode reads this flag, and the handler clears it through SetZoomWindowMode after a
    // zoom-window drag.
    bool ZoomWindow = false;

    // ---- IMapMouseHost
    TGlobe3& Map() override { return map_; }
    const TNavIndex& NavIndex() override { return Nav.Index; }
    TNavLayer* NavLayer(int Kind) override { return Nav.ByKind(Kind); }
    TGeoDataObject* MeasureLine() override { return Line; }
    // The fixed answers keep the texts the handler builds independent of a variation grid or a
    // country table.
    int LatLonMode() override { return 1; }
    const TMagVar* MagVar() override { return nullptr; }
    std::string GetCountryName(const std::string&) override { return {}; }
    void ShowMapCenter(int32_t Longitude, int32_t Latitude) override { Centres.push_back({Longitude, Latitude, 0}); }
    void RecordView() override { ++Views; }
    void ShowCurrentNavaid(TGlobeObject* Object) override { Current.push_back(Object); }
    void FillDpStarTree(TAirportObject* Airport) override { DpStar.push_back(Airport); }
    void SetStatusPanel(int Index, const std::string& Text) override { Panels[Index].push_back(Text); }
    void PopupMapMenu(const QPoint& Global) override { Popups.push_back(Global); }
    void ZoomInStep() override { ++ZoomIns; }
    void ZoomOutStep() override { ++ZoomOuts; }
    void StartDragToPlan(TGlobeObject* Object) override { Drags.push_back(Object); }
    bool ZoomWindowMode() override { return ZoomWindow; }
    void SetZoomWindowMode(bool Value) override { ZoomWindow = Value; }
};

// The fixture's VORs share the name and frequency of the Frankfurt VOR/DME.
_tag_vor_rec FrankfurtVor(const char* ident, double lon, double lat)
{
    // The frequency is given in hertz and shows as "114.200" in the status text.
    _tag_vor_rec r = VorRec(ident, "ED", lat, lon, 114'200'000, "FRANKFURT");
    r.ClassAndFlags = 0x0311;  // VOR/DME, high altitude
    return r;
}

// Where the navaids of the fixture stand (lon, lat).
const QPoint VorPixel = Pixel(8, 50);
// The NDB, airport and ILS each lie one degree (100 pixels) from the VOR. The empty spot is at
// least 200 pixels from all of them, so a press over one of them finds only that one.
const QPoint NdbPixel = Pixel(8, 51);
const QPoint AirportPixel = Pixel(7, 50);
const QPoint IlsPixel = Pixel(8, 49);
const QPoint EmptyPixel = Pixel(10, 48);

// Puts one VOR, NDB, airport and ILS on their layers and renders once, so pixel look-ups find
// them. The helpers below call the handler directly, with the host's map as the sender.
class MapMouse : public ::testing::Test {
protected:
    MapMouse()
    {
        TNavaidLayers& nav = host.Nav;
        // FrankfurtVor takes longitude then latitude, while the record builders take latitude then
        // longitude.
        vor = nav.Add<TVorObject>(nav.Vor, FrankfurtVor("FFM", 8, 50));
        ndb = nav.Add<TNdbObject>(nav.Ndb, NdbRec("ALF", "ED", 51, 8, 415, "ALFA"));
        airport = nav.Add<TAirportObject>(nav.Airport, AirportRec("EDDF", 50, 7, "Frankfurt Main"));
        ils = nav.Add<TIlsObject>(nav.Ils, IlsRec("IFNE", 49, 8, ilsLocalizer));
        // Rendering comes after all the adds so every navaid is laid out before the first press.
        host.Render();
    }

    // These helpers bypass Qt events and the map's own mouse handling. Only the handler reacts, so
    // the control neither pans nor zooms on its own here.
    void Press(TMouseButton button, TShiftState shift, QPoint p) { handler.MapMouseDown(&host.Map(), button, shift, p.x(), p.y()); }
    void Move(TShiftState shift, QPoint p) { handler.MapMouseMove(&host.Map(), shift, p.x(), p.y()); }
    void Release(TMouseButton button, TShiftState shift, QPoint p) { handler.MapMouseUp(&host.Map(), button, shift, p.x(), p.y()); }
    TGlobeObject* Selected() { return host.Map().GetSelectedObject(); }

    // host is declared before handler, so it exists when the handler is constructed from it.
    TFakeHost host;
    TMapMouseHandler handler{host};
    TVorObject* vor = nullptr;
    TNdbObject* ndb = nullptr;
    TAirportObject* airport = nullptr;
    TIlsObject* ils = nullptr;
};

// Every event of the map goes to the handler, as the main window wires them.
void Wire(TGlobe3& map, TMapMouseHandler& handler)
{
    // The lambdas capture the handler by reference, so the handler must outlive any event the map
    // can still raise. In the test both live in the fixture.
    map.OnMouseDown = [&handler](TGlobe3* s, TMouseButton b, TShiftState sh, int x, int y) { handler.MapMouseDown(s, b, sh, x, y); };
    map.OnMouseMove = [&handler](TGlobe3* s, TShiftState sh, int x, int y) { handler.MapMouseMove(s, sh, x, y); };
    map.OnMouseUp = [&handler](TGlobe3* s, TMouseButton b, TShiftState sh, int x, int y) { handler.MapMouseUp(s, b, sh, x, y); };
    map.OnMouseWheelDown = [&handler](TGlobe3* s, TShiftState sh, int x, int y, bool& h) { handler.MapMouseWheelDown(s, sh, x, y, h); };
    map.OnMouseWheelUp = [&handler](TGlobe3* s, TShiftState sh, int x, int y, bool& h) { handler.MapMouseWheelUp(s, sh, x, y, h); };
}

} // namespace

// Checks the hand conversion against the map's own PixelToGeo. The tolerance of 0.006° is just
// over half a pixel (0.005°), which covers the rounding in Pixel.
TEST_F(MapMouse, FixtureMapsPixelsToPositionsByHand)
{
    struct Case { const char* name; QPoint pixel; double lon, lat; };
    const Case cases[] = {
        {"centre", Pixel(8, 50), 8, 50},
        {"one degree north-east", Pixel(9, 51), 9, 51},
        {"south-west", Pixel(6, 48), 6, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGeoPoint p;
        ASSERT_TRUE(host.Map().PixelToGeo(c.pixel.x(), c.pixel.y(), p));
        EXPECT_NEAR(Deg(p.Longitude), c.lon, 0.006);
        EXPECT_NEAR(Deg(p.Latitude), c.lat, 0.006);
    }
}

// Alt with the left button, or the middle button, picks the single navaid under the pointer. An
// airport also fills the procedure tree, and an ILS is never taken. Every press, picked or not,
// records the pressed pixel and asks the host to show a map centre.
TEST_F(MapMouse, PickSelectsTheSingleNavaidUnderThePointer)
{
    struct Case {
        const char* name;
        TMouseButton button;
        TShiftState shift;
        QPoint pixel;
        TGlobeObject* selected;
        bool airport;  // the departure/arrival tree is filled
    };
    const Case cases[] = {
        {"Alt with the left button", mbLeft, ssAlt | ssLeft, VorPixel, vor, false},
        {"middle button", mbMiddle, ssMiddle, NdbPixel, ndb, false},
        {"an airport fills the procedure tree", mbMiddle, ssMiddle, AirportPixel, airport, true},
        {"an ILS is never picked", mbMiddle, ssMiddle, IlsPixel, nullptr, false},
        {"nothing there", mbLeft, ssAlt | ssLeft, EmptyPixel, nullptr, false},
        {"plain left press leaves selecting to the map", mbLeft, ssLeft, VorPixel, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Map().SetSelectedObject(nullptr);
        host.Current.clear();
        host.DpStar.clear();
        Press(c.button, c.shift, c.pixel);
        EXPECT_EQ(Selected(), c.selected);
        // The picked navaid is reported as current exactly once. When nothing is picked, nothing
        // is reported.
        EXPECT_EQ(host.Current, c.selected ? std::vector<TGlobeObject*>{c.selected} : std::vector<TGlobeObject*>{});
        EXPECT_EQ(host.DpStar.size(), c.airport ? 1u : 0u);
        if (c.airport) {
            EXPECT_EQ(host.DpStar[0], airport);
        }
        EXPECT_EQ(handler.LastMapPoint(), c.pixel);
        ASSERT_FALSE(host.Centres.empty());
        // The expected longitude comes from the pixel column. For example, AirportPixel's x of 300
        // gives (300 - 400) / 100 + 8 = 7°. Only longitude is compared.
        EXPECT_NEAR(Deg(host.Centres.back().Longitude), (c.pixel.x() - 400) / PixelsPerDegree + CentreLon, 0.006);
    }
}

// Builds an index where FFB comes before the fixture's navaids and FFA comes last, while the VOR
// layer holds FFM, FFB, FFA in that order. The chooser must therefore list the two VORs in index
// order, not layer order. Pixel(9, 50) is 100 pixels from FFM, so only FFA and FFB overlap.
TEST_F(MapMouse, OverlappingNavaidsAreOfferedInIndexOrder)
{
    // Two VORs 3 km apart near 9° E, 50° N; the second one is first in the index.
    auto* north = host.Nav.Add<TVorObject>(host.Nav.Vor, FrankfurtVor("FFB", 9, 50 + ThreeKm));
    TNavIndex reordered;
    // Index() is the object's position within its own layer. The index entry pairs that position
    // with the kind.
    reordered.Add(north->Index(), kcVor);
    for (const TNavIndexEntry& e : host.Nav.Index.Items())
        if (!(e.Kind == kcVor && e.ObjectIndex == north->Index()))
            reordered.Add(e.ObjectIndex, e.Kind);
    auto* south = host.Nav.Add<TVorObject>(host.Nav.Vor, FrankfurtVor("FFA", 9, 50));
    reordered.Add(south->Index(), kcVor);
    // The index is cleared and refilled from the rebuilt copy, which drops whatever entries the
    // adds put there.
    host.Nav.Index.Clear();
    for (const TNavIndexEntry& e : reordered.Items())
        host.Nav.Index.Add(e.ObjectIndex, e.Kind);

    struct Case {
        const char* name;
        int row;     // chosen line, -1 none
        int result;  // how the chooser closes
        TGlobeObject* selected;
    };
    const Case cases[] = {
        {"second line with OK", 1, QDialog::Accepted, south},
        {"first line with OK", 0, QDialog::Accepted, north},
        {"Cancel changes nothing", 1, QDialog::Rejected, nullptr},
        {"OK without a line changes nothing", -1, QDialog::Accepted, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Map().SetSelectedObject(nullptr);
        host.Current.clear();
        int runs = 0;
        // Replaces the runner of modal dialogs with a lambda that checks the chooser and returns
        // the case's result code. The previous runner is kept so it can be restored right after
        // the press and no later case or test sees this lambda.
        const TModalRunner previous = SetModalRunner([&](QDialog& d) {
            ++runs;
            // The reference dynamic_cast throws std::bad_cast if the dialog shown is not the list
            // form.
            auto& form = dynamic_cast<TfrmLbForm&>(d);
            EXPECT_EQ(form.windowTitle(), "Overlapped navaids selection");
            EXPECT_EQ(form.ListBox->EditLabel()->Caption(), "&Select a navaid");
            EXPECT_EQ(form.ListBox->count(), 2);
            // The item reads are guarded, so a wrong count fails the expectation instead of
            // dereferencing a null item.
            if (form.ListBox->count() == 2) {
                EXPECT_EQ(form.ListBox->item(0)->text(), "VOR FFB @ FRANKFURT");
                EXPECT_EQ(form.ListBox->item(1)->text(), "VOR FFA @ FRANKFURT");
            }
            EXPECT_EQ(form.ListBox->currentRow(), 0);
            // A row of -1 leaves the list with no current item, which is how the case of OK
            // without a line is made.
            form.ListBox->setCurrentRow(c.row);
            return c.result;
        });
        Press(mbLeft, ssAlt | ssLeft, Pixel(9, 50));
        SetModalRunner(previous);
        // Every case opens the chooser exactly once, even when it is cancelled or closed without a
        // line.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(host.Current.size(), c.selected ? 1u : 0u);
    }
}

TEST_F(MapMouse, ShiftDragMeasuresAndTheLineGoesAfterwards)
{
    const QPoint start = Pixel(7, 48), end = Pixel(7, 49);
    // Shift with the left button starts measuring. The line gets its first point and is shown, but
    // nothing is written to panel 3 until the pointer moves.
    Press(mbLeft, ssShift | ssLeft, start);
    EXPECT_TRUE(handler.Measuring());
    EXPECT_EQ(host.Line->GetPointCount(), 1);
    EXPECT_FALSE(host.Line->Hidden());
    EXPECT_TRUE(host.Panels[3].empty());

    // Releasing without Shift keeps measuring; the next drag moves the end.
    Move(ssShift | ssLeft, Pixel(7.5, 48.5));
    // The release carries no Shift.
    Release(mbLeft, 0, Pixel(7.5, 48.5));
    EXPECT_TRUE(handler.Measuring());
    // With Shift now off, a left-button move still drags the end of the line.
    Move(ssLeft, end);
    EXPECT_EQ(host.Line->GetPointCount(), 2);
    // One degree along the meridian at 48.5° N on WGS84: 111,200 m = 60.04 NM, due north.
    ASSERT_FALSE(host.Panels[3].empty());
    // The start and end are written latitude first, then longitude, with two decimals.
    EXPECT_EQ(host.Panels[3].back(),
              "Distance: 60.04 nm (1.0 deg), Bearing (0.0 deg), Start: 48.00, 7.00, End: 49.00, 7.00");
    EXPECT_FALSE(handler.Panning()) << "a measuring drag does not pan";

    // A release with Shift ends measuring and hides the line but keeps its two points. They are
    // cleared only by the next paint.
    Release(mbLeft, ssShift, end);
    EXPECT_FALSE(handler.Measuring());
    EXPECT_TRUE(host.Line->Hidden());
    EXPECT_EQ(host.Line->GetPointCount(), 2);
    EXPECT_NEAR(Deg(host.Line->GetPoint(1).Latitude), 49, 0.006);
    // The first paint after measuring ends empties the hidden line.
    handler.MapPaint(&host.Map());
    EXPECT_EQ(host.Line->GetPointCount(), 0);
    EXPECT_TRUE(host.Line->Hidden());

    // Press and release without moving: a line of zero length, no read-out.
    host.Panels.clear();
    // A paint while measuring must leave the line shown. Only the paint after measuring ends
    // clears it.
    Press(mbLeft, ssShift | ssLeft, start);
    handler.MapPaint(&host.Map());
    EXPECT_FALSE(host.Line->Hidden()) << "shown while measuring";
    Release(mbLeft, ssShift, start);
    // Without a move the release sets the end to the start, giving two equal points. No read-out
    // is written because no move occurred.
    EXPECT_EQ(host.Line->GetPointCount(), 2);
    EXPECT_EQ(host.Line->GetPoint(0), host.Line->GetPoint(1));
    EXPECT_TRUE(host.Panels[3].empty());
}

// A right release takes the plan navaid under the pointer only when nothing is selected yet, and
// then always opens the context menu at the release point.
TEST_F(MapMouse, RightReleaseSelectsAPlanNavaidThenPopsTheMenu)
{
    struct Case {
        const char* name;
        TGlobeObject* before;
        QPoint pixel;
        TGlobeObject* after;
    };
    const Case cases[] = {
        {"nothing selected: the VOR under the pointer", nullptr, VorPixel, vor},
        {"an ILS is not taken", nullptr, IlsPixel, nullptr},
        {"the selection stays", ndb, VorPixel, ndb},
        {"nothing there", nullptr, EmptyPixel, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Map().SetSelectedObject(c.before);
        host.Popups.clear();
        host.Current.clear();
        Release(mbRight, 0, c.pixel);
        EXPECT_EQ(Selected(), c.after);
        // The menu gets exactly one popup, placed at the global position of the released pixel.
        EXPECT_EQ(host.Popups, std::vector<QPoint>{host.Map().mapToGlobal(c.pixel)});
        EXPECT_TRUE(host.Current.empty()) << "the menu is all a right release does";
    }
}

// In zoom-window mode a left drag marks a box. Either side under 10 pixels leaves the scale alone,
// as with 4 x 4 or 200 x 9. Every release ends the mode and gives the left button back as the
// rotate button.
TEST_F(MapMouse, ZoomWindowZoomsOnlyABoxOfTenPixelsOrMore)
{
    struct Case {
        const char* name;
        QPoint from, to;
        bool zooms;
    };
    // A 200 x 150 box fits the 800 x 600 canvas at 4 times the scale, its
    // centre (6° E, 51.25° N) coming to the canvas centre.
    const Case cases[] = {
        {"box of 4 x 4 pixels", {100, 100}, {104, 104}, false},
        {"box of 200 x 9 pixels", {100, 100}, {300, 109}, false},
        {"box of 200 x 150 pixels", {100, 100}, {300, 250}, true},
        {"the same box drawn up and left", {300, 250}, {100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGlobe3& map = host.Map();
        // The zoom and centre are reset on each case, because the previous case may have zoomed.
        map.SetZoom(PixelsPerDegree / GlobeUnitsPerDegree);
        map.CenterOn(Units(CentreLon), Units(CentreLat));
        const long double scale = map.GetScaleFactor();
        host.ZoomWindow = true;
        // The rotate button is cleared first, so the later check shows the release is what sets it
        // to left.
        map.MouseRotateButton = mzbNone;
        host.Views = 0;

        Press(mbLeft, ssLeft, c.from);
        // The press starts the zoom-window drag and records one view before anything zooms.
        EXPECT_TRUE(handler.ZoomWindowDrag());
        EXPECT_EQ(host.Views, 1);
        Move(ssLeft, c.to);
        // A drag in zoom-window mode does not pan.
        EXPECT_FALSE(handler.Panning());
        Release(mbLeft, 0, c.to);

        EXPECT_FALSE(handler.ZoomWindowDrag());
        EXPECT_FALSE(host.ZoomWindow);
        EXPECT_EQ(map.MouseRotateButton, mzbLeft);
        if (c.zooms) {
            EXPECT_NEAR(static_cast<double>(map.GetScaleFactor() / scale), 4.0, 1e-6);
            TGeoPoint centre;
            ASSERT_TRUE(map.PixelToGeo(400, 300, centre));
            EXPECT_NEAR(Deg(centre.Longitude), 6.0, 0.01);
            EXPECT_NEAR(Deg(centre.Latitude), 51.25, 0.01);
        } else {
            // An exact comparison, because a box that is too small must leave the scale untouched.
            EXPECT_EQ(map.GetScaleFactor(), scale);
        }
    }
}

// The steps run in order and share one hint window. An empty spot hides the hint. A navaid of a
// hidden layer neither shows its own hint nor hides the one already shown, and once the hint is
// hidden it stays hidden there.
TEST_F(MapMouse, HoverHintFollowsTheNavaidsOfVisibleLayers)
{
    struct Step {
        const char* name;
        QPoint pixel;
        bool layersVisible;  // the VOR and ILS layers
        bool shown;
        const char* firstLine;  // of the hint, when shown
        QPoint hintFor;         // the pointer the shown hint was placed for
    };
    const Step steps[] = {
        {"over the VOR", VorPixel, true, true, "VOR/DME FRANKFURT", VorPixel},
        {"over the ILS", IlsPixel, true, true, "ILS ILS 25R", IlsPixel},
        {"over nothing", EmptyPixel, true, false, "", {}},
        {"over the airport", AirportPixel, true, true, "AIRPORT EDDF, FRANKFURT MAIN", AirportPixel},
        {"over the VOR of a hidden layer: the airport's hint stays", VorPixel, false, true,
         "AIRPORT EDDF, FRANKFURT MAIN", AirportPixel},
        {"over the ILS of a hidden layer: still the airport's", IlsPixel, false, true,
         "AIRPORT EDDF, FRANKFURT MAIN", AirportPixel},
        {"over nothing with the layers hidden", EmptyPixel, false, false, "", {}},
        {"over the hidden ILS after nothing: no hint", IlsPixel, false, false, "", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The map is rendered again after the visibility changes, so look-ups by pixel reflect the
        // hidden layers.
        host.Nav.Vor->SetVisible(s.layersVisible);
        host.Nav.Ils->SetVisible(s.layersVisible);
        host.Render();
        Move(0, s.pixel);
        TMapHintWindow* hint = handler.HintWindow();
        EXPECT_EQ(hint && hint->isVisible(), s.shown);
        if (s.shown && hint) {
            // The window shows the hint with line breaks, so the first line is read up to '\n'.
            // The check on the next line ensures no '\r' separator is left in the text.
            EXPECT_EQ(hint->text().section('\n', 0, 0).toStdString(), s.firstLine);
            EXPECT_FALSE(hint->text().contains('\r'));
            // The hint is placed 16 pixels right of and below the pointer it was made for, in
            // global coordinates.
            EXPECT_EQ(hint->pos(), host.Map().mapToGlobal(s.hintFor + QPoint(16, 16)));
        }
    }
    host.Nav.Ils->SetVisible(true);

    // The hint goes when the pointer leaves the map or presses, and no hint
    // shows while panning.
    host.Nav.Vor->SetVisible(true);
    // The VOR's layer is shown again and re-rendered, so the hint can appear over it before the
    // leave and press checks.
    host.Render();
    Move(0, VorPixel);
    ASSERT_TRUE(handler.HintWindow()->isVisible());
    // Leaving the map hides the hint.
    handler.MapMouseLeave(&host.Map());
    EXPECT_FALSE(handler.HintWindow()->isVisible());
    Move(0, VorPixel);
    // A press hides the hint even though it was shown just before.
    Press(mbLeft, ssLeft, EmptyPixel);
    EXPECT_FALSE(handler.HintWindow()->isVisible());
    // A left-button move after a press on an empty spot starts panning and shows the closed-hand
    // cursor.
    Move(ssLeft, NdbPixel);
    EXPECT_TRUE(handler.Panning());
    EXPECT_EQ(host.Map().cursor().shape(), Qt::ClosedHandCursor);
    // While panning continues, moving over a visible navaid shows no hint.
    Move(0, VorPixel);
    EXPECT_FALSE(handler.HintWindow()->isVisible());
    // The release ends panning and restores the arrow cursor.
    Release(mbLeft, 0, VorPixel);
    EXPECT_FALSE(handler.Panning());
    EXPECT_EQ(host.Map().cursor().shape(), Qt::ArrowCursor);
}

// Ctrl with the left button starts a drag towards the plan. It drags the selected navaid wherever
// the press is, or else the navaid under the pointer, which then becomes the selection. Shift is
// held too, to show that Ctrl is checked before measuring.
TEST_F(MapMouse, CtrlPressDragsTheSelectedNavaid)
{
    struct Case {
        const char* name;
        TGlobeObject* before;
        QPoint pixel;
        TGlobeObject* dragged;  // nullptr: no drag
    };
    const Case cases[] = {
        {"nothing selected: the navaid under the pointer", nullptr, VorPixel, vor},
        {"the selected navaid wherever the press is", ndb, EmptyPixel, ndb},
        {"nothing selected and nothing there", nullptr, EmptyPixel, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Map().SetSelectedObject(c.before);
        host.Drags.clear();
        Press(mbLeft, ssCtrl | ssShift | ssLeft, c.pixel);
        EXPECT_EQ(host.Drags, c.dragged ? std::vector<TGlobeObject*>{c.dragged} : std::vector<TGlobeObject*>{});
        // In the case with nothing to drag, the selection stays empty.
        EXPECT_EQ(Selected(), c.dragged);
        EXPECT_FALSE(handler.Measuring()) << "Ctrl wins over Shift";
    }
}

// A wheel turn towards the user zooms in and one away zooms out, one step each, and each marks the
// event as handled.
TEST_F(MapMouse, WheelStepsAndClickStatus)
{
    bool handled = false;
    handler.MapMouseWheelDown(&host.Map(), 0, 0, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host.ZoomIns, 1);
    handled = false;
    handler.MapMouseWheelUp(&host.Map(), 0, 0, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host.ZoomOuts, 1);
    EXPECT_EQ(host.ZoomIns, 1);

    host.Map().SetSelectedObject(vor);
    handler.MapClick(&host.Map());
    host.Map().SetSelectedObject(nullptr);
    handler.MapClick(&host.Map());
    // A click writes the selected object's status text to panel 1, and an empty text once nothing
    // is selected. The name shows as "FRANKFURT" because that is how FrankfurtVor stores it.
    EXPECT_EQ(host.Panels[1], (std::vector<std::string>{"VOR/DME, FFM (FRANKFURT), 114.200", ""}));
}

TEST_F(MapMouse, RealMouseEventsOfTheMapReachTheHandler)
{
    TGlobe3& map = host.Map();
    Wire(map, handler);

    // Alt-click: the pick on the press, the current navaid again on the release.
    QTest::mouseClick(&map, Qt::LeftButton, Qt::AltModifier, VorPixel);
    // The press picks the VOR, and the release reports it as current a second time.
    EXPECT_EQ(Selected(), vor);
    EXPECT_EQ(host.Current, (std::vector<TGlobeObject*>{vor, vor}));

    // The zoom window zooms once, not again by the control.
    const long double scale = map.GetScaleFactor();
    // This zoom-window drag goes through the control's real events. The scale must grow by exactly
    // 4, which shows the control does not zoom the box again on top of the handler.
    host.ZoomWindow = true;
    map.MouseRotateButton = mzbNone;
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&map, QPoint(300, 250));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    EXPECT_FALSE(host.ZoomWindow);
    EXPECT_NEAR(static_cast<double>(map.GetScaleFactor() / scale), 4.0, 1e-6);

    // A notch of the wheel towards the user zooms in.
    const QPointF at(400, 300);
    // A delta of (0, -120) is one notch towards the user. It reaches the handler through
    // OnMouseWheelDown, and the handler's handled flag ends up on the event.
    QWheelEvent wheel(at, map.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    EXPECT_EQ(host.ZoomIns, 1);
    EXPECT_TRUE(wheel.isAccepted());
}
