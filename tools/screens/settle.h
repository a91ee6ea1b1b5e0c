// What the picture tools share: letting the event loop run for a while, so
// that a window lays itself out and paints before it is grabbed, and saving
// a grabbed picture with a line saying so.
#pragma once
#include <QEventLoop>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <string>

inline void Settle(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Saves the picture to File (its format from the extension); a null picture
// or a failed save is told on stderr under the tool's name.
inline bool SavePicture(const QPixmap& Shot, const std::string& File, const char* Tool)
{
    if (Shot.isNull() || !Shot.save(QString::fromStdString(File))) {
        std::fprintf(stderr, "%s: cannot save %s\n", Tool, File.c_str());
        return false;
    }
    std::printf("Written %s\n", File.c_str());
    return true;
}
