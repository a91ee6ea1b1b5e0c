// The map colour record, the colour-schemes document and the default
// schemes file of the data folder.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "map/colorschemesfile.h"
#include "map/map_color_scheme.h"
#include "map/mapcolors.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

// The attributes of the default scheme in the order a new file lists them,
// with the colours as the file writes them (decimal of 0x00BBGGRR).
const std::vector<std::pair<std::string, std::string>> DefaultSchemeAttributes = {
    {"Name", "Default"},
    {"GlobeColor", "16711680"},
    {"LandFillColor", "8454079"},
    {"LandOutLineColor", "32896"},
    {"GridColor", "12632256"},
    {"MapBackGroundColor", "0"},
    {"RiversColor", "16711680"},
    {"FlightTrackColor", "8388608"},
    {"LakesFillColor", "16711680"},
    {"LakesOutlineColor", "16711680"},
    {"FlightPlanColor", "8388608"},
    {"GpsColor", "8421376"},
    {"GpsTextColor", "0"},
    {"NdbColor", "65280"},
    {"NdbTextColor", "0"},
    {"VorColor", "8388608"},
    {"VorTextColor", "0"},
    {"IlsColor", "255"},
    {"IlsTextColor", "0"},
    {"JrteColor", "16711935"},
    {"JrteTextColor", "128"},
    {"VictorColor", "33023"},
    {"VictorTextColor", "128"},
    {"MarkersColor", "8388608"},
    {"MarkersTextColor", "0"},
    {"AirportsTextColor", "0"},
    {"AirportsColor", "14811135"},
    {"SelectionColor", "8454143"},
    {"RailRoadsColor", "32896"},
    {"RoadsColor", "12632256"},
    {"FpTextColor", "0"},
    {"CCColor", "8404992"},
    {"CCTextColor", "0"},
    {"CitiesColor", "0"},
};

std::vector<std::pair<std::string, std::string>> Attributes(pugi::xml_node n)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value());
    return out;
}

// UTF-16 little-endian bytes after a byte-order mark, as UTF-8.
std::string FromUtf16Le(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    return QString::fromStdU16String(units).toStdString();
}

int32_t At(const TMapColorRecord& r, size_t offset)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 4);
    return v;
}

} // namespace

