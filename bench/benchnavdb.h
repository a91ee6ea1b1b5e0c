// The world-scale synthetic navigation database of the benchmarks (about
// 237,500 navaids), made once per run by the gennavdb tool in a temporary
// folder (KVX_BENCH_NAVDB names an existing file instead), and the main
// window's navaid layers to load it into. The tool runs as a process of its
// own: the builder's collections are not linked beside the map's navaid objects.
#pragma once
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/navdbload.h"
#include "map/navindex.h"
#include "platform/msgbox.h"

extern char** environ;

namespace benchnavdb {

// The gennavdb tool beside this program's build folder: bench/../tools.
inline std::string GeneratorPath()
{
#ifdef KVX_GENNAVDB
    return KVX_GENNAVDB;
#else
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "tools" / "gennavdb").string();
#endif
}

// Removes the generated file's folder at the end of the run.
struct TGeneratedDatabase {
    std::string Folder;
    std::string Path;
    std::string Error;

    TGeneratedDatabase()
    {
        if (const char* given = std::getenv("KVX_BENCH_NAVDB")) {
            Path = given;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "navdbbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            Error = "cannot make a temporary folder";
            return;
        }
        Folder = pattern;
        Path = Folder + "/world.kvx4";
        const std::string tool = GeneratorPath();
        std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(Path.c_str()),
                                   const_cast<char*>("--seed"), const_cast<char*>("1"), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Error = "gennavdb failed: " + tool;
    }
    ~TGeneratedDatabase()
    {
        if (!Folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(Folder, ec);
        }
    }
};

inline const TGeneratedDatabase& Database()
{
    static const TGeneratedDatabase database;
    return database;
}

class TSilentBoxes : public IMessageBoxSink {
public:
    int Show(const TMessageBoxCall& call) override { return DefaultAnswer(call.Flags); }
};

// The main window's navaid layers and presenters.
struct TNavMap {
    TLayeredGlobe Map;
    TNavaidPresenters P;
    TNavIndex Index;
    TRegionList Regions;

    TNavMap()
    {
        P.Gps = TGlobePresenter::CreateNamed<TGpsPresenter>(new TGpsLayer(&Map));
        P.Ndb = TGlobePresenter::CreateNamed<TNdbPresenter>(new TNdbLayer(&Map));
        P.Vor = TGlobePresenter::CreateNamed<TVorPresenter>(new TVorLayer(&Map));
        P.Airport = TGlobePresenter::CreateNamed<TAirportPresenter>(new TAirportLayer(&Map));
        P.Ils = TGlobePresenter::CreateNamed<TIlsPresenter>(Map.AddLayer("ILS"));
        P.Fix = TGlobePresenter::CreateNamed<TFixPresenter>(Map.AddLayer("Fixes"));
        P.Marker = TGlobePresenter::CreateNamed<TMarkerPresenter>(Map.AddLayer("Markers"));
        P.Apron = TGlobePresenter::CreateNamed<TApronPresenter>(Map.AddLayer("Aprons"));
        P.Taxi = TGlobePresenter::CreateNamed<TTaxiPresenter>(Map.AddLayer("Taxiways"));
        P.Center = TGlobePresenter::CreateNamed<TCenterPresenter>(Map.AddLayer("Centers"));
    }

    // Loads the generated database with every message box answered by its
    // default; the error, or empty when it loaded.
    std::string LoadGenerated()
    {
        static TSilentBoxes boxes;
        SetMessageBoxSink(&boxes);
        const TGeneratedDatabase& db = Database();
        if (!db.Error.empty())
            return db.Error;
        if (LoadNavDatabase(db.Path, P, Index, Regions) != 0)
            return "the database did not load";
        return {};
    }
};

} // namespace benchnavdb
