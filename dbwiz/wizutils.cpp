/*
 * Derives the settings file path from the running program's file name.
 */
#include "dbwiz/wizutils.h"

#include <filesystem>

#include "platform/folders.h"

std::string GetIniFileName()
{
    std::filesystem::path exe(GetExecutablePath());
    std::string name = exe.filename().replace_extension(".ini").string();
    // A path without a file name falls back to the builder's own name.
    if (name == ".ini") name = "kvxdbwiz.ini";
    return DataFilePath(name);  // GetDataFolder creates the folder
}
