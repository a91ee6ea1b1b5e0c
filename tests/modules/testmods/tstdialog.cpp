// A test export module with a dialog of its own, as the modules with options
// have: a line edit "edtText" with OK and Cancel, run through the modal
// seam. OK writes the text as the file's one line; Cancel says "Export
// aborted" and writes nothing.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/winutil.h"
#include "platform/dialogs.h"

namespace {

const char* const Section = "TSTDIALOG";

// Shows the dialog over the main window; false when it was cancelled.
bool AskText(HWND window, std::string& text)
{
    QDialog dialog(window_widget(window));
    dialog.setObjectName(QStringLiteral("dlgTestExport"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edtText"));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    center_window(&dialog);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    text = edit->text().toStdString();
    return true;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    std::string text;
    if (!AskText(window, text)) {
        module_message(window, MODULE_TEXT_ABORTED, MODULE_CAPTION_WARNING, MB_OK | MB_ICONWARNING);
        return MODULE_CANCELLED;
    }
    TExportFile file(fileName);
    int error = file.Create();
    if (!error)
        error = file.Printf("%s\r\n", text.c_str());
    if (!error)
        error = file.Close();
    if (error)
        return error;
    store_last_folder(record, Section, "LastPath", iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_ENTRY int32_t module_info(TModuleRecord* record, HINSTANCE instance, const char* iniPath)
{
    return module_guard([&] {
        TModuleTraits traits;
        traits.Section = Section;
        traits.FilterText = "Test Notes (*.txt)|*.txt";
        traits.DefaultExt = "txt";
        traits.DefaultFileName = "note.txt";
        module_info_fill(record, instance, iniPath, traits);
        return 0;
    });
}

KVX_MODULE_ENTRY int32_t module_export(HWND window, const char* fileName, TModuleRecord* record, int32_t,
                                       const char* iniPath)
{
    return module_guard([&] { return Export(window, fileName, record, iniPath); });
}
