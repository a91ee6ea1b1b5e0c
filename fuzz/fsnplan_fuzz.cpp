// Fuzzes the FSNavigator 4 plan reader. The first input byte picks the form:
// odd, the bytes as they come; even, the rest with a size field that matches
// and the "FP" mark, so the fuzzer works on the section table and the
// points. A file that is read must give points on the globe that compose
// into a file that reads back to the same points; a refused one gives none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/ponavig4/fsnfile.h"
#include "platform/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        if (file.size() < 6)
            file.resize(6, '\0');
        uint8_t length[4];
        PutU32LE(length, static_cast<uint32_t>(file.size()));
        file.replace(0, 4, reinterpret_cast<const char*>(length), 4);
        file[4] = 'F';
        file[5] = 'P';
    }
    std::vector<TFsnPoint> points;
    if (!read_fsn_points(file, points)) {
        if (!points.empty())
            __builtin_trap();
        return 0;
    }
    for (const TFsnPoint& p : points)
        if (!(std::fabs(p.Latitude) <= 90.0) || !(std::fabs(p.Longitude) <= 180.0))
            __builtin_trap();

    TAircraftBlock aircraft{};
    aircraft.CruiseAlt = 9500;
    aircraft.CruiseSpeed = 150;
    const std::string again = compose_fsn_file("fuzz", aircraft, points);
    std::vector<TFsnPoint> back;
    if (again.size() != fsn_file_size(static_cast<uint32_t>(points.size())) || !read_fsn_points(again, back) ||
        back.size() != points.size())
        __builtin_trap();
    for (size_t i = 0; i < points.size(); ++i)
        if (back[i].Kind != points[i].Kind || back[i].Latitude != points[i].Latitude ||
            back[i].Longitude != points[i].Longitude)
            __builtin_trap();
    return 0;
}
