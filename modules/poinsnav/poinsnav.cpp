// Waypoint export for the CIVA INS (.awc): a numbered line per leg between
// two dashed lines, positions in degrees and minutes to the tenth. The plan
// must start and end at an airport. The module names itself "CIVA INS"
// whatever its version record says.
#include <string>

#include "modules/modlib/coordtext.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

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
