// The item trees of the current-navaid and procedure panels: the text of
// every line for each kind of navaid, what the items carry for the plan
// commands, and the procedure tree of a small procedure document. The
// trees are compared as indented text (two blanks a level).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "map/navaids.h"
#include "navdbtools/navpanels.h"
#include "plan/sidstar.h"
#include "tests/map/navtestmap.h"

namespace {

// The degree sign as UTF-8, used in the expected location, heading, bearing and glideslope lines.
const std::string Deg = "\xC2\xB0";

// Writes the tree depth first, each parent before its children, one line per node with two blanks
// per level. A difference in text, order or nesting then shows up in a single string comparison.
void Flatten(const TNavTreeNode& Node, int Depth, std::string& Out)
{
    Out += std::string(static_cast<size_t>(Depth) * 2, ' ') + Node.Text + "\n";
    for (const TNavTreeNode& child : Node.Children)
        Flatten(child, Depth + 1, Out);
}

// Starts at depth 0, so the root line has no indent.
std::string Flatten(const TNavTreeNode& Node)
{
    std::string out;
    Flatten(Node, 0, out);
    return out;
}

// Degrees and decimal minutes, no variation model, the ILS layer of the
// map, and one country.
class NavPanelTree : public ::testing::Test {
protected:
    // DecimalMinutes makes positions read as degrees and decimal minutes, and runway ILS are
    // looked up in this ILS layer. CountryName knows only region ED; the empty string it returns
    // for any other region leaves the Country line out, as the NDB with region XX shows.
    NavPanelTree()
    {
        context.DecimalMinutes = true;
        context.IlsLayer = map.IlsLayer;
        context.CountryName = [](uint16_t region) {
            return region == EncodeRegionText("ED") ? std::string("Germany") : std::string();
        };
    }

    // Fails the test if the object is not described, but still returns the text of whatever the
    // root holds.
    std::string Tree(TGlobeObject* object)
    {
        TNavTreeNode root;
        EXPECT_TRUE(BuildCurrentNavaidTree(object, context, root));
        return Flatten(root);
    }

    TNavTestMap map;
    TNavPanelContext context;
};

} // namespace

