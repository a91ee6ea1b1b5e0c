// TGlobe3: the window side of the map control: construction and the
// properties that redraw, the paint cycle over the cached bitmap, the
// scroll bars and the mouse.
#include "map/ui/Globe3.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numbers.h"

namespace {

constexpr int64_t ScrollLimit = 1'073'741'823;

// The position grabbed when a mouse rotation starts; one for all map
// controls, as only one can have the mouse.
TGeoPoint RotateAnchor;

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

bool ButtonOf(Qt::MouseButton qt, TMouseButton& button)
{
    switch (qt) {
    case Qt::LeftButton:
        button = mbLeft;
        return true;
    case Qt::RightButton:
        button = mbRight;
        return true;
    case Qt::MiddleButton:
        button = mbMiddle;
        return true;
    default:
        return false;
    }
}

bool Matches(TGlobeMouseButton role, TMouseButton button)
{
    switch (role) {
    case mzbLeft:
        return button == mbLeft;
    case mzbRight:
        return button == mbRight;
    case mzbMiddle:
        return button == mbMiddle;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TGlobe3::TGlobe3(QWidget* parent) : QWidget(parent)
{
    // The control paints every pixel of its client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    hScrollBar_ = new QScrollBar(Qt::Horizontal, this);
    vScrollBar_ = new QScrollBar(Qt::Vertical, this);
    hScrollBar_->setObjectName("HorzScrollBar");
    vScrollBar_->setObjectName("VertScrollBar");
    connect(hScrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollBarAction(true, action); });
    connect(vScrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollBarAction(false, action); });

    resize(150, 150);
    LayoutClient();
    SetZoom(1.0L);
}

TGlobe3::~TGlobe3()
{
    // The layers go in the base class's destructor; their objects' events
    // stay quiet from here on.
    SetDestroying();
    while (busy_ > 0)
        EndBusy();
}

// ---------------------------------------------------------------------------
// Properties

void TGlobe3::SetBackground(const QImage& image)
{
    background_ = image;
    Redraw();
}

void TGlobe3::SetColor(TColor value)
{
    color_ = value;
    Redraw();
}

void TGlobe3::SetGlobeColor(TColor value)
{
    globeColor_ = value;
    Redraw();
}

void TGlobe3::SetDrawGrid(TDrawGrid value)
{
    if (value == drawGrid_)
        return;
    drawGrid_ = value;
    Redraw();
}

void TGlobe3::SetTransparentGlobe(bool value)
{
    if (value == transparentGlobe_)
        return;
    transparentGlobe_ = value;
    Redraw();
}

void TGlobe3::SetTransparentBackground(bool value)
{
    if (value == transparentBackground_)
        return;
    transparentBackground_ = value;
    background_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    setAttribute(Qt::WA_NoSystemBackground, !value);
    Redraw();
}

void TGlobe3::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    LayoutClient();
    UpdateScrollBars();
}

void TGlobe3::SetZoomRectShown(bool value)
{
    zoomRectShown_ = value;
    update();
}

// ---------------------------------------------------------------------------
// View

int32_t TGlobe3::GetUnitsPerInch()
{
    return RoundToInt32(GetCanvas().PixelsPerInch() / GetScaleFactor());
}

void TGlobe3::CenterOnObject(TGlobeObject* object)
{
    if (!object)
        return;
    if (!(object->State & osBoundsValid))
        object->UpdateBounds();
    const TGeoRect& b = object->Bounds;
    CenterOn(WrapFully(int64_t{b.West} + b.Width / 2), b.South + b.Height / 2);
}

// ---------------------------------------------------------------------------
// Window

void TGlobe3::InvalidateWindow()
{
    update();
}

void TGlobe3::LayoutClient()
{
    const bool horizontal = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int clientWidth = std::max(0, width() - (vertical ? extent : 0));
    const int clientHeight = std::max(0, height() - (horizontal ? extent : 0));
    hScrollBar_->setVisible(horizontal);
    vScrollBar_->setVisible(vertical);
    if (horizontal)
        hScrollBar_->setGeometry(0, clientHeight, clientWidth, extent);
    if (vertical)
        vScrollBar_->setGeometry(clientWidth, 0, extent, clientHeight);
    TGlobeCanvas& canvas = GetCanvas();
    if (clientWidth > 0 && clientHeight > 0 &&
        (clientWidth != canvas.Width() || clientHeight != canvas.Height() ||
         canvas.Bitmap().size() != QSize(clientWidth, clientHeight))) {
        // The resize scales origin and scale so that the same part of the
        // world fills the new canvas, and asks for a new rendering.
        const long double scale = GetScaleFactor();
        canvas.Resize(clientWidth, clientHeight, ScreenPixelsPerInch());
        // A new scale is a zoom like any other: whatever shows the scale
        // (the owner's distance per ten inches, its graticule step) hears of
        // it through OnZoomed, or would go on showing the old one.
        if (GetScaleFactor() != scale && OnZoomed)
            OnZoomed(this);
    }
}

void TGlobe3::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutClient();
    UpdateScrollBars();
}

void TGlobe3::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (event->type() == QEvent::StyleChange)
            LayoutClient();
        Redraw();
    }
}

