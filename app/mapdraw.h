// What the main window draws on the map itself, apart from the layers: the
// day/night shadow with the sun and the time-zone labels after every render,
// and its own graticule with degree labels in place of the projection's.
// Plain routines over the map control, so they run without the window; the
// window calls them from the map's OnRender and OnPaintGraticule events.
//
// Positions are globe units (5,400,000 per degree); times are days since
// 1899-12-30 with the time of day as the fraction.
#pragma once
#include <cstdint>

#include "map/globecolor.h"

class TGlobe3;
class TSphericalPrj;

// The simulator's clock as the link last read it.
struct TSimTime {
    bool Valid = false;  // the simulator link is running and has a position record
    uint8_t Hour = 0;    // the simulator's local time of day
    uint8_t Minute = 0;
    uint8_t Second = 0;
    // Minutes to add to the simulator's local time to reach UTC (positive
    // west of Greenwich, as the simulator reports it).
    int ZoneOffsetMinutes = 0;
};

// UTC now from the system clock, in days since 1899-12-30.
double UtcNowDateTime();

// The UTC time the shadow is drawn for. With a running simulator link the
// simulator's clock counts: today's UTC date (the whole days of UtcNow) plus
// its local time of day plus its zone offset (minutes / 1,440), so the shadow
// follows the simulated time of day. Without one it is UtcNow itself.
double MapShadowTime(const TSimTime& Sim, double UtcNow);

// What MapRender needs from the window.
struct TMapRenderState {
    bool Shadow = false;       // the shadow command is checked
    bool Printing = false;     // the window is printing the map
    double ShadowTime = 0;     // UTC (MapShadowTime)
    TColor GridColor = 0x808080;  // GridColor of the window's map colour record
};

// The sun's picture: "☀" (U+2600, black sun with rays) in DejaVu Sans, size
// 36, orange. It stands where the symbol font's character 174 stood.
inline constexpr const char* SunGlyph = "\u2600";
inline constexpr const char* SunFontName = "DejaVu Sans";
inline constexpr int SunFontSize = 36;
// Orange (0x4080FF, red FF, green 80, blue 40): the sun, the equator and the tropics.
inline constexpr TColor SunColor = 0x4080FF;
// Shadow colours: night grey over a texture, black otherwise; twilight silver.
inline constexpr TColor NightColorTextured = 0x808080;
inline constexpr TColor NightColor = 0x000000;
inline constexpr TColor TwilightColor = 0xC0C0C0;

// The map's OnRender handler, after the layers are in the bitmap:
// - with State.Shadow on and not State.Printing: the night and twilight
//   shadow on every second pixel at State.ShadowTime (night grey over a
//   texture background, black otherwise), then the sun glyph with its
//   top-left corner at the sub-solar point; the map's ControlFont name and
//   size are put back afterwards, also when drawing fails;
// - on every projection but the globe: the time-zone labels ("0", "+1" ..
//   "+11", "-1" .. "-11", "-12" on 89° N and 80° S) in ControlFont with its
//   colour set to State.GridColor, without a text background.
void MapRender(TGlobe3& Map, const TMapRenderState& State);

// The map's OnPaintGraticule handler, called with the grid pen selected.
// The spacing follows the scale in nautical miles per inch (GraticuleStep):
// meridians from 180° W while below 180° E (89° S to 89° N in 180 segments),
// parallels from the equator up to below 85° on both hemispheres (each as two
// half-lines of 72 segments west and east of Greenwich); lines on multiples
// of 5° dashed, the others dotted, in the grid pen's colour and width. The
// equator is dash-dotted orange, the tropics (±125,415,756 units) likewise;
// the pen is left solid. On flat projections the lines carry their degree
// labels (GraticuleLabel) in white 8-point Arial without a background: a
// meridian's 30 pixels above the canvas's bottom edge at its x on 89° S, a
// parallel's 16 pixels from the left edge at its y.
// Lines wholly off the canvas (their labels too) are left out.
void MapPaintGraticule(TGlobe3& Map);

// Which graticule lines can put a pixel on the canvas, or their label:
// zoomed in, nearly all lie far off it, and each would still have every
// point projected. Decided where the geometry is plain (the globe, and the
// flat maps whose x follows the longitude alone and y the latitude alone)
// and only ever on the safe side: a line said not to show would have drawn
// nothing on the canvas. On any other projection every line shows.
class TGraticuleWindow {
public:
    explicit TGraticuleWindow(TGlobe3& Map);
    // The meridian from 89° S to 89° N (in MapPaintGraticule's segments).
    bool MeridianShows(int32_t Longitude) const;
    // The parallel all round the globe.
    bool ParallelShows(int32_t Latitude) const;

private:
    void SetUpGlobe(const TSphericalPrj& Globe);

    TGlobe3& map_;
    int width_ = 0;
    int height_ = 0;
    bool globe_ = false;
    bool flat_ = false;
    // On the globe: the point under the globe's centre pixel (unit vector
    // x and z, latitude in radians) and the angle from it that reaches the
    // canvas (radians), with its sine.
    double axisX_ = 0, axisZ_ = 0, axisLatitude_ = 0;
    double reach_ = 4, sinReach_ = 2;
};
