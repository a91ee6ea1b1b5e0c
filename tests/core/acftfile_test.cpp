// The aircraft block's byte layout and the aircraft file: saving and reading
// back, adding, refusing foreign files untouched, recreating the default
// file, keeping the old file when a save fails, and the status caption.
// File images are built byte by byte here, independent of the code's structs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/acftfile.h"
#include "core/kvxutils.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"
#include "testutil.h"

namespace {

// Runs each test in a data folder of its own.
class AircraftFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("KVX_DATA_DIR");
        savedDataDir_ = old ? old : "";
        ::setenv("KVX_DATA_DIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override
    {
        ClearWriteFault();
        ::setenv("KVX_DATA_DIR", savedDataDir_.c_str(), 1);
    }

    std::string FilePath() const { return dir_.File("aircraft.kvx4"); }
    std::vector<uint8_t> FileBytes() const { return ReadFileBytes(FilePath()); }
    // Everything in the folder: a failed or refused save leaves no temporary file.
    std::vector<std::string> Folder() const { return ListFolder(dir_.Path()); }

    TTempDir dir_;
    std::string savedDataDir_;
};

TAircraftBlock MakeBlock(const std::string& name, uint32_t maxFuel)
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    b.MaxFuel = maxFuel;
    b.CruiseSpeed = 100 + maxFuel;
    b.CraftType = ctProp;
    SetFixedString(b.Name, name, false);
    return b;
}

// The 48-byte head written by hand from the file layout.
std::vector<uint8_t> HandHead(uint32_t selected)
{
    std::vector<uint8_t> h(48, 0);
    PutU32LE(&h[0], 32);
    PutU32LE(&h[4], 0x6FDA902E);
    PutU16LE(&h[8], 4);
    PutU16LE(&h[10], 0);
    PutU32LE(&h[16], 2);
    h[20] = 12;
    std::memcpy(&h[21], "KVX!DB!CORE", 11);
    PutU32LE(&h[32], 48);
    PutU32LE(&h[36], selected);
    return h;
}

