// The main window's controls, its action list, menus and tool bars, and the
// handlers of the view, look, map and plan-mode commands. Commands of later
// parts of the program are present (named and captioned) but disabled until
// they get their handlers.
#include "app/main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "plan/ui/plnpresenter.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/magvar.h"
#include "core/ui/fullscreen.h"
#include "app/maptexts.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/navlayers.h"
#include "plan/plnobj.h"
#include "plan/ui/navloglist.h"
#include "plan/ui/plnopt.h"
#include "map/zoomlist.h"
#include "navdbtools/ui/kindicons.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"

namespace {

// Builds the main window and its command set, then maps each command to its handler.
// CreateComponents lays out the map, the plan panel, three tabbed tree panels and the status bar.
// CreateActions fills a name-keyed table of QActions from the rows below and the radio groups.
// CreateMenus, CreateToolBars and ConnectActions then look each command up by name, so
// CreateActions must run before them. Switch commands apply their state to the map layers and
// presenters and write it under the FormSection settings section (the TOC/BOD switch uses
// "FlightPlan"); radio-group handlers read the clicked action's tag.
const char* const FormSection = "frmKvxMain";

// The action rows: name, caption, shortcut. Checkable ones and radio groups
// are marked where the actions are made.
struct TActionRow {
    // Object name of the action; it is also the lookup key in actions_ and, for switches, the
    // settings key.
    const char* Name;
    // Menu caption; '&' marks the accelerator letter and is stripped for the status tip.
    const char* Caption;
    // Key sequence text parsed by QKeySequence, or nullptr for no shortcut.
    const char* Shortcut;
};

// Made non-checkable by CreateActions; a row whose caption titles a submenu in CreateMenus only
// supplies that submenu's text and is never put in a menu itself.
const TActionRow PlainActions[] = {
    // File
    {"ActionFile", "&File", nullptr},
    {"ActionDbWiz", "&New", "Ctrl+N"},
    {"ActionOpenDataBase", "&Open", "Ctrl+O"},
    {"ActionSaveDataBase", "&Save Database...", nullptr},
    {"ActionPrint", "&Print", "Ctrl+P"},
    {"ActionPrintPreview", "Print Previe&w", "Shift+Alt+P"},
    {"ActionPrinterSetup", "Printer S&etup", "Ctrl+Shift+P"},
    {"ActionExportview", "&Export view", nullptr},
    {"ActionCopyClip", "&Copy to ClipBoard", "Ctrl+C"},
    {"ActionExit", "E&xit", nullptr},
    // Flight plan
    {"ActionFlightPlan", "Flight &Plan", nullptr},
    {"ActionNewFlightPlan", "Ne&w Flight Plan", "F12"},
    {"ActionOpenFlightPlan", "&Open Flight Plan", "Ctrl+F12"},
    {"ActionSaveFlightPlan", "&Save Flight Plan", "Ctrl+Shift+F12"},
    {"ActionSaveFlightPlanAs", "Save Flig&ht Plan As", "Shift+F12"},
    {"ActionRecentPlans", "Recen&t plans", nullptr},
    {"ActionClearFpMru", "&Clear MRU List", nullptr},
    {"ActionTrackManager", "Trac&ks", nullptr},
    {"ActionSaveFlightTrack", "S&ave flight track", "Shift+F11"},
    {"ActionInsertFlightTrack", "&Insert Flight Track", "Ctrl+Shift+F11"},
    {"ActionFlightPlanExport", "&Export", nullptr},
    {"ActionFlightPlanImport", "&Import", nullptr},
    {"ActionPrintFlightPlan", "&Print", "Shift+Alt+F12"},
    {"ActionSendToPlan", "Se&nd To Plan", nullptr},
    {"ActionAddAsLast", "&Add as last", nullptr},
    {"ActionInsertBefore", "&Insert before", nullptr},
    {"ActionSendToPlan2", "&Send To Plan", nullptr},
    {"ActionAddAsLast2", "&Add as last", nullptr},
    {"ActionInsertBefore2", "&Insert before", nullptr},
    {"ActionLegs", "&Legs", nullptr},
    {"ActionDeleteLeg", "&Delete leg", nullptr},
    {"ActionMoveLegUp", "Move Leg &Up", "Ctrl+Shift+Up"},
    {"ActionMoveLegDown", "&Move Leg Down", "Ctrl+Shift+Down"},
    {"ActionReverse", "&Reverse", "Ctrl+Shift+R"},
    {"ActionAlternate", "Alternate airport", nullptr},
    {"ActionFindAlternate", "&Find alternate", "Ctrl+Alt+S"},
    {"ActionRemoveAlternate", "&Remove alternate", "Ctrl+Shift+S"},
    {"ActionAltitudeMode", "&Altitude Mode", nullptr},
    {"ActionAircraft", "&Aircraft", "Ctrl+Shift+D"},
    {"ActionSetWind", "&Set wind", "Shift+Alt+1"},
    {"ActionDpStar", "&DP-Star", nullptr},
    {"ActionInsertDp", "&Insert DP", nullptr},
    {"ActionInsertStar", "I&nsert STAR", nullptr},
    {"ActionRemoveDp", "&Remove DP", nullptr},
    {"ActionRemoveStar", "Remove &STAR", nullptr},
    {"ActionInsertApproach", "Insert &approach", nullptr},
    {"ActionRemoveApproach", "R&emove approach", nullptr},
    {"ActionConvertToDpStar", "&Convert to DP-STAR", "Ctrl+Shift+9"},
    {"ActionConvertToTransition", "Con&vert to transition", "Ctrl+Shift+7"},
    {"ActionAutoRoute", "&Auto-Route", nullptr},
    {"ActionAutorouteOptions", "&Options", "Ctrl+Shift+F7"},
    {"ActionDoAutoRoute", "&Do auto-route", "Shift+Alt+F3"},
    {"ActionProfile", "&Profile", "Shift+3"},
    {"ActionTimeOfArrival", "&Time of arrival", nullptr},
    {"ActionFpWizard", "&Wizard", "Shift+F4"},
    // View
    {"ActionView", "&View", nullptr},
    {"ActionNavaids", "&Navaids", nullptr},
    {"ActionViewToolbars", "&Toolbars", "F8"},
    {"ActionZoomWindow", "Zoom &Window", "Ctrl+W"},
    {"ActionZoom", "&Zoom", nullptr},
    {"ActionZoomIn", "Zoom &In", "Ctrl+I"},
    {"ActionZoomOut", "Zoom &Out", "Ctrl+U"},
    {"ActionZoomAll", "Zoom &All", "Ctrl+A"},
    {"ActionZoomBack", "Zoom &Back", nullptr},
    {"ActionLookAndFeel", "&Look And Feel", nullptr},
    // Database
    {"ActionDatabase", "&Database", nullptr},
    {"ActionViewDatabase", "&View Database", "F7"},
    {"ActionFindDatabase", "&Find in Database", "Ctrl+F"},
    {"ActionInsertVorRadial", "Insert &VOR/NDB Radial", "Ctrl+8"},
    {"ActionInsertGpsFix", "&Insert GPS Intersection/Fix", "Ctrl+7"},
    // Map
    {"ActionMap", "&Map", nullptr},
    {"ActionMapLayers", "&Map layers", "Shift+Alt+F4"},
    {"ActionCenterOn", "Center &On", nullptr},
    {"ActionScrollBarsMenu", "&Scroll-Bars", nullptr},
    {"ActionGrid", "&Grid", nullptr},
    {"ActionProjection", "&Projection", nullptr},
    {"ActionRotate", "&Rotate", nullptr},
    {"ActionRotateLeft", "Rotate &Left", "Ctrl+Alt+L"},
    {"ActionRotateRight", "&Rotate Right", "Ctrl+Alt+R"},
    {"ActionRotateTop", "Rotate &Top", "Ctrl+Alt+T"},
    {"ActionRotateBottom", "Rotate &Bottom", "Ctrl+Alt+B"},
    {"ActionRotateZLeft", "Rotate Left-&Z", "Ctrl+Alt+U"},
    {"ActionRotateZRight", "R&otate Right-Z", "Ctrl+Alt+Z"},
    {"ActionRotateReset", "R&eset rotation", nullptr},
    // Tools
    {"ActionTools", "&Tools", nullptr},
    {"ActionCalculator", "&Calculator", "Shift+5"},
    {"ActionOptions", "&Options", nullptr},
    {"ActionColors", "&Colors", nullptr},
    {"ActionColorsSetup", "&Colors setup", "Alt+F6"},
    {"ActionResetColors", "&Reset colors", "Shift+Alt+F6"},
    {"ActionCoordinatesMode", "&Coordinates mode", nullptr},
    {"ActionConnection", "&Connection", nullptr},
    {"ActionIpcMoveTo", "&Move To", nullptr},
    {"ActionIpcFlyTo", "&Fly To", nullptr},
    {"ActionIpcGps", "&Monitor", nullptr},
    {"ActionTuneFrequency", "Tune frequenc&y", nullptr},
    {"ActionSimConnection", "&Simulator connection...", nullptr},
    {"ActionLogBook", "&Log-Book", nullptr},
    {"ActionPilots", "&Pilots", nullptr},
    {"ActionLogBookEntries", "&Manage entries", nullptr},
    {"ActionReportScreen", "&Report to screen", nullptr},
    // Help
    {"ActionHelp", "&Help", nullptr},
    {"ActionWhatsThis", "What's this", nullptr},
    {"ActionAbout", "&About", nullptr},
};

// Switches restored from the settings and stored by their commands.
const TActionRow SwitchActions[] = {
    {"ActionViewVor", "&VOR", "Ctrl+Shift+V"},
    {"ActionViewNdb", "&NDB", "Ctrl+Shift+N"},
    {"ActionViewIls", "I&LS", "Ctrl+Shift+L"},
    {"ActionViewFixes", "Intersection &Fixes", "Ctrl+Shift+F"},
    {"ActionViewGps", "&GPS", "Ctrl+Shift+G"},
    {"ActionUnnamedWaypoints", "Unnamed waypoints", "Ctrl+Alt+5"},
    {"ActionViewMarkers", "&Markers", "Ctrl+Shift+M"},
    {"ActionViewAirports", "&Airports", "Ctrl+Shift+A"},
    {"ActionViewJRoutes", "&J-Routes", "Ctrl+Shift+J"},
    {"ActionViewVictor", "Victor Air&ways", "Ctrl+Shift+W"},
    {"ActionViewCenters", "Control Centers", "Ctrl+Shift+H"},
    {"ActionLargeSymbols", "La&rge Symbols", "Ctrl+Alt+F6"},
    {"ActionFlightPlanOnly", "Flight Plan only", nullptr},
    {"ActionShowIcaoId", "&Icao ID", "Ctrl+Shift+I"},
    {"ActionViewFreq", "Radio Fr&equencies", "Ctrl+Shift+Q"},
    {"ActionViewStatusBar", "Status &Bar", "Ctrl+Shift+B"},
    {"ActionViewMapLayers", "&Map layers", "Ctrl+Shift+Y"},
    {"ActionViewFlightPlanPanel", "&Flight plan", "Ctrl+Shift+F5"},
    {"ActionViewCurrentNavPanel", "C&urrent navaid panel", "Ctrl+Shift+F6"},
    {"ActionViewDpStarExplorer", "&Dp Star Explorer", "Alt+F3"},
    {"ActionViewFullScreen", "&Full Screen", "Ctrl+F11"},
    {"ActionTextured", "&Textured", "Ctrl+Alt+X"},
    {"ActionMapTransparent", "T&ransparent", "Ctrl+Alt+J"},
    {"ActionShadow", "Shado&w", "Alt+W"},
    {"ActionUseTocBod", "&Use TOC/BOD", "Ctrl+Shift+1"},
    {"ActionIpcLink", "&Link", "Ctrl+9"},
};

// Strips every accelerator marker, e.g. "&Save Database..." becomes "Save Database...", for use as
// plain status text.
QString Plain(const char* Caption)
{
    return QString::fromUtf8(Caption).remove('&');
}

} // namespace

