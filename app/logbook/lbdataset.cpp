// The logbook's connection and datasets over Qt SQL's SQLite driver.
#include "app/logbook/lbdataset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>
#include <map>
#include <utility>

#include "core/logbookfile.h"

namespace {

// Connection type of Qt SQL's SQLite plugin, used both for the logbook connection and for the
// in-memory reference copy of the schema.
const QString Driver = QStringLiteral("QSQLITE");
// The layout of every stored DateTime text, nineteen characters long; LbDateTimeFromText reads
// back the same layout.
const char* const DateTimeFormat = "yyyy-MM-dd HH:mm:ss";
// Appended to each refusal of a file that Open and CheckAndUpgrade leave untouched.
const char* const LeftAsItIs = "\rThe file has been left as it is.";

// Falls back to a fixed text when the driver reports only whitespace, so an ELogbookError raised
// from a driver failure always has something to show.
std::string DriverText(const QSqlError& Error)
{
    const QString text = Error.text().trimmed();
    return text.isEmpty() ? std::string("unknown error") : text.toStdString();
}

// The table's column names in order (empty when there is no such table).
std::vector<QString> TableColumns(const TLbConnection& Connection, const QString& Table)
{
    std::vector<QString> columns;
    QSqlQuery q = Connection.Exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {Table});
    while (q.next())
        columns.push_back(q.value(0).toString());
    return columns;
}

