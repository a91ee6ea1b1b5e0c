// Procedure files: reading a hand-written file, writing and reading back,
// refusing malformed files and unsafe idents, and finding a file whatever
// the case of its name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plan/sidstar.h"
#include "platform/errors.h"
#include "platform/savefile.h"
#include "programdir.h"
#include "testutil.h"

namespace {

// Positions in globe units (1/5,400,000 degree), worked by hand:
// 40.5 N = 218,700,000; 73.75 W = -398,250,000; 41 N = 221,400,000;
// 72.9 W = -393,660,000; 41.2 N = 222,480,000; 74.2777... W = -401,100,000.
// Frequencies: 115.40 MHz and 391 kHz times 1,000,000.
const char kKjfk[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DPSTAR>
  <DP description="CIVET 5A">
    <WAYPOINT kind="V" freq="115400000" id="CRI" name="Canarsie" lat="218700000" lon="-398250000" alt="3000" speed="210"/>
    <WAYPOINT kind="I" freq="0" id="MERIT" name="" lat="221400000" lon="-393660000" alt="9000" speed="250"/>
    <TRANSITION Description="GAYEL">
      <WAYPOINT kind="N" freq="391000000" id="GY" name="Gayel" lat="222480000" lon="-401100000" alt="11000" speed="280"/>
    </TRANSITION>
  </DP>
  <DP description="TRANSITIONS ONLY">
    <TRANSITION Description="EAST">
      <WAYPOINT kind="I" freq="0" id="EAST1" name="" lat="1" lon="2" alt="3" speed="4"/>
    </TRANSITION>
  </DP>
  <STAR description="LENDY 6">
    <WAYPOINT kind="vor" freq="113300000" id="LGA" name="La Guardia" lat="219000000" lon="-397000000" alt="7000" speed="250"/>
    <WAYPOINT kind="X" freq="0" id="BAD1" name="" lat="0" lon="0" alt="0" speed="0"/>
    <WAYPOINT kind="" freq="0" id="BAD2" name="" lat="0" lon="0" alt="0" speed="0"/>
    <WAYPOINT kind="i" freq="0" id="LENDY" name="" lat="219500000" lon="-397500000" alt="6000" speed="220"/>
    <TRANSITION description="lower case d"/>
  </STAR>
  <APPROACH description="ILS 13L">
    <WAYPOINT kind="N" freq="391000000" id="GY" name="Gayel" lat="222480000" lon="-401100000" alt="2000" speed="180"/>
  </APPROACH>
</DPSTAR>
)";

// Checks how procedure files of departures, arrivals and approaches are read, written, refused and
// found on disk, using the hand-written KJFK text above. ReadablePoints turns a WAYPOINT list into
// decoded points and keeps only those ReadProcedurePoint accepts, and ExpectPoint compares each
// decoded field. Files go into temporary folders, and TProgramDirOverride points the program
// folder at one of them for the lookup tests. The write-fault test must call ClearWriteFault
// before it reads the file back.
std::vector<TProcedurePoint> ReadablePoints(const TXMLWAYPOINTTypeList& list)
{
    std::vector<TProcedurePoint> out;
    for (int i = 0; i < list.Count(); ++i) {
        TProcedurePoint p;
        // Points the reader refuses are dropped, so the result can be shorter than list.Count();
        // the four WAYPOINTs of LENDY 6 give two.
        if (ReadProcedurePoint(list.Items(i), p))
            out.push_back(p);
    }
    return out;
}

// Checks every field but Name, which callers test on their own. The arguments run alt, speed,
// freq, while the file's attributes run freq, id, name, lat, lon, alt, speed.
void ExpectPoint(const TProcedurePoint& p, TProcedurePointKind kind, const char* id, int32_t lat, int32_t lon,
                 int32_t alt, int32_t speed, int32_t freq)
{
    EXPECT_EQ(p.Kind, kind);
    EXPECT_EQ(p.Id, id);
    EXPECT_EQ(p.Lat, lat);
    EXPECT_EQ(p.Lon, lon);
    EXPECT_EQ(p.Alt, alt);
    EXPECT_EQ(p.Speed, speed);
    EXPECT_EQ(p.Freq, freq);
}

} // namespace