// ---------------------------------------------------------------------------
// Scroll bars

void TGlobe3::UpdateScrollBars()
{
    if (!hScrollBar_ || !vScrollBar_)
        return;  // still being built
    const TPrjModel* model = GetProjectionModel();
    const TWorldExtent world = model->WorldExtent();
    const long double scale = GetScaleFactor();
    const TGlobeCanvas& canvas = GetCanvas();

    // One bar: range from the world's bounds widened by a page, the
    // position from the origin's offset to the canvas centre.
    const auto set = [&](QScrollBar* bar, int& stored, long double worldMin, long double worldMax, int64_t page,
                         int32_t origin, int canvasSize) {
        const int64_t minimum = -static_cast<int64_t>(std::min<long double>(std::fabs(worldMin - page), ScrollLimit));
        const int64_t maximum = static_cast<int64_t>(std::min<long double>(std::fabs(worldMax + page), ScrollLimit));
        int64_t position = -Round((origin - canvasSize / 2) / scale) - page / 2;
        // The window system's bars count the page in the range: the
        // position runs up to maximum - page + 1.
        const int64_t top = std::max(minimum, maximum - page + 1);
        position = std::clamp(position, minimum, top);
        const QSignalBlocker block(bar);
        bar->setRange(static_cast<int>(minimum), static_cast<int>(top));
        bar->setPageStep(static_cast<int>(std::clamp<int64_t>(page, 1, ScrollLimit)));
        bar->setSingleStep(static_cast<int>(std::clamp<int64_t>(page / 20, 1, ScrollLimit)));
        bar->setValue(static_cast<int>(position));
        bar->setEnabled(top > minimum);
        stored = static_cast<int>(position);
    };
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        set(hScrollBar_, hPosition_, world.MinX, world.MaxX, ViewExtent().Width, model->XOrigin, canvas.Width());
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        set(vScrollBar_, vPosition_, world.MinY, world.MaxY, ViewExtent().Height, model->YOrigin, canvas.Height());
}

void TGlobe3::ScrollBarAction(bool horizontal, int action)
{
    QScrollBar* bar = horizontal ? hScrollBar_ : vScrollBar_;
    const int page = bar->pageStep();
    const int position = horizontal ? hPosition_ : vPosition_;
    int delta = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        delta = -page / 20;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        delta = page / 20;
        break;
    case QAbstractSlider::SliderPageStepSub:
        delta = -page / 2;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        delta = page / 2;
        break;
    case QAbstractSlider::SliderMove:
        delta = bar->sliderPosition() - position;
        break;
    default:
        // Home and end mean nothing to the map; the bar goes back.
        bar->setSliderPosition(position);
        return;
    }
    if (horizontal)
        ScrollBy(delta, 0);
    else
        ScrollBy(0, delta);
    // The slider finishes the action by taking its position: the one the view now has.
    bar->setSliderPosition(horizontal ? hPosition_ : vPosition_);
}

// ---------------------------------------------------------------------------
// Paint

void TGlobe3::CaptureBackground()
{
    QImage behind(GetCanvas().Width(), GetCanvas().Height(), QImage::Format_RGB32);
    behind.fill(palette().color(QPalette::Window));
    if (QWidget* parent = parentWidget()) {
        // The parent's own drawing (not its other children) under the control.
        QPainter painter(&behind);
        parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    background_ = behind;
}

void TGlobe3::paintEvent(QPaintEvent*)
{
    TGlobeCanvas& canvas = GetCanvas();
    if (printing_) {
        // A print borrows the canvas: only show the picture already there.
        QPainter painter(this);
        painter.drawImage(0, 0, canvas.Bitmap());
        return;
    }
    if (transparentBackground_ && background_.isNull())
        CaptureBackground();

    // Qt cannot carry an exception out of a paint: the picture shows what
    // was drawn, and the fault goes to the error handler once the paint is
    // over (a message box inside a paint would paint again, and fail again).
    std::string fault;
    const auto guarded = [&fault](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            if (fault.empty())
                fault = e.what();
        }
    };

    painting_ = true;
    const bool zoomed = ZoomChanged();
    if (zoomed || Dirty()) {
        if (zoomed)
            BeginBusy();
        rendering_ = true;
        guarded([this] {
            RenderPicture();
            if (OnRender)
                OnRender(this);
        });
        rendering_ = false;
        if (zoomed)
            EndBusy();
        ++renderCount_;
    }

    {
        QPainter painter(this);
        painter.drawImage(0, 0, canvas.Bitmap());
        if (zoomRectShown_)
            DrawZoomRect(painter);
        if (hScrollBar_->isVisible() && vScrollBar_->isVisible()) {
            // The square where the two bars meet.
            painter.fillRect(QRect(vScrollBar_->x(), hScrollBar_->y(), vScrollBar_->width(), hScrollBar_->height()),
                             palette().window());
        }
    }
    // Animated layers and the host's OnPaint draw straight onto the window.
    canvas.SetDevice(this);
    guarded([this] { DrawAnimatedLayers(); });
    ClearRenderFlags();
    if (OnPaint)
        guarded([this] { OnPaint(this); });
    canvas.SetDevice(nullptr);
    painting_ = false;

    if (!fault.empty() && !faultPending_) {
        faultPending_ = true;
        QTimer::singleShot(0, this, [this, fault] {
            faultPending_ = false;
            ShowError(fault);
        });
    }
}

