// The folder listing behind LB_DIR, CB_DIR and DlgDirList.
#include "platform/controls/common/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/controls/common/item_list.h"
#include "platform/files/paths.h"
#include "platform/files/wildcard.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"

namespace {

// Where the folder part of a pattern ends (after its last separator, or
// after a bare drive "C:").
size_t folder_length(std::u16string_view pattern) {
  size_t slash = pattern.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) return slash + 1;
  if (pattern.size() >= 2 && pattern[1] == u':') return 2;
  return 0;
}

struct entry_kind {
  bool directory = false, read_only = false, hidden = false, system = false;
};

entry_kind kind_of(const std::string& path, const std::string& name) {
  entry_kind k;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return k;
  k.directory = S_ISDIR(st.st_mode);
  k.system = !k.directory && !S_ISREG(st.st_mode);  // devices, pipes, sockets
  // No write bit, or no right to write: the superuser may write anything,
  // so the bits alone decide for it.
  k.read_only = !k.directory && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0);
  k.hidden = !name.empty() && name[0] == '.';
  return k;
}

// Ordinary listings take plain and read-only files and leave out hidden and
// system entries and folders unless asked; DDL_EXCLUSIVE takes only the
// kinds asked (plain files only when none is).
bool listed(const entry_kind& k, UINT attributes) {
  UINT has = (k.read_only ? DDL_READONLY : 0) | (k.hidden ? DDL_HIDDEN : 0) | (k.system ? DDL_SYSTEM : 0) |
             (k.directory ? DDL_DIRECTORY : 0);
  UINT kinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE;
  if (attributes & DDL_EXCLUSIVE) return (attributes & kinds) ? (has & attributes & kinds) != 0 : has == 0;
  UINT restricted = DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY;
  return (has & restricted & ~attributes) == 0;
}

}  // namespace

bool plat_dir_listing(const char16_t* pattern, UINT attributes, std::vector<std::u16string>* entries) {
  if (!entries) return false;
  std::u16string_view asked = plat_wview(pattern);
  size_t cut = folder_length(asked);
  std::u16string folder(asked.substr(0, cut)), file(asked.substr(cut));
  if (file.empty()) file = u"*.*";
  std::string native = folder.empty() ? plat_current_directory() : plat_native_path(plat_utf16_to_utf8(folder));
  if (native.empty() || !plat_is_directory(native)) return false;
  if (native.size() > 1 && native.back() == '/') native.pop_back();
  DIR* dir = opendir(native.c_str());
  if (!dir) return false;
  std::vector<std::u16string> found;
  UINT kinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE;
  bool files_asked = !(attributes & DDL_EXCLUSIVE) || !(attributes & DDL_DRIVES) || (attributes & kinds);
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == ".." || !files_asked) continue;
    std::u16string wide = plat_utf8_to_utf16(name);
    if (!plat_wildcard_match(file, wide)) continue;
    entry_kind k = kind_of(native == "/" ? "/" + name : native + "/" + name, name);
    if (!listed(k, attributes)) continue;
    found.push_back(k.directory ? u"[" + wide + u"]" : wide);
  }
  closedir(dir);
  if ((attributes & DDL_DIRECTORY) && native != "/" && plat_wildcard_match(file, u".."))
    found.push_back(u"[..]");
  if (attributes & DDL_DRIVES) found.push_back(u"[-c-]");  // the one drive: the root
  std::stable_sort(found.begin(), found.end(),
                   [](const std::u16string& a, const std::u16string& b) { return plat_item_compare(a, b) < 0; });
  *entries = std::move(found);
  return true;
}
