// The navaid half of the map's object model: one object class per kind of
// navigation-database record (each keeps its record whole, with the arrays
// of sub-records it owns), the layers that find a navaid by ident near a
// position, and one presenter per kind that draws its symbol at the map's
// current scale, plus the presenter of the own aircraft.
//
// Positions are globe units (1/5,400,000 degree); the records' text fields
// are Windows-1252 bytes, titles and display names are UTF-8.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/navdbrec.h"
#include "map/globeobjects.h"
#include "map/maplayer.h"
#include "map/presenters.h"

class TMagVar;

// Object IDs the navigation-database loader gives each kind.
enum : int32_t {
    NavObjectIdGps = 11,
    NavObjectIdNdb = 12,
    NavObjectIdVor = 13,
    NavObjectIdAirport = 13,
    NavObjectIdIls = 15,
    NavObjectIdFix = 18,
    NavObjectIdMarker = 19,
    NavObjectIdApron = 25,
    NavObjectIdTaxi = 26,
    NavObjectIdCenter = 27,
};

// A navaid's ident is found within this distance of the position asked for.
inline constexpr long double FindNavaidRadiusMetres = 6000.0L;

// ---------------------------------------------------------------------------
// Objects

// The base of every navaid: one point, the navaid's position (longitude
// wrapped, height 0), a display name and the record's kind code.
class TNavaidObject : public TSinglePointObject {
public:
    TNavaidObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id);

    const char* ClassName() const override { return "TNavaidObject"; }

    // Airport, VOR, NDB and ILS name; a GPS waypoint's "region.ident";
    // empty for user waypoints and markers. At most 35 bytes of the record.
    std::string DisplayName;
    // The record's kind word (kcNdb, kcVor, ...).
    int32_t KindCode = 0;

protected:
    // Position from a record's lat and lon.
    void SetRecordPosition(int32_t Lat, int32_t Lon);
    void SetDisplayNameBytes(std::string_view Cp1252);
};

class TNdbObject : public TNavaidObject {
public:
    TNdbObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdNdb);
    const char* ClassName() const override { return "TNdbObject"; }
    // Copies the record; title the ident in lower case, display name the
    // record's name, kind the record's.
    void AssignRecord(const _tag_ndb_rec& Record);
    const _tag_ndb_rec& Record() const { return record_; }

private:
    _tag_ndb_rec record_{};
};

class TVorObject : public TNavaidObject {
public:
    TVorObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdVor);
    const char* ClassName() const override { return "TVorObject"; }
    void AssignRecord(const _tag_vor_rec& Record);
    const _tag_vor_rec& Record() const { return record_; }

private:
    _tag_vor_rec record_{};
};

class TIlsObject : public TNavaidObject {
public:
    TIlsObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdIls);
    const char* ClassName() const override { return "TIlsObject"; }
    void AssignRecord(const _tag_ils_rec& Record);
    const _tag_ils_rec& Record() const { return record_; }

private:
    _tag_ils_rec record_{};
};

// A user waypoint.
class TFixObject : public TNavaidObject {
public:
    TFixObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdFix);
    const char* ClassName() const override { return "TFixObject"; }
    // Title the 8-character ident in lower case, no display name, kind
    // always kcFix.
    void AssignRecord(const _tag_fix_rec& Record);
    const _tag_fix_rec& Record() const { return record_; }

private:
    _tag_fix_rec record_{};
};

// A GPS waypoint (intersection) with the airway segments that pass it.
class TGpsObject : public TNavaidObject {
public:
    TGpsObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdGps);
    const char* ClassName() const override { return "TGpsObject"; }
    // Copies the record and takes the segments; the record's segment count
    // becomes their number (at most 65,535 are kept), so the count and the
    // array never disagree. Title the ident in lower case, display name
    // "region.ident".
    void AssignRecord(const TGpsNode& Record, std::vector<_tag_rte_rec_v4> Segments = {});
    const TGpsNode& Record() const { return record_; }
    std::span<const _tag_rte_rec_v4> Segments() const { return segments_; }

    // Where the map writes each segment's airway name, kept by the presenter
    // once worked out (empty until then, emptied with new segments). From is
    // the waypoint's position it was worked out with.
    struct TLabelPlace {
        bool Known = false;
        TGeoPoint From;
        TGeoPoint At;
    };
    std::vector<TLabelPlace>& LabelPlaces() const { return labelPlaces_; }

