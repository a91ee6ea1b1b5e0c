// The module frame: record filling, settings, boxes, the export head and the
// output file.
#include "modules/modlib/modframe.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "modules/modlib/navlookup.h"
#include "modules/modlib/sysinfo.h"
#include "platform/msgbox.h"
#include "platform/records.h"

namespace {

// vsnprintf under the C locale, so numbers always take "."; the thread's
// own locale is put back afterwards.
std::string FormatC(const char* Format, va_list Args)
{
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = cLocale ? ::uselocale(cLocale) : static_cast<locale_t>(0);
    va_list count;
    va_copy(count, Args);
    const int n = std::vsnprintf(nullptr, 0, Format, count);
    va_end(count);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), Format, Args);
        text.resize(static_cast<size_t>(n));
    }
    if (cLocale)
        ::uselocale(previous);
    return text;
}

bool IsAirport(const TLegRecord* Leg) { return Leg && Leg->wType == kcAirport; }

} // namespace

void module_info_fill(TModuleRecord* Record, HINSTANCE Instance, const char* IniPath, const TModuleTraits& Traits)
{
    version_record version;
    get_version_info(&version, Instance);
    SetFixedString(Record->FilterText, Traits.FilterText ? Traits.FilterText : "");
    SetFixedString(Record->VersionText, version.FileVersion);
    SetFixedString(Record->DisplayName, Traits.DisplayName ? Traits.DisplayName : version.ProductName);
    // A four-letter extension fills the field unterminated; the host reads
    // at most four characters. Nothing is written beyond the field, so the
    // host's ModuleFlags stay as they were in either listing.
    const char* ext = Traits.DefaultExt ? Traits.DefaultExt : "";
    const size_t extLength = strnlen(ext, sizeof Record->DefaultExt);
    std::memcpy(Record->DefaultExt, ext, extLength);
    if (extLength < sizeof Record->DefaultExt)
        std::memset(Record->DefaultExt + extLength, 0, sizeof Record->DefaultExt - extLength);
    SetFixedString(Record->DefaultFileName, Traits.DefaultFileName ? Traits.DefaultFileName : "");
    Record->LegCount = Traits.LegLimit;
    const bool import = (Record->ModuleFlags & MODULE_FLAG_IMPORT) != 0;
    const char* key = import && Traits.ImportKey ? Traits.ImportKey : Traits.ExportKey;
    const std::string folder = key && Traits.Section ? module_setting(Traits.Section, key, "", IniPath) : "";
    SetFixedString(Record->LastFolder, folder);
}

std::string module_setting(const char* Section, const char* Key, const char* Default, const char* IniPath)
{
    if (!Section || !Key || !IniPath || !*IniPath)
        return Default ? Default : "";
    return GetPrivateProfileString(Section, Key, Default ? Default : "", IniPath);
}

bool module_store_setting(const char* Section, const char* Key, const char* Value, const char* IniPath)
{
    if (!Section || !Key || !IniPath || !*IniPath)
        return false;
    return WritePrivateProfileString(Section, Key, Value ? Value : "", IniPath);
}

void store_last_folder(const TModuleRecord* Record, const char* Section, const char* Key, const char* IniPath)
{
    module_store_setting(Section, Key, FixedString(Record->LastFolder).c_str(), IniPath);
}

int32_t finish_export(int Error, const TModuleRecord* Record, const char* Section, const char* Key,
                      const char* IniPath)
{
    if (Error)
        return Error;
    store_last_folder(Record, Section, Key, IniPath);
    return MODULE_OK;
}

int module_message(HWND Window, const char* Text, const char* Caption, unsigned Flags)
{
    return PlatformMessageBox(Window, Text ? Text : "", Caption ? Caption : "", Flags);
}

bool check_first_last_airports(HWND Window, const char* Caption)
{
    const int count = plan_leg_count(Window);
    if (IsAirport(plan_leg(Window, 0)) && IsAirport(plan_leg(Window, count - 1)))
        return true;
    module_message(Window, MODULE_TEXT_NOT_AIRPORTS, Caption, MB_OK | MB_ICONERROR);
    return false;
}

int TExportFile::Printf(const char* Format, ...)
{
    va_list args;
    va_start(args, Format);
    const std::string text = FormatC(Format, args);
    va_end(args);
    return Write(text);
}

std::string module_format(const char* Format, ...)
{
    va_list args;
    va_start(args, Format);
    std::string text = FormatC(Format, args);
    va_end(args);
    return text;
}

std::string module_vformat(const char* Format, va_list Args) { return FormatC(Format, Args); }

int write_plan_lines(HWND Window, const char* FileName, const TLegLineProc& Line, std::string_view Head,
                     std::string_view Tail)
{
    const int count = plan_leg_count(Window);
    TExportFile file(FileName);
    if (const int error = file.Create())
        return error;
    // A failed write makes every later call and Close fail with its code.
    file.Write(Head);
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(Window, i))
            file.Write(Line(*leg, i, count));
    file.Write(Tail);
    return file.Close();
}
