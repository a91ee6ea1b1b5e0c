// The main window's life cycle: creation (FormCreate), the first show, the
// settings it restores and stores, destruction, the close query, and the
// services it offers the plan (IKvxMainServices) and the message handlers
// (IKvxMessageHost).
#include "app/main.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/helper.h"
#include "app/main_mouse.h"
#include "app/mainconsts.h"
#include "app/newver/mgetnewver.h"
#include "core/acftfile.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "map/zoomlist.h"
#include "plan/kvxmsgs.h"
#include "plan/legcalc.h"
#include "plan/navlayers.h"
#include "plan/plnobj.h"
#include "plan/ui/formwind.h"
#include "plan/ui/manual_alt.h"
#include "plan/ui/navloglist.h"
#include "plan/ui/plnopt.h"
#include "simlink/simrecords.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

// Stored window bounds kept on the available area of the screen they name
// (the primary screen when none holds their corner): no larger than that
// area, and moved inside it. The stored values are any 32-bit numbers, so
// the sums are worked in 64 bits.
QRect FitOnScreen(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); };
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QScreen* at = QGuiApplication::screenAt(QPoint(Left, Top)))
        screen = at;
    if (!screen)
        return QRect(0, 0, static_cast<int>(clamp(Width, 1, 4096)), static_cast<int>(clamp(Height, 1, 4096)));
    const QRect area = screen->availableGeometry();
    const int64_t width = clamp(Width, 1, area.width());
    const int64_t height = clamp(Height, 1, area.height());
    const int64_t left = clamp(Left, area.left(), int64_t{area.left()} + area.width() - width);
    const int64_t top = clamp(Top, area.top(), int64_t{area.top()} + area.height() - height);
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
}

// Days between two checks for a new version.
constexpr double VersionCheckIntervalDays = 9.45;

// The local date and time as a day count from 1899-12-30 (fraction = time of day).
double NowAsDayCount()
{
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
           now.time().msecsSinceStartOfDay() / 86400000.0;
}

// The stored binary value when it has exactly Size bytes.
template <class T>
bool ReadExact(TDataStore& Store, const std::string& Section, const std::string& Key, T& Value)
{
    T tmp{};
    if (Store.ReadBuffer(Section, Key, static_cast<int>(sizeof(T)), &tmp) != static_cast<int>(sizeof(T)))
        return false;
    Value = tmp;
    return true;
}

// A stored binary value of any length.
QByteArray ReadBlob(TDataStore& Store, const std::string& Section, const std::string& Key)
{
    const int size = Store.ReadBuffer(Section, Key, 0, nullptr);
    if (size <= 0)
        return {};
    QByteArray bytes(size, '\0');
    if (Store.ReadBuffer(Section, Key, size, bytes.data()) != size)
        return {};
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// TMruList

void TMruList::Add(const std::string& Path)
{
    items_.erase(std::remove(items_.begin(), items_.end(), Path), items_.end());
    items_.insert(items_.begin(), Path);
    if (static_cast<int>(items_.size()) > maxCount_)
        items_.resize(static_cast<size_t>(maxCount_));
}

bool TMruList::Contains(const std::string& Path) const
{
    return std::find(items_.begin(), items_.end(), Path) != items_.end();
}

void TMruList::SetItems(const std::vector<std::string>& Items)
{
    items_.clear();
    for (const std::string& item : Items)
        if (!item.empty() && !Contains(item) && static_cast<int>(items_.size()) < maxCount_)
            items_.push_back(item);
}

// ---------------------------------------------------------------------------
// Creation

TfrmKvxMain::TfrmKvxMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(FormSection);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // FStarting is set from the first step on, not only after the settings:
    // the handlers that LoadSettings runs test it and leave the plan, which
    // does not exist yet, alone.
    FStarting = true;
    CreateComponents();
    CreateActions();
    CreateMenus();
    CreateToolBars();
    ConnectActions();
    CreateShell();

    // Step 2: the plan starts untitled.
    FPlanUntitled = true;
    FPlanFileName.clear();
    FPlanFileType = 1;

    // Step 3: the lists of the data folder (each recreated when missing).
    FRegions.clear();
    FAlternates = LoadAlternatesList();
    FCountries = LoadCountriesList();
    FPrinting = false;
    FDatabaseModified = false;

    // Step 5: the map's zoom.
    Map->SetZoom(0.000001L);

    // Step 6: the magnetic-variation grid (all 0 without magvar.db).
    FMagVar = std::make_unique<TMagVar>();
    FMagVar->LoadFromFile();
    magVarSource_ = std::make_unique<TMagVarSource>(*FMagVar);

    // Step 10: the application title from the version record.
    TFileVersionInfo info{};
    if (ReadVersionInfo(info) && info.Comments[0] != '\0')
        FAppTitle = info.Comments;
    else
        FAppTitle = GetApplicationTitle();
    SetApplicationTitle(FAppTitle);
    setWindowTitle(QString::fromStdString(FAppTitle));

    // Step 11.
    FNavIndex = std::make_unique<TNavIndex>();
    FMapCenter[0] = FMapCenter[1] = 0;
    FZoomList = std::make_unique<TZoomList>(400);
    FQueue = MakeMainQueue();

    // Step 12: the selected aircraft (its status text goes to the caption).
    std::memset(&FAircraft, 0, sizeof(FAircraft));
    ReadSelectedAircraft(this, FAircraft);

    // Steps 14 to 16.
    LoadSettings();
    CreateMapLayers();
    try {
        LoadMapLayers();
    } catch (...) {
        // Whatever a base-map file raises, the window starts without it.
    }

    // Steps 17 to 21.
    FZoomWindowMode = false;
    StartAtMapCentre();
    setAcceptDrops(true);

    // Step 22: the start-up database; a damaged file is reported by the loader.
    const std::string startup = GetStartupDatabaseFileName();
    if (FileExists(startup)) {
        LoadNavDatabase(startup, NavaidPresenters(), *FNavIndex, FRegions);
        TrimNavLayers();
    }
    UpdateActions();
    // The update handlers follow the plan and the lists whenever the event
    // loop runs out of work.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmKvxMain::UpdateActions);
}

