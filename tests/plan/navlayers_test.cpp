// The plan's navaid seams over real map layers: counts, positions and
// records by kind, look-ups by ident and by position with their bounds, and
// a whole routing run that reads the layers instead of plain tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakemain.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "plan/navlayers.h"
#include "planfixture.h"

namespace {

// Metres of great-circle arc per degree on the routing's sphere (see
// planfixture.h): converts test distances into degrees along the equator.
constexpr long double MetresPerDegree = 111112.0L;

// The equator database of planfixture.h as navaid objects in the map's
// layers, in the same order, so the same navaid index addresses both.
struct TLayerFixture {
    TPlanFixture Tables;
    TLayeredGlobe Map;
    TNdbLayer* Ndbs = new TNdbLayer(&Map);
    TVorLayer* Vors = new TVorLayer(&Map);
    TAirportLayer* Airports = new TAirportLayer(&Map);
    TGpsLayer* Gps = new TGpsLayer(&Map);
    TGlobeLayer* Fixes = Map.AddLayer("Fixes");
    TNavLayerNavaids Navaids;

    TLayerFixture()
    {
        for (const auto& r : Tables.Navaids.Ndbs)
            AddNdb(r);
        for (const auto& r : Tables.Navaids.Vors)
            AddVor(r);
        for (const auto& r : Tables.Navaids.Airports)
            AddAirport(r);
        for (const auto& r : Tables.Navaids.GpsNodes)
            (new TGpsObject(Gps, nullptr))->AssignRecord(r);
        for (const auto& r : Tables.Navaids.Fixes)
            (new TFixObject(Fixes, nullptr))->AssignRecord(r);
        Navaids.SetNavLayer(Ndbs, kcNdb);
        Navaids.SetNavLayer(Vors, kcVor);
        Navaids.SetNavLayer(Airports, kcAirport);
        Navaids.SetNavLayer(Gps, kcGps);
        Navaids.SetNavLayer(Fixes, kcFix);
    }

    void AddNdb(const _tag_ndb_rec& r) { (new TNdbObject(Ndbs, nullptr))->AssignRecord(r); }
    void AddVor(const _tag_vor_rec& r) { (new TVorObject(Vors, nullptr))->AssignRecord(r); }
    void AddAirport(const TAirportInfo& r, std::vector<_tag_rwy_rec> Runways = {},
                    std::vector<_tag_parking_rec41> Parkings = {})
    {
        (new TAirportObject(Airports, nullptr))->AssignRecord(r, std::move(Runways), {}, std::move(Parkings));
    }
};

} // namespace

TEST(NavLayerNavaids, CountsPositionsAndRecordsComeFromTheLayers)
{
    TLayerFixture fx;
    // A marker that strayed into the VOR layer is counted (indexes stay the
    // layer's) but is no VOR.
    (new TMarkerObject(fx.Vors, nullptr))->AssignRecord(_tag_imo_rec{5, 12, DegreesToGlobeUnits(1), DegreesToGlobeUnits(1)});

    struct Case {
        const char* name;
        int kind;
        int count;
    };
    const Case counts[] = {{"NDB", kcNdb, 1}, {"VOR with the marker", kcVor, 4}, {"airports", kcAirport, 3},
                           {"intersections", kcGps, 1}, {"fixes", kcFix, 1}, {"ILS: no layer", kcIls, 0},
                           {"kind out of range", 40, 0}};
    for (const Case& c : counts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fx.Navaids.Count(c.kind), c.count);
    }

    int32_t lat = 0, lon = 0;
    ASSERT_TRUE(fx.Navaids.Position(kcVor, 0, lat, lon));  // AAV (0.1, 1.5)
    EXPECT_EQ(lat, DegreesToGlobeUnits(0.1));
    EXPECT_EQ(lon, DegreesToGlobeUnits(1.5));
    ASSERT_TRUE(fx.Navaids.Position(kcFix, 0, lat, lon));  // FIXA (-3, 3)
    EXPECT_EQ(lat, DegreesToGlobeUnits(-3));
    EXPECT_FALSE(fx.Navaids.Position(kcVor, 3, lat, lon)) << "the marker";
    EXPECT_FALSE(fx.Navaids.Position(kcVor, 4, lat, lon));
    EXPECT_FALSE(fx.Navaids.Position(kcVor, -1, lat, lon));

    ASSERT_NE(fx.Navaids.Vor(1), nullptr);
    EXPECT_EQ(fx.Navaids.Vor(1)->GetIdent(), "BBV");
    EXPECT_EQ(fx.Navaids.Vor(3), nullptr);
    EXPECT_EQ(fx.Navaids.Ndb(0)->GetName(), "CHARLIE");
    EXPECT_EQ(fx.Navaids.Airport(2)->GetIdent(), "KCCC");
    EXPECT_EQ(fx.Navaids.Gps(0)->GetIdent(), "DDDDD");
    EXPECT_EQ(fx.Navaids.Fix(0)->GetIdent(), "FIXA");
    EXPECT_EQ(fx.Navaids.Ndb(1), nullptr);

    // Objects loaded later are seen at once; a layer taken away is gone.
    fx.AddNdb(FixtureNdb("NEW", "NEW ONE", 1, 1, 300));
    EXPECT_EQ(fx.Navaids.Count(kcNdb), 2);
    EXPECT_EQ(fx.Navaids.Ndb(1)->GetIdent(), "NEW");
    fx.Navaids.SetNavLayer(nullptr, kcNdb);
    EXPECT_EQ(fx.Navaids.Count(kcNdb), 0);
    EXPECT_EQ(fx.Navaids.Ndb(0), nullptr);
}

