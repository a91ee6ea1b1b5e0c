// The main window's map: the layers, presenters and objects it builds, the
// base-map files and their layer tree, the colours, the projection and grid
// commands, the status-bar read-outs, and loading and saving the navigation
// database into the navaid layers.
#include "app/main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/mainconsts.h"
#include "plan/ui/plnpresenter.h"
#include "app/maptexts.h"
#include "core/container.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/latpars.h"
#include "core/magvar.h"
#include "map/TGProject.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/navlayers.h"
#include "plan/plnobj.h"
#include "plan/ui/navloglist.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/folders.h"
#include "platform/numbers.h"
#include "platform/savefile.h"

namespace {

// Base-map layers carry this tag; every other layer is the window's own.
constexpr int32_t BaseMapTag = 18;
// Globe units per nautical mile.
constexpr long double UnitsPerNauticalMile = 90'000.0L;

// Colour slot Index of the record (the record is packed: copy, do not cast).
TColor Slot(const TMapColorRecord& Colors, int Index)
{
    // The record is read as consecutive 32-bit slots: Index 6 copies the four bytes at offsets 24
    // to 27. The memcpy avoids a misaligned int32_t read from the packed record. Index is not
    // checked against the record's size, so callers must pass a slot that exists.
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&Colors) + Index * sizeof(int32_t), sizeof(value));
    return static_cast<TColor>(value);
}

// Sets the point symbol's shape, the unit its size is counted in, that size, and the point label's
// font size. The caller keeps the current font size by passing the presenter's own value back.
void SetPointLook(TPointPresenter* P, TPointPresenterType Type, TGlobeUnits Unit, int32_t Size, int32_t FontSize)
{
    P->SetPointType(Type);
    P->SetPointUnit(Unit);
    P->SetPointSize(Size);
    P->PointFont().SetFontSize(FontSize);
}

// Title fonts are always sized in pixels and drawn unrotated. Offset moves the title away from its
// point along Alignment; a zero keeps it on the point.
void SetTitleLook(TGlobePresenter* P, TTitleAlignment Alignment, int32_t PixelSize, int16_t Offset)
{
    P->SetTitleAlignment(Alignment);
    P->TitleFont().SetFontUnit(TGlobeUnits::Pixel);
    P->TitleFont().SetFontSize(PixelSize);
    P->TitleFont().SetFontAngle(0);
    P->SetTitleOffset(Offset);
}

// Frees every object of the layer (the presenters stay), the last first.
void ClearLayerObjects(TGlobe3* Map, TGlobeLayer* Layer)
{
    // A null layer is allowed because the navaid layers are null until CreateMapLayers has run.
    if (!Layer)
        return;
    // The selection is dropped first. Otherwise the map would keep pointing at an object this loop
    // deletes. A selection on some other layer is kept.
    const TGlobeObject* selected = Map->GetSelectedObject();
    if (selected && selected->Layer == Layer)
        Map->SetSelectedObject(nullptr);
    // Walking from the last index down means that, if deleting an object takes it out of the
    // layer, no object not yet visited moves to a new index.
    for (int i = Layer->ObjectCount() - 1; i >= 0; --i)
        delete Layer->GetObject(i);
}

