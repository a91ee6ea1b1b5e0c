// The database exports over the world-scale synthetic database (about
// 237,000 navaids): each export with every kind chosen, all items, into a
// temporary folder, the progress going to a window caption as in the
// database window. Target: each under 2 s.
//
// The database is made once per run (bench/benchnavdb.h).
//
// Run: build/bench/dbexport_bench
#include <benchmark/benchmark.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/benchapp.h"
#include "bench/benchnavdb.h"
#include "core/kvxconst.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/navrows.h"
#include "plan/plandlgs.h"

namespace {

using namespace benchnavdb;

// Made once, at the first Data() call, and kept for the run through KeptForRun, so it is freed at
// the benchmarks' end while the QApplication is still there. Error holds the first failure, and
// every benchmark skips while it is set.
struct TBenchData {
    TNavMap Nav;
    TNavRowSource Source;
    QWidget Caption;
    std::string Folder;
    std::string Error;

    TBenchData()
    {
        // LoadGenerated gives an empty string on success; otherwise the constructor stops here,
        // before the row source and the output folder are set up.
        Error = Nav.LoadGenerated();
        if (!Error.empty())
            return;
        // The row source is given only these six layers, each with its kind.
        Source.SetNavLayer(Nav.P.Ils->OwnerLayer(), kcIls);
        Source.SetNavLayer(Nav.P.Vor->OwnerLayer(), kcVor);
        Source.SetNavLayer(Nav.P.Ndb->OwnerLayer(), kcNdb);
        Source.SetNavLayer(Nav.P.Airport->OwnerLayer(), kcAirport);
        Source.SetNavLayer(Nav.P.Gps->OwnerLayer(), kcGps);
        Source.SetNavLayer(Nav.P.Fix->OwnerLayer(), kcFix);
        std::string pattern = (std::filesystem::temp_directory_path() / "dbexportbench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern in place, so Folder takes the name of the folder
        // actually made.
        if (!::mkdtemp(pattern.data()))
            Error = "cannot make a temporary folder";
        Folder = pattern;
    }
    ~TBenchData()
    {
        std::error_code ec;
        if (!Folder.empty())
            std::filesystem::remove_all(Folder, ec);
    }

    TDbExportContext Context()
    {
        TDbExportContext c;
        c.Source = &Source;
        // The callback captures this, so the context must not outlive the kept data. Each progress
        // text becomes the title of a widget that is never shown.
        c.Progress = [this](const std::string& text) { Caption.setWindowTitle(QString::fromStdString(text)); };
        return c;
    }
};

TBenchData& Data()
{
    return KeptForRun<TBenchData>();
}

TCsvSetupOptions AllKinds()
{
    TCsvSetupOptions o;
    o.ExportVor = o.ExportNdb = o.ExportWaypoints = o.ExportFixes = true;
    o.ExportAirports = o.ExportRunways = o.ExportIls = true;
    return o;
}

// Each export writes into the one shared folder. The files are summed and then deleted only after
// timing, so the next benchmark measures only its own output. The size counts top-level entries
// only; for example, 12,000,000 bytes shows as MB = 12.
void Run(benchmark::State& state, const std::function<void(const TDbExportContext&, const std::string&)>& Export)
{
    TBenchData& d = Data();
    if (!d.Error.empty()) {
        state.SkipWithError(d.Error.c_str());
        return;
    }
    for (auto _ : state)
        Export(d.Context(), d.Folder);
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(d.Folder))
        bytes += entry.file_size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // The navaid counter is the index's count of the loaded database, the same for every export.
    state.counters["navaids"] = d.Nav.Index.Count();
    for (const auto& entry : std::filesystem::directory_iterator(d.Folder))
        std::filesystem::remove(entry.path());
}

void BM_RadarContact(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { WriteRadarContactFiles(c, f, AllKinds()); });
}
void BM_767Pic(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { Write767PicFiles(c, f, AllKinds()); });
}
void BM_SquawkBox(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { WriteSquawkBoxFiles(c, f, AllKinds()); });
}
void BM_NavDash(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { WriteNavDashFiles(c, f, AllKinds()); });
}
void BM_Xml(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { ExportXml(c, f + "/world.xml", ExportFlagsOf(AllKinds(), false)); });
}
void BM_Csv(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) {
        ExportCsv(c, f, ';', ExportFlagsOf(AllKinds(), false) | efQuoteTexts | efFieldNames, '.');
    });
}
void BM_AvioGrasf(benchmark::State& state)
{
    Run(state, [](auto& c, auto& f) { ExportAvioGrasfFiles(c, f, AllKinds()); });
}

// Each export runs exactly three timed iterations, reported in milliseconds.
BENCHMARK(BM_RadarContact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_767Pic)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SquawkBox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NavDash)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Xml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AvioGrasf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The generated main runs the benchmarks inside a QApplication, then runs the end actions that
// free TBenchData.
KVX_BENCHMARK_MAIN_WITH_APPLICATION()
