// The database window's rows: the growth of the row list, the filters (map
// view, substring, wildcard pattern, regular expression), the sort orders
// and what a row reads. One small database of ten navaids serves them all;
// search texts are given lower-cased, as the window keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "map/navaids.h"
#include "navdbtools/navrows.h"
#include "tests/map/navtestmap.h"

namespace {

class NavRows : public ::testing::Test {
protected:
    NavRows()
    {
        // Each layer in the loader's order; the index lists airports, NDB,
        // VOR, ILS, intersections and fixes in turn.
        for (const auto& [ident, name] : {std::pair{"EGLL", "LONDON HEATHROW"}, {"KJFK", "JOHN F KENNEDY INTL"},
                                          {"LSZH", "Z\xDCRICH"}})  // Windows-1252 U with diaeresis
            Add<TAirportObject>(map.AirportLayer, AirportRec(ident, 47, 8, name));
        // Ten navaids are added: three airports, one NDB, two VOR, one ILS, two intersections and
        // one fix, at index positions 0 to 9 in this order.
        Add<TNdbObject>(map.NdbLayer, NdbRec("KF", "ED", 50, 8, 415, "KILO FOX"));
        Add<TVorObject>(map.VorLayer, VorRec("ABC", "ED", 50, 8, 114'000'000, "ALPHA"));
        Add<TVorObject>(map.VorLayer, VorRec("JFK", "K6", 40, -73, 115'900'000, "KENNEDY"));
        Add<TIlsObject>(map.IlsLayer, IlsRec("IJFK", 40, -73, ilsLocalizer, "JFK ILS 04L"));
        Add<TGpsObject>(map.GpsLayer, GpsRec("JFKAA", "ED", 50, 8));
        Add<TGpsObject>(map.GpsLayer, GpsRec("KAFEE", "ED", 50, 8));
        Add<TFixObject>(map.FixLayer, FixRec("MYJFK01", 50, 8));
        // Layers are registered in a different order than they were filled; rows still follow the
        // index order.
        for (const auto& [layer, kind] : {std::pair<TGlobeLayer*, int>{map.NdbLayer, kcNdb}, {map.IlsLayer, kcIls},
                                          {map.VorLayer, kcVor}, {map.AirportLayer, kcAirport},
                                          {map.GpsLayer, kcGps}, {map.FixLayer, kcFix}})
            source.SetNavLayer(layer, kind);
        source.SetNavIndex(&map.Index);
    }

    template <class Object, class Record>
    void Add(TGlobeLayer* Layer, const Record& R)
    {
        // Creates the object in its layer and appends its index entry with the record's kind, so a
        // navaid's index position is the order of the Add calls.
        auto* object = new Object(Layer, nullptr);
        object->AssignRecord(R);
        map.Index.Add(object->Index(), static_cast<int16_t>(R.Kind));
    }

    // The idents (lower-cased titles) of the rows, in row order.
    std::vector<std::string> Titles(const TNavRowList& Rows) const
    {
        std::vector<std::string> titles;
        for (int r = 0; r < Rows.Count(); ++r)
            titles.push_back(source.Object(Rows[r])->Title);
        return titles;
    }

    std::vector<std::string> Search(const std::string& Text, int32_t Mode) const
    {
        TNavRowList rows;
        // No view test is given, so only the text and the mode decide.
        BuildRows(source, Text, Mode, nullptr, rows);
        return Titles(rows);
    }

    TNavTestMap map;
    TNavRowSource source;
};

using V = std::vector<std::string>;

} // namespace

TEST(NavRowList, GrowsBy4Then16ThenAQuarter)
{
    TNavRowList rows;
    std::vector<int> capacities;
    for (int i = 0; i < 80; ++i) {
        rows.Append(i);
        if (capacities.empty() || capacities.back() != rows.Capacity())
            capacities.push_back(rows.Capacity());
    }
    // Capacity grows by 4 to 4, 8 and 12, then by 16 to 28, 44, 60 and 76, then by a quarter: 76 +
    // 76 / 4 = 95, which holds all 80 rows.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    EXPECT_EQ(rows.Count(), 80);
    EXPECT_EQ(rows[79], 79);
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    // Clear releases the storage, not only the count.
    EXPECT_EQ(rows.Capacity(), 0);
}

