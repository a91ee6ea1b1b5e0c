// The polling thread base, its wake event and the table of thread queues.
#include "simlink/fsthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

#include "core/kvxutils.h"
#include "platform/msgbox.h"

// ---- Wake event -----------------------------------------------------------

void TWakeEvent::Set()
{
    {
        std::lock_guard l(mutex_);
        set_ = true;
    }
    cv_.notify_all();
}

void TWakeEvent::Reset()
{
    std::lock_guard l(mutex_);
    set_ = false;
}

bool TWakeEvent::WaitFor(uint32_t Ms)
{
    std::unique_lock l(mutex_);
    return cv_.wait_for(l, std::chrono::milliseconds(Ms), [this] { return set_; });
}

// ---- Thread ids and queues ------------------------------------------------

namespace {

// Live threads by id. A post looks the thread up and queues under this lock,
// and a thread leaves the table under it before its queue goes, so a post
// never reaches a freed queue.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_map<uint32_t, TFsThread*>& Registry()
{
    static std::unordered_map<uint32_t, TFsThread*> r;
    return r;
}
// Ids start well above anything a test would pick by hand and never repeat
// within a run, so a stale id reaches nothing.
std::atomic<uint32_t> nextThreadId{0x1000};

std::mutex& HandlerMutex()
{
    static std::mutex m;
    return m;
}
TFsExceptionHandler& Handler()
{
    static TFsExceptionHandler h;
    return h;
}

void ShowThreadException(uint32_t, const std::string& Text)
{
    ShowMessageBox(Text, std::string(), MB_OK | MB_ICONERROR);
}

// Hands the report to the user-interface thread and returns at once.
void ReportException(uint32_t ThreadId, const std::string& Text)
{
    TFsExceptionHandler handler;
    {
        std::lock_guard l(HandlerMutex());
        handler = Handler() ? Handler() : TFsExceptionHandler(&ShowThreadException);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "link thread %u: %s\n", ThreadId, Text.c_str());
        return;
    }
    QMetaObject::invokeMethod(
        app, [handler, ThreadId, Text] { handler(ThreadId, Text); }, Qt::QueuedConnection);
}

// Set once the application is quitting: a worker still running then ends
// at its next loop test, as it does when terminated.
std::atomic<bool> applicationTerminating{false};

// Called on the user-interface thread whenever a thread object is made.
void WatchApplication()
{
    static std::mutex m;
    static QCoreApplication* watched = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    std::lock_guard l(m);
    if (!app || app == watched)
        return;
    watched = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { applicationTerminating.store(true); });
}

int NicenessFor(TThreadPriority Priority)
{
    switch (Priority) {
    case tpIdle: return 19;
    case tpLowest: return 10;
    case tpLower: return 5;
    default: return 0;
    }
}

} // namespace

TFsExceptionHandler SetFsThreadExceptionHandler(TFsExceptionHandler NewHandler)
{
    std::lock_guard l(HandlerMutex());
    TFsExceptionHandler old = std::move(Handler());
    Handler() = std::move(NewHandler);
    return old;
}

bool PostThreadMessage(uint32_t ThreadId, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard l(RegistryMutex());
    auto it = Registry().find(ThreadId);
    if (it == Registry().end())
        return false;
    TFsThread* thread = it->second;
    std::lock_guard q(thread->queueMutex_);
    thread->queue_.push_back({Msg, wParam, lParam});
    return true;
}

// ---- TFsThread ------------------------------------------------------------

TFsThread::TFsThread(bool CreateSuspended) : threadId_(nextThreadId.fetch_add(1))
{
    WatchApplication();
    {
        std::lock_guard l(RegistryMutex());
        Registry()[threadId_] = this;
    }
    if (!CreateSuspended)
        Resume();
}

TFsThread::~TFsThread()
{
    StopWorker();
    std::lock_guard l(RegistryMutex());
    Registry().erase(threadId_);
}

void TFsThread::StopWorker()
{
    // Terminate first: a worker woken by the event must find the request
    // at its next loop test, or it would go back to a full sleep.
    Terminate();
    WakeEvent.Set();
    WaitFor();
}

void TFsThread::Resume()
{
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([this] { ThreadBody(); });
}

void TFsThread::WaitFor()
{
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void TFsThread::SetInterval(uint32_t Ms)
{
    std::lock_guard l(Lock);
    interval_ = Ms;
}

uint32_t TFsThread::Interval()
{
    std::lock_guard l(Lock);
    return interval_;
}

void TFsThread::SetWork(TFsWork Work)
{
    std::lock_guard l(Lock);
    work_ = std::move(Work);
}

bool TFsThread::Running()
{
    std::lock_guard l(Lock);
    return running_;
}

std::string TFsThread::LastException()
{
    std::lock_guard l(Lock);
    return lastException_;
}

void TFsThread::ThreadBody()
{
    if (int nice = NicenessFor(priority_.load()); nice > 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
    try {
        Execute();
    } catch (...) {
        // A failure that is not an ordinary exception of the work callback
        // (or one from a hook) ends the worker; it must not end the program.
        std::lock_guard l(Lock);
        running_ = false;
    }
}

void TFsThread::Execute()
{
    DoStart();
    {
        std::lock_guard l(Lock);
        running_ = true;
    }
    enteredLoop_.store(true);
    for (;;) {
        TFsWork work;
        uint32_t interval;
        {
            std::lock_guard l(Lock);
            if (!running_)
                break;
            work = work_;
            interval = interval_;
        }
        if (Terminated() || applicationTerminating.load())
            break;
        if (work)
            RunWork(work);
        if (WakeEvent.WaitFor(interval))
            WakeEvent.Reset();
        PumpMessages();
    }
    DoStop();
}

void TFsThread::RunWork(const TFsWork& Work)
{
    try {
        Work(this);
    } catch (const EAbort&) {
        // Silent by design.
    } catch (const std::exception& e) {
        {
            std::lock_guard l(Lock);
            lastException_ = e.what();
        }
        ReportException(threadId_, e.what());
    }
}

bool TFsThread::TakeMessage(TThreadMsg& Msg)
{
    std::lock_guard q(queueMutex_);
    if (queue_.empty())
        return false;
    Msg = queue_.front();
    queue_.pop_front();
    return true;
}

void TFsThread::PumpMessages()
{
    TThreadMsg msg;
    while (TakeMessage(msg)) {
        if (msg.Msg == WM_QUIT) {
            std::lock_guard l(Lock);
            running_ = false;
        }
        HandleMessage(msg);
    }
}
