// Waypoint table export for spreadsheets (.csv): a header row and a row per
// leg in the decimal and list separators of the user's locale
// (modlib/waypointtable.h).
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/sysinfo.h"
#include "modules/modlib/waypointtable.h"

namespace {

const char* const Section = "POEXCEL";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "CSV Files (*.csv)|*.csv|All files (*.*)|*.*",
            .DefaultExt = "csv"};
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    // The user's separators, so the spreadsheet reads the numbers as numbers.
    const int error = write_waypoint_table(window, fileName, waypoint_table_style::spreadsheet, locale_decimal_sep(),
                                           locale_list_sep());
    return finish_export(error, record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