// The tables of the current schema with their columns, read from a copy of
// the schema built in memory: the one description the check compares with.
std::map<QString, std::vector<QString>> ReferenceTables(const std::string& Schema)
{
    // A connection name of its own, so the reference copy never collides with the logbook
    // connection; it is added and removed within this call.
    const QString name = QStringLiteral("kvx-logbook-reference");
    std::map<QString, std::vector<QString>> tables;
    std::string error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver, name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open()) {
            error = DriverText(db.lastError());
        } else {
            QSqlQuery q(db);
            // After the first failing statement the remaining ones are skipped, and the first
            // driver text is kept for the exception.
            for (const std::string& statement : SplitSqlStatements(Schema))
                if (error.empty() && !q.exec(QString::fromStdString(statement)))
                    error = DriverText(q.lastError());
            // Lists the tables the schema created, leaving out SQLite's own tables whose names
            // start with "sqlite".
            if (error.empty() &&
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")))
                while (q.next())
                    tables[q.value(0).toString()] = {};
            // Each table's columns are read in cid order, the same way TableColumns reads the
            // file, so the two vectors compare directly.
            for (auto& [table, columns] : tables) {
                QSqlQuery c(db);
                c.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
                c.addBindValue(table);
                if (c.exec())
                    while (c.next())
                        columns.push_back(c.value(0).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The exception is raised only after the connection is removed, so a failed build leaves no
    // registered connection behind.
    if (!error.empty())
        throw ELogbookError("The logbook's schema cannot be built: " + error);
    return tables;
}

// Cuts a text to at most Size characters (code points), never inside a
// surrogate pair.
QString CutText(const QString& Text, int Size)
{
    // A Size of zero or less means no limit, so TLbFieldDef's default Size leaves text uncut.
    if (Size <= 0)
        return Text;
    qsizetype units = 0;
    int characters = 0;
    while (units < Text.size() && characters < Size) {
        // A high surrogate with a unit after it counts as one character of two units. Example:
        // "a", an emoji pair, "b" with Size 2 goes units 0→1→3 and returns the first three units.
        // A trailing lone high surrogate counts as one unit.
        units += Text.at(units).isHighSurrogate() && units + 1 < Text.size() ? 2 : 1;
        ++characters;
    }
    return Text.left(units);
}

} // namespace

// ---------------------------------------------------------------------------
// Dates

QString LbDateTimeToText(const QDateTime& Value)
{
    // An invalid QDateTime gives an empty text.
    return Value.isValid() ? Value.toString(QString::fromLatin1(DateTimeFormat)) : QString();
}

QDateTime LbDateTimeFromText(const QString& Text)
{
    // Date and time are read apart and put together as UTC, a zone without
    // gaps: a wall-clock time that a daylight-saving change skips stays valid.
    if (Text.size() != 19 || Text.at(10) != QLatin1Char(' '))
        return {};
    const QDate date = QDate::fromString(Text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(Text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// ---------------------------------------------------------------------------
// TLbConnection

TLbConnection::TLbConnection(QString Name) : name_(std::move(Name)) {}

// Closing here removes the named connection when the owner is destroyed.
TLbConnection::~TLbConnection() { Close(); }

QSqlDatabase TLbConnection::Database() const
{
    // connected_ is checked first; database(name_, false) never opens a connection by itself.
    if (!connected_)
        throw ELogbookError("The logbook is not connected.");
    return QSqlDatabase::database(name_, false);
}

QSqlQuery TLbConnection::Exec(const QString& Sql, const QVariantList& Params) const
{
    QSqlQuery q(Database());
    // Forward-only, since the callers here read each result once, front to back.
    q.setForwardOnly(true);
    if (!q.prepare(Sql))
        throw ELogbookError(DriverText(q.lastError()));
    // Values are bound positionally, in the order of the '?' marks in Sql.
    for (const QVariant& value : Params)
        q.addBindValue(value);
    if (!q.exec())
        throw ELogbookError(DriverText(q.lastError()));
    return q;
}

QVariant TLbConnection::Scalar(const QString& Sql, const QVariantList& Params) const
{
    QSqlQuery q = Exec(Sql, Params);
    // With no row the result is a null QVariant, which reads as an empty text through toString and
    // as 0 through toInt.
    return q.next() ? q.value(0) : QVariant();
}

void TLbConnection::Transaction(const std::function<void()>& Work)
{
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw ELogbookError(DriverText(db.lastError()));
    try {
        Work();
    } catch (...) {
        // The rollback's own result is ignored, and the exception from Work is rethrown unchanged.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The commit's error text is captured before the rollback can replace lastError.
        const std::string text = DriverText(db.lastError());
        db.rollback();
        throw ELogbookError(text);
    }
}

void TLbConnection::Open()
{
    // Open on an open connection does nothing, so repeated calls are harmless.
    if (connected_)
        return;
    if (!QSqlDatabase::isDriverAvailable(Driver))
        throw ELogbookError("The logbook cannot be opened: the SQLite driver of Qt SQL is missing.");
    // ConnectionString is taken as a plain file path.
    const QString path = QString::fromStdString(ConnectionString);
    const QFileInfo info(path);
    if (!info.exists())
        throw ELogbookError("The logbook " + ConnectionString + " does not exist and could not be created.");
    // A database file starts with its 100-byte header; an empty file is an
    // empty database. Anything else is not opened at all.
    if (!info.isFile())
        throw ELogbookError(ConnectionString + " is not a logbook database." + LeftAsItIs);
    // An empty file skips the header check and reaches the driver as an empty database.
    if (info.size() != 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ELogbookError("Can't open the logbook " + ConnectionString + ": " + file.errorString().toStdString());
        const QByteArray head = file.read(100);
        // A file shorter than the header, or one not starting with SQLite's 16-byte magic string,
        // is rejected before the driver ever touches it.
        if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
            throw ELogbookError(ConnectionString + " is not a logbook database." + LeftAsItIs);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver, name_);
        // mode=rw: a file that went missing in between is an error, not a new
        // empty database.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        // QSQLITE_OPEN_URI makes the driver honour the "mode=rw" query. The busy timeout of 2000
        // ms waits for a lock held by another connection to the same file instead of failing at
        // once.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            const std::string text = DriverText(db.lastError());
            // Releases the handle before removeDatabase, which cannot drop a connection that is
            // still referenced.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw ELogbookError("Can't open the logbook " + ConnectionString + ": " + text);
        }
    }
    // Set before the check, because Exec goes through Database(), which raises unless connected_
    // is true.
    connected_ = true;
    try {
        CheckAndUpgrade();
    } catch (...) {
        // Any failure of the check, including one not raised through Refuse, closes the connection
        // before passing the exception on.
        Close();
        throw;
    }
}

void TLbConnection::Close()
{
    if (!connected_)
        return;
    // Cleared first, so Database() raises from here on and a second Close does nothing.
    connected_ = false;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void TLbConnection::Refuse(const std::string& Text)
{
    // Closes before raising, so a refused file never stays connected.
    Close();
    throw ELogbookError(Text);
}

void TLbConnection::CheckAndUpgrade()
{
    const std::string& file = ConnectionString;
    // Reads only: nothing below writes unless the file is an older, empty logbook.
    // Each query is gone before a refusal closes the connection.
    int version = 0;
    QString verdict;
    try {
        // foreign_keys is a per-connection setting in SQLite, so it is switched on at each open.
        Exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // quick_check yields "ok" when it finds no damage; otherwise Scalar keeps only the first
        // problem reported.
        verdict = Scalar(QStringLiteral("PRAGMA quick_check")).toString();
        // user_version is 0 in a file that was never stamped, such as an empty file.
        version = Scalar(QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const ELogbookError& e) {
        Refuse("The logbook " + file + " cannot be read: " + e.what() + LeftAsItIs);
    }
    if (verdict != QLatin1String("ok"))
        Refuse("The logbook " + file + " is damaged: " + verdict.toStdString() + LeftAsItIs);
    if (version > LogbookSchemaVersion)
        Refuse("The logbook " + file + " was written by a newer version of the program (schema version " +
               std::to_string(version) + "; this version reads up to version " +
               std::to_string(LogbookSchemaVersion) + ")." + LeftAsItIs);

    std::string schema;
    // A nonzero code from ReadLogbookSchema counts as failure and is shown in the message.
    if (const int rc = ReadLogbookSchema(schema))
        Refuse("The logbook's schema is missing from the program (error " + std::to_string(rc) + ").");
    if (version < LogbookSchemaVersion) {
        // An older version is accepted only when sqlite_master is empty, meaning no tables,
        // indexes, views or triggers, so the schema always runs into a blank file.
        if (Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toLongLong() != 0)
            Refuse(file + " is not a logbook database: it holds tables of another kind." + LeftAsItIs);
        // The older logbook had no tables: it gets them, all or none.
        Transaction([&] {
            for (const std::string& statement : SplitSqlStatements(schema))
                Exec(QString::fromStdString(statement));
        });
        // After building the tables no column check follows; the check below runs only for a file
        // already at LogbookSchemaVersion.
        return;
    }
    // Every reference table must exist in the file with exactly the same column names in the same
    // order. Tables in the file beyond those are not looked at.
    for (const auto& [table, columns] : ReferenceTables(schema))
        if (TableColumns(*this, table) != columns)
            Refuse(file + " is not a logbook database: its table \"" + table.toStdString() +
                   "\" is not the logbook's." + LeftAsItIs);
}

// ---------------------------------------------------------------------------
// TLbDataSet

TLbDataSet::TLbDataSet(const QString& Name, QObject* parent) : QObject(parent) { setObjectName(Name); }

TLbDataSet::~TLbDataSet() = default;

// Takes effect at the next Open or Refresh; an open dataset keeps the rows it already read.
void TLbDataSet::SetSql(std::string Sql, QVariantList Params)
{
    sql_ = std::move(Sql);
    params_ = std::move(Params);
}

void TLbDataSet::ClearSql()
{
    sql_.clear();
    params_.clear();
}

void TLbDataSet::SetFields(std::vector<TLbFieldDef> Fields) { fields_ = std::move(Fields); }

void TLbDataSet::SetUpdateTarget(TLbUpdateTarget Target) { target_ = std::move(Target); }

// Fields are matched to result columns by name, so the SELECT's column order does not matter. A
// missing name raises, so Open fails before reading any row.
std::vector<int> TLbDataSet::ResultColumns(const QSqlQuery& Query) const
{
    const QSqlRecord record = Query.record();
    std::vector<int> columns;
    for (const TLbFieldDef& field : fields_) {
        const int column = record.indexOf(QString::fromStdString(field.Name));
        if (column < 0)
            throw ELogbookError(objectName().toStdString() + ": field '" + field.Name + "' not found");
        columns.push_back(column);
    }
    return columns;
}

// Turns the driver's value into the in-memory kind of the field. DateTime text that does not parse
// becomes NULL, and any nonzero Boolean value becomes true.
QVariant TLbDataSet::Stored(int Field, const QVariant& Value) const
{
    if (Value.isNull())
        return {};
    switch (fields_[static_cast<size_t>(Field)].Kind) {
    case TLbFieldKind::Integer:
    case TLbFieldKind::AutoInc:
        return Value.toLongLong();
    case TLbFieldKind::String:
    case TLbFieldKind::Memo:
        return Value.toString();
    case TLbFieldKind::Float:
        return Value.toDouble();
    case TLbFieldKind::DateTime: {
        const QDateTime t = LbDateTimeFromText(Value.toString());
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case TLbFieldKind::Boolean:
        return Value.toLongLong() != 0;
    }
    return {};
}

TLbDataSet::TRow TLbDataSet::ReadRow(const QSqlQuery& Query, const std::vector<int>& Columns) const
{
    // One value per field, in field order rather than result-column order.
    TRow row(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        row[i] = Stored(static_cast<int>(i), Query.value(Columns[i]));
    return row;
}

void TLbDataSet::SetState(TLbDataSetState State)
{
    // StateChanged is emitted only on an actual change.
    if (state_ == State)
        return;
    state_ = State;
    emit StateChanged();
}

void TLbDataSet::Open()
{
    // Opening an open dataset does nothing; Refresh, or Close followed by Open, runs the statement
    // again.
    if (Active())
        return;
    if (!Connection || !Connection->Connected())
        throw ELogbookError(objectName().toStdString() + ": the logbook is not connected.");
    std::vector<TRow> rows;
    {
        QSqlQuery q = Connection->Exec(QString::fromStdString(sql_), params_);
        const std::vector<int> columns = ResultColumns(q);
        while (q.next())
            rows.push_back(ReadRow(q, columns));
        // next() also returns false on an error partway through, so lastError is checked to turn
        // that into a failure rather than a short result.
        if (q.lastError().isValid())
            throw ELogbookError(DriverText(q.lastError()));
    }
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    buffer_.clear();
    modified_ = false;
    SetState(TLbDataSetState::Browse);
    emit RecordChanged();
}

void TLbDataSet::Close()
{
    if (!Active())
        return;
    rows_.clear();
    buffer_.clear();
    current_ = -1;
    modified_ = false;
    SetState(TLbDataSetState::Inactive);
    emit RecordChanged();
}

void TLbDataSet::Refresh()
{
    if (!Active())
        return;
    // A pending edit is posted when modified and cancelled otherwise, before the rows are read
    // again.
    CheckBrowseMode();
    // Without a KeyField, key stays -1 and the refresh keeps only the position.
    const int key = target_.KeyField.empty() ? -1 : FieldIndex(target_.KeyField);
    const QVariant kept = key >= 0 && current_ >= 0 ? rows_[static_cast<size_t>(current_)][static_cast<size_t>(key)]
                                                    : QVariant();
    const int keptIndex = current_;
    Close();
    Open();
    int found = -1;
    // The scan covers every row, so with duplicate keys the last match wins.
    for (size_t i = 0; key >= 0 && !kept.isNull() && i < rows_.size(); ++i)
        if (rows_[i][static_cast<size_t>(key)] == kept)
            found = static_cast<int>(i);
    // When the key is gone, the old index is clamped. Example: old index 5 with now 4 rows gives
    // index 3.
    if (found < 0 && !rows_.empty())
        found = std::clamp(keptIndex, 0, RecordCount() - 1);
    // Open has already made row 0 current and emitted RecordChanged, so the signal is emitted
    // again only when the row found differs.
    if (found >= 0 && found != current_) {
        current_ = found;
        emit RecordChanged();
    }
}

int TLbDataSet::RecNo() const
{
    if (state_ == TLbDataSetState::Insert)
        return -1;
    if (!Active() || rows_.empty())
        return 0;
    return current_ + 1;
}

// True on the first row itself, not only before it; with one row, Bof and Eof are both true.
bool TLbDataSet::Bof() const { return rows_.empty() || current_ <= 0; }

bool TLbDataSet::Eof() const { return rows_.empty() || current_ >= RecordCount() - 1; }

void TLbDataSet::MoveTo(int RecNo)
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (rows_.empty())
        return;
    // RecNo is 1-based and is clamped, so any out-of-range number lands on the first or the last
    // row.
    const int index = std::clamp(RecNo - 1, 0, RecordCount() - 1);
    if (index == current_)
        return;
    current_ = index;
    emit RecordChanged();
}

// The target of Prior and Next is taken after a pending edit was posted: a
// new row posts at the end.
void TLbDataSet::First() { MoveTo(1); }

void TLbDataSet::Prior()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // current_ is 0-based, so passed as a 1-based number it names the previous row. Example:
    // current_ 4 gives MoveTo(4), which is index 3. On the first row, MoveTo(0) clamps to index 0
    // and nothing moves.
    MoveTo(current_);
}

void TLbDataSet::Next()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // Adds one to get the next 0-based index and one more to make it a 1-based number.
    MoveTo(current_ + 2);
}

void TLbDataSet::Last()
{
    if (!Active())
        return;
    CheckBrowseMode();
    MoveTo(RecordCount());
}

void TLbDataSet::Edit()
{
    if (!Active())
        throw ELogbookError(objectName().toStdString() + ": the dataset is closed.");
    if (Editing())
        return;
    if (ReadOnly())
        throw ELogbookError(objectName().toStdString() + ": the dataset cannot be changed.");
    // On an empty dataset, Edit starts a new row instead.
    if (rows_.empty()) {
        Insert();
        return;
    }
    // The edit works on a copy; rows_ stays unchanged until Post, and Cancel only drops the copy.
    buffer_ = rows_[static_cast<size_t>(current_)];
    modified_ = false;
    SetState(TLbDataSetState::Edit);
}

void TLbDataSet::Insert()
{
    if (!Active())
        throw ELogbookError(objectName().toStdString() + ": the dataset is closed.");
    if (ReadOnly())
        throw ELogbookError(objectName().toStdString() + ": the dataset cannot be changed.");
    // A modified edit is posted before the new row starts, and that post may raise.
    CheckBrowseMode();
    buffer_.assign(fields_.size(), QVariant());
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Kind == TLbFieldKind::Boolean)
            buffer_[i] = false;
    modified_ = false;
    SetState(TLbDataSetState::Insert);
    // Emitted because the current row is now the blank buffer. Edit does not emit, since its
    // buffer holds the same values as the row.
    emit RecordChanged();
}

void TLbDataSet::WriteRow(TRow& Row)
{
    // The reverse of Stored: a DateTime becomes its text, a bool becomes 1 or 0, and other values
    // pass as they are.
    const auto bound = [&](size_t i) -> QVariant {
        const QVariant& v = Row[i];
        if (v.isNull())
            return {};
        switch (fields_[i].Kind) {
        case TLbFieldKind::DateTime:
            return LbDateTimeToText(v.toDateTime());
        case TLbFieldKind::Boolean:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    };
    QStringList columns;
    QVariantList values;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i].Column.empty() && fields_[i].Kind != TLbFieldKind::AutoInc) {
            columns << QString::fromStdString(fields_[i].Column);
            values << bound(i);
        }
    // Require raises before any write when the target's KeyField is not a field of the dataset.
    const int key = Require(target_.KeyField);
    const QString table = QString::fromStdString(target_.Table);
    const QString keyColumn = QString::fromStdString(target_.KeyColumn);
    QVariant keyValue = Row[static_cast<size_t>(key)];
    Connection->Transaction([&] {
        if (state_ == TLbDataSetState::Insert) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            const QSqlQuery q = Connection->Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                     .arg(table, columns.join(QStringLiteral(", ")),
                                                          marks.join(QStringLiteral(", "))),
                                                 values);
            // For SQLite, lastInsertId is the rowid of the new row, which becomes the row's key.
            keyValue = q.lastInsertId();
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = ?");
            // The key goes last, to match the final '?' in the WHERE clause.
            values << keyValue;
            const QSqlQuery q = Connection->Exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                values);
            // Zero rows affected means the row was deleted elsewhere; raising here rolls back the
            // transaction.
            if (q.numRowsAffected() != 1)
                throw ELogbookError("The record is no longer in the logbook; it was not saved.");
        }
    });
    Row[static_cast<size_t>(key)] = keyValue.toLongLong();
    if (target_.RowSql.empty())
        return;
    // The row is read back by key, so values set on the database side replace the written ones.
    // When no row comes back, Row keeps the values as written.
    QSqlQuery q = Connection->Exec(QString::fromStdString(target_.RowSql), {keyValue});
    if (q.next())
        Row = ReadRow(q, ResultColumns(q));
}

