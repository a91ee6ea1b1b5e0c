// Loading the world-scale synthetic navigation database (about 237,500
// navaids: 25,000 airports with their runways, frequencies and parking
// spots, 200,000 GPS waypoints with airway segments, 12,000 radio navaids,
// 500 control centres) into fresh navaid layers and the navaid index.
// Target: under 0.5 s and 400 MB resident on one core.
//
// The database is made once per run (bench/benchnavdb.h).
//
// Run: build/bench/navdbload_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/benchnavdb.h"

namespace {

using namespace benchnavdb;

void BM_LoadNavDatabase(benchmark::State& state)
{
    static TSilentBoxes boxes;
    SetMessageBoxSink(&boxes);
    const TGeneratedDatabase& db = Database();
    if (!db.Error.empty()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<TNavMap>();
        state.ResumeTiming();
        const int rc = LoadNavDatabase(db.Path, map->P, map->Index, map->Regions);
        state.PauseTiming();
        if (rc != 0) {
            state.SkipWithError(("LoadNavDatabase failed with " + std::to_string(rc)).c_str());
            return;
        }
        objects = 0;
        for (const TGlobeLayer* layer : map->Map.Layers())
            objects += layer->ObjectCount();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(db.Path)) / 1e6;
}
BENCHMARK(BM_LoadNavDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
