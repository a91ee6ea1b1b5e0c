// Safe saving: the old file survives every failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/savefile.h"
#include "testutil.h"

TEST(SafeSave, ReplacesTheFileWhole)
{
    TTempDir tmp;
    const std::string path = tmp.File("plan.kvx4");
    WriteFileText(path, "old content");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(WriteFileAtomic(path, std::string_view("new")), 0);
    EXPECT_EQ(ReadFileText(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ(ListFolder(tmp.Path()), std::vector<std::string>{"plan.kvx4"}) << "no temporary file left";
}

TEST(SafeSave, AFailedWriteLeavesTheOldFile)
{
    struct Case { const char* name; int err; uint64_t allowed; int code; };
    const Case cases[] = {
        {"disk full at once", ENOSPC, 0, ERROR_DISK_FULL},
        {"disk full half way", ENOSPC, 3, ERROR_DISK_FULL},
        {"i/o error", EIO, 0, ERROR_READ_FAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir tmp;
        const std::string path = tmp.File("settings.ini");
        WriteFileText(path, "precious");
        InjectWriteFault(c.err, c.allowed);
        const int rc = WriteFileAtomic(path, std::string_view("replacement text"));
        ClearWriteFault();
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(ReadFileText(path), "precious");
        EXPECT_EQ(ListFolder(tmp.Path()), std::vector<std::string>{"settings.ini"});
    }
}

TEST(SafeSave, MissingOrUnusableFolderGivesTheWindowsCode)
{
    TTempDir tmp;
    EXPECT_EQ(WriteFileAtomic(tmp.File("missing/x.ini"), std::string_view("x")), ERROR_PATH_NOT_FOUND);
    // A file where the folder should be.
    WriteFileText(tmp.File("afile"), "x");
    EXPECT_EQ(WriteFileAtomic(tmp.File("afile/x.ini"), std::string_view("x")), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(SysErrorMessage(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified.");
}

TEST(SafeSave, UncommittedWriterLeavesNothing)
{
    TTempDir tmp;
    const std::string path = tmp.File("a.txt");
    {
        TSafeFileWriter w(path);
        ASSERT_EQ(w.Open(), 0);
        ASSERT_EQ(w.Write("partial"), 0);
    }
    EXPECT_TRUE(ListFolder(tmp.Path()).empty());
}

TEST(SafeSave, ReadWholeFileAndForceDirectories)
{
    TTempDir tmp;
    std::string s;
    EXPECT_EQ(ForceDirectories(tmp.File("a/b/c")), 0);
    EXPECT_TRUE(DirectoryExists(tmp.File("a/b/c")));
    WriteFileText(tmp.File("a/f"), "12345");
    ASSERT_EQ(ReadWholeFile(tmp.File("a/f"), s, 5), 0);
    EXPECT_EQ(s, "12345");
}

TEST(SafeSave, ReadWholeFileRefusesWhatIsNoOrdinaryFileOfItsSize)
{
    TTempDir tmp;
    ASSERT_EQ(::mkfifo(tmp.File("pipe").c_str(), 0600), 0);
    // Sparse: 5 GiB that take no room on the disk.
    const std::string huge = tmp.File("huge.pln");
    WriteFileText(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), 5LL << 30), 0);
    WriteFileText(tmp.File("six"), "123456");
    struct Case {
        const char* name;
        std::string path;
        uint64_t limit;
        int code;
        uint64_t size;  // reported for a file too large
    };
    const uint64_t mib16 = 16 << 20;
    const Case cases[] = {
        {"missing", tmp.File("none"), mib16, ERROR_FILE_NOT_FOUND, 0},
        {"folder", tmp.Path(), mib16, ERROR_ACCESS_DENIED, 0},
        {"named pipe without a writer", tmp.File("pipe"), mib16, ERROR_ACCESS_DENIED, 0},
        {"device", "/dev/zero", mib16, ERROR_ACCESS_DENIED, 0},
        {"5 GiB over a 16 MiB limit", huge, mib16, ERROR_FILE_TOO_LARGE, 5ULL << 30},
        {"one byte over the limit", tmp.File("six"), 5, ERROR_FILE_TOO_LARGE, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "kept";
        uint64_t size = 0;
        // A blocking open of the pipe would wait for a writer for ever:
        // the read runs apart and a writer comes to end a wait.
        auto read = std::async(std::launch::async, [&] { return ReadWholeFile(c.path, text, c.limit, &size); });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the read did not return";
            const int fd = ::open(c.path.c_str(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
        EXPECT_EQ(read.get(), c.code);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(text, "kept");
    }
    EXPECT_EQ(FileTooLargeText("/p/huge.pln", 5ULL << 30), "/p/huge.pln is too large to be read (5368709120 bytes).");
}

TEST(SafeSave, StaleTemporaryFilesOfOurOwnGoOthersStay)
{
    TTempDir tmp;
    // The names the writer itself makes are the ones looked for.
    {
        TSafeFileWriter w(tmp.File("kvx35.ini"));
        ASSERT_EQ(w.Open(), 0);
        EXPECT_TRUE(IsTempFileName(w.TempPath().substr(tmp.Path().size() + 1))) << w.TempPath();
    }
    struct Entry { const char* name; bool old; bool gone; };
    const Entry entries[] = {
        {"plan.kvx4.~kvxAb3dE9", true, true},
        {"kvx35.ini.~kvx000000", true, true},
        {"plan.kvx4.~kvxQ1w2E3", false, false},  // a save that may still be running
        {"plan.kvx4.~kvx", true, false},           // no random part
        {"plan.kvx4.~kvxAb3dE", true, false},      // five characters
        {"plan.kvx4.~kvxAb3dE9x", true, false},    // seven
        {"plan.kvx4.~kvxAb-dE9", true, false},     // not the writer's characters
        {"plan.kvx4", true, false},
        // SQLite's files beside a database built in a temporary file.
        {"logbook.db.~kvxAb3dE9-journal", true, true},
        {"logbook.db.~kvxAb3dE9-wal", true, true},
        {"logbook.db.~kvxAb3dE9-shm", true, true},
        {"logbook.db.~kvxZz9yX8-journal", false, false},  // its database may still be built
        {"logbook.db-journal", true, false},                // the logbook's own journal
        {"logbook.db.~kvxAb3dE-journal", true, false},      // not a temporary name before it
        {"logbook.db.~kvxAb3dE9-journalx", true, false},
    };
    const timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    auto age = [&](const std::string& path) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), twoHoursAgo, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    for (const Entry& e : entries) {
        WriteFileText(tmp.File(e.name), "x");
        if (e.old)
            age(tmp.File(e.name));
    }
    // A folder and a link of that form are not ours to remove.
    ASSERT_EQ(::mkdir(tmp.File("maps.~kvxAAAAAA").c_str(), 0755), 0);
    age(tmp.File("maps.~kvxAAAAAA"));
    ASSERT_EQ(::symlink(tmp.File("plan.kvx4").c_str(), tmp.File("link.~kvxBBBBBB").c_str()), 0);
    age(tmp.File("link.~kvxBBBBBB"));

    EXPECT_EQ(RemoveStaleTempFiles(tmp.Path()), 5);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(FileExists(tmp.File(e.name)), !e.gone);
    }
    EXPECT_TRUE(DirectoryExists(tmp.File("maps.~kvxAAAAAA")));
    EXPECT_EQ(ReadFileText(tmp.File("link.~kvxBBBBBB")), "x");
    EXPECT_EQ(RemoveStaleTempFiles(tmp.File("missing")), 0);
}

TEST(ErrorCodes, ErrnoMapsToTheWindowsCodes)
{
    struct Case { int err; int code; };
    const Case cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5}, {EEXIST, 80}, {ENOSPC, 112}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(ErrnoToWinError(c.err), c.code);
    }
    EXPECT_EQ(SysErrorMessage(2), "The system cannot find the file specified.");
    EXPECT_EQ(SysErrorMessage(ERROR_ALREADY_EXISTS), "Cannot create a file when that file already exists.");
}