TEST_F(NavPanelTree, VorLabelAndTypeFollowTheFlagWord)
{
    // The VOR's own variation (0x0180 of a turn = 2.109 degrees) is shown,
    // not the model's (none here, so 0).
    const std::string head = "  ICAO Id: FFM\n"
                             "  Region: ED\n"
                             "  Country: Germany\n"
                             "  Elevation: 400.00 ft.\n"
                             "  Frequency: 114.20\n"
                             "  Location: N50" + Deg + " 30.00, E08" + Deg + " 15.00\n"
                             "  Variation: 2.1\n"
                             "  Range: 130.00 nm.\n";
    // Across these cases class 1 reads TERMINAL, 2 LOW ALTITUDE, 3 HIGH ALTITUDE and 5 VOT, while
    // classes 0 and 4 add no Type line. The root label here has no colon, unlike the NDB, fix and
    // airport roots.
    struct Case { const char* name; uint16_t classAndFlags; std::string root; std::string last; };
    const Case cases[] = {
        {"VOR and DME, high altitude", 0x0311, "VOR/DME FRANKFURT", "  Type:  HIGH ALTITUDE\n"},
        {"VOR only, terminal",         0x0101, "VOR FRANKFURT",     "  Type:  TERMINAL\n"},
        {"DME only, low altitude",     0x0210, "DME FRANKFURT",     "  Type:  LOW ALTITUDE\n"},
        {"VOT",                        0x0511, "VOR/DME FRANKFURT", "  Type:  VOT\n"},
        {"class 4 has no type",        0x0411, "VOR/DME FRANKFURT", ""},
        {"class 0 has no type",        0x0011, "VOR/DME FRANKFURT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _tag_vor_rec r = VorRec("FFM", "ED", 50.5, 8.25, 114'200'000, "FRANKFURT");
        r.ClassAndFlags = c.classAndFlags;
        auto* vor = new TVorObject(map.VorLayer, nullptr);
        vor->AssignRecord(r);
        TNavTreeNode root;
        ASSERT_TRUE(BuildCurrentNavaidTree(vor, context, root));
        // The Type line comes last, after Range, and has two blanks after its colon.
        EXPECT_EQ(Flatten(root), c.root + "\n" + head + c.last);
        // The root item holds the kind code and the very object passed in, compared by address.
        EXPECT_EQ(root.Kind, kcVor);
        EXPECT_EQ(root.Object, vor);
    }
}

TEST_F(NavPanelTree, VorVariationWestIsNegative)
{
    _tag_vor_rec r = VorRec("FFM", "ED", 50.5, 8.25, 114'200'000);
    r.MagVar = 0xFC00;  // 354.375 degrees: 5.625 west
    auto* vor = new TVorObject(map.VorLayer, nullptr);
    vor->AssignRecord(r);
    // 0xFC00 is 64512 of 65536, past half a turn, so it reads as 354.375 - 360 = -5.625 and prints
    // with one decimal as -5.6.
    EXPECT_NE(Tree(vor).find("  Variation: -5.6\n"), std::string::npos);
}

TEST_F(NavPanelTree, NdbShowsSignedElevationAndKilohertz)
{
    // Region XX has no country, so no Country line follows Region.
    _tag_ndb_rec r = NdbRec("FR", "XX", 50.5, 8.25, 415, "FRANKFURT");
    // A negative elevation prints with its sign and two decimals, -20.00.
    r.Elevation = -20;
    auto* ndb = new TNdbObject(map.NdbLayer, nullptr);
    ndb->AssignRecord(r);
    // The record's own variation (0x0200) is not used: the model's is (0 here).
    EXPECT_EQ(Tree(ndb), "NDB: FRANKFURT\n"
                         "  ICAO Id: FR\n"
                         "  Region: XX\n"
                         "  Elevation: -20.00 ft.\n"
                         "  Frequency: 415.00\n"
                         "  Location: N50" + Deg + " 30.00, E08" + Deg + " 15.00\n"
                         "  Variation: 0.0\n"
                         "  Range: 25.00 nm.\n");
}

TEST_F(NavPanelTree, IntersectionListsItsAirwaysWithTheirNeighbours)
{
    auto* gps = new TGpsObject(map.GpsLayer, nullptr);
    // The second airway has no point before the intersection.
    gps->AssignRecord(GpsRec("DOLIP", "ED", 50.5, 8.25),
                      {Segment(kcJetRoute, "J12", "ABC", "DEF", 51.0, 9.0),
                       Segment(kcVictorAirway, "V5", "", "XYZ", 52.0, 10.0)});
    TNavTreeNode root;
    ASSERT_TRUE(BuildCurrentNavaidTree(gps, context, root));
    // Airways go into a Routes group after Variation, one item per segment in the given order. J12
    // shows both From and To; V5, whose point before is empty, shows only To. Type reads J for the
    // jet route and V for the victor airway.
    EXPECT_EQ(Flatten(root), "GPS DOLIP\n"
                             "  ICAO Id: DOLIP\n"
                             "  Region: ED\n"
                             "  Location: N50" + Deg + " 30.00, E08" + Deg + " 15.00\n"
                             "  Variation: 0.0\n"
                             "  Routes\n"
                             "    ICAO Id: J12\n"
                             "      Type: J\n"
                             "      From: ED.ABC @ N50" + Deg + " 0.00, E08" + Deg + " 0.00\n"
                             "      To: ED.DEF @ N51" + Deg + " 0.00, E09" + Deg + " 0.00\n"
                             "    ICAO Id: V5\n"
                             "      Type: V\n"
                             "      To: ED.XYZ @ N52" + Deg + " 0.00, E10" + Deg + " 0.00\n");
    EXPECT_EQ(root.Kind, kcGps);
    EXPECT_EQ(root.Object, gps);
    // The Routes group is the root's last child.
    const TNavTreeNode& routes = root.Children.back();
    ASSERT_EQ(routes.Children.size(), 2u);
    EXPECT_EQ(routes.Children[0].Kind, kcJetRoute);
    // Each airway item points into the object's own segment storage: its address must equal that
    // element, so the item refers to the segment rather than holding a copy.
    EXPECT_EQ(routes.Children[0].Segment, &gps->Segments()[0]);
    EXPECT_EQ(routes.Children[1].Kind, kcVictorAirway);
    EXPECT_EQ(routes.Children[1].Segment, &gps->Segments()[1]);
    // Only root and airway items carry anything.
    EXPECT_EQ(routes.Kind, 0);
    // Detail lines under an airway carry kind 0 as well.
    EXPECT_EQ(routes.Children[0].Children[0].Kind, 0);
}

TEST_F(NavPanelTree, IntersectionWithoutAirwaysHasNoRoutesGroup)
{
    auto* gps = new TGpsObject(map.GpsLayer, nullptr);
    gps->AssignRecord(GpsRec("DOLIP", "ED", 50.5, 8.25));
    // Without segments the Routes group is not made at all, not even empty.
    EXPECT_EQ(Tree(gps).find("Routes"), std::string::npos);
}

TEST_F(NavPanelTree, ControlCentreAtTheCentroidOfItsOutline)
{
    struct Case { const char* name; uint16_t boundaryKind; const char* kindLine; };
    // Boundary kinds 4 and 23 have names, and 23 is the last one. Kinds 0 and 24 fall outside the
    // names and add no line.
    const Case cases[] = {
        {"class C", 4, "  Boundary Kind: CLASS_C\n"},
        {"training, the last name", 23, "  Boundary Kind: TRAINING\n"},
        {"kind 0 has no line", 0, ""},
        {"kind past the table has no line", 24, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TControlCenterInfo r = CenterRec("EDGG");
        r.BoundaryKind = c.boundaryKind;
        auto* centre = new TCenterObject(map.CenterLayer, nullptr);
        centre->AssignRecord(r);
        // The loader closes the ring with the first point again: the
        // centroid averages five points, 50.4 N and 8.4 E.
        const _TagPointEntry ring[] = {{Units(50), Units(8)}, {Units(50), Units(9)}, {Units(51), Units(9)},
                                       {Units(51), Units(8)}};
        centre->SetOutline(ring);
        TNavTreeNode root;
        ASSERT_TRUE(BuildCurrentNavaidTree(centre, context, root));
        // Latitude (50 + 50 + 51 + 51 + 50) / 5 = 50.4 reads as 50 degrees 24.00 minutes, and
        // longitude (8 + 9 + 9 + 8 + 8) / 5 = 8.4 as 08 degrees 24.00. The Boundary Kind line,
        // when present, sits between Frequency and Location.
        EXPECT_EQ(Flatten(root), std::string("Control Center: EDGG\n"
                                             "  Center Name: EDGG Radar\n"
                                             "  Frequency: 127.73\n") +
                                     c.kindLine +
                                     "  Location: N50" + Deg + " 24.00, E08" + Deg + " 24.00\n"
                                     "  Variation: 0.0\n"
                                     "  Altitude Range: 0 to 66000\n");
        EXPECT_EQ(root.Kind, kcControlCenter);
    }
}

TEST_F(NavPanelTree, UserFixShowsItsPlace)
{
    auto* fix = new TFixObject(map.FixLayer, nullptr);
    fix->AssignRecord(FixRec("MYFIX01", 50.5, 8.25));
    TNavTreeNode root;
    ASSERT_TRUE(BuildCurrentNavaidTree(fix, context, root));
    // A fix shows only its place and variation, with no ICAO Id or Region line.
    EXPECT_EQ(Flatten(root), "FIX: MYFIX01\n"
                             "  Location: N50" + Deg + " 30.00, E08" + Deg + " 15.00\n"
                             "  Variation: 0.0\n");
    EXPECT_EQ(root.Kind, kcFix);
}

TEST_F(NavPanelTree, AirportWithFrequenciesRunwaysIlsAndParkings)
{
    // Runway 27R at 50 N 8.5 E heading 270. One ILS 0.02 degrees west with
    // course 270 serves 27R (the high end); one 0.02 degrees east with
    // course 90 serves the opposite end 9L (low end, listed first).
    auto addIls = [&](const char* ident, double lon, uint16_t course, const char* name) {
        _tag_ils_rec r = IlsRec(ident, 50.0, lon, ilsLocalizer | ilsGlideSlope, name);
        r.Course = course;
        auto* ils = new TIlsObject(map.IlsLayer, nullptr);
        ils->AssignRecord(r);
    };
    // IFRW is added before IFRE.
    addIls("IFRW", 8.48, 0xC000, "ILS 27R");
    addIls("IFRE", 8.52, 0x4000, "ILS 09L");
    _tag_rwy_rec runway = RunwayRec(50.0, 8.5, 27, rdRight);
    // 0xC000 is 270 degrees, matching runway 27R.
    runway.Heading = 0xC000;
    auto* airport = new TAirportObject(map.AirportLayer, nullptr);
    airport->AssignRecord(AirportRec("EDDF", 50.0, 8.5, "FRANKFURT MAIN"), {runway}, {{6, 118'300'000}, {1, 118'025'000}},
                          {ParkingRec(10, 5, 12, 50.01, 8.51), ParkingRec(1, 3, 2, 50.01, 8.52)});

    // The three lines shared by both ILS items, five levels deep (ten blanks); the values are
    // IlsRec's own.
    const std::string ils = "          Frequency: 110.70\n"
                            "          Elevation: 0.00 ft.\n"
                            "          Range: 0.00 nm.\n";
    TNavTreeNode root;
    ASSERT_TRUE(BuildCurrentNavaidTree(airport, context, root));
    // The runway label puts the record's own number and designator first and the opposite end
    // after it, so 27R pairs with 9L. IFRE serves the low end and is listed before IFRW even
    // though it was added later. Each ILS's Bearing is its course: 0x4000 gives 90.00 and 0xC000
    // gives 270.00. Frequencies here read "TOWER, 118.30", with a comma, and parkings keep the
    // order given.
    EXPECT_EQ(Flatten(root), "Airport: FRANKFURT MAIN\n"
                             "  ICAO Id: EDDF\n"
                             "  Location: N50" + Deg + " 0.00, E08" + Deg + " 30.00\n"
                             "  Elevation: 364.00 ft.\n"
                             "  Variation: 0.0\n"
                             "  Frequencies\n"
                             "    TOWER, 118.30\n"
                             "    ATIS, 118.03\n"
                             "  Runways\n"
                             "    27R/9L\n"
                             "      Location: N50" + Deg + " 0.00, E08" + Deg + " 30.00\n"
                             "      True heading: 270.00" + Deg + "\n"
                             "      Length x Width: 13123 x 197 ft.\n"
                             "      Elevation: 364.00 ft.\n"
                             "      Surface: ASPHALT\n"
                             "      ILS\n"
                             "        ICAO Id: IFRE @ ILS 09L\n" + ils +
                             "          Bearing: 90.00" + Deg + "\n"
                             "          Glideslope: 3.00" + Deg + "\n"
                             "        ICAO Id: IFRW @ ILS 27R\n" + ils +
                             "          Bearing: 270.00" + Deg + "\n"
                             "          Glideslope: 3.00" + Deg + "\n"
                             "  Parkings\n"
                             "    GATE A 5 - GATE HEAVY\n"
                             "    N PARKING 3 - RAMP GA\n");
    EXPECT_EQ(root.Kind, kcAirport);
    EXPECT_EQ(root.Object, airport);
}

TEST_F(NavPanelTree, AirportGroupsOnlyForArraysItHas)
{
    struct Case { const char* name; bool freq, runway, parking; };
    const Case cases[] = {
        {"none", false, false, false},
        {"frequencies only", true, false, false},
        {"runway without ILS, no parkings", false, true, false},
        {"parkings only", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<_tag_rwy_rec> runways;
        std::vector<_tag_freq_rec> freqs;
        std::vector<_tag_parking_rec41> parkings;
        if (c.freq)
            freqs.push_back({6, 118'300'000});
        if (c.runway)
            runways.push_back(RunwayRec(40.0, -70.0, 9, rdLeft));  // no ILS near it
        if (c.parking)
            parkings.push_back(ParkingRec(1, 3, 2, 50.01, 8.52));
        auto* airport = new TAirportObject(map.AirportLayer, nullptr);
        airport->AssignRecord(AirportRec("EDDF", 50.0, 8.5), runways, freqs, parkings);
        const std::string tree = Tree(airport);
        // Each group heading appears exactly when its array is non-empty. An empty array leaves
        // the group out rather than giving an empty heading.
        EXPECT_EQ(tree.find("  Frequencies\n") != std::string::npos, c.freq);
        // Runway 9 left pairs with 27 right, and its item follows the Runways line directly.
        EXPECT_EQ(tree.find("  Runways\n    9L/27R\n") != std::string::npos, c.runway);
        EXPECT_EQ(tree.find("  Parkings\n") != std::string::npos, c.parking);
        // A runway with no ILS near it gets no ILS group, and no other line mentions ILS.
        EXPECT_EQ(tree.find("ILS"), std::string::npos);
    }
}

TEST_F(NavPanelTree, IlsAndOtherObjectsAreNotDescribed)
{
    auto* ils = new TIlsObject(map.IlsLayer, nullptr);
    ils->AssignRecord(IlsRec("IFRA", 50.0, 8.5));
    auto* marker = new TMarkerObject(map.MarkerLayer, nullptr);
    marker->AssignRecord(MarkerRec(kcOuterMarker, 50.0, 8.5));
    TNavTreeNode root;
    // A text set before the calls shows whether a failed build touches the root.
    root.Text = "kept";
    EXPECT_FALSE(BuildCurrentNavaidTree(ils, context, root));
    EXPECT_FALSE(BuildCurrentNavaidTree(marker, context, root));
    EXPECT_FALSE(BuildCurrentNavaidTree(nullptr, context, root));
    // None of the three failed calls changed the root.
    EXPECT_EQ(root.Text, "kept");
}

TEST_F(NavPanelTree, DegreesMinutesSecondsWhenAsked)
{
    // With DecimalMinutes off, positions read degrees, minutes and seconds, with three decimals of
    // seconds.
    context.DecimalMinutes = false;
    auto* fix = new TFixObject(map.FixLayer, nullptr);
    fix->AssignRecord(FixRec("MYFIX01", 50.5, -8.25));
    // 8.25 W becomes 8 degrees 15 minutes 0 seconds. In this form degrees are not padded, so it
    // reads W8, not W08.
    EXPECT_NE(Tree(fix).find("  Location: N50" + Deg + " 30' 0.000\", W8" + Deg + " 15' 0.000\"\n"),
              std::string::npos);
}

// ---------------------------------------------------------------------------
// Procedures

namespace {

// 218,700,000 units are 40.5 degrees, 219,037,500 are 40.5625; -398,250,000
// are -73.75.
const char* const ProcedureFile = R"(<?xml version="1.0"?>
<DPSTAR>
  <DP description="CIVET 5A">
    <WAYPOINT kind="V" freq="115400000" id="CRI" name="Canarsie" lat="218700000" lon="-398250000" alt="3000" speed="210"/>
    <WAYPOINT kind="I" freq="0" id="ROBER" name="Rober" lat="219037500" lon="-399600000" alt="5000" speed="250"/>
    <TRANSITION Description="GMN">
      <WAYPOINT kind="N" freq="338000000" id="GM" name="Gorman" lat="218700000" lon="-399600000" alt="7000" speed="250"/>
    </TRANSITION>
  </DP>
  <DP description="EMPTY 1"/>
  <APPROACH description="ILS 25L">
    <WAYPOINT kind="I" freq="0" id="FAF" name="Final" lat="216000000" lon="-405000000" alt="2000" speed="160"/>
  </APPROACH>
</DPSTAR>
)";

// Flattens each top-level item at depth 0, one after the other.
std::string Flatten(const std::vector<TNavTreeNode>& Items)
{
    std::string out;
    for (const TNavTreeNode& item : Items)
        Flatten(item, 0, out);
    return out;
}

} // namespace

TEST(DpStarTree, ProceduresWaypointsAndTransitions)
{
    std::vector<TNavTreeNode> items;
    // Top items group procedures by kind, "DP" and "Approaches", each listing its procedures by
    // description; EMPTY 1, with no waypoint, still gets an item. A waypoint line reads kind - id,
    // name, position, feet, knots, then mhz only when the frequency is not 0, so 115400000 gives
    // 115.40. Positions are units / 5,400,000: for example, 219,037,500 / 5,400,000 = 40.5625,
    // which is 40 degrees 33.75 minutes. Transitions sit in a Transitions group under their
    // procedure, named by Description.
    BuildDpStarTree(LoadDPSTARFromText(ProcedureFile), true, items);
    // No STAR element: no STAR item. Frequency 0 adds nothing.
    EXPECT_EQ(Flatten(items),
              "DP\n"
              "  CIVET 5A\n"
              "    V - CRI, Canarsie, N40" + Deg + " 30.00, W73" + Deg + " 45.00, 3000 ft, 210 kts, 115.40 mhz\n"
              "    I - ROBER, Rober, N40" + Deg + " 33.75, W74" + Deg + " 0.00, 5000 ft, 250 kts\n"
              "    Transitions\n"
              "      GMN\n"
              "        N - GM, Gorman, N40" + Deg + " 30.00, W74" + Deg + " 0.00, 7000 ft, 250 kts, 338.00 mhz\n"
              "  EMPTY 1\n"
              "Approaches\n"
              "  ILS 25L\n"
              "    I - FAF, Final, N40" + Deg + " 0.00, W75" + Deg + " 0.00, 2000 ft, 160 kts\n");
    // Waypoint items carry their position; the others carry nothing.
    const TNavTreeNode& cri = items[0].Children[0].Children[0];
    EXPECT_TRUE(cri.HasPoint);
    // PointLat and PointLon keep the file's raw units, not degrees.
    EXPECT_EQ(cri.PointLat, 218'700'000);
    EXPECT_EQ(cri.PointLon, -398'250'000);
    // Waypoint items use niDetail, while the top group uses niItem.
    EXPECT_EQ(cri.Image, niDetail);
    // The procedure item itself has no point.
    EXPECT_FALSE(items[0].Children[0].HasPoint);
    EXPECT_EQ(items[0].Image, niItem);
}

TEST(DpStarTree, BadWaypointKeepsWhatWasReadBeforeIt)
{
    // The STAR's waypoint has a latitude that is not a number.
    const std::string text = R"(<DPSTAR><DP description="A"><WAYPOINT kind="V" freq="0" id="X" name="X" lat="1" lon="2" alt="3" speed="4"/></DP>
<STAR description="B"><WAYPOINT kind="V" freq="0" id="Y" name="Y" lat="north" lon="2" alt="3" speed="4"/></STAR></DPSTAR>)";
    std::vector<TNavTreeNode> items;
    // The error leaves BuildDpStarTree after items has already received entries, and those entries
    // stay.
    EXPECT_THROW(BuildDpStarTree(LoadDPSTARFromText(text), true, items), EDpStarError);
    // The DP group keeps A's one waypoint. The STAR group holds B, which has no waypoint because
    // the bad one was never added.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Children[0].Children.size(), 1u);
    // A STAR group is labelled "STAR".
    EXPECT_EQ(items[1].Text, "STAR");
    EXPECT_EQ(items[1].Children[0].Text, "B");
    EXPECT_TRUE(items[1].Children[0].Children.empty());
}
