// TGlobe3: the stages of a render (background, graticule, layers, animated
// layers), the drawing primitives for hosts (great circles, texts, the
// day/night shadow) and the ellipsoidal distance.
#include "map/ui/Globe3.h"

#include <QDate>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "map/globeexception.h"
#include "platform/numbers.h"
#include "platform/streams.h"

namespace {

// Semi-major axes in metres become globe units at 90,000 a nautical mile of
// 1,852 m, rounded: WGS84's 6,378,137 m is 309,952,662.
constexpr int32_t AxisUnits(double metres)
{
    const double units = metres / 1852.0 * 90000.0;
    return static_cast<int32_t>(units + 0.5);
}

const TSpheroidData Spheroids[SpheroidCount] = {
    {"WGS84", AxisUnits(6378137.0), 298.257223563L},
    {"GRS80", AxisUnits(6378137.0), 298.257222101L},
    {"WGS72", AxisUnits(6378135.0), 298.26L},
    {"Clarke 1866", AxisUnits(6378206.4), 294.9786982L},
    {"Clarke 1880", AxisUnits(6378249.145), 293.465L},
    {"International 1924", AxisUnits(6378388.0), 297.0L},
    {"Bessel 1841", AxisUnits(6377397.155), 299.1528128L},
    {"Airy 1830", AxisUnits(6377563.396), 299.3249646L},
    {"Everest 1830", AxisUnits(6377276.345), 300.8017L},
    {"Krassovsky 1940", AxisUnits(6378245.0), 298.3L},
    {"Australian National", AxisUnits(6378160.0), 298.25L},
};
static_assert(AxisUnits(6378137.0) == 309'952'662);

TPenHandle HandleOf(const TGlobePen& pen)
{
    return {GlobeColorForDrawing(pen.PenColor()), pen.PenStyle(), pen.PenWidth()};
}

// 0 the pixel shows no position, 1 day, 2 night, 3 twilight.
enum TShadowClass { scNone = 0, scDay = 1, scNight = 2, scTwilight = 3 };

} // namespace

const TSpheroidData& SpheroidData(TSpheroid spheroid)
{
    const int index = static_cast<int>(spheroid);
    return Spheroids[index >= 0 && index < SpheroidCount ? index : 0];
}

// ---------------------------------------------------------------------------
// Render stages

void TGlobe3::PaintBackground()
{
    TGlobeCanvas& canvas = GetCanvas();
    const int width = canvas.Width(), height = canvas.Height();
    canvas.SelectBrush({GlobeColorForDrawing(color_), bsSolid});
    if (background_.isNull()) {
        canvas.FillRect(0, 0, width, height);
    } else {
        // Tiles from the top-left corner; the last column and row reach past the canvas.
        const int w = background_.width(), h = background_.height();
        for (int x = 0; x <= (width / w) * w; x += w)
            for (int y = 0; y <= (height / h) * h; y += h)
                canvas.Draw(x, y, background_);
    }
    if (!transparentGlobe_) {
        canvas.SelectBrush({GlobeColorForDrawing(globeColor_), bsSolid});
        canvas.SelectPen({GlobeColorForDrawing(globeColor_), psSolid, 1});
        GetProjectionModel()->ProjectBorder();
    }
}

void TGlobe3::PaintGraticule()
{
    TGlobeCanvas& canvas = GetCanvas();
    canvas.SelectPen(HandleOf(TransparentPass() ? TransparentPen : GridPen));
    canvas.SetBkTransparent(true);
    canvas.SelectHandles();
    if (OnPaintGraticule)
        OnPaintGraticule(this);
    else
        GetProjectionModel()->PaintGraticule();
}

void TGlobe3::RenderLayers()
{
    // A layer's drawing may load or drop objects but never the layer list;
    // a copy keeps the loops safe all the same.
    const std::vector<TGlobeLayer*> layers = Layers();
    for (TGlobeLayer* layer : layers)
        if (!layer->Animated())
            layer->UpdateObjects();
    if (transparentGlobe_) {
        // The far side first, in the transparent pen and brush.
        SetTransparentPass(true);
        try {
            for (TGlobeLayer* layer : layers)
                if (!layer->Animated())
                    layer->Render();
            if (drawGrid_ != dgNone)
                PaintGraticule();
        } catch (...) {
            SetTransparentPass(false);
            throw;
        }
        SetTransparentPass(false);
    }
    if (drawGrid_ == dgBehind)
        PaintGraticule();
    for (TGlobeLayer* layer : layers)
        if (!layer->Animated())
            layer->Render();
    if (drawGrid_ == dgInFront)
        PaintGraticule();
}

