// Waypoint table export as comma-delimited text (.txt): every value in
// double quotes, a header row and a row per leg (modlib/waypointtable.h).
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/waypointtable.h"

namespace {

const char* const Section = "POCOMMA";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "CDF Files (*.txt)|*.txt|All files (*.*)|*.*",
            .DefaultExt = "txt"};
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    const int error = write_waypoint_table(window, fileName, waypoint_table_style::comma, '.', ',');
    return finish_export(error, record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
