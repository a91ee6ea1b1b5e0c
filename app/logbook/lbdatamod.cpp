// The logbook data module: its components and statements.
#include "app/logbook/lbdatamod.h"

#include "core/logbookfile.h"

namespace {

// The one data module of the run. LbDataModule gives null before CreateLbDataModule and after
// FreeLbDataModule.
std::unique_ptr<TLbDataModule> dataModule;

// The columns of one entry as the entries window reads them: the pilot's
// and the log's IDs first, then the log's own columns.
const char* const EntriesColumns =
    "SELECT pilots.ID AS pilot_names_ID, logs.ID AS logs_ID, logs.pilot, logs.callsign, logs.aircraft, logs.fuel, "
    "logs.dep_icao, logs.dest_icao, logs.remarks, logs.dep_time, logs.arr_time, logs.depicao_name, "
    "logs.arricao_name, logs.dep_vfr, logs.dep_svfr, logs.dep_night_takeoff, logs.inf_vfr, logs.inf_ifr, "
    "logs.inf_svfr, logs.lan_vfr, logs.lan_svfr, logs.lan_autoland, logs.pic_daytime, logs.pic_nighttime, "
    "logs.pic_ifr FROM pilots INNER JOIN logs ON pilots.ID = logs.pilot ";

// EntriesColumns ends with a space so the WHERE clause can be appended. The ? is bound to the
// pilot's ID by SetSql. The aliases pilot_names_ID and logs_ID keep the two ID columns apart.
std::string EntriesOfPilot() { return std::string(EntriesColumns) + "WHERE pilots.ID = ? ORDER BY logs.ID"; }

// Selects one entry by its log ID. It becomes the fourth member of QueryEntries' update target,
// next to table logs, column ID and field logs_ID.
std::string EntryById() { return std::string(EntriesColumns) + "WHERE logs.ID = ?"; }

// Name also serves as the column, so the field is writable. Size caps the edit's length.
TLbFieldDef Text(const char* Name, int Size) { return {Name, TLbFieldKind::String, Size, Name}; }

TLbFieldDef Column(const char* Name, TLbFieldKind Kind) { return {Name, Kind, 0, Name}; }

// An empty column marks the field read-only for the bound controls' CanModify.
TLbFieldDef ReadOnly(const char* Name, TLbFieldKind Kind) { return {Name, Kind, 0, {}}; }

} // namespace

const char* const SqlAllPilots = "SELECT * FROM pilots ORDER BY ID";
const char* const SqlPilotById = "SELECT * FROM pilots WHERE ID = ?";
const char* const SqlCountPilotLogs = "SELECT count(*) FROM logs WHERE pilot = ?";

// ID is AutoInc, so the controls never let it change.
std::vector<TLbFieldDef> PilotsFields()
{
    return {
        {"ID", TLbFieldKind::AutoInc, 0, "ID"},
        Text("pilot_name", 64), Text("nick_name", 32), Text("address_line1", 64), Text("address_line2", 64),
        Text("zip", 16), Text("city", 64), Text("state", 32), Text("country", 64), Text("telephone", 24),
        Text("email", 64),
    };
}

// These are the 25 columns of EntriesColumns, in the same order and under the same names, aliases
// included.
std::vector<TLbFieldDef> EntriesFields()
{
    using K = TLbFieldKind;
    return {
        ReadOnly("pilot_names_ID", K::AutoInc),
        {"logs_ID", K::AutoInc, 0, "ID"},
        Column("pilot", K::Integer),
        Text("callsign", 16),
        Text("aircraft", 64),
        Column("fuel", K::Float),
        Text("dep_icao", 8),
        Text("dest_icao", 8),
        Column("remarks", K::Memo),
        Column("dep_time", K::DateTime),
        Column("arr_time", K::DateTime),
        Text("depicao_name", 64),
        Text("arricao_name", 64),
        Column("dep_vfr", K::Boolean),
        Column("dep_svfr", K::Boolean),
        Column("dep_night_takeoff", K::Boolean),
        Column("inf_vfr", K::Boolean),
        Column("inf_ifr", K::Boolean),
        Column("inf_svfr", K::Boolean),
        Column("lan_vfr", K::Boolean),
        Column("lan_svfr", K::Boolean),
        Column("lan_autoland", K::Boolean),
        Column("pic_daytime", K::Float),
        Column("pic_nighttime", K::Float),
        Column("pic_ifr", K::Float),
    };
}

