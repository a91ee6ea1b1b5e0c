// The flight-plan object: leg array, plan-wide settings, alternate, the
// commands of the nav log, and the messages to the owner window.
#include "plan/plnobj.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/kvxmath.h"
#include "plan/kvxmsgs.h"
#include "plan/mainservices.h"
#include "plan/navlegs.h"
#include "plan/plandlgs.h"
#include "plan/plannavaids.h"
#include "plan/routeindex.h"
#include "platform/cp1252.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

int PlanLegGrowth(int Capacity)
{
    if (Capacity <= 16)
        return Capacity + 4;
    if (Capacity <= 64)
        return Capacity + 8;
    return Capacity + Capacity / 4;
}

std::string UserWaypointIdent(uint32_t N)
{
    std::string text(5, 'A');
    uint32_t weight = 26 * 26 * 26 * 26;
    for (int k = 0; k < 5; ++k) {
        text[static_cast<size_t>(k)] = static_cast<char>('A' + (N / weight) % 26);
        weight /= 26;
    }
    return text;
}

namespace {
const TFixedVariation kNoVariation{0};
}  // namespace

TFlightPlanObject::TFlightPlanObject(TObjectLayer* Layer, const std::string& Title, int32_t ID,
                                     TObjectPresenter* Presenter)
    : TGeoDataObject(Layer, Title, ID, Presenter)
{
    std::memset(&aircraft_, 0, sizeof aircraft_);
    calcState_.AltitudeMode = amAircraft;
    calcState_.UseTocBod = true;
}

TFlightPlanObject::~TFlightPlanObject()
{
    ClearLegs();
}

void TFlightPlanObject::AttachView(IKvxMainServices* Owner, INavLogView* View)
{
    owner_ = Owner;
    view_ = View;
    UpdateEditableColumns();
}

// ---- leg array --------------------------------------------------------------

TLegRecord* TFlightPlanObject::GetLeg(int Index)
{
    return Index >= 0 && Index < LegCount() ? &legs_[static_cast<size_t>(Index)] : nullptr;
}

const TLegRecord* TFlightPlanObject::GetLeg(int Index) const
{
    return Index >= 0 && Index < LegCount() ? &legs_[static_cast<size_t>(Index)] : nullptr;
}

void TFlightPlanObject::GrowLegs()
{
    SetLegCapacity(PlanLegGrowth(capacity_));
}

void TFlightPlanObject::SetLegCapacity(int N)
{
    if (N < 0 || N == capacity_)
        return;
    if (N < LegCount())
        legs_.resize(static_cast<size_t>(N));
    if (N == 0)
        std::vector<TLegRecord>().swap(legs_);
    else
        legs_.reserve(static_cast<size_t>(N));
    capacity_ = N;
}

int TFlightPlanObject::AddLeg(const TLegRecord& Leg)
{
    if (dispatching_)
        return -1;
    // The caller may pass one of our own legs: copy it before growing the
    // array moves them.
    const TLegRecord Record = Leg;
    if (LegCount() >= capacity_)
        GrowLegs();
    legs_.push_back(Record);
    winds_.Put(LegIdent(Record), Record.wWindHdg, Record.wWindVel);
    return LegCount() - 1;
}

void TFlightPlanObject::InsertLeg(int Index, const TLegRecord& Leg)
{
    if (dispatching_ || Index < 0 || Index > LegCount())
        return;
    const TLegRecord Record = Leg;  // may be one of our own legs
    if (LegCount() >= capacity_)
        GrowLegs();
    legs_.insert(legs_.begin() + Index, Record);
}

void TFlightPlanObject::DeleteLeg(int Index)
{
    if (dispatching_ || Index < 0 || Index >= LegCount())
        return;
    legs_.erase(legs_.begin() + Index);
}

void TFlightPlanObject::SwapLegs(int A, int B)
{
    if (dispatching_ || !GetLeg(A) || !GetLeg(B))
        return;
    std::swap(legs_[static_cast<size_t>(A)], legs_[static_cast<size_t>(B)]);
}

void TFlightPlanObject::SetLegCount(int N)
{
    if (dispatching_ || N < 0)
        return;
    if (N > capacity_)
        SetLegCapacity(N);
    TLegRecord zero;
    std::memset(&zero, 0, sizeof zero);
    legs_.resize(static_cast<size_t>(N), zero);
}