TfrmKvxMain::~TfrmKvxMain()
{
    // The link thread posts to this window: it ends before anything goes,
    // and so do the opens still under way.
    StopSimLink();
    destroying_ = true;
    // A version download still running is stopped and joined first.
    getNewVer_.reset();
    if (lstPlan)
        lstPlan->AttachPlan(nullptr, nullptr);
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // The settings store has reported its own failure.
    }
    ClearNavDatabase();
    if (FFlightPlan) {
        FFlightPlan->AttachView(nullptr, nullptr);
        FFlightPlan->SetPointCount(0);
    }
    FreeLayerTreeObjects();
    FLayerFiles.clear();
    // The map frees every layer, presenter and object, the plan included.
    Map->Clear();
    FFlightPlan = nullptr;
    FZoomList.reset();
    FNavIndex.reset();
    FRegions.clear();
    // The children outlive this part of the window (QWidget frees them
    // later): none may call back into it while they hide and go.
    Map->OnZoomed = nullptr;
    Map->OnMouseDown = nullptr;
    Map->OnMouseMove = nullptr;
    Map->OnMouseUp = nullptr;
    Map->OnMouseLeave = nullptr;
    Map->OnMouseWheelDown = nullptr;
    Map->OnMouseWheelUp = nullptr;
    Map->OnClick = nullptr;
    Map->OnPaint = nullptr;
    Map->OnRender = nullptr;
    Map->OnPaintGraticule = nullptr;
    Map->OnKeyDown = nullptr;
    if (lstPlan) {
        lstPlan->removeEventFilter(this);
        lstPlan->viewport()->removeEventFilter(this);
    }
    TreeCurrentNavaid->removeEventFilter(this);
    TreeCurrentNavaid->viewport()->removeEventFilter(this);
    treeLayers->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The list goes back only when a command changed it, so a file the user
    // keeps by hand is not rewritten at every exit.
    if (FAlternates.Modified()) {
        try {
            SaveAlternatesList(FAlternates);
        } catch (const std::exception& e) {
            ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
        }
    }
}

// ---------------------------------------------------------------------------
// Settings

std::array<std::pair<const char*, QDockWidget*>, 4> TfrmKvxMain::DockPanelSwitches() const
{
    return {{{"ActionViewMapLayers", LayersDockPanel},
             {"ActionViewFlightPlanPanel", PlanDockPanel},
             {"ActionViewCurrentNavPanel", CurrentNavaidDockPanel},
             {"ActionViewDpStarExplorer", DpStarDockPanel}}};
}

