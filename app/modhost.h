// The host side of the plug-in modules: finding the modules beside the
// program, asking each for its record, filling the choosers of the Export
// and Import commands, and calling a module's export or import. The commands
// themselves are TfrmKvxMain::mnuPlanExportClick and mnuFpImportClick
// (main_modules.cpp).
//
// A module library is loaded only while one of its entry points runs: once
// to list it, once for the call. No exception leaves a module call: one that
// a module lets escape is caught while the library is still loaded.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "modules/modlib/kvxmodule.h"

class QObject;
class TfrmLbForm;

// The data of one chooser entry: the library and a copy of the record its
// module_info filled. Owned by the entry; FreeModuleObject frees it.
struct TModuleObject {
    std::string LibraryPath;
    TModuleRecord Info;
};

// The folder of the modules: "modules/" in the program's folder, with a
// trailing "/". Created (with its parents) when Create is set and it is missing.
std::string ModuleFolder(bool Create);
// The path of modules.ini in the data folder, zero-filled to the size the
// entry points receive.
std::array<char, MODULE_INI_PATH_SIZE> ModuleIniPathBuffer();
// The program's folder with a trailing "/", as AppFolder carries it.
std::string ModuleAppFolder();

// Every library "*.so" of the folder, in the order the folder lists them,
// that exports module_info and, for Import false, module_export or, for
// Import true, module_import: its module_info fills a zeroed record (with
// AppFolder, and ModuleFlags MODULE_FLAG_IMPORT for Import), which Add gets
// with the library's path. Files that do not load, lack the entry points or
// whose module_info raises are skipped without a word.
void EnumerateModules(const std::string& Folder, bool Import,
                      const std::function<void(const TModuleRecord&, const std::string&)>& Add);

// A chooser entry's text: the display name, followed by ", v." and the
// version when the module gives one (UTF-8).
std::string ModuleEntryText(const TModuleRecord& Record);

// The chooser: every export or import module of the folder as an entry
// carrying its TModuleObject. Export entries go in sorted by their text
// (without regard to case), import entries in the folder's order.
void ListExportModules(const std::string& Folder, TfrmLbForm& Chooser);
void ListImportModules(const std::string& Folder, TfrmLbForm& Chooser);
void AddExportModule(const TModuleRecord& Record, const std::string& LibraryPath, TfrmLbForm& Chooser);
void AddImportModule(const TModuleRecord& Record, const std::string& LibraryPath, TfrmLbForm& Chooser);
// The chooser's item-free event: frees the entry's TModuleObject.
void FreeModuleObject(QObject* Sender, intptr_t Item);
// The entry's object; nullptr for -1 or an entry without one.
TModuleObject* ChooserModule(TfrmLbForm& Chooser, int EntryIndex);

// One call of module_export (Import false) or module_import (Import true):
// the library is loaded, the entry point called with the window, the file,
// the record, 0 and modules.ini, and the library freed. For an import the
// record's LegCount is set to 0 first. Called is false, and nothing else
// happened, when the library no longer loads or lacks the entry point. A
// module that lets an exception out gives ERROR_INVALID_FUNCTION.
struct TModuleCall {
    bool Called = false;
    int32_t Result = 0;
};
TModuleCall CallModule(const std::string& LibraryPath, bool Import, HWND Window, const std::string& FileName,
                       TModuleRecord& Record);
