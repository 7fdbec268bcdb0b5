#pragma once
// A logging parent window with combo boxes in it, and the combo's
// notifications as names, in the order the parent received them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "tests/support/platform_scope.h"

namespace combo_test {

// A text as the LPARAM of a combo box message.
inline LPARAM text(const char16_t* s) { return reinterpret_cast<LPARAM>(s); }

inline const char* cbn_name(UINT code) {
  switch (code) {
    case CBN_SELCHANGE: return "SELCHANGE";
    case CBN_DBLCLK: return "DBLCLK";
    case CBN_SETFOCUS: return "SETFOCUS";
    case CBN_KILLFOCUS: return "KILLFOCUS";
    case CBN_EDITCHANGE: return "EDITCHANGE";
    case CBN_EDITUPDATE: return "EDITUPDATE";
    case CBN_DROPDOWN: return "DROPDOWN";
    case CBN_CLOSEUP: return "CLOSEUP";
    case CBN_SELENDOK: return "SELENDOK";
    case CBN_SELENDCANCEL: return "SELENDCANCEL";
    default: return "?";
  }
}

class fixture : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    pump_until_idle();
  }

  HWND make_combo(DWORD style, RECT r = RECT{10, 10, 160, 210}, int id = 7, HWND parent = nullptr) {
    HWND c = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent ? parent : top,
                             reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    if (c) window_test::names()[c] = "combo" + std::to_string(id);
    return c;
  }

  static void add(HWND combo, std::initializer_list<const char16_t*> texts) {
    for (const char16_t* t : texts) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }

  // The combo's notifications received by its parent since the last clear().
  static std::vector<std::string> notes(HWND combo) {
    std::vector<std::string> out;
    for (const window_test::entry& e : window_test::log())
      if (e.message == WM_COMMAND && reinterpret_cast<HWND>(e.lparam) == combo)
        out.push_back(cbn_name(HIWORD(e.wparam)));
    return out;
  }

  static RECT dropped_rect(HWND combo) {
    RECT r{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The list window's screen rectangle.
  static RECT list_rect(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    RECT r{};
    GetWindowRect(info.hwndList, &r);
    return r;
  }
  // The screen point in the middle of entry `row` of the shown list (rows
  // counted from the top index).
  static POINT row_point(HWND combo, int row) {
    RECT r = list_rect(combo);
    int h = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    return POINT{r.left + 5, r.top + 1 + h * row + h / 2};
  }
  static POINT centre(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static POINT button_point(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    POINT p{(info.rcButton.left + info.rcButton.right) / 2, (info.rcButton.top + info.rcButton.bottom) / 2};
    ClientToScreen(combo, &p);
    return p;
  }
  static bool dropped(HWND combo) { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
  static int cursel(HWND combo) { return int(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

  HWND top{};
  delvo_test::scoped_manual_clock clock;
};

}  // namespace combo_test
