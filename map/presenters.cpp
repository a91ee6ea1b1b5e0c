// Presenters: naming, copying and file forms, screen sizes, hit tests and
// drawing of points, lines and outlines, and the titles beside objects.
#include "map/presenters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QSize>

#include "map/globeexception.h"
#include "map/globeturns.h"
#include "map/maplayer.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

// A long double rounded halves to even and held in the 64-bit range (NaN: 0).
int64_t RoundWide(long double value)
{
    // NaN gives 0. Other values are clamped to ±9e18 before the conversion, just inside the 64-bit
    // range, so the cast stays defined. For example, 1e20 becomes 9e18 and -1e20 becomes -9e18.
    if (std::isnan(value))
        return 0;
    constexpr long double limit = 9.0e18L;
    return static_cast<int64_t>(std::nearbyint(std::clamp(value, -limit, limit)));
}

// The scale of the layer's map in pixels per globe unit; 0 without a usable one.
long double ScaleOf(const TGlobeLayer* layer)
{
    // Returns 0 when there is no layer or no map, or when the map's scale is zero, negative,
    // infinite or NaN, so callers can test for a usable scale with "> 0" alone.
    const TLayeredGlobe* map = layer ? layer->Map() : nullptr;
    if (!map)
        return 0;
    const long double scale = map->GetScaleFactor();
    return scale > 0 && std::isfinite(scale) ? scale : 0;
}

// One pixel in globe units at the scale: round(1 / scale).
int64_t PixelUnits(long double scale)
{
    // Asked for every object of a frame at one scale: the last answer is kept.
    thread_local long double lastScale = 0;
    thread_local int64_t lastUnits = 0;
    // Only a repeat of the last scale is answered from the cache. The first call with scale 0
    // matches the initial 0 and returns 0, the same as computing it. Example: scale 0.004 pixels
    // per unit gives round(250) = 250 units per pixel.
    if (scale == lastScale)
        return lastUnits;
    const int64_t units = scale > 0 ? RoundWide(1.0L / scale) : 0;
    lastScale = scale;
    lastUnits = units;
    return units;
}

// A longitude relative to another, the short way round: [-180, 180) degrees.
int64_t RelativeLongitude(int64_t longitude, int64_t origin)
{
    return WrapFully(longitude - origin);
}

// A length in a unit as globe units (64 bits: sizes from files can be large).
int64_t LengthInGlobeUnits(TGlobeUnits unit, long double value)
{
    // The unit's factor times the length is rounded through RoundWide, so an oversized length
    // saturates near ±9e18 and does not overflow.
    return RoundWide(GlobeUnitsFactor(unit) * value);
}

// The UTF-8 form of one character code (a symbol font's code is its Latin-1 character).
std::string CharacterText(int code)
{
    // Only the low 16 bits are used, so codes above 0xFFFF fold into that range. Example: 0xB0 is
    // below 0x800 and becomes the two bytes 0xC2 0xB0 (0xC0 | 0xB0 >> 6, then 0x80 | 0x30).
    const auto c = static_cast<uint32_t>(code) & 0xFFFF;
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c < 0xE000) {
        s = "?";  // a lone surrogate is no character
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Bounds (west, south, width, height) as the objects keep them: a west edge
// beyond 180 degrees west moves a turn east, the width at most a turn.
void SetBox(TGeoRect& bounds, int64_t west, int64_t south, int64_t width, int64_t height)
{
    // A full-turn width forces west to -HalfTurn, so the box covers the globe once. Otherwise west
    // is brought into [-HalfTurn, HalfTurn) from either side, so HalfTurn + 10 becomes -HalfTurn +
    // 10. South is clamped to the 32-bit range and height to 0..int32 max.
    width = std::clamp<int64_t>(width, 0, FullTurn);
    if (width >= FullTurn) {
        west = -HalfTurn;
    } else {
        while (west < -HalfTurn)
            west += FullTurn;
        while (west >= HalfTurn)
            west -= FullTurn;
    }
    bounds.West = static_cast<int32_t>(west);
    bounds.Width = static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
    bounds.South = ClampToInt32(south);
    bounds.Height = ClampToInt32(std::max<int64_t>(height, 0));
}

} // namespace

// ---------------------------------------------------------------------------
// Titles

TTitlePlacement PlaceTitle(TTitleAlignment alignment, int x, int y, int offset)
{
    // The offset moves the anchor away from the point toward the chosen side, and the text
    // alignment pins the text's opposite edge there, so the text grows away from the point.
    // Example: taTopRight at (100, 50) with offset 4 anchors at (104, 46), aligned left and
    // bottom. taNone and unknown values anchor at the point itself.
    switch (alignment) {
    case taCenter: return {x, y, TA_CENTER | TA_BASELINE};
    case taLeft: return {x - offset, y, TA_RIGHT | TA_BASELINE};
    case taRight: return {x + offset, y, TA_LEFT | TA_BASELINE};
    case taTopLeft: return {x - offset, y - offset, TA_RIGHT | TA_BOTTOM};
    case taTop: return {x, y - offset, TA_CENTER | TA_BOTTOM};
    case taTopRight: return {x + offset, y - offset, TA_LEFT | TA_BOTTOM};
    case taBottomLeft: return {x - offset, y + offset, TA_RIGHT | TA_TOP};
    case taBottom: return {x, y + offset, TA_CENTER | TA_TOP};
    case taBottomRight: return {x + offset, y + offset, TA_LEFT | TA_TOP};
    default: return {x, y, TA_LEFT | TA_TOP};
    }
}

