// scenery.cfg through the private-profile layer.
#include "dbbuilder/sceneryareas.h"

#include <QString>

#include <filesystem>
#include <system_error>

#include "dbbuilder/simselect.h"
#include "dbbuilder/winereg.h"
#include "platform/inifiles.h"

namespace fs = std::filesystem;

namespace {

std::string FindSceneryCfg(const std::string& simulatorFolder)
{
    const std::string exact = AddBackslash(simulatorFolder) + "scenery.cfg";
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    for (fs::directory_iterator it(simulatorFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (QString::fromStdString(it->path().filename().string()).compare(
                QStringLiteral("scenery.cfg"), Qt::CaseInsensitive) == 0)
            return it->path().string();
    }
    return {};
}

}  // namespace

std::vector<TSceneryArea> LoadSceneryAreas(const std::string& simulatorFolder)
{
    std::vector<TSceneryArea> areas;
    const std::string path = FindSceneryCfg(simulatorFolder);
    if (path.empty()) return areas;
    TIniFile ini(path);
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        if (QString::fromStdString(section).toLower().indexOf(QStringLiteral("area.")) < 0) continue;
        TSceneryArea a;
        a.Layer = ini.ReadString(section, "Layer", "Unk");
        a.Title = ini.ReadString(section, "Title", "Unk");
        a.Local = ini.ReadString(section, "Local", "");
        areas.insert(areas.begin(), a);
    }
    return areas;
}

bool AreaScanFolder(const std::string& simulatorFolder, const std::string& local, std::string& folder)
{
    const bool absolute = (local.size() >= 2 && local[1] == ':') ||
                          (!local.empty() && (local[0] == '\\' || local[0] == '/'));
    if (absolute) return false;
    const std::string base = RemoveBackslash(simulatorFolder);
    const std::string full = MatchPathCase(base, local);
    folder = AddBackslash(full.size() > base.size() ? full.substr(base.size() + 1) : std::string());
    return true;
}
