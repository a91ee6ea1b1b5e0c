// Message boxes through the scripted sink, paths, the embedded version record
// and the text helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/testutil.h"
#include "core/kvxutils.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "platform/versionrec.h"
#include "versionrecord.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class TEnvOverride {
public:
    // The constructor saves any old value before overwriting it, so the destructor can put it
    // back; passing 1 to setenv replaces an existing value.
    TEnvOverride(const char* name, const std::string& value) : name_(name)
    {
        // The value is copied into a std::string before setenv runs, because setenv may overwrite
        // or free the storage that getenv's pointer refers to.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist before is unset rather than set to an empty string, so a test
    // never leaves behind a variable that was absent.
    ~TEnvOverride()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the caller's pointer is kept, so the name must live as long as the object; the string
    // literals used in these tests do.
    const char* name_;
    // Empty means the variable was unset before the override, which is different from it being set
    // to an empty string.
    std::optional<std::string> old_;
};

// Restores the program-wide title and owner that the box tests change.
class MessageBoxes : public ::testing::Test {
protected:
    // TearDown runs after each test even when an assertion fails, so every test starts with the
    // title "Korvex" and a null owner, which the checked captions and owners depend on.
    void TearDown() override
    {
        SetApplicationTitle("Korvex");
        SetMessageBoxOwner(nullptr);
    }
};

} // namespace

// ---- Message boxes --------------------------------------------------------

TEST_F(MessageBoxes, OsErrorBoxShowsTextCodeAndSystemMessage)
{
    // This is the scripted sink that records the boxes; the test reads back what ShowOsErrorBox
    // sent to it.
    TScriptedMessageBoxes boxes;
    ShowOsErrorBox("Can't open file: x", 2);
    ASSERT_EQ(boxes.Count(), 1u);
    const TMessageBoxCall box = boxes.Last();
    // The caller's text, an "Error Code n" line and the system's message for that code are joined
    // with carriage returns, and the system message is in parentheses.
    EXPECT_EQ(box.Text, "Can't open file: x\rError Code 2\r(The system cannot find the file specified.)");
    EXPECT_EQ(box.Caption, "Korvex");
    // Flags are compared as raw numbers, so any extra button or icon bit would fail here; error
    // boxes from ShowErrorBoxFmt below expect the same value.
    EXPECT_EQ(box.Flags, 16u);
    EXPECT_EQ(box.Owner, nullptr);
}

TEST_F(MessageBoxes, CaptionDefaultsToTitleAndOwnerIsPassed)
{
    // Scripted answers are handed out in call order: the first box returns IDCANCEL and the second
    // returns IDOK.
    TScriptedMessageBoxes boxes({IDCANCEL, IDOK});
    int window = 0;
    // The owner is only compared by address, so any pointer will do, here a local int.
    SetMessageBoxOwner(&window);
    SetApplicationTitle("Korvex - KSEA to KPDX");

    // An empty caption makes the box fall back to the title set just above.
    EXPECT_EQ(ShowMessageBox("first", "", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ShowMessageBox("second", "Export", MB_OK | MB_ICONINFORMATION), IDOK);

    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Caption, "Korvex - KSEA to KPDX");
    // The expected flags equal the values passed in at each call, so ShowMessageBox must pass them
    // through without adding bits of its own.
    EXPECT_EQ(calls[0].Flags, 1u);
    EXPECT_EQ(calls[0].Owner, &window);
    EXPECT_EQ(calls[1].Caption, "Export");
    EXPECT_EQ(calls[1].Text, "second");
    EXPECT_EQ(calls[1].Flags, 0x40u);
    EXPECT_EQ(calls[1].Owner, &window);
}

