// A test module that exports and imports, steered by its section of
// modules.ini so the host's tests can make it succeed, fail or misbehave:
//   Result  empty: write one line per leg ("ident" CR LF) and store the
//           folder; a number: return it; "raise": throw inside the entry
//           point's guard; "escape": throw out of the entry point.
//   LegLimit, Ext, Name  what module_info reports (Name: its display name
//           in place of the version record's).
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "platform/records.h"

namespace {

const char* const Section = "TSTEXPORT";

int32_t Steered(const char* iniPath, int32_t (*body)(HWND, const char*, TModuleRecord*, const char*), HWND window,
                const char* fileName, TModuleRecord* record)
{
    const std::string result = module_setting(Section, "Result", "", iniPath);
    if (result == "raise")
        throw std::runtime_error("raised inside the module");
    if (!result.empty())
        return std::atoi(result.c_str());
    return body(window, fileName, record, iniPath);
}

int32_t WriteIdents(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    const int count = plan_leg_count(window);
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            if (const int error = file.Printf("%s\r\n", FixedString(leg->szId).c_str()))
                return error;
    if (const int error = file.Close())
        return error;
    store_last_folder(record, Section, "LastPath", iniPath);
    return MODULE_OK;
}

int32_t ReadNothing(HWND, const char*, TModuleRecord* record, const char* iniPath)
{
    store_last_folder(record, Section, "LastImportPath", iniPath);
    return MODULE_OK;
}

bool Escapes(const char* iniPath) { return module_setting(Section, "Result", "", iniPath) == "escape"; }

} // namespace

KVX_MODULE_ENTRY int32_t module_info(TModuleRecord* record, HINSTANCE instance, const char* iniPath)
{
    return module_guard([&] {
        const std::string ext = module_setting(Section, "Ext", "tst", iniPath);
        const std::string name = module_setting(Section, "Name", "", iniPath);
        TModuleTraits traits;
        traits.Section = Section;
        traits.ExportKey = "LastPath";
        traits.ImportKey = "LastImportPath";
        traits.FilterText = "Test Routes (*.tst)|*.tst|All files (*.*)|*.*";
        traits.DefaultExt = ext.c_str();
        traits.LegLimit = std::atoi(module_setting(Section, "LegLimit", "0", iniPath).c_str());
        traits.DisplayName = name.empty() ? nullptr : name.c_str();
        module_info_fill(record, instance, iniPath, traits);
        return 0;
    });
}

KVX_MODULE_ENTRY int32_t module_export(HWND window, const char* fileName, TModuleRecord* record, int32_t,
                                       const char* iniPath)
{
    if (Escapes(iniPath))
        throw std::runtime_error("escaped from the module");
    return module_guard([&] { return Steered(iniPath, WriteIdents, window, fileName, record); });
}

KVX_MODULE_ENTRY int32_t module_import(HWND window, const char* fileName, TModuleRecord* record, int32_t,
                                       const char* iniPath)
{
    if (Escapes(iniPath))
        throw std::runtime_error("escaped from the module");
    return module_guard([&] { return Steered(iniPath, ReadNothing, window, fileName, record); });
}
