// Run-time loading of shared libraries over the dynamic loader.
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <mutex>

#include "platform/errors.h"

namespace {

// Every library loaded through LoadLibrary: its handle (base address) with
// the loader's handle and how many loads are not yet freed.
struct TLoaded {
    void* LoaderHandle = nullptr;
    int Loads = 0;
};

std::mutex& ModuleTableMutex()
{
    static std::mutex m;
    return m;
}
std::map<HMODULE, TLoaded>& ModuleTable()
{
    static std::map<HMODULE, TLoaded> t;
    return t;
}

thread_local std::string lastLoadError;

// Where the loader mapped the library's file: found through an address the
// library certainly owns, its dynamic section.
HMODULE BaseAddress(void* LoaderHandle)
{
    struct link_map* map = nullptr;
    if (::dlinfo(LoaderHandle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld)
        return nullptr;
    Dl_info info{};
    if (::dladdr(map->l_ld, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

} // namespace

HMODULE LoadLibrary(const std::string& Path)
{
    ::dlerror();
    void* handle = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        lastLoadError = text ? text : "";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const HMODULE base = BaseAddress(handle);
    if (!base) {
        ::dlclose(handle);
        lastLoadError = "no base address for " + Path;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    lastLoadError.clear();
    std::lock_guard lock(ModuleTableMutex());
    TLoaded& entry = ModuleTable()[base];
    entry.LoaderHandle = handle;  // the same handle for every load of one library
    ++entry.Loads;
    return base;
}

void* GetProcAddress(HMODULE Module, const char* Name)
{
    void* handle = nullptr;
    {
        std::lock_guard lock(ModuleTableMutex());
        const auto it = ModuleTable().find(Module);
        if (it != ModuleTable().end())
            handle = it->second.LoaderHandle;
    }
    void* symbol = handle && Name ? ::dlsym(handle, Name) : nullptr;
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return symbol;
}

bool FreeLibrary(HMODULE Module)
{
    void* handle = nullptr;
    {
        std::lock_guard lock(ModuleTableMutex());
        const auto it = ModuleTable().find(Module);
        if (it == ModuleTable().end())
            return false;
        handle = it->second.LoaderHandle;
        if (--it->second.Loads == 0)
            ModuleTable().erase(it);
    }
    // Outside the lock: unloading runs the library's destructors, which may
    // load or free libraries themselves.
    return ::dlclose(handle) == 0;
}

std::string LastLoadError() { return lastLoadError; }
