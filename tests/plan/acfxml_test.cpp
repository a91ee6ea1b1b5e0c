// The aircraft list document: the text an export writes (checked against a
// document written by hand), the round trip of every field and both flags,
// what an import makes of odd values, and every refusal with its message.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plan/acf_xml.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/records.h"
#include "platform/savefile.h"
#include "testutil.h"

namespace {

// A heavy jet with most fields given distinct values, so the export and the round trip show each
// field in its own element.
TAircraftBlock Jet()
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    b.Flags = afIsHeavy;
    b.MaxFuel = 5000;
    b.Cost = 1200;
    b.ClimbRate = 2500;
    b.ClimbSpeed = 280;
    b.DescentRate = 2000;
    b.DescentSpeed = 300;
    b.CruiseAlt = 35000;
    b.ClimbFuel = 1500;
    b.CruiseFuel = 1000;
    b.CruiseSpeed = 450;
    b.DescentFuel = 400;
    b.CraftType = ctJet;
    b.Reliability = 95;
    b.V1Speed = 130;
    b.V2Speed = 150;
    b.VRSpeed = 140;
    b.TotalNm = 7;  // stale: the export writes the range instead
    SetFixedString(b.Name, "Test Jet", false);
    return b;
}

// 5000 gal / 1000 gal/h x 450 kt = 2250 NM.
const char* const kJetDocument =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
    "<Aircrafts>\n"
    "  <Aircraft>\n"
    "    <Name>Test Jet</Name>\n"
    "    <MaxFuel>5000</MaxFuel>\n"
    "    <Cost>1200</Cost>\n"
    "    <IsHeavy>true</IsHeavy>\n"
    "    <WantsCopilot>false</WantsCopilot>\n"
    "    <ClimbRate>2500</ClimbRate>\n"
    "    <ClimbFuel>1500</ClimbFuel>\n"
    "    <ClimbSpeed>280</ClimbSpeed>\n"
    "    <CruiseAlt>35000</CruiseAlt>\n"
    "    <CruiseFuel>1000</CruiseFuel>\n"
    "    <CruiseSpeed>450</CruiseSpeed>\n"
    "    <DescentSpeed>300</DescentSpeed>\n"
    "    <DescentFuel>400</DescentFuel>\n"
    "    <DescentRate>2000</DescentRate>\n"
    "    <Reliability>95</Reliability>\n"
    "    <CraftType>0</CraftType>\n"
    "    <V1Speed>130</V1Speed>\n"
    "    <V2Speed>150</V2Speed>\n"
    "    <VRSpeed>140</VRSpeed>\n"
    "    <TotalNm>2250</TotalNm>\n"
    "  </Aircraft>\n"
    "</Aircrafts>\n";

// One Aircraft element with the jet's values; Replace swaps one child's
// whole line ("" drops it).
std::string OneAircraft(const std::string& Child = {}, const std::string& Line = {})
{
    std::string doc = kJetDocument;
    if (!Child.empty()) {
        // Finds the child's line by its four-space indent and opening tag; Child has to name an
        // element present in kJetDocument.
        const size_t at = doc.find("    <" + Child + ">");
        const size_t end = doc.find('\n', at);
        // Replaces end - at + 1 characters, the line with its newline. A new line gets the same
        // indent; an empty Line removes the child altogether.
        doc.replace(at, end - at + 1, Line.empty() ? "" : "    " + Line + "\n");
    }
    return doc;
}

TEST(AircraftList, ExportWritesTheDocumentOfTheFormat)
{
    // The export must match the hand-written document character for character, with TotalNm 2250
    // worked out from fuel and speed instead of the block's stale 7.
    EXPECT_EQ(AircraftListText({Jet()}), kJetDocument);
    // With no aircraft the root is written as an empty element.
    EXPECT_EQ(AircraftListText({}), "<?xml version=\"1.0\" standalone=\"yes\"?>\n<Aircrafts />\n");
}