TEST_F(NavRows, SearchModes)
{
    struct Case { const char* name; const char* text; int32_t mode; V titles; };
    // For "jfk", KJFK matches by its ident (its name lacks jfk), along with jfk, ijfk, jfkaa and
    // myjfk01, in index order. "ils" appears in the ILS's name yet finds nothing. A pattern must
    // cover a whole ident or name, so "*jfk" drops jfkaa and myjfk01, and "?jfk" needs exactly one
    // character before jfk. "k.f" hits kjfk and kafee. A regex that fails to compile, and an
    // unknown mode, list nothing rather than fail.
    const Case cases[] = {
        {"substring of ident or name", "jfk", smSimple, {"KJFK", "jfk", "ijfk", "jfkaa", "myjfk01"}},
        {"substring of a name only", "kennedy", smSimple, {"KJFK", "jfk"}},
        {"an ILS is found by its ident only", "ils", smSimple, {}},
        {"accented capitals match their lower case", "z\xfcrich", smSimple, {"LSZH"}},
        {"pattern is the whole ident or name", "jfk", smPattern, {"jfk"}},
        {"pattern with a leading star", "*jfk", smPattern, {"KJFK", "jfk", "ijfk"}},
        {"pattern with one character", "?jfk", smPattern, {"KJFK", "ijfk"}},
        {"escaped star is literal", "\\*jfk", smPattern, {}},
        {"regular expression in any case", "k.f", smRegex, {"KJFK", "kafee"}},
        {"caret never matches at the start", "^jfk", smRegex, {}},
        {"dollar never matches at the end", "jfk$", smRegex, {}},
        {"alternatives", "heathrow|alpha", smRegex, {"EGLL", "abc"}},
        {"expression that does not compile", "(jfk", smRegex, {}},
        {"unknown mode lists nothing", "jfk", smNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Search(c.text, c.mode), c.titles);
    }
}

TEST_F(NavRows, WithoutSearchTheMapViewDecidesInIndexOrder)
{
    std::vector<int> kindsAsked;
    TNavRowList rows;
    // An empty text with smNone leaves the view callback alone to choose the rows.
    BuildRows(source, "", smNone,
              [&](int Kind, TGlobeObject& Object) {
                  kindsAsked.push_back(Kind);
                  return Kind == kcAirport || Object.Title == "abc";
              },
              rows);
    EXPECT_EQ(Titles(rows), (V{"EGLL", "KJFK", "LSZH", "abc"}));
    // The callback runs once per navaid in index order: kind 4 for the airports, 1 for the NDB, 3
    // for the VOR, 2 for the ILS, 9 for the intersections and 23 for the fix.
    EXPECT_EQ(kindsAsked, (std::vector<int>{4, 4, 4, 1, 3, 3, 2, 9, 9, 23}));
}

TEST_F(NavRows, SortOrders)
{
    TNavRowList rows;
    BuildRows(source, "", smNone, [](int, TGlobeObject&) { return true; }, rows);

    // By title: the airports' upper-case codes before the lower-case idents.
    SortRows(source, SortComparison(0), rows);
    // Byte order puts the upper-case codes first.
    EXPECT_EQ(Titles(rows), (V{"EGLL", "KJFK", "LSZH", "abc", "ijfk", "jfk", "jfkaa", "kafee", "kf", "myjfk01"}));

    // By display name: the fix has none; intersections read "region.ident".
    SortRows(source, SortComparison(1), rows);
    // The fix's empty name comes first. Then come ALPHA, ED.JFKAA, ED.KAFEE, JFK ILS 04L, JOHN F
    // KENNEDY INTL, KENNEDY, KILO FOX and LONDON HEATHROW, and the LSZH name, which begins with Z,
    // comes last.
    EXPECT_EQ(Titles(rows), (V{"myjfk01", "abc", "jfkaa", "kafee", "ijfk", "KJFK", "jfk", "kf", "EGLL", "LSZH"}));

    // By kind code: equal kinds in any order.
    SortRows(source, SortComparison(2), rows);
    std::vector<int> kinds;
    for (int r = 0; r < rows.Count(); ++r)
        kinds.push_back(dynamic_cast<TNavaidObject*>(source.Object(rows[r]))->KindCode);
    // Rows come in ascending kind code.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 3, 4, 4, 4, 9, 9, 23}));
}

