// The main window's mouse handling on the map (see mapmouse.h). The map
// control runs its own press handling (select, rotate, its zoom box) around
// these handlers: a press reaches MapMouseDown first, a release reaches
// MapMouseUp after the control's own.
#include "app/mapmouse.h"

#include <QListWidget>
#include <QPainter>
#include <QRubberBand>
#include <utility>
#include <vector>

#include "app/maptexts.h"
#include "core/kvxconst.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "plan/ui/lbform.h"
#include "platform/dialogs.h"

namespace {

constexpr long double Degrees(int32_t units)
{
    return static_cast<long double>(units) / GlobeUnitsPerDegree;
}

// The kind code whose layer decides whether an object gets a hover hint;
// 0 for objects that never get one.
int HintKind(const TGlobeObject* object)
{
    if (dynamic_cast<const TIlsObject*>(object))
        return kcIls;
    if (dynamic_cast<const TVorObject*>(object))
        return kcVor;
    if (dynamic_cast<const TNdbObject*>(object))
        return kcNdb;
    if (dynamic_cast<const TGpsObject*>(object))
        return kcGps;
    if (dynamic_cast<const TFixObject*>(object))
        return kcFix;
    if (dynamic_cast<const TAirportObject*>(object))
        return kcAirport;
    return 0;
}

// The kinds whose navaids get a hover hint.
const int kHintKinds[] = {kcIls, kcVor, kcNdb, kcGps, kcFix, kcAirport};

// Navaids the context menu may act on: every kind the plan takes, not ILSs.
bool PlanNavaid(const TGlobeObject* object)
{
    return dynamic_cast<const TGpsObject*>(object) || dynamic_cast<const TNdbObject*>(object) ||
           dynamic_cast<const TFixObject*>(object) || dynamic_cast<const TVorObject*>(object) ||
           dynamic_cast<const TAirportObject*>(object);
}

} // namespace

// ---------------------------------------------------------------------------
// TMapHintWindow

