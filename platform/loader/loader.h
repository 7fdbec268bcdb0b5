#pragma once
// Dynamic libraries by Windows name: "PropU.DLL" drops its extension, is matched
// without regard to case, and is tried as lib<name>.so in the given folder (or
// the folder of the calling library), then by plain name.
//
// In order, for "Folder\PropU.DLL" or "PropU.dll":
//   0. a pseudo-module of that name ("USER32.DLL"), when no folder is given;
//   1. lib<name>.so ("libPropU.so") in the folder given with the name (resolved
//      by plat_native_path), else in the folder of the library or program that
//      holds `caller_address`, else in the program's folder; the file name is
//      matched without regard to case ("libpropu.so" does too);
//   2. the name as given, in that folder ("plugin.so");
//   3. the plain name through dlopen's own search ("libm.so.6"), then
//      lib<name>.so through it.
// Loading a library that is already loaded returns the same handle and counts
// one more reference; plat_free_library drops one.
//
// In place of DllMain, a library may export
//   extern "C" BOOL DelvoModuleInit(HMODULE self);   // FALSE refuses the load
//   extern "C" void DelvoModuleExit(HMODULE self);
// The first is called when a load makes the first reference (not for data
// loads), the second when the last reference goes, before the library is
// closed. Exports by ordinal are exports by name: a library may export
//   extern "C" const plat_ordinal_name DelvoOrdinalNames[];  // ends with {0, nullptr}
// and an ordinal asked of it is looked up there.
//
// When the process ends with libraries still loaded, their static objects go
// with it, and those of a library loaded later (or made later) go first. A
// library's exit path asks plat_process_exiting() and, once it is true, calls
// into no other library and frees none (as a Windows library's detach at
// process exit must not).
//
// A module handle stays the same for one library file for the whole run (a
// library unloaded and loaded again gets its old handle back), so tables keyed
// by handle never meet a stranger's handle.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct plat_module;  // opaque
using HMODULE = plat_module*;

struct plat_ordinal_name {
  uint16_t ordinal;
  const char* name;
};

enum plat_load_flags : unsigned {
  plat_load_normal = 0,
  plat_load_data = 1,  // no init call (LOAD_LIBRARY_AS_DATAFILE and the like)
  // Only the folder (steps 1 and 2): never dlopen's own search, so a library
  // of that name elsewhere on the system is never picked up instead.
  plat_load_folder_only = 2,
};

HMODULE plat_load_library(std::string_view name, const void* caller_address = nullptr,
                          unsigned flags = plat_load_normal);
// `name` may be an ordinal (a pointer value below 0x10000).

// Which file a path named when it was looked at: a later rename or link
// puts another file at the same path, with another identity.
struct plat_file_identity {
  uint64_t device = 0;
  uint64_t inode = 0;
};
// The identity of the regular file at `native_path` itself (a link is not
// followed); false for anything else.
bool plat_file_identity_of(const std::string& native_path, plat_file_identity* identity);
// Loads exactly the file at `native_path`, for callers that have judged that
// file (the trust rule for native code): an absolute path without links, no
// name mapping, no case matching, no search. With `expected`, the file there
// must still be the one judged, else nothing is loaded.
HMODULE plat_load_library_file(const std::string& native_path, const plat_file_identity* expected = nullptr);
void* plat_get_proc_address(HMODULE module, const char* name);
bool plat_free_library(HMODULE module);
// Called when a library's last reference goes, after its exit call and before
// it is closed, so a layer above can drop what points into its code (a window
// class whose procedure lives there). Set once per layer; never removed.
using plat_module_unload_hook = void (*)(HMODULE module);
void plat_add_module_unload_hook(plat_module_unload_hook hook);
// The loaded module by Windows name (the same name rules, nothing loaded, no
// reference counted); empty name: the program. Null when none is loaded.
HMODULE plat_find_module(std::string_view name);
// The module (program or library) that holds `address`; null when none does.
// No reference is counted.
HMODULE plat_module_of_address(const void* address);
// Whether `address` lies in `module`'s code or data (no reference counted,
// nothing recorded), also while an unload hook runs for it.
bool plat_module_holds(HMODULE module, const void* address);
// The program's own module.
HMODULE plat_program_module();
// True once the process has begun to end (exit, or main returned): set before
// the static objects of every library loaded so far are destroyed.
bool plat_process_exiting();
// Full native path of the library or program that holds `address` (nullptr:
// the program). Empty when no loaded object holds it.
std::string plat_module_path_of(const void* address);
// Folder of that library or program, with a trailing "/".
std::string plat_module_folder_of(const void* address);
// Full native path of a loaded module (nullptr: the program); a pseudo-module
// answers its name ("USER32.DLL").
std::string plat_module_path(HMODULE module);
// The dynamic loader's message for this thread's last failed load.
std::string plat_load_error();

// Pseudo-modules: names that stand for a system library whose functions live
// in this layer ("USER32" with the monitor functions). Loading one by name
// (with or without an extension, no folder) gives its handle; GetProcAddress
// finds the listed functions. Registering a name again adds to its list.
HMODULE plat_register_pseudo_module(std::string_view name, const std::vector<std::pair<std::string, void*>>& exports);
bool plat_is_pseudo_module(HMODULE module);
