// Where the main window's commands sit (menus, the map's menu, tool bars),
// and the map point the insert commands start from before any click.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include <string>
#include <vector>

#include "app/main.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "core/ui/LabeledEdit.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/insgps.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"

namespace {

class MainMenus : public TMainWindowFixture {
protected:
    TScriptedMessageBoxes boxes_;
};

// The actions a menu (with its sub-menus) or a tool bar holds.
std::vector<QAction*> Held(const QWidget* Container)
{
    std::vector<QAction*> actions;
    for (QAction* a : Container->actions()) {
        actions.push_back(a);
        if (const QMenu* sub = a->menu()) {
            const std::vector<QAction*> inner = Held(sub);
            actions.insert(actions.end(), inner.begin(), inner.end());
        }
    }
    return actions;
}

} // namespace

TEST_F(MainMenus, CommandsSitInTheirMenusAndBars)
{
    auto w = Start();
    struct Case {
        const char* container;  // object name of a menu or tool bar
        const char* action;
        bool held;
    };
    const Case cases[] = {
        {"popMap", "ActionInsertVorRadial", true},
        {"popMap", "ActionInsertGpsFix", true},
        {"mnuTools", "ActionInsertVorRadial", true},
        {"mnuTools", "ActionInsertGpsFix", true},
        {"mnuView", "ActionExportview", true},
        {"mnuView", "ActionCopyClip", true},
        {"mnuFile", "ActionExportview", false},
        {"mnuFile", "ActionCopyClip", false},
        {"tbIpc", "ActionTuneFrequency", true},
        {"tbIpc", "ActionIpcMoveTo", true},
        {"tbIpc", "ActionIpcGps", true},
        {"tbIpc", "ActionIpcFlyTo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " " + c.action);
        const QWidget* container = w->findChild<QWidget*>(c.container);
        ASSERT_NE(container, nullptr);
        const std::vector<QAction*> held = Held(container);
        const bool found = std::find(held.begin(), held.end(), w->Action(c.action)) != held.end();
        EXPECT_EQ(found, c.held);
    }
    const auto* ipc = w->findChild<QToolBar*>("tbIpc");
    ASSERT_NE(ipc, nullptr);
    EXPECT_EQ(ipc->windowTitle(), "IPC");
}

// Before the first click on the map, Insert GPS starts from the point under
// the map's rotation centre (the middle of the view), not from a point off
// the globe.
TEST_F(MainMenus, InsertGpsBeforeAnyClickStartsAtTheMapCentre)
{
    auto w = Start(800, 600);
    const TScreenPoint origin = w->Map->GetOrigin();
    TGeoPoint expected;
    ASSERT_TRUE(w->Map->PixelToGeo(origin.X, origin.Y, expected));
    EXPECT_EQ(w->LastMapPoint(), QPoint(origin.X, origin.Y));
    TAnswerDialogs answer([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmInsertGps&>(d);
        form.grpKind->SetItemIndex(1);  // a fix
        form.edtIcaoId->setText("MID");
        form.btnOk->click();
        return form.result();
    });
    w->Action("ActionInsertGpsFix")->trigger();
    ASSERT_EQ(answer.Runs, 1);
    ASSERT_FALSE(w->FixLayer()->Objects().empty());
    auto* fix = dynamic_cast<TFixObject*>(w->FixLayer()->Objects().back());
    ASSERT_NE(fix, nullptr);
    // Within the second of arc (1,500 units) the preset text keeps.
    EXPECT_NEAR(fix->Record().Lat, expected.Latitude, 1500);
    EXPECT_NEAR(fix->Record().Lon, expected.Longitude, 1500);
}
