// The settings store: the XML layout of the settings file, the text forms of
// every value kind, damaged and missing files, and saving that never loses the
// old file.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "common/testutil.h"
#include "core/kvxstore.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

using Strings = std::vector<std::string>;

// Clears an injected write fault however the test leaves its scope.
struct WriteFaultGuard {
    // Takes an errno value such as ENOSPC; the destructor clears the fault even when an ASSERT
    // leaves the test early.
    explicit WriteFaultGuard(int err) { InjectWriteFault(err); }
    ~WriteFaultGuard() { ClearWriteFault(); }
};

// Every test starts without a settings file in the data folder.
class DataStoreTest : public ::testing::Test {
protected:
    // Cleaning both before and after keeps a file left by one test, or by an earlier failed run,
    // from reaching the next test.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean()
    {
        // Removal errors, such as a missing file, are ignored.
        std::remove(path.c_str());
        std::remove(bad.c_str());
    }
    // Everything in the data folder that belongs to the settings file.
    Strings SettingsFiles() const
    {
        Strings out;
        // This is a prefix match, so any file whose name starts with the settings file name is
        // listed, such as a leftover temporary or set-aside file.
        for (const std::string& n : ListFolder(GetDataFolder()))
            if (n.rfind("kvx35.ini", 0) == 0)
                out.push_back(n);
        return out;
    }

    // The path lies in the data folder, which is where every check of these tests expects
    // TDataStore to read and write.
    const std::string path = DataFilePath("kvx35.ini");
    const std::string bad = path + ".bad";
};

pugi::xml_document Parse(const std::string& file)
{
    pugi::xml_document doc;
    // parse_default drops the XML declaration; parse_declaration keeps it as the first child so
    // the layout test can inspect it.
    const auto r = doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_declaration);
    // EXPECT is used rather than ASSERT because this helper returns a value; the description names
    // the parse error.
    EXPECT_TRUE(r) << r.description();
    return doc;
}

std::string FloatText(const char* mantissa, const char* rest)
{
    // Floats are written with the user's decimal separator, so expected texts are built with the
    // same one.
    return std::string(mantissa) + UserFormatSettings().DecimalSeparator + rest;
}

} // namespace

TEST_F(DataStoreTest, MissingFileGivesDefaultsAndLeavesNoFile)
{
    {
        // The inner scope ends the store's life before the check that no file was created.
        TDataStore s;
        EXPECT_EQ(s.ReadString("Main", "Title", "dflt"), "dflt");
        EXPECT_EQ(s.ReadInteger("Main", "Count", -5), -5);
        EXPECT_TRUE(s.ReadBool("Main", "On", true));
        EXPECT_DOUBLE_EQ(s.ReadFloat("Main", "Scale", 2.25), 2.25);
        uint8_t buf[4] = {9, 9, 9, 9};
        // With no stored value the byte count is 0 and the buffer stays unchanged.
        EXPECT_EQ(s.ReadBuffer("Main", "Rect", 4, buf), 0);
        EXPECT_EQ(buf[0], 9);
        // Pre-filled so the check shows that the listing clears the list before filling it.
        Strings list{"junk"};
        s.ReadSections(list);
        EXPECT_TRUE(list.empty());
        s.ReadStrings("Main", "Lines", list);
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(s.Modified());
    }
    // A store that was never changed writes nothing when freed, not even an empty document.
    EXPECT_TRUE(SettingsFiles().empty());
}

TEST_F(DataStoreTest, WrittenDocumentHasSectionsSectionKeyLayout)
{
    {
        TDataStore s;
        // Freeing the store at the end of the scope writes the file that the following checks
        // read.
        s.WriteInteger("FlightPlan", "AltitudeMode", 2);
    }
    const std::string text = ReadFileText(path);
    // rfind from position 0 tests that the text starts with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>", 0), 0u) << text;
    // Child elements go on new lines, indented by two spaces.
    EXPECT_NE(text.find("\n  <FlightPlan>"), std::string::npos) << "indented: " << text;

    pugi::xml_document doc = Parse(path);
    const pugi::xml_node decl = doc.first_child();
    ASSERT_EQ(decl.type(), pugi::node_declaration);
    EXPECT_STREQ(decl.attribute("version").value(), "1.0");
    EXPECT_STREQ(decl.attribute("standalone").value(), "yes");
    EXPECT_FALSE(decl.attribute("encoding"));

    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Sections");
    const pugi::xml_node section = root.first_child();
    EXPECT_STREQ(section.name(), "FlightPlan");
    EXPECT_FALSE(section.next_sibling());
    const pugi::xml_node key = section.first_child();
    EXPECT_STREQ(key.name(), "AltitudeMode");
    EXPECT_FALSE(key.next_sibling());
    EXPECT_STREQ(key.attribute("value").value(), "2");
    // The value attribute is the key's only attribute.
    EXPECT_FALSE(key.attribute("value").next_attribute());
}

