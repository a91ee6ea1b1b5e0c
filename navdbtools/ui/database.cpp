// The database window (see database.h): its controls and menus, the list
// model, and the handlers of the list, the sort choice, the query, centring
// and sending to the plan. The details of a row come from
// navdbtools/navdetails.h, the rows from navdbtools/navrows.h.
#include "navdbtools/ui/database.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/ui/editlistbox.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/runwayils.h"
#include "navdbtools/navdetails.h"
#include "navdbtools/ui/kindicons.h"
#include "navdbtools/ui/navpanels.h"
#include "plan/plnobj.h"
#include "plan/sidstar.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/find.h"
#include "plan/ui/lbform.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "core/kvxutils.h"

namespace {

// Rows of a fixed 18-pixel height, so the view never measures them.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height is pinned; the width still comes from the style's measure of the row's icon
    // and text.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        return {QStyledItemDelegate::sizeHint(Option, Index).width(), 18};
    }
};

// The object classes a flight plan leg can be made from: VOR, NDB, GPS, fix and airport objects.
// An object of any other class, or nullptr (dynamic_cast of a null pointer yields null), is
// refused.
bool PlanTakes(const TGlobeObject* Object)
{
    return dynamic_cast<const TVorObject*>(Object) || dynamic_cast<const TNdbObject*>(Object) ||
           dynamic_cast<const TGpsObject*>(Object) || dynamic_cast<const TFixObject*>(Object) ||
           dynamic_cast<const TAirportObject*>(Object);
}

// Record fields are fixed-size and need not end in a NUL, so strnlen stops at Size and the copy
// never reads past the field. For example, a full 8-byte field gives all 8 bytes, and "VOR"
// followed by NULs gives 3. The bytes are then converted from Windows-1252 to UTF-8.
std::string FieldText(const char* Field, size_t Size)
{
    return Cp1252ToUtf8(std::string(Field, strnlen(Field, Size)));
}

// A null Parent makes a top-level node of the tree; otherwise the node becomes a child of Parent.
// Either way Qt's ownership gives the item to the tree or its parent.
QTreeWidgetItem* AddNode(QTreeWidget* Tree, QTreeWidgetItem* Parent, const std::string& Text, int Image)
{
    auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
    item->setText(0, QString::fromStdString(Text));
    item->setIcon(0, NavPanelIcon(Image));
    return item;
}

} // namespace

// ---------------------------------------------------------------------------
// List model

TNavaidListModel::TNavaidListModel(const TNavRowSource& Source, const TNavRowList& Rows, QObject* parent)
    : QAbstractListModel(parent), source_(Source), rows_(Rows)
{
}

// The list is flat: only the invisible root has children.
int TNavaidListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.Count();
}

// The model keeps no copy of the rows: it reads the window's FRows and FSource by reference on
// every call. The row test guards against a view that asks before it has been reset.
QVariant TNavaidListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.Count())
        return {};
    // Object gives nullptr for a position outside the index or for a kind without a layer, and
    // that nullptr is passed on as it is.
    const TGlobeObject* object = source_.Object(rows_[index.row()]);
    if (role == Qt::DisplayRole)
        return QString::fromStdString(NavaidRowText(object));
    if (role == Qt::DecorationRole) {
        // The navaid's own kind code, not the index entry's.
        const auto* navaid = dynamic_cast<const TNavaidObject*>(object);
        return navaid ? NavKindIcon(navaid->KindCode) : QIcon();
    }
    return {};
}

// An empty begin/end pair tells every view that the whole list changed, so it asks for rowCount
// and data again. Call it whenever FRows has been changed in place.
void TNavaidListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------------------
// Creation

TfrmKvxDb::TfrmKvxDb(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmKvxDb");
    setWindowTitle("Database");
    // The controls below sit at fixed pixel geometries, so the window keeps one size and cannot be
    // maximised.
    setFixedSize(632, 451);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Controls, then menus, then FormCreate: FormCreate copies the send button's tooltip onto the
    // list menu's submenu, so both must exist first.
    CreateControls();
    CreateMenus();
    FormCreate();
}

