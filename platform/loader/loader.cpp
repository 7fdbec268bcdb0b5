// The dynamic-library loader: Windows library names to lib<name>.so files.
#include "platform/loader/loader.h"
#include "platform/loader/library_file.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/files/paths.h"
#include "platform/text/casefold.h"

// One record per library file (by canonical path) or pseudo-module name,
// kept for the whole run.
struct plat_module {
  void* dl = nullptr;       // our dlopen reference while `references` > 0 (the program: always)
  std::string path;         // canonical path, or the pseudo-module's name
  int references = 0;       // loads not yet freed
  bool program = false;
  bool discovered = false;  // found by address or name: loaded by someone else
  bool pseudo = false;
  std::map<std::string, void*> exports;  // a pseudo-module's functions
};

namespace {

using init_fn = int (*)(HMODULE);
using exit_fn = void (*)(HMODULE);

std::recursive_mutex loader_mutex;
std::map<std::string, plat_module*>& by_path() {
  static auto* table = new std::map<std::string, plat_module*>;
  return *table;
}
std::map<std::string, plat_module*>& pseudo_modules() {  // by folded base name
  static auto* table = new std::map<std::string, plat_module*>;
  return *table;
}
std::set<const plat_module*>& all_modules() {
  static auto* table = new std::set<const plat_module*>;
  return *table;
}
thread_local std::string last_load_error;

std::string real_path(const std::string& path, bool* resolved_it = nullptr) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved_it) *resolved_it = resolved != nullptr;
  if (!resolved) return path;
  std::string out = resolved;
  free(resolved);
  return out;
}

// The canonical paths of loaded objects, by their link map. A loaded object
// is the file it was loaded from, wherever a link in the name it was loaded
// by leads later, and resolving that name again took a look at each of its
// parts (three times over as the engine library started). An unload may
// free a link map for another object, so any unload drops the table.
struct loaded_canonical {
  const link_map* map;
  std::string name;
  std::string path;
};
std::mutex loaded_canonical_mutex;

unsigned long long unloads_so_far() {
  unsigned long long unloads = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) -> int {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
          *static_cast<unsigned long long*>(data) = info->dlpi_subs;
        return 1;
      },
      &unloads);
  return unloads;
}

std::string canonical_of_loaded(const link_map* map) {
  static auto* table = new std::vector<loaded_canonical>;  // outlives static destructors
  static unsigned long long unloads_seen = 0;
  std::lock_guard<std::mutex> lock(loaded_canonical_mutex);
  const unsigned long long unloads = unloads_so_far();
  if (unloads != unloads_seen) {
    table->clear();
    unloads_seen = unloads;
  }
  for (const loaded_canonical& known : *table)
    if (known.map == map && known.name == map->l_name) return known.path;
  bool resolved = false;
  std::string path = real_path(map->l_name, &resolved);
  if (resolved) table->push_back({map, map->l_name, path});
  return path;
}

