// TFlightPlanObject: the planner's one flight plan. It holds the legs, the
// alternate, the aircraft, the wind table and the altitude mode, computes the
// navigation log (TPlanCalculator), and is a map object: its points are the
// waypoint positions, drawn by TFlightPlanPresenter in the "Flight Plan"
// layer. The main window links it to its services (messages, caption,
// settings, dialogs), to the nav log view and to the loaded navaids.
//
// Every operation that changes the legs, the aircraft, the winds or the
// altitude mode ends with Calculate and RefreshView; the raw leg-array
// operations (AddLeg ... ClearLegs, the Insert*Leg builders) leave that to
// their caller. While AutoRoute runs it lets window messages through; every
// plan command that would change the plan is refused until it ends (Busy()).
// The same holds while a dialog of a plan command is open (Locked()).
//
// Plan and track files (plnfiles.cpp) are read into data of their own first:
// the plan is replaced, or the track inserted, only once the whole file has
// read. A file that fails leaves the plan as it was and is reported in a box.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/navdbrec.h"
#include "map/globeobjects.h"
#include "plan/legcalc.h"
#include "plan/navlegs.h"
#include "plan/navlogview.h"
#include "plan/planfile.h"
#include "plan/planrecs.h"
#include "plan/windtable.h"

class IKvxMainServices;
class IPlanNavaids;
class TNavIndex;
class TRouteIndex;

// The capacity after one Grow from Capacity: +4 up to 16, +8 up to 64,
// otherwise a quarter more.
int PlanLegGrowth(int Capacity);

// The five letters of user-waypoint number N, most significant first
// ("AAAAA" for 0, "AAABB" for 27); numbers wrap after 26^5.
std::string UserWaypointIdent(uint32_t N);

// A navaid of the loaded database: its kind code and its index in the layer
// of that kind (what a navaid-index entry holds).
struct TPlanNavaidRef {
    int Kind = 0;
    int Index = -1;
};

// Shown for a heading, time or fuel figure of a plan that could not be
// computed (see TFlightPlanObject::FiguresValid).
inline constexpr char NoFigureText[] = "---";

// The warning when a computation starts to fail, with the leg's UnsolvedLegText.
inline constexpr char UnsolvedLegPattern[] =
    "The leg %s cannot be flown: its wind is too strong for the aircraft's air speed.\r"
    "The flight plan cannot be computed until the wind, the aircraft or the route changes.";

class TFlightPlanObject : public TGeoDataObject {
public:
    TFlightPlanObject(TObjectLayer* Layer, const std::string& Title, int32_t ID, TObjectPresenter* Presenter);
    ~TFlightPlanObject() override;

    const char* ClassName() const override { return "TFlightPlanObject"; }

    // ---- links (none owned)
    // The owner window's services and the nav log (either may be nullptr).
    virtual void AttachView(IKvxMainServices* Owner, INavLogView* View);
    IKvxMainServices* Owner() const { return owner_; }
    INavLogView* View() const { return view_; }
    // The magnetic-variation source; nullptr means 0 everywhere.
    void SetMagVar(const TVariationSource* MagVar) { magVar_ = MagVar; }
    void SetNavIndex(const TNavIndex* Index) { navIndex_ = Index; }
    // The loaded navaids by kind (replaces the table of navaid layers).
    void SetNavaids(const IPlanNavaids* Navaids) { navaids_ = Navaids; }
    const IPlanNavaids* Navaids() const { return navaids_; }
    TAircraftBlock* GetAircraft() { return &aircraft_; }

    // ---- leg array (no recalculation, no messages)
    int LegCount() const { return static_cast<int>(legs_.size()); }
    int LegCapacity() const { return capacity_; }
    TLegRecord* GetLeg(int Index);
    const TLegRecord* GetLeg(int Index) const;
    const std::vector<TLegRecord>& Legs() const { return legs_; }
    // Named apart from the point list's Grow and SetCapacity of the map object.
    virtual void GrowLegs();
    void SetLegCapacity(int N);
    // Appends; enters the leg's ident with its wind into the wind table.
    int AddLeg(const TLegRecord& Record);
    // Index 0..count; the wind table is not touched.
    void InsertLeg(int Index, const TLegRecord& Record);
    void DeleteLeg(int Index);
    void SwapLegs(int A, int B);
    void SetLegCount(int N);
    void ClearLegs();
    // -1 for a computed leg (top of climb, begin of descent, both).
    int UserLegIndex(int Index) const;
    // The legs the user placed (computed legs not counted).
    int UserLegCount() const;
    // The next five-letter ident into UserWaypointIdentText; the counter advances.
    void NextUserWaypointIdent();
    const std::string& UserWaypointIdentText() const { return userIdent_; }
    uint32_t UserWaypointCounter() const { return userCounter_; }

