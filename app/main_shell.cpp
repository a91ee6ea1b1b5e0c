// The main window's shell commands: the Toolbars dialog, the What's-this
// mode over the window's help contexts, and the new-version check with its
// question.
//
// Help contexts (pages "ctx<n>.html" of the help folder): the main window
// 10 (F1); the commands by menu: File 100, View 200, Flight Plan 300,
// Database 400, Map 500, Tools 600, Help 700; the controls: the map 1000,
// the flight-plan panel 1010, the map layers 1020, the current navaid 1030,
// the DP/STAR explorer 1040. The status bar has none.
#include "app/main.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <set>

#include "core/ui/about.h"
#include "app/mainhelpers.h"
#include "app/newver/mgetnewver.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "map/ui/Globe3.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

namespace {

const char* const HelpContextProperty = "helpContext";

void SetHelpContext(QObject* Object, int Context)
{
    if (Object)
        Object->setProperty(HelpContextProperty, Context);
}

// Gives every command of a menu and its sub-menus the menu's context,
// unless an earlier menu gave it one.
void SetMenuHelpContext(QMenu* Menu, int Context)
{
    for (QAction* action : Menu->actions()) {
        if (action->isSeparator())
            continue;
        if (!action->property(HelpContextProperty).isValid())
            SetHelpContext(action, Context);
        if (QMenu* sub = action->menu())
            SetMenuHelpContext(sub, Context);
    }
}

}  // namespace

void TfrmKvxMain::CreateShell()
{
    // Commands: by the top menu they appear in.
    const std::pair<const char*, int> menus[] = {
        {"mnuFile", 100}, {"mnuView", 200}, {"mnuFlightPlan", 300}, {"mnuDatabase", 400},
        {"mnuMap", 500},  {"mnuTools", 600}, {"mnuHelp", 700},
    };
    for (QAction* top : menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        for (const auto& [name, context] : menus)
            if (menu->objectName() == name) {
                SetHelpContext(top, context);
                SetMenuHelpContext(menu, context);
            }
    }
    // Controls: their context covers their children.
    SetHelpContext(Map, 1000);
    SetHelpContext(PlanDockPanel, 1010);
    SetHelpContext(LayersDockPanel, 1020);
    SetHelpContext(CurrentNavaidDockPanel, 1030);
    SetHelpContext(DpStarDockPanel, 1040);

    // The tool bars as built are the designed layout.
    for (QToolBar* tb : toolBars_) {
        TBarState bar{tb->objectName().toStdString(), tb->windowTitle().toStdString(), true, {}};
        for (QAction* action : tb->actions())
            if (!action->isSeparator() && !action->objectName().isEmpty())
                bar.Items.push_back({action->objectName().toStdString(), true});
        designedBars_.push_back(std::move(bar));
    }
    barLayout_ = designedBars_;

    getNewVer_ = std::make_unique<TmGetNewVer>();
    // A failed download still runs the file check, which finds nothing.
    getNewVer_->FailureDlg = false;
    getNewVer_->OnNewVersion = [this](TmGetNewVer& Sender, const std::string& Version) {
        GetNewVerNewVersion(Sender, Version);
    };
    OnVersionCheck = [this] { StartVersionCheck(); };
}

// ---------------------------------------------------------------------------
// Toolbars

TBarLayout TfrmKvxMain::BarLayout() const
{
    TBarLayout layout = barLayout_;
    for (TBarState& bar : layout)
        for (QToolBar* tb : toolBars_)
            if (tb->objectName().toStdString() == bar.Name)
                bar.Visible = !tb->isHidden();
    return layout;
}

void TfrmKvxMain::ApplyBarLayout(const TBarLayout& Layout)
{
    barLayout_ = MergeBarLayout(designedBars_, Layout, [this](const std::string& Name) { return Action(Name); });
    for (const TBarState& bar : barLayout_) {
        for (QToolBar* tb : toolBars_) {
            if (tb->objectName().toStdString() != bar.Name)
                continue;
            tb->clear();
            for (const TBarItem& item : bar.Items)
                if (item.Visible)
                    tb->addAction(Action(item.Action));
            tb->setVisible(bar.Visible);
        }
    }
}

void TfrmKvxMain::ActionViewToolbarsExecute()
{
    // Every command of the action list but the sub-menus, by caption.
    static const std::set<std::string> submenus = {
        "ActionFile", "ActionFlightPlan", "ActionView", "ActionNavaids", "ActionZoom", "ActionLookAndFeel",
        "ActionDatabase", "ActionMap", "ActionScrollBarsMenu", "ActionGrid", "ActionProjection", "ActionRotate",
        "ActionTools", "ActionOptions", "ActionColors", "ActionCoordinatesMode", "ActionConnection",
        "ActionLogBook", "ActionHelp", "ActionSendToPlan", "ActionLegs", "ActionAlternate", "ActionAltitudeMode",
        "ActionDpStar", "ActionAutoRoute", "ActionRecentPlans", "ActionTrackManager", "ActionSendToPlan2"};
    std::vector<TBarCommand> commands;
    for (const auto& [name, action] : actions_)
        if (!submenus.count(name))
            commands.push_back({name, action->text().remove('&').toStdString()});
    std::stable_sort(commands.begin(), commands.end(),
                     [](const TBarCommand& a, const TBarCommand& b) { return a.Caption < b.Caption; });

    TfrmToolbars dialog(this, BarLayout(), designedBars_, std::move(commands));
    if (RunModal(dialog) == QDialog::Accepted)
        ApplyBarLayout(dialog.Layout());
}

// ---------------------------------------------------------------------------
// What's this

int TfrmKvxMain::HelpContextOf(const QObject* Object)
{
    return Object ? Object->property(HelpContextProperty).toInt() : 0;
}

void TfrmKvxMain::ActionWhatsThisExecute()
{
    RunWhatsThisMode(&TfrmKvxMain::HelpContextOf);
}

// ---------------------------------------------------------------------------
// New-version check

void TfrmKvxMain::StartVersionCheck()
{
    std::string address;
    {
        ReleaseServiceStore();
        TDataStore store;
        address = store.ReadString("GetNewVer", "URLCurrVerFile", "");
    }
    getNewVer_->URLCurrVerFile = address;
    getNewVer_->Check();
}

void TfrmKvxMain::GetNewVerNewVersion(TmGetNewVer&, const std::string& NewVersion)
{
    const std::string text = Format("A new KVX version is available (%s). Do you wish to go to KVX site now?",
                                    {NewVersion});
    if (ShowMessageBox(text, FAppTitle, MB_YESNO | MB_ICONQUESTION) == IDYES)
        TfrmAbout::OpenWebSite();
}