TEST_F(MessageBoxes, AskQuestionButtonsAndAnswers)
{
    // Each row scripts one answer and gives the flag word AskQuestion must request for that
    // allowCancel setting.
    struct Case { const char* name; bool allowCancel; int answer; unsigned flags; };
    const Case cases[] = {
        {"yes, no cancel button", false, IDYES, 36},
        {"no, no cancel button", false, IDNO, 36},
        {"yes with cancel button", true, IDYES, 35},
        {"cancel", true, IDCANCEL, 35},
    };
    // Each case gets a fresh sink, so Count is 1 and Last is this case's box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes({c.answer});
        // AskQuestion returns the scripted answer unchanged, including IDCANCEL.
        EXPECT_EQ(AskQuestion("Save the plan?", c.allowCancel), c.answer);
        ASSERT_EQ(boxes.Count(), 1u);
        // The flags differ only with allowCancel (36 without it, 35 with it), which pins which
        // button set is asked for.
        EXPECT_EQ(boxes.Last().Flags, c.flags);
        EXPECT_EQ(boxes.Last().Text, "Save the plan?");
        // AskQuestion takes no caption, so the caption falls back to the restored title.
        EXPECT_EQ(boxes.Last().Caption, "Korvex");
    }
}

TEST_F(MessageBoxes, FormattedBoxes)
{
    // Only the first two calls use these answers: the error box gets IDOK and the question gets
    // IDNO.
    TScriptedMessageBoxes boxes({IDOK, IDNO});
    // Arguments are given as a braced list that mixes text and numbers and is matched to the
    // printf-style pattern in order.
    ShowErrorBoxFmt("File %s has %d bad records", {"a.pln", 3});
    EXPECT_EQ(AskQuestionFmt("Delete waypoint %s?", {"KSEA"}, false), IDNO);
    // A pattern that does not fit its arguments still reports something.
    ShowErrorBoxFmt("Record %d is damaged", {"not a number"});

    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Text, "File a.pln has 3 bad records");
    EXPECT_EQ(calls[0].Flags, 16u);
    EXPECT_EQ(calls[1].Text, "Delete waypoint KSEA?");
    EXPECT_EQ(calls[1].Flags, 36u);
    // When %d meets a text argument, the pattern is shown unformatted instead of a failed or
    // partly filled text.
    EXPECT_EQ(calls[2].Text, "Record %d is damaged");
    EXPECT_EQ(calls[2].Flags, 16u);
}

// ---- System and paths -----------------------------------------------------