// ---------------------------------------------------------------------------
// Controls

void TfrmKvxMain::CreateComponents()
{
    // Starting geometry of the window before any saved settings are applied.
    resize(619, 460);
    move(375, 320);

    // The sunken panel frames the map; ApplyFullScreen drops this frame and restores it later, so
    // the style set here must match what it restores.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The map fills the frame through a zero-margin layout, so the frame border is the only edge
    // around it.
    Map = new TGlobe3(Panel1);
    Map->setObjectName("Map");
    panelLayout->addWidget(Map);
    setCentralWidget(Panel1);
    // The map's designed settings.
    Map->SetAltitude(519230203);
    // Zooming with the mouse is bound to the middle button.
    Map->MouseZoomButton = mzbMiddle;
    Map->SelectedBrush.SetBrushColor(0x00FFFF);
    Map->SelectedPen.SetPenColor(0x0000FF);
    Map->TransparentBrush.SetBrushColor(0xC0C0C0);
    Map->TransparentPen.SetPenColor(0x808080);
    Map->GridPen.SetPenColor(0x808080);
    Map->SetDrawGrid(dgInFront);
    // The X rotation pans flat maps (the map's default) rather than moving
    // their central parallel: with the central parallel, centring a flat map
    // on a point could not move the view north or south.
    Map->SetXRotationInDegs(22);
    Map->SetYRotationInDegs(20);
    Map->SetZRotationInDegs(0);
    Map->SetGlobeColor(0xFFFF00);
    Map->SetTextureBackground(false);
    // Every zoom of the map first runs the zoom handler and then refreshes the scale shown to the
    // user.
    Map->OnZoomed = [this](TCustomGlobe3*) {
        MapZoomed();
        ShowMapScale();
    };

    // The plan panel: the list of legs over the plan details line.
    PlanDockPanel = new QDockWidget("Flight Plan", this);
    // The object name is what QMainWindow::saveState and restoreState use to match the dock panel.
    PlanDockPanel->setObjectName("PlanDockPanel");
    auto* planBox = new QWidget(PlanDockPanel);
    auto* planLayout = new QVBoxLayout(planBox);
    planLayout->setContentsMargins(0, 0, 0, 0);
    planLayout->setSpacing(0);
    // The leg list takes all spare height (stretch 1); the details panel below keeps its own size.
    lstPlan = new TNavLogList(planBox);
    lstPlan->setObjectName("lstPlan");
    // By image index of the leg kinds (NavLogImage): NDB, VOR, intersection,
    // fix, airport, victor airway, jet route.
    lstPlan->SetImages({NavKindIcon(kcNdb), NavKindIcon(kcVor), NavKindIcon(kcGps), NavKindIcon(kcFix),
                        NavKindIcon(kcAirport), NavKindIcon(kcVictorAirway), NavKindIcon(kcJetRoute)});
    planLayout->addWidget(lstPlan, 1);
    // CreatePlanDetailsPanel builds the details line under the list, parented to the same box.
    planLayout->addWidget(CreatePlanDetailsPanel(planBox));
    PlanDockPanel->setWidget(planBox);
    addDockWidget(Qt::BottomDockWidgetArea, PlanDockPanel);

    // Creates a dock panel holding one header-less tree and docks it in the given area; returns
    // both so the caller can keep each in its member.
    auto makeTreePanel = [this](const char* panelName, const char* title, const char* treeName,
                                Qt::DockWidgetArea area) {
        auto* panel = new QDockWidget(title, this);
        panel->setObjectName(panelName);
        auto* tree = new QTreeWidget(panel);
        tree->setObjectName(treeName);
        tree->setHeaderHidden(true);
        panel->setWidget(tree);
        addDockWidget(area, panel);
        return std::pair{panel, tree};
    };
    std::tie(LayersDockPanel, treeLayers) =
        makeTreePanel("LayersDockPanel", "Map Layers", "treeLayers", Qt::LeftDockWidgetArea);
    std::tie(CurrentNavaidDockPanel, TreeCurrentNavaid) =
        makeTreePanel("CurrentNavaidDockPanel", "Current navaid", "TreeCurrentNavaid", Qt::LeftDockWidgetArea);
    std::tie(DpStarDockPanel, TreeDpStar) =
        makeTreePanel("DpStarDockPanel", "DP-STAR Explorer", "TreeDpStar", Qt::LeftDockWidgetArea);
    // The three tree panels share one column as tabs, leaving the map room.
    tabifyDockWidget(LayersDockPanel, CurrentNavaidDockPanel);
    // Chained so all three share a single tab set; raise() then puts the map layers tab in front.
    tabifyDockWidget(CurrentNavaidDockPanel, DpStarDockPanel);
    LayersDockPanel->raise();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    // Each status panel is named "StatusPanel<i>"; only panel 3 stretches, and AddAction writes
    // hover hints into it, so it must exist before any action is hovered.
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusBar->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    setStatusBar(StatusBar);

    // The layer tree: checking shows or hides a layer, expanding lists its objects.
    connect(treeLayers, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { TreeLayersItemChecked(item, column); });
    // Expanding and collapsing a layer node go to separate handlers, which fill and release the
    // node's object list.
    connect(treeLayers, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { TreeLayersItemExpanding(item); });
    connect(treeLayers, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { TreeLayersItemCollapsing(item); });
    connect(treeLayers, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { TreeLayersItemFocused(item); });
    connect(treeLayers, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { TreeLayersItemFocused(item); });
    // The window filters the tree's events, so its own event filter sees them before the tree
    // does.
    treeLayers->installEventFilter(this);

    // Mouse handling and the navaid panel links come last because they use the map and the trees
    // made above.
    CreateMapMouse();
    ConnectNavPanels();
}

