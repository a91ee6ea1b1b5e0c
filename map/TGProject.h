// Projection models of the map: each turns geo points into pixels of the map
// canvas and back, tests whether a geo rectangle can be seen, and hands the
// world's outline and the latitude/longitude grid to the canvas. Math only:
// the map control is reached through the small TProjectionView interface and
// map objects through TPrjObject, so the models run without a widget.
//
// Units: positions in globe units (see globetypes.h), pixels with x to the
// right and y down (north is up), the scale factor in pixels per globe unit.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "map/globetypes.h"

// ---------------------------------------------------------------------------
// Numbering

// The map's Projection property. Only these three kinds can be asked for by
// number; every further model descends from TCartesianPrj and reads gpCartesian.
enum TGlobeProjection : uint8_t { gpSpherical = 0, gpCartesian = 1, gpMercator = 2, gpUnknown = 3 };
// What an X rotation moves on a flat projection: the view up and down, or CentralParallel.
enum TXAxisChanges : uint8_t { xaYOrigin = 0, xaCentralParallel = 1 };
// What a Y rotation moves on a flat projection: the view sideways, or CentralMeridian.
enum TYAxisChanges : uint8_t { yaXOrigin = 0, yaCentralMeridian = 1 };

// Capability bits of a model.
// The whole sphere shows without a cut along the meridian opposite the
// central one, so lines never need splitting there (globe, azimuthal equidistant).
inline constexpr uint8_t prjWholeSphere = 1;
// The model can paint the texture background.
inline constexpr uint8_t prjTexture = 2;

// ---------------------------------------------------------------------------
// Shared records

// A geo rectangle as map objects keep their bounds: the west and south edges
// and the extent eastwards and northwards, in globe units. West + Width may
// pass 180 degrees east for bounds across the date line.
struct TGeoRect {
    int32_t West = 0;
    int32_t South = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    friend bool operator==(const TGeoRect&, const TGeoRect&) = default;
};

// What a quick visibility test keeps of a small geo rectangle (a point
// object's bounds): the centre as a unit vector (axes as GeoPointTo3D has
// them) and an angle that no corner lies beyond, in radians. Worked out
// again whenever the rectangle changes (UpdateBoxCap).
struct TBoxCap {
    TGeoRect Bounds;
    bool Valid = false;
    double X = 0, Y = 0, Z = 0;
    double Radius = 0;
};
void UpdateBoxCap(TBoxCap& cap, const TGeoRect& bounds);

// The box of the drawn world around the projection's origin in globe units
// (x east, y north): at scale s its pixel box is this box times s. The map
// control fits the world into the canvas and sizes its scroll bars with it.
struct TWorldExtent {
    long double MinX = 0;
    long double MinY = 0;
    long double MaxX = 0;
    long double MaxY = 0;
};

// The globe's cache of one object's points in space, so that only a rotation
// is left to do per redraw. Capacity grows as the runtime's lists do: by 4 up
// to 8, by 16 up to 64, then by a quarter.
class TPoint3DList {
public:
    static constexpr int MaxCapacity = 134'217'727;

    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(items_.size()); }
    // Appends (growing first when full); returns the point's index.
    int Add(const TPoint3D& point);
    // Capacity below Count() or above MaxCapacity raises EGlobeException
    // "PointList.SetCapacity: Bad Size %d" and changes nothing.
    void SetCapacity(int capacity);
    // Unchecked: index in 0..Count()-1.
    const TPoint3D& operator[](int index) const { return items_[static_cast<size_t>(index)]; }

    // The same per-object slot serves Mercator, which keeps the y of every
    // point (one entry per point, in order, unscaled) in place of points in
    // space; a model finding the other kind builds its own afresh.
    enum class TKind : uint8_t { Space, MercatorY };
    TKind Kind = TKind::Space;
    std::vector<long double> Ys;

private:
    std::vector<TPoint3D> items_;  // size() is the capacity
    int count_ = 0;
};

// ---------------------------------------------------------------------------
// Seams to the map control and the map objects

// The map control as a projection model sees it. The control implements it;
// tests use a small fake. The model itself keeps the view (scale, origin,
// rotations, central meridian and parallels); the control keeps the canvas,
// the drawing settings and the far-side pass of a transparent globe.
class TProjectionView {
public:
    virtual ~TProjectionView() = default;

