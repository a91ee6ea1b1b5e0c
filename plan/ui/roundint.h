#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/numbers.h"

// Rounded (as Round) and held in the int range.
inline int RoundInt(long double Value)
{
    return static_cast<int>(std::clamp<int64_t>(Round(Value), INT32_MIN, INT32_MAX));
}
