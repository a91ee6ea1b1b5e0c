// The logbook database: the schema as created and as upgraded from the
// first, empty logbook; the files the connection refuses (and leaves byte
// for byte); values written through bound parameters; and writes that fail
// leaving the database as it was.
#include <gtest/gtest.h>

#include <QDateTime>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "app/logbook/lbdataset.h"
#include "tests/app/logbook/lbfixture.h"

namespace {

using TStrings = std::vector<std::string>;

// Picks one column from rows as TRawDb::Rows returns them; at() throws on a row that is too short
// instead of reading past it.
TStrings Column(const std::vector<TStrings>& Rows, size_t Index = 0)
{
    TStrings out;
    for (const TStrings& row : Rows)
        out.push_back(row.at(Index));
    return out;
}

// The inode shows whether the file at a path is still the same file after an operation, rather
// than a new one put in its place. If stat fails the test is marked failed and the zeroed struct
// yields 0.
ino_t Inode(const std::string& Path)
{
    struct stat st {};
    EXPECT_EQ(::stat(Path.c_str(), &st), 0);
    return st.st_ino;
}

// Opens the logbook file on a connection of its own; the error text, or ""
// when it opened.
std::string OpenError(const std::string& Path)
{
    // A connection name of its own keeps this connection apart from the data module's connection
    // and the raw ones.
    TLbConnection connection(QStringLiteral("test-open"));
    connection.ConnectionString = Path;
    try {
        connection.Open();
    } catch (const ELogbookError& e) {
        // A refused open must not leave the connection marked as connected.
        EXPECT_FALSE(connection.Connected());
        return e.what();
    }
    return {};
}

class LbDatabase : public TLogbookFixture {};

TEST_F(LbDatabase, NewLogbookHoldsThePilotsAndTheirLogs)
{
    TRawDb db(path_);
    // A fresh logbook carries the current schema version in SQLite's user_version.
    EXPECT_EQ(db.Value("PRAGMA user_version"), std::to_string(LogbookSchemaVersion));
    EXPECT_EQ(Column(db.Rows("SELECT name FROM pragma_table_info('pilots') ORDER BY cid")),
              (TStrings{"ID", "pilot_name", "nick_name", "address_line1", "address_line2", "zip", "city", "state",
                        "country", "telephone", "email"}));
    EXPECT_EQ(Column(db.Rows("SELECT name FROM pragma_table_info('logs') ORDER BY cid")),
              (TStrings{"ID", "pilot", "callsign", "aircraft", "fuel", "dep_icao", "dest_icao", "remarks", "dep_time",
                        "arr_time", "pic_daytime", "pic_nighttime", "pic_ifr", "depicao_name", "arricao_name",
                        "dep_vfr", "dep_svfr", "dep_night_takeoff", "inf_vfr", "inf_ifr", "inf_svfr", "lan_vfr",
                        "lan_svfr", "lan_autoland"}));
    // logs.pilot refers to pilots.ID.
    EXPECT_EQ(db.Rows("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list('logs')"),
              (std::vector<TStrings>{{"pilots", "pilot", "ID"}}));
    EXPECT_TRUE(db.Rows("SELECT * FROM pilots").empty());
    EXPECT_TRUE(db.Rows("SELECT * FROM logs").empty());
    // A yes/no takes 0 or 1 only; a text its length at most.
    const qlonglong pilot = db.AddPilot("P");
    // Each statement breaks one rule. 2 is no yes/no value, 'ABCDEFGHI' has nine characters, and
    // the time is not in the stored form seen elsewhere ("2024-03-31 02:30:00"). pilot + 1 names
    // no pilot, since AddPilot returned the highest ID.
    for (const char* sql : {"INSERT INTO logs (pilot, dep_vfr) VALUES (?, 2)",
                            "INSERT INTO logs (pilot, dep_icao) VALUES (?, 'ABCDEFGHI')",
                            "INSERT INTO logs (pilot, dep_time) VALUES (?, '5.3.2024 10:00')",
                            "INSERT INTO logs (pilot) VALUES (? + 1)"}) {
        SCOPED_TRACE(sql);
        TLbConnection c(QStringLiteral("test-constraints"));
        c.ConnectionString = path_;
        c.Open();
        // The pilot ID is bound to the single placeholder of each statement.
        EXPECT_THROW(c.Exec(QString::fromLatin1(sql), {pilot}), ELogbookError);
    }
    // None of the refused inserts left a row behind.
    EXPECT_EQ(db.Value("SELECT count(*) FROM logs"), "0");
}

TEST_F(LbDatabase, OlderLogbookWithoutTablesIsUpgradedInPlace)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The first case is a SQLite database at version 1 with no tables. The second is a zero-length
    // file, which SQLite opens as an empty database.
    const Case cases[] = {
        {"version 1, no tables",
         [](const std::string& p) { ASSERT_EQ(CreateSqliteDatabase(p, "PRAGMA user_version = 1;"), 0); }},
        {"empty file", [](const std::string& p) { WriteFileText(p, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so each case builds its file from nothing rather than on top of the
        // logbook made in SetUp.
        std::remove(path_.c_str());
        c.make(path_);
        const ino_t before = Inode(path_);
        EXPECT_EQ(OpenError(path_), "");
        // The same inode before and after the open shows the upgrade wrote into the existing file
        // instead of replacing it.
        EXPECT_EQ(Inode(path_), before);
        TRawDb db(path_);
        EXPECT_EQ(db.Value("PRAGMA user_version"), std::to_string(LogbookSchemaVersion));
        EXPECT_EQ(Column(db.Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('pilots', 'logs') "
                                 "ORDER BY name")),
                  (TStrings{"logs", "pilots"}));
        // No journal or write-ahead file may remain once the connection has closed.
        EXPECT_EQ(LogbookSideFiles(), TStrings{});
    }
    // The upgraded logbook opens as it is.
    EXPECT_EQ(OpenError(path_), "");
}

TEST_F(LbDatabase, FilesThatAreNoLogbookAreRefusedAndLeftByteForByte)
{
    // The fresh logbook's bytes are the base for the damaged copies below.
    const std::vector<uint8_t> fresh = ReadFileBytes(path_);
    // The damaged copies slice and overwrite the fresh file's bytes up to 4096 and beyond, so it
    // must hold at least that many.
    ASSERT_GE(fresh.size(), 4096u);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"text file", [](const std::string& p) { WriteFileText(p, "Pilot log\nnot a database\n"); },
         "is not a logbook database"},
        {"schema page overwritten",
         [&](const std::string& p) {
             // Keeps the 100-byte SQLite file header and overwrites the rest of the first 4096
             // bytes, where the schema lives, so the file still starts like a database.
             std::vector<uint8_t> bytes = fresh;
             for (size_t i = 100; i < 4096; ++i)
                 bytes[i] = 0xA5;
             std::string text(bytes.begin(), bytes.end());
             WriteFileText(p, text);
         },
         "left as it is"},
        {"cut short",
         [&](const std::string& p) { WriteFileText(p, std::string(fresh.begin(), fresh.begin() + 4096 + 100)); },
         "left as it is"},
        {"newer version",
         [](const std::string& p) {
             // The path was removed before this case, so TRawDb creates an empty database whose
             // only change is a user_version one past the program's. The expected text names
             // version 3, so these cases take LogbookSchemaVersion to be 2.
             TRawDb db(p);
             db.Exec("PRAGMA user_version = " + std::to_string(LogbookSchemaVersion + 1));
         },
         "newer version of the program (schema version 3"},
        {"another program's tables",
         [](const std::string& p) {
             std::remove(p.c_str());
             ASSERT_EQ(CreateSqliteDatabase(p, "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('kept');"), 0);
         },
         "not a logbook database: it holds tables of another kind"},
        {"this version, other columns",
         [](const std::string& p) {
             std::remove(p.c_str());
             // These tables have the logbook's names and the current version but other columns, so
             // the version check passes and only the column check can refuse the file.
             ASSERT_EQ(CreateSqliteDatabase(p, "CREATE TABLE pilots (ID INTEGER PRIMARY KEY, name TEXT);"
                                               "CREATE TABLE logs (ID INTEGER PRIMARY KEY);"
                                               "PRAGMA user_version = 2;"),
                       0);
         },
         "its table \"logs\" is not the logbook's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path_.c_str());
        c.make(path_);
        // Read after make, so the comparison covers the file exactly as the case left it.
        const std::vector<uint8_t> before = ReadFileBytes(path_);
        const std::string error = OpenError(path_);
        // The message must name both the problem and the file's path.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        // Refusing must not write to the file at all, not even a header or a journal.
        EXPECT_TRUE(ReadFileBytes(path_) == before);
        EXPECT_EQ(LogbookSideFiles(), TStrings{});
    }
    // With no file at all the open is refused too.
    std::remove(path_.c_str());
    EXPECT_NE(OpenError(path_).find("does not exist"), std::string::npos);
    // The data folder held only the logbook, so an empty listing shows that the refused open
    // created neither the file nor a side file.
    EXPECT_EQ(ListFolder(GetDataFolder()), TStrings{});
}

// The data module's entries of one pilot, open on the logbook.
struct TEntries {
    // The order matters: the connection first, then the statement that limits the entries to
    // Pilot, then opening the query.
    explicit TEntries(int32_t Pilot)
    {
        data.Connect();
        data.SetEntriesStatement(Pilot);
        data.QueryEntries->Open();
    }
    TLbDataModule data;
    // Bound to data's query; it is declared after data, so data is built first.
    TLbDataSet& set = *data.QueryEntries;
};

TEST_F(LbDatabase, TextsAreWrittenLiterally)
{
    // Quotes, a statement separator, a comment and characters beyond Latin-1.
    const QString name = QStringLiteral("O'Brien \"Ace\"); DROP TABLE logs; -- \u00C5s\u00E9 \u2708");
    // Writes through the module's Pilots dataset, as the windows do.
    TLbDataModule data;
    data.Connect();
    data.Pilots->Open();
    data.Pilots->Insert();
    data.Pilots->SetValue("pilot_name", name);
    data.Pilots->SetValue("city", QStringLiteral("x' OR '1'='1"));
    // Post writes the row through bound parameters; a positive ID afterwards shows the database
    // assigned one.
    data.Pilots->Post();
    EXPECT_EQ(data.Pilots->AsString("pilot_name"), name);
    EXPECT_GT(data.Pilots->AsInteger("ID"), 0);
    data.Disconnect();

    // The raw connection reads after Disconnect, so it sees what reached the file.
    TRawDb db(path_);
    EXPECT_EQ(db.Rows("SELECT pilot_name, city FROM pilots"),
              (std::vector<TStrings>{{name.toStdString(), "x' OR '1'='1"}}));
    // The logs table survives a name that holds a DROP TABLE statement.
    EXPECT_EQ(db.Value("SELECT count(*) FROM sqlite_master WHERE name = 'logs'"), "1");
}

TEST_F(LbDatabase, EntriesKeepTheirValuesAsStored)
{
    qlonglong pilot = 0;
    {
        TRawDb db(path_);
        // An inner scope, so the raw connection closes before the data module opens the file.
        pilot = db.AddPilot("Anna");
    }
    {
        TEntries e(static_cast<int32_t>(pilot));
        e.set.Insert();
        e.set.SetValue("pilot", pilot);
        // A wall-clock time that a daylight-saving change skips in Europe.
        e.set.SetValue("dep_time", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC));
        // Times are given in UTC and stored as the same wall-clock text with no zone shift, as the
        // query below shows.
        e.set.SetValue("arr_time", QDateTime(QDate(2024, 3, 31), QTime(14, 5, 9), Qt::UTC));
        e.set.SetValue("lan_svfr", true);
        e.set.SetValue("pic_daytime", 1.75);
        e.set.SetValue("dep_icao", QStringLiteral("EDDFXXXXXX"));  // cut to 8
        e.set.Post();
        // pilot_names_ID, a field of the entries query besides the log's own columns, matches the
        // pilot after Post.
        EXPECT_EQ(e.set.AsInteger("pilot_names_ID"), pilot);
        EXPECT_EQ(e.set.AsString("dep_icao"), QStringLiteral("EDDFXXXX"));
        EXPECT_EQ(e.set.RecNo(), 1);
    }
    TRawDb db(path_);
    // The yes/no columns left unset read 0 while pic_nighttime reads NULL. So yes/no columns get 0
    // on insert, hour columns get no value, and the boolean is stored as an integer.
    EXPECT_EQ(db.Rows("SELECT dep_time, arr_time, typeof(lan_svfr), lan_svfr, inf_svfr, dep_vfr, pic_daytime, "
                      "pic_nighttime FROM logs"),
              (std::vector<TStrings>{
                  {"2024-03-31 02:30:00", "2024-03-31 14:05:09", "integer", "1", "0", "0", "1.75", "NULL"}}));
}