// ---------------------------------------------------------------------------
// Actions

QAction* TfrmKvxMain::Action(const std::string& Name) const
{
    // Returns nullptr for an unknown name; most callers in this file use the result directly, so
    // every name they pass must have been added by CreateActions first.
    const auto it = actions_.find(Name);
    return it == actions_.end() ? nullptr : it->second;
}

// Creates one action owned by the window and records it under Name; a second action with the same
// name replaces the first in the lookup table only.
QAction* TfrmKvxMain::AddAction(const char* Name, const char* Caption, const char* Shortcut, bool Checkable,
                                QActionGroup* Group, int Tag)
{
    auto* action = new QAction(QString::fromUtf8(Caption), this);
    action->setObjectName(Name);
    if (Shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf8(Shortcut)));
    // Any action put in a group is made checkable even when Checkable is false, since a radio
    // group needs checkable members.
    action->setCheckable(Checkable || Group);
    // The tag is kept as the action's data; the radio-group handlers read it back with
    // data().toInt().
    action->setData(Tag);
    // The status tip is the caption without accelerator markers, e.g. "Print Previe&w" shows as
    // "Print Preview".
    action->setStatusTip(Plain(Caption));
    if (Group)
        Group->addAction(action);
    // Hovering a command writes its tip into status panel 3, the wide stretching one.
    connect(action, &QAction::hovered, this, [this, action] { StatusPanels[3]->setText(action->statusTip()); });
    // Registration happens last, after the action is fully set up, so lookups never see a
    // half-built action.
    actions_[Name] = action;
    return action;
}

// Plain rows give ordinary commands and switch rows give checkable ones; each group below is
// exclusive by default, so checking one member unchecks the others.
void TfrmKvxMain::CreateActions()
{
    // Runs the whole table in order; every later lookup by name depends on these rows.
    for (const TActionRow& row : PlainActions)
        AddAction(row.Name, row.Caption, row.Shortcut);
    // Switch actions start unchecked here; their saved states are applied elsewhere.
    for (const TActionRow& row : SwitchActions)
        AddAction(row.Name, row.Caption, row.Shortcut, true);

    // Look-and-feel actions carry no tag; ApplyLookAndFeel tells them apart by object name, and
    // Standard is the default.
    grpLookAndFeel_ = new QActionGroup(this);
    AddAction("ActionUltraFlat", "&Ultra flat", nullptr, true, grpLookAndFeel_);
    AddAction("ActionFlat", "&Flat", nullptr, true, grpLookAndFeel_);
    AddAction("ActionOffice11", "Office &11", nullptr, true, grpLookAndFeel_);
    AddAction("ActionStandard", "&Standard", nullptr, true, grpLookAndFeel_)->setChecked(true);

    grpScrollBars_ = new QActionGroup(this);
    // The tag is the index into ApplyScrollBars' style table: 3 both, 1 horizontal, 2 vertical, 0
    // none; Both is checked at start.
    AddAction("ActionSsBoth", "&Both", nullptr, true, grpScrollBars_, 3)->setChecked(true);
    AddAction("ActionSsHoriz", "&Horizontal", nullptr, true, grpScrollBars_, 1);
    AddAction("ActionSsVert", "&Vertical", nullptr, true, grpScrollBars_, 2);
    AddAction("ActionSsNone", "&None", nullptr, true, grpScrollBars_, 0);

    grpGrid_ = new QActionGroup(this);
    // Grid tags 0 to 2 run from in front to none; In front is checked, matching the map's
    // dgInFront set in CreateComponents.
    AddAction("ActionGridInFront", "&In front", nullptr, true, grpGrid_, 0)->setChecked(true);
    AddAction("ActionGridBehind", "&Behind", nullptr, true, grpGrid_, 1);
    AddAction("ActionGridNone", "&None", nullptr, true, grpGrid_, 2);

    grpProjection_ = new QActionGroup(this);
    // Projection tags run from 0 to 7 in menu order; all eight share one handler, which receives
    // the clicked action, and Spherical starts checked.
    AddAction("ActionCartesian", "&Cartesian", nullptr, true, grpProjection_, 0);
    AddAction("ActionMercator", "&Mercator", nullptr, true, grpProjection_, 1);
    AddAction("ActionSpherical", "&Spherical", nullptr, true, grpProjection_, 2)->setChecked(true);
    AddAction("ActionEquidistant", "&Equidistant", nullptr, true, grpProjection_, 3);
    AddAction("ActionSinusoidal", "&Sinusoidal", nullptr, true, grpProjection_, 4);
    AddAction("ActionPeters", "&Peters", nullptr, true, grpProjection_, 5);
    AddAction("ActionAlbers", "&Albers-Equal area conic", nullptr, true, grpProjection_, 6);
    AddAction("ActionBehrmann", "&Berhmann cylindric equal area", nullptr, true, grpProjection_, 7);

    grpLatLon_ = new QActionGroup(this);
    // Tag 1 selects degrees and minutes; any other tag gives degrees, minutes and seconds in
    // ActionDdMmSsExecute.
    AddAction("ActionDdMmSs", "&DD/MM/SS", nullptr, true, grpLatLon_, 0)->setChecked(true);
    AddAction("ActionDdMm", "DD/&MM", nullptr, true, grpLatLon_, 1);

    // Tags: the plan's own numbering of the altitude modes.
    grpAltitude_ = new QActionGroup(this);
    // The menu order (Aircraft, Automatic, Manual) is the settings numbering used by
    // SetAltitudeAction and CheckedAltitudeMode, while the tags are the plan's: Aircraft is tag 1
    // but settings mode 0.
    AddAction("ActionAltitudeAircraft", "Air&craft", nullptr, true, grpAltitude_, 1)->setChecked(true);
    AddAction("ActionAltitudeAutomatic", "&Automatic", nullptr, true, grpAltitude_, 0);
    AddAction("ActionAltitudeManual", "&Manual", nullptr, true, grpAltitude_, 2);
}