void TFlightPlanObject::ClearLegs()
{
    if (dispatching_)
        return;
    SetLegCount(0);
    SetLegCapacity(0);
}

int TFlightPlanObject::UserLegIndex(int Index) const
{
    const TLegRecord* leg = GetLeg(Index);
    return leg && IsComputedKind(leg->wType) ? -1 : Index;
}

int TFlightPlanObject::UserLegCount() const
{
    return static_cast<int>(
        std::count_if(legs_.begin(), legs_.end(), [](const TLegRecord& leg) { return !IsComputedKind(leg.wType); }));
}

void TFlightPlanObject::NextUserWaypointIdent()
{
    userIdent_ = UserWaypointIdent(userCounter_);
    ++userCounter_;
}

// ---- computation and view -------------------------------------------------------

void TFlightPlanObject::Calculate()
{
    if (dispatching_ || !recalcEnabled_)
        return;
    if (legs_.empty()) {
        calcState_.UnsolvedLeg = -1;  // nothing left that could fail
        unsolvedToReport_ = false;
        return;
    }
    const bool wasValid = calcState_.LogValid();
    TPlanCalculator calc(legs_, aircraft_, winds_, magVar_ ? *magVar_ : kNoVariation, calcState_);
    calc.Calculate();
    // Told once when a computation starts to fail, not at every later one
    // that fails the same way; the details line says it meanwhile.
    if (calcState_.LogValid())
        unsolvedToReport_ = false;
    else if (wasValid)
        unsolvedToReport_ = true;
    capacity_ = std::max(capacity_, LegCount());
    SetPointCount(LegCount());
    for (int i = 0; i < LegCount(); ++i) {
        const TLegRecord& leg = legs_[static_cast<size_t>(i)];
        SetPoint(i, TGeoPoint{DegreesToGlobeUnits(leg.nLonX), DegreesToGlobeUnits(leg.nLatY), 0});
    }
    Invalidate();
    modified_ = true;
}

void TFlightPlanObject::Recalculate()
{
    Calculate();
    RefreshView();
}

void TFlightPlanObject::SendPlanChanged()
{
    if (!owner_)
        return;
    altText_ = HasAlternate() ? LegIdent(alternate_.Leg) : std::string("n/a");
    SendMessage(owner_->Handle(), WM_KVX_PLAN_CHANGED, reinterpret_cast<WPARAM>(&aircraft_),
                reinterpret_cast<LPARAM>(altText_.c_str()));
}

std::string TFlightPlanObject::UnsolvedLegText() const
{
    const int i = calcState_.UnsolvedLeg;
    if (i < 1 || i >= LegCount())
        return {};
    return Cp1252ToUtf8(LegIdent(legs_[static_cast<size_t>(i - 1)])) + " to " +
           Cp1252ToUtf8(LegIdent(legs_[static_cast<size_t>(i)]));
}

void TFlightPlanObject::RefreshView()
{
    if (!view_)
        return;
    view_->ClearRows();
    SendPlanChanged();
    std::vector<TNavLogRow> rows;
    rows.reserve(legs_.size());
    for (int i = 0; i < LegCount(); ++i) {
        rows.push_back(MakeNavLogRow(legs_[static_cast<size_t>(i)], i, latLonMode_ == 1, aircraft_.CraftType));
        // Headings, times and fuel of a log that could not be computed are
        // not zeros to fly by.
        if (!FiguresValid())
            for (const int column : {nlcCrs, nlcEte, nlcTete, nlcFuel, nlcFuelTot})
                rows.back().Cells[column] = NoFigureText;
    }
    view_->SetRows(std::move(rows));
    if (unsolvedToReport_) {
        unsolvedToReport_ = false;
        ShowWarning(Format(UnsolvedLegPattern, {UnsolvedLegText()}));
    }
}

void TFlightPlanObject::UpdateEditableColumns()
{
    if (!view_)
        return;
    const bool manual = calcState_.AltitudeMode == amManual;
    view_->SetColumnEditable(nlcAlt, manual);
    view_->SetColumnEditable(nlcSpeed, manual);
}

// ---- plan-wide settings -----------------------------------------------------------

void TFlightPlanObject::SetAircraft(const TAircraftBlock& Block)
{
    if (dispatching_)
        return;
    std::memmove(&aircraft_, &Block, sizeof aircraft_);
    if (owner_)
        SendMessage(owner_->Handle(), WM_KVX_AIRCRAFT_CHANGED, 0, reinterpret_cast<LPARAM>(&aircraft_));
    Recalculate();
}

