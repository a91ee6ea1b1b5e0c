// The routing's spatial index: navaids bucketed by one-degree cells, found
// through the cells that a spherical cap around a point covers.
#include "plan/routeindex.h"

#include <algorithm>
#include <cmath>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "map/navindex.h"
#include "plan/plannavaids.h"
#include "plan/planrecs.h"

namespace {

constexpr int Rows = 180;     // one-degree rows from 90 S
constexpr int Columns = 360;  // one-degree columns from 180 W
constexpr int32_t UnitsPerDegree = 5'400'000;
constexpr double DegreesPerRadian = 180.0 / M_PI;
// The kinds whose counts the index remembers, in this order.
constexpr int RouteKinds[5] = {kcNdb, kcVor, kcAirport, kcGps, kcFix};
// How far a dot from float components may lie from the dot of the double
// vector (each component is rounded by at most 3e-8): far above it.
constexpr double Rounding = 1e-6;

int CellOf(int32_t Lat, int32_t Lon)
{
    const auto floorDiv = [](int64_t a) {
        return static_cast<int>(a >= 0 ? a / UnitsPerDegree : -((-a + UnitsPerDegree - 1) / UnitsPerDegree));
    };
    const int row = std::clamp(floorDiv(Lat) + 90, 0, Rows - 1);
    const int column = ((floorDiv(Lon) + 180) % Columns + Columns) % Columns;
    return row * Columns + column;
}

// Calls Visit(cell) for every cell that holds a point within Angle radians
// of (Lat, Lon) degrees (and perhaps a few more).
template <class TVisit>
void CellsOfCap(long double Lat, long double Lon, double Angle, const TVisit& Visit)
{
    const double lat = static_cast<double>(Lat), lon = static_cast<double>(Lon);
    const double a = Angle * DegreesPerRadian + 1e-6;
    bool allColumns = a >= 180 || lat + a >= 90 || lat - a <= -90;
    double halfWidth = 360;
    if (!allColumns) {
        // The widest longitude difference inside a cap that holds no pole.
        const double s = std::sin(std::min(Angle + 1e-9, M_PI / 2)) / std::cos(lat / DegreesPerRadian);
        allColumns = s >= 1;
        if (!allColumns)
            halfWidth = std::asin(s) * DegreesPerRadian + 1e-6;
    }
    const int rowLo = std::clamp(static_cast<int>(std::floor(lat - a)) + 90, 0, Rows - 1);
    const int rowHi = std::clamp(static_cast<int>(std::floor(lat + a)) + 90, 0, Rows - 1);
    int columnLo = 0, columnHi = Columns - 1;
    if (!allColumns) {
        columnLo = static_cast<int>(std::floor(lon - halfWidth)) + 180;
        columnHi = static_cast<int>(std::floor(lon + halfWidth)) + 180;
        if (columnHi - columnLo + 1 >= Columns) {
            columnLo = 0;
            columnHi = Columns - 1;
        }
    }
    for (int row = rowLo; row <= rowHi; ++row)
        for (int c = columnLo; c <= columnHi; ++c)
            Visit(row * Columns + (c % Columns + Columns) % Columns);
}

} // namespace

TRouteVector RouteVector(long double Lat, long double Lon)
{
    const double lat = static_cast<double>(Lat) * (M_PI / 180.0);
    const double lon = static_cast<double>(Lon) * (M_PI / 180.0);
    const double c = std::cos(lat);
    return {c * std::cos(lon), c * std::sin(lon), std::sin(lat)};
}

int TRouteIndex::GroupOfKind(int Kind)
{
    switch (Kind) {
    case kcVor: return rgVor;
    case kcNdb: return rgNdb;
    case kcAirport: return rgAirport;
    case kcGps:
    case kcFix: return rgGps;
    default: return -1;
    }
}

template <class TEach>
void TRouteIndex::Bucket(TBuckets* Sets, int Count, const TEach& Each)
{
    // Start[c] counts the points of cell c, then (summed) marks the end of
    // the cell; placing each point one below it leaves it at the cell's beginning.
    for (int s = 0; s < Count; ++s)
        Sets[s].Start.assign(Rows * Columns + 1, 0);
    Each([&](int Set, int32_t Lat, int32_t Lon, int32_t) { ++Sets[Set].Start[static_cast<size_t>(CellOf(Lat, Lon))]; });
    for (int s = 0; s < Count; ++s) {
        std::vector<int32_t>& start = Sets[s].Start;
        for (size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        Sets[s].Points.resize(static_cast<size_t>(start.back()));
    }
    Each([&](int Set, int32_t Lat, int32_t Lon, int32_t Id) {
        const TRouteVector v = RouteVector(GlobeUnitsToDegrees(Lat), GlobeUnitsToDegrees(Lon));
        const int32_t slot = --Sets[Set].Start[static_cast<size_t>(CellOf(Lat, Lon))];
        Sets[Set].Points[static_cast<size_t>(slot)] =
            TPoint{static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z), Id};
    });
}

