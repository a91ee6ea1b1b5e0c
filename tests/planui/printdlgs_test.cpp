// The print dialog of the flight plan (printers and the PDF file) and the
// print preview window (page layout by zoom and printer, painting through
// the owner's callback, printer set-up and printing).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolBar>
#include <QComboBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include "core/ui/LabeledCombobox.h"
#include "plan/ui/prevfrm.h"
#include "plan/ui/prnflpln.h"
#include "tests/planui/dlgtest.h"

namespace {

// A PDF printer on A4 (595 x 842 points) at 1,200 dpi with half-inch
// margins: the paper is 595 / 72 x 1200 = 9917 by 842 / 72 x 1200 = 14033
// pixels, each margin 600.
std::unique_ptr<QPrinter> A4Printer()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    return printer;
}

TEST(PrintFlightPlanDialog, ListsThePdfFileAsAPrinterAndRunsThePrinterSetup)
{
    auto printer = A4Printer();
    TfrmPrintFlightPlan form(*printer);
    EXPECT_EQ(form.windowTitle(), "Print Flight Plan");
    EXPECT_EQ(form.cmbPrinters->EditLabel()->text(), "&Printer");
    ASSERT_GE(form.cmbPrinters->count(), 1);
    EXPECT_EQ(form.cmbPrinters->itemText(form.cmbPrinters->count() - 1), "PDF file");
    EXPECT_TRUE(form.PrintsToFile());
    EXPECT_EQ(form.btnOk->text(), "OK");
    EXPECT_EQ(form.btnCancel->toolTip(), "Discard changes and return");
    EXPECT_EQ(form.chkPrintNavs->text(), "P&rint closest navaids");

    // The set-up dialog works on the chosen printer; after OK the list is read anew.
    QString setupName;
    TModalAnswer modal([&](QDialog& dialog) {
        setupName = dialog.objectName();
        printer->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    form.btnChange->click();
    EXPECT_EQ(setupName, "PrinterSetupDialog");
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(form.PrintsToFile());
}

class PreviewTest : public ::testing::Test {
protected:
    std::unique_ptr<QPrinter> printer = A4Printer();
    TfrmPrintPreview form{*printer};
};

TEST_F(PreviewTest, ThePagePanelFollowsTheZoomAndThePrinter)
{
    ASSERT_EQ(form.logicalDpiX(), 96);
    // A4 paper, 4,960 x 7,016 pixels at 600 dpi, at 25 % on a 96-dpi screen:
    // 96 x 0.25 x 4960 / 600 = 198.4 and 96 x 0.25 x 7016 / 600 = 280.6.
    form.PhysicalWidth = 4960;
    form.PhysicalHeight = 7016;
    form.PrinterDpiX = form.PrinterDpiY = 600;
    form.ScrollBox1->resize(400, 300);
    form.ScrollBox1Resize();
    EXPECT_EQ(form.ZoomBox->currentIndex(), 0);
    EXPECT_EQ(form.Zoom, 0.25);
    EXPECT_EQ(form.PagePanel->size(), QSize(198, 280));
    EXPECT_EQ(form.StatusPanels[0]->text(), "25%");

    // The printer's own metrics: the panel shows the paper, 9917 x 14033
    // pixels at 1,200 dpi; at 100 %, 96 x 9917 / 1200 = 793.4 and
    // 96 x 14033 / 1200 = 1122.6.
    form.ReadPrinterMetrics();
    form.ZoomBox->setCurrentIndex(3);
    EXPECT_EQ(form.StatusPanels[0]->text(), "100%");
    EXPECT_EQ(form.PagePanel->size(), QSize(793, 1122));
    EXPECT_EQ(form.PagePanel->pos(), QPoint(10, 10));

    // A landscape page from the set-up dialog, at the same zoom.
    TModalAnswer modal([&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<QPageSetupDialog*>(&dialog), nullptr);
        printer->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    form.mPrintSetup->trigger();
    EXPECT_EQ(form.ZoomBox->currentIndex(), 3);
    EXPECT_EQ(form.PagePanel->size(), QSize(1122, 793));
    // Out of the list: 1.
    EXPECT_EQ(TfrmPrintPreview::ZoomFactor(10), 8.0);
    EXPECT_EQ(TfrmPrintPreview::ZoomFactor(11), 1.0);
}

TEST_F(PreviewTest, TheOwnerPaintsThePageInPrinterPixels)
{
    QRect pageRect;
    form.OnDrawPage = [&](TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& Rect) {
        EXPECT_EQ(&Sender, &form);
        pageRect = Rect;
        Canvas.fillRect(Rect, Qt::red);
    };
    form.show();
    form.ZoomBox->setCurrentIndex(1);
    EXPECT_EQ(form.StatusPanels[1]->text(), "Page 1 of 1");
    // The page is drawn once control is back in the event loop.
    QCoreApplication::processEvents();
    const QImage page = form.PB1->grab().toImage();
    // The printable area, 8717 x 12833 from the margin of 600: red; the
    // paper's margins round it white.
    EXPECT_EQ(pageRect, QRect(600, 600, 8717, 12833));
    EXPECT_EQ(page.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(page.width() * 9 / 10, page.height() * 9 / 10), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white));

    // The tool bar's hints go to the third status panel.
    form.mPrint->showStatusText(form.PrintToolbar);
    EXPECT_EQ(form.StatusPanels[2]->text(), "Print document");
}

TEST_F(PreviewTest, PrintAsksThePrintDialogAndCallsTheOwner)
{
    int prints = 0;
    bool accept = false;
    TModalAnswer modal([&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<QPrintDialog*>(&dialog), nullptr);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // Without a print callback the button does nothing.
    form.mPrint->trigger();
    EXPECT_EQ(modal.Runs(), 0);

    form.OnPrint = [&](TfrmPrintPreview& Sender) {
        EXPECT_EQ(&Sender, &form);
        ++prints;
    };
    form.mPrint->trigger();
    EXPECT_EQ(prints, 0);
    accept = true;
    form.mPrint->trigger();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(modal.Runs(), 2);

    form.show();
    form.mExit->trigger();
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