std::vector<uint8_t> FileImage(uint32_t selected, const std::vector<TAircraftBlock>& records)
{
    std::vector<uint8_t> bytes = HandHead(selected);
    for (const auto& r : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

struct Enumerated {
    std::vector<TAircraftBlock> records;
    std::vector<int> selected;
    int stopAfter = -1;  // answer false once this many records were seen
};

bool Collect(const TAircraftBlock& record, int index, bool isSelected, void* context)
{
    auto* e = static_cast<Enumerated*>(context);
    EXPECT_EQ(index, static_cast<int>(e->records.size()));
    e->records.push_back(record);
    if (isSelected)
        e->selected.push_back(index);
    return e->stopAfter < 0 || static_cast<int>(e->records.size()) < e->stopAfter;
}

// Save context: hands out its blocks and refuses at refuseAt.
struct Source {
    std::vector<TAircraftBlock> blocks;
    int refuseAt = -1;
};

bool Give(TAircraftBlock& record, int index, void* context)
{
    auto* s = static_cast<Source*>(context);
    if (index == s->refuseAt)
        return false;
    record = s->blocks.at(static_cast<size_t>(index));
    return true;
}

int Save(const std::vector<TAircraftBlock>& blocks, int selected, int refuseAt = -1)
{
    Source s {blocks, refuseAt};
    return SaveAircraftFile(nullptr, static_cast<int>(blocks.size()), selected, &s, Give);
}

// A window caption that records every change.
class FakeCaption : public IStatusCaption {
public:
    explicit FakeCaption(std::string caption) : caption_(std::move(caption)) {}
    std::string GetCaption() const override { return caption_; }
    void SetCaption(const std::string& caption) override
    {
        caption_ = caption;
        history.push_back(caption);
    }
    std::vector<std::string> history;

private:
    std::string caption_;
};

} // namespace

// Values placed at the documented offsets by hand must come out of the
// matching fields, read unsigned.
TEST(AircraftBlock, FieldsSitAtTheirOffsets)
{
    static_assert(sizeof(TAircraftBlock) == 128);
    uint8_t raw[128] = {};
    PutU32LE(raw + 0, 2);
    PutU32LE(raw + 4, 3);
    PutU32LE(raw + 8, 0xF0000001u);  // above INT32_MAX: must stay unsigned
    PutU32LE(raw + 12, static_cast<uint32_t>(-250));
    PutU16LE(raw + 16, 0xFFFE);
    PutU16LE(raw + 18, 250);
    PutU16LE(raw + 20, 1800);
    PutU16LE(raw + 22, 280);
    PutU32LE(raw + 24, 35000);
    PutU32LE(raw + 28, 5000);
    PutU32LE(raw + 32, 3400);
    PutU32LE(raw + 36, 490);
    PutU32LE(raw + 40, 1100);
    PutU16LE(raw + 44, 1);
    PutU16LE(raw + 46, 95);
    PutU16LE(raw + 48, 155);
    PutU16LE(raw + 50, 175);
    PutU16LE(raw + 52, 165);
    PutU16LE(raw + 54, 8256);
    std::memset(raw + 56, 'N', 64);  // full name, no terminator
    raw[120] = 0xAA;

    TAircraftBlock b;
    std::memcpy(&b, raw, sizeof b);
    struct Case { const char* name; long long got; long long want; };
    const Case cases[] = {
        {"record mark", b.RecordMark, 2},
        {"flags", b.Flags, 3},
        {"MaxFuel unsigned", b.MaxFuel, 0xF0000001LL},
        {"Cost signed", b.Cost, -250},
        {"ClimbRate unsigned", b.ClimbRate, 0xFFFE},
        {"ClimbSpeed", b.ClimbSpeed, 250},
        {"DescentRate", b.DescentRate, 1800},
        {"DescentSpeed", b.DescentSpeed, 280},
        {"CruiseAlt", b.CruiseAlt, 35000},
        {"ClimbFuel", b.ClimbFuel, 5000},
        {"CruiseFuel", b.CruiseFuel, 3400},
        {"CruiseSpeed", b.CruiseSpeed, 490},
        {"DescentFuel", b.DescentFuel, 1100},
        {"CraftType", b.CraftType, 1},
        {"Reliability", b.Reliability, 95},
        {"V1Speed", b.V1Speed, 155},
        {"V2Speed", b.V2Speed, 175},
        {"VRSpeed", b.VRSpeed, 165},
        {"TotalNm", b.TotalNm, 8256},
        {"first reserved byte", b.Reserved[0], 0xAA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
    EXPECT_EQ(FixedString(b.Name), std::string(64, 'N'));
}

// Three aircraft with the second selected: 48 + 3 x 128 bytes, the head as
// laid out by hand, and every record back field for field.
TEST_F(AircraftFile, SaveThenReadBack)
{
    const std::vector<TAircraftBlock> blocks = {
        MakeBlock("Cessna 172 Skyhawk", 56),
        MakeBlock(std::string(64, 'X'), 7),  // a full name, stored unterminated
        MakeBlock("Boeing 737-800", 6875),
    };
    ASSERT_EQ(Save(blocks, 1), 0);
    EXPECT_EQ(FileBytes(), FileImage(1, blocks));
    EXPECT_EQ(FileBytes().size(), 48u + 384u);
    EXPECT_EQ(Folder(), std::vector<std::string>{"aircraft.kvx4"});

    Enumerated e;
    ASSERT_EQ(EnumerateAircraftFile(nullptr, Collect, &e), 0);
    ASSERT_EQ(e.records.size(), 3u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&e.records[i], &blocks[i], sizeof(TAircraftBlock)), 0);
    }
    EXPECT_EQ(e.selected, std::vector<int>{1});
    EXPECT_EQ(FixedString(e.records[1].Name), std::string(64, 'X'));

    Enumerated stopped;
    stopped.stopAfter = 2;
    ASSERT_EQ(EnumerateAircraftFile(nullptr, Collect, &stopped), 0);
    EXPECT_EQ(stopped.records.size(), 2u);

    TAircraftBlock got {};
    ASSERT_EQ(ReadSelectedAircraft(nullptr, got), 0);
    EXPECT_EQ(std::memcmp(&got, &blocks[1], sizeof got), 0);
}

TEST_F(AircraftFile, AddSelectsOrAppends)
{
    const std::vector<TAircraftBlock> blocks = {MakeBlock("Piper PA-28 Cherokee", 50),
                                                MakeBlock("Learjet 45", 905), MakeBlock("Airbus A320", 6300)};
    struct Case { const char* name; TAircraftBlock block; uint32_t selected; bool appended; };
    const Case cases[] = {
        // The stored record stays as it was: only the selection moves.
        {"existing name selects it", MakeBlock("Learjet 45", 1), 1, false},
        {"the selected one again", MakeBlock("Airbus A320", 1), 2, false},
        {"new name appends", MakeBlock("Pilatus PC-12", 402), 3, true},
        {"a name differing in case is new", MakeBlock("LEARJET 45", 905), 3, true},
        {"a longer name is new", MakeBlock("Learjet 45 ", 905), 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Save(blocks, 2), 0);
        TScriptedMessageBoxes boxes;
        ASSERT_EQ(AddAircraftToFile(nullptr, c.block), 0);
        std::vector<TAircraftBlock> want = blocks;
        if (c.appended)
            want.push_back(c.block);
        EXPECT_EQ(FileBytes(), FileImage(c.selected, want));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(Folder(), std::vector<std::string>{"aircraft.kvx4"});
    }
}

// A selected index without a record behind it leaves the block as it was.
TEST_F(AircraftFile, SelectedPastTheEndKeepsBlock)
{
    ASSERT_EQ(Save({MakeBlock("A", 1), MakeBlock("B", 2)}, 2), 0);
    TAircraftBlock block = MakeBlock("kept", 99);
    const TAircraftBlock before = block;
    TScriptedMessageBoxes boxes;
    EXPECT_EQ(ReadSelectedAircraft(nullptr, block), 0);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A selected record without the record mark is damaged: the block stays as
// it was (the main window's stays empty), and the file is left alone.
TEST_F(AircraftFile, DamagedSelectedRecordIsNotTaken)
{
    TAircraftBlock garbled = MakeBlock("\x8F\xE2 garbage", 0xDEADBEEF);
    garbled.RecordMark = 0x4A7F1C03;
    const std::vector<TAircraftBlock> blocks = {MakeBlock("Cessna 172 Skyhawk", 56), garbled};
    struct Case { const char* name; uint32_t selected; int result; size_t boxes; };
    const Case cases[] = {
        {"the damaged one selected", 1, -3, 1},
        {"a good one selected", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Save(blocks, static_cast<int>(c.selected)), 0);
        const std::vector<uint8_t> before = FileBytes();
        TScriptedMessageBoxes boxes;
        TAircraftBlock block {};
        EXPECT_EQ(ReadSelectedAircraft(nullptr, block), c.result);
        EXPECT_EQ(FixedString(block.Name), c.result == 0 ? "Cessna 172 Skyhawk" : "");
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Text, "The selected aircraft in " + FilePath() + " is damaged.");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        }
        EXPECT_EQ(FileBytes(), before);
    }
    // Adding an aircraft of the damaged record's name adds it anew.
    ASSERT_EQ(Save(blocks, 0), 0);
    TAircraftBlock mended = MakeBlock(FixedString(garbled.Name), 40);
    TScriptedMessageBoxes boxes;
    ASSERT_EQ(AddAircraftToFile(nullptr, mended), 0);
    EXPECT_EQ(FileBytes(), FileImage(2, {blocks[0], blocks[1], mended}));
}

