// TFsThread: the polling thread under both simulator links. A worker calls
// the work callback every Interval ms, sleeps on the wake event in between
// and, after every sleep, drains the thread's own message queue, through
// which the user-interface thread steers it (PostThreadMessage with the
// thread's id) instead of calling into it.
//
// The worker never waits for the user-interface thread: an exception from
// the work callback is handed to that thread for reporting and the worker
// goes on with its next turn.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/winmsg.h"

// The silent exception: a work callback that raises it ends its turn quietly.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Worker priorities. Below tpNormal the worker runs at a higher niceness
// than the rest of the process; above it nothing changes (raising a thread
// needs privileges a desktop program does not have).
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A manual-reset event, created non-signalled.
class TWakeEvent {
public:
    void Set();
    void Reset();
    // Waits up to Ms milliseconds; true when the event is (or becomes) set.
    bool WaitFor(uint32_t Ms);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

// One message as taken from a thread's queue.
struct TThreadMsg {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

class TFsThread;
using TFsWork = std::function<void(TFsThread* Sender)>;

// Reports an exception of a work callback on the user-interface thread: the
// thread's id and the exception's text. The default shows the text in an
// error box through the message-box sink. Returns the previous handler.
using TFsExceptionHandler = std::function<void(uint32_t ThreadId, const std::string& Text)>;
TFsExceptionHandler SetFsThreadExceptionHandler(TFsExceptionHandler Handler);

// Queues a message for the thread with that id; false when no such thread
// exists (it was freed). Any thread may post, also before the worker runs:
// the worker takes the message after its next sleep.
bool PostThreadMessage(uint32_t ThreadId, UINT Msg, WPARAM wParam, LPARAM lParam);

class TFsThread {
public:
    // A descendant passes true and calls Resume at the end of its own
    // constructor when it is asked to run at once: a worker started here
    // would call hooks of an object not yet built.
    explicit TFsThread(bool CreateSuspended);
    // Wakes a sleeping worker, asks it to end and joins it; a thread that
    // never ran is freed without its hooks having run. Descendants call
    // StopWorker first in their own destructors, so no hook of theirs runs
    // on a half-destroyed object.
    virtual ~TFsThread();
    TFsThread(const TFsThread&) = delete;
    TFsThread& operator=(const TFsThread&) = delete;

    // Starts a suspended worker; does nothing once it runs.
    void Resume();
    // Asks the worker to end: it finishes its turn (work, sleep, pump) first;
    // Interrupt cuts short what the turn waits for on the network.
    void Terminate()
    {
        terminated_.store(true);
        Interrupt();
    }
    bool Terminated() const { return terminated_.load(); }
    // Waits for the worker to end (at once when it never started).
    void WaitFor();

    uint32_t ThreadID() const { return threadId_; }
    void SetPriority(TThreadPriority Value) { priority_.store(Value); }
    TThreadPriority Priority() const { return priority_.load(); }

    // Milliseconds between two work calls; 1000 at first. Takes effect at the next sleep.
    void SetInterval(uint32_t Ms);
    uint32_t Interval();
    void SetWork(TFsWork Work);

    // Posts to this thread's queue (PostThreadMessage with ThreadID).
    bool PostMessage(UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return PostThreadMessage(threadId_, Msg, wParam, lParam);
    }

    // True while the loop may go on: set before the first turn, cleared by WM_QUIT.
    bool Running();
    // True once the worker has entered its loop (stays true after it ended).
    bool EnteredLoop() const { return enteredLoop_.load(); }
    // The text of the last exception caught from the work callback.
    std::string LastException();

protected:
    // The worker's body: start hook, loop, stop hook.
    virtual void Execute();
    virtual void DoStart() {}
    virtual void DoStop() {}
    // Drains the queue: every message waiting is handed to HandleMessage
    // (WM_QUIT too, after it cleared Running).
    virtual void PumpMessages();
    virtual void HandleMessage(const TThreadMsg& Msg) {}
    // Called by Terminate on the terminating thread while the worker may be
    // in its turn: a link ends the waits of its connection here, so the
    // turn ends at once. It must not wait for the worker.
    virtual void Interrupt() {}

    // Ends and joins the worker; idempotent.
    void StopWorker();

    // Guards Interval, Work, Running and whatever a descendant shares
    // between the user-interface thread and the worker. Re-entrant.
    std::recursive_mutex Lock;
    TWakeEvent WakeEvent;

private:
    friend bool PostThreadMessage(uint32_t, UINT, WPARAM, LPARAM);
    void ThreadBody();
    void RunWork(const TFsWork& Work);
    bool TakeMessage(TThreadMsg& Msg);

    const uint32_t threadId_;
    std::thread worker_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> enteredLoop_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    bool started_ = false;  // the worker was launched (user-interface thread only)

    // Guarded by Lock.
    uint32_t interval_ = 1000;
    TFsWork work_;
    bool running_ = false;
    std::string lastException_;

    std::mutex queueMutex_;
    std::deque<TThreadMsg> queue_;
};
