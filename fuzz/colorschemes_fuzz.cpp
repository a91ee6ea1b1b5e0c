// Fuzzes the colour-schemes file. Each input is map_color_schemes.ini: a
// file that parses must give every scheme's name and colours or a clean
// error for a bad colour; a scheme added and the document saved must read
// back with the same schemes as before, each reading as it did, and the new
// scheme holding exactly the colours given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "map/colorschemesfile.h"
#include "fuzzutil.h"
#include "map/map_color_scheme.h"
#include "map/mapcolors.h"
#include "platform/cp1252.h"

namespace {

void Check(bool ok, const char* what) { FuzzCheck(ok, "colorschemes_fuzz", what); }

// A scheme as read: its name, and its colours or the error of the first bad one.
struct TReadScheme {
    std::string Name;
    bool Good = false;
    TMapColorRecord Colors{};

    bool operator==(const TReadScheme& o) const;
};

// A name that is not UTF-8 cannot survive a change of the file's encoding;
// only the input can have put one there.
bool TReadScheme::operator==(const TReadScheme& o) const
{
    return (Name == o.Name || !IsWellFormedUtf8(Name)) && Good == o.Good &&
           (!Good || std::memcmp(&Colors, &o.Colors, sizeof Colors) == 0);
}

std::vector<TReadScheme> ReadAll(const TXMLMapColorsType& list)
{
    std::vector<TReadScheme> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TXMLSchemeType scheme = list.Scheme(i);
        TReadScheme r;
        r.Name = scheme.GetName();
        try {
            scheme.GetColors(r.Colors);
            r.Good = true;
        } catch (const EMapColorSchemeError&) {
        }
        out.push_back(r);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = GetColorSchemesFileName();
    if (!WriteWhole(path, data, size))
        return 0;
    std::unique_ptr<TXMLMapColorsType> list;
    try {
        list = LoadMapColors(path);
    } catch (const EMapColorSchemeError&) {
        return 0;  // not a schemes document: refused, and nothing to check
    }
    const std::vector<TReadScheme> before = ReadAll(*list);

    TMapColorRecord colors = DefaultMapColors;
    colors.GlobeColor = -1;  // a colour with the high bit set is written negative
    colors.CitiesColor = 0x123456;
    TXMLSchemeType added = list->Add();
    added.SetName("Fuzz \"<&>\" scheme");
    added.SetColors(colors);
    const std::string declared = list->Encoding();
    const int rc = list->Save(path);
    if (rc != 0)
        return 0;  // an encoding the writer does not speak: nothing was written

    std::unique_ptr<TXMLMapColorsType> again;
    try {
        again = LoadMapColors(path);
    } catch (const EMapColorSchemeError&) {
        Check(false, "the saved document does not parse");
    }
    Check(again->Encoding() == declared, "the declared encoding changed");
    std::vector<TReadScheme> after = ReadAll(*again);
    Check(after.size() == before.size() + 1, "a scheme went missing or appeared");
    const TReadScheme last = after.back();
    after.pop_back();
    Check(after == before, "a scheme reads differently after saving");
    Check(last.Good && last.Name == "Fuzz \"<&>\" scheme", "the added scheme does not read back");
    Check(std::memcmp(&last.Colors, &colors, sizeof colors) == 0, "the added scheme's colours changed");
    return 0;
}