// Foreign or damaged heads are refused with -3 by every reader, with the
// format box, and the user's file stays byte for byte.
TEST_F(AircraftFile, WrongHeadIsRefusedUntouched)
{
    auto patched = [](size_t at, std::vector<uint8_t> bytes, size_t width, uint32_t value) {
        std::vector<uint8_t> h = HandHead(0);
        if (width == 1)
            h[at] = static_cast<uint8_t>(value);
        else if (width == 2)
            PutU16LE(&h[at], static_cast<uint16_t>(value));
        else
            PutU32LE(&h[at], value);
        h.insert(h.end(), bytes.begin(), bytes.end());
        return h;
    };
    const std::vector<uint8_t> record(128, 0x41);
    std::vector<uint8_t> navDb = patched(10, record, 2, 1);  // minor version 1 ...
    PutU32LE(&navDb[16], 3);                                 // ... and kind 3
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"navigation database head", navDb},
        {"common head size 64", patched(0, record, 4, 64)},
        {"wrong magic", patched(4, record, 4, 0x6FDA902F)},
        {"major version 3", patched(8, record, 2, 3)},
        {"minor version 1", patched(10, record, 2, 1)},
        {"kind plan", patched(16, record, 4, 1)},
        {"tag length 11", patched(20, record, 1, 11)},
        {"shorter than the head", [] { auto h = HandHead(0); h.resize(47); return h; }()},
        {"empty file", {}},
        {"a text file", std::vector<uint8_t>(300, 'a')},
    };
    const std::string wantText = "Can't open file: " + FilePath() + "\rInvalid database format";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(FilePath(), c.bytes);
        TScriptedMessageBoxes boxes;
        TAircraftBlock block = MakeBlock("kept", 1);
        EXPECT_EQ(ReadSelectedAircraft(nullptr, block), -3);
        EXPECT_EQ(FixedString(block.Name), "kept");
        Enumerated e;
        EXPECT_EQ(EnumerateAircraftFile(nullptr, Collect, &e), -3);
        EXPECT_TRUE(e.records.empty());
        EXPECT_EQ(AddAircraftToFile(nullptr, MakeBlock("new", 1)), -3);

        EXPECT_EQ(FileBytes(), c.bytes);
        EXPECT_EQ(Folder(), std::vector<std::string>{"aircraft.kvx4"});
        ASSERT_EQ(boxes.Count(), 3u);
        for (const auto& call : boxes.Calls()) {
            EXPECT_EQ(call.Text, wantText);
            EXPECT_EQ(call.Caption, GetApplicationTitle());
            EXPECT_EQ(call.Flags, unsigned(MB_OK | MB_ICONERROR));
        }
    }
}