TEST_F(LbDatabase, AFailedWriteLeavesTheLogbookAsItWas)
{
    qlonglong pilot = 0;
    {
        TRawDb db(path_);
        pilot = db.AddPilot("Anna");
        db.AddEntry(pilot, 1.5, 0, 0, "Cessna");
    }
    // The snapshot is taken after the raw connection closed, so every failed write below can be
    // checked against the file byte for byte.
    const std::vector<uint8_t> before = ReadFileBytes(path_);
    {
        TEntries e(static_cast<int32_t>(pilot));
        ASSERT_EQ(e.set.RecordCount(), 1);
        // An entry of a pilot who is not there: the post fails, the row stays
        // in the window to be mended.
        e.set.Insert();
        // pilot + 7 is past the highest pilot ID, so the foreign key refuses the row.
        e.set.SetValue("pilot", pilot + 7);
        e.set.SetValue("aircraft", QStringLiteral("Piper"));
        EXPECT_THROW(e.set.Post(), ELogbookError);
        EXPECT_EQ(e.set.State(), TLbDataSetState::Insert);
        // The failed new row is still not counted as a record.
        EXPECT_EQ(e.set.RecordCount(), 1);
        e.set.Cancel();
        // An edit that fails in the middle of its statement.
        e.set.Edit();
        e.set.SetValue("aircraft", QStringLiteral("Beech"));
        // The valid aircraft change comes before the bad pilot, so the failed statement must not
        // keep that change either.
        e.set.SetValue("pilot", pilot + 7);
        EXPECT_THROW(e.set.Post(), ELogbookError);
        // After a failed post the typed values stay in the record, where the user can mend them.
        EXPECT_EQ(e.set.AsString("aircraft"), QStringLiteral("Beech"));
        e.set.Cancel();
        // Cancel brings back the stored value.
        EXPECT_EQ(e.set.AsString("aircraft"), QStringLiteral("Cessna"));
        // The pilot who has the entry cannot go either.
        EXPECT_THROW(e.data.ADOConnection.Transaction([&] {
            e.data.ADOConnection.Exec(QStringLiteral("DELETE FROM pilots WHERE ID = ?"), {pilot});
        }),
                     ELogbookError);
    }
    // The file is unchanged byte for byte, so none of the three failures changed stored data.
    EXPECT_TRUE(ReadFileBytes(path_) == before);
    EXPECT_EQ(LogbookSideFiles(), TStrings{});
}

