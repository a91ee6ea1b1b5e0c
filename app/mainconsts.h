// Constants the main window's source files share.
#pragma once

// The main window's section in the settings store.
inline constexpr const char* FormSection = "frmKvxMain";
// Globe units per degree, for the messages' and the map's coordinates.
inline constexpr long double UnitsPerDegree = 5'400'000.0L;
