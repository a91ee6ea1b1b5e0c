// Choosing the simulator installation to scan: the two simulators' keys in the
// Wine prefix's registry, which choices the selection dialog offers, and the
// folder it hands to the main window. No widgets here.
#pragma once
#include <cstdint>
#include <string>

class TWinePrefixRegistry;

// DetectedFlags bits.
constexpr int32_t dfFsx = 1;
constexpr int32_t dfFs2004 = 2;

// The text with a trailing "/" (unchanged when it has one; "" stays "").
// Windows' backslash is "/" here.
std::string AddBackslash(const std::string& text);
std::string RemoveBackslash(const std::string& text);

struct TDetectedSimulators {
    // Installation folders as paths inside the prefix, with a trailing "/"
    // (empty when not found).
    std::string FsxFolder, Fs2004Folder;
    int32_t Flags = 0;
    int32_t Count = 0;
};

// FSX: HKCU "AppPath", else HKLM "SetupPath" under
// Software\Microsoft\Microsoft Games\Flight Simulator\10.0; FS2004: HKLM
// "EXE Path" under ...\9.0. A value that is no path on a known drive counts
// as not found.
TDetectedSimulators DetectSimulators(const TWinePrefixRegistry& registry);

// What the dialog shows for what was found and which of the found folders
// still exist. Found nothing, or nothing that still exists: both simulator
// buttons disabled and the typed folder enabled.
struct TSelectChoices {
    bool FsxEnabled = false, FsxChecked = false;
    bool Fs2004Enabled = true, Fs2004Checked = true;  // FS2004 checked in the design
    bool ManualEnabled = true;
};
TSelectChoices SelectChoices(int32_t detectedFlags, bool fsxExists, bool fs2004Exists);

// The folder to scan, with a trailing "/", from the dialog's state: the
// checked one of the usable found folders (FSX when both are usable and the
// user left the check on it), else the typed folder. A found folder that no
// longer exists is not usable: the typed folder the dialog enabled for it is
// taken instead.
std::string ChooseSimulatorFolder(const TDetectedSimulators& found, const TSelectChoices& choices,
                                  const std::string& manualFolder);
