// The flight plan's binary records and the numbering the plan code shares:
// the 240-byte leg record (one per waypoint, also used for the alternate),
// the altitude modes in both of their numberings, the groups of leg kinds,
// and the globe-unit positions of the plan file and the map.
//
// The leg record crosses into plug-ins by pointer, so its layout is a binary
// interface: every offset below is fixed. The aircraft block that goes with a
// plan is TAircraftBlock (core/acftblock.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/kvxconst.h"

inline constexpr uint16_t LegRecordSize = 240;
inline constexpr size_t LegIdentSize = 6;
inline constexpr size_t LegNameSize = 30;

// Units: degrees, feet, nautical miles, minutes, US gallons, knots. Fields
// named as the plan document's elements. szId and szName are single-byte
// text, zero-padded and unterminated when full: use LegIdent/LegName and
// SetLegIdent/SetLegName, never the raw arrays as C strings.
#pragma pack(push, 1)
struct TLegRecord {
    uint16_t wType;          // kind code (kc... in core/kvxconst.h)
    uint16_t Size;           // LegRecordSize
    uint8_t Reserved1[4];
    double nLatY;            // north positive
    double nLonX;            // east positive
    double nAlt;             // planned altitude at the waypoint, written by the computation
    double nFreq;            // MHz for VOR and ILS kinds, kHz for NDB kinds
    char szId[LegIdentSize];
    char szName[LegNameSize];  // the airway designator for kinds 13 and 14
    uint8_t Reserved2[4];
    double wMagDev;          // magnetic variation at the waypoint
    double wApproach;        // approach course; carried, never computed
    double wRange;           // navaid range, NM
    double wWindVel;         // wind speed, knots
    double wWindHdg;         // direction the wind blows from
    double wHeading;         // magnetic course of the leg ending here (0 on the first leg)
    double nDist;            // length of the leg ending here
    double nTdist;           // distance from the first waypoint
    double nEte;             // time of the leg, minutes
    double nTete;            // time from the first waypoint
    double nFuel;            // fuel of the leg, US gallons
    double nTFuel;           // fuel from the first waypoint
    double nCorrectedSpeed;  // ground speed on the leg
    double wCorrectedHdg;    // wind-corrected heading to fly
    uint8_t Reserved3[8];    // nothing reads it
    double nManualSpeed;     // true air speed entered for the leg (manual mode)
    double nOriginalAlt;     // elevation of the navaid or airport
    double nManualAlt;       // altitude entered for the waypoint (manual mode)
    double nEndLatY;         // second position of the leg, carried through the plan file
    double nEndLonX;
};
#pragma pack(pop)

static_assert(sizeof(TLegRecord) == LegRecordSize);
static_assert(offsetof(TLegRecord, wType) == 0);
static_assert(offsetof(TLegRecord, Size) == 2);
static_assert(offsetof(TLegRecord, Reserved1) == 4);
static_assert(offsetof(TLegRecord, nLatY) == 8);
static_assert(offsetof(TLegRecord, nLonX) == 16);
static_assert(offsetof(TLegRecord, nAlt) == 24);
static_assert(offsetof(TLegRecord, nFreq) == 32);
static_assert(offsetof(TLegRecord, szId) == 40);
static_assert(offsetof(TLegRecord, szName) == 46);
static_assert(offsetof(TLegRecord, Reserved2) == 76);
static_assert(offsetof(TLegRecord, wMagDev) == 80);
static_assert(offsetof(TLegRecord, wApproach) == 88);
static_assert(offsetof(TLegRecord, wRange) == 96);
static_assert(offsetof(TLegRecord, wWindVel) == 104);
static_assert(offsetof(TLegRecord, wWindHdg) == 112);
static_assert(offsetof(TLegRecord, wHeading) == 120);
static_assert(offsetof(TLegRecord, nDist) == 128);
static_assert(offsetof(TLegRecord, nTdist) == 136);
static_assert(offsetof(TLegRecord, nEte) == 144);
static_assert(offsetof(TLegRecord, nTete) == 152);
static_assert(offsetof(TLegRecord, nFuel) == 160);
static_assert(offsetof(TLegRecord, nTFuel) == 168);
static_assert(offsetof(TLegRecord, nCorrectedSpeed) == 176);
static_assert(offsetof(TLegRecord, wCorrectedHdg) == 184);
static_assert(offsetof(TLegRecord, Reserved3) == 192);
static_assert(offsetof(TLegRecord, nManualSpeed) == 200);
static_assert(offsetof(TLegRecord, nOriginalAlt) == 208);
static_assert(offsetof(TLegRecord, nManualAlt) == 216);
static_assert(offsetof(TLegRecord, nEndLatY) == 224);
static_assert(offsetof(TLegRecord, nEndLonX) == 232);

