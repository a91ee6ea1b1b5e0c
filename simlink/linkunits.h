// Unit factors the link threads and wire formats share.
#pragma once
#include <numbers>

// 2^32 as a long double, for the simulator's fixed-point values.
inline constexpr long double kTwo32 = 4294967296.0L;
inline constexpr double kFeetPerMetre = 3.2808399;
inline constexpr double kNmPerMetre = 0.000539957;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
