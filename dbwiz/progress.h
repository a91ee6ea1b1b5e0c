// TfrmProgress: the modal window over a running scan, with its bar
// TOvxProgressBar. The scan thread reports through callbacks on its own
// thread; each becomes one of the WM_SCAN_* messages below, posted to this
// window with copies of its texts, so the thread never waits for the
// user-interface thread.
#pragma once
#include <QDialog>
#include <QProgressBar>
#include <cstdint>
#include <string>

#include "dbbuilder/scanthread.h"
#include "platform/winmsg.h"

// The scan's reports to the progress window. Texts travel as a std::string
// the window owns once the message is posted.
enum : UINT {
    WM_SCAN_RANGE = WM_USER + 100,     // wParam the minimum (0), lParam the maximum
    WM_SCAN_POSITION = WM_USER + 101,  // lParam the position
    WM_SCAN_TEXT = WM_USER + 102,      // lParam the text under the caption
    WM_SCAN_CAPTION = WM_USER + 103,   // lParam the window's caption
    WM_SCAN_DONE = WM_USER + 104,      // the database was written
    // WM_USER + 105 is the scan thread's stop request (TScanThread::Stop).
    WM_SCAN_FAILED = WM_USER + 106,    // wParam the error code, lParam its message
};

class QLabel;
class QPushButton;

// A bar with its own range (Min..Max, Position clamped into it) shown on a
// fixed 0..65535 scale.
class TOvxProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TOvxProgressBar(QWidget* parent = nullptr);

    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Position() const { return position_; }
    void SetMin(int32_t Value);
    void SetMax(int32_t Value);
    void SetPosition(int32_t Value);

    // (Position - Min) * 65535 / (Max - Min), rounded; -1 for an empty range.
    static int32_t Scaled(int32_t Min, int32_t Max, int32_t Position);

private:
    int32_t min_ = 0, max_ = 100, position_ = 0;
};

class TfrmProgress : public QDialog, public TWindowHost {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    QLabel* lblMessage;
    TOvxProgressBar* ProgressBar;
    QPushButton* btnCancel;

    // The running scan, set before the window is shown.
    TScanThread* ScanThread = nullptr;

    // Callbacks for the scan thread that post each report to this window.
    TScanCallbacks Callbacks();
    LRESULT WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

    void WMScanRange(int32_t Min, int32_t Max);
    void WMScanPosition(int32_t Position);
    void WMScanText(const std::string& Text);
    void WMScanCaption(const std::string& Text);
    void WMScanDone();
    void WMScanFailed(int Code, const std::string& Message);

    void StopScan();
    bool Finished() const { return done_; }

    // Esc, Cancel and the close box (QDialog routes it here) ask first.
    void reject() override;

signals:
    // After each scan message was handled: the message, its number (the
    // maximum of a range, the position, the error code; else 0) and text.
    void ScanMessage(unsigned Msg, int Value, const QString& Text);

private:
    // False when the user chose to let a running scan go on.
    bool FormCloseQuery();
    bool done_ = false;
};
