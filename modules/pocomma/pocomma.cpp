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
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = FolderKey;
    t.FilterText = "CDF Files (*.txt)|*.txt|All files (*.*)|*.*";
    t.DefaultExt = "txt";
    return t;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    const int error = write_waypoint_table(window, fileName, waypoint_table_style::comma, '.', ',');
    return finish_export(error, record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