    // ---- plan-wide settings
    virtual void SetAircraft(const TAircraftBlock& Block);
    void SetAltitudeMode(TAltitudeMode Mode);
    TAltitudeMode AltitudeMode() const { return calcState_.AltitudeMode; }
    void SetUseTocBod(bool Value);
    bool UseTocBod() const { return calcState_.UseTocBod; }
    void SetLatLonMode(uint8_t Mode);
    uint8_t LatLonMode() const { return latLonMode_; }
    void DisableRecalc() { recalcEnabled_ = false; }
    void EnableRecalc() { recalcEnabled_ = true; }
    // The navigation log anew (nothing while recalculation is off or the
    // plan is empty), the map points from the legs, the modified flag.
    virtual void Calculate();
    void Recalculate();
    // Rebuilds the nav log and sends WM_KVX_PLAN_CHANGED; nothing without a
    // nav log. A log that could not be computed shows "---" for headings,
    // times and fuel, and the first refresh after a computation that started
    // to fail shows the UnsolvedLegPattern warning.
    void RefreshView();

    const TPlanCalcState& CalcState() const { return calcState_; }
    // False while the last computation could not fly every leg: the legs'
    // headings, times and fuel are then left from an earlier run or zero, no
    // figures to fly by. The nav log, the map's leg labels and the printed
    // plan show NoFigureText for them.
    bool FiguresValid() const { return calcState_.LogValid(); }
    // The leg the last computation could not fly, as "<from> to <to>"
    // (UTF-8); empty while the navigation log is valid.
    std::string UnsolvedLegText() const;
    double CruiseAltitude() const { return calcState_.CruiseAltitude; }
    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }
    TWindTable& Winds() { return winds_; }

    // ---- alternate
    bool HasAlternate() const { return alternate_.Present(); }
    const TLegRecord& Alternate() const { return alternate_.Leg; }
    void ClearAlternate();
    void SetAlternate(const TAirportInfo& Airport);

    // ---- whole plan
    void Clear();
    void Reverse();

    // ---- nav-log commands
    int SelectedLegIndex() const;
    void DeleteSelectedLeg();
    void MoveSelectedLegUp();
    void MoveSelectedLegDown();
    void EditWind();
    // Inserts the navaid at Index (asking for speed and altitude in manual
    // mode) and recalculates. Always 1.
    int InsertNavaid(int Index, const TPlanNavaidRef& Navaid);
    // The end of an in-place edit of a nav-log cell; false when refused.
    bool EndItemEdit(int Row, int Column, const std::string& Text);

    // ---- legs from navaid records (no recalculation)
    void InsertVorLeg(const _tag_vor_rec& Vor, int Index, double Speed, double Alt);
    void InsertNdbLeg(const _tag_ndb_rec& Ndb, int Index, double Speed, double Alt);
    void InsertGpsLeg(const TGpsNode& Gps, int Index, double Speed, double Alt);
    void InsertFixLeg(const _tag_fix_rec& Fix, int Index, double Speed, double Alt);
    void InsertAirportLeg(const TAirportInfo& Airport, int Index, double Speed, double Alt);
    // The first navaid of the layer at the position (degrees), or -1.
    int FindVorAt(long double Lat, long double Lon) const;
    int FindNdbAt(long double Lat, long double Lon) const;
    const TAirportInfo* FindAirportAt(int& Index, long double Lat, long double Lon) const;

    // ---- plan and track files (plnfiles.cpp)
    // FileType is the filter index of the open dialog: 1 own plan file, 2
    // older binary plan, 3 simulator plan (FS2004 or FSX, told by content).
    // Returns 0 when the plan was replaced; any other kind reads nothing,
    // empties the plan and returns 0. A file that does not read keeps the
    // plan as it was, shows its box and returns the reader's code (the
    // Windows code of a file that cannot be opened, or a negative format code).
    int LoadFromFile(const std::string& FileName, int FileType);
    // FileType is the filter index of the save dialog: 1 and 4 own plan file,
    // 2 FSX plan, 3 FS2004 plan; the file is written in exactly that format.
    // 0 only when the file was written, which clears the modified flag.
    // Negative codes wrote nothing and need no further box: pfNoLegs (-6) for
    // an empty plan, spEndsNotAirports (-7) after the plan's own refusal box
    // (simulator plans start and end at an airport). Positive codes are the
    // Windows codes of a failed write (the old file is kept) for the caller
    // to report; ERROR_INVALID_PARAMETER for a FileType with no format.
    int SaveToFile(const std::string& FileName, int FileType);
    // Every leg as an own track file. Reports its own failures (an empty plan,
    // a failed write); 0 or the code. The modified flag is not touched.
    int SaveTrack(const std::string& FileName);
    // Inserts the legs of a track before the selected leg, at the end when
    // none is selected: FileType 1 own track file, 2 older track file; other
    // kinds read nothing and return 0. On success the plan recalculates and is
    // modified; a file that does not read is reported and changes nothing.
    int InsertTrack(const std::string& FileName, int FileType);
    // What the last simulator plan loaded was (Unknown after any other load),
    // for SaveKindForOpenedFile when the file is saved back.
    TSimPlanFormat LoadedSimFormat() const { return loadedSimFormat_; }
    // The loaded database as the simulator plan files see it (not owned);
    // nullptr: nothing is found, no variation besides the plan's own source.
    void SetNavaidLookup(const IPlanNavaidLookup* Lookup) { lookup_ = Lookup; }
    const IPlanNavaidLookup& NavaidLookup() const { return lookup_ ? *lookup_ : ownLookup_; }

    // ---- automatic routing
    // Fills the gap before the selected leg (the last without a selection)
    // with navaids about every AverageDistance NM; see autoroute.cpp.
    void AutoRoute();
    // True while AutoRoute runs: plan commands are refused meanwhile.
    bool Busy() const { return busy_; }
    // The least time between two rounds of window messages during routing
    // (10 ms; tests set 0 to dispatch at every chance).
    void SetMessageInterval(int Milliseconds) { messageIntervalMs_ = Milliseconds; }

    // True while the routing runs or a plan command's dialog is open: every
    // operation that would change the plan is refused silently meanwhile.
    bool Locked() const { return busy_ || dispatching_; }
    // Marks the plan locked for as long as it lives: held around a dialog
    // that lets window messages run while a command waits for the user.
    class TDialogLock {
    public:
        explicit TDialogLock(TFlightPlanObject& Plan) : flag_(Plan.dispatching_), saved_(flag_) { flag_ = true; }
        ~TDialogLock() { flag_ = saved_; }
        TDialogLock(const TDialogLock&) = delete;
        TDialogLock& operator=(const TDialogLock&) = delete;

    private:
        bool& flag_;
        bool saved_;
    };

    // ---- airways (airway.cpp)
    // Inserts the intersection Node and its neighbours on the airway Segment
    // (one of Node's segments) at Index, 0..leg count, in the order the
    // airway is flown from the leg before Index; points the plan already
    // holds within 5,000 m are skipped. In manual mode asks for speed and
    // altitude first. The plan is recomputed after every point.
    void InsertAirway(const _tag_rte_rec_v4& Segment, const TGpsNode& Node, int Index);
    // One airway point as a leg of Kind (13 or 14) at Index, then Calculate
    // and RefreshView. Lat and Lon in degrees; Alt feet, Speed knots (used in
    // manual mode only).
    void InsertAirwayPointLeg(const std::string& Name, const std::string& Ident, int Index, int Kind, double Alt,
                              double Speed, long double Lat, long double Lon);
    // True when a leg has exactly this ident and lies under 5,000 m from the point.
    bool IsIdentInPlanNear(const std::string& Ident, long double Lat, long double Lon) const;

    // ---- procedures (procinsert.cpp)
    // Ask for a departure of the first leg's airport, an arrival or an
    // approach of the last leg's airport from the airport's procedure file,
    // and put its points in place of the plan's legs of that type.
    void InsertDp();
    void InsertStar();
    void InsertApproach();
    // Delete every leg of the type; recomputes only when one went.
    void RemoveDp();
    void RemoveStar();
    void RemoveApproach();

    // Steps of the routing, public for tests.
    int FindApproachNavaid(int Kind, long double Lat0, long double Lon0, long double LatD, long double LonD,
                           long double Limit) const;
    bool IsNavaidInPlan(int Kind, int NavIndexPosition) const;
    int FirstArrivalLegIndex() const;

