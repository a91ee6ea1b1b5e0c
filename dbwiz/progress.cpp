/*
 * Runs the modal progress window of a scan and its bar. The callbacks from Callbacks capture only
 * the window handle and post WM_SCAN_* messages, texts as heap copies whose ownership travels with
 * the message. WindowProc takes those copies back, emits ScanMessage, then hands each message to
 * its WM handler, which updates the bar, the label, the caption or the end state. TOvxProgressBar
 * keeps its own Min, Max and Position and maps Position onto the fixed 0..65535 range of
 * QProgressBar. Closing while the scan thread runs asks the user first and, if confirmed, asks the
 * thread to stop.
 */
#include "dbwiz/progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

#include "platform/msgbox.h"

TOvxProgressBar::TOvxProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setObjectName("ProgressBar");
    setRange(0, 65535);
    setTextVisible(false);
    // Height is the style's scroll bar thickness.
    resize(150, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // With the default range 0..100 this shows an empty bar.
    SetPosition(0);
}

int32_t TOvxProgressBar::Scaled(int32_t Min, int32_t Max, int32_t Position)
{
    // An empty range gives -1, which SetPosition shows as 0.
    if (Max == Min) return -1;
    const int64_t num = static_cast<int64_t>(Position - Min) * 65535;
    const int64_t den = static_cast<int64_t>(Max) - Min;
    // Rounded half away from zero, as MulDiv.
    const int64_t q = (2 * num + (num >= 0 ? den : -den)) / (2 * den);
    return static_cast<int32_t>(q);
}

void TOvxProgressBar::SetMin(int32_t Value)
{
    // A changed bound re-clamps the current position into the new range.
    if (Value == min_) return;
    min_ = Value;
    SetPosition(position_);
}

void TOvxProgressBar::SetMax(int32_t Value)
{
    if (Value == max_) return;
    max_ = Value;
    SetPosition(position_);
}

void TOvxProgressBar::SetPosition(int32_t Value)
{
    // If Min exceeds Max, Max wins: min 10, max 5, value 7 becomes 10, then 5.
    if (Value < min_) Value = min_;
    if (Value > max_) Value = max_;
    position_ = Value;
    const int32_t scaled = Scaled(min_, max_, position_);
    // Maps Scaled's -1 (empty range) to 0.
    setValue(scaled < 0 ? 0 : scaled);
}

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmProgress");
    setWindowTitle("Progress");
    resize(368, 97);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setAlignment(Qt::AlignCenter);
    ProgressBar = new TOvxProgressBar(this);
    ProgressBar->setMinimumWidth(353);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    // Cancel goes through the reject override, which asks while a scan runs.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::reject);
}

namespace {

// Deleter handed to PostMessageOwned with each posted text copy.
void ReleaseText(LPARAM Text)
{
    delete reinterpret_cast<std::string*>(Text);
}

// Posts a copy of Text; a window that is gone gets nothing.
void PostText(HWND Window, UINT Msg, WPARAM wParam, const std::string& Text)
{
    auto* copy = new std::string(Text);
    // When posting fails the copy is freed here, so no path leaks it.
    if (!PostMessageOwned(Window, Msg, wParam, reinterpret_cast<LPARAM>(copy), ReleaseText))
        delete copy;
}

}  // namespace

TScanCallbacks TfrmProgress::Callbacks()
{
    // The lambdas hold the handle by value, not a pointer to this object.
    const HWND wnd = Handle();
    TScanCallbacks c;
    c.Range = [wnd](int32_t Min, int32_t Max) {
        // Min is sign-extended through LPARAM, so WindowProc's reverse cast restores negatives: -1
        // arrives as -1.
        PostMessage(wnd, WM_SCAN_RANGE, static_cast<WPARAM>(static_cast<LPARAM>(Min)), Max);
    };
    c.Position = [wnd](int32_t P) { PostMessage(wnd, WM_SCAN_POSITION, 0, P); };
    c.Text = [wnd](const std::string& T) { PostText(wnd, WM_SCAN_TEXT, 0, T); };
    c.Caption = [wnd](const std::string& T) { PostText(wnd, WM_SCAN_CAPTION, 0, T); };
    c.Done = [wnd] { PostMessage(wnd, WM_SCAN_DONE, 0, 0); };
    c.Failed = [wnd](int Code, const std::string& M) {
        PostText(wnd, WM_SCAN_FAILED, static_cast<WPARAM>(static_cast<LPARAM>(Code)), M);
    };
    return c;
}

