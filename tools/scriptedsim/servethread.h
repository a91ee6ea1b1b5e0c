// A thread with an event loop of its own for a scripted server, so the
// server answers while the thread that drives it (a test, a link's open
// call on the user-interface thread) waits.
#pragma once
#include <QObject>
#include <QThread>
#include <functional>

class TServeThread {
public:
    TServeThread();
    // Ends the thread; the server closes its sockets (through Run) first.
    ~TServeThread();
    TServeThread(const TServeThread&) = delete;
    TServeThread& operator=(const TServeThread&) = delete;

    // The object whose thread runs the server's sockets.
    QObject* Context() const { return ctx_; }
    // Runs Fn on the server's thread and waits for it.
    void Run(const std::function<void()>& Fn);
    // Queues Fn to the server's thread (in order with every other call).
    void Post(std::function<void()> Fn);

private:
    QThread thread_;
    QObject* ctx_;
};