// Builds the menu bar from the action table; submenus take their titles from actions that are
// never put in a menu themselves.
void TfrmKvxMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("BarMainMenu");
    // Adds a submenu titled with the named action's caption, named by replacing "Action" with
    // "mnu", e.g. "ActionNavaids" becomes "mnuNavaids".
    auto menu = [this](QMenu* parent, const char* actionName) {
        QMenu* m = parent->addMenu(Action(actionName)->text());
        // The object name lets other code find a submenu by name.
        m->setObjectName(QString(actionName).replace("Action", "mnu"));
        return m;
    };
    // An empty string or nullptr in the list adds a separator; any other entry must name a
    // registered action.
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (name == nullptr || *name == '\0')
                m->addSeparator();
            else
                m->addAction(Action(name));
        }
    };
    // Same as the submenu helper, but adds the menu to the menu bar itself.
    auto top = [this, bar](const char* actionName) {
        QMenu* m = bar->addMenu(Action(actionName)->text());
        m->setObjectName(QString(actionName).replace("Action", "mnu"));
        return m;
    };

    QMenu* file = top("ActionFile");
    add(file, {"ActionDbWiz", "ActionOpenDataBase", "ActionSaveDataBase"});
    // This submenu is filled, and hidden when empty, by RefreshMruMenus; its name "mruDb" does not
    // follow the mnu pattern.
    mnuRecentDatabases = file->addMenu("Recent &databases");
    mnuRecentDatabases->setObjectName("mruDb");
    add(file, {"", "ActionPrint", "ActionPrintPreview", "ActionPrinterSetup", "", "ActionExit"});

    QMenu* view = top("ActionView");
    QMenu* navaids = menu(view, "ActionNavaids");
    add(navaids, {"ActionViewVor", "ActionViewNdb", "ActionViewIls", "ActionViewFixes", "ActionViewGps",
                  "ActionUnnamedWaypoints", "ActionViewMarkers", "ActionViewAirports", "ActionViewJRoutes",
                  "ActionViewVictor", "ActionViewCenters", "", "ActionLargeSymbols", "ActionFlightPlanOnly",
                  "ActionShowIcaoId", "ActionViewFreq"});
    add(view, {"ActionViewStatusBar", "ActionViewToolbars", "", "ActionViewMapLayers", "ActionViewFlightPlanPanel",
               "ActionViewCurrentNavPanel", "ActionViewDpStarExplorer", "", "ActionViewFullScreen", "",
               "ActionExportview", "ActionCopyClip"});
    QMenu* zoom = menu(view, "ActionZoom");
    add(zoom, {"ActionZoomIn", "ActionZoomOut", "ActionZoomAll", "ActionZoomWindow", "ActionZoomBack"});
    QMenu* look = menu(view, "ActionLookAndFeel");
    add(look, {"ActionUltraFlat", "ActionFlat", "ActionOffice11", "ActionStandard"});

    QMenu* plan = top("ActionFlightPlan");
    add(plan, {"ActionNewFlightPlan", "ActionOpenFlightPlan", "ActionSaveFlightPlan", "ActionSaveFlightPlanAs"});
    // Only the caption of ActionRecentPlans is used here; RefreshMruMenus fills the list and
    // appends the clear command.
    mnuRecentPlans = plan->addMenu(Action("ActionRecentPlans")->text());
    mnuRecentPlans->setObjectName("fpMru");
    QMenu* tracks = menu(plan, "ActionTrackManager");
    add(tracks, {"ActionSaveFlightTrack", "ActionInsertFlightTrack"});
    add(plan, {"", "ActionFlightPlanExport", "ActionFlightPlanImport", "ActionPrintFlightPlan", ""});
    QMenu* send = menu(plan, "ActionSendToPlan");
    add(send, {"ActionAddAsLast", "ActionInsertBefore"});
    QMenu* legs = menu(plan, "ActionLegs");
    add(legs, {"ActionDeleteLeg", "ActionMoveLegUp", "ActionMoveLegDown", "ActionReverse"});
    QMenu* alternate = menu(plan, "ActionAlternate");
    add(alternate, {"ActionFindAlternate", "ActionRemoveAlternate"});
    QMenu* altitude = menu(plan, "ActionAltitudeMode");
    add(altitude, {"ActionAltitudeAircraft", "ActionAltitudeAutomatic", "ActionAltitudeManual"});
    add(plan, {"ActionUseTocBod", "ActionAircraft", "ActionSetWind"});
    QMenu* dpstar = menu(plan, "ActionDpStar");
    add(dpstar, {"ActionInsertDp", "ActionInsertStar", "ActionRemoveDp", "ActionRemoveStar", "ActionInsertApproach",
                 "ActionRemoveApproach"});
    // A separate menu item with its own caption that forwards its clicks to the DP-STAR convert
    // command.
    QAction* convert = plan->addAction("&Convert to DP-STAR/Approach");
    convert->setObjectName("mnuConvertDpStar");
    // Triggering the item triggers the real command, so the command's own handler does the work.
    connect(convert, &QAction::triggered, Action("ActionConvertToDpStar"), &QAction::trigger);
    // Whenever the convert command changes, the item copies its enabled state; until the first
    // change the item keeps QAction's default enabled state.
    connect(Action("ActionConvertToDpStar"), &QAction::changed, convert,
            [this, convert] { convert->setEnabled(Action("ActionConvertToDpStar")->isEnabled()); });
    add(plan, {"ActionConvertToTransition"});
    QMenu* autoroute = menu(plan, "ActionAutoRoute");
    add(autoroute, {"ActionAutorouteOptions", "ActionDoAutoRoute"});
    add(plan, {"ActionProfile", "ActionTimeOfArrival", "ActionFpWizard"});

    QMenu* database = top("ActionDatabase");
    add(database, {"ActionViewDatabase", "ActionFindDatabase"});

    QMenu* map = top("ActionMap");
    add(map, {"ActionMapLayers", "ActionCenterOn", "ActionTextured", "ActionMapTransparent", "ActionShadow"});
    QMenu* scrolls = menu(map, "ActionScrollBarsMenu");
    add(scrolls, {"ActionSsBoth", "ActionSsHoriz", "ActionSsVert", "ActionSsNone"});
    QMenu* grid = menu(map, "ActionGrid");
    add(grid, {"ActionGridInFront", "ActionGridBehind", "ActionGridNone"});
    QMenu* projection = menu(map, "ActionProjection");
    add(projection, {"ActionCartesian", "ActionMercator", "ActionSpherical", "ActionEquidistant", "ActionSinusoidal",
                     "ActionPeters", "ActionAlbers", "ActionBehrmann"});
    QMenu* rotate = menu(map, "ActionRotate");
    add(rotate, {"ActionRotateLeft", "ActionRotateRight", "ActionRotateTop", "ActionRotateBottom",
                 "ActionRotateZLeft", "ActionRotateZRight", "ActionRotateReset"});

    QMenu* tools = top("ActionTools");
    add(tools, {"ActionCalculator", "", "ActionInsertVorRadial", "ActionInsertGpsFix", ""});
    QMenu* options = menu(tools, "ActionOptions");
    QMenu* colors = menu(options, "ActionColors");
    add(colors, {"ActionColorsSetup", "ActionResetColors"});
    QMenu* coords = menu(options, "ActionCoordinatesMode");
    add(coords, {"ActionDdMmSs", "ActionDdMm"});
    QMenu* connection = menu(tools, "ActionConnection");
    add(connection, {"ActionIpcLink", "ActionIpcMoveTo", "ActionIpcGps", "ActionTuneFrequency", "",
                     "ActionSimConnection"});
    QMenu* logbook = menu(tools, "ActionLogBook");
    add(logbook, {"ActionPilots", "ActionLogBookEntries", "ActionReportScreen"});

    QMenu* help = top("ActionHelp");
    add(help, {"ActionWhatsThis", "", "ActionAbout"});

    // The map's own menu is built last, once all actions exist.
    CreateMapMenu();
}

