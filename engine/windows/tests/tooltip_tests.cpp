// The shared tooltip driven by injected mouse moves on the manual clock:
// the show delay, the display time, replacing and hiding, placement.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "tests/support/platform_scope.h"

namespace {

// The target's items are 100-pixel columns of its client area, numbered
// from 1; every item shares one key unless `distinct_keys` is set.
struct target_behaviour {
  bool distinct_keys = false;
  int wrap = 0;
  int above = 0;
  // When empty, the tooltip text is "Item" with the number of the hovered column.
  std::string long_text;
};
// Global because the hook is a plain function with no access to the fixture. SetUp resets it, so
// one test's settings do not reach the next.
target_behaviour behaviour;
// The reply carries only a pointer, so the string must outlive the hook's return.
std::string reply_text;
int hovered_item = 0;

// Plays the part of a window with tooltips. A mouse move reports the column to tooltip_track, and
// when the tooltip needs its text it asks back with MSG_TOOLTIP_QUERY, which is answered for the
// column remembered from the last move. Other windows and messages give nullopt.
std::optional<LRESULT> target_hook(HWND hwnd, UINT message, WPARAM, LPARAM lparam) {
  if (window_test::name_of(hwnd) != "target") return std::nullopt;
  if (message == WM_MOUSEMOVE) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Item 0 means outside. The rectangle has to be tested first, since the division rounds
    // towards zero and x = -50 would otherwise count as column 1. Screen x 150 is client x 50,
    // item 1; 250 is client 150, item 2.
    int item = PtInRect(&client, p) ? p.x / 100 + 1 : 0;
    hovered_item = item;
    tooltip_track(hwnd, item, behaviour.distinct_keys ? item : 1);
    return 0;
  }
  if (message == MSG_TOOLTIP_QUERY) {
    auto* reply = reinterpret_cast<tooltip_reply*>(lparam);
    reply_text = behaviour.long_text.empty() ? "Item " + std::to_string(hovered_item) : behaviour.long_text;
    reply->text = reply_text.c_str();
    reply->wrap = behaviour.wrap;
    reply->above = behaviour.above;
    return 1;
  }
  return std::nullopt;
}

class tooltip_fixture : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    behaviour = target_behaviour{};
    ASSERT_EQ(register_window_classes(), 1);
    // Set before measure_screen, and the edge test counts on exactly this size.
    plat_set_screen_size(1000, 800);
    measure_screen();
    tooltip_display_seconds = 5;
    window_test::hook() = target_hook;
    target = window_test::make("target", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    SetActiveWindow(target);
    // A tooltip waits only while this thread has the keyboard focus, as one of the tests shows, so
    // without this line none would appear.
    SetFocus(target);
    pump_until_idle();
  }
  void TearDown() override {
    tooltip_destroy();
    // These are globals of the engine, and tests change both the modal count and the display time.
    engine_modal_count = 0;
    tooltip_display_seconds = -1;
    window_test::fixture::TearDown();
    unregister_window_classes();
    plat_set_screen_size(1280, 1024);
    scratch_release_forced();
  }
  // Takes screen coordinates and handles the move without advancing the clock, so no delay passes
  // here.
  void move_to(int x, int y) {
    plat_inject_mouse_move(POINT{x, y});
    pump_until_idle();
  }
  // There may be no tooltip window yet, so the handle is tested first.
  bool shown() { return tooltip_window() && IsWindowVisible(tooltip_window()); }
  std::string tip_text() {
    char text[256] = {};
    utf8_get_window_text(tooltip_window(), text, sizeof text);
    return text;
  }
  RECT tip_rect() {
    RECT r{};
    GetWindowRect(tooltip_window(), &r);
    return r;
  }
  // Time moves only through advance(). Being a member, the clock is in place before SetUp and
  // until after TearDown.
  delvo_test::scoped_manual_clock clock;
  HWND target{};
};

TEST_F(tooltip_fixture, shows_after_one_second_and_hides_after_the_display_time) {
  move_to(150, 150);
  EXPECT_EQ(tooltip_state(), TOOLTIP_WAITING);
  // One millisecond short of the delay of 1000; the next step of 1 completes it. The display time
  // of 5 seconds is tested the same way with 4999 and 1.
  advance(999);
  EXPECT_FALSE(shown()) << "the delay runs on the injected clock only";
  advance(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_SHOWN);
  // With the capture, the target also hears of moves outside its area, which it needs to notice
  // that the mouse has left.
  EXPECT_EQ(GetCapture(), target);
  EXPECT_EQ(tip_text(), "Item 1");
  advance(4999);
  EXPECT_TRUE(shown());
  advance(1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_IDLE);
  EXPECT_EQ(GetCapture(), nullptr);
  move_to(152, 150);  // the same item again: it stays hidden
  advance(2000);
  EXPECT_FALSE(shown());
}