private:
    long double VariationAt(int32_t Lat, int32_t Lon) const;
    // The route index of the loaded navaids, built when none describes them
    // (a new database, a navaid added); nullptr without navaids or index.
    const TRouteIndex* RouteIndex() const;
    template <class Get>
    int FindStationAt(int Kind, Get get, long double Lat, long double Lon, long double MaxDiff, bool DiffInclusive,
                      long double MaxDist, bool DistInclusive) const;
    void PutWindOfNewLeg(const TLegRecord& Leg);
    void ShowWarning(const std::string& Text);
    void ShowError(const std::string& Text);
    // In manual mode the speed-and-altitude question for a leg to Name (the
    // plan locked meanwhile): false when cancelled. Outside manual mode
    // Speed and Alt are 0 and nothing is asked.
    bool AskManualSpeedAndAlt(const std::string& Name, double& Speed, double& Alt);
    // procinsert.cpp: Type 0 DP, 1 STAR, 2 approach.
    void InsertProcedure(int Type);
    void RemoveProcedure(int Type);
    // The place before which Ordinal legs of the user's (computed legs not
    // counted) stand: the computation re-places its own legs around it.
    int IndexAfterUserLegs(int Ordinal) const;
    void MoveSelectedLeg(int Step);
    void SendPlanChanged();
    void UpdateEditableColumns();
    // plnfiles.cpp
    void TakeAltitudeMode(TAltitudeMode Mode);
    void TakeAircraft(const TAircraftBlock& Block);
    void RebuildWindTable();
    void FinishLoad();
    TPlanFileData PlanFileData() const;

    // No database: nothing is found; the variation is the plan's source and
    // new legs follow the plan's altitude mode.
    class TOwnLookup final : public TNoNavaidLookup {
    public:
        explicit TOwnLookup(const TFlightPlanObject& Plan) : plan_(Plan) {}
        long double MagneticVariation(long double Lat, long double Lon) const override;
        TAltitudeMode AltitudeMode() const override { return plan_.AltitudeMode(); }

    private:
        const TFlightPlanObject& plan_;
    };

    IKvxMainServices* owner_ = nullptr;
    uint32_t userCounter_ = 0;
    int capacity_ = 0;
    TAircraftBlock aircraft_{};
    const TVariationSource* magVar_ = nullptr;
    INavLogView* view_ = nullptr;
    uint8_t latLonMode_ = 0;
    bool modified_ = false;
    const TNavIndex* navIndex_ = nullptr;
    TPlanCalcState calcState_;
    TWindTable winds_;
    bool recalcEnabled_ = true;
    std::string userIdent_;
    TAlternateLeg alternate_;
    std::vector<TLegRecord> legs_;
    const IPlanNavaids* navaids_ = nullptr;
    mutable std::unique_ptr<TRouteIndex> routeIndex_;
    bool busy_ = false;
    // Set while AutoRoute lets window messages run: every operation that
    // changes the plan is ignored then, so no command moves the legs under
    // the routing.
    bool dispatching_ = false;
    int messageIntervalMs_ = 10;
    std::string altText_;  // the text WM_KVX_PLAN_CHANGED points to
    // A computation failed after one that did not: RefreshView tells the
    // user once.
    bool unsolvedToReport_ = false;
    const IPlanNavaidLookup* lookup_ = nullptr;
    TOwnLookup ownLookup_{*this};
    TSimPlanFormat loadedSimFormat_ = TSimPlanFormat::Unknown;
};
