// TfrmInsertGps: a new GPS intersection or user fix typed in by position,
// ident and (for intersections) region. The kind and the region switch are
// kept in section "frmInsertGps".
#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class TCustomIniFile;
class TLabeledComboBox;
class TLabeledEdit;
class TRadioGroup;

class TfrmInsertGps : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertGps(QWidget* parent = nullptr);

    TLabeledEdit* edtLatitude;
    TLabeledEdit* edtLongitude;
    TLabeledEdit* edtIcaoId;
    TRadioGroup* grpKind;  // 0 intersection, 1 fix
    TLabeledComboBox* cmbRegions;
    QCheckBox* chkUseRegion;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Degrees, north and east positive; 0 until OK succeeds.
    long double Latitude = 0;
    long double Longitude = 0;

    // The region box is for intersections only.
    void grpKindClick();
    // Checks the position and the ident; closes with OK only when both are good.
    void btnOkClick();

private:
    void FormCreate();
};

struct TInsertGpsResult {
    int Kind = 0;  // TGpsFixKind
    long double Latitude = 0;
    long double Longitude = 0;
    std::string Ident;  // Windows-1252, trimmed, at most 5 (intersection) or 7 (fix) characters
    bool UseRegion = false;
    std::string Region;  // the chosen region text (empty when none)
};

// Presets the position (in the hemisphere-letter form, decimal minutes or
// seconds), the stored kind and region switch and the sorted region list
// (first entry selected); on OK stores kind and switch and returns true with
// the entered point in Result.
bool ExecuteInsertGps(QWidget* Owner, TCustomIniFile& Store, long double PresetLatitude, long double PresetLongitude,
                      bool DecimalMinutes, const std::vector<std::string>& Regions, TInsertGpsResult& Result);
