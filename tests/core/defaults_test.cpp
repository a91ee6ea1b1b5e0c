// The default files of the data folder: packed resources and their unpacking,
// the key/value lists (alternates, regions) and the logbook database.
#include <gtest/gtest.h>

#include <QString>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <zlib.h>

#include "common/testutil.h"
#include "core/kvlists.h"
#include "core/logbookfile.h"
#include "core/md5.h"
#include "core/packres.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/resources.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

// Resource ids of this file's own packed bytes, far from the program's.
constexpr int TestResourceId = 77001;

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& v, size_t at)
{
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// Recomputes the digest over the stream the head announces.
void Resign(std::vector<uint8_t>& v) { Md5Buffer(v.data() + 32, GetU32(v, 12), v.data() + 16); }

// The packed form, built by hand: "ZLB\0", reserved 0, sizes, MD5, stream.
std::vector<uint8_t> Pack(const std::string& content)
{
    uLongf zlen = compressBound(content.size());
    std::vector<uint8_t> z(zlen);
    EXPECT_EQ(compress(z.data(), &zlen, reinterpret_cast<const Bytef*>(content.data()), content.size()), Z_OK);
    z.resize(zlen);
    std::vector<uint8_t> v(32, 0);
    std::memcpy(v.data(), "ZLB", 4);
    PutU32(v, 8, static_cast<uint32_t>(content.size()));
    PutU32(v, 12, static_cast<uint32_t>(z.size()));
    v.insert(v.end(), z.begin(), z.end());
    Resign(v);
    return v;
}

// Registers bytes under an id for the life of the object.
class TTestResource {
public:
    TTestResource(int id, std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes)), entry_{id, "BINARY", bytes_.data(), bytes_.size()}, registrar_(&entry_, 1)
    {
    }

private:
    std::vector<uint8_t> bytes_;
    TResourceEntry entry_;
    TResourceRegistrar registrar_;
};

// Registers a stand-in for a resource of the program unless the program's
// own table is linked in; returns the content the resource unpacks to.
std::string EnsureResource(std::optional<TTestResource>& holder, int id, const std::string& standIn)
{
    std::vector<uint8_t> real;
    if (FindResourceEntry(id, "BINARY") && UnpackPackedResource(nullptr, id, real) == 0)
        return std::string(real.begin(), real.end());
    holder.emplace(id, Pack(standIn));
    return standIn;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Entries(const TKeyValueList& list)
{
    Pairs out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.Key(i), list.Value(i));
    return out;
}

} // namespace

// ---- Packed resources ----------------------------------------------------------

TEST(ExtractPackedResource, ChecksHeadDigestAndSizes)
{
    std::string content;
    for (int i = 0; i < 60; ++i)
        content += "EDDF,EDDK\r\nLFPG,LFPO\r\n";
    content += "last line \xB0 without end";
    const auto packed = Pack(content);
    const uint32_t streamSize = GetU32(packed, 12);

    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&, uint32_t streamSize, size_t contentSize);
        int result;
        bool written;
    };
    const Case cases[] = {
        {"intact", [](auto&, uint32_t, size_t) {}, 0, true},
        {"bytes after the stream are ignored", [](auto& v, uint32_t, size_t) { v.push_back(7); }, 0, true},
        {"digest altered", [](auto& v, uint32_t, size_t) { v[16] ^= 1; }, -2, false},
        {"stream altered", [](auto& v, uint32_t, size_t) { v[40] ^= 0xFF; }, -2, false},
        {"not ZLB", [](auto& v, uint32_t, size_t) { v[0] = 'P'; }, 0, false},
        {"head cut short", [](auto& v, uint32_t, size_t) { v.resize(20); }, -2, false},
        {"stream size past the data", [](auto& v, uint32_t s, size_t) { PutU32(v, 12, s + 1); }, -2, false},
        {"stream size far past the data", [](auto& v, uint32_t, size_t) { PutU32(v, 12, 0xFFFFFFF0u); }, -2, false},
        {"stated size past the cap",
         [](auto& v, uint32_t, size_t) { PutU32(v, 8, 0xFFFFFFFFu); }, -2, false},
        {"stated size one short", [](auto& v, uint32_t, size_t n) { PutU32(v, 8, static_cast<uint32_t>(n - 1)); }, 0,
         false},
        {"stated size one long", [](auto& v, uint32_t, size_t n) { PutU32(v, 8, static_cast<uint32_t>(n + 1)); }, 0,
         false},
        {"stated size zero", [](auto& v, uint32_t, size_t) { PutU32(v, 8, 0); }, 0, false},
        {"stream is not zlib (digest fits)",
         [](auto& v, uint32_t, size_t) {
             for (size_t i = 32; i < v.size(); ++i)
                 v[i] = static_cast<uint8_t>(i * 37);
             Resign(v);
         },
         0, false},
        {"stream cut short (digest fits)",
         [](auto& v, uint32_t s, size_t) {
             PutU32(v, 12, s / 2);
             v.resize(32 + s / 2);
             Resign(v);
         },
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        auto bytes = packed;
        c.damage(bytes, streamSize, content.size());
        TTestResource res(TestResourceId, bytes);
        const std::string target = dir.File("out.txt");
        EXPECT_EQ(ExtractPackedResource(target, nullptr, TestResourceId), c.result);
        if (c.written) {
            EXPECT_EQ(ReadFileText(target), content);
            EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"out.txt"});
        } else {
            EXPECT_TRUE(ListFolder(dir.Path()).empty());
        }
    }
}

