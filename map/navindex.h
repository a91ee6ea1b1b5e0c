// TNavIndex: one flat list over every navaid loaded into the navaid layers.
// Each entry names the navaid's kind (and so the layer that holds that kind)
// and its position in that layer's object list, so the navigation-database
// window can list, sort and pick navaids of all kinds in one list.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct TNavIndexEntry {
    int32_t ObjectIndex = 0;  // position in the layer's object list
    // Kind code of the navaid: kcNdb 1, kcIls 2, kcVor 3, kcAirport 4,
    // kcGps 9 (intersections), kcFix 23 (user waypoints); see core/kvxconst.h.
    int16_t Kind = 0;
};

// Filled by the navigation-database loader, trimmed with SetCapacity(Count())
// once loaded, cleared when the navaids go. Databases hold tens of thousands
// of navaids: the storage grows geometrically. User-interface thread only.
class TNavIndex {
public:
    TNavIndex() { Changed(); }
    virtual ~TNavIndex() = default;
    TNavIndex(const TNavIndex&) = delete;
    TNavIndex& operator=(const TNavIndex&) = delete;

    // Stores the entry at Count() (growing first when full); returns its position.
    int Add(int32_t objectIndex, int16_t kind);
    // Capacity grows by a quarter above 64, by 8 from 17 to 64, by 4 up to 16.
    virtual void Grow();
    // Resizes the storage to exactly capacity entries, new ones zero-filled;
    // 0 frees it. A capacity below Count() drops the entries past it (Count()
    // becomes the capacity); a negative one raises EGlobeException
    // "TNavIndex.SetCapacity: Bad Size %d".
    void SetCapacity(int capacity);
    // Frees the storage; Count() and Capacity() become 0.
    void Clear();

    int Count() const { return count_; }
    // Changes with every change of the entries (and differs between indexes):
    // what is computed from the index stays valid while it stays the same.
    uint64_t Revision() const { return revision_; }
    int Capacity() const { return static_cast<int>(items_.size()); }
    // The Count() entries in use.
    std::span<const TNavIndexEntry> Items() const { return {items_.data(), static_cast<size_t>(count_)}; }
    // The entry at index; outside 0..Count()-1 raises EGlobeException
    // "TNavIndex.Item: Bad Index %d".
    const TNavIndexEntry& Item(int index) const;

private:
    void Changed();

    std::vector<TNavIndexEntry> items_;  // size() is the capacity
    int count_ = 0;
    uint64_t revision_ = 0;
};
