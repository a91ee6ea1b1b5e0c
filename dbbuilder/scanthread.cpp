// The scan of a set of scenery areas into a navigation database; see scanthread.h.
#include "dbbuilder/scanthread.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>


namespace {

// Drops at most one trailing "/", so "Scenery/World/" becomes "Scenery/World" for the caption, and
// "" stays "".
std::string RemoveTrailingSlash(std::string s)
{
    if (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

// One line per section of the database just written, in the order of the
// file, with the number of records it holds.
std::string NavaidSummary(const TNavaids& Navaids)
{
    // ILS counts every record added, duplicates included, since that array keeps them all.
    const std::pair<const char*, int32_t> sections[] = {
        {"VOR", Navaids.Vors.Count()},
        {"NDB", Navaids.Ndbs.Count()},
        {"ILS", Navaids.Ils.Count()},
        {"Airports", Navaids.Airports.Count()},
        {"Intersections", Navaids.GpsNodes.Count()},
        {"Apron Polygons", Navaids.Aprons.Count()},
        {"Taxiways", Navaids.TaxiInfos.Count()},
        {"Control Centers", Navaids.Centers.Count()},
        {"Markers", Navaids.Markers.Count()},
        {"User's Waypoints", Navaids.UserWaypoints.Count()},
    };
    std::string text;
    // The line break goes before every entry but the first, so the text ends without one: "VOR:
    // 3\nNDB: 0…".
    for (const auto& [name, count] : sections)
        text += std::string(text.empty() ? "" : "\n") + name + ": " + std::to_string(count);
    return text;
}

} // namespace

// Only a dot after the last "/" starts an extension: "out/nav.dat" gives "out/nav.log", while
// "a.b/nav" gives "a.b/nav.log" because its only dot lies in a folder name.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension)
{
    const size_t slash = Path.find_last_of('/');
    const size_t dot = Path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Path + Extension;
    return Path.substr(0, dot) + Extension;
}

TScanThread::TScanThread(int32_t Flags, const std::string& OutputPath, const std::string& SimulatorFolder,
                         TScanCallbacks Callbacks)
    : SimulatorFolder(SimulatorFolder), callbacks_(std::move(Callbacks))
{
    Scanner.Flags = Flags;
    Scanner.LogSink = callbacks_.Log;
    Scanner.SetOutputFile(OutputPath);
    Scanner.SetLogFile(ChangeFileExt(OutputPath, ".log"));
}

TScanThread::~TScanThread()
{
    // Stop comes before the join so a running worker ends at its next check instead of finishing
    // the whole scan; the log closes only once nothing can write to it.
    Stop();
    if (worker_.joinable())
        worker_.join();
    Scanner.CloseLog();
}

void TScanThread::AddArea(const std::string& AreaFolder, bool Checked) { Areas.emplace_back(AreaFolder, Checked); }

void TScanThread::Start()
{
    // A thread that has not been joined yet makes a second Start do nothing.
    if (worker_.joinable())
        return;
    // Running from now on, not only once the thread gets going: a window
    // that asks right after the start must see a scan in progress.
    Running.store(true);
    // The worker writes result_, and Wait reads it only after the join, which orders the two
    // accesses.
    worker_ = std::thread([this] { result_ = Execute(); });
}

TScanResult TScanThread::Wait()
{
    if (worker_.joinable())
        worker_.join();
    return result_;
}

void TScanThread::Stop() { stop_.store(true); }

void TScanThread::ScanProgress(void* Thread, const char* Text, int32_t Position, int32_t Total)
{
    // Thread is the TScanThread passed to LinkRoutes and SaveDatabase. A stage of Total items
    // reports positions 0 to Total-1, so 100 items set the bar to 0..99.
    auto* self = static_cast<TScanThread*>(Thread);
    if (Position < 0) {
        if (self->callbacks_.Range)
            self->callbacks_.Range(0, Total - 1);
        if (self->callbacks_.Text)
            self->callbacks_.Text(Text);
    } else if (self->callbacks_.Position) {
        self->callbacks_.Position(Position);
    }
}

TScanResult TScanThread::Execute()
{
    // Set here too because ScanFolderToDatabase calls Execute directly, without Start.
    Running.store(true);
    saveError_ = 0;
    // Forgetting earlier visits lets a second Execute walk every folder again.
    visits_.Clear();
    const int32_t areas = static_cast<int32_t>(Areas.size());
    if (callbacks_.Range)
        callbacks_.Range(0, areas - 1);
    // The position is reported for every area, checked or not, so the bar still reaches its end
    // when some areas are skipped.
    for (int32_t i = 0; i < areas; ++i) {
        const auto& [folder, checked] = Areas[static_cast<size_t>(i)];
        if (checked) {
            if (callbacks_.Caption)
                callbacks_.Caption("Scanning " + RemoveTrailingSlash(folder));
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (StopRequested()) {
                    Running.store(false);
                    return TScanResult::Stopped;
                }
            }
            // An area of "" gives the simulator folder itself; the "/" is added because Loop
            // appends names directly to its folder.
            std::string path = SimulatorFolder + folder;
            if (!path.empty() && path.back() != '/')
                path += '/';
            if (!Loop(path, 0)) {
                Running.store(false);
                return TScanResult::Stopped;
            }
        }
        if (callbacks_.Position)
            callbacks_.Position(i);
    }
    if (callbacks_.Caption)
        callbacks_.Caption("Progress");

    int rc = 0;
    bool written = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A stop before this point skips both the linking and the writing, so nothing is written
        // and the result stays Stopped.
        if (!StopRequested())
            LinkRoutes(*Scanner.Navaids, RouteTracePath(Scanner.OutputPath), ScanProgress, this);
        if (!StopRequested()) {
            rc = Scanner.Navaids->SaveDatabase(Scanner.OutputPath, ScanProgress, this);
            // Set even when the write fails; rc then tells the two cases apart.
            written = true;
            if (rc == 0) {
                const std::string line = "Saved as " + Scanner.OutputPath + "\n\n" + "Summary of converted navaids:\n" +
                                         NavaidSummary(*Scanner.Navaids);
                Scanner.LogDebug("%s", line.c_str());
            } else {
                // A database that was not written is a failure, never "Done";
                // the old file, if any, is left as it was.
                saveError_ = rc;
                const std::string message = SystemErrorText(rc);
                Scanner.LogError("Could not write %s. Error %d\n(%s)", Scanner.OutputPath.c_str(), rc,
                                 message.c_str());
                if (callbacks_.Failed) {
                    callbacks_.Failed(rc, "Could not write " + Scanner.OutputPath + ". Error " + std::to_string(rc) +
                                              "\n(" + message + ")");
                }
            }
        }
    }

