// The scripted servers' own thread.
#include "servethread.h"

#include <QMetaObject>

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
    if (QThread::currentThread() == &thread_)
        Fn();
    else
        QMetaObject::invokeMethod(ctx_, Fn, Qt::BlockingQueuedConnection);
}

void TServeThread::Post(std::function<void()> Fn)
{
    QMetaObject::invokeMethod(ctx_, std::move(Fn), Qt::QueuedConnection);
}
