// Loading a navigation database into the navaid layers, and writing the
// loaded navaids back. The loader works in two passes over the mapped file:
// the first checks every offset, count and kind and notes where each record
// starts; only when the whole file has passed does the second make objects,
// so a damaged file never leaves half a database behind.
#include "map/navdbload.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>

#include <sys/stat.h>
#include <limits>
#include <new>
#include <numeric>

#include "core/kvxconst.h"
#include "core/kvxutils.h"
#include "core/navdbconv.h"
#include "map/mmStream.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/savefile.h"

namespace {

template <class T>
T ReadRecord(const uint8_t* p)
{
    T r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

uint16_t KindAt(const uint8_t* p)
{
    return ReadRecord<uint16_t>(p);
}

// Whether a top-level record of this kind may stand in the section.
bool KindBelongs(int Section, uint16_t Kind)
{
    switch (Section) {
    case nsNdb: return Kind == kcNdb;
    case nsVor: return Kind == kcVor;
    case nsIls: return Kind == kcIls;
    case nsGps: return Kind == kcGps;
    case nsAirport: return Kind == kcAirport;
    case nsMarker: return Kind == kcInnerMarker || Kind == kcMiddleMarker || Kind == kcOuterMarker;
    case nsUserWaypoint: return Kind == kcFix;
    case nsControlCenter: return Kind == kcControlCenter;
    case nsTaxiway: return Kind == kcTaxiway;
    case nsApron: return Kind == kcApron;
    default: return false;
    }
}

// The order in which sections are read, and so the order in which a
// damaged file's first fault is found.
constexpr int ReadOrder[NavDbSectionCount] = {nsNdb,          nsVor,    nsGps,      nsMarker, nsIls,
                                              nsUserWaypoint, nsAirport, nsApron, nsTaxiway, nsControlCenter};

// Where each checked record starts, by section.
struct TCheckedFile {
    uint16_t MinorVersion = NavDbMinorVersion;
    std::vector<size_t> Records[NavDbSectionCount];
};

// Walks every present section and notes its records. 0, ERROR_HANDLE_EOF
// for anything that runs past the end, NavDbInvalidFormat for a section
// that starts inside the head or holds a record of another kind.
int CheckSections(const uint8_t* Data, size_t Size, const TNavDbHeader& Header, TCheckedFile& Checked)
{
    for (const int s : ReadOrder) {
        const TNavDbSection& pair = Header.Sections[s];
        if (!pair.IsPresent())
            continue;
        if (pair.Offset < NavDbHeaderSize)
            return NavDbInvalidFormat;
        // The count comes from the file: check it against the bytes left
        // before reserving room for it.
        if (!NavDbSectionFits(pair, s, Size))
            return ERROR_HANDLE_EOF;
        std::vector<size_t>& records = Checked.Records[s];
        records.reserve(pair.Count);
        const size_t fixed = NavDbFixedRecordSize(s);
        size_t pos = pair.Offset;
        for (uint32_t i = 0; i < pair.Count; ++i) {
            if (Size - pos < fixed)
                return ERROR_HANDLE_EOF;
            if (!KindBelongs(s, KindAt(Data + pos)))
                return NavDbInvalidFormat;
            const size_t n = NavDbRecordExtent(s, Data + pos, Size - pos, Checked.MinorVersion);
            if (n == 0)
                return ERROR_HANDLE_EOF;
            records.push_back(pos);
            pos += n;
        }
    }
    return 0;
}

template <class T>
std::vector<T> ReadArray(const uint8_t*& p, size_t Count)
{
    std::vector<T> items(Count);
    if (Count)
        std::memcpy(items.data(), p, Count * sizeof(T));
    p += Count * sizeof(T);
    return items;
}

// ---- Sort keys ----------------------------------------------------------------
// An ident (at most 6 bytes) followed by a decimal region code (at most 5
// digits), zero-padded: comparing the whole buffers with memcmp orders them
// as the zero-terminated texts compare byte by byte.

struct TSortKey {
    char Text[12] = {};
    friend bool operator<(const TSortKey& a, const TSortKey& b) { return std::memcmp(a.Text, b.Text, 12) < 0; }
};

TSortKey MakeKey(const char* Ident, size_t Size, int Region)
{
    TSortKey key;
    const void* nul = std::memchr(Ident, 0, Size);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - Ident) : Size;
    std::memcpy(key.Text, Ident, length);
    if (Region >= 0)
        std::to_chars(key.Text + length, key.Text + sizeof key.Text - 1, Region);
    return key;
}

TSortKey KeyOf(const _tag_ndb_rec& r) { return MakeKey(r.Ident, sizeof r.Ident, r.Region); }
TSortKey KeyOf(const _tag_vor_rec& r) { return MakeKey(r.Ident, sizeof r.Ident, r.Region); }
TSortKey KeyOf(const _tag_ils_rec& r) { return MakeKey(r.Ident, sizeof r.Ident, -1); }
TSortKey KeyOf(const TGpsNode& r) { return MakeKey(r.Ident, sizeof r.Ident, r.Region); }
TSortKey KeyOf(const TAirportInfo& r) { return MakeKey(r.Ident, sizeof r.Ident, -1); }

// The key of an object already in a layer; objects of another class sort first.
template <class TObject>
TSortKey ObjectKey(const TGlobeObject* Object)
{
    const auto* o = dynamic_cast<const TObject*>(Object);
    return o ? KeyOf(o->Record()) : TSortKey{};
}

// The positions 0..Count-1 in the order of their keys, equal keys in file order.
std::vector<uint32_t> SortedOrder(const std::vector<TSortKey>& Keys)
{
    std::vector<uint32_t> order(Keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // The builder writes most kinds sorted already.
    if (!std::is_sorted(Keys.begin(), Keys.end()))
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return Keys[a] < Keys[b]; });
    return order;
}

