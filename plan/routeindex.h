// The navaids the automatic routing may choose from, in a spatial index:
// every navaid-index entry of a kind the routing can use (VOR, NDB,
// airports, GPS intersections and user fixes), bucketed by one-degree cells
// of latitude and longitude, one set of buckets per group of kinds that the
// route options switch together. A routing step then looks at the navaids
// near its point instead of every entry of the database.
//
// The index is built from a navaid index and the navaids behind it and
// describes them until either changes: a new database, or a navaid added
// to the loaded one, always comes with a new navaid-index revision. It is
// built in two linear passes and keeps 16 bytes a navaid: the first routing
// on a new database pays for it, so it stays small.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class IPlanNavaids;
class TNavIndex;

// A position on the unit sphere (x towards 0 N 0 E, y towards 0 N 90 E,
// z towards the north pole), in double: the routing's first measure.
struct TRouteVector {
    double X = 0, Y = 0, Z = 0;
};
TRouteVector RouteVector(long double Lat, long double Lon);
// Falls as the great-circle distance grows.
inline double RouteDot(const TRouteVector& A, const TRouteVector& B)
{
    return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

class TRouteIndex {
public:
    // The groups of kinds that the route options admit together.
    enum TGroup { rgVor, rgNdb, rgAirport, rgGps, GroupCount };
    // The group of a kind code (9 and 23 share one), -1 for other kinds.
    static int GroupOfKind(int Kind);

    // Every entry of Index of a routing kind whose navaid has a position,
    // and every object of the VOR and NDB layers.
    TRouteIndex(const TNavIndex& Index, const IPlanNavaids& Navaids);

    // Built from this navaid index at its present revision, over these
    // navaids with their present counts.
    bool Describes(const TNavIndex& Index, const IPlanNavaids& Navaids) const;

    int Count(int Group) const { return groups_[static_cast<std::size_t>(Group)].Count(); }

    // The entries of the groups whose RouteDot with the position lies within
    // Slack of the largest RouteDot of any entry of those groups, in the
    // order of the navaid index (nothing when the groups are empty). The
    // dots are those of RouteVector of the entries' positions, exactly.
    void Nearest(const std::vector<int>& Groups, long double Lat, long double Lon, double Slack,
                 std::vector<int32_t>& Entries) const;

    // The objects of the VOR or the NDB layer (kind 3 or 1), in layer order,
    // that may lie less than Metres from the position: every object that
    // does is among them (GreatCircleDistance measures), a few further ones
    // may be too.
    void StationsNear(int Kind, long double Lat, long double Lon, long double Metres,
                      std::vector<int32_t>& Objects) const;

private:
    // A point as the buckets keep it: its unit vector rounded to float and
    // its id (the navaid-index entry, or the object of a station layer).
    struct TPoint {
        float X, Y, Z;
        int32_t Id;
    };
    // Points in cells of one degree, south to north, then west to east from
    // 180 W; the points of cell c are Points[Start[c], Start[c + 1]), in no
    // particular order (every answer is sorted by id).
    struct TBuckets {
        std::vector<int32_t> Start;
        std::vector<TPoint> Points;
        int Count() const { return static_cast<int>(Points.size()); }
    };
    // Fills Count sets of buckets with the points that Each(Add) hands to
    // Add(Set, Lat, Lon, Id) (globe units); Each runs twice, once to count
    // and once to place.
    template <class TEach>
    static void Bucket(TBuckets* Sets, int Count, const TEach& Each);
    // Appends the ids of the points of the buckets that lie within Angle
    // (radians) of the position and whose rounded dot with V is at least
    // Limit.
    static void Collect(const TBuckets& Buckets, long double Lat, long double Lon, double Angle,
                        const TRouteVector& V, double Limit, std::vector<int32_t>& Ids);
    // The largest rounded dot with V over the buckets; -2 when empty.
    static double BestRoundedDot(const TBuckets& Buckets, long double Lat, long double Lon, const TRouteVector& V);
    TRouteVector EntryVector(int32_t Entry) const;

    std::array<TBuckets, GroupCount> groups_;
    TBuckets vorStations_;
    TBuckets ndbStations_;
    const TNavIndex* index_ = nullptr;
    const IPlanNavaids* navaids_ = nullptr;
    uint64_t revision_ = 0;
    std::array<int, 5> counts_{};
};