void TfrmKvxMain::LoadSettings()
{
    ReleaseServiceStore();
    TDataStore store;

    // 1. A fresh spherical projection over the whole world is the default view.
    Map->SetProjection(gpCartesian);
    Map->SetProjection(gpSpherical);
    Map->ZoomToRect({});

    // 2. Window bounds, kept on the screen: a size or place from a damaged
    // or foreign settings file would otherwise make a window that cannot be
    // drawn or reached, and be stored back at the end.
    int32_t size[4] = {};
    if (store.ReadBuffer(FormSection, "SizeRect", sizeof(size), size) == sizeof(size) && size[2] > 0 &&
        size[3] > 0) {
        FRestoreRect = FitOnScreen(size[0], size[1], size[2], size[3]);
        move(FRestoreRect.topLeft());
        resize(FRestoreRect.size());
    } else {
        FRestoreRect = QRect(x(), y(), width(), height());
    }

    // 3. Colours: exactly 140 bytes, else the built-in record.
    const QByteArray colors = ReadBlob(store, "Map", "MapColors");
    FMapColors = MapColorsFromBytes(colors.constData(), static_cast<size_t>(colors.size()));

    // 4, 5. The view rectangle and the scale.
    TViewRect view;
    if (ReadExact(store, "Map", "ViewRect", view))
        Map->ZoomToRect(view);
    else
        Map->ZoomToRect({});
    try {
        const double scale = store.ReadFloat("Map", "ScaleFactor", 1.0);
        Map->SetZoom(std::isfinite(scale) && scale > 0 ? scale : 1.0L);
    } catch (const std::exception&) {
        Map->SetZoom(1.0L);
    }

    // 6. The bars' commands, then where bars and docks sit; a layout that
    // does not restore is dropped so the next start uses the designed one.
    const QByteArray barManager = ReadBlob(store, FormSection, "BarManager");
    TBarLayout barLayout;
    if (!barManager.isEmpty()) {
        if (LoadBarLayout(barManager, barLayout))
            ApplyBarLayout(barLayout);
        else
            store.DeleteKey(FormSection, "BarManager");
    }
    const QByteArray docks = ReadBlob(store, FormSection, "DockingManager");
    if (!docks.isEmpty() && !restoreState(docks))
        store.DeleteKey(FormSection, "DockingManager");

    // 7. Recent files.
    std::vector<std::string> list;
    store.ReadStrings(FormSection, "mruDb", list);
    mruDb.SetItems(list);
    store.ReadStrings(FormSection, "fpMru", list);
    fpMru.SetItems(list);
    RefreshMruMenus();

    // 8. The view switches.
    for (const char* name : {"ActionViewGps", "ActionShowIcaoId", "ActionViewMarkers", "ActionViewFixes",
                             "ActionViewNdb", "ActionViewFreq", "ActionViewVor", "ActionViewIls",
                             "ActionViewAirports"})
        Action(name)->setChecked(store.ReadBool(FormSection, name, true));
    for (const char* name : {"ActionViewJRoutes", "ActionViewVictor", "ActionViewFullScreen", "ActionViewCenters",
                             "ActionLargeSymbols", "ActionFlightPlanOnly", "ActionUnnamedWaypoints",
                             "ActionTextured"})
        Action(name)->setChecked(store.ReadBool(FormSection, name, false));
    TexturedFromSettings();

    // 9. Look and feel, scroll bars, grid.
    const int look = std::clamp(store.ReadInteger(FormSection, "ActionLookAndFeel", 3), 0, 3);
    static const char* const looks[] = {"ActionFlat", "ActionStandard", "ActionUltraFlat", "ActionOffice11"};
    Action(looks[look])->setChecked(true);
    ApplyLookAndFeel(Action(looks[look]));
    const int bars = std::clamp(store.ReadInteger(FormSection, "ActionScrollBars", 3), 0, 3);
    static const char* const scrolls[] = {"ActionSsNone", "ActionSsHoriz", "ActionSsVert", "ActionSsBoth"};
    ApplyScrollBars(Action(scrolls[bars]));
    const int grid = std::clamp(store.ReadInteger(FormSection, "ActionGrid", 0), 0, 2);
    static const char* const grids[] = {"ActionGridInFront", "ActionGridBehind", "ActionGridNone"};
    mnuGridInFrontClick(Action(grids[grid]));

    // 10. Status bar and the map's base colours.
    Action("ActionViewStatusBar")->setChecked(store.ReadBool(FormSection, "ActionViewStatusBar", true));
    StatusBar->setVisible(Action("ActionViewStatusBar")->isChecked());
    ApplyMapBaseColors();

    // 11.
    Action("ActionMapTransparent")->setChecked(store.ReadBool(FormSection, "ActionMapTransparent", false));
    Map->SetTransparentGlobe(Action("ActionMapTransparent")->isChecked());
    Action("ActionShadow")->setChecked(store.ReadBool(FormSection, "ActionShadow", false));

    // 12. Coordinate format.
    FCoordinateFormat = static_cast<uint8_t>(std::clamp(store.ReadInteger(FormSection, "LatLonMode", 0), 0, 1));
    ActionDdMmSsExecute(Action(FCoordinateFormat == 0 ? "ActionDdMmSs" : "ActionDdMm"));

    // 13. Simulator link options: read, clamped, written back at the end.
    int32_t ipc[2] = {2, 0};
    if (store.ReadBuffer("IpcLink", "IpcLink", sizeof(ipc), ipc) == sizeof(ipc))
        ipc[0] = std::clamp(ipc[0], 0, 3);
    else
        ipc[0] = 2;
    FIpcLink[0] = ipc[0];
    FIpcLink[1] = ipc[1];

    // 14. Nothing starts the link here.
    Action("ActionUseTocBod")->setChecked(store.ReadBool("FlightPlan", "ActionUseTocBod", true));
    Action("ActionIpcLink")->setChecked(store.ReadBool(FormSection, "ActionIpcLink", false));

    // 15. The docked panels.
    const auto panels = DockPanelSwitches();
    for (const auto& [name, panel] : panels) {
        const bool on = store.ReadBool(FormSection, name, true);
        Action(name)->setChecked(on);
        panel->setVisible(on);
    }

    // 16. The stored view state wins over everything above.
    TGlobeViewState state{};
    if (ReadExact(store, "Map", "MapPoz", state))
        Map->RestoreViewState(state);

    // 17. The centre read-out (quiet while starting).
    ShowOriginCenter();
}

