// FSX plan files: the writer's exact layout, escaping, reading a file written
// the way the simulator writes it (data/fsx_eddf_kjfk.pln, hand-written:
// BOM, CR LF, a comment, a user waypoint without ICAO element, mixed-case
// type, blanks around an ident, a waypoint missing from the database and one
// with an impossible latitude), the round trip, points the database does not
// hold kept where the file puts them, and every way a read or a save fails
// without touching what was there.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cerrno>

#include "fake_navlookup.h"
#include "plan/fsplanparser.h"
#include "plan/fsxplanfile.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "testutil.h"
#include "kvxtestdata.h"

namespace {

// Converts degrees to the integer globe units the database records hold. The tests below compare
// positions read back with EXPECT_DOUBLE_EQ against the same degrees, so they rely on binary
// fractions of a degree converting both ways without loss.
int32_t Globe(long double Degrees) { return DegreesToGlobeUnits(Degrees); }

// Every position is a binary fraction of a degree, so each formatted
// second below is exact.
TFakeNavLookup EuropeDatabase()
{
    // Each station sits at the position of the matching leg in EddfKjfkPlan, so writing that plan
    // finds every station at its leg's position. TOBAK lies where the jet-route leg is, so on
    // reading that leg comes back as an intersection.
    TFakeNavLookup db;
    TPlanAirport eddf;
    eddf.Info = FakeAirport("EDDF", "Frankfurt/Main", Globe(50.515625), Globe(8.578125), 364);
    TPlanAirport kjfk;
    kjfk.Info = FakeAirport("KJFK", "Kennedy Intl", Globe(40.640625), Globe(-73.78125), 13);
    db.Airports = {eddf, kjfk};
    _tag_vor_rec ffm = FakeVor("FFM", "Frankfurt", "ED", Globe(50.5), Globe(8.75), 114'200'000);
    // HandWrittenFile expects the FFM leg to carry wMagDev 5.625, taken from this field. CHA has
    // no MagVar set here and gets 2.5 from the grid.
    ffm.MagVar = 1024;
    // TRN's region "LA" holds an "A", so the writer gives TRN no ICAORegion (see SimulatorLayout).
    db.Vors = {ffm, FakeVor("TRN", "Tirana", "LA", Globe(41.5), Globe(19.75), 116'300'000)};
    db.Ndbs = {FakeNdb("CHA", "Charlie", "ED", Globe(49.875), Globe(8.625), 367'000'000)};
    db.Gps = {FakeGps("TOBAK", "ED", Globe(50.25), Globe(7.0))};
    return db;
}

// Starts from MakeLegRecord's defaults for the kind and sets only the ident, name, position and
// altitude. Every other field stays as that function leaves it.
TLegRecord Leg(uint16_t Kind, const char* Ident, const char* Name, double Lat, double Lon, double Alt)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    leg.nAlt = Alt;
    return leg;
}

// Starts and ends at airports, which both writers require (see
// RefusalsAndFailedWritesKeepTheOldFile). The legs are in route order, not in geographic order.
// The header comes from MakeSimPlanHeader, and SimulatorLayout spells out what it yields: title
// "EDDF to KJFK", description "EDDF, KJFK", cruising altitude 35000, and RouteType 2 written as
// HighAlt.
TSimPlanData EddfKjfkPlan()
{
    TSimPlanData plan;
    plan.Legs = {
        Leg(kcAirport, "EDDF", "Frankfurt/Main", 50.515625, 8.578125, 364),
        Leg(kcVor, "FFM", "Frankfurt", 50.5, 8.75, 12000),
        Leg(kcJetRoute, "TOBAK", "UL607", 50.25, 7.0, 35000),
        Leg(kcVor, "TRN", "Tirana", 41.5, 19.75, 35000),
        Leg(kcNdb, "CHA", "Charlie", 49.875, 8.625, 30000),
        Leg(kcAirport, "KJFK", "Kennedy Intl", 40.640625, -73.78125, 13),
    };
    TDepartureChoice choice;
    choice.StartPosition = "25C";
    choice.RouteType = 2;
    choice.FlightType = 1;  // FSX plans always state IFR
    plan.Header = MakeSimPlanHeader(plan.Legs, choice);
    return plan;
}

// Puts a CR before each LF, turning the LF-only expected text into the writer's CR LF lines:
// "a\nb" gives "a\r\nb". A CR already in front of an LF would be doubled, so the input must use
// bare LF.
std::string Crlf(const std::string& Lines)
{
    std::string out;
    for (const char c : Lines) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Data that a failed read must not touch: one leg, KEEP, and the title "kept". If either changes,
// the reader wrote into its output before it failed.
TSimPlanData Sentinel()
{
    TSimPlanData d;
    d.Header.Title = "kept";
    d.Legs = {Leg(kcVor, "KEEP", "kept", 1, 2, 3)};
    return d;
}

// ASSERT_EQ here returns only from this helper, so the calling loop goes on to its next case after
// a wrong leg count.
void ExpectSentinel(const TSimPlanData& d)
{
    EXPECT_EQ(d.Header.Title, "kept");
    ASSERT_EQ(d.Legs.size(), 1u);
    EXPECT_EQ(LegIdent(d.Legs[0]), "KEEP");
}

}  // namespace

