// The builder's navaid collections: keys and de-duplication, the user's
// waypoint files, airway linking with its trace, and the database writer.
#include "dbbuilder/navaids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "dbbuilder/folderlist.h"
#include "modules/modlib/navcalc.h"
#include "modules/modlib/strutil.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

// Stored positions (1/5,400,000 degree) to degrees, with the factor the
// trace and the distances have always used.
constexpr double kPackedToDegrees = 1.85185185e-7;

int32_t Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

template <typename T>
int32_t CompareNumbers(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// A fixed character field up to its first NUL (or its whole size when full).
std::string_view FieldText(const char* field, size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    return {field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size};
}

template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// string_view compares bytes as unsigned char, as strcmp does.
int32_t CompareText(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// The key field of up to Size bytes of text.
TNavaidKey KeyOfText(const char* text, size_t size)
{
    TNavaidKey key;
    std::memcpy(key.Bytes.data(), text, std::min(size, key.Bytes.size()));
    return key;
}

size_t KeyLength(const TNavaidKey& key)
{
    const void* nul = std::memchr(key.Bytes.data(), 0, key.Bytes.size());
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - key.Bytes.data()) : key.Bytes.size();
}

template <typename T>
int32_t CompareBytes(const T& a, const T& b)
{
    return Sign(std::memcmp(&a, &b, sizeof(T)));
}

// Element by element over the bytes, then the shorter array first.
template <typename T>
int32_t CompareArrayBytes(const TArray<T>& a, const TArray<T>& b)
{
    const int32_t n = std::min(a.Count(), b.Count());
    if (n > 0) {
        if (const int c = std::memcmp(a.Items(), b.Items(), size_t(n) * sizeof(T)))
            return Sign(c);
    }
    return CompareNumbers(a.Count(), b.Count());
}

// ---- Total orders for the collections that are kept in arrival order -------
// They are sorted just before writing so that the file does not depend on the
// order in which the scenery files were met. Each order runs over the bytes
// the writer puts out (the counts are stored first), so two objects compare
// equal only when they would write the same bytes.

int32_t CompareMarker(const _tag_imo_rec* a, const _tag_imo_rec* b)
{
    if (int32_t c = CompareNumbers(a->Kind, b->Kind))
        return c;
    if (int32_t c = CompareNumbers(a->Lat, b->Lat))
        return c;
    if (int32_t c = CompareNumbers(a->Lon, b->Lon))
        return c;
    return CompareBytes(*a, *b);
}

int32_t CompareApron(TApronObject* const* a, TApronObject* const* b)
{
    if (int32_t c = CompareText(FieldText((*a)->Ident), FieldText((*b)->Ident)))
        return c;
    if (int32_t c = CompareBytes<TApronInfo>(**a, **b))
        return c;
    return CompareArrayBytes((*a)->Points, (*b)->Points);
}

int32_t CompareTaxiInfo(TTaxiInfoObject* const* a, TTaxiInfoObject* const* b)
{
    if (int32_t c = CompareText(FieldText((*a)->Ident), FieldText((*b)->Ident)))
        return c;
    if (int32_t c = CompareBytes<taxi_info_t>(**a, **b))
        return c;
    if (int32_t c = CompareArrayBytes((*a)->Paths, (*b)->Paths))
        return c;
    return CompareArrayBytes((*a)->Points, (*b)->Points);
}

int32_t CompareCenter(TControlCenterObject* const* a, TControlCenterObject* const* b)
{
    if (int32_t c = CompareText(FieldText((*a)->Name), FieldText((*b)->Name)))
        return c;
    if (int32_t c = CompareText(FieldText((*a)->LongName), FieldText((*b)->LongName)))
        return c;
    if (int32_t c = CompareBytes<TControlCenterInfo>(**a, **b))
        return c;
    return CompareArrayBytes((*a)->Points, (*b)->Points);
}

// Airway segments of one waypoint: by airway name, kind, then the
// neighbours; the whole record last, so the order is total.
int32_t CompareSegment(const _tag_rte_rec_v4* a, const _tag_rte_rec_v4* b)
{
    if (int32_t c = CompareText(FieldText(a->Name), FieldText(b->Name)))
        return c;
    if (int32_t c = CompareNumbers(a->Kind, b->Kind))
        return c;
    if (int32_t c = CompareNumbers(a->PrevIdent, b->PrevIdent))
        return c;
    if (int32_t c = CompareNumbers(a->PrevRegion, b->PrevRegion))
        return c;
    if (int32_t c = CompareNumbers(a->NextIdent, b->NextIdent))
        return c;
    if (int32_t c = CompareNumbers(a->NextRegion, b->NextRegion))
        return c;
    return CompareBytes(*a, *b);
}

// Counts in the file are 16-bit: a longer array is written cut to what its
// count can announce, so the file never holds more entries than it says.
uint16_t Count16(int32_t n)
{
    return static_cast<uint16_t>(std::clamp<int32_t>(n, 0, std::numeric_limits<uint16_t>::max()));
}

// ---- Text output ---------------------------------------------------------------

// Fixed-point text with a "." whatever the locale.
std::string Fixed(double value, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("nan");
}

std::string IdentText(uint32_t packed)
{
    char buf[12];
    packed_ident_text(packed, buf);
    return buf;
}

std::string RegionText(uint16_t code)
{
    char buf[4];
    region_code_text(code, buf);
    return buf;
}

// The route trace: written through a temporary file like every other file;
// when it cannot be created, or a write fails, the lines are dropped.
class TTraceFile {
public:
    explicit TTraceFile(const std::string& path)
    {
        if (path.empty())
            return;
        file_ = std::make_unique<TSafeFileWriter>(path);
        if (file_->Open() != 0)
            file_.reset();
    }
    bool Enabled() const { return file_ != nullptr; }
    void Add(std::string_view text)
    {
        if (!file_)
            return;
        buffer_.append(text);
        if (buffer_.size() >= 1 << 16)
            Flush();
    }
    void Finish()
    {
        if (!file_)
            return;
        Flush();
        file_->Commit();
        file_.reset();
    }

private:
    void Flush()
    {
        file_->Write(buffer_);
        buffer_.clear();
    }

    std::unique_ptr<TSafeFileWriter> file_;
    std::string buffer_;
};

// Buffered record output over the temporary database file; remembers the
// first failure and counts the bytes it was given.
class TRecordSink {
public:
    explicit TRecordSink(TSafeFileWriter& file) : file_(file) { buffer_.reserve(kChunk); }

    template <typename T>
    void Put(const T& record)
    {
        PutBytes(&record, sizeof(T));
    }
    template <typename T>
    void PutArray(const TArray<T>& items, int32_t count)
    {
        if (count > 0)
            PutBytes(items.Items(), size_t(count) * sizeof(T));
    }
    int Flush()
    {
        if (error_ == 0 && !buffer_.empty())
            error_ = file_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return error_;
    }
    int Error() const { return error_; }
    uint64_t Written() const { return written_; }

private:
    static constexpr size_t kChunk = 1 << 16;

    void PutBytes(const void* data, size_t size)
    {
        if (error_ != 0)
            return;
        const auto* p = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), p, p + size);
        written_ += size;
        if (buffer_.size() >= kChunk)
            Flush();
    }

    TSafeFileWriter& file_;
    std::vector<char> buffer_;
    uint64_t written_ = 0;
    int error_ = 0;
};

