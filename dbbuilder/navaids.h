// The builder's navaid collections: every record a scan collects, kept
// de-duplicated by key as it arrives, the airway linking that completes the
// GPS waypoints' segments, the user's own waypoint files, and the writer of
// the planner's navigation-database file.
//
// The record layouts are the planner's (core/navdbrec.h). The builder's
// objects extend a record with the arrays the writer puts right behind it in
// the file; the object owns its arrays, the collection owns the object.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/navdbrec.h"
#include "dbbuilder/tarray.h"

// ---- Objects: a record followed by its sub-records --------------------------

// An airport with its runways, frequencies and parking spots. The three
// counts of the record are stored by the writer from the arrays.
struct TBuilderAirport : TAirportInfo {
    TBuilderAirport() : TAirportInfo{} {}
    TArray<_tag_rwy_rec> Runways;
    TArray<_tag_freq_rec> Frequencies;
    TArray<_tag_parking_rec41> Parkings;
};

// The outline of one apron of an airport.
struct TApronObject : TApronInfo {
    TApronObject() : TApronInfo{} {}
    TArray<_TagPointEntry> Points;
};

// The taxiway network of one airport: paths index into the points.
struct TTaxiInfoObject : taxi_info_t {
    TTaxiInfoObject() : taxi_info_t{} {}
    TArray<_tag_taxy_path> Paths;
    TArray<_tag_taxy_point_t> Points;
};

// A control centre with its boundary points (an open ring).
struct TControlCenterObject : TControlCenterInfo {
    TControlCenterObject() : TControlCenterInfo{} {}
    TArray<_TagPointEntry> Points;
};

// A GPS waypoint with the airway segments that pass it. The producer fills
// each segment's kind, name, neighbour idents and regions; LinkRoutes fills
// the neighbours' positions.
struct TGpsNodeObject : TGpsNode {
    TGpsNodeObject() : TGpsNode{} {}
    TArray<_tag_rte_rec_v4> Segments;
};

// ---- Keys ---------------------------------------------------------------------
// Byte-wise comparisons as strcmp makes them (unsigned bytes, case-sensitive).
// A navaid's key is its ident text, "." and its region text ("ABC.K2"); two
// records with equal keys are duplicates, and the one added first stays.

// A key text in a fixed, zero-padded field. The texts hold no zero byte, so
// comparing the whole fields byte by byte orders them as strcmp orders the
// texts (a text that ends early meets a zero, below every byte of the other).
struct TNavaidKey {
    std::array<uint8_t, 16> Bytes{};

    friend bool operator==(const TNavaidKey&, const TNavaidKey&) = default;
    friend bool operator<(const TNavaidKey& A, const TNavaidKey& B)
    {
        return std::memcmp(A.Bytes.data(), B.Bytes.data(), A.Bytes.size()) < 0;
    }
};

// A set of keys in one flat table (open addressing, linear probing, at
// most half full): a scan inserts hundreds of thousands of keys, and a
// node-based set spends most of that time allocating.
class TNavaidKeySet {
public:
    bool Contains(const TNavaidKey& Key) const;
    // Makes room for Count keys without growing in between; may throw.
    void Reserve(size_t Count);
    // Adds a key that is not held; room for it must have been reserved.
    void InsertReserved(const TNavaidKey& Key);
    size_t Size() const { return size_; }

private:
    struct TSlot {
        TNavaidKey Key;
        bool Used = false;
    };
    size_t Find(const TNavaidKey& Key) const;  // the slot of Key, or of the empty slot where it would go

    std::vector<TSlot> slots_;  // size 0 or a power of two
    size_t size_ = 0;
};

// "IDENT.RG" of an ident field (up to its first zero, at most 8 bytes) and a
// region code (its text as region_code_text gives it; code 0 gives "").
TNavaidKey MakeNavaidKey(const char* Ident, size_t IdentSize, uint16_t Region);
// The ident text alone (airports and user waypoints are unique by ident).
TNavaidKey MakeIdentKey(const char* Ident, size_t IdentSize);
// Negative, zero or positive as strcmp of the two key texts.
int32_t CompareNavaidKeys(const TNavaidKey& A, const TNavaidKey& B);

