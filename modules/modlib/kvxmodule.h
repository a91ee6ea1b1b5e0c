// The plug-in interface between the planner and its modules: the record the
// host exchanges with a module, the result codes and the three entry points
// a module library exports by their plain C names. A plain header: the host
// and every module include it, and nothing in it needs a library to link.
//
// A module is a shared library `<name>.so` in the folder `modules` beside
// the planner. The host loads it for one call and unloads it afterwards:
// once to list it (module_info) and once to run it (module_export or
// module_import). It counts as an export module when it exports module_info
// and module_export, as an import module when it exports module_info and
// module_import; it may be both.
//
// No exception may leave an entry point: each catches everything and turns
// it into a result code (modframe.h has the guard every module uses).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dynlib.h"
#include "platform/winmsg.h"

// Results of module_export and module_import. Any other value is the
// Windows-style code of the file operation that failed, which the host
// reports as "Can't write to file".
enum : int32_t {
    MODULE_OK = 0,
    // Cancelled by the user, or refused or failed with a message the module
    // has already shown: the host says nothing more.
    MODULE_CANCELLED = -2,
};

// Bit of TModuleRecord::ModuleFlags set while the host lists import modules.
inline constexpr int32_t MODULE_FLAG_IMPORT = 1;

// The record the host hands to every entry point. It belongs to the host,
// which zero-fills it before module_info. Character fields hold
// zero-terminated 8-bit text within their size; read them bounded
// (FixedString), since a module may fill one to the last byte.
#pragma pack(push, 1)
struct TModuleRecord {
    // Filled by module_info: the file dialog's filter, description and
    // pattern pairs separated by "|" ("Text Files (*.txt)|*.txt|All files (*.*)|*.*").
    char FilterText[512];
    // module_info: the folder of the module's last file (from modules.ini,
    // empty when none); before module_export/module_import the host puts the
    // folder of the chosen file there, with a trailing "/", and the module
    // stores it back after a successful call.
    char LastFolder[512];
    // module_info: the file name the dialog proposes (usually empty).
    char DefaultFileName[512];
    // Host: the planner's folder with a trailing "/", before every call.
    char AppFolder[512];
    // module_info: the module's version, "4.0.0.1", shown after its name.
    char VersionText[32];
    // module_info: the module's name in the choosers and the leg-limit warning.
    char DisplayName[80];
    // module_info: the dialog's default extension without the dot. A
    // four-letter extension fills the field; its terminator then falls into
    // the low byte of ModuleFlags, which is 0 in the export listing.
    char DefaultExt[4];
    // Host: MODULE_FLAG_IMPORT while listing import modules, else 0.
    int32_t ModuleFlags;
    // Export: the most legs the format takes, 0 for no limit (module_info).
    // Import: the host sets 0 before the call; the module may put the
    // number of legs it read there.
    int32_t LegCount;
};
#pragma pack(pop)

static_assert(sizeof(TModuleRecord) == 2172);
static_assert(offsetof(TModuleRecord, FilterText) == 0);
static_assert(offsetof(TModuleRecord, LastFolder) == 512);
static_assert(offsetof(TModuleRecord, DefaultFileName) == 1024);
static_assert(offsetof(TModuleRecord, AppFolder) == 1536);
static_assert(offsetof(TModuleRecord, VersionText) == 2048);
static_assert(offsetof(TModuleRecord, DisplayName) == 2080);
static_assert(offsetof(TModuleRecord, DefaultExt) == 2160);
static_assert(offsetof(TModuleRecord, ModuleFlags) == 2164);
static_assert(offsetof(TModuleRecord, LegCount) == 2168);

// Size of the buffer that carries the path of modules.ini to every entry point.
inline constexpr size_t MODULE_INI_PATH_SIZE = 2048;

// The entry points. Instance is the module's own handle (HINSTANCE of
// platform/dynlib.h: the address the loader mapped the library at), which
// the module passes to get_version_info to read its version record.
// IniPath is the full path of modules.ini. Window is the main window's
// handle, to which the module sends its messages (plan/kvxmsgs.h) with
// KvxSendMessage. Reserved is always 0.
using TModuleInfoProc = int32_t (*)(TModuleRecord* Record, HINSTANCE Instance, const char* IniPath);
using TModuleExportProc = int32_t (*)(HWND Window, const char* FileName, TModuleRecord* Record, int32_t Reserved,
                                      const char* IniPath);
using TModuleImportProc = TModuleExportProc;

inline constexpr char MODULE_INFO_NAME[] = "module_info";
inline constexpr char MODULE_EXPORT_NAME[] = "module_export";
inline constexpr char MODULE_IMPORT_NAME[] = "module_import";

// Put in front of an entry point's definition: an undecorated C name the
// loader can find although modules build with hidden symbols.
#define KVX_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