TEST_F(DataStoreTest, ValuesAreStoredInTheirTextForms)
{
    TDataStore s;
    s.WriteBool("K", "True", true);
    s.WriteBool("K", "False", false);
    s.WriteInteger("K", "Negative", -42);
    s.WriteFloat("K", "OneAndHalf", 1.5);
    s.WriteFloat("K", "Negative", -0.000125);
    s.WriteStrings("K", "List", {"a", "b"});
    const uint8_t bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
    s.WriteBuffer("K", "Block", 4, bytes);

    struct Case { const char* name; const char* key; std::string text; };
    // Floats are written in %e form with 14 digits after the separator and a signed three-digit
    // exponent: -0.000125 becomes -1.25000000000000E-004. Under "Negative" the later float
    // replaces the integer. String lists end every item, the last included, with CR LF.
    const Case cases[] = {
        {"bool true", "True", "1"},
        {"bool false", "False", "0"},
        {"negative integer, then float under the same key", "Negative", FloatText("-1", "25000000000000E-004")},
        {"float %e", "OneAndHalf", FloatText("1", "50000000000000E+000")},
        {"string list", "List", "a\r\nb\r\n"},
        {"binary upper-case hex", "Block", "007FA5FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.ReadString("K", c.key, "?"), c.text);
    }
}

TEST_F(DataStoreTest, StoredTextReadsAsTypedValues)
{
    // The file is written by hand so that reading can be tested on texts the store would not
    // produce itself.
    WriteFileText(path,
                  "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                  "<Sections><V>"
                  "<Seven value=\"7\"/><Zero value=\"0\"/><Hex value=\"0x10\"/><HexUpper value=\"0X1f\"/>"
                  "<Neg value=\"-12\"/><Word value=\"abc\"/><Empty value=\"\"/><NoValue/>"
                  "</V></Sections>");
    TDataStore s;
    struct Case { const char* name; const char* key; int32_t asInt; bool asBool; };
    // ReadInteger accepts 0x and 0X hex and falls back to the default for text without a number,
    // an empty value or a missing attribute. ReadBool treats nonzero as true and uses its default
    // in those same cases, which is why those rows read true.
    const Case cases[] = {
        {"seven is true", "Seven", 7, true},
        {"zero is false", "Zero", 0, false},
        {"0x hex", "Hex", 16, true},
        {"0X hex", "HexUpper", 31, true},
        {"negative", "Neg", -12, true},
        {"no number: default", "Word", 99, true},
        {"empty: default", "Empty", 99, true},
        {"no value attribute: default", "NoValue", 99, true},
        {"missing key: default", "Missing", 99, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.ReadInteger("V", c.key, 99), c.asInt);
        EXPECT_EQ(s.ReadBool("V", c.key, true), c.asBool);
    }
    EXPECT_EQ(s.ReadString("V", "NoValue", "dflt"), "dflt");
    // An empty value attribute counts as a value and is returned as empty text; only a missing
    // attribute gives the default.
    EXPECT_EQ(s.ReadString("V", "Empty", "dflt"), "");
    EXPECT_EQ(s.ReadString("v", "Seven", "dflt"), "dflt") << "names are case-sensitive";
}

TEST_F(DataStoreTest, BufferCopiesOnlyAnExactSize)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    TDataStore s;
    s.WriteBuffer("Win", "Rect", 16, bytes);
    // Each byte becomes two upper-case hex digits, in order.
    EXPECT_EQ(s.ReadString("Win", "Rect", ""), "000102030405060708090A0B0C0D0E0F");

    uint8_t exact[16] = {};
    // The return value is the stored byte count.
    EXPECT_EQ(s.ReadBuffer("Win", "Rect", 16, exact), 16);
    EXPECT_EQ(std::memcmp(exact, bytes, 16), 0);

    uint8_t larger[32];
    std::memset(larger, 0xAA, sizeof larger);
    // A larger buffer gets nothing copied, although the stored length, 16, is still returned.
    EXPECT_EQ(s.ReadBuffer("Win", "Rect", 32, larger), 16);
    for (uint8_t b : larger)
        ASSERT_EQ(b, 0xAA) << "buffer must stay untouched";
}

