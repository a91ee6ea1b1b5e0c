// Fuzzes opening the settings file: any bytes as kvx35.ini in the data folder,
// then every kind of read over what was found, one write and the save on free.
// A damaged file must be set aside cleanly; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/kvxstore.h"
#include "fuzzutil.h"
#include "platform/folders.h"
#include "platform/streams.h"

namespace {

// Enough to reach every key of a small document without letting a huge one
// turn each run into thousands of look-ups.
constexpr size_t kMaxSections = 32;
constexpr size_t kMaxKeys = 32;

void ReadEveryKind(TDataStore& s, const std::string& section, const std::string& key)
{
    s.ReadString(section, key, "d");
    s.ReadInteger(section, key, 1);
    s.ReadBool(section, key, true);
    s.ReadFloat(section, key, 1.0);
    s.ReadDateTime(section, key, 0.0);
    uint8_t rect[16];
    s.ReadBuffer(section, key, sizeof rect, rect);
    TMemoryStream m;
    s.ReadBinaryStream(section, key, m);
    std::vector<std::string> lines;
    s.ReadStrings(section, key, lines);
    s.ValueExists(section, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietMessageBoxes();  // a damaged file is set aside with a box
    const std::string path = DataFilePath("kvx35.ini");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    try {
        TDataStore s;
        std::vector<std::string> sections;
        s.ReadSections(sections);
        if (sections.size() > kMaxSections)
            sections.resize(kMaxSections);
        for (const std::string& section : sections) {
            s.SectionExists(section);
            std::vector<std::string> keys, lines;
            s.ReadSectionValues(section, lines);
            s.ReadSection(section, keys);
            if (keys.size() > kMaxKeys)
                keys.resize(kMaxKeys);
            for (const std::string& key : keys)
                ReadEveryKind(s, section, key);
        }
        ReadEveryKind(s, "Missing", "Key");
        // Into the first section found, so a key is appended to a parsed element.
        s.WriteInteger(sections.empty() ? std::string("FlightPlan") : sections.front(), "AltitudeMode", 2);
        if (sections.size() > 1)
            s.EraseSection(sections.back());
    } catch (const EIniFileException&) {
        // A file that cannot be read or saved; not a fault of the input.
    }
    return 0;
}