TRouteIndex::TRouteIndex(const TNavIndex& Index, const IPlanNavaids& Navaids)
    : index_(&Index), navaids_(&Navaids), revision_(Index.Revision())
{
    for (size_t k = 0; k < counts_.size(); ++k)
        counts_[k] = Navaids.Count(RouteKinds[k]);
    const auto items = Index.Items();
    Bucket(groups_.data(), GroupCount, [&](const auto& Add) {
        for (size_t e = 0; e < items.size(); ++e) {
            const int group = GroupOfKind(items[e].Kind);
            int32_t lat = 0, lon = 0;
            if (group >= 0 && Navaids.Position(items[e].Kind, items[e].ObjectIndex, lat, lon))
                Add(group, lat, lon, static_cast<int32_t>(e));
        }
    });
    for (const int kind : {kcVor, kcNdb}) {
        Bucket(kind == kcVor ? &vorStations_ : &ndbStations_, 1, [&](const auto& Add) {
            const int count = Navaids.Count(kind);
            for (int i = 0; i < count; ++i) {
                int32_t lat = 0, lon = 0;
                if (Navaids.Position(kind, i, lat, lon))
                    Add(0, lat, lon, i);
            }
        });
    }
}

bool TRouteIndex::Describes(const TNavIndex& Index, const IPlanNavaids& Navaids) const
{
    if (&Index != index_ || &Navaids != navaids_ || Index.Revision() != revision_)
        return false;
    for (size_t k = 0; k < counts_.size(); ++k)
        if (Navaids.Count(RouteKinds[k]) != counts_[k])
            return false;
    return true;
}

void TRouteIndex::Collect(const TBuckets& Buckets, long double Lat, long double Lon, double Angle,
                          const TRouteVector& V, double Limit, std::vector<int32_t>& Ids)
{
    if (Buckets.Points.empty())
        return;
    CellsOfCap(Lat, Lon, Angle, [&](int cell) {
        const int32_t end = Buckets.Start[static_cast<size_t>(cell) + 1];
        for (int32_t i = Buckets.Start[static_cast<size_t>(cell)]; i < end; ++i) {
            const TPoint& p = Buckets.Points[static_cast<size_t>(i)];
            if (V.X * p.X + V.Y * p.Y + V.Z * p.Z >= Limit)
                Ids.push_back(p.Id);
        }
    });
}

double TRouteIndex::BestRoundedDot(const TBuckets& Buckets, long double Lat, long double Lon, const TRouteVector& V)
{
    double best = -2;
    if (Buckets.Points.empty())
        return best;
    // Caps of growing size: once the best point lies inside the cap, no
    // point outside it can be better.
    for (double angle = M_PI / 180;; angle *= 4) {
        angle = std::min(angle, M_PI);
        CellsOfCap(Lat, Lon, angle, [&](int cell) {
            const int32_t end = Buckets.Start[static_cast<size_t>(cell) + 1];
            for (int32_t i = Buckets.Start[static_cast<size_t>(cell)]; i < end; ++i) {
                const TPoint& p = Buckets.Points[static_cast<size_t>(i)];
                best = std::max(best, V.X * p.X + V.Y * p.Y + V.Z * p.Z);
            }
        });
        if (angle >= M_PI || best >= std::cos(angle) + 2 * Rounding)
            return best;
    }
}

TRouteVector TRouteIndex::EntryVector(int32_t Entry) const
{
    const TNavIndexEntry& e = index_->Items()[static_cast<size_t>(Entry)];
    int32_t lat = 0, lon = 0;
    navaids_->Position(e.Kind, e.ObjectIndex, lat, lon);
    return RouteVector(GlobeUnitsToDegrees(lat), GlobeUnitsToDegrees(lon));
}

void TRouteIndex::Nearest(const std::vector<int>& Groups, long double Lat, long double Lon, double Slack,
                          std::vector<int32_t>& Entries) const
{
    Entries.clear();
    const TRouteVector v = RouteVector(Lat, Lon);
    double rounded = -2;
    for (const int g : Groups)
        rounded = std::max(rounded, BestRoundedDot(groups_[static_cast<size_t>(g)], Lat, Lon, v));
    if (rounded < -1.5)
        return;
    // Every entry whose exact dot lies within Slack of the exact best has a
    // rounded dot of at least this (the exact best is at least rounded - Rounding).
    const double limit = rounded - 3 * Rounding - Slack;
    const double angle = std::acos(std::max(-1.0, limit - Rounding)) + 1e-9;
    std::vector<int32_t> ids;
    for (const int g : Groups)
        Collect(groups_[static_cast<size_t>(g)], Lat, Lon, angle, v, limit, ids);
    std::vector<double> dots(ids.size());
    double best = -2;
    for (size_t i = 0; i < ids.size(); ++i) {
        dots[i] = RouteDot(v, EntryVector(ids[i]));
        best = std::max(best, dots[i]);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        if (dots[i] >= best - Slack)
            Entries.push_back(ids[i]);
    std::sort(Entries.begin(), Entries.end());
}

void TRouteIndex::StationsNear(int Kind, long double Lat, long double Lon, long double Metres,
                               std::vector<int32_t>& Objects) const
{
    Objects.clear();
    if (Kind != kcVor && Kind != kcNdb)
        return;
    // The radius of the sphere GreatCircleDistance measures on, in metres.
    static const long double radius = GreatCircleDistance(0, 0, 0, 90) / (M_PI / 2);
    const double angle = std::min(static_cast<double>(Metres / radius) * 1.001 + 1e-7, M_PI);
    Collect(Kind == kcVor ? vorStations_ : ndbStations_, Lat, Lon, angle, RouteVector(Lat, Lon),
            std::cos(angle) - Rounding, Objects);
    std::sort(Objects.begin(), Objects.end());
}