TEST_F(NavRows, SortingKeepsEveryRowThroughLongRunsOfEqualKeys)
{
    // 400 VOR with four distinct names in a scrambled order; the names agree
    // in their first ten characters, so the order is decided past them.
    TNavTestMap many;
    TNavRowSource manySource;
    manySource.SetNavLayer(many.VorLayer, kcVor);
    manySource.SetNavIndex(&many.Index);
    const char* names[] = {"SAME PLACE D", "SAME PLACE B", "SAME PLACE", "SAME PLACE C"};
    for (int i = 0; i < 400; ++i) {
        auto* vor = new TVorObject(many.VorLayer, nullptr);
        // (i * 7) % 4 runs 0, 3, 2, 1 and repeats, so each name goes to exactly 100 VOR,
        // interleaved.
        vor->AssignRecord(VorRec("ABC", "ED", 50, 8, 114'000'000, names[(i * 7) % 4]));
        many.Index.Add(vor->Index(), kcVor);
    }
    TNavRowList rows;
    BuildRows(manySource, "", smNone, [](int, TGlobeObject&) { return true; }, rows);
    SortRows(manySource, SortComparison(1), rows);
    ASSERT_EQ(rows.Count(), 400);
    std::vector<int32_t> positions;
    std::vector<std::string> sorted;
    for (int r = 0; r < rows.Count(); ++r) {
        positions.push_back(rows[r]);
        sorted.push_back(dynamic_cast<TNavaidObject*>(manySource.Object(rows[r]))->DisplayName);
    }
    // "SAME PLACE" is the ten-character prefix of the other names and sorts before them. Rows 0 to
    // 99 hold it, and row 100 starts the B block.
    EXPECT_EQ(sorted.front(), "SAME PLACE");
    EXPECT_EQ(sorted[100], "SAME PLACE B");
    EXPECT_EQ(sorted.back(), "SAME PLACE D");
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // The sorted positions must be exactly 0 to 399, so no row was lost or duplicated by the sort.
    std::sort(positions.begin(), positions.end());
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(positions[static_cast<size_t>(i)], i);
}

TEST_F(NavRows, SortingNoneOrOneRowChangesNothing)
{
    TNavRowList rows;
    SortRows(source, SortComparison(0), rows);
    EXPECT_EQ(rows.Count(), 0);
    rows.Append(7);
    // A single row comes back unchanged.
    SortRows(source, SortComparison(1), rows);
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows[0], 7);
}

TEST_F(NavRows, RowTexts)
{
    struct Case { int32_t position; const char* text; };
    const Case cases[] = {
        {2, "LSZH @ Z\xC3\x9CRICH"},  // UTF-8 on screen
        {3, "KF @ KILO FOX"},
        {6, "IJFK @ JFK ILS 04L"},    // the row shows an ILS's name
        {7, "JFKAA @ JFKAA"},
        {9, "MYJFK01 @ MYJFK01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row text is the ident in upper case, then "@", then the name in UTF-8; the
        // intersection and the fix repeat their ident as the name.
        EXPECT_EQ(NavaidRowText(source.Object(c.position)), c.text);
    }
    // Positions outside 0 to 9 give no object: 10 is one past the last and -1 is before the first.
    EXPECT_EQ(source.Object(10), nullptr);
    EXPECT_EQ(source.Object(-1), nullptr);
}

TEST(NavRowsText, AnsiLowerCaseCoversTheCodePage)
{
    // ASCII capitals are lowered. Of the high bytes, 0xD7 comes back unchanged, while each of the
    // others maps to a different byte.
    EXPECT_EQ(AnsiLowerCase("ABC \xC0\xDC\xDE\xD7\x8A\x9F"), "abc \xE0\xFC\xFE\xD7\x9A\xFF");
}