// ---------------------------------------------------------------------------
// TGlobePresenter

TGlobePresenter::TGlobePresenter(TGlobeLayer* layer)
    : TGlobePersistent(layer), layer_(layer), titleFont_(std::make_unique<TGlobeFont>(layer))
{
    // Without a layer the presenter is attached nowhere; with one, the destructor detaches it
    // again.
    if (layer_)
        layer_->AddPresenter(this);
}

TGlobePresenter::~TGlobePresenter()
{
    // With no layer there is nothing to detach. With no map, or a map being destroyed, only the
    // layer's presenter list is updated. Otherwise the map's layers and its global layer are also
    // walked, so no object is left pointing at this presenter.
    if (!layer_)
        return;
    layer_->RemovePresenter(this);
    TLayeredGlobe* map = layer_->Map();
    if (!map || map->Destroying())
        return;
    // Objects hold their presenter without owning it: none may keep this one.
    const auto release = [this](const TGlobeLayer* layer) {
        for (TGlobeObject* object : layer->Objects()) {
            if (object->Presenter() == this)
                object->ClearPresenter();
        }
    };
    for (const TGlobeLayer* layer : map->Layers())
        release(layer);
    if (map->GlobalLayer())
        release(map->GlobalLayer());
}

TLayeredGlobe* TGlobePresenter::Map() const
{
    return layer_ ? layer_->Map() : nullptr;
}

void TGlobePresenter::ApplyName(const std::string& name, int16_t featureID)
{
    // A nonzero featureID is kept as given. Zero takes the 1-based position in the layer's
    // presenter list, negated on the global layer; a presenter missing from the list counts as
    // position 0, giving 1 or -1. An empty name is built from ClassName() minus its first
    // character plus the ID; for example, "TPointPresenter" at position 2 becomes
    // "PointPresenter3".
    TLayeredGlobe* map = Map();
    const bool global = map && layer_ == map->GlobalLayer();
    if (featureID != 0) {
        FeatureID = featureID;
    } else {
        const auto& list = layer_ ? layer_->Presenters() : std::vector<TGlobePresenter*>{};
        const auto it = std::find(list.begin(), list.end(), this);
        const int position = it == list.end() ? 0 : static_cast<int>(it - list.begin());
        FeatureID = static_cast<int16_t>(global ? -(position + 1) : position + 1);
    }
    if (!name.empty()) {
        Name = name;
    } else {
        Name = std::string(ClassName() + 1) + std::to_string(FeatureID);
        if (global)
            Name = "Global" + Name;
    }
    if (map)
        titleFont_->Assign(map->TitleFont);
}

void TGlobePresenter::RedrawMap()
{
    // Redraws only when the presenter's layer belongs to a map.
    if (TLayeredGlobe* map = Map())
        map->Redraw();
}

void TGlobePresenter::SetTitleAlignment(TTitleAlignment value)
{
    // Stores and redraws even when the value is unchanged.
    titleAlignment_ = value;
    RedrawMap();
}

void TGlobePresenter::SetTitleOffset(int16_t value)
{
    titleOffset_ = value;
    RedrawMap();
}

void TGlobePresenter::InvalidateObjectBounds()
{
    // Only objects in this presenter's own layer that use this presenter lose osBoundsValid. The
    // layer then gets one ObjectChanged call for all of them.
    if (!layer_)
        return;
    for (TGlobeObject* object : layer_->Objects()) {
        if (object->Presenter() == this)
            object->State &= static_cast<TGlobeObjectStates>(~osBoundsValid);
    }
    layer_->ObjectChanged();
}

void TGlobePresenter::Delete()
{
    // The map is fetched before the delete, because no member may be read once the object is gone.
    TLayeredGlobe* map = Map();
    // The destructor leaves the layer and releases the objects everywhere.
    delete this;
    if (map)
        map->Redraw();
}

void TGlobePresenter::Assign(const TGlobePersistent& source)
{
    // The base part is copied first. A source that is not a presenter, or this presenter itself,
    // stops the copy there. The alignment goes through its setter, so the map redraws.
    TGlobePersistent::Assign(source);
    const auto* other = dynamic_cast<const TGlobePresenter*>(&source);
    if (!other || other == this)
        return;
    Name = other->Name;
    FeatureID = other->FeatureID;
    SetTitleAlignment(other->titleAlignment_);
    titleFont_->Assign(*other->titleFont_);
}

