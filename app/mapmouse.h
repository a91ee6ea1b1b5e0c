// The main window's mouse handling on the map: navaid pick under the pointer
// (with a chooser when several overlap), hover hints, the measuring line,
// panning feedback, the rubber band of the zoom-window command, the drag of
// a navaid towards the plan list, the context menu, wheel zoom and the
// status text of the selected object.
//
// TMapMouseHandler holds the state of these gestures; the window forwards
// the map's mouse events to it and answers what it asks through
// IMapMouseHost. Pixels are the map's client pixels; positions globe units.
#pragma once
#include <cstdint>
#include <string>

#include <QCursor>
#include <QLabel>
#include <QPoint>
#include <QPointer>

#include "map/globetypes.h"
#include "map/ui/Globe3.h"

class QRubberBand;
class TAirportObject;
class TGeoDataObject;
class TGlobeObject;
class TMagVar;
class TNavIndex;
class TNavLayer;

// What the mouse handling needs of the main window.
class IMapMouseHost {
public:
    virtual ~IMapMouseHost() = default;

    virtual TGlobe3& Map() = 0;
    // Entries (object index, kind) of every loaded navaid.
    virtual const TNavIndex& NavIndex() = 0;
    // The navaid layer of a kind code: 1 NDB, 2 ILS, 3 VOR, 4 airports,
    // 9 GPS intersections, 23 fixes; nullptr when there is none.
    virtual TNavLayer* NavLayer(int Kind) = 0;
    // The single polyline object of the "Measuring" layer; nullptr while
    // the layers are not made.
    virtual TGeoDataObject* MeasureLine() = 0;
    // 0 degrees, minutes and seconds; 1 degrees and decimal minutes.
    virtual int LatLonMode() = 0;
    // nullptr counts as no variation.
    virtual const TMagVar* MagVar() = 0;
    // Country of a two-letter region text ("ED"); empty when not listed.
    virtual std::string GetCountryName(const std::string& Region) = 0;

    // Status panel 0 for a position in globe units.
    virtual void ShowMapCenter(int32_t Longitude, int32_t Latitude) = 0;
    // Puts the current view on the view history; called before a zoom.
    virtual void RecordView() = 0;
    // The current-navaid and departure/arrival panels; nullptr clears them.
    virtual void ShowCurrentNavaid(TGlobeObject* Object) = 0;
    virtual void FillDpStarTree(TAirportObject* Airport) = 0;
    // Status panels 1 (selected object) and 3 (measuring); the window sizes
    // the panel to its text (width 0 for an empty one).
    virtual void SetStatusPanel(int Index, const std::string& Text) = 0;
    // The map's context menu at a screen position.
    virtual void PopupMapMenu(const QPoint& Global) = 0;
    // Scale times or divided by 1.05, the view recorded first.
    virtual void ZoomInStep() = 0;
    virtual void ZoomOutStep() = 0;
    // Starts dragging the navaid towards the flight-plan list (a QDrag).
    virtual void StartDragToPlan(TGlobeObject* Object) = 0;
    // The zoom-window command's mode: set by the command (which also sets
    // the map's MouseRotateButton to mzbNone), cleared here when the
    // rubber band is released.
    virtual bool ZoomWindowMode() = 0;
    virtual void SetZoomWindowMode(bool Value) = 0;
    // The cursor of a plain left drag that pans the map.
    virtual QCursor PanCursor() { return QCursor(Qt::ClosedHandCursor); }
};

// The hover hint: a white tool-tip window that keeps the tabs of its text.
class TMapHintWindow : public QLabel {
    Q_OBJECT
public:
    static constexpr int MaxTextWidth = 350;
    explicit TMapHintWindow(QWidget* Owner);
    // "\r" separates lines; the window takes the size of the text wrapped
    // at MaxTextWidth pixels.
    void SetHintText(const std::string& Text);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    static constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
};

class TMapMouseHandler {
public:
    // Offset of the hint's top-left corner from the pointer, pixels.
    static constexpr int HintOffset = 16;
    // A zoom-window rectangle narrower or lower than this only repaints.
    static constexpr int MinZoomRectSize = 10;

    explicit TMapMouseHandler(IMapMouseHost& Host);
    ~TMapMouseHandler();
    TMapMouseHandler(const TMapMouseHandler&) = delete;
    TMapMouseHandler& operator=(const TMapMouseHandler&) = delete;

    // ---- the map's events (Sender is the map; the host's Map() is used)
    void MapMouseDown(TGlobe3* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MapMouseMove(TGlobe3* Sender, TShiftState Shift, int X, int Y);
    void MapMouseUp(TGlobe3* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MapMouseLeave(TGlobe3* Sender);
    // Wheel down zooms in, wheel up zooms out; the pointer is not used.
    void MapMouseWheelDown(TGlobe3* Sender, TShiftState Shift, int X, int Y, bool& Handled);
    void MapMouseWheelUp(TGlobe3* Sender, TShiftState Shift, int X, int Y, bool& Handled);
    // Focus to the map; status panel 1 shows the selected object.
    void MapClick(TGlobe3* Sender);
    // After every paint: the measuring line shows only while measuring and
    // loses its points once hidden.
    void MapPaint(TGlobe3* Sender);

    // Status panel 3: distance and bearing from the measure start to its end.
    void ShowMeasureText();
    // The hint at the last pointer position of a move, offset by HintOffset.
    void ShowMapHint(const std::string& Text);
    void HideMapHint();

    // ---- state
    // Pixel of the last press or release on the map.
    QPoint LastMapPoint() const { return lastMapPoint_; }
    void SetLastMapPoint(QPoint Pixel) { lastMapPoint_ = Pixel; }
    bool Measuring() const { return measuring_; }
    const TGeoPoint& MeasureStart() const { return measureStart_; }
    const TGeoPoint& MeasureEnd() const { return measureEnd_; }
    bool Panning() const { return panning_; }
    bool ZoomWindowDrag() const { return zoomWindowDrag_; }
    // The hint window once made (nullptr before the first hint).
    TMapHintWindow* HintWindow() const { return hint_; }

private:
    // The position under the pixel; (180°, 180°) off the map.
    TGeoPoint PositionAt(int X, int Y);
    void PickNavaid(int X, int Y);
    void SelectNavaid(TGlobeObject* Object);
    void HoverHint(int X, int Y);
    // A navaid of a hidden hint kind's layer lies under the pixel.
    bool HiddenNavaidAt(int X, int Y);
    void EndZoomWindow();

    IMapMouseHost& host_;
    QPoint lastMapPoint_;
    QPoint pointer_;  // of the last move, for the hint
    bool measuring_ = false;
    TGeoPoint measureStart_;
    TGeoPoint measureEnd_;
    bool panning_ = false;
    bool zoomWindowDrag_ = false;
    QPoint zoomStart_;
    // Both are children of the map, so they go with it.
    QPointer<TMapHintWindow> hint_;
    QPointer<QRubberBand> band_;
};
