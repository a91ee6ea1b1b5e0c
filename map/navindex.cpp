// The navaid index: a flat, geometrically growing array of (kind, position).
#include "map/navindex.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "map/globeexception.h"

void TNavIndex::Changed()
{
    // One counter for every index, so no two states of any index share a revision.
    static std::atomic<uint64_t> counter{0};
    revision_ = ++counter;
}

int TNavIndex::Add(int32_t objectIndex, int16_t kind)
{
    Changed();
    if (count_ == Capacity())
        Grow();
    items_[static_cast<size_t>(count_)] = TNavIndexEntry{objectIndex, kind};
    return count_++;
}

void TNavIndex::Grow()
{
    const int64_t capacity = Capacity();
    const int64_t delta = capacity > 64 ? capacity / 4 : capacity > 16 ? 8 : 4;
    constexpr int64_t maxCapacity = std::numeric_limits<int32_t>::max();
    if (capacity >= maxCapacity)
        throw EGlobeException("TNavIndex.Grow: Bad Size %d", {static_cast<int>(capacity)});
    SetCapacity(static_cast<int>(capacity + delta < maxCapacity ? capacity + delta : maxCapacity));
}

void TNavIndex::SetCapacity(int capacity)
{
    if (capacity < 0)
        throw EGlobeException("TNavIndex.SetCapacity: Bad Size %d", {capacity});
    if (capacity == Capacity())
        return;
    if (capacity == 0) {
        Clear();
        return;
    }
    // A fresh vector of exactly this size: trimming after a load must really
    // give the memory back, which resize alone does not.
    std::vector<TNavIndexEntry> items(static_cast<size_t>(capacity));
    if (capacity < count_) {
        count_ = capacity;
        Changed();
    }
    std::copy(items_.begin(), items_.begin() + count_, items.begin());
    items_.swap(items);
}

void TNavIndex::Clear()
{
    Changed();
    std::vector<TNavIndexEntry>().swap(items_);
    count_ = 0;
}

const TNavIndexEntry& TNavIndex::Item(int index) const
{
    if (index < 0 || index >= count_)
        throw EGlobeException("TNavIndex.Item: Bad Index %d", {index});
    return items_[static_cast<size_t>(index)];
}
