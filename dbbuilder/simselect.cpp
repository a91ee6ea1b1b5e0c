// Simulator detection and the selection dialog's choices.
#include "dbbuilder/simselect.h"

#include "core/kvxutils.h"
#include "dbbuilder/winereg.h"

namespace {

const char kFsxKey[] = "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0";
const char kFs2004Key[] = "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";

// The value as a folder inside the prefix; false when missing or not a path.
bool ReadFolder(const TWinePrefixRegistry& reg, TWinePrefixRegistry::TRoot root, const char* key,
                const char* value, std::string& folder)
{
    std::string text;
    if (!reg.ReadString(root, key, value, text)) return false;
    const std::string path = WindowsPathToPrefix(reg.Prefix(), text);
    if (path.empty()) return false;
    folder = AddBackslash(path);
    return true;
}

}  // namespace

std::string AddBackslash(const std::string& text)
{
    return AppendBackslash(text);
}

std::string RemoveBackslash(const std::string& text)
{
    if (!text.empty() && text.back() == '/') return text.substr(0, text.size() - 1);
    return text;
}

TDetectedSimulators DetectSimulators(const TWinePrefixRegistry& registry)
{
    TDetectedSimulators d;
    if (ReadFolder(registry, TWinePrefixRegistry::rkCurrentUser, kFsxKey, "AppPath", d.FsxFolder) ||
        ReadFolder(registry, TWinePrefixRegistry::rkLocalMachine, kFsxKey, "SetupPath", d.FsxFolder)) {
        d.Flags |= dfFsx;
        ++d.Count;
    }
    if (ReadFolder(registry, TWinePrefixRegistry::rkLocalMachine, kFs2004Key, "EXE Path", d.Fs2004Folder)) {
        d.Flags |= dfFs2004;
        ++d.Count;
    }
    return d;
}

TSelectChoices SelectChoices(int32_t detectedFlags, bool fsxExists, bool fs2004Exists)
{
    TSelectChoices c;
    if (detectedFlags == 0) {
        // Nothing to choose from: the typed folder is the only way in, and
        // a simulator button that could be pressed would promise otherwise.
        c.Fs2004Enabled = false;
        return c;
    }
    c.ManualEnabled = false;
    c.FsxEnabled = c.Fs2004Enabled = false;
    c.FsxChecked = false;
    c.Fs2004Checked = true;  // checked in the design; shows once enabled
    if ((detectedFlags & dfFsx) && fsxExists) {
        c.FsxEnabled = c.FsxChecked = true;
        c.Fs2004Checked = false;
    }
    if ((detectedFlags & dfFs2004) && fs2004Exists) c.Fs2004Enabled = true;
    if (!c.FsxEnabled && !c.Fs2004Enabled) c.ManualEnabled = true;
    return c;
}

std::string ChooseSimulatorFolder(const TDetectedSimulators& found, const TSelectChoices& choices,
                                  const std::string& manualFolder)
{
    if ((found.Flags & dfFsx) && choices.FsxEnabled && (choices.FsxChecked || !choices.Fs2004Enabled))
        return AddBackslash(found.FsxFolder);
    if ((found.Flags & dfFs2004) && choices.Fs2004Enabled) return AddBackslash(found.Fs2004Folder);
    return AddBackslash(manualFolder);
}
