// screens: takes the README's pictures of the planner. Run under Xvfb with
// the sample database in the data folder (scripts/screenshots.sh does both):
// it starts the planner as a user would, plans Seattle to Boise with the
// automatic routing, centres the map on the route and saves a picture of the
// window as it opened (Start.png) and one per projection named on the
// command line. The name PlanEditing takes a plan built with the editing
// commands instead: a departure, an airway, the routing, an arrival and an
// approach (PlanEditing.png). "Profile" takes the plan's vertical profile
// window and "PlanPage" the first page of the printed plan (printed to PDF
// and turned into a picture by pdftoppm).
//
// Usage: screens OUTDIR [PROJECTION_ACTION | PlanEditing | Profile | PlanPage ...]   (e.g. ActionSpherical)
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QProcess>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include <QDockWidget>
#include <QTreeWidget>

#include "app/main.h"
#include "tools/screens/settle.h"
#include "app/main_startup.h"
#include "core/kvxmath.h"
#include "core/navdbrec.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "plan/plnobj.h"
#include "plan/ui/lbform.h"
#include "plan/ui/prnflpln.h"
#include "platform/dialogs.h"

namespace {

int AirportIndex(TfrmKvxMain& Main, const char* Icao)
{
    TAirportLayer* layer = Main.AirportLayer();
    for (int i = 0; layer && i < layer->ObjectCount(); ++i)
        if (auto* a = dynamic_cast<TAirportObject*>(layer->GetObject(i)); a && a->Title == Icao)
            return i;
    return -1;
}

// The intersection with an airway segment of two neighbours that lies
// nearest the point (degrees); nullptr without one.
TGpsObject* AirwayNear(TfrmKvxMain& Main, long double Lat, long double Lon, const _tag_rte_rec_v4*& Segment)
{
    TGpsObject* best = nullptr;
    long double bestDistance = 1e30L;
    TGpsLayer* layer = Main.GpsLayer();
    for (int i = 0; layer && i < layer->ObjectCount(); ++i) {
        auto* gps = dynamic_cast<TGpsObject*>(layer->GetObject(i));
        if (!gps)
            continue;
        for (const _tag_rte_rec_v4& s : gps->Segments()) {
            if (!s.PrevIdent || !s.NextIdent)
                continue;
            const long double d = GreatCircleDistance(Lat, Lon, GlobeUnitsToDegrees(gps->Record().Lat),
                                                      GlobeUnitsToDegrees(gps->Record().Lon));
            if (d < bestDistance) {
                bestDistance = d;
                best = gps;
                Segment = &s;
            }
        }
    }
    return best;
}

// Seattle to Boise built with the editing commands: the departure, an
// airway on the way, the arrival and the approach, the gap routed. The
// procedure choices take the first procedure of each list.
bool BuildEditedPlan(TfrmKvxMain& Main, int Sea, int Boi, int Geg)
{
    TFlightPlanObject* plan = Main.FlightPlan();
    plan->Clear();
    plan->InsertNavaid(0, {kcAirport, Sea});
    plan->InsertNavaid(1, {kcAirport, Boi});
    const TModalRunner previous = SetModalRunner([](QDialog& d) {
        if (auto* list = dynamic_cast<TfrmLbForm*>(&d))
            list->ListBox->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    plan->InsertDp();
    // An airway about a third of the way, entered after the departure.
    const _tag_rte_rec_v4* segment = nullptr;
    TGpsObject* node = AirwayNear(Main, 46.4L, -120.3L, segment);
    if (node)
        plan->InsertAirway(*segment, node->Record(), plan->LegCount() - 1);
    plan->InsertStar();
    plan->InsertApproach();
    SetModalRunner(previous);
    plan->AutoRoute();
    if (Geg >= 0)
        plan->SetAlternate(static_cast<TAirportObject*>(Main.AirportLayer()->GetObject(Geg))->Record());
    if (node) {
        // The current-navaid panel shows the airway's intersection.
        Main.Map->SetSelectedObject(node);
        Main.CurrentNavaidDockPanel->show();
        Main.CurrentNavaidDockPanel->raise();
        Main.ShowCurrentNavaid(node);
    }
    return node != nullptr;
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
            if (!SavePicture(shot.copy(0, 0, Main.frameGeometry().width(), Main.frameGeometry().height()), file,
                             "screens"))
                ++failures;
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
            if (name == "PlanEditing") {
                if (sea < 0 || boi < 0 || !BuildEditedPlan(Main, sea, boi, geg)) {
                    std::fprintf(stderr, "screens: no airway for the edited plan\n");
                    ++failures;
                }
                if (QAction* action = Main.Action("ActionSpherical"))
                    action->trigger();
                const auto lon = static_cast<int32_t>(-119.4 * 5400000), lat = static_cast<int32_t>(45.6 * 5400000);
                Main.Map->CenterOn(lon, lat);
                Main.Map->SetZoom(1.9e-5L);
                Main.ShowMapCenter(lon, lat);
                Main.ShowMapScale();
                Main.Map->Redraw();
                shoot(name);
                continue;
            }
            if (name == "Profile") {
                // The window as the command opens it, at its stored size.
                const TModalRunner previous = SetModalRunner([&](QDialog& Dialog) {
                    Dialog.resize(829, 568);
                    Dialog.show();
                    Settle(1500);
                    const std::string file = outDir + "/Profile.png";
                    if (!SavePicture(Dialog.grab(), file, "screens"))
                        ++failures;
                    return int(QDialog::Rejected);
                });
                Main.Action("ActionProfile")->trigger();
                SetModalRunner(previous);
                continue;
            }
            if (name == "PlanPage") {
                // The print dialog's PDF file, then its first page as a picture.
                const std::string pdf = outDir + "/PlanPage.pdf";
                const TModalRunner previous = SetModalRunner([&](QDialog& Dialog) {
                    if (auto* files = dynamic_cast<QFileDialog*>(&Dialog)) {
                        files->selectFile(QString::fromStdString(pdf));
                        return int(QDialog::Accepted);
                    }
                    return dynamic_cast<TfrmPrintFlightPlan*>(&Dialog) ? int(QDialog::Accepted)
                                                                        : int(QDialog::Rejected);
                });
                Main.Action("ActionPrintFlightPlan")->trigger();
                SetModalRunner(previous);
                const int rc = QProcess::execute(
                    QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                 QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                 QString::fromStdString(pdf),
                                                 QString::fromStdString(outDir + "/PlanPage")});
                std::remove(pdf.c_str());
                if (rc != 0) {
                    std::fprintf(stderr, "screens: cannot turn the printed plan into a picture\n");
                    ++failures;
                } else {
                    std::printf("Written %s/PlanPage.png\n", outDir.c_str());
                }
                continue;
            }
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
