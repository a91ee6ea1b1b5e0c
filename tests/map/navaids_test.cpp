// Navaid objects filled from their records, the layers' look-up by ident
// near a position, and the presenters' symbols drawn into the map's canvas.
#include <gtest/gtest.h>

#include <QImage>

#include <optional>

#include "core/kvxmath.h"
#include "navtestmap.h"

namespace {

// Radius of the sphere GreatCircleDistance works on, metres.
constexpr long double EarthRadius = 6'366'317.0898831L;

long double MetresToDegrees(long double metres)
{
    return metres / EarthRadius * 180.0L / 3.14159265358979323846L;
}

// A flat map of 200 x 200 pixels at 96 pixels per inch, zoomed so that one
// inch of canvas is MetresPerInch on the ground, centred on 50 N 8 E.
class TZoomedMap : public TLayeredGlobe {
public:
    explicit TZoomedMap(long double metresPerInch)
    {
        GetCanvas().Resize(200, 200, 96);
        SetProjection(gpCartesian);
        SetZoom(96.0L / (metresPerInch * GlobeUnitsFactor(TGlobeUnits::Meter)));
        CenterOn(Units(8), Units(50));
    }
    TScreenPoint PixelOf(const TGeoPoint& point)
    {
        EXPECT_TRUE(GetProjectionModel()->GeoToPixel(point, 0));
        return PointBuffer().At(0);
    }
    // Draws one layer on a black canvas.
    const QImage& Draw(TGlobeLayer& layer)
    {
        GetCanvas().Clear(0);
        layer.UpdateObjects();
        layer.Render();
        ClearRenderFlags();
        return GetCanvas().Bitmap();
    }
};

bool Lit(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) != 0;
}

QRgb Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