// ---- User waypoints ----------------------------------------------------------------

// Decimal degrees: the whole text must be a finite number in [-limit, limit].
// Text that is not a number would otherwise place a waypoint at 0 degrees.
bool ParseDegrees(std::string_view text, double limit, double& value)
{
    // from_chars takes a leading "-" but not a "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    const char* const last = text.data() + text.size();
    const auto r = std::from_chars(text.data(), last, value, std::chars_format::general);
    if (text.empty() || r.ec != std::errc() || r.ptr != last)
        return false;
    return std::isfinite(value) && std::fabs(value) <= limit;
}

// Drops trailing bytes outside 33..127, as ltrim drops leading ones: a
// waypoint file's ident and coordinates are plain ASCII, and what follows
// them (a degree sign, say) is no part of them.
char* TrimTrailingNonAscii(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && (static_cast<unsigned char>(text[n - 1]) <= 32 || static_cast<unsigned char>(text[n - 1]) > 127))
        --n;
    text[n] = '\0';
    return text;
}

bool IsTokenDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }

// The waypoint of one line (comment already cut off); false for a line that
// yields none: fewer than three tokens, an empty ident, a bad coordinate.
bool ParseWaypointLine(std::string_view line, _tag_fix_rec& rec)
{
    std::string_view tokens[3];
    int count = 0;
    size_t i = 0;
    while (count < 3) {
        while (i < line.size() && IsTokenDelimiter(line[i]))
            ++i;
        if (i >= line.size())
            break;
        const size_t start = i;
        while (i < line.size() && !IsTokenDelimiter(line[i]))
            ++i;
        tokens[count++] = line.substr(start, i - start);
    }
    if (count < 3)
        return false;

    // The ident: at most 7 characters, then trimmed of blanks, control
    // characters and bytes above 127 at both ends.
    char ident[8] = {};
    std::memcpy(ident, tokens[0].data(), std::min<size_t>(tokens[0].size(), 7));
    TrimTrailingNonAscii(ltrim(ident));
    if (ident[0] == '\0')
        return false;

    double coord[2];
    const double limits[2] = {90.0, 180.0};
    for (int k = 0; k < 2; ++k) {
        std::string text(tokens[k + 1]);
        TrimTrailingNonAscii(text.data());  // drops a trailing degree sign, among others
        if (!ParseDegrees(std::string_view(text.c_str()), limits[k], coord[k]))
            return false;
    }

    std::memset(&rec, 0, sizeof rec);
    rec.Kind = kcFix;
    rec.Size = sizeof(_tag_fix_rec);
    rec.Lat = degrees_to_packed(coord[0]);
    rec.Lon = degrees_to_packed(coord[1]);
    std::memcpy(rec.Ident, ident, sizeof rec.Ident);
    return true;
}

