// Pieces the readers of the simulator's plan files share.
#pragma once
#include <string>

// The text with A-Z lowered; other bytes (UTF-8 sequences too) are kept.
inline std::string AsciiLower(std::string Text)
{
    for (char& c : Text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return Text;
}

// What one waypoint of a plan file gave.
enum class TWaypointRead { Leg, ComputedPoint, LeftOut };
