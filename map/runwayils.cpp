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

// The search over the layer positions that Next gives in ascending order
// (Next returns false when there are no more).
template <class TNext>
int SearchRunwayIls(const TGlobeLayer& Layer, TNext&& Next, int32_t& LowIndex, int32_t& HighIndex,
                    long double Latitude, long double Longitude, long double RangeFt, long double Heading)
{
    LowIndex = -1;
    HighIndex = -1;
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

        if (WithinDegrees(Heading, bearing, 5) && WithinDegrees(ilsCourse, bearing, 5))
            (Heading >= 180 ? HighIndex : LowIndex) = i;
        else if (WithinDegrees(opposite, bearing, 0.85L) && WithinDegrees(ilsCourse, bearing, 0.85L))
            (opposite >= 180 ? HighIndex : LowIndex) = i;
    }
    return (LowIndex != -1 ? 1 : 0) + (HighIndex != -1 ? 1 : 0);
}

} // namespace

int FindRunwayIls(const TGlobeLayer& Layer, int32_t& LowIndex, int32_t& HighIndex, long double Latitude,
                  long double Longitude, long double RangeFt, long double Heading)
{
    const int32_t count = static_cast<int32_t>(Layer.Objects().size());
    int32_t next = 0;
    return SearchRunwayIls(
        Layer, [&next, count](int32_t& i) { return next < count ? (i = next++, true) : false; }, LowIndex, HighIndex,
        Latitude, Longitude, RangeFt, Heading);
}

int FindRunwayIlsAmong(const TGlobeLayer& Layer, const std::vector<int32_t>& Positions, int32_t& LowIndex,
                       int32_t& HighIndex, long double Latitude, long double Longitude, long double RangeFt,
                       long double Heading)
{
    size_t next = 0;
    return SearchRunwayIls(
        Layer, [&next, &Positions](int32_t& i) { return next < Positions.size() ? (i = Positions[next++], true) : false; },
        LowIndex, HighIndex, Latitude, Longitude, RangeFt, Heading);
}
