// The database window's rows (see navrows.h). The regular expressions go
// through PCRE2's POSIX interface, kept to this file: its regcomp names
// would clash with the C library's own.
#include "navdbtools/navrows.h"

#include <pcre2posix.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "core/kvxconst.h"
#include "core/kvxutils.h"
#include "map/Globe3core.h"
#include "map/TGProject.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "platform/cp1252.h"

// ---------------------------------------------------------------------------
// Row list

void TNavRowList::Grow()
{
    const int capacity = Capacity();
    const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
    rows_.resize(static_cast<size_t>(capacity + delta), 0);
}

void TNavRowList::Append(int32_t Position)
{
    if (count_ == Capacity())
        Grow();
    rows_[static_cast<size_t>(count_++)] = Position;
}

void TNavRowList::Swap(int A, int B)
{
    std::swap(rows_[static_cast<size_t>(A)], rows_[static_cast<size_t>(B)]);
}

void TNavRowList::Clear()
{
    std::vector<int32_t>().swap(rows_);
    count_ = 0;
}

// ---------------------------------------------------------------------------
// Source

void TNavRowSource::SetNavLayer(TGlobeLayer* Layer, int Kind)
{
    if (Kind >= 0 && Kind < KindSlots)
        layers_[Kind] = Layer;
}

TGlobeLayer* TNavRowSource::NavLayer(int Kind) const
{
    return Kind >= 0 && Kind < KindSlots ? layers_[Kind] : nullptr;
}

int TNavRowSource::Kind(int32_t Position) const
{
    if (!index_ || Position < 0 || Position >= index_->Count())
        return 0;
    return index_->Items()[static_cast<size_t>(Position)].Kind;
}

TGlobeObject* TNavRowSource::Object(int32_t Position) const
{
    if (!index_ || Position < 0 || Position >= index_->Count())
        return nullptr;
    const TNavIndexEntry& entry = index_->Items()[static_cast<size_t>(Position)];
    const TGlobeLayer* layer = NavLayer(entry.Kind);
    return layer ? layer->GetObject(entry.ObjectIndex) : nullptr;
}

// ---------------------------------------------------------------------------
// Texts

bool GetNavaidTexts(const TGlobeObject* Object, TNavaidTexts& Texts)
{
    Texts = {};
    if (auto* airport = dynamic_cast<const TAirportObject*>(Object)) {
        Texts = {airport->Record().GetIdent(), airport->Record().GetName()};
    } else if (auto* vor = dynamic_cast<const TVorObject*>(Object)) {
        Texts = {vor->Record().GetIdent(), vor->Record().GetName()};
    } else if (auto* ndb = dynamic_cast<const TNdbObject*>(Object)) {
        Texts = {ndb->Record().GetIdent(), ndb->Record().GetName()};
    } else if (auto* ils = dynamic_cast<const TIlsObject*>(Object)) {
        Texts = {ils->Record().GetIdent(), ils->Record().GetName()};
    } else if (auto* gps = dynamic_cast<const TGpsObject*>(Object)) {
        Texts = {gps->Record().GetIdent(), gps->Record().GetIdent()};
    } else if (auto* fix = dynamic_cast<const TFixObject*>(Object)) {
        Texts = {fix->Record().GetIdent(), fix->Record().GetIdent()};
    } else {
        return false;
    }
    return true;
}

std::string NavaidRowText(const TGlobeObject* Object)
{
    TNavaidTexts texts;
    GetNavaidTexts(Object, texts);
    return Cp1252ToUtf8(texts.Ident + " @ " + texts.Name);
}

