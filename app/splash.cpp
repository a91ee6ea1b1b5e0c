// The splash window. Its picture is painted here at start-up rather than
// shipped as a file: a dark-blue card with a graticule, the program's name
// and the loading text.
#include "app/splash.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "core/kvxutils.h"

namespace {
constexpr int SplashWidth = 616;
constexpr int SplashHeight = 346;
// How long the splash waits for the window manager to map it.
constexpr qint64 ExposeWaitMs = 500;
} // namespace

QImage MakeSplashPicture()
{
    QImage image(SplashWidth, SplashHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(1, 1, SplashWidth - 2, SplashHeight - 2), 24, 24);
    QLinearGradient fill(0, 0, 0, SplashHeight);
    fill.setColorAt(0, QColor(0xF4, 0xEE, 0xD8));
    fill.setColorAt(1, QColor(0x9C, 0xB8, 0xD8));
    p.fillPath(card, fill);
    // A few meridians and parallels across the lower part of the card.
    p.setClipPath(card);
    p.setPen(QPen(QColor(0x50, 0x70, 0xA0, 90), 1));
    for (int x = -40; x < SplashWidth + 40; x += 44)
        p.drawLine(x, 120, x + 60, SplashHeight);
    for (int y = 130; y < SplashHeight; y += 30)
        p.drawLine(0, y, SplashWidth, y + 12);
    p.setClipping(false);
    p.setPen(QPen(QColor(0x80, 0x00, 0x00), 3));
    p.drawPath(card);
    QFont title("Liberation Sans", 40, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0x20, 0x30, 0x60));
    p.drawText(QRect(0, 170, SplashWidth, 70), Qt::AlignCenter, "Korvex");
    QFont sub("Liberation Sans", 13);
    p.setFont(sub);
    p.drawText(QRect(0, 240, SplashWidth, 30), Qt::AlignCenter, "flight planner");
    return image;
}

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName("frmSplash");
    setWindowTitle("About");
    setFixedSize(SplashWidth, SplashHeight);
    setAutoFillBackground(false);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 52, 585, 18);
    Label1->setAlignment(Qt::AlignHCenter);
    QFont font("Liberation Sans");
    font.setBold(true);
    font.setPixelSize(15);
    Label1->setFont(font);
    Label1->hide();
    FormCreate();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::FormCreate()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    SetLoadingText();
    PrepareBitmap();
}

void TfrmSplash::SetLoadingText()
{
    TFileVersionInfo info{};
    const std::string version = ReadVersionInfo(info) ? info.FileVersion : "";
    Label1->setText(QString::fromStdString("Loading KVX " + version + ". Please wait..."));
}

void TfrmSplash::PrepareBitmap()
{
    bitmap_ = MakeSplashPicture();
    QPainter p(&bitmap_);
    p.setFont(Label1->font());
    p.setPen(QColor(0x80, 0x00, 0x00));  // maroon
    p.drawText(Label1->geometry(), Qt::AlignHCenter | Qt::AlignTop, Label1->text());
    p.end();
    // White is the picture's transparent colour: the window takes its shape.
    setMask(QBitmap::fromImage(bitmap_.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor)
                                   .convertToFormat(QImage::Format_Mono)));
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    if (bitmap_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, bitmap_);
}

void ShowSplash(int Milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    // A window manager maps the window some time after show(): painting
    // before that lands nowhere and the splash would stay blank while the
    // thread sleeps. Wait for the exposure (at most ExposeWaitMs), letting
    // only the windowing system's events through, never the user's input.
    const QWindow* window = splash->windowHandle();
    const qint64 exposeLimit = std::min<qint64>(ExposeWaitMs, std::max(Milliseconds, 0));
    while (window && !window->isExposed() && clock.elapsed() < exposeLimit) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window->isExposed())
            QThread::msleep(5);
    }
    splash->repaint();
    QGuiApplication::sync();
    const qint64 left = Milliseconds - clock.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    splash->hide();
}