TEST(FsxPlanWrite, SimulatorLayout)
{
    const TFakeNavLookup db = EuropeDatabase();
    // Seconds are kept within 0.01..59.99: 50.5 degrees has none and gets
    // 0.01; 7 degrees is written just short of it. TRN's region "LA" holds
    // an "A" and is left out; the jet-route leg carries its airway.
    const std::string expected = Crlf(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
        " <Descr>AceXML Document</Descr>\n"
        " <FlightPlan.FlightPlan>\n"
        "   <Title>EDDF to KJFK</Title>\n"
        "    <FPType>IFR</FPType>\n"
        "    <CruisingAlt>35000</CruisingAlt>\n"
        "    <DepartureID>EDDF</DepartureID>\n"
        "    <DepartureLLA>N50\xC2\xB0 30' 56.25000\",E8\xC2\xB0 34' 41.25000\",+000364.00</DepartureLLA>\n"
        "    <DestinationID>KJFK</DestinationID>\n"
        "    <DestinationLLA>N40\xC2\xB0 38' 26.25000\",W73\xC2\xB0 46' 52.50000\",+000013.00</DestinationLLA>\n"
        "   <Descr>EDDF, KJFK</Descr>\n"
        "   <RouteType>HighAlt</RouteType>\n"
        "   <DeparturePosition>25C</DeparturePosition>\n"
        "   <DepartureName>Frankfurt/Main</DepartureName>\n"
        "   <DestinationName>Kennedy Intl</DestinationName>\n"
        "    <AppVersion>\n"
        "      <AppVersionMajor>10</AppVersionMajor>\n"
        "      <AppVersionBuild>60905</AppVersionBuild>\n"
        "    </AppVersion>\n"
        "    <ATCWaypoint id=\"EDDF\">\n"
        "      <ATCWaypointType>Airport</ATCWaypointType>\n"
        "      <WorldPosition>N50\xC2\xB0 30' 56.25000\",E8\xC2\xB0 34' 41.25000\",+000364.00</WorldPosition>\n"
        "      <ICAO>\n"
        "        <ICAOIdent>EDDF</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "    <ATCWaypoint id=\"FFM\">\n"
        "      <ATCWaypointType>VOR</ATCWaypointType>\n"
        "      <WorldPosition>N50\xC2\xB0 30' 0.01000\",E8\xC2\xB0 45' 0.01000\",+012000.00</WorldPosition>\n"
        "      <ICAO>\n"
        "        <ICAORegion>ED</ICAORegion>\n"
        "        <ICAOIdent>FFM</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "    <ATCWaypoint id=\"TOBAK\">\n"
        "      <ATCWaypointType>Intersection</ATCWaypointType>\n"
        "      <WorldPosition>N50\xC2\xB0 15' 0.01000\",E6\xC2\xB0 59' 59.99000\",+035000.00</WorldPosition>\n"
        "      <ATCAirway>UL607</ATCAirway>\n"
        "      <ICAO>\n"
        "        <ICAOIdent>TOBAK</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "    <ATCWaypoint id=\"TRN\">\n"
        "      <ATCWaypointType>VOR</ATCWaypointType>\n"
        "      <WorldPosition>N41\xC2\xB0 30' 0.01000\",E19\xC2\xB0 45' 0.01000\",+035000.00</WorldPosition>\n"
        "      <ICAO>\n"
        "        <ICAOIdent>TRN</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "    <ATCWaypoint id=\"CHA\">\n"
        "      <ATCWaypointType>NDB</ATCWaypointType>\n"
        "      <WorldPosition>N49\xC2\xB0 52' 30.00000\",E8\xC2\xB0 37' 30.00000\",+030000.00</WorldPosition>\n"
        "      <ICAO>\n"
        "        <ICAORegion>ED</ICAORegion>\n"
        "        <ICAOIdent>CHA</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "    <ATCWaypoint id=\"KJFK\">\n"
        "      <ATCWaypointType>Airport</ATCWaypointType>\n"
        "      <WorldPosition>N40\xC2\xB0 38' 26.25000\",W73\xC2\xB0 46' 52.50000\",+000013.00</WorldPosition>\n"
        "      <ICAO>\n"
        "        <ICAOIdent>KJFK</ICAOIdent>\n"
        "      </ICAO>\n"
        "    </ATCWaypoint>\n"
        "  </FlightPlan.FlightPlan>\n"
        "</SimBase.Document>\n");
    // Each position is written as degrees, minutes and seconds with five decimals. For example,
    // 50.515625 is 50 degrees; 0.515625 x 60 = 30.9375 minutes; 0.9375 x 60 = 56.25 seconds; hence
    // 30' 56.25000".
    EXPECT_EQ(FsxPlanText(EddfKjfkPlan(), db), expected);

    TTempDir dir;
    // The file must hold exactly the text FsxPlanText gives, so the save adds nothing and keeps
    // the CR LF line ends.
    const TSimPlanResult r = WriteFsxPlanFile(dir.File("eddf.pln"), EddfKjfkPlan(), db);
    EXPECT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(ReadFileText(dir.File("eddf.pln")), expected);
}

