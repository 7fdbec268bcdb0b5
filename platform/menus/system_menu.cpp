// The windows' system menus and menu bars: per window, by its id (ids carry
// a generation, so a new window never meets an old window's menu).
#include <map>

#include "platform/menus/menu_store.h"
#include "platform/win32/error.h"

namespace {

std::map<uint32_t, HMENU>& system_menus() {
  static auto* t = new std::map<uint32_t, HMENU>;
  return *t;
}
std::map<uint32_t, HMENU>& menu_bars() {
  static auto* t = new std::map<uint32_t, HMENU>;
  return *t;
}

HMENU make_system_menu() {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(m, MF_STRING, SC_MOVE, u"&Move");
  AppendMenuW(m, MF_STRING, SC_SIZE, u"&Size");
  AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  std::lock_guard g(menus::lock());
  menus::find(m)->system = true;
  return m;
}

}  // namespace

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard g(menus::lock());
  auto it = system_menus().find(handle_id(window));
  if (revert) {
    if (it != system_menus().end()) {
      DestroyMenu(it->second);
      system_menus().erase(it);
    }
    return nullptr;
  }
  if (it != system_menus().end() && menus::find(it->second)) return it->second;
  HMENU m = make_system_menu();
  system_menus()[handle_id(window)] = m;
  return m;
}

HMENU GetMenu(HWND window) {
  // A top-level window's id is its menu (given at creation or by SetMenu).
  const auto given = reinterpret_cast<HMENU>(GetWindowLongPtrW(window, GWLP_ID));
  std::lock_guard g(menus::lock());
  auto it = menu_bars().find(handle_id(window));
  if (it != menu_bars().end() && menus::find(it->second)) return it->second;
  return !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && given && menus::find(given) ? given : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard g(menus::lock());
    if (menu && !menus::find(menu)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (menu) menu_bars()[handle_id(window)] = menu;
    else menu_bars().erase(handle_id(window));
  }
  // The window's id is its menu, and its frame makes room for the bar.
  SetWindowLongPtrW(window, GWLP_ID, reinterpret_cast<LONG_PTR>(menu));
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}
