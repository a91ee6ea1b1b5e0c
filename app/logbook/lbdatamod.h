// TLbDataModule: the logbook's shared connection and queries. One data module
// lives for the whole run (made at start-up); its connection is open only
// while a logbook command runs, so logbook.db is not held open in between.
//
// The statements of the logbook, each with its values bound:
//   PilotsQuery     every pilot, in the order they were added (the pilot choice)
//   QueryEntries    the log entries of one pilot, in the order they were added
//   Pilots          the pilots table (open while the entries window is shown)
//   ReportByPilot   a pilot's sums of hours, then the list of the report
//   LastLogId       a pilot's newest entry, then the aircraft of an entry
#pragma once
#include <QObject>

#include <memory>

#include "app/logbook/lbdataset.h"

// The switch between a dataset and the controls that show it: while
// disabled the controls show nothing and take no input.
class TLbDataSource : public QObject {
    Q_OBJECT
public:
    TLbDataSource(const QString& Name, TLbDataSet* DataSet, QObject* parent = nullptr);

    TLbDataSet* DataSet() const { return dataSet_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Enabled);

signals:
    void EnabledChanged();

private:
    TLbDataSet* dataSet_;
    bool enabled_ = true;
};

// The fields of the tables, as the windows show and write them.
std::vector<TLbFieldDef> PilotsFields();
std::vector<TLbFieldDef> EntriesFields();
// Statements shared with the pilots manager, which has its own connection.
extern const char* const SqlAllPilots;
extern const char* const SqlPilotById;
extern const char* const SqlCountPilotLogs;

class TLbDataModule : public QObject {
    Q_OBJECT
public:
    explicit TLbDataModule(QObject* parent = nullptr);
    ~TLbDataModule() override;

    TLbConnection ADOConnection{QStringLiteral("LbDataModule")};
    TLbDataSet* PilotsQuery;
    TLbDataSource* PilotsQueryDataSrc;
    TLbDataSet* QueryEntries;
    TLbDataSource* DataSource;
    TLbDataSet* Pilots;
    TLbDataSource* dsPilots;
    TLbDataSet* ReportByPilot;
    TLbDataSource* dsReportByPilot;
    TLbDataSet* LastLogId;

    // Connects anew on the logbook file (GetLogbookConnectionString).
    void Connect();
    void Disconnect();

    // QueryEntries on the entries of one pilot (closed first).
    void SetEntriesStatement(int32_t PilotId);
    // ReportByPilot on the sums of one pilot: one row (ID, pic_daytime,
    // pic_nighttime, pic_ifr), or none for a pilot without logs.
    void SetTotalsStatement(int32_t PilotId);
    // ReportByPilot on the report list of one pilot: ID, dep_icao,
    // dest_icao, dep_time, arr_time and the three hours, by departure time.
    void SetReportListStatement(int32_t PilotId);
    // LastLogId on a pilot's logs, newest first: ID, pilot.
    void SetLastLogStatement(int32_t PilotId);
    // LastLogId on one log: ID, aircraft.
    void SetLogAircraftStatement(int32_t LogId);
};

// The data module of the run: nullptr before CreateLbDataModule and after
// FreeLbDataModule.
TLbDataModule* LbDataModule();
// Makes it when there is none yet (start-up, or a logbook command of a
// window started without it), and returns it.
TLbDataModule& CreateLbDataModule();
void FreeLbDataModule();