private:
    TGpsNode record_{};
    std::vector<_tag_rte_rec_v4> segments_;
    mutable std::vector<TLabelPlace> labelPlaces_;
};

// An airport with its runways, frequencies and parking spots in database order.
class TAirportObject : public TNavaidObject {
public:
    TAirportObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdAirport);
    const char* ClassName() const override { return "TAirportObject"; }
    // Copies the record and takes the three arrays; the record's counts
    // become their sizes (at most 65,535 each). Title the ICAO ident as
    // stored, display name the airport's name.
    void AssignRecord(const TAirportInfo& Record, std::vector<_tag_rwy_rec> Runways = {},
                      std::vector<_tag_freq_rec> Frequencies = {}, std::vector<_tag_parking_rec41> Parkings = {});
    const TAirportInfo& Record() const { return record_; }
    std::span<const _tag_rwy_rec> Runways() const { return runways_; }
    std::span<const _tag_freq_rec> Frequencies() const { return frequencies_; }
    std::span<const _tag_parking_rec41> Parkings() const { return parkings_; }

private:
    TAirportInfo record_{};
    std::vector<_tag_rwy_rec> runways_;
    std::vector<_tag_freq_rec> frequencies_;
    std::vector<_tag_parking_rec41> parkings_;
};

// A marker beacon; only its kind and position are kept.
class TMarkerObject : public TNavaidObject {
public:
    TMarkerObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdMarker);
    const char* ClassName() const override { return "TMarkerObject"; }
    // Title "Im", "Mm" or "Om" for kinds 5, 6, 7 (empty for any other).
    void AssignRecord(const _tag_imo_rec& Record);
    // The record as the writer rebuilds it: kind, size 12, the map position.
    _tag_imo_rec Record() const;
};

// An airway leg object; nothing creates one, code only tests for the class.
class TRouteObject : public TNavaidObject {
public:
    TRouteObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = 0);
    const char* ClassName() const override { return "TRouteObject"; }
    uint8_t RecordArea[40] = {};
};

// A control centre (airspace boundary): its record and, as the object's
// points, its outline closed by repeating the first point.
class TCenterObject : public TGeoDataObject {
public:
    TCenterObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdCenter);
    const char* ClassName() const override { return "TCenterObject"; }
    // Copies the record; title its 8-character short name. The points are
    // left as they are.
    void AssignRecord(const TControlCenterInfo& Record);
    // The outline from the file's open ring: the n points and the first one
    // again (none for n = 0).
    void SetOutline(std::span<const _TagPointEntry> Points);
    const TControlCenterInfo& Record() const { return record_; }

private:
    TControlCenterInfo record_{};
};

// The taxiway network of one airport, placed at its first point.
class TTaxiObject : public TSinglePointObject {
public:
    TTaxiObject(TObjectLayer* layer, TObjectPresenter* presenter, int32_t id = NavObjectIdTaxi);
    const char* ClassName() const override { return "TTaxiObject"; }
    // Takes both arrays; the position becomes the first point (0, 0 without points).
    void AssignEntries(std::vector<_tag_taxy_path> Paths, std::vector<_tag_taxy_point_t> Points);
    std::span<const _tag_taxy_path> Paths() const { return paths_; }
    std::span<const _tag_taxy_point_t> Points() const { return points_; }
    uint16_t PathCount() const { return static_cast<uint16_t>(paths_.size()); }
    uint16_t PointCount() const { return static_cast<uint16_t>(points_.size()); }

private:
    std::vector<_tag_taxy_path> paths_;
    std::vector<_tag_taxy_point_t> points_;
};

// ---------------------------------------------------------------------------
// Layers

// A layer of navaids that can find one by ident near a position.
class TNavLayer : public TGlobeLayer {
public:
    using TGlobeLayer::TGlobeLayer;
    // The index of the first object, in layer order, of this layer's kind
    // whose record ident equals Ident exactly (case-sensitive, up to the
    // field's first NUL) and that lies less than FindNavaidRadiusMetres
    // (great circle) from Latitude, Longitude (degrees); -1 when none. The
    // base layer finds nothing.
    virtual int FindNavaid(const std::string& Ident, long double Latitude, long double Longitude);

protected:
    // Whether the object lies within the search radius of the position.
    static bool IsNear(const TGlobeObject& Object, long double Latitude, long double Longitude);
};