TEST(AircraftList, RoundTripKeepsEveryFieldAndBothFlags)
{
    TAircraftBlock prop {};
    prop.RecordMark = AircraftRecordMark;
    prop.Flags = afWantsCopilot;
    prop.MaxFuel = 3000000000u;  // past 2^31: written as a negative 32-bit number
    prop.Cost = -5;
    prop.ClimbRate = 65535;
    prop.ClimbSpeed = 1;
    prop.DescentRate = 2;
    prop.DescentSpeed = 3;
    prop.CruiseAlt = 4;
    prop.ClimbFuel = 5;
    prop.CruiseFuel = 6;
    prop.CruiseSpeed = 7;
    prop.DescentFuel = 8;
    prop.CraftType = ctProp;
    prop.Reliability = 9;
    prop.V1Speed = 10;
    prop.V2Speed = 11;
    prop.VRSpeed = 12;
    // Windows-1252 letters travel as UTF-8 and come back as the same bytes.
    SetFixedString(prop.Name, "Fieseler St\xF6rch \x80", false);
    TAircraftBlock both = Jet();
    both.Flags = afIsHeavy | afWantsCopilot;
    // Control characters go out as they are or as references, and come back.
    SetFixedString(both.Name, "Both\rFlags\x01\t", false);

    const std::vector<TAircraftBlock> blocks = {Jet(), prop, both};
    const std::string text = AircraftListText(blocks);
    // 3000000000 - 2^32 = -1294967296, the signed 32-bit reading of the unsigned value.
    EXPECT_NE(text.find("<MaxFuel>-1294967296</MaxFuel>"), std::string::npos);
    // In Windows-1252, 0xF6 is ö and 0x80 is the euro sign; in UTF-8 they become C3 B6 and E2 82
    // AC.
    EXPECT_NE(text.find("<Name>Fieseler St\xC3\xB6rch \xE2\x82\xAC</Name>"), std::string::npos);

    // Reading the exported text back must give the same blocks in the same order.
    const TAircraftListResult read = ReadAircraftList(text);
    ASSERT_EQ(read.Status, TAircraftListStatus::Ok) << read.Detail;
    ASSERT_EQ(read.Aircraft.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(FixedString(blocks[i].Name));
        TAircraftBlock expected = blocks[i];
        expected.TotalNm = 0;  // never read back
        // Whole blocks are compared byte for byte, so flags, record mark and every byte of the
        // name must come back as they went out.
        EXPECT_EQ(std::memcmp(&read.Aircraft[i], &expected, sizeof expected), 0);
    }
}