// A head-only file (what saving an empty list writes) is a valid empty list,
// and a record cut short at the end is never read: the complete records stay
// usable, and adding writes whole records only.
TEST_F(AircraftFile, EmptyListAndCutRecord)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t records;  // whole records in the file
    };
    const std::vector<TAircraftBlock> two = {MakeBlock("A", 1), MakeBlock("B", 2)};
    std::vector<uint8_t> cut = FileImage(2, two);  // selects the cut record
    cut.insert(cut.end(), 50, 0x5A);
    const Case cases[] = {
        {"head only", HandHead(0), 0},
        {"head and part of a record", [] { auto h = HandHead(0); h.resize(100, 0x5A); return h; }(), 0},
        {"two records and part of a third", cut, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(FilePath(), c.bytes);
        TScriptedMessageBoxes boxes;
        TAircraftBlock block = MakeBlock("kept", 1);
        EXPECT_EQ(ReadSelectedAircraft(nullptr, block), 0);
        EXPECT_EQ(FixedString(block.Name), "kept");
        Enumerated e;
        EXPECT_EQ(EnumerateAircraftFile(nullptr, Collect, &e), 0);
        EXPECT_EQ(e.records.size(), c.records);

        const TAircraftBlock added = MakeBlock("C", 3);
        ASSERT_EQ(AddAircraftToFile(nullptr, added), 0);
        std::vector<TAircraftBlock> want(two.begin(), two.begin() + static_cast<long>(c.records));
        want.push_back(added);
        EXPECT_EQ(FileBytes(), FileImage(static_cast<uint32_t>(c.records), want));
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

// Adding the aircraft that is already selected writes nothing to a whole
// file; a file that ends in a cut record is rewritten without it, so that
// after every successful add the file holds whole records only.
TEST_F(AircraftFile, AddingTheSelectedAircraftLeavesWholeRecords)
{
    const std::vector<TAircraftBlock> two = {MakeBlock("A", 1), MakeBlock("B", 2)};
    const std::vector<uint8_t> whole = FileImage(1, two);
    std::vector<uint8_t> cut = whole;
    cut.insert(cut.end(), 50, 0x5A);
    std::vector<uint8_t> oneByte = whole;
    oneByte.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"whole records", whole},
        {"part of a third record", cut},
        {"one byte of a third record", oneByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(FilePath(), c.bytes);
        TScriptedMessageBoxes boxes;
        ASSERT_EQ(AddAircraftToFile(nullptr, MakeBlock("B", 99)), 0);
        EXPECT_EQ(FileBytes(), whole);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(Folder(), std::vector<std::string>{"aircraft.kvx4"});
    }
}

// With no file, reading recreates the packed default: 7,600 bytes, 59
// aircraft, "Boeing 747-400" selected at index 23.
// Needs the default aircraft file linked into this binary as resource 18846.
TEST_F(AircraftFile, MissingFileIsRecreatedFromDefault)
{
    TScriptedMessageBoxes boxes;
    FakeCaption window("Korvex");
    TAircraftBlock block {};
    ASSERT_EQ(ReadSelectedAircraft(&window, block), 0);
    EXPECT_EQ(FixedString(block.Name), "Boeing 747-400");
    EXPECT_EQ(block.RecordMark, 2);
    EXPECT_EQ(block.CraftType, ctJet);
    EXPECT_EQ(FileBytes().size(), 7600u);
    EXPECT_EQ(window.history, (std::vector<std::string>{"Reading aircraft file...",
                                                        "Recreating default aircraft file...",
                                                        "Reading aircraft file...", "Korvex"}));

    ASSERT_EQ(::unlink(FilePath().c_str()), 0);
    Enumerated e;
    ASSERT_EQ(EnumerateAircraftFile(nullptr, Collect, &e), 0);
    ASSERT_EQ(e.records.size(), 59u);
    EXPECT_EQ(e.selected, std::vector<int>{23});
    // Sound sample data: marked, named once each, a known engine kind, fuel
    // and speeds to plan with.
    std::vector<std::string> names;
    for (const auto& r : e.records) {
        const std::string name = FixedString(r.Name);
        SCOPED_TRACE(name);
        EXPECT_EQ(r.RecordMark, 2);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(r.CraftType, 2);
        EXPECT_LE(r.Reliability, 100);
        EXPECT_GT(r.MaxFuel, 0u);
        EXPECT_GT(r.CruiseFuel, 0u);
        EXPECT_GT(r.CruiseSpeed, 0u);
        EXPECT_GT(r.ClimbRate, 0);
        EXPECT_GT(r.DescentRate, 0);
        EXPECT_GT(r.CruiseAlt, 0u);
        for (const auto& n : names)
            EXPECT_NE(n, name);
        names.push_back(name);
    }
    EXPECT_EQ(boxes.Count(), 0u);

    // Adding recreates it as well, then appends.
    ASSERT_EQ(::unlink(FilePath().c_str()), 0);
    ASSERT_EQ(AddAircraftToFile(nullptr, MakeBlock("Homebuilt", 20)), 0);
    EXPECT_EQ(FileBytes().size(), 7600u + 128u);
}

// A refused record or a failed write leaves the old file whole and no
// temporary file behind.
TEST_F(AircraftFile, FailedSaveKeepsOldFile)
{
    const std::vector<TAircraftBlock> old = {MakeBlock("Old 1", 1), MakeBlock("Old 2", 2)};
    ASSERT_EQ(Save(old, 0), 0);
    const std::vector<uint8_t> before = FileBytes();
    const std::vector<TAircraftBlock> next = {MakeBlock("New 1", 1), MakeBlock("New 2", 2), MakeBlock("New 3", 3)};

    {
        SCOPED_TRACE("callback refuses the third record");
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(Save(next, 0, 2), -4);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    {
        SCOPED_TRACE("disk full while saving");
        TScriptedMessageBoxes boxes;
        InjectWriteFault(ENOSPC, 100);
        EXPECT_EQ(Save(next, 0), ERROR_DISK_FULL);
        ClearWriteFault();
        EXPECT_EQ(FileBytes(), before);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text.rfind("Can't write to file: " + FilePath() + "\rError Code 112\r", 0), 0u);
    }
    {
        SCOPED_TRACE("disk full while adding");
        TScriptedMessageBoxes boxes;
        InjectWriteFault(ENOSPC, 0);
        EXPECT_EQ(AddAircraftToFile(nullptr, MakeBlock("New 1", 1)), ERROR_DISK_FULL);
        ClearWriteFault();
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    {
        SCOPED_TRACE("no callback: nothing written");
        EXPECT_EQ(SaveAircraftFile(nullptr, 5, 0, nullptr, nullptr), 0);
        EXPECT_EQ(EnumerateAircraftFile(nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(FileBytes(), before);
    }
    EXPECT_EQ(Folder(), std::vector<std::string>{"aircraft.kvx4"});
}

// A file that cannot be opened gives its Windows code and the open box.
TEST_F(AircraftFile, UnopenableFileGivesWindowsCode)
{
    ASSERT_EQ(::mkdir(FilePath().c_str(), 0755), 0);  // a folder in the file's place
    TScriptedMessageBoxes boxes;
    TAircraftBlock block {};
    EXPECT_EQ(ReadSelectedAircraft(nullptr, block), ERROR_ACCESS_DENIED);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text.rfind("Can't open file: " + FilePath() + "\rError Code 5\r", 0), 0u);
}

// Each routine shows its status text while it works and puts the caption
// back whole on every way out: success, refusal, a callback that throws.
TEST_F(AircraftFile, StatusCaptionShownAndRestored)
{
    const std::string caption = "Aircraft - " + std::string(300, 'c');  // longer than 256
    ASSERT_EQ(Save({MakeBlock("A", 1)}, 0), 0);
    const auto throwing = [](const TAircraftBlock&, int, bool, void*) -> bool { throw std::runtime_error("x"); };
    const auto refusing = [](TAircraftBlock&, int, void*) { return false; };
    struct Case { const char* name; std::string status; int (*run)(IStatusCaption*); };
    const Case cases[] = {
        {"read", "Reading aircraft file...",
         [](IStatusCaption* w) { TAircraftBlock b {}; return ReadSelectedAircraft(w, b); }},
        {"enumerate", "Recreating default aircraft file...",
         [](IStatusCaption* w) { Enumerated e; return EnumerateAircraftFile(w, Collect, &e); }},
        {"recreate", "Recreating default aircraft file...",
         [](IStatusCaption* w) { RecreateDefaultAircraftFile(w); return 0; }},
        {"add", "Adding craft to file...",
         [](IStatusCaption* w) { return AddAircraftToFile(w, MakeBlock("B", 2)); }},
        {"save", "Saving aircraft file...",
         [](IStatusCaption* w) { Source s {{MakeBlock("A", 1)}}; return SaveAircraftFile(w, 1, 0, &s, Give); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCaption window(caption);
        EXPECT_EQ(c.run(&window), 0);
        EXPECT_EQ(window.history, (std::vector<std::string>{c.status, caption}));
    }

    {
        SCOPED_TRACE("refused file");
        WriteBytes(FilePath(), std::vector<uint8_t>(200, 'z'));
        TScriptedMessageBoxes boxes;
        FakeCaption window(caption);
        TAircraftBlock b {};
        EXPECT_EQ(ReadSelectedAircraft(&window, b), -3);
        EXPECT_EQ(window.GetCaption(), caption);
    }
    {
        SCOPED_TRACE("callback throws");
        ASSERT_EQ(Save({MakeBlock("A", 1)}, 0), 0);
        FakeCaption window(caption);
        EXPECT_THROW(EnumerateAircraftFile(&window, throwing, nullptr), std::runtime_error);
        EXPECT_EQ(window.GetCaption(), caption);
    }
    {
        SCOPED_TRACE("save refused");
        FakeCaption window(caption);
        EXPECT_EQ(SaveAircraftFile(&window, 1, 0, nullptr, refusing), -4);
        EXPECT_EQ(window.history, (std::vector<std::string>{"Saving aircraft file...", caption}));
    }
}
