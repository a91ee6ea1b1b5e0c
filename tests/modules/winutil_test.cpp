// The window helpers of the modules with dialogs, on offscreen widgets.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstring>
#include <string>

#include "modules/modlib/winutil.h"
#include "platform/winmsg.h"

TEST(WindowHelpers, CenterWindowKeepsSize)
{
    QWidget window;
    window.resize(201, 101);
    window.move(3, 5);
    window.show();
    const QSize before = window.frameGeometry().size();
    center_window(&window);
    const QRect screen = window.screen()->geometry();
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.size(), before);
    // Each half taken apart: the odd pixel of the window goes right and down.
    EXPECT_EQ(frame.x(), screen.x() + screen.width() / 2 - before.width() / 2);
    EXPECT_EQ(frame.y(), screen.y() + screen.height() / 2 - before.height() / 2);
    center_window(nullptr);  // nothing to move
}

TEST(WindowHelpers, TextPixelWidth)
{
    EXPECT_EQ(text_pixel_width(nullptr, "Vas FMC"), 0);
    QPainter idle;
    EXPECT_EQ(text_pixel_width(&idle, "Vas FMC"), 0);  // not painting

    QImage image(100, 20, QImage::Format_RGB32);
    QPainter dc(&image);
    const int width = text_pixel_width(&dc, "Vas FMC");
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, dc.fontMetrics().horizontalAdvance("Vas FMC"));
    EXPECT_GT(text_pixel_width(&dc, "Vas FMC Files"), width);
    EXPECT_EQ(text_pixel_width(&dc, ""), 0);
    // Windows-1252 bytes: the degree sign is one character, not two.
    EXPECT_EQ(text_pixel_width(&dc, "51\xB0"), dc.fontMetrics().horizontalAdvance(QString::fromUtf8("51\u00B0")));
}

TEST(WindowHelpers, FitTextToWindow)
{
    QWidget window;
    const QFontMetrics metrics(window.font());
    const std::string text = "Flight Simulator 2004/2002 GPS";
    // A window rectangle (frame included) with room for exactly the first
    // ten characters.
    const int room = metrics.horizontalAdvance(QString::fromStdString(text.substr(0, 10)));
    window.resize(room, 20);
    window.show();
    window.resize(room - (window.frameGeometry().width() - window.width()), 20);
    ASSERT_EQ(window.frameGeometry().width(), room);

    char destination[64];
    std::strcpy(destination, "untouched");
    EXPECT_EQ(fit_text_to_window(&window, text.c_str(), destination), destination);
    EXPECT_STREQ(destination, (text.substr(0, 10) + "...").c_str());

    std::strcpy(destination, "untouched");
    fit_text_to_window(&window, "Short", destination);
    EXPECT_STREQ(destination, "untouched");  // fits at once: left as it was
    fit_text_to_window(&window, "", destination);
    EXPECT_STREQ(destination, "untouched");
}

namespace {

// A window of the program: a widget that answers messages, as the main window does.
class TMessageWindow : public QWidget, public TWindowHost {
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

class TPlainHost : public TWindowHost {
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

} // namespace

TEST(WindowHelpers, WidgetOfAHandle)
{
    TMessageWindow window;
    EXPECT_EQ(window_widget(window.Handle()), static_cast<QWidget*>(&window));
    TPlainHost plain;
    EXPECT_EQ(window_widget(plain.Handle()), nullptr);
    EXPECT_EQ(window_widget(nullptr), nullptr);
    HWND gone;
    {
        TMessageWindow closed;
        gone = closed.Handle();
    }
    EXPECT_EQ(window_widget(gone), nullptr);
}