namespace {

// A record's character field up to its first NUL, without copying.
template <size_t N>
std::string_view Field(const char (&Chars)[N])
{
    return {Chars, strnlen(Chars, N)};
}

// The texts searched, as views into the record: an ILS by its ident alone,
// every other navaid by ident and name. Searching a world of navaids reads
// them once per navaid, so nothing is copied here.
struct TSearchTexts {
    std::string_view Ident;
    std::string_view Name;
};

bool SearchTexts(const TGlobeObject* Object, TSearchTexts& Texts)
{
    // Intersections first: they are most of a database.
    if (auto* gps = dynamic_cast<const TGpsObject*>(Object))
        Texts = {Field(gps->Record().Ident), Field(gps->Record().Ident)};
    else if (auto* airport = dynamic_cast<const TAirportObject*>(Object))
        Texts = {Field(airport->Record().Ident), Field(airport->Record().Name)};
    else if (auto* vor = dynamic_cast<const TVorObject*>(Object))
        Texts = {Field(vor->Record().Ident), Field(vor->Record().Name)};
    else if (auto* ndb = dynamic_cast<const TNdbObject*>(Object))
        Texts = {Field(ndb->Record().Ident), Field(ndb->Record().Name)};
    else if (auto* ils = dynamic_cast<const TIlsObject*>(Object))
        Texts = {Field(ils->Record().Ident), Field(ils->Record().Ident)};
    else if (auto* fix = dynamic_cast<const TFixObject*>(Object))
        Texts = {Field(fix->Record().Ident), Field(fix->Record().Ident)};
    else
        return false;
    return true;
}

// AnsiLowerCase of a record field into a buffer that holds any field.
class TLowerField {
public:
    explicit TLowerField(std::string_view Text) : size_(std::min(Text.size(), sizeof chars_))
    {
        for (size_t i = 0; i < size_; ++i)
            chars_[i] = LowerChar(static_cast<unsigned char>(Text[i]));
    }
    std::string_view View() const { return {chars_, size_}; }

private:
    static char LowerChar(unsigned char b)
    {
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            return static_cast<char>(b + 32);
        if (b == 0x8A || b == 0x8C || b == 0x8E)  // S, OE, Z with caron or ligature
            return static_cast<char>(b + 16);
        if (b == 0x9F)  // Y with diaeresis
            return static_cast<char>(0xFF);
        return static_cast<char>(b);
    }

    char chars_[64];
    size_t size_;
};

} // namespace

std::string AnsiLowerCase(std::string Text)
{
    std::string lower;
    for (size_t at = 0; at < Text.size(); at += 64)
        lower += TLowerField(std::string_view(Text).substr(at, 64)).View();
    return lower;
}

bool MatchesSearchText(const TGlobeObject* Object, const std::string& Search, int32_t Mode)
{
    TSearchTexts texts;
    if ((Mode != smSimple && Mode != smPattern) || !SearchTexts(Object, texts))
        return false;
    // The search text is lower-cased by the window as the user typed it;
    // the navaid's texts get the same lower-casing, accented capitals included.
    const TLowerField ident(texts.Ident);
    const TLowerField name(texts.Name);
    if (Mode == smSimple)
        return ident.View().find(Search) != std::string_view::npos ||
               name.View().find(Search) != std::string_view::npos;
    return WildcardMatch(std::string(ident.View()), Search) || WildcardMatch(std::string(name.View()), Search);
}

// ---------------------------------------------------------------------------
// Regular expressions

struct TNavRegex::TImpl {
    regex_t Compiled{};
};

TNavRegex::TNavRegex() : impl_(std::make_unique<TImpl>()) {}

TNavRegex::~TNavRegex()
{
    if (compiled_)
        regfree(&impl_->Compiled);
}

bool TNavRegex::Compile(const std::string& Pattern)
{
    if (compiled_) {
        regfree(&impl_->Compiled);
        compiled_ = false;
    }
    // A pattern holding NUL cannot be handed over whole: it matches nothing.
    if (Pattern.find('\0') != std::string::npos)
        return false;
    compiled_ = regcomp(&impl_->Compiled, Pattern.c_str(), REG_ICASE) == 0;
    return compiled_;
}

bool TNavRegex::Matches(const std::string& Text) const
{
    return compiled_ && regexec(&impl_->Compiled, Text.c_str(), 0, nullptr, REG_NOTBOL | REG_NOTEOL) == 0;
}

