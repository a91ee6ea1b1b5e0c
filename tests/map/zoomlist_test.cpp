// The map view history: stepping back through recorded views, the records
// dropped by a new view after stepping back and by a full list.
#include <gtest/gtest.h>

#include <vector>

#include "map/zoomlist.h"

namespace {

// A record told apart by its rectangle's left edge and its X origin.
TZoomRecord View(int32_t id)
{
    TZoomRecord r{};
    r.ViewState.XOrigin = id * 10;
    r.Left = id;
    r.Top = -id;
    r.Right = id + 100;
    r.Bottom = id + 200;
    return r;
}

// Steps back until Back fails and returns the Left of each view reached.
std::vector<int32_t> WalkBack(TZoomList& list)
{
    std::vector<int32_t> seen;
    while (list.Back())
        seen.push_back(list.Current().Left);
    return seen;
}

} // namespace

TEST(ZoomList, EmptyListCannotMove)
{
    TZoomList list(400);
    EXPECT_EQ(list.MaxCount(), 400);
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CanGoBack());
    EXPECT_FALSE(list.CanGoForward());
    EXPECT_FALSE(list.Back());
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current().Left, 0);
    EXPECT_EQ(int32_t{list.Current().ViewState.XOrigin}, 0);
}

TEST(ZoomList, BackReturnsViewsNewestFirst)
{
    TZoomList list(400);
    list.Add(View(1));
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_TRUE(list.CanGoBack());  // one recorded view lies behind the live one
    EXPECT_FALSE(list.CanGoForward());
    list.Add(View(2));
    list.Add(View(3));

    ASSERT_TRUE(list.Back());
    const TZoomRecord& r = list.Current();
    EXPECT_EQ(r.Left, 3);
    EXPECT_EQ(r.Top, -3);
    EXPECT_EQ(r.Right, 103);
    EXPECT_EQ(r.Bottom, 203);
    EXPECT_EQ(int32_t{r.ViewState.XOrigin}, 30);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.CanGoForward());

    EXPECT_EQ(WalkBack(list), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.CanGoBack());
    EXPECT_EQ(list.Current().Left, 1);  // a failed Back keeps the current view
}

TEST(ZoomList, NewViewAfterSteppingBackDropsTheViewsAhead)
{
    TZoomList list(400);
    for (int32_t id : {1, 2, 3})
        list.Add(View(id));
    ASSERT_TRUE(list.Back());
    ASSERT_TRUE(list.Back());  // on view 2; view 3 lies ahead
    ASSERT_EQ(list.Current().Left, 2);

    list.Add(View(4));
    EXPECT_EQ(list.StoredCount(), 2);
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CanGoForward());
    EXPECT_EQ(WalkBack(list), (std::vector<int32_t>{4, 1}));
}

TEST(ZoomList, FullListDropsTheOldest)
{
    struct Case { const char* name; int maxCount; int adds; std::vector<int32_t> back; };
    const Case cases[] = {
        {"room to spare", 5, 3, {3, 2, 1}},
        {"exactly full", 3, 3, {3, 2, 1}},
        {"two over", 3, 5, {5, 4, 3}},
        {"capacity 0 holds one", 0, 4, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomList list(c.maxCount);
        for (int32_t id = 1; id <= c.adds; ++id)
            list.Add(View(id));
        EXPECT_EQ(list.StoredCount(), static_cast<int>(c.back.size()));
        EXPECT_LE(list.StoredCount(), list.MaxCount());
        EXPECT_EQ(WalkBack(list), c.back);
    }
}

TEST(ZoomList, ClearEmptiesTheHistory)
{
    TZoomList list(10);
    list.Add(View(1));
    list.Add(View(2));
    ASSERT_TRUE(list.Back());
    list.Clear();
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.StoredCount(), 0);
    EXPECT_FALSE(list.CanGoBack());
    EXPECT_FALSE(list.CanGoForward());
}
