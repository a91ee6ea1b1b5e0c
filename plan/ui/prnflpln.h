// TfrmPrintFlightPlan: "Print Flight Plan", the dialog before the printed
// log. It picks the printer (the printers of the system, and a PDF file so
// that a machine without a printer can print), runs the printer set-up, and
// holds the two printing options. The caller reads and stores the options.
#pragma once
#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QPrinter;
class QPushButton;
class TLabeledComboBox;

class TfrmPrintFlightPlan : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 7800;
    static constexpr const char* Section = "frmPrintFlightPlan";
    // The list entry that prints into a PDF file.
    static constexpr const char* PdfFileEntry = "PDF file";

    // FormCreate. Printer is the printer the plan goes to (not owned): the
    // list selects it and a choice in the list changes it.
    explicit TfrmPrintFlightPlan(QPrinter& Printer, QWidget* parent = nullptr);

    TLabeledComboBox* cmbPrinters;
    QPushButton* btnChange;
    QGroupBox* grpOptions;
    QCheckBox* chkPrintNumbers;
    QCheckBox* chkPrintNavs;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Shows the help of a context (F1); optional.
    std::function<void(int Context)> OnHelp;

    // True when the chosen printer writes a PDF file.
    bool PrintsToFile() const;

    // ---- handlers
    void cmbPrintersChange();
    void btnChangeClick();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
    // The printers of the system and the PDF entry, the printer's own selected.
    void ListPrinters();

    QPrinter& printer_;
};
