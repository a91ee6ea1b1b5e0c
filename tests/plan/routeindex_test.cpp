// The routing's spatial index against a plain walk over every navaid: the
// nearest entries of a step point, the stations near a position, and when
// the index stops describing the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/kvxmath.h"
#include "plan/planrecs.h"
#include "plan/routeindex.h"
#include "worldfixture.h"

namespace {

long double Deg(int32_t Units) { return GlobeUnitsToDegrees(Units); }

// Points where the cells of the index meet trouble: dense regions, open
// ocean, the date line, the poles, the cell corners at whole degrees.
struct TPlace {
    const char* name;
    double lat, lon;
};
const TPlace Places[] = {
    {"Frankfurt", 50.03, 8.57},
    {"central Atlantic", 30.0, -40.0},
    {"just west of the date line", 10.0, 179.95},
    {"just east of the date line", -20.0, -179.97},
    {"beside the north pole", 89.6, 30.0},
    {"the south pole", -90.0, 0.0},
    {"a whole-degree corner", 48.0, 11.0},
    {"0 N 0 E", 0.0, 0.0},
};

// What a walk over every admitted entry finds: the entries whose dot lies
// within the slack of the largest, in index order.
std::vector<int32_t> PlainNearest(const TWorldFixture& W, const std::vector<int>& Groups, double Lat, double Lon,
                                  double Slack)
{
    const TRouteVector p = RouteVector(Lat, Lon);
    std::vector<std::pair<int32_t, double>> dots;
    double best = -2;
    const auto items = W.Index.Items();
    for (size_t e = 0; e < items.size(); ++e) {
        const int group = TRouteIndex::GroupOfKind(items[e].Kind);
        if (std::find(Groups.begin(), Groups.end(), group) == Groups.end())
            continue;
        int32_t la = 0, lo = 0;
        if (!W.Navaids.Position(items[e].Kind, items[e].ObjectIndex, la, lo))
            continue;
        const double dot = RouteDot(p, RouteVector(Deg(la), Deg(lo)));
        dots.emplace_back(static_cast<int32_t>(e), dot);
        best = std::max(best, dot);
    }
    std::vector<int32_t> result;
    for (const auto& [entry, dot] : dots)
        if (dot >= best - Slack)
            result.push_back(entry);
    return result;
}

TEST(RouteIndex, NearestIsWhatAWalkOverEveryEntryFinds)
{
    const TWorldFixture& world = TWorldFixture::Get();
    const TRouteIndex index(world.Index, world.Navaids);
    struct Groups {
        const char* name;
        std::vector<int> groups;
    };
    const Groups sets[] = {
        {"every group", {TRouteIndex::rgVor, TRouteIndex::rgNdb, TRouteIndex::rgAirport, TRouteIndex::rgGps}},
        {"VOR only", {TRouteIndex::rgVor}},
        {"NDB and airports", {TRouteIndex::rgNdb, TRouteIndex::rgAirport}},
        {"no group", {}},
    };
    // The routing's slack, and one wide enough to take in many entries.
    for (const double slack : {1e-11, 1e-4}) {
        for (const auto& set : sets) {
            for (const TPlace& place : Places) {
                SCOPED_TRACE(std::string(set.name) + " at " + place.name + ", slack " + std::to_string(slack));
                std::vector<int32_t> found;
                index.Nearest(set.groups, place.lat, place.lon, slack, found);
                EXPECT_EQ(found, PlainNearest(world, set.groups, place.lat, place.lon, slack));
            }
        }
    }
}

TEST(RouteIndex, StationsNearHoldEveryStationInReach)
{
    const TWorldFixture& world = TWorldFixture::Get();
    const TRouteIndex index(world.Index, world.Navaids);
    for (const int kind : {kcVor, kcNdb}) {
        for (const long double metres : {5000.0L, 12000.0L, 50000.0L, 900000.0L, 30000000.0L}) {
            for (const TPlace& place : Places) {
                SCOPED_TRACE(std::string(kind == kcVor ? "VOR" : "NDB") + " within " + std::to_string(metres) +
                             " m of " + place.name);
                std::vector<int32_t> found;
                index.StationsNear(kind, place.lat, place.lon, metres, found);
                EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
                for (int i = 0; i < world.Navaids.Count(kind); ++i) {
                    int32_t la = 0, lo = 0;
                    world.Navaids.Position(kind, i, la, lo);
                    if (GreatCircleDistance(place.lat, place.lon, Deg(la), Deg(lo)) < metres)
                        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "station " << i;
                }
            }
        }
    }
    // Nearly all stations on the globe lie within 30,000 km; a few metres
    // take in far fewer than all.
    std::vector<int32_t> few;
    index.StationsNear(kcVor, 50.03, 8.57, 10, few);
    EXPECT_LT(few.size(), 50u);
}

TEST(RouteIndex, StopsDescribingTheDatabaseWhenItChanges)
{
    TPlanNavaidTables navaids = TWorldFixture::Get().Navaids;
    TNavIndex index;
    for (int i = 0; i < navaids.Count(kcVor); ++i)
        index.Add(i, kcVor);
    const TRouteIndex routes(index, navaids);
    EXPECT_TRUE(routes.Describes(index, navaids));

    TPlanNavaidTables other = navaids;
    EXPECT_FALSE(routes.Describes(index, other)) << "other navaids";
    navaids.Vors.push_back(navaids.Vors.front());
    EXPECT_FALSE(routes.Describes(index, navaids)) << "a navaid more";
    navaids.Vors.pop_back();
    EXPECT_TRUE(routes.Describes(index, navaids));
    index.Add(0, kcNdb);
    EXPECT_FALSE(routes.Describes(index, navaids)) << "an index entry more";
}

} // namespace
