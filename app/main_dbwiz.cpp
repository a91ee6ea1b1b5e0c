// File > New: the database builder, a program of its own beside the planner.
// The planner starts it and goes on; the two share only files.
#include "app/main.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <system_error>

#include "platform/folders.h"
#include "platform/msgbox.h"

void TfrmKvxMain::ActionDbWizExecute()
{
    const std::string path = ProgramFilePath("kvxdbwiz");
    std::error_code ec;
    // Started detached: the builder outlives the planner's window and nobody
    // waits for it or reads its output.
    if (std::filesystem::is_regular_file(path, ec) &&
        QProcess::startDetached(QString::fromStdString(path), {}))
        return;
    PlatformMessageBox(this, "Cannot create database. Kvxdbwiz.exe not found in KVX path!", ApplicationTitle(),
                       MB_ICONERROR);
}
