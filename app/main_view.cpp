// The main window's map commands: zoom and the view history, rotation,
// centring, the zoom window, the keys that tilt, turn and zoom, the layer
// tree's handlers, and the dialogs behind the map commands (centre at,
// calculator, map layers, colours).
#include "app/main.h"

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

#include "core/ui/about.h"
#include "app/mapimage.h"
#include "app/mapmouse.h"
#include "app/maptexts.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "map/zoomlist.h"
#include "map/ui/Globe3.h"
#include "map/ui/centerat.h"
#include "map/ui/colormgr.h"
#include "map/ui/maplayerform.h"
#include "plan/ui/calcform.h"
#include "plan/ui/fsx_export.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"

namespace {

// Scale steps of the zoom commands and of the wheel and keys.
constexpr long double CommandZoomStep = 1.2L;
constexpr long double FineZoomStep = 1.05L;

// The icon of an object item in the layer tree (a layer's own items carry
// the folder icon).
constexpr QStyle::StandardPixmap ObjectItemIcon = QStyle::SP_FileIcon;

} // namespace

// ---------------------------------------------------------------------------
// Zoom and the view history

void TfrmKvxMain::RecordView()
{
    TZoomRecord record{};
    Map->SaveViewState(record.ViewState);
    const TViewRect extent = Map->ViewExtent();
    record.Left = extent.Left;
    record.Top = extent.Top;
    record.Right = extent.Left + extent.Width;
    record.Bottom = extent.Top + extent.Height;
    FZoomList->Add(record);
}

bool TfrmKvxMain::ZoomBack()
{
    if (!FZoomList->Back())
        return false;
    const TZoomRecord& record = FZoomList->Current();
    Map->BeginUpdate();
    Map->ZoomToRect({record.Left, record.Top, record.Right - record.Left, record.Bottom - record.Top});
    Map->RestoreViewState(record.ViewState);
    Map->EndUpdate();
    ShowMapScale();
    ShowOriginCenter();
    return true;
}

namespace {

void ScaleBy(TGlobe3& Map, long double Factor)
{
    Map.BeginUpdate();
    try {
        Map.SetZoom(Map.GetScaleFactor() * Factor);
    } catch (...) {
        Map.EndUpdate();
        throw;
    }
    Map.EndUpdate();
}

} // namespace

void TfrmKvxMain::btnZoomInClick()
{
    RecordView();
    ScaleBy(*Map, CommandZoomStep);
    ShowMapScale();
}

void TfrmKvxMain::btnZoomOutClick()
{
    RecordView();
    ScaleBy(*Map, 1 / CommandZoomStep);
    ShowMapScale();
}

void TfrmKvxMain::btnZoomAllClick()
{
    RecordView();
    Map->ZoomToRect({});
    ShowMapScale();
}

void TfrmKvxMain::ZoomInStep()
{
    RecordView();
    ScaleBy(*Map, FineZoomStep);
    ShowMapScale();
}

void TfrmKvxMain::ZoomOutStep()
{
    RecordView();
    ScaleBy(*Map, 1 / FineZoomStep);
    ShowMapScale();
}

void TfrmKvxMain::mnuViewZoomWindowClick()
{
    // The next left drag draws the rectangle instead of turning the map.
    FZoomWindowMode = true;
    Map->MouseRotateButton = mzbNone;
}

// ---------------------------------------------------------------------------
// Rotation and centring

void TfrmKvxMain::RotateMap(TRotateCommand Command, int Step)
{
    TMapRotation now{Map->XRotationInDegs(), Map->YRotationInDegs(), Map->ZRotationInDegs()};
    // A turn the map wrapped to -180 counts as the +180 the window set, so
    // Rotate left stays on 180 there and Rotate right can leave it.
    if (rotationKnown_) {
        const auto sameTurn = [](int a, int b) { return (((a - b) % 360) + 360) % 360 == 0; };
        if (sameTurn(now.X, rotationSet_[0]))
            now.X = rotationSet_[0];
        if (sameTurn(now.Y, rotationSet_[1]))
            now.Y = rotationSet_[1];
        if (sameTurn(now.Z, rotationSet_[2]))
            now.Z = rotationSet_[2];
    }
    const TMapRotation next = RotationStep(now, Command, Step);
    rotationSet_[0] = next.X;
    rotationSet_[1] = next.Y;
    rotationSet_[2] = next.Z;
    rotationKnown_ = true;
    Map->BeginUpdate();
    if (next.X != now.X)
        Map->SetXRotationInDegs(next.X);
    if (next.Y != now.Y)
        Map->SetYRotationInDegs(next.Y);
    if (next.Z != now.Z)
        Map->SetZRotationInDegs(next.Z);
    Map->EndUpdate();
    ShowOriginCenter();
}

