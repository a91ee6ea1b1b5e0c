// The flight-plan wizard's work without its window: finding an airport by the
// first letters of its ident, and building a plan from a departure and a
// destination airport through the automatic routing.
#pragma once
#include <functional>
#include <string>

class IPlanNavaids;
class TFlightPlanObject;

// Type-ahead over the airports of the loaded database, which lie in ascending
// byte order of their idents: the index of an airport whose ident matches the
// first four characters of Text (upper-cased), or -1 when none does or Text
// is empty. Fewer than four characters match as a prefix, which finds one of
// the airports beginning with them (a binary search, not the first in order).
int FindAirportTypeAhead(const IPlanNavaids& Navaids, const std::string& Text);

// Replaces the plan with the airports Departure and Destination (indexes of
// the airports of Navaids) and routes the gap between them. False when the
// plan does not hold both airports afterwards (a speed-and-altitude question
// was cancelled in manual mode, or the plan was busy): nothing is routed then.
// BeforeRouting, when set, runs once both airports are in.
bool CreateWizardPlan(TFlightPlanObject& Plan, const IPlanNavaids& Navaids, int Departure, int Destination,
                      const std::function<void()>& BeforeRouting = {});