void TGlobePresenter::WriteBaseForm(TStream& stream) const
{
    // The field order here, FeatureID, Name, alignment byte and then the font, is the order
    // ReadBaseForm reads back.
    StreamWriteInteger(stream, FeatureID);
    StreamWriteShortString(stream, Name);
    StreamWriteByte(stream, titleAlignment_);
    titleFont_->SaveToStream(stream);
}

TGlobePresenter::TBaseForm TGlobePresenter::ReadBaseForm(TStream& stream)
{
    // Reads into a separate form without touching the presenter, so that subclasses can read all
    // their own fields before anything is applied.
    TBaseForm form;
    form.FeatureID = static_cast<int16_t>(StreamReadInteger(stream));
    form.Name = StreamReadShortString(stream);
    form.TitleAlignment = static_cast<TTitleAlignment>(StreamReadByte(stream));
    form.TitleFont = std::make_unique<TGlobeFont>(layer_);
    form.TitleFont->LoadFromStream(stream);
    return form;
}

void TGlobePresenter::ApplyBaseForm(TBaseForm& form)
{
    // The name is moved out of the form, leaving the form's name empty. The alignment is set
    // directly, without a redraw.
    FeatureID = form.FeatureID;
    Name = std::move(form.Name);
    titleAlignment_ = form.TitleAlignment;
    titleFont_->Assign(*form.TitleFont);
}

void TGlobePresenter::SaveToStream(TStream& stream)
{
    WriteBaseForm(stream);
}

void TGlobePresenter::LoadFromStream(TStream& stream)
{
    TBaseForm form = ReadBaseForm(stream);
    ApplyBaseForm(form);
}

bool TGlobePresenter::CanRender(TGlobeObject&)
{
    // The base presenter accepts every object; subclasses may override this.
    return true;
}

bool TGlobePresenter::HitTest(TGlobeObject& object, const TGeoPoint& point)
{
    // Hit testing uses the bounds alone, and both edges count as inside. Example: bounds from 170°
    // with width 20° reach 190°. A point at -175° is below west, so it is shifted to 185° and
    // hits.
    const TGeoRect& b = object.Bounds;
    const int64_t west = b.West, east = west + b.Width, south = b.South, north = south + b.Height;
    if (point.Latitude < south || point.Latitude > north)
        return false;
    int64_t lon = point.Longitude;
    // Bounds that reach across the date line hold the wrapped longitudes too.
    if (lon < west)
        lon += FullTurn;
    return lon >= west && lon <= east;
}

void TGlobePresenter::UpdateVisibility(TGlobeObject& object)
{
    // An object is marked too small when neither its width nor its height exceeds one pixel in
    // globe units. Without a scale the pixel is 0, so only bounds of zero width and zero height
    // are too small.
    const int64_t pixel = PixelUnits(ScaleOf(layer_));
    if (object.Bounds.Width > pixel || object.Bounds.Height > pixel)
        object.State &= static_cast<TGlobeObjectStates>(~osTooSmall);
    else
        object.State |= osTooSmall;
}

void TGlobePresenter::RenderTitles(TGlobeLayer& layer)
{
    // taNone and values at or past TitleAlignmentCount draw no titles. Titles are also skipped
    // when the font has no handle or its pixel height is below the map's minimum text height, with
    // 2 as the floor.
    if (titleAlignment_ == taNone || titleAlignment_ >= TitleAlignmentCount)
        return;
    TLayeredGlobe* map = Map();
    if (!map)
        return;
    TPrjModel* model = map->GetProjectionModel();
    if (!model)
        return;
    TGlobeCanvas& canvas = map->GetCanvas();
    titleFont_->CreateHandle();
    titleFont_->Select(false);
    if (!titleFont_->HasHandle() || titleFont_->GetPixelHeight() < std::max(map->GetMinTextHeight(), 2))
        return;
    int offset = titleOffset_;
    // An offset given in a non-pixel unit is turned into globe units and multiplied by the scale
    // to get pixels. Example: 400 globe units at 0.01 pixels per unit gives 4 pixels.
    if (titleFont_->FontUnit() != TGlobeUnits::Pixel)
        offset = ClampToInt32(
            RoundWide(LengthInGlobeUnits(titleFont_->FontUnit(), titleOffset_) * map->GetScaleFactor()));

    // Titles go only to objects that are both drawn and at least partly shown.
    constexpr TGlobeObjectStates shown = osDrawn | osPartShown;
    // The OnRenderTitle handler may change the layer: with one, walk a copy.
    // Without one nothing changes the list, and a copy of a layer of many
    // thousand navaids for every presenter would cost more than the titles.
    std::vector<TGlobeObject*> copy;
    if (map->OnRenderTitle)
        copy = layer.ShownObjects();
    const std::vector<TGlobeObject*>& objects = map->OnRenderTitle ? copy : layer.ShownObjects();
    // Nothing but the titles is drawn here unless the handler draws: then
    // the labels go to the canvas one by one, else as a batch.
    struct TBatch {
        // Ends the label batch on every way out of this method, including an exception from the
        // drawing calls.
        TGlobeCanvas* Canvas;
        ~TBatch()
        {
            if (Canvas)
                Canvas->EndLabelBatch();
        }
    } batch{map->OnRenderTitle ? nullptr : &canvas};
    if (batch.Canvas)
        canvas.BeginLabelBatch();
    for (TGlobeObject* object : objects) {
        // Objects drawn by another presenter in the same layer are skipped.
        if ((object->State & shown) != shown || object->Presenter() != this)
            continue;
        bool done = false;
        // The handler may draw the title itself and set done, which stops the default drawing for
        // that object.
        if (map->OnRenderTitle)
            map->OnRenderTitle(map, object, done);
        if (done || object->Title.empty())
            continue;
        // An object whose centroid cannot be projected gets no title. Otherwise the pixel is read
        // back from slot 0, the slot passed to GeoToPixel.
        if (!model->GeoToPixel(object->GetCentroid(), 0))
            continue;
        const TScreenPoint p = PointBuffer().At(0);
        const TTitlePlacement place = PlaceTitle(titleAlignment_, p.X, p.Y, offset);
        canvas.SetTextAlign(place.Align);
        canvas.TextOut(place.X, place.Y, object->Title);
    }
}

