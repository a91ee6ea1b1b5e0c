// A writer of the older product's aircraft files (.fpa) for the tests, made
// from the file's layout: 96 bytes, little-endian.
//   0 u16 version        2 char[49] name     51 one byte not read
//  52 u32 cruise speed  56 u32 cruise fuel   60 u32 cruise altitude
//  64 u16 climb speed (66-67 not read)       68 u16 climb rate (70-71 not read)
//  72 u32 climb fuel    76 u16 descent speed (78-79 not read)
//  80 u16 descent rate (82-83 not read)      84 u32 descent fuel
//  88 u32 fuel capacity 92 4 bytes not read
// The bytes that are not read are filled with 0xEE, so a reader that takes
// them shows it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TFpaFigures {
    uint16_t Version = 4;
    std::string Name;  // its bytes, the rest of the 49 left zero
    uint32_t CruiseSpeed = 0;
    uint32_t CruiseFuel = 0;
    uint32_t CruiseAlt = 0;
    uint16_t ClimbSpeed = 0;
    uint16_t ClimbRate = 0;
    uint32_t ClimbFuel = 0;
    uint16_t DescentSpeed = 0;
    uint16_t DescentRate = 0;
    uint32_t DescentFuel = 0;
    uint32_t MaxFuel = 0;
};

inline std::vector<uint8_t> FpaImage(const TFpaFigures& F)
{
    std::vector<uint8_t> b(96, 0);
    auto u16 = [&](size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    u16(0, F.Version);
    std::memcpy(&b[2], F.Name.data(), F.Name.size() < 49 ? F.Name.size() : 49);
    b[51] = 0xEE;
    u32(52, F.CruiseSpeed);
    u32(56, F.CruiseFuel);
    u32(60, F.CruiseAlt);
    u16(64, F.ClimbSpeed);
    u16(66, 0xEEEE);
    u16(68, F.ClimbRate);
    u16(70, 0xEEEE);
    u32(72, F.ClimbFuel);
    u16(76, F.DescentSpeed);
    u16(78, 0xEEEE);
    u16(80, F.DescentRate);
    u16(82, 0xEEEE);
    u32(84, F.DescentFuel);
    u32(88, F.MaxFuel);
    u32(92, 0xEEEEEEEE);
    return b;
}
