// The map canvas: bitmap and drawing state, clipping against the canvas,
// primitives through QPainter, and the texture rasteriser that writes
// straight into the bitmap's pixels.
#include "map/globecanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map/globeexception.h"
#include "map/symbolfont.h"

namespace {

constexpr QRgb OpaqueBlack = 0xFF000000;

// The font a fresh canvas and the SYSTEM_FONT stock object select.
TFontHandle SystemFont()
{
    TFontHandle font;
    font.FaceName = "System";
    font.Height = 13;
    font.Bold = true;
    return font;
}

// Qt builds fonts only inside a GUI application; without one (tests of the
// engine, the fuzz targets) text is skipped rather than aborting the process.
bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QPen MakePen(const TPenHandle& handle)
{
    if (handle.Style == psClear || IsGlobeColorNone(handle.Color))
        return QPen(Qt::NoPen);
    QPen pen(GlobeColorToQColor(handle.Color));
    if (handle.Width > 1) {
        // Wide pens draw solid whatever their style, with round ends.
        pen.setWidth(handle.Width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    // One pixel wide: a flat cap leaves the last pixel of a line undrawn, so
    // consecutive segments do not overdraw their shared point.
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    switch (handle.Style) {
    case psDash:
        pen.setDashPattern({18, 6});
        break;
    case psDot:
        pen.setDashPattern({3, 3});
        break;
    case psDashDot:
        pen.setDashPattern({9, 6, 3, 6});
        break;
    case psDashDotDot:
        pen.setDashPattern({9, 3, 3, 3, 3, 3});
        break;
    default:
        break;
    }
    return pen;
}

QBrush MakeBrush(const TBrushHandle& handle)
{
    if (IsGlobeColorNone(handle.Color))
        return QBrush(Qt::NoBrush);
    const QColor color = GlobeColorToQColor(handle.Color);
    switch (handle.Style) {
    case bsClear:
        return QBrush(Qt::NoBrush);
    case bsHorizontal:
        return QBrush(color, Qt::HorPattern);
    case bsVertical:
        return QBrush(color, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(color, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(color, Qt::BDiagPattern);
    case bsCross:
        return QBrush(color, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(color, Qt::DiagCrossPattern);
    default:
        return QBrush(color);
    }
}

// Qt's vector fill of the bitmap may come back with the upper halves of the
// vector registers in use. Processors that charge for mixing that state with
// plain double arithmetic then run everything after it, the projections of
// a whole frame, several times slower until something clears it; one
// instruction after each fill does.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ClearUpperVectorStateAvx()
{
    _mm256_zeroupper();
}

void ClearUpperVectorState()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ClearUpperVectorStateAvx();
}
#else
void ClearUpperVectorState() {}
#endif

QFont MakeFont(const TFontHandle& handle)
{
    QFont font(PlatformFontFamily(handle.FaceName));
    font.setPixelSize(std::max(1, handle.Height));
    font.setWeight(handle.Bold ? QFont::Bold : QFont::Normal);
    font.setItalic(handle.Italic);
    font.setUnderline(handle.Underline);
    font.setStrikeOut(handle.StrikeOut);
    return font;
}

// The glyphs of one line of text in the font as the painter resolves it on
// the device, with the baseline's left end at the origin.
QList<QGlyphRun> ShapeText(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const qreal ascent = line.ascent();
    QList<QGlyphRun> runs = line.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p.ry() -= ascent;
        run.setPositions(positions);
    }
    return runs;
}

QString TextForFont(const TFontHandle& font, const std::string& text)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return IsSymbolFontName(font.FaceName) ? SymbolFontText(s) : s;
}

// GDI rectangles exclude their right and bottom edges; Qt's outlined ones
// include one pixel more. Sides are put in order first.
QRect OutlineRect(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// ---------------------------------------------------------------------------
// Clipping

// a x b / c rounded half away from zero, c not 0. The product of two
// coordinate differences needs up to 66 bits.
int64_t MulDivWide(int64_t a, int64_t b, int64_t c)
{
    const __int128 product = static_cast<__int128>(a) * b;
    __int128 quotient = product / c;
    const __int128 remainder = product % c;
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -static_cast<__int128>(c) : c))
        quotient += (product < 0) != (c < 0) ? -1 : 1;
    return static_cast<int64_t>(quotient);
}

enum class TClipEdge { Top, Right, Bottom, Left };

struct TEdgeClipper {
    TClipEdge Edge;
    int32_t Width;
    int32_t Height;

    bool Inside(const TScreenPoint& p) const
    {
        switch (Edge) {
        case TClipEdge::Top:
            return p.Y >= 0;
        case TClipEdge::Right:
            return p.X <= Width;
        case TClipEdge::Bottom:
            return p.Y <= Height;
        case TClipEdge::Left:
            return p.X >= 0;
        }
        return true;
    }

    // The crossing of the segment with the edge line, which lies between the
    // two points (one inside, one outside), so the result fits 32 bits.
    TScreenPoint Crossing(const TScreenPoint& current, const TScreenPoint& next) const
    {
        const int64_t cx = current.X, cy = current.Y, nx = next.X, ny = next.Y;
        if (Edge == TClipEdge::Top || Edge == TClipEdge::Bottom) {
            const int64_t b = Edge == TClipEdge::Top ? -1 : Height;
            return {static_cast<int32_t>(nx + MulDivWide(b - ny, cx - nx, cy - ny)), static_cast<int32_t>(b)};
        }
        const int64_t b = Edge == TClipEdge::Left ? -1 : Width;
        return {static_cast<int32_t>(b), static_cast<int32_t>(ny + MulDivWide(b - nx, cy - ny, cx - nx))};
    }
};

// One pass of the clip: reads count points of from, writes into to and
// returns their number. Every write is checked against the buffer's capacity.
int ClipEdge(const TEdgeClipper& clipper, TPointBuffer& from, int count, TPointBuffer& to, bool closed)
{
    const TScreenPoint* in = from.Room(count);
    TScreenPoint* out = to.Room(0);
    int written = 0;
    const auto put = [&](const TScreenPoint& p) {
        if (written >= PointBufferCapacity)
            to.At(written);  // raises: the result does not fit
        out[written++] = p;
    };
    for (int i = 0; i < count; ++i) {
        const TScreenPoint& current = in[i];
        // After the last point: the first again (closed) or the last repeated (open).
        const TScreenPoint& next = i + 1 < count ? in[i + 1] : (closed ? in[0] : in[count - 1]);
        const bool currentInside = clipper.Inside(current);
        if (currentInside)
            put(current);
        if (currentInside != clipper.Inside(next))
            put(clipper.Crossing(current, next));
    }
    return written;
}

// ---------------------------------------------------------------------------
// Texture

// A corner of the texture triangle: screen position and texture coordinates.
struct TTexVertex {
    long double X, Y, Column, Row;
};

// Screen X, column and row along one triangle edge, one scanline at a time.
struct TTexEdge {
    long double X, Column, Row;
    long double DX, DColumn, DRow;

    // The edge from a to b (b lower on the screen) at scanline y.
    static TTexEdge At(const TTexVertex& a, const TTexVertex& b, int64_t y)
    {
        const long double dy = b.Y - a.Y;
        TTexEdge e{a.X, a.Column, a.Row, (b.X - a.X) / dy, (b.Column - a.Column) / dy, (b.Row - a.Row) / dy};
        const long double k = static_cast<long double>(y) - a.Y;
        e.X += k * e.DX;
        e.Column += k * e.DColumn;
        e.Row += k * e.DRow;
        return e;
    }
    void Step()
    {
        X += DX;
        Column += DColumn;
        Row += DRow;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Lifetime, size, device

TGlobeCanvas::TGlobeCanvas(TGlobeCanvasHost* map)
    : map_(map), pixelsPerInch_(ScreenPixelsPerInch()), bitmap_(150, 150, QImage::Format_RGB32),
      font_(SystemFont())
{
    bitmap_.fill(OpaqueBlack);
    ClearUpperVectorState();
}

TGlobeCanvas::~TGlobeCanvas()
{
    EndDrawing();
}

bool TGlobeCanvas::SetSize(int width, int height, int pixelsPerInch)
{
    if (width <= 0 || height <= 0 || pixelsPerInch <= 0)
        return false;
    if (map_ && map_->GetTransparentBackground())
        map_->ResetBackground();
    const long double ratio = std::hypot(static_cast<long double>(width), static_cast<long double>(height)) /
                              std::hypot(static_cast<long double>(width_), static_cast<long double>(height_));
    width_ = width;
    height_ = height;
    pixelsPerInch_ = pixelsPerInch;

    TPrjModel* model = map_ ? map_->GetProjectionModel() : nullptr;
    if (!model)
        return true;
    // The origin grows with the canvas, held where projections hold pixels,
    // so that a huge growth keeps it far off instead of failing the resize.
    const auto scaled = [ratio](int32_t origin) {
        const long double v = std::clamp<long double>(origin * ratio, -TPrjModel::PixelLimit, TPrjModel::PixelLimit);
        return RoundToInt32(v);
    };
    model->XOrigin = scaled(model->XOrigin);
    model->YOrigin = scaled(model->YOrigin);
    const long double oldScale = model->ScaleFactor();
    long double scale = std::min(oldScale * ratio, 4.0L);
    // The canvas never spans more than 2^31 - 1 globe units.
    scale = std::max(scale, std::max(width, height) / 2'147'483'647.0L);
    model->SetScaleFactor(scale);
    if (scale != oldScale)
        map_->SetScaleChanged();
    map_->SetViewExtentSize(RoundToInt32(width / scale), RoundToInt32(height / scale));
    return true;
}

void TGlobeCanvas::Resize(int width, int height, int pixelsPerInch)
{
    if (!SetSize(width, height, pixelsPerInch))
        return;
    EndDrawing();
    bitmap_ = QImage(width, height, QImage::Format_RGB32);
    bitmap_.fill(OpaqueBlack);
    ClearUpperVectorState();
    if (map_)
        map_->Redraw();
}

const QImage& TGlobeCanvas::Bitmap()
{
    EndDrawing();
    return bitmap_;
}

void TGlobeCanvas::Clear(TColor color)
{
    if (IsGlobeColorNone(color))
        return;
    EndDrawing();
    bitmap_.fill(GlobeColorToQColor(color));
    ClearUpperVectorState();
}

uint8_t* TGlobeCanvas::Bits()
{
    return bitmap_.bits();
}

void TGlobeCanvas::SetDevice(QPaintDevice* device)
{
    EndDrawing();
    device_ = device;
}

void TGlobeCanvas::EndDrawing()
{
    if (!painter_)
        return;
    if (painter_->isActive())
        painter_->end();
    painter_.reset();
    penDirty_ = brushDirty_ = bkDirty_ = true;
    textPen_.reset();
}

QPainter& TGlobeCanvas::ActivePainter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        painter_->begin(device_ ? device_ : &bitmap_);
        penDirty_ = brushDirty_ = bkDirty_ = true;
        textPen_.reset();
    }
    return *painter_;
}

// ---------------------------------------------------------------------------
// Drawing state

// Selecting what is already selected leaves the painter alone: every map
// object puts back the canvas's state when done, mostly to what it was.
void TGlobeCanvas::SelectPen(const TPenHandle& pen)
{
    if (pen == pen_)
        return;
    pen_ = pen;
    madePen_.reset();
    penDirty_ = true;
}

void TGlobeCanvas::SelectBrush(const TBrushHandle& brush)
{
    if (brush == brush_)
        return;
    brush_ = brush;
    brushDirty_ = true;
}

void TGlobeCanvas::SelectFont(const TFontHandle& font)
{
    font_ = font;
}

void TGlobeCanvas::SelectNoFont()
{
    font_.reset();
}

void TGlobeCanvas::SelectStockObject(int stockObject)
{
    if (stockObject == 0 || stockObject == BLACK_PEN)
        SelectPen(TPenHandle{});
    if (stockObject == 0)
        SelectBrush(TBrushHandle{});
    if (stockObject == 0 || stockObject == SYSTEM_FONT)
        SelectFont(SystemFont());
}

void TGlobeCanvas::SetBkTransparent(bool transparent)
{
    if (transparent == bkTransparent_)
        return;
    bkTransparent_ = transparent;
    penDirty_ = brushDirty_ = bkDirty_ = true;
}

void TGlobeCanvas::SetBkColor(TColor color)
{
    if (color == bkColor_)
        return;
    bkColor_ = color;
    penDirty_ = brushDirty_ = bkDirty_ = true;
}

void TGlobeCanvas::ApplyBackground(QPainter& painter)
{
    if (!bkDirty_)
        return;
    bkDirty_ = false;
    painter.setBackgroundMode(bkTransparent_ || IsGlobeColorNone(bkColor_) ? Qt::TransparentMode : Qt::OpaqueMode);
    painter.setBackground(QBrush(GlobeColorToQColor(bkColor_)));
}

void TGlobeCanvas::ApplyPen(QPainter& painter)
{
    if (!penDirty_)
        return;
    if (!madePen_)
        madePen_ = MakePen(pen_);
    painter.setPen(*madePen_);
    ApplyBackground(painter);
    penDirty_ = false;
    textPen_.reset();
}

void TGlobeCanvas::ApplyBrush(QPainter& painter)
{
    if (!brushDirty_)
        return;
    painter.setBrush(MakeBrush(brush_));
    ApplyBackground(painter);
    brushDirty_ = false;
}

void TGlobeCanvas::SelectHandles()
{
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyPen(painter);
    ApplyBrush(painter);
}

// ---------------------------------------------------------------------------
// Point buffers

int TGlobeCanvas::Clip(int count, bool closed, uint8_t clipCode)
{
    if (clipCode == 0)
        return count;
    PointBuffer().Room(count);  // a bad count raises here
    const TClipEdge edges[] = {TClipEdge::Top, TClipEdge::Right, TClipEdge::Bottom, TClipEdge::Left};
    TPointBuffer* from = &PointBuffer();
    TPointBuffer* to = &ClipBuffer();
    for (const TClipEdge edge : edges) {
        if (count <= 1)
            break;
        count = ClipEdge(TEdgeClipper{edge, width_, height_}, *from, count, *to, closed);
        std::swap(from, to);
    }
    if (from != &PointBuffer())
        std::copy_n(from->Room(count), count, PointBuffer().Room(count));
    return count;
}

void TGlobeCanvas::DrawPoints(int count, bool closed)
{
    const TScreenPoint* points = PointBuffer().Room(count);
    if (closed)
        Polygon(points, count);
    else
        Polyline(points, count);
}

void TGlobeCanvas::DrawPolyline(int count, uint8_t clipCode)
{
    PointBuffer().Room(count);
    count = Clip(count, false, clipCode);
    if (count >= 2)
        DrawPoints(count, false);
}

void TGlobeCanvas::DrawPolygon(int count, uint8_t clipCode)
{
    PointBuffer().Room(count);
    count = Clip(count, true, clipCode);
    if (count >= 2)
        DrawPoints(count, true);
}

// ---------------------------------------------------------------------------
// Primitives

void TGlobeCanvas::MoveTo(int x, int y)
{
    penPosition_ = QPoint(x, y);
}

void TGlobeCanvas::LineTo(int x, int y)
{
    QPainter& painter = ActivePainter();
    const QPoint to(x, y);
    if (painter.isActive()) {
        ApplyPen(painter);
        painter.drawLine(penPosition_, to);
    }
    penPosition_ = to;
}

void TGlobeCanvas::Polyline(const TScreenPoint* points, int count)
{
    if (count < 2)
        return;
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyPen(painter);
    scratch_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch_[static_cast<size_t>(i)] = QPoint(points[i].X, points[i].Y);
    painter.drawPolyline(scratch_.data(), count);
}

void TGlobeCanvas::Polygon(const TScreenPoint* points, int count)
{
    if (count < 2)
        return;
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyPen(painter);
    ApplyBrush(painter);
    scratch_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch_[static_cast<size_t>(i)] = QPoint(points[i].X, points[i].Y);
    painter.drawPolygon(scratch_.data(), count, Qt::OddEvenFill);
}

void TGlobeCanvas::Rectangle(int left, int top, int right, int bottom)
{
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyPen(painter);
    ApplyBrush(painter);
    painter.drawRect(OutlineRect(left, top, right, bottom));
}

void TGlobeCanvas::Ellipse(int left, int top, int right, int bottom)
{
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyPen(painter);
    ApplyBrush(painter);
    painter.drawEllipse(OutlineRect(left, top, right, bottom));
}

void TGlobeCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    ApplyBrush(painter);
    painter.fillRect(QRect(left, top, right - left, bottom - top), MakeBrush(brush_));
}

void TGlobeCanvas::SetPixel(int x, int y, TColor color)
{
    if (IsGlobeColorNone(color))
        return;
    if (!device_) {
        if (bitmap_.valid(x, y))
            bitmap_.setPixel(x, y, GlobeColorToQColor(color).rgb());
        return;
    }
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    painter.setPen(QPen(GlobeColorToQColor(color), 0));
    painter.drawPoint(x, y);
    penDirty_ = true;
    textPen_.reset();
}

void TGlobeCanvas::Draw(int x, int y, const QImage& image)
{
    QPainter& painter = ActivePainter();
    if (painter.isActive())
        painter.drawImage(QPoint(x, y), image);
}

void TGlobeCanvas::StretchDraw(int left, int top, int right, int bottom, const QImage& image)
{
    QPainter& painter = ActivePainter();
    if (painter.isActive())
        painter.drawImage(QRect(left, top, right - left, bottom - top), image);
}

// Labels repeat from frame to frame, and making the font, measuring a text
// and drawing it each shape it anew. The fonts are kept with their metrics
// on the device they were made for, and each text with its form for the
// font and its width, so that a label is shaped once, when it is drawn.
struct TGlobeCanvas::TCachedText {
    QString Text;
    int Width = 0;
    // The text shaped for the font, glyph positions relative to the left end
    // of the baseline; made when first drawn upright.
    bool Shaped = false;
    QList<QGlyphRun> Runs;
};

struct TGlobeCanvas::TCachedFont {
    TFontHandle Handle;
    const QPaintDevice* Device = nullptr;
    int DpiX = 0;
    int DpiY = 0;
    QFont Font;
    std::optional<QFontMetrics> Metrics;  // as the painter gives them with Font selected
    std::unordered_map<std::string, TCachedText> Texts;

    // A direct-mapped index over Texts by the text's bytes, for short texts:
    // a frame draws thousands of labels, and one probe here costs less than
    // the walk through the table's buckets and nodes. Cleared with Texts.
    struct TRecent {
        uint32_t Size = 0;
        char Bytes[20] = {};
        TCachedText* Entry = nullptr;
    };
    static constexpr int RecentBits = 14;
    std::vector<TRecent> Recent;  // 1 << RecentBits slots once used

    static bool Indexable(const std::string& text) { return text.size() <= sizeof(TRecent::Bytes); }
    TRecent& RecentSlot(const std::string& text)
    {
        if (Recent.empty())
            Recent.resize(size_t{1} << RecentBits);
        uint64_t h = 1469598103934665603u;  // FNV-1a
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
        return Recent[static_cast<size_t>((h * 0x9E3779B97F4A7C15u) >> (64 - RecentBits))];
    }
    void ClearTexts()
    {
        Texts.clear();
        std::fill(Recent.begin(), Recent.end(), TRecent{});
    }
};

struct TGlobeCanvas::TTextCache {
    // Bounds on what is kept: a map shows some thousands of labels in a
    // handful of fonts.
    static constexpr size_t MaxFonts = 64;
    static constexpr size_t MaxTexts = 1 << 16;
    std::vector<std::unique_ptr<TCachedFont>> Fonts;
    TCachedFont* Last = nullptr;
};

TGlobeCanvas::TCachedFont& TGlobeCanvas::CachedFont(QPainter& painter)
{
    if (!textCache_)
        textCache_ = std::make_unique<TTextCache>();
    TTextCache& cache = *textCache_;
    const QPaintDevice* device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const auto matches = [&](const TCachedFont& f) {
        return f.Device == device && f.DpiX == dpiX && f.DpiY == dpiY && f.Handle == *font_;
    };
    if (cache.Last && matches(*cache.Last))
        return *cache.Last;
    for (const auto& f : cache.Fonts) {
        if (matches(*f)) {
            cache.Last = f.get();
            return *f;
        }
    }
    if (cache.Fonts.size() >= TTextCache::MaxFonts)
        cache.Fonts.clear();
    auto f = std::make_unique<TCachedFont>();
    f->Handle = *font_;
    f->Device = device;
    f->DpiX = dpiX;
    f->DpiY = dpiY;
    f->Font = MakeFont(*font_);
    painter.save();
    painter.setFont(f->Font);
    f->Metrics.emplace(painter.fontMetrics());
    painter.restore();
    cache.Fonts.push_back(std::move(f));
    cache.Last = cache.Fonts.back().get();
    return *cache.Last;
}

// Labels gathered between BeginLabelBatch and EndLabelBatch: the glyphs of
// consecutive runs in one raw font, colour and set of flags, each at its
// place on the canvas. Drawn as one glyph run, they come out as the runs
// drawn one by one: the painter adds each glyph's position to the run's
// origin, here the canvas's (0, 0), and blits the glyphs in order.
struct TGlobeCanvas::TLabelBatch {
    bool Active = false;
    TColor Color = 0;
    QRawFont Font;
    QGlyphRun::GlyphRunFlags Flags;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
};

void TGlobeCanvas::BeginLabelBatch()
{
    if (!labelBatch_)
        labelBatch_ = std::make_unique<TLabelBatch>();
    labelBatch_->Active = true;
}

void TGlobeCanvas::EndLabelBatch()
{
    if (!labelBatch_ || !labelBatch_->Active)
        return;
    FlushLabelBatch(ActivePainter());
    labelBatch_->Active = false;
}

void TGlobeCanvas::FlushLabelBatch(QPainter& painter)
{
    TLabelBatch& batch = *labelBatch_;
    if (batch.Glyphs.isEmpty())
        return;
    if (painter.isActive()) {
        if (textPen_ != batch.Color) {
            painter.setPen(GlobeColorToQColor(batch.Color));
            textPen_ = batch.Color;
            penDirty_ = true;
        }
        QGlyphRun run;
        run.setRawFont(batch.Font);
        run.setFlags(batch.Flags);
        run.setGlyphIndexes(batch.Glyphs);
        run.setPositions(batch.Positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    batch.Glyphs.clear();
    batch.Positions.clear();
}

void TGlobeCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!font_ || text.empty() || IsGlobeColorNone(textColor_) || !FontsAvailable())
        return;
    QPainter& painter = ActivePainter();
    if (!painter.isActive())
        return;
    TCachedFont& font = CachedFont(painter);
    TCachedFont::TRecent* slot = TCachedFont::Indexable(text) ? &font.RecentSlot(text) : nullptr;
    TCachedText* found = nullptr;
    if (slot && slot->Entry && slot->Size == text.size() && std::memcmp(slot->Bytes, text.data(), text.size()) == 0)
        found = slot->Entry;
    if (!found) {
        auto cached = font.Texts.find(text);
        if (cached == font.Texts.end()) {
            if (font.Texts.size() >= TTextCache::MaxTexts)
                font.ClearTexts();
            TCachedText entry;
            entry.Text = TextForFont(*font_, text);
            entry.Width = font.Metrics->horizontalAdvance(entry.Text);
            cached = font.Texts.emplace(text, std::move(entry)).first;
        }
        found = &cached->second;
        if (slot) {
            slot->Size = static_cast<uint32_t>(text.size());
            std::memcpy(slot->Bytes, text.data(), text.size());
            slot->Entry = found;
        }
    }
    TCachedText& entry = *found;
    const QString& s = entry.Text;
    const int width = entry.Width;
    const QFontMetrics& metrics = *font.Metrics;
    // The reference point in the text's own frame: dx from its left end,
    // baseline below the reference point.
    int dx = 0;
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (textAlign_ & TA_RIGHT)
        dx = -width;
    int baseline = metrics.ascent();
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (textAlign_ & TA_BOTTOM)
        baseline = -metrics.descent();
    const bool background = !bkTransparent_ && !IsGlobeColorNone(bkColor_);

    // Upright plain text is drawn from its glyphs as shaped the first time,
    // which needs neither the painter's font nor a saved state; turned or
    // decorated text, and the symbol fonts' glyphs (which the painter finds
    // by its own font matching), go through the painter's layout.
    if (font_->Escapement == 0 && !font_->Underline && !font_->StrikeOut && !IsSymbolFontName(font_->FaceName)) {
        if (!entry.Shaped) {
            entry.Shaped = true;
            entry.Runs = ShapeText(s, font.Font, painter.device());
        }
        const QPointF origin(x + dx, y + baseline);
        if (labelBatch_ && labelBatch_->Active) {
            TLabelBatch& batch = *labelBatch_;
            if (!background) {
                if (batch.Color != textColor_)
                    FlushLabelBatch(painter);
                batch.Color = textColor_;
                for (const QGlyphRun& run : entry.Runs) {
                    if (!batch.Glyphs.isEmpty() && (batch.Font != run.rawFont() || batch.Flags != run.flags()))
                        FlushLabelBatch(painter);
                    if (batch.Glyphs.isEmpty()) {
                        batch.Font = run.rawFont();
                        batch.Flags = run.flags();
                    }
                    const QList<quint32> glyphs = run.glyphIndexes();
                    const QList<QPointF> positions = run.positions();
                    const qsizetype n = std::min(glyphs.size(), positions.size());
                    for (qsizetype i = 0; i < n; ++i) {
                        batch.Glyphs.push_back(glyphs[i]);
                        batch.Positions.push_back(origin + positions[i]);
                    }
                }
                return;
            }
            FlushLabelBatch(painter);
        }
        if (background)
            painter.fillRect(QRect(x + dx, y + baseline - metrics.ascent(), width, metrics.height()),
                             GlobeColorToQColor(bkColor_));
        if (textPen_ != textColor_) {
            painter.setPen(GlobeColorToQColor(textColor_));
            textPen_ = textColor_;
            penDirty_ = true;
        }
        for (const QGlyphRun& run : entry.Runs)
            painter.drawGlyphRun(origin, run);
        return;
    }

    if (labelBatch_)
        FlushLabelBatch(painter);
    painter.save();
    painter.setFont(font.Font);
    painter.translate(x, y);
    if (font_->Escapement != 0)
        painter.rotate(-font_->Escapement / 10.0);  // counter-clockwise on a y-down screen
    if (background)
        painter.fillRect(QRect(dx, baseline - metrics.ascent(), width, metrics.height()),
                         GlobeColorToQColor(bkColor_));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(GlobeColorToQColor(textColor_));
    painter.drawText(QPoint(dx, baseline), s);
    painter.restore();
    penDirty_ = brushDirty_ = bkDirty_ = true;
}

QSize TGlobeCanvas::TextExtent(const std::string& text)
{
    if (!font_ || !FontsAvailable())
        return QSize(0, 0);
    const QFontMetrics metrics(MakeFont(*font_));
    return QSize(metrics.horizontalAdvance(TextForFont(*font_, text)), metrics.height());
}

// ---------------------------------------------------------------------------
// Texture

void TGlobeCanvas::DrawTextureRect(const TGeoRect& rect, const TTextureData& texture)
{
    if (rect.Width == 0 || rect.Height == 0)
        return;
    const int64_t l = rect.West, t = rect.South, w = rect.Width, h = rect.Height;
    const auto corner = [](int64_t longitude, int64_t latitude) {
        return MakeGeoPoint(WrapFully(longitude), ClampToInt32(latitude));
    };
    // The east and north edges stay one globe unit inside, so that a rectangle
    // reaching 180 degrees east does not wrap to 180 degrees west.
    const TGeoPoint lower[3] = {corner(l, t), corner(l + w - 1, t), corner(l + w - 1, t + h - 1)};
    const TGeoPoint upper[3] = {corner(l, t), corner(l, t + h), corner(l + w - 1, t + h - 1)};
    DrawTextureTriangle(lower, texture);
    DrawTextureTriangle(upper, texture);
}

void TGlobeCanvas::DrawTextureTriangle(const TGeoPoint (&corners)[3], const TTextureData& texture)
{
    TPrjModel* model = map_ ? map_->GetProjectionModel() : nullptr;
    if (!model || !texture.HasData())
        return;
    const TGeoRect& extent = texture.Rect;
    if (extent.Width <= 0 || extent.Height <= 0)
        return;

    // A triangle reaching across the meridian opposite the view's centre
    // would be drawn across the whole map: corners must lie on one side of it.
    const int64_t opposite = WrapLongitude(int64_t{model->CentralMeridian()} + GlobeUnitsHalfTurn);
    const auto west = [opposite](const TGeoPoint& p) { return p.Longitude - opposite < 0; };
    if (west(corners[0]) != west(corners[1]) || west(corners[0]) != west(corners[2]))
        return;

    TScreenPoint pixels[3];
    for (int i = 0; i < 3; ++i) {
        if (!model->GeoToPixel(corners[i], i))
            return;
        pixels[i] = PointBuffer().At(i);
    }
    // Only a test whether any of it is on the canvas: the fill clips its
    // own scanlines and spans and works from the unclipped corners.
    if (Clip(3, true, 255) == 0)
        return;

    // Texture coordinates: columns across the bitmap's width, rows from the
    // first stored (southern) row to the last.
    long double columns[3];
    long double rows[3];
    const long double width = texture.BitmapWidth();
    const long double lastRow = texture.BitmapHeight() - 1;
    for (int i = 0; i < 3; ++i) {
        columns[i] = std::nearbyint((corners[i].Longitude - static_cast<long double>(extent.West)) / extent.Width * width);
        rows[i] = std::nearbyint((corners[i].Latitude - static_cast<long double>(extent.South)) / extent.Height * lastRow);
    }
    FillTriangle(pixels, columns, rows, texture);
}

void TGlobeCanvas::FillTriangle(const TScreenPoint (&pixels)[3], const long double (&columns)[3],
                                const long double (&rows)[3], const TTextureData& texture)
{
    TTexVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {static_cast<long double>(pixels[i].X), static_cast<long double>(pixels[i].Y), columns[i], rows[i]};
    std::stable_sort(std::begin(v), std::end(v), [](const TTexVertex& a, const TTexVertex& b) { return a.Y < b.Y; });

    // Drawing stays inside both the canvas and its bitmap, which differ in
    // size while a print borrows the canvas.
    const int64_t limitX = std::min(width_, bitmap_.width());
    const int64_t limitY = std::min(height_, bitmap_.height());

    QRgb colors[256];
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = texture.Palette()[static_cast<size_t>(i)];
        colors[i] = qRgb(e.Red, e.Green, e.Blue);
    }
    const int transparent = texture.TransparentIndex;

    const auto span = [&](int64_t y, const TTexEdge& a, const TTexEdge& b) {
        const TTexEdge& l = a.X <= b.X ? a : b;
        const TTexEdge& r = a.X <= b.X ? b : a;
        const int64_t xStart = std::max<int64_t>(static_cast<int64_t>(std::nearbyint(l.X)), 0);
        const int64_t xEnd = std::min<int64_t>(static_cast<int64_t>(std::nearbyint(r.X)), limitX);
        if (xStart >= xEnd)
            return;
        const long double dx = r.X - l.X;
        const long double dColumn = dx != 0 ? (r.Column - l.Column) / dx : 0;
        const long double dRow = dx != 0 ? (r.Row - l.Row) / dx : 0;
        long double column = l.Column + (xStart - l.X) * dColumn;
        long double row = l.Row + (xStart - l.X) * dRow;
        auto* line = reinterpret_cast<QRgb*>(bitmap_.scanLine(static_cast<int>(y)));
        for (int64_t x = xStart; x < xEnd; ++x) {
            const uint8_t texel = texture.Texel(static_cast<int64_t>(std::nearbyint(column)),
                                                static_cast<int64_t>(std::nearbyint(row)));
            if (texel != transparent)
                line[x] = colors[texel];
            column += dColumn;
            row += dRow;
        }
    };

    // Scanlines from the top corner down to (not including) the bottom one:
    // the long edge from top to bottom against the two short ones in turn.
    // Scanlines off the canvas are skipped without being walked.
    for (int part = 0; part < 2; ++part) {
        const TTexVertex& a = v[part];
        const TTexVertex& b = v[part + 1];
        if (b.Y <= a.Y)
            continue;
        const int64_t yStart = std::max<int64_t>(static_cast<int64_t>(a.Y), 0);
        const int64_t yEnd = std::min<int64_t>(static_cast<int64_t>(b.Y), limitY);
        if (yStart >= yEnd)
            continue;
        TTexEdge longEdge = TTexEdge::At(v[0], v[2], yStart);
        TTexEdge shortEdge = TTexEdge::At(a, b, yStart);
        for (int64_t y = yStart; y < yEnd; ++y) {
            span(y, longEdge, shortEdge);
            longEdge.Step();
            shortEdge.Step();
        }
    }
}