TLbDataSource::TLbDataSource(const QString& Name, TLbDataSet* DataSet, QObject* parent)
    : QObject(parent), dataSet_(DataSet)
{
    setObjectName(Name);
}

// The signal goes out only on a real change, so repeated calls do not reset the grids and
// controls.
void TLbDataSource::SetEnabled(bool Enabled)
{
    if (enabled_ == Enabled)
        return;
    enabled_ = Enabled;
    emit EnabledChanged();
}

TLbDataModule::TLbDataModule(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LbDataModule"));
    // Every dataset is a child of the module and uses the module's one ADOConnection.
    auto dataSet = [this](const char* Name) {
        auto* set = new TLbDataSet(QString::fromLatin1(Name), this);
        set->Connection = &ADOConnection;
        return set;
    };
    PilotsQuery = dataSet("PilotsQuery");
    PilotsQuery->SetSql(SqlAllPilots);
    PilotsQuery->SetFields(PilotsFields());
    PilotsQueryDataSrc = new TLbDataSource(QStringLiteral("PilotsQueryDataSrc"), PilotsQuery, this);
    // Each source is set disabled, so bound controls show nothing and navigator buttons stay off
    // until a window enables it.
    PilotsQueryDataSrc->SetEnabled(false);

    // QueryEntries has no statement until SetEntriesStatement gives it one.
    QueryEntries = dataSet("QueryEntries");
    QueryEntries->SetFields(EntriesFields());
    QueryEntries->SetUpdateTarget({"logs", "ID", "logs_ID", EntryById()});
    DataSource = new TLbDataSource(QStringLiteral("DataSource"), QueryEntries, this);
    DataSource->SetEnabled(false);

    // Same statement and fields as PilotsQuery, but only Pilots gets an update target.
    Pilots = dataSet("Pilots");
    Pilots->SetSql(SqlAllPilots);
    Pilots->SetFields(PilotsFields());
    Pilots->SetUpdateTarget({"pilots", "ID", "ID", SqlPilotById});
    dsPilots = new TLbDataSource(QStringLiteral("dsPilots"), Pilots, this);
    dsPilots->SetEnabled(false);

    // ReportByPilot serves two reports; each of the statement methods below replaces both its SQL
    // and its fields.
    ReportByPilot = dataSet("ReportByPilot");
    dsReportByPilot = new TLbDataSource(QStringLiteral("dsReportByPilot"), ReportByPilot, this);
    dsReportByPilot->SetEnabled(false);

    // LastLogId has no data source, and two methods share it, so the statement set last is the one
    // it runs.
    LastLogId = dataSet("LastLogId");
}

TLbDataModule::~TLbDataModule()
{
    // Every dataset is closed before the connection they all use.
    for (TLbDataSet* set : {PilotsQuery, QueryEntries, Pilots, ReportByPilot, LastLogId})
        set->Close();
    ADOConnection.Close();
}

// Closing first lets a second call reconnect. The connection string is read again each time.
void TLbDataModule::Connect()
{
    ADOConnection.Close();
    ADOConnection.ConnectionString = GetLogbookConnectionString();
    ADOConnection.Open();
}

void TLbDataModule::Disconnect() { ADOConnection.Close(); }

// Only the pilot parameter changes; the fields were set once in the constructor. The dataset is
// left closed for the caller to open.
void TLbDataModule::SetEntriesStatement(int32_t PilotId)
{
    QueryEntries->Close();
    QueryEntries->SetSql(EntriesOfPilot(), {PilotId});
}

