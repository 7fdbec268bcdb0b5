// Special folders under one root (DELVO_PLATFORM_ROOT, else $HOME, else /tmp),
// read from the environment at every call so that moving the root moves them.
#include "platform/files/special_folders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"

// Turns a folder kind or a Windows variable name into a native path. plat_getenv tries the exact
// name, then scans environ without regard to case, and only then maps the name to a
// special_folder. That last step goes through plat_special_folder, which builds on
// plat_platform_root and asks for the folder to be made, so even looking up APPDATA can create a
// directory.
extern char** environ;

namespace {

std::string with_slash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string without_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

const char* nonempty_env(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only A to Z are folded ('P' is 80 and becomes 112, 'p'), so other bytes must be equal and
    // the locale plays no part.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string plat_platform_root() {
  const char* root = nonempty_env("DELVO_PLATFORM_ROOT");
  if (!root) root = nonempty_env("HOME");
  std::string path = root ? root : "/tmp";
  // path has at least one character here, because nonempty_env turns an empty value into null. A
  // relative root stays relative when plat_full_path returns nothing.
  if (path[0] != '/') {
    std::string full = plat_full_path(path);
    if (!full.empty()) path = full;
  }
  return with_slash(path);
}

std::string plat_special_folder(special_folder which) {
  std::string root = plat_platform_root();
  std::string path;
  switch (which) {
    case special_folder::local_appdata: path = root + ".local/share/"; break;
    case special_folder::roaming_appdata: path = root + ".config/"; break;
    case special_folder::common_files: path = root + ".local/share/Common Files/"; break;
    case special_folder::windows: path = root + ".local/share/Windows/"; break;
    case special_folder::temp:
      // An explicit root wins over TMPDIR: with the root /r the result is /r/tmp/ even when TMPDIR
      // is set.
      if (nonempty_env("DELVO_PLATFORM_ROOT"))
        path = root + "tmp/";
      else if (const char* tmp = nonempty_env("TMPDIR"))
        path = with_slash(tmp);
      else
        path = "/tmp/";
      break;
  }
  plat_make_folders(without_slash(path), 0700);
  return path;
}

std::optional<std::string> plat_getenv(std::string_view name) {
  if (name.empty() || name.find('=') != std::string_view::npos) return std::nullopt;
  std::string key(name);
  if (const char* value = nonempty_env(key.c_str())) return std::string(value);
  // Windows names ignore case ("Path" finds PATH).
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view item(*entry);
    size_t eq = item.find('=');
    // An entry with an empty value, such as "TEMP=", is passed over so that another spelling or
    // the special folder can still answer.
    if (eq == std::string_view::npos || eq + 1 == item.size()) continue;
    if (ascii_equal_nocase(item.substr(0, eq), name)) return std::string(item.substr(eq + 1));
  }
  special_folder folder;
  if (ascii_equal_nocase(name, "LOCALAPPDATA"))
    folder = special_folder::local_appdata;
  else if (ascii_equal_nocase(name, "APPDATA"))
    folder = special_folder::roaming_appdata;
  else if (ascii_equal_nocase(name, "TEMP") || ascii_equal_nocase(name, "TMP"))
    folder = special_folder::temp;
  else if (ascii_equal_nocase(name, "windir") || ascii_equal_nocase(name, "SystemRoot"))
    folder = special_folder::windows;
  else if (ascii_equal_nocase(name, "CommonProgramFiles"))
    folder = special_folder::common_files;
  else
    return std::nullopt;
  return without_slash(plat_special_folder(folder));
}
