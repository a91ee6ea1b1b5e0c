// Plan files of the older SquawkBox FMS format, written and read back: a
// header line "departure:destination:cruise speed" and one colon-separated
// line per leg after the departure (kind letter, ident, latitude, longitude,
// 0, altitude, next altitude, next heading), each ended by a bare LF.
//
// The import finds the departure from the header in the host's airport list
// and every line's navaid by its kind letter near its position; what it
// cannot find becomes a user waypoint.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "modules/modlib/importtext.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "modules/posqbold/sbpplan.h"
#include "plan/kvxmsgs.h"
#include "plan/planrecs.h"
#include "platform/records.h"

namespace {

const char* const Section = "POSQBOLD";
const char* const ExportFolderKey = "LastExportPath";
const char* const ImportFolderKey = "LastImportPath";

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = ExportFolderKey;
    t.ImportKey = ImportFolderKey;
    t.FilterText = "Squawkbox Plans (*.sbp)|*.sbp|All files (*.*)|*.*";
    t.DefaultExt = "sbp";
    return t;
}

// ---- Export ----------------------------------------------------------------------

char KindLetter(int kind)
{
    if (IsVorKind(kind))
        return 'V';
    if (IsNdbKind(kind))
        return 'N';
    if (IsIntersectionKind(kind))
        return 'I';
    if (kind == kcAirport)
        return 'A';
    return 'X';  // top of climb, top of descent and the rest
}

// An ident as one field of a line: a colon (or a double quote or a line
// break) in it is written as a blank.
std::string FieldText(const std::string& ident) { return separated_field_text(ident, ":"); }

// The ident without trailing blanks and control characters;
// "mark" when nothing is left.
std::string LineIdent(const TLegRecord& leg)
{
    const std::string ident = rtrim_text(leg_ident_text(leg));
    return ident.empty() ? "mark" : FieldText(ident);
}

// Altitudes are compared in whole feet, the fraction cut towards zero.
long long WholeFeet(double altitude) { return static_cast<long long>(std::trunc(altitude)); }

// "%0.0lf:" when the two whole-feet values differ, else "0:".
std::string ChangedAltitude(double altitude, double before)
{
    return WholeFeet(altitude) != WholeFeet(before) ? module_format("%0.0lf:", altitude) : "0:";
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    const int count = plan_leg_count(window);
    std::vector<TLegRecord> legs;
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            legs.push_back(*leg);
    const auto* aircraft = reinterpret_cast<const TAircraftBlock*>(KvxSendMessage(window, WM_KVX_GET_AIRCRAFT, 0, 0));
    const unsigned cruiseSpeed = aircraft ? aircraft->CruiseSpeed : 0;

    TExportFile file(fileName);
    int error = file.Create();
    if (!error)
        error = file.Printf("%s:%s:%d\n", FieldText(FixedString(legs.front().szId)).c_str(),
                            FieldText(FixedString(legs.back().szId)).c_str(), static_cast<int>(cruiseSpeed));
    // The departure stands in the header only.
    for (size_t i = 1; !error && i < legs.size(); ++i) {
        const TLegRecord& leg = legs[i];
        const bool lastLine = i + 1 == legs.size();
        std::string line = module_format("%c:", KindLetter(leg.wType));
        line += module_format("%-5s:", LineIdent(leg).c_str());
        line += module_format("%lf:%lf:0:", leg.nLatY, leg.nLonX);
        line += ChangedAltitude(leg.nAlt, legs[i - 1].nAlt);
        if (lastLine) {
            line += "0:0\n";
        } else {
            const TLegRecord& next = legs[i + 1];
            line += ChangedAltitude(next.nAlt, leg.nAlt);
            if (next.wCorrectedHdg != leg.wCorrectedHdg) {
                // A heading of 0 is north: the format writes it 360.
                const std::string heading = module_format("%0.0lf", next.wCorrectedHdg);
                line += (heading == "0" || heading == "-0" ? std::string("360") : heading) + "\n";
            } else {
                line += "0\n";
            }
        }
        error = file.Write(line);
    }
    if (!error)
        error = file.Write("\n");
    if (!error)
        error = file.Close();
    if (error)
        return error;
    store_last_folder(record, Section, ExportFolderKey, iniPath);
    return MODULE_OK;
}

