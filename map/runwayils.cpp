// The runway ILS search (see runwayils.h).
#include "map/runwayils.h"

#include <cmath>

#include "core/kvxmath.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"

namespace {

// An angle difference folded so that its absolute value is the angle between
// the two directions (0..180); only the absolute value is used.
long double ReduceAngle(long double Difference)
{
    if (std::fabs(Difference) < 180)
        return Difference;
    if (Difference == 180 || Difference == -180)
        return 180;
    if (Difference > 180)
        return 360 - Difference;
    return -360 - Difference;
}

bool WithinDegrees(long double A, long double B, long double Limit)
{
    return std::fabs(ReduceAngle(A - B)) < Limit;
}

// Degrees into [0, 360): 360 is 0, so the two ends of a runway always lie
// on either side of 180.
long double NormalDegrees(long double Degrees)
{
    long double d = std::fmod(Degrees, 360.0L);
    if (d < 0)
        d += 360;
    return d;
}

// The search over the layer positions that Next gives in ascending order
// (Next returns false when there are no more), by runway end.
template <class TNext>
int SearchRunwayEnds(const TGlobeLayer& Layer, TNext&& Next, int32_t& ThisEnd, int32_t& OppositeEnd,
                     long double Latitude, long double Longitude, long double RangeFt, long double Heading)
{
    ThisEnd = -1;
    OppositeEnd = -1;
    const long double rangeMetres = RangeFt * 0.3048L;
    long double opposite = Heading + 180;
    if (opposite > 360)
        opposite -= 360;

    const auto& objects = Layer.Objects();
    int32_t i = 0;
    while (Next(i)) {
        if (i < 0 || i >= static_cast<int32_t>(objects.size()))
            continue;
        const auto* ils = dynamic_cast<const TIlsObject*>(objects[static_cast<size_t>(i)]);
        if (!ils)
            continue;
        const _tag_ils_rec& record = ils->Record();
        const long double lat = static_cast<long double>(record.Lat) / GlobeUnitsPerDegree;
        const long double lon = static_cast<long double>(record.Lon) / GlobeUnitsPerDegree;
        // A cheap box before the trigonometry.
        if (lat < Latitude - 0.5L || lat > Latitude + 0.5L || lon < Longitude - 0.5L || lon > Longitude + 0.5L)
            continue;
        if (!(GreatCircleDistance(lat, lon, Latitude, Longitude) < rangeMetres))
            continue;
        // Course from the ILS to the point, turned round: from the point towards the ILS.
        long double bearing = GreatCircleCourse(lat, lon, Latitude, Longitude) + 180;
        if (bearing > 360)
            bearing -= 360;
        const long double ilsCourse = static_cast<long double>(record.Course) * 360 / 65536;

        // The ILS belongs to the end it lies ahead of: the one whose heading
        // differs less from its bearing. That end's tolerance then decides.
        if (std::fabs(ReduceAngle(Heading - bearing)) <= std::fabs(ReduceAngle(opposite - bearing))) {
            if (WithinDegrees(Heading, bearing, 5) && WithinDegrees(ilsCourse, bearing, 5))
                ThisEnd = i;
        } else if (WithinDegrees(opposite, bearing, 0.85L) && WithinDegrees(ilsCourse, bearing, 0.85L)) {
            OppositeEnd = i;
        }
    }
    return (ThisEnd != -1 ? 1 : 0) + (OppositeEnd != -1 ? 1 : 0);
}

// The ends by their headings: the one below 180 degrees low, the other high.
int ByHeading(int Found, int32_t ThisEnd, int32_t OppositeEnd, long double Heading, int32_t& LowIndex,
              int32_t& HighIndex)
{
    const bool thisHigh = NormalDegrees(Heading) >= 180;
    LowIndex = thisHigh ? OppositeEnd : ThisEnd;
    HighIndex = thisHigh ? ThisEnd : OppositeEnd;
    return Found;
}

} // namespace

int FindRunwayIls(const TGlobeLayer& Layer, int32_t& LowIndex, int32_t& HighIndex, long double Latitude,
                  long double Longitude, long double RangeFt, long double Heading)
{
    const int32_t count = static_cast<int32_t>(Layer.Objects().size());
    int32_t next = 0;
    int32_t thisEnd = -1;
    int32_t oppositeEnd = -1;
    const int found = SearchRunwayEnds(
        Layer, [&next, count](int32_t& i) { return next < count ? (i = next++, true) : false; }, thisEnd,
        oppositeEnd, Latitude, Longitude, RangeFt, Heading);
    return ByHeading(found, thisEnd, oppositeEnd, Heading, LowIndex, HighIndex);
}

int FindRunwayIlsAmong(const TGlobeLayer& Layer, const std::vector<int32_t>& Positions, int32_t& LowIndex,
                       int32_t& HighIndex, long double Latitude, long double Longitude, long double RangeFt,
                       long double Heading)
{
    int32_t thisEnd = -1;
    int32_t oppositeEnd = -1;
    const int found = FindRunwayEndIlsAmong(Layer, Positions, thisEnd, oppositeEnd, Latitude, Longitude, RangeFt,
                                            Heading);
    return ByHeading(found, thisEnd, oppositeEnd, Heading, LowIndex, HighIndex);
}

int FindRunwayEndIlsAmong(const TGlobeLayer& Layer, const std::vector<int32_t>& Positions, int32_t& ThisEnd,
                          int32_t& OppositeEnd, long double Latitude, long double Longitude, long double RangeFt,
                          long double Heading)
{
    size_t next = 0;
    return SearchRunwayEnds(
        Layer, [&next, &Positions](int32_t& i) { return next < Positions.size() ? (i = Positions[next++], true) : false; },
        ThisEnd, OppositeEnd, Latitude, Longitude, RangeFt, Heading);
}