TEST_F(DataStoreTest, MalformedHexReadsAsNoBytes)
{
    struct Case { const char* name; const char* text; int length; };
    // Lower-case digits are accepted. Any other damage makes the whole value unreadable, so a
    // malformed text gives 0 bytes rather than the part before the fault.
    const Case cases[] = {
        {"lower case is hex too", "0a0B", 2},
        {"odd digit count", "ABC", 0},
        {"non-hex pair", "00G1", 0},
        {"blank inside", "00 11", 0},
        {"prefix", "0x00", 0},
        {"empty", "", 0},
    };
    TDataStore s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing the raw text as a string lets any hex form be tested.
        s.WriteString("B", "V", c.text);
        uint8_t buf[2] = {0x55, 0x55};
        EXPECT_EQ(s.ReadBuffer("B", "V", 2, buf), c.length);
        // A fresh stream on each pass, so its size reflects this case alone.
        TMemoryStream m;
        EXPECT_EQ(s.ReadBinaryStream("B", "V", m), c.length);
        EXPECT_EQ(m.Size(), c.length);
        // 0a0B decodes to 0x0A 0x0B; in every failed case the buffer keeps its 0x55 fill.
        EXPECT_EQ(buf[0], c.length == 2 ? 0x0A : 0x55);
    }
}

TEST_F(DataStoreTest, BinaryStreamsUseTheStreamPosition)
{
    TDataStore s;
    TMemoryStream src(std::vector<uint8_t>{1, 2, 3, 4, 5});
    // Writing starts at the stream position, so only the last three bytes are stored.
    src.SetPosition(2);
    s.WriteBinaryStream("S", "Tail", src);
    EXPECT_EQ(s.ReadString("S", "Tail", ""), "030405");

    // Read appends at the position: here after two bytes already there.
    TMemoryStream dst(std::vector<uint8_t>{0xEE, 0xEE});
    // Reading writes at the current position, so seeking to the end appends.
    dst.Seek(0, soEnd);
    EXPECT_EQ(s.ReadBinaryStream("S", "Tail", dst), 3);
    EXPECT_EQ(dst.Data(), (std::vector<uint8_t>{0xEE, 0xEE, 3, 4, 5}));
    // A missing key adds nothing and leaves the stream as it was.
    EXPECT_EQ(s.ReadBinaryStream("S", "Missing", dst), 0);
    EXPECT_EQ(dst.Size(), 5);
}

TEST_F(DataStoreTest, ListingsRunFromLastElementToFirst)
{
    TDataStore s;
    s.WriteString("Keys", "Alpha", "1");
    s.WriteString("Keys", "Beta", "2");
    s.WriteString("Keys", "Gamma", "3");
    // Rewriting Alpha changes only its value; it stays the first element and so comes last in
    // listings.
    s.WriteString("Keys", "Alpha", "one");  // an existing key keeps its place
    // Writing an empty value still creates the section.
    s.WriteString("Other", "X", "");

    Strings list{"junk"};
    s.ReadSection("Keys", list);
    EXPECT_EQ(list, (Strings{"Gamma", "Beta", "Alpha"}));
    s.ReadSectionValues("Keys", list);
    EXPECT_EQ(list, (Strings{"Gamma=3", "Beta=2", "Alpha=one"}));
    s.ReadSections(list);
    // Sections, too, are listed newest first.
    EXPECT_EQ(list, (Strings{"Other", "Keys"}));
    // An unknown section empties the list rather than leaving the previous listing in it.
    s.ReadSection("None", list);
    EXPECT_TRUE(list.empty());
    s.ReadSectionValues("None", list);
    EXPECT_TRUE(list.empty());
}

TEST_F(DataStoreTest, EraseAndDeleteAreWrittenBackOnlyWhenTheyRemoveSomething)
{
    {
        TDataStore s;
        s.WriteString("A", "K1", "1");
        s.WriteString("A", "K2", "2");
        s.WriteString("B", "K", "3");
    }
    {
        TDataStore s;
        // Removing things that do not exist leaves the store unmodified, so freeing it writes
        // nothing.
        s.EraseSection("Missing");
        s.DeleteKey("A", "Missing");
        s.DeleteKey("Missing", "K1");
        EXPECT_FALSE(s.Modified());
        // Erasing an existing section marks the store modified, so freeing it rewrites the file
        // without B.
        s.EraseSection("B");
        EXPECT_TRUE(s.Modified());
    }
    {
        TDataStore s;
        Strings list;
        s.ReadSections(list);
        EXPECT_EQ(list, (Strings{"A"}));
        // Deleting an existing key likewise marks the store modified.
        s.DeleteKey("A", "K1");
        EXPECT_TRUE(s.Modified());
    }
    TDataStore s;
    Strings list;
    s.ReadSectionValues("A", list);
    // Only K2 remains after the previous store was freed.
    EXPECT_EQ(list, (Strings{"K2=2"}));
}

