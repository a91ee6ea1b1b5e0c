// The navaid look-ups and leg builders of the helper library, run over the
// real message dispatcher: the test host's layers hold the database records
// (sorted by ident, as a loaded database hands them out) and every look-up
// goes through the window handle as a module's does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "modules/modlib/navcalc.h"
#include "modules/modlib/navlookup.h"
#include "tests/modules/modfixture.h"

namespace {

// Degrees of latitude that make Metres along a meridian on the helpers' sphere.
double LatitudeFor(double Metres) { return Metres / GC_EARTH_RADIUS * 180.0 / M_PI; }

// Record latitudes and longitudes are whole units, 5,400,000 to the degree: 270'000'000 gives
// 50.0.
double Degrees(int32_t Units) { return Units / 5'400'000.0; }

// Fixture whose host layers hold the records below; the pointers it keeps let tests read a stored
// record's own position or address rather than the numbers passed to the builders.
class NavLookup : public ::testing::Test {
protected:
    NavLookup()
    {
        TNavaidLayers& l = host.Layers;
        // Every layer in ascending byte order of its idents.
        l.Add<TAirportObject>(l.Airport, AirportRec("EGKK", 51.148, -0.190));
        l.Add<TAirportObject>(l.Airport, AirportRec("EGLL", 51.4775, -0.4614));
        l.Add<TAirportObject>(l.Airport, AirportRec("LFPG", 49.0097, 2.5479));
        // Two stations named OCK, one near London and one in Australia.
        big = l.Add<TVorObject>(l.Vor, VorRec("BIG", "EG", 51.331, 0.035, 115'100'000));
        // Kept so a test can check that the look-up hands back the address of this exact stored
        // record, not a copy.
        ockLondon = l.Add<TVorObject>(l.Vor, VorRec("OCK", "EG", 51.305, -0.447, 115'300'000, "OCKHAM"));
        // Same ident as the London station, so it sorts next to it; only the query position can
        // tell the two apart.
        l.Add<TVorObject>(l.Vor, VorRec("OCK", "YM", -33.9, 151.2, 112'100'000));
        l.Add<TVorObject>(l.Vor, VorRec("SAM", "EG", 50.955, -1.345, 113'350'000));
        // Kept for the NDB distance limit, read from the stored record so any rounding in it does
        // not shift the measured distance.
        epm = l.Add<TNdbObject>(l.Ndb, NdbRec("EPM", "EG", 51.32, -0.37, 316));
        l.Add<TNdbObject>(l.Ndb, NdbRec("WOD", "EG", 51.45, -0.88, 352));
        l.Add<TGpsObject>(l.Gps, GpsRec("BOGNA", "EG", 51.0, -0.1));
        l.Add<TGpsObject>(l.Gps, GpsRec("KONAN", "EB", 51.3, 2.0));
    }

    TModuleTestHost host;
    TVorObject* big = nullptr;
    TVorObject* ockLondon = nullptr;
    TNdbObject* epm = nullptr;
};

} // namespace

