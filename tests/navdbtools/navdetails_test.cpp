// The database window's details of a navaid: the lines for each kind, the
// status summary, whether the plan takes it, a runway's line with the ILS
// serving its ends, and the procedure names of a procedure document. No
// variation model is given, so only an airport's own variation is not 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "map/navaids.h"
#include "navdbtools/navdetails.h"
#include "plan/sidstar.h"
#include "tests/map/navtestmap.h"

namespace {

using V = std::vector<std::string>;
// The degree sign as UTF-8, as its name says; every expected variation and location line puts it
// after its degree values.
const std::string Deg = "\xC2\xB0";
// The location line for each navaid in this file placed at 50.5 N 8.25 E. 0.5 degree reads as
// 30.00 minutes and 0.25 as 15.00, and the longitude's degrees are padded to two digits, so 8
// shows as 08.
const std::string Place = "Location: N50" + Deg + " 30.00, E08" + Deg + " 15.00";

class NavDetails : public ::testing::Test {
protected:
    // Keeps the second and third arguments the same in every test, so the expected lines differ
    // only by the object passed in.
    TNavaidDetails Describe(const TGlobeObject* Object) { return DescribeNavaid(Object, true, nullptr); }

    // gtest builds a new fixture for each test, so objects one test creates in these layers never
    // show up in another.
    TNavTestMap map;
};

} // namespace

TEST_F(NavDetails, Airport)
{
    TAirportInfo r = AirportRec("EDDF", 50.5, 8.25, "FRANKFURT MAIN");
    r.MagVar = static_cast<uint16_t>(-1183);  // 6.5 degrees west as a signed fraction of a turn
    auto* airport = new TAirportObject(map.AirportLayer, nullptr);
    // Frequencies are pairs of a code and a frequency in hertz. The lines keep their order: code 6
    // comes first as TOWER and code 1 second as ATIS.
    airport->AssignRecord(r, {}, {{6, 118'300'000}, {1, 118'025'000}});
    const TNavaidDetails d = Describe(airport);
    EXPECT_TRUE(d.Known);
    EXPECT_TRUE(d.CanSendToPlan);
    // The summary reads the ident, the name in parentheses, then the position in decimal degrees
    // with four places.
    EXPECT_EQ(d.Summary, "EDDF (FRANKFURT MAIN) @ 50.5000, 8.2500");
    // Variation -1183 of a 65536 turn is -1183 * 360 / 65536 = -6.498 degrees, shown with one
    // decimal as -6.5. The frequency 118,025,000 Hz shows with two decimals as 118.03.
    EXPECT_EQ(d.Lines, (V{"Airport: FRANKFURT MAIN", "ICAO Id: EDDF", Place, "Variation: -6.5" + Deg,
                          "Elevation: 364 ft", "TOWER: 118.30", "ATIS: 118.03"}));
}

