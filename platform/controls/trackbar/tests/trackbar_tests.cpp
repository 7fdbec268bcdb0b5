// The trackbar: a 32-bit range dragged with injected mouse input, keys and
// their scroll codes, the packed and 32-bit range messages, and the
// custom-draw stages its parent is told while it paints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/gdi_canvas.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/metrics.h"
#include "platform/win32/trackbar.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"

namespace {

// Drives a real trackbar inside a parent window and checks what that parent hears. A hook on the
// parent records each scroll message in scrolls_, together with the position read back at that
// moment, and each custom-draw stage in stages_. Tests send set messages or inject input, pump or
// advance the manual clock, then compare the records. The bar is 210 by 32 pixels, so the thumb's
// centre travels from pixel 7 to pixel 202, which the pixel arithmetic in the tests depends on.
struct scroll_note {
  WORD code;
  WORD high;  // the 16-bit position in wParam
  LONG pos;   // TBM_GETPOS when the parent was told
};

class Trackbar : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND top_ = nullptr, bar_ = nullptr;
  std::vector<scroll_note> scrolls_;
  std::vector<std::string> stages_;
  LRESULT prepaint_answer_ = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
  // Zero is none of the three part ids, so by default no part is skipped.
  DWORD_PTR skip_item_ = 0;  // a part whose item pre-paint answers CDRF_SKIPDEFAULT
  // Null until a test sets it, so paints that come from pumping leave stages_ alone.
  HDC record_dc_ = nullptr;  // the context whose stages are recorded

  void SetUp() override {
    window_test::fixture::SetUp();
    window_test::register_class(u"TbParent", 0, 0, GetSysColorBrush(COLOR_BTNFACE));
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 60}, nullptr, 0, 0, u"TbParent");
    bar_ = CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 10, 10, 210, 32, top_,
                           reinterpret_cast<HMENU>(intptr_t(40)), nullptr, nullptr);
    ASSERT_TRUE(top_ && bar_);
    // The hook goes in after both windows exist, because it compares handles with top_ and bar_.
    // The final pump then gets the first paints out of the way.
    window_test::hook() = [this](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
      if (hwnd != top_) return std::nullopt;
      if (message == WM_HSCROLL && HWND(lparam) == bar_)
        scrolls_.push_back({LOWORD(wparam), HIWORD(wparam), LONG(SendMessageW(bar_, TBM_GETPOS, 0, 0))});
      if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lparam)->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lparam);
        if (cd->hdc != record_dc_) return prepaint_answer_;  // the window's own paints
        const char* part = cd->dwItemSpec == TBCD_CHANNEL ? "channel" : cd->dwItemSpec == TBCD_TICS ? "tics" : "thumb";
        switch (cd->dwDrawStage) {
          case CDDS_PREPAINT: stages_.push_back("prepaint"); return prepaint_answer_;
          case CDDS_POSTPAINT: stages_.push_back("postpaint"); return 0;
          case CDDS_ITEMPREPAINT:
            stages_.push_back(std::string("pre ") + part);
            return cd->dwItemSpec == skip_item_ ? CDRF_SKIPDEFAULT : CDRF_NOTIFYPOSTPAINT;
          case CDDS_ITEMPOSTPAINT: stages_.push_back(std::string("post ") + part); return 0;
        }
      }
      return std::nullopt;
    };
    pump_until_idle();
  }

  // The rectangle is in client coordinates and injected input takes screen ones, hence the
  // conversion.
  POINT thumb_centre() {
    RECT r;
    SendMessageW(bar_, TBM_GETTHUMBRECT, 0, LPARAM(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar_, &p);
    return p;
  }
};