TEST_F(NavLookup, FindsByIdentNearThePosition)
{
    // Each look-up returns its own record type, so the cases wrap them in lambdas answering const
    // void* to fit one table.
    struct Case {
        const char* name;
        std::function<const void*()> find;
        const char* ident;  // of the record answered; nullptr for none
        double lat;         // and its latitude
    };
    const HWND w = host.Handle();
    const Case cases[] = {
        {"VOR near London", [w] { return find_vor_near(w, "OCK", 51.31, -0.44); }, "OCK", 51.305},
        {"the same ident near Sydney", [w] { return find_vor_near(w, "OCK", -33.91, 151.21); }, "OCK", -33.9},
        {"the ident, but near neither station", [w] { return find_vor_near(w, "OCK", 40.64, -73.78); }, nullptr, 0},
        {"a near station of another ident", [w] { return find_vor_near(w, "OCX", 51.305, -0.447); }, nullptr, 0},
        {"idents match case and all", [w] { return find_vor_near(w, "ock", 51.305, -0.447); }, nullptr, 0},
        {"first of the list", [w] { return find_vor_near(w, "BIG", 51.331, 0.035); }, "BIG", 51.331},
        {"last of the list", [w] { return find_vor_near(w, "SAM", 50.955, -1.345); }, "SAM", 50.955},
        {"NDB", [w] { return find_ndb_near(w, "WOD", 51.45, -0.88); }, "WOD", 51.45},
        {"airport by ICAO ident", [w] { return find_airport_near(w, "EGLL", 51.47, -0.45); }, "EGLL", 51.4775},
        {"airport far from its position", [w] { return find_airport_near(w, "EGLL", 49.0, 2.5); }, nullptr, 0},
        {"intersection", [w] { return find_gps_near(w, "KONAN", 51.3, 2.0); }, "KONAN", 51.3},
        {"an empty ident", [w] { return find_vor_near(w, "", 51.305, -0.447); }, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const void* found = c.find();
        // A null ident in the table means the look-up must find nothing; no fields are checked.
        if (!c.ident) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        // Every record kind keeps Kind, Size, Lat and Lon first; the ident follows its own layout.
        const auto* head = static_cast<const _tag_vor_rec*>(found);
        // The ident is not compared here; latitude alone tells which record came back, e.g. -33.9
        // for the Sydney OCK.
        EXPECT_NEAR(Degrees(head->Lat), c.lat, 1e-6);
    }
    // The pointer answered is the record the map object carries.
    EXPECT_EQ(find_vor_near(w, "OCK", 51.31, -0.44), &ockLondon->Record());
}

// Moves the query point along the meridian just inside and just outside each kind's limit: a VOR
// is found at 5999 m but not at 6001 m, an NDB at 7999 m but not at 8001 m.
TEST_F(NavLookup, DistanceLimitsAreExclusive)
{
    const HWND w = host.Handle();
    const double vorLat = Degrees(big->Record().Lat);
    const double vorLon = Degrees(big->Record().Lon);
    const double ndbLat = Degrees(epm->Record().Lat);
    const double ndbLon = Degrees(epm->Record().Lon);
    EXPECT_NE(find_vor_near(w, "BIG", vorLat + LatitudeFor(5999), vorLon), nullptr);
    EXPECT_EQ(find_vor_near(w, "BIG", vorLat + LatitudeFor(6001), vorLon), nullptr);
    EXPECT_NE(find_ndb_near(w, "EPM", ndbLat - LatitudeFor(7999), ndbLon), nullptr);
    EXPECT_EQ(find_ndb_near(w, "EPM", ndbLat - LatitudeFor(8001), ndbLon), nullptr);
}

// Records of one ident sort together in any order of their positions: the
// near one is found wherever the search by halves lands among them.
TEST(NavLookupDuplicates, NearRecordFoundWhereverTheSearchLands)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> vors;  // ident, latitude (all at longitude 10)
    };
    // The near record at 50.0 sits first, last or middle among its duplicates; the query at 50.02
    // is about 2 km from it and hundreds of kilometres from the others.
    const Case cases[] = {
        {"near one first, search lands on the far one", {{"DUP", 50.0}, {"DUP", 52.7}, {"ZZZ", 0}}},
        {"far one first", {{"AAA", 0}, {"DUP", 52.7}, {"DUP", 50.0}}},
        {"among three", {{"DUP", 50.0}, {"DUP", 53.0}, {"DUP", 52.7}, {"ZZZ", 0}, {"ZZZ", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host per case, so the layer holds only that case's records and the neighbours
        // ZZZ and AAA move where the halving search lands.
        TModuleTestHost host;
        for (const auto& [ident, lat] : c.vors)
            host.Layers.Add<TVorObject>(host.Layers.Vor, VorRec(ident, "ED", lat, 10.0, 113'000'000));
        const _tag_vor_rec* found = find_vor_near(host.Handle(), "DUP", 50.02, 10.0);
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(Degrees(found->Lat), 50.0, 1e-6);
    }
}

// Intersections the user inserts join the host's layer at its end, after
// the sorted ones a database gives. The window still hands the list out in
// ascending ident order, so the halving search finds them, and the
// database's own intersections stay found too.
TEST_F(NavLookup, InsertedIntersectionsAreFound)
{
    TNavaidLayers& l = host.Layers;
    l.Add<TGpsObject>(l.Gps, GpsRec("AAAAA", "EG", 52.0, 1.0));
    l.Add<TGpsObject>(l.Gps, GpsRec("MMMMM", "EG", 53.0, 1.0));
    l.Add<TGpsObject>(l.Gps, GpsRec("BOGNA", "ED", 10.0, 10.0));  // a second BOGNA, far from the first
    const HWND w = host.Handle();

    // Five: the fixture's BOGNA and KONAN plus the three inserted here.
    const int count = static_cast<int>(KvxSendMessage(w, WM_KVX_GET_GPS_COUNT, 0, 0));
    ASSERT_EQ(count, 5);
    // Starts empty, which compares less than or equal to any ident, so the first node always
    // passes.
    std::string previous;
    for (int i = 0; i < count; ++i) {
        const auto* node = reinterpret_cast<const TGpsNode*>(KvxSendMessage(w, WM_KVX_GET_GPS, i, 0));
        ASSERT_NE(node, nullptr);
        EXPECT_LE(previous, node->GetIdent()) << "at " << i;
        previous = node->GetIdent();
    }

    struct Case {
        const char* name;
        const char* ident;
        double lat, lon;
    };
    const Case cases[] = {
        {"inserted, sorting first", "AAAAA", 52.0, 1.0},
        {"inserted, sorting between", "MMMMM", 53.0, 1.0},
        {"inserted under an ident the database has", "BOGNA", 10.0, 10.0},
        {"the database's own of that ident", "BOGNA", 51.0, -0.1},
        {"the database's own, sorting after the inserted ones", "KONAN", 51.3, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGpsNode* node = find_gps_near(w, c.ident, c.lat, c.lon);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetIdent(), c.ident);
        EXPECT_NEAR(Degrees(node->Lat), c.lat, 1e-6);
        EXPECT_NEAR(Degrees(node->Lon), c.lon, 1e-6);
    }
}

// The same finder serves each layer, picked by the kind code; OCK asked of the NDB layer gives
// null because no NDB carries that ident.
TEST_F(NavLookup, WindowSearchByCopyData)
{
    const HWND w = host.Handle();
    EXPECT_EQ(find_navaid_copydata(w, KVX_CD_FIND_VOR, "OCK", 51.31, -0.44), &ockLondon->Record());
    EXPECT_EQ(find_navaid_copydata(w, KVX_CD_FIND_NDB, "OCK", 51.31, -0.44), nullptr);
    const auto* node = static_cast<const TGpsNode*>(find_navaid_copydata(w, KVX_CD_FIND_GPS, "BOGNA", 51.0, -0.1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetIdent(), "BOGNA");
}

namespace {

// True when every byte of the leg outside the named fields is zero.
bool RestIsZero(TLegRecord Leg)
{
    // The leg arrives by value, so clearing the fields checked elsewhere leaves the caller's
    // record as it was.
    Leg.wType = 0;
    Leg.Size = 0;
    Leg.nLatY = Leg.nLonX = Leg.nAlt = Leg.nFreq = Leg.wRange = 0;
    Leg.nOriginalAlt = Leg.nManualAlt = 0;
    std::memset(Leg.szId, 0, sizeof Leg.szId);
    std::memset(Leg.szName, 0, sizeof Leg.szName);
    // Every byte is checked, padding included; since the caller filled the leg with 0xCD, a
    // builder passes only by writing zeros over all of it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&Leg);
    return std::all_of(bytes, bytes + sizeof Leg, [](unsigned char b) { return b == 0; });
}

} // namespace

TEST(LegBuilders, FillTheirFieldsAndNothingElse)
{
    _tag_vor_rec vor = VorRec("OCK", "EG", 51.305, -0.447, 115'300'000, "OCKHAM");  // 400 ft, 130 NM
    _tag_ndb_rec ndb = NdbRec("EPM", "EG", 51.32, -0.37, 316, "EPSOM");             // 300 ft, 25 NM
    TAirportInfo airport = AirportRec("EGLL", 51.4775, -0.4614, "London Heathrow");
    airport.Elevation = -12;  // below the sea, as some airports are
    TGpsNode node = GpsRec("BOGNA", "K1", 51.0, -0.1);

    struct Case {
        const char* name;
        std::function<void(TLegRecord*)> build;
        uint16_t kind;
        double lat, lon, alt, originalAlt, manualAlt, freq, range;
        const char* ident;
        const char* legName;
    };
    // The plain builders copy the record's altitude into nAlt and nOriginalAlt, and into
    // nManualAlt only for a VOR; the _alt variants put the given altitude in nAlt and nManualAlt
    // and keep the record's in nOriginalAlt, e.g. 7000 versus 400. Frequency 115'300'000 becomes
    // 115.3; an intersection gets altitude 10 and its name as region, dot, ident.
    const Case cases[] = {
        {"airport", [&](TLegRecord* l) { leg_from_airport(&airport, l); }, 4, 51.4775, -0.4614, -12, -12, 0, 0, 0,
         "EGLL", "London Heathrow"},
        {"VOR", [&](TLegRecord* l) { leg_from_vor(&vor, l); }, 3, 51.305, -0.447, 400, 400, 400, 115.3, 130, "OCK",
         "OCKHAM"},
        {"VOR at 7000 ft", [&](TLegRecord* l) { leg_from_vor_alt(&vor, l, 7000); }, 3, 51.305, -0.447, 7000, 400,
         7000, 115.3, 130, "OCK", "OCKHAM"},
        {"NDB", [&](TLegRecord* l) { leg_from_ndb(&ndb, l); }, 1, 51.32, -0.37, 300, 300, 0, 316, 25, "EPM", "EPSOM"},
        {"NDB at 4500 ft", [&](TLegRecord* l) { leg_from_ndb_alt(&ndb, l, 4500); }, 1, 51.32, -0.37, 4500, 300, 4500,
         316, 25, "EPM", "EPSOM"},
        {"intersection", [&](TLegRecord* l) { leg_from_gps(&node, l); }, 9, 51.0, -0.1, 10, 10, 0, 0, 0, "BOGNA",
         "K1.BOGNA"},
        {"intersection at 9000 ft", [&](TLegRecord* l) { leg_from_gps_alt(&node, l, 9000); }, 9, 51.0, -0.1, 9000,
         10, 9000, 0, 0, "BOGNA", "K1.BOGNA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLegRecord leg;
        std::memset(&leg, 0xCD, sizeof leg);  // whatever the caller's record held
        c.build(&leg);
        EXPECT_EQ(leg.wType, c.kind);
        // Every builder writes the same record size, 240, whatever the kind.
        EXPECT_EQ(leg.Size, 240);
        EXPECT_DOUBLE_EQ(leg.nLatY, c.lat);
        EXPECT_DOUBLE_EQ(leg.nLonX, c.lon);
        EXPECT_EQ(leg.nAlt, c.alt);
        EXPECT_EQ(leg.nOriginalAlt, c.originalAlt);
        EXPECT_EQ(leg.nManualAlt, c.manualAlt);
        EXPECT_DOUBLE_EQ(leg.nFreq, c.freq);
        EXPECT_DOUBLE_EQ(leg.wRange, c.range);
        EXPECT_STREQ(leg.szId, c.ident);
        EXPECT_STREQ(leg.szName, c.legName);
        EXPECT_TRUE(RestIsZero(leg));
    }
}

TEST(LegBuilders, TextsAreCutAndTerminated)
{
    // A six-letter ident: the leg keeps its first five letters.
    TAirportInfo airport = AirportRec("ABCDEF", 1, 2, "");
    std::memcpy(airport.Name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30);  // full, no terminator
    TLegRecord leg;
    leg_from_airport(&airport, &leg);
    EXPECT_STREQ(leg.szId, "ABCDE");
    // A 30-byte name with no terminator comes out as 29 letters and a terminator, so the builder
    // never reads past the field.
    EXPECT_STREQ(leg.szName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");

    struct Case {
        const char* name;
        uint16_t region;
        const char* legName;
    };
    // Region 0 leaves only the dot before the ident; 14 yields one symbol, "C"; 88 (2 * 38 + 12)
    // yields two, "0A".
    const Case regions[] = {
        {"no region", 0, ".BOGNA"},
        {"one symbol", 14, "C.BOGNA"},
        {"two symbols", 2 * 38 + 12, "0A.BOGNA"},
    };
    for (const Case& c : regions) {
        SCOPED_TRACE(c.name);
        TGpsNode node = GpsRec("BOGNA", "", 51.0, -0.1);
        node.Region = c.region;
        // The same leg is reused across cases, so each call must overwrite the whole name, not
        // just its start.
        leg_from_gps(&node, &leg);
        EXPECT_STREQ(leg.szName, c.legName);
    }
}

TEST_F(NavLookup, UnknownIdentBecomesUserLeg)
{
    const HWND w = host.Handle();
    // One leg already in the plan, so the user leg lands at index 1.
    host.Plan.AddLeg(MakeLegRecord(kcAirport));
    // Precondition: no intersection of the ident's first five letters lies there, so the helper
    // has to build a user leg.
    ASSERT_EQ(find_gps_near(w, "NOWHR", 50.5, -0.5), nullptr);

    // Returns 1 here, matching the index GetLeg(1) finds the new leg at.
    EXPECT_EQ(add_user_leg(w, "NOWHERE", 50.5, -0.5), 1);

    ASSERT_EQ(host.Plan.LegCount(), 2);
    const TLegRecord& leg = *host.Plan.GetLeg(1);
    EXPECT_EQ(leg.wType, kcGps);
    EXPECT_EQ(leg.Size, 240);
    EXPECT_EQ(leg.nLatY, 50.5);
    EXPECT_EQ(leg.nLonX, -0.5);
    // The ident is cut to five letters while the name keeps all seven.
    EXPECT_STREQ(leg.szId, "NOWHE");
    EXPECT_STREQ(leg.szName, "NOWHERE");
    EXPECT_TRUE(RestIsZero(leg));
    // The leg goes in through one add message and the plan is not recalculated.
    EXPECT_EQ(host.Count(WM_KVX_ADD_LEG), 1);
    EXPECT_EQ(host.Count(WM_KVX_RECALCULATE_PLAN), 0);
}

TEST_F(NavLookup, LocalizersServingARunway)
{
    // Two localizers, courses 255.9375 degrees (0xB600) and 75.9375 (0x3600);
    // each runway point lies 2 km from its antenna on the course.
    host.Layers.Add<TIlsObject>(host.Layers.Ils, IlsRec("IAAA", 50.0, 8.0));
    // IAAA keeps the course IlsRec gives it; IBBB gets the reciprocal, 0x3600.
    _tag_ils_rec east = IlsRec("IBBB", 48.0, 11.0);
    east.Course = 0x3600;
    host.Layers.Add<TIlsObject>(host.Layers.Ils, east);
    // Places a point 2000 m from an antenna along a course on the helpers' sphere, the longitude
    // step widened by 1 / cos(latitude).
    const auto along = [](double Lat, double Lon, double Course, double& PointLat, double& PointLon) {
        const double c = Course * M_PI / 180;
        PointLat = Lat + LatitudeFor(2000 * std::cos(c));
        PointLon = Lon + LatitudeFor(2000 * std::sin(c)) / std::cos(Lat * M_PI / 180);
    };
    double lat, lon, eastLat, eastLon;
    along(50.0, 8.0, 255.9375, lat, lon);
    along(48.0, 11.0, 75.9375, eastLat, eastLon);

    struct Case {
        const char* name;
        double lat, lon, rangeFeet, heading;
        int count, first, second;
    };
    // The answers are indexes into the ILS layer, IAAA 0 and IBBB 1, with -1 for an empty slot.
    // The slot follows the localizer's course: IAAA at 255.9375 lands in the second slot for
    // runway headings 256 and 76, IBBB at 75.9375 in the first. Heading 262 is about 6 degrees
    // off; 2000 m is about 6562 ft, beyond 5000; the point 2 degrees north is refused even with a
    // huge range.
    const Case cases[] = {
        {"runway heading along the course", lat, lon, 10000, 256, 1, -1, 0},
        {"the reciprocal heading", lat, lon, 10000, 76, 1, -1, 0},
        {"a heading off by more than 5 degrees", lat, lon, 10000, 262, 0, -1, -1},
        {"out of range", lat, lon, 5000, 256, 0, -1, -1},
        {"a heading below 180 goes first", eastLat, eastLon, 10000, 76, 1, 1, -1},
        {"nothing within half a degree", 52.0, 8.0, 1e9, 256, 0, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // 99 is not a valid index, so a slot left at 99 would show the function did not write -1
        // into it.
        int first = 99, second = 99;
        EXPECT_EQ(find_ils_near(host.Handle(), k.lat, k.lon, k.rangeFeet, k.heading, &first, &second), k.count);
        EXPECT_EQ(first, k.first);
        EXPECT_EQ(second, k.second);
    }
}
