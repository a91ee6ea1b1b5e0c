// Map objects: everything drawn on the map is one of these, owned by a layer
// and drawn by a presenter. The base TGlobeObject keeps the state, bounds,
// visibility, selection and hit testing; TGeoDataObject holds a growable
// list of points, TSinglePointObject one point and TBitmapObject a bitmap
// placed on the map. Also here: the file forms of the objects in map layer
// files, and the registry through which the layer-file reader creates
// records by class name.
//
// Object block of every object (little-endian):
//   StoreFlags (2, high byte 0), Title (short string, sfTitle), ID (4, sfID),
//   ZoomMin and ZoomMax (4 + 4, sfZoomRange), FeatureID (2)
// followed by the class's own fields (see the classes below).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map/TGProject.h"
#include "map/globeattributes.h"
#include "map/globecolor.h"
#include "map/globetexture.h"
#include "map/globetypes.h"

class TStream;
class TCustomGlobe3;
class TGlobeObject;
class TObjectPresenter;

// ---------------------------------------------------------------------------
// Seams to the layer and the presenter

// The layer that owns map objects, as its objects see it. TGlobeLayer
// implements it; tests use a small fake.
class TObjectLayer : public TGlobeLayerHost {
public:
    // The layer's map control, or nullptr.
    virtual TCustomGlobe3* GetGlobe() = 0;
    // The map control as the layer's drawing attributes see it.
    TGlobeCanvasHost* GetMap() override;

    // Appends the object to the object list; the layer owns it from now on
    // and counts as holding objects (Loaded).
    virtual void AddObject(TGlobeObject* object) = 0;
    // Takes the object out of the list without freeing it; nothing when it
    // is not there. An object leaving its layer calls it from its
    // destructor, so a layer that frees its objects takes each out first.
    virtual void RemoveObject(TGlobeObject* object) = 0;
    virtual int ObjectCount() const = 0;
    // Position in the object list, -1 when absent.
    virtual int IndexOfObject(const TGlobeObject* object) const = 0;
    // Moves the object at position from to position to (both in the list).
    virtual void MoveObject(int from, int to) = 0;
    // The layer's bounds become empty, to be recomputed from its objects.
    virtual void ResetBounds() = 0;
    // An object's bounds, state or presenter changed (it calls this itself):
    // whatever the layer keeps about where its objects lie is out of date.
    virtual void ObjectChanged() {}
    // Animated layers are drawn over the finished picture on every paint.
    virtual bool GetAnimated() const = 0;
    // The first presenter of the layer with this FeatureID (any when 0) and
    // name (any when empty, otherwise compared without regard to case),
    // else the same search among the map's global presenters.
    virtual TObjectPresenter* FindPresenter(std::string_view name, int featureID) = 0;
};

// A presenter as the objects it draws see it. TGlobePresenter implements it.
class TObjectPresenter {
public:
    // The key by which objects written to a file find their presenter again.
    virtual int16_t GetFeatureID() const = 0;
    // Whether the presenter accepts the object. The object may still be
    // under construction (its constructor sets its presenter).
    virtual bool CanRender(TGlobeObject& object) = 0;
    virtual void Render(TGlobeObject& object) = 0;
    // Called only for points inside the object's bounds.
    virtual bool HitTest(TGlobeObject& object, const TGeoPoint& point) = 0;
    // Adjusts the freshly computed bounds to the object's size on the
    // screen and sets or clears osTooSmall.
    virtual void UpdateVisibility(TGlobeObject& object) = 0;

protected:
    ~TObjectPresenter() = default;
};

// ---------------------------------------------------------------------------
// Persistent base and the class registry

// The base of everything a layer file holds: objects and presenters.
class TGlobePersistent {
public:
    explicit TGlobePersistent(TObjectLayer* layer) : Layer(layer) {}
    virtual ~TGlobePersistent() = default;
    TGlobePersistent(const TGlobePersistent&) = delete;
    TGlobePersistent& operator=(const TGlobePersistent&) = delete;

    // The owning layer, or nullptr (a temporary object of the map control).
    TObjectLayer* const Layer;

