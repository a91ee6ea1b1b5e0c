// The planner's start as a user waits for it: from the program's main block
// (PlannerMain, the way kvx calls it, with the logbook data module and the
// in-flight panel) to the main window shown with the first frame of its map
// painted. The data folder holds startup.kvx4, the world-scale synthetic
// database (scale 1: 25,000 airports, 200,000 waypoints; scale 4: four times
// every count), and maps.dat names the program's 1:110m base map, so the
// window loads both at start as it does for a user. The settings are those of
// a first start (everything:0) or a window of 1920 x 1080 pixels with every
// navaid layer, label, frequency and airway shown (everything:1).
//
// The splash is left out: it is a fixed wait of its own before the window is
// made (SplashMilliseconds), the same whatever the window costs, and a
// process start adds it to the figure measured here.
//
// Only the start is timed (manual time); the shutdown of each iteration is
// not. ui_cpu_ms is the CPU time the user-interface thread spent on the
// start, which a busy machine stretches less than the wall time. The first start of the run is made untimed, as the one that writes the
// default files a user already has (settings, alternates, countries).
//
// Each start is one repetition; the minimum and the median of nine are
// reported. Run from any folder on two cores (the start-up database is read
// ahead on a thread of its own): taskset -c 4,5 build/bench/startup_bench. KVX_BENCH_NAVDB / KVX_BENCH_NAVDB4 name existing
// databases instead of generating them.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

#include "app/logbook/lbdatamod.h"
#include "app/main.h"
#include "app/main_startup.h"
#include "bench/benchapp.h"
#include "bench/benchworld.h"
#include "map/ui/Globe3.h"
#include "simlink/ui/frmipc.h"

namespace {

using Clock = std::chrono::steady_clock;

// The settings a user left, written by an untimed start: the program's
// defaults, or the window at 1920 x 1080 pixels with every navaid layer,
// label, frequency and airway shown (the settings keep both).
enum TLeftSettings { lsDefaults, lsEverything };

void LeaveSettings(TfrmKvxMain& Main, TLeftSettings Settings)
{
    if (Settings != lsEverything)
        return;
    Main.resize(1920, 1080);
    for (const char* name : {"ActionViewVor", "ActionViewNdb", "ActionViewIls", "ActionViewFixes", "ActionViewGps",
                             "ActionUnnamedWaypoints", "ActionViewMarkers", "ActionViewAirports",
                             "ActionViewJRoutes", "ActionViewVictor", "ActionViewCenters", "ActionShowIcaoId",
                             "ActionViewFreq"}) {
        QAction* action = Main.Action(name);
        if (!action->isChecked())
            action->trigger();
    }
}

// CPU seconds of the calling thread so far.
double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One start: seconds from PlannerMain to the first painted frame of the map,
// and of these the CPU seconds of the user-interface thread (what a busy
// machine does not stretch). Leave, when given, runs on the shown window
// before it closes.
struct TStartTimes {
    double Seconds = -1;
    double UiCpuSeconds = -1;
};

TStartTimes StartOnce(int& argc, char** argv, const std::function<void(TfrmKvxMain&)>& Leave = {})
{
    TStartTimes times;
    double& seconds = times.Seconds;
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.CreateLogbook = [](TfrmKvxMain&) { CreateLbDataModule(); };
    hooks.DestroyLogbook = [] { FreeLbDataModule(); };
    hooks.CreateInFlightPanel = [](TfrmKvxMain&) { CreateIpcForm(); };
    hooks.DestroyInFlightPanel = [] { FreeIpcForm(); };
    const Clock::time_point start = Clock::now();
    const double startCpu = ThreadSeconds();
    hooks.Started = [&](TfrmKvxMain& Main) {
        // The message loop would paint the shown window; these rounds do
        // what it does until the map has rendered once.
        const Clock::time_point limit = start + std::chrono::seconds(60);
        while (Main.Map->RenderCount() == 0 && Clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (Main.Map->RenderCount() > 0) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            times.UiCpuSeconds = ThreadSeconds() - startCpu;
        }
        if (Leave)
            Leave(Main);
        Main.close();
    };
    PlannerMain(argc, argv, hooks);
    if (seconds < 0)
        throw std::runtime_error("the map did not paint a frame");
    return times;
}

void BM_Start(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const auto settings = static_cast<TLeftSettings>(state.range(1));
    TBenchFolders& folders = TBenchFolders::Get();
    std::error_code ec;
    std::filesystem::remove(folders.Data() + "/kvx35.ini", ec);
    WriteBenchBaseMap(TBenchBaseMap::Scale110m);
    const std::string startup = folders.Data() + "/startup.kvx4";
    std::filesystem::copy_file(folders.Database(scale), startup, std::filesystem::copy_options::overwrite_existing);
    int argc = 1;
    char name[] = "kvx";
    char* argv[] = {name, nullptr};
    StartOnce(argc, argv, [settings](TfrmKvxMain& Main) { LeaveSettings(Main, settings); });
    double uiCpu = 0;
    for (auto _ : state) {
        const TStartTimes times = StartOnce(argc, argv);
        state.SetIterationTime(times.Seconds);
        uiCpu += times.UiCpuSeconds;
    }
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiCpu * 1000, benchmark::Counter::kAvgIterations);
    std::filesystem::remove(startup);
}

} // namespace

BENCHMARK(BM_Start)->ArgsProduct({{1, 4}, {lsDefaults, lsEverything}})->ArgNames({"scale", "everything"})->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

KVX_BENCHMARK_MAIN_WITH_APPLICATION()