TEST(ExtractPackedResource, ResourceErrorsAndReplacing)
{
    TTempDir dir;
    const std::string target = dir.File("out.txt");
    EXPECT_EQ(ExtractPackedResource(target, nullptr, TestResourceId + 1), ERROR_RESOURCE_NAME_NOT_FOUND);
    {
        TTestResource empty(TestResourceId, {});
        EXPECT_EQ(ExtractPackedResource(target, nullptr, TestResourceId), ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    EXPECT_FALSE(FileExists(target));

    // An existing file is replaced by a good resource and kept by a damaged one.
    WriteFileText(target, "old");
    auto bytes = Pack("new content");
    {
        TTestResource res(TestResourceId, bytes);
        EXPECT_EQ(ExtractPackedResource(target, nullptr, TestResourceId), 0);
    }
    EXPECT_EQ(ReadFileText(target), "new content");
    bytes[20] ^= 0x55;
    TTestResource damaged(TestResourceId, bytes);
    EXPECT_EQ(ExtractPackedResource(target, nullptr, TestResourceId), -2);
    EXPECT_EQ(ReadFileText(target), "new content");
}

TEST(ExtractPackedResource, FailedWriteRaisesAndLeavesOldFile)
{
    TTempDir dir;
    const std::string target = dir.File("out.txt");
    WriteFileText(target, "old");
    TTestResource res(TestResourceId, Pack(std::string(10000, 'x')));
    InjectWriteFault(ENOSPC, 100);
    try {
        ExtractPackedResource(target, nullptr, TestResourceId);
        ADD_FAILURE() << "no error raised";
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + target + "\". " + SysErrorMessage(ERROR_DISK_FULL));
    }
    ClearWriteFault();
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"out.txt"});
}

// ---- Key/value lists -------------------------------------------------------------

TEST(LoadKeyValueList, ParsesLines)
{
    struct Case {
        const char* name;
        std::string file;  // Windows-1252 bytes
        Pairs expected;    // UTF-8, in list order
    };
    const Case cases[] = {
        {"blanks around the comma", "EDDF , EDDK\r\n", {{"EDDF", "EDDK"}}},
        {"lower case with a tab", "eddf\teddk\r\n", {{"EDDF", "EDDK"}}},
        {"third field ignored", "EDDF,EDDK,EDDH\r\n", {{"EDDF", "EDDK"}}},
        {"comment after the fields", "EDDF,EDDK ; note\r\n", {{"EDDF", "EDDK"}}},
        {"hash comment after the key", "EDDF#,EDDK\n", {{"EDDF", ""}}},
        {"key with empty value", "NW,\r\n", {{"NW", ""}}},
        {"key alone", "EDDF\n", {{"EDDF", ""}}},
        {"commas and tabs before the value skipped", "EDDF,,\t,EDDK\n", {{"EDDF", "EDDK"}}},
        {"blank value field", "EDDF, ,EDDK\n", {{"EDDF", ""}}},
        {"empty key skipped", ",EDDK\n  ,EDDH\n", {}},
        {"comment lines and empty lines",
         "; header\r\n# other\r\n\r\n\r\nEDDF,EDDK\r\n;EDDH,EDDL\r\n",
         {{"EDDF", "EDDK"}}},
        {"last line without line end", "EDDF,EDDK\r\nLFPG,LFPO", {{"EDDF", "EDDK"}, {"LFPG", "LFPO"}}},
        {"last line one character", "EDDF,EDDK\nX", {{"EDDF", "EDDK"}, {"X", ""}}},
        {"LF and lone CR line ends", "EDDF,EDDK\nLFPG,LFPO\rEGLL,EGKK", {{"EDDF", "EDDK"}, {"EGLL", "EGKK"}, {"LFPG", "LFPO"}}},
        {"later duplicate ignored", "EDDF,EDDK\r\neddf,EDDH\r\n", {{"EDDF", "EDDK"}}},
        {"sorted without regard to case", "lfpg,a\nEDDF,b\nEgll,c\n", {{"EDDF", "B"}, {"EGLL", "C"}, {"LFPG", "A"}}},
        {"region name upper-cased", "EG,England\r\nK1,United States (Northwest)\r\n",
         {{"EG", "ENGLAND"}, {"K1", "UNITED STATES (NORTHWEST)"}}},
        {"Windows-1252 letters upper-cased", "FM,r\xE9union\r\nEK,k\xF8" "benhavn \xFF\x9A\r\n",
         {{"EK", "K\xC3\x98" "BENHAVN \xC5\xB8\xC5\xA0"}, {"FM", "R\xC3\x89UNION"}}},
        {"control characters trimmed", "\x01" "EDDF\x7F,\x02" "EDDK\x1F\r\n", {{"EDDF", "EDDK"}}},
        {"nothing but comments", "; one\r\n# two", {}},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("list.txt");
        WriteFileText(path, c.file);
        EXPECT_EQ(Entries(LoadKeyValueList(path)), c.expected);
    }
}