// ---------------------------------------------------------------------------
// The kept base picture

void TGlobe3::SetKeptLayerTag(int32_t tag)
{
    if (tag == keptLayerTag_)
        return;
    keptLayerTag_ = tag;
    keptPicture_ = QImage();
    keptKey_.clear();
}

int TGlobe3::KeptLayerCount() const
{
    if (keptLayerTag_ == 0 || transparentGlobe_ || drawGrid_ == dgBehind || OnRenderObject || printing_)
        return 0;
    if (TextureBackground())
        return 0;
    const TGlobeCanvas& canvas = const_cast<TGlobe3*>(this)->GetCanvas();
    if (canvas.Device() != nullptr)
        return 0;
    int count = 0;
    for (const TGlobeLayer* layer : Layers()) {
        if (layer->Tag != keptLayerTag_)
            break;
        ++count;
    }
    return count;
}

std::vector<uint8_t> TGlobe3::KeptPictureKey(int count)
{
    TMemoryStream key;
    // A value goes in as its own bytes only where every byte is part of the
    // value. A long double's object has six bytes past its 80 bits that
    // nothing sets, and a struct may have padding: their bytes would differ
    // between two keys of the same view, and the picture would be reused or
    // drawn anew by chance. The scale factor goes in as its 10 bytes.
    const auto put = [&key](const auto& value) {
        static_assert(std::has_unique_object_representations_v<std::remove_cvref_t<decltype(value)>>,
                      "put such a value in by its fields");
        key.WriteBuffer(&value, sizeof value);
    };
    const auto putExtended = [&key](long double value) {
        uint8_t bytes[10];
        ExtendedToBytes(value, bytes);
        key.WriteBuffer(bytes, sizeof bytes);
    };
    TPrjModel* model = GetProjectionModel();
    const TGlobeCanvas& canvas = GetCanvas();
    put(model);
    const char* modelClass = typeid(*model).name();
    key.WriteBuffer(modelClass, static_cast<int64_t>(std::strlen(modelClass)));
    put(model->XOrigin);
    put(model->YOrigin);
    put(model->XAxisChanges);
    put(model->YAxisChanges);
    putExtended(model->ScaleFactor());
    for (int i = 0; i < 7; ++i)
        put(model->Parameter(i));
    for (const int32_t limit : model->WorldLimits())
        put(limit);
    put(model->MeridianSegments());
    put(model->ParallelSegments());
    put(canvas.Width());
    put(canvas.Height());
    put(canvas.PixelsPerInch());
    put(color_);
    put(globeColor_);
    put(background_.cacheKey());
    put(MinTextHeight());
    const auto presenters = [&key](const TGlobeLayer& layer) {
        for (TGlobePresenter* presenter : layer.Presenters()) {
            const char* name = presenter->ClassName();
            key.WriteBuffer(name, static_cast<int64_t>(std::strlen(name)));
            presenter->SaveToStream(key);
        }
    };
    presenters(*GlobalLayer());
    for (int i = 0; i < count; ++i) {
        TGlobeLayer& layer = *GetLayer(i);
        put(&layer);
        put(layer.ChangeCount());
        put(layer.Visible());
        put(layer.Enabled());
        put(layer.Animated());
        put(layer.OverrideVisible());
        put(layer.ZoomMin());
        put(layer.ZoomMax());
        put(layer.ZoomUnits());
        put(layer.MaxFontHeight());
        presenters(layer);
    }
    return std::move(key.Data());
}

