// Departure, arrival and approach procedures in the plan: one chosen by name
// from the airport's procedure file replaces the plan's legs of its type, and
// the legs of a type can be removed as a group. A plan holds at most one
// procedure of each type from here.
#include <algorithm>
#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "plan/mainservices.h"
#include "plan/plnobj.h"
#include "plan/procedures.h"
#include "plan/sidstar.h"
#include "platform/numbers.h"

namespace {

struct TProcedureRules {
    bool FirstLeg;           // the airport is the first leg (DP), else the last
    const char* NotAirport;  // error when that leg is no airport
    const char* NoneFound;   // warning, %s the airport's ident
    const char* ListLabel;   // %s the airport's ident
};

// By type: DP, STAR, approach.
const TProcedureRules kRules[3] = {
    {true, "First leg inside flight plan must be an Airport", "No DP are available for %s", "Available DPs (%s)"},
    {false, "Last leg inside flight plan must be an Airport", "No STAR are available for %s", "Available STAR (%s)"},
    {false, "Last leg inside flight plan must be an Airport", "No Approaches are available for %s",
     "Available DPs (%s)"},
};

bool IsOfProcedureType(int Kind, int Type)
{
    for (TProcedurePointKind p : {TProcedurePointKind::ppVor, TProcedurePointKind::ppNdb, TProcedurePointKind::ppOther})
        if (Kind == ProcedureLegKind(Type, p))
            return true;
    return false;
}

// Legs of an approach or its transitions.
bool IsApproachKind(int Kind)
{
    return Kind >= kcApproachVor && Kind <= kcApproachTransFix;
}

}  // namespace

void TFlightPlanObject::InsertDp() { InsertProcedure(pkDP); }
void TFlightPlanObject::InsertStar() { InsertProcedure(pkSTAR); }
void TFlightPlanObject::InsertApproach() { InsertProcedure(pkAPPROACH); }
void TFlightPlanObject::RemoveDp() { RemoveProcedure(pkDP); }
void TFlightPlanObject::RemoveStar() { RemoveProcedure(pkSTAR); }
void TFlightPlanObject::RemoveApproach() { RemoveProcedure(pkAPPROACH); }

void TFlightPlanObject::InsertProcedure(int Type)
{
    if (Locked() || Type < pkDP || Type > pkAPPROACH)
        return;
    const TProcedureRules& rules = kRules[Type];
    if (legs_.empty())
        return ShowWarning("Need at least one leg within flight plan for DP/STAR/Approach");
    const TLegRecord& airport = rules.FirstLeg ? legs_.front() : legs_.back();
    if (airport.wType != kcAirport)
        return ShowError(rules.NotAirport);
    const std::string ident = LegIdent(airport);

    ForceDpStarFolder();
    std::string path;
    if (!FindDpStarFile(ident, path))
        return ShowWarning(Format(rules.NoneFound, {ident}));
    TXMLDPSTARType document;
    try {
        document = LoadDPSTAR(path);
    } catch (const EDpStarError& e) {
        return ShowError(e.what());
    }
    const TXMLProcedureTypeList procedures = document.Procedures(Type);
    const int count = procedures.Count();
    if (count == 0)
        return ShowWarning(Format(rules.NoneFound, {ident}));

    int row = -1;
    {
        const TDialogLock lock(*this);
        if (!owner_ || !owner_->ChooseProcedure(document, Type + 1, "Insert DP", Format(rules.ListLabel, {ident}), row))
            return;
    }
    if (row < 0 || row >= count)
        row = 0;

    for (int i = LegCount() - 1; i >= 0; --i)
        if (IsOfProcedureType(legs_[static_cast<size_t>(i)].wType, Type))
            legs_.erase(legs_.begin() + i);

    // The first place, among the user's legs (the computed ones are placed
    // anew by the calculation): right after the departure airport, right
    // before the destination, and an arrival before an approach already there.
    std::vector<int> user;
    for (int i = 0; i < LegCount(); ++i)
        if (!IsComputedKind(legs_[static_cast<size_t>(i)].wType))
            user.push_back(i);
    const int n = static_cast<int>(user.size());
    int ordinal = 0;
    if (Type == pkDP) {
        ordinal = std::min(1, n);
    } else if (Type == pkAPPROACH) {
        ordinal = std::max(0, n - 1);
    } else if (n == 1) {
        ordinal = 0;
    } else if (n == 2) {
        ordinal = 1;
    } else {
        ordinal = n - 1;
        while (ordinal > 0 && IsApproachKind(legs_[static_cast<size_t>(user[static_cast<size_t>(ordinal - 1)])].wType))
            --ordinal;
    }
    int at = IndexAfterUserLegs(ordinal);

    const std::string name = procedures.Items(row).description();
    for (int i = 0; i < count; ++i) {
        const TXMLProcedureType procedure = procedures.Items(i);
        if (procedure.description() != name)
            continue;
        // Only the procedure's own points: its transitions are not flown here.
        const TXMLWAYPOINTTypeList points = procedure.WAYPOINT();
        for (int k = 0; k < points.Count(); ++k) {
            TProcedurePoint point;
            if (ReadProcedurePoint(points.Items(k), point))
                InsertLeg(at++, MakeProcedureLeg(point, Type));
        }
        break;
    }
    Calculate();
    RefreshView();
}

void TFlightPlanObject::RemoveProcedure(int Type)
{
    if (Locked())
        return;
    bool removed = false;
    for (int i = LegCount() - 1; i >= 0; --i) {
        if (IsOfProcedureType(legs_[static_cast<size_t>(i)].wType, Type)) {
            legs_.erase(legs_.begin() + i);
            removed = true;
        }
    }
    if (!removed)
        return;
    Calculate();
    RefreshView();
}