void WalkWaypointFolder(TNavaids& navaids, const std::filesystem::path& folder, int depth, TScanFolderVisits& visits)
{
    // Each real folder once, however many links lead to it.
    if (!visits.Enter(folder))
        return;
    const TScanFolderListing listing = ListScanFolder(folder, ".dat");
    if (depth < MaxScanFolderDepth) {
        for (const auto& name : listing.Folders)
            WalkWaypointFolder(navaids, folder / name, depth + 1, visits);
    }
    for (const auto& file : listing.Files)
        navaids.LoadUserWaypointFile((folder / file.Name).string());
}

// ---- Airway linking --------------------------------------------------------------------

double DistanceMetres(const TGpsNode& a, const TGpsNode& b)
{
    return gc_distance(a.Lat * kPackedToDegrees, a.Lon * kPackedToDegrees, b.Lat * kPackedToDegrees,
                       b.Lon * kPackedToDegrees);
}

// One neighbour of a segment, copied out of the packed record and back.
struct TNeighbour {
    const char* Label;  // "From" or "To"
    int32_t Lat;
    int32_t Lon;
    uint32_t Ident;
    uint16_t Region;

    void Clear()
    {
        Lat = 0;
        Lon = 0;
        Ident = 0;
        Region = 0;
    }
};

// The first waypoint, in collection order, of the given ident text (any
// region) less than 900 NM from node. Every key of that ident begins with
// "IDENT.", so they lie together in the collection starting where "IDENT."
// itself would go.
TGpsNodeObject* NearestByIdent(TNavaids& navaids, const TGpsNode& node, const char* ident, size_t identSize)
{
    const TNavaidKey prefix = MakeNavaidKey(ident, identSize, 0);  // region text "": "IDENT."
    const size_t length = KeyLength(prefix);
    const std::string_view text = FieldText(ident, identSize);
    for (int32_t i = navaids.GpsNodes.LowerBound(prefix); i < navaids.GpsNodes.Count(); ++i) {
        if (std::memcmp(navaids.GpsNodes.KeyAt(i).Bytes.data(), prefix.Bytes.data(), length) != 0)
            break;
        TGpsNodeObject* other = navaids.GpsNodes[i];
        if (FieldText(other->Ident) == text && DistanceMetres(node, *other) / 1852.0 < 900.0)
            return other;
    }
    return nullptr;
}