    // Canvas size in pixels. A new model puts its origin at the centre.
    virtual int CanvasWidth() const = 0;
    virtual int CanvasHeight() const = 0;
    // True while a transparent globe draws its far side first: the globe
    // then calls the far side visible and the near side hidden.
    virtual bool FarSidePass() const = 0;
    // A model changed the view by itself (the globe's matrices after a scale
    // or rotation change, a flat model's origin after a rotation): the
    // control updates its scroll bars and redraws, as ScrollBy(0, 0) does.
    virtual void ViewChanged() = 0;

    // Whether the bounding box of the first count points of PointBuffer
    // touches the canvas. Fewer than two points: false. Each corner of the
    // box gets a code (1 left of x 0, 2 right of the canvas width, 4 above
    // y 0, 8 below the canvas height); clipCode = top-left code x 16 +
    // bottom-right code. The box is invisible only when it lies wholly beyond
    // one edge. The control may override it; this is the whole rule.
    virtual bool ScreenBoxVisible(int count, uint8_t& clipCode);

    // Drawing of the outline and the grid. The canvas fills and draws with
    // the pen and brush the control selected before calling the model.
    virtual bool TextureBackground() const = 0;
    // Grid spacing in whole degrees; 0 switches that family of lines off.
    virtual int LongitudeStep() const = 0;
    virtual int LatitudeStep() const = 0;
    virtual void SetPenDotted(bool dotted) = 0;
    // The line from one position to the other in segments steps of equal
    // longitude and latitude increments, broken where points do not project.
    virtual void DrawGeoLine(const TGeoPoint& from, const TGeoPoint& to, int segments) = 0;
    // Fills the polygon of the first count points of PointBuffer; a clip code
    // other than 0 clips it to the canvas first (255: not known).
    virtual void DrawPolygon(int count, uint8_t clipCode) = 0;
    // Texture pieces: the canvas projects the corners itself.
    virtual void DrawTextureTriangle(const TGeoPoint (&corners)[3]) = 0;
    virtual void DrawTextureRect(const TGeoRect& rect) = 0;
};

// The three visibility flags a projection sets on an object.
enum class TPrjObjectState : uint8_t {
    PartHidden,      // not all sampled points of its bounds are on the visible side
    PartShown,       // at least one is
    AcrossMeridian,  // its bounds, seen from the central meridian, reach past the opposite meridian
};

// A map object as a projection model sees it: its points, three of its state
// flags and the globe's cache of its points in space. The map objects
// implement it; the cache belongs to the object and is dropped by it
// whenever its bounds are recomputed.
class TPrjObject {
public:
    virtual int GetPointCount() const = 0;
    virtual TGeoPoint GetPoint(int index) const = 0;
    virtual bool HasPrjState(TPrjObjectState state) const = 0;
    virtual void SetPrjState(TPrjObjectState state, bool on) = 0;
    virtual std::unique_ptr<TPoint3DList>& SpaceCache() = 0;

protected:
    ~TPrjObject() = default;
};

// ---------------------------------------------------------------------------
// Models

// The base of all models: the view parameters and the operations common to
// every projection. Every pixel and every geo result goes into PointBuffer at
// the index given: pixels as (X, Y), positions as (Longitude, Latitude).
// Pixels beyond +-PixelLimit (reachable only zoomed in far, with the point
// half a world away) are held at that limit, so that they stay far off the
// canvas instead of wrapping into it.
class TPrjModel {
public:
    static constexpr int32_t PixelLimit = 1'073'741'823;

    explicit TPrjModel(TProjectionView& map);
    virtual ~TPrjModel() = default;
    TPrjModel(const TPrjModel&) = delete;
    TPrjModel& operator=(const TPrjModel&) = delete;

    // Pixel of the projection's origin on the canvas; the control pans by
    // setting them.
    int32_t XOrigin = 0;
    int32_t YOrigin = 0;
    TYAxisChanges YAxisChanges = yaCentralMeridian;
    TXAxisChanges XAxisChanges = xaYOrigin;

    long double ScaleFactor() const { return scaleFactor_; }
    int32_t XRotation() const { return xRotation_; }
    int32_t YRotation() const { return yRotation_; }
    int32_t ZRotation() const { return zRotation_; }
    int32_t CentralMeridian() const { return centralMeridian_; }
    int32_t FirstParallel() const { return firstParallel_; }
    int32_t SecondParallel() const { return secondParallel_; }
    int32_t CentralParallel() const { return centralParallel_; }
    // The parameter of the index below; 0 for any other index.
    int32_t Parameter(int index) const;
    // Smallest longitude, smallest latitude, largest longitude, largest
    // latitude shown (globe units); the globe does not use them.
    const std::array<int32_t, 4>& WorldLimits() const { return worldLimits_; }
    int MeridianSegments() const { return meridianSegments_; }
    int ParallelSegments() const { return parallelSegments_; }
    uint8_t Capabilities() const { return capabilities_; }
    TProjectionView& Map() const { return map_; }