    TScanResult result = TScanResult::Stopped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A stop that arrives after a successful write still yields Stopped: the file exists, but
        // Done is not reported.
        if (written && rc != 0) {
            result = TScanResult::Failed;
        } else if (written && !StopRequested()) {
            if (callbacks_.Done)
                callbacks_.Done();
            result = TScanResult::Done;
        }
        Running.store(false);
    }
    return result;
}

bool TScanThread::Loop(const std::string& Folder, int Depth)
{
    namespace fs = std::filesystem;
    TScanFolderListing listing;

    // Links may lead to a folder walked already (a loop of links, or two
    // links to one folder): its scenery is read once.
    if (!visits_.Enter(fs::path(Folder))) {
        if (fs::is_directory(fs::path(Folder)))
            Scanner.LogTrace("Folder %s was scanned before; links lead to it more than once", Folder.c_str());
        return !StopRequested();
    }

    // Sub-folders first.
    try {
        // Any exception here or from a sub-folder's walk returns before a single file of this
        // folder is read.
        listing = ListScanFolder(fs::path(Folder), ".bgl");
        for (const std::string& name : listing.DeadLinks)
            Scanner.LogError("%s%s is a link that leads nowhere; not scanned", Folder.c_str(), name.c_str());
        for (const std::string& name : listing.Folders) {
            // Folders deeper than MaxScanFolderDepth are skipped without ending the walk.
            if (Depth < MaxScanFolderDepth && !Loop(Folder + name + "/", Depth + 1))
                return false;
            if (StopRequested())
                return false;
        }
    } catch (const std::exception&) {
        Scanner.LogError("Exception caught in function Loop(). Database might not have been correctly created!");
        return !StopRequested();
    }

    try {
        for (const TScanFolderFile& file : listing.Files) {
            // A file whose size could not be listed is skipped and is never handed to the scanner.
            if (!file.SizeKnown)
                continue;
            if (callbacks_.Text)
                callbacks_.Text("Scanning " + file.Name);
            // The lock is taken per file, so a stop is seen between files, never during one.
            std::lock_guard<std::mutex> guard(lock_);
            if (StopRequested())
                return false;
            // The size as listed, its low 32 bits as the scanner takes it.
            Scanner.AnalyzeBgl(Folder + file.Name, static_cast<uint32_t>(file.Size));
        }
    } catch (const std::exception&) {
        // An exception ends only this folder's remaining files; the caller's walk continues unless
        // a stop was requested.
        Scanner.LogError("Exception caught in function LoopBgl(). Database might not have been correctly created!");
    }
    return !StopRequested();
}

TScanResult ScanFolderToDatabase(const std::string& Folder, const std::string& OutputPath, int32_t Flags,
                                 TScanCallbacks Callbacks, int* SaveError)
{
    // The scanned folder becomes the simulator folder, with a single area "" standing for the
    // folder itself.
    std::string folder = Folder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    TScanThread scan(Flags, OutputPath, folder, std::move(Callbacks));
    scan.AddArea("", true);
    // The scan runs on this thread; when it goes out of scope, the destructor finds no worker to
    // join and only closes the log.
    const TScanResult result = scan.Execute();
    if (SaveError)
        *SaveError = scan.SaveError();
    return result;
}
