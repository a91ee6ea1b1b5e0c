// wizscreens: the README's pictures of the database builder. Run under Xvfb
// with an empty data folder and the sample scenery (scripts/screenshots.sh
// makes both): it writes a Wine prefix whose registry names the sample as
// an installed FSX, then pictures the simulator choice (DbWizSelect.png),
// the main window over the sample's areas (DbWizMain.png), the progress
// window at the end of a scan (DbWizProgress.png) and the about window
// (DbWizAbout.png).
//
// Usage: wizscreens OUTDIR SAMPLE_FOLDER
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ui/about.h"
#include "dbwiz/dbwizmain.h"
#include "dbwiz/progress.h"
#include "dbwiz/selectsim.h"
#include "platform/dialogs.h"
#include "tools/screens/settle.h"

namespace {

namespace fs = std::filesystem;


// A prefix with drive C: and the sample linked in as C:\FSX, registered
// as FSX's setup folder for all users.
bool MakePrefix(const std::string& Prefix, const std::string& Sample)
{
    std::error_code ec;
    fs::create_directories(Prefix + "/drive_c", ec);
    fs::create_directories(Prefix + "/dosdevices", ec);
    fs::create_directory_symlink("../drive_c", Prefix + "/dosdevices/c:", ec);
    fs::create_directory_symlink(fs::absolute(Sample), Prefix + "/drive_c/FSX", ec);
    std::ofstream reg(Prefix + "/system.reg");
    reg << "WINE REGISTRY Version 2\n\n"
           "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\10.0] 1700000000\n"
           "\"SetupPath\"=\"C:\\\\FSX\\\\\"\n";
    return reg.good() && fs::is_directory(Prefix + "/drive_c/FSX");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wizscreens OUTDIR SAMPLE_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Korvex database builder"));
    const std::string outDir = argv[1];
    QTemporaryDir scratch;
    const std::string prefix = scratch.path().toStdString() + "/prefix";
    if (!scratch.isValid() || !MakePrefix(prefix, argv[2])) {
        std::fprintf(stderr, "wizscreens: cannot make the Wine prefix\n");
        return 1;
    }
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    int failures = 0;
    auto shoot = [&](QWidget& Window, const char* Name) {
        Window.show();
        Settle(600);
        if (!SavePicture(Window.grab(), outDir + "/" + Name, "wizscreens"))
            ++failures;
    };

    SetModalRunner([&](QDialog& Dialog) {
        shoot(Dialog, "DbWizSelect.png");
        Dialog.hide();
        return int(QDialog::Accepted);
    });
    std::string folder;
    if (SelectSimulatorFolder(folder) != QDialog::Accepted)
        return 1;

    TfrmDbWizMain main;
    main.SetSimulatorFolder(folder);
    main.LoadAreas();
    main.move(120, 80);
    if (main.lstAreas->topLevelItemCount() > 0)
        main.lstAreas->setCurrentItem(main.lstAreas->topLevelItem(0));
    shoot(main, "DbWizMain.png");

    SetModalRunner([&](QDialog& Dialog) {
        auto& progress = static_cast<TfrmProgress&>(Dialog);
        progress.show();
        QElapsedTimer timer;
        timer.start();
        while (!progress.Finished() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shoot(progress, "DbWizProgress.png");
        progress.hide();
        return int(QDialog::Accepted);
    });
    main.StartScan(folder, scratch.path().toStdString() + "/sample.kvx4");

    SetModalRunner([&](QDialog& Dialog) {
        shoot(Dialog, "DbWizAbout.png");
        Dialog.hide();
        return int(QDialog::Accepted);
    });
    main.btnAboutClick();
    SetModalRunner({});
    return failures == 0 ? 0 : 1;
}