TfrmKvxDb::~TfrmKvxDb()
{
    // FormDestroy: the borrowed objects stay; only the rows go.
    FRows.Clear();
}

void TfrmKvxDb::CreateControls()
{
    // The model holds references to the window's FSource and FRows. Parenting it to the window
    // ties its life to theirs.
    FModel = new TNavaidListModel(FSource, FRows, this);
    lstNavaids = new QListView(this);
    lstNavaids->setObjectName("lstNavaids");
    lstNavaids->setGeometry(16, 16, 273, 345);
    lstNavaids->setModel(FModel);
    // The delegate is parented to the list view and is deleted with it.
    lstNavaids->setItemDelegate(new TFixedRowDelegate(lstNavaids));
    lstNavaids->setUniformItemSizes(true);
    lstNavaids->setIconSize(QSize(16, 16));
    lstNavaids->setSelectionMode(QAbstractItemView::SingleSelection);
    lstNavaids->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstNavaids->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lstNavaids->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lstNavaids->setToolTip("Navaid entries");
    // With a custom policy, customContextMenuRequested fires instead of a default menu; the
    // connection below pops up lstPop.
    lstNavaids->setContextMenuPolicy(Qt::CustomContextMenu);

    memDetails = new QPlainTextEdit(this);
    memDetails->setObjectName("memDetails");
    memDetails->setGeometry(296, 16, 305, 169);
    memDetails->setReadOnly(true);
    memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDetails->setToolTip("Details");

    treeRwy = new QTreeWidget(this);
    treeRwy->setObjectName("treeRwy");
    treeRwy->setGeometry(296, 192, 305, 169);
    treeRwy->setHeaderHidden(true);
    treeRwy->setIndentation(19);

    grpSort = new TRadioGroup(this);
    grpSort->setObjectName("grpSort");
    grpSort->setTitle("Sort");
    grpSort->setGeometry(16, 363, 273, 68);
    grpSort->SetColumns(2);
    grpSort->SetItems({"by Navaid ICAO", "by Navaid Name", "by Navaid Kind"});
    grpSort->SetItemIndex(0);

    auto button = [this](QPushButton*& b, const char* name, const char* caption, const char* hint, int x) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, 392, 72, 26);
        b->setToolTip(hint);
        b->setAutoDefault(false);
    };
    button(btnExport, "btnExport", "&Export", "Export database to several formats", 296);
    button(btnSendToPlan, "btnSendToPlan", "&Send plan", "Send selected navaid to flight plan", 373);
    button(btnQuery, "btnQuery", "&Query", "Query navaids database", 450);
    button(btnCancel, "btnCancel", "Cancel", "Discard changes and return", 529);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setGeometry(0, 431, 632, 20);
    StatusBar->setSizeGripEnabled(false);
    // Panel 0 (stretch 0) carries the record counter, and panel 1 (stretch 1) the summary of the
    // shown navaid, taking the rest of the bar's width.
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusBar->addWidget(StatusPanels[i], i);
    }
    StatusPanels[0]->setFixedWidth(150);
    StatusPanels[1]->setMinimumWidth(50);

    // F1 anywhere in the window asks for its help page.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    // OnHelp may be unset, and then F1 does nothing.
    connect(help, &QAction::triggered, this, [this] {
        if (OnHelp)
            OnHelp(HelpContext);
    });

    // A click fires even on the row that is already current. Comparing it with shownRow_ keeps the
    // details of that row from being rebuilt.
    connect(lstNavaids, &QListView::clicked, this, [this] {
        if (SelectedRow() != shownRow_)
            lstNavaidsClick();
    });
    // Covers moves by keyboard. While selecting_ is set, a current row set by SetSelectedRow is
    // not shown here; its caller calls lstNavaidsClick itself when the details are wanted.
    connect(lstNavaids->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!selecting_ && SelectedRow() != shownRow_)
            lstNavaidsClick();
    });
    connect(lstNavaids, &QListView::doubleClicked, this, &TfrmKvxDb::popCenterOnClick);
    connect(lstNavaids, &QListView::customContextMenuRequested, this,
            [this](const QPoint& at) { lstPop->popup(lstNavaids->viewport()->mapToGlobal(at)); });
    connect(grpSort, &TRadioGroup::OnClick, this, &TfrmKvxDb::grpSortClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmKvxDb::btnExportClick);
    connect(btnSendToPlan, &QPushButton::clicked, this, &TfrmKvxDb::btnSendToPlanClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmKvxDb::btnQueryClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmKvxDb::btnCancelClick);
}