void TLbDataSet::Post()
{
    if (!Editing())
        return;
    // OnUpdateRecord runs before BeforePost, so BeforePost sees what the user typed. Either one,
    // or WriteRow, may raise; the dataset then stays in Edit or Insert with its buffer intact.
    if (OnUpdateRecord)
        OnUpdateRecord();
    if (BeforePost)
        BeforePost(*this);
    WriteRow(buffer_);
    if (state_ == TLbDataSetState::Insert) {
        // A new row is always appended at the end and becomes current, whatever row was current
        // before.
        rows_.push_back(std::move(buffer_));
        current_ = RecordCount() - 1;
    } else {
        rows_[static_cast<size_t>(current_)] = std::move(buffer_);
    }
    buffer_.clear();
    modified_ = false;
    SetState(TLbDataSetState::Browse);
    emit RecordChanged();
}

void TLbDataSet::Cancel()
{
    if (!Editing())
        return;
    buffer_.clear();
    modified_ = false;
    SetState(TLbDataSetState::Browse);
    emit RecordChanged();
}

void TLbDataSet::CheckBrowseMode()
{
    if (!Editing())
        return;
    // The controls hand over their text first, so modified_ reflects the user's typing before
    // choosing between Post and Cancel.
    if (OnUpdateRecord)
        OnUpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TLbDataSet::Delete()
{
    if (!Active())
        return;
    // A row being inserted exists only in the buffer, so it is dropped without touching the
    // database.
    if (state_ == TLbDataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty())
        return;
    if (ReadOnly())
        throw ELogbookError(objectName().toStdString() + ": the dataset cannot be changed.");
    // An unposted change to the row is discarded before the delete.
    Cancel();
    // When BeforeDelete refuses, nothing is deleted and no signal is emitted.
    if (BeforeDelete && !BeforeDelete(*this))
        return;
    const QVariant keyValue = rows_[static_cast<size_t>(current_)][static_cast<size_t>(Require(target_.KeyField))];
    Connection->Transaction([&] {
        Connection->Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(QString::fromStdString(target_.Table), QString::fromStdString(target_.KeyColumn)),
                         {keyValue});
    });
    // The row leaves memory only after the transaction committed, so a failed delete keeps it.
    rows_.erase(rows_.begin() + current_);
    // Example: 3 rows with current_ 2 deleted leaves 2 rows and current_ 1. Deleting the only row
    // sets current_ to -1.
    current_ = std::min(current_, RecordCount() - 1);
    emit RecordChanged();
}

