// Map layers and the map that holds them.
//
// TGlobeLayer is one stack entry of the map: it owns its objects (in drawing
// order) and its presenters, decides from the map's altitude whether it is
// shown, draws its objects and their titles into the map's canvas, and reads
// and writes map layer files (*.lyr).
//
// TLayeredGlobe is the map control without a window: TCustomGlobe3 plus the
// layer list, the global layer with the three fallback presenters, the
// presenter classes in the class registry, the data folder, the layer
// profile (an INI file listing the layer files) and the events layers raise
// while they draw. The widget TGlobe3 derives from it and adds the window,
// painting, printing and the mouse; it overrides the few hooks below
// (BeginBusy/EndBusy, CopyToWindow, the printing ones).
//
// Map layer file (little-endian):
//   0   2  version 0x0300
//   2  16  bounds: west, south, width, height (globe units, 4 bytes each)
//   18 ..  blocks, each introduced by a signed 32-bit n:
//          n = 0x57575757 ("WWWW"): the property block: flags (4: bit 0
//            always 1, bit 1 Enabled, 2 Animated, 3 Visible, 4 LoadOnDemand,
//            5 OverrideVisible), ZoomUnits (4), ZoomMin (4), ZoomMax (4),
//            MaxFontHeight (4), name length (4) and the name's bytes, Tag (4),
//            end marker 0x57575758 ("XWWW"); a reader also takes the end
//            marker straight after the name (no Tag)
//          n > 0: a class block: the class name (short string), then n
//            records of that class in its stream form
//          n <= 0: end of the blocks
// The writer puts every presenter block first, then the object blocks, each
// group in the registry's order (class names sorted without regard to case),
// then the property block and a final 0. Classes without a registered name
// are left out.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map/Globe3core.h"
#include "map/globeobjects.h"
#include "map/layergrid.h"
#include "map/presenters.h"

class TCustomIniFile;
class TLayeredGlobe;

// The engine's file version of map layer files.
inline constexpr uint16_t LayerFileVersion = 0x0300;
inline constexpr int32_t LayerPropertyMarker = 0x57575757;  // "WWWW"
inline constexpr int32_t LayerPropertyEnd = 0x57575758;     // "XWWW"
// Layer bounds wider than this are taken as the whole world.
inline constexpr int32_t LayerWorldWidth = 971'999'999;

// ---------------------------------------------------------------------------
// TGlobeLayer

class TGlobeLayer : public TObjectLayer {
public:
    // Appended to the map's layer list (the map owns it from now on), which
    // is marked changed; empty, Tag 0, OverrideVisible false; Reset.
    explicit TGlobeLayer(TLayeredGlobe* map);
    // Clears the layer (objects, then presenters), leaves the map's layer
    // list, redraws the map.
    ~TGlobeLayer() override;
    TGlobeLayer(const TGlobeLayer&) = delete;
    TGlobeLayer& operator=(const TGlobeLayer&) = delete;

    TLayeredGlobe* Map() const { return map_; }

    // ---- properties
    // West, south, width, height in globe units; a zero width or height is
    // empty (not known).
    TGeoRect Bounds;
    int32_t Tag = 0;

    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    bool Animated() const { return animated_; }
    bool LoadOnDemand() const { return loadOnDemand_; }
    bool OverrideVisible() const { return overrideVisible_; }
    // On a change: store, mark the map's layer list and scale changed (every
    // object's bounds are recomputed on the next drawing), redraw.
    void SetVisible(bool value);
    void SetEnabled(bool value);
    void SetAnimated(bool value);
    void SetLoadOnDemand(bool value);
    void SetOverrideVisible(bool value);
    // The layer holds objects from its file, or objects were made in it.
    bool Loaded() const { return loaded_; }

