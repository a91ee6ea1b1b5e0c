// The sample scenery: the World Magnetic Model against its published test
// values, the grid values of magvar.db, the airport table, and the whole
// sample generated, scanned into a database and checked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "dbbuilder/scanthread.h"
#include "core/kvxmath.h"
#include "dbtestdata.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "tools/samplescenery/samplegen.h"
#include "tools/samplescenery/wmm.h"

namespace {

std::string SampleFile(const std::string& name) { return std::string(KVX_SOURCE_DIR) + "/data/sample/" + name; }

TWmmModel LoadWmm2025()
{
    std::string text, error;
    EXPECT_EQ(ReadWholeFile(SampleFile("WMM2025.COF"), text, 1 << 20), 0);
    TWmmModel model;
    EXPECT_TRUE(ParseWmmCof(text, model, error)) << error;
    return model;
}

TEST(Wmm, MatchesThePublishedTestValues)
{
    // Rows of the test values published with WMM2025 (NOAA NCEI and BGS):
    // decimal year, height above the ellipsoid (km), latitude, longitude,
    // X, Y, Z (nT), declination (degrees).
    struct Case {
        double year, height, lat, lon, x, y, z, decl;
    };
    const Case cases[] = {
        {2025.0, 28, 89, -121, -255.388723, -1482.460628, 56194.288771, -99.77},
        {2025.0, 48, 80, -96, 1875.982280, -1079.269389, 55623.044051, -29.91},
        {2025.0, 65, 43, 93, 24299.852822, 210.517066, 50037.923998, 0.50},
        {2025.0, 51, -33, 109, 21737.778822, -2090.274098, -52710.003920, -5.49},
        {2025.0, 3, -50, -103, 19526.532799, 10362.990980, -31437.562789, 27.96},
        {2027.5, 8, 62, 53, 12260.425578, 4315.497527, 54849.810218, 19.39},
        {2027.5, 72, -87, 38, 6926.051596, -15153.941754, -48295.635435, -65.44},
        {2027.5, 0, -13, -59, 21365.849306, -6732.560620, -6112.313520, -17.49},
    };
    const TWmmModel model = LoadWmm2025();
    ASSERT_EQ(model.MaxDegree, 12);
    EXPECT_EQ(model.Epoch, 2025.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.lat << " " << c.lon);
        const TGeomagneticField f = EvaluateWmm(model, c.lat, c.lon, c.height, c.year);
        EXPECT_NEAR(f.X, c.x, 0.05);
        EXPECT_NEAR(f.Y, c.y, 0.05);
        EXPECT_NEAR(f.Z, c.z, 0.05);
        EXPECT_NEAR(f.Declination, c.decl, 0.005);
    }
}

