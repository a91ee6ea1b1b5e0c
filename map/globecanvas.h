// The map's off-screen canvas: a bitmap the map renders into and copies to
// its window, with the drawing state a device context keeps (pen, brush,
// font, text colour and alignment, background mode), the clipping of lines
// and polygons from the shared point buffers, and the texture rasteriser.
// QtGui only: the canvas draws into its QImage (or, while printing, onto
// another paint device) without any window.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPen>
#include <QPoint>
#include <QSize>

#include "map/TGProject.h"
#include "map/globecolor.h"
#include "map/globetexture.h"
#include "map/globetypes.h"

class QPainter;
class QPaintDevice;
class TGlobeCanvas;
class TGlobePen;
class TGlobeBrush;
class TGlobeFont;

// ---------------------------------------------------------------------------
// Drawing attribute values, as stored in layer files

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,   // lines falling left to right
    bsBDiagonal,   // lines rising left to right
    bsCross,
    bsDiagCross,
};
// A set of font styles, one bit each.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

// Text alignment flags: one horizontal and one vertical, or-ed.
inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;

// Stock objects an attribute hands back to the canvas when it drops its
// handle: 0 selects all three of the black pen, the white brush and the system font.
inline constexpr int BLACK_PEN = 7;
inline constexpr int SYSTEM_FONT = 13;

// ---------------------------------------------------------------------------
// Graphics handles: the made-up drawing object an attribute selects into the
// canvas. Plain values; the canvas turns them into Qt pens, brushes and fonts.
// A pen or brush of colour GlobeColorNone draws nothing, as does text in it.

struct TPenHandle {
    TColor Color = 0;
    TPenStyle Style = psSolid;
    // Pixels; 0 and 1 both draw one pixel wide. Dashed styles wider than one
    // pixel draw solid.
    int Width = 1;

    friend bool operator==(const TPenHandle&, const TPenHandle&) = default;
};

struct TBrushHandle {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;

    friend bool operator==(const TBrushHandle&, const TBrushHandle&) = default;
};

struct TFontHandle {
    std::string FaceName;   // as the map names it ("Arial", "WingDings")
    int Height = 0;         // character height in pixels, without internal leading
    int Escapement = 0;     // tenths of a degree, counter-clockwise
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    friend bool operator==(const TFontHandle&, const TFontHandle&) = default;
};

// ---------------------------------------------------------------------------
// The map control as its canvas and the drawing attributes see it. The map
// control implements it; tests use a small fake.

class TGlobeCanvasHost {
public:
    virtual ~TGlobeCanvasHost() = default;

    virtual TGlobeCanvas& GetCanvas() = 0;
    // The map's default attributes, copied by every attribute made for a layer.
    virtual const TGlobePen& GetDefaultPen() = 0;
    virtual const TGlobeBrush& GetDefaultBrush() = 0;
    virtual const TGlobeFont& GetDefaultFont() = 0;
    // What selected objects are drawn with.
    virtual TPenHandle GetSelectedPenHandle() = 0;
    virtual TBrushHandle GetSelectedBrushHandle() = 0;
    // The smallest text height still drawn, scaled to the canvas resolution.
    virtual int GetMinTextHeight() = 0;
    // The installed projection model, or nullptr.
    virtual TPrjModel* GetProjectionModel() = 0;

    // Resizing: with a transparent background the background bitmap is
    // replaced by an empty one; a new scale is flagged and the visible
    // extent (0, 0, width, height in globe units) stored; a resized bitmap
    // needs a new rendering.
    virtual bool GetTransparentBackground() = 0;
    virtual void ResetBackground() = 0;
    virtual void SetScaleChanged() = 0;
    virtual void SetViewExtentSize(int32_t width, int32_t height) = 0;
    virtual void Redraw() = 0;
};

// ---------------------------------------------------------------------------
// The canvas

class TGlobeCanvas {
public:
    // 150 x 150 pixels at the screen's resolution (ScreenPixelsPerInch),
    // black. The map may be nullptr (a canvas of its own, for tests and tools).
    explicit TGlobeCanvas(TGlobeCanvasHost* map);
    ~TGlobeCanvas();
    TGlobeCanvas(const TGlobeCanvas&) = delete;
    TGlobeCanvas& operator=(const TGlobeCanvas&) = delete;

