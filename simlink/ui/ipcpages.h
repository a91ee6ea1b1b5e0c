// What the in-flight panel's painted pages say: the texts of every cell, the
// four round gauges of the first page, the cross-track bar of the GPS page
// and the stopwatch's times, all from one in-flight sample. No widgets here;
// TIpcForm (frmipc) lays these out on its bitmap.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "simlink/simrecords.h"

class TSunCalc;

// Colours as the panel stores them: 0x00BBGGRR.
enum : uint32_t {
    kPanelCyan = 0xFFFF00,
    kPanelGreen = 0x00FF00,
    kPanelYellow = 0x00FFFF,
    kPanelRed = 0x0000FF,
    kPanelGrey = 0x808080,
    kPanelWhite = 0xFFFFFF,
};

// One label over one value, its top left corner at X, Y.
struct TPanelCell {
    std::string Label;
    std::string Value;
    int X = 0;
    int Y = 0;
};

// "N47 27 00.00": N for 0 and above, whole degrees and minutes, seconds to
// hundredths (a second that rounds up to 60 carries into the minutes).
std::string FormatLatitudeDms(double Degrees);
// "W122 18 36.00", three digits of degrees, E for 0 and above.
std::string FormatLongitudeDms(double Degrees);
// Milliseconds as "hh:mm:ss.cc"; whole seconds and hundredths are cut, never rounded.
std::string FormatStopwatchTime(long double Milliseconds);
// Hours as "hh:mm": whole hours held to 0..23, the minutes rounded and held to 0..59.
std::string FormatHoursMinutes(long double Hours);
// Seconds as "hh:mm" from an hour up, else "mm:ss".
std::string FormatGpsTime(double Seconds);
// The zone after the local time: hours east of UTC from the offset in
// seconds (UTC minus local), "+2", " 0" or "-5".
std::string FormatZone(int32_t OffsetSeconds);

// The room, in pixels, for each cell's value on a panel PanelWidth pixels
// wide: up to the next cell to its right on the same row less a gap of
// kPanelCellGap, or to the panel's right edge.
inline constexpr int kPanelCellGap = 4;
std::vector<int> CellWidths(const std::vector<TPanelCell>& Cells, int PanelWidth);

std::vector<TPanelCell> Info1Cells(const TSimSampleRecord& S);
std::vector<TPanelCell> Info2Cells(const TSimSampleRecord& S);
std::vector<TPanelCell> GpsCells(const TSimSampleRecord& S);
// Sets Sun's date, place and zone from the sample and calculates; no cells
// for a sample whose date is not a calendar date.
std::vector<TPanelCell> SunCells(const TSimSampleRecord& S, TSunCalc& Sun);

// One round gauge of the first page: a needle in a 36-pixel circle centred
// at (Cx, 180), the angle turning it clockwise from pointing down.
struct TPanelGauge {
    std::string Label;
    int Cx = 0;
    double Angle = 0;  // degrees
    uint32_t Color = kPanelGreen;
    std::vector<std::string> Lines;  // under the circle, centred
};
std::array<TPanelGauge, 4> Info1Gauges(const TSimSampleRecord& S);
// "2024-06-20 2130Z": the sample's date and zulu hours and minutes.
std::string Info1DateLine(const TSimSampleRecord& S);

// The needle's nine points turned by Angle degrees and moved to (Cx, Cy).
std::array<std::pair<int, int>, 9> NeedlePoints(double Angle, int Cx, int Cy);

// The x of the cross-track marker: 180 on the track, 40 and 320 at 12.8 km
// or more to either side.
int CrossTrackMarkerX(double CrossTrackMetres);

// The last five laps of the stopwatch, oldest first.
struct TLapList {
    std::array<long double, 5> Laps{};  // milliseconds
    int Count = 0;
    void Clear() { Count = 0; }
    void Add(long double Milliseconds);
    // "1: 00:00:12.34", or "1: 00:00:00:00" for a lap of no length.
    std::vector<std::string> Lines() const;
};
