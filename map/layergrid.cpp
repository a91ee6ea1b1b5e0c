#include "map/layergrid.h"

#include <algorithm>
#include <limits>

#include "map/globeturns.h"
#include "map/globetypes.h"

namespace {

constexpr int64_t Deg = GlobeUnitsPerDegree;
constexpr int LonCells = 360 / TLayerGrid::CellDegrees;
constexpr int LatCells = 180 / TLayerGrid::CellDegrees;
constexpr int BlockColumns = (LonCells + TLayerGrid::BlockCells - 1) / TLayerGrid::BlockCells;
constexpr int BlockRows = (LatCells + TLayerGrid::BlockCells - 1) / TLayerGrid::BlockCells;
constexpr int CellsPerBlock = TLayerGrid::BlockCells * TLayerGrid::BlockCells;
constexpr int KeyCount = BlockColumns * BlockRows * CellsPerBlock;
constexpr uint32_t Unfiled = std::numeric_limits<uint32_t>::max();

// The cell key of a box: the block's number times the cells in a block,
// plus the cell's place in its block. Keys of one block are contiguous.
uint32_t KeyOf(const TGeoRect& b)
{
    const int64_t cell = int64_t{TLayerGrid::CellDegrees} * Deg;
    const int lon = std::clamp(static_cast<int>((int64_t{WrapFully(b.West)} + HalfTurn) / cell), 0, LonCells - 1);
    const int64_t south = std::clamp<int64_t>(b.South, -90 * Deg, 90 * Deg);
    const int lat = std::clamp(static_cast<int>((south + 90 * Deg) / cell), 0, LatCells - 1);
    const int block = (lat / TLayerGrid::BlockCells) * BlockColumns + lon / TLayerGrid::BlockCells;
    const int inBlock = (lat % TLayerGrid::BlockCells) * TLayerGrid::BlockCells + lon % TLayerGrid::BlockCells;
    return static_cast<uint32_t>(block * CellsPerBlock + inBlock);
}

struct TExtent {
    int64_t West = std::numeric_limits<int64_t>::max(), South = West;
    int64_t East = std::numeric_limits<int64_t>::min(), North = East;

    void Add(int64_t west, int64_t south, int64_t east, int64_t north)
    {
        West = std::min(West, west);
        South = std::min(South, south);
        East = std::max(East, east);
        North = std::max(North, north);
    }
    void Add(const TGeoRect& b) { Add(b.West, b.South, int64_t{b.West} + b.Width, int64_t{b.South} + b.Height); }
    TGeoRect Rect() const
    {
        return {ClampToInt32(West), ClampToInt32(South), ClampToInt32(East - West), ClampToInt32(North - South)};
    }
};

} // namespace

void TLayerGrid::Clear()
{
    blocks_.clear();
    cells_.clear();
    members_.clear();
    always_.clear();
    size_ = 0;
    built_ = false;
}

void TLayerGrid::Build(const std::vector<TGeoRect>& bounds, const std::vector<uint8_t>& filing)
{
    Clear();
    size_ = bounds.size();
    const int64_t maxExtent = int64_t{MaxFiledDegrees} * Deg;
    std::vector<uint32_t> keys(bounds.size(), Unfiled);
    std::vector<uint32_t> counts(KeyCount + 1, 0);
    size_t filed = 0;
    for (size_t i = 0; i < bounds.size(); ++i) {
        const TGeoRect& b = bounds[i];
        const uint8_t how = i < filing.size() ? filing[i] : fiAlways;
        if (how == fiNone)
            continue;
        if (how != fiCell || b.Width < 0 || b.Height < 0 || b.Width > maxExtent || b.Height > maxExtent) {
            always_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        keys[i] = KeyOf(b);
        ++counts[keys[i] + 1];
        ++filed;
    }
    // Counting sort: members of a key follow each other in list order.
    for (int k = 0; k < KeyCount; ++k)
        counts[static_cast<size_t>(k) + 1] += counts[static_cast<size_t>(k)];
    members_.resize(filed);
    std::vector<uint32_t> cursor(counts.begin(), counts.end() - 1);
    std::vector<TExtent> extents(KeyCount);
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (keys[i] == Unfiled)
            continue;
        members_[cursor[keys[i]]++] = static_cast<uint32_t>(i);
        extents[keys[i]].Add(bounds[i]);
    }
    for (int block = 0; block < BlockColumns * BlockRows; ++block) {
        TGroup group;
        group.First = static_cast<uint32_t>(cells_.size());
        TExtent blockExtent;
        for (int c = 0; c < CellsPerBlock; ++c) {
            const size_t key = static_cast<size_t>(block * CellsPerBlock + c);
            if (counts[key + 1] == counts[key])
                continue;
            TGroup cell;
            cell.First = counts[key];
            cell.Count = counts[key + 1] - counts[key];
            cell.Union = extents[key].Rect();
            UpdateBoxCap(cell.Cap, cell.Union);
            blockExtent.Add(cell.Union);
            cells_.push_back(cell);
        }
        group.Count = static_cast<uint32_t>(cells_.size()) - group.First;
        if (group.Count == 0)
            continue;
        group.Union = blockExtent.Rect();
        UpdateBoxCap(group.Cap, group.Union);
        blocks_.push_back(group);
    }
    built_ = true;
}

bool TLayerGrid::Hidden(const TPrjModel& model, const TGroup& group)
{
    // A flat map's quick test looks at the box's two ends as they wrap: a
    // box that reaches the meridian opposite the central one has its ends on
    // both edges of the map, and the test would judge the wrong span.
    const TGeoRect& u = group.Union;
    const int64_t offset = WrapFully(int64_t{u.West} - model.CentralMeridian());
    if (offset + u.Width >= HalfTurn)
        return false;
    return model.BoxSurelyHidden(group.Cap);
}

void TLayerGrid::Collect(const TPrjModel& model, std::vector<uint64_t>& want) const
{
    const auto mark = [&want](uint32_t position) { want[position >> 6] |= uint64_t{1} << (position & 63); };
    for (const TGroup& block : blocks_) {
        if (Hidden(model, block))
            continue;
        for (uint32_t c = block.First; c < block.First + block.Count; ++c) {
            const TGroup& cell = cells_[c];
            if (Hidden(model, cell))
                continue;
            for (uint32_t m = cell.First; m < cell.First + cell.Count; ++m)
                mark(members_[m]);
        }
    }
    for (const uint32_t position : always_)
        mark(position);
}