void TGlobe3::RenderPicture()
{
    const int kept = KeptLayerCount();
    if (kept == 0) {
        keptPicture_ = QImage();
        keptKey_.clear();
        PaintBackground();
        RenderLayers();
        return;
    }
    // As RenderLayers without its transparent-globe pass and the graticule
    // behind (neither is used with a kept picture).
    const std::vector<TGlobeLayer*> layers = Layers();
    for (TGlobeLayer* layer : layers)
        if (!layer->Animated())
            layer->UpdateObjects();
    std::vector<uint8_t> key = KeptPictureKey(kept);
    TGlobeCanvas& canvas = GetCanvas();
    if (!keptPicture_.isNull() && key == keptKey_) {
        canvas.Draw(0, 0, keptPicture_);
        ++keptRenders_;
    } else {
        // A failure below leaves no key that could match.
        const bool sameAsLast = key == keptKey_;
        keptPicture_ = QImage();
        keptKey_.clear();
        PaintBackground();
        for (int i = 0; i < kept; ++i)
            if (!layers[static_cast<size_t>(i)]->Animated())
                layers[static_cast<size_t>(i)]->Render();
        // Kept from the second render of a view on, so that a zoom or a pan
        // that changes the view every frame does not pay for the copy.
        if (sameAsLast)
            keptPicture_ = canvas.Bitmap().copy();
        keptKey_ = std::move(key);
    }
    for (size_t i = static_cast<size_t>(kept); i < layers.size(); ++i)
        if (!layers[i]->Animated())
            layers[i]->Render();
    if (drawGrid_ == dgInFront)
        PaintGraticule();
}

void TGlobe3::RenderAnimated()
{
    if (OnRender)
        OnRender(this);
    const std::vector<TGlobeLayer*> layers = Layers();
    for (TGlobeLayer* layer : layers) {
        if (layer->Animated()) {
            layer->UpdateObjects();
            layer->Render();
        }
    }
    if (OnPaint)
        OnPaint(this);
}

// ---------------------------------------------------------------------------
// Primitives

void TGlobe3::DrawGeoDataObject(TGeoDataObject& object)
{
    TCustomGlobe3::DrawGeoDataObject(object);
    AfterImmediateDraw();
}

void TGlobe3::DrawGeoPolygon(TGeoDataObject& object)
{
    TLayeredGlobe::DrawGeoPolygon(object);
    AfterImmediateDraw();
}

void TGlobe3::DrawGeoLine(const TGeoPoint& from, const TGeoPoint& to, int segments)
{
    TCustomGlobe3::DrawGeoLine(from, to, segments);
    AfterImmediateDraw();
}

void TGlobe3::DrawPolyline(const TGeoPoint* points, int last)
{
    GetCanvas().SelectHandles();
    if (!points || last < 0)
        return;
    TGeoDataObject line(nullptr);
    line.SetCapacity(last + 1);
    for (int i = 0; i <= last; ++i)
        line.AddPoint(points[i]);
    DrawGeoDataObject(line);
}

void TGlobe3::DrawGreatCircle(const TGeoPoint& from, const TGeoPoint& to, int mode)
{
    const TVector3 a = GeoToUnitVector(from), b = GeoToUnitVector(to);
    const long double shortArc = std::acos(std::clamp(DotProduct(a, b), -1.0L, 1.0L));
    const long double arc = mode == 0 ? shortArc : mode == 1 ? 2 * GlobePi - shortArc : 2 * GlobePi;
    // One segment a whole degree of arc.
    const int segments = static_cast<int>(std::trunc(arc * 180 / GlobePi));
    if (segments <= 0) {
        DrawGeoLine(from, to, 1);
        return;
    }
    // Each step turns the previous point by arc / segments about the axis
    // normal to the circle's plane, from `from` towards `to`.
    const TMatrix3 step = QuaternionToMatrix(AxisAngleQuaternion(CrossProduct(a, b), -arc / segments));
    TVector3 v = mode == 1 ? b : a;
    TGeoDataObject circle(nullptr);
    circle.SetCapacity(segments + 1);
    for (int k = 0; k <= segments; ++k) {
        const TGeoPoint p = UnitVectorToGeo(v, from.Height);
        circle.AddPoint(MakeGeoPoint3D(p.Longitude, p.Latitude, p.Height));
        v = RotateVector(step, v);
    }
    // Partly shown and partly hidden, across the meridian: the per-point
    // path, which splits at the meridian opposite the central one and breaks
    // where points do not project.
    circle.State = osDrawn | osPartHidden | osPartShown | osAcrossMeridian;
    DrawGeoDataObject(circle);
}

