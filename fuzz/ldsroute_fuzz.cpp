// Fuzzes the reader of the Level-D 767 route files. Any bytes must read
// without a crash, and what comes out must keep the reader's promises:
// waypoints only after a header, idents and airways within their lengths,
// positions on the globe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modules/polvl767/ldsroute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TLdsRoute route;
    if (!read_lds_route(std::string_view(reinterpret_cast<const char*>(data), size), route))
        __builtin_trap();  // the expressions are constants and always compile
    if (!route.HasHeader && (!route.Waypoints.empty() || !route.Departure.empty()))
        __builtin_trap();
    if (route.HasHeader && (route.Departure.empty() || route.Arrival.empty() || route.Departure.size() > 15 ||
                            route.Arrival.size() > 15))
        __builtin_trap();
    for (const TLdsWaypoint& w : route.Waypoints) {
        if (w.Ident.size() > 15 || w.Airway.size() > 31 || !(std::fabs(w.Latitude) <= 90.0) ||
            !(std::fabs(w.Longitude) <= 180.0))
            __builtin_trap();
    }
    return 0;
}
