// The new-version check: a small INI file on the web announces the latest
// version of each program by its internal name; a worker thread downloads it
// into a private temporary file, and the user-interface thread reads it,
// compares the announced version with the running one and tells the owner.
// Every failure (no address, no answer, an HTTP error, a refused
// connection, a malformed file) ends the check silently.
#pragma once
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TVInfoDownload;

class TmGetNewVer : public QObject {
    Q_OBJECT

public:
    explicit TmGetNewVer(QObject* Owner = nullptr);
    // Stops a download that is still running and waits for its thread.
    ~TmGetNewVer() override;

    // The version file's address; only http and https are fetched. Empty:
    // Check does nothing.
    std::string URLCurrVerFile;
    // True: a failed download ends the check. False: the file check runs
    // anyway, finds no file and raises nothing.
    bool FailureDlg = true;
    // How long the download may wait for the server: to connect, or for the
    // next bytes (milliseconds).
    int TimeoutMs = 30000;
    // How long the whole exchange may take, redirects included, however
    // steadily the server sends (milliseconds).
    int ExchangeTimeoutMs = 60000;

    // Called with the announced version and download address of this program.
    std::function<void(TmGetNewVer& Sender, const std::string& CurrentVersion, const std::string& DownloadURL)>
        OnGetURL;
    // Called when the file announces a version newer than the running one.
    std::function<void(TmGetNewVer& Sender, const std::string& NewVersion)> OnNewVersion;
    // The running program's internal name and version (a.b.c.d); false when
    // unknown. By default the version record of the executable.
    std::function<bool(std::string& InternalName, std::string& FileVersion)> ReadRunningVersion;

    // Starts one check on a worker thread and returns at once. Nothing
    // happens without an address or while a check is running.
    void Check();
    // A download thread is running or its result has not been handled yet.
    bool Running() const { return thread_ != nullptr; }
    // Stops a running download (its result is dropped) and joins its thread,
    // which notices within a twentieth of a second whatever the server does.
    void Stop();

    // Reads the downloaded file, deletes it and raises the events. Runs on
    // the user-interface thread once the download is done.
    void CheckVersionFile();
    // The downloaded file of the check under way ("" when none).
    const std::string& TempFile() const { return tempFile_; }

    // The packed value of a version text a.b.c.d: a * 2^20 + b * 2^14 +
    // c * 2^7 + d in 32 bits (wider parts spill into the next one). False
    // when a part is missing or is not a whole number; parts past the
    // fourth are ignored.
    static bool PackVersion(const std::string& Version, uint32_t& Value);
    // True when Latest packs to a greater value than Running (unsigned);
    // false when either does not pack.
    static bool IsNewerVersion(const std::string& Latest, const std::string& Running);

signals:
    // Every check that was started ends with this, events or not.
    void CheckDone();

private:
    void DownloadDone();

    TVInfoDownload* thread_ = nullptr;
    uint64_t serial_ = 0;
    std::string tempFile_;
};
