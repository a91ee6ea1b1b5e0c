// TfrmProfile: "Flight Plan Profile", the plan's vertical profile on a
// TXGraph: one value per leg point (its altitude in feet) in leg order. The
// user picks the graph kind and the series colour, prints the graph and
// closes the window. Placement, colour and kind are kept in the settings
// store, section "frmProfile".
//
// Use (the main window):
//   TfrmProfile form(owner);
//   form.LoadPlan(plan, store);   // the plan holds at least two legs
//   form.SetPrintDialog(&printDialog);
//   RunModal(form);               // the settings are written when the form is freed
#pragma once
#include <QDialog>
#include <QString>

#include <functional>

#include "core/ui/uicolors.h"

class QAction;
class QColorDialog;
class QComboBox;
class QLabel;
class QPrintDialog;
class QStatusBar;
class QToolBar;
class TColorPicker;
class TCustomIniFile;
class TFlightPlanObject;
class TXGraph;
struct TLegRecord;

// The label of a leg point: its ident, " @ " and the altitude in feet, or
// from 18,000 ft on " @ FL" and the flight level.
QString ProfilePointLabel(const TLegRecord& Leg);
// "<first ident> to <last ident>", cut to 16 characters.
QString ProfileHeader(const TLegRecord& First, const TLegRecord& Last);

class TfrmProfile : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 7600;
    // The settings section (the form's name).
    static constexpr const char* Section = "frmProfile";

    explicit TfrmProfile(QWidget* parent = nullptr);
    // FormDestroy: the settings written to the store LoadPlan was given.
    ~TfrmProfile() override;

    // Fills the window from the plan and the settings. The colour dialog is
    // accepted for the caller's sake and not used: the picker has its own.
    void LoadPlan(const TFlightPlanObject& Plan, TCustomIniFile& Store, QColorDialog* ColorDialog = nullptr);
    // The print dialog btnPrint runs (not owned); none: printing does nothing.
    void SetPrintDialog(QPrintDialog* Dialog) { printDialog_ = Dialog; }
    // Shows the help of a context (F1); optional.
    std::function<void(int Context)> OnHelp;

    // ---- controls (objectName = member name)
    TXGraph* Chart;
    QStatusBar* StatusBar;
    QLabel* StatusPanel;  // panel 0
    QToolBar* BarManager;
    QAction* btnOk;
    QAction* btnPrint;
    TColorPicker* mnuColor;
    QComboBox* cmbGraphKind;

    // ---- handlers
    void FormResize();
    void mnuColorClick();
    void btnPrintClick();
    void btnOkClick();
    void cmbGraphKindChange();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormDestroy();

    TCustomIniFile* store_ = nullptr;
    QPrintDialog* printDialog_ = nullptr;
};
