// TScanThread: one whole scan of the builder. It walks the folders of the
// scenery areas, hands every BGL file to its scanner, links the airways and
// writes the navigation database. It needs no window: progress, captions,
// the end of the scan and the log reach the caller through callbacks, which
// run on the thread that runs the scan (a window posts them on to its own
// thread). Execute runs the scan on the calling thread; Start runs it on a
// thread of its own, and Stop asks it to end from any thread.
//
// Folders are walked in a fixed order whatever the file system lists: the
// sub-folders of a folder first, each walked whole, in byte order of their
// names, then the folder's own "*.bgl" files (the extension in any case),
// in byte order too. So the same files give the same database byte for byte.
// Links to folders are followed; each real folder is walked once per scan,
// and a link that leads nowhere is logged.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbbuilder/bglscanner.h"
#include "dbbuilder/folderlist.h"

struct TScanCallbacks {
    // A new stage: the bar runs from Min to Max.
    std::function<void(int32_t Min, int32_t Max)> Range;
    std::function<void(int32_t Position)> Position;
    // The line under the caption ("Scanning <file>", a stage's text).
    std::function<void(const std::string& Text)> Text;
    // The window's caption ("Scanning <area>", "Progress").
    std::function<void(const std::string& Text)> Caption;
    // The database was written: the bar goes full and the text says "Done".
    std::function<void()> Done;
    // The database could not be written: the Windows error code and the
    // message for it. Done is not called then.
    std::function<void(int Code, const std::string& Message)> Failed;
    // Every line of the scan log, as TBglScanner::LogSink.
    TBglLogSink Log;
};

enum class TScanResult {
    Done,     // the database was written
    Stopped,  // a stop request ended the scan (nothing written when it came before the writing)
    Failed,   // the database could not be written; the old file stays
};

class TScanThread {
public:
    // Flags: the scan flags (sfVor ...); with sfLog the log is the output
    // path with the extension ".log", created now. SimulatorFolder is the
    // folder the areas are relative to ("" or ending in "/").
    TScanThread(int32_t Flags, const std::string& OutputPath, const std::string& SimulatorFolder,
                TScanCallbacks Callbacks);
    ~TScanThread();  // stops and joins a thread that is still running
    TScanThread(const TScanThread&) = delete;
    TScanThread& operator=(const TScanThread&) = delete;

    // An area folder relative to the simulator folder, "" for the simulator
    // folder itself; only checked areas are walked. Called before the scan.
    void AddArea(const std::string& AreaFolder, bool Checked);

    // The scan, on the calling thread.
    TScanResult Execute();
    // The scan on a thread of its own; Wait joins it and gives its result.
    void Start();
    TScanResult Wait();
    // Asks the scan to end: it stops before the next folder entry, file or
    // area; a stop during the linking or the writing lets them finish but
    // the end is not reported as done. Safe from any thread, at any time.
    void Stop();
    bool IsRunning() const { return Running.load(); }
    // The error code of a failed database write; 0 otherwise.
    int SaveError() const { return saveError_; }

    TBglScanner Scanner;
    std::string SimulatorFolder;
    std::vector<std::pair<std::string, bool>> Areas;  // folder, checked
    std::atomic<bool> Running{false};

private:
    // The walk of one folder (ending in "/"); false when a stop request ended it.
    bool Loop(const std::string& Folder, int Depth);
    bool StopRequested() const { return stop_.load(); }
    // The progress callback of LinkRoutes and SaveDatabase.
    static void ScanProgress(void* Thread, const char* Text, int32_t Position, int32_t Total);

    TScanCallbacks callbacks_;
    std::atomic<bool> stop_{false};
    TScanFolderVisits visits_;
    std::mutex lock_;  // held around each file, each area's stop test, the linking and the writing
    std::thread worker_;
    TScanResult result_ = TScanResult::Stopped;
    int saveError_ = 0;
};

// The path with its extension (after the last "." of the file name) replaced
// by Extension, or Extension appended when it has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension);

// Scans every BGL file below Folder into the database at OutputPath, on the
// calling thread: the whole of a scan for a tool or a test. SaveError, when
// given, receives the error code of a failed write.
TScanResult ScanFolderToDatabase(const std::string& Folder, const std::string& OutputPath, int32_t Flags,
                                 TScanCallbacks Callbacks, int* SaveError = nullptr);
