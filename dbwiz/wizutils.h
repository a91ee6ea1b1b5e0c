// Small helpers of the builder program: its settings file.
#pragma once
#include <string>

// The builder's settings file in the per-user data folder: the program
// file's name with the extension ".ini" ("kvxdbwiz.ini" for the builder).
// The data folder is created when missing.
std::string GetIniFileName();

// The settings key naming the Wine prefix to read when neither WINEPREFIX
// nor ~/.wine gives one (section "frmSelectSimulator").
inline constexpr const char* kWinePrefixKey = "WinePrefix";