void TfrmKvxMain::SaveSettings()
{
    ReleaseServiceStore();
    TDataStore store;
    // While full screen the window covers the screen: the bounds to keep are
    // the ones it returns to.
    if (!Action("ActionViewFullScreen")->isChecked())
        FRestoreRect = QRect(x(), y(), width(), height());
    const int32_t size[4] = {FRestoreRect.x(), FRestoreRect.y(), FRestoreRect.width(), FRestoreRect.height()};
    store.WriteBuffer(FormSection, "SizeRect", sizeof(size), size);

    TGlobeViewState state{};
    Map->SaveViewState(state);
    store.WriteBuffer("Map", "MapPoz", sizeof(state), &state);
    const TViewRect view = Map->ViewExtent();
    store.WriteBuffer("Map", "ViewRect", sizeof(view), &view);
    store.WriteFloat("Map", "ScaleFactor", static_cast<double>(Map->GetScaleFactor()));
    store.WriteInteger(FormSection, "LatLonMode", FCoordinateFormat);

    // The bars' commands; Qt's window state holds where the bars and the
    // docks sit, and which show.
    const QByteArray barManager = SaveBarLayout(BarLayout());
    store.WriteBuffer(FormSection, "BarManager", barManager.size(), barManager.constData());
    const QByteArray layout = saveState();
    store.WriteBuffer(FormSection, "DockingManager", layout.size(), layout.constData());

    int look = 3;
    if (Action("ActionFlat")->isChecked())
        look = 0;
    else if (Action("ActionUltraFlat")->isChecked())
        look = 2;
    else if (Action("ActionStandard")->isChecked())
        look = 1;
    store.WriteInteger(FormSection, "ActionLookAndFeel", look);
    store.WriteStrings(FormSection, "mruDb", mruDb.Items());
    store.WriteStrings(FormSection, "fpMru", fpMru.Items());
    int bars = 3;
    if (Action("ActionSsNone")->isChecked())
        bars = 0;
    else if (Action("ActionSsVert")->isChecked())
        bars = 2;
    else if (Action("ActionSsHoriz")->isChecked())
        bars = 1;
    store.WriteInteger(FormSection, "ActionScrollBars", bars);
    store.WriteBuffer("Map", "MapColors", sizeof(FMapColors), &FMapColors);
    store.WriteBuffer("IpcLink", "IpcLink", sizeof(FIpcLink), FIpcLink);
    int grid = 2;
    if (Action("ActionGridInFront")->isChecked())
        grid = 0;
    else if (Action("ActionGridBehind")->isChecked())
        grid = 1;
    store.WriteInteger(FormSection, "ActionGrid", grid);
    for (const auto& [name, panel] : DockPanelSwitches())
        store.WriteBool(FormSection, name, Action(name)->isChecked());
    // The projection and the altitude mode are taken from the settings only
    // by the first show: a window closed before it never held the stored
    // choice, and writing its defaults would throw that choice away.
    if (!FStarting) {
        const int projection = CheckedProjection();
        store.WriteInteger(FormSection, "ActionProjection", projection < 0 ? 2 : projection);
        store.WriteInteger("FlightPlan", "AltitudeMode", CheckedAltitudeMode());
    }
}