// ---------------------------------------------------------------------------
// TPointPresenter

TPointPresenter::TPointPresenter(TGlobeLayer* layer)
    : TGlobePresenter(layer),
      pointPen_(std::make_unique<TGlobePen>(layer)),
      pointBrush_(std::make_unique<TGlobeBrush>(layer)),
      pointFont_(std::make_unique<TGlobeFont>(layer))
{
}

TPointPresenter::~TPointPresenter() = default;

void TPointPresenter::SetPointType(TPointPresenterType value)
{
    // Setting the current value does nothing. A real change invalidates the bounds, because bounds
    // depend on the point's look and size.
    if (value == pointType_)
        return;
    pointType_ = value;
    InvalidateObjectBounds();
    RedrawMap();
}

void TPointPresenter::SetPointUnit(TGlobeUnits value)
{
    if (value == pointUnit_)
        return;
    pointUnit_ = value;
    // The symbol font takes the new unit, and the size below, only while the presenter draws font
    // symbols.
    if (pointType_ == ppFontSymbol)
        pointFont_->SetFontUnit(value);
    InvalidateObjectBounds();
    RedrawMap();
}

void TPointPresenter::SetPointSize(int32_t value)
{
    if (value == pointSize_)
        return;
    pointSize_ = value;
    if (pointType_ == ppFontSymbol)
        pointFont_->SetFontSize(value);
    InvalidateObjectBounds();
    RedrawMap();
}

void TPointPresenter::SetMaxPointSize(int32_t value)
{
    if (value == maxPointSize_)
        return;
    maxPointSize_ = value;
    InvalidateObjectBounds();
    RedrawMap();
}

void TPointPresenter::SetImage(const QImage* image)
{
    // The image is only pointed to, not owned. Any owned image and its file name are dropped, so a
    // later save writes an empty image name.
    ownedImage_.reset();
    imageName_.clear();
    image_ = image;
    InvalidateObjectBounds();
    RedrawMap();
}

void TPointPresenter::SetImageName(const std::string& fileName)
{
    // A missing, empty or unreadable file clears the owned image. image_ is reset only when it
    // pointed at that owned image, so an image given through SetImage stays in use.
    auto picture = std::make_unique<QImage>();
    if (!fileName.empty() && FileExists(fileName) && picture->load(QString::fromStdString(fileName)) &&
        !picture->isNull()) {
        ownedImage_ = std::move(picture);
        image_ = ownedImage_.get();
        imageName_ = fileName;
    } else {
        if (image_ == ownedImage_.get())
            image_ = nullptr;
        ownedImage_.reset();
        imageName_.clear();
    }
    InvalidateObjectBounds();
    RedrawMap();
}

int TPointPresenter::SymbolPixels() const
{
    // Pixel sizes are used as they are. Other units are converted to globe units and multiplied by
    // the scale, so with no map the result is 0. A nonzero maximum caps the result; for example,
    // size 20 with maximum 16 gives 16.
    int64_t c = pointSize_;
    if (pointUnit_ != TGlobeUnits::Pixel) {
        const TLayeredGlobe* map = Map();
        const long double scale = map ? map->GetScaleFactor() : 0;
        c = RoundWide(LengthInGlobeUnits(pointUnit_, pointSize_) * scale);
    }
    if (maxPointSize_ != 0 && c >= maxPointSize_)
        c = maxPointSize_;
    // Symbols larger than this would only fill the canvas many times over.
    return static_cast<int>(std::clamp<int64_t>(c, -(int64_t{1} << 24), int64_t{1} << 24));
}

