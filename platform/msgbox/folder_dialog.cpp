// SHBrowseForFolderW and its item lists. An item list is one block from
// malloc holding a marker and the folder's native path, so CoTaskMemFree
// and ILFree both free it, and a pointer that is not one is refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files/paths.h"
#include "platform/msgbox/common_dialog_support.h"
#include "platform/msgbox/file_dialog_window.h"
#include "platform/msgbox/message_box_window.h"
#include "platform/window/presenter.h"
#include "platform/text/unicode.h"

struct ITEMIDLIST {
  uint32_t marker;
  uint32_t length;  // UTF-16 units of the path, without its NUL
  char16_t path[1];
};

namespace {

constexpr uint32_t folder_marker = 0x44494C50;  // "PLID"

PIDLIST_ABSOLUTE make_list(const std::u16string& path) {
  size_t bytes = offsetof(ITEMIDLIST, path) + (path.size() + 1) * sizeof(char16_t);
  auto* list = static_cast<ITEMIDLIST*>(std::malloc(bytes));
  if (!list) return nullptr;
  list->marker = folder_marker;
  list->length = uint32_t(path.size());
  std::memcpy(list->path, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return list;
}

void copy_cut(LPWSTR out, const std::u16string& text, size_t size) {
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n * sizeof(char16_t));
  out[n] = 0;
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW bi) {
  if (!bi) return nullptr;
  std::u16string caption = bi->lpszTitle ? std::u16string(plat_wview(bi->lpszTitle)) : u"Browse For Folder";
  plat_common_dialog_record record(PLAT_UI_FOLDER, bi->hwndOwner, caption, {});
  record.run_calls();
  // A folder the user (or a rule) named: its item list, or null when it is
  // no folder (said in a box).
  auto take = [&](const std::u16string& named) -> PIDLIST_ABSOLUTE {
    std::string path = plat_full_path(plat_utf16_to_utf8(named));
    if (path.empty() || !plat_is_directory(path)) {
      plat_message_box(bi->hwndOwner, named + u"\nThe folder does not exist.", u"Browse For Folder",
                       MB_OK | MB_ICONEXCLAMATION, PLAT_UI_MESSAGE_BOX);
      return nullptr;
    }
    std::u16string wide = plat_utf8_to_utf16(path);
    if (bi->pszDisplayName) {
      size_t slash = path.rfind('/');
      std::string name = path == "/" ? "/" : path.substr(slash + 1);
      copy_cut(bi->pszDisplayName, plat_utf8_to_utf16(name), MAX_PATH);
    }
    return make_list(wide);
  };
  bool picked = false;
  for (const plat_ui_action& a : record.actions()) {
    if (a.type != plat_ui_action::pick_path) continue;
    picked = true;
    if (PIDLIST_ABSOLUTE list = take(a.text)) {
      record.finish(TRUE, true);
      return list;
    }
  }
  if (!picked && plat_get_presenter()) {
    // On a display the user browses in a window.
    PIDLIST_ABSOLUTE list = nullptr;
    plat_file_dialog_setup setup;
    setup.owner = bi->hwndOwner;
    setup.caption = caption;
    setup.folders = true;
    setup.accept = [&](const std::u16string& path, int) {
      list = take(path);
      return list ? 1 : 0;
    };
    plat_file_dialog_window(setup);
    record.finish(list != nullptr, list != nullptr);
    return list;
  }
  record.finish(FALSE, picked);
  return nullptr;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  if (!pidl || pidl->marker != folder_marker) return FALSE;
  if (pidl->length >= MAX_PATH) return FALSE;
  std::memcpy(path, pidl->path, (pidl->length + 1) * sizeof(char16_t));
  return TRUE;
}

void ILFree(PIDLIST_ABSOLUTE pidl) { std::free(pidl); }

void CoTaskMemFree(void* memory) { std::free(memory); }