// Brings the layer's object list into Target's order (the same objects).
// Only layers that held objects before the load need it; each misplaced
// object costs a move within the list.
void ApplyOrder(TGlobeLayer& Layer, const std::vector<TGlobeObject*>& Target)
{
    std::vector<TGlobeObject*> current = Layer.Objects();
    for (size_t i = 0; i < Target.size() && i < current.size(); ++i) {
        if (current[i] == Target[i])
            continue;
        const auto found = std::find(current.begin() + static_cast<std::ptrdiff_t>(i) + 1, current.end(), Target[i]);
        if (found == current.end())
            continue;
        const size_t j = static_cast<size_t>(found - current.begin());
        Layer.MoveObject(static_cast<int>(j), static_cast<int>(i));
        std::rotate(current.begin() + static_cast<std::ptrdiff_t>(i), found, found + 1);
    }
}

// One sorted kind of a load: the layer, the objects it held before, and
// the keys of the new objects in the order they were appended.
struct TSortedKind {
    TGlobeLayer* Layer = nullptr;
    int16_t IndexKind = 0;
    std::vector<TGlobeObject*> OldObjects;
    std::vector<TSortKey> NewKeys;
    TSortKey (*KeyOfObject)(const TGlobeObject*) = nullptr;
    // After Finish: the new position of each old object, and the positions
    // of the new objects, ascending.
    std::vector<int32_t> OldToNew;
    std::vector<int32_t> NewPositions;

    // Sorts the layer when it held objects before (new ones were appended
    // already sorted among themselves) and works out both position lists.
    void Finish()
    {
        const int total = Layer->ObjectCount();
        const int oldCount = static_cast<int>(OldObjects.size());
        if (oldCount == 0) {
            NewPositions.resize(static_cast<size_t>(total));
            std::iota(NewPositions.begin(), NewPositions.end(), 0);
            return;
        }
        const std::vector<TGlobeObject*> objects = Layer->Objects();
        std::vector<TSortKey> keys;
        keys.reserve(objects.size());
        for (int i = 0; i < total; ++i) {
            const size_t n = static_cast<size_t>(i - oldCount);
            keys.push_back(i < oldCount ? KeyOfObject(objects[static_cast<size_t>(i)]) : NewKeys[n]);
        }
        const std::vector<uint32_t> order = SortedOrder(keys);
        std::vector<TGlobeObject*> target;
        target.reserve(order.size());
        OldToNew.assign(static_cast<size_t>(oldCount), -1);
        for (size_t p = 0; p < order.size(); ++p) {
            target.push_back(objects[order[p]]);
            if (static_cast<int>(order[p]) < oldCount)
                OldToNew[order[p]] = static_cast<int32_t>(p);
            else
                NewPositions.push_back(static_cast<int32_t>(p));
        }
        ApplyOrder(*Layer, target);
    }
};

// The map's redraws wait until the load is over, however it ends.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TCustomGlobe3* map) : map_(map)
    {
        if (map_)
            map_->BeginUpdate();
    }
    ~TUpdateBracket()
    {
        if (map_)
            map_->EndUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TCustomGlobe3* map_;
};