int32_t CompareVor(const _tag_vor_rec* A, const _tag_vor_rec* B);
int32_t CompareNdb(const _tag_ndb_rec* A, const _tag_ndb_rec* B);
// By key, then by the whole record, so that ILS records sharing a key (all of
// them are written) still come out in one order whatever order they came in.
int32_t CompareIls(const _tag_ils_rec* A, const _tag_ils_rec* B);
int32_t CompareUserWaypoint(const _tag_fix_rec* A, const _tag_fix_rec* B);  // ident text
int32_t CompareAirport(TBuilderAirport* const* A, TBuilderAirport* const* B);  // ICAO ident text
int32_t CompareGpsNode(TGpsNodeObject* const* A, TGpsNodeObject* const* B);

// The key text of an ident field and a region code: "ABC.K2".
std::string NavaidKey(const char* Ident, size_t IdentSize, uint16_t Region);

// A collection unique by key. An element whose key is already held is
// refused as it arrives (the first one stays); the others are appended, and
// the whole is brought into key order once, when it is next read. Reading
// (indexes, iteration, look-ups) always sees the key order, so the
// collection reads as if every element had been inserted in its place; a
// scan adds in O(1) and sorts once instead of moving the tail at every add.
template <typename T>
class TNavaidCollection {
public:
    using TKeyOf = TNavaidKey (*)(const T& Item);

    explicit TNavaidCollection(TKeyOf KeyOf) : keyOf_(KeyOf) {}
    TNavaidCollection(const TNavaidCollection&) = delete;
    TNavaidCollection& operator=(const TNavaidCollection&) = delete;

    // -1 when an element of the same key is held (nothing stored);
    // otherwise the count before the add.
    int32_t Add(const T& Item)
    {
        const TNavaidKey key = keyOf_(Item);
        if (seen_.Contains(key))
            return -1;
        // Every step that can fail comes before the key is taken, and a
        // failed add leaves nothing behind.
        const int32_t before = items_.Count();
        seen_.Reserve(seen_.Size() + 1);
        items_.Add(Item);
        try {
            keys_.push_back(key);
        } catch (...) {
            items_.SetCount(before);
            throw;
        }
        seen_.InsertReserved(key);
        settled_ = false;
        return before;
    }

    int32_t Count() const { return items_.Count(); }
    // Element i in key order, unchecked: callers stay below Count().
    T& operator[](int32_t I) const
    {
        Settle();
        return items_[I];
    }
    T* begin() const
    {
        Settle();
        return items_.begin();
    }
    T* end() const
    {
        Settle();
        return items_.end();
    }
    // Every element in the order they are held now (no sorting): for
    // visits whose order does not matter, such as freeing them.
    std::span<T> Unordered() const { return {items_.Items(), static_cast<size_t>(items_.Count())}; }
    // The key of element i in key order.
    const TNavaidKey& KeyAt(int32_t I) const
    {
        Settle();
        return keys_[static_cast<size_t>(I)];
    }
    // The index of the element with that key, -1 when none is held.
    int32_t IndexOfKey(const TNavaidKey& Key) const
    {
        const int32_t i = LowerBound(Key);
        return i < Count() && keys_[static_cast<size_t>(i)] == Key ? i : -1;
    }
    // The first index whose key is not below Key (Count() when none).
    int32_t LowerBound(const TNavaidKey& Key) const
    {
        Settle();
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), Key);
        return static_cast<int32_t>(it - keys_.begin());
    }

private:
    void Settle() const
    {
        if (settled_)
            return;
        const size_t n = keys_.size();
        std::vector<int32_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = static_cast<int32_t>(i);
        // Keys are unique: the order is total and the sort's stability
        // does not matter.
        std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
            return keys_[static_cast<size_t>(a)] < keys_[static_cast<size_t>(b)];
        });
        std::vector<T> items(n);
        std::vector<TNavaidKey> keys(n);
        for (size_t i = 0; i < n; ++i) {
            items[i] = items_[order[i]];
            keys[i] = keys_[static_cast<size_t>(order[i])];
        }
        if (n > 0)
            std::memcpy(static_cast<void*>(items_.Items()), items.data(), n * sizeof(T));
        keys_.swap(keys);
        settled_ = true;
    }

    TKeyOf keyOf_;
    mutable TArray<T> items_;
    mutable std::vector<TNavaidKey> keys_;  // parallel to items_
    TNavaidKeySet seen_;
    mutable bool settled_ = true;
};

// ---- Collections -------------------------------------------------------------------