TEST(LoadKeyValueList, MissingOrEmptyFileGivesEmptyList)
{
    TTempDir dir;
    EXPECT_EQ(LoadKeyValueList(dir.File("missing.txt")).Count(), 0);
    WriteFileText(dir.File("empty.txt"), "");
    EXPECT_EQ(LoadKeyValueList(dir.File("empty.txt")).Count(), 0);
    EXPECT_EQ(LoadKeyValueList(dir.Path()).Count(), 0);  // a folder, not a file
}

TEST(TKeyValueList, KeysAreUniqueWithoutRegardToCase)
{
    TKeyValueList list;
    EXPECT_EQ(list.Add("LFPG", "LFPO"), 0);
    EXPECT_EQ(list.Add("EDDF", "EDDK"), 0);
    EXPECT_EQ(list.Add("eddf", "EDDH"), 0);  // duplicate: the first value stays
    EXPECT_EQ(list.Add("\xC3\x89" "CRINS", "x"), 2);  // "ÉCRINS" sorts after ASCII
    EXPECT_EQ(list.IndexOf("\xC3\xA9" "crins"), 2);  // "écrins"
    EXPECT_EQ(list.IndexOf("EDDK"), -1);
    int at = -1;
    EXPECT_FALSE(list.Find("EGLL", at));
    EXPECT_EQ(at, 1);  // where it would go
    ASSERT_NE(list.ValueOf("Eddf"), nullptr);
    EXPECT_EQ(list.ValueOf("Eddf")->Text, "EDDK");
    EXPECT_EQ(list.Put("eddf", "EDDH"), 0);
    EXPECT_EQ(list.Value(0), "EDDH");
    EXPECT_EQ(list.Put("EGLL", "EGKK"), 1);
    list.Delete(0);
    EXPECT_EQ(Entries(list), (Pairs{{"EGLL", "EGKK"}, {"LFPG", "LFPO"}, {"\xC3\x89" "CRINS", "x"}}));
    EXPECT_THROW(list.Delete(3), std::out_of_range);
}

TEST(SaveAlternatesList, WritesHeaderAndSortedLinesByteForByte)
{
    const std::string path = DataFilePath("alternates.txt");
    std::remove(path.c_str());
    TKeyValueList list;
    list.Add("LFPG", "LFPO");
    list.Add("EDDF", "EDDK");
    list.Add("FMEE", "R\xC3\x89UNION");  // stored as Windows-1252 0xC9
    list.Add("EGLL", "");
    SaveAlternatesList(list);
    const std::string expected =
        "; KVX Automatic Selection of Alternate Airport based on Destination Airport.\r\n"
        "; Column1 is the Arrival Airport, Column2 is the default alternate\r\n"
        "; columns may be delimited by commas or tabs\r\n"
        "EDDF,EDDK\r\n"
        "EGLL,\r\n"
        "FMEE,R\xC9UNION\r\n"
        "LFPG,LFPO\r\n";
    EXPECT_EQ(ReadFileText(path), expected);
    // What was written reads back as the same list.
    EXPECT_EQ(Entries(LoadKeyValueList(path)), Entries(list));

    // A failed save raises and keeps the previous file.
    list.Add("KJFK", "KEWR");
    InjectWriteFault(ENOSPC, 10);
    EXPECT_THROW(SaveAlternatesList(list), EStreamError);
    ClearWriteFault();
    EXPECT_EQ(ReadFileText(path), expected);
    std::remove(path.c_str());
}

