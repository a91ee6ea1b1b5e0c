// The rows of the database window: which navaids of the navaid index it
// lists (all in view, or those matching a search text as a substring, a
// wildcard pattern or a regular expression), in which order (by title,
// name or kind), and what each row reads. A row is a position in the navaid
// index; the objects stay in their layers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomGlobe3;
class TGlobeLayer;
class TGlobeObject;
class TNavaidObject;
class TNavIndex;

// The growable list of rows: 32-bit positions into the navaid index.
// Appending to a full list grows it by 4 up to a capacity of 8, by 16 up
// to 64, then by a quarter.
class TNavRowList {
public:
    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(rows_.size()); }
    int32_t operator[](int Row) const { return rows_[static_cast<size_t>(Row)]; }
    void Append(int32_t Position);
    void Swap(int A, int B);
    void Set(int Row, int32_t Position) { rows_[static_cast<size_t>(Row)] = Position; }
    // Count and capacity 0, storage released.
    void Clear();

private:
    void Grow();

    std::vector<int32_t> rows_;  // size() is the capacity
    int count_ = 0;
};

// How the search text is matched.
enum TSearchMode : int32_t {
    smSimple = 0,   // substring of the ident or the name
    smPattern = 1,  // wildcard pattern ("*", "?") over the whole ident or name
    smRegex = 2,    // regular expression
    smNone = 3,     // no search: the navaids in the map view
};

// The navaid layers by kind code (1 NDB, 2 ILS, 3 VOR, 4 airports, 9
// intersections, 23 user fixes) and the index over them; all borrowed.
class TNavRowSource {
public:
    static constexpr int KindSlots = 24;

    void SetNavLayer(TGlobeLayer* Layer, int Kind);
    TGlobeLayer* NavLayer(int Kind) const;
    void SetNavIndex(const TNavIndex* Index) { index_ = Index; }
    const TNavIndex* NavIndex() const { return index_; }
    // The object of an index position, nullptr for a position outside the
    // index or a kind without a layer.
    TGlobeObject* Object(int32_t Position) const;
    // The kind code of an index position (0 outside the index).
    int Kind(int32_t Position) const;

private:
    TGlobeLayer* layers_[KindSlots] = {};
    const TNavIndex* index_ = nullptr;
};

// The two texts a navaid is listed and searched by, as its record holds
// them (Windows-1252): an airport's ICAO code and name, a VOR's, NDB's or
// ILS's ident and name, an intersection's or user fix's ident twice. False
// (texts empty) for any other object.
struct TNavaidTexts {
    std::string Ident;
    std::string Name;
};
bool GetNavaidTexts(const TGlobeObject* Object, TNavaidTexts& Texts);

// The row text: ident, " @ ", name (UTF-8).
std::string NavaidRowText(const TGlobeObject* Object);

// Lower case of a text in Windows-1252: ASCII letters and the accented
// capitals of the code page.
std::string AnsiLowerCase(std::string Text);

// A search text (lower-cased) against a navaid's texts, lower-cased the
// same way: smSimple finds it anywhere in the ident or the name, smPattern
// matches the whole ident or the whole name; other modes match nothing. An
// ILS is searched by its ident only.
bool MatchesSearchText(const TGlobeObject* Object, const std::string& Search, int32_t Mode);

// A regular expression compiled once for many navaids: case-insensitive,
// "^" and "$" never match at the ends of the texts.
class TNavRegex {
public:
    TNavRegex();
    ~TNavRegex();
    TNavRegex(const TNavRegex&) = delete;
    TNavRegex& operator=(const TNavRegex&) = delete;

    // False when the pattern does not compile (nothing then matches).
    bool Compile(const std::string& Pattern);
    bool Compiled() const { return compiled_; }
    bool Matches(const std::string& Text) const;
    // The ident or the name of the navaid (an ILS's ident twice) matches.
    bool MatchesNavaid(const TGlobeObject* Object) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    bool compiled_ = false;
};

// Fills Rows (which the caller has emptied) in index order: with an empty
// search text every position whose navaid InView accepts; otherwise the
// positions whose navaid matches the search text (by MatchesSearchText, or
// as a regular expression in smRegex, where a pattern that does not compile
// lists nothing).
using TInViewTest = std::function<bool(int Kind, TGlobeObject& Object)>;

// Whether the object shows in the map's current view under its projection.
// A navaid is one point: it shows when that point projects onto the canvas
// (its bounds are only a few pixels round it); any other object when the
// projection reports its bounds visible.
bool ObjectInMapView(TCustomGlobe3& Map, TGlobeObject& Object);
void BuildRows(const TNavRowSource& Source, const std::string& Search, int32_t Mode, const TInViewTest& InView,
               TNavRowList& Rows);

// The sort orders: 0 by title (byte order, so upper-case airport codes
// come before lower-case idents), 1 by display name, 2 by kind code.
int CompareByTitle(const TNavaidObject& A, const TNavaidObject& B);
int CompareByName(const TNavaidObject& A, const TNavaidObject& B);
int CompareByKind(const TNavaidObject& A, const TNavaidObject& B);
using TNavCompare = int (*)(const TNavaidObject&, const TNavaidObject&);
// The comparison of a sort choice (0, 1, 2; others by title).
TNavCompare SortComparison(int Choice);

// Sorts the rows by their navaids; equal keys keep no particular order.
// Rows whose navaid cannot be found (or is no navaid object) go first. Nothing for fewer than two rows.
void SortRows(const TNavRowSource& Source, TNavCompare Compare, TNavRowList& Rows);
