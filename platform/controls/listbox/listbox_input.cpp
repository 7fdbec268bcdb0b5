// The user's mouse and keys: a press selects (and captures, so a drag moves
// a single selection or stretches an extended one, scrolling on a timer
// while the pointer stays beyond an edge), a double click, the
// wheel, the arrow and page keys, type-ahead by first letter, the space bar
// of multiple lists, and the focus notifications. Only these actions tell
// the parent (LBN_SELCHANGE, LBN_DBLCLK with LBS_NOTIFY).
#include <algorithm>

#include "platform/controls/listbox/listbox_state.h"
#include "platform/win32/input.h"

namespace {

constexpr int wheel_lines = 3;  // lines per notch, as the system setting
// While a drag holds the pointer beyond the top or bottom edge, the list
// scrolls one item per tick of this timer.
constexpr UINT_PTR drag_timer = 0x4C42;
constexpr UINT drag_timer_ms = 50;

bool notifies(const listbox_state& s) { return (s.style & LBS_NOTIFY) != 0; }

HWND owner(const listbox_state& s) { return s.parent ? s.parent : GetParent(s.hwnd); }

// Moves the caret to `target` as a key would, with Shift and Ctrl; whether
// the selection changed.
bool move_to(listbox_state& s, int target, bool shift, bool ctrl) {
  if (!lb_valid(s, target)) return false;
  bool changed = false;
  if (s.style & LBS_NOSEL) {
    // a list that shows only: the caret moves, nothing is selected
  } else if (!lb_multiple(s)) {
    changed = lb_select_only(s, target);
  } else if (lb_extended(s)) {
    if (shift) {
      if (!ctrl)
        for (int i = 0; i < lb_count(s); ++i)
          if (i < std::min(s.anchor, target) || i > std::max(s.anchor, target))
            changed |= lb_set_selected(s, i, false);
      changed |= lb_select_range(s, s.anchor, target, true);
    } else if (!ctrl) {
      changed = lb_select_only(s, target);
      s.anchor = target;
    }
  }
  lb_set_caret(s, target);
  lb_ensure_visible(s, target);
  return changed;
}

// A press (or the press of a double click) on item `i`.
bool click(listbox_state& s, int i, WPARAM keys) {
  bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
  if (s.style & LBS_NOSEL) {
    lb_set_caret(s, i);
    return false;
  }
  if (lb_multiple(s) && (!lb_extended(s) || (ctrl && !shift))) {
    lb_set_selected(s, i, !s.items[size_t(i)].selected);
    s.anchor = i;
    lb_set_caret(s, i);
    lb_ensure_visible(s, i);
    return true;
  }
  return move_to(s, i, shift, ctrl);
}

// The item a drag points at: beyond the edges it is the next item out, so
// holding the button outside the list scrolls it.
int drag_target(const listbox_state& s, int y) {
  RECT client{};
  GetClientRect(s.hwnd, &client);
  bool outside = false;
  int i = lb_item_at(s, y, &outside);
  if (y < 0) i = s.top - 1;
  if (y >= client.bottom) {
    i = s.top;
    while (i + 1 < lb_count(s) && lb_item_rect(s, i + 1).bottom <= client.bottom) ++i;
    ++i;
  }
  return std::clamp(i, 0, lb_count(s) - 1);
}

void stop_drag_timer(listbox_state& s) { KillTimer(s.hwnd, drag_timer); }

void on_drag(listbox_state& s, int y, WPARAM keys) {
  if (!s.tracking || GetCapture() != s.hwnd || lb_count(s) == 0 || (s.style & LBS_NOSEL)) {
    stop_drag_timer(s);
    return;
  }
  RECT client{};
  GetClientRect(s.hwnd, &client);
  if (y < 0 || y >= client.bottom) {
    s.drag_y = y;
    s.drag_keys = keys;
    SetTimer(s.hwnd, drag_timer, drag_timer_ms, nullptr);
  } else {
    stop_drag_timer(s);
  }
  int i = drag_target(s, y);
  if (!lb_multiple(s)) {
    s.change_pending |= lb_select_only(s, i);
  } else if (lb_extended(s) && !(keys & MK_CONTROL)) {
    s.change_pending |= move_to(s, i, true, false);
  } else {
    return;
  }
  lb_set_caret(s, i);
  lb_ensure_visible(s, i);
}

LRESULT on_button_down(listbox_state& s, UINT message, WPARAM keys, LPARAM lparam) {
  HWND self = s.hwnd;
  if (GetFocus() != self) {
    SetFocus(self);
    if (!lb_alive(self, &s)) return 0;
  }
  SetCapture(self);
  s.tracking = true;
  s.change_pending = false;
  s.before_press = lb_current(s);
  s.caret_before_press = s.caret;
  bool outside = false;
  int i = lb_item_at(s, GET_Y_LPARAM(lparam), &outside);
  if (outside || lb_count(s) == 0) return 0;
  if (click(s, i, keys) && notifies(s) && !lb_notify(s, LBN_SELCHANGE)) return 0;
  if (message == WM_LBUTTONDBLCLK && notifies(s)) lb_notify(s, LBN_DBLCLK);
  return 0;
}

LRESULT on_button_up(listbox_state& s) {
  if (!s.tracking) return 0;
  s.tracking = false;
  stop_drag_timer(s);
  if (GetCapture() == s.hwnd) ReleaseCapture();
  if (s.change_pending && notifies(s)) {
    s.change_pending = false;
    lb_notify(s, LBN_SELCHANGE);
  }
  s.change_pending = false;
  return 0;
}

// Esc while the button is down in a single-selection list: the selection
// goes back to what it was before the press, and the parent hears
// LBN_SELCANCEL (with LBS_NOTIFY) instead of LBN_SELCHANGE at the release.
// Multiple-selection lists have no single selection to go back to, and
// keep what the drag did.
bool cancel_drag(listbox_state& s) {
  if (!s.tracking || lb_multiple(s) || (s.style & LBS_NOSEL)) return false;
  s.tracking = false;
  s.change_pending = false;
  stop_drag_timer(s);
  int before = lb_valid(s, s.before_press) ? s.before_press : -1;
  lb_select_only(s, before);
  if (lb_valid(s, s.caret_before_press)) lb_set_caret(s, s.caret_before_press);
  if (before >= 0) lb_ensure_visible(s, before);
  HWND self = s.hwnd;
  if (GetCapture() == self) ReleaseCapture();
  if (!lb_alive(self, &s)) return true;
  if (notifies(s)) lb_notify(s, LBN_SELCANCEL);
  return true;
}

// WM_VKEYTOITEM / WM_CHARTOITEM: -2 the owner did everything, -1 go on, an
// index: go to that item. Returns true when the key is done.
bool ask_owner(listbox_state& s, UINT message, WPARAM key, bool shift, bool ctrl) {
  HWND self = s.hwnd, to = owner(s);
  if (!to) return false;
  LRESULT r = SendMessageW(to, message, MAKEWPARAM(int(key), s.caret), reinterpret_cast<LPARAM>(self));
  if (!lb_alive(self, &s)) return true;
  if (r == -1) return false;
  if (r >= 0 && lb_valid(s, int(r)) && move_to(s, int(r), shift, ctrl) && notifies(s)) lb_notify(s, LBN_SELCHANGE);
  return true;
}

LRESULT on_key(listbox_state& s, UINT vk) {
  if (vk == VK_ESCAPE && cancel_drag(s)) return 0;
  bool shift = GetKeyState(int(VK_SHIFT)) < 0, ctrl = GetKeyState(int(VK_CONTROL)) < 0;
  if ((s.style & LBS_WANTKEYBOARDINPUT) && ask_owner(s, WM_VKEYTOITEM, vk, shift, ctrl)) return 0;
  int n = lb_count(s);
  if (n == 0) return 0;
  // A plain list without a selection first selects its caret item.
  int from = s.caret;
  bool unselected = !lb_multiple(s) && lb_current(s) < 0;
  int step_back = unselected ? 0 : 1, page = std::max(1, lb_page(s) - 1);
  int target;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: target = from - step_back; break;
    case VK_DOWN:
    case VK_RIGHT: target = from + step_back; break;
    case VK_PRIOR: target = from - page; break;
    case VK_NEXT: target = from + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE: {
      if (!lb_multiple(s) || (s.style & LBS_NOSEL) || !lb_valid(s, from)) return 0;
      bool changed;
      if (!lb_extended(s) || ctrl) {
        changed = lb_set_selected(s, from, !s.items[size_t(from)].selected);
        s.anchor = from;
      } else {
        changed = move_to(s, from, shift, false);
      }
      if (changed && notifies(s)) lb_notify(s, LBN_SELCHANGE);
      return 0;
    }
    default: return 0;
  }
  target = std::clamp(target, 0, n - 1);
  if (move_to(s, target, shift, ctrl) && notifies(s)) lb_notify(s, LBN_SELCHANGE);
  return 0;
}