TEST(Paths, AppendBackslash)
{
    struct Case { const char* name; const char* in; const char* out; };
    const Case cases[] = {
        {"empty stays empty", "", ""},
        {"adds one", "/home/pilot", "/home/pilot/"},
        {"already there", "/home/pilot/", "/home/pilot/"},
        {"root", "/", "/"},
        {"relative", "maps", "maps/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A '/' is added only when the path is not empty and does not already end in one, so "/"
        // is not doubled.
        EXPECT_EQ(AppendBackslash(c.in), c.out);
    }
}

TEST(Paths, NormalizeFolderPath)
{
    struct Case { const char* name; const char* in; const char* out; };
    const Case cases[] = {
        {"root stays", "/", "/"},
        {"double root", "//", "/"},
        {"trailing slash", "/home/pilot/", "/home/pilot"},
        {"several trailing slashes", "/home/pilot//", "/home/pilot"},
        {"already normal", "/home/pilot", "/home/pilot"},
        {"relative", "maps/", "maps"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every trailing '/' is stripped, but a path made only of slashes becomes "/" instead of
        // an empty string.
        EXPECT_EQ(NormalizeFolderPath(c.in), c.out);
    }
}

TEST(Paths, DataFolderHasTrailingSlashAndIsCreated)
{
    // The folder is nested two levels below a directory that does not exist yet, so the call has
    // to create each missing level.
    TTempDir tmp;
    const std::string folder = tmp.Path() + "/not/yet/there";
    // The override lasts until the end of the test, when env's destructor restores the old value.
    TEnvOverride env("KVX_DATA_DIR", folder);
    // The returned path has one trailing '/', while the folder checked on disk is the one named
    // without it.
    EXPECT_EQ(GetKvxDataFolder(), folder + "/");
    EXPECT_TRUE(DirectoryExists(folder));
}

TEST(Paths, AppDataFolderIsCreated)
{
    TTempDir tmp;
    const std::string folder = tmp.Path() + "/home/.local/share";
    // Unlike the data folder, the app-data path comes back exactly as the variable gives it, with
    // no trailing '/'.
    TEnvOverride env("XDG_DATA_HOME", folder);
    EXPECT_EQ(GetSpecialFolder(SPECIAL_FOLDER_APPDATA), folder);
    EXPECT_TRUE(DirectoryExists(folder));
    // Id 5 yields an empty string rather than a path.
    EXPECT_EQ(GetSpecialFolder(5), "");
}

TEST(Paths, InsertThousandSeparators)
{
    struct Case { const char* name; const char* in; char sep; const char* out; };
    const Case cases[] = {
        {"seven digits", "1234567", ',', "1,234,567"},
        {"three digits", "123", ',', "123"},
        {"four digits", "1234", ',', "1,234"},
        {"six digits, dot", "123456", '.', "123.456"},
        {"empty", "", ',', ""},
        {"one digit", "7", ',', "7"},
        {"negative", "-1234567", ',', "-1,234,567"},
        {"negative three digits", "-123", ',', "-123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Digits are grouped in threes from the right and a leading minus is not counted as a
        // digit, so "-123" gets no separator and "-1234567" becomes "-1,234,567".
        EXPECT_EQ(InsertThousandSeparators(c.in, c.sep), c.out);
    }
}

// ---- Version information --------------------------------------------------

namespace {

// MakeRecord builds a record from the four numbers, fills seven text fields and returns its raw
// bytes; the fields left alone (Comments, LegalTrademarks, PrivateBuild, SpecialBuild) are
// expected to read back empty.
std::string MakeRecord(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    TEmbeddedVersionRecord r = MakeVersionRecord(major, minor, release, build);
    std::strcpy(r.CompanyName, "Test Company");
    std::strcpy(r.FileDescription, "Route tool");
    std::strcpy(r.InternalName, "routetool");
    std::strcpy(r.LegalCopyright, "Copyright (c) 2026 nobody");
    std::strcpy(r.OriginalFilename, "routetool");
    std::strcpy(r.ProductName, "Route Tool");
    std::strcpy(r.ProductVersion, "4.2.7");
    return VersionRecordBytes(r);
}

// Filler pads with one repeated byte so that a record can be placed at a chosen offset.
std::string Filler(size_t n) { return std::string(n, '\x90'); }

} // namespace

TEST(VersionInfo, ReadsHandMadeRecord)
{
    TTempDir tmp;
    const std::string file = tmp.File("routetool");
    // The record sits 1000 bytes into the file with 500 bytes after it, so the reader has to
    // search for it rather than read from offset 0.
    WriteFileText(file, Filler(1000) + MakeRecord(4, 2, 7, 15) + Filler(500));

    TFileVersionInfo info;
    ASSERT_TRUE(ReadVersionInfo(info, file));
    // Each version word packs two 16-bit numbers with the first in the high half: 4 and 2 give
    // 0x00040002, and 7 and 15 give 0x0007000F.
    EXPECT_EQ(info.ProductVersionHigh, 0x00040002u);
    EXPECT_EQ(info.ProductVersionLow, 0x0007000Fu);
    EXPECT_EQ(info.FileVersionHigh, 0x00040002u);
    EXPECT_EQ(info.FileVersionLow, 0x0007000Fu);
    EXPECT_EQ(info.FileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.FileFlags, 0u);
    EXPECT_EQ(info.FileOS, 0x40004u);
    // A file name without a shared-library suffix gives type 1; compare the type 2 for the ".so"
    // names below.
    EXPECT_EQ(info.FileType, 1u);
    EXPECT_EQ(info.FileSubtype, 0u);
    EXPECT_STREQ(info.Comments, "");
    EXPECT_STREQ(info.CompanyName, "Test Company");
    EXPECT_STREQ(info.FileDescription, "Route tool");
    // FileVersion is built from the four numbers, while ProductVersion reads back as the text
    // copied in, "4.2.7".
    EXPECT_STREQ(info.FileVersion, "4.2.7.15");
    EXPECT_STREQ(info.InternalName, "routetool");
    EXPECT_STREQ(info.LegalCopyright, "Copyright (c) 2026 nobody");
    EXPECT_STREQ(info.LegalTrademarks, "");
    EXPECT_STREQ(info.OriginalFilename, "routetool");
    EXPECT_STREQ(info.PrivateBuild, "");
    EXPECT_STREQ(info.ProductName, "Route Tool");
    EXPECT_STREQ(info.ProductVersion, "4.2.7");
    EXPECT_STREQ(info.SpecialBuild, "");
}

TEST(VersionInfo, SharedLibraryIsDllType)
{
    TTempDir tmp;
    // Both a plain ".so" name and one with a version suffix after ".so" count as a shared library.
    for (const char* name : {"libroute.so", "libroute.so.4"}) {
        SCOPED_TRACE(name);
        // The bytes are the same as for the executable case and only the name differs, so the type
        // is taken from the file name and not from the record.
        WriteFileText(tmp.File(name), MakeRecord(1, 0, 0, 0));
        TFileVersionInfo info;
        ASSERT_TRUE(ReadVersionInfo(info, tmp.File(name)));
        EXPECT_EQ(info.FileType, 2u);
    }
}

// The file is read in pieces; a record must be found wherever it lies,
// including across the seams.
TEST(VersionInfo, FindsRecordAnywhereInLargeFile)
{
    TTempDir tmp;
    // The offsets are placed around the 1 MiB mark named in the cases.
    const size_t mib = size_t(1) << 20;
    struct Case { const char* name; size_t offset; };
    // "mark split" starts 7 bytes before the boundary, so the mark itself straddles it; "record
    // split" starts 100 bytes before, so the record's body straddles it.
    const Case cases[] = {
        {"at the start", 0},
        {"mark split at 1 MiB", mib - 7},
        {"record split at 1 MiB", mib - 100},
        {"right after 1 MiB", mib},
        {"deep in the file", 3 * mib + 5},
        {"at the very end", 2 * mib - sizeof(TEmbeddedVersionRecord)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tmp.File("big");
        // Odd offsets get 200 trailing filler bytes and even ones get none, so both a record at
        // the very end of the file and a padded one are covered.
        WriteFileText(file, Filler(c.offset) + MakeRecord(3, 1, 0, 9) + Filler(200 * (c.offset % 2)));
        TFileVersionInfo info;
        ASSERT_TRUE(ReadVersionInfo(info, file));
        EXPECT_STREQ(info.FileVersion, "3.1.0.9");
    }
}

TEST(VersionInfo, SkipsBrokenMarkBeforeRealRecord)
{
    // A mark whose first text field runs over its 128 bytes is a chance match.
    std::string broken = MakeRecord(9, 9, 9, 9);
    // CompanyName is filled with 128 'A's and no terminator, so this first match must be rejected
    // and the scan must go on to the valid record.
    std::memset(broken.data() + offsetof(TEmbeddedVersionRecord, CompanyName), 'A', 128);
    TTempDir tmp;
    // The broken copy comes first, then 50 filler bytes, then the record whose version is
    // expected.
    WriteFileText(tmp.File("prog"), broken + Filler(50) + MakeRecord(2, 5, 1, 0));
    TFileVersionInfo info;
    ASSERT_TRUE(ReadVersionInfo(info, tmp.File("prog")));
    EXPECT_STREQ(info.FileVersion, "2.5.1.0");
}

TEST(VersionInfo, FilesWithoutRecord)
{
    TTempDir tmp;
    const std::string record = MakeRecord(1, 2, 3, 4);
    std::string unterminated = record;
    // ProductVersion is filled to its full 128 bytes with no terminator; the case names it as the
    // last field.
    std::memset(unterminated.data() + offsetof(TEmbeddedVersionRecord, ProductVersion), 'x', 128);
    struct Case { const char* name; std::string content; };
    const Case cases[] = {
        {"plain text", "Korvex flight plan\nKSEA KPDX\n"},
        {"empty", ""},
        {"mark only", VersionRecordMark()},
        {"record cut by the end", Filler(10) + record.substr(0, record.size() - 1)},
        {"last field unterminated", unterminated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(tmp.File("file"), c.content);
        TFileVersionInfo info;
        // Info is pre-filled with 0xAB so the checks below show that a failed read clears it: the
        // number becomes zero and the text becomes empty.
        std::memset(&info, 0xAB, sizeof(info));
        EXPECT_FALSE(ReadVersionInfo(info, tmp.File("file")));
        EXPECT_EQ(info.ProductVersionHigh, 0u);
        EXPECT_STREQ(info.ProductName, "");
    }

    TFileVersionInfo info;
    EXPECT_FALSE(ReadVersionInfo(info, tmp.File("missing")));
    // A missing file and a directory path both return false.
    EXPECT_FALSE(ReadVersionInfo(info, tmp.Path()));
}

TEST(VersionInfo, RunningTestProgramHasNoRecord)
{
    TFileVersionInfo info;
    // Without a path, the running program is read, and the test binary carries no record.
    EXPECT_FALSE(ReadVersionInfo(info));
}

TEST(VersionInfo, PlannerExecutableCarriesRecord)
{
    // The test is skipped when the variable is unset or no "kvx" file exists in that folder.
    const char* dir = std::getenv("KVX_PROGRAM_DIR");
    if (!dir || !FileExists(std::string(dir) + "/kvx"))
        GTEST_SKIP() << "the planner executable is not at KVX_PROGRAM_DIR";
    TFileVersionInfo info;
    ASSERT_TRUE(ReadVersionInfo(info, std::string(dir) + "/kvx"));
    EXPECT_STREQ(info.ProductName, "Korvex");
    EXPECT_STREQ(info.OriginalFilename, "kvx");
    // The planner gets type 1, the same as the hand-made executable record.
    EXPECT_EQ(info.FileType, 1u);
    // The build number is always 0; the product version is major.minor.release.
    EXPECT_EQ(std::string(info.FileVersion), std::string(info.ProductVersion) + ".0");
}

// ---- Text helpers ---------------------------------------------------------

TEST(TextHelpers, GetToken)
{
    struct Case { const char* name; const char* text; const char* delims; int n; const char* out; };
    const Case cases[] = {
        {"third after empty field", "a,,b", ",", 3, "b"},
        {"empty field counts", "a,,b", ",", 2, ""},
        {"first", "a,,b", ",", 1, "a"},
        {"past the last", "a,,b", ",", 4, ""},
        {"zero", "a,,b", ",", 0, ""},
        {"negative", "a,,b", ",", -1, ""},
        {"any of the set", "KSEA;16L RW", "; ", 3, "RW"},
        {"no delimiter", "KSEA", ",", 1, "KSEA"},
        {"empty text", "", ",", 1, ""},
        {"trailing delimiter", "a,", ",", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // N counts from 1 and any character in delims ends a field; adjacent delimiters give an
        // empty field, and n of 0 or below, or past the last field, gives "". For example,
        // "KSEA;16L RW" with "; " splits into KSEA, 16L and RW.
        EXPECT_EQ(GetToken(c.text, c.delims, c.n), c.out);
    }
}

TEST(TextHelpers, CharacterEditingCopies)
{
    // Each character of the set is removed wherever it appears, and an empty set leaves the text
    // unchanged.
    EXPECT_EQ(RemoveCharSet("N47 27.5 W122", " ."), "N47275W122");
    EXPECT_EQ(RemoveCharSet("abc", ""), "abc");
    EXPECT_EQ(ReplaceChar("a_b_c", '_', ' '), "a b c");
    EXPECT_EQ(ReplaceChar("abc", 'x', 'y'), "abc");
    EXPECT_EQ(RemoveChar("1,234,567", ','), "1234567");
    // Removing every character leaves an empty string.
    EXPECT_EQ(RemoveChar(",,", ','), "");
}

TEST(TextHelpers, Padding)
{
    struct Case { const char* name; bool left; const char* text; int width; char fill; const char* out; };
    const Case cases[] = {
        {"left zeros", true, "12", 5, '0', "00012"},
        {"right cut", false, "ABCDEFG", 3, ' ', "ABC"},
        {"left cut keeps the start", true, "ABCDEFG", 3, ' ', "ABC"},
        {"right fill", false, "ab", 4, '.', "ab.."},
        {"exact width", false, "abc", 3, '.', "abc"},
        {"zero width", true, "abc", 0, '.', ""},
        {"negative width", false, "abc", -2, '.', ""},
        {"empty text", true, "", 2, '*', "**"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions cut an over-long text to width and keep its start; PadLeft fills on the
        // left and PadRight on the right, and a width of zero or below gives "".
        EXPECT_EQ(c.left ? PadLeft(c.text, c.width, c.fill) : PadRight(c.text, c.width, c.fill), c.out);
    }
}

TEST(TextHelpers, StrPadCopyStaysInItsWidth)
{
    struct Case { const char* name; const char* src; int width; const char* out; };
    // This array has no terminator, so a correct copy must stop after the width.
    const char unterminated[3] = {'A', 'B', 'C'};
    static const std::string bounded(unterminated, 3);
    const Case cases[] = {
        {"padded", "AB", 5, "AB..."},
        {"cut", "ABCDEFG", 3, "ABC"},
        {"exact", "ABC", 3, "ABC"},
        {"null source", nullptr, 2, ".."},
        {"zero width", "AB", 0, ""},
        {"negative width", "AB", -4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Buf is filled with 'X' so the checks can see that exactly the padded text plus one
        // terminator were written.
        char buf[16];
        std::memset(buf, 'X', sizeof(buf));
        // The returned pointer is the terminator just written, which is buf plus the output
        // length.
        char* end = StrPadCopy(buf, c.src, c.width, '.');
        EXPECT_STREQ(buf, c.out);
        EXPECT_EQ(end, buf + std::strlen(c.out));
        EXPECT_EQ(*end, '\0');
        // The byte after the terminator still holds 'X', so nothing is written past width
        // characters plus the terminator.
        EXPECT_EQ(end[1], 'X');
    }
    // A source without a terminator is read no further than the width.
    char buf[8];
    StrPadCopy(buf, unterminated, 3, '.');
    EXPECT_EQ(std::string(buf), bounded);
    // A null destination yields null, while a null source counts as empty and is padded.
    EXPECT_EQ(StrPadCopy(nullptr, "AB", 2, '.'), nullptr);
}

TEST(TextHelpers, ToTitleCase)
{
    struct Case { const char* name; const char* in; const char* out; };
    // A letter is capitalised after one of ! " ' , . : ; ? or space, or at the start, and lowered
    // elsewhere; a hyphen and a digit do not count as breaks, so "york-o'hare" becomes
    // "York-o'Hare".
    const Case cases[] = {
        {"hyphen does not break, apostrophe does", "new york-o'hare", "New York-o'Hare"},
        {"upper input", "SEATTLE TACOMA INTL", "Seattle Tacoma Intl"},
        {"every break character", "a!b\"c'd,e.f:g;h?i j-k", "A!B\"C'D,E.F:G;H?I J-k"},
        {"blanks in a row", "  two  words", "  Two  Words"},
        {"digit is no break", "x1y", "X1y"},
        {"non-ASCII unchanged", "\xC3\xBC" "ber alles", "\xC3\xBC" "ber Alles"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only ASCII letters change; a non-ASCII byte is not a break either, so the "b" after it
        // stays lower case.
        EXPECT_EQ(ToTitleCase(c.in), c.out);
    }
}

TEST(TextHelpers, TrimInPlace)
{
    struct Case { const char* name; const char* in; const char* left; const char* right; };
    const Case cases[] = {
        {"both ends", "\t a b \r\n", "a b \r\n", "\t a b"},
        {"nothing to trim", "ab", "ab", "ab"},
        {"blanks only", " \t\r ", "", ""},
        {"empty", "", "", ""},
        {"bytes above 127 are kept", "\xC3\xA9 \xA0", "\xC3\xA9 \xA0", "\xC3\xA9 \xA0"},
        {"DEL is kept", "\x7F", "\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guard bytes after the terminator must survive.
        const size_t len = std::strlen(c.in);
        // There are three separate copies because each call edits its buffer in place.
        char buf[3][32];
        for (auto& b : buf) {
            std::memset(b, 'Z', sizeof(b));
            // The copy includes the terminator, and the 'Z' bytes after it act as guards.
            std::memcpy(b, c.in, len + 1);
        }
        EXPECT_STREQ(StrTrimLeftInPlace(buf[0]), c.left);
        EXPECT_STREQ(StrTrimRightInPlace(buf[1]), c.right);
        // TrimTrailingBlanks must give the same result as StrTrimRightInPlace in every case.
        EXPECT_STREQ(TrimTrailingBlanks(buf[2]), c.right);
        for (auto& b : buf)
            EXPECT_EQ(b[len + 1], 'Z');
    }
    // Each trim function returns null for null input instead of failing.
    EXPECT_EQ(StrTrimLeftInPlace(nullptr), nullptr);
    EXPECT_EQ(StrTrimRightInPlace(nullptr), nullptr);
    EXPECT_EQ(TrimTrailingBlanks(nullptr), nullptr);
}

TEST(TextHelpers, DeleteCharsInPlace)
{
    // The set is a std::string so it can hold an embedded NUL.
    struct Case { const char* name; const char* in; std::string set; const char* out; };
    const Case cases[] = {
        {"some", "N47-27-30", "-", "N472730"},
        {"all", "--", "-", ""},
        {"empty set", "abc", "", "abc"},
        {"terminator in the set is ignored", "xay", std::string("x\0y", 3), "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[32];
        std::memset(buf, 'Z', sizeof(buf));
        std::strcpy(buf, c.in);
        EXPECT_STREQ(DeleteCharsInPlace(buf, c.set), c.out);
        // The guard byte after the original terminator proves that deleting never writes past the
        // string.
        EXPECT_EQ(buf[std::strlen(c.in) + 1], 'Z');
    }
    EXPECT_EQ(DeleteCharsInPlace(nullptr, "a"), nullptr);
}

TEST(TextHelpers, FindSubText)
{
    struct Case { const char* name; const char* text; const char* sub; std::optional<size_t> out; };
    const Case cases[] = {
        {"found", "KSEA KPDX", "KPDX", 5},
        {"first of several", "abab", "ab", 0},
        {"overlapping start", "aaab", "aab", 1},
        {"missing", "abc", "d", std::nullopt},
        {"exact case", "KSEA", "ksea", std::nullopt},
        {"empty sub", "abc", "", 0},
        {"empty both", "", "", 0},
        {"longer than text", "ab", "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The search is case-sensitive and returns nullopt when nothing is found; an empty sub
        // matches at 0, even in empty text. For "aab" in "aaab", the partial match at 0 fails on
        // the third byte and the search goes on to find it at 1.
        EXPECT_EQ(FindSubText(c.text, c.sub), c.out);
    }
}

TEST(TextHelpers, StrLCompare)
{
    struct Case { const char* name; const char* a; const char* b; size_t max; int out; };
    const Case cases[] = {
        {"differ at last", "abc", "abd", 3, 'c' - 'd'},
        {"differ past max", "abc", "abd", 2, 0},
        {"equal, max beyond end", "abc", "abc", 100, 0},
        {"shorter", "ab", "abc", 5, -'c'},
        {"unsigned bytes", "\xE9", "a", 1, 0xE9 - 'a'},
        {"zero length", "a", "b", 0, 0},
        {"null as empty", nullptr, "", 4, 0},
        {"null against text", "x", nullptr, 4, 'x'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the difference of the first differing bytes read as unsigned char, within
        // max bytes: 'c'-'d' is -1, and 0xE9-'a' is 136, which is positive. A shorter string
        // differs at its terminator, giving -'c', and null is treated as an empty string.
        EXPECT_EQ(StrLCompare(c.a, c.b, c.max), c.out);
    }
}

TEST(TextHelpers, WildcardMatch)
{
    struct Case { const char* name; const char* text; const char* pattern; bool match; };
    const Case cases[] = {
        {"star inside", "KSEA", "K*A", true},
        {"question mark", "KSEA", "K?EA", true},
        {"prefix only is no match", "KSEA", "KS", false},
        {"final star takes the rest", "KSEA", "KS*", true},
        {"final star takes nothing", "KS", "KS*", true},
        {"star alone", "", "*", true},
        {"empty pattern, empty text", "", "", true},
        {"empty pattern", "A", "", false},
        {"question needs a character", "", "?", false},
        {"whole text must be used", "KSEAX", "K?EA", false},
        {"letters compare exactly", "ksea", "KSEA", false},
        {"star backtracks", "aab", "*ab", true},
        {"several stars", "abxbxc", "a*b*c", true},
        {"stars in a row", "abc", "**", true},
        {"escaped star is a star", "A*B", "A\\*B", true},
        {"escaped star is not a run", "AxB", "A\\*B", false},
        {"escaped question is a question", "why?", "why\\?", true},
        {"escaped question is not any", "whyx", "why\\?", false},
        {"other backslash is literal", "dir\\file", "dir\\file", true},
        {"backslash keeps the next character", "dir\\", "dir\\file", false},
        {"trailing backslash", "a\\", "a\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole text must be used: '*' takes any run, including an empty one, and '?' takes
        // exactly one character. A backslash escapes only '*' and '?'; any other backslash,
        // including a trailing one, is a literal character.
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match);
    }
}
