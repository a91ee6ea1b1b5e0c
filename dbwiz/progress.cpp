#include "dbwiz/progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/msgbox.h"

TOvxProgressBar::TOvxProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setObjectName("ProgressBar");
    setRange(0, 65535);
    setTextVisible(false);
    resize(150, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    SetPosition(0);
}

int32_t TOvxProgressBar::Scaled(int32_t Min, int32_t Max, int32_t Position)
{
    if (Max == Min) return -1;
    const int64_t num = static_cast<int64_t>(Position - Min) * 65535;
    const int64_t den = static_cast<int64_t>(Max) - Min;
    // Rounded half away from zero, as MulDiv.
    const int64_t q = (2 * num + (num >= 0 ? den : -den)) / (2 * den);
    return static_cast<int32_t>(q);
}

void TOvxProgressBar::SetMin(int32_t Value)
{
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
    if (Value < min_) Value = min_;
    if (Value > max_) Value = max_;
    position_ = Value;
    const int32_t scaled = Scaled(min_, max_, position_);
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
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::reject);
}

TScanCallbacks TfrmProgress::Callbacks()
{
    // Each report is a copy queued to this window; Qt drops what is still
    // queued when the window goes.
    QPointer<TfrmProgress> self(this);
    auto post = [self](auto f) {
        if (self) QMetaObject::invokeMethod(self.data(), f, Qt::QueuedConnection);
    };
    TScanCallbacks c;
    c.Range = [this, post](int32_t Min, int32_t Max) { post([this, Min, Max] { WMScanRange(Min, Max); }); };
    c.Position = [this, post](int32_t P) { post([this, P] { WMScanPosition(P); }); };
    c.Text = [this, post](const std::string& T) { post([this, T] { WMScanText(T); }); };
    c.Caption = [this, post](const std::string& T) { post([this, T] { WMScanCaption(T); }); };
    c.Done = [this, post] { post([this] { WMScanDone(); }); };
    c.Failed = [this, post](int Code, const std::string& M) { post([this, Code, M] { WMScanFailed(Code, M); }); };
    return c;
}

void TfrmProgress::WMScanRange(int32_t Min, int32_t Max)
{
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
    done_ = true;
    ProgressBar->SetPosition(ProgressBar->Max());
    lblMessage->setText("Done");
}

void TfrmProgress::WMScanFailed(int Code, const std::string& Message)
{
    done_ = true;
    lblMessage->setText(QString::fromStdString(Message));
    PlatformMessageBox(this, "The database could not be written: " + Message + " (" + std::to_string(Code) + ")",
                       "Error", MB_ICONERROR);
}

void TfrmProgress::StopScan()
{
    if (ScanThread) ScanThread->Stop();
}

bool TfrmProgress::FormCloseQuery()
{
    if (!ScanThread || !ScanThread->IsRunning()) return true;
    if (PlatformMessageBox(this, "Scan is still in progress. Do you want to abort?", "Confirm",
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    StopScan();
    return true;
}

void TfrmProgress::reject()
{
    if (FormCloseQuery()) QDialog::reject();
}
