// The dynamic-library loader: Windows library names to lib<name>.so files.
#include "platform/loader/loader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files/paths.h"
#include "platform/text/casefold.h"

struct plat_module {
  void* dl = nullptr;
  std::string path;
  int references = 0;
};

namespace {

std::mutex loader_mutex;
std::map<void*, plat_module*>& modules() {
  static std::map<void*, plat_module*> table;
  return table;
}
thread_local std::string last_load_error;

std::string real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string out = resolved;
  free(resolved);
  return out;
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
    return real_path(map->l_name);
  return program_path();
}

HMODULE adopt(void* dl) {
  std::lock_guard<std::mutex> lock(loader_mutex);
  auto& table = modules();
  auto it = table.find(dl);
  if (it != table.end()) {
    ++it->second->references;  // the extra dlopen reference is dropped by plat_free_library
    return it->second;
  }
  auto* module = new plat_module;
  module->dl = dl;
  module->path = loaded_path(dl);
  module->references = 1;
  table[dl] = module;
  return module;
}

bool known(HMODULE module) {
  if (!module) return false;
  auto& table = modules();
  auto it = table.find(module->dl);
  return it != table.end() && it->second == module;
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

}  // namespace

HMODULE plat_load_library(std::string_view name, const void* caller_address) {
  last_load_error.clear();
  if (name.empty()) {
    last_load_error = "empty library name";
    return nullptr;
  }
  std::string text(name);
  for (char& ch : text)
    if (ch == '\\') ch = '/';
  size_t cut = text.find_last_of('/');
  std::string file = cut == std::string::npos ? text : text.substr(cut + 1);
  if (cut == std::string::npos && file.size() >= 2 && file[1] == ':') file = file.substr(2);
  std::string folder;
  if (cut != std::string::npos) {
    folder = plat_native_path(text.substr(0, cut + 1));
    if (!folder.empty() && folder.back() != '/') folder += '/';
  } else {
    folder = plat_module_folder_of(caller_address);
  }
  size_t dot = file.find_last_of('.');
  std::string base = dot != std::string::npos && dot > 0 ? file.substr(0, dot) : file;
  std::string so_name = "lib" + base + ".so";

  void* dl = nullptr;
  if (!folder.empty() && !file.empty()) {
    dl = try_open(find_in_folder(folder, so_name));
    if (!dl) dl = try_open(find_in_folder(folder, file));
  }
  if (!dl && !file.empty()) dl = try_open(file);
  if (!dl && !base.empty()) dl = try_open(so_name);
  if (!dl) {
    if (last_load_error.empty()) last_load_error = "no library found for " + std::string(name);
    return nullptr;
  }
  last_load_error.clear();
  return adopt(dl);
}

void* plat_get_proc_address(HMODULE module, const char* name) {
  if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;  // no ordinals
  void* dl;
  {
    std::lock_guard<std::mutex> lock(loader_mutex);
    if (!known(module)) return nullptr;
    dl = module->dl;
  }
  return dlsym(dl, name);
}

bool plat_free_library(HMODULE module) {
  void* dl;
  {
    std::lock_guard<std::mutex> lock(loader_mutex);
    if (!known(module)) return false;
    dl = module->dl;
    if (--module->references == 0) {
      modules().erase(dl);
      delete module;
    }
  }
  return dlclose(dl) == 0;
}

std::string plat_module_path_of(const void* address) {
  if (!address) return program_path();
  Dl_info info;
  link_map* map = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return {};
  if (!map || !map->l_name || !*map->l_name) return program_path();  // the program itself
  return real_path(map->l_name);
}

std::string plat_module_folder_of(const void* address) {
  std::string path = plat_module_path_of(address);
  return path.empty() ? std::string() : folder_of(path);
}

std::string plat_module_path(HMODULE module) {
  if (!module) return program_path();
  std::lock_guard<std::mutex> lock(loader_mutex);
  return known(module) ? module->path : std::string();
}

std::string plat_load_error() { return last_load_error; }