// The thumb starts at pixel 7 and moves to 47, 87, 127, 167 and 207. The fifth step is held at
// pixel 202, the maximum, and the sixth changes nothing and so sends nothing. That makes five
// track messages and two closing ones.
TEST_F(Trackbar, DraggingAThirtyTwoBitRangeTracksAndEndsWithThePosition) {
  SendMessageW(bar_, TBM_SETRANGEMIN, FALSE, 0);
  SendMessageW(bar_, TBM_SETRANGEMAX, FALSE, 10000000);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 10000000);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 0);

  POINT at = thumb_centre();
  plat_inject_mouse_button(plat_mouse_button::left, true, at);
  pump_until_idle();
  for (int step = 0; step < 6; ++step) {
    // The pointer also leaves the bar here, so the later moves arrive only because the press
    // captured the mouse.
    at.x += 40;  // the last steps run past the end of the channel
    plat_inject_mouse_move(at);
    pump_until_idle();
  }
  plat_inject_mouse_button(plat_mouse_button::left, false, at);
  pump_until_idle();

  ASSERT_GE(scrolls_.size(), 4u);
  // The last two messages are the release's own, TB_THUMBPOSITION and TB_ENDTRACK; everything
  // before them must be tracking.
  const size_t tracks = scrolls_.size() - 2;
  LONG last = 0;
  bool above_16_bits = false;
  for (size_t i = 0; i < tracks; ++i) {
    EXPECT_EQ(scrolls_[i].code, TB_THUMBTRACK);
    EXPECT_GT(scrolls_[i].pos, last);  // a new position each time
    // Only the low 16 bits fit in wParam. Pixel 47 gives position 2051282, which arrives as 19666,
    // so a parent with a large range has to ask for TBM_GETPOS.
    EXPECT_EQ(scrolls_[i].high, WORD(scrolls_[i].pos));
    above_16_bits = above_16_bits || scrolls_[i].pos > 65535;
    last = scrolls_[i].pos;
  }
  EXPECT_TRUE(above_16_bits);
  EXPECT_EQ(last, 10000000);
  EXPECT_EQ(scrolls_[tracks].code, TB_THUMBPOSITION);
  EXPECT_EQ(scrolls_[tracks].pos, 10000000);
  EXPECT_EQ(scrolls_[tracks + 1].code, TB_ENDTRACK);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Trackbar, PressInTheChannelPagesTowardThePointerOnTheClock) {
  SendMessageW(bar_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(bar_, TBM_SETPAGESIZE, 0, 10);
  RECT channel;
  SendMessageW(bar_, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
  // The channel's right edge is 205, so this is pixel 202, where the thumb's centre stands at the
  // maximum. The thumb stays short of it throughout, and paging never stops early.
  POINT far{channel.right - 3, (channel.top + channel.bottom) / 2};
  ClientToScreen(bar_, &far);
  plat_inject_mouse_button(plat_mouse_button::left, true, far);
  pump_until_idle();
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 10);
  advance(400);  // first repeat
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 20);
  // Repeats come every 100 ms after the first, so 200 ms brings two pages, 20 to 40.
  advance(200);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 40);
  plat_inject_mouse_button(plat_mouse_button::left, false, far);
  pump_until_idle();
  // One page on the press, one after 400 ms and two more in the next 200 ms, then TB_ENDTRACK from
  // the release.
  ASSERT_EQ(scrolls_.size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scrolls_[i].code, TB_PAGEDOWN);
  EXPECT_EQ(scrolls_[4].code, TB_ENDTRACK);
}