void TFlightPlanObject::SetAltitudeMode(TAltitudeMode Mode)
{
    if (dispatching_ || Mode == calcState_.AltitudeMode || !IsAltitudeMode(Mode))
        return;
    calcState_.AltitudeMode = Mode;
    if (Mode == amManual) {
        for (int i = LegCount() - 1; i >= 0; --i)
            if (IsComputedKind(legs_[static_cast<size_t>(i)].wType))
                legs_.erase(legs_.begin() + i);
        for (TLegRecord& leg : legs_) {
            if (leg.nManualAlt == 0)
                leg.nManualAlt = leg.nAlt;
            if (leg.nManualSpeed == 0)
                leg.nManualSpeed = leg.nCorrectedSpeed;
        }
    }
    UpdateEditableColumns();
    Recalculate();
}

void TFlightPlanObject::SetUseTocBod(bool Value)
{
    if (dispatching_ || Value == calcState_.UseTocBod)
        return;
    calcState_.UseTocBod = Value;
    Recalculate();
}

void TFlightPlanObject::SetLatLonMode(uint8_t Mode)
{
    if (Mode == latLonMode_)
        return;
    latLonMode_ = Mode;
    RefreshView();
}

// ---- alternate ----------------------------------------------------------------------

void TFlightPlanObject::ClearAlternate()
{
    if (dispatching_ || !HasAlternate())
        return;
    alternate_.Clear();
    SendPlanChanged();
}

void TFlightPlanObject::SetAlternate(const TAirportInfo& Airport)
{
    if (dispatching_)
        return;
    // The airport builder in manual mode with the elevation as altitude fills
    // exactly the alternate's fields: nAlt = nManualAlt = elevation.
    TNavLegOptions options;
    options.Mode = amManual;
    options.Alt = Airport.Elevation;
    alternate_.Leg = MakeAirportLeg(Airport, VariationAt(Airport.Lat, Airport.Lon), options);
    SendPlanChanged();
}

long double TFlightPlanObject::VariationAt(int32_t Lat, int32_t Lon) const
{
    if (!magVar_)
        return 0;
    return magVar_->GetVariation(GlobeUnitsToDegrees(Lat), GlobeUnitsToDegrees(Lon));
}

// ---- whole plan -----------------------------------------------------------------------

void TFlightPlanObject::Clear()
{
    if (dispatching_)
        return;
    SetPointCount(0);
    Invalidate();
    ClearLegs();
    calcState_.UnsolvedLeg = -1;
    unsolvedToReport_ = false;
    winds_.Empty();
    if (view_)
        view_->ClearRows();
    ClearAlternate();
    modified_ = false;
}

void TFlightPlanObject::Reverse()
{
    if (dispatching_)
        return;
    for (const TLegRecord& leg : legs_) {
        if (IsProcedureKind(leg.wType)) {
            PlatformMessageBox(nullptr, "Can't reverse a flight plan containing DP-STAR",
                               owner_ ? owner_->ApplicationTitle() : std::string(), MB_OK | MB_ICONERROR);
            return;
        }
    }
    std::reverse(legs_.begin(), legs_.end());
    ClearAlternate();
    Recalculate();
    modified_ = true;
}

// ---- nav-log commands ---------------------------------------------------------------

void TFlightPlanObject::ShowWarning(const std::string& Text)
{
    PlatformMessageBox(nullptr, Text, owner_ ? owner_->ApplicationTitle() : std::string(), MB_OK | MB_ICONWARNING);
}

void TFlightPlanObject::ShowError(const std::string& Text)
{
    PlatformMessageBox(nullptr, Text, owner_ ? owner_->ApplicationTitle() : std::string(), MB_OK | MB_ICONERROR);
}

int TFlightPlanObject::IndexAfterUserLegs(int Ordinal) const
{
    int seen = 0;
    int i = 0;
    for (; i < LegCount() && seen < Ordinal; ++i)
        seen += !IsComputedKind(legs_[static_cast<size_t>(i)].wType);
    return i;
}

int TFlightPlanObject::SelectedLegIndex() const
{
    if (!view_)
        return -1;
    const int row = view_->SelectedRow();
    return row >= 0 && row < LegCount() ? row : -1;
}

