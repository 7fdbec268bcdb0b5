// Ranges, pages and positions of scroll bars: what SetScrollInfo stores and
// GetScrollInfo gives back, for a control and for a window's own bar, and
// the failures on bad handles.
#include <gtest/gtest.h>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/error.h"

using namespace window_test;

namespace {

// Gives each test a vertical control, tested as SB_CTL, and a framed window with both bars of its
// own, tested as SB_VERT and SB_HORZ. Both start without any SetScrollInfo call, so a test can
// also look at their initial ranges.
class scroll_info : public fixture {
 protected:
  HWND parent_ = nullptr;
  HWND control_ = nullptr;
  HWND framed_ = nullptr;
  void SetUp() override {
    fixture::SetUp();
    parent_ = make("parent", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 400});
    control_ = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 200, parent_,
                               reinterpret_cast<HMENU>(intptr_t(844)), nullptr, nullptr);
    names()[control_] = "bar";
    framed_ = make("framed", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 200, 200});
  }
};

// One SetScrollInfo call and the state it must leave. The stored page is at most max - min + 1,
// and the position is then held between min and max - (page - 1), or max when the page is 0.
struct info_case {
  const char* name;
  UINT mask;
  int min, max;
  UINT page;
  int pos;
  // Expected afterwards.
  int want_min, want_max;
  UINT want_page;
  int want_pos;
};

// Worked limits: 100 - (10 - 1) = 91, and 100000 - 999 = 99001. A page of 500 over 0..99 is cut to
// 100, which leaves 99 - 99 = 0 as the only position. A reversed range 10..5 becomes 10..10.
const info_case info_cases[] = {
    {"position within range", SIF_ALL, 0, 100, 10, 50, 0, 100, 10, 50},
    {"position clamped to max - (page - 1)", SIF_ALL, 0, 100, 10, 95, 0, 100, 10, 91},
    {"position clamped to max without page", SIF_ALL, 0, 100, 0, 150, 0, 100, 0, 100},
    {"position clamped to min", SIF_ALL, 0, 100, 0, -5, 0, 100, 0, 0},
    {"negative range", SIF_ALL, -50, 50, 0, -60, -50, 50, 0, -50},
    {"page larger than the range", SIF_ALL, 0, 99, 500, 40, 0, 99, 100, 0},
    {"range above 65535", SIF_ALL, 0, 100000, 1000, 99500, 0, 100000, 1000, 99001},
    {"whole 32-bit range", SIF_ALL, 0, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0, 0x7FFFFFFF},
    {"reversed range is empty at its minimum", SIF_ALL, 10, 5, 0, 7, 10, 10, 0, 10},
    {"page of one is no page", SIF_ALL, 0, 100, 1, 100, 0, 100, 1, 100},
};

TEST_F(scroll_info, set_then_get_for_control_and_window_bar) {
  for (HWND hwnd : {control_, framed_}) {
    int bar = hwnd == control_ ? SB_CTL : SB_VERT;
    for (const info_case& c : info_cases) {
      // SIF_DISABLENOSCROLL makes a bar with nothing to scroll disabled instead of removed, which
      // matters for the framed window in cases such as the oversized page. The state is not reset
      // between cases, so each one sets every field.
      SCROLLINFO in{sizeof in, c.mask | SIF_DISABLENOSCROLL, c.min, c.max, c.page, c.pos, 0};
      int returned = SetScrollInfo(hwnd, bar, &in, TRUE);
      // The fields start with values that no case expects, so one that GetScrollInfo leaves
      // unfilled shows up as a mismatch.
      SCROLLINFO out{sizeof out, SIF_ALL, -1, -1, 999, -1, -1};
      ASSERT_TRUE(GetScrollInfo(hwnd, bar, &out)) << c.name;
      EXPECT_EQ(out.nMin, c.want_min) << c.name << " bar " << bar;
      EXPECT_EQ(out.nMax, c.want_max) << c.name << " bar " << bar;
      EXPECT_EQ(out.nPage, c.want_page) << c.name << " bar " << bar;
      EXPECT_EQ(out.nPos, c.want_pos) << c.name << " bar " << bar;
      EXPECT_EQ(out.nTrackPos, c.want_pos) << c.name << " (not dragging: the position)";
      EXPECT_EQ(returned, c.want_pos) << c.name;
      EXPECT_EQ(GetScrollPos(hwnd, bar), c.want_pos) << c.name;
    }
  }
}

TEST_F(scroll_info, masks_change_only_their_fields) {
  SCROLLINFO all{sizeof all, SIF_ALL, 0, 200, 20, 30, 0};
  SetScrollInfo(control_, SB_CTL, &all, FALSE);
  // The 999s stand in fields outside the mask and must be ignored. Position 30 stays valid under
  // the new page, whose limit is 200 - 49 = 151.
  SCROLLINFO page_only{sizeof page_only, SIF_PAGE, 999, 999, 50, 999, 0};
  SetScrollInfo(control_, SB_CTL, &page_only, FALSE);
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(control_, SB_CTL, &out);
  EXPECT_EQ(out.nMin, 0);
  EXPECT_EQ(out.nMax, 200);
  EXPECT_EQ(out.nPage, 50u);
  EXPECT_EQ(out.nPos, 30);
  SCROLLINFO none{sizeof none, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(control_, SB_CTL, &none)) << "nothing asked, nothing given";
}

