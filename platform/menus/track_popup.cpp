// Pop-up menus tracked modally. Headless, the menu is a modal loop of kind
// "menu" that the responder answers with a command (`menu ID`); the loop's
// text lists the items so that rules may match on it. The owner is told of
// each pop-up menu the choice passes through (WM_INITMENUPOPUP), so that it
// may update the items before the choice is checked against them. On a
// display (a presenter installed) the menu is a cascade of windows the user
// drives (menu_window.h); rules still answer it first.
#include <functional>
#include <string>

#include "platform/menus/menu_store.h"
#include "platform/menus/menu_window.h"
#include "platform/win32/metrics.h"
#include "platform/window/presenter.h"
#include "platform/responder/responder_internal.h"
#include "platform/win32/error.h"
#include "platform/window/system_menu_hook.h"

namespace {

// The menus on the way from `menu` to command `id` (outermost first), with
// each one's position in its parent; empty when the command is not there.
bool path_to(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>& path, int position, int depth) {
  menus::menu* m = menus::find(menu);
  if (!m || depth > 32) return false;
  path.emplace_back(menu, position);
  for (size_t k = 0; k < m->items.size(); ++k) {
    const menus::item& i = m->items[k];
    if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == id) return true;
    if ((i.flags & MF_POPUP) && path_to(i.popup, id, path, int(k), depth + 1)) return true;
  }
  path.pop_back();
  return false;
}

std::u16string describe(HMENU menu, int depth) {
  std::lock_guard g(menus::lock());
  menus::menu* m = menus::find(menu);
  std::u16string out;
  if (!m || depth > 32) return out;
  for (const menus::item& i : m->items) {
    if (i.flags & MF_SEPARATOR) continue;
    if (!out.empty()) out += u'\n';
    out += std::u16string(size_t(depth) * 2, u' ') + i.text;
    if (i.flags & MF_POPUP) {
      std::u16string sub = describe(i.popup, depth + 1);
      if (!sub.empty()) out += u'\n' + sub;
    }
  }
  return out;
}

UINT track(HMENU menu, HWND owner, bool system, POINT at, UINT flags, plat_menu_from_bar* bar = nullptr) {
  bool is_system = system;
  int resource_id = 0;
  {
    std::lock_guard g(menus::lock());
    menus::menu* m = menus::find(menu);
    if (!m) return 0;
    is_system = is_system || m->system;
    resource_id = m->resource_id;
  }
  plat_responder_ensure_installed();
  SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(handle_id(menu)), MAKELPARAM(0, is_system ? 1 : 0));
  if (!IsWindow(owner)) return 0;
  plat_modal loop;
  loop.kind = PLAT_UI_MENU;
  loop.default_result = 0;
  loop.text = describe(menu, 0);
  loop.template_id = resource_id;
  // The command whose pop-up menus the check already opened.
  INT_PTR opened_for = 0;
  loop.check_choice = [menu, owner, &opened_for](INT_PTR choice) -> std::string {
    if (choice == 0) return {};
    std::vector<std::pair<HMENU, int>> path;
    {
      std::lock_guard g(menus::lock());
      if (choice < 0 || choice > 0xFFFF || !path_to(menu, UINT(choice), path, 0, 0))
        return "no item " + std::to_string(choice);
    }
    // The pop-up menus on the way are opened (their owner updates them)
    // before the item's state is read, as a user's pointer would.
    for (size_t k = 1; k < path.size() && IsWindow(owner); ++k)
      SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(handle_id(path[k].first)), MAKELPARAM(path[k].second, 0));
    opened_for = choice;
    std::lock_guard g(menus::lock());
    const UINT state = GetMenuState(path.back().first, UINT(choice), MF_BYCOMMAND);
    if (state == UINT(-1)) return "no item " + std::to_string(choice);
    if (state & (MF_GRAYED | MF_DISABLED)) return "item " + std::to_string(choice) + " greyed";
    return {};
  };
  plat_modal_enter(loop);
  plat_menu_windows* shown =
      plat_get_presenter() ? plat_menu_windows_open(loop, menu, owner, at, flags, is_system, bar) : nullptr;
  // The menu has the mouse while it is open: the release of the press that
  // opened it is the menu's, so it never reaches the window beneath (where
  // it would ask for another context menu).
  if (!shown)
    loop.filter = [](MSG& msg) {
      return msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP ||
             msg.message == WM_NCLBUTTONUP || msg.message == WM_NCRBUTTONUP;
    };
  const INT_PTR chosen = plat_modal_run(loop);
  plat_menu_windows_close(shown);
  plat_responder_loop_ended(loop);
  if (chosen <= 0 || chosen > 0xFFFF || !IsWindow(owner)) return 0;
  const UINT id = UINT(chosen);
  // Open the pop-up menus on the way, as a user would, then check the item.
  std::vector<std::pair<HMENU, int>> path;
  {
    std::lock_guard g(menus::lock());
    if (!path_to(menu, id, path, 0, 0)) return 0;
  }
  for (size_t k = 1; k < path.size() && opened_for != chosen; ++k) {
    SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(handle_id(path[k].first)), MAKELPARAM(path[k].second, 0));
    if (!IsWindow(owner)) return 0;
  }
  std::lock_guard g(menus::lock());
  const UINT state = GetMenuState(path.back().first, id, MF_BYCOMMAND);
  if (state == UINT(-1) || (state & (MF_GRAYED | MF_DISABLED))) return 0;
  return id;
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool system = false;
  {
    std::lock_guard g(menus::lock());
    system = menus::find(menu)->system;
  }
  const UINT id = track(menu, owner, false, POINT{x, y}, flags);
  if (flags & TPM_RETURNCMD) return BOOL(id);
  if (id) PostMessageW(owner, system ? WM_SYSCOMMAND : WM_COMMAND, system ? WPARAM(id) : MAKEWPARAM(id, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

UINT plat_menu_track(HMENU menu, HWND owner, POINT at, UINT flags) { return track(menu, owner, false, at, flags); }

UINT plat_menu_track_from_bar(HMENU menu, HWND owner, POINT at, plat_menu_from_bar* bar) {
  return track(menu, owner, false, at, 0, bar);
}

void plat_track_system_menu(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  // Under the caption's left end, where the system menu's icon is.
  RECT r{};
  GetWindowRect(window, &r);
  const int edge = GetSystemMetrics(SM_CXFRAME);
  const UINT id = track(menu, window, true, POINT{r.left + edge, r.top + edge + GetSystemMetrics(SM_CYCAPTION)}, 0);
  if (id) PostMessageW(window, WM_SYSCOMMAND, WPARAM(id), 0);
}

namespace {

const bool tracker_installed = [] {
  plat_set_system_menu_tracker(&plat_track_system_menu);
  return true;
}();

}  // namespace
