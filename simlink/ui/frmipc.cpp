// The in-flight panel: its controls, the painting of its pages, the
// stopwatch and the switches that steer the FSUIPC link thread.
#include "simlink/ui/frmipc.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/floatedit.h"
#include "core/ui/repeatingbutton.h"
#include "core/ui/uicolors.h"
#include "map/symbolfont.h"
#include "plan/kvxmsgs.h"
#include "platform/msgbox.h"
#include "simlink/ipcthread.h"

// The single panel. CreateIpcForm makes it and FreeIpcForm deletes it; it is null while there is
// none.
TIpcForm* IpcForm = nullptr;

namespace {

constexpr const char* kSection = "IpcForm";
// A 10 ms period lets the stopwatch page repaint up to 100 times a second.
constexpr int kChronoIntervalMs = 10;
// Each up or down press moves the angle by 0.1 degree.
constexpr double kFpaStep = 0.1;
// The arrow buttons clamp to ±6.5 degrees themselves, while the edit is given ±5.0 as its range in
// the constructor.
constexpr double kFpaStepLimit = 6.5;
constexpr double kFpaLimit = 5.0;

// Sizes are points at 96 pixels an inch, as the panel was laid out.
QFont PanelFont(const char* Face, int Points)
{
    QFont f(PlatformFontFamily(Face));
    // Converts points to pixels: 8 points is 8 × 96 / 72 = 10.67, rounded to 11 pixels. Using a
    // pixel size keeps the layout in fixed pixels.
    f.setPixelSize(static_cast<int>(std::lround(Points * 96.0 / 72.0)));
    return f;
}

QFont LabelFont()
{
    return PanelFont("Arial", 8);
}

// The gauge face is a narrow one; its stand-in is narrowed to keep the
// values within their 90-pixel columns.
QFont GaugeFont(int Points = 10)
{
    QFont f = PanelFont("Glass Gauge", Points);
    f.setStretch(QFont::SemiCondensed);
    return f;
}

QString Q(const std::string& S)
{
    // The explicit length means the string needs no terminator.
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

// One line of text centred across [Left, Left + Width) from Top; returns its height.
int CentredLine(QPainter& P, const std::string& Text, int Left, int Width, int Top)
{
    // The line's height comes from the painter's current font. TextDontClip lets text wider than
    // Width spill past the rectangle.
    const int h = P.fontMetrics().height();
    P.drawText(QRect(Left, Top, Width, h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, Q(Text));
    return h;
}

template <class Button>
Button* MakeButton(QWidget* Parent, const char* Name, const char* Caption, const char* Hint, QRect Place)
{
    // The button gets a parent, so Qt deletes it along with the parent.
    auto* b = new Button(Parent);
    b->setObjectName(Name);
    b->setText(Caption);
    // A null Hint leaves the tooltip unset.
    if (Hint)
        b->setToolTip(Hint);
    b->setGeometry(Place);
    return b;
}

QCheckBox* MakeCheck(QWidget* Parent, const char* Name, const char* Caption, const char* Hint, int X, int Y)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(Name);
    c->setToolTip(Hint);
    c->move(X, Y);
    // Sizes the box to its caption, since only its position is given.
    c->adjustSize();
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------

void TIpcPaintBox::paintEvent(QPaintEvent*)
{
    // Picture is null until the constructor ends and again from the destructor on.
    if (!Picture)
        return;
    QPainter p(this);
    p.drawImage(0, 0, *Picture);
}

void TIpcPaintBox::mousePressEvent(QMouseEvent* event)
{
    // Sends the global position so the panel can be dragged by its painted face.
    if (event->button() == Qt::LeftButton)
        emit MouseDown(event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------

TIpcForm::TIpcForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ticker_(Handle(), WM_KVX_CHRONO_TICK)
{
    setObjectName("IpcForm");
    setWindowTitle("IpcForm");
    setFixedSize(362, 296);
    setFont(PanelFont("Tahoma", 8));

    // The box is 360 × 249. The constructor's off-screen image gets the same size, so it covers
    // the whole box, which is why the box is marked opaque.
    PaintBox = new TIpcPaintBox(this);
    PaintBox->setObjectName("PaintBox");
    PaintBox->setGeometry(0, 8, 360, 249);
    PaintBox->setAttribute(Qt::WA_OpaquePaintEvent);

    // The stopwatch buttons sit at y 224, inside the painted area. Stop, Pause and Lap stay
    // disabled until Start is pressed.
    btnStart = MakeButton<QPushButton>(this, "btnStart", "Start", "Start the chrono", {89, 224, 40, 25});
    btnStop = MakeButton<QPushButton>(this, "btnStop", "Stop", "Stop the chrono", {137, 224, 40, 25});
    btnPause = MakeButton<QPushButton>(this, "btnPause", "Pause", "Pause the chrono", {185, 224, 40, 25});
    btnLap = MakeButton<QPushButton>(this, "btnLap", "Lap", "Mark current lap", {233, 224, 40, 25});
    btnInfoPage1 = MakeButton<QPushButton>(this, "btnInfoPage1", "Info1", nullptr, {16, 264, 48, 25});
    btnInfoPage2 = MakeButton<QPushButton>(this, "btnInfoPage2", "Info2", nullptr, {72, 264, 48, 25});
    btnGps = MakeButton<QPushButton>(this, "btnGps", "Gps", "Select Gps page", {128, 264, 48, 25});
    btnSun = MakeButton<QPushButton>(this, "btnSun", "Sun", "Show Sun Data", {184, 264, 48, 25});
    btnChr = MakeButton<QPushButton>(this, "btnChr", "Chr", "Display Korvex Chronometer", {240, 264, 48, 25});
    btnAssist = MakeButton<QPushButton>(this, "btnAssist", "Assist", "Pilot assistant page", {296, 264, 48, 25});
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnLap->setEnabled(false);

    chkAutoFly = MakeCheck(this, "chkAutoFly", "&Enable Auto-fly",
                           "Check this switch to enable auto flying current KVX flight plan", 16, 16);
    chkAutoAltimeter = MakeCheck(this, "chkAutoAltimeter", "&Enable Autoaltimeter",
                                 "Check this switch to have altimeter auto calibrated every 10 seconds", 16, 32);
    chkCenterOnMap = MakeCheck(this, "chkCenterOnMap", "&Keep plane centered on map",
                               "Check this switch to have Plane auto centered on moving map", 16, 48);
    chkLandingLights = MakeCheck(this, "chkLandingLights", "&Landing lights connected to gear",
                                 "Check this switch to have landing lights turn on/off on gear change", 16, 64);

    grpFpa = new QGroupBox("Vertical Speed Hold", this);
    grpFpa->setObjectName("grpFpa");
    grpFpa->setGeometry(8, 96, 185, 89);
    chkEnableFpa = MakeCheck(grpFpa, "chkEnableFpa", "Follow Flight Path",
                             "If checked, follow flight plan angle. Autopilot altitude lock must be set.", 8, 16);
    btnFpaDown = MakeButton<TRepeatingButton>(grpFpa, "btnFpaDown", "\u25BC", nullptr, {8, 48, 22, 22});
    edtFpa = new TFloatEdit(grpFpa);
    edtFpa->setObjectName("edtFpa");
    edtFpa->setGeometry(32, 48, 88, 22);
    edtFpa->SetValueType(vtFloat);
    edtFpa->SetDecimal(1);
    edtFpa->setAlignment(Qt::AlignCenter);
    // Read-only, so the angle changes only through the arrow buttons.
    edtFpa->setReadOnly(true);
    edtFpa->EditLabel()->SetCaption("Value FPA");
    btnFpaUp = MakeButton<TRepeatingButton>(grpFpa, "btnFpaUp", "\u25B2", nullptr, {124, 48, 22, 22});
    btnConfirmFpa = MakeButton<QToolButton>(grpFpa, "btnConfirmFpa", "OK", nullptr, {152, 48, 26, 22});
    btnConfirmFpa->setAutoRaise(true);

    connect(btnInfoPage1, &QPushButton::clicked, this, [this] { btnInfoPage1Click(); });
    connect(btnInfoPage2, &QPushButton::clicked, this, [this] { btnInfoPage2Click(); });
    connect(btnGps, &QPushButton::clicked, this, [this] { btnGpsClick(); });
    connect(btnSun, &QPushButton::clicked, this, [this] { btnSunClick(); });
    connect(btnChr, &QPushButton::clicked, this, [this] { btnChrClick(); });
    connect(btnAssist, &QPushButton::clicked, this, [this] { btnAssistClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnPause, &QPushButton::clicked, this, [this] { btnPauseClick(); });
    connect(btnLap, &QPushButton::clicked, this, [this] { btnLapClick(); });
    connect(chkAutoFly, &QCheckBox::clicked, this, [this] { chkAutoFlyClick(); });
    connect(chkAutoAltimeter, &QCheckBox::clicked, this, [this] { chkAutoAltimeterClick(); });
    connect(chkCenterOnMap, &QCheckBox::clicked, this, [this] { chkCenterOnMapClick(); });
    connect(chkEnableFpa, &QCheckBox::clicked, this, [this] { chkEnableFpaClick(); });
    connect(chkLandingLights, &QCheckBox::clicked, this, [this] { chkLandingLightsClick(); });
    connect(btnFpaUp, &TRepeatingButton::OnClick, this, [this] { btnIncreaseFpaClick(); });
    connect(btnFpaDown, &TRepeatingButton::OnClick, this, [this] { btnDecreaseFpaClick(); });
    connect(btnConfirmFpa, &QToolButton::clicked, this, [this] { btnConfirmFpaClick(); });
    connect(PaintBox, &TIpcPaintBox::MouseDown, this, [this](QPoint at) { StartMove(at); });

    // A periodic timer. SetEnabled turns it on in btnStartClick and off in btnStopClick and the
    // destructor.
    Timer.EventType = etPeriodic;
    Timer.Interval = kChronoIntervalMs;
    // On the timer's thread: only a tick for the stopwatch page, and at most
    // one waiting at a time.
    Timer.OnTimer = [this](TCustomMultiMediaTimer*) {
        // page_ is atomic because this callback reads it from the timer's thread while the GUI
        // thread writes it.
        if (page_.load() == pgChrono)
            ticker_.Post();
    };

    // unplacedAt_ is taken after any stored place has been applied. SaveSettings compares against
    // it to tell whether the panel was moved.
    LoadSettings();
    unplacedAt_ = pos();
    edtFpa->SetMinValue(-kFpaLimit);
    edtFpa->SetMaxValue(kFpaLimit);
    edtFpa->SetIncrement(kFpaStep);
    edtFpa->SetValue(0);
    stopwatch_ = std::make_unique<TPerformanceCounter>();
    // Starts on the first info page, with the stopwatch buttons and assistant controls hidden.
    SelectPage(pgInfo1, false, false);
    chronoText_ = FormatStopwatchTime(0);
    bitmap_ = QImage(PaintBox->size(), QImage::Format_RGB888);
    bitmap_.fill(palette().color(QPalette::Window));
    // Picture is set last, so the box draws only once the image exists.
    PaintBox->Picture = &bitmap_;
}

TIpcForm::~TIpcForm()
{
    // No tick may come for a panel that is going.
    Timer.SetEnabled(false);
    // Members such as bitmap_ are destroyed before the QWidget base deletes PaintBox. Clearing
    // Picture keeps the box from drawing a destroyed image.
    PaintBox->Picture = nullptr;
    SaveSettings();
}

// ---- pages

void TIpcForm::SelectPage(int Page, bool Chrono, bool Assistant)
{
    // The page is stored first, so the timer thread sees the new page at once.
    page_.store(Page);
    SetChronoButtonsVisible(Chrono);
    SetAssistantVisible(Assistant);
}

void TIpcForm::btnInfoPage1Click()
{
    SelectPage(pgInfo1, false, false);
}

void TIpcForm::btnInfoPage2Click()
{
    SelectPage(pgInfo2, false, false);
}

void TIpcForm::btnGpsClick()
{
    SelectPage(pgGps, false, false);
}

void TIpcForm::btnSunClick()
{
    SelectPage(pgSun, false, false);
}

void TIpcForm::btnChrClick()
{
    SelectPage(pgChrono, true, false);
}

void TIpcForm::btnAssistClick()
{
    SelectPage(pgAssist, false, true);
}

void TIpcForm::SetAssistantVisible(bool Visible)
{
    chkAutoFly->setVisible(Visible);
    chkAutoAltimeter->setVisible(Visible);
    chkCenterOnMap->setVisible(Visible);
    grpFpa->setVisible(Visible);
    // The assistant switches take the place of the painted area.
    PaintBox->setVisible(!Visible);
    chkLandingLights->setVisible(false);
}

void TIpcForm::SetChronoButtonsVisible(bool Visible)
{
    for (QPushButton* b : {btnStart, btnStop, btnPause, btnLap}) {
        b->setVisible(Visible);
        b->raise();  // over the painted area
    }
}

// ---- stopwatch

void TIpcForm::btnStartClick()
{
    // The shown time and the laps are cleared before the count starts.
    chronoText_ = FormatStopwatchTime(0);
    btnPause->setEnabled(true);
    btnLap->setEnabled(true);
    btnStop->setEnabled(true);
    btnStart->setEnabled(false);
    laps_.Clear();
    stopwatch_->Start();
    try {
        // If the timer cannot start, its error is shown and the page gets no ticks. Pause and Lap
        // then do nothing, because they check Timer.Enabled.
        Timer.SetEnabled(true);
    } catch (const EMMTimerError& e) {
        ShowMessageBox(e.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
    }
    // Clears the time frozen by an earlier pause.
    frozen_ = 0;
}

void TIpcForm::btnStopClick()
{
    stopwatch_->Stop();
    // The stopwatch's clock runs on after Stop: the page keeps the time it
    // showed when stopped.
    if (Timer.Enabled())
        chronoText_ = FormatStopwatchTime(paused_ ? frozen_ : stopwatch_->Elapsed());
    Timer.SetEnabled(false);
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnLap->setEnabled(false);
    btnStart->setEnabled(true);
    // A paused run that is stopped starts unpaused next time.
    paused_ = false;
}

void TIpcForm::btnPauseClick()
{
    // Pause works only while the timer runs.
    if (!Timer.Enabled())
        return;
    paused_ = !paused_;
    if (paused_) {
        // While paused, the page shows frozen_ and not Elapsed().
        frozen_ = stopwatch_->Elapsed();
        btnPause->setText("Resume");
    } else {
        btnPause->setText("Pause");
    }
}

void TIpcForm::btnLapClick()
{
    // No laps are kept while stopped or paused.
    if (!Timer.Enabled() || paused_)
        return;
    laps_.Add(stopwatch_->Lap());
}

// ---- switches

void TIpcForm::PostThread(UINT Msg, bool On)
{
    // Without a thread the switch change goes nowhere. wParam carries 1 for on and 0 for off.
    if (thread_)
        thread_->PostMessage(Msg, On ? 1 : 0, 0);
}

void TIpcForm::chkCenterOnMapClick()
{
    PostThread(WM_KVX_SET_CENTER_ON_MAP, chkCenterOnMap->isChecked());
}

void TIpcForm::chkAutoFlyClick()
{
    PostThread(WM_KVX_SET_AUTOFLY, chkAutoFly->isChecked());
}

void TIpcForm::chkEnableFpaClick()
{
    PostThread(WM_KVX_SET_FPA_ENABLED, chkEnableFpa->isChecked());
}

void TIpcForm::chkLandingLightsClick()
{
    PostThread(WM_KVX_SET_LANDING_LIGHTS, chkLandingLights->isChecked());
}

void TIpcForm::chkAutoAltimeterClick()
{
    // The auto-altimeter switch is set by a direct call, not a message. It only reaches a
    // TIpcThread; for any other thread the click does nothing.
    if (auto* ipc = dynamic_cast<TIpcThread*>(thread_))
        ipc->SetAutoAltimeter(chkAutoAltimeter->isChecked());
}

void TIpcForm::btnIncreaseFpaClick()
{
    // Clamps to the step limit: 6.45 + 0.1 = 6.55 becomes 6.5.
    edtFpa->SetValue(std::min(static_cast<double>(edtFpa->Value()) + kFpaStep, kFpaStepLimit));
}

void TIpcForm::btnDecreaseFpaClick()
{
    edtFpa->SetValue(std::max(static_cast<double>(edtFpa->Value()) - kFpaStep, -kFpaStepLimit));
}

void TIpcForm::btnConfirmFpaClick()
{
    // Degrees x 1,000,000 in the 32 bits a message carries.
    if (thread_)
        thread_->PostMessage(WM_KVX_SET_FPA_ANGLE, 0,
                             static_cast<LPARAM>(std::lround(static_cast<double>(edtFpa->Value()) * 1000000.0)));
}

// ---- settings

void TIpcForm::LoadSettings()
{
    TDataStore store;
    // Both coordinates must be stored; otherwise placed_ is left unchanged and showEvent places
    // the panel beside the main window.
    if (store.ValueExists(kSection, "Left") && store.ValueExists(kSection, "Top")) {
        move(store.ReadInteger(kSection, "Left", 0), store.ReadInteger(kSection, "Top", 0));
        placed_ = true;
    }
    // Pairs each switch with its click handler.
    const std::pair<QCheckBox*, void (TIpcForm::*)()> boxes[] = {
        {chkAutoFly, &TIpcForm::chkAutoFlyClick},         {chkAutoAltimeter, &TIpcForm::chkAutoAltimeterClick},
        {chkCenterOnMap, &TIpcForm::chkCenterOnMapClick}, {chkEnableFpa, &TIpcForm::chkEnableFpaClick},
        {chkLandingLights, &TIpcForm::chkLandingLightsClick},
    };
    for (const auto& [box, handler] : boxes) {
        // The key is the box's object name. Running the handler afterwards sends the loaded state
        // on as if the box had been clicked.
        box->setChecked(store.ReadBool(kSection, box->objectName().toStdString(), false));
        (this->*handler)();
    }
}

void TIpcForm::SaveSettings()
{
    TDataStore store;
    // An unplaced panel that nobody moved keeps the stored place absent, so
    // it is placed beside the main window when it is first shown.
    if (placed_ || pos() != unplacedAt_) {
        store.WriteInteger(kSection, "Left", x());
        store.WriteInteger(kSection, "Top", y());
    }
    // Every switch is saved, including those hidden on the current page.
    for (QCheckBox* box : {chkAutoFly, chkAutoAltimeter, chkCenterOnMap, chkEnableFpa, chkLandingLights})
        store.WriteBool(kSection, box->objectName().toStdString(), box->isChecked());
}

namespace {

// The program's main window: the visible top-level main window.
const QWidget* MainWindowOf(const QWidget* Panel)
{
    // The first visible QMainWindow other than the panel; when there are several, the order of
    // topLevelWidgets decides.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Panel && w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

QRect AvailableArea(const QWidget& W, QPoint At)
{
    // Uses the screen under At, else the widget's screen, else the primary one. With no screen the
    // rectangle is empty, which KeptWithin treats as no limit.
    QScreen* screen = QGuiApplication::screenAt(At);
    if (!screen)
        screen = W.screen() ? W.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Rect moved (not resized) to lie within Area as far as it fits; a rect
// larger than Area keeps its top left corner inside.
QRect KeptWithin(QRect Rect, const QRect& Area)
{
    if (Area.isEmpty())
        return Rect;
    // Right and bottom are pulled in before left and top, so an oversized rect ends with its top
    // left corner at the area's. With an area from x 0 to 1919, a 400-wide rect at x 1700 moves to
    // x 1520.
    if (Rect.right() > Area.right())
        Rect.moveRight(Area.right());
    if (Rect.bottom() > Area.bottom())
        Rect.moveBottom(Area.bottom());
    if (Rect.left() < Area.left())
        Rect.moveLeft(Area.left());
    if (Rect.top() < Area.top())
        Rect.moveTop(Area.top());
    return Rect;
}

}  // namespace

void TIpcForm::PlaceBeside(const QWidget& Main)
{
    const QRect main = Main.frameGeometry();
    const QRect area = AvailableArea(Main, main.center());
    const QSize size = frameGeometry().size();
    // Qt's right() is left + width − 1, so adding 1 gives the first column beyond the main window.
    // The first try is to its right, with the tops aligned.
    QRect place(QPoint(main.right() + 1, main.top()), size);
    if (!area.contains(place)) {
        // The second try is to the main window's left, touching its left edge.
        place.moveRight(main.left() - 1);
        if (!area.contains(place)) {
            // Inside the window, clear of its menu bar.
            const auto* window = qobject_cast<const QMainWindow*>(&Main);
            const QWidget* menu = window ? window->menuWidget() : nullptr;
            // The bottom of the menu bar, mapped to global coordinates. Without a menu bar, the
            // top of the window's client area is used.
            const int below = menu ? Main.mapToGlobal(QPoint(0, menu->geometry().bottom() + 1)).y() : Main.geometry().top();
            place.moveTopRight(QPoint(Main.geometry().right(), below));
        }
    }
    // Whichever place is chosen, it is still pulled within the screen's available area.
    move(KeptWithin(place, area).topLeft());
    placed_ = true;
}

void TIpcForm::KeepOnScreen()
{
    const QRect frame = frameGeometry();
    QRect area = AvailableArea(*this, frame.center());
    // screenAt gives null when the centre lies on no screen. The fallback area from AvailableArea
    // is then replaced by the screen whose centre is nearest in Manhattan distance.
    if (!QGuiApplication::screenAt(frame.center())) {
        // On no screen (one that is gone): the screen nearest to it.
        int best = INT_MAX;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->availableGeometry();
            const QPoint d = g.center() - frame.center();
            if (d.manhattanLength() < best) {
                best = d.manhattanLength();
                area = g;
            }
        }
    }
    const QRect kept = KeptWithin(frame, area);
    // Moves only when the clamping changed the position.
    if (kept.topLeft() != frame.topLeft())
        move(kept.topLeft());
}

void TIpcForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show by the window system, such as a restore, neither reloads settings nor re-places the
    // panel.
    if (event->spontaneous())
        return;
    // Each show by the program re-applies the stored place and posts every switch's state again.
    LoadSettings();
    if (!placed_) {
        if (const QWidget* main = MainWindowOf(this))
            PlaceBeside(*main);
    }
    // From now on SaveSettings always stores the position.
    placed_ = true;
    KeepOnScreen();
    PaintBox->update();
}

void TIpcForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Settings are saved only when the program hides the panel.
    if (!event->spontaneous())
        SaveSettings();
}

// ---- dragging

void TIpcForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        StartMove(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void TIpcForm::mouseMoveEvent(QMouseEvent* event)
{
    // This manual drag happens only when StartMove fell back to following the mouse.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void TIpcForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        // Undoes the grabMouse in StartMove before the panel is pulled back on screen.
        releaseMouse();
        KeepOnScreen();
    }
    QWidget::mouseReleaseEvent(event);
}

void TIpcForm::StartMove(QPoint GlobalPos)
{
    QWindow* w = windowHandle();
    // When the window system carries out the move, dragging_ stays false and the mouse handlers
    // leave it alone.
    if (w && w->startSystemMove())
        return;
    // The window system does not move windows for us: follow the mouse.
    dragging_ = true;
    // The offset from the panel's corner to the cursor is kept for the whole drag. With the cursor
    // at (500,300) and the panel at (450,280), the offset is (50,20), so moving the cursor to
    // (600,350) puts the panel at (550,330).
    dragOffset_ = GlobalPos - pos();
    grabMouse();
}

// ---- messages

LRESULT TIpcForm::WindowProc(UINT Msg, WPARAM, LPARAM lParam)
{
    switch (Msg) {
    case WM_KVX_SIM_DATA: {
        // The copy is ours either way; on the stopwatch page it is dropped so
        // the other pages keep the last sample before it.
        const std::unique_ptr<TSimSampleRecord> s = TakeSimSample(lParam);
        // A null copy (lParam 0) is skipped, and the previous sample stays.
        if (s && page_.load() != pgChrono)
            sample_ = *s;
        return 0;
    }
    case WM_KVX_SIM_REPAINT:
        PaintBoxPaint();
        return 0;
    case WM_KVX_CHRONO_TICK:
        // Marks the tick handled before painting, so the timer thread can post the next one while
        // this one is drawn.
        ticker_.Handled();
        PaintBoxPaint();
        return 0;
    default:
        // Any other message is ignored and answers 0.
        return 0;
    }
}

// ---- painting

void TIpcForm::PaintBoxPaint()
{
    {
        // The painter lives in an inner scope, so it has finished with bitmap_ before update asks
        // for a redraw.
        QPainter p(&bitmap_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(bitmap_.rect(), palette().color(QPalette::Window));
        p.setPen(ColorToQColor(kPanelGrey));
        p.setBrush(Qt::black);
        // A black rounded panel inset by one pixel. The −3 keeps the pen's outline inside the
        // image.
        p.drawRoundedRect(QRect(1, 1, bitmap_.width() - 3, bitmap_.height() - 3), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setFont(LabelFont());
        switch (page_.load()) {
        case pgInfo1:
            PaintInfo1Page(p);
            break;
        case pgInfo2:
            PaintInfo2Page(p);
            break;
        case pgGps:
            PaintGpsPage(p);
            break;
        case pgSun:
            PaintSunPage(p);
            break;
        case pgChrono:
            PaintChronoPage(p);
            break;
        default:
            break;
        }
    }
    PaintBox->update();
}

void TIpcForm::DrawLabelValue(QPainter& P, const std::string& Label, const std::string& Value, int Y, int X,
                              int Width)
{
    P.setFont(LabelFont());
    P.setPen(ColorToQColor(kPanelCyan));
    const int h = P.fontMetrics().height();
    P.drawText(QRect(X, Y, Width, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, Q(Label));
    // A value wider than its room is drawn smaller until it fits, so it
    // never runs into the value beside it.
    const QString value = Q(Value);
    QFont font = GaugeFont();
    // The gauge font starts at 10 points, which is 13 pixels, and shrinks one pixel at a time,
    // never below 6. A value still too wide at 6 pixels is drawn anyway.
    while (font.pixelSize() > 6 && QFontMetrics(font, P.device()).horizontalAdvance(value) > Width)
        font.setPixelSize(font.pixelSize() - 1);
    P.setFont(font);
    P.setPen(ColorToQColor(kPanelGreen));
    P.drawText(QRect(X, Y + h, Width, P.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, value);
    // Puts the label font back for the next cell.
    P.setFont(LabelFont());
}

void TIpcForm::DrawCells(QPainter& P, const std::vector<TPanelCell>& Cells)
{
    // CellWidths gives one width per cell, indexed like Cells.
    const std::vector<int> widths = CellWidths(Cells, bitmap_.width());
    for (size_t i = 0; i < Cells.size(); ++i)
        DrawLabelValue(P, Cells[i].Label, Cells[i].Value, Cells[i].Y, Cells[i].X, widths[i]);
}

void TIpcForm::PaintInfo1Page(QPainter& P)
{
    try {
        DrawCells(P, Info1Cells(sample_));
        for (const TPanelGauge& g : Info1Gauges(sample_)) {
            P.setFont(LabelFont());
            P.setPen(ColorToQColor(kPanelCyan));
            // Each gauge's label is centred over the dial's 36-pixel width at y 145. The dial has
            // radius 18 and is centred at (Cx, 180).
            CentredLine(P, g.Label, g.Cx - 18, 36, 145);
            P.setBrush(Qt::NoBrush);
            P.drawEllipse(QPoint(g.Cx, 180), 18, 18);
            QPolygon needle;
            for (const auto& [x, y] : NeedlePoints(g.Angle, g.Cx, 180))
                needle << QPoint(x, y);
            P.setPen(ColorToQColor(g.Color));
            P.setBrush(ColorToQColor(g.Color));
            P.drawPolygon(needle);
            P.setBrush(Qt::NoBrush);
            P.setFont(GaugeFont());
            P.setPen(ColorToQColor(kPanelGreen));
            // The value lines start at y 200 and stack downward in a 120-pixel column centred on
            // Cx.
            int y = 200;
            for (const std::string& line : g.Lines)
                y += CentredLine(P, line, g.Cx - 60, 120, y);
        }
        // This height comes from the form's own font, not the gauge font. The date line's top lies
        // that height plus 4 pixels above the bottom of the image.
        const int h = QFontMetrics(font()).height();
        P.setFont(GaugeFont());
        P.setPen(ColorToQColor(kPanelGreen));
        CentredLine(P, Info1DateLine(sample_), 0, bitmap_.width(), bitmap_.height() - 4 - h);
    } catch (...) {
        // A page half drawn is better than none.
    }
}

void TIpcForm::PaintInfo2Page(QPainter& P)
{
    DrawCells(P, Info2Cells(sample_));
}

void TIpcForm::PaintGpsPage(QPainter& P)
{
    DrawCells(P, GpsCells(sample_));
    P.setPen(QPen(ColorToQColor(kPanelWhite), 1));
    // Draws the cross-track scale, 320 pixels from x 20 to 340 between y 220 and 235, with full
    // ticks at 100, 180 and 260 and half ticks midway.
    P.drawPolyline(QPolygon({QPoint(20, 235), QPoint(20, 220), QPoint(340, 220), QPoint(340, 235)}));
    for (int x : {100, 180, 260})
        P.drawLine(x, 220, x, 235);
    for (int x : {60, 140, 220, 300})
        P.drawLine(x, 220, x, 228);
    // The marker is a 14-pixel-wide triangle whose tip touches the scale at y 220.
    const int x = CrossTrackMarkerX(sample_.CrossTrackError);
    P.setPen(ColorToQColor(kPanelGreen));
    P.setBrush(ColorToQColor(kPanelGreen));
    P.drawPolygon(QPolygon({QPoint(x, 220), QPoint(x + 7, 235), QPoint(x - 7, 235)}));
    P.setBrush(Qt::NoBrush);
}

void TIpcForm::PaintSunPage(QPainter& P)
{
    try {
        DrawCells(P, SunCells(sample_, SunCal));
    } catch (...) {
        // The sun of an impossible moment: the page stays empty.
    }
}

void TIpcForm::PaintChronoPage(QPainter& P)
{
    // Only a running stopwatch updates the text; otherwise the time set by Start or Stop stays
    // shown.
    if (Timer.Enabled())
        chronoText_ = FormatStopwatchTime(paused_ ? frozen_ : stopwatch_->Elapsed());
    const int w = bitmap_.width();
    P.setFont(PanelFont("Arial", 10));
    P.setPen(ColorToQColor(kPanelCyan));
    int y = 10;
    const int h1 = CentredLine(P, "ELAPSED", 0, w, y);
    // The time's line starts 20 pixels below the heading's height.
    y = h1 + 20;
    P.setFont(GaugeFont(24));
    P.setPen(ColorToQColor(kPanelGreen));
    y += CentredLine(P, chronoText_, 0, w, y) + 24;
    P.setFont(PanelFont("Arial", 10));
    P.setPen(ColorToQColor(kPanelCyan));
    y += CentredLine(P, "LAPS", 0, w, y);
    P.setFont(GaugeFont(12));
    P.setPen(ColorToQColor(kPanelGreen));
    // The laps are listed downward, one per line, below the heading.
    for (const std::string& line : laps_.Lines())
        y += CentredLine(P, line, 0, w, y);
}

// ---------------------------------------------------------------------------

void CreateIpcForm()
{
    // A second call keeps the existing panel.
    if (!IpcForm)
        IpcForm = new TIpcForm();
}

void FreeIpcForm()
{
    // Deleting a null pointer does nothing, so this can be called without a panel.
    delete IpcForm;
    IpcForm = nullptr;
}
