// TfrmKvxMain: the plan's vertical profile, the printed flight plan and the
// print preview of the map. The windows and the plan printer do the work;
// these commands hand them the plan, the printer and the settings store, and
// remember the plan printing options.
#include "app/main.h"

#include <QApplication>
#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>

#include "app/mapimage.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"
#include "plan/ui/planprn.h"
#include "plan/ui/planprof.h"
#include "plan/ui/prevfrm.h"
#include "plan/ui/prnflpln.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

namespace {

const char* const PdfFilter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";

} // namespace

void TfrmKvxMain::mnuProfileClick()
{
    if (FFlightPlan->LegCount() < 2) {
        ShowMessageBox("Need at least two legs within flight plan for flight plan profile", FAppTitle,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    ReleaseServiceStore();
    TDataStore store;
    QPrintDialog printDialog(&Printer(), this);
    printDialog.setObjectName(QStringLiteral("PrintDialog"));
    {
        TfrmProfile form(this);
        form.OnHelp = [this](int Context) { ShowHelpContext(Context); };
        form.LoadPlan(*FFlightPlan, store);
        form.SetPrintDialog(&printDialog);
        RunModal(form);
        // Freeing the form writes its settings into the store, which writes
        // the file when it goes in turn.
    }
}

void TfrmKvxMain::mnuPrintFlightPlanClick()
{
    if (FFlightPlan->LegCount() < 2)
        return;
    ReleaseServiceStore();
    bool printNumbers = true, printNavs = true, toFile = false;
    {
        TDataStore store;
        const char* section = TfrmPrintFlightPlan::Section;
        TfrmPrintFlightPlan form(Printer(), this);
        form.OnHelp = [this](int Context) { ShowHelpContext(Context); };
        form.chkPrintNumbers->setChecked(store.ReadBool(section, "chkPrintNumbers", true));
        form.chkPrintNavs->setChecked(store.ReadBool(section, "chkPrintNavs", true));
        if (RunModal(form) != QDialog::Accepted)
            return;
        printNumbers = form.chkPrintNumbers->isChecked();
        printNavs = form.chkPrintNavs->isChecked();
        store.WriteBool(section, "chkPrintNumbers", printNumbers);
        store.WriteBool(section, "chkPrintNavs", printNavs);
        toFile = form.PrintsToFile();
    }

    QPrinter& printer = Printer();
    if (toFile) {
        // The PDF "printer" writes the file the user names.
        TFileDialogRequest request;
        request.ObjectName = "SaveDialog";
        request.Filter = PdfFilter;
        request.DefaultExt = "pdf";
        request.FolderKey = "ActionPrintFlightPlan";
        request.Save = true;
        TFileDialogAnswer answer;
        if (!AskForFiles(request, answer))
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(answer.Files.front()));
        StoreDialogFolder(request.FolderKey, answer.Files.front());
    }

    TPlanPrinter planPrinter(*FFlightPlan, printNavs, printNumbers, FMagVar.get());
    planPrinter.SetOwnerWindow(Handle());
    planPrinter.SetNavLayer(FVorLayer, TPlanPrinter::NavLayerVor);
    planPrinter.SetNavLayer(FNdbLayer, TPlanPrinter::NavLayerNdb);
    planPrinter.SetNavLayer(FIlsLayer, TPlanPrinter::NavLayerIls);
    repaint();
    QApplication::processEvents();
    if (!planPrinter.Print(printer)) {
        const std::string target = printer.outputFormat() == QPrinter::PdfFormat
                                       ? printer.outputFileName().toStdString()
                                       : printer.printerName().toStdString();
        ShowMessageBox("Can't write to file: " + target, FAppTitle, MB_OK | MB_ICONERROR);
    }
}

void TfrmKvxMain::mnuPrintPreviewClick()
{
    TfrmPrintPreview preview(Printer(), this);
    preview.OnDrawPage = [this](TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& Rect) {
        RenderPreviewPage(Sender, Canvas, Rect);
    };
    preview.OnPrint = [this](TfrmPrintPreview&) { PrintMap(); };
    RunModal(preview);
}

bool TfrmKvxMain::RenderPreviewPage(TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& Rect)
{
    // Drawn as for the printer, so the page looks as the print will.
    return RenderMapPreviewPage(*Map, Canvas, Rect, FPrinting, Sender.PrinterDpiX);
}
