// Window helpers over Qt Widgets.
#include "modules/modlib/winutil.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <cstring>
#include <string>

#include "platform/cp1252.h"

namespace {

// The modules' texts are Windows-1252 bytes; converting them to UTF-8 first lets Qt measure the
// characters they actually stand for.
QString FromBytes(const std::string& Text) { return QString::fromStdString(Cp1252ToUtf8(Text)); }

} // namespace

QWidget* window_widget(HWND window) { return dynamic_cast<QWidget*>(WindowHost(window)); }

void center_window(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // The whole screen's geometry is used, taskbar included, and the window's frame, not its
    // client area.
    const QRect area = screen->geometry();
    const QRect frame = window->frameGeometry();
    // With a screen at x 0 and 1920 wide and a frame 801 wide, x is 960 - 400 = 560.
    window->move(area.x() + area.width() / 2 - frame.width() / 2, area.y() + area.height() / 2 - frame.height() / 2);
}

int text_pixel_width(QPainter* dc, const char* text)
{
    if (!dc || !dc->isActive() || !text)
        return 0;
    return dc->fontMetrics().horizontalAdvance(FromBytes(text));
}

char* fit_text_to_window(QWidget* window, const char* text, char* destination)
{
    if (!window || !text)
        return destination;
    const QFontMetrics metrics(window->font());
    const int width = window->frameGeometry().width();
    std::string shortened = text;
    // Each pass measures the shortened text alone, then overwrites destination with it plus "...",
    // so destination ends as the last pass left it.
    while (!shortened.empty() && metrics.horizontalAdvance(FromBytes(shortened)) > width) {
        shortened.pop_back();
        const std::string fitted = shortened + "...";
        std::memcpy(destination, fitted.c_str(), fitted.size() + 1);
    }
    return destination;
}
