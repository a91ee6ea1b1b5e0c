// The one file dialog of the main window's commands: Qt's own dialog rather
// than the desktop's, so that it looks the same everywhere and a test can
// answer it through the modal seam (platform/dialogs.h).
#include "app/main.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "app/mainconsts.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/filefilters.h"
#include "platform/dialogs.h"


bool TfrmKvxMain::AskForFiles(const TFileDialogRequest& Request, TFileDialogAnswer& Answer)
{
    std::string folder = Request.InitialFolder;
    if (!Request.FolderKey.empty()) {
        ReleaseServiceStore();
        TDataStore store;
        folder = store.ReadString(FormSection, Request.FolderKey, "");
    }
    QFileDialog dialog(this, QString::fromStdString(Request.Title), QString::fromStdString(folder));
    dialog.setObjectName(QString::fromLatin1(Request.ObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList shown;
    const QStringList filters = FileDialogNameFilters(Request.Filter, shown);
    dialog.setNameFilters(filters);
    if (Request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(Request.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dialog.setDefaultSuffix(QString::fromStdString(Request.DefaultExt));
    if (!Request.FileName.empty())
        dialog.selectFile(QString::fromStdString(Request.FileName));
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    Answer.Files.clear();
    for (const QString& file : chosen)
        Answer.Files.push_back(file.toStdString());
    // Depending on the Qt version the dialog names the chosen filter in full
    // or as shown.
    const QString chosenFilter = dialog.selectedNameFilter();
    qsizetype index = filters.indexOf(chosenFilter);
    if (index < 0)
        index = shown.indexOf(chosenFilter);
    Answer.FilterIndex = index < 0 ? 1 : static_cast<int>(index) + 1;
    return true;
}

void TfrmKvxMain::StoreDialogFolder(const std::string& Key, const std::string& File, bool WriteNow)
{
    ReleaseServiceStore();
    TDataStore store;
    store.WriteString(FormSection, Key,
                      AppendBackslash(QFileInfo(QString::fromStdString(File)).absolutePath().toStdString()));
    if (WriteNow)
        store.UpdateFile();
}