int TLbDataSet::FieldIndex(const std::string& Name) const
{
    // Case-insensitive linear search; the first matching field wins.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (QString::fromStdString(fields_[i].Name).compare(QString::fromStdString(Name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TLbDataSet::Require(const std::string& Name) const
{
    const int index = FieldIndex(Name);
    if (index < 0)
        throw ELogbookError(objectName().toStdString() + ": field '" + Name + "' not found");
    return index;
}

const TLbDataSet::TRow* TLbDataSet::Current() const
{
    // While editing, values come from the buffer, so Value reads the edited copy.
    if (Editing())
        return &buffer_;
    if (current_ < 0 || current_ >= RecordCount())
        return nullptr;
    return &rows_[static_cast<size_t>(current_)];
}

QVariant TLbDataSet::Value(const std::string& Name) const
{
    const int index = Require(Name);
    const TRow* row = Current();
    // With no current row, any existing field reads as NULL.
    return row ? (*row)[static_cast<size_t>(index)] : QVariant();
}

void TLbDataSet::SetValue(const std::string& Name, const QVariant& Value)
{
    const int index = Require(Name);
    // An unknown field name raises through Require even outside edit mode.
    if (!Editing())
        throw ELogbookError(objectName().toStdString() + ": not in edit or insert mode");
    const TLbFieldDef& field = fields_[static_cast<size_t>(index)];
    QVariant value;
    if (!Value.isNull()) {
        switch (field.Kind) {
        case TLbFieldKind::String:
            value = CutText(Value.toString(), field.Size);
            break;
        case TLbFieldKind::Memo:
            value = Value.toString();
            break;
        case TLbFieldKind::Integer:
        case TLbFieldKind::AutoInc:
            value = Value.toLongLong();
            break;
        case TLbFieldKind::Float:
            value = Value.toDouble();
            break;
        case TLbFieldKind::DateTime:
            // An invalid date or time is stored as NULL.
            value = Value.toDateTime().isValid() ? QVariant(Value.toDateTime()) : QVariant();
            break;
        case TLbFieldKind::Boolean:
            value = Value.toBool();
            break;
        }
    }
    buffer_[static_cast<size_t>(index)] = value;
    // Set on every call, even when the value is unchanged, so CheckBrowseMode will then post.
    modified_ = true;
    emit FieldChanged(index);
}

// A NULL value reads as an empty text, and AsInteger and AsBoolean give 0 and false.
QString TLbDataSet::AsString(const std::string& Name) const { return Value(Name).toString(); }

double TLbDataSet::AsFloat(const std::string& Name) const { return Value(Name).toDouble(); }

qlonglong TLbDataSet::AsInteger(const std::string& Name) const { return Value(Name).toLongLong(); }

bool TLbDataSet::AsBoolean(const std::string& Name) const { return Value(Name).toBool(); }

QVariant TLbDataSet::RowValue(int Row, int Field) const
{
    // Reads the posted rows only, never the edit buffer; out-of-range indexes give NULL.
    if (Row < 0 || Row >= RecordCount() || Field < 0 || Field >= static_cast<int>(fields_.size()))
        return {};
    return rows_[static_cast<size_t>(Row)][static_cast<size_t>(Field)];
}
