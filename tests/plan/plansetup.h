// A flight plan wired as the main window wires it, over the small equator
// database of planfixture.h, a recording main window and a nav log without
// a widget, with the fixture aircraft (so the computation places top of
// climb and begin of descent).
#pragma once
#include <string>
#include <vector>

#include "fakemain.h"
#include "planfixture.h"

struct TPlanRig {
    TPlanFixture fx;
    TFakeMainWindow main;
    TFakeNavLogView view;
    TFlightPlanObject plan{nullptr, " ", 0, nullptr};

    TPlanRig()
    {
        main.Plan = &plan;
        plan.SetNavaids(&fx.Navaids);
        plan.SetNavIndex(&fx.Index);
        plan.AttachView(&main, &view);
        plan.DisableRecalc();
        plan.SetAircraft(FixtureAircraft());
        plan.EnableRecalc();
    }

    // Appends fixture airports by their index in the airport table.
    void AddAirports(std::initializer_list<int> Airports)
    {
        for (int a : Airports)
            plan.InsertNavaid(plan.LegCount(), {kcAirport, a});
    }
};

// The idents of the user's legs (computed legs left out), in plan order.
inline std::vector<std::string> UserIdents(const TFlightPlanObject& Plan)
{
    std::vector<std::string> ids;
    for (const TLegRecord& leg : Plan.Legs())
        if (!IsComputedKind(leg.wType))
            ids.push_back(LegIdent(leg));
    return ids;
}

inline bool HasComputedLegs(const TFlightPlanObject& Plan)
{
    for (const TLegRecord& leg : Plan.Legs())
        if (IsComputedKind(leg.wType))
            return true;
    return false;
}
