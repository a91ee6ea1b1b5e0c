// Route export for the Vas FMC: one line per leg of the plan,
// "ident|latitude|longitude|altitude", the altitude given for the first and
// the last leg only. The plan must start and end at an airport.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "platform/records.h"

namespace {

const char* const Section = "POFMCVAS";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = FolderKey;
    t.FilterText = "Vas FMC Files (*.fmc)|*.fmc|All files (*.*)|*.*";
    t.DefaultExt = "fmc";
    return t;
}

// Degrees with six decimals, the fraction cut (not rounded): the whole
// degrees cut towards zero with the value's sign, then the absolute
// fraction in millionths, so -0.5 reads "-0.500000".
void vas_coordinate_text(char* buffer, size_t size, double degrees)
{
    const double whole = std::trunc(degrees);
    const long millionths = static_cast<long>(std::fabs(degrees - whole) * 1000000.0);
    std::snprintf(buffer, size, "%s%ld.%06ld", degrees < 0 ? "-" : "", std::labs(static_cast<long>(whole)),
                  millionths);
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    const int count = plan_leg_count(window);
    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    for (int i = 0; i < count; ++i) {
        const TLegRecord* leg = plan_leg(window, i);
        if (!leg)
            continue;
        char latitude[64];
        char longitude[64];
        vas_coordinate_text(latitude, sizeof latitude, leg->nLatY);
        vas_coordinate_text(longitude, sizeof longitude, leg->nLonX);
        int error = file.Printf("%s|%s|%s|", FixedString(leg->szId).c_str(), latitude, longitude);
        if (!error)
            error = i == 0 || i == count - 1 ? file.Printf("%0.0f\r\n", leg->nAlt) : file.Write("0\r\n");
        if (error)
            return error;
    }
    if (const int error = file.Close())
        return error;
    store_last_folder(record, Section, FolderKey, iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_ENTRY int32_t module_info(TModuleRecord* record, HINSTANCE instance, const char* iniPath)
{
    return module_guard([&] {
        module_info_fill(record, instance, iniPath, Traits());
        return 0;
    });
}

KVX_MODULE_ENTRY int32_t module_export(HWND window, const char* fileName, TModuleRecord* record, int32_t,
                                       const char* iniPath)
{
    return module_guard([&] { return Export(window, fileName, record, iniPath); });
}
