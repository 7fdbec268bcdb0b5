// Status requests on a manual clock: the 100 ms throttle of the stoppable
// codes, the two lines and the stop button, clearing, quiet mode, the splash
// until the first pump after start-up, and the stop keys of the window.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/windows/status_queue.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/time/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/user_input.h"

namespace {

int stops = 0;

class status_queue_test : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    plat_set_clock(&clock);
    clock.now = 1000;
    reset_status_display();
    plat_reset_input_state();
    saved_flags = engine_status_flags;
    engine_status_flags = 0;
    stops = 0;
    wip_stop_action = [] { ++stops; };
  }
  void TearDown() override {
    reset_status_display();
    wip_stop_action = nullptr;
    message_quiet = 0;
    engine_status_flags = saved_flags;
    plat_set_clock(nullptr);
    unregister_window_classes();
    engine_ui_fixture::TearDown();
  }

  plat_manual_clock clock;
  uint32_t saved_flags = 0;
};

TEST_F(status_queue_test, stoppable_updates_within_100_ms_show_the_first_only) {
  progress_status(STATUS_STOPPABLE, "step %d", 1);
  clock.advance(60);
  progress_status(STATUS_STOPPABLE, "step %d", 2);
  EXPECT_EQ(status_display_now().line1, "step 1");
  // -3 is checked against the same clock without restarting it.
  clock.advance(39);
  progress_status(STATUS_STOPPABLE_UNTIMED, "generation %d", 3);
  EXPECT_EQ(status_display_now().line1, "step 1");
  clock.advance(1);
  progress_status(STATUS_STOPPABLE_UNTIMED, "generation %d", 4);
  EXPECT_EQ(status_display_now().line1, "generation 4");
  progress_status(STATUS_STOPPABLE, "step %d", 5);
  EXPECT_EQ(status_display_now().line1, "step 5") << "-3 left the clock where it was";
}

TEST_F(status_queue_test, two_lines_the_stop_button_and_clearing) {
  progress_status(STATUS_LINE1, "%s", "A");
  status_display shown = status_display_now();
  ASSERT_NE(shown.window, nullptr);
  EXPECT_EQ(shown.mode, 1);
  EXPECT_FALSE(shown.stop_shown);
  EXPECT_TRUE(IsWindowVisible(shown.window));

  progress_status(STATUS_STOPPABLE_LINE2, "%s", "B");
  shown = status_display_now();
  EXPECT_EQ(shown.line1, "A");
  EXPECT_EQ(shown.line2, "B");
  EXPECT_TRUE(shown.stop_shown);

  progress_status(STATUS_CLEAR, "");
  shown = status_display_now();
  EXPECT_EQ(shown.mode, 0);
  EXPECT_FALSE(IsWindowVisible(shown.window));
  EXPECT_EQ(shown.line1, "");
  EXPECT_EQ(shown.line2, "");
}

TEST_F(status_queue_test, outside_text_is_never_a_format_and_long_text_is_kept_whole) {
  // A text with per-cent signs passed as the argument shows as it is.
  progress_status(STATUS_LINE1, "%s", "100%s %d done");
  EXPECT_EQ(status_display_now().line1, "100%s %d done");
  // A formatted text beyond the old fixed buffer is not cut short before the
  // window's own line limit, and never inside a character.
  std::string long_text(600, 'x');
  long_text[509] = '\xC3';
  long_text[510] = '\xA9';
  long_text[511] = '\xC3';
  long_text[512] = '\xA9';
  progress_status(2, "%s", long_text.c_str());
  const std::string line2 = status_display_now().line2;
  EXPECT_EQ(line2.size(), 511u);
  EXPECT_EQ(line2.substr(509), "\xC3\xA9");
}

TEST_F(status_queue_test, quiet_mode_shows_only_the_splash) {
  message_quiet = 1;
  progress_status(STATUS_LINE1, "hidden");
  progress_status(STATUS_STOPPABLE, "hidden");
  EXPECT_EQ(status_display_now().window, nullptr);
  progress_status(STATUS_SPLASH, "");
  EXPECT_EQ(status_display_now().mode, STATUS_SPLASH);
  EXPECT_TRUE(IsWindowVisible(status_display_now().window));
}

TEST_F(status_queue_test, the_splash_stays_until_the_first_pump_after_start_up) {
  progress_status(STATUS_SPLASH, "");
  HWND splash = status_display_now().window;
  ASSERT_NE(splash, nullptr);
  progress_status(STATUS_LINE1, "loading");
  progress_status(STATUS_CLEAR, "");
  progress_status(STATUS_PUMP, nullptr);
  EXPECT_EQ(status_display_now().mode, STATUS_SPLASH);
  EXPECT_TRUE(IsWindow(splash));

  engine_status_flags |= STATUS_FLAG_STARTED;
  clock.advance(STATUS_PUMP_MS);
  progress_status(STATUS_PUMP, nullptr);
  EXPECT_FALSE(IsWindow(splash));
  EXPECT_EQ(status_display_now().mode, 0);
  EXPECT_EQ(engine_status_flags & (STATUS_FLAG_STARTED | STATUS_FLAG_PENDING), 0u);
}