bool TNavRegex::MatchesNavaid(const TGlobeObject* Object) const
{
    TSearchTexts texts;
    if (!compiled_ || !SearchTexts(Object, texts))
        return false;
    // The fields hold no terminator when full: each is matched from a
    // terminated copy on the stack.
    for (const std::string_view text : {texts.Ident, texts.Name}) {
        char chars[64];
        const size_t n = std::min(text.size(), sizeof chars - 1);
        std::memcpy(chars, text.data(), n);
        chars[n] = '\0';
        if (regexec(&impl_->Compiled, chars, 0, nullptr, REG_NOTBOL | REG_NOTEOL) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Building and sorting

bool ObjectInMapView(TCustomGlobe3& Map, TGlobeObject& Object)
{
    TPrjModel* model = Map.GetProjectionModel();
    if (!model)
        return false;
    if (dynamic_cast<TSinglePointObject*>(&Object) && Object.GetPointCount() > 0) {
        // One projection instead of the four corners of the bounds: a world
        // of navaids is tested each time the window opens.
        if (!model->GeoToPixel(Object.GetPoint(0), 0))
            return false;
        const TScreenPoint p = PointBuffer().At(0);
        return p.X >= 0 && p.Y >= 0 && p.X < Map.CanvasWidth() && p.Y < Map.CanvasHeight();
    }
    if ((Object.State & osBoundsValid) == 0)
        Object.UpdateBounds();
    uint8_t clipCode = 0;
    return model->RectVisible(Object.Bounds, nullptr, clipCode);
}

void BuildRows(const TNavRowSource& Source, const std::string& Search, int32_t Mode, const TInViewTest& InView,
               TNavRowList& Rows)
{
    const TNavIndex* index = Source.NavIndex();
    if (!index)
        return;
    TNavRegex regex;
    if (!Search.empty() && Mode == smRegex && !regex.Compile(Search))
        return;  // a pattern that does not compile lists nothing
    const int count = index->Count();
    for (int32_t position = 0; position < count; ++position) {
        TGlobeObject* object = Source.Object(position);
        if (!object)
            continue;
        bool listed;
        if (Search.empty())
            listed = InView && InView(Source.Kind(position), *object);
        else if (Mode != smRegex)
            listed = MatchesSearchText(object, Search, Mode);
        else
            listed = regex.MatchesNavaid(object);
        if (listed)
            Rows.Append(position);
    }
}

namespace {

// Byte order of two texts, as unsigned characters.
int CompareBytes(const std::string& A, const std::string& B)
{
    const int c = A.compare(B);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A row while it is sorted. The key orders the rows as the comparison does
// as far as it goes: the first sixteen bytes of the text (big-endian,
// zero-padded, so shorter texts come first as in byte order), or the kind
// code. Rows with equal keys need their objects' texts only when a text is
// longer than the key, which keeps a sort of a world's navaids in the cache.
struct TSortEntry {
    uint64_t High;
    uint64_t Low;
    const TNavaidObject* Object;
    int32_t Position;
    bool Whole;  // the key holds the whole text (or the kind)
};

// The first sixteen bytes of Text as two big-endian numbers.
void SetTextKey(TSortEntry& Entry, const std::string& Text)
{
    unsigned char bytes[16] = {};
    std::memcpy(bytes, Text.data(), std::min<size_t>(Text.size(), sizeof bytes));
    uint64_t high = 0;
    uint64_t low = 0;
    std::memcpy(&high, bytes, 8);
    std::memcpy(&low, bytes + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
        high = __builtin_bswap64(high);
        low = __builtin_bswap64(low);
    }
    Entry.High = high;
    Entry.Low = low;
    Entry.Whole = Text.size() <= sizeof bytes;
}

// The navaid object of a row. The navaid layers hold six classes, known
// by their exact type without the walk of a dynamic_cast (a sort looks at a
// world of them); any other object takes the walk.
const TNavaidObject* AsNavaid(const TGlobeObject* Object)
{
    if (!Object)
        return nullptr;
    const std::type_info& type = typeid(*Object);
    if (type == typeid(TGpsObject) || type == typeid(TAirportObject) || type == typeid(TVorObject) ||
        type == typeid(TNdbObject) || type == typeid(TIlsObject) || type == typeid(TFixObject))
        return static_cast<const TNavaidObject*>(Object);
    return dynamic_cast<const TNavaidObject*>(Object);
}

class TEntryCompare {
public:
    explicit TEntryCompare(TNavCompare Full) : full_(Full) {}
    // A missing object sorts before every other.
    int operator()(const TSortEntry& A, const TSortEntry& B) const
    {
        if (!A.Object || !B.Object)
            return (A.Object ? 1 : 0) - (B.Object ? 1 : 0);
        if (A.High != B.High)
            return A.High < B.High ? -1 : 1;
        if (A.Low != B.Low)
            return A.Low < B.Low ? -1 : 1;
        return A.Whole && B.Whole ? 0 : full_(*A.Object, *B.Object);
    }

private:
    TNavCompare full_;
};

// Partition around the middle row, taken once; equal keys stop both scans
// and are not swapped, so long runs of one key (sorting by kind) still
// split in the middle. The smaller part is sorted by recursion, the larger
// by the loop, which keeps the stack shallow.
void QuickSort(std::vector<TSortEntry>& A, int L, int R, const TEntryCompare& Compare)
{
    while (L < R) {
        const TSortEntry pivot = A[static_cast<size_t>((L + R) / 2)];
        int i = L;
        int j = R;
        do {
            while (Compare(pivot, A[static_cast<size_t>(i)]) > 0)
                ++i;
            while (Compare(A[static_cast<size_t>(j)], pivot) > 0)
                --j;
            if (i <= j) {
                if (Compare(A[static_cast<size_t>(j)], A[static_cast<size_t>(i)]) != 0)
                    std::swap(A[static_cast<size_t>(i)], A[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - L < R - i) {
            if (L < j)
                QuickSort(A, L, j, Compare);
            L = i;
        } else {
            if (i < R)
                QuickSort(A, i, R, Compare);
            R = j;
        }
    }
}

} // namespace

int CompareByTitle(const TNavaidObject& A, const TNavaidObject& B)
{
    return CompareBytes(A.Title, B.Title);
}

int CompareByName(const TNavaidObject& A, const TNavaidObject& B)
{
    return CompareBytes(A.DisplayName, B.DisplayName);
}

int CompareByKind(const TNavaidObject& A, const TNavaidObject& B)
{
    return A.KindCode - B.KindCode;
}

TNavCompare SortComparison(int Choice)
{
    switch (Choice) {
    case 1: return CompareByName;
    case 2: return CompareByKind;
    default: return CompareByTitle;
    }
}

void SortRows(const TNavRowSource& Source, TNavCompare Compare, TNavRowList& Rows)
{
    const int count = Rows.Count();
    if (count < 2)
        return;
    std::vector<TSortEntry> entries(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        TSortEntry& e = entries[static_cast<size_t>(r)];
        e = {0, 0, AsNavaid(Source.Object(Rows[r])), Rows[r], false};
        if (!e.Object)
            continue;
        if (Compare == CompareByTitle) {
            SetTextKey(e, e.Object->Title);
        } else if (Compare == CompareByName) {
            SetTextKey(e, e.Object->DisplayName);
        } else if (Compare == CompareByKind) {
            e.High = static_cast<uint64_t>(int64_t{e.Object->KindCode} - INT32_MIN);
            e.Whole = true;
        }
    }
    QuickSort(entries, 0, count - 1, TEntryCompare(Compare));
    for (int r = 0; r < count; ++r)
        Rows.Set(r, entries[static_cast<size_t>(r)].Position);
}
