// TfrmPrintPreview: "Print Preview", a page of the current printer's
// proportions at a chosen zoom, painted by the owner through OnDrawPage with
// the canvas mapped to printer pixels; the printer set-up and printing (the
// owner's OnPrint) from its tool bar. It knows nothing of what is printed.
#pragma once
#include <QDialog>
#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolBar;
class TfrmPrintPreview;

// The white page the owner paints on.
class TPreviewPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPaintBox(TfrmPrintPreview& Form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TfrmPrintPreview& form_;
};

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    // FormCreate: maximised, no callbacks, the printer's metrics read.
    // Printer is the current printer (not owned).
    explicit TfrmPrintPreview(QPrinter& Printer, QWidget* parent = nullptr);
    ~TfrmPrintPreview() override;

    // Paints the page: the canvas is in printer pixels, PageRect the printable
    // part of the paper (left, top from the physical offsets; right, bottom
    // the paper's size). Unset: a blank page.
    std::function<void(TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& PageRect)> OnDrawPage;
    // Prints; unset: the print button does nothing.
    std::function<void(TfrmPrintPreview& Sender)> OnPrint;

    // ---- controls (objectName = member name)
    QScrollArea* ScrollBox1;
    QWidget* ContainPanel;
    QFrame* PagePanel;
    TPreviewPaintBox* PB1;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[3];  // zoom, page, hints
    QToolBar* PrintToolbar;
    QAction* mPrint;
    QAction* mPrintSetup;
    QComboBox* ZoomBox;
    QAction* mExit;

    // ---- state
    int PageIndex = 0;
    int PrinterWidth = 0;   // printable area, printer pixels
    int PrinterHeight = 0;
    int PrinterDpiX = 0;
    int PrinterDpiY = 0;
    // The paper and where the printable area starts on it, printer pixels.
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    double Zoom = 1.0;
    QPrinter& Printer() { return printer_; }
    // The factor of a ZoomBox index; 1 for any index outside the list.
    static double ZoomFactor(int Index);

    // ---- handlers and routines
    void ReadPrinterMetrics();
    void ScrollBox1Resize();
    void PBPaint(QPainter& Canvas);
    void ShowPage(int Index);
    void PrintSetupButtonClick();
    void btnPrintClick();
    void CloseButClick();
    // Page and view handlers no control calls.
    void NextPageButClick() { ShowPage(PageIndex + 1); }
    void PrevPageButClick() { ShowPage(PageIndex - 1); }
    void FirstPageSpeedClick() { ShowPage(0); }
    void GridButClick();
    void TwoPageButClick() { ScrollBox1Resize(); }
    void OnePageButMouseUp() { ScrollBox1Resize(); }
    void FitPageButClick() { ScrollBox1Resize(); }
    void FitWidthButClick() { ScrollBox1Resize(); }

protected:
    void showEvent(QShowEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();

    QPrinter& printer_;
    bool shown_ = false;
    // A page paint is under way; a paint the owner's drawing lets through
    // meanwhile is put off until it ends.
    bool pagePainting_ = false;
    bool repaintPending_ = false;
};
