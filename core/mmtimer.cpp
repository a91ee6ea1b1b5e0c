// The timer thread: sleeps until the next due time on the steady clock, wakes
// at once when told to stop, and calls the handler outside its lock so a
// handler may disable its own timer.
#include "core/mmtimer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#ifdef __linux__
#include <pthread.h>
#include <sys/prctl.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Names the timer thread and sets the allowed lateness of its sleeps. The
// kernel's default slack is 50 us; 0 ms asks for the least it can give (1 ns;
// 0 would mean "back to the default").
void PrepareTimerThread(int32_t resolutionMs)
{
#ifdef __linux__
    const unsigned long ns = resolutionMs > 0 ? static_cast<unsigned long>(resolutionMs) * 1000000ul : 1ul;
    ::prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
    ::pthread_setname_np(::pthread_self(), "kvx-mmtimer");
#else
    (void)resolutionMs;
#endif
}

} // namespace

struct TCustomMultiMediaTimer::TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stop = false;
};

TCustomMultiMediaTimer::TCustomMultiMediaTimer() = default;

TCustomMultiMediaTimer::~TCustomMultiMediaTimer()
{
    if (enabled_)
        SetEnabled(false);
    ReleaseThread();
}

bool TCustomMultiMediaTimer::Enabled() const
{
    return enabled_;
}

void TCustomMultiMediaTimer::SetEnabled(bool Value)
{
    // Only the call that flips the state goes on, so a handler disabling its
    // timer while the enabling thread does the same stops it once.
    bool expected = !Value;
    if (!enabled_.compare_exchange_strong(expected, Value))
        return;
    if (Value) {
        bool started = false;
        try {
            if (OnEnable)
                OnEnable(this);
            started = StartTimer();
        } catch (...) {
            enabled_ = false;
            throw;
        }
        // On success the state stays as it is: a first event may already
        // have disabled the timer again.
        if (!started) {
            enabled_ = false;
            throw EMMTimerError("Unable to start timer. Multimedia API failure");
        }
    } else {
        StopTimer();
        if (OnDisable)
            OnDisable(this);
    }
}

bool TCustomMultiMediaTimer::StartTimer()
{
    // A thread whose handler disabled it may still be finishing.
    ReleaseThread();
    if (Interval < 1)
        return false;

    auto shared = std::make_shared<TShared>();
    const auto interval = std::chrono::milliseconds(Interval);
    const bool periodic = EventType != etOneShot;
    const int32_t resolution = Resolution;
    TMMTimerFunc handler = OnTimer;
    TCustomMultiMediaTimer* sender = this;

    auto run = [shared, interval, periodic, resolution, handler = std::move(handler), sender]() {
        PrepareTimerThread(resolution);
        auto due = Clock::now() + interval;
        std::unique_lock lock(shared->Mutex);
        for (;;) {
            if (shared->Wake.wait_until(lock, due, [&] { return shared->Stop; }))
                return;
            lock.unlock();
            if (handler) {
                try {
                    handler(sender);
                } catch (...) {
                }
            }
            if (!periodic)
                return;
            // Keep the phase; events missed while a handler ran long are
            // skipped rather than fired in a burst.
            due += interval;
            const auto now = Clock::now();
            if (due <= now)
                due += ((now - due) / interval + 1) * interval;
            lock.lock();
        }
    };

    // The thread and its stop flag are stored before anyone can look: the
    // first event may come (and disable the timer) at once.
    std::lock_guard guard(mutex_);
    try {
        thread_ = std::thread(std::move(run));
    } catch (const std::system_error&) {
        return false;
    }
    shared_ = std::move(shared);
    return true;
}

void TCustomMultiMediaTimer::StopTimer()
{
    std::shared_ptr<TShared> shared;
    std::thread thread;
    {
        std::lock_guard guard(mutex_);
        shared = std::move(shared_);
        // The timer thread cannot wait for itself: its thread object stays
        // for the next start or the destructor to collect.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread = std::move(thread_);
    }
    if (shared) {
        {
            std::lock_guard lock(shared->Mutex);
            shared->Stop = true;
        }
        shared->Wake.notify_all();
    }
    if (thread.joinable())
        thread.join();
}

void TCustomMultiMediaTimer::ReleaseThread()
{
    std::thread thread;
    {
        std::lock_guard guard(mutex_);
        thread = std::move(thread_);
    }
    if (!thread.joinable())
        return;
    // On the timer thread itself the thread cannot be joined; it has been
    // told to stop, holds nothing of this object but its own stop flag, and
    // ends by itself when the handler returns.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}