LRESULT on_char(listbox_state& s, WPARAM ch) {
  if ((s.style & LBS_WANTKEYBOARDINPUT) && !lb_has_strings(s) && ask_owner(s, WM_CHARTOITEM, ch, false, false))
    return 0;
  if (ch <= u' ' || !lb_has_strings(s) || lb_count(s) == 0) return 0;
  std::u16string prefix(1, char16_t(ch));
  int i = plat_item_find(s.items, s.caret, prefix, false);
  if (i >= 0 && move_to(s, i, false, false) && notifies(s)) lb_notify(s, LBN_SELCHANGE);
  return 0;
}

LRESULT on_wheel(listbox_state& s, WPARAM wparam) {
  s.wheel_rest += GET_WHEEL_DELTA_WPARAM(wparam);
  int notches = s.wheel_rest / WHEEL_DELTA;
  s.wheel_rest -= notches * WHEEL_DELTA;
  if (notches) lb_set_top(s, s.top - notches * wheel_lines);
  return 0;
}

void on_focus(listbox_state& s, bool gained) {
  s.focused = gained;
  if (!gained && s.tracking) {
    s.tracking = false;
    stop_drag_timer(s);
    if (GetCapture() == s.hwnd) ReleaseCapture();
  }
  if (lb_owner_draw(s) && lb_count(s) > 0)
    lb_redraw_item(s, s.caret, ODA_FOCUS);
  else
    lb_redraw_all(s);
  // As on Windows, the focus notifications do not wait for LBS_NOTIFY.
  lb_notify(s, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

}  // namespace

bool lb_input_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      *result = on_button_down(s, message, wparam, lparam);
      return true;
    case WM_MOUSEMOVE:
      on_drag(s, GET_Y_LPARAM(lparam), wparam);
      return true;
    case WM_LBUTTONUP:
      *result = on_button_up(s);
      return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != s.hwnd) {
        s.tracking = false;
        stop_drag_timer(s);
      }
      return true;
    case WM_TIMER:
      if (wparam != drag_timer) return false;
      on_drag(s, s.drag_y, s.drag_keys);
      return true;
    case WM_MOUSEWHEEL:
      *result = on_wheel(s, wparam);
      return true;
    case WM_KEYDOWN:
      *result = on_key(s, UINT(wparam));
      return true;
    case WM_CHAR:
      *result = on_char(s, wparam);
      return true;
    case WM_SETFOCUS:
      on_focus(s, true);
      return true;
    case WM_KILLFOCUS:
      on_focus(s, false);
      return true;
    default:
      return false;
  }
}