TEST(FsxPlanWrite, WaypointKindsAndRegions)
{
    // Procedure and transition kinds are named by their station type; a
    // station with a one-letter region keeps it, one that is not found or
    // has region "AK" (an "A" first) or none gives no ICAORegion.
    TFakeNavLookup db;
    // Every leg below is named X, which is no station's ident, yet the VOR or NDB at the leg's
    // position still supplies its region. The kcFix leg at ONE's position gets type User and no
    // region, so the leg's kind decides the written type.
    db.Vors = {FakeVor("ONE", "", "K", Globe(10), Globe(10), 0), FakeVor("AKV", "", "AK", Globe(20), Globe(20), 0),
               FakeVor("NOR", "", "", Globe(30), Globe(30), 0)};
    db.Ndbs = {FakeNdb("NDB", "", "LF", Globe(-10), Globe(-10), 0)};
    struct Case { const char* name; uint16_t kind; double lat, lon; const char* type; const char* region; };
    const Case cases[] = {
        {"star vor", kcStarVor, 10, 10, "VOR", "K"},
        {"approach ndb", kcApproachNdb, -10, -10, "NDB", "LF"},
        {"vor region with A", kcVor, 20, 20, "VOR", nullptr},
        {"vor without region", kcVor, 30, 30, "VOR", nullptr},
        {"ndb not in database", kcNdb, 45, 45, "NDB", nullptr},
        {"user waypoint", kcFix, 10, 10, "User", nullptr},
        {"runway", kcRunway, 10, 10, "Intersection", nullptr},
    };
    // Each case writes a one-leg plan and reads its first ATCWaypoint back with pugixml, so the
    // checks do not depend on the writer's spacing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimPlanData plan;
        plan.Legs = {Leg(c.kind, "X", "", c.lat, c.lon, 0)};
        pugi::xml_document doc;
        const std::string text = FsxPlanText(plan, db);
        ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
        const pugi::xml_node w = doc.child("SimBase.Document").child("FlightPlan.FlightPlan").child("ATCWaypoint");
        EXPECT_STREQ(w.child_value("ATCWaypointType"), c.type);
        // The ICAORegion element must be missing exactly when the case expects no region; an empty
        // element would not count as missing.
        EXPECT_EQ(w.child("ICAO").child("ICAORegion").empty(), c.region == nullptr);
        if (c.region) {
            EXPECT_STREQ(w.child("ICAO").child_value("ICAORegion"), c.region);
        }
        // None of these kinds carries an airway, so no ATCAirway element may appear.
        EXPECT_FALSE(w.child("ATCAirway"));
    }
}

TEST(FsxPlanWrite, TextsAreEscaped)
{
    TSimPlanData plan;
    // Idents and names hold &, <, > and quotes, and the last name holds a CR LF. This checks
    // escaping both in element text and in the id attribute.
    plan.Legs = {Leg(kcAirport, "A&<\"", "Rhein <&> \"Main\"", 50, 8, 0),
                 Leg(kcVictorAirway, "B>", "V<1>", 51, 9, 0), Leg(kcAirport, "C", "Line\r\nbreak", 52, 10, 0)};
    plan.Header = MakeSimPlanHeader(plan.Legs, TDepartureChoice{"GATE <1> & \"2\"", 0, 0});
    const std::string text = FsxPlanText(plan, TNoNavaidLookup{});
    // In element text only &, < and > are escaped; the quotes stay as they are.
    EXPECT_NE(text.find("<DepartureName>Rhein &lt;&amp;&gt; \"Main\"</DepartureName>"), std::string::npos);
    // Inside the quoted attribute value the quote is escaped as well.
    EXPECT_NE(text.find("<ATCWaypoint id=\"A&amp;&lt;&quot;\">"), std::string::npos);
    // A CR LF inside a text becomes two blanks, as in the FS2004 writer, so no line break reaches
    // a value.
    EXPECT_NE(text.find("<DestinationName>Line  break</DestinationName>"), std::string::npos);

    // Any XML reader gets the texts back as they were.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    const pugi::xml_node fp = doc.child("SimBase.Document").child("FlightPlan.FlightPlan");
    // The title joins the first and last idents with " to ", and an XML reader gets it back
    // unescaped.
    EXPECT_STREQ(fp.child_value("Title"), "A&<\" to C");
    EXPECT_STREQ(fp.child_value("DeparturePosition"), "GATE <1> & \"2\"");
    EXPECT_STREQ(fp.child("ATCWaypoint").attribute("id").value(), "A&<\"");
    // The second leg is a victor-airway leg and carries its name as ATCAirway, so the airway
    // element is written for more than jet routes.
    EXPECT_STREQ(fp.child("ATCWaypoint").next_sibling("ATCWaypoint").child_value("ATCAirway"), "V<1>");
}

