// The main window's map texts and map arithmetic: navaid hints and status
// texts worked out by hand from records built here, the navaid pick under
// the pointer, rotation limits, the centre-at conversion, the graticule and
// the time-zone labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "app/maptexts.h"
#include "core/kvxconst.h"
#include "core/magvar.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "platform/folders.h"
#include "tests/app/navfixture.h"
#include "tests/map/navtestmap.h"

namespace {

// Every hint navaid stands at 50°30' N, 8°15' E, so the coordinate lines are
// easy to write down.
constexpr double Lat = 50.5;
// Two ways of writing the same position: DmsPosition is how the hints write it in
// latitude/longitude mode 0, and DecMinPosition is how they write it in mode 1. The decimal-minute
// form pads the longitude to two digits ("E08"), while the degrees-minutes-seconds form does not.
constexpr double Lon = 8.25;
const std::string DmsPosition = "N50° 30' 0.000\", E8° 15' 0.000\"";
const std::string DecMinPosition = "N50° 30.00, E08° 15.00";

// A variation grid of 0xFE00 everywhere: 2.8125° west (stored east-positive
// as -2.8125°, read back west-positive as 2.8125°), written to the test
// run's data folder for the time of the test.
class TUniformMagVar {
public:
    // Fills the whole file with the byte pair 0x00, 0xFE and loads it. Only the data folder's copy
    // is read, so the file must be written before LoadFromFile. A failed open is reported and
    // construction carries on, and the Loaded check then fails as well.
    TUniformMagVar()
    {
        path_ = GetDataFolder() + "/magvar.db";
        std::vector<uint8_t> bytes(TMagVar::FileSize);
        for (size_t i = 0; i < bytes.size(); i += 2) {
            bytes[i] = 0x00;
            bytes[i + 1] = 0xFE;
        }
        FILE* f = std::fopen(path_.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        MagVar.LoadFromFile();
        EXPECT_TRUE(MagVar.Loaded());
    }
    // Deletes the file when the grid goes out of scope. The grid already loaded into MagVar stays
    // in memory.
    ~TUniformMagVar() { std::remove(path_.c_str()); }
    TMagVar MagVar;

private:
    std::string path_;
};

// The hint records, made by the shared builders; where a builder's own
// value is not the one the expected texts were worked out from, it is set
// here. The builders' fixed values the texts use: ILS 110.700 MHz, course
// 0xB600 (46,592 x 360 / 65,536 = 255.9375°); VOR 400 ft, range 1300 (130
// NM); NDB 300 ft, range 250 (25 NM); airport 364 ft.
_tag_ils_rec HintIls(uint16_t flags)
{
    // The ident and name are given in lower case. The hint writes them in upper case ("IFNE", "ILS
    // 25R"), and the elevation of 364 shows as "364.0 ft".
    _tag_ils_rec r = IlsRec("ifne", Lat, Lon, flags, "ils 25r");
    r.Elevation = 364;
    r.Range = 270;          // 27 NM
    r.MagVar = 0x0100;      // not shown: the hint takes the grid's variation
    return r;
}

_tag_vor_rec HintVor(uint16_t classAndFlags, const char* ident = "FFM", double lat = Lat, double lon = Lon)
{
    // The name "Frankfurt" appears upper-cased in the hints but as stored in the status text and
    // the chooser line. The VOR hint shows this record's variation, -1.4°, not the grid's.
    _tag_vor_rec r = VorRec(ident, "ED", lat, lon, 114'200'000, "Frankfurt");
    r.MagVar = 0xFF00;      // 358.59375° = -1.40625°
    r.ClassAndFlags = classAndFlags;
    return r;
}

_tag_ndb_rec HintNdb(const char* ident = "ALF", double lat = Lat, double lon = Lon)
{
    // A frequency of 415 is written "415.00" in the hint, the status text and the chooser.
    _tag_ndb_rec r = NdbRec(ident, "ED", lat, lon, 415, "Alfa");
    r.MagVar = 0;           // the hint takes the grid's variation, never the record's
    return r;
}

TGpsNode HintGps(uint16_t typeWord, double lat = Lat, double lon = Lon)
{
    // The lower-case ident is shown as "DOMUX" in the hint and as stored in the status text and
    // chooser line.
    TGpsNode r = GpsRec("domux", "ED", lat, lon);
    r.TypeWord = typeWord;
    return r;
}

_tag_rte_rec_v4 Airway(uint16_t kind, const char* name, const char* prev, const char* next, uint16_t prevAlt,
                       uint16_t nextAlt)
{
    return Segment(kind, name, prev, next, 0, 0, prevAlt, nextAlt);
}

TAirportInfo HintAirport(double lat = Lat, double lon = Lon)
{
    return AirportRec("EDDF", lat, lon, "Frankfurt Main");
}

_tag_rwy_rec Runway(uint16_t number, uint16_t designator)
{
    return RunwayRec(Lat, Lon, number, designator);
}

// A context with no country look-up and default format settings. Mode 0 writes positions as
// degrees, minutes and seconds.
THintContext Context(const TMagVar& magVar, int latLonMode = 0)
{
    THintContext c;
    c.LatLonMode = latLonMode;
    c.MagVar = &magVar;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Hover hints

TEST(NavaidHintText, IlsListsFlagsOnlyBeyondTheLocalizer)
{
    TUniformMagVar grid;
    // Fields are separated by '\r', with two tabs after each label. The variation of 2.8° comes
    // from the grid, whatever the record holds. A flags line is added only when the flags are not
    // the localizer alone, so a record without the localizer bit still gets an empty "Flags: ".
    const std::string common = "ILS ILS 25R\rId:\t\t IFNE\rFreq:\t\t 110.700\rASL:\t\t 364.0 ft\rRange:\t\t 27.0 nm"
                               "\rAppr:\t\t 255.9°\rMagv:\t\t 2.8°\r" + DecMinPosition;
    struct Case {
        const char* name;
        uint16_t flags;
        std::string tail;
    };
    const Case cases[] = {
        {"localizer only", ilsLocalizer, ""},
        {"glide slope and DME", ilsLocalizer | ilsGlideSlope | ilsDme, "\rFlags: GS DME "},
        {"back course", ilsLocalizer | ilsBackCourse, "\rFlags: LOC/BK"},
        {"no localizer bit", 0, "\rFlags: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An object with no layer or owner is enough here, because the hint is built from the
        // assigned record alone.
        TIlsObject ils(nullptr, nullptr);
        ils.AssignRecord(HintIls(c.flags));
        EXPECT_EQ(NavaidHintText(ils, Context(grid.MagVar, 1)), common + c.tail);
    }
}

TEST(NavaidHintText, VorKindAndClass)
{
    TUniformMagVar grid;
    TVorObject vor(nullptr, nullptr);
    // The VOR hint, unlike the ILS hint, has a region line and a type line after the position.
    vor.AssignRecord(HintVor(0x0311));
    EXPECT_EQ(NavaidHintText(vor, Context(grid.MagVar)),
              "VOR/DME FRANKFURT\rId:\t\t FFM\rRegn:\t\t ED\rFreq:\t\t 114.200\rASL:\t\t 400.0 ft"
              "\rRange:\t\t 130.0 nm\rMagv:\t\t -1.4°\r" + DmsPosition + "\rType: HIGH ALTITUDE");

    struct Case {
        const char* name;
        uint16_t classAndFlags;
        std::string prefix;
        std::string tail;  // after the position
    };
    // The kind word at the start comes from the low bits of the flags and the type line from the
    // high byte. Only the head and the tail are compared, because the first check already covers
    // the middle.
    const Case cases[] = {
        {"terminal VOR", 0x0101, "VOR FRANKFURT\r", "\rType: TERMINAL"},
        {"low-altitude VOR", 0x0201, "VOR FRANKFURT\r", "\rType: LOW ALTITUDE"},
        {"VOT, DME bit without VOR bit", 0x0510, "DME FRANKFURT\r", "\rType: VOT"},
        {"class 4 has no type line", 0x0411, "VOR/DME FRANKFURT\r", ""},
        {"class 0 has no type line", 0x0000, "DME FRANKFURT\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vor.AssignRecord(HintVor(c.classAndFlags));
        const std::string hint = NavaidHintText(vor, Context(grid.MagVar));
        EXPECT_EQ(hint.substr(0, c.prefix.size()), c.prefix);
        const std::string end = DmsPosition + c.tail;
        // The size check comes first. Otherwise a short hint would make substr's start position
        // exceed the size, and substr throws std::out_of_range in that case.
        ASSERT_GE(hint.size(), end.size());
        EXPECT_EQ(hint.substr(hint.size() - end.size()), end);
    }
}

TEST(NavaidHintText, NdbAddsTheCountryWhenKnown)
{
    TUniformMagVar grid;
    TNdbObject ndb(nullptr, nullptr);
    ndb.AssignRecord(HintNdb("alf"));
    // The NDB hint uses single "Label: value" lines without tabs and labels its variation "Mag".
    // The 2.8° is the grid's, although the record holds 0.
    const std::string body =
        "NDB ALFA\rId: ALF\rRegn: ED\rFreq: 415.00\rAlt: 300.0 ft\rRange: 25.0 nm\rMag: 2.8°\r" + DmsPosition;

    // Without a look-up there is no country line. With one, the region "ED" is passed in and a
    // non-empty answer is added in brackets on its own line.
    THintContext c = Context(grid.MagVar);
    EXPECT_EQ(NavaidHintText(ndb, c), body) << "no country look-up";
    std::string asked;
    c.CountryName = [&asked](const std::string& region) {
        asked = region;
        return region == "ED" ? std::string("Germany") : std::string();
    };
    EXPECT_EQ(NavaidHintText(ndb, c), body + "\r(Germany)");
    EXPECT_EQ(asked, "ED");
    c.CountryName = [](const std::string&) { return std::string(); };
    EXPECT_EQ(NavaidHintText(ndb, c), body) << "unknown country";
}

TEST(NavaidHintText, GpsKindAndAirways)
{
    TUniformMagVar grid;
    // The region line shows region and ident joined by a dot. The kind line follows the position,
    // and airways come after an empty line.
    const std::string head =
        "GPS ED.DOMUX\rId: DOMUX\rRegn: ED.DOMUX\rMag: 2.8°\r" + DmsPosition + "\r";
    // Altitude words: 65,536 is 100,000 m, so one word is 5.0061644 ft.
    // 6991 -> 34,998 ft (FL350), 1000 -> 5,006 ft, 3595 -> 17,997 ft,
    // 3596 -> 18,002 ft (FL180).
    struct Case {
        const char* name;
        uint16_t typeWord;
        std::vector<_tag_rte_rec_v4> airways;
        std::string tail;
    };
    // Each airway line is "H:" for a jet route or "L:" for a victor airway. It then gives the name
    // and the neighbours around this point, leaving out a missing one, and the altitudes. At
    // 18,000 ft and above an altitude is written as a flight level rounded to hundreds of feet;
    // below that it is written in feet. A zero altitude leaves its part out.
    const Case cases[] = {
        {"named, no airways", 0x0105, {}, "Kind: NAMED"},
        {"FAF", 0x0700, {}, "Kind: FAF"},
        {"type 0 has no kind", 0x0005, {}, ""},
        {"type word 2048 and above has no kind", 0x0800, {}, ""},
        {"jet route with both altitudes",
         0x0205,
         {Airway(kcJetRoute, "UL607", "ERLOK", "KOVAN", 6991, 1000)},
         "Kind: UNNAMED\r\rH: UL607 ERLOK-DOMUX-KOVAN / FL350  to 5006 "},
        {"victor airway at its end, no altitudes",
         0x0305,
         {Airway(kcVictorAirway, "T161", "ABSAM", "", 0, 0)},
         "Kind: VOR\r\rL: T161 ABSAM-DOMUX / "},
        {"two airways, altitudes either side of FL180",
         0x0405,
         {Airway(kcVictorAirway, "V12", "", "ABSAM", 3595, 0), Airway(kcJetRoute, "J5", "ERLOK", "", 0, 3596)},
         "Kind: NDB\r\rL: V12 DOMUX-ABSAM / 17997  \rH: J5 ERLOK-DOMUX / to FL180 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGpsObject gps(nullptr, nullptr);
        // The airways are assigned with the record and are read only by the hint.
        gps.AssignRecord(HintGps(c.typeWord), c.airways);
        EXPECT_EQ(NavaidHintText(gps, Context(grid.MagVar)), head + c.tail);
    }
}

TEST(NavaidHintText, FixShowsItsFullIdent)
{
    TUniformMagVar grid;
    TFixObject fix(nullptr, nullptr);
    fix.AssignRecord(FixRec("myhome12", Lat, Lon));  // all 8 characters, no terminator
    EXPECT_EQ(NavaidHintText(fix, Context(grid.MagVar)), "Fix MYHOME12\rMag: 2.8°\r" + DmsPosition);
}

TEST(NavaidHintText, AirportRunwaysAndFrequencies)
{
    TUniformMagVar grid;
    // Elevation and variation share one line in the airport hint. Runways and frequencies follow
    // the position.
    const std::string head =
        "AIRPORT EDDF, FRANKFURT MAIN\rRegn: ED\rAlt: 364.0 ft, Mag: 2.8°\r" + DmsPosition;
    struct Case {
        const char* name;
        std::vector<_tag_rwy_rec> runways;
        std::vector<_tag_freq_rec> freqs;
        std::string tail;
    };
    // Each runway is written with its reciprocal: number plus 18 taken round 36, and L and R
    // swapped. For example, 25R gives 25 + 18 = 43 - 36 = 7L, and 18 gives 36. C, H, A and B are
    // kept. Frequencies each get their own line, and the last has no trailing break.
    const Case cases[] = {
        {"nothing but the airport", {}, {}, ""},
        {"runway pairs", {Runway(9, rdLeft), Runway(36, rdCenter), Runway(25, rdRight), Runway(18, rdNone)}, {},
         "\rRunway:  9L/27R 36C/18C 25R/7L 18/36"},
        {"water and lettered runways keep their letter", {Runway(4, rdWater), Runway(22, rdA), Runway(3, rdB)}, {},
         "\rRunway:  4H/22H 22A/4A 3B/21B"},
        {"frequencies, the last without a break", {},
         {{1, 118'030'000}, {6, 119'900'000}, {15, 121'500'000}},
         "\rATIS: 118.03\rTOWER: 119.90\rREMOTE_CLEARANCE_DELIVERY: 121.50"},
        {"runway and frequency", {Runway(7, rdNone)}, {{5, 121'800'000}}, "\rRunway:  7/25\rGROUND: 121.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAirportObject apt(nullptr, nullptr);
        apt.AssignRecord(HintAirport(), c.runways, c.freqs);
        EXPECT_EQ(NavaidHintText(apt, Context(grid.MagVar)), head + c.tail);
    }
}

TEST(NavaidHintText, NoGridMeansNoVariationAndOtherObjectsGetNone)
{
    // With no grid in the context the variation is written as zero. The first separator of these
    // settings is the decimal mark, so the result is "0,0". A southern, western position gets S
    // and W.
    TFixObject fix(nullptr, nullptr);
    fix.AssignRecord(FixRec("FARM", -33.25, -70.5));
    THintContext c;
    c.LatLonMode = 1;
    c.Settings = TFormatSettings{',', '.'};
    EXPECT_EQ(NavaidHintText(fix, c), "Fix FARM\rMag: 0,0°\rS33° 15.00, W70° 30.00");

    TMarkerObject marker(nullptr, nullptr);
    marker.AssignRecord(MarkerRec(kcOuterMarker, Lat, Lon));
    // A marker is not one of the hinted kinds, so its hint is empty.
    EXPECT_EQ(NavaidHintText(marker, c), "");
}

// ---------------------------------------------------------------------------
// Status texts and chooser lines

TEST(SelectedObjectText, ByClass)
{
    // The three VOR records differ only in the low bits of the flags, and these choose the kind
    // label of the status text.
    TVorObject vorDme(nullptr, nullptr), vor(nullptr, nullptr), dme(nullptr, nullptr);
    vorDme.AssignRecord(HintVor(0x0311, "ffm"));
    vor.AssignRecord(HintVor(0x0301, "ffm"));
    dme.AssignRecord(HintVor(0x0310, "ffm"));
    TNdbObject ndb(nullptr, nullptr);
    ndb.AssignRecord(HintNdb("alf"));
    TIlsObject ils(nullptr, nullptr);
    ils.AssignRecord(HintIls(ilsLocalizer));
    TAirportObject apt(nullptr, nullptr);
    apt.AssignRecord(HintAirport());
    TGpsObject gps(nullptr, nullptr);
    gps.AssignRecord(HintGps(0x0105));
    TCenterObject center(nullptr, nullptr);
    TControlCenterInfo info = CenterRec("edgg");  // 127.725 MHz
    info.SetLongName("Langen Radar");
    center.AssignRecord(info);
    TGeoDataObject other(nullptr, "zürich line", 0, nullptr);

    struct Case {
        const char* name;
        const TGlobeObject* object;
        std::string text;
    };
    // The status text upper-cases idents, but names keep their stored case, except for the control
    // centre, whose name is upper-cased too. The ILS keeps "ils 25r". An object of any other class
    // gets its title upper-cased, accented letters included. No object gives an empty text.
    const Case cases[] = {
        {"VOR/DME", &vorDme, "VOR/DME, FFM (Frankfurt), 114.200"},
        {"VOR", &vor, "VOR, FFM (Frankfurt), 114.200"},
        {"DME", &dme, "DME, FFM (Frankfurt), 114.200"},
        {"NDB", &ndb, "NDB, ALF (Alfa), 415.00"},
        {"ILS", &ils, "ILS, IFNE (ils 25r), 110.700"},
        {"airport", &apt, "APT, EDDF (Frankfurt Main)"},
        {"intersection", &gps, "INT, DOMUX (ED.domux)"},
        {"control centre", &center, "EDGG (LANGEN RADAR) - 127.725"},
        {"other object, accented title", &other, "ZÜRICH LINE"},
        {"nothing selected", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectedObjectText(c.object), c.text);
    }
}

TEST(MeasureText, DistanceBearingAndEnds)
{
    // The distance is passed in globe units rather than worked out from the ends. At 90,000 units
    // a nautical mile, 5,400,000 is 60.00 nm and 135,000 is 1.50 nm. The degree figure is the same
    // distance over 5,400,000, so 135,000 gives 0.025, which is written "0,0". The bearing comes
    // from the two ends.
    struct Case {
        const char* name;
        TGeoPoint start, end;
        long double distance;
        TFormatSettings fs;
        std::string text;
    };
    const Case cases[] = {
        {"one degree east along the equator", MakeGeoPoint(0, 0), MakeGeoPoint(Units(1), 0), 5'400'000,
         InvariantFormatSettings, "Distance: 60.00 nm (1.0 deg), Bearing (90.0 deg), Start: 0.00, 0.00, End: 0.00, 1.00"},
        {"due north", MakeGeoPoint(Units(8.25), Units(47.5)), MakeGeoPoint(Units(8.25), Units(48)), 2'700'000,
         InvariantFormatSettings,
         "Distance: 30.00 nm (0.5 deg), Bearing (0.0 deg), Start: 47.50, 8.25, End: 48.00, 8.25"},
        {"due west, decimal comma", MakeGeoPoint(0, 0), MakeGeoPoint(Units(-1.5), 0), 135'000, TFormatSettings{',', '.'},
         "Distance: 1,50 nm (0,0 deg), Bearing (270,0 deg), Start: 0,00, 0,00, End: 0,00, -1,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeasureText(c.start, c.end, c.distance, c.fs), c.text);
    }
}

TEST(ChooserLine, KindTagIdentAndName)
{
    // A line is the kind tag, the ident as stored, then "@" and the name. Intersections and fixes
    // get no name. An object of any other class gives its title.
    TAirportObject apt(nullptr, nullptr);
    apt.AssignRecord(HintAirport());
    TVorObject vor(nullptr, nullptr);
    vor.AssignRecord(HintVor(0x0311, "ffm"));
    TNdbObject ndb(nullptr, nullptr);
    ndb.AssignRecord(HintNdb());
    TGpsObject gps(nullptr, nullptr);
    gps.AssignRecord(HintGps(0x0105));
    TFixObject fix(nullptr, nullptr);
    fix.AssignRecord(FixRec("MYHOME12", Lat, Lon));
    TGeoDataObject plain(nullptr, "Measuring", 0, nullptr);
    std::string longTitle;
    for (int i = 0; i < 70; ++i)
        longTitle += "é";
    TGeoDataObject wide(nullptr, longTitle, 0, nullptr);

    struct Case {
        const char* name;
        const TGlobeObject* object;
        std::string line;
    };
    // Each "é" is two bytes in UTF-8, so the 70-character title is 140 bytes, and 64 characters is
    // its first 128 bytes.
    const Case cases[] = {
        {"airport", &apt, "APT EDDF @ Frankfurt Main"},
        {"VOR keeps the ident as stored", &vor, "VOR ffm @ Frankfurt"},
        {"NDB", &ndb, "NDB ALF @ Alfa"},
        {"intersection", &gps, "GPS domux"},
        {"fix with a full 8-character ident", &fix, "FIX MYHOME12"},
        {"other object", &plain, "Measuring"},
        {"cut to 64 characters, not bytes", &wide, longTitle.substr(0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooserLine(*c.object), c.line);
    }
}

// ---------------------------------------------------------------------------
// Navaid pick

namespace {

// Radius of the sphere GreatCircleDistance works on, metres.
constexpr double EarthRadius = 6'366'317.0898831;

// Converts metres to degrees of arc on the pick's sphere. For example, 3,000 m gives about 0.027°.
double MetresToDegrees(double metres)
{
    return metres / EarthRadius * 180.0 / 3.14159265358979323846;
}

// The navaid layers of a map, the index over them, and the look-up the pick
// is given, which can withhold layers.
struct TPickMap {
    TLayeredGlobe Map;
    TNavaidLayers Nav{Map};
    std::set<int> Withheld;  // kinds the look-up finds no layer for

    TNavLayerLookup Lookup()
    {
        // The look-up returns no layer for a withheld kind, which shows how the pick behaves when
        // a layer is missing.
        return [this](int kind) { return Withheld.contains(kind) ? nullptr : Nav.ByKind(kind); };
    }
    std::vector<std::string> Pick(double lat, double lon)
    {
        std::vector<std::string> titles;
        // Collects the titles in the order the pick returns them, which is how the order rules are
        // checked.
        for (const TNavaidObject* o : PickNavaids(Nav.Index, Lookup(), lat, lon))
            titles.push_back(o->Title);
        return titles;
    }
};

using Titles = std::vector<std::string>;

} // namespace

TEST(PickNavaids, KeepsIndexOrderWithinFiveKilometres)
{
    // All six navaids lie within 5 km of 50° N, 8° E: the northern VOR and the intersection 3 km
    // north and south, the airport 1 km east, and the rest at the point itself.
    TPickMap m;
    const double d3km = MetresToDegrees(3000);
    // Index order differs from layer order and from kind order.
    m.Nav.Add<TVorObject>(m.Nav.Vor, HintVor(0x0311, "VB", 50 + d3km, 8));
    m.Nav.Add<TNdbObject>(m.Nav.Ndb, HintNdb("NA", 50, 8));
    m.Nav.Add<TVorObject>(m.Nav.Vor, HintVor(0x0311, "VA", 50, 8));
    m.Nav.Add<TAirportObject>(m.Nav.Airport,
                              HintAirport(50, 8 + MetresToDegrees(1000) / std::cos(50 * 3.14159265358979 / 180)));
    m.Nav.Add<TGpsObject>(m.Nav.Gps, HintGps(0x0105, 50 - d3km, 8));
    m.Nav.Add<TFixObject>(m.Nav.Fix, FixRec("FX", 50, 8));

    // Past the northern VOR, the other navaids are 6 km or more away. At 51° N everything is about
    // 111 km off.
    EXPECT_EQ(m.Pick(50, 8), (Titles{"vb", "na", "va", "EDDF", "domux", "fx"}));
    // 3 km further north only the northern VOR is within reach.
    EXPECT_EQ(m.Pick(50 + 2 * d3km, 8), (Titles{"vb"}));
    EXPECT_EQ(m.Pick(51, 8), Titles{});
}

TEST(PickNavaids, DistanceAndWindowLimits)
{
    struct Case {
        const char* name;
        double navLat, navLon;
        double lat, lon;
        bool picked;
    };
    // The 5 km limit lies between 4,990 and 5,010 m. Apart from that limit, a navaid must also lie
    // within 0.2° of the pointer in latitude and in longitude. The date-line case passes because
    // -179.99 and 179.99 are only 0.02° apart once longitude wraps. An impossible pointer latitude
    // finds nothing.
    const Case cases[] = {
        {"4,990 m north", 50 + MetresToDegrees(4990), 8, 50, 8, true},
        {"5,010 m north", 50 + MetresToDegrees(5010), 8, 50, 8, false},
        {"0.19° of longitude at 60° N is about 10.5 km", 60, 8.19, 60, 8, false},
        {"0.21° of latitude", 50.21, 8, 50, 8, false},
        // Near the pole 0.25° of longitude is a few dozen metres, but lies
        // outside the 0.2° window.
        {"inside 5 km but outside the longitude window", 89.9, 8.25, 89.9, 8, false},
        {"0.15° of longitude at 89.9° N", 89.9, 8.15, 89.9, 8, true},
        {"across the date line", 10, -179.99, 10, 179.99, true},
        {"pointer off the map", 50, 8, 180, 180, false},
    };
    // Each case uses a fresh map, so the one NDB is the only candidate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPickMap m;
        m.Nav.Add<TNdbObject>(m.Nav.Ndb, HintNdb("NA", c.navLat, c.navLon));
        EXPECT_EQ(m.Pick(c.lat, c.lon).size(), c.picked ? 1u : 0u);
    }
}

TEST(PickNavaids, PassesOverIlsMissingLayersAndBadEntries)
{
    // The index holds, in order: an ILS at the pointer, an NDB entry past the end of its layer, a
    // marker entry, an intersection whose layer is withheld, and finally the NDB. All are passed
    // over except the last.
    TPickMap m;
    m.Nav.Add<TIlsObject>(m.Nav.Ils, HintIls(ilsLocalizer));  // at the pointer, never picked
    m.Nav.Index.Add(5, kcNdb);                                // no such object in the layer
    m.Nav.Index.Add(0, kcOuterMarker);                        // a kind that is never picked
    m.Nav.Add<TGpsObject>(m.Nav.Gps, HintGps(0x0105));        // its layer is withheld below
    m.Nav.Add<TNdbObject>(m.Nav.Ndb, HintNdb("NA"));
    m.Withheld.insert(kcGps);
    EXPECT_EQ(m.Pick(Lat, Lon), (Titles{"na"}));
    // Without a look-up function, the pick returns nothing at all.
    EXPECT_EQ(PickNavaids(m.Nav.Index, nullptr, Lat, Lon).size(), 0u) << "no look-up at all";
}

// ---------------------------------------------------------------------------
// Map commands

TEST(RotationStep, StepsStopAtTheirLimits)
{
    using enum TRotateCommand;
    struct Case {
        const char* name;
        TMapRotation from;
        TRotateCommand command;
        int step;
        TMapRotation to;
    };
    // Left and Right move the middle value by the step, Top and Bottom move the first, and ZLeft
    // and ZRight move the last. Each is held to ±180, except the first, which is held to ±90. A
    // value already beyond its limit is brought back to it. Reset returns {23, 0, 0} whatever the
    // step.
    const Case cases[] = {
        {"left", {22, 20, 0}, Left, 5, {22, 25, 0}},
        {"left from 178 stops at 180", {22, 178, 0}, Left, 5, {22, 180, 0}},
        {"left from 180 stays", {22, 180, 0}, Left, 5, {22, 180, 0}},
        {"left from past the limit comes back to it", {22, 185, 0}, Left, 5, {22, 180, 0}},
        {"right", {22, 20, 0}, Right, 5, {22, 15, 0}},
        {"right from -178 stops at -180", {22, -178, 0}, Right, 5, {22, -180, 0}},
        {"top", {22, 20, 0}, Top, 5, {27, 20, 0}},
        {"top from 88 stops at 90", {88, 20, 0}, Top, 5, {90, 20, 0}},
        {"bottom from -88 stops at -90", {-88, 20, 0}, Bottom, 5, {-90, 20, 0}},
        {"left-Z turns Z down", {22, 20, 0}, ZLeft, 5, {22, 20, -5}},
        {"left-Z from -178 stops at -180", {22, 20, -178}, ZLeft, 5, {22, 20, -180}},
        {"right-Z from 178 stops at 180", {22, 20, 178}, ZRight, 5, {22, 20, 180}},
        {"reset", {-40, 170, -33}, Reset, 5, {23, 0, 0}},
        {"one-degree step", {89, 20, 0}, Top, 1, {90, 20, 0}},
        {"one-degree step at its limit", {90, 20, 0}, Top, 1, {90, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RotationStep(c.from, c.command, c.step), c.to);
    }
}

TEST(CenterAtToUnits, DegreesMinutesSecondsAndTheRest)
{
    struct Case {
        const char* name;
        long double degrees;
        int32_t units;
    };
    // At 5,400,000 units a degree, a minute is 90,000 units and a second 1,500. The expected
    // values are exact integers, so a rounding slip of a single unit fails.
    const Case cases[] = {
        {"47.5° (47° 30')", 47.5L, 256'500'000},
        {"8.25° (8° 15')", 8.25L, 44'550'000},
        {"negative keeps the sign", -8.25L, -44'550'000},
        {"zero", 0, 0},
        // 47° 7' 24.4416": 253,800,000 + 630,000 + 36,000 + 662 (0.4416 x 1500 = 662.4).
        {"fraction of a second rounded", 47.123456L, 254'466'662},
        {"negative fraction", -47.123456L, -254'466'662},
        // 8.1 is not exact in binary: the truncated parts must still add up.
        {"8.1° (8° 6')", 8.1L, 43'740'000},
        {"180° west", -180, -972'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CenterAtToUnits(c.degrees), c.units);
    }
}

TEST(MapStatusTexts, CenterAndScale)
{
    // Mode 1 writes the centre in degrees and decimal minutes and mode 0 in degrees, minutes and
    // seconds. Either way the decimal degrees follow in brackets to five places, then the
    // variation to one place.
    EXPECT_EQ(MapCenterText(1, 47.5, -8.25, 2.5), "Center: N47° 30.00, W08° 15.00 (47.50000, -8.25000) - Mag: 2.5°");
    EXPECT_EQ(MapCenterText(0, -33.25, 151.125, -1.2),
              "Center: S33° 15' 0.000\", E151° 7' 30.000\" (-33.25000, 151.12500) - Mag: -1.2°");
    EXPECT_EQ(MapCenterText(1, 0, 0, 0, TFormatSettings{',', '.'}),
              "Center: N00° 0.00, E00° 0.00 (0,00000, 0,00000) - Mag: 0,0°");

    // 90,000 globe units are a nautical mile; the text shows ten inches.
    EXPECT_EQ(MapScaleText(900'000), "Dist: 100.0 nm");
    EXPECT_EQ(MapScaleText(45'000), "Dist: 5.0 nm");
    EXPECT_EQ(MapScaleText(123'456), "Dist: 13.7 nm");
}

TEST(MapStatusTexts, CenterShowsTheVariationWithTheSignOfTheHints)
{
    // One place, one variation (2.8125 degrees west): the status bar must
    // not show it with the opposite sign of the hover hint.
    TUniformMagVar grid;
    TFixObject fix(nullptr, nullptr);
    fix.AssignRecord(FixRec("myhome", Lat, Lon));
    const std::string hint = NavaidHintText(fix, Context(grid.MagVar));
    ASSERT_NE(hint.find("Mag: 2.8°"), std::string::npos) << hint;
    // The grid's value at the same point is passed in as read, so the centre text must not change
    // its sign.
    const std::string centre = MapCenterText(0, Lat, Lon, grid.MagVar.GetVariation(Lat, Lon));
    EXPECT_EQ(centre, "Center: " + DmsPosition + " (50.50000, 8.25000) - Mag: 2.8°");
}

TEST(GraticuleStep, ByNauticalMilesPerInch)
{
    struct Case {
        const char* name;
        long double nm;
        TGraticuleStep step;
        int32_t units;
    };
    // The result is a count and a base step, and Step() multiplies them. For example, 5 x
    // 5,400,000 = 27,000,000. The base is 675,000 (an eighth of a degree) up to 5 nm, then a
    // quarter degree up to 10, a half up to 20, and whole degrees from 21 up. The count rises to 5
    // by 150 nm and to 10 at 250.
    const Case cases[] = {
        {"5 nm: 0.125°", 5, {1, 675'000}, 675'000},
        {"just above 5: 0.25°", 5.01L, {1, 1'350'000}, 1'350'000},
        {"10: 0.25°", 10, {1, 1'350'000}, 1'350'000},
        {"20: 0.5°", 20, {1, 2'700'000}, 2'700'000},
        {"21: 1°", 21, {1, 5'400'000}, 5'400'000},
        {"100: 1°", 100, {1, 5'400'000}, 5'400'000},
        {"150: 5 x 1°", 150, {5, 5'400'000}, 27'000'000},
        {"200: 5 x 1°", 200, {5, 5'400'000}, 27'000'000},
        {"250: 10 x 1°", 250, {10, 5'400'000}, 54'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGraticuleStep s = GraticuleStep(c.nm);
        EXPECT_EQ(s, c.step);
        EXPECT_EQ(s.Step(), c.units);
    }
}

TEST(GraticuleLabel, LetterDegreesAndMinutes)
{
    struct Case {
        const char* name;
        int32_t value;
        bool longitude;
        std::string text;
    };
    // The degree sign is written as '*'. Minutes are added, to one decimal, only when the value is
    // not a whole degree. For example, 675,000 / 90,000 = 7.5'.
    const Case cases[] = {
        {"prime meridian", 0, true, "E0*"},
        {"equator", 0, false, "N0*"},
        {"east with minutes", 44'550'000, true, "E8* 15.0'"},
        {"west, an eighth of a degree", -675'000, true, "W0* 7.5'"},
        {"180° west", -972'000'000, true, "W180*"},
        {"85° north", 459'000'000, false, "N85*"},
        // 125,415,756 = 23 x 5,400,000 + 1,215,756; 1,215,756 / 90,000 = 13.508'.
        {"southern tropic", -125'415'756, false, "S23* 13.5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GraticuleLabel(c.value, c.longitude), c.text);
    }
}

TEST(TimeZoneLabels, EachZoneOnBothLatitudes)
{
    // 24 zone texts, each placed twice.
    const std::vector<TTimeZoneLabel> labels = TimeZoneLabels();
    EXPECT_EQ(labels.size(), 48u);  // "0", +1..+11, -1..-11, "-12", each twice

    struct Case {
        const char* text;
        int32_t longitude;
    };
    // Zones are 15° apart, so each step is 15 x 5,400,000 = 81,000,000 units. The two latitudes
    // are -80° and 89° (480,600,000 / 5,400,000).
    const Case cases[] = {
        {"0", 0}, {"+1", 81'000'000}, {"-1", -81'000'000}, {"+11", 891'000'000}, {"-11", -891'000'000},
        {"-12", -972'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int32_t> latitudes;
        for (const TTimeZoneLabel& l : labels) {
            if (l.Text == c.text) {
                EXPECT_EQ(l.Longitude, c.longitude);
                latitudes.push_back(l.Latitude);
            }
        }
        std::sort(latitudes.begin(), latitudes.end());
        EXPECT_EQ(latitudes, (std::vector<int32_t>{-432'000'000, 480'600'000}));
    }
    // The 180° meridian carries only the "-12" label, never "+12".
    EXPECT_TRUE(std::none_of(labels.begin(), labels.end(), [](const TTimeZoneLabel& l) { return l.Text == "+12"; }));
}
