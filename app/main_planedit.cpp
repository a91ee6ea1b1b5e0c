// The main window's plan editing commands: sending the map's navaid or the
// current-navaid panel's item into the plan (at the end, or before a leg
// chosen from a list; an airway item as its segment), the list of legs
// (reordering by drag, Delete, centring on a double click, its popup menu,
// drops from the map and the panel), the procedures and their conversion
// into procedure files, the alternate search, the wizard and the time of
// arrival.
//
// Every command leaves the plan alone while the automatic routing runs or a
// plan dialog is open (TFlightPlanObject::Locked): it is refused silently.
#include "app/main.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/kvlists.h"
#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/editlistbox.h"
#include "map/globetypes.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "navdbtools/ui/navpanels.h"
#include "plan/navlayers.h"
#include "plan/plnobj.h"
#include "plan/sidstar.h"
#include "plan/ui/cvttrans.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/fpwizard.h"
#include "plan/ui/lbform.h"
#include "plan/ui/navloglist.h"
#include "plan/ui/procsel.h"
#include "plan/ui/sidstar.h"
#include "plan/ui/timearr.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/streams.h"

// The leg-row format carries the dragged row number, but its presence is all that matters:
// DragSourceOf reads it as a reorder within the list. The panel-item format carries no data, and a
// drop reads the panel's focused item again instead.
const char* const TfrmKvxMain::LegRowMimeType = "application/x-kvx-legrow";
const char* const TfrmKvxMain::PanelItemMimeType = "application/x-kvx-panelitem";