    // Upper limit of title and symbol font heights in screen pixels, 0 = none.
    int32_t MaxFontHeight() const { return maxFontHeight_; }
    void SetMaxFontHeight(int32_t value) { maxFontHeight_ = value; }
    // Altitude range in ZoomUnits, 0 = no limit. Store when changed, mark
    // the layer list changed, redraw.
    int32_t ZoomMin() const { return zoomMin_; }
    int32_t ZoomMax() const { return zoomMax_; }
    void SetZoomMin(int32_t value);
    void SetZoomMax(int32_t value);
    TGlobeUnits ZoomUnits() const { return zoomUnits_; }
    // Converts ZoomMin and ZoomMax into the new unit (rounded); a range that
    // cannot be converted (Pixel on either side) is kept as it is.
    void SetZoomUnits(TGlobeUnits value);

    const std::string& Name() const { return name_; }
    // Store and mark the layer list changed.
    void SetName(const std::string& value);
    // The file name without folder (or, after SaveToFile, as given).
    const std::string& Filename() const { return filename_; }
    // The file's folder with a final "/"; the map's DataDirectory for a
    // bare name.
    const std::string& Directory() const { return directory_; }
    // The file the layer loads from: Directory followed by Filename
    // (Filename alone when it is absolute).
    std::string FilePath() const;

    // Position in the map's layer list; the setter moves the layer, marks
    // the list changed and redraws. A bad position raises EGlobeException
    // "TGlobeLayer.SetIndex: Bad position".
    int Index() const;
    void SetIndex(int index);

    // ---- objects and presenters
    const std::vector<TGlobeObject*>& Objects() const { return objects_; }
    // The objects the last UpdateObjects left osDrawn, in list order; the
    // whole list when the list changed since (or before the first one).
    // Every object that is osDrawn is in it, so drawing passes walk this.
    const std::vector<TGlobeObject*>& ShownObjects() const;
    // A layer of at least SpatialIndexMinObjects objects keeps a grid of
    // them (TLayerGrid), so that a frame at the same scale as the last one
    // tests only the objects near the view and those drawn last time; every
    // change of the list, of an object or of the scale makes the next frame
    // test every object and file them anew. On by default; off, every frame
    // tests every object. Either way the same objects end up drawn.
    static constexpr size_t SpatialIndexMinObjects = 1024;
    bool SpatialIndex() const { return useGrid_; }
    void SetSpatialIndex(bool on);
    // How many objects the last UpdateObjects looked at.
    size_t VisitedObjects() const { return visited_; }
    // Grows with every change of the object list or of an object (its
    // points, bounds, state, selection or presenter): what is kept from a
    // drawing of the layer is stale once it moved.
    uint64_t ChangeCount() const { return listChanges_ + objectChanges_; }
    const std::vector<TGlobePresenter*>& Presenters() const { return presenters_; }
    int PresenterCount() const { return static_cast<int>(presenters_.size()); }
    // The entry, or nullptr outside the list.
    virtual TGlobeObject* GetObject(int index) const;
    virtual TGlobePresenter* GetPresenter(int index) const;
    // A presenter joins (its constructor calls it) or leaves the list.
    void AddPresenter(TGlobePresenter* presenter);
    void RemovePresenter(TGlobePresenter* presenter);
    // Marks the presenters some object uses and deletes the others, last first.
    void DeleteUnusedPresenters();

    // ---- TObjectLayer
    TCustomGlobe3* GetGlobe() override;
    int32_t GetMaxFontHeight() override { return maxFontHeight_; }
    void AddObject(TGlobeObject* object) override;
    void RemoveObject(TGlobeObject* object) override;
    int ObjectCount() const override { return static_cast<int>(objects_.size()); }
    // Gives back the room of the object list beyond its count.
    void TrimObjects() { objects_.shrink_to_fit(); }
    int IndexOfObject(const TGlobeObject* object) const override;
    void MoveObject(int from, int to) override;
    void ResetBounds() override { Bounds = {}; }
    void ObjectChanged() override { ++objectChanges_; }
    bool GetAnimated() const override { return animated_; }
    // This layer's presenters first, then the GlobalLayer's (unless this is it).
    TObjectPresenter* FindPresenter(std::string_view name, int featureID) override;
    // The same, typed.
    TGlobePresenter* FindGlobePresenter(std::string_view name, int featureID);