TEST(SidStarFile, ReadsProceduresTransitionsAndPoints)
{
    // The second argument is the file name that error messages report, as the malformed-file test
    // shows with "bad.xml".
    const TXMLDPSTARType root = LoadDPSTARFromText(kKjfk, "kjfk.xml");
    ASSERT_EQ(root.DP().Count(), 2);
    ASSERT_EQ(root.STAR().Count(), 1);
    ASSERT_EQ(root.APPROACH().Count(), 1);
    EXPECT_EQ(root.DP()[0].description(), "CIVET 5A");
    EXPECT_EQ(root.STAR()[0].description(), "LENDY 6");
    // Procedures(pkAPPROACH) reaches the same list as APPROACH(), selected by kind; the edit test
    // inserts through it and reads the result through APPROACH().
    EXPECT_EQ(root.Procedures(pkAPPROACH)[0].description(), "ILS 13L");

    const auto civet = ReadablePoints(root.DP()[0].WAYPOINT());
    ASSERT_EQ(civet.size(), 2u);
    // Kind "V" maps to ppVor and "I" to ppOther, and the attribute values come through unscaled.
    ExpectPoint(civet[0], TProcedurePointKind::ppVor, "CRI", 218700000, -398250000, 3000, 210, 115400000);
    EXPECT_EQ(civet[0].Name, "Canarsie");
    ExpectPoint(civet[1], TProcedurePointKind::ppOther, "MERIT", 221400000, -393660000, 9000, 250, 0);

    // The transition is its own list of points, named by "Description".
    ASSERT_EQ(root.DP()[0].TRANSITION().Count(), 1);
    const TXMLTRANSITIONType gayel = root.DP()[0].TRANSITION()[0];
    EXPECT_EQ(gayel.Description(), "GAYEL");
    // A transition is passed straight to ReadablePoints because it serves as its own WAYPOINT
    // list, while a DP hands its list out through WAYPOINT().
    const auto gy = ReadablePoints(gayel);
    ASSERT_EQ(gy.size(), 1u);
    // This GY has alt 11000 and speed 280, unlike the GY in ILS 13L (2000, 180), so each point is
    // read from its own element.
    ExpectPoint(gy[0], TProcedurePointKind::ppNdb, "GY", 222480000, -401100000, 11000, 280, 391000000);

    // A DP of transitions only is listed, but has no points of its own.
    EXPECT_EQ(root.DP()[1].description(), "TRANSITIONS ONLY");
    // WAYPOINT().Count() is zero while HasChildNodes is true, because the TRANSITION element is a
    // child. Together the two checks tell a transition-only procedure from an empty one.
    EXPECT_EQ(root.DP()[1].WAYPOINT().Count(), 0);
    EXPECT_TRUE(root.DP()[1].HasChildNodes());

    // "vor" is a VOR, "X" and "" are skipped, "i" is another point.
    const auto lendy = ReadablePoints(root.STAR()[0].WAYPOINT());
    // The loader keeps all four elements; ReadProcedurePoint drops BAD1 ("X") and BAD2 (empty
    // kind).
    ASSERT_EQ(lendy.size(), 2u);
    EXPECT_EQ(lendy[0].Kind, TProcedurePointKind::ppVor);
    EXPECT_EQ(lendy[0].Id, "LGA");
    EXPECT_EQ(lendy[1].Kind, TProcedurePointKind::ppOther);
    EXPECT_EQ(lendy[1].Id, "LENDY");

    // A transition named with a lower-case "description" has no name.
    EXPECT_EQ(root.STAR()[0].TRANSITION()[0].Description(), "");
}