    // The name under which the class is registered and written.
    virtual const char* ClassName() const = 0;
    // Accepts any source and copies nothing; classes copy their own fields
    // from sources of their kind.
    virtual void Assign(const TGlobePersistent& source);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
};

// Makes a new record of one class into a layer, as the layer-file reader
// does before reading the record. Objects and presenters made for a layer
// add themselves to it and belong to it; any other record belongs to the caller.
using TGlobeClassFactory = std::function<TGlobePersistent*(TObjectLayer* layer)>;

// Class names to factories, sorted by name without regard to case (the
// order in which layer files are written). Lookups ignore case too.
class TGlobeClassRegistry {
public:
    // A name already present (in any case) raises EGlobeException
    // "TGlobe3.RegisterGlobeClass: Class %s already registered".
    void Register(const std::string& className, TGlobeClassFactory factory);
    // The factory of the class, nullptr when none is registered.
    const TGlobeClassFactory* Find(std::string_view className) const;
    // The registered names in their sorted order.
    std::vector<std::string> ClassNames() const;
    int Count() const { return static_cast<int>(classes_.size()); }

    // A new record of the class for the layer. An unknown name raises
    // EGlobeException "LoadFromFile: Unknown Globe Object Class %s in %s"
    // with the class name and fileName.
    TGlobePersistent* Create(std::string_view className, TObjectLayer* layer, std::string_view fileName) const;
    // Create, then the record's LoadFromStream. A record that fails to read
    // is freed (leaving its layer) and the error passed on.
    TGlobePersistent* Read(std::string_view className, TObjectLayer* layer, TStream& stream,
                           std::string_view fileName) const;

private:
    struct LessNoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, TGlobeClassFactory, LessNoCase> classes_;
};

// Registers the engine's object classes (TGeoDataObject, TBitmapObject) and
// the drawing attributes (TGlobePen, TGlobeBrush, TGlobeFont).
void RegisterEngineClasses(TGlobeClassRegistry& registry);

// A drawing attribute read from a layer file as a record of its own: layers
// keep attributes only inside presenters, so such a record is read to stay
// in step with the file and then dropped by the reader.
class TGlobeAttributeRecord : public TGlobePersistent {
public:
    TGlobeAttributeRecord(TObjectLayer* layer, std::unique_ptr<TGlobeAttribute> attribute)
        : TGlobePersistent(layer), Attribute(std::move(attribute))
    {
    }
    const char* ClassName() const override { return Attribute->ClassName(); }
    void SaveToStream(TStream& stream) override { Attribute->SaveToStream(stream); }
    void LoadFromStream(TStream& stream) override { Attribute->LoadFromStream(stream); }

    const std::unique_ptr<TGlobeAttribute> Attribute;
};

// ---------------------------------------------------------------------------
// Object state

using TGlobeObjectStates = uint16_t;
inline constexpr TGlobeObjectStates osSelected = 1 << 0;       // in the map's selection
inline constexpr TGlobeObjectStates osHidden = 1 << 1;
inline constexpr TGlobeObjectStates osBoundsValid = 1 << 2;    // Bounds are up to date
inline constexpr TGlobeObjectStates osChanged = 1 << 3;        // the layer re-tests its visibility
inline constexpr TGlobeObjectStates osTooSmall = 1 << 4;       // no larger than a pixel at this scale
inline constexpr TGlobeObjectStates osDrawn = 1 << 5;          // the last visibility pass found it visible
inline constexpr TGlobeObjectStates osPartHidden = 1 << 6;     // not all sampled points on the visible side
inline constexpr TGlobeObjectStates osPartShown = 1 << 7;      // at least one sampled point is
inline constexpr TGlobeObjectStates osAcrossMeridian = 1 << 8; // bounds reach past the opposite meridian
inline constexpr TGlobeObjectStates osCrossesDateLine = 1 << 9;
inline constexpr TGlobeObjectStates osEnclosesPole = 1 << 10;  // crosses the date line an odd number of times

// ---------------------------------------------------------------------------
// TGlobeObject

