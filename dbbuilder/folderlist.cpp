// One level of a folder as the builder walks it; see folderlist.h.
#include "dbbuilder/folderlist.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

// Compares the last Extension.size() characters of Name with Extension, folding only the ASCII
// letters A to Z, so "X.Bgl" matches ".bgl" while other bytes must match exactly.
bool HasFileExtension(std::string_view Name, std::string_view Extension)
{
    // A name shorter than the extension cannot end with it, and this test keeps the substr offset
    // below from wrapping.
    if (Name.size() < Extension.size())
        return false;
    const std::string_view tail = Name.substr(Name.size() - Extension.size());
    return std::equal(tail.begin(), tail.end(), Extension.begin(), Extension.end(), [](char a, char b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
        return lower(a) == lower(b);
    });
}

TScanFolderListing ListScanFolder(const std::filesystem::path& Folder, std::string_view Extension)
{
    namespace fs = std::filesystem;
    TScanFolderListing listing;
    std::error_code ec;
    fs::directory_iterator it(Folder, ec);
    // A folder that cannot be opened sets ec, so the loop never runs and the listing comes back
    // empty; a failed increment stops the loop and keeps the entries read before it.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        // Looks at the entry itself, not at a link's target; an entry whose own status cannot be
        // read goes into no list.
        const fs::file_status own = it->symlink_status(sec);
        if (sec)
            continue;
        if (fs::is_symlink(own)) {
            // Followed: an error here is a target that is gone or a loop
            // of links that never reaches one.
            const fs::file_status target = it->status(sec);
            if (sec || !fs::exists(target)) {
                listing.DeadLinks.push_back(name);
                continue;
            }
            // A link to a file falls through: its own status is a link, not a folder, so it takes
            // the file branch below.
            if (fs::is_directory(target)) {
                listing.Folders.push_back(name);
                continue;
            }
        }
        if (fs::is_directory(own)) {
            listing.Folders.push_back(name);
        } else if (HasFileExtension(name, Extension) && fs::is_regular_file(it->status(sec)) && !sec) {
            TScanFolderFile file{name};
            // A size that cannot be read keeps the file in the listing, with SizeKnown false.
            file.Size = it->file_size(sec);
            file.SizeKnown = !sec;
            listing.Files.push_back(std::move(file));
        }
    }
    // std::string comparison orders by byte value, so "B.bgl" sorts before "a.bgl".
    std::sort(listing.Folders.begin(), listing.Folders.end());
    std::sort(listing.Files.begin(), listing.Files.end(),
              [](const TScanFolderFile& a, const TScanFolderFile& b) { return a.Name < b.Name; });
    std::sort(listing.DeadLinks.begin(), listing.DeadLinks.end());
    return listing;
}

bool TScanFolderVisits::Enter(const std::filesystem::path& Path)
{
    struct stat info {};
    if (::stat(Path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // stat follows links, so the pair is the real folder's device and file number; emplace reports
    // false when that pair was already recorded.
    return seen_.emplace(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)).second;
}