namespace {
int ClampRow(int Row, int Count)
{
    return std::max(0, std::min(Row, Count - 1));
}
}  // namespace

void TFlightPlanObject::DeleteSelectedLeg()
{
    if (dispatching_)
        return;
    if (legs_.empty())
        return ShowWarning("Need at least one leg within flight plan for deleting");
    const int sel = SelectedLegIndex();
    if (sel < 0)
        return ShowWarning("No leg selected");
    if (IsComputedKind(legs_[static_cast<size_t>(sel)].wType))
        return ShowWarning("Can't delete TOC or BOD");
    winds_.Erase(LegIdent(legs_[static_cast<size_t>(sel)]));
    DeleteLeg(sel);
    Recalculate();
    if (view_ && view_->RowCount() > 0)
        view_->SelectRow(ClampRow(sel, view_->RowCount()));
}

// Moves the selected leg past the neighbouring leg the user placed (Step -1
// up, +1 down). Computed legs in between are skipped: they are placed anew
// by the calculation, so exchanging with one would leave the route as it was
// and the destination could never move past the begin of descent.
void TFlightPlanObject::MoveSelectedLeg(int Step)
{
    const int sel = SelectedLegIndex();
    int other = sel + Step;
    while (other >= 0 && other < LegCount() && IsComputedKind(legs_[static_cast<size_t>(other)].wType))
        other += Step;
    if (other < 0 || other >= LegCount())
        return;
    if (Step < 0 && legs_[static_cast<size_t>(sel)].wType == kcAirport)
        ClearAlternate();
    // The moved leg's place among the user's legs, to select it again after
    // the calculation has re-placed the computed legs.
    int ordinal = 0;
    for (int i = 0; i < other; ++i)
        ordinal += !IsComputedKind(legs_[static_cast<size_t>(i)].wType);
    SwapLegs(sel, other);
    Recalculate();
    if (!view_ || view_->RowCount() == 0)
        return;
    int row = 0;
    for (int seen = 0; row < LegCount(); ++row) {
        if (IsComputedKind(legs_[static_cast<size_t>(row)].wType))
            continue;
        if (seen++ == ordinal)
            break;
    }
    view_->SelectRow(ClampRow(row, view_->RowCount()));
}

void TFlightPlanObject::MoveSelectedLegUp()
{
    if (dispatching_)
        return;
    if (LegCount() < 2)
        return ShowWarning("Need at least two legs within flight plan for moving up");
    const int sel = SelectedLegIndex();
    if (sel == 0)
        return;
    if (sel < 0)
        return ShowWarning("No leg selected");
    if (IsComputedKind(legs_[static_cast<size_t>(sel)].wType))
        return ShowWarning("Can't move TOC or BOD");
    MoveSelectedLeg(-1);
}

void TFlightPlanObject::MoveSelectedLegDown()
{
    if (dispatching_)
        return;
    if (LegCount() < 2)
        return ShowWarning("Need at least two legs within flight plan for moving down");
    const int sel = SelectedLegIndex();
    if (sel == LegCount() - 1)
        return;
    if (sel < 0)
        return ShowWarning("No leg selected");
    if (IsComputedKind(legs_[static_cast<size_t>(sel)].wType))
        return ShowWarning("Can't move TOC or BOD");
    MoveSelectedLeg(+1);
}

void TFlightPlanObject::EditWind()
{
    if (dispatching_)
        return;
    if (legs_.empty())
        return ShowWarning("No leg selected");
    if (!owner_)
        return;
    const int sel = SelectedLegIndex();
    int direction = 0;
    int speed = 0;
    if (sel >= 0) {
        direction = static_cast<int>(Round(legs_[static_cast<size_t>(sel)].wWindHdg));
        speed = static_cast<int>(Round(legs_[static_cast<size_t>(sel)].wWindVel));
    } else if (const TWindEntry* first = winds_.Find(LegIdent(legs_[0]))) {
        bool same = true;
        for (size_t i = 1; i < legs_.size() && same; ++i) {
            if (IsComputedKind(legs_[i].wType))
                continue;
            const TWindEntry* e = winds_.Find(LegIdent(legs_[i]));
            same = e && e->Direction == first->Direction && e->Speed == first->Speed;
        }
        if (same) {
            direction = static_cast<int>(Round(first->Direction));
            speed = static_cast<int>(Round(first->Speed));
        }
    }
    bool setAll = false;
    bool ok = false;
    {
        const TDialogLock lock(*this);
        ok = owner_->ExecuteWind(direction, speed, setAll);
    }
    if (!ok)
        return;
    if (setAll) {
        for (const TLegRecord& leg : legs_)
            winds_.Put(LegIdent(leg), direction, speed);
    } else if (sel >= 0) {
        winds_.Put(LegIdent(legs_[static_cast<size_t>(sel)]), direction, speed);
    }
    Recalculate();
}

