#pragma once

#include <string>

// The folder part of a path with its closing '/'; empty for a bare file name.
inline std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
