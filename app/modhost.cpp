// Finding, listing and calling the plug-in modules.
#include "app/modhost.h"

#include <QListWidget>
#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/kvxutils.h"
#include "core/ui/editlistbox.h"
#include "plan/ui/lbform.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

// IsLibraryName requires a name longer than this suffix, so a file named just ".so" is not taken
// as a library.
constexpr std::string_view LibrarySuffix = ".so";

// Frees the library on every way out of the scope that loaded it.
class TLoadedModule {
public:
    // The load happens at construction, and the handle may be null when it fails; every member
    // checks for that before using it.
    explicit TLoadedModule(const std::string& Path) : module_(LoadLibrary(Path)) {}
    ~TLoadedModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Copying is deleted so that each loaded handle is freed exactly once.
    TLoadedModule(const TLoadedModule&) = delete;
    TLoadedModule& operator=(const TLoadedModule&) = delete;

    HMODULE Handle() const { return module_; }
    template <class Proc>
    Proc Entry(const char* Name) const
    {
        // A library that did not load and a missing entry point both give nullptr, so callers test
        // a single value.
        return module_ ? reinterpret_cast<Proc>(GetProcAddress(module_, Name)) : nullptr;
    }

private:
    HMODULE module_;
};

bool IsLibraryName(const std::string& Name)
{
    // The comparison is case-sensitive: "a.so" (4 > 3, tail ".so") passes, ".so" (3, not > 3) and
    // "A.SO" fail.
    return Name.size() > LibrarySuffix.size() &&
           Name.compare(Name.size() - LibrarySuffix.size(), LibrarySuffix.size(), LibrarySuffix) == 0;
}

QString EntryText(const TModuleRecord& Record) { return QString::fromStdString(ModuleEntryText(Record)); }

