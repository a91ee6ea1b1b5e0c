// TfrmDpStar: "Convert to DP/Star/Approach". Writes the plan's legs as a
// named departure, arrival or approach into the procedure file of the chosen
// airport; stays open for further conversions. Remembers the type and the
// name in section "frmDpStar" of the store it is given.
#pragma once
#include <QDialog>

class QPushButton;
class TCustomIniFile;
class TFlightPlanObject;
class TLabeledComboBox;
class TLabeledEdit;
class TRadioGroup;

class TfrmDpStar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDpStar(QWidget* parent = nullptr);
    // Writes grpType and edtName back to the store, when one was given.
    ~TfrmDpStar() override;

    TLabeledComboBox* cmbIcao;  // sorted drop-down list of airport idents
    TLabeledEdit* edtName;
    TRadioGroup* grpType;       // 0 DP, 1 STAR, 2 approach
    QPushButton* btnConvert;
    QPushButton* btnCancel;

    void SetFlightPlan(TFlightPlanObject* Plan) { plan_ = Plan; }
    // Keeps the store (owned by the caller, which frees the form first) and
    // restores grpType (brought into 0..2) and edtName from it.
    void SetDataStore(TCustomIniFile* Store);

    void btnConvertClick();

private:
    TFlightPlanObject* plan_ = nullptr;
    TCustomIniFile* store_ = nullptr;
};
