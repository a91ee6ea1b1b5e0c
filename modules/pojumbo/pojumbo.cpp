// Flight-plan export for the iFly 747-400 (.fltplan): a head with departure,
// destination and the highest altitude of the plan, then a comma-separated
// line per leg between the airports, naming the airway or DIRECT. Lines end
// with CR LF. The plan must have legs and start and end at an airport.
//
// The format's extension has seven letters, more than the record's default
// extension holds, so the module proposes none; the filter offers
// "*.fltplan".
#include <algorithm>
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "plan/planrecs.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

const char* const Section = "POJUMBO";
const char* const FolderKey = "LastPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "iFly 747-400 flights (*.fltplan)|*.fltplan|All files (*.*)|*.*"};
}

// What the route leaves to the FMC's defaults, after the heading field.
const char* const LineTail =
    ",0,0,0,-1,0.000,0,-1,-1000,-1,000,0,0,0,000.00000,0,0,,-1000,-1,-1,17,0,-1000,-1,-1,17,0,-1000,-1,-1,17,0,"
    "-1000,-1,-1,17,0,-1000,-1000,0,\r\n";

// A text as one field of a line: the format has no quoting, so a comma (or a
// double quote or a line break) in it is written as a blank.
std::string FieldText(const std::string& text) { return separated_field_text(text, ","); }

void WriteWaypoint(TExportFile& file, const TLegRecord& leg)
{
    if (IsAirwayKind(leg.wType))
        file.Printf("%s,2", FieldText(leg_name_text(leg)).c_str());
    else
        file.Write("DIRECT,3");
    const std::string ident = FieldText(leg_ident_text(leg));
    // The wind-corrected heading in whole degrees, cut, in three digits.
    file.Printf(",%s,%s, %0.6f %0.6f,0,0,%.3lld.00000", ident.c_str(), ident.c_str(), leg.nLatY, leg.nLonX,
                static_cast<long long>(Trunc(leg.wCorrectedHdg)));
    file.Write(LineTail);
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    const int count = plan_leg_count(window);
    if (count <= 0) {
        module_message(window, MODULE_TEXT_NO_LEGS, MODULE_CAPTION_ERROR, MB_OK | MB_ICONERROR);
        return MODULE_CANCELLED;
    }
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    double highest = 0;
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            highest = std::max(highest, leg->nAlt);

    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    // A failed write makes every later call and Close fail with its code.
    file.Printf("%s,\r\n%s,\r\n,\r\n", FieldText(leg_ident_text(*plan_leg(window, 0))).c_str(),
                FieldText(leg_ident_text(*plan_leg(window, count - 1))).c_str());
    file.Printf("%0.0f,\r\n", highest);
    file.Write(",\r\n,\r\n,\r\n,\r\n,\r\n,\r\n-1,\r\n,\r\n,\r\n,\r\n,\r\n0,\r\n");
    for (int i = 1; i < count - 1; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            WriteWaypoint(file, *leg);
    return finish_export(file.Close(), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
