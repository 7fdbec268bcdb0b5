// Keys, characters, the mouse and the wheel. On a closed combo box the
// arrows, Page Up/Down, Home, End, the wheel and type-ahead move the
// selection as a user's choice (CBN_SELENDOK, then CBN_SELCHANGE); F4 and
// Alt+Down drop the list (F4 and Alt+Up close it again, keeping the
// highlighted entry). In a dropped list they move the highlight, Enter picks
// it and Escape cancels. The child edit of CBS_DROPDOWN and CBS_SIMPLE is
// sub-classed so that these keys reach the combo box from it.
#include <algorithm>

#include "platform/controls/combobox/combobox_state.h"
#include "platform/time/clock.h"
#include "platform/win32/input.h"

namespace plat_combo {

namespace {

// The entry a navigation key leads to from `from`; -2 when the key is not one.
int navigate(const combo_state& c, UINT vk, int from) {
  int last = c.count() - 1;
  int page = std::max(1, visible_rows(c) - 1);
  switch (vk) {
    case VK_UP: return from < 0 ? 0 : std::max(0, from - 1);
    case VK_DOWN: return std::min(last, from + 1);
    case VK_PRIOR: return std::max(0, from - page);
    case VK_NEXT: return std::min(last, std::max(0, from + page));
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -2;
  }
}

// A choice made on a closed (or CBS_SIMPLE) combo box.
void choose(HWND combo, int index) {
  combo_state* c = combo_of(combo);
  if (!c || index < 0 || index >= c->count()) return;
  if (!set_selection(*c, index)) return;
  if (!(c = combo_of(combo))) return;
  if (!c->simple() && !notify(combo, CBN_SELENDOK)) return;
  notify(combo, CBN_SELCHANGE);
}

}  // namespace

LRESULT on_key(HWND combo, UINT message, WPARAM wparam, LPARAM, bool* handled) {
  *handled = false;
  combo_state* c = combo_of(combo);
  if (!c) return 0;
  UINT vk = UINT(wparam);
  bool alt = message == WM_SYSKEYDOWN;
  if (!c->simple() && ((vk == VK_F4 && !alt) || (alt && (vk == VK_DOWN || vk == VK_UP)))) {
    *handled = true;
    if (c->dropped)
      close_list(combo, true);
    else if (vk != VK_UP)
      drop(combo);
    return 0;
  }
  if (alt) return 0;
  if (c->dropped) {
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
      *handled = true;
      close_list(combo, vk == VK_RETURN);
      return 0;
    }
    int to = navigate(*c, vk, c->hot);
    if (to == -2) return 0;
    *handled = true;
    if (to >= 0) set_hot(*c, to);
    return 0;
  }
  int to = navigate(*c, vk, c->cursel);
  if (to == -2) return 0;
  *handled = true;
  choose(combo, to);
  return 0;
}

LRESULT on_char(HWND combo, WCHAR ch) {
  combo_state* c = combo_of(combo);
  if (!c || ch < 0x20 || c->count() == 0) return 0;
  // Characters typed within a second of each other make one prefix.
  DWORD now = GetTickCount();
  if (c->typed.empty() || now - c->typed_time > 1000) c->typed.clear();
  c->typed.push_back(ch);
  c->typed_time = now;
  int from = c->dropped ? c->hot : c->cursel;
  // A single character steps through the entries it starts; a longer prefix
  // may stay on the current entry.
  int start = c->typed.size() == 1 ? from : (from < 0 ? -1 : from - 1);
  int found = plat_item_find(c->items, start, c->typed, false);
  if (found < 0) return 0;
  if (c->dropped)
    set_hot(*c, found);
  else
    choose(combo, found);
  return 0;
}

void on_wheel(HWND combo, int delta) {
  combo_state* c = combo_of(combo);
  if (!c || delta == 0) return;
  int notches = delta / WHEEL_DELTA;
  if (notches == 0) notches = delta > 0 ? 1 : -1;
  if (c->dropped || c->simple()) {
    set_top(*c, c->top - 3 * notches);
    return;
  }
  int from = c->cursel < 0 ? 0 : c->cursel;
  choose(combo, std::max(0, std::min(c->count() - 1, from - notches)));
}

LRESULT on_mouse(HWND combo, UINT message, WPARAM, LPARAM lparam) {
  combo_state* c = combo_of(combo);
  if (!c) return 0;
  POINT client{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  POINT screen = client;
  ClientToScreen(combo, &screen);
  RECT cl{};
  GetClientRect(combo, &cl);
  bool inside = false;
  int index = entry_at(*c, screen, &inside);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (c->dropped) {
        if (inside) {
          if (list_bar_press(*c, screen)) return 0;
          if (index >= 0) set_hot(*c, index);
        } else {
          // On the combo itself the press folds the list up again; anywhere
          // else it closes it too.
          close_list(combo, false);
        }
        return 0;
      }
      if (c->simple()) return 0;
      if (!c->drop_list()) {
        RECT b = button_rect(*c);
        if (!PtInRect(&b, client)) return 0;
      }
      if (GetFocus() != (c->edit ? c->edit : combo)) SetFocus(c->edit ? c->edit : combo);
      drop(combo);
      return 0;
    case WM_MOUSEMOVE:
      if (c->dropped && inside && index >= 0) set_hot(*c, index);
      return 0;
    case WM_LBUTTONUP:
      if (c->dropped) {
        // A release over an entry picks it, whether the button went down on
        // the list or on the combo before the list dropped.
              if (inside && index >= 0) pick(combo, index);
      }
      return 0;
    default: return 0;
  }
}

LRESULT edit_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND combo = GetParent(hwnd);
  combo_state* c = combo_of(combo);
  // The procedure we replaced; the class's own once the combo box is gone.
  auto original = c && c->edit == hwnd && c->edit_proc ? c->edit_proc
                                                        : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
  if (c && c->edit == hwnd) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        bool handled = false;
        UINT vk = UINT(wparam);
        bool ours = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4 ||
                    (c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE));
        if (ours) {
          LRESULT r = on_key(combo, message, wparam, lparam, &handled);
          if (handled) return r;
        }
        break;
      }
      case WM_CHAR:
        if (c->dropped && (wparam == '\r' || wparam == 0x1B)) return 0;
        break;
      case WM_GETDLGCODE: {
        LRESULT code = original ? CallWindowProcW(original, hwnd, message, wparam, lparam) : 0;
        c = combo_of(combo);
        return code | DLGC_WANTARROWS | (c && c->dropped ? DLGC_WANTALLKEYS : 0);
      }
      default: break;
    }
  }
  return original ? CallWindowProcW(original, hwnd, message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace plat_combo
