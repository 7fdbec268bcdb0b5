// Copying, moving and removing trees for the shell's file operations.
#include "platform/shell/shell_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/files/file_copy.h"
#include "platform/files/file_io.h"
#include "platform/files/special_folders.h"
#include "platform/win32/error.h"

namespace plat_shell {

// Splits native paths, picks unused names, and copies, removes, moves or trashes whole trees by
// recursion. The tree operations return 0 or a Win32 code made from errno, and stop at the first
// failure without undoing entries already handled. move_tree renames where it can and falls back
// on copy_tree followed by remove_tree between file systems; move_to_trash writes its record first
// and then relies on move_tree.
std::string parent_of(const std::string& native) {
  size_t cut = native.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : native.substr(0, cut);
}

std::string base_of(const std::string& native) {
  // "/a/b" gives "b", and "/a/b/" gives an empty name, so pass paths without a trailing "/".
  size_t cut = native.find_last_of('/');
  return cut == std::string::npos ? native : native.substr(cut + 1);
}

bool is_folder(const std::string& native) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder here.
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& native) {
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is gone still counts as a taken name.
  return lstat(native.c_str(), &st) == 0;
}

std::string free_name(const std::string& folder, const std::string& name) {
  size_t dot = name.find_last_of('.');
  // A name without a dot, or with its only dot in front like ".profile", has no extension and gets
  // the number at its end. "a.tar.gz" becomes "a.tar (2).gz".
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot), ext = name.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!exists(folder + candidate)) return candidate;
  }
}

std::vector<std::string> entries_of(const std::string& native) {
  std::vector<std::string> out;
  DIR* d = opendir(native.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  // The whole list is read and the folder closed before returning, so callers can remove or move
  // entries while walking it.
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

unsigned copy_tree(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return plat_error_from_errno(errno);
  if (!S_ISDIR(st.st_mode)) return plat_copy_file(from, to, false);
  // An existing target folder keeps its own mode; a new one asks for the source's, which the umask
  // can narrow.
  if (!is_folder(to) && mkdir(to.c_str(), st.st_mode & 07777) != 0) return plat_error_from_errno(errno);
  for (const std::string& name : entries_of(from))
    if (unsigned e = copy_tree(from + "/" + name, to + "/" + name)) return e;
  return 0;
}

unsigned remove_tree(const std::string& native) {
  struct stat st;
  // lstat keeps a link to a folder from being descended into: the link is unlinked and its target
  // stays.
  if (lstat(native.c_str(), &st) != 0) return plat_error_from_errno(errno);
  if (S_ISDIR(st.st_mode)) {
    // Children go first because rmdir accepts only an empty folder.
    for (const std::string& name : entries_of(native))
      if (unsigned e = remove_tree(native + "/" + name)) return e;
    if (rmdir(native.c_str()) != 0) return plat_error_from_errno(errno);
    return 0;
  }
  return unlink(native.c_str()) == 0 ? 0 : plat_error_from_errno(errno);
}

unsigned move_tree(const std::string& from, const std::string& to) {
  if (is_folder(from) && is_folder(to)) {
    // Merge into the existing folder, then drop the emptied source.
    for (const std::string& name : entries_of(from))
      if (unsigned e = move_tree(from + "/" + name, to + "/" + name)) return e;
    return rmdir(from.c_str()) == 0 ? 0 : plat_error_from_errno(errno);
  }
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  // Only EXDEV, a target on another file system, leads to copying; other rename errors are
  // returned as they are.
  if (errno != EXDEV) return plat_error_from_errno(errno);
  // The source is removed only after the whole copy succeeded.
  if (unsigned e = copy_tree(from, to)) return e;
  return remove_tree(from);
}

namespace {

std::string percent_encoded(const std::string& path) {
  std::string out;
  // unsigned char keeps bytes above 127 positive, as isalnum requires and as two hex digits need.
  // A blank becomes %20; the four characters with the terminator fill hex.
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

unsigned move_to_trash(const std::string& native) {
  std::string trash = plat_special_folder(special_folder::local_appdata) + "Trash/";
  if (!plat_make_folders(trash + "files") || !plat_make_folders(trash + "info")) return ERROR_ACCESS_DENIED;
  std::string name = base_of(native);
  if (exists(trash + "files/" + name) || exists(trash + "info/" + name + ".trashinfo"))
    name = free_name(trash + "files/", name);
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  char when[32];
  strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  std::string info = "[Trash Info]\nPath=" + percent_encoded(native) + "\nDeletionDate=" + when + "\n";
  // The record is written before the entry moves, and taken away again below if the move fails, so
  // a failed move leaves no record behind.
  if (!plat_write_file_replacing(trash + "info/" + name + ".trashinfo", info)) return plat_error_from_errno(errno);
  unsigned e = move_tree(native, trash + "files/" + name);
  if (e) unlink((trash + "info/" + name + ".trashinfo").c_str());
  return e;
}

}  // namespace plat_shell
