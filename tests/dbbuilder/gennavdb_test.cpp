// The synthetic navigation-database generator: its random numbers against
// the published splitmix64 sequence, the same bytes for the same seed, a file
// whose every section checks out with the counts asked for, records with
// values from the real bands and tables, airways whose neighbours resolve,
// and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbtestdata.h"
#include "platform/errors.h"
#include "tools/gennavdb_lib.h"

namespace {

TGenNavDbOptions SmallOptions(uint64_t seed = 7)
{
    TGenNavDbOptions o;
    o.Seed = seed;
    o.Airports = 300;
    o.Vors = 40;
    o.Ndbs = 50;
    o.Ils = 30;
    o.Waypoints = 2000;
    o.Centres = 12;
    return o;
}

// Writes a database with a data folder of its own (the writer folds in any
// user-waypoint files it finds there) and returns the file's bytes.
std::vector<uint8_t> GenerateBytes(const TGenNavDbOptions& options)
{
    TTempDir dir;
    std::string oldDataDir;
    if (const char* old = std::getenv("KVX_DATA_DIR"))
        oldDataDir = old;
    ::setenv("KVX_DATA_DIR", dir.File("data").c_str(), 1);
    const int rc = GenerateNavDatabase(options, dir.File("db.kvx4"));
    ::setenv("KVX_DATA_DIR", oldDataDir.c_str(), 1);
    EXPECT_EQ(rc, 0);
    return ReadFileBytes(dir.File("db.kvx4"));
}

// The small database of SmallOptions(), made once for the tests that only read it.
const std::vector<uint8_t>& SmallDatabase()
{
    static const std::vector<uint8_t> bytes = GenerateBytes(SmallOptions());
    return bytes;
}

TNavDbSection SectionOf(const std::vector<uint8_t>& file, int section)
{
    return RecordAt<TNavDbHeader>(file, 0).Sections[section];
}

// The bytes of one section, walked with the record sizes the file announces.
std::vector<uint8_t> SectionBytes(const std::vector<uint8_t>& file, int section)
{
    const TNavDbSection pair = SectionOf(file, section);
    size_t length = 0;
    if (!CheckNavDbSection(file.data(), file.size(), pair, section, NavDbMinorVersion, length))
        return {};
    return std::vector<uint8_t>(file.begin() + pair.Offset, file.begin() + pair.Offset + length);
}

// The region codes of the default region list, and the airport ident
// prefixes they give ("K" for the United States parts K1 to K7).
struct TRegionList {
    std::set<std::string> Codes;
    std::set<std::string> Prefixes;
};

const TRegionList& Regions()
{
    static const TRegionList list = [] {
        TRegionList l;
        const std::string text = ReadFileText(std::string(KVX_SOURCE_DIR) + "/data/defaults/countries.txt");
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            if (line.empty() || line[0] == ';')
                continue;
            const std::string code = line.substr(0, line.find_first_of(",\t"));
            l.Codes.insert(code);
            l.Prefixes.insert(code[0] == 'K' && code[1] >= '1' && code[1] <= '7' ? "K" : code);
        }
        return l;
    }();
    return list;
}

bool IsKnownRegion(uint16_t code) { return Regions().Codes.count(DecodeRegionCode(code)) == 1; }

bool OnEarth(int32_t lat, int32_t lon)
{
    return lat != 0 && lon != 0 && std::abs(lat) <= Deg(90) && lon >= Deg(-180) && lon < Deg(180);
}

bool AllOf(const std::string& text, const char* alphabet)
{
    return !text.empty() && text.find_first_not_of(alphabet) == std::string::npos;
}

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Airband channels: VHF communication 118.000-136.975 MHz on 25 kHz; VOR
// 108.00-117.95 MHz on 50 kHz, below 112 MHz only with an even tenth; ILS
// localizers 108.10-111.95 MHz with an odd tenth.
bool IsComFrequency(int64_t hz) { return hz >= 118000000 && hz <= 136975000 && hz % 25000 == 0; }
bool IsVorFrequency(int64_t hz)
{
    if (hz < 108000000 || hz > 117950000 || hz % 50000 != 0)
        return false;
    return hz >= 112000000 || (hz / 100000) % 2 == 0;
}
bool IsLocalizerFrequency(int64_t hz)
{
    return hz >= 108100000 && hz <= 111950000 && hz % 50000 == 0 && (hz / 100000) % 2 == 1;
}

