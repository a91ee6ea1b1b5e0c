// The database exports over a small fixture database: every file of each
// export compared with golden files written by hand from the formats
// (data/exports, UTF-8 with LF; the exports write Windows-1252 or UTF-8
// with CR LF), the files each choice of kinds creates, the map-view filter
// and the progress texts, the CSV options, and failures that must leave
// the files of an earlier export as they were.
//
// The fixture: airports in the north-west, south-east and a western one
// with three runways (09/27 with an ILS on 27, 36L whose ILS serves the
// stored end at or above 180 degrees, and a water runway), two NDB, two
// VOR, two intersections and one user fix, with names holding commas,
// quotes, XML specials and an accented letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "map/runwayils.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/navrows.h"
#include "plan/plandlgs.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/inifiles.h"
#include "platform/savefile.h"
#include "platform/streams.h"
#include "tests/common/testutil.h"
#include "tests/map/navtestmap.h"
#include "kvxtestdata.h"

namespace {

using V = std::vector<std::string>;

const TLocalDateTime FixtureTime{2026, 12, 13, 9, 5, 7};

struct TFixture {
    TNavTestMap Map;
    TNavRowSource Source;

    TFixture()
    {
        auto ndb = [this](const char* ident, const char* name, double lat, double lon, int32_t freq, uint16_t range) {
            _tag_ndb_rec r = NdbRec(ident, "YM", lat, lon, 0, name);
            r.Freq = freq;
            r.Range = range;
            (new TNdbObject(Map.NdbLayer, Map.P.Ndb))->AssignRecord(r);
        };
        ndb("SB", "SOUTH BAY", -33.5, 151.25, 350'000'000, 250);
        ndb("BNDX", "CAF\xC9 \"LA\" <&>, LTD", 10.25, -20.75, 1'750'500'000, 0);

        auto vor = [this](const char* ident, const char* name, double lat, double lon, int32_t freq,
                          uint16_t flags, uint16_t range, uint16_t magVar) {
            _tag_vor_rec r = VorRec(ident, "K1", lat, lon, freq, name);
            r.ClassAndFlags = flags;
            r.Range = range;
            r.MagVar = magVar;
            (new TVorObject(Map.VorLayer, Map.P.Vor))->AssignRecord(r);
        };
        vor("SEA", "SEATTLE", 47.4634722, -122.3083333, 116'800'000, 0x0311, 1300, 0xF000);  // -22.5 degrees
        vor("DM", "DME ONLY", -0.5, 7.25, 113'900'000, 0x0010, 0, 0x0800);                   // 11.25 degrees

        // The ILS lie 0.03125 degrees beyond the runway centres, along the
        // localizer's course.
        auto ils = [this](const char* ident, const char* name, double lat, double lon, uint16_t flags,
                          uint16_t course, int16_t elevation, uint16_t magVar, double gsLat, double gsLon,
                          int32_t freq) {
            _tag_ils_rec r = IlsRec(ident, lat, lon, flags, name);
            r.Freq = freq;
            r.Course = course;
            r.Elevation = elevation;
            r.MagVar = magVar;
            r.Range = 180;
            r.GlideSlopeAngle = 546;  // 2.999 degrees
            r.GlideSlopeLat = Units(gsLat);
            r.GlideSlopeLon = Units(gsLon);
            (new TIlsObject(Map.IlsLayer, Map.P.Ils))->AssignRecord(r);
        };
        ils("IGOY", "ILS 27", 10.0, -20.03125, 7, 49225, -11, 0xFF00, 10.0, -19.96875, 110'300'000);
        ils("ISOU", "ILS 36L", 10.15625, -20.0, 3, 65463, 0, 0, 10.09375, -20.0, 109'500'000);

        auto runway = [](double lat, double lon, uint16_t number, uint16_t designator, uint16_t heading,
                         int16_t length, int16_t width, uint16_t surface, uint16_t magVar) {
            _tag_rwy_rec r = RunwayRec(lat, lon, number, designator);
            r.Heading = heading;
            r.Length = length;
            r.Width = width;
            r.Surface = surface;
            r.MagVar = magVar;
            r.Elevation = -11;
            return r;
        };
        auto airport = [this](const char* ident, const char* name, double lat, double lon, int16_t elevation,
                              std::vector<_tag_rwy_rec> runways) {
            TAirportInfo r = AirportRec(ident, lat, lon, name);
            r.Elevation = elevation;
            (new TAirportObject(Map.AirportLayer, Map.P.Airport))->AssignRecord(r, std::move(runways));
        };
        airport("KSEA", "SEATTLE \"SEA-TAC\", <A&B>", 47.4634722, -122.3083333, 433, {});
        airport("GOOY", "CAF\xC9 FIELD", 10.0, -20.0, -11,
                {runway(10.0, -20.0, 9, rdNone, 16457, 12000, 150, 4, 0xFF00),        // 90.401 degrees, asphalt
                 runway(10.125, -20.0, 36, rdLeft, 65463, 12000, 200, 0, 0),          // 359.599, concrete
                 runway(9.875, -20.125, 18, rdWater, 32768, 5000, 300, 2, 0)});       // 180.0, water
        airport("YSSY", "SYDNEY", -33.9375, 151.1875, 21, {});

        (new TGpsObject(Map.GpsLayer, Map.P.Gps))->AssignRecord(GpsRec("ABC", "K1", 47.4634722, -122.3083333));
        (new TGpsObject(Map.GpsLayer, Map.P.Gps))->AssignRecord(GpsRec("WPTSIX", "YM", -12.5, 130.75));
        (new TFixObject(Map.FixLayer, Map.P.Fix))->AssignRecord(FixRec("MYHOME01", -0.5, 7.25));

        Source.SetNavLayer(Map.NdbLayer, kcNdb);
        Source.SetNavLayer(Map.IlsLayer, kcIls);
        Source.SetNavLayer(Map.VorLayer, kcVor);
        Source.SetNavLayer(Map.AirportLayer, kcAirport);
        Source.SetNavLayer(Map.GpsLayer, kcGps);
        Source.SetNavLayer(Map.FixLayer, kcFix);
    }

    TDbExportContext Context()
    {
        TDbExportContext c;
        c.Source = &Source;
        c.Time = FixtureTime;
        c.TimeSet = true;
        return c;
    }
};

TCsvSetupOptions AllKinds()
{
    TCsvSetupOptions o;
    o.ExportVor = o.ExportNdb = o.ExportWaypoints = o.ExportFixes = true;
    o.ExportAirports = o.ExportRunways = o.ExportIls = true;
    return o;
}

std::string Golden(const std::string& Name)
{
    return ReadFileText(std::string(KVX_TEST_DATA_DIR) + "/exports/" + Name);
}

// A written file as the golden files hold it: UTF-8 with LF. Every line of
// the file must end with CR LF, the last one included.
std::string Written(const std::string& Path, bool Utf8)
{
    const std::string bytes = ReadFileText(Path);
    std::string lf;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ADD_FAILURE() << Path << ": a line end without CR at byte " << i;
        if (bytes[i] == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                ADD_FAILURE() << Path << ": CR without LF at byte " << i;
            lf += '\n';
            ++i;
            continue;
        }
        lf += bytes[i];
    }
    if (!bytes.empty() && bytes.back() != '\n')
        ADD_FAILURE() << Path << ": the last line has no line end";
    return Utf8 ? lf : Cp1252ToUtf8(lf);
}

// What xmllint says of Document against Schema: "" when it is valid.
std::string SchemaErrors(const std::string& Document, const std::string& Schema)
{
    const std::string command = "xmllint --noout --schema '" + Schema + "' '" + Document + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run xmllint";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    // Valid: exit 0 and the one line "<file> validates".
    return status == 0 ? std::string() : output;
}

bool HaveXmllint()
{
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

} // namespace

TEST(DbExport, FilesMatchTheGoldenFiles)
{
    TFixture f;
    using TWriter = std::function<void(const TDbExportContext&, const std::string&)>;
    const TCsvSetupOptions all = AllKinds();
    struct Case {
        const char* name;
        TWriter write;
        V files;
    };
    const Case cases[] = {
        {"radarcontact", [&](auto& c, auto& d) { WriteRadarContactFiles(c, d, all); }, {"fixes.txt", "navs.txt"}},
        {"767pic", [&](auto& c, auto& d) { Write767PicFiles(c, d, all); },
         {"airports.dat", "fmc_ident.TXT", "wpNavAPT.txt", "wpNavAid.txt", "wpNavFix.txt"}},
        {"squawkbox", [&](auto& c, auto& d) { WriteSquawkBoxFiles(c, d, all); },
         {"airports.dat", "fixes.dat", "ndb.dat", "vor.dat"}},
        {"navdash", [&](auto& c, auto& d) { WriteNavDashFiles(c, d, all); }, {"apt.txt", "fix.txt", "nav.txt"}},
        {"aviograsf", [&](auto& c, auto& d) { ExportAvioGrasfFiles(c, d, all); },
         {"navaid.txt", "navairpt.txt", "navarw.txt", "navfix.txt"}},
        {"csv",
         [&](auto& c, auto& d) { ExportCsv(c, d, ';', ExportFlagsOf(all, false) | efQuoteTexts | efFieldNames, ','); },
         {"kvxapts.csv", "kvxfixes.csv", "kvxils.csv", "kvxndb.csv", "kvxrwys.csv", "kvxvor.csv", "kvxwpt.csv"}},
        // Texts bare: one holding a quote is quoted all the same; the
        // decimal comma is passed in.
        {"csv_plain_comma",
         [&](auto& c, auto& d) { ExportCsv(c, d, ';', efAirports | efFieldNames | efLocaleDecimal, ','); },
         {"kvxapts.csv"}},
        // The separator inside a name: the field is quoted, its quotes doubled.
        {"csv_comma_sep", [&](auto& c, auto& d) { ExportCsv(c, d, ',', efAirports | efNdb, ','); },
         {"kvxapts.csv", "kvxndb.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        c.write(f.Context(), dir.Path());
        EXPECT_EQ(ListFolder(dir.Path()), c.files);
        for (const std::string& file : c.files) {
            if (file == "fmc_ident.TXT")
                continue;
            SCOPED_TRACE(file);
            EXPECT_EQ(Written(dir.File(file), false), Golden(std::string(c.name) + "/" + file));
        }
    }
}

// A north-south runway with an ILS on each end, stored as 18 or as 36 at
// headings that lie at or next to 180 and 360 degrees: I18 lies south of the
// centre on the 18 end's course, I36 north of it on the 36 end's. Each end
// must be written with its own ILS, by every export and by the search of
// the database window (low: the end whose heading lies below 180 degrees).
TEST(DbExport, EachRunwayEndGetsTheIlsThatServesIt)
{
    struct Case {
        const char* name;
        uint16_t number;             // the stored end
        uint16_t heading;            // its heading, 16-bit fraction of a turn
        uint16_t course18, course36;
        const char* low;             // the ILS of the end below 180 degrees
        const char* navdash18;       // NavDash's ILS piece of each end
        const char* navdash36;
    };
    const Case cases[] = {
        {"18 at 179.8 degrees",  18, 32732, 32732, 65500, "I18", "109.50180", "110.30360"},
        {"18 at 180.0 degrees",  18, 32768, 32768, 0,     "I36", "109.50180", "110.30360"},
        {"36 at 359.9 degrees",  36, 65518, 32750, 65518, "I18", "109.50180", "110.30360"},
        {"36 at 0.1 degrees",    36, 18,    32786, 18,    "I36", "109.50180", "110.30000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNavTestMap map;
        TNavRowSource source;
        auto ils = [&map](const char* ident, double lat, uint16_t course, int32_t freq) {
            _tag_ils_rec r = IlsRec(ident, lat, -20.0);
            r.Course = course;
            r.Freq = freq;
            (new TIlsObject(map.IlsLayer, map.P.Ils))->AssignRecord(r);
        };
        ils("I18", 9.96875, c.course18, 109'500'000);
        ils("I36", 10.03125, c.course36, 110'300'000);
        _tag_rwy_rec runway = RunwayRec(10.0, -20.0, c.number, rdNone);
        runway.Heading = c.heading;
        runway.Length = 12000;
        (new TAirportObject(map.AirportLayer, map.P.Airport))
            ->AssignRecord(AirportRec("KNSR", 10.0, -20.0, "NORTH SOUTH"), {runway});
        source.SetNavLayer(map.IlsLayer, kcIls);
        source.SetNavLayer(map.AirportLayer, kcAirport);
        TDbExportContext context;
        context.Source = &source;
        context.Time = FixtureTime;
        context.TimeSet = true;
        const std::string stored = c.number == 18 ? "I18" : "I36";
        const std::string other = c.number == 18 ? "I36" : "I18";
        auto identAt = [&map](int32_t index) {
            return index < 0 ? std::string("none")
                             : static_cast<TIlsObject*>(map.IlsLayer->GetObject(index))->Record().GetIdent();
        };

        // The search the exports share, by end.
        const TRunwayEndIls ends = MatchRunwayEnds(context, runway, RunwayHeading(runway));
        EXPECT_EQ(identAt(ends.Primary), stored);
        EXPECT_EQ(identAt(ends.Secondary), other);

        // The database window's search, by heading.
        int32_t low = -1, high = -1;
        EXPECT_EQ(FindRunwayIls(*map.IlsLayer, low, high, 10.0, -20.0, 12000, RunwayHeading(runway)), 2);
        EXPECT_EQ(identAt(low), c.low);
        EXPECT_EQ(identAt(high), std::string(c.low) == "I18" ? "I36" : "I18");

        // NavDash writes the ILS and the end's rounded heading after each end.
        TTempDir dir;
        TCsvSetupOptions airports;
        airports.ExportAirports = true;
        WriteNavDashFiles(context, dir.Path(), airports);
        std::vector<std::string> lines;
        std::istringstream text(Written(dir.File("apt.txt"), false));
        for (std::string line; std::getline(text, line);)
            if (line.rfind("KNSR", 0) == 0)
                lines.push_back(line.substr(28, 3) + " " + line.substr(line.size() - 9));
        const std::string end18 = std::string("18  ") + c.navdash18;
        const std::string end36 = std::string("36  ") + c.navdash36;
        EXPECT_EQ(lines, c.number == 18 ? V({end18, end36}) : V({end36, end18}));

        // The CSV table of ILS: runway end and ILS ident.
        ExportCsv(context, dir.Path(), ';', efIls, '.');
        std::vector<std::string> pairs;
        std::istringstream csv(Written(dir.File("kvxils.csv"), false));
        for (std::string line; std::getline(csv, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, ';');)
                fields.push_back(field);
            if (fields.size() > 7)
                pairs.push_back(fields[1] + " " + fields[7]);
        }
        EXPECT_EQ(pairs, c.number == 18 ? V({"18 I18", "36 I36"}) : V({"36 I36", "18 I18"}));
    }
}

TEST(DbExport, FmcIdentKeepsTheFilesOtherKeys)
{
    TFixture f;
    TTempDir dir;
    WriteFileText(dir.File("fmc_ident.TXT"), "[Ident]\r\nNavData=OLD\r\n[Other]\r\nKeep=1\r\n");
    Write767PicFiles(f.Context(), dir.Path(), TCsvSetupOptions{});
    TIniFile ini(dir.File("fmc_ident.TXT"));
    EXPECT_EQ(ini.ReadString("Ident", "NavData", ""), "KVX3");
    EXPECT_EQ(ini.ReadString("Ident", "OpProgram", ""), "/13DE/13DE/2026");
    EXPECT_EQ(ini.ReadString("Ident", "CoData", ""), "KVX3-KVX3");
    EXPECT_EQ(ini.ReadString("Other", "Keep", ""), "1");
    // Nothing chosen: the identification file alone.
    EXPECT_EQ(ListFolder(dir.Path()), V{"fmc_ident.TXT"});
}

TEST(DbExport, XmlDocumentAndSchema)
{
    TFixture f;
    TTempDir dir;
    const std::string file = dir.File("nav.xml");
    V progress;
    TDbExportContext context = f.Context();
    context.Progress = [&progress](const std::string& text) { progress.push_back(text); };
    ExportXml(context, file, efVor | efNdb | efIntersections | efFixes | efAirports | efRunways);
    EXPECT_EQ(ListFolder(dir.Path()), (V{"nav.xml", "nav.xsd"}));
    std::string expected = Golden("xml/nav.xml");
    expected.replace(expected.find("@SCHEMA@"), 8, dir.File("nav.xsd"));
    EXPECT_EQ(Written(file, true), expected);
    EXPECT_EQ(progress.front(), "Creating XML schema: " + dir.File("nav.xsd"));

    // The schema: CR LF lines, and what it declares.
    const std::string schema = Written(dir.File("nav.xsd"), true);
    EXPECT_EQ(schema.substr(0, 39), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (const char* part : {"<xs:documentation>KVX Navaids XSD</xs:documentation>",
                             "<xs:simpleType name=\"stSurface\">", "<xs:enumeration value=\"VICTOR\"/>",
                             "<xs:attribute name=\"gs_angle\" type=\"xs:double\" use=\"required\"/>"})
        EXPECT_NE(schema.find(part), std::string::npos) << part;

    // Both well-formed for an XML parser, and the document valid against
    // the schema written beside it (when xmllint is installed).
    if (HaveXmllint()) {
        for (const std::string& name : {file, dir.File("nav.xsd")})
            EXPECT_EQ(std::system(("xmllint --noout '" + name + "'").c_str()), 0) << name;
        EXPECT_EQ(SchemaErrors(file, dir.File("nav.xsd")), "");
    }

    // Nothing chosen: the frame of the document alone.
    ExportXml(f.Context(), file, 0);
    EXPECT_EQ(Written(file, true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<!-- Generated by Korvex on 2026-12-13, 09:05:07 -->\n"
                                   "<NAVAIDS xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                   "xsi:noNamespaceSchemaLocation=\"" +
                                       dir.File("nav.xsd") + "\">\n</NAVAIDS>\n");
}

TEST(DbExport, XmlDocumentsValidateAgainstTheirSchema)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    // Beside the fixture: VOR flag words of one to four hexadecimal digits,
    // ILS flags, and runway surfaces the schema has no name for.
    TNavTestMap map;
    TNavRowSource source;
    for (const uint16_t flags : {0x0001, 0x0311, 0x0B1F, 0xFFFF}) {
        _tag_vor_rec r = VorRec("V", "K1", 1.0, flags / 1000.0, 113'900'000, "FLAGS");
        r.ClassAndFlags = flags;
        (new TVorObject(map.VorLayer, map.P.Vor))->AssignRecord(r);
    }
    (new TNdbObject(map.NdbLayer, map.P.Ndb))->AssignRecord(NdbRec("NB", "K1", 2.0, 2.0, 0, "NDB"));
    (new TGpsObject(map.GpsLayer, map.P.Gps))->AssignRecord(GpsRec("WPT", "K1", 3.0, 3.0));
    (new TFixObject(map.FixLayer, map.P.Fix))->AssignRecord(FixRec("MINE", 4.0, 4.0));
    _tag_ils_rec ils = IlsRec("IXX", 10.03125, -20.0);
    ils.Course = 0;
    ils.Flags = 0x0F;
    (new TIlsObject(map.IlsLayer, map.P.Ils))->AssignRecord(ils);
    std::vector<_tag_rwy_rec> runways;
    for (const uint16_t surface : {3, 7, 23, 24, 99}) {
        _tag_rwy_rec r = RunwayRec(10.0, -20.0, 36, rdNone);
        r.Heading = 0;
        r.Length = 12000;
        r.Surface = surface;
        runways.push_back(r);
    }
    (new TAirportObject(map.AirportLayer, map.P.Airport))->AssignRecord(AirportRec("KSFC", 10.0, -20.0), runways);
    const std::pair<TGlobeLayer*, int> layers[] = {
        {map.NdbLayer, kcNdb},         {map.IlsLayer, kcIls}, {map.VorLayer, kcVor},
        {map.AirportLayer, kcAirport}, {map.GpsLayer, kcGps}, {map.FixLayer, kcFix}};
    for (const auto& [layer, kind] : layers)
        source.SetNavLayer(layer, kind);
    TDbExportContext context;
    context.Source = &source;
    context.Time = FixtureTime;
    context.TimeSet = true;

    TFixture fixture;
    const uint32_t all = efVor | efNdb | efIntersections | efFixes | efAirports | efRunways;
    struct Case { const char* name; TDbExportContext context; uint32_t flags; };
    const Case cases[] = {
        {"the fixture, every kind", fixture.Context(), all},
        {"flags and surfaces", context, all},
        {"airports without runways", fixture.Context(), efAirports},
        {"nothing chosen", fixture.Context(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        ExportXml(c.context, dir.File("nav.xml"), c.flags);
        EXPECT_EQ(SchemaErrors(dir.File("nav.xml"), dir.File("nav.xsd")), "");
    }
}

TEST(DbExport, ChosenKindsDecideTheFiles)
{
    TFixture f;
    TCsvSetupOptions none;
    TCsvSetupOptions ilsOnly;
    ilsOnly.ExportIls = true;
    TCsvSetupOptions airportsOnly;
    airportsOnly.ExportAirports = true;
    using TWriter = std::function<void(const TDbExportContext&, const std::string&)>;
    struct Case {
        const char* name;
        TWriter write;
        V files;
        const char* file;  // its whole content, when given
        V lines;
    };
    const V header = {";" + std::string(78, '-'), "; Generated by Korvex on 2026-12-13, 09:05:07",
                      ";" + std::string(78, '-')};
    auto withHeader = [&header](V lines) {
        lines.insert(lines.begin(), header.begin(), header.end());
        return lines;
    };
    const Case cases[] = {
        {"radar contact writes both files always", [&](auto& c, auto& d) { WriteRadarContactFiles(c, d, none); },
         {"fixes.txt", "navs.txt"}, "navs.txt", header},
        {"squawkbox with nothing writes nothing", [&](auto& c, auto& d) { WriteSquawkBoxFiles(c, d, none); }, {},
         nullptr, {}},
        {"navdash always writes nav.txt", [&](auto& c, auto& d) { WriteNavDashFiles(c, d, none); }, {"nav.txt"},
         "nav.txt", header},
        {"aviograsf with ILS only", [&](auto& c, auto& d) { ExportAvioGrasfFiles(c, d, ilsOnly); },
         {"navaid.txt"}, "navaid.txt",
         withHeader({"IGOY;ILSD;10.000000;-20.031250;110.30", "ISOU;ILS;10.156250;-20.000000;109.50"})},
        {"aviograsf runways without ILS carry 0.00",
         [&](auto& c, auto& d) {
             TCsvSetupOptions o;
             o.ExportRunways = true;
             ExportAvioGrasfFiles(c, d, o);
         },
         {"navarw.txt"}, "navarw.txt",
         {"GOOY;09;12000;090; 10.000000; -20.000000;0.00;-0011", "GOOY;27;12000;270; 10.000000; -20.000000;0.00;-0011",
          "GOOY;36L;12000;360; 10.125000; -20.000000;0.00;-0011", "GOOY;18R;12000;180; 10.125000; -20.000000;0.00;-0011",
          "GOOY;18H;05000;180;  9.875000; -20.125000;0.00;-0011", "GOOY;36H;05000;360;  9.875000; -20.125000;0.00;-0011"}},
        {"767 with airports only", [&](auto& c, auto& d) { Write767PicFiles(c, d, airportsOnly); },
         {"airports.dat", "fmc_ident.TXT", "wpNavAPT.txt"}, nullptr, {}},
        {"csv: a chosen kind with field names, bare",
         [&](auto& c, auto& d) { ExportCsv(c, d, ';', efFixes | efFieldNames, '.'); }, {"kvxfixes.csv"},
         "kvxfixes.csv", {"Id;Lat;Lon", "MYHOME01;-0.500000;7.250000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        c.write(f.Context(), dir.Path());
        EXPECT_EQ(ListFolder(dir.Path()), c.files);
        if (c.file) {
            std::string text;
            for (const std::string& line : c.lines)
                text += line + "\n";
            EXPECT_EQ(Written(dir.File(c.file), false), text);
        }
    }
}

TEST(DbExport, MapViewFilterAndProgress)
{
    TFixture f;
    // A map that shows the southern half only.
    TDbExportContext context = f.Context();
    context.MapViewOnly = true;
    context.InView = [](TGlobeObject& o) { return o.GetPoint(0).Latitude < 0; };
    V progress;
    context.Progress = [&progress](const std::string& text) { progress.push_back(text); };
    TTempDir dir;
    WriteRadarContactFiles(context, dir.Path(), AllKinds());
    const std::string header = ";" + std::string(78, '-') + "\n; Generated by Korvex on 2026-12-13, 09:05:07\n;" +
                               std::string(78, '-') + "\n";
    EXPECT_EQ(Written(dir.File("fixes.txt"), false),
              header + "WPTSIX-12.500000 130.750000\nMYHOME01-00.500000 007.250000\n");
    EXPECT_EQ(Written(dir.File("navs.txt"), false),
              header + "N  SB    SOUTH BAY               -33.500000 151.2500000350.0\n"
                       "VA DM    DME ONLY                -00.500000 007.250000113.90\n");
    // Each kind counts its own layer; the user fixes follow the
    // intersections with a layer of one.
    EXPECT_EQ(progress, (V{"Exporting Intersections: 0%", "Exporting Intersections: 50%", "Exporting Fixes: 0%",
                           "Exporting NDB: 0%", "Exporting NDB: 50%", "Exporting VOR: 0%", "Exporting VOR: 50%"}));

    // The exports that count from 1.
    progress.clear();
    TCsvSetupOptions airports;
    airports.ExportAirports = true;
    ExportAvioGrasfFiles(context, dir.Path(), airports);
    EXPECT_EQ(progress, (V{"Exporting airports: 1%", "Exporting airports: 34%", "Exporting airports: 67%"}));
    EXPECT_EQ(Written(dir.File("navairpt.txt"), false), header + "YSSY;-33.937500;151.187500\n");
}

TEST(DbExport, FailuresLeaveEarlierFilesAsTheyWere)
{
    TFixture f;
    TTempDir dir;
    WriteFileText(dir.File("fixes.txt"), "old fixes\r\n");
    WriteFileText(dir.File("navs.txt"), "old navaids\r\n");
    // The disk fills up once fixes.txt is written.
    const std::string fixes = Utf8ToCp1252(Golden("radarcontact/fixes.txt"));
    const size_t fixesBytes = fixes.size() + std::count(fixes.begin(), fixes.end(), '\n');
    InjectWriteFault(ENOSPC, fixesBytes);
    try {
        WriteRadarContactFiles(f.Context(), dir.Path(), AllKinds());
        ADD_FAILURE() << "the export did not fail";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Code(), ERROR_DISK_FULL);
        EXPECT_EQ(std::string(e.what()).rfind("Can't write file " + dir.File("navs.txt"), 0), 0u) << e.what();
    }
    ClearWriteFault();
    EXPECT_EQ(Written(dir.File("fixes.txt"), false), Golden("radarcontact/fixes.txt"));
    EXPECT_EQ(ReadFileText(dir.File("navs.txt")), "old navaids\r\n");
    EXPECT_EQ(ListFolder(dir.Path()), (V{"fixes.txt", "navs.txt"}));

    // A folder that is not there: nothing can be created.
    try {
        ExportCsv(f.Context(), dir.File("missing"), ';', efVor, '.');
        ADD_FAILURE() << "the export did not fail";
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Can't create file " + dir.File("missing") + "/kvxvor.csv", 0), 0u)
            << e.what();
    }
    // The schema cannot be written: the document is not begun.
    try {
        ExportXml(f.Context(), dir.File("missing") + "/nav.xml", efVor);
        ADD_FAILURE() << "the export did not fail";
    } catch (const EKvxDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Can't create file: " + dir.File("missing") + "/nav.xsd\r", 0), 0u)
            << e.what();
    }
}
