// The database window over the world-scale synthetic database (about
// 237,000 navaid-index entries): opening it on a map that shows the whole
// world (every navaid passes the view test and is listed), one filter
// change (a substring query over the whole index) and one sort of the full
// list by name. Target: each under 100 ms.
//
// The database is made once per run (bench/benchnavdb.h).
//
// Run: build/bench/dbwindow_bench
#include <benchmark/benchmark.h>


#include <cstdlib>
#include <memory>
#include <string>

#include "bench/benchapp.h"
#include "bench/benchnavdb.h"
#include "core/kvxconst.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/dlgctrls.h"

namespace {

using namespace benchnavdb;

// The main window's part: every kind shown, the map's projection decides.
class TBenchHost : public IKvxDbHost {
public:
    explicit TBenchHost(TLayeredGlobe& Map) : map_(Map) {}
    bool NavaidKindShown(int) override { return true; }
    bool ObjectInView(TGlobeObject& Object) override { return ObjectInMapView(map_, Object); }
    void CenterMapOn(int32_t, int32_t) override {}
    uint8_t CoordinateFormat() override { return 0; }
    QObject* LegList() override { return nullptr; }

private:
    TLayeredGlobe& map_;
};

// The loaded database on a flat map of the whole world, kept for the run.
struct TBenchData {
    TNavMap Nav;
    TBenchHost Host{Nav.Map};
    std::string Error;

    TBenchData()
    {
        Error = Nav.LoadGenerated();
        if (!Error.empty())
            return;
        Nav.Map.GetCanvas().Resize(1000, 600, 96);
        Nav.Map.SetProjection(gpCartesian);
        Nav.Map.SetZoom(0);
    }
};

TBenchData& Data()
{
    return KeptForRun<TBenchData>();
}

std::unique_ptr<TfrmKvxDb> OpenWindow(TBenchData& D)
{
    auto form = std::make_unique<TfrmKvxDb>();
    form->SetMainForm(&D.Host);
    form->SetFilter("", smNone);
    form->SetNavLayer(D.Nav.P.Ils->OwnerLayer(), kcIls);
    form->SetNavLayer(D.Nav.P.Vor->OwnerLayer(), kcVor);
    form->SetNavLayer(D.Nav.P.Ndb->OwnerLayer(), kcNdb);
    form->SetNavLayer(D.Nav.P.Airport->OwnerLayer(), kcAirport);
    form->SetNavLayer(D.Nav.P.Gps->OwnerLayer(), kcGps);
    form->SetNavLayer(D.Nav.P.Fix->OwnerLayer(), kcFix);
    form->SetNavIndex(&D.Nav.Index);
    form->FormActivate();
    return form;
}

void BM_OpenWindow(benchmark::State& state)
{
    TBenchData& d = Data();
    if (!d.Error.empty()) {
        state.SkipWithError(d.Error.c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        auto form = OpenWindow(d);
        state.PauseTiming();
        rows = form->Rows().Count();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["index"] = d.Nav.Index.Count();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// A substring query: what the Query button runs after the find dialog.
void BM_FilterChange(benchmark::State& state)
{
    TBenchData& d = Data();
    if (!d.Error.empty()) {
        state.SkipWithError(d.Error.c_str());
        return;
    }
    auto form = OpenWindow(d);
    int rows = 0;
    for (auto _ : state) {
        form->Query("ab", smSimple);
        rows = form->Rows().Count();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// Sorting the whole world's list by name (the rows come back to index
// order between the runs, outside the timing).
void BM_SortByName(benchmark::State& state)
{
    TBenchData& d = Data();
    if (!d.Error.empty()) {
        state.SkipWithError(d.Error.c_str());
        return;
    }
    auto form = OpenWindow(d);
    form->grpSort->SetItemIndex(1);
    for (auto _ : state) {
        form->grpSortClick();
        state.PauseTiming();
        form = OpenWindow(d);
        form->grpSort->SetItemIndex(1);
        state.ResumeTiming();
    }
    state.counters["rows"] = form->Rows().Count();
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

KVX_BENCHMARK_MAIN_WITH_APPLICATION()