namespace {

// An alternate is offered when both its latitude and its longitude differ
// from the destination's by less than this, degrees.
constexpr long double kAlternateWindow = 7;

// These are panel item kinds that name a single navaid. PanelItemForPlan also requires the item's
// object to be of a class PlanKind maps to a non-zero kind.
bool IsNavaidItemKind(int Kind)
{
    return Kind == kcNdb || Kind == kcVor || Kind == kcAirport || Kind == kcGps || Kind == kcFix;
}

// Airway items are not sent as one navaid. They go into the plan as a segment entered at a GPS
// intersection.
bool IsAirwayItemKind(int Kind)
{
    return Kind == kcJetRoute || Kind == kcVictorAirway;
}

// Only the bytes 'a'..'z' change, so letters outside ASCII keep their case. For example, "kjfk"
// becomes "KJFK". FindAirportByIdent passes both the search key and each airport's ident through
// this, so the binary search compares like with like.
std::string UpperAscii(std::string Text)
{
    for (char& c : Text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return Text;
}

// "kind index" of a dragged navaid; false for anything else.
bool ReadNavaidData(const QMimeData& Data, TPlanNavaidRef& Navaid)
{
    // Any drag that lacks the map's navaid format is refused before parsing.
    if (!Data.hasFormat(TfrmKvxMain::NavaidMimeType))
        return false;
    // The payload is "kind index" as written by StartDragToPlan. For example, "<kind> 42" yields
    // that kind and index 42.
    std::istringstream in(Data.data(TfrmKvxMain::NavaidMimeType).toStdString());
    TPlanNavaidRef ref;
    // A missing or non-numeric field, or a negative index, rejects the payload. The kind is not
    // checked here. Navaid is written only on success, because parsing goes into a local copy.
    if (!(in >> ref.Kind >> ref.Index) || ref.Index < 0)
        return false;
    Navaid = ref;
    return true;
}

}  // namespace

// A null Object falls through every dynamic_cast and yields 0, as does any other class. Callers
// treat 0 as "the plan has no leg for this object" and refuse the command.
int TfrmKvxMain::PlanKind(const TGlobeObject* Object)
{
    if (dynamic_cast<const TVorObject*>(Object))
        return kcVor;
    if (dynamic_cast<const TNdbObject*>(Object))
        return kcNdb;
    if (dynamic_cast<const TGpsObject*>(Object))
        return kcGps;
    if (dynamic_cast<const TFixObject*>(Object))
        return kcFix;
    if (dynamic_cast<const TAirportObject*>(Object))
        return kcAirport;
    return 0;
}

// This is also true when there is no plan at all. Callers that pass this check may dereference
// FFlightPlan.
bool TfrmKvxMain::PlanLocked() const
{
    return !FFlightPlan || FFlightPlan->Locked();
}

// ---------------------------------------------------------------------------
// Wiring

void TfrmKvxMain::ConnectPlanEditActions(const std::function<void(const char*, std::function<void()>)>& On)
{
    // On binds an action's name to its handler. The handlers below do their own lock and selection
    // checks.
    On("ActionAddAsLast", [this] { mnuAddAsLastClick(); });
    On("ActionInsertBefore", [this] { mnuInsertBeforeClick(); });
    On("ActionFindAlternate", [this] { ActionFindAlternateExecute(); });
    // The procedure commands are one call on the plan each.
    On("ActionInsertDp", [this] { FFlightPlan->InsertDp(); });
    On("ActionInsertStar", [this] { FFlightPlan->InsertStar(); });
    On("ActionInsertApproach", [this] { FFlightPlan->InsertApproach(); });
    On("ActionRemoveDp", [this] { FFlightPlan->RemoveDp(); });
    On("ActionRemoveStar", [this] { FFlightPlan->RemoveStar(); });
    On("ActionRemoveApproach", [this] { FFlightPlan->RemoveApproach(); });
    On("ActionConvertToDpStar", [this] { mnuConvertDpStarClick(); });
    On("ActionConvertToTransition", [this] { ActionConvertToTransitionExecute(); });
    On("ActionFpWizard", [this] { mnuFpWizardClick(); });
    On("ActionTimeOfArrival", [this] { ActionTimeOfArrivalExecute(); });

    // The popup menu of the list of legs.
    popPlan = new QMenu(this);
    popPlan->setObjectName("popPlan");
    // The menu order is: leg commands, wind, the DP-STAR submenu, the alternate submenu, then
    // automatic routing.
    for (const char* name : {"ActionDeleteLeg", "ActionMoveLegUp", "ActionMoveLegDown", "ActionReverse"})
        popPlan->addAction(Action(name));
    popPlan->addSeparator();
    popPlan->addAction(Action("ActionSetWind"));
    QMenu* dpstar = popPlan->addMenu(Action("ActionDpStar")->text());
    for (const char* name : {"ActionInsertDp", "ActionInsertStar", "ActionInsertApproach", "ActionRemoveDp",
                             "ActionRemoveStar", "ActionRemoveApproach"})
        dpstar->addAction(Action(name));
    QMenu* alternate = popPlan->addMenu(Action("ActionAlternate")->text());
    alternate->addAction(Action("ActionFindAlternate"));
    alternate->addAction(Action("ActionRemoveAlternate"));
    popPlan->addSeparator();
    popPlan->addAction(Action("ActionDoAutoRoute"));

    // Key presses on the list itself (Delete) come through this filter. Mouse and drag events
    // arrive through the viewport's filter. PlanEditEvent tells the two apart by the watched
    // object.
    lstPlan->installEventFilter(this);

    // The current-navaid panel's popup menu and its send commands.
    On("ActionAddAsLast2", [this] { ActionAddAsLast2Execute(); });
    On("ActionInsertBefore2", [this] { ActionInsertBefore2Execute(); });
    popCurrentNavaid = new QMenu(this);
    popCurrentNavaid->setObjectName("popCurrentNavaid");
    QMenu* send = popCurrentNavaid->addMenu(Action("ActionSendToPlan2")->text());
    send->setObjectName("popSendToPlan2");
    send->addAction(Action("ActionAddAsLast2"));
    send->addAction(Action("ActionInsertBefore2"));
    // Presses on the panel's viewport reach TreeCurrentNavaidMouseDown through PlanEditEvent. Only
    // the press selects, opens the menu or starts a drag there.
    TreeCurrentNavaid->viewport()->installEventFilter(this);
}

void TfrmKvxMain::PlanEditUpdate()
{
    // The map's commands: a selected navaid of a kind the plan takes.
    const bool navaid = Map && PlanKind(Map->GetSelectedObject()) != 0;
    Action("ActionAddAsLast")->setEnabled(navaid);
    Action("ActionInsertBefore")->setEnabled(navaid);
    Action("ActionSendToPlan")->setEnabled(navaid);
    // This is enabled for any non-empty plan. The command itself then insists that the last leg is
    // an airport.
    const bool hasLegs = FFlightPlan && FFlightPlan->LegCount() > 0;
    Action("ActionFindAlternate")->setEnabled(hasLegs);
    // The panel's commands: an item the plan takes is focused.
    const bool item = PanelItemForPlan(true) != nullptr;
    Action("ActionSendToPlan2")->setEnabled(item);
    Action("ActionAddAsLast2")->setEnabled(item);
    Action("ActionInsertBefore2")->setEnabled(PanelItemForPlan(false) != nullptr);
}

// ---------------------------------------------------------------------------
// Send to plan from the map

void TfrmKvxMain::InsertNavaidAt(int Index, const TPlanNavaidRef& Navaid, bool DropAlternate)
{
    // The count of user legs before and after the call tells whether a leg actually went in. The
    // plan's insert may ask a question that the user can cancel.
    const int before = FFlightPlan->UserLegCount();
    {
        // The list reports no changes while the plan rebuilds it.
        const QSignalBlocker block(lstPlan);
        // The blocker's scope ends here, so the list's signals are live again before UpdateActions
        // refreshes the commands.
        FFlightPlan->InsertNavaid(Index, Navaid);
    }
    // Only a leg that went in ends the plan anew and lets the alternate go; a
    // cancelled speed-and-altitude question changes nothing.
    if (DropAlternate && FFlightPlan->UserLegCount() != before && FFlightPlan->HasAlternate())
        FFlightPlan->ClearAlternate();
    UpdateActions();
}

void TfrmKvxMain::mnuAddAsLastClick()
{
    TGlobeObject* object = Map->GetSelectedObject();
    const int kind = PlanKind(object);
    if (PlanLocked() || kind == 0)
        return;
    // Appending uses the list's row count. The navaid is identified by its kind and its index
    // within its layer, as a drag from the map carries it.
    InsertNavaidAt(lstPlan->RowCount(), TPlanNavaidRef{kind, object->Index()}, true);
}

void TfrmKvxMain::mnuInsertBeforeClick()
{
    TGlobeObject* object = Map->GetSelectedObject();
    const int kind = PlanKind(object);
    if (PlanLocked() || kind == 0)
        return;
    InsertNavaidBeforeChosenLeg(TPlanNavaidRef{kind, object->Index()});
}

// With no legs, the navaid goes in at 0 without a question. Otherwise the user picks a leg. For
// example, with legs A, B, C, choosing B gives row 1 and the navaid lands before B. Accepting with
// nothing selected gives -1, which appends at LegCount (3). A cancelled chooser inserts nothing.
// The alternate is kept in every case.
void TfrmKvxMain::InsertNavaidBeforeChosenLeg(const TPlanNavaidRef& Navaid)
{
    int at = 0;
    if (FFlightPlan->LegCount() > 0) {
        int row = -1;
        if (!ChooseLegBefore(row))
            return;
        at = row >= 0 ? row : FFlightPlan->LegCount();
    }
    InsertNavaidAt(at, Navaid, false);
}

bool TfrmKvxMain::ChooseLegBefore(int& Row)
{
    // While the lock lives, Locked() holds and every other plan command is refused. The lock ends
    // with the function, after the form closes.
    const TFlightPlanObject::TDialogLock lock(*FFlightPlan);
    TfrmLbForm form(this);
    form.setWindowTitle(QStringLiteral("Insert before"));
    form.ListBox->EditLabel()->SetCaption(QStringLiteral("&Available legs"));
    // The list rows follow Legs() order, so the chosen row number is the leg index used for the
    // insert. The idents and names are stored in CP1252 and are converted for display.
    for (const TLegRecord& leg : FFlightPlan->Legs())
        form.ListBox->addItem(QString::fromStdString(Cp1252ToUtf8(LegIdent(leg) + " @ " + LegName(leg))));
    if (RunModal(form) != QDialog::Accepted)
        return false;
    const QList<QListWidgetItem*> chosen = form.ListBox->selectedItems();
    Row = chosen.isEmpty() ? -1 : form.ListBox->row(chosen.first());
    return true;
}

// ---------------------------------------------------------------------------
// Send to plan from the current-navaid panel

QTreeWidgetItem* TfrmKvxMain::PanelItemForPlan(bool Airways) const
{
    // With Airways false, only navaid items whose object PlanKind recognises qualify. An airway
    // item qualifies only if it has a segment and its object is a GPS intersection, which is where
    // InsertAirway enters the airway.
    QTreeWidgetItem* item = TreeCurrentNavaid ? TreeCurrentNavaid->currentItem() : nullptr;
    const TNavPanelItem what = NavPanelItem(item);
    if (IsNavaidItemKind(what.Kind) && PlanKind(what.Object) != 0)
        return item;
    if (Airways && IsAirwayItemKind(what.Kind) && what.Segment && dynamic_cast<const TGpsObject*>(what.Object))
        return item;
    return nullptr;
}

void TfrmKvxMain::SendPanelItemToPlan(int Index, bool DropAlternate)
{
    // The item is read from the panel's current focus, not from drag data. A drop therefore sends
    // whatever is focused when it lands.
    const TNavPanelItem what = NavPanelItem(PanelItemForPlan(true));
    if (!what.Object)
        return;
    if (!IsAirwayItemKind(what.Kind)) {
        InsertNavaidAt(Index, TPlanNavaidRef{PlanKind(what.Object), what.Object->Index()}, DropAlternate);
        return;
    }
    // The airway entered at the intersection two levels up.
    const int before = FFlightPlan->UserLegCount();
    {
        const QSignalBlocker block(lstPlan);
        // The static_cast holds because an airway kind passes PanelItemForPlan only after its
        // dynamic_cast to TGpsObject succeeded.
        FFlightPlan->InsertAirway(*what.Segment, static_cast<const TGpsObject*>(what.Object)->Record(), Index);
    }
    // As in InsertNavaidAt, the alternate goes only when the airway added user legs and the caller
    // asked for it.
    if (DropAlternate && FFlightPlan->UserLegCount() != before && FFlightPlan->HasAlternate())
        FFlightPlan->ClearAlternate();
    UpdateActions();
}

void TfrmKvxMain::ActionAddAsLast2Execute()
{
    if (PlanLocked())
        return;
    // Appending uses the list's row count, the same as the map's add-as-last.
    SendPanelItemToPlan(lstPlan->RowCount(), true);
}

void TfrmKvxMain::ActionInsertBefore2Execute()
{
    // Airway items are excluded here, so the chosen item always names one navaid with a non-zero
    // PlanKind.
    const TNavPanelItem what = NavPanelItem(PanelItemForPlan(false));
    if (PlanLocked() || !what.Object)
        return;
    InsertNavaidBeforeChosenLeg(TPlanNavaidRef{PlanKind(what.Object), what.Object->Index()});
}

bool TfrmKvxMain::TreeCurrentNavaidMouseDown(Qt::MouseButton Button, const QPoint& Pos)
{
    // The pressed item becomes the focused one, which the menu's commands
    // and a drag take. A press beside the items, or on the branch arrow left
    // of an item's text, is the tree's own.
    QTreeWidgetItem* pressed = TreeCurrentNavaid->itemAt(Pos);
    // itemAt also finds the row when the press lands in its indentation. The visual rect check
    // leaves that area to the tree.
    const bool onItem = pressed && TreeCurrentNavaid->visualItemRect(pressed).contains(Pos);
    if (onItem)
        TreeCurrentNavaid->setCurrentItem(pressed);
    // The right button opens the menu even beside the items, and the press is consumed.
    if (Button == Qt::RightButton) {
        popCurrentNavaid->popup(TreeCurrentNavaid->viewport()->mapToGlobal(Pos));
        return true;
    }
    // A navaid or an airway goes on its way to the list of legs at once.
    if (!onItem)
        return false;
    // A left press on a qualifying item starts the drag at once, with no drag-distance threshold.
    // Returning true keeps the tree from handling the press itself.
    QTreeWidgetItem* item = PanelItemForPlan(true);
    if (!item)
        return false;
    auto* data = new QMimeData;
    data->setData(PanelItemMimeType, QByteArray());
    data->setText(item->text(0));
    // The text is a plain-text form for other drop targets. The list of legs reads only the empty
    // panel-item marker and then asks the panel for its focus.
    RunDragFrom(TreeCurrentNavaid, data, Qt::CopyAction);
    return true;
}

// ---------------------------------------------------------------------------
// The list of legs

void TfrmKvxMain::SwapPlanRows(int A, int B)
{
    // Only the displayed rows change places: text and icons in every column, and the image role in
    // column 0. Invalid or identical rows are ignored. Blocking signals keeps the list from
    // reporting the swap as an edit.
    QTreeWidgetItem* a = lstPlan->topLevelItem(A);
    QTreeWidgetItem* b = lstPlan->topLevelItem(B);
    if (!a || !b || a == b)
        return;
    const QSignalBlocker block(lstPlan);
    for (int column = 0; column < lstPlan->columnCount(); ++column) {
        const QString text = a->text(column);
        a->setText(column, b->text(column));
        b->setText(column, text);
        const QIcon icon = a->icon(column);
        a->setIcon(column, b->icon(column));
        b->setIcon(column, icon);
    }
    const QVariant image = a->data(0, TNavLogList::ImageRole);
    a->setData(0, TNavLogList::ImageRole, b->data(0, TNavLogList::ImageRole));
    b->setData(0, TNavLogList::ImageRole, image);
}

// The checks run in this order. A drag with none of the three formats, such as files, is None and
// is left to the list.
TfrmKvxMain::TPlanDragSource TfrmKvxMain::DragSourceOf(const QMimeData& Data) const
{
    if (Data.hasFormat(LegRowMimeType))
        return TPlanDragSource::List;
    if (Data.hasFormat(NavaidMimeType))
        return TPlanDragSource::Map;
    if (Data.hasFormat(PanelItemMimeType))
        return TPlanDragSource::Panel;
    return TPlanDragSource::None;
}

bool TfrmKvxMain::lstPlanDragOver(const QMimeData& Data, const QPoint& Pos)
{
    // A map drag is accepted if its payload parses. A panel drag is accepted if the focused panel
    // item qualifies, airways included.
    switch (DragSourceOf(Data)) {
    case TPlanDragSource::Map: {
        TPlanNavaidRef navaid;
        return ReadNavaidData(Data, navaid);
    }
    case TPlanDragSource::Panel:
        return PanelItemForPlan(true) != nullptr;
    case TPlanDragSource::List:
        break;
    default:
        return false;
    }
    // A leg carried along the list changes places with each row it passes;
    // the plan only moves the records and is computed again when the drag ends.
    if (PlanLocked() || FFlightPlan->LegCount() < 2)
        return true;
    QTreeWidgetItem* under = lstPlan->itemAt(Pos);
    const int target = under ? lstPlan->indexOfTopLevelItem(under) : -1;
    const int selected = lstPlan->SelectedRow();
    // Rows at or past LegCount, and a position over no row, are left in place.
    if (target < 0 || selected < 0 || target == selected || target >= FFlightPlan->LegCount())
        return true;
    // The displayed rows and the plan's records swap together, and the selection follows. For
    // example, dragging row 1 down over row 2 and then row 3 swaps 1 with 2 (selected becomes 2),
    // then 2 with 3 (selected becomes 3).
    SwapPlanRows(selected, target);
    FFlightPlan->SwapLegs(selected, target);
    lstPlan->SelectRow(target);
    return true;
}

// A list drop only ends the move, because the rows were already swapped during the drag and
// lstPlanEndDrag recalculates. A locked plan accepts the drop and changes nothing.
bool TfrmKvxMain::lstPlanDragDrop(const QMimeData& Data, const QPoint& Pos)
{
    const TPlanDragSource source = DragSourceOf(Data);
    if (source == TPlanDragSource::None)
        return false;
    if (source == TPlanDragSource::List || PlanLocked())
        return true;
    // Dropping on row i inserts before leg i. A drop below the rows, or on a row at or past
    // LegCount, appends.
    int index = FFlightPlan->LegCount();
    if (QTreeWidgetItem* row = lstPlan->itemAt(Pos)) {
        const int at = lstPlan->indexOfTopLevelItem(row);
        if (at >= 0 && at < index)
            index = at;
    }
    if (source == TPlanDragSource::Panel) {
        SendPanelItemToPlan(index, false);
        return true;
    }
    TPlanNavaidRef navaid;
    if (!ReadNavaidData(Data, navaid))
        return false;
    InsertNavaidAt(index, navaid, false);
    return true;
}

// With fewer than two legs nothing could have moved, so the plan is not recalculated.
void TfrmKvxMain::lstPlanEndDrag()
{
    if (PlanLocked() || FFlightPlan->LegCount() < 2)
        return;
    // The carried leg stays selected: found again among the user's legs once
    // the computation has placed its own legs anew.
    const int selected = lstPlan->SelectedRow();
    // The ordinal counts the user legs above the selection. For example, rows [user, computed,
    // user*] with row 2 selected give ordinal 1. After Recalculate, the second user leg found is
    // selected again, wherever the computed legs now fall.
    int ordinal = -1;
    if (selected >= 0 && FFlightPlan->UserLegIndex(selected) >= 0) {
        ordinal = 0;
        for (int i = 0; i < selected; ++i)
            ordinal += FFlightPlan->UserLegIndex(i) >= 0;
    }
    // This runs whenever the plan is unlocked and has two or more legs, even if no user leg was
    // selected.
    FFlightPlan->Recalculate();
    if (ordinal < 0)
        return;
    for (int i = 0, seen = 0; i < FFlightPlan->LegCount(); ++i) {
        if (FFlightPlan->UserLegIndex(i) < 0)
            continue;
        if (seen++ == ordinal) {
            lstPlan->SelectRow(i);
            break;
        }
    }
}

// Computed legs (UserLegIndex < 0) cannot be carried. The drag runs to its end inside RunDragFrom,
// so lstPlanEndDrag follows whether the drop landed or not.
void TfrmKvxMain::StartLegDrag()
{
    const int row = lstPlan->SelectedRow();
    if (PlanLocked() || row < 0 || FFlightPlan->UserLegIndex(row) < 0)
        return;  // the computed legs stay where the computation puts them
    auto* data = new QMimeData;
    data->setData(LegRowMimeType, QByteArray::number(row));
    RunDragFrom(lstPlan, data, Qt::MoveAction);
    lstPlanEndDrag();
}

void TfrmKvxMain::lstPlanDblClick()
{
    const int row = lstPlan->SelectedRow();
    // GetLeg returns null for a row outside the plan, including -1 when nothing is selected.
    const TLegRecord* leg = FFlightPlan ? FFlightPlan->GetLeg(row) : nullptr;
    if (!leg)
        return;
    // The view is recorded before the map moves. CenterMapOn takes the longitude first, and the
    // leg's degrees are converted to globe units.
    RecordView();
    CenterMapOn(DegreesToGlobeUnits(leg->nLonX), DegreesToGlobeUnits(leg->nLatY));
}

bool TfrmKvxMain::lstPlanKeyDown(int Key)
{
    // Only Delete is taken. It is consumed even on an empty plan, and every other key goes on to
    // the list.
    if (Key != Qt::Key_Delete)
        return false;
    if (FFlightPlan && FFlightPlan->LegCount() > 0)
        FFlightPlan->DeleteSelectedLeg();
    UpdateActions();
    return true;
}

void TfrmKvxMain::lstPlanMouseUp(const QPoint& GlobalPos)
{
    // The name notwithstanding, PlanEditEvent calls this on the right button's press.
    popPlan->popup(GlobalPos);
}

// eventFilter asks this first, and true means the event is consumed. The panel's viewport, the
// list and the list's viewport are handled here, and everything else passes through.
bool TfrmKvxMain::PlanEditEvent(QObject* Watched, QEvent* Event)
{
    if (TreeCurrentNavaid && Watched == TreeCurrentNavaid->viewport()) {
        if (Event->type() != QEvent::MouseButtonPress)
            return false;
        auto* e = static_cast<QMouseEvent*>(Event);
        return TreeCurrentNavaidMouseDown(e->button(), e->position().toPoint());
    }
    if (!lstPlan || (Watched != lstPlan && Watched != lstPlan->viewport()))
        return false;
    if (Watched == lstPlan) {
        if (Event->type() == QEvent::KeyPress)
            return lstPlanKeyDown(static_cast<QKeyEvent*>(Event)->key());
        return false;
    }
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(Event);
        // Returning false lets the list's own handling see drags that are not ours.
        if (DragSourceOf(*e->mimeData()) == TPlanDragSource::None)
            return false;  // files go on to the list
        if (lstPlanDragOver(*e->mimeData(), e->position().toPoint())) {
            // A move is reported for the list's own rows and a copy otherwise, matching the action
            // each source passes to RunDragFrom.
            e->setDropAction(DragSourceOf(*e->mimeData()) == TPlanDragSource::List ? Qt::MoveAction : Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(Event);
        // A map payload that does not parse goes back to the list's default handling.
        if (!lstPlanDragDrop(*e->mimeData(), e->position().toPoint()))
            return false;
        e->setDropAction(DragSourceOf(*e->mimeData()) == TPlanDragSource::List ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(Event);
        if (e->button() == Qt::RightButton)
            lstPlanMouseUp(e->globalPosition().toPoint());
        // Only a left press arms a leg drag. (-1, -1) marks it disarmed, and returning false
        // leaves selection to the list.
        legDragStart_ = e->button() == Qt::LeftButton ? e->position().toPoint() : QPoint(-1, -1);
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(Event);
        if (!(e->buttons() & Qt::LeftButton) || legDragStart_.x() < 0)
            return false;
        // The drag starts once the pointer has moved the platform's drag distance, measured as the
        // Manhattan length from the press.
        if ((e->position().toPoint() - legDragStart_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // The press is disarmed first, so one gesture starts at most one drag.
        legDragStart_ = QPoint(-1, -1);
        StartLegDrag();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        lstPlanDblClick();
        // Returning false lets the list still see the double click after the map is centred.
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Procedures

bool TfrmKvxMain::ChooseProcedure(const TXMLDPSTARType& Document, int Kind, const std::string& Caption,
                                  const std::string& Label, int& Row)
{
    TfrmLbForm form(this);
    form.setWindowTitle(QString::fromStdString(Caption));
    form.ListBox->EditLabel()->SetCaption(QString::fromStdString(Label));
    FillProcedureList(Document, form, Kind);
    if (RunModal(form) != QDialog::Accepted)
        return false;
    const QList<QListWidgetItem*> chosen = form.ListBox->selectedItems();
    // An accepted form with no selection gives Row -1. A cancelled form returns false and leaves
    // Row untouched.
    Row = chosen.isEmpty() ? -1 : form.ListBox->row(chosen.first());
    return true;
}

std::vector<std::string> TfrmKvxMain::VisibleAirportIdents() const
{
    std::vector<std::string> idents;
    // With no airport layer or no projection model, the result is empty.
    if (!FAirportLayer || !Map->GetProjectionModel())
        return idents;
    const int width = Map->CanvasWidth();
    const int height = Map->CanvasHeight();
    for (TGlobeObject* object : FAirportLayer->Objects()) {
        const auto* airport = dynamic_cast<const TAirportObject*>(object);
        if (!airport)
            continue;
        const TAirportInfo& r = airport->Record();
        // Each airport is projected into slot 0 of the point buffer, the slot passed to
        // GeoToPixel, and read back from it. Only pixels inside 0..width-1 and 0..height-1 count
        // as in view. The result follows the layer's order.
        if (!Map->GetProjectionModel()->GeoToPixel(MakeGeoPoint(r.Lon, r.Lat), 0))
            continue;
        const TScreenPoint p = PointBuffer().At(0);
        if (p.X >= 0 && p.X < width && p.Y >= 0 && p.Y < height)
            idents.push_back(Cp1252ToUtf8(r.GetIdent()));
    }
    return idents;
}

bool TfrmKvxMain::PlanReadyForConversion()
{
    if (PlanLocked())
        return false;
    // A locked plan is refused silently. An empty plan is refused with a message.
    if (FFlightPlan->LegCount() == 0) {
        ShowMessageBox("Need at least one leg within flight plan for DP/STAR/Approach conversion", FAppTitle,
                       MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TfrmKvxMain::mnuConvertDpStarClick()
{
    if (!PlanReadyForConversion())
        return;
    ReleaseServiceStore();
    // The store is declared outside the form's block, so it outlives the form, which holds its
    // address.
    TDataStore store;
    {
        TfrmDpStar form(this);
        for (const std::string& ident : VisibleAirportIdents())
            form.cmbIcao->addItem(QString::fromStdString(UpperAscii(ident)));
        form.cmbIcao->model()->sort(0);
        // The plan's departure airport, else its destination; the first
        // airport in view when the plan ends at neither.
        const TLegRecord& first = *FFlightPlan->GetLeg(0);
        const TLegRecord& last = *FFlightPlan->GetLeg(FFlightPlan->LegCount() - 1);
        const TLegRecord* airport = first.wType == kcAirport ? &first : last.wType == kcAirport ? &last : nullptr;
        // When the plan's airport is not in view, findText gives -1 and the combo starts with no
        // choice. With no plan airport, the first sorted ident is chosen, or none if the list is
        // empty.
        form.cmbIcao->setCurrentIndex(
            airport ? form.cmbIcao->findText(QString::fromStdString(Cp1252ToUtf8(LegIdent(*airport))))
                    : (form.cmbIcao->count() > 0 ? 0 : -1));
        form.SetFlightPlan(FFlightPlan);
        form.SetDataStore(&store);
        // The lock is declared after the form, so it is released first, once the modal run
        // returns.
        const TFlightPlanObject::TDialogLock lock(*FFlightPlan);
        RunModal(form);
    }
}

void TfrmKvxMain::ActionConvertToTransitionExecute()
{
    if (!PlanReadyForConversion())
        return;
    TfrmConvertTransition form(this);
    form.SetFlightPlan(FFlightPlan);
    for (const std::string& ident : VisibleAirportIdents())
        form.lstAirports->addItem(QString::fromStdString(ident));
    if (form.lstAirports->count() == 0) {
        ShowMessageBox("Could not find airports to add this transition to\r"
                       "This happens if there is no airport currently visible on the moving map\r"
                       "Make sure you can view your airport of interext is visible on m.m.",
                       FAppTitle, MB_OK | MB_ICONERROR);
        return;
    }
    // The first airport is selected and its click handler is called directly, so the form is
    // filled as if the user had clicked it.
    form.lstAirports->setCurrentRow(0);
    form.lstAirportsClick();
    ReleaseServiceStore();
    {
        TDataStore store;
        // The stored kind is clamped to 0..2 before it reaches the group. The store is closed
        // again before the modal run.
        form.grpTransKind->SetItemIndex(std::clamp(store.ReadInteger("frmConvertTransition", "grpTransKind", 0), 0, 2));
    }
    form.grpTransKindClick();
    {
        const TFlightPlanObject::TDialogLock lock(*FFlightPlan);
        RunModal(form);
    }
    ReleaseServiceStore();
    TDataStore store;
    // A group with no choice (-1) is stored as 0.
    store.WriteInteger("frmConvertTransition", "grpTransKind", std::max(0, form.grpTransKind->ItemIndex()));
}

// ---------------------------------------------------------------------------
// Alternate airport

bool TfrmKvxMain::FindAirportByIdent(const std::string& Ident, int& Index) const
{
    // The airports lie in ascending order of their idents.
    Index = -1;
    // On a miss, Index is the insertion point. For example, with idents [A, C, E] and key "D":
    // middle 1 (C < D) sets low to 2, middle 2 (E > D) sets high to 1, and the loop ends with
    // Index 2. A non-airport object compares as the empty string.
    if (!FAirportLayer)
        return false;
    const std::vector<TGlobeObject*>& objects = FAirportLayer->Objects();
    const std::string key = UpperAscii(Ident);
    int low = 0;
    int high = static_cast<int>(objects.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const auto* airport = dynamic_cast<const TAirportObject*>(objects[static_cast<size_t>(middle)]);
        const std::string ident = airport ? UpperAscii(Cp1252ToUtf8(airport->Record().GetIdent())) : std::string();
        const int order = key.compare(ident);
        if (order == 0) {
            Index = middle;
            return true;
        }
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    Index = low;
    return false;
}

const TAirportInfo* TfrmKvxMain::AirportAt(int Index) const
{
    // This gives null for an index out of range, including the -1 of an empty search, and for a
    // non-airport object.
    if (!FAirportLayer || Index < 0 || Index >= static_cast<int>(FAirportLayer->Objects().size()))
        return nullptr;
    const auto* airport = dynamic_cast<const TAirportObject*>(FAirportLayer->Objects()[static_cast<size_t>(Index)]);
    return airport ? &airport->Record() : nullptr;
}

void TfrmKvxMain::ActionFindAlternateExecute()
{
    if (PlanLocked() || FFlightPlan->LegCount() == 0)
        return;
    const TLegRecord& last = *FFlightPlan->GetLeg(FFlightPlan->LegCount() - 1);
    if (last.wType != kcAirport) {
        ShowMessageBox("Last leg in flight plan must be an airport, if you want to find alternate", FAppTitle,
                       MB_OK | MB_ICONERROR);
        return;
    }
    const std::string destination = Cp1252ToUtf8(LegIdent(last));
    int index = -1;
    // The saved pairing for the destination is tried first. If there is none, or its airport is
    // not in the layer, the chooser opens. The map redraws and the commands refresh either way.
    const TPcharObject* listed = FAlternates.ValueOf(destination);
    if (listed && FindAirportByIdent(listed->Text, index) && AirportAt(index))
        FFlightPlan->SetAlternate(*AirportAt(index));
    else
        ChooseAlternate(UpperAscii(destination), last.nLatY, last.nLonX);
    Map->Redraw();
    UpdateActions();
}

void TfrmKvxMain::ChooseAlternate(const std::string& Ident, long double Lat, long double Lon)
{
    std::string chosen;
    {
        // The lock ends with this block, so the plan is free again before the question and the
        // save below.
        const TFlightPlanObject::TDialogLock lock(*FFlightPlan);
        TfrmLbForm form(this);
        form.setWindowTitle(QString::fromStdString(Format("Set alternate for %s", {Ident})));
        form.ListBox->setSortingEnabled(true);
        if (FAirportLayer) {
            for (TGlobeObject* object : FAirportLayer->Objects()) {
                const auto* airport = dynamic_cast<const TAirportObject*>(object);
                if (!airport)
                    continue;
                const TAirportInfo& r = airport->Record();
                // Both differences under the window; longitudes the short way
                // round, so a destination near the date line finds its neighbours.
                if (std::fabs(GlobeUnitsToDegrees(r.Lat) - Lat) < kAlternateWindow &&
                    LongitudeSeparation(GlobeUnitsToDegrees(r.Lon), Lon) < kAlternateWindow)
                    form.ListBox->addItem(QString::fromStdString(Cp1252ToUtf8(r.GetIdent())));
            }
        }
        // With no airport in the window, there is no dialog and no alternate.
        if (form.ListBox->count() == 0)
            return;
        // The list is sorted, so the first ident in order is preselected.
        form.ListBox->setCurrentRow(0);
        if (RunModal(form) != QDialog::Accepted)
            return;
        const QList<QListWidgetItem*> line = form.ListBox->selectedItems();
        if (line.isEmpty())
            return;
        chosen = line.first()->text().toStdString();
    }
    int index = -1;
    if (!FindAirportByIdent(chosen, index) || !AirportAt(index))
        return;
    // The alternate is set before the question, so declining keeps it for this plan and only skips
    // saving the pairing.
    FFlightPlan->SetAlternate(*AirportAt(index));
    if (AskQuestionFmt("Do you want to add %s, %s to automatic alternate search list?", {Ident, chosen}, false) !=
        IDYES)
        return;
    // The pairing is stored under the uppercased destination ident.
    FAlternates.Put(Ident, chosen);
    try {
        // If saving fails, the error is shown. The in-memory list still holds the pairing.
        SaveAlternatesList(FAlternates);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), FAppTitle, MB_OK | MB_ICONERROR);
    }
}

// ---------------------------------------------------------------------------
// Wizard and time of arrival

void TfrmKvxMain::mnuFpWizardClick()
{
    // Cancelling the save question leaves the current plan in place. Otherwise the wizard fills a
    // new untitled plan.
    if (PlanLocked() || QuerySavePlan() == IDCANCEL)
        return;
    StartUntitledPlan();
    ReleaseServiceStore();
    TDataStore store;
    {
        TfrmFpWizard wizard(this);
        wizard.SetDataStore(&store);
        wizard.SetAirports(navaids_.get());
        wizard.SetFlightPlan(FFlightPlan);
        // The wait cursor covers only the list refresh. The restore call is paired with the
        // override, so the cursor is normal during the modal run.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wizard.RefreshLists();
        QApplication::restoreOverrideCursor();
        RunModal(wizard);
    }
    Map->Redraw();
    UpdateActions();
}

void TfrmKvxMain::ActionTimeOfArrivalExecute()
{
    // The form is shown modally. No plan lock is taken and no result is read here.
    TfrmArrTime form(this);
    RunModal(form);
}
