// TfrmKvxMain: the planner's main window and the hub of the program. It owns
// the map control with the navaid, plan and base-map layers, the list of
// legs, the docked panels and the action list; it answers the window
// messages of the plan, the plug-ins and the other windows (mainmsgs.h), and
// it restores and stores its settings.
//
// The handlers live in several files of the same class: main.cpp (life
// cycle, settings, services, messages, close query), mainmap.cpp (map
// layers, colours, projection, status read-outs, database loading) and
// mainactions.cpp (actions, menus, tool bars and the view switches),
// main_view.cpp (zoom, rotation, centring, the view history, the map's
// drawing events and the dialogs of the map commands) and main_mouse.cpp
// (the map's mouse events, its context menu and dragging navaids onto the
// list of legs), main_planfile.cpp (the plan file commands),
// main_modules.cpp (the plug-in Export and Import commands),
// main_filedialog.cpp (the file dialog every command asks through),
// main_navpanels.cpp (the current-navaid and procedure panels),
// main_database.cpp (the database window), main_planedit.cpp (the plan
// editing commands and the list of legs), main_logbook.cpp (the logbook
// commands) and main_print.cpp (the profile, the printed plan and the print
// preview).
#pragma once
#include <array>
#include <utility>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QRect>

#include "app/mainmsgs.h"
#include "app/mapdraw.h"
#include "app/toolbars.h"
#include "core/acftblock.h"
#include "core/queue.h"
#include "core/kvlists.h"
#include "core/statuscaption.h"
#include "map/mapcolors.h"
#include "map/navdbload.h"
class TZoomList;
class TmGetNewVer;
struct TSimLinkOpening;
class TfrmLbForm;
struct TModuleRecord;
struct TModuleCall;
#include "plan/mainservices.h"
#include "platform/winmsg.h"

class QAction;
class QActionGroup;
class QDrag;
class QMimeData;
class QDockWidget;
class QFrame;
class QLabel;
class QPrinter;
class QMenu;
class QPainter;
class QStatusBar;
class QStyle;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomIniFile;
class TDataStore;
class TGlobe3;
class TGlobeLayer;
class TGlobeObject;
class TGeoDataObject;
class TGradientPanel;
class TfrmPrintPreview;
class TMagVar;
class TMagVarSource;
class TNavIndex;
class TNavLayer;
class TNavLogList;
class TFlightPlanObject;
class TFlightPlanPresenter;
class TFlightPlanLayer;
class TNavLayerNavaids;
class TGpsLayer;
class TNdbLayer;
class TVorLayer;
class TAirportLayer;
class TPointPresenter;
class TPolylinePresenter;
class TAircraftPresenter;
class TIpcThread;
class TSimConnectThread;
class TGpsPresenter;
class TNdbPresenter;
class TVorPresenter;
class TAirportPresenter;
class TIlsPresenter;
class TFixPresenter;
class TMarkerPresenter;
class TApronPresenter;
class TTaxiPresenter;
class TCenterPresenter;
class TAirportObject;
class TMapMouseHandler;
class TMainMapHost;
struct _tag_fix_rec;
struct TAirportInfo;
struct TPlanNavaidRef;
enum class TRotateCommand;

// A recent-files list of a menu: full paths, newest first, at most MaxCount.
class TMruList {
public:
    explicit TMruList(int MaxCount) : maxCount_(MaxCount) {}
    // Puts the path at the top, moving it when listed, dropping the oldest
    // beyond MaxCount.
    void Add(const std::string& Path);
    bool Contains(const std::string& Path) const;
    void Clear() { items_.clear(); }
    // Replaces the entries (newest first), keeping at most MaxCount.
    void SetItems(const std::vector<std::string>& Items);
    const std::vector<std::string>& Items() const { return items_; }
    int MaxCount() const { return maxCount_; }

private:
    int maxCount_;
    std::vector<std::string> items_;
};

// The attachment of a layer-tree root item: the base-map layer and the file
// it was loaded from.
struct TTreeObject {
    TGlobeLayer* Layer = nullptr;
    std::string FileName;
};

// The main window's queue: owns what is pushed, frees it when emptied.
std::unique_ptr<TQueue> MakeMainQueue();

