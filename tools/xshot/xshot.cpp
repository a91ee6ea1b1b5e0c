// xshot: saves a picture of the whole X display it runs on, for the README's
// screenshots taken under Xvfb. Usage: xshot OUT.png [DELAY_MS]
// It waits DELAY_MS (default 0) so the program under test can draw first.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xshot OUT.png [DELAY_MS]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (argc > 2)
        QThread::msleep(static_cast<unsigned long>(std::strtoul(argv[2], nullptr, 10)));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "xshot: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "xshot: cannot grab or save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
