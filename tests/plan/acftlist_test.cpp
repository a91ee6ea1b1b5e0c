// The aircraft manager's list order and look-up, the take-off speed rules,
// and the reader of the older product's .fpa aircraft files, fed by the
// test writer built from the file's layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fpa_writer.h"
#include "plan/acftlist.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "testutil.h"

namespace {

// Builds a zero-filled aircraft block that carries only the record mark and the given name, so
// every other field is 0 and tests that compare names or whole bytes see only what they set.
TAircraftBlock Named(const std::string& Name)
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    SetFixedString(b.Name, Name, false);
    return b;
}

TEST(AircraftListOrder, EntriesGoInByNameWithoutRegardToCase)
{
    TAircraftList list;
    struct Step {
        const char* name;
        int place;
    };
    // Each place is the index Add returns at the moment that entry goes in. "Airbus A320" goes in
    // front of "boeing 747" at 0 and "Cessna 172" lands after both at 2. "airbus A319" takes 0
    // because "a319" sorts before "a320". "Boeing 747" lands at 4, right behind its equal "boeing
    // 747" at 3 and in front of "Cessna 172".
    const Step steps[] = {
        {"boeing 747", 0},
        {"Airbus A320", 0},
        {"Cessna 172", 2},
        {"BAe 146", 1},       // "bae" sorts before "boeing"
        {"airbus A319", 0},
        {"Boeing 747", 4},    // equal names keep their arrival order
        {"\xC4gypten Air", 6},  // A with diaeresis sorts after the ASCII letters
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(list.Add(Named(s.name)), s.place);
    }
    // Both the list text and the block's stored name must give this order, so the shown text and
    // the block stay in step.
    const std::vector<std::string> expected = {"airbus A319", "Airbus A320", "BAe 146", "boeing 747",
                                               "Boeing 747",  "Cessna 172",  "\xC4gypten Air"};
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Text(i), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(FixedString(list.Block(i).Name), expected[static_cast<size_t>(i)]);
    }

    // FindExact matches the whole name without regard to case and gives the first of two equal
    // names, here 3 for the lower-case "boeing 747". A name that is only a prefix gives -1.
    EXPECT_EQ(list.FindExact("BOEING 747"), 3);
    // 0xE4 is the lower-case form of the 0xC4 the entry was added with.
    EXPECT_EQ(list.FindExact("\xE4GYPTEN AIR"), 6) << "Windows-1252 letters compare without case too";
    EXPECT_EQ(list.FindExact("Boeing"), -1);

    // Renaming keeps the place; deleting closes the gap.
    list.Replace(0, Named("Zeppelin"));
    EXPECT_EQ(list.Text(0), "Zeppelin");
    list.Delete(0);
    EXPECT_EQ(list.Text(0), "Airbus A320");
    EXPECT_EQ(list.Count(), 6);
}

TEST(TakeOffSpeeds, NeedSeventyKnotsAndTenKnotSteps)
{
    struct Case {
        const char* name;
        int v1, vr, v2;
        TTakeOffCheck result;
    };
    // All three speeds at 0 pass. A VR without V1, or a V1 under 70, fails on V1. VR needs at
    // least V1 + 10 and V2 at least VR + 10, so 70/80/90 passes while 129 after 120, or 139 after
    // 130, is refused.
    const Case cases[] = {
        {"no speeds at all", 0, 0, 0, TTakeOffCheck::Ok},
        {"VR without V1", 0, 120, 0, TTakeOffCheck::BadV1},
        {"V1 just below 70", 69, 90, 100, TTakeOffCheck::BadV1},
        {"smallest accepted", 70, 80, 90, TTakeOffCheck::Ok},
        {"VR only 9 above V1", 120, 129, 150, TTakeOffCheck::BadVR},
        {"V2 only 9 above VR", 120, 130, 139, TTakeOffCheck::BadV2},
        {"airliner", 120, 130, 140, TTakeOffCheck::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckTakeOffSpeeds(c.v1, c.vr, c.v2), c.result);
    }
    // Each failing result maps to a fixed text for the user; these checks hold it to the exact
    // wording.
    EXPECT_STREQ(TakeOffCheckMessage(TTakeOffCheck::BadV1), "Invalid V1 Speed Value! Must be at least 70 knots");
    EXPECT_STREQ(TakeOffCheckMessage(TTakeOffCheck::BadVR), "Vr Speed must be at least 10 knots higher than V1 Speed!");
    EXPECT_STREQ(TakeOffCheckMessage(TTakeOffCheck::BadV2), "V2 Speed must be at least 10 knots higher than Vr Speed!");
}