TGlobeLayer* LayerOf(TGlobePresenter* Presenter)
{
    return Presenter ? Presenter->OwnerLayer() : nullptr;
}

void ShowReadError(const std::string& FileName, int Code)
{
    ShowOsErrorBox(Format("Can't read from file: %s", {FileName}), Code);
}

void ShowFormatError(const std::string& FileName)
{
    ShowMessageBox(Format("Can't read from file: %s", {FileName}) + "\r" + "Invalid database format",
                   GetApplicationTitle(), MB_ICONERROR);
}

// ---- The second pass: objects from checked records ------------------------------------

class TNavDbBuilder {
public:
    TNavDbBuilder(const uint8_t* Data, const TCheckedFile& Checked, const TNavaidPresenters& P)
        : data_(Data), checked_(Checked), p_(P)
    {
    }
    // Frees every object made so far unless the load was committed.
    ~TNavDbBuilder()
    {
        if (committed_)
            return;
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            delete *it;
    }
    TNavDbBuilder(const TNavDbBuilder&) = delete;
    TNavDbBuilder& operator=(const TNavDbBuilder&) = delete;

    // Makes every object; may throw (memory, an event handler), in which
    // case the destructor takes them all away again.
    void Build()
    {
        size_t total = 0;
        for (const auto& records : checked_.Records)
            total += records.size();
        created_.reserve(total);

        BuildSorted<TNdbObject, _tag_ndb_rec>(nsNdb, p_.Ndb, kcNdb, NavObjectIdNdb, ndb_,
                                              [&](TNdbObject& o, const uint8_t* p) {
                                                  const auto r = ReadRecord<_tag_ndb_rec>(p);
                                                  regions_.set(r.Region);
                                                  o.AssignRecord(r);
                                              });
        BuildSorted<TVorObject, _tag_vor_rec>(nsVor, p_.Vor, kcVor, NavObjectIdVor, vor_,
                                              [&](TVorObject& o, const uint8_t* p) {
                                                  const auto r = ReadRecord<_tag_vor_rec>(p);
                                                  regions_.set(r.Region);
                                                  o.AssignRecord(r);
                                              });
        BuildSorted<TGpsObject, TGpsNode>(nsGps, p_.Gps, kcGps, NavObjectIdGps, gps_, [&](TGpsObject& o, const uint8_t* p) {
            const auto r = ReadRecord<TGpsNode>(p);
            p += sizeof r;
            std::vector<_tag_rte_rec_v4> segments = ReadArray<_tag_rte_rec_v4>(p, r.RouteCount);
            if (checked_.MinorVersion == NavDbMinorVersionOld)
                ConvertRteRecsV40(segments.data(), segments.size());
            regions_.set(r.Region);
            o.AssignRecord(r, std::move(segments));
        });
        BuildMarkers();
        BuildSorted<TIlsObject, _tag_ils_rec>(nsIls, p_.Ils, kcIls, NavObjectIdIls, ils_,
                                              [&](TIlsObject& o, const uint8_t* p) {
                                                  o.AssignRecord(ReadRecord<_tag_ils_rec>(p));
                                              });
        BuildFixes();
        BuildSorted<TAirportObject, TAirportInfo>(nsAirport, p_.Airport, kcAirport, NavObjectIdAirport, airports_,
                                                  [&](TAirportObject& o, const uint8_t* p) { AssignAirport(o, p); });
        BuildAprons();
        BuildTaxiways();
        BuildCenters();
    }

