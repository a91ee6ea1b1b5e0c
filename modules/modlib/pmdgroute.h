// The route file of the PMDG airliners (.rte), which the 737 NG and the
// 747-400 modules write alike: a generator line, the number of legs, an
// airport block for the departure, a block per leg between, an airport
// block for the arrival. Lines end with CR LF.
//
// A position line reads "1 N 51.468750 W 0.468750 <altitude>": the
// hemisphere letter carries the sign, so the degrees are written as
// magnitudes.
#pragma once
#include <cstdint>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "plan/planrecs.h"

// The section both PMDG modules keep their last folder in, under LastPath,
// so a folder used with one is offered by the other.
inline constexpr char PMDG_SECTION[] = "POPMDG";

// Airway codes of a middle leg on an airway: the leg that enters the airway,
// and a leg that continues the airway of the leg before it.
inline constexpr int PMDG_AIRWAY_ENTRY = 2;
inline constexpr int PMDG_AIRWAY_CONTINUED = 5;

// The departure block (the plan's first leg) or, with arrival set, the
// arrival block (its last leg).
void write_airport_block(const TLegRecord& leg, bool arrival, TExportFile& file);
// A middle leg flown direct to its waypoint.
void write_direct_block(const TLegRecord& leg, TExportFile& file);
// A middle leg on an airway (jet route or victor airway), whose name the
// leg's szName holds.
void write_airway_block(const TLegRecord& leg, int airway_code, TExportFile& file);

// The module record of a PMDG module: its own filter, the rest shared.
TModuleTraits pmdg_traits(const char* filter_text);
// module_export of both modules. The plan must start and end at an airport.
int32_t pmdg_export(HWND window, const char* file_name, TModuleRecord* record, const char* ini_path);