std::vector<std::string> ReadLines(const std::string& FileName)
{
    // Returns an empty list when ReadWholeFile reports a non-zero status. That happens when the
    // file cannot be read or goes past kMaxLayerListBytes.
    std::vector<std::string> lines;
    // A list of file names: a megabyte holds thousands.
    constexpr uint64_t kMaxLayerListBytes = 1u << 20;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(FileName, bytes, kMaxLayerListBytes) != 0)
        return lines;
    std::string line;
    for (uint8_t c : bytes) {
        // CR and LF both end a line and empty lines are dropped, so CRLF, LF and blank lines need
        // no special case. "a.lyr\r\n\r\nb.lyr" gives {"a.lyr", "b.lyr"}.
        if (c == '\n' || c == '\r') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // The last line is kept even when the file has no line break at its end.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// Layers, presenters and objects

TNavaidPresenters TfrmKvxMain::NavaidPresenters() const
{
    // Bundles the presenter pointers so the database loader and saver reach every navaid layer
    // through one value. Before CreateMapLayers has run, every pointer is still null.
    TNavaidPresenters p;
    p.Gps = FGpsPresenter;
    p.Ndb = FNdbPresenter;
    p.Vor = FVorPresenter;
    p.Airport = FAirportPresenter;
    p.Ils = FIlsPresenter;
    p.Fix = FFixPresenter;
    p.Marker = FMarkerPresenter;
    p.Apron = FApronPresenter;
    p.Taxi = FTaxiwayPresenter;
    p.Center = FCenterPresenter;
    return p;
}

void TfrmKvxMain::CreateMapLayers()
{
    // Each colour is read once here from the current scheme. The ICAO-title switch is also read
    // once, and every presenter below takes its state from it.
    const TMapColorRecord& c = FMapColors;
    const bool titles = Action("ActionShowIcaoId")->isChecked();
    // Everything up to EndUpdate is one batch of map changes. This method has no early return, so
    // the bracket always closes.
    Map->BeginUpdate();

    // The own aircraft (set up at the end).
    FAircraftLayer = Map->AddLayer("LocalAirCraft");
    FAircraftPresenter = TGlobePresenter::CreateNamed<TAircraftPresenter>(FAircraftLayer, "LocalAircraftPresenter");
    // FeatureID 0 keeps this presenter out of ApplyMapColors' base-map cases. That loop also looks
    // only at layers tagged as base map.
    FAircraftPresenter->FeatureID = 0;
    FAircraftObject = new TGeoDataObject(FAircraftLayer, "LocalAircraft", 0, FAircraftPresenter);
    // The aircraft layer starts hidden and stays so until something shows it. Its symbol's look is
    // set near the end of this method.
    FAircraftLayer->SetAnimated(false);
    FAircraftLayer->SetVisible(false);

    FFlyToLayer = Map->AddLayer("fly_to");
    FFlyToPresenter = TGlobePresenter::CreateNamed<TPointPresenter>(FFlyToLayer, "fly_to");
    FFlyToPresenter->FeatureID = 0;
    FFlyToObject = new TGeoDataObject(FFlyToLayer, "fly_to", 0, FFlyToPresenter);
    FFlyToLayer->SetVisible(false);
    // The fly-to marker is a 14-pixel circle with a 1-pixel outline. Its size is in screen pixels,
    // so it stays the same at every zoom.
    SetPointLook(FFlyToPresenter, ppCircle, TGlobeUnits::Pixel, 14, FFlyToPresenter->PointFont().FontSize());
    FFlyToPresenter->PointBrush().SetBrushColor(0x00FFFF);
    FFlyToPresenter->PointPen().SetPenColor(0x000000);
    FFlyToPresenter->PointPen().SetPenWidth(1);

    FMeasureLayer = Map->AddLayer("Measuring");
    FMeasurePresenter = TGlobePresenter::CreateNamed<TPolylinePresenter>(FMeasureLayer, "MeasuringPresenter");
    FMeasurePresenter->FeatureID = 0;
    FMeasureLine = new TGeoDataObject(FMeasureLayer, "", 0, FMeasurePresenter);
    FMeasurePresenter->PolylinePen().SetPenColor(0xFFFFFF);

    FTrackLayer = Map->AddLayer("FlightTrack");
    FTrackPresenter = TGlobePresenter::CreateNamed<TPolylinePresenter>(FTrackLayer, "FlightTrackPresenter");
    FTrackPresenter->FeatureID = 0;
    FTrackObject = new TGeoDataObject(FTrackLayer, "FlightTrack", 0, FTrackPresenter);
    // Slot reads the colour straight from the packed record by position. ApplyMapColors later
    // reads named fields of the same record.
    FTrackPresenter->PolylinePen().SetPenColor(Slot(c, 6));
    FTrackPresenter->PolylinePen().SetPenWidth(2);

    FCenterLayer = Map->AddLayer("ControlCenters");
    FCenterPresenter = TGlobePresenter::CreateNamed<TCenterPresenter>(FCenterLayer, "ControlCenters", 10);
    FCenterPresenter->PolylinePen().SetPenColor(Slot(c, 30));
    FCenterPresenter->PolylinePen().SetPenStyle(psDash);
    FCenterPresenter->PolylinePen().SetPenWidth(2);
    // Every navaid layer's visibility comes from its View menu action, so the map starts the way
    // the menu shows it.
    FCenterLayer->SetVisible(Action("ActionViewCenters")->isChecked());
    FCenterPresenter->TitleFont().SetFontColor(Slot(c, 31));
    FCenterPresenter->SetShowTitles(titles);

    // The flight plan: its own layer class, disabled so clicks pass through it.
    FPlanLayer = new TFlightPlanLayer(Map);
    FPlanLayer->SetName("Flight Plan");
    FPlanPresenter = TGlobePresenter::CreateNamed<TFlightPlanPresenter>(FPlanLayer, "FlightPlanPresenter");
    FPlanPresenter->FeatureID = 10;
    // The plan object is built on the plan layer. It then gets the navigation index and the
    // magnetic variation source before it is attached to the plan list. lstPlan->AttachPlan links
    // the list back, so both sides know each other.
    FFlightPlan = new TFlightPlanObject(FPlanLayer, " ", 0, FPlanPresenter);
    FPlanLayer->SetEnabled(false);
    FPlanPresenter->PolylinePen().SetPenColor(Slot(c, 9));
    FPlanPresenter->PolylinePen().SetPenWidth(3);
    FPlanPresenter->TitleFont().Assign(Map->TitleFont);
    FPlanPresenter->TitleFont().SetFontUnit(TGlobeUnits::Meter);
    FPlanPresenter->TitleFont().SetFontSize(7500);
    FPlanPresenter->SetTitleAlignment(taTopRight);
    FPlanPresenter->SetShowIdents(titles);
    FFlightPlan->SetNavIndex(FNavIndex.get());
    FFlightPlan->SetMagVar(magVarSource_.get());
    FFlightPlan->AttachView(this, lstPlan);
    lstPlan->AttachPlan(FFlightPlan, this);
    // The aircraft and the TOC/BOD switch are set while recalculation is off.
    FFlightPlan->DisableRecalc();
    FFlightPlan->SetAircraft(FAircraft);
    FFlightPlan->SetUseTocBod(Action("ActionUseTocBod")->isChecked());
    FFlightPlan->EnableRecalc();
    FFlightPlan->SetLatLonMode(FCoordinateFormat);
    // Setting up the plan counts as no change by the user, so it is marked unmodified last.
    FFlightPlan->SetModified(false);

    // The marker layer bears the intersections' name too.
    FMarkerLayer = Map->AddLayer("Intersections");
    FMarkerPresenter = TGlobePresenter::CreateNamed<TMarkerPresenter>(FMarkerLayer, "Markers", 19);
    // A marker diamond is 250 metres across. Because the size is in ground units, it grows and
    // shrinks with the zoom.
    SetPointLook(FMarkerPresenter, ppDiamond, TGlobeUnits::Meter, 250, 6);
    FMarkerLayer->SetVisible(Action("ActionViewMarkers")->isChecked());
    FMarkerPresenter->TitleFont().SetFontColor(Slot(c, 23));
    FMarkerPresenter->PointPen().SetPenColor(Slot(c, 22));
    FMarkerPresenter->PointBrush().SetBrushColor(Slot(c, 22));
    SetTitleLook(FMarkerPresenter, taTopRight, 8, 0);
    FMarkerPresenter->SetShowTitles(titles);

    // The fixes use the same layer class as the intersections, a TGpsLayer.
    FFixLayer = new TGpsLayer(Map);
    FFixLayer->SetName("Fixes");
    FFixPresenter = TGlobePresenter::CreateNamed<TFixPresenter>(FFixLayer, "Fixes", 18);
    // Here the size is 9 kilometres, while the NDB symbols below are sized as 2500 metres.
    SetPointLook(FFixPresenter, ppCircle, TGlobeUnits::Kilometer, 9, 6);
    FFixLayer->SetVisible(Action("ActionViewFixes")->isChecked());
    FFixPresenter->TitleFont().SetFontColor(Slot(c, 11));
    FFixPresenter->PointPen().SetPenColor(Slot(c, 10));
    FFixPresenter->PointBrush().SetBrushColor(Slot(c, 10));
    // bsClear leaves the fix circles unfilled, so only the pen colour shows.
    FFixPresenter->PointBrush().SetBrushStyle(bsClear);
    SetTitleLook(FFixPresenter, taTopRight, 12, 0);
    FFixPresenter->SetShowTitles(titles);

    FNdbLayer = new TNdbLayer(Map);
    FNdbLayer->SetName("Ndb");
    FNdbPresenter = TGlobePresenter::CreateNamed<TNdbPresenter>(FNdbLayer, "NDB", 12);
    SetPointLook(FNdbPresenter, ppCircle, TGlobeUnits::Meter, 2500, 6);
    FNdbLayer->SetVisible(Action("ActionViewNdb")->isChecked());
    FNdbPresenter->PointPen().SetPenColor(Slot(c, 10));
    FNdbPresenter->TitleFont().SetFontColor(Slot(c, 11));
    SetTitleLook(FNdbPresenter, taTopRight, 12, 3);
    // ShowFrequency is set on the NDB, VOR and ILS presenters from the same menu action.
    FNdbPresenter->ShowFrequency = Action("ActionViewFreq")->isChecked();
    FNdbPresenter->SetShowTitles(titles);

    FVorLayer = new TVorLayer(Map);
    FVorLayer->SetName("VOR");
    FVorPresenter = TGlobePresenter::CreateNamed<TVorPresenter>(FVorLayer, "Vor", 13);
    SetPointLook(FVorPresenter, ppCircle, TGlobeUnits::Kilometer, 10, 6);
    FVorLayer->SetVisible(Action("ActionViewVor")->isChecked());
    FVorPresenter->PointPen().SetPenColor(Slot(c, 14));
    FVorPresenter->TitleFont().SetFontColor(Slot(c, 15));
    SetTitleLook(FVorPresenter, taTopRight, 12, 5);
    FVorPresenter->SetShowTitles(titles);
    FVorPresenter->ShowFrequency = Action("ActionViewFreq")->isChecked();
    FVorPresenter->LargeSymbols = Action("ActionLargeSymbols")->isChecked();

    FApronLayer = Map->AddLayer("Aprons");
    FApronPresenter = TGlobePresenter::CreateNamed<TApronPresenter>(FApronLayer, "Aprons", 25);
    // Aprons and taxiways follow the airports' View action; they have no action of their own.
    FApronLayer->SetVisible(Action("ActionViewAirports")->isChecked());
    // The zoom limits of aprons and taxiways are counted in nautical miles: 0 to 80.
    FApronLayer->SetZoomUnits(TGlobeUnits::NauticalMile);
    FApronLayer->SetZoomMax(80);
    FApronLayer->SetZoomMin(0);
    FApronPresenter->SetTitleAlignment(taNone);
    FApronPresenter->TitleFont().SetFontColor(Slot(c, 24));
    // The apron fill and outline are fixed greys. They are not taken from the colour scheme.
    FApronPresenter->PolygonBrush().SetBrushColor(0xC0C0C0);
    FApronPresenter->PolygonPen().SetPenColor(0x808080);

    FTaxiwayLayer = Map->AddLayer("Taxiways");
    FTaxiwayPresenter = TGlobePresenter::CreateNamed<TTaxiPresenter>(FTaxiwayLayer, "Taxiways", 26);
    FTaxiwayLayer->SetZoomUnits(TGlobeUnits::NauticalMile);
    FTaxiwayLayer->SetZoomMax(80);
    FTaxiwayLayer->SetZoomMin(0);
    SetPointLook(FTaxiwayPresenter, ppCircle, TGlobeUnits::Kilometer, 4, 6);
    SetTitleLook(FTaxiwayPresenter, taTopRight, 12, 6);
    FTaxiwayPresenter->PointPen().SetPenColor(Slot(c, 26));
    FTaxiwayLayer->SetVisible(Action("ActionViewAirports")->isChecked());

    FGpsLayer = new TGpsLayer(Map);
    FGpsLayer->SetName("Intersections");
    FGpsPresenter = TGlobePresenter::CreateNamed<TGpsPresenter>(FGpsLayer, "Intersections", 11);
    SetPointLook(FGpsPresenter, ppCircle, TGlobeUnits::Kilometer, 9, 6);
    FGpsLayer->SetVisible(Action("ActionViewGps")->isChecked());
    FGpsPresenter->TitleFont().SetFontColor(Slot(c, 11));
    FGpsPresenter->PointPen().SetPenColor(Slot(c, 10));
    FGpsPresenter->PointBrush().SetBrushColor(Slot(c, 10));
    FGpsPresenter->PointBrush().SetBrushStyle(bsClear);
    SetTitleLook(FGpsPresenter, taTopRight, 12, 0);
    FGpsPresenter->SetShowTitles(titles);
    FGpsPresenter->JetRouteColor = Slot(c, 18);
    FGpsPresenter->JetRouteLabelColor = Slot(c, 19);
    FGpsPresenter->VictorAirwayColor = Slot(c, 20);
    FGpsPresenter->VictorAirwayLabelColor = Slot(c, 21);
    FGpsPresenter->ShowJetRoutes = Action("ActionViewJRoutes")->isChecked();
    FGpsPresenter->ShowVictorAirways = Action("ActionViewVictor")->isChecked();
    FGpsPresenter->ShowUnnamed = Action("ActionUnnamedWaypoints")->isChecked();
    FGpsPresenter->CustomDrawText = true;
    // The intersections layer alone is given SetOverrideVisible(false).
    FGpsLayer->SetOverrideVisible(false);

    FAirportLayer = new TAirportLayer(Map);
    FAirportLayer->SetName("Airports");
    FAirportPresenter = TGlobePresenter::CreateNamed<TAirportPresenter>(FAirportLayer, "Airports", 14);
    // The airport presenter gets FMagVar. The flight plan above gets magVarSource_ instead.
    FAirportPresenter->SetMagVar(FMagVar.get());
    FAirportLayer->SetVisible(Action("ActionViewAirports")->isChecked());
    // An airport diamond is 5500 metres across and keeps the presenter's own font size.
    SetPointLook(FAirportPresenter, ppDiamond, TGlobeUnits::Meter, 5500, FAirportPresenter->PointFont().FontSize());
    SetTitleLook(FAirportPresenter, taTop, 12, 1);
    FAirportPresenter->SetShowTitles(titles);
    FAirportPresenter->TitleFont().SetFontColor(Slot(c, 24));

    // A navaid layer class, so that the ILS lists of the messages find it.
    FIlsLayer = new TNavLayer(Map);
    FIlsLayer->SetName("Ils");
    FIlsPresenter = TGlobePresenter::CreateNamed<TIlsPresenter>(FIlsLayer, "ILS", 15);
    FIlsLayer->SetVisible(Action("ActionViewIls")->isChecked());
    SetPointLook(FIlsPresenter, ppCircle, TGlobeUnits::Pixel, 7, FIlsPresenter->PointFont().FontSize());
    FIlsPresenter->TitleFont().SetFontColor(Slot(c, 17));
    SetTitleLook(FIlsPresenter, taTop, 12, 1);
    FIlsPresenter->SetShowTitles(titles);
    FIlsPresenter->ShowFrequency = Action("ActionViewFreq")->isChecked();
    FIlsPresenter->PointPen().SetPenColor(Slot(c, 16));
    FIlsPresenter->PointBrush().SetBrushColor(Slot(c, 16));

    // Kept by the airport presenter for the map; the ILS layer draws them.
    FAirportPresenter->SetIlsLayer(FIlsLayer);

    // The own-aircraft symbol.
    FAircraftPresenter->SetPointType(ppDot);
    FAircraftPresenter->SetTitleAlignment(taNone);
    FAircraftPresenter->SetTitleOffset(30);
    FAircraftPresenter->PointFont().SetFontName("Arial");
    FAircraftPresenter->PointFont().SetFontUnit(TGlobeUnits::Pixel);
    FAircraftPresenter->PointFont().SetFontSize(16);
    FAircraftPresenter->PointFont().SetFontColor(0x0000FF);

    // The symbol size and label mode are applied through the same methods the menu commands use,
    // so the new presenters match the actions' check states.
    SetNavaidSymbols(Action("ActionLargeSymbols")->isChecked());
    SetNavaidLabels(Action("ActionFlightPlanOnly")->isChecked());
    // The plan is linked to the navaid layers only after every layer exists. EndUpdate then closes
    // the batch opened at the top.
    ConnectPlanToLayers();
    Map->EndUpdate();
}

// ---------------------------------------------------------------------------
// Base map and layer tree

std::string TfrmKvxMain::MapsFolder() const
{
    // The base-map folder sits under the program's files. LoadMapLayers creates it when it is
    // missing.
    return ProgramFilePath("maps");
}

void TfrmKvxMain::FreeLayerTreeObjects()
{
    // Each item's pointer is cleared before treeObjects_ frees what it points at, so no item is
    // left holding a freed TTreeObject.
    for (int i = 0; i < treeLayers->topLevelItemCount(); ++i)
        treeLayers->topLevelItem(i)->setData(0, Qt::UserRole, QVariant());
    treeObjects_.clear();
}

void TfrmKvxMain::LoadMapLayers()
{
    // The base map leads the layer list and changes only with the view or
    // the user's settings: the map keeps its picture between redraws.
    Map->SetKeptLayerTag(BaseMapTag);
    // 1. The base map goes; the window's own layers stay.
    for (int i = Map->LayerCount() - 1; i >= 0; --i) {
        // Going from the last index down keeps the loop right if Delete removes the layer from the
        // map's list. Layers with any other tag, the window's own, stay.
        TGlobeLayer* layer = Map->GetLayer(i);
        if (layer->Tag == BaseMapTag)
            layer->Delete();
    }
    // 2.
    const QSignalBlocker block(treeLayers);
    // Must come before clear(): the items still point at the TTreeObjects.
    FreeLayerTreeObjects();
    treeLayers->clear();
    const std::string folder = MapsFolder();
    // The folder is created when missing. An empty folder then gives an empty maps.dat and no base
    // map.
    ForceDirectories(folder);
    // FLayerFiles is rebuilt from scratch, either from maps.dat or from a scan of the folder.
    FLayerFiles.clear();

    // treeObjects_ owns each TTreeObject. The tree item holds only a raw pointer to it in
    // Qt::UserRole, and TreeLayersItemChecked reads that pointer back.
    auto addTreeItem = [this](TGlobeLayer* layer, const std::string& file) {
        auto object = std::make_unique<TTreeObject>();
        object->Layer = layer;
        object->FileName = file;
        // Every base-map layer becomes a top-level item whose check box shows its visibility.
        auto* item = new QTreeWidgetItem(treeLayers);
        item->setText(0, QString::fromStdString(layer->Name()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layer->Visible() ? Qt::Checked : Qt::Unchecked);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object.get())));
        treeObjects_.push_back(std::move(object));
    };

    // 3. The listed files, or every layer file of the folder. A file that
    // fails is reported (the message names it) and its layer goes, so the
    // layers after it still load and the tree holds no empty entry; a layer
    // that never loaded must not be saved over its file either.
    auto load = [this](TGlobeLayer* layer, const std::string& path) {
        try {
            layer->SetFilename(path);
        } catch (const std::exception& e) {
            // The reader's texts mostly name the file; those of a record
            // inside it do not.
            std::string text = e.what();
            // The file name is the text after the last '/'. With no '/', npos + 1 wraps to 0 and
            // the whole path is searched for. Loading "/m/coast.lyr" looks for "coast.lyr" in the
            // message, and adds " in /m/coast.lyr" when it is missing.
            if (text.find(path.substr(path.find_last_of('/') + 1)) == std::string::npos)
                text += " in " + path;
            // The error is shown and not rethrown, so the remaining files still load.
            Map->ShowError(text);
        }
        // A load-on-demand layer loads when it is first shown; any other
        // layer that is not loaded now has failed (the load reported it).
        if (layer->Loaded() || layer->LoadOnDemand())
            return true;
        // The layer is deleted here, so the caller must not touch it after a false result.
        layer->Delete();
        return false;
    };
    Map->BeginUpdate();
    try {
        // When maps.dat exists, it alone decides which files load and in what order. Only without
        // it is the folder scanned.
        const std::string listFile = folder + "/maps.dat";
        // position counts the layers kept so far. It sets each new layer's place at the head of
        // the map's list, keeping the base map in file order ahead of the window's own layers.
        int position = 0;
        if (FileExists(listFile)) {
            FLayerFiles = ReadLines(listFile);
            for (const std::string& file : FLayerFiles) {
                TGlobeLayer* layer = Map->AddLayer("");
                // A listed file that does not exist still keeps its empty tagged layer and takes a
                // position. A file that fails to load loses its layer and leaves no gap.
                layer->SetIndex(position);
                // Tagged before the load, so a missing file leaves a layer
                // the next reload removes, and after it, because the file
                // brings a tag of its own.
                layer->Tag = BaseMapTag;
                if (FileExists(file)) {
                    if (!load(layer, file))
                        continue;
                    // The tag is set again after the load because the loaded file brings a tag of
                    // its own.
                    layer->Tag = BaseMapTag;
                    layer->SetAnimated(false);
                    addTreeItem(layer, file);
                }
                ++position;
            }
        } else {
            // Without a list, every *.lyr file of the folder loads in name order, and that order
            // is written as the new maps.dat.
            const QStringList names =
                QDir(QString::fromStdString(folder)).entryList({"*.lyr"}, QDir::Files, QDir::Name);
            for (const QString& name : names) {
                const std::string path = folder + "/" + name.toStdString();
                TGlobeLayer* layer = Map->AddLayer("");
                layer->SetIndex(position);
                layer->Tag = BaseMapTag;
                // The list keeps a file that fails now: it may load once mended.
                FLayerFiles.push_back(path);
                if (!load(layer, path))
                    continue;
                layer->SetAnimated(false);
                layer->Tag = BaseMapTag;
                addTreeItem(layer, path);
                // Here position moves only after a successful load. With a.lyr, b.lyr (fails) and
                // c.lyr, a takes index 0 and c takes index 1.
                ++position;
            }
            std::string text;
            for (const std::string& line : FLayerFiles)
                text += line + "\n";
            // The list is written in one step through WriteFileAtomic. It includes the files that
            // failed.
            WriteFileAtomic(listFile, text.data(), text.size());
        }
    } catch (...) {
        Map->EndUpdate();
        throw;
    }
    Map->EndUpdate();
    // 4. The scheme's colours to the new base map.
    ApplyMapColors();
}

