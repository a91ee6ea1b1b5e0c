// The map's 33 user-selectable colours as one fixed 140-byte record (kept in
// memory, stored in the settings file and sent between windows), the built-in
// defaults, and the table that ties each colour's attribute name in the
// schemes file to its place in the record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/winmsg.h"

// Every colour is a signed 32-bit COLORREF, 0x00BBGGRR (low byte red).
#pragma pack(push, 1)
struct alignas(4) TMapColorRecord {
    int32_t GlobeColor;
    int32_t LandFillColor;
    int32_t LandOutLineColor;
    int32_t GridColor;
    int32_t MapBackGroundColor;
    int32_t RiversColor;
    int32_t FlightTrackColor;
    int32_t LakesFillColor;
    int32_t LakesOutlineColor;
    int32_t FlightPlanColor;
    int32_t GpsColor;
    int32_t GpsTextColor;
    int32_t NdbColor;
    int32_t NdbTextColor;
    int32_t VorColor;
    int32_t VorTextColor;
    int32_t IlsColor;
    int32_t IlsTextColor;
    int32_t JrteColor;
    int32_t JrteTextColor;
    int32_t VictorColor;
    int32_t VictorTextColor;
    int32_t MarkersColor;
    int32_t MarkersTextColor;
    int32_t AirportsTextColor;
    int32_t SelectionColor;
    int32_t AirportsColor;
    int32_t RoadsColor;
    int32_t RailRoadsColor;
    int32_t FpTextColor;
    int32_t CCColor;
    int32_t CCTextColor;
    int32_t CitiesColor;
    // Never read or written by the colour code, but carried with every copy.
    int32_t Reserved[2];
};
#pragma pack(pop)

static_assert(sizeof(TMapColorRecord) == 140);
// Every field is a 32-bit colour at a multiple of 4, so the record keeps the
// alignment of its fields wherever it lives (members are reached through
// member pointers and references, which must not be misaligned).
static_assert(alignof(TMapColorRecord) == 4);
static_assert(offsetof(TMapColorRecord, GlobeColor) == 0);
static_assert(offsetof(TMapColorRecord, MapBackGroundColor) == 16);
static_assert(offsetof(TMapColorRecord, IlsColor) == 64);
static_assert(offsetof(TMapColorRecord, AirportsTextColor) == 96);
// The record keeps these two pairs in the other order than the schemes file.
static_assert(offsetof(TMapColorRecord, SelectionColor) == 100);
static_assert(offsetof(TMapColorRecord, AirportsColor) == 104);
static_assert(offsetof(TMapColorRecord, RoadsColor) == 108);
static_assert(offsetof(TMapColorRecord, RailRoadsColor) == 112);
static_assert(offsetof(TMapColorRecord, CitiesColor) == 128);
static_assert(offsetof(TMapColorRecord, Reserved) == 132);

// The built-in colours (reserved words 0).
extern const TMapColorRecord DefaultMapColors;

// One colour: its attribute name in the schemes file (case-sensitive), its
// member in the record and the colour manager's hint for it.
struct TMapColorField {
    const char* Name;
    int32_t TMapColorRecord::*Member;
    const char* Hint;
};

inline constexpr int MapColorCount = 33;
// The 33 colours in the order a new scheme's attributes are written.
extern const TMapColorField MapColorFields[MapColorCount];

// The field of that attribute name (exact spelling), or nullptr.
const TMapColorField* FindMapColorField(std::string_view Name);

// ---- The record in the settings file and between windows -------------------

// The dwData of the WM_COPYDATA that hands a colour record to the main window.
inline constexpr uintptr_t KVX_CD_MAP_COLORS = 47;

// The record of the settings value MapColors: its bytes when the value is
// exactly 140 bytes long (the reserved words included), otherwise
// DefaultMapColors.
TMapColorRecord MapColorsFromBytes(const void* Data, size_t Size);

// Sends the record to the main window as WM_COPYDATA (dwData
// KVX_CD_MAP_COLORS, cbData 140, wParam the sender's handle) and returns the
// window's answer (1 when it took the colours). The record need stay valid
// only during the call.
LRESULT SendMapColors(HWND MainWindow, HWND Sender, const TMapColorRecord& Colors);
// The receiving side: copies the record out of a WM_COPYDATA that carries
// one (dwData KVX_CD_MAP_COLORS and exactly 140 bytes); false and Colors
// unchanged for any other data.
bool ReceiveMapColors(const COPYDATASTRUCT& Data, TMapColorRecord& Colors);
