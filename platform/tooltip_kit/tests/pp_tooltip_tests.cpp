// The tooltip kit: "<br>" breaks a tip's line after the hover delay on the
// layer's clock, other markup stays as written, texts stop at 600
// characters, and the tools can be renewed and emptied.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/window_test_log.h"
#include "platform/tooltip_kit/pp_tooltip.h"
#include "platform/win32/gdi.h"
#include "platform/win32/tooltips.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"

namespace {

std::u16string text_of(HWND hwnd) {
  char16_t buffer[700] = {};
  GetWindowTextW(hwnd, buffer, 700);
  return buffer;
}

class ToolTipKit : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND top_ = nullptr, first_ = nullptr, second_ = nullptr;
  CPPToolTip kit_;

  void SetUp() override {
    window_test::fixture::SetUp();
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300});
    first_ = window_test::make("first", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 40}, top_, 11);
    second_ = window_test::make("second", WS_CHILD | WS_VISIBLE, RECT{10, 60, 110, 90}, top_, 12);
    ASSERT_TRUE(kit_.Create(CWnd::FromHandle(top_)));
  }
  void TearDown() override {
    kit_.DestroyWindow();
    window_test::fixture::TearDown();
  }

  // A mouse message over `hwnd`, handed over as the owner's loop does.
  void relay(HWND hwnd, UINT message, POINT client = {5, 5}) {
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    plat_inject_mouse_move(screen);
    pump_until_idle();
    MSG m{hwnd, message, 0, MAKELPARAM(client.x, client.y), 0, screen};
    kit_.RelayEvent(&m);
  }
  bool shown() const { return IsWindowVisible(kit_.m_hWnd) != 0; }
  int tip_height() const {
    RECT r;
    GetClientRect(kit_.m_hWnd, &r);
    return r.bottom - r.top;
  }
};

TEST_F(ToolTipKit, BreakTagShowsTwoLinesAfterTheHoverDelay) {
  kit_.AddTool(first_, u"Flow rate<br>in litres <b>per</b> second");
  kit_.AddTool(second_, u"One line");
  relay(first_, WM_MOUSEMOVE);
  pump_until_idle();
  EXPECT_FALSE(shown());  // nothing before the clock moves
  advance(499);
  EXPECT_FALSE(shown());
  advance(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(kit_.m_hWnd), u"Flow rate\nin litres <b>per</b> second");
  const int two_lines = tip_height();

  // Another tool: the short reshow delay, and one line less.
  relay(second_, WM_MOUSEMOVE);
  EXPECT_FALSE(shown());
  advance(100);
  ASSERT_TRUE(shown());
  HDC dc = GetDC(kit_.m_hWnd);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  ReleaseDC(kit_.m_hWnd, dc);
  EXPECT_EQ(two_lines - tip_height(), tm.tmHeight);

  // A click puts it away; leaving the tool for the owner's free area too.
  relay(second_, WM_LBUTTONDOWN);
  EXPECT_FALSE(shown());
  relay(first_, WM_MOUSEMOVE);
  advance(600);
  ASSERT_TRUE(shown());
  relay(top_, WM_MOUSEMOVE, {250, 150});
  EXPECT_FALSE(shown());
}

TEST_F(ToolTipKit, TextsAreCutAndOnlyBreakTagsAreRead) {
  struct text_case {
    std::u16string given, shown;
  };
  const text_case cases[] = {
      {u"a<br>b", u"a\nb"},
      {u"a<BR/>b<br />c", u"a\nb\nc"},
      {u"<b>bold</b> <i>x</i>", u"<b>bold</b> <i>x</i>"},
      {u"ends with <br", u"ends with <br"},
      {u"<brx>", u"<brx>"},
      {std::u16string(700, u'x'), std::u16string(600, u'x')},
  };
  for (const text_case& c : cases) EXPECT_EQ(std::u16string(CPPToolTip::TipText(c.given.c_str())), c.shown);
}

TEST_F(ToolTipKit, UpdatingAndEmptyingTheTools) {
  kit_.AddTool(first_, u"Old");
  kit_.UpdateTipText(u"New<br>text", CWnd::FromHandle(first_));
  kit_.UpdateTipText(u"Added", second_);  // a control without a tool gets one
  EXPECT_EQ(kit_.GetToolCount(), 2);
  relay(first_, WM_MOUSEMOVE);
  advance(500);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(kit_.m_hWnd), u"New\ntext");
  kit_.RemoveAllTools();
  EXPECT_FALSE(shown());
  EXPECT_EQ(kit_.GetToolCount(), 0);
  relay(second_, WM_MOUSEMOVE);
  advance(1000);
  EXPECT_FALSE(shown());
}

}  // namespace