void TfrmKvxMain::TreeLayersItemChecked(QTreeWidgetItem* Item, int Column)
{
    // Only top-level items in column 0 stand for layers. Other changes, such as a renamed child,
    // are ignored.
    if (!Item || Column != 0 || Item->parent())
        return;
    // The pointer stored by addTreeItem. Items without one are ignored.
    auto* object = static_cast<TTreeObject*>(Item->data(0, Qt::UserRole).value<void*>());
    if (!object || !object->Layer)
        return;
    TGlobeLayer* layer = object->Layer;
    // Visibility changes first, so a failed save below still leaves the layer shown or hidden as
    // the check box says.
    layer->SetVisible(Item->checkState(0) == Qt::Checked);
    // The switch is kept in the layer's own file, so it survives the next
    // start. Only a layer that holds its file's contents may be written: a
    // load-on-demand layer not shown yet is loaded first, and one that does
    // not load (reported by the load) is never saved over its file.
    try {
        // Loading before saving means a load-on-demand layer that has never been shown is not
        // written out empty.
        if (!layer->Loaded())
            layer->Load();
        if (layer->Loaded())
            layer->SaveToFile(object->FileName);
    } catch (const std::exception& e) {
        // A failed save is reported in a message box, and the check state is kept.
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
    }
}

