// TfrmCsvSetup: the options asked before a navigation-database export: the
// kinds to write, all items or the map view only, and for the CSV export its
// number format, separator, field-name row and quoting. The form only holds
// controls; ExecuteCsvSetup does the callers' part (caption, which boxes,
// stored choices in section "frmCsvSetup.<setup name>").
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "plan/plandlgs.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TCustomIniFile;
class TLabeledEdit;
class TRadioGroup;

class TfrmCsvSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 6300;

    explicit TfrmCsvSetup(QWidget* parent = nullptr);

    QGroupBox* grpExportWhat;
    QCheckBox* chkExportVor;
    QCheckBox* chkExportNdb;
    QCheckBox* chkExportWaypoints;
    QCheckBox* chkExportFixes;
    QCheckBox* chkExportAirports;
    QCheckBox* chkExportRunways;
    QCheckBox* chkExportIls;
    TRadioGroup* grpExportItems;
    QGroupBox* grpInternational;
    QCheckBox* chkInternational;
    QGroupBox* grpCsvSetup;
    TLabeledEdit* edtFieldSeparator;
    QCheckBox* chkFieldNames;
    QCheckBox* chkQuoteStrings;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The kind check box of one csb* flag (nullptr for another value).
    QCheckBox* KindBox(unsigned Box) const;
    // Hides the two CSV groups and ends the form below grpExportItems.
    void HideCsvGroups();

    void SetOptions(const TCsvSetupOptions& Options);
    TCsvSetupOptions Options() const;

    // F1 asks for HelpContext when set.
    std::function<void(int Context)> OnHelp;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
};

// How one export sets the form up.
struct TCsvSetupConfig {
    std::string SetupName;   // caption and section suffix ("CSV.Export.Setup")
    unsigned Boxes = 0;      // csb* flags read and stored; csbCsvOptions shows the CSV groups
    unsigned Disabled = 0;   // kind boxes shown but disabled
    unsigned Hidden = 0;     // kind boxes hidden
};

// Sets the form up for the export, restores the stored choices, runs it and
// on OK stores them back and returns true with the controls' state in
// Options (a box the export neither reads nor offers stays unchecked, as the
// form starts). Cancel stores nothing. ShowHelp, when given, becomes the
// form's OnHelp.
bool ExecuteCsvSetup(QWidget* Owner, TCustomIniFile& Store, const TCsvSetupConfig& Config,
                     TCsvSetupOptions& Options, std::function<void(int Context)> ShowHelp = {});