void TPointPresenter::Assign(const TGlobePersistent& source)
{
    TGlobePresenter::Assign(source);
    const auto* other = dynamic_cast<const TPointPresenter*>(&source);
    if (!other || other == this)
        return;
    // The type is set before the unit and the size, because those setters pass values to the
    // symbol font only when the type is already ppFontSymbol. An image without a file name is
    // shared by pointer; one with a file name is loaded again from that file.
    SetPointType(other->pointType_);
    SetPointUnit(other->pointUnit_);
    SetPointSize(other->pointSize_);
    SymbolIndex = other->SymbolIndex;
    if (other->imageName_.empty())
        SetImage(other->image_);
    else
        SetImageName(other->imageName_);
    pointPen_->Assign(*other->pointPen_);
    pointBrush_->Assign(*other->pointBrush_);
    pointFont_->Assign(*other->pointFont_);
}

void TPointPresenter::SaveToStream(TStream& stream)
{
    WriteBaseForm(stream);
    StreamWriteByte(stream, pointType_);
    StreamWriteByte(stream, static_cast<uint8_t>(pointUnit_));
    // A negative size says that a maximum follows. A size of 0 has no
    // negative form, so it is written without its maximum.
    if (maxPointSize_ > 0 && pointSize_ > 0) {
        // Example: size 12 with maximum 30 is written as -12 followed by 30. Size 12 with maximum
        // 0 is written as 12 alone.
        StreamWriteInteger(stream, -pointSize_);
        StreamWriteInteger(stream, maxPointSize_);
    } else {
        StreamWriteInteger(stream, pointSize_);
    }
    StreamWriteWord(stream, SymbolIndex);
    StreamWriteShortString(stream, imageName_);
    pointPen_->SaveToStream(stream);
    pointBrush_->SaveToStream(stream);
    pointFont_->SaveToStream(stream);
}

void TPointPresenter::LoadFromStream(TStream& stream)
{
    TBaseForm form = ReadBaseForm(stream);
    // Every field is read before any is applied, so an unknown unit throws while the presenter is
    // still unchanged.
    const auto type = static_cast<TPointPresenterType>(StreamReadByte(stream));
    const uint8_t unit = StreamReadByte(stream);
    int64_t size = StreamReadInteger(stream);
    std::optional<int32_t> maxSize;
    if (size < 0) {
        // The size is read as 64 bits, so negating it cannot overflow. The result is capped at
        // int32 max when applied below.
        size = -size;
        maxSize = StreamReadInteger(stream);
    }
    const auto symbol = static_cast<int16_t>(StreamReadWord(stream));
    const std::string imageName = StreamReadShortString(stream);
    TGlobePen pen(OwnerLayer());
    TGlobeBrush brush(OwnerLayer());
    TGlobeFont font(OwnerLayer());
    pen.LoadFromStream(stream);
    brush.LoadFromStream(stream);
    font.LoadFromStream(stream);
    // The unit indexes the unit table wherever sizes are worked out.
    if (unit >= GlobeUnitsCount)
        throw EGlobeException("TPointPresenter.LoadFromStream: Bad Unit %d", {unit});

    ApplyBaseForm(form);
    pointType_ = type;
    pointUnit_ = static_cast<TGlobeUnits>(unit);
    SetPointSize(static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max())));
    if (maxSize)
        SetMaxPointSize(*maxSize);
    SymbolIndex = symbol;
    // An empty image name leaves the current image as it was.
    if (!imageName.empty())
        SetImageName(imageName);
    pointPen_->Assign(pen);
    pointBrush_->Assign(brush);
    pointFont_->Assign(font);
}

