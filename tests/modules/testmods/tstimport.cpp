// A test import module over the navaid look-ups: each line of the file is
// "KIND IDENT LATITUDE LONGITUDE" (KIND APT, VOR, NDB or FIX, degrees). A
// navaid found near the position becomes its leg; anything else becomes a
// user waypoint. With CountLegs=1 in its section it reports how many legs it
// read. It reports no version, so its chooser entry is its bare name.
#include <cstdio>
#include <cstring>
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "plan/kvxmsgs.h"

namespace {

const char* const Section = "TSTIMPORT";

// Appends the waypoint as the plan's next leg; false for a line that is no waypoint.
bool AddWaypoint(HWND window, const char* line)
{
    char kind[8] = {};
    char ident[8] = {};
    double lat = 0;
    double lon = 0;
    if (std::sscanf(line, "%7s %7s %lf %lf", kind, ident, &lat, &lon) != 4)
        return false;
    TLegRecord leg;
    bool found = false;
    if (std::strcmp(kind, "APT") == 0) {
        if (const TAirportInfo* airport = find_airport_near(window, ident, lat, lon)) {
            leg_from_airport(airport, &leg);
            found = true;
        }
    } else if (std::strcmp(kind, "VOR") == 0) {
        if (const _tag_vor_rec* vor = find_vor_near(window, ident, lat, lon)) {
            leg_from_vor(vor, &leg);
            found = true;
        }
    } else if (std::strcmp(kind, "NDB") == 0) {
        if (const _tag_ndb_rec* ndb = find_ndb_near(window, ident, lat, lon)) {
            leg_from_ndb(ndb, &leg);
            found = true;
        }
    } else if (std::strcmp(kind, "FIX") == 0) {
        if (const TGpsNode* node = find_gps_near(window, ident, lat, lon)) {
            leg_from_gps(node, &leg);
            found = true;
        }
    }
    if (found)
        KvxSendMessage(window, WM_KVX_ADD_LEG, reinterpret_cast<WPARAM>(&leg), 0);
    else
        add_user_leg(window, ident, lat, lon);
    return true;
}

int32_t Import(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    FILE* file = std::fopen(fileName, "r");
    if (!file) {
        module_message(window, "Can't open the route file", "Error", MB_OK | MB_ICONERROR);
        return MODULE_CANCELLED;
    }
    KvxSendMessage(window, WM_KVX_SET_ALTITUDE_MODE, amAircraft, 0);
    int legs = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file))
        if (AddWaypoint(window, line))
            ++legs;
    std::fclose(file);
    KvxSendMessage(window, WM_KVX_RECALCULATE_PLAN, 0, 0);
    if (module_setting(Section, "CountLegs", "0", iniPath) == "1")
        record->LegCount = legs;
    store_last_folder(record, Section, "LastImportPath", iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_ENTRY int32_t module_info(TModuleRecord* record, HINSTANCE instance, const char* iniPath)
{
    return module_guard([&] {
        TModuleTraits traits;
        traits.Section = Section;
        traits.ExportKey = "LastImportPath";
        traits.FilterText = "Test Waypoints (*.wpt)|*.wpt|All files (*.*)|*.*";
        traits.DefaultExt = "wpt";
        module_info_fill(record, instance, iniPath, traits);
        std::memset(record->VersionText, 0, sizeof record->VersionText);
        return 0;
    });
}

KVX_MODULE_ENTRY int32_t module_import(HWND window, const char* fileName, TModuleRecord* record, int32_t,
                                       const char* iniPath)
{
    return module_guard([&] { return Import(window, fileName, record, iniPath); });
}