// Each bar is kept in toolBars_ so ApplyLookAndFeel can restyle it later; each named action must
// already be registered.
void TfrmKvxMain::CreateToolBars()
{
    auto bar = [this](const char* name, const char* title, std::initializer_list<const char*> names) {
        QToolBar* tb = addToolBar(title);
        tb->setObjectName(name);
        for (const char* n : names)
            tb->addAction(Action(n));
        // Bars are stored in creation order: File, Navaids, Map, IPC.
        toolBars_.push_back(tb);
    };
    bar("tbFile", "File", {"ActionOpenDataBase", "ActionNewFlightPlan", "ActionOpenFlightPlan", "ActionSaveFlightPlan"});
    bar("tbNavaids", "Navaids", {"ActionViewVor", "ActionViewNdb", "ActionViewIls", "ActionViewFixes", "ActionViewGps",
                                 "ActionViewMarkers", "ActionViewAirports", "ActionShowIcaoId", "ActionViewFreq"});
    bar("tbMap", "Map", {"ActionZoomIn", "ActionZoomOut", "ActionZoomAll"});
    bar("tbIpc", "IPC", {"ActionTuneFrequency", "ActionIpcMoveTo", "ActionIpcGps"});
}

// Rebuilds both recent-file submenus from the MRU lists; it is called again whenever a list
// changes, as the clear command does.
void TfrmKvxMain::RefreshMruMenus()
{
    auto fill = [this](QMenu* menu, const TMruList& list, bool databases) {
        if (!menu)
            return;
        // clear() removes the old entries; those the menu made are deleted, while ActionClearFpMru
        // is owned by the window and survives to be added again.
        menu->clear();
        for (const std::string& path : list.Items()) {
            QAction* entry = menu->addAction(QString::fromStdString(path));
            // Queued: the command rebuilds this menu, which deletes the entry
            // that is still delivering its signal.
            if (databases)
                connect(entry, &QAction::triggered, this, [this, path] { mruDbClick(path); }, Qt::QueuedConnection);
            else
                connect(entry, &QAction::triggered, this, [this, path] { fpMruClick(path); }, Qt::QueuedConnection);
        }
        // An empty list hides the whole submenu, so the plan menu hides even though the clear
        // command is added back to it below.
        menu->menuAction()->setVisible(!list.Items().empty());
    };
    fill(mnuRecentDatabases, mruDb, true);
    fill(mnuRecentPlans, fpMru, false);
    // The clear command always sits at the bottom of the plan list, after a separator.
    if (mnuRecentPlans && Action("ActionClearFpMru")) {
        mnuRecentPlans->addSeparator();
        mnuRecentPlans->addAction(Action("ActionClearFpMru"));
    }
}

