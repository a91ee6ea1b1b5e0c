// TfrmProgress: the modal window over a running scan, with its bar
// TOvxProgressBar. The scan thread reports through callbacks on its own
// thread; each is posted to this window as a copy, so the thread never
// waits for the user-interface thread.
#pragma once
#include <QDialog>
#include <QProgressBar>
#include <cstdint>
#include <string>

#include "dbbuilder/scanthread.h"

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

class TfrmProgress : public QDialog {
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

private:
    // False when the user chose to let a running scan go on.
    bool FormCloseQuery();
    bool done_ = false;
};