void TfrmKvxMain::mnuCenterAtClick()
{
    if (TGlobeObject* selected = Map->GetSelectedObject()) {
        const TGeoPoint centre = selected->GetCentroid();
        CenterMapOn(centre.Longitude, centre.Latitude);
        return;
    }
    // The dialog keeps its texts in the settings file.
    ReleaseServiceStore();
    TfrmCenterAt dialog(this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    CenterMapOn(CenterAtToUnits(dialog.Longitude), CenterAtToUnits(dialog.Latitude));
}

// ---------------------------------------------------------------------------
// Keys

void TfrmKvxMain::FormKeyDown(int& Key, bool Shift)
{
    // Shift turns by single degrees; without it the keys run the commands.
    switch (Key) {
    case Qt::Key_PageUp:
        RotateMap(TRotateCommand::Top, Shift ? 1 : 5);
        break;
    case Qt::Key_PageDown:
        RotateMap(TRotateCommand::Bottom, Shift ? 1 : 5);
        break;
    case Qt::Key_End:
        RotateMap(TRotateCommand::Right, Shift ? 1 : 5);
        break;
    case Qt::Key_Home:
        RotateMap(TRotateCommand::Left, Shift ? 1 : 5);
        break;
    case Qt::Key_Plus:
        Shift ? ZoomInStep() : btnZoomInClick();
        break;
    case Qt::Key_Minus:
        Shift ? ZoomOutStep() : btnZoomOutClick();
        break;
    default:
        return;  // the control handles it
    }
    Key = 0;
}

// ---------------------------------------------------------------------------
// Layer tree

void TfrmKvxMain::TreeLayersItemExpanding(QTreeWidgetItem* Item)
{
    auto* object = static_cast<TTreeObject*>(Item->data(0, Qt::UserRole).value<void*>());
    if (!object || !object->Layer || !object->Layer->Enabled() || Item->childCount() > 0)
        return;
    const QSignalBlocker block(treeLayers);
    // Sorted by title, case ignored, in the user's locale. Each object goes
    // in before the first child whose title is not smaller, so of equal
    // titles the later object comes first: equal titles end up in reverse
    // layer order, which a stable sort of the reversed layer gives at once.
    const std::vector<TGlobeObject*>& objects = object->Layer->Objects();
    std::vector<std::pair<QString, TGlobeObject*>> children;
    children.reserve(objects.size());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        children.emplace_back(QString::fromStdString((*it)->Title), *it);
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first.toCaseFolded(), b.first.toCaseFolded()) < 0;
    });
    const QIcon icon = style()->standardIcon(ObjectItemIcon);
    for (const auto& [title, child] : children) {
        auto* childItem = new QTreeWidgetItem(Item);
        childItem->setText(0, title);
        childItem->setIcon(0, icon);
        childItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        childItem->setData(0, Qt::UserRole + 1, QVariant::fromValue(static_cast<void*>(child)));
    }
}

void TfrmKvxMain::TreeLayersItemCollapsing(QTreeWidgetItem* Item)
{
    // Every expansion lists the layer's objects as they are then.
    const QSignalBlocker block(treeLayers);
    qDeleteAll(Item->takeChildren());
}

void TfrmKvxMain::TreeLayersItemFocused(QTreeWidgetItem* Item)
{
    if (!Item || !Item->parent())
        return;
    auto* object = static_cast<TGlobeObject*>(Item->data(0, Qt::UserRole + 1).value<void*>());
    if (!object)
        return;
    Map->SetSelectedObject(object);
    Map->CenterOnObject(object);
    SetStatusPanel(1, object->Title);
}