TEST(NavLayerNavaids, FindByIdentWithin6000Metres)
{
    TLayerFixture fx;
    const long double in = 5900 / MetresPerDegree;
    const long double out = 6100 / MetresPerDegree;
    struct Case {
        const char* name;
        bool (*find)(const TNavLayerNavaids&, long double, long double);
        long double lat, lon;
        bool found;
    };
    const auto vor = [](const TNavLayerNavaids& n, long double la, long double lo) {
        const auto r = n.FindVor("BBV", la, lo);
        return r && r->GetName() == "BRAVO";
    };
    const auto vorLower = [](const TNavLayerNavaids& n, long double la, long double lo) {
        return n.FindVor("bbv", la, lo).has_value();
    };
    const auto ndb = [](const TNavLayerNavaids& n, long double la, long double lo) {
        const auto r = n.FindNdb("CCN", la, lo);
        return r && r->GetIdent() == "CCN";
    };
    const auto apt = [](const TNavLayerNavaids& n, long double la, long double lo) {
        const auto r = n.FindAirport("KBBB", la, lo);
        return r && r->GetName() == "AIRPORT B";
    };
    const auto gps = [](const TNavLayerNavaids& n, long double la, long double lo) {
        const auto r = n.FindGps("DDDDD", la, lo);
        return r && r->GetIdent() == "DDDDD";
    };
    const auto nothing = [](const TNavLayerNavaids& n, long double la, long double lo) {
        return n.FindVor("", la, lo).has_value();
    };
    const Case cases[] = {
        {"VOR 5.9 km away", vor, 0, 5.1L + in, true},
        {"VOR 6.1 km away", vor, 0, 5.1L + out, false},
        {"ident in lower case", vorLower, 0, 5.1L, false},
        {"NDB 5.9 km north", ndb, in, 3.0L, true},
        {"NDB 6.1 km north", ndb, out, 3.0L, false},
        {"airport at its position", apt, 0, 5.0L, true},
        {"airport 6.1 km west", apt, 0, 5.0L - out, false},
        {"intersection nearby", gps, 0, 4.0L - in, true},
        {"empty ident", nothing, 0, 5.1L, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.find(fx.Navaids, c.lat, c.lon), c.found);
    }

    // Without a layer, or with a layer that cannot search, nothing is found.
    TNavLayerNavaids empty;
    EXPECT_FALSE(empty.FindVor("BBV", 0, 5.1L));
    fx.Navaids.SetNavLayer(fx.Fixes, kcGps);
    EXPECT_FALSE(fx.Navaids.FindGps("FIXA", -3, 3));
}