    // Sorts the layers that held objects before and fills the index and
    // the region list. Nothing here fails for the file's sake.
    void Commit(TNavIndex& NavIndex, TRegionList& Regions)
    {
        // Index order: user waypoints as read, then airports, NDB, VOR, ILS, GPS.
        TSortedKind* kinds[] = {&airports_, &ndb_, &vor_, &ils_, &gps_};
        bool remap = false;
        for (TSortedKind* k : kinds) {
            if (k->Layer) {
                k->Finish();
                remap = remap || !k->OldToNew.empty();
            }
        }
        TRegionList regions;
        for (size_t code = 0; code < regions_.size(); ++code) {
            if (regions_.test(code))
                regions.insert(DecodeRegionCode(static_cast<uint16_t>(code)));
        }

        size_t added = fixPositions_.size();
        for (const TSortedKind* k : kinds)
            added += k->NewPositions.size();
        if (remap) {
            // Entries already in the index keep pointing at their objects,
            // which the sort may have moved.
            std::vector<TNavIndexEntry> entries(NavIndex.Items().begin(), NavIndex.Items().end());
            for (TNavIndexEntry& e : entries) {
                for (const TSortedKind* k : kinds) {
                    if (k->Layer && e.Kind == k->IndexKind && e.ObjectIndex >= 0 &&
                        static_cast<size_t>(e.ObjectIndex) < k->OldToNew.size())
                        e.ObjectIndex = k->OldToNew[static_cast<size_t>(e.ObjectIndex)];
                }
            }
            NavIndex.Clear();
            NavIndex.SetCapacity(static_cast<int>(entries.size() + added));
            for (const TNavIndexEntry& e : entries)
                NavIndex.Add(e.ObjectIndex, e.Kind);
        } else if (NavIndex.Capacity() < NavIndex.Count() + static_cast<int>(added)) {
            NavIndex.SetCapacity(NavIndex.Count() + static_cast<int>(added));
        }
        for (const int32_t position : fixPositions_)
            NavIndex.Add(position, kcFix);
        for (const TSortedKind* k : kinds) {
            for (const int32_t position : k->NewPositions)
                NavIndex.Add(position, k->IndexKind);
        }
        Regions.merge(regions);
        committed_ = true;
    }

private:
    template <class TObject, class... A>
    TObject* Make(TGlobeLayer* Layer, A&&... Args)
    {
        auto* object = new TObject(Layer, std::forward<A>(Args)...);
        created_.push_back(object);  // reserved: cannot throw
        return object;
    }

    // A sorted kind: its records' keys, then the objects in key order.
    template <class TObject, class TRecord, class Fill>
    void BuildSorted(int Section, TGlobePresenter* Presenter, int16_t IndexKind, int32_t ID, TSortedKind& Kind,
                     Fill FillObject)
    {
        TGlobeLayer* layer = LayerOf(Presenter);
        if (!layer)
            return;
        Kind.Layer = layer;
        Kind.IndexKind = IndexKind;
        Kind.OldObjects = layer->Objects();
        Kind.KeyOfObject = &ObjectKey<TObject>;
        const std::vector<size_t>& records = checked_.Records[Section];
        std::vector<TSortKey> keys;
        keys.reserve(records.size());
        for (const size_t pos : records)
            keys.push_back(KeyOf(ReadRecord<TRecord>(data_ + pos)));
        const std::vector<uint32_t> order = SortedOrder(keys);
        Kind.NewKeys.reserve(order.size());
        for (const uint32_t i : order) {
            auto* object = Make<TObject>(layer, Presenter, ID);
            FillObject(*object, data_ + records[i]);
            Kind.NewKeys.push_back(keys[i]);
        }
    }

    void AssignAirport(TAirportObject& Object, const uint8_t* p)
    {
        const auto r = ReadRecord<TAirportInfo>(p);
        p += sizeof r;
        std::vector<_tag_rwy_rec> runways = ReadArray<_tag_rwy_rec>(p, r.RunwayCount);
        std::vector<_tag_freq_rec> frequencies = ReadArray<_tag_freq_rec>(p, r.FreqCount);
        std::vector<_tag_parking_rec41> parkings;
        if (checked_.MinorVersion == NavDbMinorVersionOld) {
            parkings.resize(r.ParkingCount);
            WidenParkingRecs40(p, r.ParkingCount, parkings.data());
        } else {
            parkings = ReadArray<_tag_parking_rec41>(p, r.ParkingCount);
        }
        Object.AssignRecord(r, std::move(runways), std::move(frequencies), std::move(parkings));
    }

    void BuildMarkers()
    {
        TGlobeLayer* layer = LayerOf(p_.Marker);
        if (!layer)
            return;
        for (const size_t pos : checked_.Records[nsMarker])
            Make<TMarkerObject>(layer, p_.Marker, NavObjectIdMarker)->AssignRecord(ReadRecord<_tag_imo_rec>(data_ + pos));
    }

    // User waypoints keep file order; each is indexed where it lands.
    void BuildFixes()
    {
        TGlobeLayer* layer = LayerOf(p_.Fix);
        if (!layer)
            return;
        fixPositions_.reserve(checked_.Records[nsUserWaypoint].size());
        for (const size_t pos : checked_.Records[nsUserWaypoint]) {
            auto* object = Make<TFixObject>(layer, p_.Fix, NavObjectIdFix);
            object->AssignRecord(ReadRecord<_tag_fix_rec>(data_ + pos));
            fixPositions_.push_back(layer->IndexOfObject(object));
        }
    }