LRESULT TfrmProgress::WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Undoes the widening done in Callbacks.
    const auto w = static_cast<int32_t>(static_cast<LPARAM>(wParam));
    const auto l = static_cast<int32_t>(lParam);
    std::unique_ptr<std::string> text;
    switch (Msg) {
    case WM_SCAN_TEXT:
    case WM_SCAN_CAPTION:
    // The unique_ptr takes ownership of the posted copy, so it is freed after handling whichever
    // case runs.
    case WM_SCAN_FAILED: text.reset(reinterpret_cast<std::string*>(lParam)); break;
    case WM_SCAN_RANGE:
    case WM_SCAN_POSITION:
    case WM_SCAN_DONE: break;
    // Messages other than the six scan messages are not handled here.
    default: return 0;
    }
    int value = 0;
    // Value follows ScanMessage's contract: range maximum, position or error code, else 0.
    if (Msg == WM_SCAN_RANGE || Msg == WM_SCAN_POSITION)
        value = l;
    else if (Msg == WM_SCAN_FAILED)
        value = w;
    // Told first: a failure's box waits for the user.
    emit ScanMessage(Msg, value, text ? QString::fromStdString(*text) : QString());
    switch (Msg) {
    case WM_SCAN_RANGE: WMScanRange(w, l); break;
    case WM_SCAN_POSITION: WMScanPosition(l); break;
    case WM_SCAN_TEXT: WMScanText(*text); break;
    case WM_SCAN_CAPTION: WMScanCaption(*text); break;
    case WM_SCAN_DONE: WMScanDone(); break;
    case WM_SCAN_FAILED: WMScanFailed(w, *text); break;
    }
    return 0;
}

void TfrmProgress::WMScanRange(int32_t Min, int32_t Max)
{
    // Max is set first, so a range moved upward, such as 0..100 to 200..300, never passes through
    // Min above Max.
    ProgressBar->SetMax(Max);
    ProgressBar->SetMin(Min);
}

void TfrmProgress::WMScanPosition(int32_t Position)
{
    ProgressBar->SetPosition(Position);
}

void TfrmProgress::WMScanText(const std::string& Text)
{
    lblMessage->setText(QString::fromStdString(Text));
}

void TfrmProgress::WMScanCaption(const std::string& Text)
{
    setWindowTitle(QString::fromStdString(Text));
}

void TfrmProgress::WMScanDone()
{
    // Read by Finished.
    done_ = true;
    // Fills the bar whatever the last reported position was.
    ProgressBar->SetPosition(ProgressBar->Max());
    lblMessage->setText("Done");
    // Nothing is left to cancel: the button only closes the window now.
    btnCancel->setText("Close");
}

void TfrmProgress::WMScanFailed(int Code, const std::string& Message)
{
    done_ = true;
    lblMessage->setText(QString::fromStdString(Message));
    btnCancel->setText("Close");
    // This box is modal, shown from inside message handling.
    PlatformMessageBox(this, "The database could not be written: " + Message + " (" + std::to_string(Code) + ")",
                       "Error", MB_ICONERROR);
}

void TfrmProgress::StopScan()
{
    if (ScanThread) ScanThread->Stop();
}

bool TfrmProgress::FormCloseQuery()
{
    // With no thread, or one that has ended, the window closes without asking.
    if (!ScanThread || !ScanThread->IsRunning()) return true;
    if (PlatformMessageBox(this, "Scan is still in progress. Do you want to abort?", "Confirm",
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Only asks the thread to stop; StartScan waits for it after the window closes.
    StopScan();
    return true;
}

void TfrmProgress::reject()
{
    // When the user chooses to let the scan go on the dialog stays open.
    if (FormCloseQuery()) QDialog::reject();
}