TEST_F(DataStoreTest, DamagedFileIsSetAsideAndReplacedAtTheFirstWrite)
{
    struct Case { const char* name; std::string text; };
    // The empty-file and wrong-root cases show that a file with no content, or a well-formed one
    // with the wrong root, also counts as damaged. The binary case needs the length constructor
    // because it holds a NUL byte.
    const Case cases[] = {
        {"garbage", "garbage"},
        {"empty file", ""},
        {"unclosed root", "<Sections><A><K value=\"1\"/></A>"},
        {"other root", "<?xml version=\"1.0\"?><Settings><A><K value=\"1\"/></A></Settings>"},
        {"two top-level elements", "<Sections/><Sections/>"},
        {"binary", std::string("\x01\x02\xFF\xFE\x00\x41", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        // An older set-aside file is placed first so the checks below can show that it is
        // replaced, not kept.
        WriteFileText(bad, "older damaged file");
        const std::string& content = c.text;
        WriteFileText(path, content);
        TScriptedMessageBoxes boxes;
        {
            TDataStore s;
            // The message is shown while the store is constructed, before any read.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "The settings file " + path + " could not be read and was set aside as " +
                                             bad + ". The program starts with its default settings.");
            EXPECT_EQ(s.ReadString("A", "K", "dflt"), "dflt");
            EXPECT_EQ(s.ReadInteger("A", "K", 5), 5);
            // The damaged file is moved out of the way, so nothing exists under the settings name
            // until the first write.
            EXPECT_FALSE(FileExists(path));
            EXPECT_EQ(ReadFileText(bad), content) << "set aside intact, replacing the older one";
            s.WriteString("A", "K", "new");
        }
        // The first write after setting the file aside produces a fresh document with the expected
        // root.
        pugi::xml_document doc = Parse(path);
        EXPECT_STREQ(doc.document_element().name(), "Sections");
        EXPECT_STREQ(doc.document_element().child("A").child("K").attribute("value").value(), "new");
        EXPECT_EQ(ReadFileText(bad), content);
        { TDataStore again; }
        EXPECT_EQ(boxes.Count(), 1u) << "told when it was set aside, not at every store";
    }
}

TEST_F(DataStoreTest, UnreadableFileGivesDefaultsIsToldOnceAndIsNeverWrittenOver)
{
    // A folder of the file's name stands for any file that cannot be read
    // (the tests run as root, where permissions do not bite).
    TScriptedMessageBoxes boxes;
    // mkdir returns 0 only if nothing already has that name.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    const std::string told = "Can't read the settings file " + path +
                             ": Access is denied. The program starts with its default settings.";
    // Two stores in turn each read defaults, accept a write and save without raising, yet neither
    // replaces the folder.
    for (int i = 0; i < 2; ++i) {
        TDataStore s;
        EXPECT_EQ(s.ReadInteger("A", "K", 5), 5);
        s.WriteInteger("A", "K", 6);
        EXPECT_NO_THROW(s.UpdateFile());
    }
    EXPECT_TRUE(DirectoryExists(path));
    // The only entry with the settings name is the folder itself.
    EXPECT_EQ(SettingsFiles(), Strings{"kvx35.ini"}) << "no temporary file left either";
    ASSERT_EQ(boxes.Count(), 1u) << "told once, not by every store";
    EXPECT_EQ(boxes.Last().Text, told);

    // Once a store has read the file again, a new failure is told again.
    ::rmdir(path.c_str());
    { TDataStore s; }
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    { TDataStore s; }
    // After that success, the next failure is reported again.
    EXPECT_EQ(boxes.Count(), 2u);
    ::rmdir(path.c_str());

    // The XML store on its own still raises for a file it cannot read.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    // The bare XML store throws instead of reporting and falling back to defaults.
    EXPECT_THROW(TXmlIniFile(path, ""), EIniFileException);
    ::rmdir(path.c_str());
}

TEST_F(DataStoreTest, EveryValueKindSurvivesASaveAndReload)
{
    // The strings cover XML special characters, text that already looks like an entity,
    // surrounding blanks, a tab and each line-break form; all must come back unchanged.
    const std::string strings[] = {
        "", "plain", "Zürich – Ω ✈ 東京", "<&>\"'", "a &amp; b", "  padded  ", "tab\there", "cr\rlf\nboth\r\n",
    };
    const int32_t integers[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    // Zero gets a tolerance of 0 below, so it must come back exactly; the smallest normal double
    // checks that tiny exponents survive the text form.
    const double floats[] = {0.0, 1.5, -273.15, 1e-300, -6.02214076e23, 2.2250738585072014e-308};
    std::vector<uint8_t> allBytes(256);
    for (int i = 0; i < 256; ++i)
        allBytes[i] = static_cast<uint8_t>(i);
    // Empty items, the last one included, must survive the CR LF joining.
    const Strings lines{"first", "", "third with  spaces", "ünïcode <&>", ""};
    {
        TDataStore s;
        for (size_t i = 0; i < std::size(strings); ++i)
            s.WriteString("Str", "S" + std::to_string(i), strings[i]);
        for (size_t i = 0; i < std::size(integers); ++i)
            s.WriteInteger("Int", "I" + std::to_string(i), integers[i]);
        s.WriteBool("Bool", "T", true);
        s.WriteBool("Bool", "F", false);
        for (size_t i = 0; i < std::size(floats); ++i)
            s.WriteFloat("Flt", "F" + std::to_string(i), floats[i]);
        s.WriteBuffer("Bin", "All", 256, allBytes.data());
        s.WriteStrings("List", "Lines", lines);
    }
    TDataStore s;
    for (size_t i = 0; i < std::size(strings); ++i) {
        SCOPED_TRACE("string " + std::to_string(i));
        EXPECT_EQ(s.ReadString("Str", "S" + std::to_string(i), "?"), strings[i]);
    }
    for (size_t i = 0; i < std::size(integers); ++i)
        EXPECT_EQ(s.ReadInteger("Int", "I" + std::to_string(i), 7), integers[i]);
    EXPECT_TRUE(s.ReadBool("Bool", "T", false));
    EXPECT_FALSE(s.ReadBool("Bool", "F", true));
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE("float " + std::to_string(i));
        // %e keeps 15 significant digits.
        EXPECT_NEAR(s.ReadFloat("Flt", "F" + std::to_string(i), 7.0), floats[i], std::fabs(floats[i]) * 1e-14);
    }
    std::vector<uint8_t> back(256);
    // All 256 byte values round-trip through hex.
    EXPECT_EQ(s.ReadBuffer("Bin", "All", 256, back.data()), 256);
    EXPECT_EQ(back, allBytes);
    Strings read;
    s.ReadStrings("List", "Lines", read);
    EXPECT_EQ(read, lines);
}

TEST_F(DataStoreTest, StoreThatOnlyReadsNeverTouchesTheFile)
{
    {
        TDataStore s;
        s.WriteString("A", "K", "v");
    }
    struct stat before {};
    // The inode and modification time are recorded so that even a rewrite with identical content
    // would show.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string content = ReadFileText(path);
    {
        TDataStore s;
        Strings list;
        s.ReadSections(list);
        s.ReadSectionValues("A", list);
        s.ReadString("A", "K", "");
        s.ReadInteger("B", "K", 0);
        EXPECT_FALSE(s.Modified());
        // Updating an unmodified store writes nothing.
        s.UpdateFile();
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode shows the file was not replaced by another, for example through a rename.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFileText(path), content);
    EXPECT_EQ(SettingsFiles(), (Strings{"kvx35.ini"}));
}

// Each store holds its own copy of the document: the store freed last rewrites
// the whole file, and what the other one changed is gone.
TEST_F(DataStoreTest, TwoOpenStoresTheLastFreedWins)
{
    // Both stores are created before either writes, so each holds the file as it was, without the
    // other's key.
    auto first = std::make_unique<TDataStore>();
    auto second = std::make_unique<TDataStore>();
    first->WriteString("A", "First", "1");
    second->WriteString("A", "Second", "2");
    first.reset();
    second.reset();
    TDataStore s;
    // The first store was freed first; the second, freed later, wrote its whole copy over it.
    EXPECT_EQ(s.ReadString("A", "First", "lost"), "lost");
    EXPECT_EQ(s.ReadString("A", "Second", ""), "2");
}

TEST_F(DataStoreTest, InvalidElementNamesRaiseAndChangeNothing)
{
    // Names that are not XML names throw, whether used as a section or as a key.
    const char* invalid[] = {"", "1abc", "-x", ".x", "a b", "a<b", "a/b", "a=b", "a\"b", "tab\t"};
    TDataStore s;
    for (const char* name : invalid) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_THROW(s.WriteString(name, "Key", "v"), EXmlIniNameError);
        EXPECT_THROW(s.WriteString("Section", name, "v"), EXmlIniNameError);
        // Reading with an invalid name gives the default instead of throwing.
        EXPECT_EQ(s.ReadString(name, "Key", "dflt"), "dflt");
    }
    EXPECT_FALSE(s.Modified());
    Strings list;
    s.ReadSections(list);
    // The failed key write into "Section" must not create that section.
    EXPECT_TRUE(list.empty()) << "no empty section left behind";

    // Names may start with an underscore or a letter, non-ASCII letters included, and may contain
    // hyphens, dots, digits and colons.
    const char* valid[] = {"_x", "a-b.c9", "ns:key", "Über", "x"};
    for (const char* name : valid) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(s.WriteString(name, name, "v"));
        EXPECT_EQ(s.ReadString(name, name, ""), "v");
    }
}