// GPS waypoints: the ident at +12 of the record.
class TGpsLayer : public TNavLayer {
public:
    using TNavLayer::TNavLayer;
    int FindNavaid(const std::string& Ident, long double Latitude, long double Longitude) override;
};

// Airports: the ICAO ident at +22.
class TAirportLayer : public TNavLayer {
public:
    using TNavLayer::TNavLayer;
    int FindNavaid(const std::string& Ident, long double Latitude, long double Longitude) override;
};

// VOR stations: the ident at +20.
class TVorLayer : public TNavLayer {
public:
    using TNavLayer::TNavLayer;
    int FindNavaid(const std::string& Ident, long double Latitude, long double Longitude) override;
};

// NDB stations: the ident at +20.
class TNdbLayer : public TNavLayer {
public:
    using TNavLayer::TNavLayer;
    int FindNavaid(const std::string& Ident, long double Latitude, long double Longitude) override;
};

// ---------------------------------------------------------------------------
// Presenters
//
// Every navaid presenter draws nothing while its layer is hidden or while
// FlightPlanOnly is set (the airport presenter excepted), and gives back
// the canvas pen and brush it found. Scales are worked out from the map's
// globe units per inch of canvas.

class TNavaidPresenter : public TPointPresenter {
public:
    explicit TNavaidPresenter(TGlobeLayer* layer);
    const char* ClassName() const override { return "TNavaidPresenter"; }

    bool ShowTitles = false;
    // The station's frequency as a label under the symbol (NDB, VOR).
    bool ShowFrequency = false;
    // Scale-following symbols for VOR and NDB.
    bool LargeSymbols = false;
    // Only the flight plan is drawn: this presenter draws nothing.
    bool FlightPlanOnly = false;

    // Stores ShowTitles and shows the map's titles above each object
    // (taTop) or none (taNone).
    virtual void SetShowTitles(bool Value);

protected:
    // The layer is visible and FlightPlanOnly is off.
    bool ShouldDraw() const;
    // The map's scale as metres or nautical miles per inch of canvas (0
    // without a map or a scale).
    long double MetresPerInch() const;
    long double NauticalMilesPerInch() const;
    // A label under the object's symbol in the title font: centred, top
    // aligned, the title offset below the point. Drawn only when the font
    // is at least max(the map's minimum text height, 3) pixels high, the
    // object has a title and the map's title event does not draw it itself.
    void DrawLabel(TGlobeObject& Object, const TScreenPoint& Point, const std::string& Text);
    // The pen colour of the symbol: red when selected, else the point pen's.
    TColor SymbolColor(const TGlobeObject& Object) const;
};

class TNdbPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TNdbPresenter"; }
    // After the point box: the position plus and minus (PointSize - 300) metres.
    void UpdateVisibility(TGlobeObject& object) override;
    // Below 80,000 m per inch the full symbol (needle, circle, dotted outer
    // circle, three ticks), to 160,000 a small cross, above nothing.
    void Render(TGlobeObject& object) override;
};

class TVorPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TVorPresenter"; }
    // The position plus and minus (PointSize + 2) km, or (PointSize x 40 div
    // 15 + 2) km with LargeSymbols, then the too-small test.
    void UpdateVisibility(TGlobeObject& object) override;
    // Below 140,000 m per inch the compass rose, to 420,000 a 4-pixel square.
    void Render(TGlobeObject& object) override;
};

class TIlsPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TIlsPresenter"; }
    // Above a scale factor of 5.4e-5: the localizer as a narrow triangle
    // along its course, and the glide slope's the other way.
    void Render(TGlobeObject& object) override;
};

class TGpsPresenter : public TNavaidPresenter {
public:
    // Draws its waypoints' titles itself (CustomDrawText).
    explicit TGpsPresenter(TGlobeLayer* layer);
    const char* ClassName() const override { return "TGpsPresenter"; }

    TColor JetRouteColor = 0xFF00FF;
    TColor VictorAirwayColor = 0x0080FF;
    TColor JetRouteLabelColor = 0x000080;
    TColor VictorAirwayLabelColor = 0x000080;
    bool ShowJetRoutes = false;
    bool ShowVictorAirways = false;
    // Waypoints of the scenery's hidden type are drawn too.
    bool ShowUnnamed = false;

