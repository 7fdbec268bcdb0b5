// Backups by rename. The rename replaces an old backup in one step, so a
// failed rename leaves the old backup as it was.
#include "engine/foundation/file_backup.h"

#include "engine/foundation/report.h"
#include "engine/foundation/settings_file.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"

namespace {

constexpr int MSG_BACKUP_FOLDER_FAILED = 2128;
constexpr int MSG_BACKUP_FAILED = 2129;
// A box that does not return to the command: the fallback must still run.
constexpr int LEVEL_NOTICE_BOX = 7;
constexpr size_t LONGEST_EXTENSION = 4;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Folder (with its separator) and name of a path.
void split(const std::string& path, std::string* folder, std::string* name) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos && has_drive(path)) cut = 1;
  *folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

bool exists(const std::string& path) {
  return GetFileAttributesW(plat_utf8_to_utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool rename_over(const std::string& from, const std::string& to) {
  std::u16string target = plat_utf8_to_utf16(to);
  // A read-only old backup is made writable so that it may be replaced.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(plat_utf8_to_utf16(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

std::string backup_name_beside(const std::string& file) {
  std::string folder, name;
  split(file, &folder, &name);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && name.size() - dot - 1 <= LONGEST_EXTENSION)
    name = name.substr(0, dot + 1) + "2" + name.substr(dot + 1);
  else
    name += ".2";
  return folder + name;
}

int rename_to_backup(const char* file, std::string* out) {
  out->clear();
  if (!file || !*file || !exists(file)) return 1;
  const std::string path = file;
  std::string folder, name;
  split(path, &folder, &name);
  std::string target;
  bool in_backup_folder = false;
  std::string backup_folder = settings_backup_path();
  if (!backup_folder.empty()) {
    if (has_drive(backup_folder)) backup_folder.erase(0, 2);
    if (has_drive(folder)) backup_folder = folder.substr(0, 2) + backup_folder;
    if (!is_separator(backup_folder.back())) backup_folder += '/';
    target = backup_folder + name;
    in_backup_folder = true;
  } else {
    target = backup_name_beside(path);
  }
  if (rename_over(path, target)) {
    *out = target;
    return 1;
  }
  if (in_backup_folder) {
    report_numbered(LEVEL_NOTICE_BOX, MSG_BACKUP_FOLDER_FAILED, path.c_str(), target.c_str());
    target = backup_name_beside(path);
    if (rename_over(path, target)) {
      *out = target;
      return 1;
    }
  }
  *out = target;
  report_numbered(LEVEL_RECOVER, MSG_BACKUP_FAILED, path.c_str(), target.c_str());
  return 0;
}
