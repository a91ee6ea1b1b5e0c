#pragma once

// The turns of the globe as 64-bit values, for the map's own sources: a
// longitude plus or minus a turn stays in range in them.
#include <cstdint>

#include "map/globetypes.h"

inline constexpr int64_t HalfTurn = GlobeUnitsHalfTurn;
inline constexpr int64_t FullTurn = GlobeUnitsFullTurn;
inline constexpr int64_t QuarterTurn = GlobeUnitsQuarterTurn;