TEST(NavLayerNavaids, FindAtPositionKeepsEachKindsBounds)
{
    // Stations near the poles make the degree box bite before the distance:
    // at 80 N half a degree of longitude is about 9.6 km, at 84 N 0.4 degree
    // is about 4.6 km, at 85 N 0.3 degree about 2.9 km.
    TLayerFixture fx;
    fx.AddVor(FixtureVor("POLV", "POLAR VOR", 80, 0, 110.0));
    fx.AddVor(FixtureVor("DLV", "DATELINE", 0, 179.95, 111.0));
    fx.AddNdb(FixtureNdb("PN", "POLAR NDB", 84, 0, 300));
    _tag_rwy_rec runway{};
    runway.Kind = kcRunway;
    runway.Length = 6000;
    _tag_parking_rec41 parking{};
    parking.Marker = -1;
    fx.AddAirport(FixtureAirport("PAPT", "POLAR FIELD", 85, 0), {runway}, {parking, parking});

    const long double km = 1000 / MetresPerDegree;
    struct Case {
        const char* name;
        int kind;
        long double lat, lon;
        std::string ident;  // empty: nothing found
    };
    const Case cases[] = {
        {"VOR 11.9 km away", kcVor, 0, 5.1L + 11.9L * km, "BBV"},
        {"VOR 12.1 km away", kcVor, 0, 5.1L + 12.1L * km, ""},
        {"VOR exactly half a degree across", kcVor, 80, 0.5L, "POLV"},
        {"VOR past half a degree", kcVor, 80, 0.5001L, ""},
        {"VOR across the date line", kcVor, 0, -179.97L, "DLV"},
        {"NDB 4.99 km away", kcNdb, 4.99L * km, 3.0L, "CCN"},
        {"NDB 5.01 km away", kcNdb, 5.01L * km, 3.0L, ""},
        {"NDB just inside 0.4 degree", kcNdb, 84, 0.3999L, "PN"},
        {"NDB at 0.4 degree", kcNdb, 84, 0.4L, ""},
        {"airport 2.9 km away", kcAirport, 0, 5.0L + 2.9L * km, "KBBB"},
        {"airport 3.1 km away", kcAirport, 0, 5.0L + 3.1L * km, ""},
        {"airport just inside 0.3 degree", kcAirport, 85, 0.2999L, "PAPT"},
        {"airport at 0.3 degree", kcAirport, 85, 0.3L, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        if (c.kind == kcVor) {
            if (const auto r = fx.Navaids.FindVorAt(c.lat, c.lon))
                got = r->GetIdent();
        } else if (c.kind == kcNdb) {
            if (const auto r = fx.Navaids.FindNdbAt(c.lat, c.lon))
                got = r->GetIdent();
        } else if (const auto r = fx.Navaids.FindAirportAt(c.lat, c.lon)) {
            got = r->Info.GetIdent();
        }
        EXPECT_EQ(got, c.ident);
    }

    // The airport comes with its runways and parking spots.
    const auto polar = fx.Navaids.FindAirportAt(85, 0);
    ASSERT_TRUE(polar);
    ASSERT_EQ(polar->Runways.size(), 1u);
    EXPECT_EQ(polar->Runways[0].Length, 6000);
    EXPECT_EQ(polar->Parkings.size(), 2u);
    EXPECT_TRUE(fx.Navaids.FindAirportAt(0, 0)->Runways.empty());
}

TEST(NavLayerNavaids, RoutesAPlanThroughTheLayers)
{
    // The same run as the routing over plain tables: the layers must give
    // the same chain, captions and all.
    TLayerFixture fx;
    TFakeMainWindow main;
    TFakeNavLogView view;
    TFlightPlanObject plan(nullptr, " ", 0, nullptr);
    main.Plan = &plan;
    fx.Navaids.SetAltitudeModeSource([&plan] { return plan.AltitudeMode(); });
    plan.SetNavaids(&fx.Navaids);
    plan.SetNavIndex(&fx.Tables.Index);
    plan.AttachView(&main, &view);
    plan.DisableRecalc();
    plan.SetAircraft(FixtureAircraft());
    plan.EnableRecalc();
    plan.InsertNavaid(0, {kcAirport, 0});  // KAAA
    plan.InsertNavaid(1, {kcAirport, 1});  // KBBB
    plan.AutoRoute();

    std::vector<std::string> ids;
    for (const TLegRecord& leg : plan.Legs())
        if (!IsComputedKind(leg.wType))
            ids.push_back(LegIdent(leg));
    EXPECT_EQ(ids, (std::vector<std::string>{"KAAA", "AAV", "CCN", "DDDDD", "BBV", "KBBB"}));
    EXPECT_EQ(main.Captions, (std::vector<std::string>{"Routing from ALPHA", "Routing from CHARLIE",
                                                       "Routing from DDDDD", "Korvex"}));
    const TLegRecord* aav = nullptr;
    for (const TLegRecord& leg : plan.Legs())
        if (LegIdent(leg) == "AAV")
            aav = &leg;
    ASSERT_NE(aav, nullptr);
    EXPECT_EQ(LegName(*aav), "ALPHA");
    EXPECT_DOUBLE_EQ(aav->nFreq, 112.3);

    // The look-up side follows the plan's altitude mode.
    EXPECT_EQ(fx.Navaids.AltitudeMode(), amAircraft);
    plan.SetAltitudeMode(amManual);
    EXPECT_EQ(fx.Navaids.AltitudeMode(), amManual);
    EXPECT_EQ(fx.Navaids.MagneticVariation(10, 10), 0) << "no grid: no variation";
}