// ---------------------------------------------------------------------------
// Colours

void TfrmKvxMain::ApplyMapColors()
{
    const TMapColorRecord& c = FMapColors;
    // A brush colour lands only on point and polygon presenters. Presenters of any other type are
    // left unchanged.
    auto setBrush = [](TGlobePresenter* p, TColor color) {
        if (auto* point = dynamic_cast<TPointPresenter*>(p))
            point->PointBrush().SetBrushColor(color);
        else if (auto* polygon = dynamic_cast<TPolygonPresenter*>(p))
            polygon->PolygonBrush().SetBrushColor(color);
    };
    // The pen colour goes to the first matching type among point, polyline and polygon presenters.
    auto setPen = [](TGlobePresenter* p, TColor color) {
        if (auto* point = dynamic_cast<TPointPresenter*>(p))
            point->PointPen().SetPenColor(color);
        else if (auto* line = dynamic_cast<TPolylinePresenter*>(p))
            line->PolylinePen().SetPenColor(color);
        else if (auto* polygon = dynamic_cast<TPolygonPresenter*>(p))
            polygon->PolygonPen().SetPenColor(color);
    };
    // Only the base-map layers are recoloured by FeatureID. The window's own presenters are set
    // one by one below.
    for (TGlobeLayer* layer : Map->Layers()) {
        if (layer->Tag != BaseMapTag)
            continue;
        for (TGlobePresenter* p : layer->Presenters()) {
            switch (p->FeatureID) {
            case 1:
                setBrush(p, static_cast<TColor>(c.LakesFillColor));
                setPen(p, static_cast<TColor>(c.LakesOutlineColor));
                break;
            case 2:
                setPen(p, static_cast<TColor>(c.RiversColor));
                break;
            case 3:
                setBrush(p, static_cast<TColor>(c.LandFillColor));
                setPen(p, static_cast<TColor>(c.LandOutLineColor));
                break;
            // Features 8 and 9 get only a title colour and title offset, 1000 and 1100. Their
            // point and line colours stay as the file gave them.
            case 8:
            case 9:
                p->TitleFont().SetFontColor(static_cast<TColor>(c.CitiesColor));
                p->SetTitleOffset(p->FeatureID == 8 ? 1000 : 1100);
                break;
            case 10:
                // Feature 10 is split by presenter type: point presenters get city titles with
                // offset 1300, and any other type gets the road pen.
                if (dynamic_cast<TPointPresenter*>(p)) {
                    p->TitleFont().SetFontColor(static_cast<TColor>(c.CitiesColor));
                    p->SetTitleOffset(1300);
                } else {
                    setPen(p, static_cast<TColor>(c.RoadsColor));
                }
                break;
            case 11:
                setPen(p, static_cast<TColor>(c.RailRoadsColor));
                break;
            default:
                break;
            }
        }
    }
    Map->SelectedBrush.SetBrushColor(static_cast<TColor>(c.SelectionColor));

    // Each presenter is checked for null because LoadMapLayers calls this method, which may run
    // before CreateMapLayers has built them.
    if (FGpsPresenter) {
        FGpsPresenter->PointPen().SetPenColor(static_cast<TColor>(c.GpsColor));
        FGpsPresenter->PointBrush().SetBrushColor(static_cast<TColor>(c.GpsColor));
        FGpsPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.GpsTextColor));
        FGpsPresenter->JetRouteColor = static_cast<TColor>(c.JrteColor);
        FGpsPresenter->VictorAirwayColor = static_cast<TColor>(c.VictorColor);
        FGpsPresenter->JetRouteLabelColor = static_cast<TColor>(c.JrteTextColor);
        FGpsPresenter->VictorAirwayLabelColor = static_cast<TColor>(c.VictorTextColor);
    }
    if (FFixPresenter) {
        // Fixes share the intersections' GPS colours.
        FFixPresenter->PointPen().SetPenColor(static_cast<TColor>(c.GpsColor));
        FFixPresenter->PointBrush().SetBrushColor(static_cast<TColor>(c.GpsColor));
        FFixPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.GpsTextColor));
    }
    if (FNdbPresenter) {
        FNdbPresenter->PointPen().SetPenColor(static_cast<TColor>(c.NdbColor));
        FNdbPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.NdbTextColor));
    }
    if (FVorPresenter) {
        FVorPresenter->PointPen().SetPenColor(static_cast<TColor>(c.VorColor));
        FVorPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.VorTextColor));
    }
    if (FIlsPresenter) {
        FIlsPresenter->PointPen().SetPenColor(static_cast<TColor>(c.IlsColor));
        FIlsPresenter->PointBrush().SetBrushColor(static_cast<TColor>(c.IlsColor));
        FIlsPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.IlsTextColor));
    }
    if (FMarkerPresenter) {
        FMarkerPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.MarkersTextColor));
        FMarkerPresenter->PointPen().SetPenColor(static_cast<TColor>(c.MarkersColor));
        FMarkerPresenter->PointBrush().SetBrushColor(static_cast<TColor>(c.MarkersColor));
    }
    if (FAirportPresenter)
        FAirportPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.AirportsTextColor));
    if (FPlanPresenter) {
        FPlanPresenter->PolylinePen().SetPenColor(static_cast<TColor>(c.FlightPlanColor));
        FPlanPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.FpTextColor));
    }
    if (FCenterPresenter) {
        FCenterPresenter->PolylinePen().SetPenColor(static_cast<TColor>(c.CCColor));
        FCenterPresenter->TitleFont().SetFontColor(static_cast<TColor>(c.CCTextColor));
    }
    {
        // The whole colour record is stored as raw bytes, sizeof(FMapColors) long, under
        // Map/MapColors. The store object is closed at the end of the block, before the redraw.
        ReleaseServiceStore();
        TDataStore store;
        store.WriteBuffer("Map", "MapColors", sizeof(FMapColors), &FMapColors);
    }
    Map->Redraw();
}