TEST(FsxPlanRead, HandWrittenFile)
{
    const TFakeNavLookup db = EuropeDatabase();
    TSimPlanData data = Sentinel();
    // The hand-written file goes through the whole reader. Because it starts from the Sentinel
    // data, the checks below show that the legs and header are replaced, not appended to.
    const TSimPlanResult r = TFsFlightPlanParser(KVX_TEST_DATA_DIR "/fsx_eddf_kjfk.pln", db).Read(data);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Format, TSimPlanFormat::Fsx);

    // MISSG is not in the database: a user waypoint where the file puts it.
    // BADPOS has latitude 95 and is dropped. WP001 has no ICAO element and
    // is named by its id.
    struct Expect { uint16_t kind; const char* ident; const char* name; double lat, lon, alt; };
    // Stations come back with altitude 0, and the two airports with 364 and 13.
    const Expect legs[] = {
        {kcAirport, "EDDF", "Frankfurt/Main", 50.515625, 8.578125, 364},
        {kcVor, "FFM", "Frankfurt", 50.5, 8.75, 0},
        {kcNdb, "CHA", "Charlie", 49.875, 8.625, 0},
        {kcGps, "TOBAK", "ED.TOBAK", 50.25, 7.0, 0},
        {kcFix, "MISSG", "MISSG", 52, -10, 0},
        {kcFix, "WP001", "WP001", 278'145'750 / 5.4e6, -20.25, 0},
        {kcAirport, "KJFK", "Kennedy Intl", 40.640625, -73.78125, 13},
    };
    ASSERT_EQ(data.Legs.size(), std::size(legs));
    for (size_t i = 0; i < std::size(legs); ++i) {
        SCOPED_TRACE(legs[i].ident);
        const TLegRecord& leg = data.Legs[i];
        EXPECT_EQ(leg.wType, legs[i].kind);
        EXPECT_EQ(LegIdent(leg), legs[i].ident);
        EXPECT_EQ(LegName(leg), legs[i].name);
        // WP001's expected latitude is given in globe units at 5,400,000 per degree: 278,145,750
        // is 51 degrees (275,400,000) plus 30 minutes of 90,000 plus 30.5 seconds of 1,500.
        EXPECT_DOUBLE_EQ(leg.nLatY, legs[i].lat);
        EXPECT_DOUBLE_EQ(leg.nLonX, legs[i].lon);
        EXPECT_DOUBLE_EQ(leg.nAlt, legs[i].alt);
    }
    // Only BADPOS is listed. MISSG, which is missing from the database, is still read as a user
    // waypoint and so is not a loss.
    EXPECT_EQ(r.LeftOut, (std::vector<std::string>{"BADPOS"}));
    // The frequency comes from the database record: 114'200'000 in the record is read back as
    // 114.2.
    EXPECT_DOUBLE_EQ(data.Legs[1].nFreq, 114.2);
    EXPECT_DOUBLE_EQ(data.Legs[1].wMagDev, 5.625);
    EXPECT_DOUBLE_EQ(data.Legs[2].wMagDev, 2.5);  // the grid's value

    const TSimPlanHeader& h = data.Header;
    EXPECT_EQ(h.Title, "EDDF to KJFK");
    EXPECT_EQ(h.Description, "EDDF, KJFK");
    EXPECT_EQ(h.FlightRules, "IFR");
    EXPECT_EQ(h.RouteType, 2);
    EXPECT_EQ(h.CruisingAlt, 35000);
    EXPECT_EQ(h.DepartureId, "EDDF");
    EXPECT_EQ(h.DestinationId, "KJFK");
    EXPECT_EQ(h.DeparturePosition, "");  // the element is missing
    EXPECT_EQ(h.DestinationName, "Kennedy Intl");
}