    // 0 XRotation, 1 YRotation, 2 ZRotation, 3 CentralMeridian,
    // 4 FirstParallel, 5 SecondParallel, 6 CentralParallel (globe units);
    // other indexes change nothing. Models clamp, wrap or move their origin first.
    virtual void SetParameter(int index, int32_t value);
    virtual void SetScaleFactor(long double value);

    // Whether a geo rectangle may show. Samples its corners and its edges
    // every 15 degrees; bounds reaching past 180 degrees east are tested in
    // two parts (to 180 east, then from 180 west). With an object, sets its
    // AcrossMeridian flag, and PartHidden/PartShown from the samples.
    // clipCode receives the screen box's clip code.
    virtual bool RectVisible(const TGeoRect& bounds, TPrjObject* object, uint8_t& clipCode);
    // True only when no corner of the rectangle can count in the screen-box
    // test of a point object (TProjectionView::ScreenBoxVisible): every
    // corner either does not project or lies beyond one and the same edge
    // of the canvas. Costs a few multiplications instead of four
    // projections, so a frame can pass over the many objects far from the
    // view cheaply; false whenever the model cannot tell.
    virtual bool BoxSurelyHidden(const TBoxCap& cap) const;
    // Projects the object's points into PointBuffer from index 0, keeping
    // visible points that move more than 1 pixel in X or Y from the last one
    // kept. Returns the number kept.
    virtual int ProjectObject(TPrjObject& object);
    // GeoToPixel of MakeGeoPoint(longitude, latitude).
    virtual bool ProjectPoint(int32_t longitude, int32_t latitude, int index);
    // The pixel of a position; true when it is visible. Whether an invisible
    // point's pixel is stored depends on the model.
    virtual bool GeoToPixel(const TGeoPoint& point, int index) = 0;
    // The position under a pixel; false when the pixel shows no part of the
    // world (nothing stored then).
    virtual bool PixelToGeo(int32_t x, int32_t y, int index) = 0;
    // Hands the world's outline to the canvas to fill (or paints the texture).
    virtual void ProjectBorder();
    // Draws the latitude/longitude grid in a dotted pen.
    virtual void PaintGraticule();
    // The box of the drawn world (see TWorldExtent).
    virtual TWorldExtent WorldExtent() const = 0;

protected:
    // A pixel coordinate from an offset in pixels and the origin, rounded
    // halves to even and held within +-PixelLimit. The value must be finite.
    static int32_t PixelOf(long double offset, int32_t origin);

    TProjectionView& map_;
    long double scaleFactor_ = 1.0L;
    int32_t xRotation_ = 126'900'000;  // 23.5 degrees
    int32_t yRotation_ = 0;
    int32_t zRotation_ = 0;
    std::array<int32_t, 4> worldLimits_{};
    int meridianSegments_ = 72;
    int parallelSegments_ = 144;
    int32_t centralMeridian_ = 0;
    int32_t centralParallel_ = 0;
    int32_t firstParallel_ = 0;
    int32_t secondParallel_ = 0;
    uint8_t capabilities_ = 0;

private:
    // The samples of one box (west, south)-(east, north) into PointBuffer
    // from index 0; returns their count and the number visible.
    int SampleBox(int64_t west, int64_t south, int64_t east, int64_t north, int& visible);
};

// The earth as a globe turned by the three rotations. A point faces the
// viewer when its depth after rotation is 0 or less.
class TSphericalPrj : public TPrjModel {
public:
    explicit TSphericalPrj(TProjectionView& map);

    // Index 0 is held within +-90 degrees, 1 and 2 are wrapped; every change
    // rebuilds the rotation.
    void SetParameter(int index, int32_t value) override;
    // Stores the scale, rebuilds the rotation and tells the control.
    void SetScaleFactor(long double value) override;
    // Always stores the pixel; true on the visible side.
    bool GeoToPixel(const TGeoPoint& point, int index) override;
    // False outside the disc of radius Rp() around the origin, except next
    // to the rim: a pixel within one pixel (in X and Y) of the pixel of the
    // nearest rim point shows that point, since rim pixels are rounded and
    // fall up to half a pixel outside the disc.
    bool PixelToGeo(int32_t x, int32_t y, int index) override;
    // Rotates the object's cached points in space (building the cache on
    // first use, one point per pixel's worth of globe units). An object that
    // is partly shown and partly hidden has its hidden points moved onto the
    // rim, so that its lines end at the globe's edge.
    int ProjectObject(TPrjObject& object) override;
    // The disc, or the textured globe when the control paints the texture.
    void ProjectBorder() override;
    TWorldExtent WorldExtent() const override;
    // The centre's depth and pixel from the rotation, with the corners at
    // most the cap's angle times the radius in pixels away from them.
    bool BoxSurelyHidden(const TBoxCap& cap) const override;

