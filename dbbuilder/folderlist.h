// One level of a folder as the builder walks it: the sub-folders (links to
// folders included, since users link scenery in from elsewhere) and the
// regular files of one extension, each sorted by the bytes of their names,
// so the output never depends on the file system's order. A walk keeps the
// real folders it has entered, so a folder that links lead to twice, or a
// loop of links, is walked once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Deep enough for any real folder tree, shallow enough to stop a runaway walk.
inline constexpr int MaxScanFolderDepth = 32;

// Whether Name ends in Extension (".bgl"), letters compared without case.
bool HasFileExtension(std::string_view Name, std::string_view Extension);

struct TScanFolderFile {
    std::string Name;
    uintmax_t Size = 0;
    bool SizeKnown = false;  // false when the size could not be read
};

struct TScanFolderListing {
    std::vector<std::string> Folders;      // folders and links to folders
    std::vector<TScanFolderFile> Files;
    std::vector<std::string> DeadLinks;    // links whose target is missing, or a loop of links
};

// Nothing for a folder that cannot be listed; a listing error part way
// keeps what was read before it.
TScanFolderListing ListScanFolder(const std::filesystem::path& Folder, std::string_view Extension);

// The real folders one walk has entered, by device and file number, so that
// two paths to the same folder (through links, or mounted twice) count once.
class TScanFolderVisits {
public:
    // True the first time the folder behind Path is entered; false when it
    // was entered before or cannot be reached.
    bool Enter(const std::filesystem::path& Path);
    void Clear() { seen_.clear(); }

private:
    std::set<std::pair<uint64_t, uint64_t>> seen_;
};