void LinkNeighbour(TNavaids& navaids, const TGpsNodeObject& node, TNeighbour& n, TTraceFile& trace,
                   TRouteLinkStats& stats)
{
    const std::string identText = IdentText(n.Ident);
    const std::string regionText = RegionText(n.Region);
    TGpsNode probe{};
    SetFixedString(probe.Ident, identText, false);

    const int32_t index = navaids.GpsNodes.IndexOfKey(MakeNavaidKey(probe.Ident, sizeof probe.Ident, n.Region));
    if (index >= 0) {
        const TGpsNodeObject* found = navaids.GpsNodes[index];
        const double nm = DistanceMetres(node, *found) / 1853.2;
        if (nm > 2800.0) {
            n.Clear();
            ++stats.Eliminated;
            return;
        }
        n.Lat = found->Lat;
        n.Lon = found->Lon;
        if (trace.Enabled()) {
            trace.Add(std::string("\t") + n.Label + ": " + regionText + "." + identText + " " +
                      Fixed(found->Lat * kPackedToDegrees, 4) + " " + Fixed(found->Lon * kPackedToDegrees, 4) +
                      ", dist: " + Fixed(nm, 0) + " nm");
        }
        return;
    }
    if (const TGpsNodeObject* nearby = NearestByIdent(navaids, node, probe.Ident, sizeof probe.Ident)) {
        n.Lat = nearby->Lat;
        n.Lon = nearby->Lon;
        n.Region = nearby->Region;
        return;
    }
    // Found nowhere: a segment towards a position 0 would run to 0°N 0°E.
    n.Clear();
    ++stats.Unresolved;
    if (trace.Enabled())
        trace.Add(std::string("\t") + n.Label + ": " + regionText + "." + identText + " not found, cleared");
}

} // namespace

// ---- Keys ---------------------------------------------------------------------------