    // ---- operations
    // Loads Filename (see the file format above) unless it is empty; the
    // layer's Name becomes the file name without extension when empty. A
    // file that cannot be opened, is empty, ends early or holds a record
    // that does not read is reported through the map's error handler
    // (TLayeredGlobe::ShowError) and leaves the layer as it was; a wrong
    // version or an unknown class raises EGlobeException to the caller, also
    // with the layer as it was.
    virtual void Load();
    // Drops the map's selection when its current object is in this layer;
    // frees every object, then every presenter; not Loaded.
    virtual void Clear();
    // Filename cleared, Bounds empty, Enabled and Visible true, Animated and
    // LoadOnDemand false, zoom range and MaxFontHeight 0, NauticalMile;
    // Clear; redraw.
    virtual void Reset();
    // Draws the objects that are osDrawn and osPartShown (osPartHidden on
    // the far-side pass of a transparent globe), then the titles of the
    // GlobalLayer's presenters and this layer's own.
    virtual void Render();
    // Frees the layer (it leaves the map's list).
    virtual void Delete();
    // Before drawing: bounds of changed objects (all when the scale changed)
    // and each object's visibility test (osDrawn).
    virtual void UpdateObjects();
    // Visible, inside the zoom range at the map's altitude, and (unless the
    // bounds are unknown or span the world) seen by the projection. Loads a
    // layer that was never loaded; a LoadOnDemand layer is loaded when it
    // becomes visible and cleared when it stops being visible.
    virtual bool IsVisible();
    // The union of the objects' bounds, west and south edges moved 1 unit
    // out; empty without objects or when not Visible.
    virtual void UpdateBounds();
    // From the last object to the first, the first whose HitTest accepts the
    // point; no visibility test.
    virtual TGlobeObject* FindObjectAtPoint(int32_t longitude, int32_t latitude);
    // Through the pixel's position: the first osDrawn object hit walking down
    // from just below the map's selected object (when that is hit here) or
    // from the last object, wrapping round, so repeated clicks step through
    // stacked objects. Off the map or an invisible layer: nullptr.
    virtual TGlobeObject* FindObjectAtPixel(int x, int y);
    // From the object after `after` (the first without one): the first with
    // that Title (exact), ID or RowID.
    virtual TGlobeObject* FindByTitle(const std::string& title, const TGlobeObject* after);
    virtual TGlobeObject* FindByID(int32_t id, const TGlobeObject* after);
    virtual TGlobeObject* FindByRowID(int32_t rowID, const TGlobeObject* after);
    // Reads a layer file from the stream into fresh lists and replaces the
    // layer's objects, presenters and properties with them only when the
    // whole file read. Errors (EGlobeException for a wrong version or an
    // unknown class, EStreamError or EMappedMemoryError for a short file,
    // EGlobeException from a record) leave the layer as it was.
    virtual void LoadFromFile(TStream& stream);
    // Not Loaded; nothing more for an empty name. Otherwise Filename (without
    // folder) and Directory are set, the layer's profile section is read when
    // the map has a profile open, and the file is loaded unless LoadOnDemand.
    virtual void SetFilename(const std::string& fileName);
    // Deletes unused presenters, sorts the presenters by class name and
    // writes the layer whole to a temporary file beside fileName, renamed
    // over it when complete; Filename becomes fileName as given. A failure
    // raises EStreamError (with the system's error code) and leaves any old
    // file as it was.
    virtual void SaveToFile(const std::string& fileName);
    // The layer's section of the map's profile, erased and written anew:
    // Name always, the other keys only when they differ from their defaults.
    // Nothing without an open profile.
    virtual void SaveToIni();

    // The layer file's bytes as SaveToFile writes them (without the presenter
    // sweep and sort).
    std::vector<uint8_t> SaveToBytes();

