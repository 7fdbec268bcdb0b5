/*
 * Gives each test a visible owner window and a responder with no rules and an empty log, plus
 * short builders for chooser answers. The responder outlives the fixture, so SetUp and TearDown
 * both reset it. Windows from make_owner go into a list that TearDown works through.
 */
#pragma once
// A clean responder and an owner window for each test.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "tests/support/responder_rules.h"

namespace msgbox_test {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

// The responder's answers of the colour and font choosers.
inline plat_ui_action pick_colour(COLORREF c) {
  plat_ui_action a = act(plat_ui_action::pick_colour);
  a.value = c;
  return a;
}

inline plat_ui_action pick_font(std::u16string face, int height, int weight) {
  plat_ui_action a = act(plat_ui_action::pick_font, weight, std::move(face));
  // A negative height wraps in the cast: -12 is handed on as 4294967284.
  a.value = uint32_t(height);
  return a;
}

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MsgBoxTestOwner";
    RegisterClassExW(&wc);
    owner_ = make_owner(u"Owner");
  }
  void TearDown() override {
    // A test may have destroyed a window itself, so the handle is checked first.
    for (HWND w : made_)
      if (IsWindow(w)) DestroyWindow(w);
    reset();
  }
  HWND make_owner(const char16_t* name) {
    HWND h = CreateWindowExW(0, u"MsgBoxTestOwner", name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  static void reset() {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(false);
  }
  HWND owner_ = nullptr;
  std::vector<HWND> made_;
};

}  // namespace msgbox_test
