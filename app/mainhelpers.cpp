// The main window's small helpers: radio words for the tune command and
// the "What's this" help mode (the runway ILS search is map/runwayils.cpp).
#include "app/mainhelpers.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <cmath>

#include "app/helper.h"
#include "platform/numbers.h"

namespace {

// The decimal digits of Value (0..9999) as nibbles: 1390 becomes 0x1390.
uint16_t DecimalDigitsAsNibbles(uint32_t Value)
{
    uint16_t result = 0;
    for (int shift = 0; Value != 0; shift += 4, Value /= 10)
        result = static_cast<uint16_t>(result | ((Value % 10) << shift));
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Radio converters

bool NavFrequencyToBcd(int32_t FrequencyHz, uint16_t& Bcd)
{
    Bcd = 0;
    if (FrequencyHz < 100'000'000 || FrequencyHz >= 200'000'000)
        return false;
    // Tens of kHz above 100 MHz: 0..9999, four BCD digits.
    Bcd = DecimalDigitsAsNibbles(static_cast<uint32_t>((FrequencyHz - 100'000'000) / 10'000));
    return true;
}

bool AdfFrequencyToBcd(long double FrequencyKhz, uint16_t& Main, uint16_t& Extension)
{
    Main = 0;
    Extension = 0;
    if (!(FrequencyKhz >= 0 && FrequencyKhz < 2000))  // also rejects NaN
        return false;
    const auto whole = static_cast<uint32_t>(FrequencyKhz);  // truncated
    const bool thousands = FrequencyKhz >= 1000;
    const bool fraction = FrequencyKhz - whole > 0;
    Extension = static_cast<uint16_t>((thousands ? 0x0100 : 0) | (fraction ? 0x0005 : 0));
    Main = DecimalDigitsAsNibbles(thousands ? whole - 1000 : whole);
    return true;
}

void CourseToWord(long double Degrees, uint16_t& Course)
{
    Course = 0;
    if (!std::isfinite(Degrees))
        return;
    if (Degrees < 0 || Degrees > 360) {
        Degrees = std::fmod(Degrees, 360.0L);
        if (Degrees < 0)
            Degrees += 360;
    }
    int64_t rounded = Round(Degrees);
    if (rounded >= 360)
        rounded = 359;
    Course = static_cast<uint16_t>(rounded);
}

// ---------------------------------------------------------------------------
// "What's this" help mode

namespace {

// One mode at a time, on the user-interface thread.
bool whatsThisRunning = false;

// The action of a bar under a global point, and the bar's rectangle of it.
struct TBarHit {
    QAction* Action = nullptr;
    QRect Rect;
};

TBarHit BarItemAt(QWidget* Bar, const QPoint& GlobalPoint)
{
    TBarHit item;
    const QPoint local = Bar->mapFromGlobal(GlobalPoint);
    if (auto* menuBar = qobject_cast<QMenuBar*>(Bar)) {
        item.Action = menuBar->actionAt(local);
        if (item.Action)
            item.Rect = menuBar->actionGeometry(item.Action);
    } else if (auto* menu = qobject_cast<QMenu*>(Bar)) {
        item.Action = menu->actionAt(local);
        if (item.Action)
            item.Rect = menu->actionGeometry(item.Action);
    } else if (auto* toolBar = qobject_cast<QToolBar*>(Bar)) {
        item.Action = toolBar->actionAt(local);
        if (item.Action)
            item.Rect = toolBar->actionGeometry(item.Action);
    }
    return item;
}

// The bar that Control is or sits on (tool buttons are children of their tool bar).
QWidget* BarOf(QWidget* Control)
{
    if (!Control)
        return nullptr;
    if (qobject_cast<QMenuBar*>(Control) || qobject_cast<QMenu*>(Control) || qobject_cast<QToolBar*>(Control))
        return Control;
    if (qobject_cast<QToolBar*>(Control->parentWidget()))
        return Control->parentWidget();
    return nullptr;
}

void CloseOpenMenus()
{
    // Closing a sub-menu makes its parent menu the active popup; a popup
    // that refuses to close must not hold the loop.
    QWidget* previous = nullptr;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == previous)
            break;
        previous = popup;
        popup->close();
    }
}

// Watches every event of the application while the mode runs.
class TWhatsThisFilter : public QObject {
public:
    TWhatsThisFilter(QEventLoop& Loop, const THelpContextLookup& Lookup) : loop_(Loop), lookup_(Lookup) {}

    int Context = 0;
    QPoint Point;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
                Context = 0;
                loop_.quit();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            return Click(Watched, static_cast<QMouseEvent*>(Event));
        default:
            return false;
        }
    }

private:
    bool Click(QObject* Watched, QMouseEvent* Event)
    {
        // The press reaches the window object first, then the widget under
        // the mouse: decide on the widget.
        auto* control = qobject_cast<QWidget*>(Watched);
        if (!control || Event->button() != Qt::LeftButton)
            return false;
        // A press that a widget ignores travels on to its parents as a copy
        // with the same time and place; the decision was made on the first.
        const QPoint global = Event->globalPosition().toPoint();
        if (passed_ && passedTime_ == Event->timestamp() && passedPoint_ == global)
            return false;
        QPoint point = global;
        int context = Context;
        if (!GetHelpContextAt(control, point, context, lookup_)) {
            passed_ = true;
            passedTime_ = Event->timestamp();
            passedPoint_ = global;
            return false;
        }
        Context = context;
        Point = point;
        loop_.quit();
        return true;
    }

    QEventLoop& loop_;
    const THelpContextLookup& lookup_;
    bool passed_ = false;
    quint64 passedTime_ = 0;
    QPoint passedPoint_;
};

}  // namespace