namespace {

uint64_t HashOf(const TNavaidKey& Key)
{
    uint64_t a, b;
    std::memcpy(&a, Key.Bytes.data(), 8);
    std::memcpy(&b, Key.Bytes.data() + 8, 8);
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

} // namespace

size_t TNavaidKeySet::Find(const TNavaidKey& Key) const
{
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(HashOf(Key)) & mask;
    while (slots_[i].Used && !(slots_[i].Key == Key))
        i = (i + 1) & mask;
    return i;
}

bool TNavaidKeySet::Contains(const TNavaidKey& Key) const
{
    return !slots_.empty() && slots_[Find(Key)].Used;
}

void TNavaidKeySet::Reserve(size_t Count)
{
    if (Count * 2 <= slots_.size())
        return;
    size_t capacity = slots_.empty() ? 64 : slots_.size();
    while (capacity < Count * 2)
        capacity *= 2;
    std::vector<TSlot> old(capacity);
    old.swap(slots_);
    for (const TSlot& slot : old)
        if (slot.Used)
            slots_[Find(slot.Key)] = slot;
}

void TNavaidKeySet::InsertReserved(const TNavaidKey& Key)
{
    TSlot& slot = slots_[Find(Key)];
    if (!slot.Used) {
        slot = {Key, true};
        ++size_;
    }
}

TNavaidKey MakeNavaidKey(const char* Ident, size_t IdentSize, uint16_t Region)
{
    const std::string_view id = FieldText(Ident, std::min<size_t>(IdentSize, 8));
    TNavaidKey key = KeyOfText(id.data(), id.size());
    key.Bytes[id.size()] = '.';
    char rg[4];
    region_code_text(Region, rg);
    std::memcpy(key.Bytes.data() + id.size() + 1, rg, std::strlen(rg));
    return key;
}

TNavaidKey MakeIdentKey(const char* Ident, size_t IdentSize)
{
    const std::string_view id = FieldText(Ident, IdentSize);
    return KeyOfText(id.data(), id.size());
}

int32_t CompareNavaidKeys(const TNavaidKey& A, const TNavaidKey& B)
{
    return Sign(std::memcmp(A.Bytes.data(), B.Bytes.data(), A.Bytes.size()));
}

std::string NavaidKey(const char* Ident, size_t IdentSize, uint16_t Region)
{
    const TNavaidKey key = MakeNavaidKey(Ident, IdentSize, Region);
    return std::string(reinterpret_cast<const char*>(key.Bytes.data()), KeyLength(key));
}

int32_t CompareVor(const _tag_vor_rec* A, const _tag_vor_rec* B)
{
    return CompareNavaidKeys(MakeNavaidKey(A->Ident, sizeof A->Ident, A->Region),
                             MakeNavaidKey(B->Ident, sizeof B->Ident, B->Region));
}

int32_t CompareNdb(const _tag_ndb_rec* A, const _tag_ndb_rec* B)
{
    return CompareNavaidKeys(MakeNavaidKey(A->Ident, sizeof A->Ident, A->Region),
                             MakeNavaidKey(B->Ident, sizeof B->Ident, B->Region));
}

int32_t CompareIls(const _tag_ils_rec* A, const _tag_ils_rec* B)
{
    if (int32_t c = CompareNavaidKeys(MakeNavaidKey(A->Ident, sizeof A->Ident, A->Region),
                                      MakeNavaidKey(B->Ident, sizeof B->Ident, B->Region)))
        return c;
    return CompareBytes(*A, *B);
}

int32_t CompareUserWaypoint(const _tag_fix_rec* A, const _tag_fix_rec* B)
{
    return CompareNavaidKeys(MakeIdentKey(A->Ident, sizeof A->Ident), MakeIdentKey(B->Ident, sizeof B->Ident));
}

int32_t CompareAirport(TBuilderAirport* const* A, TBuilderAirport* const* B)
{
    return CompareNavaidKeys(MakeIdentKey((*A)->Ident, sizeof(*A)->Ident), MakeIdentKey((*B)->Ident, sizeof(*B)->Ident));
}

int32_t CompareGpsNode(TGpsNodeObject* const* A, TGpsNodeObject* const* B)
{
    const TGpsNode& a = **A;
    const TGpsNode& b = **B;
    return CompareNavaidKeys(MakeNavaidKey(a.Ident, sizeof a.Ident, a.Region),
                             MakeNavaidKey(b.Ident, sizeof b.Ident, b.Region));
}

namespace {

TNavaidKey KeyOfVor(const _tag_vor_rec& R) { return MakeNavaidKey(R.Ident, sizeof R.Ident, R.Region); }
TNavaidKey KeyOfNdb(const _tag_ndb_rec& R) { return MakeNavaidKey(R.Ident, sizeof R.Ident, R.Region); }
TNavaidKey KeyOfFix(const _tag_fix_rec& R) { return MakeIdentKey(R.Ident, sizeof R.Ident); }
TNavaidKey KeyOfAirport(TBuilderAirport* const& A) { return MakeIdentKey(A->Ident, sizeof A->Ident); }
TNavaidKey KeyOfGpsNode(TGpsNodeObject* const& G) { return MakeNavaidKey(G->Ident, sizeof G->Ident, G->Region); }

} // namespace

// ---- Collections -------------------------------------------------------------------------

TNavaids::TNavaids()
    : Vors(KeyOfVor), Ndbs(KeyOfNdb), UserWaypoints(KeyOfFix), Airports(KeyOfAirport), GpsNodes(KeyOfGpsNode)
{
    Markers.SetCompare(CompareMarker);
    Ils.SetCompare(CompareIls);
    Aprons.SetCompare(CompareApron);
    TaxiInfos.SetCompare(CompareTaxiInfo);
    Centers.SetCompare(CompareCenter);
}

TNavaids::~TNavaids()
{
    for (TBuilderAirport* p : Airports.Unordered())
        delete p;
    for (TApronObject* p : Aprons)
        delete p;
    for (TTaxiInfoObject* p : TaxiInfos)
        delete p;
    for (TControlCenterObject* p : Centers)
        delete p;
    for (TGpsNodeObject* p : GpsNodes.Unordered())
        delete p;
}

int32_t TNavaids::AddVor(const _tag_vor_rec& Rec) { return Vors.Add(Rec); }
int32_t TNavaids::AddNdb(const _tag_ndb_rec& Rec) { return Ndbs.Add(Rec); }
int32_t TNavaids::AddUserWaypoint(const _tag_fix_rec& Rec) { return UserWaypoints.Add(Rec); }
int32_t TNavaids::AddIls(const _tag_ils_rec& Rec) { return Ils.Add(Rec); }

int32_t TNavaids::AddMarker(uint16_t Kind, int32_t Lat, int32_t Lon)
{
    _tag_imo_rec rec{};
    rec.Kind = Kind;
    rec.Size = sizeof(_tag_imo_rec);
    rec.Lat = Lat;
    rec.Lon = Lon;
    return Markers.Add(rec);
}

namespace {

// The array takes the pointer only when Add accepts it; otherwise (a
// duplicate, or an allocation failure) the unique_ptr still frees the object.
template <typename TItems, typename T>
int32_t AddOwned(TItems& items, std::unique_ptr<T> object)
{
    if (!object)
        return -1;
    const int32_t r = items.Add(object.get());
    if (r >= 0)
        object.release();
    return r;
}

} // namespace

int32_t TNavaids::AddAirport(std::unique_ptr<TBuilderAirport> Airport) { return AddOwned(Airports, std::move(Airport)); }
int32_t TNavaids::AddGpsNode(std::unique_ptr<TGpsNodeObject> Node) { return AddOwned(GpsNodes, std::move(Node)); }
int32_t TNavaids::AddApron(std::unique_ptr<TApronObject> Apron) { return AddOwned(Aprons, std::move(Apron)); }
int32_t TNavaids::AddTaxiInfo(std::unique_ptr<TTaxiInfoObject> TaxiInfo)
{
    return AddOwned(TaxiInfos, std::move(TaxiInfo));
}
int32_t TNavaids::AddCenter(std::unique_ptr<TControlCenterObject> Center) { return AddOwned(Centers, std::move(Center)); }

std::string GetUserDataFolder() { return GetDataFolder() + "/"; }

// ---- User waypoints --------------------------------------------------------------------------

void TNavaids::LoadUserWaypointFolder(const std::string& Folder)
{
    TScanFolderVisits visits;
    WalkWaypointFolder(*this, std::filesystem::path(Folder), 0, visits);
}

int32_t TNavaids::LoadUserWaypointFile(const std::string& Path)
{
    // A line of text a waypoint: 64 MiB is over a million of them.
    constexpr uint64_t kMaxUserWaypointFileBytes = 64u << 20;
    std::string text;
    if (ReadWholeFile(Path, text, kMaxUserWaypointFileBytes) != 0)
        return 0;
    return LoadUserWaypointText(text);
}

int32_t TNavaids::LoadUserWaypointText(const std::string& Text)
{
    int32_t added = 0;
    size_t pos = 0;
    while (pos < Text.size()) {
        // A line ends at CR or LF (a stray NUL ends it too).
        size_t end = pos;
        while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n' && Text[end] != '\0')
            ++end;
        std::string_view line(Text.data() + pos, end - pos);
        pos = end + 1;
        if (const size_t comment = line.find_first_of(";#"); comment != std::string_view::npos)
            line = line.substr(0, comment);
        _tag_fix_rec rec;
        if (ParseWaypointLine(line, rec) && AddUserWaypoint(rec) >= 0)
            ++added;
    }
    return added;
}

// ---- Airway linking --------------------------------------------------------------------------

std::string RouteTracePath(const std::string& OutputPath)
{
    const size_t slash = OutputPath.find_last_of('/');
    if (slash == std::string::npos)
        return "rtfile.txt";
    return OutputPath.substr(0, slash + 1) + "rtfile.txt";
}

TRouteLinkStats LinkRoutes(TNavaids& Navaids, const std::string& TracePath, TProgressCallback Callback, void* Thread)
{
    static const char* const kStage = "Computing routes and intersections";
    TRouteLinkStats stats;
    TTraceFile trace(TracePath);
    const int32_t n = Navaids.GpsNodes.Count();
    if (Callback)
        Callback(Thread, kStage, -1, n);
    for (int32_t r = 0; r < n; ++r) {
        TGpsNodeObject* node = Navaids.GpsNodes[r];
        if (node->Segments.Count() > 0) {
            if (trace.Enabled()) {
                trace.Add("GPS ID: " + std::string(FieldText(node->Ident)) + ", region: " + RegionText(node->Region) +
                          ", lat=" + Fixed(node->Lat * kPackedToDegrees, 6) +
                          " lon=" + Fixed(node->Lon * kPackedToDegrees, 6) + "\n");
            }
            node->Segments.SetCompare(CompareSegment);
            node->Segments.Sort();
        }
        for (_tag_rte_rec_v4& seg : node->Segments) {
            if (trace.Enabled()) {
                trace.Add(std::string(seg.Kind == kcJetRoute ? "H" : "L") + " Route " +
                          std::string(FieldText(seg.Name)) + "\n");
            }
            if (seg.PrevIdent != 0) {
                TNeighbour from{"From", seg.PrevLat, seg.PrevLon, seg.PrevIdent, seg.PrevRegion};
                LinkNeighbour(Navaids, *node, from, trace, stats);
                seg.PrevLat = from.Lat;
                seg.PrevLon = from.Lon;
                seg.PrevIdent = from.Ident;
                seg.PrevRegion = from.Region;
            }
            if (seg.NextIdent != 0) {
                TNeighbour to{"To", seg.NextLat, seg.NextLon, seg.NextIdent, seg.NextRegion};
                LinkNeighbour(Navaids, *node, to, trace, stats);
                seg.NextLat = to.Lat;
                seg.NextLon = to.Lon;
                seg.NextIdent = to.Ident;
                seg.NextRegion = to.Region;
            } else {
                seg.NextLat = 0;
                seg.NextLon = 0;
            }
            trace.Add("\n");
        }
        if (Callback)
            Callback(Thread, kStage, r, n);
    }
    if (stats.Eliminated > 0)
        trace.Add("\n\n" + std::to_string(stats.Eliminated) + " unflyable routes eliminated\n");
    if (stats.Unresolved > 0)
        trace.Add("\n" + std::to_string(stats.Unresolved) + " unresolved route neighbours cleared\n");
    trace.Finish();
    return stats;
}

// ---- Database writer ------------------------------------------------------------------------------

int TNavaids::SaveDatabase(const std::string& Path, TProgressCallback Callback, void* Thread)
{
    TSafeFileWriter file(Path);  // removes its temporary file unless committed
    if (int rc = file.Open())
        return rc;

    LoadUserWaypointFolder(GetUserDataFolder());

    // Store every count the file announces, then bring the collections kept
    // in arrival order into their total orders.
    for (TBuilderAirport* a : Airports) {
        a->RunwayCount = Count16(a->Runways.Count());
        a->FreqCount = Count16(a->Frequencies.Count());
        a->ParkingCount = Count16(a->Parkings.Count());
    }
    for (TGpsNodeObject* g : GpsNodes) {
        g->Segments.SetCompare(CompareSegment);
        g->Segments.Sort();
        g->RouteCount = Count16(g->Segments.Count());
    }
    for (TApronObject* a : Aprons)
        a->PointCount = Count16(a->Points.Count());
    for (TTaxiInfoObject* t : TaxiInfos) {
        t->PointCount = Count16(t->Points.Count());
        t->PathCount = Count16(t->Paths.Count());
    }
    for (TControlCenterObject* c : Centers)
        c->PointCount = Count16(c->Points.Count());
    Ils.Sort();
    Markers.Sort();
    Aprons.Sort();
    TaxiInfos.Sort();
    Centers.Sort();

    // Lay the sections out first, so the finished head goes out at once.
    TNavDbHeader header = MakeNavDbHeader();
    uint64_t end = NavDbHeaderSize;
    auto place = [&](int section, int32_t count, uint64_t bytes) {
        if (count <= 0)
            return;
        header.Sections[section].Offset = static_cast<uint32_t>(end);
        header.Sections[section].Count = static_cast<uint32_t>(count);
        end += bytes;
    };
    place(nsVor, Vors.Count(), uint64_t(Vors.Count()) * sizeof(_tag_vor_rec));
    place(nsNdb, Ndbs.Count(), uint64_t(Ndbs.Count()) * sizeof(_tag_ndb_rec));
    place(nsIls, Ils.Count(), uint64_t(Ils.Count()) * sizeof(_tag_ils_rec));
    uint64_t bytes = 0;
    for (const TBuilderAirport* a : Airports)
        bytes += a->TotalSize();
    place(nsAirport, Airports.Count(), bytes);
    bytes = 0;
    for (const TGpsNodeObject* g : GpsNodes)
        bytes += g->TotalSize();
    place(nsGps, GpsNodes.Count(), bytes);
    bytes = 0;
    for (const TApronObject* a : Aprons)
        bytes += a->TotalSize();
    place(nsApron, Aprons.Count(), bytes);
    bytes = 0;
    for (const TTaxiInfoObject* t : TaxiInfos)
        bytes += t->TotalSize();
    place(nsTaxiway, TaxiInfos.Count(), bytes);
    bytes = 0;
    for (const TControlCenterObject* c : Centers)
        bytes += c->TotalSize();
    place(nsControlCenter, Centers.Count(), bytes);
    place(nsMarker, Markers.Count(), uint64_t(Markers.Count()) * sizeof(_tag_imo_rec));
    place(nsUserWaypoint, UserWaypoints.Count(), uint64_t(UserWaypoints.Count()) * sizeof(_tag_fix_rec));
    // Offsets are 32-bit: a file that cannot address its end is not written.
    if (end > std::numeric_limits<uint32_t>::max())
        return ERROR_FILE_TOO_LARGE;

    TRecordSink out(file);
    out.Put(header);
    auto stage = [&](const char* text, int32_t count) {
        if (Callback && count > 0)
            Callback(Thread, text, -1, count);
    };
    auto step = [&](const char* text, int32_t i, int32_t count) {
        if (Callback)
            Callback(Thread, text, i, count);
    };

    const char* text = "Writing VOR";
    stage(text, Vors.Count());
    for (int32_t i = 0; i < Vors.Count() && !out.Error(); ++i) {
        out.Put(Vors[i]);
        step(text, i, Vors.Count());
    }
    text = "Writing NDB";
    stage(text, Ndbs.Count());
    for (int32_t i = 0; i < Ndbs.Count() && !out.Error(); ++i) {
        out.Put(Ndbs[i]);
        step(text, i, Ndbs.Count());
    }
    text = "Writing ILS";
    stage(text, Ils.Count());
    for (int32_t i = 0; i < Ils.Count() && !out.Error(); ++i) {
        out.Put(Ils[i]);
        step(text, i, Ils.Count());
    }
    text = "Writing Airports";
    stage(text, Airports.Count());
    for (int32_t i = 0; i < Airports.Count() && !out.Error(); ++i) {
        const TBuilderAirport& a = *Airports[i];
        out.Put<TAirportInfo>(a);
        out.PutArray(a.Runways, a.RunwayCount);
        out.PutArray(a.Frequencies, a.FreqCount);
        out.PutArray(a.Parkings, a.ParkingCount);
        step(text, i, Airports.Count());
    }
    text = "Writing Intersections and Routes";
    stage(text, GpsNodes.Count());
    for (int32_t i = 0; i < GpsNodes.Count() && !out.Error(); ++i) {
        step(text, i, GpsNodes.Count());
        const TGpsNodeObject& g = *GpsNodes[i];
        out.Put<TGpsNode>(g);
        out.PutArray(g.Segments, g.RouteCount);
    }
    text = "Writing Apron Polygons";
    stage(text, Aprons.Count());
    for (int32_t i = 0; i < Aprons.Count() && !out.Error(); ++i) {
        const TApronObject& a = *Aprons[i];
        out.Put<TApronInfo>(a);
        out.PutArray(a.Points, a.PointCount);
        step(text, i, Aprons.Count());
    }
    text = "Writing Taxiways";
    stage(text, TaxiInfos.Count());
    for (int32_t i = 0; i < TaxiInfos.Count() && !out.Error(); ++i) {
        const TTaxiInfoObject& t = *TaxiInfos[i];
        out.Put<taxi_info_t>(t);
        out.PutArray(t.Paths, t.PathCount);
        out.PutArray(t.Points, t.PointCount);
        step(text, i, TaxiInfos.Count());
    }
    text = "Writing Control Centers";
    stage(text, Centers.Count());
    for (int32_t i = 0; i < Centers.Count() && !out.Error(); ++i) {
        const TControlCenterObject& c = *Centers[i];
        out.Put<TControlCenterInfo>(c);
        out.PutArray(c.Points, c.PointCount);
        step(text, i, Centers.Count());
    }
    text = "Writing Markers";
    stage(text, Markers.Count());
    for (int32_t i = 0; i < Markers.Count() && !out.Error(); ++i) {
        out.Put(Markers[i]);
        step(text, i, Markers.Count());
    }
    text = "Writing User's Waypoints";
    stage(text, UserWaypoints.Count());
    for (int32_t i = 0; i < UserWaypoints.Count() && !out.Error(); ++i) {
        out.Put(UserWaypoints[i]);
        step(text, i, UserWaypoints.Count());
    }

    if (int rc = out.Flush())
        return rc;
    // The head announced exactly these bytes; anything else is a fault here,
    // and a file that disagrees with its head must not replace a good one.
    if (out.Written() != end)
        return ERROR_INVALID_DATA;
    return file.Commit();
}