    // The globe's radius in pixels.
    long double Rp() const { return rp_; }
    // The rotation scaled by the scale factor: row 1 gives X, row 2 Y and
    // row 3 the depth of a point in space.
    const TMatrix3& Matrix() const { return m_; }

private:
    void RebuildMatrices();
    // True when the rotated point is on the side drawn in this pass.
    bool FacesViewer(long double z) const { return map_.FarSidePass() ? z > 0 : z <= 0; }
    void DrawTexturedFace(const TVector3& a, const TVector3& b, const TVector3& c, int depth, bool western);

    TMatrix3 m_;     // rotation x scale factor
    TMatrix3 minv_;  // inverse rotation / scale factor
    long double rp_ = 0;
    long double rp2_ = 0;
};

// Plate carree, and the base of every flat model: the world is the box of
// WorldLimits, x grows with longitude from CentralMeridian.
class TCartesianPrj : public TPrjModel {
public:
    explicit TCartesianPrj(TProjectionView& map);

    // An X rotation pans vertically (xaYOrigin) or shifts CentralParallel;
    // a Y rotation pans horizontally (yaXOrigin) or shifts CentralMeridian.
    void SetParameter(int index, int32_t value) override;
    // Plate carree stores every pixel and calls it visible within the
    // limits; the other flat models store nothing outside the limits.
    bool GeoToPixel(const TGeoPoint& point, int index) override;
    // On the map when the position lies within the world, or when the pixel
    // lies within one pixel (in X and Y) of the pixel of the nearest point
    // of the world's edge, which then is the answer: edge pixels are
    // rounded and fall up to half a pixel outside the world.
    bool PixelToGeo(int32_t x, int32_t y, int index) override;
    // The texture in 3 x 4 degree tiles, or the outline of the limits.
    void ProjectBorder() override;
    TWorldExtent WorldExtent() const override;
    // For the models whose x follows the longitude alone and whose y grows
    // with the latitude alone (plate carree, Mercator): the corners'
    // longitudes against the canvas's sides, the latitudes against those
    // of its top and bottom edges (worked out once per view).
    bool BoxSurelyHidden(const TBoxCap& cap) const override;

protected:
    // Whether x depends on the longitude alone, as lonOffset, and y grows
    // with the latitude alone (see BoxSurelyHidden).
    virtual bool Cylindrical() const { return true; }
    // Offsets from the origin in globe units (x east, y north) of a point
    // lonOffset globe units east of CentralMeridian (within +-180 degrees)
    // at latitude; false when the formula has no finite answer there.
    virtual bool Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const;
    // The position under a pixel offset (globe units from the origin, x east,
    // y north), brought into the world (longitude in range, latitude within
    // the limits): inside says whether it was there already. False when the
    // arithmetic has no answer.
    virtual bool Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const;
    // The pixel of a position, whether visible or not; false without a finite answer.
    bool PixelOfPoint(const TGeoPoint& point, TScreenPoint& pixel) const;
    bool InLimits(const TGeoPoint& point) const;

    // Set by every model but plate carree: nothing is stored outside the limits.
    bool limitsClip_ = false;

private:
    // The latitudes beyond which a point lies above the canvas's top or
    // below its bottom edge, for the view they were worked out for.
    struct TEdgeLatitudes {
        long double Scale = 0;
        int32_t YOrigin = 0;
        int Height = -1;
        std::array<int32_t, 4> Limits{};
        int64_t AboveTop = 0;
        int64_t BelowBottom = 0;
    };
    mutable TEdgeLatitudes edges_;
};

class TMercatorPrj : public TCartesianPrj {
public:
    explicit TMercatorPrj(TProjectionView& map);

    // As the base does it, with each point's y (which does not depend on the
    // view) kept with the object from the first drawing on.
    int ProjectObject(TPrjObject& object) override;

protected:
    bool Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const override;
    bool Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const override;
};

