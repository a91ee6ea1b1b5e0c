// Header values, checks and messages shared by the simulator plan files.
#include "plan/simplan.h"

#include "core/kvxutils.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

bool SimPlanEndsAreAirports(const std::vector<TLegRecord>& Legs)
{
    return !Legs.empty() && Legs.front().wType == kcAirport && Legs.back().wType == kcAirport;
}

int CheckSimPlanLegs(const std::vector<TLegRecord>& Legs)
{
    if (Legs.empty())
        return spNoLegs;
    if (!SimPlanEndsAreAirports(Legs))
        return spEndsNotAirports;
    return 0;
}

TSimPlanHeader MakeSimPlanHeader(const std::vector<TLegRecord>& Legs, const TDepartureChoice& Choice)
{
    TSimPlanHeader h;
    h.FlightRules = Choice.FlightType != 0 ? "VFR" : "IFR";
    h.RouteType = Choice.RouteType;
    h.DeparturePosition = Choice.StartPosition;
    if (Legs.empty())
        return h;
    // Leg texts are single-byte; the header is UTF-8.
    h.DepartureId = Cp1252ToUtf8(LegIdent(Legs.front()));
    h.DestinationId = Cp1252ToUtf8(LegIdent(Legs.back()));
    h.DepartureName = Cp1252ToUtf8(LegName(Legs.front()));
    h.DestinationName = Cp1252ToUtf8(LegName(Legs.back()));
    h.Title = h.DepartureId + " to " + h.DestinationId;
    h.Description = h.DepartureId + ", " + h.DestinationId;
    h.CruisingAlt = Legs.front().nAlt;
    for (const TLegRecord& leg : Legs)
        if (leg.nAlt > h.CruisingAlt)
            h.CruisingAlt = leg.nAlt;
    return h;
}

void ShowSimPlanReadError(const std::string& FileName, const TSimPlanResult& Result)
{
    if (Result.Ok())
        return;
    if (Result.Code == spNotFsxPlan)
        ShowErrorBoxFmt(NotFsxPlanPattern, {FileName});
    else if (Result.Code == ERROR_FILE_TOO_LARGE && !Result.Detail.empty())
        ShowMessageBox(Result.Detail, {}, MB_OK | MB_ICONERROR);
    else
        ShowOsErrorBox("Can't open file: " + FileName, Result.Code);
}

void ShowSimPlanLeftOut(const std::string& FileName, const TSimPlanResult& Result, bool NoLegs)
{
    if (NoLegs) {
        ShowErrorBoxFmt(NoWaypointFoundPattern, {FileName});
        return;
    }
    if (Result.LeftOut.empty())
        return;
    std::string names;
    for (const std::string& ident : Result.LeftOut)
        names += (names.empty() ? "" : ", ") + ident;
    ShowMessageBox(Format(WaypointsLeftOutPattern, {static_cast<int>(Result.LeftOut.size()), FileName, names}), {},
                   MB_OK | MB_ICONWARNING);
}

void ShowSimPlanSaveError(const std::string& FileName, const TSimPlanResult& Result)
{
    if (Result.Ok() || Result.Code == spNoLegs)
        return;
    if (Result.Code == spEndsNotAirports)
        ShowMessageBox(SimPlanEndsMessage, {}, MB_OK | MB_ICONERROR);
    else
        ShowOsErrorBox("Can't save file: " + FileName, Result.Code);
}