    TGlobeCanvasHost* Map() const { return map_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PixelsPerInch() const { return pixelsPerInch_; }

    // Takes the new size and resolution and rescales the projection so that
    // the same part of the world fills the canvas: origin and scale grow by
    // the ratio of the new diagonal to the old (the scale at most 4.0 and at
    // least max(width, height) / 2,147,483,647). A size or resolution of 0 or
    // less changes nothing and gives false. The bitmap keeps its size.
    bool SetSize(int width, int height, int pixelsPerInch);
    // SetSize, then a new black bitmap of the new size and a redraw.
    void Resize(int width, int height, int pixelsPerInch);

    // The bitmap: 32 bits per pixel (0xFFRRGGBB), rows top-down, always of
    // that format. Finishes any drawing in progress, so that the picture can
    // be copied or read.
    const QImage& Bitmap();
    // Fills the whole bitmap with one colour (none: nothing).
    void Clear(TColor color);
    // The pixels for direct writes: RowBytes() bytes per row, Bitmap()'s
    // height rows, 4 bytes per pixel as above.
    uint8_t* Bits();
    int RowBytes() const { return static_cast<int>(bitmap_.bytesPerLine()); }

    // Where drawing goes: nullptr for the canvas's own bitmap, otherwise a
    // printer or another image (not owned). Finishes drawing in progress.
    void SetDevice(QPaintDevice* device);
    QPaintDevice* Device() const { return device_; }
    // Ends the painter on the current device; the next drawing call begins
    // a new one with the selected state.
    void EndDrawing();

    // ---- selected drawing state
    void SelectPen(const TPenHandle& pen);
    void SelectBrush(const TBrushHandle& brush);
    void SelectFont(const TFontHandle& font);
    // No font: text is skipped until a font is selected (an attribute too
    // small to show selects this).
    void SelectNoFont();
    // 0, BLACK_PEN or SYSTEM_FONT (see above); other values select nothing.
    void SelectStockObject(int stockObject);
    const TPenHandle& Pen() const { return pen_; }
    const TBrushHandle& Brush() const { return brush_; }
    const std::optional<TFontHandle>& Font() const { return font_; }
    void SetTextColor(TColor color) { textColor_ = color; }
    TColor TextColor() const { return textColor_; }
    void SetTextAlign(uint32_t align) { textAlign_ = align; }
    uint32_t TextAlign() const { return textAlign_; }
    // Transparent: text and dashed or hatched fills leave the background as it
    // is; opaque: it takes BkColor. A fresh canvas is opaque white.
    void SetBkTransparent(bool transparent);
    bool BkTransparent() const { return bkTransparent_; }
    void SetBkColor(TColor color);
    TColor BkColor() const { return bkColor_; }
    // Begins drawing on the current device with the selected pen, brush and
    // font, as the map does before drawing lines and text.
    void SelectHandles();

    // ---- shared point buffers
    // Clips the first count points of PointBuffer against the canvas, edge
    // by edge (top, right, bottom, left) as an open polyline or a closed
    // polygon; the result is back in PointBuffer and its count returned.
    // The edges lie one pixel outside the canvas (y = -1, x = Width,
    // y = Height, x = -1) so that lines along them do not show. A clip code
    // of 0 returns count unchanged. A result larger than the buffers raises
    // EGlobeException and writes nothing past them.
    int Clip(int count, bool closed, uint8_t clipCode);
    // The first count points of PointBuffer as a polyline (selected pen) or
    // a filled polygon (selected pen and brush, even-odd rule), clipped first
    // unless clipCode is 0. Fewer than two points after clipping draw nothing.
    void DrawPolyline(int count, uint8_t clipCode);
    void DrawPolygon(int count, uint8_t clipCode);

    // ---- primitives in pixels; rectangles exclude their right and bottom edges
    void MoveTo(int x, int y);
    // A line from the current position to (x, y), which becomes the current one.
    void LineTo(int x, int y);
    void Polyline(const TScreenPoint* points, int count);
    void Polygon(const TScreenPoint* points, int count);
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    // Fills with the selected brush, no outline.
    void FillRect(int left, int top, int right, int bottom);
    void SetPixel(int x, int y, TColor color);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(int left, int top, int right, int bottom, const QImage& image);
    // UTF-8 text at (x, y) in the selected font and text colour, placed by the
    // text alignment and turned by the font's escapement about (x, y). A
    // symbol font's character codes become their Unicode symbols. Nothing
    // without a font or without a GUI application (fonts need one).
    void TextOut(int x, int y, const std::string& text);
    // Width and height of the text in the selected font; (0, 0) when text
    // cannot be drawn.
    QSize TextExtent(const std::string& text);
    // A run of labels with nothing else drawn between them: from Begin to
    // End, upright plain texts on a clear background are gathered and drawn
    // together (in the order given, so the pixels are those of one call
    // each), at End, at a change of text colour or glyph font, and before
    // anything TextOut draws otherwise. The caller draws nothing but TextOut
    // in between.
    void BeginLabelBatch();
    void EndLabelBatch();

    // ---- texture
    // Two triangles covering the rectangle (west, south, width, height):
    // nothing for a zero width or height.
    void DrawTextureRect(const TGeoRect& rect, const TTextureData& texture);
    // The triangle between three positions, filled with the texture's
    // pixels: each corner takes the texel at its place in the texture's
    // extent (columns across the bitmap's width, rows from its southern to
    // its northern row), and the texels between are interpolated along the
    // scanlines. Nothing without a projection model or texture data, for a
    // triangle across the meridian opposite the central one, with a corner
    // that does not project, or off the canvas. Writes straight into the
    // bitmap, whatever the device.
    void DrawTextureTriangle(const TGeoPoint (&corners)[3], const TTextureData& texture);

private:
    struct TTextCache;
    struct TCachedFont;
    struct TCachedText;
    struct TLabelBatch;
    QPainter& ActivePainter();
    void FlushLabelBatch(QPainter& painter);
    // The selected font as made for the painter's device, with its metrics
    // and the texts drawn in it so far.
    TCachedFont& CachedFont(QPainter& painter);
    void ApplyPen(QPainter& painter);
    void ApplyBrush(QPainter& painter);
    void ApplyBackground(QPainter& painter);
    void DrawPoints(int count, bool closed);
    void FillTriangle(const TScreenPoint (&pixels)[3], const long double (&columns)[3],
                      const long double (&rows)[3], const TTextureData& texture);

    TGlobeCanvasHost* map_;
    int width_ = 150;
    int height_ = 150;
    int pixelsPerInch_ = 96;
    QImage bitmap_;
    QPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    // What the painter holds is out of date.
    bool penDirty_ = true;
    bool brushDirty_ = true;
    bool bkDirty_ = true;
    std::optional<QPen> madePen_;  // pen_ as the painter takes it, made when first applied
    // The painter's pen is the plain pen of this text colour, left there by
    // the last label (penDirty_ is set meanwhile), so that a run of labels in
    // one colour changes the pen once.
    std::optional<TColor> textPen_;

    TPenHandle pen_;
    TBrushHandle brush_;
    std::optional<TFontHandle> font_;
    TColor textColor_ = 0;
    uint32_t textAlign_ = TA_LEFT | TA_TOP;
    bool bkTransparent_ = false;
    TColor bkColor_ = 0xFFFFFF;
    QPoint penPosition_;
    std::vector<QPoint> scratch_;  // points handed to the painter
    std::unique_ptr<TTextCache> textCache_;
    std::unique_ptr<TLabelBatch> labelBatch_;  // gathering while non-null and Active
};

// The canvas's pen, brush and text settings, put back when the scope ends.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TGlobeCanvas& canvas)
        : canvas_(canvas),
          pen_(canvas.Pen()),
          brush_(canvas.Brush()),
          font_(canvas.Font()),
          textColor_(canvas.TextColor()),
          textAlign_(canvas.TextAlign()),
          transparent_(canvas.BkTransparent())
    {
    }
    ~TCanvasStateGuard()
    {
        canvas_.SelectPen(pen_);
        canvas_.SelectBrush(brush_);
        if (font_)
            canvas_.SelectFont(*font_);
        else
            canvas_.SelectNoFont();
        canvas_.SetTextColor(textColor_);
        canvas_.SetTextAlign(textAlign_);
        canvas_.SetBkTransparent(transparent_);
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TGlobeCanvas& canvas_;
    TPenHandle pen_;
    TBrushHandle brush_;
    std::optional<TFontHandle> font_;
    TColor textColor_;
    uint32_t textAlign_;
    bool transparent_;
};
