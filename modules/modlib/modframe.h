// The frame every module is built on: what module_info puts into the module
// record, the module's settings in modules.ini, the checks and texts the
// exports share, the module's message boxes, the file an export writes and
// the guard that keeps exceptions inside the entry points.
//
// A module's whole life is one call: it keeps nothing between calls but what
// it stores in its own section of modules.ini.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "modules/modlib/kvxmodule.h"
#include "plan/planrecs.h"
#include "platform/errors.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"

// ---- module_info --------------------------------------------------------------

// What a module says about itself; module_info_fill turns it into the record.
struct TModuleTraits {
    const char* Section = nullptr;          // the module's section of modules.ini
    const char* ExportKey = "LastPath";     // key of the last folder of an export
    // Key read instead while the host lists import modules; nullptr when the
    // module always reads ExportKey.
    const char* ImportKey = nullptr;
    const char* FilterText = "";            // the file dialog's filter
    const char* DefaultExt = "";            // without the dot, at most 4 characters
    const char* DefaultFileName = "";
    int32_t LegLimit = 0;                   // 0: no limit
    // nullptr: the ProductName of the module's own version record.
    const char* DisplayName = nullptr;
};

// The common steps of module_info: the module's version record (read through
// Instance, the handle the host passed) gives VersionText and DisplayName;
// the traits give the filter, extension, file name and leg limit; LastFolder
// comes from the module's key in modules.ini (empty when missing, at most
// 511 characters). The record's other fields are left as the host set them.
void module_info_fill(TModuleRecord* Record, HINSTANCE Instance, const char* IniPath, const TModuleTraits& Traits);

// ---- Settings ---------------------------------------------------------------------

// A value of the module's section, the default when the file or key is missing.
std::string module_setting(const char* Section, const char* Key, const char* Default, const char* IniPath);
// Stores a value; a file that cannot be written is passed over (false).
bool module_store_setting(const char* Section, const char* Key, const char* Value, const char* IniPath);
// LastFolder of the record under the key, after a successful call.
void store_last_folder(const TModuleRecord* Record, const char* Section, const char* Key, const char* IniPath);
// The end of an export: a file operation's error code is answered as it
// is; 0 stores LastFolder under the key and answers MODULE_OK.
int32_t finish_export(int Error, const TModuleRecord* Record, const char* Section, const char* Key,
                      const char* IniPath);

// ---- Message boxes ----------------------------------------------------------------

// Captions of the modules' boxes.
inline constexpr char MODULE_CAPTION_ERROR[] = "ERROR";
inline constexpr char MODULE_CAPTION_WARNING[] = "Warning";
inline constexpr char MODULE_CAPTION_INFO[] = "Info";
inline constexpr char MODULE_CAPTION_QUESTION[] = "Question";

inline constexpr char MODULE_TEXT_NOT_AIRPORTS[] =
    "Export failed.\nThe first and last items in the plan must be airports";
inline constexpr char MODULE_TEXT_NO_LEGS[] = "Export failed.\nThere seems to be no legs on current flight plan";
inline constexpr char MODULE_TEXT_ABORTED[] = "Export aborted";

// A box owned by the main window, through the program's message-box seam;
// returns the button pressed (IDOK, IDYES, ...).
int module_message(HWND Window, const char* Text, const char* Caption, unsigned Flags);

// ---- The export head --------------------------------------------------------------

// True when the plan's first and last legs are airports (kind 4). Otherwise
// shows MODULE_TEXT_NOT_AIRPORTS under Caption with the error icon and
// answers false; the module then returns MODULE_CANCELLED before it creates
// any file. A plan without legs has no airport at either end.
bool check_first_last_airports(HWND Window, const char* Caption = MODULE_CAPTION_ERROR);

// ---- The output file ----------------------------------------------------------------

// The file an export writes: the bytes go to a temporary file beside the
// chosen name, which replaces an earlier file of that name only when Close
// succeeds, so a failed export leaves the old file as it was. Every call
// answers 0 or the Windows-style error code of the failed operation, which
// the module returns to the host. After a failure every later call fails
// with the same code; dropping the object unclosed discards the bytes.
class TExportFile {
public:
    explicit TExportFile(const char* FileName) : writer_(FileName ? FileName : "") {}
    int Create() { return writer_.Open(); }
    int Write(std::string_view Bytes) { return writer_.Write(Bytes); }
    // printf with "." as the decimal separator whatever the user's locale.
    int Printf(const char* Format, ...) __attribute__((format(printf, 2, 3)));
    int Close() { return writer_.Commit(); }

private:
    TSafeFileWriter writer_;
};

// printf into a string, with "." as the decimal separator.
std::string module_format(const char* Format, ...) __attribute__((format(printf, 1, 2)));
std::string module_vformat(const char* Format, va_list Args) __attribute__((format(printf, 1, 0)));

// Writes the file of a format with one text per leg: Head, then Line of
// every leg of the plan, first to last (Index from 0, Count the plan's
// legs), then Tail. Answers 0 or the error code of the failed operation; an
// earlier file of the name stays until the whole text is written.
using TLegLineProc = std::function<std::string(const TLegRecord& Leg, int Index, int Count)>;
int write_plan_lines(HWND Window, const char* FileName, const TLegLineProc& Line, std::string_view Head = {},
                     std::string_view Tail = {});

// ---- The entry-point guard ------------------------------------------------------

// Runs an entry point's body and turns any exception into a result code: a
// failed allocation ERROR_NOT_ENOUGH_MEMORY, a settings file that cannot be
// written its code, anything else ERROR_INVALID_FUNCTION. Nothing leaves.
template <class Body>
int32_t module_guard(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const EIniFileException& e) {
        return e.Code() ? e.Code() : ERROR_INVALID_FUNCTION;
    } catch (...) {
        return ERROR_INVALID_FUNCTION;
    }
}

// The entry points of a module, each running in module_guard.
// KVX_MODULE_INFO(Traits()) defines module_info over the module's traits;
// KVX_MODULE_EXPORT(Export) and KVX_MODULE_IMPORT(Import) define
// module_export and module_import over the module's function
// int32_t F(HWND, const char* FileName, TModuleRecord*, const char* IniPath).
#define KVX_MODULE_INFO(TraitsValue)                                                                          \
    KVX_MODULE_ENTRY int32_t module_info(TModuleRecord* record, HINSTANCE instance, const char* iniPath)    \
    {                                                                                                          \
        return module_guard([&] {                                                                              \
            module_info_fill(record, instance, iniPath, TraitsValue);                                          \
            return 0;                                                                                          \
        });                                                                                                    \
    }
#define KVX_MODULE_CALL_ENTRY(EntryName, Function)                                                             \
    KVX_MODULE_ENTRY int32_t EntryName(HWND window, const char* fileName, TModuleRecord* record, int32_t,     \
                                       const char* iniPath)                                                    \
    {                                                                                                          \
        return module_guard([&] { return Function(window, fileName, record, iniPath); });                      \
    }
#define KVX_MODULE_EXPORT(Function) KVX_MODULE_CALL_ENTRY(module_export, Function)
#define KVX_MODULE_IMPORT(Function) KVX_MODULE_CALL_ENTRY(module_import, Function)

// Both entry points of an export-only module: module_info over TraitsProc(),
// a function answering the module's TModuleTraits, and module_export over
// ExportProc. Put it once in the module's source, outside any namespace.
#define KVX_EXPORT_MODULE(TraitsProc, ExportProc) KVX_MODULE_INFO(TraitsProc()) KVX_MODULE_EXPORT(ExportProc)