    // The layer's settings from a profile section (Name, Enabled, Visible,
    // Animated, LoadOnDemand, ZoomUnits, ZoomMin, ZoomMax, MaxFontHeight).
    void ReadProfileSection(TCustomIniFile& ini, const std::string& section);
    void WriteProfileSection(TCustomIniFile& ini, const std::string& section) const;

private:
    friend class TLayeredGlobe;
    struct TProperties;
    TProperties SaveProperties() const;
    void RestoreProperties(const TProperties& properties);
    void SetFlag(bool& field, bool value);
    void FreeObjects(std::vector<TGlobeObject*>& objects);
    void FreePresenters(std::vector<TGlobePresenter*>& presenters);
    void ReadBlocks(TStream& stream);
    void ReadPropertyBlock(TStream& stream);
    // One object's part of UpdateObjects.
    void UpdateObject(TGlobeObject& object, bool scaleChanged, bool redraw);
    void UpdateEveryObject(bool scaleChanged, bool redraw);
    // Through the grid; false when it is out of date.
    bool UpdateNearView(bool redraw);
    void ListChanged() { ++listChanges_; }

    TLayeredGlobe* const map_;
    std::vector<TGlobeObject*> objects_;         // owned, drawing order
    std::vector<TGlobePresenter*> presenters_;  // owned
    // The layer's previous contents while a file is read into fresh lists.
    std::vector<TGlobeObject*> stashedObjects_;
    std::vector<TGlobePresenter*> stashedPresenters_;
    std::string name_;
    std::string filename_;
    std::string directory_;
    int32_t maxFontHeight_ = 0;
    int32_t zoomMin_ = 0;
    int32_t zoomMax_ = 0;
    TGlobeUnits zoomUnits_ = TGlobeUnits::NauticalMile;
    bool visible_ = true;
    bool enabled_ = true;
    bool animated_ = false;
    bool loadOnDemand_ = false;
    bool overrideVisible_ = false;
    bool loaded_ = false;

    // Counters of changes to the object list and to objects (their bounds,
    // state or presenter); what is derived from the list remembers them.
    uint64_t listChanges_ = 0;
    uint64_t objectChanges_ = 0;
    // The objects drawn by the last UpdateObjects and their positions, made
    // at list change shownList_.
    std::vector<TGlobeObject*> shown_;
    std::vector<uint32_t> shownAt_;
    uint64_t shownList_ = ~uint64_t{0};
    TLayerGrid grid_;
    uint64_t gridList_ = 0;
    uint64_t gridObjects_ = 0;
    long double gridScale_ = 0;
    // Per position: the object's bounds as the last walk left them.
    std::vector<TGeoRect> bounds_;
    // Per position: a single-point object, which the grid may file in a
    // cell; made at list change pointLikeList_.
    std::vector<uint8_t> pointLike_;
    uint64_t pointLikeList_ = ~uint64_t{0};
    // Per position: how the grid files the object (TLayerGrid::TFiling).
    std::vector<uint8_t> filing_;
    // One bit a position: the objects a frame through the grid visits; and
    // their positions in order.
    std::vector<uint64_t> want_;
    std::vector<uint32_t> visit_;
    bool useGrid_ = true;
    size_t visited_ = 0;
};

// ---------------------------------------------------------------------------
// TLayeredGlobe

class TLayeredGlobe;
// Done = true skips the built-in drawing of the object or title.
using TGlobeRenderEvent = std::function<void(TLayeredGlobe* sender, TGlobeObject* object, bool& done)>;
// MsgType 0 a count of loaded objects, 1 a layer starts loading, 2 it ended.
using TGlobeProgressEvent =
    std::function<void(TLayeredGlobe* sender, int msgType, const std::string& msgText, bool& abort)>;
using TGlobeErrorEvent = std::function<void(TLayeredGlobe* sender, const std::string& text)>;

class TLayeredGlobe : public TCustomGlobe3 {
public:
    // Registers the presenter classes; makes the GlobalLayer (named
    // "GlobalLayer", not in the layer list) and the three global presenters.
    TLayeredGlobe();
    // Frees every layer (objects' events quiet), then the GlobalLayer.
    ~TLayeredGlobe() override;

