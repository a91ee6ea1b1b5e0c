// Waypoint export for the CIVA INS (.awc): a numbered line per leg between
// two dashed lines, positions in degrees and minutes to the tenth. The plan
// must start and end at an airport. The module names itself "CIVA INS"
// whatever its version record says.
#include <cmath>
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"
#include "platform/numbers.h"

namespace {

const char* const Section = "POINSNAV";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "CIVA AWC Files (*.awc)|*.awc|All files (*.*)|*.*",
            .DefaultExt = "awc",
            .DisplayName = "CIVA INS"};
}

// " 51*28.6": whole degrees of the magnitude, whole minutes and the tenth of
// a minute, each cut (not rounded), so a position never reads 60 minutes.
std::string InsDegreesText(double degrees)
{
    const double magnitude = std::fabs(degrees);
    const int64_t whole = Trunc(magnitude);
    const double minutes = (magnitude - static_cast<double>(whole)) * 60.0;
    const int64_t wholeMinutes = Trunc(minutes);
    const int64_t tenths = Trunc((minutes - static_cast<double>(wholeMinutes)) * 10.0);
    return module_format(" %.2lld*%.2lld.%.1lld", static_cast<long long>(whole),
                         static_cast<long long>(wholeMinutes), static_cast<long long>(tenths));
}

} // namespace

// "N 51*28.6"; 0 reads N.
std::string ins_latitude_text(double degrees) { return (degrees >= 0 ? "N" : "S") + InsDegreesText(degrees); }
// "W 00*27.7"; 0 reads E.
std::string ins_longitude_text(double degrees) { return (degrees >= 0 ? "E" : "W") + InsDegreesText(degrees); }

namespace {

const char* const FrameLine = ";--------------------------------\r\n";

std::string Line(const TLegRecord& leg, int index, int)
{
    return module_format("%d %s %s; %d %s\r\n", index + 1, ins_latitude_text(leg.nLatY).c_str(),
                         ins_longitude_text(leg.nLonX).c_str(), index + 1, leg_ident_text(leg).c_str());
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    const int error = write_plan_lines(window, fileName, Line, FrameLine, FrameLine);
    return finish_export(error, record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
