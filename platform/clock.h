// The wall clock as the program's files show it: local date and time to the
// second. Everything that writes the time of an export into a file asks here,
// so a test can fix the clock and compare the file byte for byte.
#pragma once
#include "platform/kvxplatform_export.h"

struct TLocalDateTime {
    int Year = 0;    // four digits
    int Month = 0;   // 1..12
    int Day = 0;     // 1..31
    int Hour = 0;    // 0..23
    int Minute = 0;  // 0..59
    int Second = 0;  // 0..60 (a leap second)
};

// The local date and time now, or the fixed time while one is set.
KVXPLATFORM_API TLocalDateTime PlatformLocalNow();

// Test seam: PlatformLocalNow answers the given time until it is cleared
// (nullptr). Process-wide, so a plug-in loaded by the test sees it too.
KVXPLATFORM_API void SetFixedLocalTime(const TLocalDateTime* time);

// Fixes the clock while it lives and lets it run again at the end.
class TFixedClock {
public:
    explicit TFixedClock(const TLocalDateTime& time) { SetFixedLocalTime(&time); }
    ~TFixedClock() { SetFixedLocalTime(nullptr); }
    TFixedClock(const TFixedClock&) = delete;
    TFixedClock& operator=(const TFixedClock&) = delete;
};
