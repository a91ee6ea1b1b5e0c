// The logbook's file: an SQLite database logbook.db in the data folder,
// created from the schema the program carries packed when it is missing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Resource id of the packed schema (SQL text).
inline constexpr int LogbookSchemaResourceId = 18845;
// The schema version (PRAGMA user_version) this program creates and reads.
// Version 1 was the file with no tables.
inline constexpr int LogbookSchemaVersion = 2;

// The data folder (created when missing) joined with "logbook.db".
std::string GetLogbookFileName();

// What the logbook's SQL layer opens: the database file's path, handed to
// QSqlDatabase::setDatabaseName of a "QSQLITE" connection. (An OLE DB
// connection string has no meaning for SQLite.)
std::string GetLogbookConnectionString();

// Creates the logbook database from the packed schema when the file does not
// exist; an existing file is never touched. Returns 0 when the file is there
// (already or now), else the reason it is not: the resource's code (see
// UnpackPackedResource; 13 when it unpacks to nothing) or CreateSqliteDatabase's.
// Callers at start-up ignore the result: a logbook that cannot be created
// stays missing.
int EnsureLogbookFile();

// Creates FileName as a new SQLite database and runs the schema's statements
// in order. The database is built under a temporary name in the same folder
// and renamed into place only when every statement succeeded, so a failure
// leaves no file behind (and an existing FileName as it was). Returns 0, 50
// when the SQLite driver is missing, 13 when the database cannot be opened or
// a statement fails (with SQLite's text in ErrorText when given), or the file
// system's code.
int CreateSqliteDatabase(const std::string& FileName, const std::string& Schema, std::string* ErrorText = nullptr);

// The packed schema's text into Schema: 0, the resource's code, or 13 when it
// unpacks to nothing.
int ReadLogbookSchema(std::string& Schema);

// Splits SQL text into statements at the semicolons outside quotes, bracketed
// names, comments and trigger bodies; statements without a word are dropped.
std::vector<std::string> SplitSqlStatements(std::string_view Sql);
