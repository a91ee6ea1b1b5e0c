// The splash window shown while the planner starts: a picture drawn by the
// program itself with the loading text in it, shaped by leaving its white
// corners out of the window.
#pragma once
#include <QImage>
#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Never shown: it carries the text, font and rectangle drawn into the picture.
    QLabel* Label1 = nullptr;

    const QImage& Bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void FormCreate();
    // "Loading KVX <file version>. Please wait..." (no version text without a
    // version record).
    void SetLoadingText();
    void PrepareBitmap();

    QImage bitmap_;
};

// The picture under the loading text (616 x 346, white outside its shape).
QImage MakeSplashPicture();

// Shows the splash and blocks the user-interface thread for Milliseconds in
// all, then hides and frees it, also when something raises meanwhile. Only
// until the window is exposed (at most half a second) are the windowing
// system's events processed, user input never; the splash then paints once
// and the rest of the time is slept.
void ShowSplash(int Milliseconds = 1300);
