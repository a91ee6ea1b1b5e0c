// Window messages between the plug-ins, the plan, the simulator link and the
// main window, and the WM_COPYDATA look-ups the main window accepts. A plain
// header: plug-ins include it with platform/winmsg.h and nothing else.
//
// Messages to the main window are sent (SendMessage) on the user-interface
// thread, so the handler has run when the send returns, or posted by the link
// thread where noted. The numbers are a binary interface with the plug-ins:
// never renumber. Pointers the main window answers with point into its own
// memory; they stay owned by it and are valid until the plan or the
// navigation database changes: copy what you keep.
#pragma once
#include <cstddef>
#include <cstdint>

#include "map/mapcolors.h"  // KVX_CD_MAP_COLORS (47) and its 140-byte TMapColorRecord
#include "platform/winmsg.h"

enum : UINT {
    // lParam: the 128-byte TAircraftBlock to copy into the main window's own.
    WM_KVX_AIRCRAFT_CHANGED = WM_USER + 4001,   // 5025
    // Redraws the map; result 0.
    WM_KVX_REDRAW_MAP = WM_USER + 4002,         // 5026
    // wParam latitude, lParam longitude (globe units, signed 32-bit). Result:
    // the magnetic variation there as a 32-bit binary angle (2^32 = 360 deg).
    WM_KVX_GET_MAGVAR = WM_USER + 4003,         // 5027
    WM_KVX_GET_GPS_COUNT = WM_USER + 4004,      // 5028
    WM_KVX_GET_LEG_COUNT = WM_USER + 4005,      // 5029
    // wParam leg index. Result: the 240-byte TLegRecord, 0 out of range.
    WM_KVX_GET_LEG = WM_USER + 4006,            // 5030
    WM_KVX_GET_AIRPORT_COUNT = WM_USER + 4007,  // 5031
    // wParam airport index. Result: its 60-byte TAirportInfo, 0 out of range.
    WM_KVX_GET_AIRPORT = WM_USER + 4008,        // 5032
    // wParam airport index, lParam runway index: its 36-byte _tag_rwy_rec or 0.
    WM_KVX_GET_AIRPORT_RUNWAY = WM_USER + 4009, // 5033
    // Result: the plan's cruise altitude, feet x 100, rounded.
    WM_KVX_GET_CRUISE_ALTITUDE = WM_USER + 4010,  // 5034
    // Result: address of the main window's TAircraftBlock, never 0.
    WM_KVX_GET_AIRCRAFT = WM_USER + 4011,       // 5035
    // wParam: a 240-byte TLegRecord the plan copies and appends. Result: the
    // new leg's index. Nothing is recomputed: send WM_KVX_RECALCULATE_PLAN
    // after the last leg.
    WM_KVX_ADD_LEG = WM_USER + 4012,            // 5036
    WM_KVX_RECALCULATE_PLAN = WM_USER + 4013,   // 5037
    WM_KVX_GET_VOR_COUNT = WM_USER + 4014,      // 5038
    // wParam VOR index: its 60-byte _tag_vor_rec or 0.
    WM_KVX_GET_VOR = WM_USER + 4015,            // 5039
    WM_KVX_GET_NDB_COUNT = WM_USER + 4016,      // 5040
    // wParam NDB index: its 56-byte _tag_ndb_rec or 0.
    WM_KVX_GET_NDB = WM_USER + 4017,            // 5041
    // wParam intersection index, the list in ascending byte order of the
    // idents: its 24-byte TGpsNode directly followed by RouteCount 44-byte
    // _tag_rte_rec_v4 segments, or 0.
    WM_KVX_GET_GPS = WM_USER + 4018,            // 5042
    // wParam user-waypoint index: its 20-byte _tag_fix_rec or 0.
    WM_KVX_GET_FIX = WM_USER + 4019,            // 5043
    WM_KVX_GET_FIX_COUNT = WM_USER + 4020,      // 5044
    // wParam airport index, lParam frequency index: its 8-byte _tag_freq_rec or 0.
    WM_KVX_GET_AIRPORT_FREQUENCY = WM_USER + 4021,  // 5045
    // wParam ILS index: its 76-byte _tag_ils_rec or 0.
    WM_KVX_GET_ILS = WM_USER + 4022,            // 5046
    WM_KVX_GET_ILS_COUNT = WM_USER + 4023,      // 5047
    // Opens the auto-route options dialog; result 0.
    WM_KVX_AUTOROUTE_OPTIONS = WM_USER + 4024,  // 5048
    // wParam low byte: 0 automatic, 1 aircraft, 2 manual (TAltitudeMode);
    // any other value does nothing.
    WM_KVX_SET_ALTITUDE_MODE = WM_USER + 4025,  // 5049
    // wParam: the plan's TAircraftBlock; lParam: zero-terminated alternate
    // ident, or "n/a" without an alternate. Fills the plan details line.
    WM_KVX_PLAN_CHANGED = WM_USER + 4026,       // 5050
    // wParam airport index, lParam parking index: its 20-byte
    // _tag_parking_rec41 or 0.
    WM_KVX_GET_AIRPORT_GATE = WM_USER + 4027,   // 5051
    // Result 1 when the plan has an alternate airport, else 0.
    WM_KVX_HAS_ALTERNATE = WM_USER + 4028,      // 5052
    // Result: the plan's 240-byte alternate TLegRecord (also without an
    // alternate; its kind is then not an airport's).
    WM_KVX_GET_ALTERNATE = WM_USER + 4029,      // 5053
    // Posted by the link thread with a position record it allocated; the
    // receiver frees it.
    WM_KVX_SIM_DATA = WM_USER + 4030,           // 5054
    // Posted by the link thread to the in-flight panel.
    WM_KVX_SIM_REPAINT = WM_USER + 4031,        // 5055
    // Posted by the link thread: wParam longitude, lParam latitude (globe
    // units); the map centres there.
    WM_KVX_CENTER_AIRCRAFT = WM_USER + 4032,    // 5056
    // Thread messages to the link thread (5057 to 5063).
    WM_KVX_SET_CENTER_ON_MAP = WM_USER + 4033,  // 5057
    WM_KVX_SET_AUTOFLY = WM_USER + 4034,        // 5058
    WM_KVX_TUNE_RADIO = WM_USER + 4035,         // 5059
    // lParam: zero-terminated airport ident. Result: the airport's map object
    // (TAirportObject, not its record) whose ident equals it exactly, or 0.
    WM_KVX_FIND_AIRPORT = WM_USER + 4036,       // 5060
    WM_KVX_SET_FPA_ENABLED = WM_USER + 4037,    // 5061
    WM_KVX_SET_FPA_ANGLE = WM_USER + 4038,      // 5062
    WM_KVX_SET_LANDING_LIGHTS = WM_USER + 4039, // 5063
    // Posted by the link thread every ten simulator seconds; the main window
    // ignores it.
    WM_KVX_SIM_TICK = WM_USER + 4040,           // 5064
    // Posted by the link thread, once, when its connection ended with a
    // reason (a server that went away or broke the protocol's bounds); the
    // main window switches the link off and shows the reason.
    WM_KVX_SIM_LINK_LOST = WM_USER + 4041,      // 5065
    // The in-flight panel's stopwatch tick, posted to the panel itself.
    WM_KVX_CHRONO_TICK = 0x5FA9,                // 24489
};

