// dbscreens: the README's pictures of the navigation data tools. Run under
// Xvfb with the sample database in the data folder and a procedure file for
// KSEA in the program folder (scripts/screenshots.sh does all three): it
// picks Seattle-Tacoma on the map, which fills the current-navaid and
// procedure panels (NavPanels.png), then finds "sea" in the database and
// shows the database window with the airport's details (Database.png).
//
// Usage: dbscreens OUTDIR
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "app/main.h"
#include "tools/screens/settle.h"
#include "app/main_startup.h"
#include "core/ui/LabeledEdit.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/find.h"
#include "platform/dialogs.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbscreens OUTDIR\n");
        return 2;
    }
    const std::string outDir = argv[1];
    int failures = 0;
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.Started = [&](TfrmKvxMain& Main) {
        Main.move(0, 0);
        Main.resize(1260, 820);
        TAirportObject* ksea = nullptr;
        for (TGlobeObject* o : Main.AirportLayer()->Objects())
            if (o->Title == "KSEA")
                ksea = static_cast<TAirportObject*>(o);
        if (!ksea) {
            std::fprintf(stderr, "dbscreens: the sample database is not loaded\n");
            ++failures;
            Main.close();
            return;
        }
        // The two panels side by side, the procedures on the right.
        Main.addDockWidget(Qt::RightDockWidgetArea, Main.DpStarDockPanel);
        Main.DpStarDockPanel->show();
        Main.CurrentNavaidDockPanel->show();
        Main.CurrentNavaidDockPanel->raise();
        Main.resizeDocks({Main.CurrentNavaidDockPanel, Main.DpStarDockPanel}, {330, 360}, Qt::Horizontal);
        Settle(500);
        const TGeoPoint at = ksea->GetPoint(0);
        Main.Map->SetZoom(1.0e-4L);
        Main.Map->CenterOn(at.Longitude, at.Latitude);
        Main.Map->SetSelectedObject(ksea);
        Main.ShowCurrentNavaid(ksea);
        Main.FillDpStarTree(ksea);
        Main.ShowMapCenter(at.Longitude, at.Latitude);
        Main.ShowMapScale();
        Settle(1500);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        if (!SavePicture(screen.copy(0, 0, Main.frameGeometry().width(), Main.frameGeometry().height()),
                  outDir + "/NavPanels.png", "dbscreens"))
            ++failures;

        const TModalRunner previous = SetModalRunner([&](QDialog& d) {
            if (auto* find = dynamic_cast<TfrmFindDb*>(&d)) {
                find->edtFind->setText("sea");
                find->grpFilter->SetItemIndex(0);
                find->btnOk->click();
                return find->result();
            }
            auto* form = dynamic_cast<TfrmKvxDb*>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->move(120, 80);
            form->show();
            Settle(300);
            form->FormActivate();
            for (int r = 0; r < form->Rows().Count(); ++r)
                if (form->Source().Object(form->Rows()[r]) == ksea)
                    form->SetSelectedRow(r);
            form->lstNavaidsClick();
            form->lstNavaids->scrollTo(form->lstNavaids->currentIndex());
            Settle(1000);
            if (!SavePicture(form->grab(), outDir + "/Database.png", "dbscreens"))
                ++failures;
            return int(QDialog::Rejected);
        });
        Main.Action("ActionFindDatabase")->trigger();
        SetModalRunner(previous);
        Main.close();
    };
    const int rc = PlannerMain(argc, argv, hooks);
    return rc != 0 ? rc : failures;
}
