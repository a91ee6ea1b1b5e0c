// The main window's side of the map's mouse handling: the adapter through
// which TMapMouseHandler reaches the window, the wiring of the map's events,
// the map's context menu, and dragging a navaid from the map onto the list
// of legs (the drag carries the navaid's kind and its index in its layer).
#include "app/main.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include "app/main_mouse.h"
#include "app/mainmsgs.h"
#include "app/mapdraw.h"
#include "app/mapmouse.h"
#include "core/kvxconst.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"
#include "plan/ui/navloglist.h"

const char* const TfrmKvxMain::NavaidMimeType = "application/x-kvx-navaid";

// ---------------------------------------------------------------------------
// Wiring

void TfrmKvxMain::CreateMapMouse()
{
    mapHost_ = std::make_unique<TMainMapHost>(*this);
    mouse_ = std::make_unique<TMapMouseHandler>(*mapHost_);
    ConnectMapEvents();

    // The list of legs takes navaids dragged from the map.
    lstPlan->viewport()->setAcceptDrops(true);
    lstPlan->viewport()->installEventFilter(this);
    TreeCurrentNavaid->installEventFilter(this);
}

void TfrmKvxMain::ConnectMapEvents()
{
    TMapMouseHandler* h = mouse_.get();
    Map->OnMouseDown = [h](TGlobe3* s, TMouseButton b, TShiftState sh, int x, int y) { h->MapMouseDown(s, b, sh, x, y); };
    Map->OnMouseMove = [h](TGlobe3* s, TShiftState sh, int x, int y) { h->MapMouseMove(s, sh, x, y); };
    Map->OnMouseUp = [h](TGlobe3* s, TMouseButton b, TShiftState sh, int x, int y) { h->MapMouseUp(s, b, sh, x, y); };
    Map->OnMouseLeave = [h](TGlobe3* s) { h->MapMouseLeave(s); };
    Map->OnMouseWheelDown = [h](TGlobe3* s, TShiftState sh, int x, int y, bool& handled) {
        h->MapMouseWheelDown(s, sh, x, y, handled);
    };
    Map->OnMouseWheelUp = [h](TGlobe3* s, TShiftState sh, int x, int y, bool& handled) {
        h->MapMouseWheelUp(s, sh, x, y, handled);
    };
    Map->OnClick = [h](TGlobe3* s) { h->MapClick(s); };
    Map->OnPaint = [h](TCustomGlobe3* s) { h->MapPaint(static_cast<TGlobe3*>(s)); };
    Map->OnRender = [this](TCustomGlobe3*) {
        TMapRenderState state;
        const QAction* shadow = Action("ActionShadow");
        state.Shadow = shadow && shadow->isChecked();
        state.Printing = FPrinting;
        // While the FSUIPC link runs the shadow follows the simulator's clock.
        state.ShadowTime = MapShadowTime(FIpcThread || FSimConnectThread ? FSimTime : TSimTime{}, UtcNowDateTime());
        state.GridColor = static_cast<TColor>(FMapColors.GridColor);
        ::MapRender(*Map, state);
    };
    Map->OnPaintGraticule = [this](TCustomGlobe3*) { ::MapPaintGraticule(*Map); };
    Map->OnKeyDown = [this](TGlobe3*, int& key, TShiftState shift) { FormKeyDown(key, (shift & ssShift) != 0); };
    Map->MouseZoomButton = mzbMiddle;
    Map->MouseSelectButton = mzbLeft;
    Map->MouseRotateButton = mzbLeft;
    Map->MultiSelect = false;
}

void TfrmKvxMain::CreateMapMenu()
{
    popMap = new QMenu(this);
    popMap->setObjectName("popMap");
    // "Send To Plan" with its two commands first.
    QMenu* send = popMap->addMenu(Action("ActionSendToPlan")->text());
    send->setObjectName("popSendToPlan");
    send->addAction(Action("ActionAddAsLast"));
    send->addAction(Action("ActionInsertBefore"));
    const std::initializer_list<const char*> names = {
        "", "ActionCenterOn", "ActionZoomIn", "ActionZoomOut",
        "ActionZoomAll", "ActionZoomWindow", "ActionZoomBack", "", "ActionRotateLeft", "ActionRotateRight",
        "ActionRotateTop", "ActionRotateBottom", "ActionRotateReset", "", "ActionMapLayers", "ActionViewFullScreen",
        "", "ActionViewDatabase", "ActionFindDatabase", "", "ActionInsertVorRadial", "ActionInsertGpsFix"};
    for (const char* name : names) {
        if (*name == '\0')
            popMap->addSeparator();
        else if (QAction* a = Action(name))
            popMap->addAction(a);
    }
}

bool TfrmKvxMain::eventFilter(QObject* Watched, QEvent* Event)
{
    if (PlanEditEvent(Watched, Event))
        return true;
    if (Watched == treeLayers && Event->type() == QEvent::FocusIn) {
        // TreeLayersEnter: the map's hover hint goes away.
        if (mouse_)
            mouse_->HideMapHint();
    } else if (Watched == TreeCurrentNavaid && Event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(Event)->key();
        FormKeyDown(key, (static_cast<QKeyEvent*>(Event)->modifiers() & Qt::ShiftModifier) != 0);
        if (key == 0)
            return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Services of the mouse handling

QPoint TfrmKvxMain::LastMapPoint() const
{
    return mouse_ ? mouse_->LastMapPoint() : QPoint();
}

void TfrmKvxMain::SetStatusPanel(int Index, const std::string& Text)
{
    if (Index < 0 || Index >= static_cast<int>(StatusPanels.size()))
        return;
    QLabel* panel = StatusPanels[static_cast<size_t>(Index)];
    panel->setText(QString::fromStdString(Text));
    // The selected object's panel is exactly as wide as its text; the last
    // panel takes the rest of the bar.
    if (Index == 1)
        panel->setFixedWidth(Text.empty() ? 0 : QFontMetrics(font()).horizontalAdvance(panel->text()) + 10);
}

std::string TfrmKvxMain::GetCountryName(const std::string& Region) const
{
    const TPcharObject* country = FCountries.ValueOf(Region);
    return country ? country->Text : std::string();
}

// ---------------------------------------------------------------------------
// Dragging a navaid onto the list of legs

void TfrmKvxMain::StartDragToPlan(TGlobeObject* Object)
{
    const int kind = PlanKind(Object);
    if (kind == 0)
        return;  // ILS, markers, base-map objects: the plan has no leg for them
    auto* data = new QMimeData;
    data->setData(NavaidMimeType, QByteArray::number(kind) + ' ' + QByteArray::number(Object->Index()));
    data->setText(QString::fromStdString(Object->Title));
    RunDragFrom(Map, data, Qt::CopyAction);
}

void TfrmKvxMain::RunDragFrom(QWidget* Source, QMimeData* Data, Qt::DropAction Action)
{
    auto* drag = new QDrag(Source);
    drag->setMimeData(Data);
    if (RunDrag)
        RunDrag(*drag);
    else
        drag->exec(Action);
    drag->deleteLater();
}
