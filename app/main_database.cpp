// The main window's database commands: View Database and Find in Database
// open the database window over the loaded navaids, lent to it for the
// modal call together with the plan, the variation model and a settings
// store. The window reaches back through a small host adapter (map view,
// view switches, centring, coordinate format, the list of legs).
#include "app/main.h"

#include <QAction>

#include "app/mapmouse.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/find.h"
#include "plan/ui/navloglist.h"
#include "platform/dialogs.h"

namespace {

// The view command that shows the map layer of a navaid kind; nullptr for
// a kind without one.
const char* ViewActionOfKind(int Kind)
{
    switch (Kind) {
    case kcNdb: return "ActionViewNdb";
    case kcIls: return "ActionViewIls";
    case kcVor: return "ActionViewVor";
    case kcAirport: return "ActionViewAirports";
    case kcGps: return "ActionViewGps";
    case kcJetRoute: return "ActionViewJRoutes";
    case kcVictorAirway: return "ActionViewVictor";
    case kcFix: return "ActionViewFixes";
    default: return nullptr;
    }
}

} // namespace

class TMainDbHost : public IKvxDbHost {
public:
    explicit TMainDbHost(TfrmKvxMain& W) : w_(W) {}

    bool NavaidKindShown(int Kind) override
    {
        const char* name = ViewActionOfKind(Kind);
        const QAction* action = name ? w_.Action(name) : nullptr;
        return !action || action->isChecked();
    }
    bool ObjectInView(TGlobeObject& Object) override { return ObjectInMapView(*w_.Map, Object); }
    void CenterMapOn(int32_t Longitude, int32_t Latitude) override { w_.CenterMapOn(Longitude, Latitude); }
    uint8_t CoordinateFormat() override { return w_.CoordinateFormat(); }
    QObject* LegList() override { return w_.lstPlan; }
    bool AskXmlExportFile(const std::string& InitialFolder, std::string& FileName) override
    {
        TfrmKvxMain::TFileDialogRequest request;
        request.ObjectName = "SaveDialog";
        request.Filter = "XML files (*.xml)|*.xml|All files (*.*)|*.*";
        request.DefaultExt = "xml";
        request.Save = true;
        request.InitialFolder = InitialFolder;
        TfrmKvxMain::TFileDialogAnswer answer;
        if (!w_.AskForFiles(request, answer))
            return false;
        FileName = answer.Files.front();
        return true;
    }

private:
    TfrmKvxMain& w_;
};

void TfrmKvxMain::ShowDatabase(const std::string& Query, int Mode)
{
    ReleaseServiceStore();
    TDataStore store;
    if (mouse_)
        mouse_->HideMapHint();
    TMainDbHost host(*this);
    TfrmKvxDb form(this);
    form.OnHelp = [this](int Context) { ShowHelpContext(Context); };
    form.SetMainForm(&host);
    form.SetFilter(Query, Mode);
    form.SetFlightPlan(FFlightPlan);
    form.SetNavLayer(FIlsLayer, kcIls);
    form.SetNavLayer(FVorLayer, kcVor);
    form.SetNavLayer(FNdbLayer, kcNdb);
    form.SetNavLayer(FAirportLayer, kcAirport);
    form.SetNavLayer(FGpsLayer, kcGps);
    form.SetNavLayer(FFixLayer, kcFix);
    form.SetMagVar(FMagVar.get());
    form.SetDataStore(&store);
    form.SetNavIndex(FNavIndex.get());
    RunModal(form);
    UpdateActions();
}

void TfrmKvxMain::mnudbDatabaseClick()
{
    ShowDatabase({}, smNone);
}

void TfrmKvxMain::mnuFindDbClick()
{
    std::string text;
    int method = 0;
    {
        ReleaseServiceStore();
        TfrmFindDb find;
        if (RunModal(find) != QDialog::Accepted)
            return;
        text = find.GetSearchText();
        method = find.FindMethod;
    }
    // The window keeps every search text lower-cased; a regular expression
    // is handed over as typed.
    ShowDatabase(text, method);
}
