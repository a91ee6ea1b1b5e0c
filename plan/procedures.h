// The plan's side of the procedure files: procedure points as legs and legs
// as procedure points, and the conversions that write a stretch of legs into
// an airport's procedure file as a departure, arrival or approach, or as a
// named transition of one of them. The dialogs of plan/ui read their
// controls into these calls; nothing here shows a window.
//
// Procedure types are numbered as the dialogs number them: 0 DP, 1 STAR,
// 2 approach (TProcedureKind of plan/sidstar.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plan/planrecs.h"
#include "plan/sidstar.h"

// The leg kind of a procedure point: DP 15/16/17, STAR 20/21/22, approach
// 27/28/29 for a VOR, an NDB and any other point. 0 for another Type.
uint16_t ProcedureLegKind(int Type, TProcedurePointKind Point);

// A procedure point as a leg of the procedure's type: ident cut to 6 and
// name to 30 characters, position in degrees, the altitude in nAlt,
// nOriginalAlt and nManualAlt, the speed in nManualSpeed and the ground-speed
// field, the frequency in MHz or kHz for a VOR or an NDB. No variation: the
// computation that follows the insertion supplies what it needs.
TLegRecord MakeProcedureLeg(const TProcedurePoint& Point, int Type);

// A leg as the point the conversions write: "N" for the NDB kinds (1, 16, 21,
// 28, 31, 34, 37), "V" for the VOR kinds (3, 15, 20, 27, 30, 33, 36), "I" for
// every other leg; the frequency x 1,000,000 for N and V points; the position
// in globe units; altitude and ground speed rounded.
TProcedurePoint ProcedurePointFromLeg(const TLegRecord& Leg);

// What a conversion did to the file.
enum class TConvertOutcome {
    Written,      // the legs were written and the file saved
    Kept,         // the name existed and the user kept it; the file was saved unchanged
    NoProcedure,  // (transition) no procedure of that name: nothing written
    NoFile,       // (transition) the airport has no procedure file: nothing written
};

// Asked when the name already stands in the file: true replaces it. Gets the
// name as the file holds it.
using TOverwriteQuestion = std::function<bool(const std::string& StoredName)>;

// Writes Legs as the procedure Name of Type into the procedure file of Icao.
// The folder is created when missing. An existing file of the airport, found
// without regard to case, keeps its other procedures; without one, a new file
// "<icao in lower case>.xml" is made. A procedure of the same name (compared
// without regard to case) is replaced only when Ask agrees, and the new one
// goes to the end of its list. Raises EDpStarError when the ident cannot name
// a file or the file cannot be read or saved; the file is then as it was.
TConvertOutcome ConvertToProcedure(const std::vector<TLegRecord>& Legs, const std::string& Icao, int Type,
                                   const std::string& Name, const TOverwriteQuestion& Ask);

// Writes Legs as the transition Transition of the procedure Procedure (the
// first of Type of that name, without regard to case) into the existing
// procedure file of Airport. A transition of the same name is rewritten in
// place when Ask agrees. Nothing is written without a file or a procedure of
// that name. Raises EDpStarError as above.
TConvertOutcome ConvertToTransition(const std::vector<TLegRecord>& Legs, const std::string& Airport, int Type,
                                    const std::string& Procedure, const std::string& Transition,
                                    const TOverwriteQuestion& Ask);

// The names of the procedures of Type in the airport's file, in file order;
// empty when the airport has no file. Raises EDpStarError for a file that
// does not read.
std::vector<std::string> ProcedureNames(const std::string& Airport, int Type);