void AddModule(const TModuleRecord& Record, const std::string& LibraryPath, TfrmLbForm& Chooser, bool Sorted)
{
    // The entry takes ownership through release(); FreeModuleObject deletes the object when the
    // chooser frees the item.
    auto object = std::make_unique<TModuleObject>();
    object->LibraryPath = LibraryPath;
    object->Info = Record;
    const QString text = EntryText(Record);
    QListWidget* list = Chooser.ListBox;
    QListWidgetItem* item = Chooser.AddItem(text, reinterpret_cast<intptr_t>(object.release()));
    if (!Sorted)
        return;
    // Sorted as a sorted list box sorts: without regard to case, and after
    // the entries of equal text already there.
    int row = 0;
    // The new item was just appended, so it sits in the last row.
    const int last = list->count() - 1;
    // The scan stops at the first row that compares greater. With "alpha" and "Beta" present, "b"
    // stops at row 1, while "beta" passes "Beta" (equal) and stays last.
    while (row < last && QString::compare(list->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    // When row equals last, the item is already in place and is not moved.
    if (row != last) {
        list->takeItem(last);
        list->insertItem(row, item);
    }
    // A list widget sizes its horizontal scroll range to its widest entry
    // itself; no extent needs setting.
}

} // namespace

std::string ModuleFolder(bool Create)
{
    const std::string folder = GetProgramFolder() + "/modules/";
    if (Create)
        ForceDirectories(folder);
    return folder;
}

std::array<char, MODULE_INI_PATH_SIZE> ModuleIniPathBuffer()
{
    std::array<char, MODULE_INI_PATH_SIZE> buffer{};
    SetFixedString(buffer.data(), buffer.size(), GetKvxDataFolder() + "modules.ini");
    return buffer;
}

std::string ModuleAppFolder() { return AppendBackslash(GetProgramFolder()); }

void EnumerateModules(const std::string& Folder, bool Import,
                      const std::function<void(const TModuleRecord&, const std::string&)>& Add)
{
    namespace fs = std::filesystem;
    // The path buffer is built once and shared by every module of the folder.
    const auto iniPath = ModuleIniPathBuffer();
    const std::string appFolder = ModuleAppFolder();
    std::error_code ec;
    // The error_code forms never throw: a missing or unreadable folder, or a failing step, ends
    // the loop.
    fs::directory_iterator it(Folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // With typeError, is_regular_file reports false instead of throwing, so such an entry is
        // skipped.
        if (!IsLibraryName(name) || !it->is_regular_file(typeError))
            continue;
        const std::string path = AppendBackslash(Folder) + name;
        // The library is freed at the end of each pass, on every continue as well, and only after
        // Add has run.
        const TLoadedModule module(path);
        const auto info = module.Entry<TModuleInfoProc>(MODULE_INFO_NAME);
        const auto call = module.Entry<TModuleExportProc>(Import ? MODULE_IMPORT_NAME : MODULE_EXPORT_NAME);
        if (!info || !call)
            continue;
        TModuleRecord record;
        // Zeroing first leaves every byte that neither the host nor module_info sets at zero.
        std::memset(&record, 0, sizeof record);
        SetFixedString(record.AppFolder, appFolder);
        record.ModuleFlags = Import ? MODULE_FLAG_IMPORT : 0;
        try {
            info(&record, module.Handle(), iniPath.data());
        } catch (...) {
            // Caught here, while the library that threw is still loaded.
            continue;
        }
        Add(record, path);
    }
}

std::string ModuleEntryText(const TModuleRecord& Record)
{
    // DisplayName and VersionText are treated as Windows-1252; for example, "Foo" with version
    // "1.2" gives "Foo, v.1.2".
    std::string text = Cp1252ToUtf8(FixedString(Record.DisplayName));
    const std::string version = FixedString(Record.VersionText);
    if (!version.empty())
        text += ", v." + Cp1252ToUtf8(version);
    return text;
}

void AddExportModule(const TModuleRecord& Record, const std::string& LibraryPath, TfrmLbForm& Chooser)
{
    AddModule(Record, LibraryPath, Chooser, true);
}

void AddImportModule(const TModuleRecord& Record, const std::string& LibraryPath, TfrmLbForm& Chooser)
{
    // The copy leaves the caller's record unchanged, and ModuleFlags is replaced whole rather than
    // or-ed.
    TModuleRecord record = Record;
    record.ModuleFlags = MODULE_FLAG_IMPORT;
    AddModule(record, LibraryPath, Chooser, false);
}

void ListExportModules(const std::string& Folder, TfrmLbForm& Chooser)
{
    EnumerateModules(Folder, false, [&](const TModuleRecord& Record, const std::string& Path) {
        AddExportModule(Record, Path, Chooser);
    });
}

void ListImportModules(const std::string& Folder, TfrmLbForm& Chooser)
{
    EnumerateModules(Folder, true, [&](const TModuleRecord& Record, const std::string& Path) {
        AddImportModule(Record, Path, Chooser);
    });
}

void FreeModuleObject(QObject*, intptr_t Item)
{
    delete reinterpret_cast<TModuleObject*>(Item);
}

TModuleObject* ChooserModule(TfrmLbForm& Chooser, int EntryIndex)
{
    // A negative index, such as -1 for no selection, is answered without asking the chooser.
    if (EntryIndex < 0)
        return nullptr;
    return reinterpret_cast<TModuleObject*>(Chooser.ItemDatum(EntryIndex));
}

TModuleCall CallModule(const std::string& LibraryPath, bool Import, HWND Window, const std::string& FileName,
                       TModuleRecord& Record)
{
    TModuleCall call;
    const auto iniPath = ModuleIniPathBuffer();
    const TLoadedModule module(LibraryPath);
    // When the library does not load, Record is left untouched and Called stays false.
    if (!module.Handle())
        return call;
    if (Import)
        Record.LegCount = 0;
    const auto entry = module.Entry<TModuleExportProc>(Import ? MODULE_IMPORT_NAME : MODULE_EXPORT_NAME);
    if (!entry)
        return call;
    // Called is set before the call, so a caught exception still reports Called true together with
    // the error result.
    call.Called = true;
    try {
        call.Result = entry(Window, FileName.c_str(), &Record, 0, iniPath.data());
    } catch (...) {
        // Caught here, while the library that threw is still loaded: its
        // exception object must go before its code does.
        call.Result = ERROR_INVALID_FUNCTION;
    }
    return call;
}