TEST_F(DataStoreTest, FailedSaveRaisesAndKeepsTheOldFile)
{
    {
        TDataStore s;
        s.WriteString("A", "K", "old");
    }
    const std::vector<uint8_t> before = ReadFileBytes(path);
    {
        TDataStore s;
        s.WriteString("A", "K", "new");
        {
            // The fault lasts only for this inner scope, so the retry below writes normally.
            WriteFaultGuard fault(ENOSPC);
            try {
                s.UpdateFile();
                ADD_FAILURE() << "UpdateFile did not raise";
            } catch (const EIniFileException& e) {
                // The code and text are those the store reports for ENOSPC, with the two parts of
                // the message joined by a CR.
                EXPECT_EQ(e.Code(), 112);
                EXPECT_EQ(std::string(e.what()),
                          "Can't write to file: " + path + "\rThere is not enough space on the disk.");
            }
        }
        // A failed save keeps the store modified and leaves the old file in place with no
        // temporary file.
        EXPECT_TRUE(s.Modified());
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(SettingsFiles(), (Strings{"kvx35.ini"})) << "no temporary file left";
        // With the fault cleared, the same change now saves and clears the modified flag.
        s.UpdateFile();  // the change is still there to save
        EXPECT_FALSE(s.Modified());
    }
    TDataStore s;
    EXPECT_EQ(s.ReadString("A", "K", ""), "new");
}

