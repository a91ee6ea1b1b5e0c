// TfrmPilots: the pilots manager. It works on the pilots table through a
// connection of its own, open only while the window is shown: the navigator
// moves, adds, deletes and posts pilots, the edits change the current one.
// A pilot who still has log entries is never deleted: the window says how
// many entries stand in the way.
#pragma once
#include <QDialog>

#include <functional>

#include "app/logbook/lbcontrols.h"

class QPushButton;

class TfrmPilots : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPilots(QWidget* parent = nullptr);
    ~TfrmPilots() override;

    static constexpr int HelpContext = 1178;

    TLbConnection ADOConnection{QStringLiteral("frmPilots")};
    TLbDataSet* ADOTable;
    TLbDataSource* DataSource;
    TLbNavigator* DBNavigator;
    TLbDBText* lblPilotId;
    QLabel* lblRecordInfo;
    QPushButton* btnCancel;
    TLbDBEdit* edtFirstName;
    TLbDBEdit* edtNickName;
    TLbDBEdit* edtAddress1;
    TLbDBEdit* edtAddress2;
    TLbDBEdit* edtCity;
    TLbDBEdit* edtState;
    TLbDBEdit* edtCountry;
    TLbDBEdit* edtZip;
    TLbDBEdit* edtEmail;

    // F1 asks for HelpContext when set.
    std::function<void(int Context)> OnHelp;

    void DBNavigatorClick(TLbNavigateBtn Button);
    // lblRecordInfo: "Record n of m" (a new row counts as the last one).
    void ShowRecordInfo();
    // Refuses the current pilot when log entries refer to them, saying how
    // many; otherwise asks "Delete record?".
    bool ADOTableBeforeDelete(TLbDataSet& DataSet);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::vector<TLbDataControl*> controls_;
};
