// Fuzzes the reader of the older SquawkBox FMS plan files. Any bytes must
// read without a crash; a plan that is read keeps its idents within seven
// characters and its waypoints on the globe, and a refused one has no waypoints.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modules/posqbold/sbpplan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSbpPlan plan;
    const bool read = read_sbp_plan(std::string_view(reinterpret_cast<const char*>(data), size), plan);
    if (!read && !plan.Waypoints.empty())
        __builtin_trap();
    if (read && (plan.Departure.empty() || plan.Departure.size() > 7))
        __builtin_trap();
    for (const TSbpWaypoint& w : plan.Waypoints) {
        if (w.Ident.empty() || w.Ident.size() > 7 || !(std::fabs(w.Latitude) <= 90.0) ||
            !(std::fabs(w.Longitude) <= 180.0))
            __builtin_trap();
    }
    return 0;
}