class TGlobeObject : public TGlobePersistent, public TPrjObject {
public:
    // Given a layer, the object joins its object list, the layer's bounds
    // are reset and the map's OnObjectCreate is raised. The handler sees the
    // object while it is still being built: only its identity counts then
    // (the layer reader raises the event again once the record is read).
    explicit TGlobeObject(TObjectLayer* layer);
    // As above, then Title, ID and the presenter (through SetPresenter).
    TGlobeObject(TObjectLayer* layer, const std::string& title, int32_t id, TObjectPresenter* presenter);
    // With a layer: the map repaints, the object leaves the map's selection
    // (deselected through SetSelected, which raises OnObjectSelect), the
    // map's OnObjectFree is raised and the object leaves the layer's list.
    ~TGlobeObject() override;

    std::string Title;
    int32_t ID = 0;
    int32_t RowID = 0;
    double Value = 0;
    // West, south, width, height in globe units; West + Width may pass 180
    // degrees east for bounds across the date line.
    TGeoRect Bounds;
    // Copied from the presenter; written to files to find the presenter again.
    int16_t FeatureID = 0;
    // Screen clip code of the last visibility test: high nibble the box's
    // top-left corner, low nibble its bottom-right (1 left of the canvas,
    // 2 right, 4 above, 8 below); 0 lies wholly on the canvas, 255 unknown.
    uint8_t ClipCode = 0;
    // Altitude range (globe units) in which the object shows; equal: always.
    int32_t ZoomMin = 0;
    int32_t ZoomMax = 0;
    // Flags of the file form (sf* in globetypes.h).
    uint8_t StoreFlags = 0;
    TGlobeObjectStates State = 0;

    TCustomGlobe3* Map() const;
    TObjectPresenter* Presenter() const { return presenter_; }
    // Ignored for nullptr, the current presenter or one whose CanRender
    // refuses; otherwise stored, FeatureID copied, Invalidate.
    void SetPresenter(TObjectPresenter* presenter);
    // Leaves the object without a presenter (its presenter is being
    // deleted): it draws itself from now on. Invalidates.
    void ClearPresenter();
    bool Selected() const { return (State & osSelected) != 0; }
    // On a change: osChanged, the flag, the map's selection list, NotifySelect, redraw.
    void SetSelected(bool value);
    bool Hidden() const { return (State & osHidden) != 0; }
    void SetHidden(bool value);
    // Position in the layer's object list (-1 without a layer).
    int Index() const;
    // Moves the object in its layer; a position outside the list (or no
    // layer) raises EGlobeException "TGlobeObject.SetIndex: Bad position".
    void SetIndex(int index);

    // From any TGlobeObject: the presenter (through SetPresenter), Title,
    // ID, RowID, Value, Bounds and State. The selection flag stays this
    // object's own, as the map's selection list is not changed by a copy.
    void Assign(const TGlobePersistent& source) override;
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    // Called for every object after its layer file was read.
    virtual void AfterLoad() {}
    // The zoom range: ZoomMin < Altitude <= ZoomMax, or always when equal.
    virtual bool IsVisible(TCustomGlobe3& map);
    virtual void SetPointCount(int count) = 0;
    int GetPointCount() const override = 0;
    virtual void SetPoint(int index, const TGeoPoint& point) = 0;
    TGeoPoint GetPoint(int index) const override = 0;
    // Removes the object from its layer and frees it.
    virtual void Delete();
    // Bounds stale; the layer's bounds reset; the map redrawn (only
    // repainted for an animated layer).
    virtual void Invalidate();
    // The presenter draws the object.
    virtual void Render();
    virtual void MoveBy(int32_t deltaLongitude, int32_t deltaLatitude) = 0;
    // Recomputes Bounds from the points (a single point's square needs the
    // layer's map for its size; without one it is empty), lets the presenter
    // adjust them and sets osBoundsValid.
    virtual void UpdateBounds();
    // Raises the map's OnObjectSelect.
    virtual void NotifySelect();
    // 0 outside the bounds, 3 inside bounds that stay west of 180 degrees
    // east; for bounds across the date line 2 in the part east of it up to
    // 180 degrees, 1 in the wrapped part beyond. Hidden objects give 0;
    // stale bounds are recomputed first.
    virtual int BoundsContain(const TGeoPoint& point);
    // BoundsContain, then the presenter's test when there is a presenter.
    virtual bool HitTest(const TGeoPoint& point);
    // The centre of the bounds, longitude wrapped.
    virtual TGeoPoint GetCentroid();