void TLbDataModule::SetTotalsStatement(int32_t PilotId)
{
    // Sums over the joined rows of one pilot; a pilot without logs gives no row.
    ReportByPilot->Close();
    ReportByPilot->ClearSql();
    ReportByPilot->SetSql("SELECT pilots.ID, Sum(logs.pic_daytime) AS pic_daytime, Sum(logs.pic_nighttime) AS "
                          "pic_nighttime, Sum(logs.pic_ifr) AS pic_ifr FROM pilots INNER JOIN logs ON pilots.ID = "
                          "logs.pilot WHERE pilots.ID = ? GROUP BY pilots.ID",
                          {PilotId});
    // For example, a pilot with two logs of pic_daytime 1.5 and 2.0 gives one row with pic_daytime
    // 3.5.
    ReportByPilot->SetFields({ReadOnly("ID", TLbFieldKind::Integer), ReadOnly("pic_daytime", TLbFieldKind::Float),
                              ReadOnly("pic_nighttime", TLbFieldKind::Float),
                              ReadOnly("pic_ifr", TLbFieldKind::Float)});
}

void TLbDataModule::SetReportListStatement(int32_t PilotId)
{
    // Departure times are stored as "YYYY-MM-DD HH:MM:SS": the text order is
    // the time order. Entries of one time keep the order they were added in.
    ReportByPilot->Close();
    ReportByPilot->ClearSql();
    ReportByPilot->SetSql("SELECT pilots.ID, logs.dep_icao, logs.dest_icao, logs.dep_time, logs.arr_time, "
                          "logs.pic_daytime, logs.pic_nighttime, logs.pic_ifr FROM pilots INNER JOIN logs ON "
                          "pilots.ID = logs.pilot WHERE pilots.ID = ? ORDER BY logs.dep_time, logs.ID",
                          {PilotId});
    using K = TLbFieldKind;
    // Eight fields, one per selected column, all read-only.
    ReportByPilot->SetFields({ReadOnly("ID", K::Integer), ReadOnly("dep_icao", K::String),
                              ReadOnly("dest_icao", K::String), ReadOnly("dep_time", K::DateTime),
                              ReadOnly("arr_time", K::DateTime), ReadOnly("pic_daytime", K::Float),
                              ReadOnly("pic_nighttime", K::Float), ReadOnly("pic_ifr", K::Float)});
}

// Descending ID with LIMIT 1 gives the pilot's highest log ID. A pilot without logs gives no row.
void TLbDataModule::SetLastLogStatement(int32_t PilotId)
{
    LastLogId->Close();
    LastLogId->SetSql("SELECT logs.ID, logs.pilot FROM logs WHERE logs.pilot = ? ORDER BY logs.ID DESC LIMIT 1",
                      {PilotId});
    LastLogId->SetFields({ReadOnly("ID", TLbFieldKind::Integer), ReadOnly("pilot", TLbFieldKind::Integer)});
}

void TLbDataModule::SetLogAircraftStatement(int32_t LogId)
{
    LastLogId->Close();
    // Reads one log's aircraft by its ID. It replaces any statement SetLastLogStatement left in
    // the same dataset.
    LastLogId->SetSql("SELECT logs.ID, logs.aircraft FROM logs WHERE logs.ID = ?", {LogId});
    LastLogId->SetFields({ReadOnly("ID", TLbFieldKind::Integer), ReadOnly("aircraft", TLbFieldKind::String)});
}

TLbDataModule* LbDataModule() { return dataModule.get(); }

// A second call returns the module that already exists instead of replacing it.
TLbDataModule& CreateLbDataModule()
{
    if (!dataModule)
        dataModule = std::make_unique<TLbDataModule>();
    return *dataModule;
}

// Destroys the module and leaves LbDataModule returning null. It does nothing when there is no
// module.
void FreeLbDataModule() { dataModule.reset(); }
