// The flight plan's files: loading a plan (own file, older binary plan,
// simulator plan), saving it (own file, FSX, FS2004), saving a track and
// inserting one. The formats live in planfile, oldplan, fsplanparser and
// fsxplanfile; here they meet the plan object.
//
// Every read goes into data of its own first and the plan is touched only
// when the whole file has read, so a damaged or foreign file never costs the
// user the plan on screen. Every write goes through a temporary file renamed
// over the target, and only a write that completed clears the modified flag.
#include "plan/plnobj.h"

#include <algorithm>
#include <vector>

#include "core/kvxutils.h"
#include "plan/fsplanparser.h"
#include "plan/fsxplanfile.h"
#include "plan/kvxmsgs.h"
#include "plan/mainservices.h"
#include "plan/oldplan.h"
#include "plan/simplan.h"
#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

// The older format's reader codes as the open-error box words them: a file
// that is not (or no longer) such a plan is an invalid format; system codes
// stay as they are.
TPlanFileResult LegacyReadResult(int Code)
{
    TPlanFileResult r;
    r.Code = Code < 0 ? pfInvalidFormat : Code;
    return r;
}

// An airport at either end of the route sits at its elevation: older files
// kept the cruise altitude there.
void AirportEndsAtElevation(std::vector<TLegRecord>& Legs)
{
    if (Legs.size() < 2)
        return;
    for (TLegRecord* leg : {&Legs.front(), &Legs.back()})
        if (leg->wType == kcAirport)
            leg->nAlt = leg->nOriginalAlt;
}

// A track leg of an older file: its manual speed is the second speed the
// format kept for it, and it carries no manual altitude.
int CollectLegacyTrackLeg(const TLegacyLegRecord& Leg, void* Context, int, int)
{
    TLegRecord rec = LegRecordFromLegacy(Leg);
    rec.nManualSpeed = Leg.SecondSpeed;
    rec.nManualAlt = 0;
    static_cast<std::vector<TLegRecord>*>(Context)->push_back(rec);
    return 1;
}