int InkWidth(const QImage& image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Lit(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? 0 : right - left + 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Objects

TEST(NavaidObject, FilledFromItsRecord)
{
    TNavTestMap m;
    auto* ndb = new TNdbObject(m.NdbLayer, m.P.Ndb);
    ndb->AssignRecord(NdbRec("ALF", "ED", 50.1, 8.3, 415));
    EXPECT_EQ(ndb->Title, "alf");
    EXPECT_EQ(ndb->DisplayName, "ALF NDB");
    EXPECT_EQ(ndb->KindCode, kcNdb);
    EXPECT_EQ(ndb->ID, NavObjectIdNdb);
    EXPECT_EQ(ndb->Position(), MakeGeoPoint(Units(8.3), Units(50.1)));

    // A full six-character ident has no terminator: the name must not run on.
    _tag_vor_rec v = VorRec("ABCDEF", "ED", 48.0, 180.0, 112'000'000);
    v.SetName("M\xDCNCHEN");  // Windows-1252 U-umlaut
    auto* vor = new TVorObject(m.VorLayer, m.P.Vor);
    vor->AssignRecord(v);
    EXPECT_EQ(vor->Title, "abcdef");
    EXPECT_EQ(vor->DisplayName, "M\u00DCNCHEN");
    EXPECT_EQ(vor->Position().Longitude, -GlobeUnitsHalfTurn);  // 180 E is kept as 180 W

    auto* gps = new TGpsObject(m.GpsLayer, m.P.Gps);
    gps->AssignRecord(GpsRec("DOMUX", "ED", 50.5, 9.0), {Segment(kcJetRoute, "UL607", "A", "B", 51, 9)});
    EXPECT_EQ(gps->Title, "domux");
    EXPECT_EQ(gps->DisplayName, "ED.DOMUX");
    EXPECT_EQ(gps->Record().RouteCount, 1);

    _tag_fix_rec f = FixRec("MYHOME", 50.2, 8.7);
    f.Kind = 0;
    auto* fix = new TFixObject(m.FixLayer, m.P.Fix);
    fix->AssignRecord(f);
    EXPECT_EQ(fix->Title, "myhome");
    EXPECT_EQ(fix->DisplayName, "");
    EXPECT_EQ(fix->KindCode, kcFix);

    auto* airport = new TAirportObject(m.AirportLayer, m.P.Airport);
    airport->AssignRecord(AirportRec("EDDF", 50.03, 8.57), {RunwayRec(50.03, 8.53, 25, rdRight)});
    EXPECT_EQ(airport->Title, "EDDF");
    EXPECT_EQ(airport->DisplayName, "EDDF International");
    EXPECT_EQ(airport->Record().RunwayCount, 1);
    EXPECT_EQ(airport->Record().ParkingCount, 0);

    const std::pair<uint16_t, const char*> markers[] = {{kcInnerMarker, "Im"}, {kcMiddleMarker, "Mm"}, {kcOuterMarker, "Om"}};
    for (const auto& [kind, title] : markers) {
        SCOPED_TRACE(title);
        auto* marker = new TMarkerObject(m.MarkerLayer, m.P.Marker);
        marker->AssignRecord(MarkerRec(kind, 50, 8));
        EXPECT_EQ(marker->Title, title);
        EXPECT_EQ(marker->Record().Kind, kind);
        EXPECT_EQ(marker->Record().Lat, Units(50));
    }
}

// ---------------------------------------------------------------------------
// Layers

TEST(NavLayer, FindNavaidWithinSixKilometres)
{
    TNavTestMap m;
    (new TGpsObject(m.GpsLayer, m.P.Gps))->AssignRecord(GpsRec("DOMUX", "ED", 50, 8));
    (new TVorObject(m.VorLayer, m.P.Vor))->AssignRecord(VorRec("FFM", "ED", 50, 8, 114'200'000));
    (new TNdbObject(m.NdbLayer, m.P.Ndb))->AssignRecord(NdbRec("ALF", "ED", 50, 8, 415));
    // Two airports of one ident: the first in layer order is the answer.
    (new TAirportObject(m.AirportLayer, m.P.Airport))->AssignRecord(AirportRec("EDXX", 60, 8));
    (new TAirportObject(m.AirportLayer, m.P.Airport))->AssignRecord(AirportRec("EDDF", 50, 8));
    (new TAirportObject(m.AirportLayer, m.P.Airport))->AssignRecord(AirportRec("EDDF", 50, 8));

    const long double near = 50 + MetresToDegrees(5900);
    const long double far = 50 + MetresToDegrees(6100);
    struct Case {
        const char* name;
        TNavLayer* layer;
        const char* ident;
        long double lat;
        int found;
    };
    const Case cases[] = {
        {"waypoint 5.9 km away", m.GpsLayer, "DOMUX", near, 0},
        {"waypoint 6.1 km away", m.GpsLayer, "DOMUX", far, -1},
        {"waypoint in other case", m.GpsLayer, "domux", near, -1},
        {"waypoint ident prefix", m.GpsLayer, "DOMU", near, -1},
        {"VOR near", m.VorLayer, "FFM", near, 0},
        {"VOR far", m.VorLayer, "FFM", far, -1},
        {"NDB near", m.NdbLayer, "ALF", near, 0},
        {"NDB far", m.NdbLayer, "ALF", far, -1},
        {"first airport of two", m.AirportLayer, "EDDF", near, 1},
        {"airport far", m.AirportLayer, "EDDF", far, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layer->FindNavaid(c.ident, c.lat, 8), c.found);
    }
    TNavLayer plain(&m.Map);
    (new TNdbObject(&plain, nullptr))->AssignRecord(NdbRec("ALF", "ED", 50, 8, 415));
    EXPECT_EQ(plain.FindNavaid("ALF", 50, 8), -1);
}

// ---------------------------------------------------------------------------
// Presenters

TEST(NavaidPresenter, ShowTitlesSetsTheTitleAlignment)
{
    TNavTestMap m;
    m.P.Vor->SetShowTitles(true);
    EXPECT_EQ(m.P.Vor->TitleAlignment(), taTop);
    m.P.Vor->SetShowTitles(false);
    EXPECT_EQ(m.P.Vor->TitleAlignment(), taNone);
    m.P.Center->SetShowTitles(true);
    EXPECT_EQ(m.P.Center->TitleAlignment(), taCenter);
}

TEST(VorPresenter, NeedleFollowsTheMagneticVariation)
{
    // 20,000 m per inch: 5 km = 5,000 x 48.596 globe units x 96 / (20,000 x
    // 48.596) pixels per unit = 24 pixels of rose radius.
    struct Case {
        const char* name;
        uint16_t magVar;
        int litDx, litDy;   // on the needle
        int darkDx, darkDy; // where the needle is not
    };
    const Case cases[] = {
        {"variation 0: needle up", 0, 0, -12, -12, 0},
        {"variation 90: needle left", 0x4000, -12, 0, 0, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(20'000);
        TVorLayer* layer = new TVorLayer(&map);
        auto* vor = TGlobePresenter::CreateNamed<TVorPresenter>(layer);
        vor->SetPointSize(5);
        vor->PointPen().SetPenColor(0xFFFFFF);
        ASSERT_EQ(map.UnitsToPixels(5, TGlobeUnits::Kilometer), 24);
        _tag_vor_rec r = VorRec("FFM", "ED", 50, 8, 114'200'000);
        r.MagVar = c.magVar;
        (new TVorObject(layer, vor))->AssignRecord(r);
        const TScreenPoint p = map.PixelOf(MakeGeoPoint(Units(8), Units(50)));
        const QImage& image = map.Draw(*layer);
        EXPECT_TRUE(Lit(image, p.X + c.litDx, p.Y + c.litDy));
        EXPECT_FALSE(Lit(image, p.X + c.darkDx, p.Y + c.darkDy));
        // The rose's long ticks at 90 and 270 degrees run from 19 to 24 pixels out.
        EXPECT_EQ(Rgb(image, p.X + 22, p.Y), 0xFFFFFFu);
        EXPECT_EQ(Rgb(image, p.X - 22, p.Y), 0xFFFFFFu);
        EXPECT_FALSE(Lit(image, p.X + 12, p.Y + 8));
    }
}

TEST(NdbPresenter, SymbolByScale)
{
    struct Case {
        const char* name;
        long double metresPerInch;
        int minWidth, maxWidth;
    };
    // 5,000 m at 40,000 m per inch is 12 pixels of radius; the dotted ring
    // at 1.15 times that makes the symbol about 28 pixels wide.
    const Case cases[] = {
        {"full symbol below 80,000", 40'000, 24, 32},
        {"cross up to 160,000", 100'000, 3, 6},
        {"nothing beyond", 200'000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(c.metresPerInch);
        TNdbLayer* layer = new TNdbLayer(&map);
        auto* ndb = TGlobePresenter::CreateNamed<TNdbPresenter>(layer);
        ndb->SetPointSize(5000);
        ndb->PointPen().SetPenColor(0x00FF00);
        (new TNdbObject(layer, ndb))->AssignRecord(NdbRec("ALF", "ED", 50, 8, 415));
        const int width = InkWidth(map.Draw(*layer));
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
    }
}

TEST(TaxiPresenter, DrawsNeitherSymbolNorTitle)
{
    // A taxiway carries its airport's ident as its title; the airport draws
    // that ident already. The same object and title look under a plain
    // navaid presenter show that the look would draw something.
    struct Case { const char* name; bool taxiway; bool inked; };
    const Case cases[] = {
        {"taxiway presenter", true, false},
        {"plain navaid presenter", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(20'000);
        TGlobeLayer* layer = new TGlobeLayer(&map);
        TNavaidPresenter* presenter = c.taxiway ? TGlobePresenter::CreateNamed<TTaxiPresenter>(layer)
                                                : TGlobePresenter::CreateNamed<TNavaidPresenter>(layer);
        presenter->SetTitleAlignment(taTopRight);
        presenter->TitleFont().SetFontColor(0xFFFFFF);
        presenter->TitleFont().SetFontSize(12);
        presenter->PointPen().SetPenColor(0xFFFFFF);
        auto* taxiway = new TTaxiObject(layer, presenter);
        taxiway->Title = "KSEA";
        taxiway->AssignEntries({{0, 0, 1500}}, {{Units(50), Units(8)}});
        EXPECT_EQ(InkWidth(map.Draw(*layer)) > 0, c.inked);
    }
}

TEST(NavaidPresenter, FlightPlanOnlyHidesAllButAirports)
{
    TZoomedMap map(20'000);
    TVorLayer* vorLayer = new TVorLayer(&map);
    auto* vor = TGlobePresenter::CreateNamed<TVorPresenter>(vorLayer);
    vor->SetPointSize(5);
    vor->PointPen().SetPenColor(0xFFFFFF);
    (new TVorObject(vorLayer, vor))->AssignRecord(VorRec("FFM", "ED", 50, 8, 114'200'000));
    TAirportLayer* airportLayer = new TAirportLayer(&map);
    auto* airport = TGlobePresenter::CreateNamed<TAirportPresenter>(airportLayer);
    airport->PointPen().SetPenColor(0xFFFFFF);
    (new TAirportObject(airportLayer, airport))
        ->AssignRecord(AirportRec("EDDF", 50, 8), {RunwayRec(50, 8, 25, rdRight)});

    EXPECT_GT(InkWidth(map.Draw(*vorLayer)), 0);
    const int airportWidth = InkWidth(map.Draw(*airportLayer));
    // The runway, 4,000 m long at 20,000 m per inch (19 pixels), is far
    // wider than the 500 m circle (5 pixels).
    EXPECT_GT(airportWidth, 12);

    vor->FlightPlanOnly = true;
    airport->FlightPlanOnly = true;
    EXPECT_EQ(InkWidth(map.Draw(*vorLayer)), 0);
    EXPECT_EQ(InkWidth(map.Draw(*airportLayer)), airportWidth);
}

TEST(GpsPresenter, HiddenTypeDisappearsButKeepsItsAirways)
{
    TZoomedMap map(20'000);
    TGpsLayer* layer = new TGpsLayer(&map);
    auto* gps = TGlobePresenter::CreateNamed<TGpsPresenter>(layer);
    gps->PointPen().SetPenColor(0xFFFFFF);
    gps->PointBrush().SetBrushColor(0xFFFFFF);
    gps->JetRouteColor = 0x00FF00;
    // The next waypoint 0.1 degree east: about 36 pixels to the right.
    (new TGpsObject(layer, gps))
        ->AssignRecord(GpsRec("DOMUX", "ED", 50, 8, GpsTypeHidden),
                       {Segment(kcJetRoute, "UL607", "ERLOK", "KOVAN", 50, 8.1)});
    const TScreenPoint p = map.PixelOf(MakeGeoPoint(Units(8), Units(50)));

    EXPECT_EQ(InkWidth(map.Draw(*layer)), 0);
    gps->ShowUnnamed = true;
    EXPECT_TRUE(Lit(map.Draw(*layer), p.X, p.Y + 1));
    gps->ShowUnnamed = false;
    gps->ShowJetRoutes = true;
    const QImage& image = map.Draw(*layer);
    EXPECT_FALSE(Lit(image, p.X, p.Y + 1));
    EXPECT_EQ(Rgb(image, p.X + 20, p.Y), 0x00FF00u);
}

TEST(GpsPresenter, AirwayNameSitsHalfwayToTheNextWaypointAndFollowsNewSegments)
{
    // 20 km an inch, 96 pixels an inch, plate carree: 0.2 degree of
    // longitude (22.2 km on the meridian's scale) is 107 pixels. Without a
    // previous waypoint the name is centred halfway between this waypoint
    // and the next, 53 pixels away; new segments for the same waypoint move
    // it to their own halfway point.
    TZoomedMap map(20'000);
    TGpsLayer* layer = new TGpsLayer(&map);
    auto* gps = TGlobePresenter::CreateNamed<TGpsPresenter>(layer);
    gps->ShowVictorAirways = true;
    gps->ShowTitles = true;
    gps->VictorAirwayColor = 0x00FF00;
    gps->VictorAirwayLabelColor = 0x0000FF;  // red on the screen
    auto* waypoint = new TGpsObject(layer, gps);
    const TScreenPoint p = map.PixelOf(MakeGeoPoint(Units(8), Units(50)));
    // The middle column of the name's red ink.
    const auto nameCentre = [&map, layer](std::optional<int>& centre) {
        const QImage& image = map.Draw(*layer);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) > 100 && qGreen(c) < 60 && qBlue(c) < 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        centre.reset();
        if (right >= 0)
            centre = (left + right) / 2;
    };
    struct Case { const char* name; double nextLon; int offset; };
    const Case cases[] = {{"next to the east", 8.2, 53}, {"next to the west", 7.8, -53}, {"east again", 8.2, 53}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waypoint->AssignRecord(GpsRec("DOMUX", "ED", 50, 8, 2), {Segment(kcVictorAirway, "T161", "", "ABSAM", 50, c.nextLon)});
        for (int frame = 0; frame < 2; ++frame) {
            std::optional<int> centre;
            nameCentre(centre);
            ASSERT_TRUE(centre.has_value());
            EXPECT_NEAR(*centre, p.X + c.offset, 3);
        }
    }
}

TEST(GpsPresenter, TrianglesKeepTheirPixelsAsThePenBrushAndScaleChange)
{
    // The triangle is copied from pixels kept from an earlier frame: after
    // each change of pen, brush or scale it must still come out pixel for
    // pixel as the polygon the canvas draws.
    struct Case {
        const char* name;
        long double metresPerInch;
        TColor pen;
        int penWidth;
        TColor brush;
        double lon;  // of the waypoint; the map is centred on 8 E
    };
    const Case cases[] = {
        {"first frame", 20'000, 0xFFFFFF, 1, 0x00FF00, 8.0},
        {"moved", 20'000, 0xFFFFFF, 1, 0x00FF00, 8.013},
        {"pen colour", 20'000, 0x0000FF, 1, 0x00FF00, 8.0},
        {"brush colour", 20'000, 0x0000FF, 1, 0xFF8000, 8.0},
        {"pen width", 20'000, 0x0000FF, 3, 0xFF8000, 8.0},
        {"larger scale", 8'000, 0x0000FF, 3, 0xFF8000, 8.0},
        {"first pen and brush again", 8'000, 0xFFFFFF, 1, 0x00FF00, 8.0},
    };
    TZoomedMap map(20'000);
    TGpsLayer* layer = new TGpsLayer(&map);
    auto* gps = TGlobePresenter::CreateNamed<TGpsPresenter>(layer);
    gps->SetShowTitles(false);
    auto* waypoint = new TGpsObject(layer, gps);
    long double metresPerInch = 20'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.metresPerInch != metresPerInch) {
            metresPerInch = c.metresPerInch;
            map.SetZoom(96.0L / (metresPerInch * GlobeUnitsFactor(TGlobeUnits::Meter)));
            map.CenterOn(Units(8), Units(50));
        }
        gps->PointPen().SetPenColor(c.pen);
        gps->PointPen().SetPenWidth(static_cast<uint8_t>(c.penWidth));
        gps->PointBrush().SetBrushColor(c.brush);
        waypoint->AssignRecord(GpsRec("DOMUX", "ED", 50, c.lon));
        const TScreenPoint p = map.PixelOf(MakeGeoPoint(Units(c.lon), Units(50)));
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const QImage drawn = map.Draw(*layer).copy();

            TGlobeCanvas& canvas = map.GetCanvas();
            canvas.Clear(0);
            gps->PointPen().Select(false);
            canvas.SelectBrush({GlobeColorForDrawing(gps->PointBrush().BrushColor()), bsSolid});
            const int l = map.UnitsToPixels(900, TGlobeUnits::Meter);
            const TScreenPoint pts[3] = {{p.X + l, p.Y + l}, {p.X, p.Y - l}, {p.X - l, p.Y + l}};
            canvas.Polygon(pts, 3);
            const QImage& expected = canvas.Bitmap();
            ASSERT_GT(InkWidth(expected), 2);
            EXPECT_EQ(drawn, expected);
        }
    }
}

TEST(AircraftPresenter, OutlineTurnsClockwiseOnScreen)
{
    struct Case {
        const char* name;
        int px, py;
        long double angle, factor;
        int x, y;
    };
    // X = round((px cos b - py sin b) f + 0.5), Y = round((px sin b + py cos b) f + 0.5).
    const Case cases[] = {
        {"up turns to up-right", 0, -10, 45, 1, 8, -7},   // 7.57 -> 8, -6.57 -> -7
        {"right turns to down-right", 10, 0, 45, 1, 8, 8},
        {"nose scaled", 0, 16, 0, 1.2L, 0, 20},          // 19.2 + 0.5 -> 20
        {"half goes to even", -13, -5, 0, 1, -12, -4},    // -12.5 -> -12, -4.5 -> -4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScreenPoint r = RotateOutlinePoint(c.px, c.py, c.angle, c.factor);
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
    }
}

TEST(AircraftPresenter, DrawsWindArrowAndAircraft)
{
    TZoomedMap map(200'000);
    TGlobeLayer* layer = map.AddLayer("LocalAirCraft");
    auto* presenter = TGlobePresenter::CreateNamed<TAircraftPresenter>(layer, "LocalAircraftPresenter");
    auto* aircraft = new TGeoDataObject(layer, "FL 350", 0, presenter);
    aircraft->AddPoint(MakeGeoPoint(Units(8), Units(50)));
    presenter->WindSpeed = 25;
    presenter->WindAngle = 180;  // from the south: the arrow points up, unturned
    presenter->SymbolAngle = 0;  // nose down the screen
    const TScreenPoint p = map.PixelOf(MakeGeoPoint(Units(8), Units(50)));
    const QImage& image = map.Draw(*layer);
    // The arrow's shaft runs from (31, 10) to (39, 52) around (35, 30).
    EXPECT_EQ(Rgb(image, 35, 30), qRgb(0, 255, 255) & 0xFFFFFFu);
    // The fuselage below the centre point, red.
    EXPECT_EQ(Rgb(image, p.X, p.Y + 10), qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_FALSE(Lit(image, p.X, p.Y - 21));  // nothing above the tail

    layer->SetVisible(false);
    EXPECT_EQ(InkWidth(map.Draw(*layer)), 0);
}

// ---------------------------------------------------------------------------
// ILS, fixes and runways

namespace {

// The box of every lit pixel (empty when nothing is drawn).
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Lit(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// 0x4000 of a turn is 90 degrees.
constexpr uint16_t East = 0x4000;

} // namespace

// The localizer is a narrow triangle 1,300 m long from the antenna along the
// course; a glide slope adds one of 700 m from its own antenna the other
// way. At 5,000 m an inch (96 pixels) 1,300 m is 25 pixels, 700 m 13; the
// base's half-width is a sixteenth of the length. Beyond the scale limit
// (about 36,600 m an inch here) nothing is drawn.
TEST(IlsPresenter, BeamsAlongTheCourseWithinTheScale)
{
    struct Case {
        const char* name;
        long double metresPerInch;
        uint16_t course;
        bool glideSlope;
        int left, right, top, bottom;  // ink extent from the antenna, pixels; all 0 for none
    };
    const Case cases[] = {
        {"east, localizer only", 5000, East, false, 0, 25, -1, 1},
        {"north, localizer only", 5000, 0, false, -1, 1, -25, 0},
        {"east with the glide slope behind", 5000, East, true, -13, 25, -1, 1},
        {"beyond the scale limit", 40'000, East, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(c.metresPerInch);
        TGlobeLayer* layer = map.AddLayer("ILS");
        auto* presenter = TGlobePresenter::CreateNamed<TIlsPresenter>(layer);
        presenter->PointPen().SetPenColor(0x0000FF);
        presenter->PointBrush().SetBrushColor(0x0000FF);
        _tag_ils_rec r = IlsRec("IFRA", 50, 8, c.glideSlope ? ilsLocalizer | ilsGlideSlope : ilsLocalizer);
        r.Course = c.course;
        r.GlideSlopeLat = r.Lat;
        r.GlideSlopeLon = r.Lon;
        (new TIlsObject(layer, presenter))->AssignRecord(r);
        const QRect box = InkBox(map.Draw(*layer));
        if (c.left == 0 && c.right == 0) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        const TScreenPoint at = map.PixelOf(MakeGeoPoint(r.Lon, r.Lat));
        EXPECT_NEAR(box.left() - at.X, c.left, 1);
        EXPECT_NEAR(box.right() - at.X, c.right, 1);
        EXPECT_NEAR(box.top() - at.Y, c.top, 1);
        EXPECT_NEAR(box.bottom() - at.Y, c.bottom, 1);
    }
}

// A fix is a triangle pointing north, 500 m from its point to each side: 10
// pixels at 5,000 m an inch. Beyond the scale limit (about 110,000 m an inch)
// nothing is drawn.
TEST(FixPresenter, TriangleWithinTheScale)
{
    struct Case {
        const char* name;
        long double metresPerInch;
        int half;  // -1: nothing drawn
    };
    const Case cases[] = {
        {"5,000 m an inch", 5000, 10},
        {"2,500 m an inch", 2500, 19},
        {"beyond the scale limit", 120'000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(c.metresPerInch);
        TGlobeLayer* layer = map.AddLayer("Fixes");
        auto* presenter = TGlobePresenter::CreateNamed<TFixPresenter>(layer);
        presenter->PointPen().SetPenColor(0x00FF00);
        presenter->PointBrush().SetBrushColor(0x00FF00);
        (new TFixObject(layer, presenter))->AssignRecord(FixRec("USR01", 50, 8));
        const QImage& image = map.Draw(*layer);
        const QRect box = InkBox(image);
        if (c.half < 0) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        const TScreenPoint at = map.PixelOf(MakeGeoPoint(Units(8), Units(50)));
        EXPECT_NEAR(box.left(), at.X - c.half, 1);
        EXPECT_NEAR(box.right(), at.X + c.half, 1);
        EXPECT_NEAR(box.top(), at.Y - c.half, 1);
        EXPECT_NEAR(box.bottom(), at.Y + c.half, 1);
        // Pointing north: the apex row is narrow, the base row full width.
        EXPECT_LE(InkWidth(image.copy(0, box.top(), image.width(), 1)), 3);
        EXPECT_GE(InkWidth(image.copy(0, box.bottom(), image.width(), 1)), 2 * c.half - 1);
    }
}

// A runway is drawn at 29 nautical miles an inch or less as its full length
// centred on its centre along its true heading, in its surface's colour
// (grass: RGB 0, 192, 0) with a light centre line; a surface code outside
// the table draws nothing. At 1 NM an inch (1,852 m for 96 pixels) 6,000 ft
// is 95 pixels and 600 ft 9.5; the white edge's square caps carry each end
// on by half its width, 5 pixels. The airport's own circle is drawn in
// black, so only the runway shows.
TEST(AirportPresenter, RunwaysByHeadingSurfaceAndScale)
{
    struct Case {
        const char* name;
        long double nmPerInch;
        uint16_t heading;
        uint16_t surface;
        bool drawn;
    };
    const Case cases[] = {
        {"heading 90: horizontal", 1, East, 1, true},
        {"heading 0: vertical", 1, 0, 1, true},
        {"unknown surface code 25", 1, East, 25, false},
        {"above 29 NM an inch", 30, East, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomedMap map(c.nmPerInch * 1852);
        TAirportLayer* layer = new TAirportLayer(&map);
        auto* presenter = TGlobePresenter::CreateNamed<TAirportPresenter>(layer);
        presenter->PointPen().SetPenColor(0);
        _tag_rwy_rec runway = RunwayRec(50, 8, 9, rdNone);
        runway.Heading = c.heading;
        runway.Surface = c.surface;
        runway.Length = 6000;
        runway.Width = 600;
        (new TAirportObject(layer, presenter))->AssignRecord(AirportRec("EDXX", 50, 8), {runway});
        const QImage& image = map.Draw(*layer);
        const QRect box = InkBox(image);
        if (!c.drawn) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        const TScreenPoint centre = map.PixelOf(MakeGeoPoint(runway.Lon, runway.Lat));
        const bool horizontal = c.heading == East;
        const int along = horizontal ? box.width() : box.height();
        const int across = horizontal ? box.height() : box.width();
        EXPECT_NEAR(along, 95 + 10, 2);
        EXPECT_NEAR(across, 10, 2);
        EXPECT_NEAR(box.center().x(), centre.X, 1);
        EXPECT_NEAR(box.center().y(), centre.Y, 1);
        // Three pixels off the centre line, a quarter along: the surface.
        const QPoint side = horizontal ? QPoint(centre.X - 24, centre.Y + 3) : QPoint(centre.X + 3, centre.Y - 24);
        EXPECT_EQ(Rgb(image, side.x(), side.y()), qRgb(0, 192, 0) & 0xFFFFFF);
        // On the centre line the light dashes show somewhere.
        int dashes = 0;
        for (int t = -40; t <= 40; ++t) {
            const QPoint on = horizontal ? QPoint(centre.X + t, centre.Y) : QPoint(centre.X, centre.Y + t);
            if (Rgb(image, on.x(), on.y()) == (qRgb(250, 240, 228) & 0xFFFFFF))
                ++dashes;
        }
        EXPECT_GT(dashes, 10);
        EXPECT_LT(dashes, 81);
    }
}
