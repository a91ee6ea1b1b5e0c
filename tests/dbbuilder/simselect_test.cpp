// Finding the simulators under Wine: the registry text files (escapes, case,
// repeated keys and values, expandable strings), Windows paths turned into
// prefix paths, detection over a prefix written by hand, and the selection
// dialog's choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "dbbuilder/simselect.h"
#include "dbbuilder/winereg.h"

namespace {

namespace fs = std::filesystem;

// The parent folders are created first, so hive files can be written into a prefix folder that
// does not exist yet.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Restores an environment variable when the test ends.
class TEnvVar {
public:
    // A null value unsets the variable. Only the name pointer is kept, so the name must outlive
    // the object; every use here passes a string literal.
    TEnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~TEnvVar()
    {
        // The variable is put back as it was, which means it is unset again if it did not exist
        // before.
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A Wine prefix in a temporary folder: drive_c, dosdevices/c: -> ../drive_c,
// dosdevices/d: -> a second "disk".
class WinePrefix : public ::testing::Test {
protected:
    fs::path root_, prefix_, diskD_;

    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("kvx-wine-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes anything left by an aborted run of the same test.
        fs::remove_all(root_);
        prefix_ = root_ / "prefix";
        diskD_ = root_ / "disk-d";
        fs::create_directories(prefix_ / "drive_c");
        fs::create_directories(prefix_ / "dosdevices");
        fs::create_directories(diskD_);
        // The c: link is relative, so it resolves from inside dosdevices to the prefix's own
        // drive_c. The d: link is absolute and points to a folder outside the prefix.
        fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
        fs::create_directory_symlink(diskD_, prefix_ / "dosdevices" / "d:");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Hives(const std::string& system, const std::string& user)
    {
        // system.reg and user.reg are rewritten on each call with Wine's header lines, so each
        // detection case starts from only the hive text it gives.
        WriteFile(prefix_ / "system.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + system);
        WriteFile(prefix_ / "user.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n" + user);
    }
    // A path on drive C: as reached through dosdevices/c:.
    std::string C(const std::string& rel) const { return (fs::canonical(prefix_ / "drive_c") / rel).string(); }
};

// The key names are written with doubled backslashes and a trailing timestamp, as they appear in
// Wine's hive files.
const char kFsx[] = "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\10.0] 1700000000\n";
const char kFs9[] = "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0] 1700000000\n";

TEST(WineRegistry, ReadsWinesTextFormat)
{
    TWineRegistry reg;
    // The text covers the format's hard cases. "#arch=win64" marks a 64-bit prefix, and a
    // backslash at a line end continues a hex value onto the next line. "=-" deletes a value.
    // str(2) values expand %names% from the [Environment] key. A key written again, even in other
    // case, adds to the first one.
    reg.LoadText(
        "WINE REGISTRY Version 2\n"
        "#arch=win64\n"
        "[Software\\\\Test] 1700000000\r\n"
        "#time=1d9a8b7c6d5e4f3\n"
        "\"Plain\"=\"C:\\\\Games\\\\FS\\\\\"\n"
        "\"Quote\"=\"say \\\"hi\\\"\"\n"
        "\"Latin\"=\"Caf\\x00e9\"\n"
        "\"Short\"=\"A\\xe9z\"\n"
        "\"Han\"=\"\\x4e2d\\x6587\"\n"
        "\"Utf8\"=\"Ä raw\"\n"
        "\"Octal\"=\"\\101\"\n"
        "@=\"the default\"\n"
        "\"Number\"=dword:00000010\n"
        "\"Bytes\"=hex:01,02,\\\n"
        "  03,04\n"
        "\"After\"=\"still read\"\n"
        "\"Twice\"=\"first\"\n"
        "\"TWICE\"=\"second\"\n"
        "\"Gone\"=\"x\"\n"
        "\"Gone\"=-\n"
        "[Environment] 1700000000\n"
        "\"GAMES\"=\"D:\\\\Games\"\n"
        "[Software\\\\Test] 1700000001\n"
        "\"Expand\"=str(2):\"%Games%\\\\FS9\\\\%Unknown%\"\n"
        "\"Drive\"=str(2):\"%SystemDrive%\\\\x\"\n"
        "[Software\\\\Other] 1\n"
        "\"Key\"=\"one\"\n"
        "[SOFTWARE\\\\other] 2\n"
        "\"Key\"=\"two\"\n");
    EXPECT_TRUE(reg.Is64Bit());

    struct Case { const char* name; const char* key; const char* value; bool found; std::string text; };
    const Case cases[] = {
        {"doubled backslashes", "Software\\Test", "Plain", true, "C:\\Games\\FS\\"},
        {"escaped quotes", "Software\\Test", "Quote", true, "say \"hi\""},
        {"four-digit \\x", "Software\\Test", "Latin", true, "Caf\xC3\xA9"},
        {"short \\x ends at a non-digit", "Software\\Test", "Short", true, "A\xC3\xA9z"},
        {"\\x beyond Latin-1", "Software\\Test", "Han", true, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"raw UTF-8 kept", "Software\\Test", "Utf8", true, "\xC3\x84 raw"},
        {"octal escape", "Software\\Test", "Octal", true, "A"},
        {"default value", "Software\\Test", "@", true, "the default"},
        {"names without case", "software\\TEST", "plain", true, "C:\\Games\\FS\\"},
        {"dword is no string", "Software\\Test", "Number", false, ""},
        {"after continued binary", "Software\\Test", "After", true, "still read"},
        {"last value wins", "Software\\Test", "Twice", true, "second"},
        {"deleted value", "Software\\Test", "Gone", false, ""},
        {"expandable string", "Software\\Test", "Expand", true, "D:\\Games\\FS9\\%Unknown%"},
        {"system drive", "Software\\Test", "Drive", true, "C:\\x"},
        {"repeated key, last wins", "Software\\Other", "Key", true, "two"},
        {"missing value", "Software\\Test", "Nope", false, ""},
        {"missing key", "Software\\Nope", "Plain", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        // A false result is given both for a missing value and for a value that is not a string,
        // such as the dword.
        EXPECT_EQ(reg.ReadString(c.key, c.value, out), c.found);
        if (c.found) {
            EXPECT_EQ(out, c.text);
        }
    }
}

// The drive letter is resolved through its dosdevices link to a canonical path. Each following
// part is matched against the disk without regard to case, and a part missing on disk is kept as
// written. A trailing backslash becomes a trailing slash. A path without a drive letter, or with a
// drive that has no link, gives an empty string.
TEST_F(WinePrefix, WindowsPathsBecomePrefixPaths)
{
    fs::create_directories(prefix_ / "drive_c" / "Program Files" / "Microsoft Games");
    fs::create_directories(diskD_ / "Sims");
    struct Case { const char* name; const char* windows; std::string expected; };
    const Case cases[] = {
        {"drive c", "C:\\Program Files\\Microsoft Games\\", C("Program Files/Microsoft Games/")},
        {"case differs", "c:\\PROGRAM FILES\\microsoft games", C("Program Files/Microsoft Games")},
        {"missing tail kept as written", "C:\\Program Files\\FSX\\", C("Program Files/FSX/")},
        {"drive through dosdevices", "D:\\sims\\", (fs::canonical(diskD_) / "Sims/").string()},
        {"no link for the drive", "E:\\Games", ""},
        {"no drive letter", "\\\\server\\share", ""},
        {"relative", "Games\\FS9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowsPathToPrefix(prefix_.string(), c.windows), c.expected);
    }
}

TEST_F(WinePrefix, DetectsTheSimulators)
{
    const std::string fsxHkcu = "\"AppPath\"=\"C:\\\\FSX\\\\\"\n";
    const std::string fsxHklm = "\"SetupPath\"=\"C:\\\\FSX-machine\"\n";
    const std::string fs9 = "\"EXE Path\"=\"D:\\\\FS9\"\n";
    // C("") appends an empty part and so ends in a separator. The assertion guards the
    // concatenations below, which add "FSX/" with no slash of their own.
    const std::string canonC = C("");
    ASSERT_EQ(canonC.back(), '/');
    // canonD has no trailing slash, which is why its expectations add "/FS9/".
    const std::string canonD = fs::canonical(diskD_).string();

    struct Case {
        const char* name;
        std::string system, user;
        int32_t flags;
        std::string fsx, fs2004;
    };
    // The cases show that the user's FSX AppPath is taken over the machine's SetupPath. A 64-bit
    // prefix reads FS2004 from the Wow6432Node key. The \x00fc escape ends up as UTF-8 in the
    // folder name. A value with no drive letter, such as "fs9.exe", is not detected at all.
    const Case cases[] = {
        {"nothing installed", "", "", 0, "", ""},
        {"only FS2004, trailing slash added", kFs9 + fs9, "", dfFs2004, "", canonD + "/FS9/"},
        {"FSX for the user: the machine value unread", kFsx + fsxHklm, kFsx + fsxHkcu, dfFsx, canonC + "FSX/", ""},
        {"FSX for the machine only", kFsx + fsxHklm, "", dfFsx, canonC + "FSX-machine/", ""},
        {"both", kFs9 + fs9 + kFsx + fsxHklm, "", dfFsx | dfFs2004, canonC + "FSX-machine/", canonD + "/FS9/"},
        {"64-bit prefix: the Wow6432Node key",
         "#arch=win64\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0] 1\n" + fs9,
         "", dfFs2004, "", canonD + "/FS9/"},
        {"non-ASCII escaped path",
         std::string(kFs9) + "\"EXE Path\"=\"C:\\\\Spiele\\\\Flugsimulator \\x00fcber\"\n", "",
         dfFs2004, "", canonC + "Spiele/Flugsimulator \xC3\xBC" "ber/"},
        {"a value that is no path", std::string(kFs9) + "\"EXE Path\"=\"fs9.exe\"\n", "", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hives(c.system, c.user);
        // With this variable unset, detection reads the prefix's two hive files; the last test
        // shows the variable replacing them.
        TEnvVar noFile("KVX_REGISTRY_FILE", nullptr);
        const TDetectedSimulators d = DetectSimulators(TWinePrefixRegistry(prefix_.string()));
        EXPECT_EQ(d.Flags, c.flags);
        // For flags from 0 to 3 this counts the set bits: 3 gives 1 + 1 = 2, and 2 gives 0 + 1 =
        // 1.
        EXPECT_EQ(d.Count, (c.flags & 1) + (c.flags >> 1));
        EXPECT_EQ(d.FsxFolder, c.fsx);
        EXPECT_EQ(d.Fs2004Folder, c.fs2004);
    }
}

// The lookup order is shown by the cases. WINEPREFIX comes first, with its trailing slash removed.
// Next comes $HOME/.wine when that folder exists, even if a folder was configured. The configured
// folder, without its trailing slash, is used only when neither of the others applies.
TEST_F(WinePrefix, ThePrefixComesFromTheEnvironmentFirst)
{
    {
        TEnvVar env("WINEPREFIX", (prefix_.string() + "/").c_str());
        EXPECT_EQ(FindWinePrefix("/elsewhere"), prefix_.string());
    }
    {
        TEnvVar env("WINEPREFIX", nullptr);
        TEnvVar home("HOME", root_.c_str());  // no .wine there
        EXPECT_EQ(FindWinePrefix("/configured/prefix/"), "/configured/prefix");
        fs::create_directories(root_ / ".wine");
        EXPECT_EQ(FindWinePrefix("/configured/prefix"), (root_ / ".wine").string());
    }
    // A registry file named for tests stands in for both hives.
    WriteFile(root_ / "only.reg", std::string(kFs9) + "\"EXE Path\"=\"C:\\\\FS9\"\n");
    // No hives were written in this test, so the detected FS2004 can only have come from this one
    // file.
    TEnvVar file("KVX_REGISTRY_FILE", (root_ / "only.reg").c_str());
    EXPECT_EQ(DetectSimulators(TWinePrefixRegistry(prefix_.string())).Flags, dfFs2004);
}

// A choice is enabled only when its flag is set and its folder still exists, and FSX is checked
// whenever it is enabled. The typed folder is enabled only when neither simulator is usable. The
// chosen folder always ends in a slash, as "/fs9" and "/typed" show.
TEST(SimulatorChoice, DialogOffersWhatStillExists)
{
    TDetectedSimulators both;
    both.FsxFolder = "/fsx/";
    both.Fs2004Folder = "/fs9/";
    both.Flags = dfFsx | dfFs2004;
    TDetectedSimulators fs9only;
    fs9only.Fs2004Folder = "/fs9";
    fs9only.Flags = dfFs2004;
    TDetectedSimulators none;

    struct Case {
        const char* name;
        TDetectedSimulators found;
        bool fsxExists, fs9Exists;
        bool fsxEnabled, fsxChecked, fs9Enabled, manualEnabled;
        std::string folder;
    };
    const Case cases[] = {
        {"nothing found: the typed folder", none, false, false, false, false, false, true, "/typed/"},
        {"only FS2004", fs9only, false, true, false, false, true, false, "/fs9/"},
        {"both: FSX checked", both, true, true, true, true, true, false, "/fsx/"},
        {"both, FSX folder gone", both, false, true, false, false, true, false, "/fs9/"},
        {"found folder gone: the typed folder", fs9only, false, false, false, false, false, true, "/typed/"},
        {"both gone: the typed folder", both, false, false, false, false, false, true, "/typed/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSelectChoices s = SelectChoices(c.found.Flags, c.fsxExists, c.fs9Exists);
        EXPECT_EQ(s.FsxEnabled, c.fsxEnabled);
        EXPECT_EQ(s.FsxChecked, c.fsxChecked);
        EXPECT_EQ(s.Fs2004Enabled, c.fs9Enabled);
        EXPECT_EQ(s.ManualEnabled, c.manualEnabled);
        EXPECT_EQ(ChooseSimulatorFolder(c.found, s, "/typed"), c.folder);
    }
    // With both usable, the user's pick of FS2004 is the folder scanned.
    TSelectChoices picked = SelectChoices(both.Flags, true, true);
    // Here the checked radio button, not the detection order, decides the folder, and the empty
    // typed folder is ignored.
    picked.FsxChecked = false;
    picked.Fs2004Checked = true;
    EXPECT_EQ(ChooseSimulatorFolder(both, picked, ""), "/fs9/");
}

}  // namespace