// A zeroed record of the given kind with its size field set: every record the
// plan builds starts this way, so reserved bytes and unset fields are zero.
TLegRecord MakeLegRecord(uint16_t Kind);

// The identifier and the name as text: up to the first zero byte or the
// field's end. The setters copy at most 6 and 30 bytes and leave a full field
// unterminated.
std::string LegIdent(const TLegRecord& Leg);
std::string LegName(const TLegRecord& Leg);
void SetLegIdent(TLegRecord& Leg, std::string_view Ident);
void SetLegName(TLegRecord& Leg, std::string_view Name);

// The alternate airport, held by the plan apart from its legs. It counts only
// while its kind is an airport; clearing resets the kind and keeps every
// other byte, so a cleared alternate may still carry an old identifier.
struct TAlternateLeg {
    TLegRecord Leg = MakeLegRecord(0);

    bool Present() const { return Leg.wType == kcAirport; }
    void Clear() { Leg.wType = 0; }
};

// ---- Altitude mode ---------------------------------------------------------
// The plan's numbering, used by the plan object, the plan file (PlanType) and
// the altitude-mode window message. The main window's settings key
// FlightPlan/AltitudeMode swaps the first two; only that key uses the other
// numbering, through the two conversions below.
enum TAltitudeMode : uint8_t {
    amAutomatic = 0,  // cruise altitude from the route's length
    amAircraft = 1,   // cruise altitude from the aircraft block; a new plan's mode
    amManual = 2,     // altitudes and air speeds entered per leg
};

// True for 0, 1 and 2: a plan file or message value that names a mode.
bool IsAltitudeMode(int64_t Value);
// The settings key's value: aircraft 0, automatic 1, manual 2.
int AltitudeModeToSetting(TAltitudeMode Mode);
// A settings value back to the mode; anything but 0, 1 or 2 gives the new
// plan's mode (aircraft).
TAltitudeMode AltitudeModeFromSetting(int64_t Value);

// ---- Groups of leg kinds ---------------------------------------------------
// NDB-like, VOR-like and intersection-like are IsNdbKind, IsVorKind and
// IsIntersectionKind of core/kvxconst.h.

// ILS, airport, runway: as a first or last waypoint it keeps its elevation,
// and the climb starts and the descent ends there.
bool IsAirportLikeKind(int Kind);
// Top of climb, begin of descent and the merged point: legs the computation
// inserts and removes, never deleted or moved by the user.
bool IsComputedKind(int Kind);
// Their idents: "T.O.C", "B.O.D" and "T/B" (for any other kind). A plan file
// that names one of them as a waypoint carries a point computed when it was
// saved, not a place of the route. Inline, so the import plug-ins share them.
inline const char* ComputedLegIdent(int Kind)
{
    switch (Kind) {
    case kcTopOfClimb: return "T.O.C";
    case kcBeginOfDescent: return "B.O.D";
    default: return "T/B";
    }
}
inline bool IsComputedLegIdent(std::string_view Ident)
{
    for (const int kind : {kcTopOfClimb, kcBeginOfDescent, kcTopAndDescent})
        if (Ident == ComputedLegIdent(kind))
            return true;
    return false;
}
bool IsDepartureProcedureKind(int Kind);  // 15, 16, 17
bool IsArrivalProcedureKind(int Kind);    // 20, 21, 22
// A plan holding either kind of procedure leg cannot be reversed.
bool IsProcedureKind(int Kind);
// Jet routes and victor airways: szName holds the airway.
inline bool IsAirwayKind(int Kind) { return Kind == kcJetRoute || Kind == kcVictorAirway; }

// ---- Globe units -----------------------------------------------------------
// The plan document and the map keep positions as 32-bit counts of
// 1/5,400,000 degree. Degrees convert by parts, each truncated toward zero
// from the signed value: whole degrees, whole minutes (90,000), whole seconds
// (1,500), and the rest of a second x 1,500 rounded halves to even. So
// -0.5 degrees is -2,700,000. Values beyond the 32-bit range clamp to it; NaN
// gives 0.
int32_t DegreesToGlobeUnits(long double Degrees);
long double GlobeUnitsToDegrees(int32_t Units);
