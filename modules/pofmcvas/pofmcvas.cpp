// Route export for the Vas FMC: one line per leg of the plan,
// "ident|latitude|longitude|altitude", the altitude given for the first and
// the last leg only. The plan must start and end at an airport.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

namespace {

const char* const Section = "POFMCVAS";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "Vas FMC Files (*.fmc)|*.fmc|All files (*.*)|*.*",
            .DefaultExt = "fmc"};
}

// Degrees with six decimals, the fraction cut (not rounded): the whole
// degrees cut towards zero with the value's sign, then the absolute
// fraction in millionths, so -0.5 reads "-0.500000".
void vas_coordinate_text(char* buffer, size_t size, double degrees)
{
    const double whole = std::trunc(degrees);
    const long millionths = static_cast<long>(std::fabs(degrees - whole) * 1000000.0);
    std::snprintf(buffer, size, "%s%ld.%06ld", degrees < 0 ? "-" : "", std::labs(static_cast<long>(whole)),
                  millionths);
}

// "ident|latitude|longitude|altitude"; the legs between the airports carry
// the altitude 0.
std::string Line(const TLegRecord& leg, int index, int count)
{
    char latitude[64];
    char longitude[64];
    vas_coordinate_text(latitude, sizeof latitude, leg.nLatY);
    vas_coordinate_text(longitude, sizeof longitude, leg.nLonX);
    const std::string altitude = index == 0 || index == count - 1 ? module_format("%0.0f", leg.nAlt) : "0";
    return module_format("%s|%s|%s|%s\r\n", leg_ident_text(leg).c_str(), latitude, longitude, altitude.c_str());
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    return finish_export(write_plan_lines(window, fileName, Line), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