TEST(SidStarFile, ReaderSkipsPointsItCannotUse)
{
    struct Case {
        const char* name;
        const char* attributes;
        bool read;
    };
    // Each case is one WAYPOINT's attributes, and read says whether ReadProcedurePoint accepts it.
    // The limits are 90 × 5,400,000 = 486,000,000 and 180 × 5,400,000 = 972,000,000 globe units,
    // so one unit past either is refused. Alt 4294967296 is 2^32, beyond 32 bits.
    const Case cases[] = {
        {"complete", R"(kind="N" freq="1" id="A" name="B" lat="5" lon="6" alt="7" speed="8")", true},
        {"id and name missing read empty", R"(kind="I" freq="0" lat="5" lon="6" alt="7" speed="8")", true},
        {"north pole and date line", R"(kind="I" freq="0" lat="486000000" lon="-972000000" alt="0" speed="0")", true},
        {"lat missing", R"(kind="I" freq="0" lon="6" alt="7" speed="8")", false},
        {"speed not a number", R"(kind="I" freq="0" lat="5" lon="6" alt="7" speed="fast")", false},
        {"alt beyond 32 bits", R"(kind="I" freq="0" lat="5" lon="6" alt="4294967296" speed="8")", false},
        {"latitude past the pole", R"(kind="I" freq="0" lat="486000001" lon="6" alt="7" speed="8")", false},
        {"longitude past the date line", R"(kind="I" freq="0" lat="5" lon="972000001" alt="7" speed="8")", false},
        {"kind missing", R"(freq="0" lat="5" lon="6" alt="7" speed="8")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimal document has no XML declaration, so each case also shows that a bare DPSTAR
        // root loads.
        const std::string text = std::string("<DPSTAR><DP description=\"D\"><WAYPOINT ") + c.attributes +
                                 "/></DP></DPSTAR>";
        const TXMLDPSTARType root = LoadDPSTARFromText(text);
        TProcedurePoint p;
        // Only the return value is checked, since p is reused across cases; what a refused read
        // leaves in p is not pinned down.
        EXPECT_EQ(ReadProcedurePoint(root.DP()[0].WAYPOINT()[0], p), c.read);
    }
}

TEST(SidStarFile, WrittenFileReadsBackWithAttributesInWriterOrder)
{
    TTempDir dir;
    const std::string file = dir.File("kjfk.xml");
    {
        // DP().Add() and TRANSITION().Add() append elements, and a transition's own Add() appends
        // a WAYPOINT to it.
        TXMLDPSTARType root = NewDPSTAR();
        TXMLDPType dp = root.DP().Add();
        dp.Set_description("CIVET 5A");
        TXMLWAYPOINTType wp = dp.WAYPOINT().Add();
        // The braced point runs kind, lat, lon, id, name, speed, alt, freq, which differs from
        // both ExpectPoint and the file's attribute order.
        WriteProcedurePoint(wp, {TProcedurePointKind::ppVor, 218700000, -398250000, "CRI", "Canarsie", 210, 3000,
                                 115400000});
        TXMLTRANSITIONType t = dp.TRANSITION().Add();
        t.Set_Description("GAYEL");
        TXMLWAYPOINTType twp = t.Add();
        // The frequency of another point is written as 0 whatever it held.
        WriteProcedurePoint(twp, {TProcedurePointKind::ppOther, 1, -2, "X1", "Zürich", 4, 3, 999});
        TDpStarDocument& doc = root.OwnerDocument();
        // The encoding, standalone flag and indentation set here are what the prefix check below
        // expects. Indentation puts a newline after the declaration and two spaces before DP.
        doc.SetEncoding("UTF-8");
        doc.SetStandAlone("yes");
        doc.SetIndented(true);
        doc.SaveToFile(file);
    }
    const std::string text = ReadFileText(file);
    // rfind(prefix, 0) == 0 tests that text starts with prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<DPSTAR>\n  <DP", 0), 0u)
        << text;
    // The writer emits attributes in the order kind, freq, id, name, lat, lon, alt, speed, with a
    // space before the closing slash.
    EXPECT_NE(text.find(R"(<WAYPOINT kind="V" freq="115400000" id="CRI" name="Canarsie" lat="218700000" )"
                        R"(lon="-398250000" alt="3000" speed="210" />)"),
              std::string::npos)
        << text;

    const TXMLDPSTARType back = LoadDPSTAR(file);
    ASSERT_EQ(back.DP().Count(), 1);
    EXPECT_EQ(back.DP()[0].description(), "CIVET 5A");
    const auto points = ReadablePoints(back.DP()[0].WAYPOINT());
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], TProcedurePointKind::ppVor, "CRI", 218700000, -398250000, 3000, 210, 115400000);
    const auto tpoints = ReadablePoints(back.DP()[0].TRANSITION()[0]);
    ASSERT_EQ(tpoints.size(), 1u);
    // freq reads back as 0 though 999 was written, and alt 3 and speed 4 land in their own fields.
    ExpectPoint(tpoints[0], TProcedurePointKind::ppOther, "X1", 1, -2, 3, 4, 0);
    // The non-ASCII name survives writing in UTF-8 and reading back.
    EXPECT_EQ(tpoints[0].Name, "Zürich");
}

