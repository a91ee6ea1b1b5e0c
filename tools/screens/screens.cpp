// screens: takes the README's pictures of the planner. Run under Xvfb with
// the sample database in the data folder (scripts/screenshots.sh does both):
// it starts the planner as a user would, plans Seattle to Boise with the
// automatic routing, centres the map on the route and saves a picture of the
// window as it opened (Start.png) and one per projection named on the
// command line.
//
// Usage: screens OUTDIR [PROJECTION_ACTION ...]   (e.g. ActionSpherical)
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main.h"
#include "tools/screens/settle.h"
#include "app/main_startup.h"
#include "core/navdbrec.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"

namespace {

int AirportIndex(TfrmKvxMain& Main, const char* Icao)
{
    TAirportLayer* layer = Main.AirportLayer();
    for (int i = 0; layer && i < layer->ObjectCount(); ++i)
        if (auto* a = dynamic_cast<TAirportObject*>(layer->GetObject(i)); a && a->Title == Icao)
            return i;
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screens OUTDIR [PROJECTION_ACTION ...]\n");
        return 2;
    }
    const std::string outDir = argv[1];
    std::vector<std::string> projections;
    for (int i = 2; i < argc; ++i)
        projections.emplace_back(argv[i]);
    if (projections.empty())
        projections.emplace_back("ActionSpherical");

    int failures = 0;
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.Started = [&](TfrmKvxMain& Main) {
        Main.move(0, 0);
        Main.resize(1260, 820);
        const auto shoot = [&](const std::string& Name) {
            Settle(1500);
            const std::string file = outDir + "/" + Name + ".png";
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            if (shot.isNull() || !shot.copy(0, 0, Main.frameGeometry().width(), Main.frameGeometry().height())
                                       .save(QString::fromStdString(file))) {
                std::fprintf(stderr, "screens: cannot save %s\n", file.c_str());
                ++failures;
            } else {
                std::printf("Written %s\n", file.c_str());
            }
        };
        // The window as it opens: the whole world on the base map.
        shoot("Start");
        TFlightPlanObject* plan = Main.FlightPlan();
        const int sea = AirportIndex(Main, "KSEA"), boi = AirportIndex(Main, "KBOI"), geg = AirportIndex(Main, "KGEG");
        if (plan && sea >= 0 && boi >= 0) {
            plan->InsertNavaid(0, {kcAirport, sea});
            plan->InsertNavaid(1, {kcAirport, boi});
            plan->AutoRoute();
            if (geg >= 0)
                plan->SetAlternate(static_cast<TAirportObject*>(Main.AirportLayer()->GetObject(geg))->Record());
        } else {
            std::fprintf(stderr, "screens: the sample database is not loaded\n");
            ++failures;
        }
        for (const std::string& name : projections) {
            if (QAction* action = Main.Action(name))
                action->trigger();
            // Between Seattle and Boise, about 450 NM across the map.
            const auto lon = static_cast<int32_t>(-119.6 * 5400000), lat = static_cast<int32_t>(45.6 * 5400000);
            Main.Map->CenterOn(lon, lat);
            Main.Map->SetZoom(name == "ActionMercator" ? 1.3e-5L : 1.6e-5L);
            Main.ShowMapCenter(lon, lat);
            Main.ShowMapScale();
            Main.Map->Redraw();
            shoot(name.substr(6));
        }
        if (plan)
            plan->SetModified(false);
        Main.close();
    };
    const int rc = PlannerMain(argc, argv, hooks);
    return rc != 0 ? rc : failures;
}
