// The FSNavigator 4 plan file (".fsn"), composed and read. The file is
// binary, little-endian:
//
//   0    u32 file size (400 + 52 n for n points), then "FPi" and 9 zeros
//   16   description, 256 bytes, zero-padded
//   272  section table: six pairs (u32 file offset, u32 count): the aircraft
//        block, the points, none, the trailer, the names, none
//   320  aircraft block, 68 bytes
//   388  n points of 10 bytes: u16 kind, f32 latitude, f32 longitude
//        (degrees)
//   388 + 10 n   n names of 42 bytes, zero-padded
//   388 + 52 n   trailer: cruise IAS, cruise altitude, cruise altitude
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/acftblock.h"

// Point kinds.
enum : uint16_t {
    fpAirport = 0x80,  // an airport or runway end
    fpIntersection = 4,
    fpNdb = 8,
    fpVor = 16,
    fpOther = 0x8000,
};

inline constexpr uint32_t FSN_POINTS_OFFSET = 388;

// The size of a file of that many points.
constexpr uint32_t fsn_file_size(uint32_t points) { return FSN_POINTS_OFFSET + 52 * points + 12; }
static_assert(fsn_file_size(0) == 400 && fsn_file_size(1) == 452);

struct TFsnPoint {
    uint16_t Kind = fpOther;
    double Latitude = 0;   // degrees; the file keeps 32-bit floats
    double Longitude = 0;
    std::string Name;      // at most 42 characters are kept
};

// The whole file: the description (cut to 255 characters), the aircraft
// block from the aircraft (its indicated speeds worked out at the cruise
// altitude and raised to the next multiple of ten), the points and the
// trailer.
std::string compose_fsn_file(const std::string& Description, const TAircraftBlock& Aircraft,
                             const std::vector<TFsnPoint>& Points);

// The points of a file; names are not read. False when the data is not a
// plan of this format: its size field does not match its length, it lacks
// the "FP" mark, the points of its section table lie beyond its end, or a
// point lies off the globe. Points is then left empty.
bool read_fsn_points(std::string_view Data, std::vector<TFsnPoint>& Points);
