// The map profile: an INI file listing the layer files of a map (section
// "LayerList", keys 0, 1, 2 ... in layer order, paths relative to the
// profile's folder), the folder of bare-named layer files ("Global Settings",
// "DataDirectory") and one section of display settings per layer file.
#include <filesystem>
#include <string>

#include "map/folderof.h"
#include "map/globeexception.h"
#include "map/maplayer.h"
#include "platform/folders.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

namespace {

constexpr const char* GlobalSection = "Global Settings";
constexpr const char* ListSection = "LayerList";
// Keys of the layer list are read up to this number at most.
constexpr int MaxLayerEntries = 32'767;

// The profile's path: its folder (the program's folder for a bare name)
// followed by the bare file name.
std::string ProfilePath(const std::string& fileName)
{
    const auto slash = fileName.find_last_of('/');
    if (slash != std::string::npos)
        return fileName;
    std::string folder = GetProgramFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + fileName;
}

// The layer file's path as the profile lists it: relative to the profile's
// folder when both are absolute, otherwise as it is.
std::string RelativeEntry(const std::string& layerPath, const std::string& profileFolder)
{
    namespace fs = std::filesystem;
    const fs::path layer(layerPath), folder(profileFolder);
    if (!layer.is_absolute() || !folder.is_absolute())
        return layerPath;
    const fs::path relative = layer.lexically_normal().lexically_relative(folder.lexically_normal());
    return relative.empty() ? layerPath : relative.generic_string();
}

} // namespace

std::string TLayeredGlobe::ProfileName() const
{
    return profile_ ? profile_->FileName() : std::string();
}

void TLayeredGlobe::CloseProfile()
{
    profile_.reset();
}

void TLayeredGlobe::SaveProfile(const std::string& fileName)
{
    CloseProfile();
    const std::string path = ProfilePath(fileName);
    profile_ = std::make_unique<TIniFile>(path);
    const std::string folder = FolderOf(path);
    profile_->WriteString(GlobalSection, "DataDirectory", DataDirectory);
    profile_->EraseSection(ListSection);
    int n = 0;
    for (TGlobeLayer* layer : layers_) {
        if (layer->Filename().empty())
            continue;
        layer->SaveToIni();
        profile_->WriteString(ListSection, std::to_string(n), RelativeEntry(layer->FilePath(), folder));
        ++n;
    }
}

void TLayeredGlobe::SetProfileName(const std::string& fileName)
{
    const std::string path = fileName.empty() ? std::string() : ProfilePath(fileName);
    if (path == ProfileName())
        return;
    Clear();
    if (path.empty())
        return;
    TBusyScope busy(this);
    profile_ = std::make_unique<TIniFile>(path);
    const std::string folder = FolderOf(path);
    DataDirectory = profile_->ReadString(GlobalSection, "DataDirectory", DataDirectory);
    if (!DataDirectory.empty() && DataDirectory.back() != '/')
        DataDirectory += '/';
    for (int i = 0; i <= MaxLayerEntries; ++i) {
        const std::string entry = profile_->ReadString(ListSection, std::to_string(i), {});
        if (entry.empty())
            break;
        TGlobeLayer* layer = nullptr;
        try {
            layer = AddLayer({});
            std::string file = entry;
            if (entry.front() != '/')
                file = (entry.find('/') != std::string::npos ? folder : DataDirectory) + entry;
            layer->SetFilename(file);
        } catch (const EGlobeException& e) {
            // One bad layer file costs only that layer.
            PlatformMessageBox(nullptr, e.what(), "TGlobe3 Component", MB_OK | MB_ICONWARNING);
            delete layer;
        }
    }
}