class TfrmKvxMain : public QMainWindow,
                    public TWindowHost,
                    public IKvxMainServices,
                    public IKvxMessageHost,
                    public IStatusCaption {
    Q_OBJECT
    friend class TMainMapHost;
    friend class TMainDbHost;

public:
    // FormCreate: every step of the window's creation, the map layers and
    // the start-up database included.
    explicit TfrmKvxMain(QWidget* parent = nullptr);
    // FormDestroy.
    ~TfrmKvxMain() override;

    // ---- components (objectName = member name)
    QFrame* Panel1 = nullptr;
    TGlobe3* Map = nullptr;
    TNavLogList* lstPlan = nullptr;
    TGradientPanel* edtPlanDetails = nullptr;
    QTreeWidget* treeLayers = nullptr;
    QTreeWidget* TreeCurrentNavaid = nullptr;
    QTreeWidget* TreeDpStar = nullptr;
    QDockWidget* LayersDockPanel = nullptr;
    QDockWidget* PlanDockPanel = nullptr;
    QDockWidget* CurrentNavaidDockPanel = nullptr;
    QDockWidget* DpStarDockPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    // Panels 0 map centre, 1 selected object, 2 map scale, 3 hints.
    std::array<QLabel*, 4> StatusPanels{};
    QMenu* popMap = nullptr;              // the map's context menu
    QMenu* mnuRecentDatabases = nullptr;  // shows mruDb
    QMenu* mnuRecentPlans = nullptr;      // shows fpMru
    TMruList mruDb{6};
    TMruList fpMru{10};

    // The action of that name, or nullptr.
    QAction* Action(const std::string& Name) const;
    const std::map<std::string, QAction*>& Actions() const { return actions_; }

    // ---- state the tests and the other windows read
    bool Starting() const { return FStarting; }
    bool DatabaseModified() const { return FDatabaseModified; }
    void SetDatabaseModified(bool Value) { FDatabaseModified = Value; }
    bool VersionCheckDue() const { return FVersionCheckDue; }
    // How many new-version checks the first show started (0 or 1).
    int VersionChecksStarted() const { return versionChecksStarted_; }
    // The new-version checker, when there is one: started by the first show
    // when a check is due.
    std::function<void()> OnVersionCheck;
    // Replaces Save Flight Plan As for the save question when set.
    std::function<void()> OnSavePlanAs;
    const int32_t* IpcLinkOptions() const { return FIpcLink; }
    uint8_t CoordinateFormat() const { return FCoordinateFormat; }
    const QRect& RestoreRect() const { return FRestoreRect; }
    const std::string& AppTitle() const { return FAppTitle; }
    const std::vector<std::string>& LayerFiles() const { return FLayerFiles; }
    TNavIndex& NavIndex() { return *FNavIndex; }
    const TRegionList& Regions() const { return FRegions; }
    TKeyValueList& Alternates() { return FAlternates; }
    TKeyValueList& Countries() { return FCountries; }
    TZoomList& ZoomList() { return *FZoomList; }
    TNavaidPresenters NavaidPresenters() const;
    // The map's projection action that is checked: its number 0..7, or -1.
    int CheckedProjection() const;

    TGpsLayer* GpsLayer() const { return FGpsLayer; }
    TGpsLayer* FixLayer() const { return FFixLayer; }
    TNdbLayer* NdbLayer() const { return FNdbLayer; }
    TVorLayer* VorLayer() const { return FVorLayer; }
    TAirportLayer* AirportLayer() const { return FAirportLayer; }
    TGlobeLayer* IlsLayer() const { return FIlsLayer; }
    TGlobeLayer* MarkerLayer() const { return FMarkerLayer; }
    TGlobeLayer* ApronLayer() const { return FApronLayer; }
    TGlobeLayer* TaxiwayLayer() const { return FTaxiwayLayer; }
    TFlightPlanPresenter* PlanPresenter() const { return FPlanPresenter; }

    // ---- life cycle
    // The first show's work (projection, altitude mode, version rule, plan
    // details); every show refreshes the scale read-out.
    void FormShow();
    void StartAtMapCentre();
    void LoadSettings();
    void SaveSettings();
    // The four docked panels with the view actions that show them.
    std::array<std::pair<const char*, QDockWidget*>, 4> DockPanelSwitches() const;
    void CreateMapLayers();
    // The close query: true when the window may close.
    bool FormCloseQuery();
    // 6 Yes (saved), 7 No (also without asking for an unchanged plan), 2
    // Cancel (also when Yes was answered but the plan did not get saved).
    int QuerySavePlan();

    // ---- plan file commands (main_planfile.cpp)
    // New: an empty, untitled plan.
    void mnuFlightPlanNewClick();
    // Open Flight Plan: the file and its kind from the open dialog.
    void mnuOpenFlightPlanClick();
    // Save Flight Plan: back to the current file in the format it was opened
    // or saved in; Save As when the plan has no file or that format is not
    // one this program writes.
    void ActionSaveFlightPlanExecute();
    // Save Flight Plan As: the file and its format from the save dialog.
    void mnuSaveFlightPlanClick();
    // An entry of the recent-plans list, opened as the planner's own plan.
    void fpMruClick(const std::string& FileName);
    void mnuSaveTrackClick();
    void mnuInsertTrackClick();
    bool PlanUntitled() const { return FPlanUntitled; }
    // ---- plug-in commands (main_modules.cpp): write the plan through an
    // export module, read one through an import module.
    void mnuPlanExportClick();
    void mnuFpImportClick();
    void RunExportModule(int EntryIndex, TfrmLbForm& Chooser);
    void RunImportModule(int EntryIndex, TfrmLbForm& Chooser);
    // The file dialog a module's record asks for and, when the user chose a
    // file, the module's call on it; false when the dialog was cancelled.
    bool CallModuleOnFile(const std::string& LibraryPath, bool Import, TModuleRecord& Record, std::string& File,
                          TModuleCall& Call);
    const std::string& PlanFileName() const { return FPlanFileName; }
    int PlanFileType() const { return FPlanFileType; }

    // The update handlers of the actions; run whenever the application is idle.
    void UpdateActions();

    // ---- map handling (mainmap.cpp)
    void LoadMapLayers();
    void FreeLayerTreeObjects();
    void TreeLayersItemChecked(QTreeWidgetItem* Item, int Column);
    void ApplyMapColors() override;
    void ApplyMapBaseColors() override;
    // Shared handlers of the projection actions (Tag 0..7) and the grid
    // actions (Tag 0 in front, 1 behind, 2 none).
    void mnuCartesianClick(QAction* Sender);
    void mnuGridInFrontClick(QAction* Sender);
    // Status panel 0: the centre read-out (globe units); nothing while starting.
    void ShowMapCenter(int32_t Longitude, int32_t Latitude);
    // The centre read-out for the point under the projection's origin.
    void ShowOriginCenter();
    void ShowMapScale();
    void SetNavaidSymbols(bool Large);
    void SetNavaidLabels(bool PlanOnly);
    void MapZoomed();

    // ---- map commands (main_view.cpp)
    // Zoom in and out by 1.2 (the commands) or 1.05 (wheel and keys), and
    // fit the world; each records the view it leaves first.
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnZoomAllClick();
    void ZoomInStep();
    void ZoomOutStep();
    // Hands the current view to the view history.
    void RecordView();
    // Returns to the view recorded before the last view change; false when
    // the history holds none.
    bool ZoomBack();
    // One rotation command: Step degrees (5 for the menu, 1 for Shift and
    // the keys), within the command's limit, then the centre read-out.
    void RotateMap(TRotateCommand Command, int Step = 5);
    // The selected object's centre, else the "Center map" dialog.
    void mnuCenterAtClick();
    void mnuViewZoomWindowClick();
    bool ZoomWindowMode() const { return FZoomWindowMode; }
    void mnuCalculatorClick();
    // The map picture commands: the map view as an image file, the map's
    // bitmap on the clipboard; and the About window.
    void mnuExportMapClick();
    // The map on a whole printed page ("Korvex Map"), after the print
    // dialog; the printer-setup dialog; both share the window's printer.
    void mnuPrintClick();
    void PrintMap();
    void mnuPrintSetupClick();
    QPrinter& Printer();
    // True while the map is drawn for a printer or a preview page.
    bool Printing() const { return FPrinting; }
    void mnuCopyClipboardClick();
    void ActionAboutExecute();
    void mnuMapLayersClick();
    void ActionColorsSetupExecute();
    void mnuResetDefaultColorsClick();

    // ---- aircraft (main_aircraft.cpp): the aircraft manager; a new active
    // aircraft goes to the plan, which is calculated anew.
    void mnuAircraftClick();

    // ---- profile, printed plan and preview (main_print.cpp)
    void mnuProfileClick();
    // Nothing with fewer than two legs; the dialog, then the log on the printer.
    void mnuPrintFlightPlanClick();
    // The map's page in the preview window, printed through PrintMap.
    void mnuPrintPreviewClick();
    // The map onto a preview page: Canvas in printer pixels, the map within Rect.
    bool RenderPreviewPage(TfrmPrintPreview& Sender, QPainter& Canvas, const QRect& Rect);

    // ---- navaid tools (main_navtools.cpp): user points added to the loaded
    // database, which then counts as modified.
    // A fix at the entered distance (NM) on the entered radial of the
    // selected VOR or NDB; nothing when neither is selected.
    void ActionInsertVorRadialExecute();
    // Enabled while the map's selected object is a VOR or an NDB.
    void ActionInsertVorRadialUpdate();
    // A GPS intersection or a fix at a typed position.
    void mnuInsertGpsFixClick();
    // The keys of the map, the window and the current-navaid panel: Page
    // Up/Down, Home, End and the numeric-pad + and -. Key becomes 0 when handled.
    void FormKeyDown(int& Key, bool Shift);
    bool PlanOnly() const { return FPlanOnly; }

    // ---- map mouse (main_mouse.cpp)
    TMapMouseHandler& MouseHandler() { return *mouse_; }
    // Pixel of the last press or release on the map.
    QPoint LastMapPoint() const;
    // Status panel Index with Text, sized to the text + 10 pixels (0 when empty).
    void SetStatusPanel(int Index, const std::string& Text);
    // The country of a region from the countries list ("" when not listed):
    // by its text, or by the packed 16-bit code the database records carry.
    std::string GetCountryName(const std::string& Region) const;
    std::string GetCountryName(uint16_t RegionCode) const;
    // ---- the navaid panels (main_navpanels.cpp)
    // The current-navaid panel describes what the user picked on the map;
    // it stays empty while the panel is closed, for nullptr and for objects
    // it does not describe. Its items carry the navaid (NavPanelItem).
    void ShowCurrentNavaid(TGlobeObject* Object);
    // The procedure panel: the procedures of the airport's procedure file;
    // nullptr, or an airport without a file, empties it.
    void FillDpStarTree(TAirportObject* Airport);
    // A procedure waypoint focused in the procedure panel: the map centres
    // on it and the centre read-out shows it.
    void TreeDpStarItemFocused(QTreeWidgetItem* Item);
    // A navaid dragged from the map towards the list of legs.
    void StartDragToPlan(TGlobeObject* Object);
    // Runs a drag the map started; QDrag::exec when unset (tests drop it
    // themselves).
    std::function<Qt::DropAction(QDrag&)> RunDrag;
    // The MIME type of a dragged navaid: "kind index" as text.
    static const char* const NavaidMimeType;

    // ---- plan editing (main_planedit.cpp). Each command is refused silently
    // while the plan is locked (routing, or a plan dialog open).
    // The plan's kind code of a map object the plan takes as a leg (VOR,
    // NDB, intersection, user fix, airport); 0 for any other.
    static int PlanKind(const TGlobeObject* Object);
    // The map's selected navaid after the last leg (an alternate goes), or
    // before the leg chosen in the "Insert before" list.
    void mnuAddAsLastClick();
    void mnuInsertBeforeClick();
    // The "Insert before" list of the plan's legs: true on OK, with Row the
    // chosen leg or -1 when none was chosen.
    bool ChooseLegBefore(int& Row);
    // The list of legs: a leg dragged along it changes places with each row
    // it passes (rows and legs; the plan is computed once, at the end).
    static const char* const LegRowMimeType;
    QMenu* popPlan = nullptr;  // the list's popup menu
    void SwapPlanRows(int A, int B);
    // Drag over the list at Pos (viewport pixels): true when the drop is
    // accepted. A drop puts a navaid in at the row under Pos, else at the
    // end; false for data the list does not take.
    bool lstPlanDragOver(const QMimeData& Data, const QPoint& Pos);
    bool lstPlanDragDrop(const QMimeData& Data, const QPoint& Pos);
    void lstPlanEndDrag();
    // Centres the map on the selected leg.
    void lstPlanDblClick();
    // Delete removes the selected leg; true when the key was taken.
    bool lstPlanKeyDown(int Key);
    // The right button's press: the list's popup menu at the pointer.
    void lstPlanMouseUp(const QPoint& GlobalPos);
    // The current-navaid panel's commands on its focused item: a navaid
    // (1, 3, 4, 9, 23) after the last leg or before a chosen one, an airway
    // (13, 14) as its segment after the last leg; dragged onto the list.
    static const char* const PanelItemMimeType;
    QMenu* popCurrentNavaid = nullptr;  // the panel's popup menu
    void ActionAddAsLast2Execute();
    void ActionInsertBefore2Execute();
    // A press on the panel: the right button opens its popup menu at the
    // pointer; another button on an item the plan takes starts dragging it.
    // Pos in viewport pixels; true when the press was taken (menu or drag).
    bool TreeCurrentNavaidMouseDown(Qt::MouseButton Button, const QPoint& Pos);
    void mnuConvertDpStarClick();
    void ActionConvertToTransitionExecute();
    // The ICAO idents of the loaded airports the map shows, in layer order.
    std::vector<std::string> VisibleAirportIdents() const;
    void ActionFindAlternateExecute();
    // Binary search of the airport layer (ascending idents) without regard
    // to case; Index the airport's place, or where it would stand.
    bool FindAirportByIdent(const std::string& Ident, int& Index) const;
    // Airports within 7 degrees of the destination to choose from; the
    // choice becomes the alternate and may join the alternates list.
    void ChooseAlternate(const std::string& Ident, long double Lat, long double Lon);
    void mnuFpWizardClick();
    void ActionTimeOfArrivalExecute();

    // ---- database (mainmap.cpp)
    void ClearNavDatabase();
    void TrimNavLayers();
    // Clears the layers and loads the files into them; the number of files
    // that loaded. The plan gets the index again; the start-up database is
    // offered only when a file loaded and the layers hold navaids.
    int LoadDatabaseFiles(const std::vector<std::string>& Files);
    // File > New: starts the database builder beside the planner.
    void ActionDbWizExecute();
    void mnuOpenClick();
    void mruDbClick(const std::string& FileName);
    // Save Database: the loaded navaids to a chosen file; the dialog starts
    // in the folder of the last save.
    void mnuSaveDatabaseClick();
    // ---- database window (main_database.cpp)
    // The database window, modal, over the loaded navaids: Query and Mode
    // (0 substring, 1 pattern, 2 regular expression, 3 the map view).
    void ShowDatabase(const std::string& Query, int Mode);
    // View Database: the navaids in the map view.
    void mnudbDatabaseClick();
    // Find in Database: the find dialog, then the navaids that match.
    void mnuFindDbClick();
    // Offers the loaded navaids as startup.kvx4; never with empty layers.
    bool SaveStartupDatabase();
    // Files dropped on the window: only navigation databases are loaded.
    void DropFiles(const std::vector<std::string>& Files);
    bool NavLayersEmpty() const;
    // Asks "Current database has been modified. Save it?" when it was, and
    // saves on Yes. False when Yes was answered but the database is still
    // unsaved (save dialog cancelled, write failed): the caller stops.
    bool QuerySaveDatabase();

    // ---- logbook (main_logbook.cpp)
    // The pilots manager.
    void ActionPilotsExecute();
    // The pilot choice: true with the chosen pilot, false with PilotId -1
    // when the logbook has no pilot or the user cancelled. Raises
    // ELogbookError when the logbook cannot be read.
    bool SelectPilot(int32_t& PilotId, std::string& PilotName);
    // The chosen pilot's entries; the chosen pilot's report.
    void ActionLogBookEntriesExecute();
    void ActionReportScreenExecute();

    // ---- plan wiring (mainactions.cpp)
    void ConnectPlanToLayers();
    void SetAltitudeAction(int SettingsMode);
    // 0 aircraft, 1 automatic, 2 manual: the settings' numbering.
    int CheckedAltitudeMode() const;

    // ---- IKvxMainServices
    HWND Handle() override { return TWindowHost::Handle(); }
    std::string ApplicationTitle() override;
    std::string Caption() override;
    void SetCaption(const std::string& Text) override;
    bool ProcessMessages() override;
    TCustomIniFile& Settings() override;
    bool ExecuteWind(int& Direction, int& Speed, bool& SetAll) override;
    bool ExecuteManualAlt(const std::string& Name, int& Speed, int& Alt) override;
    TDepartureChoice AskDeparturePosition(const IPlanNavaidLookup& Lookup,
                                          const std::vector<TLegRecord>& Legs) override;
    bool ChooseProcedure(const TXMLDPSTARType& Document, int Kind, const std::string& Caption,
                         const std::string& Label, int& Row) override;

    // ---- shell commands (main_shell.cpp)
    // Toolbars: the dialog that shows, hides and orders the bars' commands.
    void ActionViewToolbarsExecute();
    // The tool bars as they are now (with the hidden commands) and as designed.
    TBarLayout BarLayout() const;
    const TBarLayout& DesignedBarLayout() const { return designedBars_; }
    // The commands that have no handler yet and stay disabled, by name.
    void ApplyBarLayout(const TBarLayout& Layout);
    // What's this: the help mode over the help contexts of the window.
    void ActionWhatsThisExecute();
    // The help context of a control or command (0 for none): the nearest
    // "helpContext" property that CreateShell set.
    static int HelpContextOf(const QObject* Object);
    // The new-version checker and its answer, which offers the web site.
    TmGetNewVer& GetNewVer() { return *getNewVer_; }
    void GetNewVerNewVersion(TmGetNewVer& Sender, const std::string& NewVersion);

    // ---- IStatusCaption (the aircraft file shows its progress in the caption)
    std::string GetCaption() const override;

    // ---- IKvxMessageHost
    TNavLayer* NavLayer(int Kind) override;
    TFlightPlanObject* FlightPlan() override { return FFlightPlan; }
    TAircraftBlock& Aircraft() override { return FAircraft; }
    const TMagVar& MagVar() override;
    TMapColorRecord& MapColors() override { return FMapColors; }
    void RedrawMap() override;
    void CenterMapOn(int32_t Longitude, int32_t Latitude) override;
    void RunAltitudeAction(int Mode) override;
    void ShowAutoRouteOptions() override;
    void SetPlanDetails(const std::string& Text) override;
    std::string PlanDetails() const;
    void ShowHelpContext(int Context) override;
    void SimLinkLost() override;

    // ---- simulator link (main_simlink.cpp)
    void mnuIpcLinkClick();
    // SimConnect when its host is set, else FSUIPC. The connection opens off
    // the window's thread; SimLinkOpened takes the result on it.
    void StartSimLink();
    void SimLinkOpened(uint64_t Id);
    // Ends and frees the running link thread, if any (also at shutdown), and
    // aborts an open still under way: it ends at once, without waiting for
    // the server or the host name's lookup.
    void StopSimLink();
    // True while a link's connection is being opened.
    bool SimLinkOpening() const { return FLinkOpening != nullptr; }
    // Tools > Connection > Simulator connection: the link's host and port.
    void ActionSimConnectionExecute();
    void mnuIpcMoveToClick();
    void mnuIpcFlyToClick();
    // Tunes the selected VOR, ILS or NDB through the FSUIPC link.
    void ActionTuneFrequencyUpdate();
    void ActionTuneFrequencyExecute();
    // Monitor: shows the in-flight panel while a link runs.
    void ActionIpcGpsUpdate();
    void ActionIpcGpsExecute();
    // WM_KVX_SIM_DATA from either link: moves the own aircraft.
    void WMSimData(LPARAM lParam);
    bool SimLinkOn() const;
    TIpcThread* IpcThread() const { return FIpcThread; }
    TSimConnectThread* SimConnectThread() const { return FSimConnectThread; }
    const TSimTime& SimTime() const { return FSimTime; }
    TQueue* Queue() const { return FQueue.get(); }

    // ---- TWindowHost
    LRESULT WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

signals:
    // The window agreed to close: the program ends its message loop.
    void Closed();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // ---- construction helpers (mainactions.cpp)
    void CreateComponents();
    // edtPlanDetails under the list of legs (its own file: the panel's
    // alignment names clash with the map's).
    QWidget* CreatePlanDetailsPanel(QWidget* Parent);
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    QAction* AddAction(const char* Name, const char* Caption, const char* Shortcut = nullptr,
                       bool Checkable = false, QActionGroup* Group = nullptr, int Tag = 0);
    void ConnectActions();
    // The help contexts, the designed tool bars and the version checker;
    // after the menus and bars exist.
    void CreateShell();
    // Reads the version file's address from the settings and starts a check.
    void StartVersionCheck();
    void RefreshMruMenus();
    // Save Flight Plan is enabled while the plan has unsaved changes.
    void ActionSaveFlightPlanUpdate();
    // The recent-plans submenu shows only with at least one entry.
    void ActionRecentPlansUpdate();
    // A Boolean switch: the check toggled by the user, applied and stored.
    void StoreSwitch(const char* ActionName);
    void ApplyLookAndFeel(QAction* Sender);
    void ApplyScrollBars(QAction* Sender);
    void ActionDdMmSsExecute(QAction* Sender);
    void ApplyViewSwitch(const std::string& Name);
    void mnuTexturedClick();
    void mnuViewFullScreenClick();
    void ApplyFullScreen(bool On);
    void mnuShowIcaoIdClick();
    void ActionUseTocBodExecute();
    void ActionAltitudeExecute(QAction* Sender);
    void SetTitleFromPlan();
    // The plan belongs to no file any more: untitled, Save asks for a name.
    void ForgetPlanFile();
    void ReleaseServiceStore();
    // A logbook failure in the program's error box.
    void ShowLogbookError(const std::exception& Error);
    // SelectPilot, with a logbook that cannot be read reported (false).
    bool ChoosePilot(int32_t& PilotId, std::string& PilotName);
    // A new user fix in the fixes layer with its index entry (main_navtools.cpp).
    void AddUserFix(const _tag_fix_rec& Record);
    // The plan after New: empty, untitled, the window's title reset.
    void StartUntitledPlan();

    // ---- plan editing (main_planedit.cpp)
    enum class TPlanDragSource { None, List, Map, Panel };
    TPlanDragSource DragSourceOf(const QMimeData& Data) const;
    bool PlanLocked() const;
    void ConnectPlanEditActions(const std::function<void(const char*, std::function<void()>)>& On);
    void PlanEditUpdate();
    // The navaid into the plan at Index, the list quiet meanwhile; with
    // DropAlternate a leg that went in removes the alternate.
    void InsertNavaidAt(int Index, const TPlanNavaidRef& Navaid, bool DropAlternate);
    void InsertNavaidBeforeChosenLeg(const TPlanNavaidRef& Navaid);
    void StartLegDrag();
    // Runs a drag of Data (taken over) from Source: through RunDrag when set.
    void RunDragFrom(QWidget* Source, QMimeData* Data, Qt::DropAction Action);
    // The conversions need a leg; false (after saying so) without one, or
    // quietly while the plan is locked.
    bool PlanReadyForConversion();
    // The events of the list of legs and of the current-navaid panel that
    // the plan editing takes; true when one was taken.
    bool PlanEditEvent(QObject* Watched, QEvent* Event);
    // The panel's focused item when the plan takes it (Airways: also kinds
    // 13 and 14), else nullptr.
    QTreeWidgetItem* PanelItemForPlan(bool Airways) const;
    // The focused panel item into the plan at Index.
    void SendPanelItemToPlan(int Index, bool DropAlternate);
    const TAirportInfo* AirportAt(int Index) const;
    QPoint legDragStart_{-1, -1};

    // ---- file dialogs (main_filedialog.cpp)
    // What a command asks its file dialog for. Filter is "Caption|pattern|
    // Caption|pattern..." (patterns separated by ";"); FolderKey names the
    // key of section frmKvxMain that holds the dialog's initial folder.
    struct TFileDialogRequest {
        const char* ObjectName = "OpenDialog";
        std::string Title;
        std::string Filter;
        std::string DefaultExt;
        std::string FolderKey;
        bool Save = false;
        bool Multiple = false;
        // Without a FolderKey: the folder the dialog starts in. The file
        // name the dialog proposes.
        std::string InitialFolder{};
        std::string FileName{};
    };
    // The chosen files (at least one) and the chosen filter, counted from 1.
    struct TFileDialogAnswer {
        std::vector<std::string> Files;
        int FilterIndex = 1;
    };
    // Runs Qt's own file dialog through the modal seam; false when cancelled.
    // The settings store is released again before this returns.
    bool AskForFiles(const TFileDialogRequest& Request, TFileDialogAnswer& Answer);
    // Keeps the folder of File (with its trailing separator) under Key;
    // WriteNow writes the settings file at once.
    void StoreDialogFolder(const std::string& Key, const std::string& File, bool WriteNow = false);
    // The window's state after File was opened with open-dialog kind Kind.
    void PlanFileOpened(const std::string& File, int Kind);

    // ---- map (mainmap.cpp, main_view.cpp, main_mouse.cpp)
    void TexturedFromSettings();
    void CreateMapMouse();
    void ConnectNavPanels();
    void CreateMapMenu();
    void ConnectMapEvents();
    // The layer tree's handlers.
    void TreeLayersItemExpanding(QTreeWidgetItem* Item);
    void TreeLayersItemCollapsing(QTreeWidgetItem* Item);
    void TreeLayersItemFocused(QTreeWidgetItem* Item);
    std::string MapsFolder() const;

    TCustomIniFile& ServiceStore();

    std::map<std::string, QAction*> actions_;
    QActionGroup* grpProjection_ = nullptr;
    QActionGroup* grpGrid_ = nullptr;
    QActionGroup* grpLookAndFeel_ = nullptr;
    QActionGroup* grpScrollBars_ = nullptr;
    QActionGroup* grpAltitude_ = nullptr;
    QActionGroup* grpLatLon_ = nullptr;
    std::vector<QToolBar*> toolBars_;
    TBarLayout designedBars_;
    // The commands of each bar, the hidden ones too; the bars' visibility
    // is read from the bars themselves.
    TBarLayout barLayout_;
    std::unique_ptr<TmGetNewVer> getNewVer_;
    // The Qt styles of the look-and-feel kinds, made on first use and kept
    // (children of the window) so switching back and forth makes no new ones.
    std::map<std::string, QStyle*> lookStyles_;
    // The store handed to the plan through Settings(); flushed and dropped
    // before the window opens a store of its own and at the next event-loop turn.
    std::unique_ptr<TDataStore> serviceStore_;

    // ---- private state
    bool FZoomWindowMode = false;
    bool FPlanOnly = false;
    // The rotations the window set last (X, Y, Z degrees). The map keeps
    // +180 as -180; the window's limits need to know which side it came from.
    int rotationSet_[3] = {0, 0, 0};
    bool rotationKnown_ = false;
    std::unique_ptr<TMainMapHost> mapHost_;
    std::unique_ptr<TMapMouseHandler> mouse_;
    // The airport whose procedure file failed to read last, and its error
    // (compared only, never read through).
    const TAirportObject* dpStarFailed_ = nullptr;
    std::string dpStarError_;
    QRect FRestoreRect;
    bool FStarting = true;
    uint8_t FCoordinateFormat = 0;
    TMapColorRecord FMapColors{};
    std::string FAppTitle;
    std::vector<std::string> FLayerFiles;
    std::vector<std::unique_ptr<TTreeObject>> treeObjects_;

    TGlobeLayer* FAircraftLayer = nullptr;
    TAircraftPresenter* FAircraftPresenter = nullptr;
    TGeoDataObject* FAircraftObject = nullptr;
    TGlobeLayer* FFlyToLayer = nullptr;
    TPointPresenter* FFlyToPresenter = nullptr;
    TGeoDataObject* FFlyToObject = nullptr;
    TGlobeLayer* FMeasureLayer = nullptr;
    TPolylinePresenter* FMeasurePresenter = nullptr;
    TGeoDataObject* FMeasureLine = nullptr;
    TGlobeLayer* FTrackLayer = nullptr;
    TPolylinePresenter* FTrackPresenter = nullptr;
    TGeoDataObject* FTrackObject = nullptr;
    TGlobeLayer* FCenterLayer = nullptr;
    TCenterPresenter* FCenterPresenter = nullptr;
    TFlightPlanLayer* FPlanLayer = nullptr;
    TFlightPlanPresenter* FPlanPresenter = nullptr;
    TGlobeLayer* FMarkerLayer = nullptr;
    TMarkerPresenter* FMarkerPresenter = nullptr;
    TGpsLayer* FFixLayer = nullptr;
    TFixPresenter* FFixPresenter = nullptr;
    TNdbLayer* FNdbLayer = nullptr;
    TNdbPresenter* FNdbPresenter = nullptr;
    TVorLayer* FVorLayer = nullptr;
    TVorPresenter* FVorPresenter = nullptr;
    TGlobeLayer* FApronLayer = nullptr;
    TApronPresenter* FApronPresenter = nullptr;
    TGlobeLayer* FTaxiwayLayer = nullptr;
    TTaxiPresenter* FTaxiwayPresenter = nullptr;
    TGpsLayer* FGpsLayer = nullptr;
    TGpsPresenter* FGpsPresenter = nullptr;
    TAirportLayer* FAirportLayer = nullptr;
    TAirportPresenter* FAirportPresenter = nullptr;
    TGlobeLayer* FIlsLayer = nullptr;
    TIlsPresenter* FIlsPresenter = nullptr;

    std::unique_ptr<TNavIndex> FNavIndex;
    bool FPrinting = false;
    std::unique_ptr<QPrinter> printer_;  // made on first use
    bool FPlanUntitled = true;
    std::string FPlanFileName;
    int FPlanFileType = 1;
    // The save-dialog kind (TPlanSaveKind) that writes FPlanFileName back in
    // the format it was opened or saved in; 0 when no format this program
    // writes is known for it. The open and save dialogs number their kinds
    // differently, so FPlanFileType alone cannot tell the writer's format.
    int planSaveKind_ = 0;
    bool FDatabaseModified = false;
    long double FMapCenter[2] = {0, 0};  // latitude, longitude in degrees
    TFlightPlanObject* FFlightPlan = nullptr;  // owned by the map
    TAircraftBlock FAircraft{};
    std::unique_ptr<TMagVar> FMagVar;
    std::unique_ptr<TMagVarSource> magVarSource_;
    std::unique_ptr<TZoomList> FZoomList;
    TRegionList FRegions;
    TKeyValueList FAlternates;
    TKeyValueList FCountries;
    bool FVersionCheckDue = false;
    int versionChecksStarted_ = 0;
    int32_t FIpcLink[2] = {2, 0};
    // The running link threads, owned; at most one is set.
    TSimConnectThread* FSimConnectThread = nullptr;
    TIpcThread* FIpcThread = nullptr;
    // The open under way on a thread of its own, at most one, and how many
    // were started (each report names its opening by that number). Shared
    // only so that its type may stay incomplete here.
    std::shared_ptr<TSimLinkOpening> FLinkOpening;
    uint64_t FLinkOpenings = 0;
    // The simulator's clock as last posted (Valid while the FSUIPC link runs).
    TSimTime FSimTime;
    std::unique_ptr<TQueue> FQueue;
    std::unique_ptr<TNavLayerNavaids> navaids_;
    bool quitRequested_ = false;
    bool destroying_ = false;
};