void TfrmKvxMain::ApplyMapBaseColors()
{
    // Sets only the background, grid and globe colours, and does not write them to the store as
    // ApplyMapColors does.
    Map->SetColor(static_cast<TColor>(FMapColors.MapBackGroundColor));
    Map->GridPen.SetPenColor(static_cast<TColor>(FMapColors.GridColor));
    Map->SetGlobeColor(static_cast<TColor>(FMapColors.GlobeColor));
    Map->Redraw();
}

// ---------------------------------------------------------------------------
// Projection, grid, symbols

int TfrmKvxMain::CheckedProjection() const
{
    QAction* checked = grpProjection_->checkedAction();
    // Returns the checked projection action's data value, or -1 when none is checked.
    return checked ? checked->data().toInt() : -1;
}

void TfrmKvxMain::mnuCartesianClick(QAction* Sender)
{
    if (!Sender)
        return;
    // The action is checked explicitly so that a call from code, not only from the menu, leaves
    // the menu showing the projection in use.
    Sender->setChecked(true);
    switch (Sender->data().toInt()) {
    case 0:
        // Values 0 to 2 pick one of the map's built-in projections. Values 3 to 7 give the map a
        // new projection model built on it. Any other value only checks the action.
        Map->SetProjection(gpCartesian);
        break;
    case 1:
        Map->SetProjection(gpMercator);
        break;
    case 2:
        Map->SetProjection(gpSpherical);
        break;
    case 3:
        Map->SetProjectionModel(std::make_unique<TEquidistantPrj>(*Map));
        break;
    case 4:
        Map->SetProjectionModel(std::make_unique<TSinusoidalPrj>(*Map));
        break;
    case 5:
        Map->SetProjectionModel(std::make_unique<TPetersPrj>(*Map));
        break;
    case 6:
        Map->SetProjectionModel(std::make_unique<TAlbersEqualAreaConicPrj>(*Map));
        break;
    case 7:
        Map->SetProjectionModel(std::make_unique<TBehrmannCylEqualAreaPrj>(*Map));
        break;
    default:
        break;
    }
}

