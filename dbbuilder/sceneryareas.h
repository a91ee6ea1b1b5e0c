// The scenery areas of a simulator installation, from its scenery.cfg: what
// the builder's area list shows and the folders the scan walks.
#pragma once
#include <string>
#include <vector>

struct TSceneryArea {
    std::string Layer;  // "Unk" when the section has no "Layer"
    std::string Title;  // "Unk" when it has no "Title"
    std::string Local;  // the area's folder as written in the file ("" when none)
};

// Every section whose name, in lower case, contains "area." is an area. The
// list holds them in the reverse of their order in the file (each goes in at
// the top), whatever their layer numbers or their "Active" keys say. A
// missing file gives an empty list. The file's name is matched without
// regard to case.
std::vector<TSceneryArea> LoadSceneryAreas(const std::string& simulatorFolder);

// The folder the scan walks for an area, relative to the simulator folder,
// with "/" and a trailing "/", its components spelt as on disk where they
// differ only in case ("" for an area without "Local": the whole simulator
// folder). False for an absolute "Local" ("D:\Addon", "\Addon"): joined to
// the simulator folder it names no folder, so the area contributes nothing
// to the scan.
bool AreaScanFolder(const std::string& simulatorFolder, const std::string& local, std::string& folder);