TMapHintWindow::TMapHintWindow(QWidget* Owner) : QLabel(Owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName("MapHint");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setMargin(3);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

void TMapHintWindow::SetHintText(const std::string& Text)
{
    QString text = QString::fromStdString(Text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setText(text);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, MaxTextWidth, 100'000), TextFlags, text);
    resize(bounds.width() + 2 * margin() + 2, bounds.height() + 2 * margin() + 2);
}

void TMapHintWindow::paintEvent(QPaintEvent*)
{
    // QLabel would draw the tabs as plain spaces; the hints align their
    // values with them.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().adjusted(margin() + 1, margin() + 1, -margin() - 1, -margin() - 1), TextFlags, text());
}

// ---------------------------------------------------------------------------
// TMapMouseHandler

TMapMouseHandler::TMapMouseHandler(IMapMouseHost& Host) : host_(Host) {}

TMapMouseHandler::~TMapMouseHandler()
{
    delete hint_.data();
    delete band_.data();
}

TGeoPoint TMapMouseHandler::PositionAt(int X, int Y)
{
    // Off the map PixelToGeo leaves (180°, 180°), which is used as it is.
    TGeoPoint point;
    host_.Map().PixelToGeo(X, Y, point);
    return point;
}

void TMapMouseHandler::MapMouseDown(TGlobe3*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGlobe3& map = host_.Map();
    lastMapPoint_ = QPoint(X, Y);
    const TGeoPoint p = PositionAt(X, Y);
    host_.ShowMapCenter(p.Longitude, p.Latitude);
    HideMapHint();

    if (Button == mbLeft && (Shift & ssCtrl)) {
        TGlobeObject* object = map.GetSelectedObject();
        if (!object) {
            map.SetSelectedObject(map.FindObjectAtPixel(X, Y));
            object = map.GetSelectedObject();
        }
        if (object)
            host_.StartDragToPlan(object);
        return;
    }

    if (Button == mbLeft && (Shift & ssShift)) {
        measureStart_ = p;
        measureEnd_ = p;
        if (TGeoDataObject* line = host_.MeasureLine()) {
            while (line->GetPointCount() > 0)
                line->DeletePoint(line->GetPointCount() - 1);
            line->AddPoint(p);
            line->SetHidden(false);
        }
        measuring_ = true;
        return;
    }

    if ((Button == mbLeft && (Shift & ssAlt)) || Button == mbMiddle)
        PickNavaid(X, Y);

    if (host_.ZoomWindowMode()) {
        HideMapHint();
        zoomWindowDrag_ = true;
        host_.RecordView();
        zoomStart_ = QPoint(X, Y);
        // A one-pixel box at the press; the moves stretch it. The window
        // system keeps the mouse with the map until the release.
        map.SetZoomRect(QRect(X, Y, 1, 1));
    }
}

void TMapMouseHandler::PickNavaid(int X, int Y)
{
    const TGeoPoint p = PositionAt(X, Y);
    const std::vector<TNavaidObject*> found =
        PickNavaids(host_.NavIndex(), [this](int kind) { return host_.NavLayer(kind); }, Degrees(p.Latitude),
                    Degrees(p.Longitude));
    if (found.empty())
        return;
    if (found.size() == 1) {
        SelectNavaid(found.front());
        return;
    }

    TfrmLbForm chooser(host_.Map().window());
    chooser.setWindowTitle("Overlapped navaids selection");
    chooser.ListBox->EditLabel()->SetCaption("&Select a navaid");
    for (size_t i = 0; i < found.size(); ++i)
        chooser.AddItem(QString::fromStdString(ChooserLine(*found[i])), static_cast<intptr_t>(i));
    chooser.ListBox->setCurrentRow(0);
    if (RunModal(chooser) != QDialog::Accepted)
        return;
    const int row = chooser.ListBox->currentRow();
    if (row < 0 || row >= static_cast<int>(found.size()))
        return;
    SelectNavaid(found[static_cast<size_t>(chooser.ItemDatum(row))]);
}

void TMapMouseHandler::SelectNavaid(TGlobeObject* Object)
{
    host_.Map().SetSelectedObject(Object);
    host_.ShowCurrentNavaid(Object);
    if (auto* airport = dynamic_cast<TAirportObject*>(Object))
        host_.FillDpStarTree(airport);
}

void TMapMouseHandler::MapMouseMove(TGlobe3*, TShiftState Shift, int X, int Y)
{
    TGlobe3& map = host_.Map();
    pointer_ = QPoint(X, Y);
    const bool zoomWindow = host_.ZoomWindowMode();

    if ((Shift & ssLeft) && !zoomWindow) {
        if (measuring_) {
            measureEnd_ = PositionAt(X, Y);
            if (TGeoDataObject* line = host_.MeasureLine()) {
                if (line->GetPointCount() == 0)
                    line->AddPoint(measureStart_);
                while (line->GetPointCount() > 1)
                    line->DeletePoint(line->GetPointCount() - 1);
                line->AddPoint(measureEnd_);  // redraws the map
            }
            ShowMeasureText();
        } else {
            panning_ = true;
            map.setCursor(host_.PanCursor());
        }
    } else if (!zoomWindow && !measuring_ && !panning_) {
        HoverHint(X, Y);
    }

    if (zoomWindowDrag_) {
        HideMapHint();
        // The map keeps the box with exclusive right and bottom edges; the
        // band on the screen covers the same pixels.
        const QRect box(zoomStart_, QPoint(X - 1, Y - 1));
        map.SetZoomRect(box);
        if (!band_)
            band_ = new QRubberBand(QRubberBand::Rectangle, &map);
        band_->setGeometry(QRect(zoomStart_, QPoint(X, Y)).normalized());
        band_->show();
    }
}

bool TMapMouseHandler::HiddenNavaidAt(int X, int Y)
{
    TGeoPoint p;
    if (!host_.Map().PixelToGeo(X, Y, p))
        return false;
    for (const int kind : kHintKinds) {
        TNavLayer* layer = host_.NavLayer(kind);
        if (layer && !layer->Visible() && layer->FindObjectAtPoint(p.Longitude, p.Latitude))
            return true;
    }
    return false;
}

void TMapMouseHandler::HoverHint(int X, int Y)
{
    TGlobeObject* object = host_.Map().FindObjectAtPixel(X, Y);
    const int kind = HintKind(object);
    if (kind == 0) {
        // The map only finds objects of visible layers; a navaid of a
        // hidden layer under the pointer leaves the hint as it is, like
        // one whose kind is switched off below. Its bounds are those of
        // its last paint, so a layer hidden since start-up finds nothing.
        if (!HiddenNavaidAt(X, Y))
            HideMapHint();
        return;
    }
    // A navaid of a hidden kind leaves the hint as it is.
    const TNavLayer* layer = host_.NavLayer(kind);
    if (!layer || !layer->Visible())
        return;
    THintContext context;
    context.LatLonMode = host_.LatLonMode();
    context.MagVar = host_.MagVar();
    context.CountryName = [this](const std::string& region) { return host_.GetCountryName(region); };
    ShowMapHint(NavaidHintText(*static_cast<TNavaidObject*>(object), context));
}

void TMapMouseHandler::ShowMapHint(const std::string& Text)
{
    if (!hint_)
        hint_ = new TMapHintWindow(&host_.Map());
    hint_->SetHintText(Text);
    hint_->move(host_.Map().mapToGlobal(pointer_ + QPoint(HintOffset, HintOffset)));
    hint_->show();
}

void TMapMouseHandler::HideMapHint()
{
    if (hint_)
        hint_->hide();
}

void TMapMouseHandler::MapMouseUp(TGlobe3*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGlobe3& map = host_.Map();
    HideMapHint();
    lastMapPoint_ = QPoint(X, Y);
    const TGeoPoint p = PositionAt(X, Y);
    host_.ShowMapCenter(p.Longitude, p.Latitude);

    if (panning_) {
        panning_ = false;
        map.unsetCursor();
    }

    if ((Shift & ssShift) && measuring_) {
        measureEnd_ = p;
        if (TGeoDataObject* line = host_.MeasureLine()) {
            if (line->GetPointCount() == 0)
                line->AddPoint(measureStart_);
            line->SetPoint(1, measureEnd_);
            line->SetHidden(true);  // the next paint drops its points
        }
        measuring_ = false;
    }

    if (Button == mbRight) {
        if (!map.GetSelectedObject()) {
            TGlobeObject* object = map.FindObjectAtPixel(X, Y);
            if (PlanNavaid(object))
                map.SetSelectedObject(object);
        }
        host_.PopupMapMenu(map.mapToGlobal(QPoint(X, Y)));
        return;
    }

    if (zoomWindowDrag_)
        EndZoomWindow();
    TGlobeObject* selected = map.GetSelectedObject();
    host_.ShowCurrentNavaid(selected);
    host_.FillDpStarTree(dynamic_cast<TAirportObject*>(selected));
}

void TMapMouseHandler::EndZoomWindow()
{
    TGlobe3& map = host_.Map();
    zoomWindowDrag_ = false;
    host_.SetZoomWindowMode(false);
    if (band_)
        band_->hide();

    // The box's corners with right and bottom one past the last pixel. A box
    // drawn up or to the left has them swapped: it zooms all the same.
    const QRect& box = map.ZoomRect();
    int left = box.left(), top = box.top();
    int right = box.right() + 1, bottom = box.bottom() + 1;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right - left < MinZoomRectSize || bottom - top < MinZoomRectSize) {
        map.update();
    } else {
        const long double scale = map.GetScaleFactor();
        const int32_t l = RoundToInt32(left / scale), t = RoundToInt32(top / scale);
        const int32_t r = RoundToInt32(right / scale), b = RoundToInt32(bottom / scale);
        map.ZoomToRect(TViewRect{l, t, r - l, b - t});
    }
    map.MouseRotateButton = mzbLeft;
}

void TMapMouseHandler::MapMouseLeave(TGlobe3*)
{
    HideMapHint();
}

void TMapMouseHandler::MapMouseWheelDown(TGlobe3*, TShiftState, int, int, bool& Handled)
{
    host_.ZoomInStep();
    Handled = true;
}

void TMapMouseHandler::MapMouseWheelUp(TGlobe3*, TShiftState, int, int, bool& Handled)
{
    host_.ZoomOutStep();
    Handled = true;
}

void TMapMouseHandler::MapClick(TGlobe3*)
{
    TGlobe3& map = host_.Map();
    map.setFocus();
    host_.SetStatusPanel(1, SelectedObjectText(map.GetSelectedObject()));
}

void TMapMouseHandler::MapPaint(TGlobe3*)
{
    TGeoDataObject* line = host_.MeasureLine();
    if (!line)
        return;
    // Both calls change nothing when the line is already so, which keeps a
    // paint from asking for another.
    line->SetHidden(!measuring_);
    if (!measuring_ && line->GetPointCount() > 0)
        line->Clear();
}

void TMapMouseHandler::ShowMeasureText()
{
    const long double distance = host_.Map().GeodesicDistance(measureStart_, measureEnd_);
    host_.SetStatusPanel(3, MeasureText(measureStart_, measureEnd_, distance));
}