// ---------------------------------------------------------------------------
// Dialogs of the map commands

void TfrmKvxMain::mnuCalculatorClick()
{
    TfrmKvxCalc calc(this);
    calc.CoordinateFormat = FCoordinateFormat == 1;
    RunModal(calc);
}

void TfrmKvxMain::mnuMapLayersClick()
{
    ReleaseServiceStore();
    std::vector<std::string> chosen;
    {
        // The store only remembers the file dialog's folder; it is written
        // before the reload below opens one of its own.
        TDataStore store;
        TfrmMapLayer form(this);
        form.SetLayers(FLayerFiles);
        form.Settings = &store;
        form.ProgramFolder = GetProgramFolder();
        form.RefreshPreview();
        chosen = form.ResultLayers(RunModal(form));
    }
    std::string text;
    for (const std::string& line : chosen)
        text += line + "\n";
    ForceDirectories(MapsFolder());
    const int error = WriteFileAtomic(MapsFolder() + "/maps.dat", text);
    if (error != 0)
        ShowMessageBox(SysErrorMessage(error), FAppTitle, MB_OK | MB_ICONERROR);
    try {
        LoadMapLayers();
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), FAppTitle, MB_OK | MB_ICONERROR);
    }
}

void TfrmKvxMain::ActionColorsSetupExecute()
{
    // The manager edits the live record (its preview shows on the map); a
    // manager closed without Use leaves the colours as they were.
    const TMapColorRecord kept = FMapColors;
    ReleaseServiceStore();
    if (!ExecuteColorsManager(this, Handle(), FMapColors, [this](int Context) { ShowHelpContext(Context); }))
        FMapColors = kept;
    ApplyMapColors();
    ApplyMapBaseColors();
}

void TfrmKvxMain::mnuResetDefaultColorsClick()
{
    if (AskQuestion("Reset to default colors. Are you sure?", true) != IDYES)
        return;
    FMapColors = DefaultMapColors;
    ApplyMapColors();
    ApplyMapBaseColors();
}

// ---------------------------------------------------------------------------
// Services

TDepartureChoice TfrmKvxMain::AskDeparturePosition(const IPlanNavaidLookup& Lookup,
                                                   const std::vector<TLegRecord>& Legs)
{
    ReleaseServiceStore();
    return ::AskDeparturePosition(this, Lookup, Legs, [this](int Context) { ShowHelpContext(Context); });
}

// ---------------------------------------------------------------------------
// Map pictures and the About window

void TfrmKvxMain::mnuExportMapClick()
{
    TFileDialogRequest request;
    request.ObjectName = "SaveDialog";
    request.Filter = MapImageFilter;
    request.DefaultExt = MapImageDefaultExt;
    request.FolderKey = "ActionExportview";
    request.Save = true;
    TFileDialogAnswer answer;
    if (!AskForFiles(request, answer))
        return;
    repaint();
    Map->InvalidateWindow();
    const std::string& file = answer.Files.front();
    if (const int rc = SaveMapImage(*Map, file, answer.FilterIndex)) {
        // The folder is kept only for a picture that was written.
        ShowOsErrorBox(Format("Can't write to file: %s", {file}), rc);
        return;
    }
    StoreDialogFolder("ActionExportview", file);
}

void TfrmKvxMain::mnuCopyClipboardClick()
{
    CopyMapToClipboard(*Map);
}

void TfrmKvxMain::ActionAboutExecute()
{
    TfrmAbout::Execute(this);
}

// ---------------------------------------------------------------------------
// Printing the map

QPrinter& TfrmKvxMain::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TfrmKvxMain::mnuPrintClick()
{
    QPrinter& printer = Printer();
    printer.setDocName(QString::fromUtf8(MapPrintTitle));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PrintDialog");
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    repaint();
    PrintMap();
}

void TfrmKvxMain::PrintMap()
{
    PrintMapPage(*Map, Printer(), FPrinting);
}

void TfrmKvxMain::mnuPrintSetupClick()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.setObjectName("PrinterSetupDialog");
    RunModal(dialog);
}
