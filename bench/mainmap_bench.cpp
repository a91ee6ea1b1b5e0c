// One frame of the main window's map as a user waits for it: the map widget
// at 1920 x 1080 pixels over the world-scale synthetic database (25,000
// airports, 200,000 waypoints and the rest) with every navaid layer, label,
// frequency and airway shown over the base map, the window's own graticule
// in front. A frame is what a paint after Redraw does: background, layers,
// graticule, the window's overlay, the copy to the window.
//
// Views: the globe and Mercator, each fitted to the world and at 500 NM
// across the canvas over central Europe (51 N, 10 E). Base maps: the
// program's 1:110m layer files and the 1:50m data; the 1:110m views also
// over four times the database (base map 2 below: 100,000 airports, 800,000
// waypoints, some 950,000 objects). BM_Frame keeps the scale
// (a redraw, a pan or a rotation); BM_ZoomFrame steps the wheel zoom in and
// out, so every frame also recomputes what depends on the scale.
//
// Run from any folder: build/bench/mainmap_bench (one thread; the database is
// generated at the start, KVX_BENCH_NAVDB names an existing one instead,
// KVX_BENCH_NAVDB4 the four-times one).
// With KVX_BENCH_PICTURES naming a folder, the first and the last frame of
// every view are saved there as PNGs, so two builds' pictures can be compared.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QImage>

#include "bench/benchapp.h"
#include "bench/benchworld.h"
#include "map/ui/Globe3.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr long double UnitsPerDegree = 5'400'000.0L;
constexpr long double UnitsPerNm = 90'000.0L;

enum TView { vGlobeWorld, vGlobe500, vMercatorWorld, vMercator500, ViewCount };
const char* const ViewNames[ViewCount] = {"globe, world", "globe, 500 NM", "Mercator, world", "Mercator, 500 NM"};
// Base map 2 is 1:110m over four times the data.
const char* const BaseMapNames[] = {"1:110m", "1:50m", "1:110m, 4x data"};

// One window at a time: a new base map starts a new one.
TfrmKvxMain& Window(int BaseMap)
{
    static std::unique_ptr<TfrmKvxMain> window;
    static int current = -1;
    static bool registered = false;
    if (!registered) {
        registered = true;
        AtBenchmarkEnd([] { window.reset(); });
    }
    if (current != BaseMap || !window) {
        window.reset();
        window = StartBenchWindow(BaseMap == 1 ? TBenchBaseMap::Scale50m : TBenchBaseMap::Scale110m,
                                  BaseMap == 2 ? 4 : 1, Width, Height);
        current = BaseMap;
    }
    return *window;
}

void SetView(TfrmKvxMain& w, int View, bool Labels)
{
    QAction* titles = w.Action("ActionShowIcaoId");
    if (titles->isChecked() != Labels)
        titles->trigger();
    const bool globe = View == vGlobeWorld || View == vGlobe500;
    w.Action(globe ? "ActionSpherical" : "ActionMercator")->trigger();
    w.Action("ActionZoomAll")->trigger();
    if (View == vGlobe500 || View == vMercator500) {
        w.Map->SetZoom(Width / (500 * UnitsPerNm));
        w.Map->CenterOn(static_cast<int32_t>(10 * UnitsPerDegree), static_cast<int32_t>(51 * UnitsPerDegree));
    }
}

// A paint after Redraw; false when the map did not render.
bool Frame(TGlobe3& map)
{
    const int before = map.RenderCount();
    map.Redraw();
    map.repaint();
    return map.RenderCount() == before + 1;
}

void BM_Frame(benchmark::State& state)
{
    const int baseMap = static_cast<int>(state.range(0));
    const int view = static_cast<int>(state.range(1));
    const bool labels = state.range(2) != 0;
    TfrmKvxMain& w = Window(baseMap);
    SetView(w, view, labels);
    // The first frame after the view change also recomputes every object's
    // bounds for the new scale; BM_ZoomFrame measures that.
    if (!Frame(*w.Map)) {
        state.SkipWithError("the map did not render");
        return;
    }
    const auto save = [&](const char* suffix) {
        if (const char* folder = std::getenv("KVX_BENCH_PICTURES")) {
            const std::string name = std::string(folder) + "/frame-" + std::to_string(baseMap) + "-" +
                                     std::to_string(view) + "-" + std::to_string(labels) + suffix + ".png";
            w.Map->GetCanvasBitmap().save(QString::fromStdString(name));
        }
    };
    save("");
    const int keptBefore = w.Map->KeptPictureRenders();
    for (auto _ : state)
        Frame(*w.Map);
    // The share of frames that started from the kept base-map picture.
    state.counters["kept"] = benchmark::Counter(w.Map->KeptPictureRenders() - keptBefore, benchmark::Counter::kAvgIterations);
    // The last frame too: at an unchanged scale a frame may take other paths.
    save("-last");
    state.SetLabel(std::string(ViewNames[view]) + ", " + BaseMapNames[baseMap] + (labels ? ", labels" : ""));
}

void BM_ZoomFrame(benchmark::State& state)
{
    const int baseMap = static_cast<int>(state.range(0));
    const int view = static_cast<int>(state.range(1));
    TfrmKvxMain& w = Window(baseMap);
    SetView(w, view, true);
    Frame(*w.Map);
    const long double scale = w.Map->GetScaleFactor();
    bool in = true;
    for (auto _ : state) {
        w.Map->SetZoom(in ? scale * 1.05L : scale);
        in = !in;
        Frame(*w.Map);
    }
    state.SetLabel(std::string(ViewNames[view]) + ", " + BaseMapNames[baseMap] + ", labels");
}

} // namespace

// Registered in the order that keeps one window per base map.
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0}, {vGlobeWorld, vGlobe500, vMercatorWorld, vMercator500}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFrame)
    ->ArgsProduct({{0}, {vGlobeWorld, vGlobe500, vMercatorWorld, vMercator500}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->ArgsProduct({{1}, {vGlobeWorld, vGlobe500, vMercatorWorld, vMercator500}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->ArgsProduct({{2}, {vGlobeWorld, vGlobe500, vMercatorWorld, vMercator500}, {1}})
    ->Unit(benchmark::kMillisecond);

KVX_BENCHMARK_MAIN_WITH_APPLICATION()
