// Pressing a button: the mouse press held with the capture, the space bar,
// BM_CLICK, and the click itself with the automatic state changes and the
// radio groups.
#include "platform/controls/button/button_internal.h"
#include "platform/win32/input.h"

namespace plat_button {

namespace {

bool inside_client(HWND hwnd, POINT p) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return PtInRect(&client, p) != FALSE;
}

bool has_group(HWND hwnd) { return (style_of(hwnd) & WS_GROUP) != 0; }

// The press takes the capture and the focus and shows the pushed look.
void begin_mouse_press(HWND hwnd) {
  data* d = get(hwnd);
  if (!d || kind_of(style_of(hwnd)) == kind::group) return;
  SetCapture(hwnd);
  d->mouse_tracking = true;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  set_pushed(hwnd, true);
}

}  // namespace

void mouse_down(HWND hwnd) { begin_mouse_press(hwnd); }

void mouse_double_click(HWND hwnd) {
  // The parent hears of the double click from buttons with BS_NOTIFY and,
  // always, from plain radio buttons, owner-drawn and user buttons; for the
  // others the second click of the pair is one more press.
  const DWORD style = style_of(hwnd);
  const UINT type = type_of(style);
  if ((style & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_OWNERDRAW || type == BS_USERBUTTON) {
    if (kind_of(style) != kind::group) notify(hwnd, BN_DOUBLECLICKED);
    return;
  }
  begin_mouse_press(hwnd);
}

void mouse_move(HWND hwnd, POINT client) {
  data* d = get(hwnd);
  if (!d || !d->mouse_tracking) return;
  set_pushed(hwnd, inside_client(hwnd, client));
}

void mouse_up(HWND hwnd, POINT client) {
  data* d = get(hwnd);
  if (!d || !d->mouse_tracking) return;
  d->mouse_tracking = false;
  const bool pushed = (d->state & BST_PUSHED) != 0;
  set_pushed(hwnd, false);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (pushed && inside_client(hwnd, client)) click(hwnd);
}

void capture_lost(HWND hwnd, HWND new_capture) {
  data* d = get(hwnd);
  if (!d || !d->mouse_tracking || new_capture == hwnd) return;
  d->mouse_tracking = false;
  set_pushed(hwnd, false);
}

void cancel_press(HWND hwnd) {
  data* d = get(hwnd);
  if (!d) return;
  const bool had_capture = d->mouse_tracking;
  d->mouse_tracking = false;
  d->key_tracking = false;
  set_pushed(hwnd, false);
  if (had_capture && GetCapture() == hwnd) ReleaseCapture();
}

void key_down(HWND hwnd, WPARAM vk, LPARAM flags) {
  data* d = get(hwnd);
  if (!d || vk != VK_SPACE || kind_of(style_of(hwnd)) == kind::group) return;
  const bool repeat = (flags >> 30) & 1;
  if (repeat || d->key_tracking || d->mouse_tracking) return;
  d->key_tracking = true;
  set_pushed(hwnd, true);
}

void key_up(HWND hwnd, WPARAM vk) {
  data* d = get(hwnd);
  if (!d || vk != VK_SPACE || !d->key_tracking) return;
  d->key_tracking = false;
  const bool pushed = (d->state & BST_PUSHED) != 0;
  set_pushed(hwnd, false);
  if (pushed) click(hwnd);
}

void character(HWND hwnd, WPARAM ch) {
  // "+" (or "=") checks and "-" clears a check box from the keyboard; the
  // parent hears of it as of a click.
  const DWORD style = style_of(hwnd);
  if (kind_of(style) != kind::check) return;
  data* d = get(hwnd);
  if (!d) return;
  const bool checked = (d->state & (BST_CHECKED | BST_INDETERMINATE)) == BST_CHECKED;
  const bool automatic = type_of(style) == BS_AUTOCHECKBOX || type_of(style) == BS_AUTO3STATE;
  if (ch == u'+' || ch == u'=') {
    if (checked) return;
    if (automatic) set_check(hwnd, BST_CHECKED);
  } else if (ch == u'-') {
    if ((d->state & (BST_CHECKED | BST_INDETERMINATE)) == 0) return;
    if (automatic) set_check(hwnd, BST_UNCHECKED);
  } else {
    return;
  }
  notify(hwnd, BN_CLICKED);
}

void click_message(HWND hwnd) {
  if (!IsWindowEnabled(hwnd) || kind_of(style_of(hwnd)) == kind::group) return;
  begin_mouse_press(hwnd);
  data* d = get(hwnd);
  if (!d || !d->mouse_tracking) return;  // the press was cut short (focus handler)
  d->mouse_tracking = false;
  set_pushed(hwnd, false);
  if (GetCapture() == hwnd) ReleaseCapture();
  click(hwnd);
}

void click(HWND hwnd) {
  data* d = get(hwnd);
  if (!d) return;
  const DWORD style = style_of(hwnd);
  const UINT check = d->state & (BST_CHECKED | BST_INDETERMINATE);
  switch (type_of(style)) {
    case BS_AUTOCHECKBOX: set_check(hwnd, check ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: set_check(hwnd, (check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      set_check(hwnd, BST_CHECKED);
      uncheck_group(hwnd);
      break;
    case BS_GROUPBOX: return;
    default: break;
  }
  if (IsWindow(hwnd)) notify(hwnd, BN_CLICKED);
}

void uncheck_group(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The group runs from the nearest WS_GROUP sibling at or before the
  // button to the next WS_GROUP sibling.
  HWND first = hwnd;
  while (!has_group(first)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && has_group(h)) break;
    if (h == hwnd) continue;
    if (type_of(style_of(h)) != BS_AUTORADIOBUTTON) continue;
    if (!(SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

}  // namespace plat_button