// Figures handed to FpaImage to build a .fpa image; each number differs from the others, so a
// field read from the wrong place shows up.
TFpaFigures Cub()
{
    TFpaFigures f;
    // The padding must not reach the block: the parsed name is "Piper Cub" with no trailing
    // blanks.
    f.Name = "Piper Cub   ";  // three blanks, then zeros
    f.CruiseSpeed = 73;
    f.CruiseFuel = 4;
    f.CruiseAlt = 8000;
    f.ClimbSpeed = 60;
    f.ClimbRate = 450;
    f.ClimbFuel = 5;
    f.DescentSpeed = 80;
    f.DescentRate = 500;
    f.DescentFuel = 3;
    f.MaxFuel = 12;
    return f;
}

TEST(RtplotAircraftFile, ReadsTheFiguresOfTheLayout)
{
    TAircraftBlock b;
    // Filling with 0x5A first means any byte the parser leaves unwritten differs from the zeroed
    // expectation and fails the comparison below.
    std::memset(&b, 0x5A, sizeof b);
    const std::vector<uint8_t> image = FpaImage(Cub());
    ASSERT_EQ(ParseRtplotAircraft(image.data(), image.size(), b), 0);

    TAircraftBlock expected {};  // record mark, flags, cost, take-off speeds, TotalNm 0
    SetFixedString(expected.Name, "Piper Cub", false);
    expected.CruiseSpeed = 73;
    expected.CruiseFuel = 4;
    expected.CruiseAlt = 8000;
    expected.ClimbSpeed = 60;
    expected.ClimbRate = 450;
    expected.ClimbFuel = 5;
    expected.DescentSpeed = 80;
    expected.DescentRate = 500;
    expected.DescentFuel = 3;
    expected.MaxFuel = 12;
    // The .fpa figures carry no type or reliability: the parser sets ctJet and 100 itself, and
    // everything not listed stays 0.
    expected.CraftType = ctJet;
    expected.Reliability = 100;
    // Compared byte for byte, so the whole block, not just the named fields, must match.
    EXPECT_EQ(std::memcmp(&b, &expected, sizeof b), 0);
}

TEST(RtplotAircraftFile, NamesAndRefusals)
{
    TFpaFigures full = Cub();
    full.Name = std::string(49, 'N');  // no room for a zero: byte 51 is not part of it
    TFpaFigures control = Cub();
    // The length 13 is given so the tab, carriage return and 0x01 all go into the name; the parser
    // drops them and keeps "Tiger Moth".
    control.Name = std::string("Tiger Moth\t\r\x01", 13);
    TFpaFigures old = Cub();
    old.Version = 3;
    std::vector<uint8_t> cut = FpaImage(Cub());
    // At 95 bytes the image is one byte short of complete, which must give ERROR_HANDLE_EOF rather
    // than a partly read block.
    cut.resize(95);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        std::string blockName;
    };
    const Case cases[] = {
        {"full 49-character name", FpaImage(full), 0, std::string(49, 'N')},
        {"control characters at the end", FpaImage(control), 0, "Tiger Moth"},
        {"version 3", FpaImage(old), -3, ""},
        {"one byte short", cut, ERROR_HANDLE_EOF, ""},
        {"one byte", {4}, ERROR_HANDLE_EOF, ""},
        {"empty", {}, ERROR_HANDLE_EOF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a block named "untouched"; only a result of 0 may change it, so a
        // refusal leaves the caller's block as it was.
        TAircraftBlock b = Named("untouched");
        EXPECT_EQ(ParseRtplotAircraft(c.bytes.data(), c.bytes.size(), b), c.result);
        EXPECT_EQ(FixedString(b.Name), c.result == 0 ? c.blockName : "untouched");
    }
}