    // ---- TPrjObject
    bool HasPrjState(TPrjObjectState state) const override;
    void SetPrjState(TPrjObjectState state, bool on) override;
    std::unique_ptr<TPoint3DList>& SpaceCache() override { return spaceCache_; }

protected:
    // The object block's fields as read, before any is applied.
    struct THeader {
        uint8_t StoreFlags = 0;
        std::string Title;
        int32_t ID = 0;
        int32_t ZoomMin = 0;
        int32_t ZoomMax = 0;
        bool HasZoomRange = false;
        bool HasTitle = false;
        bool HasID = false;
        int16_t FeatureID = 0;
    };
    // Adds sfTitle, sfID and sfZoomRange as needed and writes the block.
    void WriteHeader(TStream& stream);
    static THeader ReadHeader(TStream& stream);
    // Stores the fields and takes the presenter the layer finds for the
    // FeatureID; false when none was found.
    bool ApplyHeader(const THeader& header);
    // The square of about three pixels around the first point, for objects
    // of one point or none.
    void PointBounds();
    // The closing steps of UpdateBounds: the presenter's adjustment and the flag.
    void FinishBounds();

private:
    void Attach();

    TObjectPresenter* presenter_ = nullptr;
    std::unique_ptr<TPoint3DList> spaceCache_;
};

// ---------------------------------------------------------------------------
// TGeoDataObject: a growable list of points
//
// File form after the object block: the point count (2, unsigned) unless
// sfSinglePoint; the first point (StreamWriteGeoPoint); then each further
// point in full, or with sfDelta as differences from the previous point in
// units (90,000 with sfCompact, else 1): signed bytes with sfCompact, else
// signed 16-bit values, longitude, latitude and (sfHeights) height; a
// difference too large is written as the escape value (127 or 32,767)
// followed by the full point.

class TGeoDataObject : public TGlobeObject {
public:
    static constexpr int MaxPointCount = 134'217'727;
    // The file form's point count is 16 bits.
    static constexpr int MaxStoredPointCount = 65'535;

    explicit TGeoDataObject(TObjectLayer* layer);
    // Also sets ClipCode to 255 (unknown).
    TGeoDataObject(TObjectLayer* layer, const std::string& title, int32_t id, TObjectPresenter* presenter);

    const char* ClassName() const override { return "TGeoDataObject"; }
    // The base copy, then all points and ClipCode from any TGlobeObject.
    void Assign(const TGlobePersistent& source) override;
    // Drops repeated points (except the one at index 1), chooses the
    // compact, height and delta forms and writes the block. More than
    // MaxStoredPointCount points left raises EGlobeException before anything
    // is written: the count would not fit the file form.
    void SaveToStream(TStream& stream) override;
    // The whole block is read and checked against the bytes left before the
    // object changes; a short stream raises EStreamError ("Stream read error").
    // Without a presenter for the FeatureID the map's global point presenter
    // (FeatureID -1) is taken for one point, the polyline one (-2) for more.
    void LoadFromStream(TStream& stream) override;
    // The zoom range, then the projection's test of the bounds (which also
    // sets ClipCode and the meridian and part-shown flags).
    bool IsVisible(TCustomGlobe3& map) override;

    // Below 0 or above MaxPointCount raises "PointList.SetCount: Bad Count %d".
    // New points are zero. Does not invalidate.
    void SetPointCount(int count) override;
    int GetPointCount() const override { return count_; }
    // A negative index raises "PointList.Put: Bad Index %d"; an index past
    // the end grows the list first.
    void SetPoint(int index, const TGeoPoint& point) override;
    // A negative index raises "PointList.Get: Bad Index %d"; past the end (0, 0, 0).
    TGeoPoint GetPoint(int index) const override;
    int Capacity() const { return static_cast<int>(points_.size()); }
    // Below the count or above MaxPointCount raises "PointList.SetCapacity: Bad Size %d".
    virtual void SetCapacity(int capacity);
    // By a quarter above 64, by 16 from 9 to 64, by 4 from 1 to 8, to 1 from 0.
    virtual void Grow();
    // Appends and returns the new point's index.
    int AddPoint(const TGeoPoint& point);
    // Outside the list raises "PointList.Delete: Bad Index %d".
    void DeletePoint(int index);
    // No points, no capacity.
    void Clear();

