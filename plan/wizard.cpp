// The wizard's type-ahead and plan building.
#include "plan/wizard.h"

#include <cctype>

#include "core/kvxconst.h"
#include "plan/plannavaids.h"
#include "plan/plnobj.h"

int FindAirportTypeAhead(const IPlanNavaids& Navaids, const std::string& Text)
{
    std::string key = Text.substr(0, 4);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key.empty())
        return -1;
    int low = 0;
    int high = Navaids.Count(kcAirport) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const TAirportInfo* airport = Navaids.Airport(middle);
        if (!airport)
            return -1;
        std::string ident = airport->GetIdent();
        // With four characters the whole ident counts, with fewer its start.
        if (key.size() < 4 && ident.size() > key.size())
            ident.resize(key.size());
        const int order = key.compare(ident);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

bool CreateWizardPlan(TFlightPlanObject& Plan, const IPlanNavaids& Navaids, int Departure, int Destination,
                      const std::function<void()>& BeforeRouting)
{
    if (Plan.Locked() || !Navaids.Airport(Departure) || !Navaids.Airport(Destination))
        return false;
    Plan.Clear();
    Plan.InsertNavaid(0, TPlanNavaidRef{kcAirport, Departure});
    if (Plan.UserLegCount() != 1)
        return false;
    Plan.InsertNavaid(Plan.LegCount(), TPlanNavaidRef{kcAirport, Destination});
    if (Plan.UserLegCount() != 2)
        return false;
    if (BeforeRouting)
        BeforeRouting();
    Plan.AutoRoute();
    Plan.Recalculate();
    return true;
}
