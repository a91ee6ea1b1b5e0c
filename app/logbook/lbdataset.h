// The logbook's data access: a named connection to logbook.db that checks
// the file is a logbook this program can read (and builds the tables into an
// older, empty one), and TLbDataSet, the rows of one SELECT held in memory
// with a current row, editing, posting and deleting.
//
// Every statement takes its values as bound parameters; the only SQL text is
// the program's own. Every write (a post, a delete, the schema upgrade) is
// one transaction, so a failure leaves the database as it was.
//
// Failures raise ELogbookError with a text for the user; the commands show it
// in the program's error box.
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

class ELogbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection to the logbook under a connection name of its own. The
// connection string is the file's path (GetLogbookConnectionString).
class TLbConnection {
public:
    explicit TLbConnection(QString Name);
    ~TLbConnection();
    TLbConnection(const TLbConnection&) = delete;
    TLbConnection& operator=(const TLbConnection&) = delete;

    std::string ConnectionString;

    // Connects to an existing file (never creates one). Refuses, without
    // writing a byte, a file that is no SQLite database, is damaged, carries
    // a newer schema version than LogbookSchemaVersion, or holds tables that
    // are not the logbook's. A file of an older version without tables (the
    // first logbook.db, or an empty file) gets the tables in one transaction.
    // Already connected: nothing.
    void Open();
    void Close();
    bool Connected() const { return connected_; }
    const QString& Name() const { return name_; }

    // The open connection; raises when not connected.
    QSqlDatabase Database() const;
    // A statement prepared on the connection, its values bound in order, run.
    // Raises with the driver's text when it fails.
    QSqlQuery Exec(const QString& Sql, const QVariantList& Params = {}) const;
    // The first value of the first row (null when there is no row).
    QVariant Scalar(const QString& Sql, const QVariantList& Params = {}) const;
    // Runs Work in one transaction: committed when Work returns, rolled back
    // when it raises (and the exception passed on).
    void Transaction(const std::function<void()>& Work);

private:
    void CheckAndUpgrade();
    [[noreturn]] void Refuse(const std::string& Text);

    QString name_;
    bool connected_ = false;
};

// The field kinds of a dataset and how each is stored: Integer and AutoInc
// as integers, String and Memo as text, Float as a real, DateTime as text
// "YYYY-MM-DD HH:MM:SS", Boolean as 0 or 1. In memory: qlonglong, QString,
// double, QDateTime (UTC, used as a plain date and time) and bool; NULL is a
// null QVariant.
enum class TLbFieldKind { Integer, AutoInc, String, Memo, Float, DateTime, Boolean };

struct TLbFieldDef {
    std::string Name;        // the column's name in the statement's result
    TLbFieldKind Kind = TLbFieldKind::String;
    int Size = 0;            // String: at most this many characters
    std::string Column = {};  // column of the table a post writes; empty: read only
};

// The text a DateTime field stores, and back (invalid for other text).
QString LbDateTimeToText(const QDateTime& Value);
QDateTime LbDateTimeFromText(const QString& Text);

// Where a dataset's posts and deletes go.
struct TLbUpdateTarget {
    std::string Table;
    std::string KeyColumn;   // the table's key column
    std::string KeyField;    // the field holding the key (read only)
    // Reads one row back by key (one bound value): the values as stored,
    // after a post.
    std::string RowSql;
};

enum class TLbDataSetState { Inactive, Browse, Edit, Insert };

class TLbDataSet : public QObject {
    Q_OBJECT
public:
    explicit TLbDataSet(const QString& Name, QObject* parent = nullptr);
    ~TLbDataSet() override;

    // ---- set-up (while closed)
    TLbConnection* Connection = nullptr;
    void SetSql(std::string Sql, QVariantList Params = {});
    void ClearSql();
    const std::string& Sql() const { return sql_; }
    void SetFields(std::vector<TLbFieldDef> Fields);
    // Without a target the dataset is read only.
    void SetUpdateTarget(TLbUpdateTarget Target);

    // ---- opening
    // Runs the statement and keeps every row; the first row is current.
    void Open();
    // Drops the rows; a change not posted is lost.
    void Close();
    bool Active() const { return state_ != TLbDataSetState::Inactive; }
    // Reads the rows again, staying on the same key when it is still there.
    void Refresh();

    // ---- position
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    // 1..RecordCount; -1 on a row being inserted; 0 when closed or empty.
    int RecNo() const;
    bool Bof() const;
    bool Eof() const;
    // Each posts a modified edit first (CheckBrowseMode).
    void First();
    void Prior();
    void Next();
    void Last();
    void MoveTo(int RecNo);

    // ---- editing
    TLbDataSetState State() const { return state_; }
    bool Editing() const { return state_ == TLbDataSetState::Edit || state_ == TLbDataSetState::Insert; }
    bool Modified() const { return modified_; }
    bool ReadOnly() const { return target_.Table.empty(); }
    // Edit mode on the current row; on an empty dataset a new row.
    void Edit();
    // A new row after the last one: NULL everywhere but Boolean fields (false).
    void Insert();
    // Writes the edited or new row in one transaction and reads it back.
    void Post();
    void Cancel();
    // Deletes the current row in one transaction (a row being inserted is
    // only dropped). BeforeDelete may refuse.
    void Delete();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();

    // ---- fields of the current row (the edited copy while editing)
    const std::vector<TLbFieldDef>& Fields() const { return fields_; }
    int FieldIndex(const std::string& Name) const;  // -1 when there is none
    QVariant Value(const std::string& Name) const;
    // Needs Edit or Insert; a text is cut to the field's size.
    void SetValue(const std::string& Name, const QVariant& Value);
    QString AsString(const std::string& Name) const;
    double AsFloat(const std::string& Name) const;   // 0 for NULL
    qlonglong AsInteger(const std::string& Name) const;
    bool AsBoolean(const std::string& Name) const;
    // The value of a field in row Row (0-based) of the posted rows.
    QVariant RowValue(int Row, int Field) const;

    // ---- events
    // Before the row is written (may change it or raise).
    std::function<void(TLbDataSet&)> BeforePost;
    // Before a posted row is deleted; false keeps it.
    std::function<bool(TLbDataSet&)> BeforeDelete;
    // Asked before a post: the controls hand over what the user typed (may raise).
    std::function<void()> OnUpdateRecord;

signals:
    // The current row is another one, or its values were replaced as a whole
    // (opened, closed, moved, posted, cancelled, deleted, refreshed).
    void RecordChanged();
    // One value of the current row was set.
    void FieldChanged(int Field);
    void StateChanged();

private:
    using TRow = std::vector<QVariant>;
    int Require(const std::string& Name) const;
    TRow ReadRow(const QSqlQuery& Query, const std::vector<int>& Columns) const;
    std::vector<int> ResultColumns(const QSqlQuery& Query) const;
    QVariant Stored(int Field, const QVariant& Value) const;
    void SetState(TLbDataSetState State);
    void WriteRow(TRow& Row);
    const TRow* Current() const;

    std::string sql_;
    QVariantList params_;
    std::vector<TLbFieldDef> fields_;
    TLbUpdateTarget target_;
    std::vector<TRow> rows_;
    int current_ = -1;          // index in rows_, -1 when empty
    TRow buffer_;               // the row being edited or inserted
    TLbDataSetState state_ = TLbDataSetState::Inactive;
    bool modified_ = false;
};