TEST_F(DataStoreTest, FailedSaveOnFreeIsReportedThroughTheMessageBox)
{
    TScriptedMessageBoxes boxes;
    auto s = std::make_unique<TDataStore>();
    s->WriteString("A", "K", "v");
    {
        WriteFaultGuard fault(ENOSPC);
        // Freeing the store saves it while the fault is active; the failure must reach a message
        // box rather than escape the destructor.
        s.reset();
    }
    ASSERT_EQ(boxes.Count(), 1u);
    const TMessageBoxCall box = boxes.Last();
    EXPECT_EQ(box.Caption, "Korvex");
    EXPECT_EQ(box.Flags, 16u);
    EXPECT_EQ(box.Text, "Can't write to file: " + path + "\rThere is not enough space on the disk.");
    // The failed first save left neither the file nor a temporary one.
    EXPECT_TRUE(SettingsFiles().empty());
}

TEST(XmlIniFile, Utf16EncodingWritesAByteOrderMarkAndReadsBack)
{
    TTempDir dir;
    const std::string file = dir.File("wide.xml");
    {
        TXmlIniFile f(file, "UTF-16");
        f.WriteString("A", "K", "Zürich");
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 4u);
    // A UTF-16 file starts with the little-endian byte order mark FF FE, followed by '<' as the
    // two bytes 3C 00.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], '<');
    EXPECT_EQ(bytes[3], 0);
    // An empty encoding name still reads the UTF-16 file back.
    TXmlIniFile f(file, "");
    EXPECT_EQ(f.ReadString("A", "K", ""), "Zürich");
    // An encoding name the store does not support is rejected at construction.
    EXPECT_THROW(TXmlIniFile(dir.File("x.xml"), "ISO-8859-1"), std::invalid_argument);
}
