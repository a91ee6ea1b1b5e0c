// TfrmKvxLogBook: one pilot's log entries. The controls are bound to the data
// module's QueryEntries; the navigator moves through the entries, adds,
// edits, deletes and posts them. An entry's airports can be collected from a
// flight-plan file (the planner's own, the older binary format or a
// simulator plan), its aircraft picked from the aircraft file or, on a new
// entry, taken from the pilot's newest entry with Ctrl+Up.
#pragma once
#include <QDialog>

#include <functional>
#include <string>

#include "app/logbook/lbcontrols.h"

class QPushButton;

// The newest entry of the pilot (highest log ID) and its aircraft: the log
// ID, 0 with an empty Aircraft when the pilot has none, or -1 when the
// logbook could not be read. Uses the data module's LastLogId.
int GetLastLogAircraft(TLbDataModule& Data, int32_t PilotId, QString& Aircraft);

// The departure and destination read from a plan file: each pair applies
// only when set.
struct TCollectedAirports {
    bool HasDeparture = false;
    QString DepartureIcao, DepartureName;
    bool HasDestination = false;
    QString DestinationIcao, DestinationName;
};

class TfrmKvxLogBook : public QDialog {
    Q_OBJECT
public:
    TfrmKvxLogBook(TLbDataModule& Data, QWidget* parent = nullptr);
    ~TfrmKvxLogBook() override;

    // What the borrowed open dialog is asked: the filter ("Caption|pattern|
    // ..."), the default extension and the folder to start in. It returns
    // false when cancelled, else the file and the chosen filter (from 1).
    using TOpenDialog = std::function<bool(const std::string& Filter, const std::string& DefaultExt,
                                           const std::string& InitialFolder, std::string& File, int& FilterIndex)>;
    void SetOpenDialog(TOpenDialog Dialog) { openDialog_ = std::move(Dialog); }
    // The settings section and key that keep the plan dialog's folder.
    void SetFolderKey(const std::string& Section, const std::string& Key);
    void SetPilotId(int32_t Id) { pilotId_ = Id; }
    int32_t PilotId() const { return pilotId_; }

    QLabel* lblEntryCount;
    TLbDBText* lblPilotId;
    TLbDBEdit* edtDepartureTime;
    TLbDBEdit* edtArrivalTime;
    TLbDBEdit* edtAircraft;
    QPushButton* btnGetAircraft;
    TLbDBEdit* edtFuel;
    TLbDBMemo* edtRemarks;
    TLbDBEdit* edtDepartureIcao;
    TLbDBEdit* edtDepartureDesc;
    TLbDBEdit* edtDestinationIcao;
    TLbDBEdit* edtDestinationDesc;
    TLbDBCheckBox* chkDepartureVfr;
    TLbDBCheckBox* chkDepartureSVFR;
    TLbDBCheckBox* chkDepartureNightTo;
    TLbDBCheckBox* chkInflightVfr;
    TLbDBCheckBox* chkInflightSvfr;
    TLbDBCheckBox* chkInflightIfr;
    TLbDBCheckBox* chkLandingVfr;
    TLbDBCheckBox* chkLandingSvfr;
    TLbDBCheckBox* chkAutoLand;
    TLbDBEdit* edtCallSign;
    TLbDBEdit* edtDay;
    TLbDBEdit* edtNight;
    TLbDBEdit* edtIfr;
    TLbNavigator* Navigator;
    QPushButton* btnCollect;
    QPushButton* btnCancel;

    void FormCreate();
    // Detaches the window from QueryEntries (its hooks reach into the window).
    void FormClose();
    void NavigatorClick(TLbNavigateBtn Button);
    void btnCollectClick();
    void btnGetAircraftClick();
    // Ctrl+Up on a new entry: the aircraft of the pilot's newest entry.
    // True when the key was taken.
    bool edtAircraftKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // Every new or edited entry belongs to the chosen pilot.
    void QueryEntriesBeforePost(TLbDataSet& DataSet);
    // "n/m" for entry n of m, "0" without entries.
    void ShowEntryCount();
    // Fills the airports of the current entry from FileName, read as the
    // open dialog's filter FilterIndex names: 1 the planner's own plan, 2 the
    // older binary plan, 3 a simulator plan; anything else reads nothing.
    // A file that does not read is reported and changes nothing.
    void CollectFromPlanFile(const std::string& FileName, int FilterIndex);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    // Puts the entry into edit mode unless it is being edited or inserted.
    void EditEntry();
    void Apply(const TCollectedAirports& Airports);

    TLbDataModule& data_;
    TOpenDialog openDialog_;
    int32_t pilotId_ = -1;
    std::string folderSection_;
    std::string folderKey_;
    std::vector<TLbDataControl*> controls_;
};
