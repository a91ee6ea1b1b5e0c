// Program export for the ACS GPS (.prg): for every leg an ident line, a name
// line with the navaid's type and frequency, and the position as longitude
// and latitude lines in degrees and minutes. The GPS holds 32 waypoints, so
// the module declares that leg limit; it takes any plan.
#include <string>

#include "core/kvxconst.h"
#include "modules/modlib/coordtext.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

namespace {

const char* const Section = "POACSNAV";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "ACS-GPS Program Files (*.prg)|*.prg|All files (*.*)|*.*",
            .DefaultExt = "prg",
            .LegLimit = 32};
}

// Climb and descent points are named by their kind and end with LF alone;
// every other leg gives its ident in at least five characters.
std::string IdentLine(const TLegRecord& leg, const waypoint_labels& labels)
{
    switch (leg.wType) {
    case kcTopOfClimb:
        return "TOC\n";
    case kcBeginOfDescent:
        return "BOD\n";
    case kcTopAndDescent:
        return "TOC/BOD\n";
    default:
        return module_format("%-5s\r\n", labels.Ident.c_str());
    }
}

std::string NameLine(const TLegRecord& leg, const waypoint_labels& labels)
{
    const char* name = labels.Name.c_str();
    if (IsNdbKind(leg.wType))
        return module_format("%-10s N%.1f\r\n", name, leg.nFreq);
    if (IsVorKind(leg.wType))
        return module_format("%-10s V%.2f\r\n", name, leg.nFreq);
    if (leg.wType == kcIls)
        return module_format("%-10s ILS:%.2f\r\n", name, leg.nFreq);
    if (leg.wType == kcGps)
        return module_format("%-10s, INTX\r\n", name);
    if (IsIntersectionKind(leg.wType) && !IsAirwayKind(leg.wType))  // the fixes of procedures and users
        return module_format("%-10s, FIX\r\n", name);
    return module_format("%-10s\r\n", name);
}

// The ident line, the name line, the longitude and latitude lines and an
// empty line.
std::string Lines(const TLegRecord& leg, int, int)
{
    const waypoint_labels labels = leg_waypoint_labels(leg);
    return IdentLine(leg, labels) + NameLine(leg, labels) +
           module_format("%s\r\n%s\r\n\r\n", acs_coordinate_text(leg.nLonX, true).c_str(),
                         acs_coordinate_text(leg.nLatY, false).c_str());
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    return finish_export(write_plan_lines(window, fileName, Lines), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
