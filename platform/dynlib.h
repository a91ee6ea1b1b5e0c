// Shared libraries loaded at run time, as the plug-in host loads its
// modules: LoadLibrary, GetProcAddress and FreeLibrary over the dynamic
// loader (dlopen, dlsym, dlclose).
//
// A module handle is what it is on the platform the plug-in interface comes
// from: the address at which the loader mapped the library's file (its ELF
// header), the same value for every load of the same library. Any address
// inside the library names it too, so a library can hand its handle to
// get_version_info to read its own version record. The handle is no pointer
// to dereference: it is only ever given back to these functions.
#pragma once
#include <string>
#include "platform/kvxplatform_export.h"

using HMODULE = void*;
using HINSTANCE = HMODULE;

// Loads the library at Path (every symbol bound at once, none made visible to
// other libraries) and returns its handle; nullptr, with the last error set
// to ERROR_MOD_NOT_FOUND (126), when the file is missing, is no library for
// this machine or needs a symbol the process does not have. Each successful
// call needs its own FreeLibrary.
KVXPLATFORM_API HMODULE LoadLibrary(const std::string& Path);
// The address of the exported symbol Name of a loaded library; nullptr (last
// error ERROR_PROC_NOT_FOUND, 127) when it exports no such symbol or Module
// is no handle of LoadLibrary.
KVXPLATFORM_API void* GetProcAddress(HMODULE Module, const char* Name);
// Drops one load of the library; the loader unmaps it after the last.
// False for a handle LoadLibrary did not give (or already freed as often as
// it was loaded).
KVXPLATFORM_API bool FreeLibrary(HMODULE Module);
// The loader's text for the last failed LoadLibrary of this thread (empty
// when there was none): what a developer reads when a module is skipped.
KVXPLATFORM_API std::string LastLoadError();