    // ---- layers (index 0 is drawn first)
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // An index outside the list raises EGlobeException
    // "TGlobe3.GetLayer: Bad layer index %d".
    TGlobeLayer* GetLayer(int index) const;
    const std::vector<TGlobeLayer*>& Layers() const { return layers_; }
    int IndexOfLayer(const TGlobeLayer* layer) const;
    // A new empty layer at the end of the list, with the name and no file.
    virtual TGlobeLayer* AddLayer(const std::string& name);
    // No selection, the profile closed, every layer freed from the last to
    // the first, the GlobalLayer reset and its presenters made again:
    // "GlobalPointPresenter" (-1), "GlobalPolylinePresenter" (-2),
    // "GlobalPolygonPresenter" (-3).
    virtual void Clear();
    // Holds the global presenters the layers fall back to.
    TGlobeLayer* GlobalLayer() const { return globalLayer_; }
    // Set when layers were added, removed, moved or changed settings.
    bool LayersChanged() const { return layersChanged_; }
    void SetLayersChanged(bool value) { layersChanged_ = value; }

    // Folder of layer files named without one ("" or ending in "/").
    std::string DataDirectory;
    // While a layer draws, every 255 objects, once this many milliseconds
    // have passed the picture so far is copied to the window; 0: never.
    int32_t PeriodicUpdateTime = 0;

    // ---- events
    TGlobeRenderEvent OnRenderObject;
    TGlobeRenderEvent OnRenderTitle;
    TGlobeProgressEvent OnProgress;
    // The application's error handler for a layer file that could not be
    // read; without one the error is shown in a message box.
    TGlobeErrorEvent OnError;
    // Raises OnProgress with Abort initially false and returns Abort.
    virtual bool DoProgress(int msgType, const std::string& msgText);
    virtual void ShowError(const std::string& text);

    // ---- finding objects (layers from the last to the first)
    // Every layer; the first answer wins.
    TGlobeObject* FindObjectAtPoint(const TGeoPoint& point);
    // Only layers that are Enabled and Visible.
    TGlobeObject* FindObjectAtPixel(int x, int y);
    // From the layer of `after` (the first layer without one) forward.
    TGlobeObject* FindByTitle(const std::string& title, const TGlobeObject* after);
    TGlobeObject* FindByID(int32_t id, const TGlobeObject* after);

    // ---- drawing
    // The object's points as a filled polygon in the canvas's current pen
    // and brush, split where it crosses the meridian opposite the central one.
    virtual void DrawGeoPolygon(TGeoDataObject& object);

    // ---- the layer profile
    // The open profile's file name, empty when none is open.
    std::string ProfileName() const;
    // The open profile, or nullptr.
    TCustomIniFile* LayerProfile() const { return profile_.get(); }
    // Writes the map as a profile (DataDirectory, the layers with a file in
    // order, each with its section) and keeps it open. A file name without
    // a folder goes into the program's folder.
    virtual void SaveProfile(const std::string& fileName);
    // Nothing for the profile already open. Otherwise the map is cleared and,
    // for a non-empty name, the profile's layers are added and loaded; a layer
    // failing with EGlobeException is dropped after a warning box
    // ("TGlobe3 Component").
    virtual void SetProfileName(const std::string& fileName);
    // Closes the open profile (without clearing the map).
    void CloseProfile();

    // ---- hooks for a map with a window
    // The hourglass cursor while layers load or save (nested).
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
    // Copies the picture drawn so far to the window (the periodic update).
    virtual void CopyToWindow() {}
    // While printing, layers let pending window messages run between
    // objects and stop drawing when the job was aborted.
    virtual bool Printing() const { return false; }
    virtual bool PrintAborted() const { return false; }
    virtual void ProcessPendingMessages() {}

private:
    friend class TGlobeLayer;
    void MakeGlobalPresenters();

    std::vector<TGlobeLayer*> layers_;  // owned
    TGlobeLayer* globalLayer_ = nullptr;
    std::unique_ptr<TCustomIniFile> profile_;
    bool layersChanged_ = false;
    // Set while the constructor makes the GlobalLayer, which stays out of the list.
    bool makingGlobalLayer_ = false;
};

// The hourglass for a scope.
class TBusyScope {
public:
    explicit TBusyScope(TLayeredGlobe* map) : map_(map)
    {
        if (map_)
            map_->BeginBusy();
    }
    ~TBusyScope()
    {
        if (map_)
            map_->EndBusy();
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TLayeredGlobe* map_;
};