TEST_F(LbDatabase, MovingAwayPostsAChangeAndDeletingDropsTheRow)
{
    qlonglong pilot = 0;
    {
        TRawDb db(path_);
        pilot = db.AddPilot("Anna");
        for (const char* aircraft : {"A", "B", "C"})
            db.AddEntry(pilot, 1, 0, 0, aircraft);
    }
    TEntries e(static_cast<int32_t>(pilot));
    // The query opens on the first entry, A.
    EXPECT_EQ(e.set.RecNo(), 1);
    e.set.Last();
    EXPECT_EQ(e.set.RecNo(), 3);
    e.set.Edit();
    e.set.SetValue("aircraft", QStringLiteral("C2"));
    e.set.First();  // posts the edit on the way
    EXPECT_EQ(e.set.RecNo(), 1);
    e.set.Insert();
    // A new row has no record number yet.
    EXPECT_EQ(e.set.RecNo(), -1);
    e.set.Prior();  // an unchanged new row is dropped
    EXPECT_EQ(e.set.RecordCount(), 3);
    // Prior left the cursor on A, so Next moves to B, which Delete removes. C2 then becomes record
    // 2.
    e.set.Next();
    e.set.Delete();
    EXPECT_EQ(e.set.RecNo(), 2);
    EXPECT_EQ(e.set.AsString("aircraft"), QStringLiteral("C2"));
    // Disconnect comes before the raw read, so the module's connection releases the file first.
    e.data.Disconnect();
    TRawDb db(path_);
    EXPECT_EQ(Column(db.Rows("SELECT aircraft FROM logs ORDER BY ID")), (TStrings{"A", "C2"}));
}

} // namespace
