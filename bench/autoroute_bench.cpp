// Automatic routing across about 3,000 NM over the world-scale synthetic
// database (25,000 airports, 4,000 VOR, 5,000 NDB, 200,000 intersections),
// every candidate kind admitted and user waypoints generated. Each iteration
// routes a fresh two-leg plan between two user waypoints.
//
// BM_AutoRoute3000Nm reads the navaids from plain tables. BM_AutoRouteMapLayers
// runs the routing as the main window does ("Do auto-route"), over the
// navaid layers of the map, with the database at world scale (1) and at four
// times that (4), once the map shows the plan. A plan's first routing on a
// freshly loaded database also builds the route index:
// BM_RouteIndexOfMapLayers times that.
//
// Run from any folder: build/bench/autoroute_bench (the databases are
// generated at the start; see bench/benchworld.h).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/benchworld.h"
#include "plan/routeindex.h"

#include "core/kvxmath.h"
#include "map/navindex.h"
#include "plan/navlegs.h"
#include "plan/plannavaids.h"
#include "plan/plnobj.h"
#include "tools/gennavdb_lib.h"

namespace {

struct TWorld {
    TPlanNavaidTables Navaids;
    TNavIndex Index;

    TWorld()
    {
        TNavaids db;
        GenerateNavaids(TGenNavDbOptions{}, db);
        for (int32_t i = 0; i < db.Ndbs.Count(); ++i)
            Navaids.Ndbs.push_back(db.Ndbs[i]);
        for (int32_t i = 0; i < db.Vors.Count(); ++i)
            Navaids.Vors.push_back(db.Vors[i]);
        for (int32_t i = 0; i < db.Airports.Count(); ++i)
            Navaids.Airports.push_back(*db.Airports[i]);
        for (int32_t i = 0; i < db.GpsNodes.Count(); ++i)
            Navaids.GpsNodes.push_back(*db.GpsNodes[i]);
        for (int32_t i = 0; i < db.UserWaypoints.Count(); ++i)
            Navaids.Fixes.push_back(db.UserWaypoints[i]);
        // The loader's order: NDB, VOR, airports, intersections, fixes.
        for (int kind : {kcNdb, kcVor, kcAirport, kcGps, kcFix})
            for (int i = 0; i < Navaids.Count(kind); ++i)
                Index.Add(i, static_cast<int16_t>(kind));
    }
};

const TWorld& World()
{
    static const TWorld world;
    return world;
}

void BM_AutoRoute3000Nm(benchmark::State& state)
{
    const TWorld& world = World();
    // New York area to the Azores and on: 3,000 NM of great circle.
    const _tag_fix_rec from = MakeUserWaypointRecord("FROM", 40.6, -73.8);
    const _tag_fix_rec to = MakeUserWaypointRecord("TO", 41.5, -5.8);
    const double nm = static_cast<double>(GreatCircleDistance(40.6, -73.8, 41.5, -5.8) / 1852);
    TAircraftBlock aircraft{};
    aircraft.ClimbRate = aircraft.DescentRate = 2000;
    aircraft.ClimbSpeed = aircraft.DescentSpeed = 280;
    aircraft.CruiseSpeed = 450;
    aircraft.CruiseAlt = 35000;
    size_t legs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFlightPlanObject plan(nullptr, " ", 0, nullptr);
        plan.SetNavaids(&world.Navaids);
        plan.SetNavIndex(&world.Index);
        plan.DisableRecalc();
        plan.SetAircraft(aircraft);
        plan.InsertFixLeg(from, 0, 0, 0);
        plan.InsertFixLeg(to, 1, 0, 0);
        plan.EnableRecalc();
        state.ResumeTiming();
        plan.AutoRoute();
        legs = static_cast<size_t>(plan.LegCount());
    }
    state.counters["route_nm"] = nm;
    state.counters["legs"] = static_cast<double>(legs);
    state.counters["index_entries"] = world.Index.Count();
}
BENCHMARK(BM_AutoRoute3000Nm)->Unit(benchmark::kMillisecond);

// The main window with the database of the scale loaded, kept for the run.
TfrmKvxMain& Window(int Scale)
{
    static std::map<int, std::unique_ptr<TfrmKvxMain>> windows;
    static bool registered = false;
    if (!registered) {
        registered = true;
        AtBenchmarkEnd([] { windows.clear(); });
    }
    if (!windows.count(Scale)) {
        windows.clear();  // one database in memory at a time
        windows[Scale] = StartBenchWindow(TBenchBaseMap::None, Scale, 0, 0);
    }
    return *windows[Scale];
}

// The window of the scale, or none when it cannot be had (the benchmark is
// skipped with the reason).
TfrmKvxMain* WindowOrSkip(benchmark::State& state, int Scale)
{
    try {
        return &Window(Scale);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// A fresh two-leg plan, and the window brought up to date (painted) the way
// it is when the user starts the routing.
void ResetPlan(TfrmKvxMain& w)
{
    TFlightPlanObject& plan = *w.FlightPlan();
    const _tag_fix_rec from = MakeUserWaypointRecord("FROM", 40.6, -73.8);
    const _tag_fix_rec to = MakeUserWaypointRecord("TO", 41.5, -5.8);
    plan.DisableRecalc();
    plan.ClearLegs();
    plan.InsertFixLeg(from, 0, 0, 0);
    plan.InsertFixLeg(to, 1, 0, 0);
    plan.EnableRecalc();
    plan.Calculate();
    plan.RefreshView();
    QCoreApplication::processEvents();
}

void BM_AutoRouteMapLayers(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    TfrmKvxMain* w = WindowOrSkip(state, scale);
    if (!w)
        return;
    // A first routing, so that what it builds once per database is there.
    ResetPlan(*w);
    w->Action("ActionDoAutoRoute")->trigger();
    size_t legs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPlan(*w);
        state.ResumeTiming();
        w->Action("ActionDoAutoRoute")->trigger();
        legs = static_cast<size_t>(w->FlightPlan()->LegCount());
    }
    state.counters["legs"] = static_cast<double>(legs);
    state.SetLabel(scale == 1 ? "world" : "world x" + std::to_string(scale));
}

// What the first routing on a freshly loaded database adds: the spatial
// index over the map layers' navaids.
void BM_RouteIndexOfMapLayers(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    TfrmKvxMain* w = WindowOrSkip(state, scale);
    if (!w)
        return;
    for (auto _ : state) {
        TRouteIndex index(w->NavIndex(), *w->FlightPlan()->Navaids());
        benchmark::DoNotOptimize(index.Count(TRouteIndex::rgGps));
    }
    state.SetLabel(scale == 1 ? "world" : "world x" + std::to_string(scale));
}
// In the order that loads each database once.
BENCHMARK(BM_AutoRouteMapLayers)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteIndexOfMapLayers)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoRouteMapLayers)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteIndexOfMapLayers)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

KVX_BENCHMARK_MAIN_WITH_APPLICATION()
