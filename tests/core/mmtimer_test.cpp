// The timer thread: events at the interval and off the enabling thread, the
// one-shot kind, enabling and disabling (handlers, idempotence, failures),
// and that no event reaches a handler once disabling or destruction returned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/mmtimer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls until pred holds or the time is up; the timing tests wait this way
// rather than sleeping a fixed time, so a loaded machine only makes them slower.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 1000ms)
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(MultiMediaTimer, DefaultsAreStoppedPeriodicOneSecond)
{
    TMultiMediaTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.EventType, etPeriodic);
    EXPECT_EQ(timer.Interval, 1000);
    EXPECT_EQ(timer.Resolution, 0);
    EXPECT_FALSE(timer.OnTimer);
}

TEST(MultiMediaTimer, PeriodicFiresAtTheIntervalOffTheEnablingThread)
{
    TMultiMediaTimer timer;
    timer.Interval = 20;
    std::atomic<int> ticks{0};
    std::atomic<int> onMainThread{0};
    std::atomic<TCustomMultiMediaTimer*> sender{nullptr};
    const auto mainId = std::this_thread::get_id();
    timer.OnTimer = [&](TCustomMultiMediaTimer* s) {
        if (std::this_thread::get_id() == mainId)
            ++onMainThread;
        sender = s;
        ++ticks;
    };

    const auto start = Clock::now();
    timer.SetEnabled(true);
    std::this_thread::sleep_for(500ms);
    timer.SetEnabled(false);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();

    // 25 events in 500 ms at best; a busy machine may lose some, but the
    // timer never fires more than once per interval of real time.
    EXPECT_GE(ticks, 15);
    EXPECT_LE(ticks, ms / 20 + 1);
    EXPECT_EQ(onMainThread, 0);
    EXPECT_EQ(sender, &timer);
}

TEST(MultiMediaTimer, OneShotFiresOnceAndStaysEnabled)
{
    TMultiMediaTimer timer;
    timer.EventType = etOneShot;
    timer.Interval = 10;
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TCustomMultiMediaTimer*) { ++ticks; };

    timer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }));
    std::this_thread::sleep_for(80ms);  // eight more intervals
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(timer.Enabled());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
}

TEST(MultiMediaTimer, DisablingWaitsForARunningHandlerAndEndsTheEvents)
{
    TMultiMediaTimer timer;
    timer.Interval = 5;
    std::atomic<bool> inHandler{false};
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TCustomMultiMediaTimer*) {
        inHandler = true;
        std::this_thread::sleep_for(30ms);
        ++ticks;
        inHandler = false;
    };

    timer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));
    timer.SetEnabled(false);
    // The handler that was running has finished, and no other starts.
    EXPECT_FALSE(inHandler);
    const int atStop = ticks;
    EXPECT_GE(atStop, 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ticks, atStop);
}

TEST(MultiMediaTimer, DestroyingARunningTimerDisablesIt)
{
    std::atomic<int> ticks{0};
    int disabled = 0;
    auto timer = std::make_unique<TMultiMediaTimer>();
    timer->Interval = 5;
    timer->OnTimer = [&](TCustomMultiMediaTimer*) { ++ticks; };
    timer->OnDisable = [&](TCustomMultiMediaTimer*) { ++disabled; };
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }));

    timer.reset();
    const int atDestroy = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, atDestroy);
    EXPECT_EQ(disabled, 1);
}

TEST(MultiMediaTimer, SettingTheSameStateAgainDoesNothing)
{
    TMultiMediaTimer timer;
    timer.Interval = 50;
    std::vector<std::string> events;
    timer.OnEnable = [&](TCustomMultiMediaTimer* s) { events.push_back(s->Enabled() ? "enable(on)" : "enable(off)"); };
    timer.OnDisable = [&](TCustomMultiMediaTimer* s) { events.push_back(s->Enabled() ? "disable(on)" : "disable(off)"); };

    timer.SetEnabled(false);
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    timer.SetEnabled(false);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(events, (std::vector<std::string>{"enable(on)", "disable(off)"}));
}

TEST(MultiMediaTimer, AnIntervalBelowOneMillisecondFailsToStart)
{
    struct Case { const char* name; int32_t interval; };
    const Case cases[] = {
        {"zero", 0},
        {"negative", -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMultiMediaTimer timer;
        timer.Interval = c.interval;
        std::atomic<int> ticks{0};
        int enabled = 0, disabled = 0;
        timer.OnTimer = [&](TCustomMultiMediaTimer*) { ++ticks; };
        timer.OnEnable = [&](TCustomMultiMediaTimer*) { ++enabled; };
        timer.OnDisable = [&](TCustomMultiMediaTimer*) { ++disabled; };
        try {
            timer.SetEnabled(true);
            ADD_FAILURE() << "no error raised";
        } catch (const EMMTimerError& e) {
            EXPECT_STREQ(e.what(), "Unable to start timer. Multimedia API failure");
        }
        EXPECT_FALSE(timer.Enabled());
        EXPECT_EQ(enabled, 1);
        EXPECT_EQ(disabled, 0);
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(ticks, 0);

        // A valid interval starts it afterwards.
        timer.Interval = 5;
        timer.SetEnabled(true);
        EXPECT_TRUE(WaitFor([&] { return ticks > 0; }));
        timer.SetEnabled(false);
    }
}

TEST(MultiMediaTimer, AHandlerMayDisableItsOwnTimer)
{
    TMultiMediaTimer timer;
    timer.Interval = 5;
    std::atomic<int> ticks{0};
    std::atomic<bool> stopOnTick{true};
    timer.OnTimer = [&](TCustomMultiMediaTimer* s) {
        ++ticks;
        if (stopOnTick)
            s->SetEnabled(false);
    };

    timer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return !timer.Enabled(); }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, 1);

    // Enabled again from outside, it runs on until disabled there.
    stopOnTick = false;
    timer.SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
}

TEST(MultiMediaTimer, AFirstEventThatDisablesItsTimerStopsItEveryTime)
{
    // The first event comes a millisecond after the start, while the
    // enabling thread may still be storing what the handler needs to stop
    // the timer. Many starts give the two threads many chances to meet.
    constexpr int starts = 100;
    TMultiMediaTimer timer;
    timer.Interval = 1;
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TCustomMultiMediaTimer* s) {
        ++ticks;
        s->SetEnabled(false);
    };
    for (int i = 0; i < starts; ++i) {
        timer.SetEnabled(true);
        ASSERT_TRUE(WaitFor([&] { return !timer.Enabled(); })) << "start " << i;
    }
    std::this_thread::sleep_for(20ms);  // twenty more intervals
    EXPECT_EQ(ticks, starts);
}

TEST(MultiMediaTimer, AnExceptionFromTheHandlerDoesNotStopTheTimer)
{
    TMultiMediaTimer timer;
    timer.Interval = 5;
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TCustomMultiMediaTimer*) {
        ++ticks;
        throw std::runtime_error("handler failed");
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
}

} // namespace