TEST(SaveAlternatesList, EditsTheFileKeepingTheUsersLines)
{
    const std::string path = DataFilePath("alternates.txt");
    const std::string before =
        "; my alternates, caf\xE9 \x81\r\n"       // Windows-1252 bytes, one the code page leaves undefined
        "# kept by hand\r\n"
        "\r\n"
        "EDDF,EDDK ; Frankfurt\r\n"               // unchanged: as it is
        "eddm\tedmo\r\n"                          // unchanged in another spelling: as it is
        "EGLL , EGKK , EGSS\r\n"                  // new value: only the value changes
        "EDDH,EDDL,EDDK ; note\r\n"               // no value: the third field must not become it
        "LFPG ; no alternate yet\r\n"             // a value where there was none
        ",KSEA\r\n"                               // no key: the reader skips it, the writer keeps it
        "KJFK,KEWR\r\n"                           // dropped by the program...
        "KJFK,KLGA\r\n"                           // ...with its ignored duplicate
        "EDDF,EDDH\r\n"                           // ignored duplicate of a kept key
        "LFPO,LFPG";                              // no line end
    WriteFileText(path, before);
    TKeyValueList list = LoadKeyValueList(path);
    EXPECT_FALSE(list.Modified());
    list.Put("EDDF", "EDDK");  // the same value changes nothing
    EXPECT_FALSE(list.Modified());
    list.Put("EGLL", "EGLC");
    EXPECT_TRUE(list.Modified());
    list.Put("LFPG", "LFPO");
    list.Put("EDDH", "");
    list.Delete(list.IndexOf("KJFK"));
    list.Put("KSEA", "KPDX");
    list.Put("FMEE", "R\xC3\x89UNION");

    SaveAlternatesList(list);
    EXPECT_FALSE(list.Modified());
    const std::string after =
        "; my alternates, caf\xE9 \x81\r\n"
        "# kept by hand\r\n"
        "\r\n"
        "EDDF,EDDK ; Frankfurt\r\n"
        "eddm\tedmo\r\n"
        "EGLL , EGLC , EGSS\r\n"
        "EDDH, ; note\r\n"
        "LFPG,LFPO ; no alternate yet\r\n"
        ",KSEA\r\n"
        "EDDF,EDDH\r\n"
        "LFPO,LFPG\r\n"
        "FMEE,R\xC9UNION\r\n"
        "KSEA,KPDX\r\n";
    EXPECT_EQ(ReadFileText(path), after);
    EXPECT_EQ(Entries(LoadKeyValueList(path)), Entries(list));

    // Saved again unchanged, the file stays byte for byte.
    SaveAlternatesList(list);
    EXPECT_EQ(ReadFileText(path), after);
    std::remove(path.c_str());
}

