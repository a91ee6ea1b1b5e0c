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

// Shows the splash, blocks the user-interface thread for Milliseconds
// without processing events (the splash paints once before), then hides and
// frees it, also when something raises meanwhile.
void ShowSplash(int Milliseconds = 1300);