// ---- WM_COPYDATA look-ups ---------------------------------------------------
// dwData names the kind; cbData must be the exact size of the kind's data, or
// the main window answers 0 and does nothing.

// The query of KVX_CD_FIND_VOR, KVX_CD_FIND_NDB and KVX_CD_FIND_GPS: the
// first navaid of the kind, in database order, whose ident equals Ident
// (case-sensitive), within half a degree of latitude and of longitude and
// less than 5,500 m from the point. Result: the navaid's record, or 0.
#pragma pack(push, 1)
struct TNavaidQuery {
    char Ident[8];       // zero-terminated unless all 8 bytes are used
    int32_t Latitude;    // globe units (1/5,400,000 degree), north positive
    int32_t Longitude;   // globe units, east positive
    int32_t Reserved;    // 0
};
#pragma pack(pop)

static_assert(sizeof(TNavaidQuery) == 20);
static_assert(offsetof(TNavaidQuery, Ident) == 0);
static_assert(offsetof(TNavaidQuery, Latitude) == 8);
static_assert(offsetof(TNavaidQuery, Longitude) == 12);
static_assert(offsetof(TNavaidQuery, Reserved) == 16);

// TNavaidQuery; result the VOR's 60-byte _tag_vor_rec.
inline constexpr uintptr_t KVX_CD_FIND_VOR = 20;
// TNavaidQuery; result the NDB's 56-byte _tag_ndb_rec.
inline constexpr uintptr_t KVX_CD_FIND_NDB = 21;
// TNavaidQuery; result the intersection's TGpsNode followed by its segments,
// as WM_KVX_GET_GPS hands it out.
inline constexpr uintptr_t KVX_CD_FIND_GPS = 22;
// KVX_CD_MAP_COLORS (47, the 140-byte TMapColorRecord to apply to the map;
// result 1) is defined with its record in map/mapcolors.h, included above.