// ---------------------------------------------------------------------------
// First show

void TfrmKvxMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    FormShow();
}

void TfrmKvxMain::FormShow()
{
    if (FStarting) {
        ReleaseServiceStore();
        auto store = std::make_unique<TDataStore>();
        // 1. Full screen.
        if (Action("ActionViewFullScreen")->isChecked())
            ApplyFullScreen(true);
        else
            Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

        // 2. Projection: out-of-range numbers are brought to the nearest end.
        const int projection = std::clamp(store->ReadInteger(FormSection, "ActionProjection", 2), 0, 7);
        static const char* const projections[] = {"ActionCartesian", "ActionMercator", "ActionSpherical",
                                                  "ActionEquidistant", "ActionSinusoidal", "ActionPeters",
                                                  "ActionAlbers", "ActionBehrmann"};
        mnuCartesianClick(Action(projections[projection]));

        // 3. Altitude mode (the plan exists by now).
        SetAltitudeAction(std::clamp(store->ReadInteger("FlightPlan", "AltitudeMode", 0), 0, 2));

        // 4. The projection change must not lose the stored view.
        TGlobeViewState state{};
        if (ReadExact(*store, "Map", "MapPoz", state))
            Map->RestoreViewState(state);

        // 5. New-version rule: the first run stores the date and checks nothing.
        const double now = NowAsDayCount();
        double last = 0;
        if (ReadExact(*store, FormSection, "LVrsCheck", last)) {
            if (std::fabs(now - last) >= VersionCheckIntervalDays) {
                FVersionCheckDue = true;
                store->WriteBuffer(FormSection, "LVrsCheck", sizeof(now), &now);
            }
        } else {
            store->WriteBuffer(FormSection, "LVrsCheck", sizeof(now), &now);
        }

        // 6. The store is written now.
        store.reset();
        FStarting = false;

        // 7. The plan details line.
        std::string alternate = "n/a";
        if (FFlightPlan && FFlightPlan->HasAlternate() && FFlightPlan->Alternate().wType == 4)
            alternate = FixedString(FFlightPlan->Alternate().szId);
        SendMessage(Handle(), WM_KVX_PLAN_CHANGED, reinterpret_cast<WPARAM>(&FAircraft),
                    reinterpret_cast<LPARAM>(alternate.c_str()));

        // 8. The version check itself belongs to the new-version checker.
        if (FVersionCheckDue) {
            ++versionChecksStarted_;
            if (OnVersionCheck)
                OnVersionCheck();
            FVersionCheckDue = false;
        }
        ShowOriginCenter();
        // The projection, the view and the map's size are final only now.
        StartAtMapCentre();
    }
    ShowMapScale();
}

void TfrmKvxMain::StartAtMapCentre()
{
    // Until the first click on the map, the map's "last point" is the pixel
    // under which the map's rotation centre lies, so a command that starts
    // from it (Insert GPS) starts from the middle of the view.
    if (!mouse_)
        return;
    const TScreenPoint origin = Map->GetOrigin();
    mouse_->SetLastMapPoint(QPoint(origin.X, origin.Y));
}

// ---------------------------------------------------------------------------
// Closing

bool TfrmKvxMain::FormCloseQuery()
{
    // The database is asked about even when the plan's question was
    // cancelled; either one left unsaved after Yes keeps the window open.
    const bool planDone = QuerySavePlan() != IDCANCEL;
    const bool databaseDone = QuerySaveDatabase();
    return planDone && databaseDone;
}

void TfrmKvxMain::closeEvent(QCloseEvent* Event)
{
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    quitRequested_ = true;
    Event->accept();
    emit Closed();
}

// ---------------------------------------------------------------------------
// Dropped files

