/*
 * Input is injected at screen points and the message queue is then pumped until idle, so its
 * effect has been handled when a helper returns. The helpers for controls ask the control where an
 * item lies, refuse when it is out of sight, and pass a client point to click. Keys go to whatever
 * has the focus, which is why type_into clicks its field before it types.
 */
#include "tests/support/user_input.h"

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/window/pump.h"

namespace delvo_test {

namespace {

// Searches depth first, testing a child's own id before its descendants. With shown_only a hidden
// child is passed over together with everything inside it, so when several pages use the same id,
// the page on show answers.
HWND find_item(HWND root, int id, bool shown_only) {
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (shown_only && !IsWindowVisible(child)) continue;
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND deeper = find_item(child, id, shown_only)) return deeper;
  }
  return nullptr;
}

}  // namespace

POINT screen_point(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

void click(HWND window, POINT client, plat_mouse_button button) {
  const POINT at = screen_point(window, client);
  plat_inject_mouse_move(at);
  plat_inject_click(at, button);
  pump_until_idle();
}

void double_click(HWND window, POINT client) {
  const POINT at = screen_point(window, client);
  plat_inject_mouse_move(at);
  // Both clicks are queued before the pump runs. Two calls of click would handle the first one
  // fully before the second was made, and the time that takes could part them into two single
  // clicks.
  plat_inject_click(at);
  plat_inject_click(at);
  pump_until_idle();
}

bool click_item(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) item = find_item(dialog, id, true);
  if (!item) return false;
  RECT r{};
  GetClientRect(item, &r);
  click(item, POINT{r.right / 2, r.bottom / 2});
  return true;
}

bool click_tab(HWND sheet, int index) {
  return click_strip_tab(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), index);
}

bool click_strip_tab(HWND tab, int index) {
  RECT r{}, client{};
  if (!tab || !IsWindowVisible(tab) || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r))) return false;
  GetClientRect(tab, &client);
  const POINT centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  if (!PtInRect(&client, centre)) return false;
  // The strip's scroll arrows over the tab take the click instead.
  HWND over = ChildWindowFromPointEx(tab, centre, CWP_SKIPINVISIBLE);
  if (over && over != tab) return false;
  click(tab, centre);
  return true;
}

bool drop_combo(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // A combo box without an arrow button gives an empty button rectangle and is refused here.
  if (!GetComboBoxInfo(combo, &info) || info.rcButton.right <= info.rcButton.left) return false;
  click(combo, POINT{(info.rcButton.left + info.rcButton.right) / 2, (info.rcButton.top + info.rcButton.bottom) / 2});
  return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

bool click_combo_entry(HWND combo, int index) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info) || !info.hwndList || !IsWindowVisible(info.hwndList)) return false;
  RECT list{};
  GetClientRect(info.hwndList, &list);
  const int top = int(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  if (index < top || index >= int(SendMessageW(combo, CB_GETCOUNT, 0, 0))) return false;
  int y = 0;
  // Heights are summed from the first entry in view, since they may differ. With entry 3 on top
  // and heights of 16, entry 5 starts at y 32 and is clicked at y 40.
  for (int k = top; k < index; ++k) y += int(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(k), 0));
  const int h = int(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(index), 0));
  if (h <= 0 || y + h > list.bottom) return false;
  click(info.hwndList, POINT{list.right / 2, y + h / 2});
  return true;
}

bool choose_entry(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) combo = find_item(dialog, id, true);
  if (!combo || index < 0 || index >= int(SendMessageW(combo, CB_GETCOUNT, 0, 0))) return false;
  // The low two style bits are compared as one value, because CBS_DROPDOWNLIST (3) also contains
  // the bit of CBS_SIMPLE (1).
  const bool simple = (GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_SIMPLE;
  if (!simple && !drop_combo(combo)) return false;
  if (click_combo_entry(combo, index)) return true;
  // Out of sight: from the top with the arrow keys.
  press_key(VK_HOME);
  for (int k = 0; k < index; ++k) press_key(VK_DOWN);
  // Return takes the entry and closes the dropped list; a simple combo box has no list to close.
  if (!simple) press_key(VK_RETURN);
  return true;
}

bool click_list_entry(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  if (!list) list = find_item(dialog, id, true);
  RECT entry{}, client{};
  if (!list || SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&entry)) == LB_ERR) return false;
  GetClientRect(list, &client);
  // An entry cut off at either edge counts as out of sight, even if its centre would still show.
  if (entry.top < client.top || entry.bottom > client.bottom) return false;
  click(list, POINT{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
  return true;
}

bool type_into(HWND dialog, int id, const std::u16string& text) {
  if (!click_item(dialog, id)) return false;
  // The caret goes to the start first, so that the second key extends the selection over the whole
  // text.
  press_key(VK_HOME, {VK_CONTROL});
  press_key(VK_END, {VK_CONTROL, VK_SHIFT});
  // Typing nothing would leave the selected text in place, so Delete empties the field.
  if (text.empty()) press_key(VK_DELETE);
  else type_text(text);
  return true;
}

void drag(HWND window, const std::vector<POINT>& points, plat_mouse_button button) {
  if (points.empty()) return;
  plat_inject_mouse_move(screen_point(window, points.front()));
  plat_inject_mouse_button(button, true, screen_point(window, points.front()));
  // Nothing is pumped until the release is queued, so each point is converted with the window
  // where it stood at the start.
  for (size_t i = 1; i < points.size(); ++i) plat_inject_mouse_move(screen_point(window, points[i]));
  plat_inject_mouse_button(button, false, screen_point(window, points.back()));
  pump_until_idle();
}

void drag_by_capture(HWND window, const std::vector<POINT>& points, bool hold, plat_mouse_button button) {
  if (points.empty()) return;
  plat_inject_mouse_move(screen_point(window, points.front()));
  plat_inject_mouse_button(button, true, screen_point(window, points.front()));
  pump_until_idle();
  for (size_t i = 1; i < points.size(); ++i) {
    // The point is converted anew at each step, so it follows a window that the drag itself moves.
    plat_inject_mouse_move(screen_point(window, points[i]));
    pump_until_idle();
  }
  if (!hold) plat_inject_mouse_button(button, false, screen_point(window, points.back()));
  pump_until_idle();
}

void press_key(UINT vk, std::initializer_list<UINT> held) {
  for (UINT m : held) plat_inject_key(m, true);
  plat_inject_keypress(vk);
  for (UINT m : held) plat_inject_key(m, false);
  pump_until_idle();
}

void type_text(const std::u16string& text) {
  plat_inject_text(text);
  pump_until_idle();
}

}  // namespace delvo_test