TEST(TMapColorRecord, NamesReachTheirOffsets)
{
    // Distinct values at every offset, so a name bound to the wrong member shows.
    TMapColorRecord r;
    for (size_t off = 0; off < sizeof r; off += 4) {
        const int32_t v = static_cast<int32_t>(1000 + off);
        std::memcpy(reinterpret_cast<char*>(&r) + off, &v, 4);
    }
    struct Case { const char* name; size_t offset; };
    const Case cases[] = {
        {"GlobeColor", 0},        {"LandOutLineColor", 8},  {"MapBackGroundColor", 16},
        {"LakesOutlineColor", 32}, {"IlsColor", 64},         {"AirportsTextColor", 96},
        {"SelectionColor", 100},  {"AirportsColor", 104},   {"RoadsColor", 108},
        {"RailRoadsColor", 112},  {"FpTextColor", 116},     {"CitiesColor", 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMapColorField* f = FindMapColorField(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(r.*f->Member, At(r, c.offset));
    }
    // Names are case-sensitive as the file spells them.
    EXPECT_EQ(FindMapColorField("LandOutlineColor"), nullptr);
    EXPECT_EQ(FindMapColorField("LakesOutLineColor"), nullptr);
    EXPECT_EQ(FindMapColorField("Name"), nullptr);
    EXPECT_EQ(sizeof(TMapColorRecord), 140u);
    EXPECT_EQ(DefaultMapColors.Reserved[0], 0);
    EXPECT_EQ(DefaultMapColors.Reserved[1], 0);
}

TEST(EnsureColorSchemesFile, WritesTheDefaultSchemeInUtf16)
{
    const std::string path = DataFilePath("map_color_schemes.ini");
    EXPECT_EQ(GetColorSchemesFileName(), path);
    std::remove(path.c_str());
    ASSERT_EQ(EnsureColorSchemesFile(), 0);

    const std::string bytes = ReadFileText(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    const std::string text = FromUtf16Le(bytes);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", 0), 0u) << text;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "MapColors");
    EXPECT_TRUE(Attributes(root).empty());
    std::vector<pugi::xml_node> schemes;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        schemes.push_back(n);
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_STREQ(schemes[0].name(), "Scheme");
    EXPECT_EQ(Attributes(schemes[0]), DefaultSchemeAttributes);
    EXPECT_TRUE(schemes[0].first_child().empty());

    // The binding reads the same scheme back into the built-in record.
    auto loaded = LoadMapColors(path);
    ASSERT_EQ(loaded->Count(), 1);
    TMapColorRecord r{};
    loaded->Scheme(0).GetColors(r);
    EXPECT_EQ(std::memcmp(&r, &DefaultMapColors, sizeof r), 0);

    // An existing file, even one that is not XML, is left alone.
    WriteFileText(path, "not xml");
    EXPECT_EQ(EnsureColorSchemesFile(), 0);
    EXPECT_EQ(ReadFileText(path), "not xml");
    std::remove(path.c_str());
}

TEST(EnsureColorSchemesFile, FailedSaveLeavesNoFile)
{
    const std::string path = DataFilePath("map_color_schemes.ini");
    std::remove(path.c_str());
    InjectWriteFault(ENOSPC, 100);
    EXPECT_NE(EnsureColorSchemesFile(), 0);
    ClearWriteFault();
    EXPECT_FALSE(FileExists(path));
    for (const auto& name : ListFolder(GetDataFolder()))
        EXPECT_EQ(name.rfind("map_color_schemes.ini", 0), std::string::npos) << name;
}

TEST(TXMLSchemeType, ColoursByNameAndTheirErrors)
{
    auto doc = NewMapColors();
    TXMLSchemeType s = doc->Add();
    s.SetName("Night");
    s.SetColor("CCColor", -16777216);  // high bit set: written negative
    s.SetColor("GlobeColor", 0x800000);
    s.SetColor("CCColor", 255);  // replaced in place, order kept
    EXPECT_EQ(Attributes(s.Node()),
              (std::vector<std::pair<std::string, std::string>>{{"Name", "Night"}, {"CCColor", "255"}, {"GlobeColor", "8388608"}}));
    s.SetColor("VorColor", -1);
    EXPECT_STREQ(s.Node().attribute("VorColor").value(), "-1");
    EXPECT_EQ(s.GetColor("VorColor"), -1);
    EXPECT_EQ(s.GetName(), "Night");
    EXPECT_THROW(s.SetColor("Bogus", 1), std::invalid_argument);

    struct Case { const char* name; const char* text; };
    const Case bad[] = {{"not a number", "abc"}, {"empty", ""}, {"past 32 bits", "4294967296"}, {"trailing text", "12 px"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        s.Node().attribute("GlobeColor").set_value(c.text);
        EXPECT_THROW(s.GetColor("GlobeColor"), EMapColorSchemeError);
    }
    EXPECT_THROW(s.GetColor("RoadsColor"), EMapColorSchemeError);  // missing

    // A scheme missing colours leaves the record as it was, reserved words included.
    TMapColorRecord r = DefaultMapColors;
    r.Reserved[0] = 0x11223344;
    EXPECT_THROW(s.GetColors(r), EMapColorSchemeError);
    EXPECT_EQ(std::memcmp(&r, &DefaultMapColors, 132), 0);
    EXPECT_EQ(r.Reserved[0], 0x11223344);

    EXPECT_EQ(doc->Count(), 1);
    EXPECT_THROW(doc->Scheme(1), EMapColorSchemeError);
    EXPECT_THROW(doc->Scheme(-1), EMapColorSchemeError);
    doc->Remove(s);
    EXPECT_EQ(doc->Count(), 0);
}

TEST(TXMLMapColorsType, LoadedFileKeepsItsEncodingAndOrder)
{
    TTempDir dir;
    const std::string path = dir.File("schemes.ini");
    {
        auto doc = NewMapColors();
        TXMLSchemeType a = doc->Add();
        a.SetName("Day \xC3\xA9t\xC3\xA9");  // "Day été"
        a.SetColors(DefaultMapColors);
        doc->Add().SetName("Second");
        doc->SetEncoding("UTF-16");
        doc->SaveToFile(path);
    }
    auto doc = LoadMapColors(path);
    EXPECT_EQ(doc->Encoding(), "UTF-16");
    ASSERT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->Scheme(0).GetName(), "Day \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(doc->Scheme(1).GetName(), "Second");
    doc->Remove(doc->Scheme(0));
    doc->SaveToFile(path);
    const std::string bytes = ReadFileText(path);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(LoadMapColors(path)->Count(), 1);

    // UTF-8 when the declaration names no encoding.
    auto plain = NewMapColors();
    plain->SaveToFile(path);
    EXPECT_EQ(ReadFileText(path).rfind("<?xml version=\"1.0\"?>", 0), 0u);

    struct Case { const char* name; std::string content; };
    const Case bad[] = {
        {"not well-formed", "<MapColors><Scheme Name=\"x\"></MapColors>"},
        {"another root", "<?xml version=\"1.0\"?><Colors/>"},
        {"empty", ""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        WriteFileText(path, c.content);
        EXPECT_THROW(LoadMapColors(path), EMapColorSchemeError);
    }
    EXPECT_THROW(LoadMapColors(dir.File("missing.ini")), EMapColorSchemeError);
}
