// The print dialog of the flight plan.
#include "plan/ui/prnflpln.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "core/ui/LabeledCombobox.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"

// Builds the flight plan's print dialog on a printer it shares with its owner but does not own: a
// combo box of the installed printers with a PDF-file entry always added last, two printing
// options and OK/Cancel. The combo's selection is derived from the printer's output format and
// name, and choosing an entry writes that choice back into the printer. Change applies the current
// choice before opening the page setup, then lists the printers again. Plain F1 calls the owner's
// OnHelp with HelpContext.
TfrmPrintFlightPlan::TfrmPrintFlightPlan(QPrinter& Printer, QWidget* parent)
    : QDialog(parent), printer_(Printer)
{
    setObjectName(QString::fromLatin1(Section));
    setWindowTitle(QStringLiteral("Print Flight Plan"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(340, 196);

    cmbPrinters = new TLabeledComboBox(this);
    cmbPrinters->setObjectName(QStringLiteral("cmbPrinters"));
    cmbPrinters->setGeometry(12, 28, 226, 22);
    cmbPrinters->setEditable(false);
    cmbPrinters->EditLabel()->SetCaption(QStringLiteral("&Printer"));

    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setToolTip(QStringLiteral("Setup printer"));
    btnChange->setGeometry(248, 26, 80, 26);

    grpOptions = new QGroupBox(QStringLiteral("Printing Options"), this);
    grpOptions->setObjectName(QStringLiteral("grpOptions"));
    grpOptions->setGeometry(12, 62, 316, 74);
    chkPrintNumbers = new QCheckBox(QStringLiteral("&Print page numbers"), grpOptions);
    chkPrintNumbers->setObjectName(QStringLiteral("chkPrintNumbers"));
    chkPrintNumbers->setGeometry(12, 22, 290, 20);
    chkPrintNavs = new QCheckBox(QStringLiteral("P&rint closest navaids"), grpOptions);
    chkPrintNavs->setObjectName(QStringLiteral("chkPrintNavs"));
    chkPrintNavs->setGeometry(12, 46, 290, 20);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(160, 152, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(248, 152, 80, 26);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted only for a user's choice, so the selections ListPrinters makes never
    // change the printer.
    connect(cmbPrinters, &QComboBox::activated, this, &TfrmPrintFlightPlan::cmbPrintersChange);
    connect(btnChange, &QPushButton::clicked, this, &TfrmPrintFlightPlan::btnChangeClick);

    FormCreate();
}

void TfrmPrintFlightPlan::FormCreate()
{
    ListPrinters();
    SetOkCancelButtons(btnOk, btnCancel);
}

void TfrmPrintFlightPlan::ListPrinters()
{
    cmbPrinters->clear();
    cmbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    // The file entry must stay last: PrintsToFile and the fallback below find it by position.
    cmbPrinters->addItem(QString::fromLatin1(PdfFileEntry));
    // PDF output selects the file entry whatever the printer's name is.
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        cmbPrinters->setCurrentIndex(cmbPrinters->count() - 1);
        return;
    }
    const int index = cmbPrinters->findText(printer_.printerName());
    // A printer name not in the list falls back to the file entry, though the printer's output
    // format stays as it was.
    cmbPrinters->setCurrentIndex(index >= 0 ? index : cmbPrinters->count() - 1);
}

bool TfrmPrintFlightPlan::PrintsToFile() const
{
    return cmbPrinters->currentIndex() == cmbPrinters->count() - 1;
}

void TfrmPrintFlightPlan::cmbPrintersChange()
{
    if (PrintsToFile()) {
        // The printer name is left as it was; only the format changes.
        printer_.setOutputFormat(QPrinter::PdfFormat);
        return;
    }
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(cmbPrinters->currentText());
}

void TfrmPrintFlightPlan::btnChangeClick()
{
    // Applies the combo's choice first, so the setup dialog works on the printer shown.
    cmbPrintersChange();
    QPageSetupDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    // The selection is derived again from the printer as the setup dialog left it.
    if (RunModal(dialog) == QDialog::Accepted)
        ListPrinters();
}

void TfrmPrintFlightPlan::keyPressEvent(QKeyEvent* Event)
{
    // Only unmodified F1 with a handler set is taken; every other key, F1 included otherwise, goes
    // to the dialog's own handling.
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}