void TPointPresenter::UpdateVisibility(TGlobeObject& object)
{
    // Objects with other than one point, and layers without a usable scale, keep the plain bounds
    // test.
    if (object.GetPointCount() != 1) {
        TGlobePresenter::UpdateVisibility(object);
        return;
    }
    const long double scale = ScaleOf(OwnerLayer());
    if (scale <= 0) {
        TGlobePresenter::UpdateVisibility(object);
        return;
    }
    // A pixel size becomes globe units through the scale. Example: 10 pixels at 0.05 pixels per
    // unit is 200 units. With a maximum of 8 pixels, that is capped to 160.
    int64_t size = pointUnit_ == TGlobeUnits::Pixel ? RoundWide(pointSize_ / scale)
                                                      : LengthInGlobeUnits(pointUnit_, pointSize_);
    if (maxPointSize_ != 0)
        size = std::min(size, RoundWide(maxPointSize_ / scale));
    size = std::clamp<int64_t>(size, 0, FullTurn);
    // The size is made even, so the box is centred exactly on the point: half is 80 for a size of
    // 160.
    const int64_t half = size / 2;
    size = half * 2;
    const TGeoPoint p = object.GetPoint(0);
    const int64_t west = int64_t{p.Longitude} - half;
    SetBox(object.Bounds, west, int64_t{p.Latitude} - half, size, size);

    if (pointType_ == ppImage && image_ && image_->width() > 0) {
        // An image box keeps the image's aspect ratio. Example: a 32×16 image with half 100 gives
        // h = 50, so the box is 200 wide and 100 high, centred on the point.
        const long double ratio = static_cast<long double>(half) / image_->width();
        const int64_t h = RoundWide(image_->height() * ratio);
        SetBox(object.Bounds, west, int64_t{p.Latitude} - h, size, 2 * h);
    } else if (pointType_ == ppNone && TitleAlignment() != taNone) {
        if (TLayeredGlobe* map = Map()) {
            TitleFont().Select(false);
            // A point drawn with no symbol but with a title gets bounds the size of the title's
            // text extent, converted to globe units and anchored at the box's west and south
            // corner.
            const QSize extent = map->GetCanvas().TextExtent(object.Title);
            SetBox(object.Bounds, object.Bounds.West, object.Bounds.South, RoundWide(extent.width() / scale),
                   RoundWide(extent.height() / scale));
        }
    }
    TGlobePresenter::UpdateVisibility(object);
}

void TPointPresenter::Render(TGlobeObject& object)
{
    TLayeredGlobe* map = Map();
    if (!map)
        return;
    TPrjModel* model = map->GetProjectionModel();
    if (!model)
        return;
    TGlobeCanvas& canvas = map->GetCanvas();
    const bool selected = SelectedLook(object);
    pointPen_->Select(selected);
    pointBrush_->Select(selected);
    // c is half the symbol's width in pixels; every shape is drawn from x - c to x + c.
    const int c = SymbolPixels() / 2;
    const int count = object.GetPointCount();
    for (int i = 0; i < count; ++i) {
        if (!model->GeoToPixel(object.GetPoint(i), 0))
            continue;
        const TScreenPoint p = PointBuffer().At(0);
        const int x = p.X, y = p.Y, left = x - c, right = x + c;
        switch (pointType_) {
        case ppFontSymbol: {
            pointFont_->Select(selected);
            const std::string text = CharacterText(static_cast<uint16_t>(SymbolIndex));
            const QSize extent = canvas.TextExtent(text);
            const int w = extent.width() / 2, h = extent.height() / 2;
            // The font angle is in tenths of a degree, negated. The half extent (w, h) is rotated
            // by it and subtracted, so a rotated character stays centred on the point; at angle 0,
            // dx = w and dy = h.
            const long double a = -pointFont_->FontAngle() / 10.0L * GlobePi / 180.0L;
            const int dx = static_cast<int>(RoundWide(w * std::cos(a) - h * std::sin(a)));
            const int dy = static_cast<int>(RoundWide(w * std::sin(a) + h * std::cos(a)));
            canvas.TextOut(x - dx, y - dy, text);
            break;
        }
        case ppImage:
            if (image_ && image_->width() > 0) {
                // The image is stretched to a width of 2c, with its height scaled to keep its
                // aspect ratio.
                const int e = static_cast<int>(RoundWide(static_cast<long double>(image_->height()) * c / image_->width()));
                canvas.StretchDraw(left, y - e, right, y + e, *image_);
            }
            break;
        // A dot is a single pixel in the selected pen's colour.
        case ppDot: canvas.SetPixel(x, y, canvas.Pen().Color); break;
        case ppCircle: canvas.Ellipse(left, y - c, right, y + c); break;
        case ppSquare: canvas.Rectangle(left, y - c, right, y + c); break;
        case ppDiamond: {
            const TScreenPoint pts[4] = {{x, y - c}, {right, y}, {x, y + c}, {left, y}};
            canvas.Polygon(pts, 4);
            break;
        }
        case ppTriangleUp: {
            const TScreenPoint pts[3] = {{right, y + c}, {x, y - c}, {left, y + c}};
            canvas.Polygon(pts, 3);
            break;
        }
        case ppTriangleDown: {
            const TScreenPoint pts[3] = {{left, y - c}, {x, y + c}, {right, y - c}};
            canvas.Polygon(pts, 3);
            break;
        }
        case ppTriangleLeft: {
            const TScreenPoint pts[3] = {{right, y + c}, {left, y}, {right, y - c}};
            canvas.Polygon(pts, 3);
            break;
        }
        case ppTriangleRight: {
            const TScreenPoint pts[3] = {{left, y - c}, {right, y}, {left, y + c}};
            canvas.Polygon(pts, 3);
            break;
        }
        default: break;  // ppNone, and types from a newer file
        }
    }
}

// ---------------------------------------------------------------------------
// TPolylinePresenter

TPolylinePresenter::TPolylinePresenter(TGlobeLayer* layer)
    : TGlobePresenter(layer), polylinePen_(std::make_unique<TGlobePen>(layer))
{
}

