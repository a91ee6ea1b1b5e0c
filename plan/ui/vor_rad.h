// TfrmInsertVorRadial: a user fix at a distance along a radial of the
// selected VOR or NDB. Distance and radial are kept in section
// "frmInsertVorRadial".
#pragma once
#include <QDialog>
#include <string>

class QPushButton;
class TCustomIniFile;
class TFloatEdit;
class TLabeledEdit;

class TfrmInsertVorRadial : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertVorRadial(QWidget* parent = nullptr);

    TFloatEdit* edtVorDistance;  // NM
    TFloatEdit* edtRadial;       // degrees
    TLabeledEdit* edtIcaoId;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Closing with OK is refused while the ident is blank.
    void FormCloseQuery(int Result, bool& CanClose);

    void done(int Result) override;

private:
    void FormCreate();
};

struct TVorRadialResult {
    long double Distance = 0;  // NM
    long double Radial = 0;    // degrees
    std::string Ident;         // Windows-1252, trimmed, at most 7 characters
};

// Presets distance and radial from the store; on OK stores them and returns
// true with the entered values.
bool ExecuteInsertVorRadial(QWidget* Owner, TCustomIniFile& Store, TVorRadialResult& Result);