void TGlobe3::DrawText(int32_t longitude, int32_t latitude, TGlobeUnits unit, const std::string& text)
{
    TGlobeCanvas& canvas = GetCanvas();
    canvas.SelectHandles();
    TPrjModel* model = GetProjectionModel();
    if (!model->GeoToPixel(MakeGeoPoint(longitude, latitude), 0))
        return;
    const TScreenPoint pixel = PointBuffer().At(0);
    int height = 0;
    try {
        height = unit == TGlobeUnits::Pixel
                     ? MulDiv(ControlFont.Size, canvas.PixelsPerInch(), ScreenPixelsPerInch())
                     : RoundToInt32(GlobeUnitsOf(unit, ControlFont.Size) * GetScaleFactor());
    } catch (const EGlobeException&) {
        return;  // a size that does not fit a pixel count draws nothing
    }
    if (height < GetMinTextHeight())
        return;
    TFontHandle font;
    font.FaceName = ControlFont.Name;
    font.Height = height;
    font.Bold = (ControlFont.Style & fsBold) != 0;
    font.Italic = (ControlFont.Style & fsItalic) != 0;
    font.Underline = (ControlFont.Style & fsUnderline) != 0;
    font.StrikeOut = (ControlFont.Style & fsStrikeOut) != 0;
    canvas.SelectFont(font);
    canvas.SetTextColor(GlobeColorForDrawing(ControlFont.Color));
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    // As with a device context: a hollow brush leaves the text's background as it is.
    const TBrushHandle& brush = canvas.Brush();
    canvas.SetBkTransparent(brush.Style == bsClear || IsGlobeColorNone(brush.Color));
    canvas.SetBkColor(brush.Color);
    canvas.TextOut(pixel.X, pixel.Y, text);
    AfterImmediateDraw();
}

void TGlobe3::DrawShadow(TColor nightColour, TColor twilightColour, TGeoPoint& subSolarPoint, int step,
                         double time)
{
    // Declination from the days since the December solstice of the year before.
    const QDate epoch(1899, 12, 30);
    const double wholeDays = std::trunc(time);
    const QDate date = epoch.addDays(static_cast<qint64>(wholeDays));
    const long double days = wholeDays - static_cast<double>(epoch.daysTo(QDate(date.year() - 1, 12, 21)));
    const long double declination =
        std::atan(std::cos(days * 2 * GlobePi / 365.24225L) * 0.4333823L) * 180 / GlobePi;
    // The sun is over 180 degrees at 0 h UTC and moves west a quarter arc-minute a second.
    const int64_t seconds = Round((time - wholeDays) * 86400.0L);
    const int64_t minutes = Round(seconds * 0.25L) % 21600;
    subSolarPoint = MakeGeoPoint(static_cast<int32_t>(GlobeUnitsHalfTurn - minutes * GlobeUnitsPerMinute),
                                 static_cast<int32_t>(-Round(declination * GlobeUnitsPerDegree)));

    // The sun's direction, scaled so that the dot product with a point on the
    // sphere runs over +-2 radii; -64,800,000 is the sun about 6 degrees down.
    const TPoint3D sun3 = GeoPointTo3D(subSolarPoint);
    constexpr long double SunScale = 6.464181983788284e-9L;
    const long double sx = sun3.X * SunScale, sy = sun3.Y * SunScale, sz = sun3.Z * SunScale;
    TPrjModel* model = GetProjectionModel();
    TPointBuffer& buffer = PointBuffer();
    const auto classify = [&](int x, int y) {
        if (!model->PixelToGeo(x, y, 0))
            return scNone;
        const TScreenPoint g = buffer.At(0);
        const TPoint3D p = GeoPointTo3D(MakeGeoPoint(g.X, g.Y));
        const long double d = p.X * sx + p.Y * sy + p.Z * sz;
        if (d > 0)
            return scDay;
        return d >= -64'800'000.0L ? scTwilight : scNight;
    };

    TGlobeCanvas& canvas = GetCanvas();
    const bool direct = canvas.Device() == nullptr;
    int width = canvas.Width(), height = canvas.Height();
    uint8_t* bits = nullptr;
    int rowBytes = 0;
    if (direct) {
        // Straight into the bitmap's pixels.
        const QImage& bitmap = canvas.Bitmap();
        width = std::min(width, bitmap.width());
        height = std::min(height, bitmap.height());
        bits = canvas.Bits();
        rowBytes = canvas.RowBytes();
    }
    const QRgb night = GlobeColorToQColor(nightColour).rgb(), twilight = GlobeColorToQColor(twilightColour).rgb();
    const auto put = [&](int x, int y, TShadowClass c) {
        if (c != scNight && c != scTwilight)
            return;
        if (direct)
            reinterpret_cast<QRgb*>(bits + static_cast<ptrdiff_t>(y) * rowBytes)[x] = c == scNight ? night : twilight;
        else
            canvas.SetPixel(x, y, c == scNight ? nightColour : twilightColour);
    };

    step = std::max(step, 1);
    for (int y = 0, row = 0; y < height; y += step, ++row) {
        // Every second row is staggered by half a step.
        const int x0 = row % 2 == 1 ? step / 2 : 0;
        if (x0 >= width)
            continue;
        const int columns = (width - 1 - x0) / step + 1;
        const auto column = [x0, step](int k) { return x0 + k * step; };
        // Probes every 16 columns; the columns between two probes of the same
        // class take it without being classed themselves.
        int previous = 0;
        TShadowClass previousClass = classify(x0, y);
        put(x0, y, previousClass);
        for (int k = 16;; k += 16) {
            if (k >= columns) {
                for (int j = previous + 1; j < columns; ++j)
                    put(column(j), y, classify(column(j), y));
                break;
            }
            const TShadowClass c = classify(column(k), y);
            put(column(k), y, c);
            for (int j = previous + 1; j < k; ++j)
                put(column(j), y, c == previousClass ? c : classify(column(j), y));
            previous = k;
            previousClass = c;
        }
    }
    AfterImmediateDraw();
}