TPolylinePresenter::~TPolylinePresenter() = default;

void TPolylinePresenter::Assign(const TGlobePersistent& source)
{
    TGlobePresenter::Assign(source);
    // Only a polyline presenter source, other than this one, also passes its pen.
    if (const auto* other = dynamic_cast<const TPolylinePresenter*>(&source); other && other != this)
        polylinePen_->Assign(*other->polylinePen_);
}

void TPolylinePresenter::SaveToStream(TStream& stream)
{
    WriteBaseForm(stream);
    polylinePen_->SaveToStream(stream);
}

void TPolylinePresenter::LoadFromStream(TStream& stream)
{
    // Pen and base form are both read before either is applied.
    TBaseForm form = ReadBaseForm(stream);
    TGlobePen pen(OwnerLayer());
    pen.LoadFromStream(stream);
    ApplyBaseForm(form);
    polylinePen_->Assign(pen);
}

bool TPolylinePresenter::HitTest(TGlobeObject& object, const TGeoPoint& point)
{
    // Objects whose bounds miss the point are rejected. An object with fewer than two points has
    // no segment, so it never hits.
    if (object.BoundsContain(point) <= 0)
        return false;
    // One pixel in globe units; at least one unit, so that the nearest zoom
    // levels still hit a point on the line.
    const int64_t t = std::max<int64_t>(PixelUnits(ScaleOf(OwnerLayer())), 1);
    const long double tolerance2 = static_cast<long double>(t) * t;
    const int count = object.GetPointCount();
    for (int i = 1; i < count; ++i) {
        // The segment's ends relative to the point, longitudes the short way
        // round, so that a segment across the date line is near its ends.
        const TGeoPoint a = object.GetPoint(i - 1), b = object.GetPoint(i);
        const int64_t ax = RelativeLongitude(a.Longitude, point.Longitude);
        const int64_t bx = RelativeLongitude(b.Longitude, point.Longitude);
        // The segment is skipped when its ends, taken relative to the point, lie more than half a
        // turn apart.
        if (std::llabs(ax - bx) > HalfTurn)
            continue;  // runs round the far side of the globe from the point
        const int64_t ay = int64_t{a.Latitude} - point.Latitude, by = int64_t{b.Latitude} - point.Latitude;
        // A cheap box test: the segment's extent grown by t must contain the point, which sits at
        // the origin.
        if (std::min(ax, bx) - t > 0 || std::max(ax, bx) + t < 0 || std::min(ay, by) - t > 0 ||
            std::max(ay, by) + t < 0)
            continue;
        // The distance from the point to the nearest point of the segment.
        const long double dx = static_cast<long double>(bx - ax), dy = static_cast<long double>(by - ay);
        const long double length2 = dx * dx + dy * dy;
        // u is the projection of the point onto the segment, clamped to the segment's ends; a
        // zero-length segment uses its start. Example: a = (-10, 5), b = (10, 5), t = 6 gives u =
        // 0.5 and nearest point (0, 5). Since 25 ≤ 36, this is a hit.
        const long double u =
            length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0L, 1.0L) : 0.0L;
        const long double ex = ax + u * dx, ey = ay + u * dy;
        if (ex * ex + ey * ey <= tolerance2)
            return true;
    }
    return false;
}

void TPolylinePresenter::UpdateVisibility(TGlobeObject& object)
{
    // The base test runs on the unexpanded bounds. Then each side grows by one pixel: at 250 units
    // per pixel, width and height each gain 500.
    TGlobePresenter::UpdateVisibility(object);
    // The bounds reach a pixel beyond the line on every side, so that a
    // click within a pixel of it gets as far as the line's own test.
    const int64_t t = PixelUnits(ScaleOf(OwnerLayer()));
    if (t <= 0)
        return;
    const TGeoRect b = object.Bounds;
    SetBox(object.Bounds, int64_t{b.West} - t, int64_t{b.South} - t, int64_t{b.Width} + 2 * t,
           int64_t{b.Height} + 2 * t);
}

void TPolylinePresenter::Render(TGlobeObject& object)
{
    TLayeredGlobe* map = Map();
    if (!map)
        return;
    polylinePen_->Select(SelectedLook(object));
    // Geometry objects are drawn directly. Any other object first has its points copied into a
    // temporary line.
    if (auto* data = dynamic_cast<TGeoDataObject*>(&object)) {
        map->DrawGeoDataObject(*data);
        return;
    }
    // Any other object: its points through a temporary line of no layer.
    TGeoDataObject line(nullptr);
    const int count = object.GetPointCount();
    line.SetCapacity(count);
    for (int i = 0; i < count; ++i)
        line.AddPoint(object.GetPoint(i));
    map->DrawGeoDataObject(line);
}

// ---------------------------------------------------------------------------
// TPolygonPresenter