TEST(AircraftList, ImportTakesValuesAsTheFormatSays)
{
    struct Case {
        const char* name;
        std::string child;
        std::string line;
        std::function<void(const TAircraftBlock&)> check;
    };
    const std::string seventy(70, 'x');
    // Each case replaces one child of the jet's document, or none, then checks one thing on the
    // single aircraft read. Blanks and a newline around a number are accepted; truth values read
    // without case, and 0 reads as false.
    const Case cases[] = {
        {"name cut to 63 characters", "Name", "<Name>" + seventy + "</Name>",
         [&](const TAircraftBlock& b) {
             // A name keeps its first 63 characters, and index 63 holds a zero.
             EXPECT_EQ(FixedString(b.Name), std::string(63, 'x'));
             EXPECT_EQ(b.Name[63], '\0');
         }},
        {"name whose text begins at the 63rd character", "Name", "<Name>" + std::string(62, ' ') + "Jet</Name>",
         [](const TAircraftBlock& b) { EXPECT_EQ(FixedString(b.Name), std::string(62, ' ') + "J"); }},
        {"heavy true, copilot false: flags 1", "", "", [](const TAircraftBlock& b) { EXPECT_EQ(b.Flags, 1u); }},
        {"climb rate keeps its low 16 bits", "ClimbRate", "<ClimbRate>70000</ClimbRate>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.ClimbRate, 4464); }},
        {"negative 16-bit value wraps", "V1Speed", "<V1Speed>-1</V1Speed>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.V1Speed, 65535); }},
        {"blanks around a number", "CruiseAlt", "<CruiseAlt> 12000\n</CruiseAlt>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.CruiseAlt, 12000u); }},
        {"truth value in capitals", "WantsCopilot", "<WantsCopilot>TRUE</WantsCopilot>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.Flags, 3u); }},
        {"truth value as a number", "IsHeavy", "<IsHeavy>0</IsHeavy>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.Flags, 0u); }},
        {"TotalNm is never read", "TotalNm", "<TotalNm>lots</TotalNm>",
         [](const TAircraftBlock& b) { EXPECT_EQ(b.TotalNm, 0); }},
        {"TotalNm may be missing", "TotalNm", "", [](const TAircraftBlock& b) { EXPECT_EQ(b.TotalNm, 0); }},
        {"record mark set", "", "", [](const TAircraftBlock& b) { EXPECT_EQ(b.RecordMark, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh document, so edits never carry over from one case to the next.
        const TAircraftListResult read = ReadAircraftList(OneAircraft(c.child, c.line));
        ASSERT_EQ(read.Status, TAircraftListStatus::Ok) << read.Detail;
        ASSERT_EQ(read.Aircraft.size(), 1u);
        c.check(read.Aircraft[0]);
    }
}

TEST(AircraftList, RefusalsNameTheFileAndTheFaultAndTakeNothing)
{
    const std::string file = "/data/list.xml";
    const std::string good = OneAircraft();
    // A second aircraft with a blank name; having no usable name, it is named in the message by
    // its position, "#2".
    std::string twoWithBadSecond = kJetDocument;
    twoWithBadSecond.insert(twoWithBadSecond.find("</Aircrafts>"), "  <Aircraft><Name>   </Name></Aircraft>\n");
    std::string controls;
    // 63 character references to U+0001; each becomes one character once read, filling all 63
    // places a name keeps.
    for (int i = 0; i < 63; ++i)
        controls += "&#1;";
    struct Case {
        const char* name;
        std::string text;
        TAircraftListStatus status;
        std::string message;  // the whole text, or its start for parse errors
    };
    // Messages other than parse errors are checked in full: file, element, the value in quotes or
    // "(missing)", and the aircraft by name. A value or name longer than 40 characters is cut to
    // 40 and followed by "...".
    const Case cases[] = {
        {"not well-formed", "<Aircrafts><Aircraft></Aircrafts>", TAircraftListStatus::ParseError,
         "Parse error in /data/list.xml\r"},
        {"empty file", "", TAircraftListStatus::ParseError, "Parse error in /data/list.xml\r"},
        {"another root", "<?xml version=\"1.0\"?>\n<KvxFlightPlan/>\n", TAircraftListStatus::NotAList,
         "/data/list.xml is not an aircraft list."},
        {"integer with letters", OneAircraft("MaxFuel", "<MaxFuel>12x</MaxFuel>"), TAircraftListStatus::BadValue,
         "/data/list.xml: bad value MaxFuel=\"12x\" in aircraft Test Jet."},
        {"integer past 32 bits", OneAircraft("CruiseAlt", "<CruiseAlt>4294967296</CruiseAlt>"),
         TAircraftListStatus::BadValue,
         "/data/list.xml: bad value CruiseAlt=\"4294967296\" in aircraft Test Jet."},
        {"empty integer", OneAircraft("Cost", "<Cost/>"), TAircraftListStatus::BadValue,
         "/data/list.xml: bad value Cost=\"\" in aircraft Test Jet."},
        {"missing element", OneAircraft("VRSpeed"), TAircraftListStatus::BadValue,
         "/data/list.xml: bad value VRSpeed (missing) in aircraft Test Jet."},
        {"not a truth value", OneAircraft("IsHeavy", "<IsHeavy>maybe</IsHeavy>"), TAircraftListStatus::BadValue,
         "/data/list.xml: bad value IsHeavy=\"maybe\" in aircraft Test Jet."},
        {"blank name, second aircraft", twoWithBadSecond, TAircraftListStatus::BadValue,
         "/data/list.xml: bad value Name=\"\" in aircraft #2."},
        // Only the first 63 characters are kept: a name whose text comes
        // later would be stored blank.
        {"63 blanks before the name", OneAircraft("Name", "<Name>" + std::string(63, ' ') + "Jet</Name>"),
         TAircraftListStatus::BadValue,
         "/data/list.xml: bad value Name=\"" + std::string(40, ' ') + "...\" in aircraft Jet."},
        {"63 control characters before the name", OneAircraft("Name", "<Name>" + controls + "Jet</Name>"),
         TAircraftListStatus::BadValue,
         "/data/list.xml: bad value Name=\"" + std::string(40, '\x01') + "...\" in aircraft " +
             std::string(40, '\x01') + "...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TAircraftListResult read = ReadAircraftList(c.text);
        EXPECT_EQ(read.Status, c.status);
        // A refusal gives no aircraft at all, even when earlier aircraft were valid, as in the
        // "#2" case.
        EXPECT_TRUE(read.Aircraft.empty()) << "a refused list gives no aircraft at all";
        const std::string message = AircraftListErrorText(read, file);
        if (c.status == TAircraftListStatus::ParseError) {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            EXPECT_NE(message.find("line 1"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
    // The unchanged document reads, so each refusal comes from its edit alone.
    EXPECT_EQ(ReadAircraftList(good).Status, TAircraftListStatus::Ok);
}

TEST(AircraftList, FilesReportTheirFailuresAndKeepTheOldFile)
{
    TTempDir dir;
    const std::string path = dir.File("list.xml");
    TScriptedMessageBoxes boxes;

    // Writing one aircraft gives the hand-written document exactly, and reading it back gives the
    // aircraft.
    ASSERT_EQ(WriteAircraftListFile(path, {Jet()}), 0);
    EXPECT_EQ(ReadFileText(path), kJetDocument);
    std::vector<TAircraftBlock> read;
    ASSERT_EQ(ReadAircraftListFile(path, read), 0);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(FixedString(read[0].Name), "Test Jet");

    // A failed export leaves the old file as it was.
    InjectWriteFault(ENOSPC, 10);
    EXPECT_EQ(WriteAircraftListFile(path, {Jet(), Jet()}), ERROR_DISK_FULL);
    ClearWriteFault();
    // After the failed export the file still holds the earlier document.
    EXPECT_EQ(ReadFileText(path), kJetDocument);
    EXPECT_EQ(boxes.Last().Text.rfind("Can't write to file: " + path + "\rError Code 112", 0), 0u)
        << boxes.Last().Text;

    // A refused list: the box, -3, and the caller's aircraft untouched.
    WriteFileText(path, "<Aircrafts>");
    // The caller's vector holds two aircraft beforehand, and the refused read must leave both.
    read.assign(2, Jet());
    EXPECT_EQ(ReadAircraftListFile(path, read), -3);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(boxes.Last().Text.rfind("Parse error in " + path + "\r", 0), 0u);
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);

    // A missing file returns ERROR_FILE_NOT_FOUND and shows code 2 in the box.
    EXPECT_EQ(ReadAircraftListFile(dir.File("missing.xml"), read), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(boxes.Last().Text.rfind("Can't read from file: " + dir.File("missing.xml") + "\rError Code 2", 0), 0u);
}

TEST(AircraftList, BindingAddsAndInsertsAircraftInDocumentOrder)
{
    // Add appends and Insert(i) puts the new aircraft in front of index i, with Insert at Count
    // appending. So B, then A at 0, then C at 2 gives A, B, C.
    auto doc = acf_xml::NewAircraftsDocument();
    acf_xml::TXMLAircraftsType list = doc->Aircrafts();
    list.Add().Set_Name("B");
    list.Insert(0).Set_Name("A");
    list.Insert(2).Set_Name("C");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get_Aircraft(0).Get_Name(), "A");
    EXPECT_EQ(list.Get_Aircraft(1).Get_Name(), "B");
    EXPECT_EQ(list.Get_Aircraft(2).Get_Name(), "C");
    // With 3 aircraft, index 3 is past the end and throws, and so does inserting at 5.
    EXPECT_THROW(list.Get_Aircraft(3), std::out_of_range);
    EXPECT_THROW(list.Insert(5), std::out_of_range);
    // The new aircraft has no MaxFuel set, so reading it throws EConvertError rather than giving
    // 0.
    EXPECT_THROW(list.Get_Aircraft(0).Get_MaxFuel(), EConvertError);
}

} // namespace
