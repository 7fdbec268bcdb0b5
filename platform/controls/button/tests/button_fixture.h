#pragma once
// A logging parent window with buttons in it, and the notifications the
// parent received as readable text ("ok:BN_CLICKED").
#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "tests/support/platform_scope.h"

namespace button_test {

inline const char* code_name(UINT code) {
  switch (code) {
    case BN_CLICKED: return "BN_CLICKED";
    case BN_PAINT: return "BN_PAINT";
    case BN_HILITE: return "BN_HILITE";
    case BN_UNHILITE: return "BN_UNHILITE";
    case BN_DISABLE: return "BN_DISABLE";
    case BN_DOUBLECLICKED: return "BN_DOUBLECLICKED";
    case BN_SETFOCUS: return "BN_SETFOCUS";
    case BN_KILLFOCUS: return "BN_KILLFOCUS";
    default: return "BN_?";
  }
}

class fixture : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    parent = window_test::make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 240});
    pump_until_idle();
  }

  // A visible child button; its name is what the notifications show.
  HWND button(const std::string& name, DWORD style, RECT r, int id, const char16_t* text = u"Button") {
    HWND h = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    if (h) window_test::names()[h] = name;
    return h;
  }

  // The WM_COMMAND notifications the parent received, in order.
  std::vector<std::string> notifications() const {
    std::vector<std::string> out;
    for (const window_test::entry& e : window_test::log())
      if (e.hwnd == parent && e.message == WM_COMMAND)
        out.push_back(window_test::name_of(reinterpret_cast<HWND>(e.lparam)) + ":" + code_name(HIWORD(e.wparam)));
    return out;
  }

  // A screen point inside a button (the parent's client is at the origin).
  static POINT at(HWND h, int dx = 4, int dy = 4) {
    POINT p{dx, dy};
    MapWindowPoints(h, nullptr, &p, 1);
    return p;
  }

  static LRESULT check_of(HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0); }

  HWND parent{};
  delvo_test::scoped_manual_clock clock;
};

}  // namespace button_test
