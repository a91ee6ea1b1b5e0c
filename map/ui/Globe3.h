// TGlobe3: the map control as a window. A thin shell over the layered map
// (maplayer.h): it renders the layers into the canvas's off-screen bitmap
// when the map was asked to redraw, copies that bitmap to the window on
// every paint, keeps its scroll bars in step with the view, turns mouse
// input into selection, rotation and rubber-band zoom, and prints.
//
// Painting happens only in paintEvent. Drawing primitives called between
// paints draw into the cached bitmap and ask for a paint, so what they draw
// shows at once and lasts until the map is rendered again. Animated layers
// and the OnPaint handler draw straight onto the window during each paint,
// over the copied bitmap, and are never part of it.
//
// Units: positions in globe units, pixels of the canvas (the window's client
// area without its scroll bars) with x to the right and y down.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "map/maplayer.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QScrollBar;

// Which mouse button starts a role of the control (zoom, select, rotate).
enum TGlobeMouseButton : uint8_t { mzbNone, mzbLeft, mzbRight, mzbMiddle };
// The graticule: not drawn, drawn before the layers, or over them.
enum TDrawGrid : uint8_t { dgNone, dgBehind, dgInFront };
// Which scroll bars the window has.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Keys and buttons held during a mouse or key event, one bit each.
using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

// The ellipsoid of GeodesicDistance.
enum TSpheroid : uint8_t {
    spWGS84,
    spGRS80,
    spWGS72,
    spClarke1866,
    spClarke1880,
    spInternational1924,
    spBessel1841,
    spAiry1830,
    spEverest1830,
    spKrassovsky1940,
    spAustralianNational,
};
inline constexpr int SpheroidCount = 11;

struct TSpheroidData {
    const char* Name;
    // Semi-major axis in globe units (90,000 a nautical mile of 1,852 m).
    int32_t SemiMajorAxis;
    long double InverseFlattening;
};
const TSpheroidData& SpheroidData(TSpheroid spheroid);

// The font DrawText uses; the caller sets it before drawing. Size is in
// pixels at the screen's resolution for Pixel, otherwise in the unit that
// DrawText is given.
struct TGlobeControlFont {
    std::string Name = "Arial";
    TColor Color = 0;
    int32_t Size = 9;
    TFontStyles Style = 0;
};