    // An apron without points is left out.
    void BuildAprons()
    {
        TGlobeLayer* layer = LayerOf(p_.Apron);
        if (!layer)
            return;
        for (const size_t pos : checked_.Records[nsApron]) {
            const auto r = ReadRecord<TApronInfo>(data_ + pos);
            if (r.PointCount == 0)
                continue;
            auto* object = Make<TGeoDataObject>(layer, Cp1252ToUtf8(FixedString(r.Ident)), NavObjectIdApron,
                                                static_cast<TObjectPresenter*>(p_.Apron));
            const uint8_t* p = data_ + pos + sizeof r;
            object->SetCapacity(r.PointCount);
            for (const _TagPointEntry& e : ReadArray<_TagPointEntry>(p, r.PointCount))
                object->AddPoint(MakeGeoPoint(e.Lon, e.Lat));
            object->Invalidate();
        }
    }

    // A taxiway without paths or without points is left out, with its
    // sub-records: the counts say how many bytes follow either way.
    void BuildTaxiways()
    {
        TGlobeLayer* layer = LayerOf(p_.Taxi);
        if (!layer)
            return;
        for (const size_t pos : checked_.Records[nsTaxiway]) {
            const auto r = ReadRecord<taxi_info_t>(data_ + pos);
            if (r.PointCount == 0 || r.PathCount == 0)
                continue;
            const uint8_t* p = data_ + pos + sizeof r;
            std::vector<_tag_taxy_path> paths = ReadArray<_tag_taxy_path>(p, r.PathCount);
            std::vector<_tag_taxy_point_t> points = ReadArray<_tag_taxy_point_t>(p, r.PointCount);
            auto* object = Make<TTaxiObject>(layer, p_.Taxi, NavObjectIdTaxi);
            object->Title = Cp1252ToUtf8(FixedString(r.Ident));
            object->AssignEntries(std::move(paths), std::move(points));
        }
    }

    void BuildCenters()
    {
        TGlobeLayer* layer = LayerOf(p_.Center);
        if (!layer)
            return;
        for (const size_t pos : checked_.Records[nsControlCenter]) {
            const auto r = ReadRecord<TControlCenterInfo>(data_ + pos);
            const uint8_t* p = data_ + pos + sizeof r;
            const std::vector<_TagPointEntry> points = ReadArray<_TagPointEntry>(p, r.PointCount);
            auto* object = Make<TCenterObject>(layer, p_.Center, NavObjectIdCenter);
            object->AssignRecord(r);
            object->SetOutline(points);
        }
    }

    const uint8_t* data_;
    const TCheckedFile& checked_;
    const TNavaidPresenters& p_;
    std::vector<TGlobeObject*> created_;
    bool committed_ = false;
    std::bitset<65536> regions_;
    std::vector<int32_t> fixPositions_;
    TSortedKind airports_, ndb_, vor_, ils_, gps_;
};

// ---- Writer ---------------------------------------------------------------------------

class TByteSink {
public:
    explicit TByteSink(size_t Reserve) { bytes_.reserve(Reserve); }
    template <class T>
    void Put(const T& Record)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&Record);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    template <class T>
    void PutArray(std::span<const T> Items, size_t Count)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(Items.data());
        bytes_.insert(bytes_.end(), p, p + std::min(Count, Items.size()) * sizeof(T));
    }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

uint16_t Count16(size_t n)
{
    return static_cast<uint16_t>(std::min<size_t>(n, std::numeric_limits<uint16_t>::max()));
}

// The first six bytes of an object's title in the file's code page, as an
// apron's or taxiway's airport ident.
template <size_t N>
void SetIdentFromTitle(char (&Field)[N], const std::string& Title)
{
    SetFixedString(Field, Utf8ToCp1252(Title), false);
}

// Writes the layer's objects of class TObject (in layer order) and fills
// the section's pair; a layer without such objects leaves it 0, 0.
template <class TObject, class Write>
void WriteSection(TByteSink& Out, TNavDbHeader& Header, int Section, TGlobePresenter* Presenter, Write WriteObject)
{
    const TGlobeLayer* layer = LayerOf(Presenter);
    if (!layer)
        return;
    const size_t start = Out.Size();
    uint32_t count = 0;
    for (const TGlobeObject* object : layer->Objects()) {
        if (const auto* o = dynamic_cast<const TObject*>(object)) {
            WriteObject(*o);
            ++count;
        }
    }
    if (count > 0)
        Header.Sections[Section] = {static_cast<uint32_t>(start), count};
}

} // namespace

