// PlannerMain: the order of the planner's start-up and shutdown.
#include "app/main_startup.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/helper.h"
#include "app/main.h"
#include "app/splash.h"
#include "map/colorschemesfile.h"
#include "map/navdbload.h"
#include "core/kvxutils.h"
#include "core/logbookfile.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

std::string Env(const char* Name)
{
    const char* value = std::getenv(Name);
    return value ? value : "";
}

// SIGTERM and SIGINT. Before the main window listens nothing needs saving,
// and a start-up message box must not hold the program: it ends at once,
// without writing anything. Afterwards they ask the main window to close, as
// its close button does: the handler only writes a byte into a pipe that the
// event loop watches.
int signalPipe[2] = {-1, -1};
std::atomic<bool> windowListens{false};

void OnTerminate(int Signal)
{
    if (!windowListens.load()) {
        ::_exit(128 + Signal);
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void InstallTerminationHandler()
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void CloseOnSignals(TfrmKvxMain& Main, std::unique_ptr<QSocketNotifier>& Notifier)
{
    if (signalPipe[0] < 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, &Main, [&Main] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof(buffer)) > 0) {
        }
        Main.close();
    });
    windowListens = true;
}

} // namespace

bool DisplayAvailable(std::string& Message)
{
    std::string platform = Env("QT_QPA_PLATFORM");
    const size_t colon = platform.find(':');
    if (colon != std::string::npos)
        platform.resize(colon);
    // Platforms that draw without a windowing system.
    for (const char* headless : {"offscreen", "minimal", "vnc", "eglfs", "linuxfb", "vkkhrdisplay"})
        if (platform == headless)
            return true;
    if (platform == "wayland" || platform == "wayland-egl") {
        if (!Env("WAYLAND_DISPLAY").empty())
            return true;
        Message = "no Wayland display (WAYLAND_DISPLAY is not set)";
        return false;
    }
    if (!Env("DISPLAY").empty() || (platform.empty() && !Env("WAYLAND_DISPLAY").empty()))
        return true;
    Message = "no X display (DISPLAY is not set)";
    return false;
}

int PlannerMain(int argc, char** argv, const TPlannerHooks& Hooks)
{
    std::setlocale(LC_NUMERIC, "C");
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) {
        std::string why;
        if (!DisplayAvailable(why)) {
            std::fprintf(stderr, "KVX cannot open a display: %s.\n"
                                 "Start it from a desktop session, or under xvfb-run.\n",
                         why.c_str());
            return 1;
        }
        ownApp = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        InstallQtMessageBoxSink();
    }
    // Before the first message box can come up.
    const bool handleSignals = ownApp || Hooks.HandleSignals;
    if (handleSignals)
        InstallTerminationHandler();

    // Temporary files of saves that a kill or a crash interrupted. Only
    // those over an hour old: the builder or a second planner may be saving
    // right now.
    RemoveStaleTempFiles(GetDataFolder());

    // The start-up database is mapped and checked on a thread of its own
    // while the splash waits and the main window is made; the window's load
    // of it takes that work (or reads the file itself if it changed).
    // Whatever happens, the read ahead ends before the program does.
    const std::string startupDatabase = GetStartupDatabaseFileName();
    if (FileExists(startupDatabase))
        PrefetchNavDatabase(startupDatabase);
    struct TDropPrefetch {
        ~TDropPrefetch() { DropNavDatabasePrefetch(); }
    } dropPrefetch;

    // Default files of the data folder; failures leave them missing.
    EnsureLogbookFile();
    EnsureColorSchemesFile();
    THelperClass::Instance();

    if (Hooks.ShowSplash)
        ShowSplash(Hooks.SplashMilliseconds);

    int rc = 0;
    {
        auto main = std::make_unique<TfrmKvxMain>();
        DropNavDatabasePrefetch();
        if (Hooks.CreateLogbook)
            Hooks.CreateLogbook(*main);
        if (Hooks.CreateInFlightPanel)
            Hooks.CreateInFlightPanel(*main);
        SetMessageBoxOwner(main.get());
        QApplication::setQuitOnLastWindowClosed(false);
        // The loop ends when the main window closes (its close query agreed).
        QObject::connect(main.get(), &TfrmKvxMain::Closed, main.get(), [] { QCoreApplication::quit(); },
                         Qt::QueuedConnection);
        std::unique_ptr<QSocketNotifier> signalNotifier;
        if (handleSignals)
            CloseOnSignals(*main, signalNotifier);
        main->show();
        if (Hooks.Started)
            Hooks.Started(*main);
        if (main->isVisible())
            rc = QApplication::exec();
        // The link thread posts to the in-flight panel and the panel borrows
        // it: the link ends (and any open under way) before the panel goes.
        main->StopSimLink();
        // Reverse order of creation; the panels' threads end before the
        // window they post to goes.
        if (Hooks.DestroyInFlightPanel)
            Hooks.DestroyInFlightPanel();
        if (Hooks.DestroyLogbook)
            Hooks.DestroyLogbook();
        SetMessageBoxOwner(nullptr);
        signalNotifier.reset();
        main.reset();
    }
    return rc;
}