TEST(Wmm, RefusesTextThatIsNoCoefficientFile)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no epoch", "WMM-2025 11/13/2024\n  1  0 -29351.8 0.0 12.0 0.0\n"},
        {"order above degree", "2025.0 WMM-2025\n  1  2 -29351.8 0.0 12.0 0.0\n"},
        {"short line", "2025.0 WMM-2025\n  1  0 -29351.8 0.0\n"},
        {"no coefficients", "2025.0 WMM-2025\n999999999999999999999999999999\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWmmModel model;
        std::string error;
        EXPECT_FALSE(ParseWmmCof(c.text, model, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Wmm, GridValuesAreSharesOfATurn)
{
    // The planner reads value x 360 / 65536 as the variation east, so
    // 10 degrees east is 1820.44 -> 1820 and 10 west 63716.
    struct Case {
        const char* name;
        double decl;
        uint16_t value;
    };
    const Case cases[] = {
        {"10 east", 10, 1820}, {"10 west", -10, 63716}, {"none", 0, 0},
        {"half a turn", 180, 32768}, {"rounds to nearest", 0.0030, 1}, {"tiny west rounds to 0", -0.002, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MagVarGridValue(c.decl), c.value);
    }
}

TEST(SampleAirports, ReadsTheTableAndRefusesBadRows)
{
    const std::string header =
        "ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,iso_region,municipality\n";
    std::vector<TSampleAirport> airports;
    std::string error;
    ASSERT_TRUE(ReadSampleAirports(header + "KSEA,large_airport,\"Seattle, \"\"Sea-Tac\"\"\",47.449,-122.309,433,"
                                            "US,US-WA,Seattle\r\nK9S2,small_airport,X,45,-120.5,-12,US,US-OR,\n",
                                   airports, error))
        << error;
    ASSERT_EQ(airports.size(), 2u);
    EXPECT_EQ(airports[0].Name, "Seattle, \"Sea-Tac\"");
    EXPECT_EQ(airports[0].Municipality, "Seattle");
    EXPECT_EQ(airports[0].ElevationFt, 433);
    EXPECT_DOUBLE_EQ(airports[0].Lon, -122.309);
    EXPECT_EQ(airports[1].Icao, "K9S2");
    EXPECT_EQ(airports[1].ElevationFt, -12);
    EXPECT_EQ(airports[1].Municipality, "X");  // the name stands in for a missing town

    const char* bad[] = {
        "KSEA,large_airport,S,47.4,-122.3,433,US,US-WA\n",        // a field short
        "ks-1,large_airport,S,47.4,-122.3,433,US,US-WA,S\n",      // not an ident
        "KSEA,large_airport,S,north,-122.3,433,US,US-WA,S\n",     // not a number
        "KSEA,large_airport,S,97.4,-122.3,433,US,US-WA,S\n",      // off the globe
    };
    for (const char* row : bad) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(ReadSampleAirports(header + row, airports, error));
    }
    EXPECT_FALSE(ReadSampleAirports("ident,name\n", airports, error));
}

class SampleSceneryTest : public TOwnDataFolder {};

TEST_F(SampleSceneryTest, SampleScansIntoALinkedDatabase)
{
    std::string csv, error;
    ASSERT_EQ(ReadWholeFile(SampleFile("airports.csv"), csv, 1 << 20), 0);
    std::vector<TSampleAirport> airports;
    ASSERT_TRUE(ReadSampleAirports(csv, airports, error)) << error;
    ASSERT_GE(airports.size(), 100u);
    const TWmmModel model = LoadWmm2025();
    const TSampleScenery scenery = BuildSampleScenery(airports, model, 2025.5);

    // Deterministic: a second build gives the same bytes.
    const TSampleScenery again = BuildSampleScenery(airports, model, 2025.5);
    ASSERT_EQ(again.Files.size(), scenery.Files.size());
    for (size_t i = 0; i < scenery.Files.size(); ++i)
        EXPECT_EQ(again.Files[i].Bytes, scenery.Files[i].Bytes) << scenery.Files[i].Path;

    const std::string folder = Out("sample");
    ASSERT_EQ(WriteSampleScenery(scenery, folder), 0);
    const std::string output = Out("sample.kvx4");
    std::string errors;
    TScanCallbacks callbacks;
    callbacks.Log = [&errors](TBglLogLevel level, const std::string& text) {
        if (level == TBglLogLevel::Error)
            errors += text + "|";
    };
    const int32_t all = sfVor | sfNdb | sfGps | sfCenters | sfAirports | sfTaxi | sfMarkers | sfIls;
    ASSERT_EQ(ScanFolderToDatabase(folder, output, all, callbacks), TScanResult::Done);
    EXPECT_TRUE(errors.empty()) << errors;

    const std::vector<uint8_t> db = ReadFileBytes(output);
    TNavDbHeader header = RecordAt<TNavDbHeader>(db, 0);
    ASSERT_TRUE(IsValidNavDbHeader(header));
    for (int s = 0; s < NavDbSectionCount; ++s) {
        SCOPED_TRACE(s);
        size_t length;
        EXPECT_TRUE(CheckNavDbSection(db.data(), db.size(), header.Sections[s], s, NavDbMinorVersion, length));
    }
    EXPECT_EQ(header.Sections[nsAirport].Count, static_cast<uint32_t>(scenery.Airports));
    EXPECT_EQ(header.Sections[nsVor].Count, static_cast<uint32_t>(scenery.Vors));
    EXPECT_EQ(header.Sections[nsNdb].Count, static_cast<uint32_t>(scenery.Ndbs));
    EXPECT_EQ(header.Sections[nsIls].Count, static_cast<uint32_t>(scenery.Ils));
    EXPECT_EQ(header.Sections[nsGps].Count, static_cast<uint32_t>(scenery.Waypoints));
    EXPECT_EQ(header.Sections[nsControlCenter].Count, 4u);  // the restricted area has no frequency
    EXPECT_EQ(header.Sections[nsTaxiway].Count, static_cast<uint32_t>(scenery.Airports));
    EXPECT_EQ(header.Sections[nsApron].Count, static_cast<uint32_t>(scenery.Airports));
    EXPECT_GT(scenery.Airways, 10);

    // Scenery stores variation west positive. Over the sample's area (40 to
    // 51 N, 110 to 126 W) it is 9 to 17 degrees east in 2025, so every
    // airport, VOR, NDB and ILS holds 343 to 351 degrees.
    const auto westPositive = [](uint16_t stored, const std::string& what) {
        const double degrees = stored * 360.0 / 65536.0;
        EXPECT_GT(degrees, 342.0) << what;
        EXPECT_LT(degrees, 352.0) << what;
    };
    size_t at = header.Sections[nsAirport].Offset;
    for (uint32_t i = 0; i < header.Sections[nsAirport].Count; ++i) {
        const TAirportInfo a = RecordAt<TAirportInfo>(db, at);
        westPositive(a.MagVar, a.GetIdent());
        at += a.TotalSize();
    }
    for (uint32_t i = 0; i < header.Sections[nsVor].Count; ++i) {
        const auto r = RecordAt<_tag_vor_rec>(db, header.Sections[nsVor].Offset + i * sizeof(_tag_vor_rec));
        westPositive(r.MagVar, r.GetIdent());
    }
    for (uint32_t i = 0; i < header.Sections[nsNdb].Count; ++i) {
        const auto r = RecordAt<_tag_ndb_rec>(db, header.Sections[nsNdb].Offset + i * sizeof(_tag_ndb_rec));
        westPositive(r.MagVar, r.GetIdent());
    }
    for (uint32_t i = 0; i < header.Sections[nsIls].Count; ++i) {
        const auto r = RecordAt<_tag_ils_rec>(db, header.Sections[nsIls].Offset + i * sizeof(_tag_ils_rec));
        westPositive(r.MagVar, r.GetIdent());
    }

    // Every airway neighbour was found and placed.
    size_t pos = header.Sections[nsGps].Offset;
    int segments = 0;
    for (uint32_t i = 0; i < header.Sections[nsGps].Count; ++i) {
        const TGpsNode node = RecordAt<TGpsNode>(db, pos);
        for (int k = 0; k < node.RouteCount; ++k) {
            const _tag_rte_rec_v4 s = RecordAt<_tag_rte_rec_v4>(db, pos + sizeof(TGpsNode) + k * sizeof s);
            if (s.NextIdent != 0) {
                EXPECT_NE(s.NextLat, 0) << node.GetIdent() << " to " << s.GetNextIdent();
            }
            if (s.PrevIdent != 0) {
                EXPECT_NE(s.PrevLat, 0) << node.GetIdent() << " from " << s.GetPrevIdent();
            }
            ++segments;
        }
        pos += node.TotalSize();
    }
    EXPECT_GT(segments, 100);

    // magvar.db: Seattle (47N 122W: longitude index 238, latitude index 137)
    // has about 15 degrees of easterly variation in 2025.
    const std::vector<uint8_t> grid = ReadFileBytes(DataFolderFile("magvar.db"));
    ASSERT_EQ(grid.size(), 130320u);
    // The sample's variation file has the simulators' layout: the offset at
    // 110 is 128, where 360 columns and 181 rows head the grid.
    const std::vector<uint8_t>& file = scenery.Files.back().Bytes;
    ASSERT_EQ(scenery.Files.back().Path, "magvar/magvar.bgl");
    ASSERT_EQ(file.size(), 136u + 130320u);
    EXPECT_EQ(RecordAt<uint32_t>(file, 110), 128u);
    EXPECT_EQ(RecordAt<uint16_t>(file, 128), 360u);
    EXPECT_EQ(RecordAt<uint16_t>(file, 130), 181u);
    EXPECT_EQ(grid, std::vector<uint8_t>(file.begin() + 136, file.end()));
    const size_t cell = (238 * 181 + 137) * 2;
    const double east = (grid[cell] | grid[cell + 1] << 8) * 360.0 / 65536.0;
    EXPECT_GT(east, 14.0);
    EXPECT_LT(east, 16.5);
}

// The shipped procedure files (data/dpstar) against the sample they are
// made for: every approach is named after a runway end of its airport and
// ends at that end's threshold, and every point that bears the ident of a
// sample navaid or waypoint is that navaid, where the database has it.
TEST_F(SampleSceneryTest, ProcedureFilesAgreeWithTheSampleScenery)
{
    std::string csv, error;
    ASSERT_EQ(ReadWholeFile(SampleFile("airports.csv"), csv, 1 << 20), 0);
    std::vector<TSampleAirport> airports;
    ASSERT_TRUE(ReadSampleAirports(csv, airports, error)) << error;
    const TSampleScenery scenery = BuildSampleScenery(airports, LoadWmm2025(), 2025.5);
    const std::string folder = Out("sample");
    ASSERT_EQ(WriteSampleScenery(scenery, folder), 0);
    const std::string output = Out("sample.kvx4");
    const int32_t kinds = sfVor | sfNdb | sfGps | sfAirports;
    ASSERT_EQ(ScanFolderToDatabase(folder, output, kinds, TScanCallbacks{}), TScanResult::Done);
    const std::vector<uint8_t> db = ReadFileBytes(output);
    const TNavDbHeader header = RecordAt<TNavDbHeader>(db, 0);
    ASSERT_TRUE(IsValidNavDbHeader(header));

    struct TPoint {
        long double Lat, Lon;
        int32_t Freq;
    };
    // Globe units: 5,400,000 to the degree, as in the database and the procedure files.
    auto point = [](int32_t Lat, int32_t Lon, int32_t Freq = 0) {
        return TPoint{Lat / 5'400'000.0L, Lon / 5'400'000.0L, Freq};
    };
    // Runway ends ("35L", "17R") by airport, at their thresholds; navaids by ident.
    std::map<std::string, std::map<std::string, TPoint>> ends;
    std::multimap<std::string, TPoint> vors, ndbs, waypoints;
    const char designators[] = " LRCWAB";
    size_t at = header.Sections[nsAirport].Offset;
    for (uint32_t i = 0; i < header.Sections[nsAirport].Count; ++i) {
        const TAirportInfo a = RecordAt<TAirportInfo>(db, at);
        for (int r = 0; r < a.RunwayCount; ++r) {
            const auto w = RecordAt<_tag_rwy_rec>(db, at + sizeof(TAirportInfo) + r * sizeof(_tag_rwy_rec));
            const long double heading = w.Heading * 360.0L / 65536.0L;
            const long double half = w.Length * 0.3048L / 2;
            const TPoint centre = point(w.Lat, w.Lon);
            auto threshold = [&](long double Course) {
                long double lat = 0, lon = 0;
                DestinationPoint(lat, lon, centre.Lat, -centre.Lon, -Course, half);
                return TPoint{lat, lon, 0};
            };
            const auto name = [&](int Number, int Designator) {
                return Format("%0.2d", {Number}) + std::string(1, designators[Designator]).substr(Designator ? 0 : 1);
            };
            ends[a.GetIdent()][name(w.Number, w.Designator)] = threshold(heading + 180);
            ends[a.GetIdent()][name(w.SecondaryNumber(), w.SecondaryDesignator())] = threshold(heading);
        }
        at += a.TotalSize();
    }
    for (uint32_t i = 0; i < header.Sections[nsVor].Count; ++i) {
        const auto r = RecordAt<_tag_vor_rec>(db, header.Sections[nsVor].Offset + i * sizeof(_tag_vor_rec));
        vors.insert({r.GetIdent(), point(r.Lat, r.Lon, r.Freq)});
    }
    for (uint32_t i = 0; i < header.Sections[nsNdb].Count; ++i) {
        const auto r = RecordAt<_tag_ndb_rec>(db, header.Sections[nsNdb].Offset + i * sizeof(_tag_ndb_rec));
        ndbs.insert({r.GetIdent(), point(r.Lat, r.Lon, r.Freq)});
    }
    at = header.Sections[nsGps].Offset;
    for (uint32_t i = 0; i < header.Sections[nsGps].Count; ++i) {
        const TGpsNode node = RecordAt<TGpsNode>(db, at);
        waypoints.insert({node.GetIdent(), point(node.Lat, node.Lon)});
        at += node.TotalSize();
    }
    auto metres = [](const TPoint& A, const TPoint& B) { return GreatCircleDistance(A.Lat, A.Lon, B.Lat, B.Lon); };

    int files = 0, approaches = 0, samplePoints = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KVX_SOURCE_DIR) + "/data/dpstar")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        const std::string airport = entry.path().stem().string();
        SCOPED_TRACE(airport);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str(), pugi::parse_default | pugi::parse_comments));
        bool notice = false;
        for (pugi::xml_node n = doc.first_child(); n && n.type() != pugi::node_element; n = n.next_sibling())
            notice = notice || (n.type() == pugi::node_comment &&
                                std::string(n.value()).find("not for navigation") != std::string::npos);
        EXPECT_TRUE(notice) << "the notice before the document element";
        ASSERT_TRUE(ends.count(airport)) << "not a sample airport";

        for (const pugi::xml_node approach : doc.child("DPSTAR").children("APPROACH")) {
            ++approaches;
            const std::string description = approach.attribute("description").value();
            SCOPED_TRACE(description);
            const std::string runway = description.substr(description.rfind(' ') + 1);
            ASSERT_TRUE(ends[airport].count(runway)) << "no runway end " << runway;
            pugi::xml_node last;
            for (const pugi::xml_node w : approach.children("WAYPOINT"))
                last = w;
            ASSERT_TRUE(last);
            EXPECT_EQ(std::string(last.attribute("id").value()), "RW" + runway);
            const TPoint end = point(last.attribute("lat").as_int(), last.attribute("lon").as_int());
            EXPECT_LT(metres(end, ends[airport][runway]), 150) << "not at the threshold";
        }

        for (const pugi::xpath_node x : doc.select_nodes("//WAYPOINT")) {
            const pugi::xml_node w = x.node();
            const std::string id = w.attribute("id").value();
            const char kind = w.attribute("kind").value()[0];
            const TPoint p = point(w.attribute("lat").as_int(), w.attribute("lon").as_int(), w.attribute("freq").as_int());
            const std::multimap<std::string, TPoint>& table = kind == 'V' ? vors : kind == 'N' ? ndbs : waypoints;
            const auto [first, end] = table.equal_range(id);
            if (first == end) {
                // A fictional fix of the file's own; a station must be the sample's.
                EXPECT_EQ(kind, 'I') << id << " is no sample station";
                continue;
            }
            ++samplePoints;
            bool found = false;
            for (auto it = first; it != end; ++it)
                found = found || (metres(p, it->second) < 1000 && (kind == 'I' || p.Freq == it->second.Freq));
            EXPECT_TRUE(found) << id << " is not where the sample has it";
        }
    }
    EXPECT_EQ(files, 4);
    EXPECT_EQ(approaches, 4);
    EXPECT_GE(samplePoints, 6);
}

} // namespace