// ---- Import ----------------------------------------------------------------------

// Binary search of the host's airports, which come in ascending byte order
// of their ICAO idents, for the ident; -1 when none has it.
int find_airport_by_ident(HWND window, const std::string& ident, int count)
{
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const auto* airport = reinterpret_cast<const TAirportInfo*>(
            KvxSendMessage(window, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(mid), 0));
        if (!airport)
            return -1;
        // std::string compares bytes as unsigned characters.
        const int order = FixedString(airport->Ident).compare(ident);
        if (order == 0)
            return mid;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// The leg of one waypoint line: the navaid of its kind letter near its
// position, or a user waypoint. Letters other than A, N, V, I and X add
// nothing, and neither does a point named as the plan's climb and descent
// points are (the export writes them; the recalculation puts them back).
void AddWaypoint(HWND window, const TSbpWaypoint& w)
{
    if (IsComputedLegIdent(w.Ident))
        return;
    const char* ident = w.Ident.c_str();
    TLegRecord leg;
    bool found = false;
    switch (w.Kind) {
    case 'A':
        if (const TAirportInfo* airport = find_airport_near(window, ident, w.Latitude, w.Longitude)) {
            leg_from_airport(airport, &leg);
            found = true;
        }
        break;
    case 'N':
        if (const _tag_ndb_rec* ndb = find_ndb_near(window, ident, w.Latitude, w.Longitude)) {
            leg_from_ndb(ndb, &leg);
            found = true;
        }
        break;
    case 'V':
        if (const _tag_vor_rec* vor = find_vor_near(window, ident, w.Latitude, w.Longitude)) {
            leg_from_vor(vor, &leg);
            found = true;
        }
        break;
    case 'I':
    case 'X':
        break;
    default:
        return;
    }
    if (found)
        append_leg(window, leg);
    else
        add_user_leg(window, ident, w.Latitude, w.Longitude);
}

// The whole file is read and its header checked before the first leg is
// added, so a file that is refused leaves the plan as it was.
int32_t Import(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    std::string text;
    if (read_import_file(fileName, text) != 0) {
        module_message(window, module_format("Could not open file: %s", fileName ? fileName : "").c_str(), "Error",
                       MB_OK | MB_ICONERROR);
        return MODULE_CANCELLED;
    }
    KvxSendMessage(window, WM_KVX_SET_ALTITUDE_MODE, amAircraft, 0);
    TSbpPlan plan;
    if (!read_sbp_plan(text, plan)) {
        module_message(window,
                       module_format("%s doesn't appear to be a valid Squawkbox plan file", fileName ? fileName : "")
                           .c_str(),
                       "Error", MB_OK | MB_ICONERROR);
        return MODULE_CANCELLED;
    }

    const std::string departure = upper_case_text(plan.Departure);
    const int airports = static_cast<int>(KvxSendMessage(window, WM_KVX_GET_AIRPORT_COUNT, 0, 0));
    const int index = find_airport_by_ident(window, departure, airports);
    if (index >= 0) {
        const auto* airport = reinterpret_cast<const TAirportInfo*>(
            KvxSendMessage(window, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(index), 0));
        if (airport) {
            TLegRecord leg;
            leg_from_airport(airport, &leg);
            append_leg(window, leg);
        }
    }
    for (const TSbpWaypoint& w : plan.Waypoints)
        AddWaypoint(window, w);

    store_last_folder(record, Section, ImportFolderKey, iniPath);
    KvxSendMessage(window, WM_KVX_RECALCULATE_PLAN, 0, 0);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_INFO(Traits())
KVX_MODULE_EXPORT(Export)
KVX_MODULE_IMPORT(Import)