void TfrmKvxDb::CreateMenus()
{
    // Each action shows the same hint as both status tip and tooltip.
    auto action = [this](QMenu* menu, const char* name, const char* caption, const char* hint) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        return a;
    };

    popSendToPlan = new QMenu(this);
    popSendToPlan->setObjectName("popSendToPlan");
    popAddxAsLast = action(popSendToPlan, "popAddxAsLast", "&Add as last", "Add leg as last one");
    popInsertBefore = action(popSendToPlan, "popInsertBefore", "Insert &before", "Insert leg before anoher leg");

    lstPop = new QMenu(this);
    lstPop->setObjectName("lstPop");
    popCenterOn = action(lstPop, "popCenterOn", "&Center on", "Center map on selected navaid");
    // addMenu creates the submenu as a child of lstPop.
    lstPopSendToPlan = lstPop->addMenu("&Send to plan");
    lstPopSendToPlan->setObjectName("lstPopSendToPlan");
    // The list's own menu offers the same two commands.
    lstPopAddAsLast = action(lstPopSendToPlan, "lstPopAddAsLast", "&Add as last", "Add leg as last one");
    lstPopInsertBefore =
        action(lstPopSendToPlan, "lstPopInsertBefore", "Insert &before", "Insert leg before anoher leg");

    popExport = new QMenu(this);
    popExport->setObjectName("popExport");
    popExportAvioGrasf = action(popExport, "popExportAvioGrasf", "&AvioGrasf A340", "");
    popExportRadarContact =
        action(popExport, "popExportRadarContact", "&Radar Contact 3", "Export database to Radar Contact 3");
    popExport767Pic =
        action(popExport, "popExport767Pic", "&767 Pilot in command", "Export database to 767 Pilot in Command");
    popExportSb = action(popExport, "popExportSb", "&Squawkbox", "Export database to Squawkbox");
    popExportNavDash = action(popExport, "popExportNavDash", "&NavDash", "Export database to NavDash");
    popExportCsv = action(popExport, "popExportCsv", "&Comma delimited file",
                          "Export database to a CSV file (MS Excel compatible)");
    popExportXml = action(popExport, "popExportXml", "&Xml", "Export database to XML");
    ConnectExports();

    connect(popCenterOn, &QAction::triggered, this, &TfrmKvxDb::popCenterOnClick);
    // The button's popup and the list's submenu run the same handlers, and these act on the
    // current row of the list.
    for (QAction* a : {popAddxAsLast, lstPopAddAsLast})
        connect(a, &QAction::triggered, this, &TfrmKvxDb::popAddxAsLastClick);
    for (QAction* a : {popInsertBefore, lstPopInsertBefore})
        connect(a, &QAction::triggered, this, &TfrmKvxDb::popInsertBeforeClick);
}