TEST(SidStarFile, EditedFileKeepsOrderAndAddsAtTheEndOfItsKind)
{
    TTempDir dir;
    const std::string file = dir.File("KJFK.xml");
    WriteFileText(file, kKjfk);
    {
        TXMLDPSTARType root = LoadDPSTAR(file);
        // Replace a procedure the way the converter does: delete it, add it anew.
        TXMLDPTypeList dps = root.DP();
        // dps edits the document root holds: Delete(0) removes CIVET 5A, and TRANSITIONS ONLY
        // moves to index 0.
        dps.Delete(0);
        dps.Add().Set_description("CIVET 6A");
        // The new DP follows the other DP, not the STAR and APPROACH after it.
        root.Procedures(pkAPPROACH).Insert(0).Set_description("RNAV 4R");
        // The save carries the edits made through dps and Procedures(), since they act on the
        // document root owns.
        root.OwnerDocument().SaveToFile(file);
    }
    const TXMLDPSTARType back = LoadDPSTAR(file);
    ASSERT_EQ(back.DP().Count(), 2);
    EXPECT_EQ(back.DP()[0].description(), "TRANSITIONS ONLY");
    EXPECT_EQ(back.DP()[1].description(), "CIVET 6A");
    ASSERT_EQ(back.APPROACH().Count(), 2);
    EXPECT_EQ(back.APPROACH()[0].description(), "RNAV 4R");
    EXPECT_EQ(back.APPROACH()[1].description(), "ILS 13L");
    // The declaration read from the file is written again; both DPs come before the STAR.
    const std::string text = ReadFileText(file);
    // There is no newline after the declaration here, because indentation was not switched on for
    // this save.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DPSTAR>", 0), 0u) << text;
    EXPECT_LT(text.find("CIVET 6A"), text.find("LENDY 6"));
    // Items past the end throws std::out_of_range instead of returning an empty element; the list
    // has two entries, so index 2 is out.
    EXPECT_THROW(back.DP().Items(2), std::out_of_range);
}

TEST(SidStarFile, MalformedFilesAreRefusedWholly)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not XML", "DPSTAR, KJFK, CIVET 5A"},
        {"unclosed element", "<DPSTAR><DP description=\"A\"><WAYPOINT kind=\"V\"/>"},
        {"mismatched end tag", "<DPSTAR><DP></STAR></DPSTAR>"},
        {"truncated attribute", "<DPSTAR><DP description=\"CIVET"},
        {"other document element", "<?xml version=\"1.0\"?><SimBase.Document/>"},
        {"two document elements", "<DPSTAR/><DPSTAR/>"},
        {"text after the document element", "<DPSTAR/>KJFK"},
        {"binary", std::string("\x00\x01\xFF\xFE<\x00", 6)},
    };
    // A root loaded before is not touched by a failed load.
    const TXMLDPSTARType good = LoadDPSTARFromText(kKjfk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the good root, so an assignment by a failed load would
        // change the DP count of 2 checked below.
        TXMLDPSTARType root = good;
        try {
            root = LoadDPSTARFromText(c.text, "bad.xml");
            ADD_FAILURE() << "loaded";
        } catch (const EDpStarError& e) {
            // Every malformed text, including an empty one and one with another root, gives
            // ERROR_INVALID_DATA.
            EXPECT_EQ(e.Code(), ERROR_INVALID_DATA);
            // The message must name the file passed to the loader, not only the fault.
            EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
        }
        EXPECT_EQ(root.DP().Count(), 2);
    }

    TTempDir dir;
    // A named pipe returns at once rather than waiting for a writer; a
    // sparse file of 5 GiB is refused by its size, not read.
    ASSERT_EQ(::mkfifo(dir.File("KPIP.xml").c_str(), 0600), 0);
    // truncate to 5LL << 30 = 5,368,709,120 bytes makes a sparse file, so the test uses almost no
    // disk space. The expected message quotes that count.
    WriteFileText(dir.File("KBIG.xml"), "");
    ASSERT_EQ(::truncate(dir.File("KBIG.xml").c_str(), 5LL << 30), 0);
    struct FileCase {
        const char* file;
        int code;
        std::string text;  // the start of the message
    };
    // A FIFO is refused with ERROR_ACCESS_DENIED but starts its message like a missing file, with
    // "Can't open"; for KBIG the whole message is given, path included.
    const FileCase files[] = {
        {"missing.xml", ERROR_FILE_NOT_FOUND, "Can't open"},
        {"KPIP.xml", ERROR_ACCESS_DENIED, "Can't open"},
        {"KBIG.xml", ERROR_FILE_TOO_LARGE, dir.File("KBIG.xml") + " is too large to be read (5368709120 bytes)."},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.file);
        try {
            LoadDPSTAR(dir.File(c.file));
            ADD_FAILURE() << "loaded";
        } catch (const EDpStarError& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
        }
    }
}