class TGlobe3;
using TGlobeMouseEvent = std::function<void(TGlobe3* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TGlobeMouseMoveEvent = std::function<void(TGlobe3* sender, TShiftState shift, int x, int y)>;
// Delta in eighths of a degree, 120 a notch; Handled true skips the up/down events.
using TGlobeMouseWheelEvent =
    std::function<void(TGlobe3* sender, TShiftState shift, int delta, int x, int y, bool& handled)>;
using TGlobeMouseWheelUpDownEvent = std::function<void(TGlobe3* sender, TShiftState shift, int x, int y, bool& handled)>;
// Key is a Qt key code; setting it to 0 marks the key as handled.
using TGlobeKeyEvent = std::function<void(TGlobe3* sender, int& key, TShiftState shift)>;
using TGlobeSenderEvent = std::function<void(TGlobe3* sender)>;

class TGlobe3 : public QWidget, public TLayeredGlobe {
    Q_OBJECT

public:
    // 150 x 150, both scroll bars, the globe at scale 1, graticule behind
    // the layers every 15 degrees, zoom with the right button, select and
    // rotate with the left, black background, aqua globe.
    explicit TGlobe3(QWidget* parent = nullptr);
    ~TGlobe3() override;

    // ---- events (the engine's own are in the base classes)
    TGlobeNotifyEvent OnRender;          // after the layers were rendered into the bitmap
    TGlobeNotifyEvent OnPaintGraticule;  // replaces the projection's graticule
    TGlobeNotifyEvent OnPaint;           // at the end of every paint, drawing onto the window
    TGlobeNotifyEvent OnPrint;           // never raised; kept for hosts that set it
    TGlobeMouseEvent OnMouseDown;
    TGlobeMouseMoveEvent OnMouseMove;
    TGlobeMouseEvent OnMouseUp;
    TGlobeSenderEvent OnClick;
    TGlobeSenderEvent OnDblClick;
    TGlobeSenderEvent OnMouseEnter;
    TGlobeSenderEvent OnMouseLeave;
    TGlobeMouseWheelEvent OnMouseWheel;
    TGlobeMouseWheelUpDownEvent OnMouseWheelDown;
    TGlobeMouseWheelUpDownEvent OnMouseWheelUp;
    TGlobeKeyEvent OnKeyDown;

    // ---- properties
    TGlobeMouseButton MouseZoomButton = mzbRight;
    TGlobeMouseButton MouseSelectButton = mzbLeft;
    TGlobeMouseButton MouseRotateButton = mzbLeft;
    // Ctrl with the select button toggles the object under the pointer.
    bool MultiSelect = false;
    TSpheroid Spheroid = spWGS84;
    TGlobeControlFont ControlFont;

    // Tiled behind the map when not empty.
    const QImage& Background() const { return background_; }
    void SetBackground(const QImage& image);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor GlobeColor() const { return globeColor_; }
    void SetGlobeColor(TColor value);
    TDrawGrid DrawGrid() const { return drawGrid_; }
    void SetDrawGrid(TDrawGrid value);
    bool TransparentGlobe() const { return transparentGlobe_; }
    // The far side of the globe is drawn first, in TransparentPen and TransparentBrush.
    void SetTransparentGlobe(bool value);
    bool TransparentBackground() const { return transparentBackground_; }
    // The background becomes what lies behind the window (captured on the next paint).
    void SetTransparentBackground(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    // Rotations in whole degrees (GetRotation / SetRotation with 6, 5, 4).
    int XRotationInDegs() const { return GetRotation(6); }
    int YRotationInDegs() const { return GetRotation(5); }
    int ZRotationInDegs() const { return GetRotation(4); }
    void SetXRotationInDegs(int value) { SetRotation(6, value); }
    void SetYRotationInDegs(int value) { SetRotation(5, value); }
    void SetZRotationInDegs(int value) { SetRotation(4, value); }
    TXAxisChanges XAxisChanges() const { return GetProjectionModel()->XAxisChanges; }
    TYAxisChanges YAxisChanges() const { return GetProjectionModel()->YAxisChanges; }
    void SetXAxisChanges(TXAxisChanges value) { GetProjectionModel()->XAxisChanges = value; }
    void SetYAxisChanges(TYAxisChanges value) { GetProjectionModel()->YAxisChanges = value; }
    using TCustomGlobe3::GetProjectionModel;
    const TPrjModel* GetProjectionModel() const { return const_cast<TGlobe3*>(this)->GetProjectionModel(); }

    // ---- view
    // Canvas pixels per inch / scale, rounded: globe units an inch covers.
    int32_t GetUnitsPerInch();
    // Nothing for nullptr; otherwise turns the view to the centre of the
    // object's bounds.
    void CenterOnObject(TGlobeObject* object);
    // The rubber band in pixels. SetZoomRect only stores it; while it is
    // shown, every paint draws it as a dotted XOR outline.
    const QRect& ZoomRect() const { return zoomRect_; }
    void SetZoomRect(const QRect& rect) { zoomRect_ = rect; }
    bool ZoomRectShown() const { return zoomRectShown_; }
    void SetZoomRectShown(bool value);

    // ---- rendering
    // The last rendered picture (the cached off-screen bitmap).
    const QImage& GetCanvasBitmap() { return GetCanvas().Bitmap(); }
    // Background colour or tiles, then the world's outline in GlobeColor
    // unless TransparentGlobe.
    virtual void PaintBackground();
    // The grid in GridPen (TransparentPen on the far-side pass), or OnPaintGraticule.
    virtual void PaintGraticule();
    // Updates and draws every layer that is not animated, with the far-side
    // pass of a transparent globe first and the graticule where DrawGrid says.
    virtual void RenderLayers();
    // OnRender, every animated layer updated and drawn, OnPaint.
    virtual void RenderAnimated();
    // How many times the layers were rendered into the bitmap by a paint.
    int RenderCount() const { return renderCount_; }

    // The base picture: the leading layers whose Tag is this (0: none, the
    // default) are drawn over the background once, and the picture of
    // background and those layers is kept; later renders of the same view
    // start from a copy of it and draw only the layers after them. Anything
    // that could change that picture makes the next render draw it anew:
    // the projection and its parameters, scale, origin, rotations, canvas
    // size and resolution, the background and globe colours, the background
    // bitmap, the minimum text height, which layers lead with the tag, their
    // settings, objects (ChangeCount) and presenters (and the GlobalLayer's).
    // Not used with a transparent globe, a graticule behind the layers, a
    // texture background, an OnRenderObject handler, or onto another device.
    int32_t KeptLayerTag() const { return keptLayerTag_; }
    void SetKeptLayerTag(int32_t tag);
    // Renders that started from the kept base picture.
    int KeptPictureRenders() const { return keptRenders_; }
    // Everything the base picture of that many leading layers depends on,
    // as bytes: the same view gives the same bytes, whatever the memory the
    // values pass through held before.
    std::vector<uint8_t> KeptPictureKey(int count);

    // ---- printing (Qt's paint devices stand in for printer contexts)
    // Renders the map at the resolution of the painter's device into
    // (0, 0, width, height) of the painter's current coordinates: the caller
    // positions it with the painter's transform (left and top are not used).
    // The bitmap keeps its content; the view is the same afterwards. False
    // when the rendering was aborted.
    virtual bool RenderToCanvas(QPainter& painter, int left, int top, int width, int height);
    // The same with the map drawn as for a device of pixelsPerInch (a
    // printer page shown in a preview at another resolution); 0 takes the
    // painter's device's. Both draw nothing (false) while another rendering
    // onto a device is under way.
    bool RenderToCanvasAt(QPainter& painter, int width, int height, int pixelsPerInch);
    // Renders onto a page of the printer at (x, y) with the given size
    // (device pixels), starting the job when it is not started and ending it.
    virtual void PrintTo(QPrinter& printer, int x, int y, int width, int height);
    // The map over the whole page; the job keeps the title the caller set.
    virtual void PrintPage(QPrinter& printer);
    // Titles the job "TGlobe3 Print" and prints into the rectangle.
    virtual void PrintRect(QPrinter& printer, const QRect& rect);
    // The print preview dialog (run through the modal seam) for one page of
    // the map; printing from it prints the page. Returns the dialog's result.
    int PrintPreview(QPrinter& printer);
    // Asks a print in progress to stop at the next layer or object.
    void AbortPrint() { printAborted_ = true; }

    // ---- drawing primitives (into the bitmap during a render, and between
    // paints too, followed by a paint; onto the window from OnPaint)
    void DrawGeoDataObject(TGeoDataObject& object);
    void DrawGeoPolygon(TGeoDataObject& object) override;
    void DrawGeoLine(const TGeoPoint& from, const TGeoPoint& to, int segments) override;
    // The geo points 0..last as a polyline, split at the meridian opposite
    // the central one.
    void DrawPolyline(const TGeoPoint* points, int last);
    // Great-circle arc from one position to the other: mode 0 the short arc,
    // 1 the long one, 2 the whole circle; one segment a degree.
    void DrawGreatCircle(const TGeoPoint& from, const TGeoPoint& to, int mode);
    // The text with its top-left corner at the position, in ControlFont
    // (its size taken in the unit), with the canvas's brush deciding whether
    // the text's background is filled. Nothing when the position does not
    // project or the text would be lower than the minimum text height.
    void DrawText(int32_t longitude, int32_t latitude, TGlobeUnits unit, const std::string& text);
    // Shades the map where the sun is down at time (UTC, days since
    // 1899-12-30): night and twilight (sun up to 6 degrees below the
    // horizon) colours on every step-th pixel of every step-th row, rows
    // staggered by half a step. Returns the sub-solar point in subSolarPoint.
    void DrawShadow(TColor nightColour, TColor twilightColour, TGeoPoint& subSolarPoint, int step, double time);

    // ---- measuring
    // Length of the geodesic between the positions on the Spheroid, in
    // globe units of arc (90,000 a nautical mile), rounded; 0 for equal points.
    int32_t GeodesicDistance(const TGeoPoint& p1, const TGeoPoint& p2) const;

    // ---- TCustomGlobe3, TLayeredGlobe hooks
    void InvalidateWindow() override;
    void UpdateScrollBars() override;
    bool GetTransparentBackground() override { return transparentBackground_; }
    void ResetBackground() override { background_ = QImage(); }
    void BeginBusy() override;
    void EndBusy() override;
    bool Printing() const override { return printing_; }
    bool PrintAborted() const override { return printAborted_; }
    void ProcessPendingMessages() override;

    QSize sizeHint() const override { return {150, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The mouse handling of the control, in client pixels.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

private:
    // The scroll bars and the canvas take the window's new client area.
    void LayoutClient();
    void ScrollBarAction(bool horizontal, int action);
    void CaptureBackground();
    // A drawing primitive called between paints drew into the bitmap.
    void AfterImmediateDraw();
    void DrawZoomRect(QPainter& painter);
    // Onto the device the canvas has (the window during a paint).
    void DrawAnimatedLayers();
    // Renders the layers into the device at the given resolution (the one
    // the drawing will be shown at), then gives the canvas back to the
    // window with the view it had; false when aborted.
    bool RenderOnto(QPaintDevice& device, int width, int height, int pixelsPerInch);
    // Background and layers into the bitmap, through the kept base picture
    // where it can be used.
    void RenderPicture();
    // How many leading layers the base picture holds; 0 when it is not used.
    int KeptLayerCount() const;

    QScrollBar* hScrollBar_ = nullptr;
    QScrollBar* vScrollBar_ = nullptr;
    int hPosition_ = 0;  // scroll positions as last set, globe units
    int vPosition_ = 0;
    QImage background_;
    TColor color_ = 0;
    TColor globeColor_ = 0xFFFF00;  // aqua
    TDrawGrid drawGrid_ = dgBehind;
    TScrollStyle scrollBars_ = ssBoth;
    bool transparentGlobe_ = false;
    bool transparentBackground_ = false;

    QRect zoomRect_;
    bool zoomRectShown_ = false;
    bool rotating_ = false;
    bool pressedLeft_ = false;  // for OnClick

    bool painting_ = false;   // inside paintEvent
    bool rendering_ = false;  // layers are being drawn (screen or print)
    bool printing_ = false;
    bool printAborted_ = false;
    bool faultPending_ = false;  // a paint's failure waits to be shown
    int busy_ = 0;
    int renderCount_ = 0;

    int32_t keptLayerTag_ = 0;
    QImage keptPicture_;               // background and the kept layers; null when none
    std::vector<uint8_t> keptKey_;      // what the last render's base was drawn for
    int keptRenders_ = 0;
};