TEST(SaveAlternatesList, AFileThatCannotBeReadIsNotWrittenOver)
{
    // A folder in the file's place: it cannot be read, so it cannot be edited.
    const std::string path = DataFilePath("alternates.txt");
    std::remove(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    TKeyValueList list;
    list.Put("EDDF", "EDDK");
    EXPECT_THROW(SaveAlternatesList(list), EStreamError);
    EXPECT_TRUE(list.Modified());
    EXPECT_TRUE(DirectoryExists(path));
    ::rmdir(path.c_str());
}

TEST(LoadDefaultLists, MissingFileIsRecreatedFromItsResource)
{
    struct Case {
        const char* name;
        const char* file;
        int resourceId;
        TKeyValueList (*load)();
        std::string standIn;
    };
    const Case cases[] = {
        {"alternates", "alternates.txt", AlternatesResourceId, LoadAlternatesList,
         "; comment\r\nEDDF,EDDK\r\nLFPG,LFPO\r\n"},
        {"countries", "countries.txt", CountriesResourceId, LoadCountriesList,
         "; regions\r\nEG,England\r\nNW,\r\nK1,United States (Northwest)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = DataFilePath(c.file);
        std::remove(path.c_str());
        std::optional<TTestResource> holder;
        const std::string content = EnsureResource(holder, c.resourceId, c.standIn);
        const TKeyValueList list = c.load();
        EXPECT_EQ(ReadFileText(path), content);
        EXPECT_GT(list.Count(), 0);
        EXPECT_EQ(Entries(list), Entries(LoadKeyValueList(path)));

        // An existing file is read as it is, not replaced.
        WriteFileText(path, "ab,cd");
        EXPECT_EQ(Entries(c.load()), (Pairs{{"AB", "CD"}}));
        EXPECT_EQ(ReadFileText(path), "ab,cd");
        std::remove(path.c_str());
    }
}

// ---- Logbook database ----------------------------------------------------------

namespace {

struct TDbFacts {
    bool opened = false;
    int userVersion = -1;
    std::vector<std::string> objects;  // "type name" from sqlite_master, sorted
    std::vector<std::string> texts;    // column x of table t, in rowid order (when there)
};

TDbFacts ReadDb(const std::string& path)
{
    TDbFacts f;
    const QString conn = QStringLiteral("defaults-test-read");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QString::fromStdString(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        f.opened = db.open();
        if (f.opened) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                f.userVersion = q.value(0).toInt();
            if (q.exec(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1")))
                while (q.next())
                    f.objects.push_back(q.value(0).toString().toStdString());
            if (q.exec(QStringLiteral("SELECT x FROM t ORDER BY rowid")))
                while (q.next())
                    f.texts.push_back(q.value(0).toString().toStdString());
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return f;
}

bool HasSqliteHeader(const std::string& path) { return ReadFileText(path).compare(0, 16, std::string("SQLite format 3\0", 16)) == 0; }

} // namespace

TEST(CreateSqliteDatabase, RunsEveryStatementOfTheSchema)
{
    TTempDir dir;
    const std::string path = dir.File("db.db");
    // Semicolons inside a literal, a comment and a trigger body do not end a statement.
    const std::string schema =
        "-- a comment; with a semicolon\n"
        "CREATE TABLE t (x TEXT);\n"
        "/* block; comment */\n"
        "CREATE TABLE log (n INTEGER);\n"
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES (1); INSERT INTO log VALUES (2); END;\n"
        "INSERT INTO t VALUES ('a;b');\n"
        "INSERT INTO t VALUES ('it''s; fine');\n"
        "PRAGMA user_version = 7;\n"
        ";;\n";
    std::string error;
    ASSERT_EQ(CreateSqliteDatabase(path, schema, &error), 0) << error;
    EXPECT_TRUE(HasSqliteHeader(path));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"db.db"});
    const TDbFacts f = ReadDb(path);
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.userVersion, 7);
    EXPECT_EQ(f.objects, (std::vector<std::string>{"table log", "table t", "trigger tr"}));
    EXPECT_EQ(f.texts, (std::vector<std::string>{"a;b", "it's; fine"}));
}

TEST(CreateSqliteDatabase, FailingStatementLeavesNoFile)
{
    TTempDir dir;
    const std::string path = dir.File("db.db");
    std::string error;
    EXPECT_EQ(CreateSqliteDatabase(path, "CREATE TABLE t (x); CREATE TABLE t (y);", &error), ERROR_INVALID_DATA);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ListFolder(dir.Path()).empty());

    WriteFileText(path, "old");
    EXPECT_EQ(CreateSqliteDatabase(path, "NOT SQL;"), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"db.db"});

    EXPECT_EQ(CreateSqliteDatabase(dir.File("no/such/folder/db.db"), "PRAGMA user_version = 1;"), ERROR_PATH_NOT_FOUND);
}

TEST(EnsureLogbookFile, CreatesTheDatabaseOnceAndKeepsAnExistingFile)
{
    const std::string path = GetLogbookFileName();
    EXPECT_EQ(path, GetDataFolder() + "/logbook.db");
    EXPECT_EQ(GetLogbookConnectionString(), path);
    std::remove(path.c_str());
    std::optional<TTestResource> holder;
    EnsureResource(holder, LogbookSchemaResourceId, "-- schema\nPRAGMA user_version = 1;\n");

    ASSERT_EQ(EnsureLogbookFile(), 0);
    EXPECT_TRUE(HasSqliteHeader(path));
    const TDbFacts f = ReadDb(path);
    EXPECT_TRUE(f.opened);
    EXPECT_GE(f.userVersion, 1);

    WriteFileText(path, "kept as it is");
    EXPECT_EQ(EnsureLogbookFile(), 0);
    EXPECT_EQ(ReadFileText(path), "kept as it is");
    std::remove(path.c_str());
}