TEST(SidStarFile, ReadsOtherEncodings)
{
    // A hand-written file in Latin-1: 0xE9 is "é".
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                               "<DPSTAR><STAR description=\"ORL\xE9\"/></DPSTAR>";
    const TXMLDPSTARType root = LoadDPSTARFromText(latin1);
    // Latin-1 0xE9 comes back as the UTF-8 pair C3 A9, so descriptions are returned as UTF-8
    // whatever the file declares.
    EXPECT_EQ(root.STAR()[0].description(), "ORL\xC3\xA9");

    // UTF-16 written with a byte-order mark reads back.
    TTempDir dir;
    TXMLDPSTARType doc = NewDPSTAR();
    doc.STAR().Add().Set_description("Zürich 1");
    doc.OwnerDocument().SetEncoding("UTF-16");
    doc.OwnerDocument().SaveToFile(dir.File("lszh.xml"));
    const std::string bytes = ReadFileText(dir.File("lszh.xml"));
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the little-endian byte-order mark, written before any text.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(LoadDPSTAR(dir.File("lszh.xml")).STAR()[0].description(), "Zürich 1");

    // 8-bit text that claims UTF-16 (or UTF-8) but is not UTF-8 reads as
    // Windows-1252, and a save in UTF-16 keeps every character of it.
    for (const char* declared : {"UTF-16", "UTF-8"}) {
        SCOPED_TRACE(declared);
        const std::string mislabelled = std::string("<?xml version=\"1.0\" encoding=\"") + declared +
                                        "\"?><DPSTAR><STAR description=\"ORL\xE9 2\xFF\"/></DPSTAR>";
        TXMLDPSTARType read = LoadDPSTARFromText(mislabelled);
        EXPECT_EQ(read.STAR()[0].description(), "ORL\xC3\xA9 2\xC3\xBF");
        read.OwnerDocument().SetEncoding("UTF-16");
        // Both passes save to lfpo.xml, and each overwrites the file before reading it back.
        read.OwnerDocument().SaveToFile(dir.File("lfpo.xml"));
        EXPECT_EQ(LoadDPSTAR(dir.File("lfpo.xml")).STAR()[0].description(), "ORL\xC3\xA9 2\xC3\xBF");
    }
    // Zero bytes padding such a file after its document do not make it wide text.
    const std::string padded = std::string("<DPSTAR><STAR description=\"EAS\xD9\"/></DPSTAR>") + std::string(8, '\0');
    // 0xD9 in Windows-1252 is Ù, UTF-8 C3 99; the eight trailing zero bytes must not switch
    // detection to UTF-16.
    EXPECT_EQ(LoadDPSTARFromText(padded).STAR()[0].description(), "EAS\xC3\x99");
}