    // One point: a circle of radius 3 pixels; more: a polyline split at the
    // meridian opposite the central one; in the canvas's current pen.
    void Render() override;
    void MoveBy(int32_t deltaLongitude, int32_t deltaLatitude) override;
    // The mean position of the points. Longitudes are taken the short way
    // from each point to the next, so an outline across the date line has its
    // centre beside it, not half a world away. No points: (0, 0).
    TGeoPoint GetCentroid() override;

private:
    std::vector<TGeoPoint> points_;  // size() is the capacity
    int count_ = 0;
};

// ---------------------------------------------------------------------------
// TSinglePointObject: one point, the Position
//
// File form after the object block: the Position (StreamWriteGeoPoint,
// compact when both coordinates are whole arc-minutes, never a height).

class TSinglePointObject : public TGlobeObject {
public:
    using TGlobeObject::TGlobeObject;

    const char* ClassName() const override { return "TSinglePointObject"; }
    void Assign(const TGlobePersistent& source) override;
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
    // The zoom range, then the screen box of the corners of the bounds that
    // project: none gives false; sets osPartShown and ClipCode. Bounds the
    // projection's quick test puts wholly off the canvas give false at once.
    bool IsVisible(TCustomGlobe3& map) override;

    void SetPointCount(int) override {}
    int GetPointCount() const override { return 1; }
    void SetPoint(int, const TGeoPoint& point) override { SetPosition(point); }
    TGeoPoint GetPoint(int) const override { return position_; }
    void MoveBy(int32_t deltaLongitude, int32_t deltaLatitude) override;

    const TGeoPoint& Position() const { return position_; }
    // Stores the point and invalidates.
    void SetPosition(const TGeoPoint& point);

private:
    TGeoPoint position_;
    // The bounds as the projection's quick test takes them.
    TBoxCap boxCap_;
};

// ---------------------------------------------------------------------------
// TBitmapObject: a bitmap placed on the map, its north-west corner at the Position
//
// File form: the TSinglePointObject form, GlobeUnitsPerPixel (4), the
// transparent palette index (4), BMPFilename (short string).

class TBitmapObject : public TSinglePointObject {
public:
    explicit TBitmapObject(TObjectLayer* layer);

    const char* ClassName() const override { return "TBitmapObject"; }
    // The single-point copy, then GlobeUnitsPerPixel and BMPFilename (which
    // loads the bitmap).
    void Assign(const TGlobePersistent& source) override;
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
    // Without a presenter the texture is drawn over its rectangle.
    void Render() override;
    // The texture's rectangle (the whole world without a bitmap) becomes
    // the bounds; then the presenter's adjustment.
    void UpdateBounds() override;

    TTextureData Texture;

    const std::string& BMPFilename() const { return bmpFilename_; }
    // Loads the bitmap. A file that is missing or not an 8-bit BMP leaves
    // the object without a bitmap; the transparent index is applied.
    void SetBMPFilename(const std::string& fileName);
    int32_t GlobeUnitsPerPixel() const { return globeUnitsPerPixel_; }
    void SetGlobeUnitsPerPixel(int32_t value);
    // Palette index not drawn, -1 = none.
    int32_t TransparentIndex() const { return transparentIndex_; }
    void SetTransparentIndex(int32_t value);
    // The transparent index as the colour of its palette entry (0 for none
    // or without a bitmap), and set from a colour (-1 when no entry has it).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

private:
    std::string bmpFilename_;
    int32_t globeUnitsPerPixel_ = 90'000;  // one arc-minute per bitmap pixel
    int32_t transparentIndex_ = -1;
};
