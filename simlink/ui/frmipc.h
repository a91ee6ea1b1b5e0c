// TIpcForm: the floating in-flight panel of the FSUIPC link. It shows the
// latest in-flight sample on one of five painted pages (two instrument
// pages, GPS, sun, stopwatch) and offers an assistant page whose switches
// steer the link thread: auto-fly, automatic altimeter, keep the aircraft
// centred on the map, and a flight-path-angle hold. One panel lives for the
// whole run (IpcForm), made after the main window and freed before it; the
// link command lends it the running thread.
#pragma once
#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>

#include "simlink/ui/ipcpages.h"
#include "core/mmtimer.h"
#include "core/perfcnt.h"
#include "core/tickpost.h"
#include "plan/suncalc.h"
#include "platform/winmsg.h"
#include "simlink/simrecords.h"

class QCheckBox;
class QGroupBox;
class QPainter;
class QPushButton;
class QToolButton;
class TFloatEdit;
class TFsThread;
class TRepeatingButton;

// The painted area: shows the panel's bitmap and starts a window drag.
class TIpcPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const QImage* Picture = nullptr;

signals:
    void MouseDown(QPoint GlobalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TIpcForm : public QWidget, public TWindowHost {
    Q_OBJECT
public:
    // The page numbers the panel keeps.
    enum : int { pgInfo1 = 0, pgInfo2 = 1, pgChrono = 2, pgSun = 3, pgAssist = 6, pgGps = 12 };

    explicit TIpcForm(QWidget* parent = nullptr);
    ~TIpcForm() override;

    TIpcPaintBox* PaintBox;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnPause;
    QPushButton* btnLap;
    QPushButton* btnInfoPage1;
    QPushButton* btnInfoPage2;
    QPushButton* btnGps;
    QPushButton* btnSun;
    QPushButton* btnChr;
    QPushButton* btnAssist;
    QCheckBox* chkAutoFly;
    QCheckBox* chkAutoAltimeter;
    QCheckBox* chkCenterOnMap;
    QCheckBox* chkLandingLights;  // kept for its setting; never shown
    QGroupBox* grpFpa;
    QCheckBox* chkEnableFpa;
    TRepeatingButton* btnFpaDown;
    TFloatEdit* edtFpa;
    TRepeatingButton* btnFpaUp;
    QToolButton* btnConfirmFpa;
    TMultiMediaTimer Timer;  // the stopwatch's 10 ms tick
    TSunCalc SunCal;

    // The link thread, borrowed from the main window; nullptr while no
    // link runs (the switches then only change the check boxes). Either
    // link takes the switches' messages; the automatic altimeter's direct
    // call reaches only the FSUIPC link, the one that writes.
    void SetThread(TFsThread* Thread) { thread_ = Thread; }
    TFsThread* Thread() const { return thread_; }

    int Page() const { return page_.load(); }
    const TSimSampleRecord& Sample() const { return sample_; }
    const QImage& Bitmap() const { return bitmap_; }
    const std::string& ChronoText() const { return chronoText_; }
    const TLapList& Laps() const { return laps_; }
    bool Paused() const { return paused_; }

    // Page buttons.
    void btnInfoPage1Click();
    void btnInfoPage2Click();
    void btnGpsClick();
    void btnSunClick();
    void btnChrClick();
    void btnAssistClick();
    // Stopwatch.
    void btnStartClick();
    void btnStopClick();
    void btnPauseClick();
    void btnLapClick();
    // Switches.
    void chkAutoFlyClick();
    void chkAutoAltimeterClick();
    void chkCenterOnMapClick();
    void chkEnableFpaClick();
    void chkLandingLightsClick();
    void btnIncreaseFpaClick();
    void btnDecreaseFpaClick();
    void btnConfirmFpaClick();

    void SetAssistantVisible(bool Visible);
    void SetChronoButtonsVisible(bool Visible);
    // Paints the current page on the bitmap and shows it.
    void PaintBoxPaint();

    // Section "IpcForm": the position and every check box; loading runs each
    // check box's handler so a running thread gets the states. Without a
    // stored position the panel goes beside the main window (once it is
    // shown); either way it is kept on the available area of its screen.
    void LoadSettings();
    void SaveSettings();
    // Beside Main's frame on Main's screen, right of it, else left of it,
    // else inside its top right corner below its menu bar.
    void PlaceBeside(const QWidget& Main);
    // Moves the panel wholly onto the available area of the screen it is
    // on (the nearest screen when it is on none).
    void KeepOnScreen();

    LRESULT WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SelectPage(int Page, bool Chrono, bool Assistant);
    // The window system moves the panel where it can; elsewhere the panel
    // follows the mouse itself until the button is released.
    void StartMove(QPoint GlobalPos);
    void DrawLabelValue(QPainter& P, const std::string& Label, const std::string& Value, int Y, int X, int Width);
    void DrawCells(QPainter& P, const std::vector<TPanelCell>& Cells);
    void PaintInfo1Page(QPainter& P);
    void PaintInfo2Page(QPainter& P);
    void PaintGpsPage(QPainter& P);
    void PaintSunPage(QPainter& P);
    void PaintChronoPage(QPainter& P);
    void PostThread(UINT Msg, bool On);

    QImage bitmap_;
    std::string chronoText_;
    // Read by the timer thread to decide whether a tick is wanted.
    std::atomic<int> page_{pgInfo1};
    std::unique_ptr<TPerformanceCounter> stopwatch_;
    long double frozen_ = 0;  // ms, shown while paused
    bool paused_ = false;
    TLapList laps_;
    TSimSampleRecord sample_{};
    TFsThread* thread_ = nullptr;
    // The panel has a place of its own (stored, or taken when shown): only
    // then is it stored back.
    bool placed_ = false;
    QPoint unplacedAt_;  // where construction left an unplaced panel
    bool dragging_ = false;
    QPoint dragOffset_;  // the press's global position minus the panel's
    TTickPoster ticker_;
};

// The program's one panel, or nullptr before CreateIpcForm and after FreeIpcForm.
extern TIpcForm* IpcForm;
void CreateIpcForm();
void FreeIpcForm();
