// TfrmCenterAt: asks for a latitude and a longitude to centre the map on.
//
// Use: create it (the last texts entered come back from the settings store,
// section "frmCenterAt", "0:0:0" the first time), run it with RunModal, and
// on QDialog::Accepted read Latitude and Longitude (degrees, north and east
// positive). OK is refused, with the parser's message in an error box,
// while either text is no coordinate; the latitude is checked first. Every
// close, OK or Cancel, stores both texts as typed.
#pragma once
#include <QDialog>

class QPushButton;
class TLabeledEdit;

class TfrmCenterAt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCenterAt(QWidget* parent = nullptr);

    TLabeledEdit* edtLatitude;
    TLabeledEdit* edtLongitude;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Degrees; valid after the dialog closed with OK.
    long double Latitude = 0;
    long double Longitude = 0;

    // With an OK result: parses both texts into Latitude and Longitude and
    // refuses the close (after reporting) while one fails.
    void FormCloseQuery(int Result, bool& CanClose);
    // Stores both texts.
    void FormClose();

    void done(int Result) override;

private:
    void FormCreate();
};