TPolygonPresenter::TPolygonPresenter(TGlobeLayer* layer)
    : TGlobePresenter(layer),
      polygonPen_(std::make_unique<TGlobePen>(layer)),
      polygonBrush_(std::make_unique<TGlobeBrush>(layer))
{
}

TPolygonPresenter::~TPolygonPresenter() = default;

void TPolygonPresenter::Assign(const TGlobePersistent& source)
{
    TGlobePresenter::Assign(source);
    if (const auto* other = dynamic_cast<const TPolygonPresenter*>(&source); other && other != this) {
        polygonPen_->Assign(*other->polygonPen_);
        polygonBrush_->Assign(*other->polygonBrush_);
    }
}

void TPolygonPresenter::SaveToStream(TStream& stream)
{
    WriteBaseForm(stream);
    polygonPen_->SaveToStream(stream);
    polygonBrush_->SaveToStream(stream);
}

void TPolygonPresenter::LoadFromStream(TStream& stream)
{
    TBaseForm form = ReadBaseForm(stream);
    TGlobePen pen(OwnerLayer());
    TGlobeBrush brush(OwnerLayer());
    pen.LoadFromStream(stream);
    brush.LoadFromStream(stream);
    ApplyBaseForm(form);
    polygonPen_->Assign(pen);
    polygonBrush_->Assign(brush);
}

bool TPolygonPresenter::HitTest(TGlobeObject& object, const TGeoPoint& point)
{
    if (object.BoundsContain(point) <= 0)
        return false;
    // Even-odd rule along the point's meridian: the edges (each taken the
    // short way round in longitude) that cross it south of the point are
    // counted. The ray ends at the south pole, which counts as inside when
    // the outline runs round it.
    const bool southPoleInside = (object.State & osEnclosesPole) && object.Bounds.South <= -QuarterTurn;
    const int count = object.GetPointCount();
    // Fewer than three points make no area, so such objects never hit.
    if (count < 3)
        return false;
    TGeoPoint previous = object.GetPoint(count - 1);
    bool odd = false;
    for (int i = 0; i < count; ++i) {
        const TGeoPoint v = object.GetPoint(i);
        const int64_t da = RelativeLongitude(previous.Longitude, point.Longitude);
        const int64_t db = RelativeLongitude(v.Longitude, point.Longitude);
        // An edge counts as crossing the meridian when its ends lie on opposite sides of it,
        // within half a turn of each other.
        if ((da >= 0) != (db >= 0) && std::llabs(da - db) <= HalfTurn) {
            // The crossing latitude is interpolated linearly. Example: ends at relative longitudes
            // -2 and 2 with latitudes 10 and 20 cross at latitude 15, so a point at latitude 30
            // counts the crossing.
            const long double latitude =
                previous.Latitude + static_cast<long double>(-da) * (int64_t{v.Latitude} - previous.Latitude) /
                                        static_cast<long double>(db - da);
            if (latitude < point.Latitude)
                odd = !odd;
        }
        previous = v;
    }
    // The parity of the crossings is flipped when the outline encloses the south pole, because the
    // ray then ends inside.
    return odd != southPoleInside;
}

void TPolygonPresenter::Render(TGlobeObject& object)
{
    TLayeredGlobe* map = Map();
    if (!map)
        return;
    const bool selected = SelectedLook(object);
    polygonPen_->Select(selected);
    polygonBrush_->Select(selected);
    // Geometry objects are filled directly. Other objects have their points copied into a
    // temporary outline first.
    if (auto* data = dynamic_cast<TGeoDataObject*>(&object)) {
        map->DrawGeoPolygon(*data);
        return;
    }
    TGeoDataObject outline(nullptr);
    const int count = object.GetPointCount();
    outline.SetCapacity(count);
    for (int i = 0; i < count; ++i)
        outline.AddPoint(object.GetPoint(i));
    map->DrawGeoPolygon(outline);
}

// ---------------------------------------------------------------------------
// Registration

namespace {

template <class T>
TGlobeClassFactory PresenterFactory(const char* className)
{
    return [className](TObjectLayer* layer) -> TGlobePersistent* {
        // Throws, naming the class, when the layer is not a map layer. Otherwise the new presenter
        // attaches itself to that layer in its constructor.
        auto* globeLayer = dynamic_cast<TGlobeLayer*>(layer);
        if (!globeLayer)
            throw EGlobeException("%s: Not a map layer", {className});
        return new T(globeLayer);
    };
}

} // namespace

void RegisterPresenterClasses(TGlobeClassRegistry& registry)
{
    // Each class is registered under its own class name.
    registry.Register("TPointPresenter", PresenterFactory<TPointPresenter>("TPointPresenter"));
    registry.Register("TPolygonPresenter", PresenterFactory<TPolygonPresenter>("TPolygonPresenter"));
    registry.Register("TPolylinePresenter", PresenterFactory<TPolylinePresenter>("TPolylinePresenter"));
}
