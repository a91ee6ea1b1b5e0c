// The planner's main window over the world-scale synthetic database, for
// the benchmarks that measure what a user waits for: a frame of the map, an
// automatic routing. Everything lives in a scratch folder made for the run
// (data folder, program folder with its maps folder) and removed at the end.
//
// Sizes: scale 1 is gennavdb's world (25,000 airports, 4,000 VOR, 5,000 NDB,
// 3,000 ILS, 200,000 waypoints, 500 centres); scale n multiplies every count.
// KVX_BENCH_NAVDB names an existing database to use for scale 1 instead of
// generating one (KVX_BENCH_NAVDB4 for scale 4).
#pragma once
#include <QAction>
#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "app/main.h"
#include "bench/benchapp.h"
#include "map/ui/Globe3.h"
#include "platform/msgbox.h"
#include "tools/basemap/basemaplayers.h"
#include "tools/basemap/kvxgeo.h"
#include "tools/gennavdb_lib.h"

#ifndef KVX_SOURCE_DIR
#error "KVX_SOURCE_DIR names the source tree (bench/CMakeLists.txt sets it)"
#endif

// Message boxes of the window (the start-up database offer among them) are
// answered with their default, none is shown.
class TBenchSilentBoxes : public IMessageBoxSink {
public:
    int Show(const TMessageBoxCall& call) override { return DefaultAnswer(call.Flags); }
};

// The scratch folder of the run, with KVX_DATA_DIR and KVX_PROGRAM_DIR
// pointing into it.
class TBenchFolders {
public:
    static TBenchFolders& Get() { return KeptForRun<TBenchFolders>(); }

    std::string Root;
    std::string Data() const { return Root + "/data"; }
    std::string Program() const { return Root + "/program"; }
    std::string Maps() const { return Program() + "/maps"; }

    // The database of the given scale, generated once per run.
    const std::string& Database(int Scale)
    {
        auto it = databases_.find(Scale);
        if (it != databases_.end())
            return it->second;
        const char* given = std::getenv(Scale == 1 ? "KVX_BENCH_NAVDB" : Scale == 4 ? "KVX_BENCH_NAVDB4" : "");
        std::string path;
        if (given && *given) {
            path = given;
        } else {
            TGenNavDbOptions o;
            o.Airports *= Scale;
            o.Vors *= Scale;
            o.Ndbs *= Scale;
            o.Ils *= Scale;
            o.Waypoints *= Scale;
            o.Centres *= Scale;
            path = Root + "/world" + std::to_string(Scale) + ".kvx4";
            if (GenerateNavDatabase(o, path) != 0)
                throw std::runtime_error("gennavdb failed for " + path);
        }
        return databases_.emplace(Scale, path).first->second;
    }

private:
    friend TBenchFolders& KeptForRun<TBenchFolders>();
    TBenchFolders()
    {
        namespace fs = std::filesystem;
        Root = (fs::temp_directory_path() / ("kvx_bench_" + std::to_string(::getpid()))).string();
        fs::create_directories(Data());
        fs::create_directories(Maps());
        ::setenv("KVX_DATA_DIR", Data().c_str(), 1);
        ::setenv("KVX_PROGRAM_DIR", Program().c_str(), 1);
        SetMessageBoxSink(&boxes_);
    }
    ~TBenchFolders()
    {
        SetMessageBoxSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }

    TBenchSilentBoxes boxes_;
    std::map<int, std::string> databases_;
};

// Base maps: the program's own layer files (1:110m) or the 1:50m data made
// into layer files the same way.
enum class TBenchBaseMap { Scale110m, Scale50m, None };

// Writes maps.dat of the program folder for the base map.
inline void WriteBenchBaseMap(TBenchBaseMap BaseMap)
{
    TBenchFolders& folders = TBenchFolders::Get();
    const std::string source = std::string(KVX_SOURCE_DIR) + "/data/maps";
    std::string list;
    if (BaseMap == TBenchBaseMap::Scale110m) {
        list = source + "/10_land.lyr\n" + source + "/20_borders.lyr\n";
    } else if (BaseMap == TBenchBaseMap::Scale50m) {
        const std::string land = folders.Maps() + "/10_land_50m.lyr";
        const std::string borders = folders.Maps() + "/20_borders_50m.lyr";
        if (!std::filesystem::exists(land)) {
            TLayeredGlobe map;
            BuildLandLayer(*map.AddLayer("Land"), LoadKvxGeo(source + "/src/land-50m.kvxgeo"));
            BuildBorderLayer(*map.AddLayer("Borders"), LoadKvxGeo(source + "/src/borders-50m.kvxgeo"));
            map.GetLayer(0)->SaveToFile(land);
            map.GetLayer(1)->SaveToFile(borders);
        }
        list = land + "\n" + borders + "\n";
    }
    FILE* f = std::fopen((folders.Maps() + "/maps.dat").c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write maps.dat");
    std::fwrite(list.data(), 1, list.size(), f);
    std::fclose(f);
}

// The main window, shown offscreen, its map canvas CanvasWidth x
// CanvasHeight pixels, with the database of the given scale loaded and
// every navaid layer, label and airway switched on.
inline std::unique_ptr<TfrmKvxMain> StartBenchWindow(TBenchBaseMap BaseMap, int Scale, int CanvasWidth = 1920,
                                                     int CanvasHeight = 1080)
{
    TBenchFolders& folders = TBenchFolders::Get();
    WriteBenchBaseMap(BaseMap);
    auto w = std::make_unique<TfrmKvxMain>();
    w->show();
    QCoreApplication::processEvents();
    // The canvas is the map's client area less its scroll bars.
    for (int round = 0; round < 3 && CanvasWidth > 0; ++round) {
        const TGlobeCanvas& canvas = w->Map->GetCanvas();
        const int dw = CanvasWidth - canvas.Width(), dh = CanvasHeight - canvas.Height();
        if (dw == 0 && dh == 0)
            break;
        w->Map->setFixedSize(w->Map->width() + dw, w->Map->height() + dh);
        w->adjustSize();
        QCoreApplication::processEvents();
    }
    if (CanvasWidth > 0 &&
        (w->Map->GetCanvas().Width() != CanvasWidth || w->Map->GetCanvas().Height() != CanvasHeight))
        throw std::runtime_error("the map canvas does not take the benchmark's size");
    if (w->LoadDatabaseFiles({folders.Database(Scale)}) != 1)
        throw std::runtime_error("the database did not load");
    // The first database loaded becomes the start-up one, which the next
    // window would load at its creation: not in a benchmark.
    std::error_code ec;
    std::filesystem::remove(folders.Data() + "/startup.kvx4", ec);
    for (const char* name : {"ActionViewVor", "ActionViewNdb", "ActionViewIls", "ActionViewFixes", "ActionViewGps",
                             "ActionUnnamedWaypoints", "ActionViewMarkers", "ActionViewAirports",
                             "ActionViewJRoutes", "ActionViewVictor", "ActionViewCenters", "ActionShowIcaoId",
                             "ActionViewFreq"}) {
        QAction* action = w->Action(name);
        if (!action->isChecked())
            action->trigger();
    }
    QCoreApplication::processEvents();
    return w;
}