TEST(FsxPlanRead, RoundTrip)
{
    const TFakeNavLookup db = EuropeDatabase();
    TTempDir dir;
    const TSimPlanData plan = EddfKjfkPlan();
    ASSERT_TRUE(WriteFsxPlanFile(dir.File("rt.pln"), plan, db).Ok());
    TSimPlanData back;
    const TSimPlanResult r = TFsFlightPlanParser(dir.File("rt.pln"), db).Read(back);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Format, TSimPlanFormat::Fsx);

    // Every station is found again; the jet-route point comes back as the
    // intersection it stands on.
    const uint16_t kinds[] = {kcAirport, kcVor, kcGps, kcVor, kcNdb, kcAirport};
    ASSERT_EQ(back.Legs.size(), plan.Legs.size());
    for (size_t i = 0; i < plan.Legs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Legs[i].wType, kinds[i]);
        EXPECT_EQ(LegIdent(back.Legs[i]), LegIdent(plan.Legs[i]));
        // A tolerance of 1e-5 degree covers the writer's adjustments. For example, FFM at 50.5
        // degrees was written with 0.01 seconds, and 0.01 / 3600 is about 2.8e-6 degree.
        EXPECT_NEAR(back.Legs[i].nLatY, plan.Legs[i].nLatY, 1e-5);
        EXPECT_NEAR(back.Legs[i].nLonX, plan.Legs[i].nLonX, 1e-5);
    }
    EXPECT_EQ(back.Header.Title, plan.Header.Title);
    EXPECT_EQ(back.Header.Description, plan.Header.Description);
    EXPECT_EQ(back.Header.RouteType, plan.Header.RouteType);
    EXPECT_EQ(back.Header.CruisingAlt, plan.Header.CruisingAlt);
    // The departure position comes from choice.StartPosition "25C" through MakeSimPlanHeader and
    // survives the file.
    EXPECT_EQ(back.Header.DeparturePosition, "25C");
    EXPECT_EQ(back.Header.DepartureName, "Frankfurt/Main");

    // User waypoints are written as such and come back at their written
    // positions, database or not.
    TSimPlanData users;
    // These are positions no database holds, and they are parsed with no database at all, so the
    // user waypoints rest on the file alone.
    users.Legs = {Leg(kcFix, "U1", "", 10.5, -20.25, 0), Leg(kcFix, "U2", "", -33.125, 151.0625, 0)};
    TSimPlanData usersBack;
    // The text goes from FsxPlanText straight into ParseSimPlanText without passing through a
    // file.
    ASSERT_TRUE(ParseSimPlanText(FsxPlanText(users, TNoNavaidLookup{}), TNoNavaidLookup{}, usersBack).Ok());
    ASSERT_EQ(usersBack.Legs.size(), 2u);
    EXPECT_EQ(LegIdent(usersBack.Legs[1]), "U2");
    EXPECT_EQ(usersBack.Legs[1].wType, kcFix);
    EXPECT_NEAR(usersBack.Legs[1].nLatY, -33.125, 1e-6);
    EXPECT_NEAR(usersBack.Legs[1].nLonX, 151.0625, 1e-6);
}

TEST(FsxPlanRead, ComputedPointsAreLeftOutAndNotListed)
{
    // A plan saved with its climb and descent points, opened with no
    // database: the stations are not found and stay as user waypoints where
    // the file puts them; the planner's own computed points (intersections
    // by name) are left out unlisted, and a user waypoint of such a name is
    // kept.
    TSimPlanData plan;
    plan.Legs = {
        Leg(kcAirport, "EDDF", "", 50.515625, 8.578125, 364),
        Leg(kcTopOfClimb, "T.O.C", "Top of climb", 50.5, 8.0, 35000),
        Leg(kcVor, "FFM", "", 50.5, 8.75, 35000),
        Leg(kcTopAndDescent, "T/B", "", 50.25, 7.5, 35000),
        Leg(kcBeginOfDescent, "B.O.D", "", 50.25, 7.25, 35000),
        Leg(kcFix, "T.O.C", "", 50.125, 7.125, 0),
        Leg(kcAirport, "KJFK", "", 40.640625, -73.78125, 13),
    };
    TSimPlanData back;
    // Without a database neither EDDF, FFM nor KJFK is found, so each comes back as kcFix where
    // the file put it.
    const TSimPlanResult r = ParseSimPlanText(FsxPlanText(plan, TNoNavaidLookup{}), TNoNavaidLookup{}, back);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    // The computed points are dropped silently: LeftOut stays empty, unlike a line the reader
    // cannot use.
    EXPECT_TRUE(r.LeftOut.empty());
    // The kcFix leg named T.O.C survives, so a user waypoint is not taken for a computed point by
    // its name alone.
    const char* const kept[] = {"EDDF", "FFM", "T.O.C", "KJFK"};
    ASSERT_EQ(back.Legs.size(), std::size(kept));
    for (size_t i = 0; i < std::size(kept); ++i) {
        EXPECT_EQ(back.Legs[i].wType, kcFix) << i;
        EXPECT_EQ(LegIdent(back.Legs[i]), kept[i]);
    }

    // With the database, the same file gives the route without the points.
    const TFakeNavLookup db = EuropeDatabase();
    // back is reused from the first parse, and the four legs expected below show that a parse
    // replaces the legs rather than appending to them.
    const TSimPlanResult found = ParseSimPlanText(FsxPlanText(plan, db), db, back);
    ASSERT_TRUE(found.Ok()) << found.Detail;
    EXPECT_TRUE(found.LeftOut.empty());
    ASSERT_EQ(back.Legs.size(), 4u);
    EXPECT_EQ(LegIdent(back.Legs[1]), "FFM");
    EXPECT_EQ(LegIdent(back.Legs[2]), "T.O.C");
}