// Plan commands stay refused while the plan lets window messages or a
// dialog run in the middle of a file operation.
class TDispatchGuard {
public:
    explicit TDispatchGuard(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~TDispatchGuard() { flag_ = false; }
    TDispatchGuard(const TDispatchGuard&) = delete;
    TDispatchGuard& operator=(const TDispatchGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

long double TFlightPlanObject::TOwnLookup::MagneticVariation(long double Lat, long double Lon) const
{
    return plan_.magVar_ ? plan_.magVar_->GetVariation(Lat, Lon) : 0;
}

// ---- helpers of the loads ----------------------------------------------------------

// The main window follows the file's altitude mode with its menu and sets it
// on the plan; without a window (or one that ignores the message) the plan
// takes it itself.
void TFlightPlanObject::TakeAltitudeMode(TAltitudeMode Mode)
{
    if (owner_) {
        SendMessage(owner_->Handle(), WM_KVX_SET_ALTITUDE_MODE, static_cast<WPARAM>(Mode), 0);
        TDispatchGuard guard(dispatching_);
        owner_->ProcessMessages();
    }
    if (AltitudeMode() != Mode)
        SetAltitudeMode(Mode);
}

void TFlightPlanObject::TakeAircraft(const TAircraftBlock& Block)
{
    SetAircraft(Block);
    if (owner_)
        owner_->AddAircraftToFile(Block);
}

// The wind of a leg is the table's entry for its ident: rebuilt from the legs
// as they came from the file (a later leg of the same ident wins). The plan
// document gives angles as -180..180; the table and the wind dialog count
// directions 0..360, so a west wind stays 270 rather than -90.
void TFlightPlanObject::RebuildWindTable()
{
    winds_.Empty();
    for (const TLegRecord& leg : legs_) {
        const double direction = leg.wWindHdg < 0 ? leg.wWindHdg + 360 : leg.wWindHdg;
        winds_.Put(LegIdent(leg), direction, leg.wWindVel);
    }
}

void TFlightPlanObject::FinishLoad()
{
    RebuildWindTable();
    Calculate();
    RefreshView();
    modified_ = false;
    // Also without a nav log, the details line follows the new plan.
    SendPlanChanged();
}

TPlanFileData TFlightPlanObject::PlanFileData() const
{
    TPlanFileData d;
    d.AltitudeMode = calcState_.AltitudeMode;
    d.HasAircraft = true;
    d.Aircraft = aircraft_;
    d.HasAlternate = HasAlternate();
    d.Alternate = alternate_.Leg;
    d.Legs = legs_;
    return d;
}

// ---- loading -----------------------------------------------------------------------

int TFlightPlanObject::LoadFromFile(const std::string& FileName, int FileType)
{
    if (busy_ || dispatching_)
        return ERROR_BUSY;
    switch (FileType) {
    case pokOwnPlan: {
        TPlanFileData data;
        const TPlanFileResult r = ReadPlanFile(FileName, data);
        if (!r.Ok()) {
            ShowPlanFileOpenError(FileName, r);
            return r.Code;
        }
        Clear();
        if (data.HasAltitudeMode)
            TakeAltitudeMode(data.AltitudeMode);
        if (data.HasAircraft)
            TakeAircraft(data.Aircraft);
        for (const TLegRecord& leg : data.Legs)
            AddLeg(leg);
        if (data.HasAlternate)
            alternate_.Leg = data.Alternate;
        loadedSimFormat_ = TSimPlanFormat::Unknown;
        FinishLoad();
        return 0;
    }
    case pokLegacyPlan: {
        TLegacyPlan data;
        if (const int rc = LoadLegacyPlan(FileName, data)) {
            ShowPlanFileOpenError(FileName, LegacyReadResult(rc));
            return rc;
        }
        Clear();
        if (data.HasAircraft)
            TakeAircraft(data.Aircraft);
        AirportEndsAtElevation(data.Legs);
        for (const TLegRecord& leg : data.Legs)
            AddLeg(leg);
        loadedSimFormat_ = TSimPlanFormat::Unknown;
        FinishLoad();
        return 0;
    }
    case pokSimPlan: {
        TSimPlanData data;
        const TSimPlanResult r = TFsFlightPlanParser(FileName, NavaidLookup()).Read(data);
        if (!r.Ok()) {
            ShowSimPlanReadError(FileName, r);
            return r.Code;
        }
        // A file of waypoints none of which can be placed (no position that
        // reads) gives nothing: the plan on screen stays rather than turning
        // empty.
        if (data.Legs.empty()) {
            ShowSimPlanLeftOut(FileName, r, true);
            return spNoWaypointFound;
        }
        Clear();
        for (const TLegRecord& leg : data.Legs)
            AddLeg(leg);
        loadedSimFormat_ = r.Format;
        // The first pass places the climb and descent legs the second one
        // computes through.
        Calculate();
        FinishLoad();
        ShowSimPlanLeftOut(FileName, r, false);
        return 0;
    }
    default:
        // "All files": nothing to read; the plan starts anew under that name.
        Clear();
        loadedSimFormat_ = TSimPlanFormat::Unknown;
        return 0;
    }
}

// ---- saving ------------------------------------------------------------------------

int TFlightPlanObject::SaveToFile(const std::string& FileName, int FileType)
{
    if (busy_ || dispatching_)
        return ERROR_BUSY;
    if (legs_.empty())
        return pfNoLegs;
    int code = 0;
    switch (FileType) {
    case pskOwnPlan:
    case pskAllFiles:
        code = WritePlanFile(FileName, PlanFileData()).Code;
        break;
    case pskFsxPlan:
    case pskFs2004Plan: {
        if (!SimPlanEndsAreAirports(legs_)) {
            TSimPlanResult refused;
            refused.Code = spEndsNotAirports;
            ShowSimPlanSaveError(FileName, refused);
            return spEndsNotAirports;
        }
        TDepartureChoice choice;
        if (owner_) {
            TDispatchGuard guard(dispatching_);
            choice = owner_->AskDeparturePosition(NavaidLookup(), legs_);
        }
        const TSimPlanData data{MakeSimPlanHeader(legs_, choice), legs_};
        code = FileType == pskFsxPlan ? WriteFsxPlanFile(FileName, data, NavaidLookup()).Code
                                      : WriteFs2004PlanFile(FileName, data).Code;
        break;
    }
    default:
        // No format has this index: writing any would put the wrong format
        // under the user's file name.
        return ERROR_INVALID_PARAMETER;
    }
    if (code == 0)
        modified_ = false;
    return code;
}

int TFlightPlanObject::SaveTrack(const std::string& FileName)
{
    if (legs_.empty()) {
        ShowWarning("Flight plan table is empty. Nothing to save");
        return pfNoLegs;
    }
    const TPlanFileResult r = WriteTrackFile(FileName, legs_);
    if (!r.Ok())
        ShowOsErrorBox(Format("Can't save file: %s", {FileName}), r.Code);
    return r.Code;
}

// ---- tracks ------------------------------------------------------------------------

int TFlightPlanObject::InsertTrack(const std::string& FileName, int FileType)
{
    if (busy_ || dispatching_)
        return ERROR_BUSY;
    std::vector<TLegRecord> track;
    switch (FileType) {
    case 1: {
        const TPlanFileResult r = ReadTrackFile(FileName, track);
        if (!r.Ok()) {
            ShowPlanFileOpenError(FileName, r);
            return r.Code;
        }
        break;
    }
    case 2: {
        // The reader hands legs over as it goes: collect them apart and
        // insert only when the whole file has read.
        std::vector<TLegRecord> read;
        if (const int rc = ReadLegacyPlanFile(FileName, CollectLegacyTrackLeg, &read, nullptr, nullptr)) {
            ShowPlanFileOpenError(FileName, LegacyReadResult(rc));
            return rc;
        }
        track = std::move(read);
        break;
    }
    default:
        return 0;
    }
    if (track.empty())
        return 0;
    int at = SelectedLegIndex();
    if (at < 0)
        at = LegCount();
    for (const TLegRecord& leg : track)
        InsertLeg(at++, leg);
    AirportEndsAtElevation(legs_);
    RebuildWindTable();
    Calculate();
    RefreshView();
    modified_ = true;
    return 0;
}
