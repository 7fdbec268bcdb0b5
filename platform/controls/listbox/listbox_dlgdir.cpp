// DlgDirListW: a dialog's list box filled with a folder's entries, the
// folder made current and shown in a static item.
#include <string>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"

namespace {

bool has_wildcard(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

}  // namespace

int DlgDirListW(HWND dialog, LPWSTR path, int list_id, int static_id, UINT attributes) {
  std::u16string asked(plat_wview(path));
  if (asked.empty()) asked = u"*.*";
  std::u16string folder, file;
  if (!has_wildcard(asked) && plat_is_directory(plat_utf16_to_utf8(asked))) {
    folder = asked;
    file = u"*.*";
  } else {
    size_t slash = asked.find_last_of(u"\\/");
    size_t cut = slash != std::u16string::npos ? slash + 1 : (asked.size() >= 2 && asked[1] == u':' ? 2 : 0);
    folder = asked.substr(0, cut);
    file = asked.substr(cut);
    if (file.empty()) file = u"*.*";
  }
  // The listed folder becomes the current one, as the user browses.
  if (!folder.empty() && !plat_set_current_directory(plat_utf16_to_utf8(folder))) return FALSE;
  if (path && file.size() <= plat_wcslen(path)) {
    file.copy(reinterpret_cast<char16_t*>(path), file.size());
    path[file.size()] = 0;
  }
  if (list_id) {
    HWND list = GetDlgItem(dialog, list_id);
    if (!list) return FALSE;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_DIR, attributes & ~DDL_POSTMSGS, reinterpret_cast<LPARAM>(file.c_str()));
  }
  if (static_id) {
    if (HWND label = GetDlgItem(dialog, static_id)) {
      std::string here = plat_current_directory();
      if (here.size() > 1 && here.back() == '/') here.pop_back();
      SetWindowTextW(label, plat_utf8_to_utf16(here).c_str());
    }
  }
  return TRUE;
}