// Degrees between two headings, 0 to 180.
double HeadingDifference(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

} // namespace

// ---- Random numbers -------------------------------------------------------------------

TEST(GenRandom, FollowsThePublishedSplitMix64Sequence)
{
    // The first outputs of splitmix64 from seed 0, as its reference
    // implementation prints them.
    TGenRandom r(0);
    EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(r.Next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(r.Next(), 0x06C45D188009454Full);
}

TEST(GenRandom, DrawsStayInTheirRanges)
{
    TGenRandom r(12345);
    std::set<uint32_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const uint32_t b = r.Below(7);
        ASSERT_LT(b, 7u);
        seen.insert(b);
        const int32_t v = r.Between(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        const double u = r.Unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value turns up
    EXPECT_EQ(r.Below(0), 0u);
    EXPECT_EQ(r.Between(5, 5), 5);
    EXPECT_EQ(r.Between(3, 1), 3);
}

// ---- Regions ------------------------------------------------------------------------------

TEST(GenRegions, CoverTheDefaultRegionListOnce)
{
    std::set<std::string> table;
    for (const TGenRegion& g : GenRegions()) {
        SCOPED_TRACE(g.Code);
        EXPECT_TRUE(table.insert(g.Code).second) << "listed twice";
        EXPECT_EQ(Regions().Codes.count(g.Code), 1u) << "not in countries.txt";
        EXPECT_GT(g.Weight, 0);
        EXPECT_GT(g.HalfLat, 0.0);
        EXPECT_GT(g.HalfLon, 0.0);
        EXPECT_LE(std::fabs(g.Lat) + g.HalfLat, 90.0);
        EXPECT_LE(std::fabs(g.Lon), 180.0);
    }
    EXPECT_EQ(table, Regions().Codes);
}

// ---- Determinism -----------------------------------------------------------------------------

TEST(GenNavDb, SameSeedGivesTheSameBytes)
{
    const std::vector<uint8_t> first = GenerateBytes(SmallOptions(7));
    const std::vector<uint8_t> second = GenerateBytes(SmallOptions(7));
    const std::vector<uint8_t> other = GenerateBytes(SmallOptions(8));
    ASSERT_GT(first.size(), NavDbHeaderSize);
    EXPECT_TRUE(first == second) << "two runs of seed 7 differ";
    EXPECT_FALSE(first == other) << "seeds 7 and 8 give the same file";
    for (int section : {nsAirport, nsVor, nsNdb, nsIls, nsGps, nsControlCenter}) {
        SCOPED_TRACE(section);
        EXPECT_FALSE(SectionBytes(first, section) == SectionBytes(other, section));
    }
}

TEST(GenNavDb, OneCountLeavesTheOtherKindsAsTheyWere)
{
    TGenNavDbOptions more = SmallOptions();
    more.Vors += 1;
    const std::vector<uint8_t> changed = GenerateBytes(more);
    EXPECT_EQ(SectionOf(changed, nsVor).Count, 41u);
    for (int section : {nsAirport, nsNdb, nsIls, nsGps, nsControlCenter}) {
        SCOPED_TRACE(section);
        const std::vector<uint8_t> bytes = SectionBytes(SmallDatabase(), section);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == SectionBytes(changed, section));
    }
}

// ---- The file -----------------------------------------------------------------------------------

TEST(GenNavDb, SectionsCheckOutWithTheCountsAskedFor)
{
    const std::vector<uint8_t>& file = SmallDatabase();
    const TNavDbHeader header = RecordAt<TNavDbHeader>(file, 0);
    ASSERT_TRUE(IsValidNavDbHeader(header));
    EXPECT_EQ(header.Common.MinorVersion, NavDbMinorVersion);

    struct Case {
        const char* name;
        int section;
        uint32_t count;
    };
    const Case cases[] = {
        {"NDB", nsNdb, 50},
        {"VOR", nsVor, 40},
        {"ILS", nsIls, 30},
        {"GPS waypoints", nsGps, 2000},
        {"airports", nsAirport, 300},
        {"markers", nsMarker, 0},
        {"user waypoints", nsUserWaypoint, 0},
        {"control centres", nsControlCenter, 12},
        {"taxiways", nsTaxiway, 0},
        {"aprons", nsApron, 0},
    };
    // The present sections must tile the file after the head exactly.
    std::vector<std::pair<size_t, size_t>> extents;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNavDbSection pair = header.Sections[c.section];
        EXPECT_EQ(pair.Count, c.count);
        if (c.count == 0) {
            EXPECT_EQ(pair.Offset, 0u);
        }
        EXPECT_TRUE(NavDbSectionFits(pair, c.section, file.size()));
        size_t length = 0;
        EXPECT_TRUE(CheckNavDbSection(file.data(), file.size(), pair, c.section, NavDbMinorVersion, length));
        if (pair.IsPresent())
            extents.emplace_back(pair.Offset, length);
    }
    std::sort(extents.begin(), extents.end());
    size_t end = NavDbHeaderSize;
    for (const auto& [offset, length] : extents) {
        EXPECT_EQ(offset, end);
        end = offset + length;
    }
    EXPECT_EQ(end, file.size());
}

