// GetComboBoxInfo and DlgDirListComboBoxW.
#include <string>

#include "platform/controls/combobox/combobox_state.h"
#include "platform/controls/common/dir_listing.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"

using namespace plat_combo;

namespace {

bool has_wildcard(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

}  // namespace

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  combo_state* c = combo_of(combo);
  if (!c) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcItem = field_rect(*c);
  info->rcButton = button_rect(*c);
  info->stateButton = c->simple() ? STATE_SYSTEM_INVISIBLE : c->dropped ? STATE_SYSTEM_PRESSED : 0;
  info->hwndCombo = combo;
  info->hwndItem = c->edit ? c->edit : combo;
  info->hwndList = c->list;
  return TRUE;
}

int DlgDirListComboBoxW(HWND dialog, LPWSTR path, int combo_id, int static_id, UINT attributes) {
  std::u16string given(plat_wview(path));
  if (given.empty()) given = u"*.*";
  // The folder part becomes the current folder; the rest is the pattern.
  std::u16string folder, pattern = given;
  if (!has_wildcard(given)) {
    folder = given;
    pattern = u"*.*";
  } else {
    size_t cut = given.find_last_of(u"\\/:");
    if (cut != std::u16string::npos) {
      folder = given.substr(0, cut + 1);
      pattern = given.substr(cut + 1);
    }
  }
  if (!folder.empty() && !SetCurrentDirectoryW(folder.c_str())) return FALSE;
  if (combo_id) {
    HWND combo = GetDlgItem(dialog, combo_id);
    if (!combo_of(combo)) return FALSE;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> probe;  // a missing folder fails; an empty one lists nothing
    if (!plat_dir_listing(pattern.c_str(), attributes, &probe)) return FALSE;
    SendMessageW(combo, CB_DIR, attributes, reinterpret_cast<LPARAM>(pattern.c_str()));
  }
  if (static_id) {
    WCHAR current[1024] = {};
    GetCurrentDirectoryW(1024, current);
    if (HWND label = GetDlgItem(dialog, static_id)) SetWindowTextW(label, current);
  }
  // The file part goes back into the caller's buffer, which held the longer
  // path (never more than it held: the buffer's size is not known).
  if (path && !folder.empty() && pattern.size() <= plat_wview(path).size()) {
    std::copy(pattern.begin(), pattern.end(), path);
    path[pattern.size()] = 0;
  }
  return TRUE;
}
