// Route export for the Vas FMC: one line per leg of the plan,
// "ident|latitude|longitude|altitude", the altitude given for the first and
// the last leg only. The plan must start and end at an airport.
#include <string>

#include "modules/modlib/coordtext.h"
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

// The legs between the airports carry the altitude 0.
std::string Line(const TLegRecord& leg, int index, int count)
{
    const std::string altitude = index == 0 || index == count - 1 ? module_format("%0.0f", leg.nAlt) : "0";
    // A bar in the ident would start a field of its own.
    return module_format("%s|%s|%s|%s\r\n", separated_field_text(leg_ident_text(leg), "|").c_str(),
                         vas_coordinate_text(leg.nLatY).c_str(),
                         vas_coordinate_text(leg.nLonX).c_str(), altitude.c_str());
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    return finish_export(write_plan_lines(window, fileName, Line), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