// The flat models that work in radians: lambda (east of CentralMeridian)
// and phi. A pixel is on the map when |lambda| <= pi and |phi| <= pi/2.
class TRadianPrj : public TCartesianPrj {
public:
    using TCartesianPrj::TCartesianPrj;

protected:
    bool Cylindrical() const final { return false; }
    bool Forward(int64_t lonOffset, int32_t latitude, long double& x, long double& y) const final;
    bool Inverse(long double x, long double y, TGeoPoint& point, bool& inside) const final;
    // Unit-sphere offsets (radians) of lambda, phi.
    virtual bool ForwardRad(long double lambda, long double phi, long double& u, long double& v) const = 0;
    // lambda, phi under the unit-sphere offsets u (east), v (north); lambda
    // and phi may come out of range (the caller brings them in), inside is
    // cleared when the pixel lies off the world in a way the range does not
    // show (outside a disc or fan, an arcsine argument out of its domain).
    virtual bool InverseRad(long double u, long double v, long double& lambda, long double& phi,
                            bool& inside) const = 0;
};

// Azimuthal equidistant, centred on the equator at the central meridian:
// the whole sphere as a disc of radius pi.
class TEquidistantPrj : public TRadianPrj {
public:
    explicit TEquidistantPrj(TProjectionView& map);
    void ProjectBorder() override;
    TWorldExtent WorldExtent() const override;

protected:
    bool ForwardRad(long double lambda, long double phi, long double& u, long double& v) const override;
    bool InverseRad(long double u, long double v, long double& lambda, long double& phi, bool& inside) const override;
};

// Cylindrical equal-area with its standard parallel in FirstParallel
// (c = cos FirstParallel stretches x by c and y by 1/c).
class TCylEqualAreaPrj : public TRadianPrj {
public:
    explicit TCylEqualAreaPrj(TProjectionView& map);
    void SetParameter(int index, int32_t value) override;

protected:
    bool ForwardRad(long double lambda, long double phi, long double& u, long double& v) const override;
    bool InverseRad(long double u, long double v, long double& lambda, long double& phi, bool& inside) const override;
    // c from FirstParallel.
    void UpdateConstants();

private:
    long double c_ = 1;
};

class TBehrmannCylEqualAreaPrj : public TCylEqualAreaPrj {
public:
    explicit TBehrmannCylEqualAreaPrj(TProjectionView& map);
};

class TPetersPrj : public TCylEqualAreaPrj {
public:
    explicit TPetersPrj(TProjectionView& map);
};

// Albers equal-area conic on the standard parallels FirstParallel and
// SecondParallel, the origin on the equator at the central meridian.
class TAlbersEqualAreaConicPrj : public TRadianPrj {
public:
    explicit TAlbersEqualAreaConicPrj(TProjectionView& map);
    void SetParameter(int index, int32_t value) override;

    long double N() const { return n_; }
    long double Q() const { return q_; }
    long double Rho0() const { return rho0_; }

protected:
    bool ForwardRad(long double lambda, long double phi, long double& u, long double& v) const override;
    bool InverseRad(long double u, long double v, long double& lambda, long double& phi, bool& inside) const override;

private:
    void UpdateConstants();
    long double n_ = 1;
    long double q_ = 1;
    long double rho0_ = 1;
};

class TSinusoidalPrj : public TRadianPrj {
public:
    explicit TSinusoidalPrj(TProjectionView& map);

protected:
    bool ForwardRad(long double lambda, long double phi, long double& u, long double& v) const override;
    bool InverseRad(long double u, long double v, long double& lambda, long double& phi, bool& inside) const override;
};

// ---------------------------------------------------------------------------
// Choosing a model

// The model the map builds for its Projection property: gpCartesian plate
// carree, gpMercator Mercator, anything else the globe.
std::unique_ptr<TPrjModel> CreateProjectionModel(TGlobeProjection kind, TProjectionView& map);
// The Projection value of an installed model, by class membership tested in
// the order globe, plate carree, Mercator with the last match winning (so
// every flat model but Mercator reads gpCartesian); none: gpUnknown.
TGlobeProjection ProjectionOf(const TPrjModel* model);
// The main window's projection commands by their tag: 0 plate carree,
// 1 Mercator, 2 globe, 3 azimuthal equidistant, 4 sinusoidal, 5 Peters,
// 6 Albers equal-area conic, 7 Behrmann. Any other tag: nullptr.
inline constexpr int ProjectionTagCount = 8;
std::unique_ptr<TPrjModel> CreateProjectionModelByTag(int tag, TProjectionView& map);
