// A full redraw of the whole base map (land and borders) into a 1920 x 1080
// map window, in each projection: the background and world outline, the
// graticule and every layer, as a paint after Redraw does. The 1:110m and
// 1:50m data are read from the committed .kvxgeo sources and turned into
// layers in-process, as the base map's layer files are made; the layer files
// in the program's maps/ folder are timed as well. Run from any folder:
// build/bench/globe3_bench (one thread).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/benchapp.h"
#include "map/maplayer.h"
#include "map/presenters.h"
#include "map/ui/Globe3.h"
#include "platform/folders.h"
#include "tools/basemap/basemaplayers.h"
#include "tools/basemap/kvxgeo.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
const char* const Names[ProjectionTagCount] = {"plate carree", "Mercator",  "globe",  "equidistant",
                                               "sinusoidal",   "Peters",    "Albers", "Behrmann"};

// data/maps/src of the source tree, or KVX_MAPS_SRC.
std::string SourceFolder()
{
    if (const char* dir = std::getenv("KVX_MAPS_SRC"))
        return std::string(dir) + "/";
    return std::string(KVX_SOURCE_DIR) + "/data/maps/src/";
}

// Land (holes as lakes) and borders of one scale, built as the base map's
// layer files are.
void AddKvxGeo(TGlobe3& map, const std::string& land, const std::string& borders)
{
    const std::string folder = SourceFolder();
    BuildLandLayer(*map.AddLayer("Land"), LoadKvxGeo(folder + land));
    BuildBorderLayer(*map.AddLayer("Borders"), LoadKvxGeo(folder + borders));
}

// The layer files the build puts beside the programs (bin/maps; the
// benchmarks themselves live in bench/), in name order.
bool AddMapsFolder(TGlobe3& map)
{
    QDir dir(QString::fromStdString(ProgramFilePath("maps")));
    if (!dir.exists())
        dir.setPath(QCoreApplication::applicationDirPath() + "/../bin/maps");
    const QStringList files = dir.entryList({"*.lyr"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        map.AddLayer("")->SetFilename(dir.filePath(file).toStdString());
    return !files.isEmpty();
}

std::unique_ptr<TGlobe3> MakeMap(int tag)
{
    auto map = std::make_unique<TGlobe3>();
    map->SetScrollBars(ssNone);
    map->setAttribute(Qt::WA_DontShowOnScreen);
    map->resize(Width, Height);
    map->show();
    map->SetProjectionModel(CreateProjectionModelByTag(tag, *map));
    map->SetZoom(0);
    return map;
}

void Redraw(benchmark::State& state, TGlobe3& map)
{
    // One rendering first, so that every object's screen cache is built.
    map.Redraw();
    map.PaintBackground();
    map.RenderLayers();
    for (auto _ : state) {
        map.Redraw();
        map.PaintBackground();
        map.RenderLayers();
        benchmark::DoNotOptimize(map.GetCanvasBitmap().constBits());
        map.ClearRenderFlags();
    }
    state.SetLabel(Names[state.range(0)]);
}

void BM_Redraw110m(benchmark::State& state)
{
    auto map = MakeMap(static_cast<int>(state.range(0)));
    AddKvxGeo(*map, "land-110m.kvxgeo", "borders-110m.kvxgeo");
    Redraw(state, *map);
}

void BM_Redraw50m(benchmark::State& state)
{
    auto map = MakeMap(static_cast<int>(state.range(0)));
    AddKvxGeo(*map, "land-50m.kvxgeo", "borders-50m.kvxgeo");
    Redraw(state, *map);
}

void BM_RedrawMapsFolder(benchmark::State& state)
{
    auto map = MakeMap(static_cast<int>(state.range(0)));
    if (!AddMapsFolder(*map)) {
        state.SkipWithError("no layer files in the program's maps folder");
        return;
    }
    Redraw(state, *map);
}

} // namespace

BENCHMARK(BM_Redraw110m)->DenseRange(0, ProjectionTagCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw50m)->DenseRange(0, ProjectionTagCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawMapsFolder)->DenseRange(0, ProjectionTagCount - 1)->Unit(benchmark::kMillisecond);

KVX_BENCHMARK_MAIN_WITH_APPLICATION()
