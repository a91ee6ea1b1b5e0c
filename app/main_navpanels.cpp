// The main window's two navaid panels: the current-navaid panel, refilled
// whenever the user picks a navaid on the map, and the procedure panel
// ("DP-STAR Explorer"), refilled for a picked airport; focusing a procedure
// waypoint centres the map on it. The trees themselves are built by
// navdbtools (navdbtools/ui/navpanels.h).
#include "app/main.h"

#include <QDockWidget>
#include <QTreeWidget>

#include "core/kvxutils.h"
#include "map/navaids.h"
#include "platform/msgbox.h"
#include "navdbtools/ui/navpanels.h"

void TfrmKvxMain::ConnectNavPanels()
{
    connect(TreeDpStar, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { TreeDpStarItemFocused(item); });
}

void TfrmKvxMain::ShowCurrentNavaid(TGlobeObject* Object)
{
    TreeCurrentNavaid->clear();
    // A closed panel is not filled; one behind another tab is.
    if (!Object || CurrentNavaidDockPanel->isHidden())
        return;
    TNavPanelContext context;
    context.DecimalMinutes = FCoordinateFormat == 1;
    context.MagVar = FMagVar.get();
    context.IlsLayer = FIlsLayer;
    context.CountryName = [this](uint16_t Region) { return GetCountryName(Region); };
    FillCurrentNavaidTree(*TreeCurrentNavaid, Object, context);
}

void TfrmKvxMain::FillDpStarTree(TAirportObject* Airport)
{
    const std::string error = FillDpStarTreeWidget(*TreeDpStar, Airport, FCoordinateFormat == 1);
    // A pick fills the panel on the press and again on the release: a file
    // that does not read is reported once, until another airport (or none)
    // is shown.
    if (!error.empty() && (Airport != dpStarFailed_ || error != dpStarError_))
        ShowMessageBox(error, FAppTitle, MB_OK | MB_ICONERROR);
    dpStarFailed_ = error.empty() ? nullptr : Airport;
    dpStarError_ = error;
}

void TfrmKvxMain::TreeDpStarItemFocused(QTreeWidgetItem* Item)
{
    int32_t lat = 0;
    int32_t lon = 0;
    if (!NavPanelItemPoint(Item, lat, lon))
        return;
    // The centre read-out shows the point and keeps it, except while the
    // window is still starting.
    CenterMapOn(lon, lat);
}
