// Fuzzes the private-profile INI layer (modules.ini, the builder's settings,
// scenery.cfg). Each input is the file: every key of every section must read
// back; writing one key of a new section, and then erasing another section,
// must leave every value of every other section reading as it did, the
// written key reading as written and the erased section gone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fuzzutil.h"
#include "platform/folders.h"
#include "platform/inifiles.h"

namespace {

void Check(bool ok, const char* what) { FuzzCheck(ok, "inifile_fuzz", what); }

// Each read parses the whole file: enough to reach every line of a small
// file without letting a large one cost minutes.
constexpr size_t kMaxSections = 12;
constexpr size_t kMaxKeys = 12;

const char* const kProbeSection = "KvxFuzzProbe";

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Section, key and the value read, for the sections and keys listed.
using TValues = std::map<std::tuple<std::string, std::string>, std::string>;

TValues ReadValues(TIniFile& ini, std::vector<std::string>& sections)
{
    TValues values;
    ini.ReadSections(sections);
    if (sections.size() > kMaxSections)
        sections.resize(kMaxSections);
    for (const std::string& section : sections) {
        std::vector<std::string> keys;
        ini.ReadSection(section, keys);
        if (keys.size() > kMaxKeys)
            keys.resize(kMaxKeys);
        for (const std::string& key : keys) {
            // Two defaults: a key that is there reads the same with either.
            const std::string value = ini.ReadString(section, key, "\x01");
            Check(ini.ReadString(section, key, "\x02") == value, "a listed key does not read");
            values[{section, key}] = value;
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = DataFilePath("inifile_fuzz.ini");
    if (!WriteWhole(path, data, size))
        return 0;
    TIniFile ini(path);
    std::vector<std::string> sections;
    const TValues before = ReadValues(ini, sections);

    try {
        ini.WriteString(kProbeSection, "Probe", "written value");
    } catch (const EIniFileException&) {
        Check(false, "a valid write was refused");
    }
    Check(ini.ReadString(kProbeSection, "Probe", "") == "written value", "the written key does not read back");
    for (const auto& [where, value] : before) {
        const std::string& section = std::get<0>(where);
        if (SameName(section, kProbeSection))
            continue;
        Check(ini.ReadString(section, std::get<1>(where), "\x01") == value, "writing changed another value");
    }

    if (sections.empty() || SameName(sections.front(), kProbeSection))
        return 0;
    const std::string erased = sections.front();
    ini.EraseSection(erased);
    Check(!ini.SectionExists(erased), "an erased section is still there");
    Check(ini.ReadString(kProbeSection, "Probe", "") == "written value", "erasing changed the written key");
    for (const auto& [where, value] : before) {
        const std::string& section = std::get<0>(where);
        if (SameName(section, kProbeSection) || SameName(section, erased))
            continue;
        Check(ini.ReadString(section, std::get<1>(where), "\x01") == value, "erasing changed another value");
    }
    return 0;
}
