// SHGetFolderPathW over the layer's special folders.
#include <sys/stat.h>

#include <string>

#include "platform/files/file_io.h"
#include "platform/files/special_folders.h"
#include "platform/text/unicode.h"
#include "platform/win32/shell.h"

namespace {

// The native folder for a CSIDL, with a trailing "/"; empty when unknown.
// The layer's own special folders exist once asked for.
std::string folder_of(int csidl) {
  // The root is joined directly with names such as "Documents/", so it has to end in "/" itself.
  std::string root = plat_platform_root();
  switch (csidl) {
    case CSIDL_APPDATA:
      return plat_special_folder(special_folder::roaming_appdata);
    case CSIDL_LOCAL_APPDATA:
      return plat_special_folder(special_folder::local_appdata);
    case CSIDL_PROGRAM_FILES_COMMON:
      return plat_special_folder(special_folder::common_files);
    case CSIDL_WINDOWS:
      return plat_special_folder(special_folder::windows);
    case CSIDL_SYSTEM:
      return plat_special_folder(special_folder::windows) + "System32/";
    case CSIDL_COMMON_APPDATA:
      return root + ".local/share/All Users/";
    case CSIDL_PERSONAL:
      return root + "Documents/";
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return root + "Desktop/";
    case CSIDL_PROGRAM_FILES:
      return root + ".local/share/Program Files/";
    case CSIDL_COMMON_DOCUMENTS:
      return root + ".local/share/Common Documents/";
    default:
      return {};
  }
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, void*, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  // Cleared first, so a failure after this point leaves the caller an empty string.
  path[0] = 0;
  // The create flag shares the integer with the folder's number and has to be masked off, or no
  // case would match.
  std::string folder = folder_of(csidl & ~CSIDL_FLAG_CREATE);
  if (folder.empty()) return E_INVALIDARG;
  // Drops the trailing "/": "/r/Documents/" is reported as "/r/Documents".
  folder.pop_back();
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // A missing folder is an error unless the caller set the create flag; then it is made here.
    if (!(csidl & CSIDL_FLAG_CREATE) || !plat_make_folders(folder)) return E_FAIL;
  }
  std::u16string wide = plat_utf8_to_utf16(folder);
  // Counted in UTF-16 units after conversion. The terminator needs a place too, so with MAX_PATH
  // 260 the longest path that fits has 259 units.
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return S_OK;
}