// ---------------------------------------------------------------------------
// Loading

namespace {

// A database file mapped and walked, or the reason it was not. Made
// without a message, so that it can be made on a thread of its own; the
// messages belong to the user-interface thread (ReportOpenFailure).
struct TOpenedDatabase {
    int Rc = 0;
    bool Silent = false;  // a failure the loader returns without a message
    std::unique_ptr<TMappedMemoryStream> Stream;
    TCheckedFile Checked;
    // The file as it was opened: a prefetched copy is used only while the
    // file on disk is still this one.
    struct stat Identity {};
    bool HasIdentity = false;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Maps the file and walks every section; on a failure the stream is left
// empty and Rc says why. Shows nothing.
std::unique_ptr<TOpenedDatabase> OpenQuietly(const std::string& FileName)
{
    auto opened = std::make_unique<TOpenedDatabase>();
    opened->HasIdentity = ::stat(FileName.c_str(), &opened->Identity) == 0;
    try {
        opened->Stream = std::make_unique<TMappedMemoryStream>(FileName);
    } catch (const EMappedMemoryError& e) {
        // An empty file has nothing to map; it is a database cut short.
        if (e.ErrorCode() == ERROR_INVALID_DATA && FileExists(FileName)) {
            opened->Rc = ERROR_HANDLE_EOF;
            return opened;
        }
        opened->Rc = e.ErrorCode();
        opened->Silent = true;
        return opened;
    }
    const uint8_t* data = opened->Stream->Memory();
    const size_t size = static_cast<size_t>(opened->Stream->Size());
    opened->Rc = [&] {
        if (size < sizeof(TNavDbHeader))
            return NavDbInvalidFormat;
        const auto header = ReadRecord<TNavDbHeader>(data);
        if (!IsValidNavDbHeader(header))
            return NavDbInvalidFormat;
        opened->Checked.MinorVersion = header.Common.MinorVersion;
        return CheckSections(data, size, header, opened->Checked);
    }();
    if (opened->Rc != 0)
        opened->Stream.reset();
    return opened;
}

// The loader's message for a file that did not open; its code.
int ReportOpenFailure(const std::string& FileName, const TOpenedDatabase& Opened)
{
    if (Opened.Rc != 0 && !Opened.Silent) {
        if (Opened.Rc == NavDbInvalidFormat)
            ShowFormatError(FileName);
        else
            ShowReadError(FileName, Opened.Rc);
    }
    return Opened.Rc;
}

// The one database being read ahead (PrefetchNavDatabase), if any.
struct TPrefetch {
    std::mutex Lock;
    std::string FileName;
    std::future<std::unique_ptr<TOpenedDatabase>> Result;
};

TPrefetch& Prefetch()
{
    static TPrefetch prefetch;
    return prefetch;
}

// The prefetched file, when FileName is the one read ahead and is still the
// file that was read; else nothing. Either way no read ahead is left (its
// mapping is freed before the caller maps the file again). Rethrows what
// the read ahead raised.
std::unique_ptr<TOpenedDatabase> TakePrefetched(const std::string& FileName)
{
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.Lock);
    if (!prefetch.Result.valid())
        return nullptr;
    const bool wanted = prefetch.FileName == FileName;
    prefetch.FileName.clear();
    std::unique_ptr<TOpenedDatabase> opened = prefetch.Result.get();
    if (!wanted || !opened->HasIdentity)
        return nullptr;
    struct stat now {};
    if (::stat(FileName.c_str(), &now) != 0 || !SameFile(now, opened->Identity))
        return nullptr;
    return opened;
}

// Maps the file and walks every section, or takes the read ahead of it; on
// a failure shows the loader's message and returns its code, the stream
// left empty.
int OpenCheckedDatabase(const std::string& FileName, std::unique_ptr<TMappedMemoryStream>& Stream,
                        TCheckedFile& Checked)
{
    std::unique_ptr<TOpenedDatabase> opened = TakePrefetched(FileName);
    if (!opened)
        opened = OpenQuietly(FileName);
    if (const int rc = ReportOpenFailure(FileName, *opened))
        return rc;
    Stream = std::move(opened->Stream);
    Checked = std::move(opened->Checked);
    return 0;
}

} // namespace