bool GetHelpContextAt(QWidget* Control, QPoint& Point, int& Context, const THelpContextLookup& Lookup)
{
    auto contextOf = [&Lookup](const QObject* Object) { return Lookup ? Lookup(Object) : 0; };

    if (QWidget* bar = BarOf(Control)) {
        const TBarHit item = BarItemAt(bar, Point);
        if (!item.Action || item.Action->isSeparator() || item.Action->menu())
            return false;
        Context = contextOf(item.Action);
        Point = bar->mapToGlobal(item.Rect.topLeft());
        CloseOpenMenus();
        return true;
    }

    for (QWidget* w = Control; w; w = w->parentWidget()) {
        if (const int context = contextOf(w)) {
            Context = context;
            Point = w->mapToGlobal(QPoint(0, 0));
            break;
        }
    }
    return true;
}

TWhatsThisMode::TWhatsThisMode(THelpContextLookup Lookup, THelpShower ShowHelp)
    : lookup_(std::move(Lookup)), showHelp_(std::move(ShowHelp))
{
}

bool TWhatsThisMode::IsRunning()
{
    return whatsThisRunning;
}

int TWhatsThisMode::Run()
{
    if (whatsThisRunning)
        return 0;

    QEventLoop loop;
    TWhatsThisFilter filter(loop, lookup_);
    {
        // Undone on every way out of the loop, exceptions included.
        struct TModeGuard {
            TWhatsThisFilter& Filter;
            explicit TModeGuard(TWhatsThisFilter& f) : Filter(f)
            {
                whatsThisRunning = true;
                QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
                qApp->installEventFilter(&Filter);
            }
            ~TModeGuard()
            {
                qApp->removeEventFilter(&Filter);
                QApplication::restoreOverrideCursor();
                whatsThisRunning = false;
            }
        } guard(filter);
        // Quitting the application ends every event loop, this one included.
        loop.exec();
    }

    if (filter.Context != 0) {
        if (showHelp_)
            showHelp_(filter.Context, filter.Point);
        else
            THelperClass::Instance().ApplicationHelp(HELP_CONTEXTPOPUP, filter.Context);
    }
    return filter.Context;
}

int RunWhatsThisMode(const THelpContextLookup& Lookup, const TWhatsThisMode::THelpShower& ShowHelp)
{
    TWhatsThisMode mode(Lookup, ShowHelp);
    return mode.Run();
}
