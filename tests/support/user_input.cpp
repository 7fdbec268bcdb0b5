#include "tests/support/user_input.h"

#include "platform/window/pump.h"

namespace delvo_test {

namespace {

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

void drag(HWND window, const std::vector<POINT>& points, plat_mouse_button button) {
  if (points.empty()) return;
  plat_inject_mouse_move(screen_point(window, points.front()));
  plat_inject_mouse_button(button, true, screen_point(window, points.front()));
  for (size_t i = 1; i < points.size(); ++i) plat_inject_mouse_move(screen_point(window, points[i]));
  plat_inject_mouse_button(button, false, screen_point(window, points.back()));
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
