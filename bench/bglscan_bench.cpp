// Scanning a scenery of world scale into a navigation database: 25,000
// airports (runways, frequencies, parking, some with taxiways and aprons),
// 200,000 waypoints of which half lie on airways, 12,000 radio navaids and
// 500 control centres, spread over 36 files of each kind, written once with
// the BGL writer. One iteration is the whole scan of the folder: the walk,
// every record, the airway linking and the database write. The argument
// multiplies every count (1, 2 and 4 times the world), so the figures show
// how the scan grows with the scenery. With KVX_BENCH_SCAN_OUT naming a
// folder, each scale's database is copied there (world-N.kvx4), so two
// builds' files can be compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "dbbuilder/scanthread.h"
#include "tools/samplescenery/bglwrite.h"

namespace {

namespace fs = std::filesystem;

// Counts of the world at scale 1.
constexpr int kAirports = 25000;
constexpr int kWaypoints = 200000;
constexpr int kRadios = 4000;  // each of VOR, NDB and ILS
constexpr int kCentres = 500;
constexpr int kBands = 36;     // files of each kind, by 10-degree longitude bands
constexpr int32_t kAllData = sfVor | sfNdb | sfGps | sfCenters | sfAirports | sfTaxi | sfMarkers | sfIls;

// A small, fixed pseudo-random stream (SplitMix64).
struct TRandom {
    uint64_t State;
    uint64_t Next()
    {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

// Letters of a number, scrambled so that consecutive numbers do not give
// consecutive idents (the collections see them in no particular order).
std::string Letters(uint64_t n, int length, uint64_t multiplier)
{
    uint64_t space = 1;
    for (int i = 0; i < length; ++i)
        space *= 26;
    n = (n * multiplier) % space;
    std::string s(static_cast<size_t>(length), 'A');
    for (int i = length - 1; i >= 0; --i) {
        s[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
        n /= 26;
    }
    return s;
}

const char* const kRegions[] = {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "CY", "EG", "ED", "LF", "LI",
                                "LE", "EH", "UU", "ZB", "RJ", "YM", "SB", "FA", "OE", "VT", "NZ", "PA"};

std::string RegionOf(double lat, double lon)
{
    const int cell = static_cast<int>((lat + 90) / 30) * 12 + static_cast<int>((lon + 180) / 30);
    return kRegions[cell % 24];
}

int Band(double lon) { return std::min(kBands - 1, static_cast<int>((lon + 180) / (360.0 / kBands))); }

void WriteWorld(const std::string& root, int scale)
{
    TRandom r{2024};
    std::vector<TBglFileWriter> airports(kBands), navaids(kBands), waypoints(kBands);
    for (int b = 0; b < kBands; ++b) {
        airports[b].AddSection(bwAirportSection).AddSubsection();
        navaids[b].AddSection(bwVorSection).AddSubsection();
        navaids[b].AddSection(bwNdbSection).AddSubsection();
        navaids[b].AddSection(bwMarkerSection).AddSubsection();
        waypoints[b].AddSection(bwWaypointSection).AddSubsection();
    }

    // Four letters give 456,976 idents: enough for every scale here.
    for (int i = 0; i < kAirports * scale; ++i) {
        const double lat = r.Uniform(-60, 72), lon = r.Uniform(-180, 180);
        TBglAirport a;
        a.Icao = Letters(static_cast<uint64_t>(i), 4, 7919);
        a.Name = "AIRPORT " + a.Icao + " INTERNATIONAL";
        a.Lat = BglLat(lat);
        a.Lon = BglLon(lon);
        a.ElevationMm = r.Below(2000000);
        a.MagVar = static_cast<float>(r.Uniform(-20, 20));
        for (int k = 1 + r.Below(3); k > 0; --k) {
            TBglRunway w;
            w.Number = static_cast<uint8_t>(1 + r.Below(36));
            w.Lat = a.Lat;
            w.Lon = a.Lon;
            w.LengthM = static_cast<float>(r.Uniform(800, 4000));
            w.WidthM = 45;
            w.Heading = static_cast<float>(r.Uniform(0, 360));
            a.Runways.push_back(w);
        }
        for (int k = 2 + r.Below(4); k > 0; --k)
            a.Frequencies.push_back({static_cast<uint16_t>(1 + r.Below(15)), 118000000u + 25000u * r.Below(720), "FREQ"});
        TBglParkings spots;
        for (int k = r.Below(20); k > 0; --k)
            spots.Spots.push_back({10, static_cast<uint16_t>(9 | k << 4), 20, 90, a.Lon, a.Lat, {}});
        if (!spots.Spots.empty())
            a.Parkings.push_back(spots);
        if (i % 10 == 0) {
            for (uint16_t k = 0; k < 12; ++k)
                a.TaxiPoints.push_back({1, 0, 0, a.Lon + k * 100, a.Lat + k * 100});
            for (uint16_t k = 0; k < 11; ++k)
                a.TaxiPaths.push_back({k, static_cast<uint16_t>(k + 1), 1, {0, 0, 0}, 23, 0, 0});
            a.Aprons.push_back({{a.Lon, a.Lat}, {a.Lon + 500, a.Lat}, {a.Lon + 500, a.Lat + 500}, {a.Lon, a.Lat + 500}});
        }
        airports[Band(lon)].Sections[0].Subsections[0].Add(AirportRecord(a));
    }

    for (int i = 0; i < kRadios * scale; ++i) {
        const double lat = r.Uniform(-60, 72), lon = r.Uniform(-180, 180);
        TBglFileWriter& f = navaids[Band(lon)];
        TBglVor v;
        v.Type = static_cast<uint8_t>(1 + r.Below(3));
        v.Lat = BglLat(lat);
        v.Lon = BglLon(lon);
        v.FreqHz = 112000000u + 50000u * r.Below(120);
        v.RangeM = 200000;
        v.Ident = Letters(static_cast<uint64_t>(i), 3, 3001);
        v.Region = RegionOf(lat, lon);
        v.Dme = true;
        v.Name = "VOR " + v.Ident;
        f.Sections[0].Subsections[0].Add(VorRecord(v));
        TBglVor ils = v;
        ils.Type = 4;
        ils.Ident = "I" + Letters(static_cast<uint64_t>(i), 3, 4001);
        ils.Localizer = TBglLocalizer{static_cast<float>(r.Uniform(0, 360)), 5};
        ils.GlideSlope = TBglGlideSlope{v.Lon, v.Lat, 0, 30000, 3};
        ils.Name = "ILS " + ils.Ident;
        f.Sections[0].Subsections[0].Add(VorRecord(ils));
        TBglNdb n;
        n.FreqHz = 200000u + 1000u * r.Below(200);
        n.Lat = BglLat(lat + 0.1);
        n.Lon = BglLon(lon);
        n.Ident = Letters(static_cast<uint64_t>(i), 3, 5003);
        n.Region = v.Region;
        n.Name = "NDB " + n.Ident;
        f.Sections[1].Subsections[0].Add(NdbRecord(n));
        f.Sections[2].Subsections[0].Add(MarkerRecord({static_cast<uint8_t>(i % 3), v.Lon, v.Lat, 0, 0, "", ""}));
    }

    // Waypoints in airways of ten: each points at its neighbours by ident
    // and region. Every other chain is an airway; the rest stand alone.
    struct TPoint {
        std::string Ident, Region;
        double Lat, Lon;
    };
    for (int chain = 0; chain < kWaypoints * scale / 10; ++chain) {
        double lat = r.Uniform(-60, 70), lon = r.Uniform(-179, 175);
        const double dlat = r.Uniform(-0.5, 0.5), dlon = r.Uniform(0.2, 0.6);
        std::vector<TPoint> points;
        for (int k = 0; k < 10; ++k) {
            const int index = chain * 10 + k;
            points.push_back({Letters(static_cast<uint64_t>(index), 5, 1000003), RegionOf(lat, lon), lat, lon});
            lat += dlat;
            lon += dlon;
        }
        const bool airway = chain % 2 == 0;
        const std::string name = (chain % 3 ? "V" : "J") + std::to_string(chain % 1000);
        for (int k = 0; k < 10; ++k) {
            TBglWaypoint w;
            w.Type = 1;
            w.Lat = BglLat(points[k].Lat);
            w.Lon = BglLon(points[k].Lon);
            w.Ident = points[k].Ident;
            w.Region = points[k].Region;
            if (airway) {
                TBglAirway e;
                e.Type = static_cast<uint8_t>(1 + chain % 3);
                e.Name = name;
                if (k < 9)
                    e.Next = {3, points[k + 1].Ident, points[k + 1].Region, "", 3000};
                if (k > 0)
                    e.Prev = {3, points[k - 1].Ident, points[k - 1].Region, "", 3000};
                w.Airways.push_back(e);
            }
            waypoints[Band(points[k].Lon)].Sections[0].Subsections[0].Add(WaypointRecord(w));
        }
    }

    TBglFileWriter centres;
    TBglSection& cs = centres.AddSection(bwBoundarySection);
    TBglSubsection& csub = cs.AddSubsection();
    for (int i = 0; i < kCentres * scale; ++i) {
        const double lat = r.Uniform(-60, 60), lon = r.Uniform(-175, 170);
        TBglBoundary b;
        b.Frequency = TBglFrequency{10, 125000000u + 25000u * r.Below(400), "CENTER " + std::to_string(i)};
        b.Name = "C" + std::to_string(i);
        std::vector<TBglBoundaryPoint> line{{1, BglLat(lat), BglLon(lon)}};
        for (int k = 1; k <= 40; ++k)
            line.push_back({2, BglLat(lat + 5 * std::sin(k * 0.157)), BglLon(lon + 5 * std::cos(k * 0.157))});
        b.Lines.push_back(line);
        csub.Add(BoundaryRecord(b));
    }
    cs.IndexAll();

    for (int b = 0; b < kBands; ++b) {
        const std::string band = std::to_string(b);
        fs::create_directories(root + "/band" + band);
        SaveBytes(root + "/band" + band + "/airports.bgl", airports[b].Build());
        SaveBytes(root + "/band" + band + "/navaids.bgl", navaids[b].Build());
        SaveBytes(root + "/band" + band + "/waypoints.bgl", waypoints[b].Build());
    }
    SaveBytes(root + "/centres.bgl", centres.Build());
}

// The scenery of one scale and an empty data folder, made when first asked
// for; the previous scale's files go first, so only one is on disk.
struct TWorld {
    std::string Root;
    int Scale = 0;
    explicit TWorld(int scale) : Scale(scale)
    {
        Root = (fs::temp_directory_path() / ("kvx_bglscan_bench_" + std::to_string(::getpid()))).string();
        fs::create_directories(Root + "/data");
        fs::create_directories(Root + "/out");
        ::setenv("KVX_DATA_DIR", (Root + "/data").c_str(), 1);
        WriteWorld(Root + "/scenery", scale);
    }
    ~TWorld()
    {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
};

TWorld& World(int scale)
{
    static std::unique_ptr<TWorld> world;
    if (!world || world->Scale != scale) {
        world.reset();
        world = std::make_unique<TWorld>(scale);
    }
    return *world;
}

void BM_ScanWorldScenery(benchmark::State& state)
{
    TWorld& world = World(static_cast<int>(state.range(0)));
    const std::string output = world.Root + "/out/world.kvx4";
    for (auto _ : state) {
        const TScanResult r = ScanFolderToDatabase(world.Root + "/scenery", output, kAllData, {});
        if (r != TScanResult::Done)
            state.SkipWithError("the scan failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(output));
    if (const char* keep = std::getenv("KVX_BENCH_SCAN_OUT")) {
        std::error_code ec;
        fs::copy_file(output, fs::path(keep) / ("world-" + std::to_string(state.range(0)) + ".kvx4"),
                      fs::copy_options::overwrite_existing, ec);
    }
    state.SetLabel(state.range(0) == 1 ? "world" : "world x" + std::to_string(state.range(0)));
}
BENCHMARK(BM_ScanWorldScenery)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