void TfrmKvxMain::mnuGridInFrontClick(QAction* Sender)
{
    if (!Sender)
        return;
    // As with the projection, the action is checked so the menu matches. Data 0, 1 and 2 put the
    // grid in front, behind, or hide it.
    Sender->setChecked(true);
    switch (Sender->data().toInt()) {
    case 0:
        Map->SetDrawGrid(dgInFront);
        break;
    case 1:
        Map->SetDrawGrid(dgBehind);
        break;
    case 2:
        Map->SetDrawGrid(dgNone);
        break;
    default:
        break;
    }
}

void TfrmKvxMain::SetNavaidSymbols(bool Large)
{
    // Only the VOR and NDB presenters have large symbols. Both are null-checked because
    // CreateMapLayers calls this before anything may have set them.
    if (FVorPresenter)
        FVorPresenter->LargeSymbols = Large;
    if (FNdbPresenter)
        FNdbPresenter->LargeSymbols = Large;
    Map->Redraw();
}

void TfrmKvxMain::SetNavaidLabels(bool PlanOnly)
{
    // FPlanOnly keeps the mode for the rest of the window.
    FPlanOnly = PlanOnly;
    if (FGpsPresenter) {
        FGpsPresenter->FlightPlanOnly = PlanOnly;
        // The intersections always draw their own text, in both modes.
        FGpsPresenter->CustomDrawText = true;
    }
    for (TNavaidPresenter* p : std::initializer_list<TNavaidPresenter*>{FFixPresenter, FMarkerPresenter, FNdbPresenter,
                                                                        FVorPresenter, FIlsPresenter,
                                                                        FTaxiwayPresenter}) {
        if (p) {
            p->FlightPlanOnly = PlanOnly;
            // For these presenters, custom text drawing is on only in plan-only mode.
            p->CustomDrawText = PlanOnly;
        }
    }
    if (FCenterPresenter) {
        FCenterPresenter->FlightPlanOnly = PlanOnly;
        FCenterPresenter->CustomDrawText = PlanOnly;
    }
    if (FApronPresenter) {
        FApronPresenter->FlightPlanOnly = PlanOnly;
        FApronPresenter->CustomDrawText = PlanOnly;
    }
    if (FAirportPresenter) {
        // Airports are always left out of the plan-only filter; only their custom text follows the
        // mode.
        FAirportPresenter->FlightPlanOnly = false;
        FAirportPresenter->CustomDrawText = PlanOnly;
    }
    if (FPlanPresenter)
        FPlanPresenter->SetFlightPlanOnly(PlanOnly);
    Map->Redraw();
}

