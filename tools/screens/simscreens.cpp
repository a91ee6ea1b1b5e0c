// simscreens: the README's picture of the simulator link. Run under Xvfb
// with the sample database in the data folder and tools/scriptedsim's
// simserver serving its aircraft on the default FSUIPC port (scripts/
// screenshots.sh does all three): it starts the planner with the in-flight
// panel, switches the link on, keeps the aircraft centred on the map, shows
// the panel beside it and saves the screen as InFlight.png.
//
// Usage: simscreens OUTDIR
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <string>

#include "simlink/ui/frmipc.h"
#include "app/main.h"
#include "app/main_startup.h"
#include "core/kvxstore.h"
#include "map/ui/Globe3.h"
#include "tools/screens/settle.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: simscreens OUTDIR\n");
        return 2;
    }
    const std::string outDir = argv[1];
    int failures = 0;
    {
        // Keep the aircraft centred from the start, and place the panel.
        TDataStore store;
        store.WriteBool("IpcForm", "chkCenterOnMap", true);
        store.WriteInteger("IpcForm", "Left", 880);
        store.WriteInteger("IpcForm", "Top", 420);
    }
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.CreateInFlightPanel = [](TfrmKvxMain&) { CreateIpcForm(); };
    hooks.DestroyInFlightPanel = [] { FreeIpcForm(); };
    hooks.Started = [&](TfrmKvxMain& Main) {
        Main.move(0, 0);
        Main.resize(1260, 820);
        Main.Map->SetZoom(6e-5L);
        Main.Action("ActionIpcLink")->trigger();
        // The connection opens off the window's thread.
        for (int i = 0; i < 50 && Main.SimLinkOpening(); ++i)
            Settle(100);
        if (!Main.IpcThread()) {
            std::fprintf(stderr, "simscreens: no link (is simserver running?)\n");
            ++failures;
            Main.close();
            return;
        }
        Main.Action("ActionIpcGps")->trigger();
        for (int i = 0; i < 50 && IpcForm->Sample().Year == 0; ++i)
            Settle(100);
        const TSimSampleRecord& s = IpcForm->Sample();
        Main.CenterMapOn(static_cast<int32_t>(s.Longitude * 5400000), static_cast<int32_t>(s.Latitude * 5400000));
        Settle(1500);
        const QPixmap shot = QApplication::primaryScreen()->grabWindow(0, 0, 0, 1260, 820);
        const std::string file = outDir + "/InFlight.png";
        if (!SavePicture(shot, file, "simscreens"))
            ++failures;
        Main.Action("ActionIpcLink")->trigger();
        Main.close();
    };
    const int rc = PlannerMain(argc, argv, hooks);
    return rc != 0 ? rc : (failures == 0 ? 0 : 1);
}