void TfrmKvxMain::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TfrmKvxMain::dropEvent(QDropEvent* Event)
{
    std::vector<std::string> files;
    for (const QUrl& url : Event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    Event->acceptProposedAction();
    DropFiles(files);
}

// ---------------------------------------------------------------------------
// IKvxMainServices

std::string TfrmKvxMain::ApplicationTitle()
{
    return FAppTitle;
}

std::string TfrmKvxMain::Caption()
{
    return windowTitle().toStdString();
}

std::string TfrmKvxMain::GetCaption() const
{
    return windowTitle().toStdString();
}

void TfrmKvxMain::SetCaption(const std::string& Text)
{
    setWindowTitle(QString::fromStdString(Text));
}

bool TfrmKvxMain::ProcessMessages()
{
    QCoreApplication::processEvents();
    return !quitRequested_;
}

TCustomIniFile& TfrmKvxMain::Settings()
{
    return ServiceStore();
}

TCustomIniFile& TfrmKvxMain::ServiceStore()
{
    if (!serviceStore_) {
        serviceStore_ = std::make_unique<TDataStore>();
        // Whatever the plan wrote is saved at the next turn of the event
        // loop, before any other store of the window reads the file.
        QTimer::singleShot(0, this, [this] { ReleaseServiceStore(); });
    }
    return *serviceStore_;
}

void TfrmKvxMain::ReleaseServiceStore()
{
    if (!serviceStore_)
        return;
    try {
        serviceStore_->UpdateFile();
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
    }
    serviceStore_.reset();
}

bool TfrmKvxMain::ExecuteWind(int& Direction, int& Speed, bool& SetAll)
{
    TWindDialogValues values{Direction, Speed, SetAll};
    if (!::ExecuteWind(this, values))
        return false;
    Direction = values.Direction;
    Speed = values.Speed;
    SetAll = values.SetAll;
    return true;
}

bool TfrmKvxMain::ExecuteManualAlt(const std::string& Name, int& Speed, int& Alt)
{
    // A store of its own: the dialog's event loop runs the release of the
    // shared service store, which must not take the dialog's store with it.
    ReleaseServiceStore();
    TDataStore store;
    return ::ExecuteManualAlt(this, store, Name, Speed, Alt);
}

std::string TfrmKvxMain::GetCountryName(uint16_t RegionCode) const
{
    return GetCountryName(DecodeRegionCode(RegionCode));
}

// ---------------------------------------------------------------------------
// IKvxMessageHost

TNavLayer* TfrmKvxMain::NavLayer(int Kind)
{
    switch (Kind) {
    case 1:
        return FNdbLayer;
    case 2:
        return dynamic_cast<TNavLayer*>(FIlsLayer);
    case 3:
        return FVorLayer;
    case 4:
        return FAirportLayer;
    case 9:
        return FGpsLayer;
    case 23:
        return FFixLayer;
    default:
        return nullptr;
    }
}

const TMagVar& TfrmKvxMain::MagVar()
{
    return *FMagVar;
}

void TfrmKvxMain::RedrawMap()
{
    Map->Redraw();
}

void TfrmKvxMain::CenterMapOn(int32_t Longitude, int32_t Latitude)
{
    Map->CenterOn(Longitude, Latitude);
    ShowMapCenter(Longitude, Latitude);
}

void TfrmKvxMain::RunAltitudeAction(int Mode)
{
    // The plan's numbering: 0 automatic, 1 aircraft, 2 manual.
    switch (Mode) {
    case 0:
        SetAltitudeAction(1);
        break;
    case 1:
        SetAltitudeAction(0);
        break;
    case 2:
        SetAltitudeAction(2);
        break;
    default:
        break;
    }
}

void TfrmKvxMain::ShowAutoRouteOptions()
{
    ReleaseServiceStore();
    TDataStore store;
    ExecutePlanOptions(this, store);
}

void TfrmKvxMain::ShowHelpContext(int Context)
{
    THelperClass::Instance().ApplicationHelp(HELP_CONTEXT, Context);
}

LRESULT TfrmKvxMain::WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_KVX_SIM_DATA) {
        if (destroying_)
            TakeSimPosition(lParam);  // freed unread
        else
            WMSimData(lParam);
        return 0;
    }
    if (destroying_)
        return 0;
    LRESULT result = 0;
    if (HandleKvxMessage(*this, Msg, wParam, lParam, result))
        return result;
    return 0;
}
