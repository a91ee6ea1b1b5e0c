// One level of a folder as the builder walks it: the sub-folders (links to
// folders are not followed, so a link cannot make a walk go round in
// circles) and the regular files of one extension, each sorted by the bytes
// of their names, so the output never depends on the file system's order.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
    std::vector<std::string> Folders;
    std::vector<TScanFolderFile> Files;
};

// Nothing for a folder that cannot be listed; a listing error part way
// keeps what was read before it.
TScanFolderListing ListScanFolder(const std::filesystem::path& Folder, std::string_view Extension);
