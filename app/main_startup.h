// The planner's start-up and shutdown around the main window: the display
// check, the default files of the data folder, the help, the splash, the
// windows that live for the whole run and the message loop.
#pragma once
#include <functional>
#include <string>

class TfrmKvxMain;

// What start-up does beyond the main window. The logbook data module and the
// in-flight panel hang here: each Create hook runs after the main window is
// made, in this order, and each Destroy hook in the reverse order before
// the main window goes, so that a thread they own is stopped and joined
// before the window it posts to is freed.
struct TPlannerHooks {
    // Show the splash for SplashMilliseconds (tests switch it off).
    bool ShowSplash = true;
    // Take SIGTERM and SIGINT as the program does. It always does when it
    // makes its own application object; a test that brings one asks for it.
    bool HandleSignals = false;
    int SplashMilliseconds = 1300;
    std::function<void(TfrmKvxMain& Main)> CreateLogbook;
    std::function<void(TfrmKvxMain& Main)> CreateInFlightPanel;
    // After the main window was shown, before the message loop runs (tests
    // close the window from here to end the loop).
    std::function<void(TfrmKvxMain& Main)> Started;
    std::function<void()> DestroyInFlightPanel;
    std::function<void()> DestroyLogbook;
};

// Whether the windowing system can be reached: the platform Qt will use
// (QT_QPA_PLATFORM, else the desktop's) has its display. Message is the
// reason when it cannot.
bool DisplayAvailable(std::string& Message);

// The program: returns the process's exit code. Makes the application
// object when there is none yet.
int PlannerMain(int argc, char** argv, const TPlannerHooks& Hooks = {});