TEST(RtplotAircraftFile, FileFailuresAreReportedAndLeaveTheBlock)
{
    TTempDir dir;
    TScriptedMessageBoxes boxes;
    // Writes the bytes into the temporary folder and returns the path, so a case can name a file
    // holding exactly those bytes.
    auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
        const std::string path = dir.File(name);
        WriteFileText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    };
    TFpaFigures old = Cub();
    old.Version = 3;
    std::vector<uint8_t> shortImage = FpaImage(Cub());
    shortImage.resize(50);

    struct Case {
        const char* name;
        std::string path;
        int result;
        std::string text;  // the box's text starts so
    };
    const std::string missing = dir.File("none.fpa");
    std::vector<uint8_t> bigImage = FpaImage(Cub());
    // 2^20 + 1 = 1048577 bytes, one past 1 MiB; the message quotes this size.
    bigImage.resize((1u << 20) + 1);
    const std::string big = write("big.fpa", bigImage);
    // Each failure is a result code plus the start of the box text, where the code shows as its
    // number: ERROR_HANDLE_EOF as 38, ERROR_ACCESS_DENIED as 5. A missing file is worded "Can't
    // create file".
    const Case cases[] = {
        {"good", write("cub.fpa", FpaImage(Cub())), 0, ""},
        {"missing", missing, ERROR_FILE_NOT_FOUND, "Can't create file: " + missing + "\rError Code 2"},
        {"older version", write("old.fpa", FpaImage(old)), -3,
         "Can't read from file: " + dir.File("old.fpa") + "\rNot a Rtplot 4.0 aircraft file"},
        {"short", write("short.fpa", shortImage), ERROR_HANDLE_EOF,
         "Can't read from file: " + dir.File("short.fpa") + "\rError Code 38"},
        {"one byte", write("tiny.fpa", {4}), ERROR_HANDLE_EOF,
         "Can't read from file: " + dir.File("tiny.fpa") + "\rError Code 38"},
        {"a folder", dir.Path(), ERROR_ACCESS_DENIED, "Can't read from file: " + dir.Path() + "\rError Code 5"},
        // A device has no end: it is refused, not read.
        {"a device", "/dev/zero", ERROR_ACCESS_DENIED, "Can't read from file: /dev/zero\rError Code 5"},
        {"past 1 MiB", big, ERROR_FILE_TOO_LARGE, big + " is too large to be read (1048577 bytes)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting boxes before the call lets each case check that it added exactly one box, or
        // none on success.
        const size_t before = boxes.Count();
        TAircraftBlock b = Named("untouched");
        EXPECT_EQ(ReadRtplotAircraftFile(c.path, b), c.result);
        if (c.result == 0) {
            EXPECT_EQ(boxes.Count(), before);
            EXPECT_EQ(FixedString(b.Name), "Piper Cub");
            continue;
        }
        ASSERT_EQ(boxes.Count(), before + 1);
        // rfind(text, 0) == 0 checks only that the box text starts with the expected text; the box
        // may add more after it.
        EXPECT_EQ(boxes.Last().Text.rfind(c.text, 0), 0u) << boxes.Last().Text;
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        EXPECT_EQ(FixedString(b.Name), "untouched");
    }
}

// A named pipe without a writer would wait for one for ever if opened as a
// plain file: it is refused at once, and the window never hangs on it.
TEST(RtplotAircraftFile, ANamedPipeIsRefusedWithoutWaiting)
{
    TTempDir dir;
    TScriptedMessageBoxes boxes;
    const std::string pipe = dir.File("pipe.fpa");
    // A FIFO with no writer: opening it for reading as a plain file would block until some writer
    // opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TAircraftBlock b = Named("untouched");
    // The read runs on its own thread, so a hang becomes a timeout failure here instead of a stuck
    // test run.
    auto read = std::async(std::launch::async, [&] { return ReadRtplotAircraftFile(pipe, b); });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not return";
        // A writer that comes and goes ends the wait.
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_EQ(read.get(), ERROR_ACCESS_DENIED);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text.rfind("Can't read from file: " + pipe + "\rError Code 5", 0), 0u)
        << boxes.Last().Text;
    EXPECT_EQ(FixedString(b.Name), "untouched");
}

} // namespace