// Each case sets a start position, presses and releases one key, and expects exactly two messages.
// Several cases would overshoot and must stop at the end: Up from -48 by 5 gives -50, Page Down
// from 150000 by 100000 gives 200000.
TEST_F(Trackbar, KeysMoveByLineAndPageAndEndOnRelease) {
  SendMessageW(bar_, TBM_SETRANGEMIN, FALSE, -50);
  SendMessageW(bar_, TBM_SETRANGEMAX, FALSE, 200000);
  SendMessageW(bar_, TBM_SETLINESIZE, 0, 5);
  SendMessageW(bar_, TBM_SETPAGESIZE, 0, 100000);
  struct key_case {
    UINT vk;
    LONG from, to;
    WORD code;
  };
  const key_case cases[] = {
      {VK_RIGHT, 0, 5, TB_LINEDOWN}, {VK_DOWN, 0, 5, TB_LINEDOWN},     {VK_LEFT, 0, -5, TB_LINEUP},
      {VK_UP, -48, -50, TB_LINEUP},  {VK_NEXT, 150000, 200000, TB_PAGEDOWN}, {VK_PRIOR, 0, -50, TB_PAGEUP},
      {VK_HOME, 7, -50, TB_TOP},     {VK_END, 7, 200000, TB_BOTTOM},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.vk);
    SendMessageW(bar_, TBM_SETPOS, TRUE, c.from);
    // Drops what the previous key recorded, so the count of two below belongs to this key alone.
    scrolls_.clear();
    SendMessageW(bar_, WM_KEYDOWN, c.vk, 0);
    SendMessageW(bar_, WM_KEYUP, c.vk, 0);
    EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), c.to);
    ASSERT_EQ(scrolls_.size(), 2u);
    EXPECT_EQ(scrolls_[0].code, c.code);
    EXPECT_EQ(scrolls_[0].pos, c.to);
    EXPECT_EQ(scrolls_[1].code, TB_ENDTRACK);
  }
  EXPECT_EQ(SendMessageW(bar_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(Trackbar, RangeMessagesClampThePositionWithoutNotifying) {
  // The packed form takes two signed 16-bit halves.
  SendMessageW(bar_, TBM_SETRANGE, TRUE, MAKELPARAM(WORD(-10), 30));
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMIN, 0, 0), -10);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 30);
  // The range from -10 to 30 spans 40, and 40 / 5 is 8.
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPAGESIZE, 0, 0), 8);  // a fifth of the range until set
  SendMessageW(bar_, TBM_SETPOS, TRUE, 1000);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 30);
  // The position was 30, so lowering the maximum has to pull it down to 12.
  SendMessageW(bar_, TBM_SETRANGEMAX, FALSE, 12);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 12);
  SendMessageW(bar_, TBM_SETRANGEMIN, FALSE, 20);  // above the maximum: the range is one point
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 20);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(SendMessageW(bar_, TBM_SETLINESIZE, 0, 3), 1);  // the old size back
  // Covers every set message sent so far, including those that moved the position by clamping.
  EXPECT_TRUE(scrolls_.empty());
  // Ticks: both ends and every tic frequency between; none with TBS_NOTICKS.
  SendMessageW(bar_, TBM_SETRANGEMIN, FALSE, 0);
  SendMessageW(bar_, TBM_SETRANGEMAX, FALSE, 10);
  SendMessageW(bar_, TBM_SETTICFREQ, 2, 0);
  // Ticks at 0, 2, 4, 6, 8 and 10. The bar was created with TBS_AUTOTICKS, without which only the
  // two ends would count.
  EXPECT_EQ(SendMessageW(bar_, TBM_GETNUMTICS, 0, 0), 6);
  SetWindowLongW(bar_, GWL_STYLE, LONG(GetWindowLongW(bar_, GWL_STYLE) | TBS_NOTICKS));
  EXPECT_EQ(SendMessageW(bar_, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(Trackbar, CustomDrawStagesComeInOrderAndSkipLeavesAPartUndrawn) {
  SendMessageW(bar_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  // Puts the thumb's centre at pixel 202, well clear of the channel's middle at pixel 105 that is
  // sampled below.
  SendMessageW(bar_, TBM_SETPOS, FALSE, 10);  // the thumb at the right end, off the channel's middle
  stages_.clear();
  gdi_test::canvas drawn(210, 32);
  // Set before the paint is sent, since the hook records only stages that carry this context.
  record_dc_ = drawn.dc();
  SendMessageW(bar_, WM_PAINT, WPARAM(drawn.dc()), 0);
  EXPECT_EQ(stages_, (std::vector<std::string>{"prepaint", "pre channel", "post channel", "pre tics", "post tics",
                                               "pre thumb", "post thumb", "postpaint"}));
  RECT channel;
  SendMessageW(bar_, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
  const int mx = (channel.left + channel.right) / 2, my = (channel.top + channel.bottom) / 2;
  EXPECT_EQ(drawn.at(mx, my), GetSysColor(COLOR_BTNHIGHLIGHT));

  // The channel's pre-paint answering "skip": the background shows there.
  stages_.clear();
  skip_item_ = TBCD_CHANNEL;
  gdi_test::canvas skipped(210, 32);
  record_dc_ = skipped.dc();
  SendMessageW(bar_, WM_PAINT, WPARAM(skipped.dc()), 0);
  EXPECT_EQ(skipped.at(mx, my), GetSysColor(COLOR_BTNFACE));
  // A skipped part gets no post-paint either, so "post channel" is gone while the other parts keep
  // both stages.
  EXPECT_EQ(stages_, (std::vector<std::string>{"prepaint", "pre channel", "pre tics", "post tics", "pre thumb",
                                               "post thumb", "postpaint"}));

  // Without item notifications only the control's stages come.
  stages_.clear();
  // The post-paint stage was asked for by the same answer, so it disappears along with the item
  // stages.
  prepaint_answer_ = CDRF_DODEFAULT;
  SendMessageW(bar_, WM_PAINT, WPARAM(skipped.dc()), 0);
  EXPECT_EQ(stages_, (std::vector<std::string>{"prepaint"}));
}

}  // namespace
