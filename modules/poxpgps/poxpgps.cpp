// Flight-plan export for the ES-GPS of X-Plane (.txt, proposed as fp1.txt):
// the quoted waypoint table the add-on reads (modlib/waypointtable.h).
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/waypointtable.h"

namespace {

const char* const Section = "POXPGPS";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "ES_GPS Files (*.txt)|*.txt|All files (*.*)|*.*",
            .DefaultExt = "txt",
            .DefaultFileName = "fp1.txt"};
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    const int error = write_waypoint_table(window, fileName, waypoint_table_style::xplane_gps, '.', ',');
    return finish_export(error, record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
