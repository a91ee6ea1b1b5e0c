// Leg records, altitude-mode numbering, kind groups and globe units.
#include "plan/planrecs.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/numbers.h"
#include "platform/records.h"

TLegRecord MakeLegRecord(uint16_t Kind)
{
    TLegRecord leg;
    std::memset(&leg, 0, sizeof leg);
    leg.wType = Kind;
    leg.Size = LegRecordSize;
    return leg;
}

std::string LegIdent(const TLegRecord& Leg) { return FixedString(Leg.szId); }
std::string LegName(const TLegRecord& Leg) { return FixedString(Leg.szName); }
void SetLegIdent(TLegRecord& Leg, std::string_view Ident) { SetFixedString(Leg.szId, Ident, false); }
void SetLegName(TLegRecord& Leg, std::string_view Name) { SetFixedString(Leg.szName, Name, false); }

bool IsAltitudeMode(int64_t Value) { return Value >= amAutomatic && Value <= amManual; }

int AltitudeModeToSetting(TAltitudeMode Mode)
{
    switch (Mode) {
    case amAutomatic: return 1;
    case amAircraft: return 0;
    default: return 2;
    }
}

TAltitudeMode AltitudeModeFromSetting(int64_t Value)
{
    switch (Value) {
    case 1: return amAutomatic;
    case 2: return amManual;
    default: return amAircraft;
    }
}

bool IsAirportLikeKind(int Kind) { return Kind == kcIls || Kind == kcAirport || Kind == kcRunway; }
bool IsComputedKind(int Kind)
{
    return Kind == kcTopOfClimb || Kind == kcBeginOfDescent || Kind == kcTopAndDescent;
}

bool IsDepartureProcedureKind(int Kind) { return Kind >= kcDpVor && Kind <= kcDpFix; }
bool IsArrivalProcedureKind(int Kind) { return Kind >= kcStarVor && Kind <= kcStarFix; }
bool IsProcedureKind(int Kind) { return IsDepartureProcedureKind(Kind) || IsArrivalProcedureKind(Kind); }
int32_t DegreesToGlobeUnits(long double Degrees)
{
    if (std::isnan(Degrees))
        return 0;
    // 398 degrees is past the 32-bit range (397.68...), and keeps the parts
    // below from overflowing their int64 sum.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (Degrees >= 398.0L)
        return static_cast<int32_t>(hi);
    if (Degrees <= -398.0L)
        return static_cast<int32_t>(lo);

    const int64_t degrees = Trunc(Degrees);
    const long double minutesLeft = (Degrees - degrees) * 60.0L;
    const int64_t minutes = Trunc(minutesLeft);
    const long double secondsLeft = (minutesLeft - minutes) * 60.0L;
    const int64_t seconds = Trunc(secondsLeft);
    const int64_t units =
        degrees * 5'400'000 + minutes * 90'000 + seconds * 1'500 + Round((secondsLeft - seconds) * 1'500.0L);
    return static_cast<int32_t>(units < lo ? lo : units > hi ? hi : units);
}

long double GlobeUnitsToDegrees(int32_t Units) { return Units / 5'400'000.0L; }
