// Flight-plan export for the Abacus EZ-GPS (.fps): a line per leg, latitude
// and longitude with six decimals and the name in double quotes (its own
// double quotes doubled). Any plan.
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

namespace {

const char* const Section = "POABACUS";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "EZ-GPS Plans (*.fps)|*.fps|All files (*.*)|*.*",
            .DefaultExt = "fps"};
}

std::string Line(const TLegRecord& leg, int, int)
{
    return module_format("%0.6f %0.6f %s\r\n", leg.nLatY, leg.nLonX, quoted_field_text(leg_name_text(leg)).c_str());
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    return finish_export(write_plan_lines(window, fileName, Line), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
