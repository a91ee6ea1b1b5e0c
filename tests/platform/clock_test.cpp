// The clock that export files take their time from, and its test seam.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"

TEST(PlatformClock, FixedTimeHoldsUntilCleared)
{
    {
        TFixedClock fixed({1999, 12, 31, 23, 59, 60});
        const TLocalDateTime t = PlatformLocalNow();
        EXPECT_EQ(t.Year, 1999);
        EXPECT_EQ(t.Month, 12);
        EXPECT_EQ(t.Day, 31);
        EXPECT_EQ(t.Hour, 23);
        EXPECT_EQ(t.Minute, 59);
        EXPECT_EQ(t.Second, 60);
    }
    // Running again: the local calendar date of now (read around the call,
    // so a midnight in between cannot fail the test).
    const std::time_t before = std::time(nullptr);
    const TLocalDateTime now = PlatformLocalNow();
    const std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    EXPECT_TRUE((now.Year == a.tm_year + 1900 && now.Month == a.tm_mon + 1 && now.Day == a.tm_mday) ||
                (now.Year == b.tm_year + 1900 && now.Month == b.tm_mon + 1 && now.Day == b.tm_mday));
}