void TGlobe3::DrawZoomRect(QPainter& painter)
{
    // A dotted outline that inverts what lies under it, as a focus rectangle does.
    const QRect r = QRect(zoomRect_.topLeft(), zoomRect_.bottomRight() - QPoint(1, 1)).normalized();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setWidth(0);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

void TGlobe3::DrawAnimatedLayers()
{
    for (TGlobeLayer* layer : std::vector<TGlobeLayer*>(Layers())) {
        if (layer->Animated()) {
            layer->UpdateObjects();
            layer->Render();
        }
    }
}

void TGlobe3::AfterImmediateDraw()
{
    // During a render the bitmap is copied at the end anyway.
    if (!rendering_ && !painting_)
        update();
}

void TGlobe3::BeginBusy()
{
    if (busy_++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TGlobe3::EndBusy()
{
    if (busy_ <= 0)
        return;
    if (--busy_ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

void TGlobe3::ProcessPendingMessages()
{
    // Paints and timers run; user input waits, so that the view cannot
    // change under a page being rendered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TGlobe3::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (button == mbLeft)
        pressedLeft_ = true;
    const QPoint p = event->position().toPoint();
    MouseDown(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TGlobe3::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (button == mbLeft && OnDblClick)
        OnDblClick(this);
    const QPoint p = event->position().toPoint();
    MouseDown(button, ShiftOf(event->modifiers(), event->buttons()) | ssDouble, p.x(), p.y());
}

void TGlobe3::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TGlobe3::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    MouseUp(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
    if (button == mbLeft && pressedLeft_) {
        pressedLeft_ = false;
        if (rect().contains(p) && OnClick)
            OnClick(this);
    }
}

void TGlobe3::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (zoomRectShown_) {
        // A press during a rubber band only ends it.
        zoomRectShown_ = false;
        update();
        return;
    }
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    if (MultiSelect && (shift & ssCtrl) && Matches(MouseSelectButton, button)) {
        if (TGlobeObject* object = FindObjectAtPixel(x, y))
            object->SetSelected(!object->Selected());
    }
    if (shift & (ssShift | ssAlt | ssCtrl | ssDouble))
        return;
    if (Matches(MouseZoomButton, button)) {
        zoomRect_ = QRect(x, y, 1, 1);
        zoomRectShown_ = true;
    }
    if (Matches(MouseSelectButton, button)) {
        if (TGlobeObject* current = GetSelectedObject())
            current->SetSelected(false);
        SetSelectedObject(FindObjectAtPixel(x, y));
    }
    if (Matches(MouseRotateButton, button)) {
        TGeoPoint anchor;
        if (PixelToGeo(x, y, anchor)) {
            RotateAnchor = anchor;
            rotating_ = true;
        }
    }
}

void TGlobe3::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
    if (zoomRectShown_) {
        // zoomRect_ keeps Windows' corners: right and bottom are exclusive.
        zoomRect_.setBottomRight(QPoint(x - 1, y - 1));
        update();
    }
    if (rotating_) {
        TGeoPoint p;
        if (PixelToGeo(x, y, p)) {
            // The grabbed position follows the pointer.
            SetRotation(2, RotateAnchor.Latitude + GetRotation(2) - p.Latitude);
            SetRotation(1, WrapFully(WrapFully(int64_t{RotateAnchor.Longitude} - p.Longitude) +
                                           int64_t{GetRotation(1)}));
            Redraw();
        }
    }
}

void TGlobe3::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (zoomRectShown_) {
        zoomRectShown_ = false;
        // Windows' rectangle: right and bottom one past the last pixel.
        const int left = zoomRect_.left(), top = zoomRect_.top();
        const int right = zoomRect_.right() + 1, bottom = zoomRect_.bottom() + 1;
        if (right - left < 10 || bottom - top < 10) {
            update();
        } else {
            const long double scale = GetScaleFactor();
            const int32_t l = RoundToInt32(left / scale), t = RoundToInt32(top / scale);
            const int32_t r = RoundToInt32(right / scale), b = RoundToInt32(bottom / scale);
            ZoomToRect(TViewRect{l, t, r - l, b - t});
        }
    }
    rotating_ = false;
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TGlobe3::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
    const int delta = event->angleDelta().y();
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, delta, p.x(), p.y(), handled);
    if (!handled && delta != 0) {
        if (delta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(this, shift, p.x(), p.y(), handled);
        else if (delta > 0 && OnMouseWheelUp)
            OnMouseWheelUp(this, shift, p.x(), p.y(), handled);
    }
    event->setAccepted(handled);
    if (!handled)
        QWidget::wheelEvent(event);
}

void TGlobe3::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, ShiftOf(event->modifiers(), Qt::NoButton));
    if (key != 0)
        QWidget::keyPressEvent(event);
}

void TGlobe3::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TGlobe3::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}