// ---------------------------------------------------------------------------
// Status bar read-outs

void TfrmKvxMain::ShowMapCenter(int32_t Longitude, int32_t Latitude)
{
    // Skipped while the window starts up.
    if (FStarting)
        return;
    // Off the map the callers pass (180°, 180°), which is no place on the
    // globe: the read-out keeps the last position that was one.
    if (std::abs(int64_t{Latitude}) > GlobeUnitsQuarterTurn)
        return;
    // Globe units become degrees: 270,000,000 / 5,400,000 = 50°.
    const long double lat = Latitude / UnitsPerDegree;
    const long double lon = Longitude / UnitsPerDegree;
    // Without a variation model the read-out shows a variation of 0.
    const long double variation = FMagVar ? FMagVar->GetVariation(lat, lon) : 0;
    QLabel* panel = StatusPanels[0];
    panel->setText(QString::fromStdString(MapCenterText(FCoordinateFormat, lat, lon, variation)));
    // The panel's minimum width is the text's width plus 24 pixels, so the whole read-out fits.
    panel->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(panel->text()) + 24);
    // FMapCenter holds latitude first, then longitude, in degrees. It is updated only for a valid
    // position.
    FMapCenter[0] = lat;
    FMapCenter[1] = lon;
}

void TfrmKvxMain::ShowOriginCenter()
{
    const TScreenPoint origin = Map->GetOrigin();
    TGeoPoint point;
    if (!Map->PixelToGeo(origin.X, origin.Y, point)) {
        // 972,000,000 units are 180 × 5,400,000, so the pair is (180°, 180°). This is the off-map
        // value that ShowMapCenter rejects, because its latitude lies past GlobeUnitsQuarterTurn;
        // the read-out keeps its last position.
        point.Longitude = 972'000'000;
        point.Latitude = 972'000'000;
    }
    ShowMapCenter(point.Longitude, point.Latitude);
}

void TfrmKvxMain::ShowMapScale()
{
    // Panel 2 shows the scale from the map's globe units per inch, and widens like the centre
    // panel.
    QLabel* panel = StatusPanels[2];
    panel->setText(QString::fromStdString(MapScaleText(Map->GetUnitsPerInch())));
    panel->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(panel->text()) + 24);
}

void TfrmKvxMain::MapZoomed()
{
    // n is nautical miles per inch of screen. At 6,750,000 units per inch n is 75, so the grid
    // lines are 5° apart; above 100 NM they are 10° apart, and at 50 NM or less 1° apart.
    const long double n = Map->GetUnitsPerInch() / UnitsPerNauticalMile;
    const int step = n > 100 ? 10 : n > 50 ? 5 : 1;
    Map->SetLatitudeStep(step);
    Map->SetLongitudeStep(step);
}

// ---------------------------------------------------------------------------
// The navigation database

void TfrmKvxMain::ClearNavDatabase()
{
    // Nothing to clear before the map exists.
    if (!Map)
        return;
    // The panels' items point into the objects about to go.
    TreeCurrentNavaid->clear();
    TreeDpStar->clear();
    // Cleared together with the panel it belongs to.
    dpStarFailed_ = nullptr;
    Map->BeginUpdate();
    // Every navaid layer is emptied inside one update batch; the presenters and layers themselves
    // stay.
    ClearLayerObjects(Map, FGpsLayer);
    ClearLayerObjects(Map, FFixLayer);
    ClearLayerObjects(Map, FNdbLayer);
    ClearLayerObjects(Map, FVorLayer);
    ClearLayerObjects(Map, FAirportLayer);
    ClearLayerObjects(Map, FIlsLayer);
    ClearLayerObjects(Map, FMarkerLayer);
    ClearLayerObjects(Map, FApronLayer);
    ClearLayerObjects(Map, FTaxiwayLayer);
    ClearLayerObjects(Map, FCenterLayer);
    // The index points at the objects just freed, so it is emptied with them, and the region list
    // goes too.
    if (FNavIndex)
        FNavIndex->Clear();
    FRegions.clear();
    // The plug-ins' copies of the intersections' records go with them.
    DropGpsRecordBlocks();
    Map->EndUpdate();
}