TEST_F(tooltip_fixture, a_display_time_of_zero_keeps_it_until_the_mouse_leaves) {
  tooltip_display_seconds = 0;
  move_to(150, 150);
  advance(1000);
  ASSERT_TRUE(shown());
  advance(600000);
  EXPECT_TRUE(shown());
  // The target ends at x = 400, so the hook reports item 0 and the tooltip goes. The state is then
  // HIDDEN, not IDLE as after the display time has run out.
  move_to(500, 150);  // outside: the target has the capture and is told
  EXPECT_FALSE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_HIDDEN);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(tooltip_fixture, another_item_of_the_same_key_replaces_it_at_once) {
  move_to(150, 150);
  advance(1000);
  ASSERT_TRUE(shown());
  // Both columns report key 1, so the new text appears without another second of delay.
  move_to(250, 150);
  EXPECT_TRUE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_SHOWN);
  EXPECT_EQ(tip_text(), "Item 2");
  RECT r = tip_rect();
  // The tooltip moves along with the item: its left edge is at the cursor and its top 22 pixels
  // below, at 172.
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 150 + 22);
}

TEST_F(tooltip_fixture, an_item_of_another_key_waits_again) {
  behaviour.distinct_keys = true;
  move_to(150, 150);
  advance(1000);
  ASSERT_TRUE(shown());
  move_to(250, 150);
  EXPECT_FALSE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_WAITING);
  advance(1000);
  EXPECT_TRUE(shown());
}

TEST_F(tooltip_fixture, nothing_waits_while_a_modal_operation_runs) {
  engine_modal_count = 1;
  move_to(150, 150);
  EXPECT_EQ(tooltip_state(), TOOLTIP_IDLE);
  advance(2000);
  EXPECT_FALSE(shown());
}

TEST_F(tooltip_fixture, nothing_waits_without_the_keyboard_focus_on_this_thread) {
  SetFocus(nullptr);
  move_to(150, 150);
  EXPECT_EQ(tooltip_state(), TOOLTIP_IDLE);
}

TEST_F(tooltip_fixture, a_tooltip_near_the_right_and_bottom_edges_ends_at_them) {
  // The target now fills the bottom right corner of the 1000 by 800 screen. For a cursor at y =
  // 790, a top 22 pixels lower would be 812, off the screen, so the tooltip has to be pushed back.
  SetWindowPos(target, nullptr, 700, 600, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  pump_until_idle();
  move_to(990, 790);
  advance(1000);
  ASSERT_TRUE(shown());
  RECT r = tip_rect();
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 800);
}

TEST_F(tooltip_fixture, an_explicit_text_shows_at_once_under_the_target) {
  // Above the target, whose top is at 100, so no hover tooltip can start and mix with the explicit
  // one.
  move_to(110, 50);
  tooltip_show(nullptr, "Explicit", target, 0);
  EXPECT_TRUE(shown());
  EXPECT_EQ(tooltip_state(), TOOLTIP_EXPLICIT);
  EXPECT_EQ(tip_text(), "Explicit");
  RECT r = tip_rect();
  // Placed by the target's rectangle and not by the cursor: its left edge 100 and its bottom edge
  // 300.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 300);
  advance(60000);
  EXPECT_TRUE(shown()) << "no display time for explicit texts";
  tooltip_hide(1);
  EXPECT_FALSE(shown());
}

TEST_F(tooltip_fixture, a_long_text_with_the_wrap_flag_takes_several_lines) {
  behaviour.wrap = 1;
  // The two blanks are the places where the text can break; each word alone is 40 characters long.
  behaviour.long_text = std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w');
  move_to(150, 150);
  advance(1000);
  ASSERT_TRUE(shown());
  HDC dc = GetDC(tooltip_window());
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE one_line{};
  utf8_text_extent(dc, behaviour.long_text.c_str(), -1, &one_line);
  ReleaseDC(tooltip_window(), dc);
  RECT r = tip_rect();
  // The whole text measured on one line is the yardstick: wrapped, the tooltip must be narrower
  // than that and at least two such lines high.
  EXPECT_LT(r.right - r.left, one_line.cx);
  EXPECT_GE(r.bottom - r.top, 2 * one_line.cy + 2);
}

TEST_F(tooltip_fixture, the_above_flag_places_it_over_the_cursor) {
  behaviour.above = 1;
  move_to(150, 250);
  advance(1000);
  ASSERT_TRUE(shown());
  RECT r = tip_rect();
  EXPECT_EQ(r.bottom, 250);
}

}  // namespace