TEST(GenNavDb, NoCountsGiveAnEmptyDatabase)
{
    TGenNavDbOptions none;
    none.Airports = none.Vors = none.Ndbs = none.Ils = none.Waypoints = none.Centres = 0;
    const std::vector<uint8_t> file = GenerateBytes(none);
    ASSERT_EQ(file.size(), NavDbHeaderSize);
    const TNavDbHeader header = RecordAt<TNavDbHeader>(file, 0);
    EXPECT_TRUE(IsValidNavDbHeader(header));
    for (const TNavDbSection& pair : header.Sections) {
        EXPECT_EQ(pair.Offset, 0u);
        EXPECT_EQ(pair.Count, 0u);
    }
}

TEST(GenNavDb, OptionsOutOfRangeWriteNothing)
{
    struct Case {
        const char* name;
        TGenNavDbOptions options;
        const char* mentions;
    };
    TGenNavDbOptions negative = SmallOptions();
    negative.Ndbs = -1;
    TGenNavDbOptions tooMany = SmallOptions();
    tooMany.Waypoints = GenMaxWaypoints + 1;
    TGenNavDbOptions atLimit = SmallOptions();
    atLimit.Centres = GenMaxCentres;
    const Case cases[] = {
        {"negative count", negative, "--ndb"},
        {"count past its limit", tooMany, "--waypoints"},
        {"count at its limit", atLimit, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = CheckGenNavDbOptions(c.options);
        if (!c.mentions) {
            EXPECT_EQ(message, "");
            continue;
        }
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        TTempDir dir;
        EXPECT_EQ(GenerateNavDatabase(c.options, dir.File("db.kvx4")), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(std::filesystem::exists(dir.File("db.kvx4")));
    }
}

TEST(GenNavDb, InProcessCollectionsMatchTheReport)
{
    TNavaids navaids;
    const TGenNavDbReport report = GenerateNavaids(SmallOptions(), navaids);
    EXPECT_EQ(navaids.Airports.Count(), 300);
    EXPECT_EQ(navaids.Vors.Count(), 40);
    EXPECT_EQ(navaids.Ndbs.Count(), 50);
    EXPECT_EQ(navaids.Ils.Count(), 30);
    EXPECT_EQ(navaids.GpsNodes.Count(), 2000);
    EXPECT_EQ(navaids.Centers.Count(), 12);
    EXPECT_EQ(navaids.Markers.Count(), 0);
    int32_t segments = 0;
    for (const TGpsNodeObject* g : navaids.GpsNodes) {
        EXPECT_EQ(g->RouteCount, g->Segments.Count());
        segments += g->Segments.Count();
    }
    EXPECT_EQ(report.Segments, segments);
    EXPECT_GT(report.Airways, 0);
    EXPECT_EQ(report.Links.Unresolved, 0);
    EXPECT_EQ(report.Links.Eliminated, 0);
}

// ---- Records --------------------------------------------------------------------------------------

TEST(GenNavDb, AirportsAreWhole)
{
    const std::vector<uint8_t>& file = SmallDatabase();
    const TNavDbSection pair = SectionOf(file, nsAirport);
    size_t pos = pair.Offset;
    std::string previous;
    std::set<int32_t> freqTypes;
    for (uint32_t i = 0; i < pair.Count; ++i) {
        const TAirportInfo a = RecordAt<TAirportInfo>(file, pos);
        pos += sizeof a;
        const std::string ident = a.GetIdent();
        SCOPED_TRACE(ident);
        EXPECT_EQ(a.Kind, kcAirport);
        EXPECT_EQ(a.Size, sizeof(TAirportInfo));
        EXPECT_TRUE(OnEarth(a.Lat, a.Lon));
        EXPECT_GT(ident, previous) << "airports sorted, each ident once";
        previous = ident;
        ASSERT_EQ(ident.size(), 4u);
        EXPECT_TRUE(AllOf(ident, kLettersAndDigits));
        const bool knownPrefix =
            Regions().Prefixes.count(ident.substr(0, 2)) == 1 || (ident[0] == 'K' && Regions().Prefixes.count("K"));
        EXPECT_TRUE(knownPrefix) << "prefix of no region";
        EXPECT_FALSE(a.GetName().empty());
        EXPECT_GE(a.RunwayCount, 1);

        // Scenery keeps variation west positive: magnetic = true + stored.
        const double westVar = SignedTurnFraction16ToDegrees(a.MagVar);
        for (int k = 0; k < a.RunwayCount; ++k) {
            const _tag_rwy_rec r = RecordAt<_tag_rwy_rec>(file, pos);
            pos += sizeof r;
            EXPECT_EQ(r.Kind, kcRunway);
            EXPECT_EQ(r.Size, sizeof(_tag_rwy_rec));
            EXPECT_TRUE(OnEarth(r.Lat, r.Lon));
            EXPECT_GE(r.Number, 1);
            EXPECT_LE(r.Number, 36);
            EXPECT_LT(r.Designator, RunwayDesignatorCount);
            EXPECT_TRUE(r.Surface == 24 || std::string(RunwaySurfaceName(r.Surface)) != "UNKNOWN") << r.Surface;
            EXPECT_GE(r.Length, 1000);
            EXPECT_LE(r.Length, 14000);
            EXPECT_GT(r.Width, 0);
            EXPECT_EQ(r.MagVar, a.MagVar);
            // The number is the magnetic heading in tens of degrees.
            const double magnetic = TurnFraction16ToDegrees(r.Heading) + westVar;
            EXPECT_LE(HeadingDifference(magnetic, r.Number * 10.0), 5.0 + 0.01) << r.Number;
        }
        for (int k = 0; k < a.FreqCount; ++k) {
            const _tag_freq_rec f = RecordAt<_tag_freq_rec>(file, pos);
            pos += sizeof f;
            EXPECT_GE(f.Type, 1);
            EXPECT_LE(f.Type, FrequencyTypeCount);
            EXPECT_TRUE(IsComFrequency(f.Freq)) << f.Freq;
            freqTypes.insert(f.Type);
        }
        for (int k = 0; k < a.ParkingCount; ++k) {
            const _tag_parking_rec41 p = RecordAt<_tag_parking_rec41>(file, pos);
            pos += sizeof p;
            EXPECT_EQ(p.Marker, -1);
            EXPECT_GE(p.ParkingType(), 1);
            EXPECT_LT(p.ParkingType(), ParkingTypeCount);
            EXPECT_GE(p.ParkingNumber(), 1);
            EXPECT_LE(p.NameCode(), 12 + 25);  // gate letters stop at "Z"
            EXPECT_GT(p.Radius, 0);
            EXPECT_TRUE(OnEarth(p.Lat, p.Lon));
        }
    }
    EXPECT_EQ(pos, pair.Offset + SectionBytes(file, nsAirport).size());
    EXPECT_GE(freqTypes.size(), 10u) << "a few hundred airports use most frequency types";
}

TEST(GenNavDb, RadioNavaidsUseTheirBands)
{
    const std::vector<uint8_t>& file = SmallDatabase();
    const TNavDbSection vors = SectionOf(file, nsVor);
    for (uint32_t i = 0; i < vors.Count; ++i) {
        const _tag_vor_rec r = RecordAt<_tag_vor_rec>(file, vors.Offset + i * sizeof r);
        SCOPED_TRACE("VOR " + r.GetIdent());
        EXPECT_EQ(r.Kind, kcVor);
        EXPECT_EQ(r.Size, sizeof r);
        EXPECT_TRUE(OnEarth(r.Lat, r.Lon));
        EXPECT_TRUE(IsVorFrequency(r.Freq)) << r.Freq;
        EXPECT_EQ(r.GetIdent().size(), 3u);
        EXPECT_TRUE(AllOf(r.GetIdent(), kLetters));
        EXPECT_TRUE(IsKnownRegion(r.Region));
        EXPECT_GT(r.Range, 0);
        EXPECT_TRUE(r.StationFlags() & 0x01);
    }
    const TNavDbSection ndbs = SectionOf(file, nsNdb);
    for (uint32_t i = 0; i < ndbs.Count; ++i) {
        const _tag_ndb_rec r = RecordAt<_tag_ndb_rec>(file, ndbs.Offset + i * sizeof r);
        SCOPED_TRACE("NDB " + r.GetIdent());
        EXPECT_EQ(r.Kind, kcNdb);
        EXPECT_EQ(r.Size, sizeof r);
        EXPECT_TRUE(OnEarth(r.Lat, r.Lon));
        // 190 to 535 kHz on half-kHz steps; the field holds kHz x 1,000,000.
        EXPECT_GE(r.Freq, 190000000);
        EXPECT_LE(r.Freq, 535000000);
        EXPECT_EQ(r.Freq % 500000, 0);
        EXPECT_EQ(r.Range % 10, 0) << "whole nautical miles";
        EXPECT_TRUE(IsKnownRegion(r.Region));
    }
    const TNavDbSection ils = SectionOf(file, nsIls);
    for (uint32_t i = 0; i < ils.Count; ++i) {
        const _tag_ils_rec r = RecordAt<_tag_ils_rec>(file, ils.Offset + i * sizeof r);
        SCOPED_TRACE("ILS " + r.GetIdent());
        EXPECT_EQ(r.Kind, kcIls);
        EXPECT_EQ(r.Size, sizeof r);
        EXPECT_TRUE(OnEarth(r.Lat, r.Lon));
        EXPECT_TRUE(IsLocalizerFrequency(r.Freq)) << r.Freq;
        EXPECT_TRUE(r.Flags & ilsLocalizer);
        const bool glideSlope = (r.Flags & ilsGlideSlope) != 0;
        EXPECT_EQ(glideSlope, r.GlideSlopeLat != 0 && r.GlideSlopeLon != 0);
        if (glideSlope) {
            const double angle = TurnFraction16ToDegrees(r.GlideSlopeAngle);
            EXPECT_GE(angle, 2.4);
            EXPECT_LE(angle, 3.6);
        }
        EXPECT_TRUE(IsKnownRegion(r.Region));
    }
}

TEST(GenNavDb, AirwaysJoinNeighboursBothWays)
{
    const std::vector<uint8_t>& file = SmallDatabase();
    struct TNode {
        int32_t Lat;
        int32_t Lon;
        std::vector<_tag_rte_rec_v4> Segments;
    };
    std::map<std::pair<uint32_t, uint16_t>, TNode> nodes;  // by packed ident and region
    const TNavDbSection pair = SectionOf(file, nsGps);
    size_t pos = pair.Offset;
    for (uint32_t i = 0; i < pair.Count; ++i) {
        const TGpsNode g = RecordAt<TGpsNode>(file, pos);
        pos += sizeof g;
        SCOPED_TRACE(g.GetIdent());
        EXPECT_EQ(g.Kind, kcGps);
        EXPECT_TRUE(OnEarth(g.Lat, g.Lon));
        EXPECT_EQ(g.GetIdent().size(), 5u);
        EXPECT_TRUE(AllOf(g.GetIdent(), kLetters));
        EXPECT_TRUE(IsKnownRegion(g.Region));
        TNode& n = nodes[{EncodeIdent(g.GetIdent()), g.Region}];
        EXPECT_TRUE(n.Segments.empty()) << "key twice";
        n.Lat = g.Lat;
        n.Lon = g.Lon;
        for (int k = 0; k < g.RouteCount; ++k) {
            n.Segments.push_back(RecordAt<_tag_rte_rec_v4>(file, pos));
            pos += sizeof(_tag_rte_rec_v4);
        }
    }

    int segments = 0;
    for (const auto& [key, n] : nodes) {
        for (const _tag_rte_rec_v4& s : n.Segments) {
            ++segments;
            SCOPED_TRACE(DecodeIdent(key.first) + " on " + s.GetName());
            EXPECT_TRUE(s.Kind == kcJetRoute || s.Kind == kcVictorAirway);
            EXPECT_TRUE(s.PrevIdent != 0 || s.NextIdent != 0) << "a segment leads somewhere";
            if (s.NextIdent == 0)
                continue;
            // The next waypoint exists, its position was filled in, and it
            // names this one as its previous waypoint on the same airway.
            const auto next = nodes.find({s.NextIdent, s.NextRegion});
            ASSERT_NE(next, nodes.end()) << s.GetNextIdent() << " not in the file";
            EXPECT_EQ(s.NextLat, next->second.Lat);
            EXPECT_EQ(s.NextLon, next->second.Lon);
            bool back = false;
            for (const _tag_rte_rec_v4& t : next->second.Segments) {
                if (t.GetName() == s.GetName() && t.PrevIdent == key.first && t.PrevRegion == key.second) {
                    back = true;
                    EXPECT_EQ(t.PrevLat, n.Lat);
                    EXPECT_EQ(t.PrevLon, n.Lon);
                }
            }
            EXPECT_TRUE(back);
            // Legs stay short: a few degrees at most.
            EXPECT_LT(std::abs(s.NextLat - n.Lat), Deg(4));
        }
    }
    EXPECT_GT(segments, 500) << "about one airway segment for every few waypoints";
}

TEST(GenNavDb, ControlCentresAreOpenRings)
{
    const std::vector<uint8_t>& file = SmallDatabase();
    const TNavDbSection pair = SectionOf(file, nsControlCenter);
    size_t pos = pair.Offset;
    for (uint32_t i = 0; i < pair.Count; ++i) {
        const TControlCenterInfo c = RecordAt<TControlCenterInfo>(file, pos);
        pos += sizeof c;
        SCOPED_TRACE(c.GetName());
        EXPECT_EQ(c.Kind, kcControlCenter);
        EXPECT_EQ(c.Size, sizeof c);
        EXPECT_TRUE(IsComFrequency(c.Freq)) << c.Freq;
        EXPECT_GE(c.BoundaryKind, 1);
        EXPECT_LT(c.BoundaryKind, BoundaryKindCount);
        EXPECT_FALSE(c.GetName().empty());
        EXPECT_FALSE(c.GetLongName().empty());
        EXPECT_LT(c.LowerAltitude, c.UpperAltitude);
        ASSERT_GE(c.PointCount, 3);
        std::vector<_TagPointEntry> points;
        for (int k = 0; k < c.PointCount; ++k) {
            points.push_back(RecordAt<_TagPointEntry>(file, pos));
            pos += sizeof(_TagPointEntry);
            EXPECT_TRUE(OnEarth(points.back().Lat, points.back().Lon));
        }
        // The writer leaves out the closing point.
        EXPECT_FALSE(points.front().Lat == points.back().Lat && points.front().Lon == points.back().Lon);
    }
}

// ---- Command line ---------------------------------------------------------------------------------

TEST(GenNavDbArgs, ReadsTheOutputAndEveryCount)
{
    struct Case {
        const char* name;
        std::vector<const char*> args;
        bool ok;
        const char* errorMentions;  // for the failing rows
    };
    const Case cases[] = {
        {"output alone", {"out.kvx4"}, true, nullptr},
        {"options before the output", {"--seed", "3", "out.kvx4"}, true, nullptr},
        {"largest seed", {"out.kvx4", "--seed", "18446744073709551615"}, true, nullptr},
        {"counts at their limits", {"out.kvx4", "--airports", "100000", "--waypoints", "1000000"}, true, nullptr},
        {"no output", {"--seed", "3"}, false, "output"},
        {"two outputs", {"a.kvx4", "b.kvx4"}, false, "b.kvx4"},
        {"unknown option", {"a.kvx4", "--markers", "3"}, false, "--markers"},
        {"single-dash option", {"a.kvx4", "-v"}, false, "-v"},
        {"missing value", {"a.kvx4", "--vor"}, false, "--vor"},
        {"negative count", {"a.kvx4", "--ndb", "-1"}, false, "--ndb"},
        {"count past its limit", {"a.kvx4", "--airports", "100001"}, false, "--airports"},
        {"not a number", {"a.kvx4", "--ils", "12x"}, false, "12x"},
        {"seed past 64 bits", {"a.kvx4", "--seed", "18446744073709551616"}, false, "--seed"},
        {"negative seed", {"a.kvx4", "--seed", "-1"}, false, "--seed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGenNavDbOptions options;
        std::string output;
        std::string error;
        const bool ok = ParseGenNavDbArgs(static_cast<int>(c.args.size()), c.args.data(), options, output, error);
        EXPECT_EQ(ok, c.ok) << error;
        if (c.ok)
            EXPECT_EQ(output, "out.kvx4");
        else
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    }
}

TEST(GenNavDbArgs, StoresEachValueInItsOwnCount)
{
    const std::vector<const char*> args = {"db.kvx4", "--seed",  "18446744073709551615", "--airports", "1",
                                           "--vor",   "2",       "--ndb",                "3",          "--ils",
                                           "4",       "--waypoints", "5",                "--centres",  "6"};
    TGenNavDbOptions o;
    std::string output;
    std::string error;
    ASSERT_TRUE(ParseGenNavDbArgs(static_cast<int>(args.size()), args.data(), o, output, error)) << error;
    EXPECT_EQ(o.Seed, 18446744073709551615ull);
    EXPECT_EQ(o.Airports, 1);
    EXPECT_EQ(o.Vors, 2);
    EXPECT_EQ(o.Ndbs, 3);
    EXPECT_EQ(o.Ils, 4);
    EXPECT_EQ(o.Waypoints, 5);
    EXPECT_EQ(o.Centres, 6);

    // Without options: the world-scale set.
    const char* alone[] = {"db.kvx4"};
    ASSERT_TRUE(ParseGenNavDbArgs(1, alone, o, output, error));
    EXPECT_EQ(o.Seed, 1u);
    EXPECT_EQ(o.Airports, 25000);
    EXPECT_EQ(o.Vors, 4000);
    EXPECT_EQ(o.Ndbs, 5000);
    EXPECT_EQ(o.Ils, 3000);
    EXPECT_EQ(o.Waypoints, 200000);
    EXPECT_EQ(o.Centres, 500);
}
