// The main window's commands that go through the module host, as the
// module tests drive them: the answers to their dialogs, and modules
// copied beside the program.
#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui/editlistbox.h"
#include "plan/ui/lbform.h"
#include "platform/dialogs.h"

// Answers the commands' dialogs: picks Entry in the chooser (the entry of
// that text, else the first that begins with it, as a shipped module's
// entry ends in its version; OK with no entry selected when empty; Cancel
// when CancelChooser) and gives File to the file dialog (Cancel when empty)
// with the filter at position Filter (counted from 1; 0 leaves it), and
// keeps what each dialog showed.
class TCommandDialogs {
public:
    std::string Entry;
    bool CancelChooser = false;
    std::string File;
    int Filter = 0;
    // A module's own dialog.
    std::function<int(QDialog&)> ModuleDialog;

    int Choosers = 0;
    int FileDialogs = 0;
    QString ChooserTitle, ChooserLabel;
    QStringList Entries;
    QStringList Filters;
    QString Directory, Suffix, ProposedName;
    bool Saving = false;

    TCommandDialogs()
    {
        previous_ = SetModalRunner([this](QDialog& dialog) {
            if (auto* chooser = dynamic_cast<TfrmLbForm*>(&dialog))
                return Choose(*chooser);
            if (auto* files = dynamic_cast<QFileDialog*>(&dialog))
                return PickFile(*files);
            if (ModuleDialog)
                return ModuleDialog(dialog);
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        });
    }
    ~TCommandDialogs() { SetModalRunner(previous_); }
    TCommandDialogs(const TCommandDialogs&) = delete;
    TCommandDialogs& operator=(const TCommandDialogs&) = delete;

private:
    int Choose(TfrmLbForm& Chooser)
    {
        ++Choosers;
        ChooserTitle = Chooser.windowTitle();
        ChooserLabel = Chooser.ListBox->EditLabel()->Caption();
        Entries.clear();
        for (int i = 0; i < Chooser.ListBox->count(); ++i)
            Entries << Chooser.ListBox->item(i)->text();
        if (CancelChooser)
            return int(QDialog::Rejected);
        const QString entry = QString::fromStdString(Entry);
        int row = Entries.indexOf(entry);
        for (int i = 0; row < 0 && !entry.isEmpty() && i < Entries.size(); ++i)
            if (Entries[i].startsWith(entry))
                row = i;
        Chooser.ListBox->setCurrentRow(row);
        return int(QDialog::Accepted);
    }
    int PickFile(QFileDialog& Files)
    {
        ++FileDialogs;
        Filters = Files.nameFilters();
        Directory = Files.directory().absolutePath();
        Suffix = Files.defaultSuffix();
        ProposedName = Files.selectedFiles().isEmpty() ? QString() : QFileInfo(Files.selectedFiles().front()).fileName();
        Saving = Files.acceptMode() == QFileDialog::AcceptSave;
        if (File.empty())
            return int(QDialog::Rejected);
        if (Filter > 0 && Filter <= Filters.size())
            Files.selectNameFilter(Filters[Filter - 1]);
        Files.setDirectory(QFileInfo(QString::fromStdString(File)).absolutePath());
        Files.selectFile(QString::fromStdString(File));
        return int(QDialog::Accepted);
    }

    TModalRunner previous_;
};

// Copies of the module libraries Modules in the modules folder of the
// program folder ProgramDir.
inline void AddProgramModules(const std::string& ProgramDir, const std::vector<std::string>& Modules)
{
    const std::string folder = ProgramDir + "/modules";
    std::filesystem::create_directories(folder);
    for (const std::string& m : Modules)
        std::filesystem::copy_file(m, folder + "/" + std::filesystem::path(m).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}