void TfrmKvxMain::TrimNavLayers()
{
    // After a load the index's capacity is cut down to its count and each layer trims its object
    // storage, so nothing spare is kept.
    if (FNavIndex)
        FNavIndex->SetCapacity(FNavIndex->Count());
    for (TGlobeLayer* layer : std::initializer_list<TGlobeLayer*>{FGpsLayer, FFixLayer, FNdbLayer, FVorLayer,
                                                                 FAirportLayer, FIlsLayer, FMarkerLayer,
                                                                 FApronLayer, FTaxiwayLayer, FCenterLayer})
        if (layer)
            layer->TrimObjects();
}

bool TfrmKvxMain::NavLayersEmpty() const
{
    // A layer that has not been created counts as empty.
    const std::initializer_list<const TGlobeLayer*> layers = {FGpsLayer, FFixLayer, FNdbLayer, FVorLayer,
                                                              FAirportLayer, FIlsLayer, FMarkerLayer,
                                                              FApronLayer, FTaxiwayLayer, FCenterLayer};
    for (const TGlobeLayer* layer : layers)
        if (layer && layer->ObjectCount() > 0)
            return false;
    return true;
}

bool TfrmKvxMain::SaveStartupDatabase()
{
    // An empty set of layers (nothing loaded, or every file failed) never
    // replaces the start-up database the user had.
    if (NavLayersEmpty())
        return false;
    // The qualified name calls the free function of the same name, not this method.
    return ::SaveStartupDatabase(NavaidPresenters());
}

int TfrmKvxMain::LoadDatabaseFiles(const std::vector<std::string>& Files)
{
    // Every file is checked before the layers are emptied: when none of
    // them would load, the database on the map stays as it was (each
    // failing file has shown its error by then).
    std::vector<std::string> readable;
    // A file counts as readable when CheckNavDatabase returns 0. A file that passes the check may
    // still fail LoadNavDatabase below, so the result can be lower than readable.size().
    for (const std::string& file : Files)
        if (CheckNavDatabase(file) == 0)
            readable.push_back(file);
    if (readable.empty())
        return 0;
    // The old database goes only once at least one file passed the check.
    ClearNavDatabase();
    int loaded = 0;
    // Every file loads into the same layers, index and region list. With two readable files, both
    // add their objects.
    for (const std::string& file : readable)
        if (LoadNavDatabase(file, NavaidPresenters(), *FNavIndex, FRegions) == 0)
            ++loaded;
    TrimNavLayers();
    if (FFlightPlan)
        FFlightPlan->SetNavIndex(FNavIndex.get());
    if (loaded > 0)
        SaveStartupDatabase();
    Map->Redraw();
    return loaded;
}

bool TfrmKvxMain::QuerySaveDatabase()
{
    // Returns true, and so lets the caller go on, when nothing has changed or the user declines to
    // save. After a save it returns true only when the save cleared the modified flag. A cancelled
    // or failed save gives false, and the caller stops.
    if (!FDatabaseModified || AskQuestion("Current database has been modified. Save it?", false) != IDYES)
        return true;
    mnuSaveDatabaseClick();
    return !FDatabaseModified;
}

void TfrmKvxMain::DropFiles(const std::vector<std::string>& Files)
{
    // Files that hold no database are passed over; only a drop that could
    // replace the database asks about saving it.
    std::vector<std::string> databases;
    // Only files whose container kind is a navigation database take part. Any other dropped file
    // is passed over without a message.
    for (const std::string& file : Files)
        if (GetContainerFileKind(file) == ckNavDatabase)
            databases.push_back(file);
    if (databases.empty() || !QuerySaveDatabase())
        return;
    if (LoadDatabaseFiles(databases) > 0)
        FDatabaseModified = false;
}

void TfrmKvxMain::mnuOpenClick()
{
    if (!QuerySaveDatabase())
        return;
    TFileDialogAnswer answer;
    if (!AskForFiles({"OpenDialog", "Open", "KVX Databases (*.kvx4)|*.kvx4|All files (*.*)|*.*", "kvx4",
                      "ActionOpenDataBase", false, true},
                     answer))
        return;
    // The repaint clears the dialog's trace from the window before the load, which can take a
    // while.
    repaint();
    const std::vector<std::string>& files = answer.Files;
    // Files already in the recent list are not added again, so they keep their place in it.
    for (const std::string& file : files)
        if (!mruDb.Contains(file))
            mruDb.Add(file);
    RefreshMruMenus();
    // The folder of the first chosen file is remembered for the next Open dialog.
    StoreDialogFolder("ActionOpenDataBase", files.front(), true);
    if (LoadDatabaseFiles(files) > 0)
        FDatabaseModified = false;
}

void TfrmKvxMain::mruDbClick(const std::string& FileName)
{
    if (!QuerySaveDatabase())
        return;
    // A single-file load: the old database stays when the file fails its check.
    const bool loaded = LoadDatabaseFiles({FileName}) > 0;
    // The entry moves to the top even when its file has gone.
    mruDb.Add(FileName);
    RefreshMruMenus();
    if (loaded)
        FDatabaseModified = false;
}

void TfrmKvxMain::mnuSaveDatabaseClick()
{
    TFileDialogAnswer answer;
    if (!AskForFiles({"SaveDialog", "Save database", "KVX Databases (*.kvx4)|*.kvx4|All files (*.*)|*.*", "kvx4",
                      "ActionSaveDataBase", true, false},
                     answer))
        return;
    // SaveNavDatabase returns 0 on success, and only then is the database unmodified. The folder
    // is remembered even when the save fails.
    if (SaveNavDatabase(answer.Files.front(), NavaidPresenters()) == 0)
        FDatabaseModified = false;
    StoreDialogFolder("ActionSaveDataBase", answer.Files.front());
}