bool TFlightPlanObject::AskManualSpeedAndAlt(const std::string& Name, double& Speed, double& Alt)
{
    Speed = Alt = 0;
    if (calcState_.AltitudeMode != amManual)
        return true;
    // Without a window the dialog's defaults stand.
    TManualAltValues values;
    if (owner_) {
        int s = values.Speed;
        int a = values.Alt;
        bool ok = false;
        {
            const TDialogLock lock(*this);
            ok = owner_->ExecuteManualAlt(Name, s, a);
        }
        if (!ok)
            return false;
        values.Speed = s;
        values.Alt = a;
    }
    Speed = values.Speed;
    Alt = values.Alt;
    return true;
}

int TFlightPlanObject::InsertNavaid(int Index, const TPlanNavaidRef& Navaid)
{
    if (dispatching_ || !navaids_)
        return 1;
    const _tag_vor_rec* vor = Navaid.Kind == kcVor ? navaids_->Vor(Navaid.Index) : nullptr;
    const _tag_ndb_rec* ndb = Navaid.Kind == kcNdb ? navaids_->Ndb(Navaid.Index) : nullptr;
    const TGpsNode* gps = Navaid.Kind == kcGps ? navaids_->Gps(Navaid.Index) : nullptr;
    const _tag_fix_rec* fix = Navaid.Kind == kcFix ? navaids_->Fix(Navaid.Index) : nullptr;
    const TAirportInfo* apt = Navaid.Kind == kcAirport ? navaids_->Airport(Navaid.Index) : nullptr;
    if (!vor && !ndb && !gps && !fix && !apt)
        return 1;
    const std::string title = vor   ? vor->GetIdent()
                              : ndb ? ndb->GetIdent()
                              : gps ? gps->GetIdent()
                              : fix ? fix->GetIdent()
                                    : apt->GetIdent();
    double speed = 0;
    double alt = 0;
    if (!AskManualSpeedAndAlt(title, speed, alt))
        return 1;
    if (vor)
        InsertVorLeg(*vor, Index, speed, alt);
    else if (ndb)
        InsertNdbLeg(*ndb, Index, speed, alt);
    else if (gps)
        InsertGpsLeg(*gps, Index, speed, alt);
    else if (fix)
        InsertFixLeg(*fix, Index, speed, alt);
    else
        InsertAirportLeg(*apt, Index, speed, alt);
    Recalculate();
    return 1;
}

bool TFlightPlanObject::EndItemEdit(int Row, int Column, const std::string& Text)
{
    TLegRecord* leg = GetLeg(Row);
    if (dispatching_ || !leg)
        return false;
    switch (Column) {
    case nlcId:
        SetLegIdent(*leg, std::string_view(Text).substr(0, 5));
        break;
    case nlcName:
        SetLegName(*leg, std::string_view(Text).substr(0, 29));
        break;
    case nlcAlt: {
        std::string upper = Text;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const size_t fl = upper.find("FL");
        int64_t value = 0;
        const std::string number = fl == std::string::npos ? Text : Text.substr(fl + 2);
        if (!TryStrToInt64(number, value)) {
            PlatformMessageBox(nullptr, "'" + number + "' is not a valid integer value",
                               owner_ ? owner_->ApplicationTitle() : std::string(), MB_OK | MB_ICONERROR);
            return false;
        }
        leg->nManualAlt = static_cast<double>(fl == std::string::npos ? value : value * 100);
        break;
    }
    case nlcSpeed: {
        int64_t value = 0;
        if (!TryStrToInt64(Text, value))
            value = 0;
        leg->nManualSpeed = static_cast<double>(value);
        leg->nCorrectedSpeed = static_cast<double>(value);
        break;
    }
    default:
        return false;
    }
    Recalculate();
    modified_ = true;
    return true;
}
