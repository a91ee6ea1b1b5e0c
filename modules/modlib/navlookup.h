// Navaid look-ups and leg builders for the import modules: a waypoint of an
// outside plan file (an ident and a position) becomes a leg of the planner's
// plan. A module cannot see the navigation database: it asks the main
// window, through its messages (plan/kvxmsgs.h), for the number of records
// of a kind and for the record at an index, and reads the record through the
// pointer answered. Records come in ascending byte order of their idents,
// the order the database stores them in, which the look-ups search by halves.
//
// Every pointer answered points into the planner's memory, stays owned by it
// and is valid until the module returns. Positions are degrees, north and
// east positive; the records keep them in 1/5,400,000 degree.
#pragma once
#include <cstdint>

#include "core/navdbrec.h"
#include "plan/planrecs.h"
#include "platform/winmsg.h"

// Distance limits of the look-ups, metres (a navaid must lie closer).
inline constexpr double FIND_VOR_LIMIT = 6000.0;
inline constexpr double FIND_NDB_LIMIT = 8000.0;
inline constexpr double FIND_AIRPORT_LIMIT = 6000.0;
inline constexpr double FIND_GPS_LIMIT = 6000.0;

// The navaid of the kind whose ident equals Ident byte for byte (case
// matters) and that lies less than the kind's limit from the position;
// nullptr when none does (no such ident, or every record of it too far).
// Of several records of the ident, the first near one in list order wins.
const _tag_vor_rec* find_vor_near(HWND window, const char* ident, double latitude, double longitude);
const _tag_ndb_rec* find_ndb_near(HWND window, const char* ident, double latitude, double longitude);
// By the airport's ICAO ident.
const TAirportInfo* find_airport_near(HWND window, const char* ident, double latitude, double longitude);
// An intersection; the answer is its TGpsNode, followed in memory by its
// RouteCount airway segments.
const TGpsNode* find_gps_near(HWND window, const char* ident, double latitude, double longitude);

// The localizers that serve a runway end at the position: ILS records within
// half a degree of latitude and longitude and closer than range_feet whose
// course from the ILS to the position lies within 5 degrees of both the
// localizer's course and the given heading (or of the reciprocal heading).
// A match for a heading of 180 degrees or more goes to *second, otherwise to
// *first (later matches replace earlier ones); both start at -1. Returns how
// many of the two were found (0, 1 or 2).
int find_ils_near(HWND window, double latitude, double longitude, double range_feet, double heading, int* first,
                  int* second);

// The main window's own search by WM_COPYDATA (KVX_CD_FIND_VOR, _NDB or
// _GPS): the first navaid of the kind with the ident within half a degree
// and 5,500 m of the position, or nullptr. The ident is cut to 7 characters.
const void* find_navaid_copydata(HWND window, uintptr_t kind, const char* ident, double latitude, double longitude);

// A leg of the kind with its size set and every other byte zero: what the
// builders start from, and the start of a leg a module fills itself.
TLegRecord blank_leg(uint16_t kind);

// Leg builders: clear the whole 240-byte leg, then fill kind, size,
// position, altitudes, frequency (MHz for a VOR, kHz for an NDB), range
// (NM), ident (at most 5 characters) and name (at most 29). An airport's and
// a navaid's elevation become the leg's altitude and original altitude; the
// _alt variants take the given altitude (feet) as the planned and manual
// altitude instead. An intersection's name is its region, ".", its ident.
void leg_from_airport(const TAirportInfo* airport, TLegRecord* leg);
void leg_from_vor(const _tag_vor_rec* vor, TLegRecord* leg);
void leg_from_vor_alt(const _tag_vor_rec* vor, TLegRecord* leg, double altitude);
void leg_from_ndb(const _tag_ndb_rec* ndb, TLegRecord* leg);
void leg_from_ndb_alt(const _tag_ndb_rec* ndb, TLegRecord* leg, double altitude);
void leg_from_gps(const TGpsNode* node, TLegRecord* leg);
void leg_from_gps_alt(const TGpsNode* node, TLegRecord* leg, double altitude);

// Appends the leg to the plan (WM_KVX_ADD_LEG); returns the index the main
// window answers.
int append_leg(HWND window, const TLegRecord& leg);

// A user waypoint (kind 9) at the position with the ident as its ident and
// name, appended to the plan at once (WM_KVX_ADD_LEG). Returns the index the
// main window answers.
int add_user_leg(HWND window, const char* ident, double latitude, double longitude);

// The plan as the modules read it: its number of legs and the leg at an
// index (nullptr outside 0..count - 1).
int plan_leg_count(HWND window);
const TLegRecord* plan_leg(HWND window, int index);
