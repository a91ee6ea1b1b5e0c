// What the picture tools share: letting the event loop run for a while, so
// that a window lays itself out and paints before it is grabbed.
#pragma once
#include <QEventLoop>
#include <QTimer>

inline void Settle(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