TEST(FsxPlanRead, PointsTheDatabaseDoesNotHoldStayWhereTheFileSays)
{
    // Procedure points are written by their station type and are rarely in
    // the loaded database. Whatever the type, a point that is not found comes
    // back as a user waypoint of its ident at its written position; one that
    // is found becomes that navaid.
    const TFakeNavLookup db = EuropeDatabase();
    struct Case { const char* name; uint16_t kind; const char* ident; double lat, lon; uint16_t back; };
    const Case cases[] = {
        {"departure fix", kcDpFix, "RANEY", 50.25, 8.5, kcFix},
        {"arrival NDB not in the database", kcStarNdb, "SX", 50.125, 8.25, kcFix},
        {"approach VOR not in the database", kcApproachVor, "XYZ", 49.5, 8.0, kcFix},
        {"approach fix", kcApproachFix, "RW16R", 49.75, 8.125, kcFix},
        {"transition point", kcDepartureTransFix, "YAKIM", 49.625, 8.375, kcFix},
        {"airport not in the database", kcAirport, "EDXX", 50.0, 9.0, kcFix},
        {"intersection of another position", kcGps, "TOBAK", 51.25, 7.0, kcFix},
        {"arrival NDB in the database", kcStarNdb, "CHA", 49.875, 8.625, kcNdb},
        {"departure VOR in the database", kcDpVor, "FFM", 50.5, 8.75, kcVor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimPlanData plan;
        // Each case writes a one-leg plan at altitude 3000 and reads it back with the same
        // database.
        plan.Legs = {Leg(c.kind, c.ident, "", c.lat, c.lon, 3000)};
        TSimPlanData back;
        // FsxPlanText writes a plan whose only leg is no airport; the airport rule is enforced by
        // WriteFsxPlanFile, not here.
        const TSimPlanResult r = ParseSimPlanText(FsxPlanText(plan, db), db, back);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_TRUE(r.LeftOut.empty());
        ASSERT_EQ(back.Legs.size(), 1u);
        // In the "intersection of another position" case, the database holds TOBAK at 50.25, not
        // 51.25. An ident found at another position therefore does not move the point; it stays a
        // user waypoint at the file's position.
        EXPECT_EQ(back.Legs[0].wType, c.back);
        EXPECT_EQ(LegIdent(back.Legs[0]), c.ident);
        EXPECT_NEAR(back.Legs[0].nLatY, c.lat, 1e-5);
        EXPECT_NEAR(back.Legs[0].nLonX, c.lon, 1e-5);
    }
}

TEST(FsxPlanRead, FlightplanSectionMeansFs2004)
{
    // Valid FSX, but the section text appears in a comment: the file is
    // taken for an FS2004 plan, which has no waypoint lines here.
    const TFakeNavLookup db = EuropeDatabase();
    std::string text = ReadFileText(KVX_TEST_DATA_DIR "/fsx_eddf_kjfk.pln");
    // The comment goes in front of the root element. As in SectionTells in the FS2004 tests,
    // "[flightplan]" anywhere in the text outweighs an otherwise valid FSX document.
    text.insert(text.find("<SimBase.Document"), "<!-- [flightplan] -->\r\n");
    TSimPlanData data;
    const TSimPlanResult r = ParseSimPlanText(text, db, data);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Format, TSimPlanFormat::Fs2004);
    // Read as FS2004, the XML has no waypoint lines, so the result is Ok with no legs rather than
    // an error.
    EXPECT_TRUE(data.Legs.empty());
}