std::string program_path() {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string folder_of(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
}

std::string file_of(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The entry of `folder` named `name`: the exact name, else one equal without
// regard to case (the first in byte order). Empty when none.
std::string find_in_folder(const std::string& folder, const std::string& name) {
  struct stat st;
  if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return folder + name;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (!plat_equal_nocase(candidate, name)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  closedir(dir);
  return best.empty() ? std::string() : folder + best;
}

std::string loaded_path(void* dl) {
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
    return canonical_of_loaded(map);
  return program_path();
}

// The record of a path, made on first sight (under the lock).
plat_module* record_for(const std::string& path) {
  auto& table = by_path();
  auto it = table.find(path);
  if (it != table.end()) return it->second;
  auto* module = new plat_module;
  module->path = path;
  table[path] = module;
  all_modules().insert(module);
  return module;
}

plat_module* program_record() {
  static plat_module* program = [] {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    plat_module* m = record_for(real_path(program_path()));
    m->program = true;
    m->dl = dlopen(nullptr, RTLD_NOW);
    return m;
  }();
  return program;
}

bool known(HMODULE module) { return module && all_modules().count(module) > 0; }

bool alive(HMODULE module) {
  return known(module) && (module->pseudo || module->program || module->discovered || module->references > 0);
}

void* try_open(const std::string& path) {
  if (path.empty()) return nullptr;
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* message = dlerror();
    last_load_error = message ? message : ("cannot load " + path);
  }
  return dl;
}

// The base name of a Windows library name ("Folder\PropU.DLL" -> "PropU"),
// with its file part and folder.
struct split_name {
  std::string folder;  // with a trailing '/', empty when none was given
  std::string file;
  std::string base;
  bool had_folder = false;  // a folder was given, even one that does not resolve
};

split_name split(std::string_view name) {
  std::string text(name);
  for (char& ch : text)
    if (ch == '\\') ch = '/';
  split_name out;
  size_t cut = text.find_last_of('/');
  out.file = cut == std::string::npos ? text : text.substr(cut + 1);
  if (cut == std::string::npos && out.file.size() >= 2 && out.file[1] == ':') out.file = out.file.substr(2);
  if (cut != std::string::npos) {
    out.had_folder = true;
    out.folder = plat_native_path(text.substr(0, cut + 1));
    if (!out.folder.empty() && out.folder.back() != '/') out.folder += '/';
  }
  size_t dot = out.file.find_last_of('.');
  out.base = dot != std::string::npos && dot > 0 ? out.file.substr(0, dot) : out.file;
  return out;
}

plat_module* find_pseudo(const split_name& n) {
  if (n.had_folder || n.base.empty()) return nullptr;
  auto it = pseudo_modules().find(plat_fold_utf8(n.base));
  return it == pseudo_modules().end() ? nullptr : it->second;
}

// The init call of a first load; false when the library refuses.
bool run_init(plat_module* module) {
  auto init = reinterpret_cast<init_fn>(dlsym(module->dl, "DelvoModuleInit"));
  return !init || init(module) != 0;
}

std::vector<plat_module_unload_hook>& unload_hooks() {
  static auto* hooks = new std::vector<plat_module_unload_hook>();  // outlives static destructors
  return *hooks;
}

std::atomic<bool> exiting{false};

void mark_exiting() { exiting = true; }

// Handlers run at exit in the reverse order of their registration, so one
// registered after each first load runs before the destructors of that
// library's statics (made while it loaded).
void watch_for_exit() { std::atexit(mark_exiting); }

void run_exit(plat_module* module) {
  if (auto done = reinterpret_cast<exit_fn>(dlsym(module->dl, "DelvoModuleExit"))) done(module);
}

HMODULE adopt(void* dl, unsigned flags) {
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  plat_module* module = record_for(loaded_path(dl));
  if (module->program) {
    dlclose(dl);
    return module;
  }
  if (module->references > 0) {
    ++module->references;  // the extra dlopen reference is dropped by plat_free_library
    return module;
  }
  module->dl = dl;
  module->references = 1;
  module->discovered = false;  // ours now; found again by address after it goes
  if (!(flags & plat_load_data) && !run_init(module)) {
    module->references = 0;
    module->dl = nullptr;
    dlclose(dl);
    last_load_error = "the library refused to load: " + module->path;
    return nullptr;
  }
  watch_for_exit();
  return module;
}

}  // namespace

HMODULE plat_load_library(std::string_view name, const void* caller_address, unsigned flags) {
  last_load_error.clear();
  if (name.empty()) {
    last_load_error = "empty library name";
    return nullptr;
  }
  split_name n = split(name);
  {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    if (plat_module* pseudo = find_pseudo(n)) return pseudo;
  }
  std::string folder = n.folder.empty() ? plat_module_folder_of(caller_address) : n.folder;
  std::string so_name = "lib" + n.base + ".so";

  void* dl = nullptr;
  if (!folder.empty() && !n.file.empty()) {
    dl = try_open(find_in_folder(folder, so_name));
    if (!dl) dl = try_open(find_in_folder(folder, n.file));
  }
  const bool search = !(flags & plat_load_folder_only);
  if (!dl && search && !n.file.empty()) dl = try_open(n.file);
  if (!dl && search && !n.base.empty()) dl = try_open(so_name);
  if (!dl) {
    if (last_load_error.empty()) last_load_error = "no library found for " + std::string(name);
    return nullptr;
  }
  last_load_error.clear();
  return adopt(dl, flags);
}

std::string plat_library_file_in_folder(std::string_view name) {
  split_name n = split(name);
  if (n.folder.empty() || n.file.empty()) return {};
  std::string found = find_in_folder(n.folder, "lib" + n.base + ".so");
  return found.empty() ? find_in_folder(n.folder, n.file) : found;
}

std::string plat_library_load_failure(std::string_view name, const void* caller_address) {
  split_name n = split(name);
  if (n.had_folder && n.folder.empty()) return "there is no file " + std::string(name);
  const std::string folder = n.folder.empty() ? plat_module_folder_of(caller_address) : n.folder;
  const std::string so_name = "lib" + n.base + ".so";
  std::string file = folder.empty() ? std::string() : find_in_folder(folder, so_name);
  if (file.empty() && !folder.empty() && !n.file.empty()) file = find_in_folder(folder, n.file);
  if (!file.empty()) return file + ": " + (last_load_error.empty() ? std::string("not loaded") : last_load_error);
  // Nothing there: the file a user would put there by the loader's rules.
  return "there is no file " + folder + (n.had_folder ? n.file : so_name);
}

bool plat_file_identity_of(const std::string& native_path, plat_file_identity* identity) {
  struct stat st;
  if (native_path.empty() || lstat(native_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (identity) *identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

HMODULE plat_load_library_file(const std::string& native_path, const plat_file_identity* expected) {
  last_load_error.clear();
  // A path with a "/" is never searched for by dlopen; a canonical one has
  // no link left in it that could be pointed elsewhere.
  char* resolved = native_path.empty() || native_path[0] != '/' ? nullptr : realpath(native_path.c_str(), nullptr);
  bool canonical = resolved && native_path == resolved;
  free(resolved);
  plat_file_identity now;
  if (!canonical || !plat_file_identity_of(native_path, &now)) {
    last_load_error = "not a canonical path of a regular file: " + native_path;
    return nullptr;
  }
  if (expected && (now.device != expected->device || now.inode != expected->inode)) {
    last_load_error = "the file changed after it was judged: " + native_path;
    return nullptr;
  }
  void* dl = try_open(native_path);
  if (!dl) return nullptr;
  return adopt(dl, plat_load_normal);
}

void* plat_get_proc_address(HMODULE module, const char* name) {
  if (!name) return nullptr;
  void* dl = nullptr;
  bool borrowed = false;
  {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    if (!alive(module)) return nullptr;
    if (module->pseudo) {
      if (reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
      auto it = module->exports.find(name);
      return it == module->exports.end() ? nullptr : it->second;
    }
    dl = module->dl;
    if (!dl) {
      // Loaded by someone else: borrow a reference for the look-up.
      dl = dlopen(module->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      borrowed = true;
      if (!dl) return nullptr;
    }
  }
  void* found = nullptr;
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
    const auto ordinal = uint16_t(reinterpret_cast<uintptr_t>(name));
    auto* names = static_cast<const plat_ordinal_name*>(dlsym(dl, "DelvoOrdinalNames"));
    for (; ordinal && names && names->name; ++names)
      if (names->ordinal == ordinal) {
        found = dlsym(dl, names->name);
        break;
      }
  } else {
    found = dlsym(dl, name);
  }
  if (borrowed) dlclose(dl);
  return found;
}

void plat_add_module_unload_hook(plat_module_unload_hook hook) {
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  unload_hooks().push_back(hook);
}

bool plat_free_library(HMODULE module) {
  void* dl;
  bool last = false;
  std::vector<plat_module_unload_hook> hooks;
  {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    if (!known(module) || module->pseudo || module->program) return known(module);
    if (module->references <= 0) return false;
    dl = module->dl;
    if (--module->references == 0) {
      run_exit(module);
      last = true;
      hooks = unload_hooks();
    }
  }
  // Outside the loader's lock: a hook takes its own layer's lock, and that
  // layer may call the loader while holding it. The code is still mapped.
  if (last) {
    for (plat_module_unload_hook hook : hooks) hook(module);
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    module->dl = nullptr;
  }
  return dlclose(dl) == 0;
}

HMODULE plat_program_module() { return program_record(); }

bool plat_process_exiting() { return exiting; }

namespace {

// The loaded object holding `address`, from the loader's table of address
// ranges, or null: dladdr would search the holder's whole symbol table for
// the nearest name, 37,000 instructions a call in the platform library.
const link_map* holder_map(const void* address) {
  dl_find_object found{};
  if (!address || _dl_find_object(const_cast<void*>(address), &found) != 0) return nullptr;
  return found.dlfo_link_map;
}

// Where `address` lies: false when no loaded object holds it; else `*path`
// is the holder's canonical path, empty for the program itself.
bool holder_of_address(const void* address, std::string* path) {
  const link_map* map = holder_map(address);
  if (!map) return false;
  *path = !map->l_name || !*map->l_name ? std::string() : canonical_of_loaded(map);
  return true;
}

}  // namespace

HMODULE plat_module_of_address(const void* address) {
  std::string path;
  if (!holder_of_address(address, &path)) return nullptr;
  if (path.empty()) return program_record();
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  plat_module* module = record_for(path);
  if (module->references == 0) module->discovered = true;
  return module;
}

bool plat_module_holds(HMODULE module, const void* address) {
  // The loaded object holding the address, found from the loader's own table
  // of address ranges: no symbol search and no path made canonical, which
  // cost a library's unload a search per window class.
  dl_find_object found{};
  if (!address || _dl_find_object(const_cast<void*>(address), &found) != 0 || !found.dlfo_link_map) return false;
  const link_map* holder = found.dlfo_link_map;
  const bool program = !holder->l_name || !*holder->l_name;
  void* own_handle = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    if (!known(module) || module->pseudo) return false;
    if (program || module->program) return program && module->program;
    own_handle = module->dl;
  }
  link_map* own = nullptr;
  if (own_handle && dlinfo(own_handle, RTLD_DI_LINKMAP, &own) == 0 && own) return own == holder;
  const std::string path = canonical_of_loaded(holder);
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  return known(module) && !module->pseudo && !module->program && module->path == path;
}

HMODULE plat_find_module(std::string_view name) {
  if (name.empty()) return program_record();
  split_name n = split(name);
  {
    std::lock_guard<std::recursive_mutex> lock(loader_mutex);
    if (plat_module* pseudo = find_pseudo(n)) return pseudo;
  }
  if (n.file.empty()) return nullptr;
  const std::string so_name = "lib" + n.base + ".so";
  struct search {
    const split_name* n;
    std::string so_name;
    std::string found;
  } s{&n, so_name, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<search*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        std::string path = real_path(info->dlpi_name);
        std::string file = file_of(path);
        if (!plat_equal_nocase(file, s->so_name) && !plat_equal_nocase(file, s->n->file)) return 0;
        if (s->n->had_folder && folder_of(path) != real_path(s->n->folder) + "/") return 0;
        s->found = path;
        return 1;
      },
      &s);
  if (s.found.empty()) {
    // The program by its own name.
    std::string self = real_path(program_path());
    if (plat_equal_nocase(file_of(self), n.file) || plat_equal_nocase(file_of(self), n.base)) return program_record();
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  plat_module* module = record_for(s.found);
  if (module->references == 0) module->discovered = true;
  return module;
}

std::string plat_module_path_of(const void* address) {
  if (!address) return program_path();
  const link_map* map = holder_map(address);
  if (!map) return {};
  if (!map->l_name || !*map->l_name) return program_path();  // the program itself
  return canonical_of_loaded(map);
}

std::string plat_module_folder_of(const void* address) {
  std::string path = plat_module_path_of(address);
  return path.empty() ? std::string() : folder_of(path);
}

std::string plat_module_path(HMODULE module) {
  if (!module) return program_path();
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  if (!alive(module)) return {};
  return module->program ? program_path() : module->path;
}

std::string plat_load_error() { return last_load_error; }

HMODULE plat_register_pseudo_module(std::string_view name, const std::vector<std::pair<std::string, void*>>& exports) {
  split_name n = split(name);
  if (n.base.empty() || n.had_folder) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  plat_module*& module = pseudo_modules()[plat_fold_utf8(n.base)];
  if (!module) {
    module = new plat_module;
    module->pseudo = true;
    module->path = n.base + ".DLL";
    for (char& c : module->path) c = char(toupper(static_cast<unsigned char>(c)));
    all_modules().insert(module);
  }
  for (const auto& [symbol, address] : exports) module->exports[symbol] = address;
  return module;
}

bool plat_is_pseudo_module(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(loader_mutex);
  return known(module) && module->pseudo;
}