// Connects every command to its handler; it needs the actions, the dock panels and the status bar
// to exist already.
void TfrmKvxMain::ConnectActions()
{
    // Wraps a handler with no arguments and connects it to the named action's triggered signal.
    auto on = [this](const char* name, std::function<void()> handler) {
        connect(Action(name), &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    // Passes the triggering action to a member handler, so one handler serves a whole radio group
    // and tells members apart by tag or name.
    auto onSelf = [this](const char* name, void (TfrmKvxMain::*handler)(QAction*)) {
        QAction* a = Action(name);
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
    };

    on("ActionExit", [this] { close(); });
    on("ActionDbWiz", [this] { ActionDbWizExecute(); });
    on("ActionOpenDataBase", [this] { mnuOpenClick(); });
    on("ActionSaveDataBase", [this] { mnuSaveDatabaseClick(); });
    on("ActionViewDatabase", [this] { mnudbDatabaseClick(); });
    on("ActionFindDatabase", [this] { mnuFindDbClick(); });
    on("ActionNewFlightPlan", [this] { mnuFlightPlanNewClick(); });
    on("ActionOpenFlightPlan", [this] { mnuOpenFlightPlanClick(); });
    on("ActionSaveFlightPlan", [this] { ActionSaveFlightPlanExecute(); });
    on("ActionSaveFlightPlanAs", [this] { mnuSaveFlightPlanClick(); });
    on("ActionClearFpMru", [this] {
        fpMru.Clear();
        RefreshMruMenus();
    });
    on("ActionSaveFlightTrack", [this] { mnuSaveTrackClick(); });
    on("ActionFlightPlanExport", [this] { mnuPlanExportClick(); });
    on("ActionFlightPlanImport", [this] { mnuFpImportClick(); });
    on("ActionInsertFlightTrack", [this] { mnuInsertTrackClick(); });

    // All eight projections share one handler, which gets the clicked action and reads its tag.
    for (const char* name : {"ActionCartesian", "ActionMercator", "ActionSpherical", "ActionEquidistant",
                             "ActionSinusoidal", "ActionPeters", "ActionAlbers", "ActionBehrmann"})
        onSelf(name, &TfrmKvxMain::mnuCartesianClick);
    for (const char* name : {"ActionGridInFront", "ActionGridBehind", "ActionGridNone"})
        onSelf(name, &TfrmKvxMain::mnuGridInFrontClick);
    for (const char* name : {"ActionUltraFlat", "ActionFlat", "ActionOffice11", "ActionStandard"})
        onSelf(name, &TfrmKvxMain::ApplyLookAndFeel);
    for (const char* name : {"ActionSsBoth", "ActionSsHoriz", "ActionSsVert", "ActionSsNone"})
        onSelf(name, &TfrmKvxMain::ApplyScrollBars);
    for (const char* name : {"ActionDdMmSs", "ActionDdMm"})
        onSelf(name, &TfrmKvxMain::ActionDdMmSsExecute);
    for (const char* name : {"ActionAltitudeAircraft", "ActionAltitudeAutomatic", "ActionAltitudeManual"})
        onSelf(name, &TfrmKvxMain::ActionAltitudeExecute);

    for (const char* name : {"ActionViewVor", "ActionViewNdb", "ActionViewIls", "ActionViewFixes", "ActionViewGps",
                             "ActionUnnamedWaypoints", "ActionViewMarkers", "ActionViewAirports", "ActionViewJRoutes",
                             "ActionViewVictor", "ActionViewCenters", "ActionLargeSymbols", "ActionFlightPlanOnly",
                             "ActionViewFreq", "ActionMapTransparent", "ActionShadow"}) {
        // The name is copied into a std::string because the lambda outlives the loop; each switch
        // is applied first and then stored with its new checked state.
        const std::string n = name;
        on(name, [this, n] {
            ApplyViewSwitch(n);
            StoreSwitch(n.c_str());
        });
    }
    on("ActionShowIcaoId", [this] { mnuShowIcaoIdClick(); });
    on("ActionViewStatusBar", [this] {
        StatusBar->setVisible(Action("ActionViewStatusBar")->isChecked());
        StoreSwitch("ActionViewStatusBar");
    });
    // DockPanelSwitches pairs each panel's view switch with its dock panel; checking the switch
    // shows the panel, unchecking hides it.
    const auto panels = DockPanelSwitches();
    for (const auto& [name, panel] : panels) {
        QAction* a = Action(name);
        QDockWidget* p = panel;
        on(name, [a, p] { p->setVisible(a->isChecked()); });
        // Closing a panel by its own button unchecks its command.
        connect(p, &QDockWidget::visibilityChanged, this, [this, a, p](bool) {
            // A panel hidden behind another tab is still shown; one closed
            // by its own button is hidden.
            if (!destroying_)
                a->setChecked(!p->isHidden());
        });
    }
    on("ActionViewFullScreen", [this] { mnuViewFullScreenClick(); });
    on("ActionTextured", [this] { mnuTexturedClick(); });
    on("ActionUseTocBod", [this] { ActionUseTocBodExecute(); });
    on("ActionZoomWindow", [this] { mnuViewZoomWindowClick(); });
    on("ActionZoomIn", [this] { btnZoomInClick(); });
    on("ActionZoomOut", [this] { btnZoomOutClick(); });
    on("ActionZoomAll", [this] { btnZoomAllClick(); });
    on("ActionZoomBack", [this] { ZoomBack(); });
    // Each rotate command maps to one TRotateCommand passed to RotateMap; Reset also goes through
    // RotateMap.
    const std::pair<const char*, TRotateCommand> rotations[] = {
        {"ActionRotateLeft", TRotateCommand::Left},     {"ActionRotateRight", TRotateCommand::Right},
        {"ActionRotateTop", TRotateCommand::Top},       {"ActionRotateBottom", TRotateCommand::Bottom},
        {"ActionRotateZLeft", TRotateCommand::ZLeft},   {"ActionRotateZRight", TRotateCommand::ZRight},
        {"ActionRotateReset", TRotateCommand::Reset},
    };
    for (const auto& [name, command] : rotations) {
        const TRotateCommand c = command;
        on(name, [this, c] { RotateMap(c); });
    }
    on("ActionCenterOn", [this] { mnuCenterAtClick(); });
    on("ActionCalculator", [this] { mnuCalculatorClick(); });
    on("ActionExportview", [this] { mnuExportMapClick(); });
    on("ActionPrint", [this] { mnuPrintClick(); });
    on("ActionPrinterSetup", [this] { mnuPrintSetupClick(); });
    on("ActionPrintPreview", [this] { mnuPrintPreviewClick(); });
    on("ActionPrintFlightPlan", [this] { mnuPrintFlightPlanClick(); });
    on("ActionProfile", [this] { mnuProfileClick(); });
    on("ActionCopyClip", [this] { mnuCopyClipboardClick(); });
    on("ActionAbout", [this] { ActionAboutExecute(); });
    on("ActionPilots", [this] { ActionPilotsExecute(); });
    on("ActionLogBookEntries", [this] { ActionLogBookEntriesExecute(); });
    on("ActionReportScreen", [this] { ActionReportScreenExecute(); });
    on("ActionMapLayers", [this] { mnuMapLayersClick(); });
    on("ActionColorsSetup", [this] { ActionColorsSetupExecute(); });
    on("ActionResetColors", [this] { mnuResetDefaultColorsClick(); });
    on("ActionInsertVorRadial", [this] { ActionInsertVorRadialExecute(); });
    on("ActionInsertGpsFix", [this] { mnuInsertGpsFixClick(); });

    // Leg commands: one call on the plan each.
    on("ActionDeleteLeg", [this] { FFlightPlan->DeleteSelectedLeg(); });
    // These calls use FFlightPlan without a null check, so the plan must exist whenever the leg
    // commands can fire.
    on("ActionMoveLegUp", [this] { FFlightPlan->MoveSelectedLegUp(); });
    on("ActionMoveLegDown", [this] { FFlightPlan->MoveSelectedLegDown(); });
    on("ActionReverse", [this] { FFlightPlan->Reverse(); });
    on("ActionSetWind", [this] { FFlightPlan->EditWind(); });
    on("ActionAircraft", [this] { mnuAircraftClick(); });
    on("ActionRemoveAlternate", [this] {
        // Clears the alternate only when the plan has one and its wType is 4; otherwise the
        // command does nothing.
        if (FFlightPlan->HasAlternate() && FFlightPlan->Alternate().wType == 4)
            FFlightPlan->ClearAlternate();
    });
    on("ActionAutorouteOptions", [this] { ShowAutoRouteOptions(); });
    on("ActionDoAutoRoute", [this] {
        // With fewer than two legs the user is warned and nothing is routed, e.g. one leg gives
        // the message and returns.
        if (FFlightPlan->LegCount() < 2) {
            ShowMessageBox("Need at least two legs within flight plan for autorouting", FAppTitle,
                           MB_OK | MB_ICONWARNING);
            return;
        }
        // The wait cursor shows while AutoRoute runs and is put back right after; both calls sit
        // on the same path, so the override stack stays balanced.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FFlightPlan->AutoRoute();
        QApplication::restoreOverrideCursor();
    });
    // The plan-editing commands are wired by ConnectPlanEditActions with the same helper.
    ConnectPlanEditActions(on);
    on("ActionWhatsThis", [this] { ActionWhatsThisExecute(); });
    on("ActionViewToolbars", [this] { ActionViewToolbarsExecute(); });
    on("ActionIpcLink", [this] { mnuIpcLinkClick(); });
    on("ActionIpcMoveTo", [this] { mnuIpcMoveToClick(); });
    on("ActionIpcFlyTo", [this] { mnuIpcFlyToClick(); });
    on("ActionTuneFrequency", [this] { ActionTuneFrequencyExecute(); });
    on("ActionIpcGps", [this] { ActionIpcGpsExecute(); });
    on("ActionSimConnection", [this] { ActionSimConnectionExecute(); });
    // F1 anywhere in the program asks for the main help context.
    auto* help = new QAction(this);
    // The help key action has no caption and sits in no menu; added to the window with an
    // application shortcut context, it fires from any window of the program.
    help->setObjectName("HelpKey");
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::ApplicationShortcut);
    addAction(help);
    // Asks for help context 10.
    connect(help, &QAction::triggered, this, [this] { ShowHelpContext(10); });
}

// Recomputes which commands are enabled; skipped while the window is being torn down, when the
// plan and panels may already be gone.
void TfrmKvxMain::UpdateActions()
{
    if (destroying_)
        return;
    // The per-command update helpers run first; the alternate, link and plan-edit states are set
    // after them.
    ActionSaveFlightPlanUpdate();
    ActionRecentPlansUpdate();
    ActionInsertVorRadialUpdate();
    // The alternate commands need a leg.
    const bool hasLegs = FFlightPlan && FFlightPlan->LegCount() > 0;
    // With no plan, or a plan with no legs, both alternate commands are disabled.
    Action("ActionAlternate")->setEnabled(hasLegs);
    Action("ActionRemoveAlternate")->setEnabled(hasLegs);
    PlanEditUpdate();
    // Move To uses the process's one FSUIPC connection: only while no link runs.
    const bool linkOn = SimLinkOn();
    // Move To and Fly To are complementary: exactly one of them is enabled at any time.
    Action("ActionIpcMoveTo")->setEnabled(!linkOn);
    Action("ActionIpcFlyTo")->setEnabled(linkOn);
    ActionTuneFrequencyUpdate();
    ActionIpcGpsUpdate();
}

// ---------------------------------------------------------------------------
// Switch handlers

void TfrmKvxMain::StoreSwitch(const char* ActionName)
{
    // Called before each TDataStore is opened in this file; the store is written when it goes out
    // of scope at the end of the method.
    ReleaseServiceStore();
    TDataStore store;
    // The switch is stored under the form's section with the action name as its key, e.g.
    // FormSection/ActionViewVor = true.
    store.WriteBool(FormSection, ActionName, Action(ActionName)->isChecked());
}

// Applies one view switch's checked state to the layers or presenters it controls; a missing layer
// or presenter is skipped, and unknown names do nothing.
void TfrmKvxMain::ApplyViewSwitch(const std::string& Name)
{
    // The switch is already toggled by Qt before triggered fires, so isChecked gives the new
    // state.
    const bool on = Action(Name)->isChecked();
    if (Name == "ActionViewVor" && FVorLayer)
        FVorLayer->SetVisible(on);
    else if (Name == "ActionViewNdb" && FNdbLayer)
        FNdbLayer->SetVisible(on);
    else if (Name == "ActionViewIls" && FIlsLayer)
        FIlsLayer->SetVisible(on);
    else if (Name == "ActionViewFixes" && FFixLayer)
        FFixLayer->SetVisible(on);
    else if (Name == "ActionViewGps" && FGpsLayer)
        FGpsLayer->SetVisible(on);
    else if (Name == "ActionViewMarkers" && FMarkerLayer)
        FMarkerLayer->SetVisible(on);
    else if (Name == "ActionViewCenters" && FCenterLayer)
        FCenterLayer->SetVisible(on);
    else if (Name == "ActionViewAirports") {
        // Airports cover three layers (airports, aprons and taxiways), each shown or hidden
        // together and skipped if absent.
        for (TGlobeLayer* layer : {static_cast<TGlobeLayer*>(FAirportLayer), FApronLayer, FTaxiwayLayer})
            if (layer)
                layer->SetVisible(on);
    } else if (Name == "ActionUnnamedWaypoints" && FGpsPresenter) {
        FGpsPresenter->ShowUnnamed = on;
        Map->Redraw();
    } else if (Name == "ActionViewJRoutes" && FGpsPresenter) {
        FGpsPresenter->ShowJetRoutes = on;
        Map->Redraw();
    } else if (Name == "ActionViewVictor" && FGpsPresenter) {
        FGpsPresenter->ShowVictorAirways = on;
        Map->Redraw();
    } else if (Name == "ActionLargeSymbols") {
        SetNavaidSymbols(on);
    } else if (Name == "ActionFlightPlanOnly") {
        SetNavaidLabels(on);
    } else if (Name == "ActionViewFreq") {
        // Frequencies apply to the VOR, ILS and NDB presenters only, followed by one redraw.
        for (TNavaidPresenter* p :
             std::initializer_list<TNavaidPresenter*>{FVorPresenter, FIlsPresenter, FNdbPresenter})
            if (p)
                p->ShowFrequency = on;
        Map->Redraw();
    } else if (Name == "ActionMapTransparent") {
        Map->SetTransparentGlobe(on);
    } else if (Name == "ActionShadow") {
        // Shadow only redraws; the drawing code reads the switch state itself.
        Map->Redraw();
    }
}

// Shows or hides identifiers on all navaid presenters, the centre presenter and the plan, redraws
// once, then stores the switch.
void TfrmKvxMain::mnuShowIcaoIdClick()
{
    const bool on = Action("ActionShowIcaoId")->isChecked();
    for (TNavaidPresenter* p : std::initializer_list<TNavaidPresenter*>{
             FGpsPresenter, FFixPresenter, FNdbPresenter, FVorPresenter, FAirportPresenter, FIlsPresenter,
             FMarkerPresenter})
        if (p)
            p->SetShowTitles(on);
    // The centre and plan presenters are handled one by one rather than in the list above; the
    // plan's call sets its idents.
    if (FCenterPresenter)
        FCenterPresenter->SetShowTitles(on);
    if (FPlanPresenter)
        FPlanPresenter->SetShowIdents(on);
    Map->Redraw();
    StoreSwitch("ActionShowIcaoId");
}

void TfrmKvxMain::ApplyLookAndFeel(QAction* Sender)
{
    // Qt styles stand in for the look-and-feel kinds; the bars and the
    // status bar follow the chosen one, the rest of the window keeps the
    // application's style.
    if (!Sender)
        return;
    // Checked by hand because the handler can also be called directly, not only from a click.
    Sender->setChecked(true);
    const std::string name = Sender->objectName().toStdString();
    QString styleName;
    // Ultra flat and Flat share the Windows style and Office 11 uses Fusion; Standard leaves
    // styleName empty and uses the application's style.
    if (name == "ActionFlat" || name == "ActionUltraFlat")
        styleName = "Windows";
    else if (name == "ActionOffice11")
        styleName = "Fusion";
    // The application's style is the fallback whenever no style name applies or the factory cannot
    // make the named style.
    QStyle* style = QApplication::style();
    if (!styleName.isEmpty()) {
        // One style object is cached per action name, so Ultra flat and Flat each get their own
        // Windows instance, made once and reused.
        QStyle*& kept = lookStyles_[name];
        if (!kept) {
            kept = QStyleFactory::create(styleName);
            // Parented to the window, the cached style is deleted with it.
            if (kept)
                kept->setParent(this);
        }
        if (kept)
            style = kept;
    }
    menuBar()->setStyle(style);
    StatusBar->setStyle(style);
    for (QToolBar* tb : toolBars_) {
        tb->setStyle(style);
        // Ultra flat shows tool buttons as text only; every other choice puts the text beside the
        // icon.
        tb->setToolButtonStyle(name == "ActionUltraFlat" ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    }
}

// Sets the map's scroll bars from the clicked action's tag.
void TfrmKvxMain::ApplyScrollBars(QAction* Sender)
{
    if (!Sender)
        return;
    Sender->setChecked(true);
    // Indexed by tag: 0 none, 1 horizontal, 2 vertical, 3 both.
    static const TScrollStyle styles[] = {ssNone, ssHorizontal, ssVertical, ssBoth};
    // Out-of-range tags are clamped, e.g. 7 gives both bars and -1 gives none.
    Map->SetScrollBars(styles[std::clamp(Sender->data().toInt(), 0, 3)]);
}

// Sets the coordinate format from the clicked action and, once the window is running, stores it
// and recalculates the plan.
void TfrmKvxMain::ActionDdMmSsExecute(QAction* Sender)
{
    if (!Sender)
        return;
    Sender->setChecked(true);
    // Tag 1 gives format 1; any other tag, including a missing one read as 0, gives 0.
    FCoordinateFormat = static_cast<uint8_t>(Sender->data().toInt() == 1 ? 1 : 0);
    // While the window starts, the format is only taken: the plan is handed
    // it when it is made, and the setting is what was just read.
    if (FStarting || !FFlightPlan)
        return;
    {
        // The store is kept in its own block so the setting is written before the plan is
        // recalculated.
        ReleaseServiceStore();
        TDataStore store;
        store.WriteInteger(FormSection, "LatLonMode", FCoordinateFormat);
    }
    FFlightPlan->SetLatLonMode(FCoordinateFormat);
    FFlightPlan->Calculate();
    FFlightPlan->RefreshView();
}

void TfrmKvxMain::TexturedFromSettings()
{
    // The texture is looked for in the program folder first, then in its maps subfolder.
    std::string texture = ProgramFilePath("kvx_text.bmp");
    if (!FileExists(texture))
        texture = ProgramFilePath("maps/kvx_text.bmp");
    // Applied only when the switch is on and a file was found; otherwise the texture is turned off
    // quietly, without a message and without unchecking the switch.
    if (Action("ActionTextured")->isChecked() && FileExists(texture)) {
        Map->SetTextureFilename(texture);
        Map->SetTextureBackground(true);
    } else {
        Map->SetTextureBackground(false);
    }
}

// Turns the textured background on or off from the switch; when no texture file exists it unchecks
// the switch and tells the user.
void TfrmKvxMain::mnuTexturedClick()
{
    QAction* a = Action("ActionTextured");
    if (!a->isChecked()) {
        Map->SetTextureBackground(false);
    } else {
        std::string texture = ProgramFilePath("kvx_text.bmp");
        // The maps subfolder is used only when the file is missing from the program folder and
        // present there.
        if (!FileExists(texture) && FileExists(ProgramFilePath("maps/kvx_text.bmp")))
            texture = ProgramFilePath("maps/kvx_text.bmp");
        if (FileExists(texture)) {
            Map->SetTextureFilename(texture);
            Map->SetTextureBackground(true);
        } else {
            // Unchecked so the stored switch records that no texture is shown.
            a->setChecked(false);
            Map->SetTextureBackground(false);
            // The message names the program-folder path, since that is what texture holds when
            // neither file exists.
            ShowMessageBox("Cannot texture: " + texture + " not found", FAppTitle, MB_OK | MB_ICONERROR);
        }
    }
    // Stored in every case, including the failure case, which stores false.
    StoreSwitch("ActionTextured");
}

void TfrmKvxMain::ApplyFullScreen(bool On)
{
    // FRestoreRect is kept as the settings keep "SizeRect": the frame's
    // position with the client size (x(), y(), width(), height()). The
    // full-screen switch itself deals in client geometry, so the window is
    // returned with move() and resize() here; otherwise every cycle would
    // shift it by its frame.
    if (On) {
        // The current bounds are taken before switching, while the window still has its normal
        // geometry.
        const QRect bounds(pos(), size());
        QRect clientRect;
        SetFullScreen(this, true, clientRect);
        // Left empty when the window was full screen already: the rectangle
        // to return to stays the one it had. The first show keeps the
        // bounds the settings gave.
        if (clientRect.isValid() && !FStarting)
            FRestoreRect = bounds;
        // In full screen the map's sunken frame is removed; leaving full screen puts it back as
        // CreateComponents made it.
        Panel1->setFrameStyle(QFrame::NoFrame);
        Panel1->setLineWidth(1);
    } else {
        QRect none;
        SetFullScreen(this, false, none);
        if (FRestoreRect.isValid()) {
            // Resized before being moved back; with no valid saved rectangle the window stays
            // where SetFullScreen left it.
            resize(FRestoreRect.size());
            move(FRestoreRect.topLeft());
        }
        Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel1->setLineWidth(2);
    }
}

// Applies the full-screen switch and stores its new state.
void TfrmKvxMain::mnuViewFullScreenClick()
{
    ApplyFullScreen(Action("ActionViewFullScreen")->isChecked());
    // Repainted at once so the changed frame and geometry show without waiting for the next paint
    // event.
    repaint();
    StoreSwitch("ActionViewFullScreen");
}

// Passes the TOC/BOD switch to the plan, if one exists, and stores it under the "FlightPlan"
// section rather than the form's section.
void TfrmKvxMain::ActionUseTocBodExecute()
{
    const bool on = Action("ActionUseTocBod")->isChecked();
    if (FFlightPlan)
        FFlightPlan->SetUseTocBod(on);
    ReleaseServiceStore();
    TDataStore store;
    // The switch is stored even when no plan exists yet.
    store.WriteBool("FlightPlan", "ActionUseTocBod", on);
}

// ---------------------------------------------------------------------------
// Altitude modes and the plan's navaids

void TfrmKvxMain::ActionAltitudeExecute(QAction* Sender)
{
    // Checks the action, then hands its tag to the plan as the altitude mode; the tag is the
    // plan's numbering.
    Sender->setChecked(true);
    if (FFlightPlan)
        FFlightPlan->SetAltitudeMode(static_cast<TAltitudeMode>(Sender->data().toInt()));
}

// Checks the altitude command for a settings value, clamped to 0 to 2: e.g. 5 selects Manual and
// -1 selects Aircraft.
void TfrmKvxMain::SetAltitudeAction(int SettingsMode)
{
    static const char* const names[] = {"ActionAltitudeAircraft", "ActionAltitudeAutomatic", "ActionAltitudeManual"};
    // Goes through ActionAltitudeExecute, so both the check mark and the plan's mode follow the
    // setting.
    ActionAltitudeExecute(Action(names[std::clamp(SettingsMode, 0, 2)]));
}

// Returns the settings numbering of the checked command (Aircraft 0, Automatic 1, Manual 2), the
// inverse of SetAltitudeAction, not the plan's tag; when neither of the first two is checked it
// returns 2.
int TfrmKvxMain::CheckedAltitudeMode() const
{
    if (Action("ActionAltitudeAircraft")->isChecked())
        return 0;
    if (Action("ActionAltitudeAutomatic")->isChecked())
        return 1;
    return 2;
}

// Links the plan presenter to the navaid presenters and gives the plan a navaid source built over
// the layers; FPlanPresenter and FFlightPlan must already exist.
void TfrmKvxMain::ConnectPlanToLayers()
{
    FPlanPresenter->SetVorPresenter(FVorPresenter);
    FPlanPresenter->SetNdbPresenter(FNdbPresenter);
    FPlanPresenter->SetFixPresenter(FFixPresenter);
    FPlanPresenter->SetGpsPresenter(FGpsPresenter);
    // A new navaid source replaces any earlier one held by navaids_.
    navaids_ = std::make_unique<TNavLayerNavaids>();
    navaids_->SetNavLayer(FVorLayer, 3);
    navaids_->SetNavLayer(FNdbLayer, 1);
    navaids_->SetNavLayer(FGpsLayer, 9);
    navaids_->SetNavLayer(FAirportLayer, 4);
    navaids_->SetNavLayer(FIlsLayer, 2);
    navaids_->SetNavLayer(FFixLayer, 23);
    navaids_->SetMagVar(FMagVar.get());
    // The source reads the altitude mode from the plan on demand, falling back to aircraft mode
    // when there is no plan.
    navaids_->SetAltitudeModeSource(
        [this] { return FFlightPlan ? FFlightPlan->AltitudeMode() : amAircraft; });
    // The plan gets the same object both as its navaids and as its lookup; navaids_ keeps
    // ownership.
    FFlightPlan->SetNavaids(navaids_.get());
    FFlightPlan->SetNavaidLookup(navaids_.get());
}

// Builds the title from the application title and the plan's file name, and sets it both for the
// application and for the window.
void TfrmKvxMain::SetTitleFromPlan()
{
    std::string title = FAppTitle;
    // Only the lower-cased file name is added, e.g. "C:/Plans/MyTrip.PLN" adds " - mytrip.pln"; an
    // untitled plan or an empty name leaves just the application title.
    if (!FPlanUntitled && !FPlanFileName.empty())
        title += " - " + QFileInfo(QString::fromStdString(FPlanFileName)).fileName().toLower().toStdString();
    SetApplicationTitle(title);
    setWindowTitle(QString::fromStdString(title));
}
