// The scripted servers' own thread.
#include "servethread.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>

TServeThread::TServeThread() : ctx_(new QObject)
{
    ctx_->moveToThread(&thread_);
    thread_.start();
}

TServeThread::~TServeThread()
{
    // Deleted, with its children, on its own thread as the thread finishes.
    Run([this] { ctx_->deleteLater(); });
    thread_.quit();
    thread_.wait();
}

void TServeThread::Run(const std::function<void()>& Fn)
{
    if (QThread::currentThread() == &thread_) {
        Fn();
        return;
    }
    // Waited for through a lock of our own rather than Qt's blocking call:
    // that one synchronises inside Qt, where ThreadSanitizer cannot see it,
    // and the caller's stack, which Fn reads, is reused once Run returns.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QMetaObject::invokeMethod(
        ctx_,
        [&] {
            Fn();
            std::lock_guard l(mutex);
            done = true;
            ended.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock l(mutex);
    ended.wait(l, [&] { return done; });
}

void TServeThread::Post(std::function<void()> Fn)
{
    QMetaObject::invokeMethod(ctx_, std::move(Fn), Qt::QueuedConnection);
}
