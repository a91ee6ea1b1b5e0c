// What the main window shows of the simulator's aircraft: the symbol's
// angles and the label beside it, from the position record the FSUIPC link
// posts (headings and variation in millionths of a degree, altitude and
// true airspeed in tenths, wind direction in tenths of a degree magnetic).
#pragma once
#include <optional>
#include <string>

#include "app/mapdraw.h"
#include "simlink/simrecords.h"

// Brings an angle into 0..360 by whole turns; 360 itself stays 360.
long double NormalizeSymbolAngle(long double Degrees);

struct TOwnAircraftView {
    long double SymbolAngle = 0;  // the symbol is drawn pointing down: true heading + 180
    long double WindAngle = 0;    // true direction the wind comes from
    int WindSpeed = 0;            // knots
    std::string Title;            // "FL 181 250/270°" or "5000 150/090°"-like
};

TOwnAircraftView OwnAircraftView(const TSimPositionRecord& Position);

// "FL %0.0f" of feet / 100 from 18,100 ft up, else "%0.0f" of the feet;
// then " %0.0f/%0.0f" of true airspeed and magnetic heading, and the degree sign.
std::string OwnAircraftTitle(double AltitudeFt, double TrueAirspeedKt, double MagneticHeading);

// The simulator clock of a position record, for the map's shadow.
TSimTime SimTimeOf(const TSimPositionRecord& Position);

// The tuning a selected navaid asks of the FSUIPC link (WM_KVX_TUNE_RADIO):
// wParam 1 NAV1 with the course word in lParam's low half, 2 NAV2, 3 ADF with
// the extension word in the low half; the BCD frequency word in the high half.
struct TRadioTuning {
    WPARAM Radio = 0;
    LPARAM Words = 0;
};
class TGlobeObject;
class TMagVar;
// A VOR tunes NAV2, an ILS NAV1 with its localizer course corrected by the
// variation at its glide slope, an NDB the ADF; nothing for anything else
// or a frequency without a BCD word.
std::optional<TRadioTuning> RadioTuningFor(const TGlobeObject* Object, const TMagVar& MagVar);