void PrefetchNavDatabase(const std::string& FileName)
{
    DropNavDatabasePrefetch();
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.Lock);
    try {
        prefetch.Result = std::async(std::launch::async, [FileName] { return OpenQuietly(FileName); });
        prefetch.FileName = FileName;
    } catch (const std::system_error&) {
        // No thread to read ahead with: the load reads the file itself.
    }
}

void WaitForNavDatabasePrefetch()
{
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.Lock);
    if (prefetch.Result.valid())
        prefetch.Result.wait();
}

void DropNavDatabasePrefetch()
{
    try {
        TakePrefetched({});
    } catch (...) {
        // What the read ahead raised, the load of the file raises again.
    }
}

int CheckNavDatabase(const std::string& FileName)
{
    std::unique_ptr<TMappedMemoryStream> stream;
    TCheckedFile checked;
    return OpenCheckedDatabase(FileName, stream, checked);
}

int LoadNavDatabase(const std::string& FileName, const TNavaidPresenters& Presenters, TNavIndex& NavIndex,
                    TRegionList& Regions)
{
    // Redraws wait for the whole load; any navaid layer's map is the map.
    TGlobePresenter* mapSource = Presenters.Vor;
    for (TGlobePresenter* p : {static_cast<TGlobePresenter*>(Presenters.Ndb), static_cast<TGlobePresenter*>(Presenters.Gps),
                               static_cast<TGlobePresenter*>(Presenters.Airport)}) {
        if (!mapSource)
            mapSource = p;
    }
    TUpdateBracket bracket(mapSource ? mapSource->Map() : nullptr);

    std::unique_ptr<TMappedMemoryStream> stream;
    TCheckedFile checked;
    if (const int rc = OpenCheckedDatabase(FileName, stream, checked))
        return rc;
    const uint8_t* data = stream->Memory();

    try {
        TNavDbBuilder builder(data, checked, Presenters);
        builder.Build();
        builder.Commit(NavIndex, Regions);
    } catch (const std::bad_alloc&) {
        ShowReadError(FileName, ERROR_NOT_ENOUGH_MEMORY);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

int LoadNavDatabase(const std::string& FileName, TGpsPresenter* GpsPresenter, TNdbPresenter* NdbPresenter,
                    TVorPresenter* VorPresenter, TAirportPresenter* AirportPresenter, TIlsPresenter* IlsPresenter,
                    TFixPresenter* FixPresenter, TMarkerPresenter* MarkerPresenter, TApronPresenter* ApronPresenter,
                    TTaxiPresenter* TaxiPresenter, TCenterPresenter* CenterPresenter, TNavIndex& NavIndex,
                    TRegionList& Regions)
{
    TNavaidPresenters p;
    p.Gps = GpsPresenter;
    p.Ndb = NdbPresenter;
    p.Vor = VorPresenter;
    p.Airport = AirportPresenter;
    p.Ils = IlsPresenter;
    p.Fix = FixPresenter;
    p.Marker = MarkerPresenter;
    p.Apron = ApronPresenter;
    p.Taxi = TaxiPresenter;
    p.Center = CenterPresenter;
    return LoadNavDatabase(FileName, p, NavIndex, Regions);
}

// ---------------------------------------------------------------------------
// Writing

std::vector<uint8_t> BuildNavDatabase(const TNavaidPresenters& P)
{
    TNavDbHeader header = MakeNavDbHeader();
    size_t objects = 0;
    for (TGlobePresenter* p : {static_cast<TGlobePresenter*>(P.Ndb), static_cast<TGlobePresenter*>(P.Vor),
                               static_cast<TGlobePresenter*>(P.Ils), static_cast<TGlobePresenter*>(P.Fix),
                               static_cast<TGlobePresenter*>(P.Airport), static_cast<TGlobePresenter*>(P.Marker),
                               static_cast<TGlobePresenter*>(P.Gps), static_cast<TGlobePresenter*>(P.Apron),
                               static_cast<TGlobePresenter*>(P.Taxi), static_cast<TGlobePresenter*>(P.Center)}) {
        if (const TGlobeLayer* layer = LayerOf(p))
            objects += layer->Objects().size();
    }
    TByteSink out(sizeof header + objects * 64);
    out.Put(header);

    WriteSection<TNdbObject>(out, header, nsNdb, P.Ndb, [&](const TNdbObject& o) { out.Put(o.Record()); });
    WriteSection<TVorObject>(out, header, nsVor, P.Vor, [&](const TVorObject& o) { out.Put(o.Record()); });
    WriteSection<TIlsObject>(out, header, nsIls, P.Ils, [&](const TIlsObject& o) { out.Put(o.Record()); });
    WriteSection<TFixObject>(out, header, nsUserWaypoint, P.Fix, [&](const TFixObject& o) { out.Put(o.Record()); });
    WriteSection<TAirportObject>(out, header, nsAirport, P.Airport, [&](const TAirportObject& o) {
        TAirportInfo r = o.Record();
        r.RunwayCount = Count16(o.Runways().size());
        r.FreqCount = Count16(o.Frequencies().size());
        r.ParkingCount = Count16(o.Parkings().size());
        out.Put(r);
        out.PutArray(o.Runways(), r.RunwayCount);
        out.PutArray(o.Frequencies(), r.FreqCount);
        out.PutArray(o.Parkings(), r.ParkingCount);
    });
    WriteSection<TMarkerObject>(out, header, nsMarker, P.Marker, [&](const TMarkerObject& o) { out.Put(o.Record()); });
    WriteSection<TGpsObject>(out, header, nsGps, P.Gps, [&](const TGpsObject& o) {
        TGpsNode r = o.Record();
        r.RouteCount = Count16(o.Segments().size());
        out.Put(r);
        out.PutArray(o.Segments(), r.RouteCount);
    });
    WriteSection<TGeoDataObject>(out, header, nsApron, P.Apron, [&](const TGeoDataObject& o) {
        TApronInfo r{};
        r.Kind = kcApron;
        r.Size = sizeof r;
        SetIdentFromTitle(r.Ident, o.Title);
        r.PointCount = Count16(static_cast<size_t>(std::max(o.GetPointCount(), 0)));
        out.Put(r);
        for (int i = 0; i < r.PointCount; ++i) {
            const TGeoPoint g = o.GetPoint(i);
            out.Put(_TagPointEntry{g.Latitude, g.Longitude});
        }
    });
    WriteSection<TTaxiObject>(out, header, nsTaxiway, P.Taxi, [&](const TTaxiObject& o) {
        taxi_info_t r{};
        r.Kind = kcTaxiway;
        r.Size = sizeof r;
        SetIdentFromTitle(r.Ident, o.Title);
        r.PointCount = o.PointCount();
        r.PathCount = o.PathCount();
        out.Put(r);
        out.PutArray(o.Paths(), r.PathCount);
        out.PutArray(o.Points(), r.PointCount);
    });
    WriteSection<TCenterObject>(out, header, nsControlCenter, P.Center, [&](const TCenterObject& o) {
        // The outline's last point closes the ring; the file keeps it open.
        TControlCenterInfo r = o.Record();
        r.PointCount = Count16(static_cast<size_t>(std::max(o.GetPointCount() - 1, 0)));
        out.Put(r);
        for (int i = 0; i < r.PointCount; ++i) {
            const TGeoPoint g = o.GetPoint(i);
            out.Put(_TagPointEntry{g.Latitude, g.Longitude});
        }
    });

    std::memcpy(out.Bytes().data(), &header, sizeof header);
    return std::move(out.Bytes());
}

int SaveNavDatabase(const std::string& FileName, const TNavaidPresenters& Presenters)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = BuildNavDatabase(Presenters);
    } catch (const std::bad_alloc&) {
        ShowOsErrorBox(Format("Can't create file: %s", {FileName}), ERROR_NOT_ENOUGH_MEMORY);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // Section offsets are 32-bit: a file that cannot address its end is not written.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        ShowOsErrorBox(Format("Can't write to file: %s", {FileName}), ERROR_INVALID_DATA);
        return ERROR_INVALID_DATA;
    }
    TSafeFileWriter file(FileName);
    if (const int rc = file.Open()) {
        ShowOsErrorBox(Format("Can't create file: %s", {FileName}), rc);
        return rc;
    }
    int rc = file.Write(bytes.data(), bytes.size());
    if (rc == 0)
        rc = file.Commit();
    if (rc != 0)
        ShowOsErrorBox(Format("Can't write to file: %s", {FileName}), rc);
    return rc;
}

std::string GetStartupDatabaseFileName()
{
    return GetKvxDataFolder() + "startup.kvx4";
}

bool SaveStartupDatabase(const TNavaidPresenters& Presenters)
{
    const std::string fileName = GetStartupDatabaseFileName();
    if (FileExists(fileName) &&
        AskQuestion("Save this database as startup?\r(KVX) will automatical reload it on next run)", false) != IDYES)
        return false;
    return SaveNavDatabase(fileName, Presenters) == 0;
}
