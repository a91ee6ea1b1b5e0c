// The database builder's executable: choose the simulator, then the main
// window over its scenery areas until it closes.
#include <QApplication>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>

#include "core/kvxutils.h"
#include "dbwiz/dbwizmain.h"
#include "dbwiz/selectsim.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

int main(int argc, char** argv)
{
    // Set before and again after QApplication, which can reset the locale from the environment;
    // the "C" numeric locale keeps '.' as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    InstallQtMessageBoxSink();
    try {
        TFileVersionInfo info;
        // ProductName is used only when the version data was read and the name is not empty.
        app.setApplicationDisplayName(ReadVersionInfo(info) && info.ProductName[0]
                                          ? QString::fromLocal8Bit(info.ProductName)
                                          : QStringLiteral("Korvex database builder"));
        std::string folder;
        // A cancelled simulator choice ends the program with 0 and no main window.
        if (SelectSimulatorFolder(folder) != QDialog::Accepted) return 0;
        TfrmDbWizMain main;
        main.SetSimulatorFolder(folder);
        // Needs the folder from the line above; the constructor has already restored the settings.
        main.LoadAreas();
        main.show();
        return app.exec();
    } catch (const std::exception& e) {
        // Any exception ends the program with an error box and exit code 1.
        PlatformMessageBox(nullptr, e.what(), QApplication::applicationDisplayName().toStdString(), MB_ICONERROR);
    } catch (...) {
        PlatformMessageBox(nullptr, "", QApplication::applicationDisplayName().toStdString(), MB_ICONERROR);
    }
    return 1;
}