TEST_F(NavDetails, VorLabelAndType)
{
    // In these cases the high byte of ClassAndFlags picks the Type line: 3 is HIGH ALTITUDE, 5 is
    // VOT and 0 gives none. The low byte picks the label: 0x11 gives VOR/DME, 0x01 gives VOR and
    // 0x10 gives DME.
    struct Case { const char* name; uint16_t classAndFlags; const char* first; V tail; };
    const Case cases[] = {
        {"VOR and DME, high altitude", 0x0311, "VOR/DME: FRANKFURT", {"Type: HIGH ALTITUDE"}},
        {"VOR only, VOT", 0x0501, "VOR: FRANKFURT", {"Type: VOT"}},
        {"pure DME, class 0", 0x0010, "DME: FRANKFURT", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 114,200,000 Hz shows in the VOR lines with three decimals as 114.200.
        _tag_vor_rec r = VorRec("FFM", "ED", 50.5, 8.25, 114'200'000, "FRANKFURT");
        r.ClassAndFlags = c.classAndFlags;
        auto* vor = new TVorObject(map.VorLayer, nullptr);
        vor->AssignRecord(r);
        const TNavaidDetails d = Describe(vor);
        // The model's variation (none: 0), not the VOR's own.
        V lines{c.first, "ICAO Id: FFM", "Region: ED", "Frequency: 114.200", Place, "Variation: 0.0" + Deg,
                "Elevation: 400 ft", "Range: 130.0 nm"};
        // When the class gives a Type line it comes after Range; class 0 adds nothing.
        lines.insert(lines.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(d.Lines, lines);
        EXPECT_EQ(d.Summary, "FFM (FRANKFURT) @ 50.5000, 8.2500");
        EXPECT_TRUE(d.CanSendToPlan);
    }
}

TEST_F(NavDetails, IlsWithoutNameShowsItsIdentAndStaysOutOfThePlan)
{
    auto* ils = new TIlsObject(map.IlsLayer, nullptr);
    ils->AssignRecord(IlsRec("IFRA", 50.5, 8.25, ilsLocalizer, ""));
    const TNavaidDetails d = Describe(ils);
    EXPECT_TRUE(d.Known);
    // The ILS is described, yet the plan will not take it, unlike the other described kinds here.
    EXPECT_FALSE(d.CanSendToPlan);
    // With an empty name the label falls back to the ident, so IFRA is both label and ICAO Id.
    EXPECT_EQ(d.Lines, (V{"ILS: IFRA", "ICAO Id: IFRA", "Frequency: 110.700", Place, "Variation: 0.0" + Deg,
                          "Elevation: 0 ft", "Range: 0.0 nm"}));
}

TEST_F(NavDetails, NdbIntersectionAndFix)
{
    auto* ndb = new TNdbObject(map.NdbLayer, nullptr);
    ndb->AssignRecord(NdbRec("FR", "ED", 50.5, 8.25, 415, "FRANKFURT"));
    // An NDB frequency of 415 shows with two decimals, where a VOR shows three.
    EXPECT_EQ(Describe(ndb).Lines, (V{"NDB: FRANKFURT", "ICAO Id: FR", "Region: ED", "Frequency: 415.00", Place,
                                      "Variation: 0.0" + Deg, "Elevation: 300 ft", "Range: 25.0 nm"}));

    auto* gps = new TGpsObject(map.GpsLayer, nullptr);
    gps->AssignRecord(GpsRec("DOLIP", "ED", 50.5, 8.25));
    const TNavaidDetails g = Describe(gps);
    // An intersection has no frequency, elevation or range line.
    EXPECT_EQ(g.Lines, (V{"GPS: DOLIP", "ICAO Id: DOLIP", "Region: ED", Place, "Variation: 0.0" + Deg}));
    // GpsRec is given no name here, and the summary shows the ident inside the parentheses too.
    EXPECT_EQ(g.Summary, "DOLIP (DOLIP) @ 50.5000, 8.2500");

    auto* fix = new TFixObject(map.FixLayer, nullptr);
    fix->AssignRecord(FixRec("MYFIX01", 50.5, 8.25));
    const TNavaidDetails f = Describe(fix);
    EXPECT_EQ(f.Lines, (V{"FIX: MYFIX01", Place, "Variation: 0.0" + Deg}));
    // A fix has no ICAO Id or region line, and its summary leaves out the parenthesized name
    // altogether.
    EXPECT_EQ(f.Summary, "MYFIX01 @ 50.5000, 8.2500");
    EXPECT_TRUE(f.CanSendToPlan);
}

TEST_F(NavDetails, OtherObjectsAreNotDescribed)
{
    auto* marker = new TMarkerObject(map.MarkerLayer, nullptr);
    marker->AssignRecord(MarkerRec(kcOuterMarker, 50, 8));
    const TNavaidDetails d = Describe(marker);
    // A marker is not one of the described kinds. Known and CanSendToPlan are false and no line is
    // made.
    EXPECT_FALSE(d.Known);
    EXPECT_FALSE(d.CanSendToPlan);
    EXPECT_TRUE(d.Lines.empty());
    // A null object gives an unknown result rather than a failure.
    EXPECT_FALSE(Describe(nullptr).Known);
}

TEST_F(NavDetails, RunwayLineWithTheIlsOfItsEnds)
{
    // Runway 9L at 50 N 8.5 E, heading 90. An ILS 0.02 degrees east with
    // course 90 serves 9L (First); one 0.02 degrees west with course 270
    // serves 27R (Second).
    _tag_rwy_rec runway = RunwayRec(50.0, 8.5, 9, rdLeft);
    // 0x4000 of a 65536 turn is 90 degrees.
    runway.Heading = 0x4000;
    // RunwayDetailText prints Length and Width as stored, 7000x150, with no unit conversion.
    runway.Length = 7000;
    runway.Width = 150;
    // Adds one ILS to the given map's ILS layer at 50 N and the given longitude. Course 0x4000 is
    // 90 degrees and 0xC000 is 270.
    auto addIls = [&](TNavTestMap& m, double lon, uint16_t course, int32_t hz, uint16_t flags) {
        _tag_ils_rec r = IlsRec("IXX", 50.0, lon, flags);
        r.Course = course;
        r.Freq = hz;
        (new TIlsObject(m.IlsLayer, nullptr))->AssignRecord(r);
    };
    const uint16_t gsDme = ilsLocalizer | ilsGlideSlope | ilsDme;
    const uint16_t backCourse = ilsLocalizer | ilsBackCourse;

    // With no ILS in the layer, or no layer at all, the text ends after the surface.
    EXPECT_EQ(RunwayDetailText(runway, map.IlsLayer), "9L/27R (7000x150) ASPHALT");
    EXPECT_EQ(RunwayDetailText(runway, nullptr), "9L/27R (7000x150) ASPHALT");

    TNavTestMap low;
    addIls(low, 8.52, 0x4000, 110'700'000, gsDme);
    // Only the first end is served. Its frequency, 110.70, follows " - " with its GS and DME
    // flags, and the text keeps a trailing blank.
    EXPECT_EQ(RunwayDetailText(runway, low.IlsLayer), "9L/27R (7000x150) ASPHALT - 110.70 GS DME ");

    TNavTestMap high;
    addIls(high, 8.48, 0xC000, 111'100'000, backCourse);
    // Only the second end is served. The first end's slot shows 000.00, and the second frequency
    // follows "@" with no blank, then LOC/BK for the back course.
    EXPECT_EQ(RunwayDetailText(runway, high.IlsLayer), "9L/27R (7000x150) ASPHALT - 000.00 @111.10 LOC/BK");

    TNavTestMap both;
    addIls(both, 8.48, 0xC000, 111'100'000, backCourse);
    addIls(both, 8.52, 0x4000, 110'700'000, gsDme);
    // With both ends served, the second part starts " @ " right after the first end's trailing
    // blank, which leaves two blanks before the "@".
    EXPECT_EQ(RunwayDetailText(runway, both.IlsLayer),
              "9L/27R (7000x150) ASPHALT - 110.70 GS DME  @ 111.10 LOC/BK");
    int32_t first = 0;
    int32_t second = 0;
    // Returns the number of ends matched. first and second receive ILS positions in the layer in
    // the order the ILS were added: the 8.52 ILS, added second, is 1, and the 8.48 one is 0.
    EXPECT_EQ(MatchRunwayIls(both.IlsLayer, first, second, runway), 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    runway.Designator = rdNone;
    runway.Number = 36;
    runway.Heading = 0;
    // Number 36 has no designator, so the opposite end is 36 - 18 = 18 and no letter is added to
    // either end.
    EXPECT_EQ(RunwayDetailText(runway, map.IlsLayer), "36/18 (7000x150) ASPHALT");
}

TEST(ProcedureNames, OnlyProceduresDirectlyUnderTheRoot)
{
    // Only DP, STAR and APPROACH elements directly under DPSTAR give names. The DP inside OTHER
    // and the TRANSITION inside a DP add none.
    const TProcedureNames names = ReadProcedureNames(LoadDPSTARFromText(
        R"(<DPSTAR><DP description="TOBAK 1A"/><OTHER><DP description="hidden"/></OTHER>)"
        R"(<DP description="ANEKI 2B"><TRANSITION Description="T"/></DP><APPROACH description="ILS 25R"/>)"
        R"(<DP/></DPSTAR>)"));
    // Names stay in document order, and a DP with no description gives an empty name rather than
    // being skipped.
    EXPECT_EQ(names.Dp, (V{"TOBAK 1A", "ANEKI 2B", ""}));
    EXPECT_TRUE(names.Star.empty());
    EXPECT_EQ(names.Approach, (V{"ILS 25R"}));
}
