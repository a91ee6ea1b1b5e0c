// Route export for FS MCP (.rte): a line per leg, the ident in nine
// columns, then latitude and longitude with five decimals. Any plan.
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

namespace {

const char* const Section = "POMCP";
const char* const FolderKey = "LastExportPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "FS MCP Plans (*.rte)|*.rte|All files (*.*)|*.*",
            .DefaultExt = "rte"};
}

std::string Line(const TLegRecord& leg, int, int)
{
    return module_format("%-9s%0.5f %0.5f\r\n", leg_ident_text(leg).c_str(), leg.nLatY, leg.nLonX);
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    return finish_export(write_plan_lines(window, fileName, Line), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