TEST_F(status_queue_test, a_pump_dispatches_messages_posted_before_it) {
  HWND target = status_display_now().window;
  progress_status(STATUS_LINE1, "working");
  target = status_display_now().window;
  ASSERT_NE(target, nullptr);
  // A press inside the window moves it when released outside: the input
  // waiting when a pump starts is handled inside it (the press first, which
  // gives the window the capture the release goes to).
  RECT before;
  GetWindowRect(target, &before);
  const POINT press = delvo_test::screen_point(target, POINT{5, 5});
  plat_inject_mouse_move(press);
  plat_inject_mouse_button(plat_mouse_button::left, true, press);
  progress_status(STATUS_PUMP, nullptr);
  const POINT release = delvo_test::screen_point(target, POINT{-20, -10});
  plat_inject_mouse_move(release);
  plat_inject_mouse_button(plat_mouse_button::left, false, release);
  clock.advance(STATUS_PUMP_MS);
  progress_status(STATUS_PUMP, nullptr);
  RECT after;
  GetWindowRect(target, &after);
  EXPECT_EQ(after.left - before.left, -20);
  EXPECT_EQ(after.top - before.top, -10);
}

// A window that posts itself another message for every one it gets; the
// cap only keeps a pump that never stops from hanging the test.
constexpr UINT SELF_POST = WM_USER + 77;
int self_posts_seen = 0;
LRESULT self_posting_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != SELF_POST) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (++self_posts_seen < 10000) PostMessageW(hwnd, SELF_POST, 0, 0);
  return 0;
}

TEST_F(status_queue_test, a_pump_leaves_messages_posted_during_it_for_the_next_pump) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = self_posting_proc;
  wc.lpszClassName = u"status_queue_self_poster";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND poster = CreateWindowExW(0, u"status_queue_self_poster", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(poster, nullptr);
  self_posts_seen = 0;
  PostMessageW(poster, SELF_POST, 0, 0);
  progress_status(STATUS_LINE1, "working");
  EXPECT_EQ(self_posts_seen, 1);
  clock.now += 1000;
  progress_status(STATUS_PUMP, nullptr);
  EXPECT_EQ(self_posts_seen, 2);
  DestroyWindow(poster);
  UnregisterClassW(u"status_queue_self_poster", nullptr);
}

TEST_F(status_queue_test, ctrl_c_and_the_stop_button_ask_the_run_to_stop) {
  progress_status(STATUS_STOPPABLE, "running");
  HWND wip = status_display_now().window;
  ASSERT_EQ(GetFocus(), wip);
  struct key_case {
    bool ctrl, alt;
    UINT key;
    int stops;
  };
  const key_case cases[] = {
      {false, false, 'C', 0}, {true, false, 'C', 1}, {true, true, 'C', 0}, {true, false, VK_DELETE, 1},
      {true, false, VK_CANCEL, 1}, {true, false, 'X', 0},
  };
  for (const key_case& c : cases) {
    stops = 0;
    if (c.ctrl) plat_inject_key(VK_CONTROL, true);
    if (c.alt) plat_inject_key(VK_MENU, true);
    plat_inject_keypress(c.key);
    if (c.alt) plat_inject_key(VK_MENU, false);
    if (c.ctrl) plat_inject_key(VK_CONTROL, false);
    pump_until_idle();
    EXPECT_EQ(stops, c.stops) << c.ctrl << c.alt << c.key;
  }
  stops = 0;
  delvo_test::click_item(wip, WIP_STOP_BUTTON_ID);
  EXPECT_EQ(stops, 1);
}

// The window takes the keyboard while it shows a run's progress; when it is
// cleared or destroyed the keyboard goes back to the control that had it,
// even though the engine's main window, its owner, is not shown. A control
// chosen meanwhile keeps it.
TEST_F(status_queue_test, the_keyboard_goes_back_where_it_was_when_the_window_goes) {
  HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"BUTTON", u"Run", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 20, frame,
                                nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 80, 10, 60, 20, frame,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  struct way_out {
    const char* name;
    bool destroy;
    bool focus_moved_meanwhile;
    HWND expected;
  };
  const way_out cases[] = {
      {"cleared", false, false, button},
      {"destroyed", true, false, button},
      {"cleared after another control was chosen", false, true, other},
  };
  for (const way_out& c : cases) {
    SCOPED_TRACE(c.name);
    SetFocus(button);
    progress_status(STATUS_STOPPABLE, "running");
    HWND wip = status_display_now().window;
    ASSERT_EQ(GetFocus(), wip);
    if (c.focus_moved_meanwhile) SetFocus(other);
    clock.advance(200);
    progress_status(STATUS_STOPPABLE, "still running");
    if (c.destroy)
      reset_status_display();
    else
      progress_status(STATUS_CLEAR, "");
    EXPECT_EQ(GetFocus(), c.expected);
    reset_status_display();
  }
  DestroyWindow(frame);
}

}  // namespace