TEST(SidStarFile, FailedSaveLeavesTheOldFile)
{
    TTempDir dir;
    const std::string file = dir.File("kjfk.xml");
    WriteFileText(file, kKjfk);
    TXMLDPSTARType root = LoadDPSTAR(file);
    // Clearing DP makes the new content differ from the file, so any partial write would show in
    // the comparison below.
    root.DP().Clear();
    InjectWriteFault(28 /* ENOSPC */, 10);
    try {
        root.OwnerDocument().SaveToFile(file);
        ADD_FAILURE() << "saved";
    } catch (const EDpStarError& e) {
        // errno 28, ENOSPC, is reported as ERROR_DISK_FULL.
        EXPECT_EQ(e.Code(), ERROR_DISK_FULL);
    }
    // The fault is cleared before the checks, so it does not reach later writes.
    ClearWriteFault();
    EXPECT_EQ(ReadFileText(file), kKjfk);
    // Besides the unchanged content, no leftover file stands beside the original.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"kjfk.xml"});
}

TEST(SidStarFiles, FoundWithoutRegardToCase)
{
    TTempDir program;
    // dpstar/ is looked up under the temp folder for as long as over lives.
    TProgramDirOverride over(program.Path());
    std::string path;
    // No folder yet: nothing found, but a writer gets a name.
    EXPECT_FALSE(FindDpStarFile("KJFK", path));
    ASSERT_TRUE(DpStarFileName("kjfk", path));
    EXPECT_EQ(path, program.Path() + "/dpstar/kjfk.xml");

    // ForceDpStarFolder returns 0 once dpstar/ exists, so the writes below have a folder.
    ASSERT_EQ(ForceDpStarFolder(), 0);
    // The editor writes the name in lower case; the insertion looks it up as stored.
    WriteFileText(program.Path() + "/dpstar/kjfk.xml", kKjfk);
    // The upper-case ident finds the lower-case file, and path gets the name as stored.
    ASSERT_TRUE(FindDpStarFile("KJFK", path));
    EXPECT_EQ(path, program.Path() + "/dpstar/kjfk.xml");
    EXPECT_EQ(LoadDPSTAR(path).DP()[0].description(), "CIVET 5A");
    // A writer given the upper-case ident saves over the same file.
    ASSERT_TRUE(DpStarFileName("KJFK", path));
    EXPECT_EQ(path, program.Path() + "/dpstar/kjfk.xml");

    // Only the whole ident matches, case aside: a prefix or a longer name finds nothing.
    EXPECT_FALSE(FindDpStarFile("KJF", path));
    EXPECT_FALSE(FindDpStarFile("KJFKX", path));

    // With two spellings present the exact one wins.
    WriteFileText(program.Path() + "/dpstar/KJFK.xml", "<DPSTAR/>");
    ASSERT_TRUE(FindDpStarFile("KJFK", path));
    EXPECT_EQ(path, program.Path() + "/dpstar/KJFK.xml");
}

TEST(SidStarFiles, IdentsThatLeaveTheFolderAreRefused)
{
    TTempDir program;
    TProgramDirOverride over(program.Path());
    ASSERT_EQ(ForceDpStarFolder(), 0);
    // Files an escaping ident would reach.
    WriteFileText(program.Path() + "/KJFK.xml", kKjfk);
    struct Case {
        const char* name;
        std::string ident;
    };
    // Each ident would reach outside dpstar or cannot be a file name. The NUL case is 10 bytes
    // with the NUL at index 4, so a C-string check would see only "KJFK".
    const Case cases[] = {
        {"parent folder", "../KJFK"},
        {"parent itself", ".."},
        {"current folder", "."},
        {"empty", ""},
        {"sub folder", "a/b"},
        {"absolute", "/etc/passwd"},
        {"backslash", "..\\KJFK"},
        {"line break", "KJ\nFK"},
        {"NUL", std::string("KJFK\0/../x", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // path is preset so the test can see that a refused ident leaves it untouched in both
        // calls.
        std::string path = "unchanged";
        EXPECT_FALSE(IsValidDpStarIdent(c.ident));
        EXPECT_FALSE(FindDpStarFile(c.ident, path));
        EXPECT_FALSE(DpStarFileName(c.ident, path));
        EXPECT_EQ(path, "unchanged");
    }
    // A plain ident passes, so the refusals above come from these characters and not from every
    // ident.
    EXPECT_TRUE(IsValidDpStarIdent("KJFK"));
}
