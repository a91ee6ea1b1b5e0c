// What the logbook's tests share: a fresh logbook.db in the emptied data
// folder, a raw SQLite connection of the test's own to put rows in and read
// them back (apart from the program's connections), and the data module.
#pragma once
#include <gtest/gtest.h>

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <filesystem>
#include <string>
#include <vector>

#include "app/logbook/lbdatamod.h"
#include "core/logbookfile.h"
#include "platform/folders.h"
#include "tests/common/testutil.h"

// A connection of the test to a database file; Exec runs SQL text with
// bound values and fails the test when the statement fails.
class TRawDb {
public:
    explicit TRawDb(const std::string& Path) : name_(QStringLiteral("test-raw-%1").arg(++Serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(QString::fromStdString(Path));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~TRawDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    TRawDb(const TRawDb&) = delete;
    TRawDb& operator=(const TRawDb&) = delete;

    // Every row of the result, each value as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> Rows(const std::string& Sql, const QVariantList& Params = {})
    {
        std::vector<std::vector<std::string>> rows;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(q.prepare(QString::fromStdString(Sql))) << Sql << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : Params)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << Sql << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            std::vector<std::string> row;
            for (int i = 0; i < q.record().count(); ++i)
                row.push_back(q.value(i).isNull() ? "NULL" : q.value(i).toString().toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    // The first value of the first row ("" when there is none).
    std::string Value(const std::string& Sql, const QVariantList& Params = {})
    {
        const auto rows = Rows(Sql, Params);
        return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
    }
    void Exec(const std::string& Sql, const QVariantList& Params = {}) { Rows(Sql, Params); }
    // A pilot by name; returns the new ID.
    qlonglong AddPilot(const QString& Name)
    {
        Exec("INSERT INTO pilots (pilot_name) VALUES (?)", {Name});
        return std::stoll(Value("SELECT max(ID) FROM pilots"));
    }
    // An entry of a pilot with its hours and aircraft; returns the new ID.
    qlonglong AddEntry(qlonglong Pilot, double Day, double Night, double Ifr, const QString& Aircraft = {},
                       const QString& Departure = {})
    {
        Exec("INSERT INTO logs (pilot, pic_daytime, pic_nighttime, pic_ifr, aircraft, dep_time) VALUES (?, ?, ?, ?, "
             "?, ?)",
             {Pilot, Day, Night, Ifr, Aircraft.isEmpty() ? QVariant() : QVariant(Aircraft),
              Departure.isEmpty() ? QVariant() : QVariant(Departure)});
        return std::stoll(Value("SELECT max(ID) FROM logs"));
    }

private:
    static int& Serial()
    {
        static int n = 0;
        return n;
    }
    QString name_;
};

// The data folder emptied, a new logbook.db made from the packed schema.
class TLogbookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(GetDataFolder()))
            fs::remove_all(entry.path());
        ASSERT_EQ(EnsureLogbookFile(), 0);
        path_ = GetLogbookFileName();
    }
    void TearDown() override { FreeLbDataModule(); }

    std::string path_;
};

// The files of the data folder's logbook besides the database itself (an
// SQLite journal or write-ahead log left behind).
inline std::vector<std::string> LogbookSideFiles()
{
    std::vector<std::string> side;
    for (const std::string& name : ListFolder(GetDataFolder()))
        if (name.rfind("logbook.db", 0) == 0 && name != "logbook.db")
            side.push_back(name);
    return side;
}
