// TfrmPrintPreview: "Print Preview", a page of the current printer's
// proportions at a chosen zoom, painted by the owner through OnDrawPage with
// the canvas mapped to printer pixels; the printer set-up and printing (the
// owner's OnPrint) from its tool bar. It knows nothing of what is printed.
#pragma once
#include <QDialog>
#include <QImage>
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

// The white page the owner paints on. It shows the page picture the form
// keeps; the owner's drawing never runs inside a paint, as it may let
// pending events (paints among them) run while it draws.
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

    // Paints the page: the canvas is in printer pixels of the whole paper,
    // PageRect the printable area on it (from the physical offsets, the
    // printer's width and height), where a print puts the page. Unset: a
    // blank page.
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
    // The layout; the page panel shows the whole paper at the zoom.
    void ScrollBox1Resize();
    // Maps Canvas (a device of the paint box's size) to printer pixels of the
    // paper and lets the owner draw the page.
    void PBPaint(QPainter& Canvas);
    // The page as last drawn, the paint box's size; shown by every paint.
    const QImage& PageImage() const { return pageImage_; }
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
    friend class TPreviewPaintBox;
    void FormShow();
    // Asks for the page to be drawn anew once control is back in the event
    // loop; asks made meanwhile are served by the same drawing.
    void InvalidatePage();
    // Draws the page into PageImage through PBPaint and shows it.
    void RenderPage();

    QPrinter& printer_;
    bool shown_ = false;
    QImage pageImage_;
    bool renderPosted_ = false;
    // The owner is drawing the page or printing; a page asked for meanwhile
    // is drawn when it is done.
    bool ownerBusy_ = false;
    bool renderPending_ = false;
};
