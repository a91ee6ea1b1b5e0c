// Route export for the PSS 757/777 (.b2r): origin, destination and, for
// every leg between them, a block of 22 "wp<n>.<key>=<value>" lines; an
// airway leg names its airway. Lines end with CR LF. The plan must start
// and end at an airport. The module offers the folder of LastPath but never
// stores one.
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "plan/planrecs.h"

namespace {

TModuleTraits Traits()
{
    return {.Section = "POPSS777",
            .ExportKey = "LastPath",
            .FilterText = "PSS Routes (*.b2r)|*.b2r|All files (*.*)|*.*",
            .DefaultExt = "b2r"};
}

// The block of waypoint n; type 2 marks an airway leg, 1 a direct one.
void WriteWaypoint(TExportFile& file, int n, const TLegRecord& leg)
{
    const bool airway = IsAirwayKind(leg.wType);
    file.Printf("wp%d.Type=%d\r\n", n, airway ? 2 : 1);
    file.Printf("wp%d.VIA=%s\r\n", n, airway ? leg_name_text(leg).c_str() : "");
    file.Printf("wp%d.Name=%s\r\n", n, leg_ident_text(leg).c_str());
    file.Printf("wp%d.Lat=%0.6f\r\n", n, leg.nLatY);
    file.Printf("wp%d.Lon=%0.6f\r\n", n, leg.nLonX);
    // Constraints and procedure data the route leaves at their defaults.
    static const char* const fixed[] = {
        "AltType=0",
        "Alt=-1",
        "Alt2=-1",
        "Speed=-1",
        "Mach=-1.000000",
        "proc.MagCourse=0.000000",
        "proc.ArcRadius=1.000000",
        "proc.Distance=1.000000",
        "proc.Bearing=0.000000",
        "proc.RecNav=",
        "proc.Turn=0",
        "proc.Path=0",
        "proc.util_Lat=0.000000",
        "proc.util_Lon=0.000000",
        "proc.RecNav_Lat=0.000000",
        "proc.RecNav_Lon=0.000000",
        "proc.overfly=0",
    };
    for (const char* line : fixed)
        file.Printf("wp%d.%s\r\n", n, line);
}

// The folder of the file is not stored.
int32_t Export(HWND window, const char* fileName, TModuleRecord*, const char*)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    const int count = plan_leg_count(window);

    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    // A failed write makes every later call and Close fail with its code.
    file.Printf("Origin=%s\r\n", leg_ident_text(*plan_leg(window, 0)).c_str());
    file.Printf("Destination=%s\r\n", leg_ident_text(*plan_leg(window, count - 1)).c_str());
    file.Printf("waypoints_number=%d\r\n", count - 2);
    for (int i = 1; i < count - 1; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            WriteWaypoint(file, i - 1, *leg);
    return file.Close();
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
