// TfrmConvertTransition: "Convert to Transition". Writes the plan's legs as a
// named transition of a departure, arrival or approach already in the chosen
// airport's procedure file; stays open for further conversions. The caller
// fills lstAirports and remembers grpTransKind.
#pragma once
#include <QDialog>

class QPushButton;
class TFlightPlanObject;
class TLabeledEdit;
class TLabeledListBox;
class TRadioGroup;

class TfrmConvertTransition : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConvertTransition(QWidget* parent = nullptr);

    TLabeledListBox* lstAirports;
    TRadioGroup* grpTransKind;  // 0 DP, 1 STAR, 2 approach
    TLabeledListBox* lstProcedure;
    TLabeledEdit* edtTransName;
    QPushButton* btnConvert;
    QPushButton* btnCancel;

    void SetFlightPlan(TFlightPlanObject* Plan) { plan_ = Plan; }

    // Both refill lstProcedure with the procedures of the chosen kind of the
    // selected airport (empty without a file).
    void lstAirportsClick();
    void grpTransKindClick();
    void btnConvertClick();

private:
    std::string SelectedAirport() const;

    TFlightPlanObject* plan_ = nullptr;
};
