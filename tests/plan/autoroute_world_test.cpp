// Routes over a generated database of world scale (a tenth of gennavdb's
// world): for a table of start and end points, the legs the routing chooses.
// The expected legs were recorded from the routing that measured every
// navaid-index entry at every step, before the routing had its spatial
// index; the index must choose exactly the same navaids.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plan/navlegs.h"
#include "plan/plnobj.h"
#include "worldfixture.h"

namespace {

std::string RouteOf(const TFlightPlanObject& Plan)
{
    std::string route;
    for (const TLegRecord& leg : Plan.Legs()) {
        if (IsComputedKind(leg.wType))
            continue;
        if (!route.empty())
            route += " ";
        route += LegIdent(leg);
    }
    return route;
}

TEST(AutoRouteWorld, RoutesAsTheFullScanChoseThem)
{
    struct Case {
        const char* name;
        double fromLat, fromLon, toLat, toLon;
        const char* route;
    };
    const Case cases[] = {
        {"Frankfurt to Madrid", 50.03, 8.57, 40.47, -3.56,
         "FROM SODUJ MUNUL XOCEN LOXAX REZES LFQU LEIO YQO TO"},
        {"Chicago to Denver", 41.98, -87.90, 39.86, -104.67,
         "FROM HOJET SAJUL PUXIR JEMUH TOTES WUFAS HUHAF HOBOD TO"},
        {"New York over the Atlantic to the Azores", 40.6, -73.8, 37.7, -25.7,
         "FROM KOLUB KWIA AAAAA AAAAB AAAAC AAAAD AAAAE AAAAF AAAAG AAAAH AAAAI "
         "AAAAJ AAAAK AAAAL AAAAM AAAAN AAAAO AAAAP AAAAQ AAAAR AAAAS AAAAT AAAAU AAAAV AAAAW TO"},
        {"Tokyo to Anchorage", 35.55, 139.78, 61.17, -150.0,
         "FROM YXH RJSS FOFED KEGEW AAAAA AAAAB AAAAC UHNZ AAAAD AAAAE HAWAP AAAAF "
         "AAAAG AAAAH AAAAI AAAAJ AAAAK AAAAL AAAAM AAAAN AAAAO BIWUP MODIF PIVAK PIGON TO"},
        {"Across the date line near Fiji", -17.75, 177.44, -13.83, -171.99,
         "FROM ZAKEC AAAAA RAWEN NUROX AAAAB DUKUW TO"},
        {"Johannesburg to Nairobi", -26.13, 28.24, -1.32, 36.93,
         "FROM CUKUW AAAAA FONAW FVKU NUGON CUWUF CISEJ MOKEJ BEPEM LUDUM LOMIM ROTAT "
         "HTCH HTDE SOBAD VUSIS TO"},
        {"Over the north pole", 78.0, 15.0, 71.3, -156.8,
         "FROM AAAAA AAAAB AAAAC AAAAD AAAAE AAAAF AAAAG AAAAH AAAAI AAAAJ AAAAK "
         "AAAAL AAAAM AAAAN AAAAO AAAAP AAAAQ AAAAR AAAAS AAAAT TO"},
        {"Short hop under two steps", 51.0, 10.0, 52.5, 13.3,
         "FROM CEXUC TO"},
    };
    const TWorldFixture& world = TWorldFixture::Get();
    const bool print = std::getenv("KVX_PRINT_ROUTES") != nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFlightPlanObject plan(nullptr, " ", 0, nullptr);
        plan.SetNavaids(&world.Navaids);
        plan.SetNavIndex(&world.Index);
        plan.DisableRecalc();
        plan.InsertFixLeg(MakeUserWaypointRecord("FROM", c.fromLat, c.fromLon), 0, 0, 0);
        plan.InsertFixLeg(MakeUserWaypointRecord("TO", c.toLat, c.toLon), 1, 0, 0);
        plan.EnableRecalc();
        plan.AutoRoute();
        if (print)
            std::printf("%s: \"%s\"\n", c.name, RouteOf(plan).c_str());
        EXPECT_EQ(RouteOf(plan), c.route);
    }
}

} // namespace