TEST(FsxPlanRead, FailuresLeaveTheDataAlone)
{
    TTempDir dir;
    struct Case { const char* name; const char* file; std::string content; int code; };
    // A minimal well-formed user waypoint, so the cases below fail on their document structure and
    // not on a waypoint.
    const std::string waypoint =
        "<ATCWaypoint id=\"X\"><ATCWaypointType>User</ATCWaypointType>"
        "<WorldPosition>N1\xC2\xB0 0' 0.00\",E1\xC2\xB0 0' 0.00\",+0</WorldPosition></ATCWaypoint>";
    // Each case must fail with its code, give a Detail text and leave the Sentinel data as it was.
    // Only the missing file reports 2; every bad content, including an empty file, reports
    // spNotFsxPlan.
    const Case cases[] = {
        {"missing file", "absent.pln", "", 2},
        {"empty file", "empty.pln", "", spNotFsxPlan},
        {"not XML", "text.pln", "hello, world\r\n", spNotFsxPlan},
        {"truncated", "cut.pln",
         "<SimBase.Document><FlightPlan.FlightPlan>" + waypoint + "<ATCWaypoint id=\"Y\"><ATCWay", spNotFsxPlan},
        {"other root", "root.pln", "<KvxFlightPlan><FlightPlan.FlightPlan>" + waypoint +
                                       "</FlightPlan.FlightPlan></KvxFlightPlan>", spNotFsxPlan},
        {"no flight plan", "nofp.pln", "<SimBase.Document><Descr>AceXML Document</Descr></SimBase.Document>",
         spNotFsxPlan},
        {"binary", "bin.pln", std::string("\x00\x01\xFF\xFE<\x00", 6), spNotFsxPlan},
        // Simulators never write a DOCTYPE; its entities are never expanded.
        {"doctype with entities", "doctype.pln",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE SimBase.Document [ <!ENTITY xxe SYSTEM \"file:///etc/passwd\"> ]>\r\n"
         "<SimBase.Document><FlightPlan.FlightPlan>" +
             std::string("<ATCWaypoint id=\"&xxe;\"><ATCWaypointType>User</ATCWaypointType>"
                         "<WorldPosition>N1\xC2\xB0 0' 0.00\",E1\xC2\xB0 0' 0.00\",+0</WorldPosition></ATCWaypoint>") +
             "</FlightPlan.FlightPlan></SimBase.Document>",
         spNotFsxPlan},
        {"plain doctype", "plain-doctype.pln",
         "<!DOCTYPE SimBase.Document>\r\n<SimBase.Document><FlightPlan.FlightPlan>" + waypoint +
             "</FlightPlan.FlightPlan></SimBase.Document>",
         spNotFsxPlan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing-file case writes nothing, so its path stays absent.
        if (std::string(c.file) != "absent.pln")
            WriteFileText(dir.File(c.file), c.content);
        TSimPlanData data = Sentinel();
        const TSimPlanResult r = TFsFlightPlanParser(dir.File(c.file), TNoNavaidLookup{}).Read(data);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_FALSE(r.Detail.empty());
        ExpectSentinel(data);
    }

    // A document with its flight plan but no waypoints is a plan without legs.
    TSimPlanData data = Sentinel();
    // A flight plan element with no waypoints reads as Ok and replaces the Sentinel's leg with
    // none.
    EXPECT_TRUE(ParseSimPlanText("<SimBase.Document><FlightPlan.FlightPlan/></SimBase.Document>",
                                 TNoNavaidLookup{}, data)
                    .Ok());
    EXPECT_TRUE(data.Legs.empty());
}

TEST(FsxPlanRead, ErrorBoxes)
{
    // TScriptedMessageBoxes records the boxes shown, so Calls() below holds those produced by
    // these four calls.
    TScriptedMessageBoxes boxes;
    ShowSimPlanReadError("/p/old.pln", TSimPlanResult{spNotFsxPlan, "", TSimPlanFormat::Fsx, {}});
    ShowSimPlanReadError("/p/gone.pln", TSimPlanResult{2, "", TSimPlanFormat::Unknown, {}});
    // A result with no error shows no box, so the four calls give three boxes.
    ShowSimPlanReadError("/p/fine.pln", TSimPlanResult{});
    // For a file that is too large, the Detail text is the message, instead of the open-error
    // form.
    ShowSimPlanReadError("/p/huge.pln", TSimPlanResult{ERROR_FILE_TOO_LARGE,
                                                       FileTooLargeText("/p/huge.pln", 20000000),
                                                       TSimPlanFormat::Unknown, {}});
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // Lines within a box are separated by a bare CR. A failure whose format is Fsx adds the hint
    // about older plans.
    EXPECT_EQ(calls[0].Text, "/p/old.pln is not a valid FSX pln file format\rMaybe this is a pre-FSX flight plan");
    EXPECT_EQ(calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    // rfind(..., 0) == 0 checks only the start of the text; whatever follows the "(" is not
    // compared.
    EXPECT_EQ(calls[1].Text.rfind("Can't open file: /p/gone.pln\rError Code 2\r(", 0), 0u);
    EXPECT_EQ(calls[2].Text, "/p/huge.pln is too large to be read (20000000 bytes).");
    EXPECT_EQ(calls[2].Flags, unsigned(MB_OK | MB_ICONERROR));
}

TEST(FsxPlanWrite, RefusalsAndFailedWritesKeepTheOldFile)
{
    const TFakeNavLookup db = EuropeDatabase();
    TTempDir dir;
    const std::string file = dir.File("old.pln");
    WriteFileText(file, "old contents");

    TSimPlanData empty;
    TSimPlanData startsAtVor = EddfKjfkPlan();
    startsAtVor.Legs.erase(startsAtVor.Legs.begin());
    TSimPlanData endsAtNdb = EddfKjfkPlan();
    endsAtNdb.Legs.pop_back();
    struct Case { const char* name; const TSimPlanData* plan; int code; };
    const Case cases[] = {
        {"no legs", &empty, spNoLegs},
        {"first leg a VOR", &startsAtVor, spEndsNotAirports},
        {"last leg an NDB", &endsAtNdb, spEndsNotAirports},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused plan is tried both on the existing file and on a new name. The old file's
        // contents are checked after the fault case below.
        EXPECT_EQ(WriteFsxPlanFile(file, *c.plan, db).Code, c.code);
        EXPECT_EQ(WriteFsxPlanFile(dir.File("new.pln"), *c.plan, db).Code, c.code);
        // A refused save creates no file at the new name.
        EXPECT_FALSE(FileExists(dir.File("new.pln")));
    }

    // The injected fault makes the save's writes fail with ENOSPC. ClearWriteFault right after the
    // save keeps the fault away from the reads and writes that follow.
    InjectWriteFault(ENOSPC, 100);
    const TSimPlanResult r = WriteFsxPlanFile(file, EddfKjfkPlan(), db);
    ClearWriteFault();
    // The failed save reports code 112, and Ok() is false.
    EXPECT_EQ(r.Code, 112);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(ReadFileText(file), "old contents");
    // Only old.pln remains, so the failed save leaves no partial or extra file beside it.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"old.pln"});

    TScriptedMessageBoxes boxes;
    // These three calls give two boxes: the write error and spEndsNotAirports each show one, while
    // spNoLegs shows none.
    ShowSimPlanSaveError(file, r);
    ShowSimPlanSaveError(file, TSimPlanResult{spEndsNotAirports, "", TSimPlanFormat::Fsx, {}});
    ShowSimPlanSaveError(file, TSimPlanResult{spNoLegs, "", TSimPlanFormat::Fsx, {}});
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text.rfind("Can't save file: " + file + "\rError Code 112\r(", 0), 0u);
    // The refusal message states the rule and does not name the file.
    EXPECT_EQ(calls[1].Text, "First and last leg of this flight plan must be airports");
    EXPECT_EQ(calls[1].Flags, unsigned(MB_OK | MB_ICONERROR));
}

TEST(FsxPlanBinding, NewDocumentAndAccessors)
{
    // A new document has its root and a Descr child. Its FlightPlan.FlightPlan element has no
    // children until values are set.
    TXMLSimBaseDocumentType root = NewSimBaseDocument();
    EXPECT_STREQ(root.Node().name(), "SimBase.Document");
    EXPECT_TRUE(root.HasChild("Descr"));
    TXMLFlightPlanFlightPlanType fp = root.Get_FlightPlan_FlightPlan();
    EXPECT_FALSE(fp.HasChildNodes());
    // Set_ writes a child element's value. Get_AppVersion() gives the child binding that
    // Set_AppVersionBuild then writes into.
    fp.Set_CruisingAlt(12000);
    fp.Get_AppVersion().Set_AppVersionBuild(60905);
    // Get_ATCWaypoint() is the list of waypoint elements. Add() appends one and returns its
    // binding, so the two Add calls make items 0 and 1 in that order.
    TXMLATCWaypointType w = fp.Get_ATCWaypoint().Add();
    w.Set_id("KSEA");
    w.Get_ICAO().Set_ICAOIdent("KSEA");
    fp.Get_ATCWaypoint().Add().Set_id("KPDX");
    EXPECT_EQ(fp.Get_CruisingAlt(), 12000);
    EXPECT_EQ(fp.Get_ATCWaypoint().Count(), 2);
    EXPECT_EQ(fp.Get_ATCWaypoint().Get_Item(1).Get_id(), "KPDX");
    EXPECT_EQ(fp.Get_ATCWaypoint().Get_Item(0).Get_ICAO().Get_ICAOIdent(), "KSEA");
    // Get_Item past the end throws std::out_of_range instead of returning an empty binding.
    EXPECT_THROW(fp.Get_ATCWaypoint().Get_Item(2), std::out_of_range);
    // Reading an integer child that is missing throws EConvertError rather than yielding 0.
    EXPECT_THROW(fp.Get_AppVersion().Get_AppVersionMajor(), EConvertError);  // missing

    // A file that cannot be loaded throws ESimBaseDocumentError.
    EXPECT_THROW(LoadSimBaseDocument("/nonexistent/plan.pln"), ESimBaseDocumentError);
    try {
        // Malformed XML throws ESimBaseDocumentError with Code() spNotFsxPlan; FAIL() catches the
        // case where nothing is thrown.
        ParseSimBaseDocument("<a><b></a>");
        FAIL();
    } catch (const ESimBaseDocumentError& e) {
        EXPECT_EQ(e.Code(), spNotFsxPlan);
    }
}