void TfrmKvxDb::FormCreate()
{
    lstPopSendToPlan->setToolTip(btnSendToPlan->toolTip());
    lstPopSendToPlan->menuAction()->setStatusTip(btnSendToPlan->toolTip());
    // With an empty search text, BuildRows lists the navaids in the map view whatever the mode.
    FSearchText.clear();
    FSearchMode = smSimple;
    FRows.Clear();
    memDetails->clear();
    // Nothing is selected yet, so nothing can be sent to the plan.
    btnSendToPlan->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Setters and the list

void TfrmKvxDb::SetFilter(const std::string& Text, int32_t Mode)
{
    // Stored in the records' code page, so the search compares like with
    // like. A regular expression keeps its letters: it is matched without
    // regard to case anyway, and lower-casing would turn \D, \S or \W into
    // their opposites.
    const std::string text = Utf8ToCp1252(Text);
    // For example, "Köln" in UTF-8 becomes its Windows-1252 bytes and, in smSimple or smPattern,
    // "köln". Only the filter is stored here: the rows are rebuilt by the caller (Query runs
    // BuildList next).
    FSearchText = Mode == smRegex ? text : AnsiLowerCase(text);
    FSearchMode = Mode;
}

void TfrmKvxDb::SetNavIndex(const TNavIndex* Index)
{
    // Rows are positions in the index, so a new index means building the list again under the
    // current filter.
    FSource.SetNavIndex(Index);
    BuildList();
}

void TfrmKvxDb::BuildList()
{
    // Updates stay off while the rows are filled. The reset before the fill and the one after it
    // mean the view never keeps a row count across the change to FRows.
    lstNavaids->setUpdatesEnabled(false);
    FModel->Reset();
    // The view switches are asked once per kind, not once per navaid.
    int shown[TNavRowSource::KindSlots];
    std::fill(std::begin(shown), std::end(shown), -1);
    BuildRows(FSource, FSearchText, FSearchMode,
              [this, &shown](int Kind, TGlobeObject& Object) {
                  if (!FMainForm || Kind < 0 || Kind >= TNavRowSource::KindSlots)
                      return false;
                  if (shown[Kind] < 0)
                      shown[Kind] = FMainForm->NavaidKindShown(Kind) ? 1 : 0;
                  return shown[Kind] == 1 && FMainForm->ObjectInView(Object);
              },
              FRows);
    FModel->Reset();
    // No row's details are shown any more, so the next click or move shows them, even on row 0
    // again.
    shownRow_ = -1;
    lstNavaids->setUpdatesEnabled(true);
}

int TfrmKvxDb::SelectedRow() const
{
    // The current index (the row with focus) stands for the selection, and -1 means none.
    const QModelIndex current = lstNavaids->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmKvxDb::SetSelectedRow(int Row)
{
    // A row chosen by the program shows its details only when asked.
    selecting_ = true;
    // setCurrentIndex emits currentChanged at once, while selecting_ is still set, so the handler
    // skips it.
    lstNavaids->setCurrentIndex(FModel->index(Row, 0));
    selecting_ = false;
}

TGlobeObject* TfrmKvxDb::SelectedObject() const
{
    const int row = SelectedRow();
    // A row of -1, or one beyond FRows, yields nullptr, as does a position Object cannot resolve.
    return row >= 0 && row < FRows.Count() ? FSource.Object(FRows[row]) : nullptr;
}

int TfrmKvxDb::MatchRunwayIls(int32_t& First, int32_t& Second, long double Latitude, long double Longitude,
                              long double LengthFt, long double Heading) const
{
    // Both are preset to -1, so a caller sees no match when there is no ILS layer, and the result
    // is then 0.
    First = -1;
    Second = -1;
    const TGlobeLayer* ils = FSource.NavLayer(kcIls);
    return ils ? FindRunwayIls(*ils, First, Second, Latitude, Longitude, LengthFt, Heading) : 0;
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmKvxDb::changeEvent(QEvent* Event)
{
    // The base class handles the event first.
    QDialog::changeEvent(Event);
    // The record counter when the window first becomes active. Later
    // activations (back from another program) keep the row the user chose.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TfrmKvxDb::FormActivate()
{
    // With no rows, the counter reads "0 Record(s)", the summary is cleared and sending stays
    // disabled.
    if (FRows.Count() == 0) {
        StatusPanels[0]->setText("0 Record(s)");
        StatusPanels[1]->clear();
        btnSendToPlan->setEnabled(false);
        return;
    }
    // Row 0 is selected in earnest: a row that shows as selected shows its
    // details, and the commands for it are enabled ("Record 1/n" with them).
    SetSelectedRow(0);
    lstNavaidsClick();
}

void TfrmKvxDb::lstNavaidsClick()
{
    // Nothing to show. The details and the tree are left as the caller left them.
    if (FRows.Count() == 0) {
        btnSendToPlan->setEnabled(false);
        return;
    }
    int row = SelectedRow();
    // No current row, for example right after a reset: row 0 is made current without triggering
    // the handlers and is shown here.
    if (row < 0) {
        SetSelectedRow(0);
        row = 0;
    }
    // For example, row 2 of 120 rows reads "Record 3/120". shownRow_ lets the click and move
    // handlers skip this same row later.
    shownRow_ = row;
    StatusPanels[0]->setText(QString("Record %1/%2").arg(row + 1).arg(FRows.Count()));
    const TGlobeObject* object = FSource.Object(FRows[row]);
    memDetails->clear();
    treeRwy->clear();
    // Coordinate format 1 of the main form selects decimal minutes. Without a main form the other
    // format is used.
    const bool decimalMinutes = FMainForm && FMainForm->CoordinateFormat() == 1;
    const TNavaidDetails details = DescribeNavaid(object, decimalMinutes, FMagVar);
    // DescribeNavaid decides whether the object can be sent, and this is set before the Known
    // test, so it holds for unknown objects too.
    btnSendToPlan->setEnabled(details.CanSendToPlan);
    if (!details.Known)
        return;
    StatusPanels[1]->setText(QString::fromStdString(details.Summary));
    QString lines;
    for (const std::string& line : details.Lines)
        lines += QString::fromStdString(line) + '\n';
    // Drops the newline after the last line; on an empty text chop does nothing.
    lines.chop(1);
    memDetails->setPlainText(lines);

    // Only airports fill the tree.
    const auto* airport = dynamic_cast<const TAirportObject*>(object);
    if (!airport)
        return;
    QTreeWidgetItem* runways = AddNode(treeRwy, nullptr, "Runways", niGroup);
    for (const _tag_rwy_rec& runway : airport->Runways())
        AddNode(treeRwy, runways, RunwayDetailText(runway, FSource.NavLayer(kcIls)), niItem);
    std::string path;
    // The DP/STAR file is looked up by the airport's ident. The three group nodes are added before
    // the file is read, so a failure leaves them in place, possibly partly filled.
    if (FindDpStarFile(Cp1252ToUtf8(airport->Record().GetIdent()), path)) {
        QTreeWidgetItem* dp = AddNode(treeRwy, nullptr, "DP", niGroup);
        QTreeWidgetItem* star = AddNode(treeRwy, nullptr, "STAR", niGroup);
        QTreeWidgetItem* approach = AddNode(treeRwy, nullptr, "Approaches", niGroup);
        try {
            const TProcedureNames names = ReadProcedureNames(LoadDPSTAR(path));
            // The groups are filled in a fixed order, DP, STAR, Approaches, each from its own list
            // of names.
            for (const auto& [group, list] : {std::pair{dp, &names.Dp}, std::pair{star, &names.Star},
                                              std::pair{approach, &names.Approach}})
                for (const std::string& name : *list)
                    AddNode(treeRwy, group, name, niItem);
        } catch (const std::exception& e) {
            // The runways stay; the tree is left as it is.
            ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
            // Returning here skips expandAll, so the tree stays collapsed after an error.
            return;
        }
    }
    treeRwy->expandAll();
}

void TfrmKvxDb::grpSortClick()
{
    // With no rows there is nothing to sort and no row 0 to select.
    if (FRows.Count() == 0)
        return;
    // ItemIndex 0, 1 or 2 picks title, name or kind; any other value falls back to title. The
    // first row after the sort is then shown with its details.
    SortRows(FSource, SortComparison(grpSort->ItemIndex()), FRows);
    FModel->Reset();
    SetSelectedRow(0);
    lstNavaidsClick();
}

void TfrmKvxDb::btnQueryClick()
{
    // The find dialog lives in an inner scope: its text and method are copied out and the dialog
    // is destroyed before the list is rebuilt.
    std::string text;
    int method = 0;
    {
        TfrmFindDb find(this);
        if (RunModal(find) != QDialog::Accepted)
            return;
        text = find.GetSearchText();
        method = find.FindMethod;
    }
    Query(text, method);
}

void TfrmKvxDb::Query(const std::string& Text, int32_t Mode)
{
    SetFilter(Text, Mode);
    memDetails->clear();
    treeRwy->clear();
    // BuildRows appends to the rows it is given, so they are emptied first.
    FRows.Clear();
    BuildList();
    // The rows come in index order: the sort is not applied again. The
    // first row is selected with its details.
    FormActivate();
}

void TfrmKvxDb::popCenterOnClick()
{
    // The centre is the object's first point; CenterMapOn takes longitude before latitude.
    if (FRows.Count() == 0 || !FMainForm)
        return;
    TGlobeObject* object = SelectedObject();
    // An object without points has nothing to centre on.
    if (!object || object->GetPointCount() == 0)
        return;
    const TGeoPoint point = object->GetPoint(0);
    FMainForm->CenterMapOn(point.Longitude, point.Latitude);
}

void TfrmKvxDb::btnSendToPlanClick()
{
    // The menu opens at the button's bottom-left corner, below it.
    popSendToPlan->popup(btnSendToPlan->mapToGlobal(btnSendToPlan->rect().bottomLeft()));
}

void TfrmKvxDb::btnExportClick()
{
    popExport->popup(btnExport->mapToGlobal(btnExport->rect().bottomLeft()));
}

void TfrmKvxDb::InsertSelected(int Index, bool HoldLegList)
{
    // The plan reference pairs the kind code of the index entry with the object's own index in its
    // layer.
    const int row = SelectedRow();
    if (!FFlightPlan || row < 0 || row >= FRows.Count())
        return;
    TGlobeObject* object = FSource.Object(FRows[row]);
    if (!PlanTakes(object))
        return;
    const TPlanNavaidRef navaid{FSource.Kind(FRows[row]), object->Index()};
    // With HoldLegList and a main form, the leg list's signals stay blocked until the function
    // returns. A QSignalBlocker on nullptr blocks nothing.
    QObject* legs = HoldLegList && FMainForm ? FMainForm->LegList() : nullptr;
    const QSignalBlocker hold(legs);
    FFlightPlan->InsertNavaid(Index, navaid);
}

void TfrmKvxDb::popAddxAsLastClick()
{
    // An index equal to the leg count adds the navaid after the last leg.
    if (FFlightPlan)
        InsertSelected(FFlightPlan->LegCount(), true);
}

void TfrmKvxDb::popInsertBeforeClick()
{
    if (!FFlightPlan)
        return;
    // An empty plan has no leg to insert before, so the navaid becomes the first and last leg.
    if (FFlightPlan->LegCount() == 0) {
        popAddxAsLastClick();
        return;
    }
    // Checked before the picker opens, so a navaid the plan cannot take opens no dialog.
    // InsertSelected checks again.
    if (!PlanTakes(SelectedObject()))
        return;
    int index = -1;
    {
        TfrmLbForm picker(this);
        picker.setWindowTitle("Insert before");
        picker.ListBox->EditLabel()->SetCaption("&Available legs");
        // The legs are added in plan order, so the picker's row i is leg i, shown as "ident @
        // name".
        for (int i = 0; i < FFlightPlan->LegCount(); ++i) {
            const TLegRecord* leg = FFlightPlan->GetLeg(i);
            const std::string text =
                FieldText(leg->szId, sizeof leg->szId) + " @ " + FieldText(leg->szName, sizeof leg->szName);
            picker.AddItem(QString::fromStdString(text), i);
        }
        if (RunModal(picker) != QDialog::Accepted)
            return;
        // currentRow is -1 when no leg was chosen.
        index = picker.ListBox->currentRow();
    }
    // No leg chosen: after the last one.
    InsertSelected(index >= 0 ? index : FFlightPlan->LegCount(), false);
}

void TfrmKvxDb::btnCancelClick()
{
    // Closes the dialog with the Rejected result.
    reject();
}