// ---------------------------------------------------------------------------
// Distance

int32_t TGlobe3::GeodesicDistance(const TGeoPoint& p1, const TGeoPoint& p2) const
{
    if (p1.Longitude == p2.Longitude && p1.Latitude == p2.Latitude)
        return 0;
    // Vincenty's inverse formula with the series in Vincenty's k1 form.
    const TSpheroidData& spheroid = SpheroidData(Spheroid);
    const long double a = spheroid.SemiMajorAxis;
    const long double f = 1 / spheroid.InverseFlattening;
    const long double b = a * (1 - f);
    const long double L = WrapLongitude(int64_t{p2.Longitude} - p1.Longitude) * RadiansPerGlobeUnit;
    const long double u1 = std::atan((1 - f) * std::tan(p1.Latitude * RadiansPerGlobeUnit));
    const long double u2 = std::atan((1 - f) * std::tan(p2.Latitude * RadiansPerGlobeUnit));
    const long double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
    const long double sinU2 = std::sin(u2), cosU2 = std::cos(u2);

    long double lambda = L, sinSigma = 0, cosSigma = 1, sigma = 0, cos2Alpha = 1, cos2SigmaM = 0;
    // Near-antipodal points may not settle: the last value then stands.
    constexpr int MaxIterations = 200;
    constexpr long double Tolerance = 1e-12L;
    for (int i = 0; i < MaxIterations; ++i) {
        const long double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const long double t1 = cosU2 * sinLambda, t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        if (sinSigma == 0)
            return 0;  // the same point in different numbers (a pole)
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const long double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 2 * sinU1 * sinU2;
        const long double c = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const long double previous = lambda;
        lambda = L + (1 - c) * f * sinAlpha *
                         (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::fabs(lambda - previous) < Tolerance)
            break;
    }
    const long double uSquared = cos2Alpha * (a * a - b * b) / (b * b);
    const long double root = std::sqrt(1 + uSquared);
    const long double k1 = (root - 1) / (root + 1);
    const long double A = (1 + k1 * k1 / 4) / (1 - k1);
    const long double B = k1 * (1 - 3 * k1 * k1 / 8);
    const long double deltaSigma =
        B * sinSigma *
        (cos2SigmaM + B / 4 *
                          (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                           B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    return RoundToInt32(b * A * (sigma - deltaSigma));
}
