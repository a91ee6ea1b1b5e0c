// Creation of the logbook database from its packed schema.
#include "core/logbookfile.h"

#include <QString>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/packres.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

std::string UpperWord(std::string_view w)
{
    std::string s(w);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void RemoveQuietly(const std::string& path) { std::remove(path.c_str()); }

} // namespace

// A CREATE TRIGGER statement holds statements of its own and ends only at a
// semicolon that follows END (the rule SQLite's own completeness check uses).
std::vector<std::string> SplitSqlStatements(std::string_view sql)
{
    std::vector<std::string> out;
    std::vector<std::string> words;  // upper-case words of the current statement
    size_t start = 0;
    size_t i = 0;
    const size_t n = sql.size();
    auto isTrigger = [&] {
        if (words.size() >= 2 && words[0] == "CREATE" && words[1] == "TRIGGER")
            return true;
        return words.size() >= 3 && words[0] == "CREATE" && (words[1] == "TEMP" || words[1] == "TEMPORARY") &&
               words[2] == "TRIGGER";
    };
    auto finish = [&](size_t end) {
        if (!words.empty())
            out.emplace_back(sql.substr(start, end - start));
        words.clear();
        start = end;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            // A doubled quote inside a literal reads as two adjacent literals,
            // which leaves the scan in the same place.
            const size_t end = sql.find(close, i + 1);
            i = end == std::string_view::npos ? n : end + 1;
            words.emplace_back("'");
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (IsWordChar(c)) {
            const size_t b = i;
            while (i < n && IsWordChar(sql[i]))
                ++i;
            words.push_back(UpperWord(sql.substr(b, i - b)));
        } else if (c == ';') {
            ++i;
            if (!isTrigger() || (!words.empty() && words.back() == "END"))
                finish(i);
            else
                words.emplace_back(";");
        } else {
            ++i;
        }
    }
    finish(n);
    return out;
}

std::string GetLogbookFileName() { return DataFilePath("logbook.db"); }

std::string GetLogbookConnectionString() { return GetLogbookFileName(); }

int ReadLogbookSchema(std::string& Schema)
{
    std::vector<uint8_t> bytes;
    if (const int rc = UnpackPackedResource(nullptr, LogbookSchemaResourceId, bytes))
        return rc;
    if (bytes.empty())
        return ERROR_INVALID_DATA;
    Schema.assign(bytes.begin(), bytes.end());
    return 0;
}

int EnsureLogbookFile()
{
    const std::string path = GetLogbookFileName();
    if (FileExists(path))
        return 0;
    std::string schema;
    if (const int rc = ReadLogbookSchema(schema))
        return rc;
    return CreateSqliteDatabase(path, schema);
}

int CreateSqliteDatabase(const std::string& FileName, const std::string& Schema, std::string* ErrorText)
{
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return ERROR_NOT_SUPPORTED;
    TSafeFileWriter file(FileName);
    if (const int rc = file.Open())
        return rc;
    const std::string temp = file.TempPath();

    static std::atomic<unsigned> serial{0};
    const QString connection = QStringLiteral("kvx-create-db-%1").arg(++serial);
    int result = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
        db.setDatabaseName(QString::fromStdString(temp));
        if (!db.open()) {
            result = ERROR_INVALID_DATA;
            if (ErrorText)
                *ErrorText = db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            // The file is synced once, as a whole, before it is renamed into place.
            query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            for (const std::string& statement : SplitSqlStatements(Schema)) {
                if (!query.exec(QString::fromStdString(statement))) {
                    result = ERROR_INVALID_DATA;
                    if (ErrorText)
                        *ErrorText = query.lastError().text().toStdString();
                    break;
                }
            }
            query.finish();
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    RemoveQuietly(temp + "-journal");
    if (result != 0)
        return result;  // the writer drops the temporary file
    return file.Commit();
}
