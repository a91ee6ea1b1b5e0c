// The colour-schemes file of the data folder, created with its one built-in
// scheme when it is missing.
#pragma once
#include <string>

// The data folder (created when missing) joined with "map_color_schemes.ini".
std::string GetColorSchemesFileName();

// When map_color_schemes.ini does not exist in the data folder, writes it
// (safe save, UTF-16 with a byte-order mark) holding one scheme "Default"
// with the built-in colours. An existing file is never touched, not even a
// damaged one. Returns 0 when the file is there (already or now), else the
// Windows code of the failed save; callers ignore it.
int EnsureColorSchemesFile();
