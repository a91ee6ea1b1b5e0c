// TfrmFsxParameters ("Set Start Position"): where a flight saved for a
// simulator starts, its route type and its flight rules; and
// AskDeparturePosition, the question and the dialog a simulator save runs.
#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "plan/navlegs.h"
#include "plan/simplan.h"

class QPushButton;
class TLabeledComboBox;
class TRadioGroup;

class TfrmFsxParameters : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 6900;

    explicit TfrmFsxParameters(QWidget* parent = nullptr);

    TLabeledComboBox* cmbStartPosition;
    TRadioGroup* RadioRouteType;   // "&Direct", "&Low altitude", "High &altitude"
    TRadioGroup* RadioFlightType;  // "&IFR", "&VFR"
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // F1 asks for HelpContext when set.
    std::function<void(int Context)> OnHelp;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
};

// Asks "Do you want to set departure position?"; on Yes offers the start
// positions of the airport at the first leg (found through Lookup) with the
// route and flight types last used. Only a confirmed dialog gives a start
// position (none for "Active Runway") and its types; otherwise the result is
// the defaults (no position, IFR, direct). The dialog's radio choices are
// stored whether it is confirmed or cancelled. ShowHelp, when given, becomes
// the dialog's OnHelp.
TDepartureChoice AskDeparturePosition(QWidget* Owner, const IPlanNavaidLookup& Lookup,
                                      const std::vector<TLegRecord>& Legs,
                                      std::function<void(int Context)> ShowHelp = {});
