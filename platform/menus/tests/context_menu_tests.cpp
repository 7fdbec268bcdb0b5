// Context menus come from the user's input as on the desktop: the release of
// a right click asks the window under the pointer (and, by default, its
// parents) at the screen point; Shift+F10 and the menu key ask the focus at
// -1, -1; and a window that opens its menu on the press gets one menu for
// one click, since the menu takes the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/win32/input.h"
#include "platform/win32/menus.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"

namespace {

// Injects mouse clicks and keys and compares the WM_CONTEXTMENU messages that arrive with an
// expected list. Both window procedures end in logging_proc, which notes a request in the shared
// `requests` before DefWindowProcW hands it on to the parent, so one click on a child gives two
// entries, child first. Menus are counted apart, from the responder's log. Each row therefore
// clears both records, gives its input and pumps until idle before it compares.
struct request {
  HWND to;
  HWND from;
  int x, y;
  bool operator==(const request&) const = default;
};
std::vector<request> requests;

LRESULT logging_proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  // The wparam names the window first asked and stays the same when the parent gets the request.
  // The coordinates go through short so that the keyboard's -1, -1 does not read as 65535, 65535.
  if (m == WM_CONTEXTMENU)
    requests.push_back({hwnd, reinterpret_cast<HWND>(w), short(LOWORD(DWORD(l))), short(HIWORD(DWORD(l)))});
  return DefWindowProcW(hwnd, m, w, l);
}

// A window that opens its menu when the right button goes down.
LRESULT menu_on_press_proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_RBUTTONDOWN) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, u"&Properties...");
    POINT at{short(LOWORD(DWORD(l))), short(HIWORD(DWORD(l)))};
    // The press comes in client coordinates, but a menu is placed in screen coordinates.
    ClientToScreen(hwnd, &at);
    // This runs the menu's modal loop inside the press, so the release is taken there and
    // DefWindowProcW never turns it into a request. No rule is set, so nothing is chosen.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
    return 0;
  }
  return logging_proc(hwnd, m, w, l);
}

class ContextMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = logging_proc;
    wc.lpszClassName = u"ContextLogger";
    RegisterClassW(&wc);
    wc.lpfnWndProc = menu_on_press_proc;
    wc.lpszClassName = u"MenuOnPress";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"ContextLogger", u"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    plain_ = CreateWindowExW(0, u"ContextLogger", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, parent_, nullptr,
                             nullptr, nullptr);
    menu_child_ = CreateWindowExW(0, u"MenuOnPress", u"", WS_CHILD | WS_VISIBLE, 100, 10, 50, 30, parent_, nullptr,
                                  nullptr, nullptr);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    requests.clear();
    pump_until_idle();
  }
  void TearDown() override {
    // The two children go with their parent.
    DestroyWindow(parent_);
    plat_reset_input_state();
  }
  POINT screen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
  }
  size_t menus_shown() {
    size_t n = 0;
    // A menu is logged even when no rule answers it, which is the case here.
    for (const plat_ui_event& e : plat_responder_log()) n += e.kind == PLAT_UI_MENU;
    return n;
  }
  HWND parent_ = nullptr, plain_ = nullptr, menu_child_ = nullptr;
};

TEST_F(ContextMenus, RightClicksAndTheKeyboardAskForOneContextMenu) {
  // The children cover 10..60 and 100..150 across and 10..40 down in the parent, so 200, 150 hits
  // the parent alone.
  const POINT on_parent = screen(parent_, 200, 150), on_plain = screen(plain_, 5, 5);
  struct row {
    const char* name;
    std::function<void()> input;
    std::vector<request> expected;
    size_t menus;
  } rows[] = {
      {"a right click on the parent",
       [&] { plat_inject_click(on_parent, plat_mouse_button::right); },
       {{parent_, parent_, on_parent.x, on_parent.y}},
       0},
      {"a right click on a child: the child, then its parent by default",
       [&] { plat_inject_click(on_plain, plat_mouse_button::right); },
       {{plain_, plain_, on_plain.x, on_plain.y}, {parent_, plain_, on_plain.x, on_plain.y}},
       0},
      {"a window whose press opens its menu: one menu, no request",
       [&] { plat_inject_click(screen(menu_child_, 5, 5), plat_mouse_button::right); },
       {},
       1},
      {"Shift+F10 at the focus",
       [&] {
         // Keyboard requests go to the focus, so it is set before the keys.
         SetFocus(plain_);
         plat_inject_key(VK_SHIFT, true);
         plat_inject_keypress(VK_F10);
         plat_inject_key(VK_SHIFT, false);
       },
       {{plain_, plain_, -1, -1}, {parent_, plain_, -1, -1}},
       0},
      {"the menu key at the focus",
       [&] {
         SetFocus(plain_);
         plat_inject_keypress(VK_APPS);
       },
       {{plain_, plain_, -1, -1}, {parent_, plain_, -1, -1}},
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    requests.clear();
    plat_responder_clear_log();
    r.input();
    pump_until_idle();
    // The comparison is ordered: a parent asked before its child would fail.
    EXPECT_EQ(requests, r.expected);
    EXPECT_EQ(menus_shown(), r.menus);
  }
}

}  // namespace
