// Local time from the C library, or the time a test fixed.
#include "platform/clock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace {

std::mutex g_mutex;
std::optional<TLocalDateTime> g_fixed;

} // namespace

TLocalDateTime PlatformLocalNow()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed)
            return *g_fixed;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TLocalDateTime t;
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    t.Second = local.tm_sec;
    return t;
}

void SetFixedLocalTime(const TLocalDateTime* time)
{
    std::lock_guard lock(g_mutex);
    if (time)
        g_fixed = *time;
    else
        g_fixed.reset();
}