TEST_F(scroll_info, position_and_range_functions) {
  // A new control has an empty range; a window's own bar 0..100.
  INT lo = -1, hi = -1;
  ASSERT_TRUE(GetScrollRange(control_, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  ASSERT_TRUE(GetScrollRange(framed_, SB_HORZ, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);

  // The range goes beyond 65535 to show that positions set and read through these functions are
  // not cut to 16 bits.
  ASSERT_TRUE(SetScrollRange(control_, SB_CTL, 0, 70000, FALSE));
  EXPECT_EQ(SetScrollPos(control_, SB_CTL, 40000, TRUE), 0) << "answers the old position";
  // 80000 is clamped to 70000, but the answer is still the position before the call; the new one
  // is seen only by the reads that follow.
  EXPECT_EQ(SetScrollPos(control_, SB_CTL, 80000, TRUE), 40000);
  EXPECT_EQ(GetScrollPos(control_, SB_CTL), 70000);
  EXPECT_EQ(SendMessageW(control_, SBM_GETPOS, 0, 0), 70000);
  EXPECT_EQ(SendMessageW(control_, SBM_SETPOS, 5, TRUE), 70000);
  EXPECT_EQ(SendMessageW(control_, SBM_SETRANGE, 10, 20), 5) << "answers the position before";
  // Position 5 lies below the new minimum, so changing the range alone has moved it to 10.
  EXPECT_EQ(GetScrollPos(control_, SB_CTL), 10);
  SendMessageW(control_, SBM_GETRANGE, WPARAM(&lo), LPARAM(&hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  // The width would be 4294967295, more than a LONG can hold. The range 0..0x7FFFFFFF in the table
  // above is the widest that still fits from zero.
  EXPECT_FALSE(SetScrollRange(control_, SB_CTL, INT32_MIN, INT32_MAX, FALSE)) << "wider than a LONG";
}

TEST_F(scroll_info, enabling_arrows_reports_changes) {
  // The result tells whether the arrows changed, not whether the call was valid, so repeating a
  // setting gives FALSE.
  EXPECT_TRUE(EnableScrollBar(control_, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(control_, SB_CTL, ESB_DISABLE_BOTH)) << "already so";
  EXPECT_TRUE(EnableScrollBar(control_, SB_CTL, ESB_ENABLE_BOTH));
  EXPECT_TRUE(EnableScrollBar(framed_, SB_BOTH, ESB_DISABLE_UP));
  // SB_BOTH has already set the vertical bar, so the same request for SB_VERT alone changes
  // nothing.
  EXPECT_FALSE(EnableScrollBar(framed_, SB_VERT, ESB_DISABLE_UP));
}

TEST_F(scroll_info, bad_handles_and_arguments_fail_cleanly) {
  // Destroying a real window gives a handle that was once valid, a different case from a null one.
  HWND gone = make("gone", WS_POPUP, RECT{0, 0, 50, 50});
  DestroyWindow(gone);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 10, 0, 5, 0};
  struct target {
    const char* name;
    HWND hwnd;
    int bar;
  };
  // Each row must fail in all four functions: two through a dead handle, one through a live window
  // of the wrong class, one through a bar number outside the SB_ values.
  const target bad[] = {
      {"destroyed window", gone, SB_VERT},
      {"destroyed control", gone, SB_CTL},
      {"SB_CTL of a window that is no scroll bar", parent_, SB_CTL},
      {"unknown bar", framed_, 7},
  };
  for (const target& t : bad) {
    EXPECT_EQ(SetScrollInfo(t.hwnd, t.bar, &info, TRUE), 0) << t.name;
    EXPECT_FALSE(GetScrollInfo(t.hwnd, t.bar, &info)) << t.name;
    EXPECT_EQ(GetScrollPos(t.hwnd, t.bar), 0) << t.name;
    INT lo, hi;
    EXPECT_FALSE(GetScrollRange(t.hwnd, t.bar, &lo, &hi)) << t.name;
  }
  EXPECT_EQ(SetScrollInfo(control_, SB_CTL, nullptr, TRUE), 0);
  SCROLLINFO unsized{0, SIF_ALL, 0, 10, 0, 5, 0};
  EXPECT_EQ(SetScrollInfo(framed_, SB_VERT, &unsized, TRUE), 0) << "cbSize unset";
  EXPECT_FALSE(GetScrollInfo(framed_, SB_VERT, &unsized));
  // The structure without its last field is an accepted size: seven 4-byte fields make 28 bytes,
  // so this form announces 24. Any test of cbSize has to let both sizes through.
  SCROLLINFO short_form{sizeof(SCROLLINFO) - sizeof(int), SIF_POS, 0, 0, 0, 0, 0};
  EXPECT_TRUE(GetScrollInfo(framed_, SB_VERT, &short_form)) << "without nTrackPos";
  EXPECT_FALSE(GetScrollInfo(framed_, SB_VERT, nullptr));
  EXPECT_FALSE(ShowScrollBar(gone, SB_VERT, TRUE));
  EXPECT_FALSE(EnableScrollBar(gone, SB_VERT, ESB_DISABLE_BOTH));
}

}  // namespace
