#pragma once
// A logging parent window with list boxes in it, the notifications it
// received as readable text ("lb:LBN_SELCHANGE"), and screen points on
// items for injected input.
#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "tests/support/platform_scope.h"

namespace listbox_test {

inline const char* code_name(UINT code) {
  switch (code) {
    case LBN_SELCHANGE: return "LBN_SELCHANGE";
    case LBN_DBLCLK: return "LBN_DBLCLK";
    case LBN_SELCANCEL: return "LBN_SELCANCEL";
    case LBN_SETFOCUS: return "LBN_SETFOCUS";
    case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
    default: return "LBN_?";
  }
}

class fixture : public window_test::fixture {
 public:
  void SetUp() override {
    window_test::fixture::SetUp();
    parent = window_test::make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 240});
    pump_until_idle();
  }

  // A visible child list box named `name` holding `items` (added in order).
  HWND list(const std::string& name, DWORD style, RECT r, const std::vector<std::u16string>& items = {},
            int id = 100) {
    HWND h = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(intptr_t(id)),
                             nullptr, nullptr);
    if (h) window_test::names()[h] = name;
    for (const std::u16string& s : items) SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    return h;
  }

  // Ten entries "item 0" ... "item 9".
  static std::vector<std::u16string> ten() {
    std::vector<std::u16string> v;
    for (int i = 0; i < 10; ++i) v.push_back(u"item " + std::u16string(1, char16_t(u'0' + i)));
    return v;
  }

  // The WM_COMMAND notifications the parent received, in order.
  std::vector<std::string> notifications() const {
    std::vector<std::string> out;
    for (const window_test::entry& e : window_test::log())
      if (e.hwnd == parent && e.message == WM_COMMAND)
        out.push_back(window_test::name_of(reinterpret_cast<HWND>(e.lparam)) + ":" + code_name(HIWORD(e.wparam)));
    return out;
  }

  // A screen point a few pixels into item `index` (by the list's own item
  // rectangle, so the test does not depend on the font's height).
  static POINT at_item(HWND h, int index, int dx = 5) {
    RECT r{};
    SendMessageW(h, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + dx, (r.top + r.bottom) / 2};
    MapWindowPoints(h, nullptr, &p, 1);
    return p;
  }

  static std::vector<int> selected(HWND h) {
    std::vector<int> out;
    int n = int(SendMessageW(h, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessageW(h, LB_GETSEL, WPARAM(i), 0) > 0) out.push_back(i);
    return out;
  }

  static std::u16string text_of(HWND h, int index) {
    LRESULT n = SendMessageW(h, LB_GETTEXTLEN, WPARAM(index), 0);
    if (n < 0) return u"<LB_ERR>";
    std::u16string s(size_t(n) + 1, u'\0');
    SendMessageW(h, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
  }

  static std::vector<std::u16string> texts(HWND h) {
    std::vector<std::u16string> out;
    int n = int(SendMessageW(h, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(text_of(h, i));
    return out;
  }

  static LRESULT send(HWND h, UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(h, m, w, l); }
  static LRESULT send_text(HWND h, UINT m, WPARAM w, const char16_t* text) {
    return SendMessageW(h, m, w, reinterpret_cast<LPARAM>(text));
  }

  HWND parent{};
  delvo_test::scoped_manual_clock clock;
};

}  // namespace listbox_test
