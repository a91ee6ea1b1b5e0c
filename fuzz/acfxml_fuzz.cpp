// Fuzzes the aircraft list reader with any text (mostly lists from the
// seeds). Nothing may crash or leak; a refused list gives no aircraft and a
// message; an accepted one gives blocks with the record mark, a named,
// zero-terminated name and no TotalNm, and exporting them and reading the
// export again must give the same blocks byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/kvxutils.h"
#include "plan/acf_xml.h"
#include "platform/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TAircraftListResult read = ReadAircraftList(text);
    if (read.Status != TAircraftListStatus::Ok) {
        if (!read.Aircraft.empty() || AircraftListErrorText(read, "fuzz.xml").empty())
            __builtin_trap();
        return 0;
    }
    for (const TAircraftBlock& b : read.Aircraft) {
        if (b.RecordMark != AircraftRecordMark || b.TotalNm != 0 || b.Name[AircraftNameSize - 1] != 0 ||
            TrimText(FixedString(b.Name)).empty() || (b.Flags & ~uint32_t{afIsHeavy | afWantsCopilot}) != 0)
            __builtin_trap();
    }
    const TAircraftListResult again = ReadAircraftList(AircraftListText(read.Aircraft));
    if (again.Status != TAircraftListStatus::Ok || again.Aircraft.size() != read.Aircraft.size())
        __builtin_trap();
    for (size_t i = 0; i < read.Aircraft.size(); ++i)
        if (std::memcmp(&again.Aircraft[i], &read.Aircraft[i], sizeof(TAircraftBlock)) != 0)
            __builtin_trap();
    return 0;
}
