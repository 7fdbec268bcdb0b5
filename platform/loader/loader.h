#pragma once
// Dynamic libraries by Windows name: "PropU.DLL" drops its extension, is matched
// without regard to case, and is tried as lib<name>.so in the given folder (or
// the folder of the calling library), then by plain name.
//
// In order, for "Folder\PropU.DLL" or "PropU.dll":
//   1. lib<name>.so ("libPropU.so") in the folder given with the name (resolved
//      by plat_native_path), else in the folder of the library or program that
//      holds `caller_address`, else in the program's folder; the file name is
//      matched without regard to case ("libpropu.so" does too);
//   2. the name as given, in that folder ("plugin.so");
//   3. the plain name through dlopen's own search ("libm.so.6"), then
//      lib<name>.so through it.
// Loading a library that is already loaded returns the same handle and counts
// one more reference; plat_free_library drops one.
#include <string>
#include <string_view>

struct plat_module;  // opaque
using HMODULE = plat_module*;

HMODULE plat_load_library(std::string_view name, const void* caller_address = nullptr);
void* plat_get_proc_address(HMODULE module, const char* name);
bool plat_free_library(HMODULE module);
// Full native path of the library or program that holds `address` (nullptr:
// the program). Empty when no loaded object holds it.
std::string plat_module_path_of(const void* address);
// Folder of that library or program, with a trailing "/".
std::string plat_module_folder_of(const void* address);
// Full native path of a loaded module (nullptr: the program).
std::string plat_module_path(HMODULE module);
// The dynamic loader's message for this thread's last failed load.
std::string plat_load_error();
