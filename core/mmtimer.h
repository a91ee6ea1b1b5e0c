// TMultiMediaTimer: calls OnTimer at a fixed interval (or once) from a timer
// thread of its own, scheduled on std::chrono::steady_clock. Used where a
// QTimer would be held up by a busy user-interface thread (the in-flight
// stopwatch); the handler runs off that thread and must only do what is safe
// there, typically posting a message (see core/tickpost.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

class TCustomMultiMediaTimer;

enum TMMTimerEventType : int {
    etPeriodic = 0,  // an event every Interval ms until disabled
    etOneShot = 1,   // one event Interval ms after the start
};

// The handlers get the timer as their sender.
using TMMTimerFunc = std::function<void(TCustomMultiMediaTimer* Sender)>;
using TMMTimerNotifyEvent = std::function<void(TCustomMultiMediaTimer* Sender)>;

// Raised by SetEnabled(true) when the timer cannot start; Enabled then reads false.
class EMMTimerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCustomMultiMediaTimer {
public:
    TCustomMultiMediaTimer();
    // Disables a running timer first (OnDisable is called), so no event
    // reaches a handler once the object is gone.
    virtual ~TCustomMultiMediaTimer();
    TCustomMultiMediaTimer(const TCustomMultiMediaTimer&) = delete;
    TCustomMultiMediaTimer& operator=(const TCustomMultiMediaTimer&) = delete;

    // EventType, Interval, Resolution and OnTimer are taken when the timer
    // starts; a change while it runs takes effect at the next start. Set them
    // on the thread that enables the timer.
    TMMTimerEventType EventType = etPeriodic;
    // Milliseconds from the start to the first event and between events; at
    // least 1, or the start fails.
    int32_t Interval = 1000;
    // Milliseconds of lateness the timer may allow itself (0 = as punctual as
    // the system can be). Becomes the timer thread's timer slack.
    int32_t Resolution = 0;
    // Runs on the timer thread, never on the thread that enabled the timer.
    // An exception leaving it is dropped: there is nobody on that thread to take it.
    TMMTimerFunc OnTimer;
    // Called on the enabling thread before the timer starts and after it stopped.
    TMMTimerNotifyEvent OnEnable;
    TMMTimerNotifyEvent OnDisable;

    // True from a successful start until disabled; a one-shot timer stays
    // enabled after its event.
    bool Enabled() const;
    // Setting the current state again does nothing. Enabling calls OnEnable
    // and starts the timer; when that fails it raises EMMTimerError ("Unable
    // to start timer. Multimedia API failure") and stays disabled. Disabling
    // stops the timer, waiting for an event handler that is running, so
    // OnTimer is never called after this returns; then it calls OnDisable.
    // Disabling (and enabling again, or destroying the timer) from inside
    // OnTimer is allowed: the old timer thread then ends when the handler returns.
    void SetEnabled(bool Value);

private:
    struct TShared;

    bool StartTimer();
    void StopTimer();
    // Before a new thread is started or the object goes: waits for a timer
    // thread that has been told to stop, or lets it go when called on that
    // thread itself (a handler restarting or destroying its own timer).
    void ReleaseThread();

    // thread_ and shared_ are read and replaced under mutex_ only: a handler
    // that disables its timer does so on the timer thread, possibly while
    // the enabling thread is still storing them. Nobody holds mutex_ while
    // joining a thread or calling a handler.
    std::mutex mutex_;
    // The running thread's stop flag; the thread holds its own reference, so
    // it never touches this object except to pass it to the handler.
    std::shared_ptr<TShared> shared_;
    std::thread thread_;
    // Changed by SetEnabled on the enabling thread, and on the timer thread
    // when a handler disables its own timer; the one that flips it does the work.
    std::atomic<bool> enabled_{false};
};

class TMultiMediaTimer : public TCustomMultiMediaTimer {
public:
    using TCustomMultiMediaTimer::TCustomMultiMediaTimer;
};
