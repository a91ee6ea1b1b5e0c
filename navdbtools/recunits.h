// Record units as numbers and record texts as UTF-8, for the tools' writers
// and panels.
#pragma once
#include <cstdint>
#include <string>

#include "core/navdbrec.h"
#include "plan/planrecs.h"
#include "platform/cp1252.h"

// Globe units (1/5,400,000 degree) to degrees.
inline long double Degrees(int32_t Units)
{
    return GlobeUnitsToDegrees(Units);
}

// A 16-bit fraction of a full turn in degrees, 0 up to 360.
inline long double TurnDegrees(uint16_t Fraction)
{
    return TurnFraction16ToDegrees(Fraction);
}

// A record text (Windows-1252) as UTF-8.
inline std::string Text(const std::string& Cp1252)
{
    return Cp1252ToUtf8(Cp1252);
}