// Progress of a long step: Position -1 announces a stage with its Text and
// item count Total; 0 or more reports the item reached. Thread is passed
// through untouched. May be null.
using TProgressCallback = void (*)(void* Thread, const char* Text, int32_t Position, int32_t Total);

class TNavaids {
public:
    TNavaids();
    virtual ~TNavaids();
    TNavaids(const TNavaids&) = delete;
    TNavaids& operator=(const TNavaids&) = delete;

    // Copies of the record; a duplicate key is refused with -1 and nothing is
    // stored. Otherwise the count before the add.
    int32_t AddVor(const _tag_vor_rec& Rec);
    int32_t AddNdb(const _tag_ndb_rec& Rec);
    int32_t AddUserWaypoint(const _tag_fix_rec& Rec);
    // Appended; duplicates are kept.
    int32_t AddIls(const _tag_ils_rec& Rec);
    int32_t AddMarker(uint16_t Kind, int32_t Lat, int32_t Lon);
    // The collection takes the object. A duplicate airport ICAO ident or GPS
    // waypoint key is refused with -1 and the object is destroyed.
    int32_t AddAirport(std::unique_ptr<TBuilderAirport> Airport);
    int32_t AddGpsNode(std::unique_ptr<TGpsNodeObject> Node);
    int32_t AddApron(std::unique_ptr<TApronObject> Apron);
    int32_t AddTaxiInfo(std::unique_ptr<TTaxiInfoObject> TaxiInfo);
    int32_t AddCenter(std::unique_ptr<TControlCenterObject> Center);

    // Folds in the user's waypoint files (LoadUserWaypointFolder of
    // GetUserDataFolder) and writes the navigation database to Path through a
    // temporary file that replaces Path only when complete. Returns 0, or the
    // Windows error code of the failure; a failed save leaves the old file.
    int SaveDatabase(const std::string& Path, TProgressCallback Callback, void* Thread);

    // Every sub-folder first (recursively), then every "*.dat" file of the
    // folder; names in byte order, so the result does not depend on the order
    // the file system lists them in. Symbolic links to folders are not followed.
    void LoadUserWaypointFolder(const std::string& Folder);
    // One user-waypoint file; returns the number of waypoints added. An
    // unreadable file adds nothing.
    int32_t LoadUserWaypointFile(const std::string& Path);
    // The same for text already in memory: lines "IDENT LAT LON" in decimal
    // degrees, split at blanks, tabs and commas; ';' or '#' starts a comment.
    int32_t LoadUserWaypointText(const std::string& Text);

    TArray<_tag_imo_rec> Markers;
    TNavaidCollection<_tag_vor_rec> Vors;           // by key, unique
    TNavaidCollection<_tag_ndb_rec> Ndbs;           // by key, unique
    TArray<_tag_ils_rec> Ils;                       // as added; sorted when written
    TNavaidCollection<_tag_fix_rec> UserWaypoints;  // by ident, unique
    TNavaidCollection<TBuilderAirport*> Airports;   // by ICAO ident, unique; owned
    TArray<TApronObject*> Aprons;                   // owned
    TArray<TTaxiInfoObject*> TaxiInfos;             // owned
    TArray<TControlCenterObject*> Centers;          // owned
    TNavaidCollection<TGpsNodeObject*> GpsNodes;    // by key, unique; owned
};

// The user's data folder with a trailing "/": where the user-waypoint files live.
std::string GetUserDataFolder();

// ---- Airway linking ---------------------------------------------------------------

struct TRouteLinkStats {
    int32_t Eliminated = 0;  // neighbours over 2800 NM away, cleared
    int32_t Unresolved = 0;  // neighbours found nowhere, cleared
};

// "rtfile.txt" in the folder of the database file at OutputPath.
std::string RouteTracePath(const std::string& OutputPath);

// Completes the airway segments of every GPS waypoint: each neighbour named
// by ident and region gets the position of that waypoint (or, when the region
// does not match, of the first waypoint of that ident within 900 NM, whose
// region it then takes). A neighbour further than 2800 NM is unflyable and a
// neighbour found nowhere cannot be placed: both are cleared (ident, region
// and position 0), so no reader draws or measures a segment towards 0°N 0°E.
// Writes the trace to TracePath when it is not empty (a trace that cannot be
// written is skipped; the linking goes on).
TRouteLinkStats LinkRoutes(TNavaids& Navaids, const std::string& TracePath, TProgressCallback Callback,
                           void* Thread);
