// The folder side of the trust rule for native code.
#include "platform/files/folder_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/files/paths.h"
#include "platform/loader/loader.h"
#include "platform/files/special_folders.h"

namespace {

std::string canonical(const std::string& path) {
  if (path.empty()) return {};
  return plat_real_path(plat_native_path(path));
}

std::string without_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The root of a mounted file system: its parent lies on another device, or
// it is its own parent.
bool file_system_root(const std::string& folder) {
  struct stat self, parent;
  if (stat(folder.c_str(), &self) != 0 || stat((folder + "/..").c_str(), &parent) != 0) return true;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool same_or_inside(const std::string& folder, const std::string& other) {
  return !other.empty() && (folder == other || plat_path_inside(folder, other));
}

}  // namespace

bool plat_folder_private(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return false;
  const uid_t me = geteuid();
  std::string at = without_slash(folder);
  for (;;) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != me && st.st_uid != 0) return false;
    // Group members are other users too: a folder they may write to is shared.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
    if (at == "/") return true;
    const size_t cut = at.find_last_of('/');
    at = cut == 0 ? std::string("/") : at.substr(0, cut);
  }
}

bool plat_in_temporary_folder(const std::string& folder) {
  std::vector<std::string> temporary{canonical(plat_special_folder(special_folder::temp)), canonical("/tmp"),
                                     canonical("/var/tmp"), canonical("/dev/shm")};
  if (const char* value = getenv("TMPDIR")) temporary.push_back(canonical(value));
  for (const std::string& t : temporary)
    if (same_or_inside(folder, without_slash(t))) return true;
  return false;
}

std::string plat_package_work_area() { return plat_special_folder(special_folder::local_appdata) + "Delvo Packages/"; }

bool plat_in_package_work_area(const std::string& folder) {
  const std::string real = canonical(folder);
  return !real.empty() && same_or_inside(real, without_slash(canonical(plat_package_work_area())));
}

plat_folder_pin plat_pin_folder(const std::string& folder) {
  plat_folder_pin pin;
  const std::string real = without_slash(canonical(folder));
  struct stat st;
  if (real.empty() || lstat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return pin;
  pin.real = real;
  pin.device = uint64_t(st.st_dev);
  pin.inode = uint64_t(st.st_ino);
  return pin;
}

std::string plat_pinned_folder(const plat_folder_pin& pin) {
  if (pin.real.empty()) return {};
  // The path resolves to itself (no link was put on the way) and the folder
  // there is the one pinned (it was not moved away and another put there).
  struct stat st;
  if (without_slash(canonical(pin.real)) != pin.real || lstat(pin.real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      uint64_t(st.st_dev) != pin.device || uint64_t(st.st_ino) != pin.inode)
    return {};
  return pin.real;
}

namespace {

plat_folder_pin& project_pin() {
  static plat_folder_pin pin;
  return pin;
}

}  // namespace

void plat_set_project_folder(const plat_folder_pin& pin) { project_pin() = pin; }

const plat_folder_pin& plat_project_folder() { return project_pin(); }

std::vector<std::string> plat_project_change_folders() {
  const std::string held = plat_pinned_folder(project_pin());
  return held.empty() ? std::vector<std::string>() : std::vector<std::string>{held};
}

folder_distrust plat_own_folder_distrust(const std::string& folder) {
  const std::string real = canonical(folder);
  if (real.empty()) return folder_distrust::missing;
  if (file_system_root(real)) return folder_distrust::root;
  if (plat_in_package_work_area(real)) return folder_distrust::package;
  if (plat_in_temporary_folder(real)) return folder_distrust::temporary;
  if (const char* home = getenv("HOME"))
    if (real == canonical(home)) return folder_distrust::home;
  return plat_folder_private(real) ? folder_distrust::none : folder_distrust::shared;
}

bool plat_own_folder_trusted(const std::string& folder) {
  return plat_own_folder_distrust(folder) == folder_distrust::none;
}

std::vector<std::string> plat_installation_folders() {
  // Found once: the program and this library stay where they were loaded
  // from, and a run's writes ask often.
  static const std::vector<std::string> folders = [] {
    std::vector<std::string> found;
    for (const void* address :
         {static_cast<const void*>(nullptr), reinterpret_cast<const void*>(&plat_installation_folders)})
      if (std::string real = without_slash(canonical(plat_module_folder_of(address))); !real.empty())
        found.push_back(real);
    return found;
  }();
  return folders;
}

bool plat_installation_write(const std::string& target, const std::vector<std::string>& installation,
                             const std::vector<std::string>& own) {
  for (const std::string& folder : installation) {
    if (folder.empty() || !plat_path_inside(target, folder)) continue;
    // A model or project kept below the installation (the samples) writes
    // its own files beside itself; the installation's folder itself is
    // never one of its own.
    for (const std::string& mine : own)
      if (plat_path_inside(mine, folder) && plat_path_inside(target, mine)) return false;
    return true;
  }
  return false;
}