    // The position plus and minus 800 metres, then the too-small test.
    void UpdateVisibility(TGlobeObject& object) override;
    // Below 125,000 m per inch the triangle and title; below 400,000 the
    // airways to the next waypoint.
    void Render(TGlobeObject& object) override;

private:
    // The waypoint triangle as drawn with the last pen, brush and size, its
    // pixels kept to be copied where the same triangle would be drawn.
    struct TTriangleImage;
    std::shared_ptr<TTriangleImage> triangle_;
    // Draws the triangle of half-size Half at Point from the kept pixels;
    // false (nothing drawn) where they could come out otherwise: a pen or
    // brush that is not solid, another device than the canvas's bitmap, or
    // the triangle reaching past the canvas's edge.
    bool DrawKeptTriangle(TGlobeCanvas& Canvas, const TScreenPoint& Point, int Half);
};

// User waypoints.
class TFixPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TFixPresenter"; }
    // Above a scale factor of 1.8e-5: a triangle of 500 m half-size.
    void Render(TGlobeObject& object) override;
};

class TMarkerPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TMarkerPresenter"; }
    // The point presenter's symbol.
    void Render(TGlobeObject& object) override;
};

class TAirportPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TAirportPresenter"; }
    // Kept for the map's use, not owned; drawing does not read it.
    void SetMagVar(TMagVar* MagVar) { magVar_ = MagVar; }
    TMagVar* MagVar() const { return magVar_; }
    // The layer holding the runways' ILS, kept for the map's use, not owned.
    // Airports draw no ILS themselves: the ILS layer's own presenter does.
    void SetIlsLayer(TGlobeLayer* Layer) { ilsLayer_ = Layer; }
    TGlobeLayer* IlsLayer() const { return ilsLayer_; }
    // Below 46 NM per inch a 500 m circle; at 29 or less every runway of a
    // known surface as a white-edged band of its surface colour with a
    // dashed centre line. FlightPlanOnly does not hide airports.
    void Render(TGlobeObject& object) override;

private:
    TMagVar* magVar_ = nullptr;
    TGlobeLayer* ilsLayer_ = nullptr;
};

// Taxiways are kept for the files, not drawn: neither a symbol nor a title
// (a taxiway carries its airport's ident, which the airport draws itself).
class TTaxiPresenter : public TNavaidPresenter {
public:
    using TNavaidPresenter::TNavaidPresenter;
    const char* ClassName() const override { return "TTaxiPresenter"; }
    void Render(TGlobeObject&) override {}
    void RenderTitles(TGlobeLayer&) override {}
};

// Control-centre outlines.
class TCenterPresenter : public TPolylinePresenter {
public:
    using TPolylinePresenter::TPolylinePresenter;
    const char* ClassName() const override { return "TCenterPresenter"; }
    bool ShowTitles = false;
    bool FlightPlanOnly = false;  // stored only
    // Stores ShowTitles; titles centred on the outline (taCenter) or none.
    void SetShowTitles(bool Value);
};

class TApronPresenter : public TPolygonPresenter {
public:
    using TPolygonPresenter::TPolygonPresenter;
    const char* ClassName() const override { return "TApronPresenter"; }
    bool FlightPlanOnly = false;
    // The filled outline while the layer is visible, FlightPlanOnly is off
    // and the scale is below 5 NM per inch.
    void Render(TGlobeObject& object) override;
};

// The own aircraft while the simulator link runs.
class TAircraftPresenter : public TPointPresenter {
public:
    using TPointPresenter::TPointPresenter;
    const char* ClassName() const override { return "TAircraftPresenter"; }

    // Rotation of the aircraft symbol, degrees clockwise on the screen.
    long double SymbolAngle = 0;
    // True direction the wind comes from, degrees.
    long double WindAngle = 0;
    // Knots; 0 hides the wind arrow's speed and leaves the arrow unturned.
    int32_t WindSpeed = 0;

    // While the layer is visible: the wind arrow in the canvas's top-left
    // corner, then at the aircraft the title, the aircraft outline and five
    // range circles, then the point symbol.
    void Render(TGlobeObject& object) override;
};

// Turns an outline point (px, py) by Angle degrees (clockwise on the
// screen, where y runs down) and scales it by Factor; the pixel offset from
// the symbol's centre.
TScreenPoint RotateOutlinePoint(int px, int py, long double Angle, long double Factor);
