// Sketch windows in a host window: views out of range leave the host alone,
// the frame and surface fill the host, scroll ranges around a small view,
// line and page scrolling, the output rectangle handed out once, and the
// windows torn down with the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_settings.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Opens sketch windows inside a plain popup host and checks what they do to the host, their
// scrolling, zoom, view choice and teardown. SetUp builds a two-view model and a 300 by 200 host;
// open() shows one view there and hands back the record that the tests read through sketch_of and
// drive with messages or setter calls. Engine globals such as output_target_window, current_model
// and current_sketch_record carry the state between calls, so TearDown resets the first two and
// takes the windows away before the model they show.
class sketch_windows : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    std::vector<model_builder::build_error> errors;
    // View One keeps a and b near the origin (50,50 and 120,50); view Two has b alone at 1000,800,
    // far outside a 300 by 200 host, which the fit test relies on.
    model = model_builder::build_model_from_text(
        "a = 1 ~~|\nb = a ~~|\nINITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n"
        "\\\\\\---/// Sketch information - do not modify anything except names\n"
        "*One\n"
        "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
        "10,1,a,50,50,0,0,0,1,0,0,0,0,0,0\n"
        "10,2,b,120,50,0,0,0,1,0,0,0,0,0,0\n"
        "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n"
        "*Two\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n10,1,b,1000,800,0,0,0,1,0,0,0,0,0,0\n"
        "///---\\\\\\\n",
        "w.mdl", &errors);
    // Build errors are reported with their line before the handle is checked, so a broken model
    // text explains itself.
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    ASSERT_NE(model, 0u);
  }
  void TearDown() override {
    // A test may already have destroyed the host, hence the check. The windows go while their
    // classes and the sketch links are still in place.
    if (IsWindow(host)) DestroyWindow(host);
    output_target_window = 0;
    current_model = 0;
    remove_sketch_links();
    window_test::fixture::TearDown();
    unregister_window_classes();
    if (model) model_free(model);
  }
  // Views count from 0 here, so open(1) shows Two. The host is the output target only during the
  // call, and the result is whatever record the open left current.
  output_record* open(int view, int zoom = 100) {
    output_target_window = handle_id(host);
    open_sketch_window(model, view, -1, zoom, -1);
    output_target_window = 0;
    return current_sketch_record;
  }
  HWND host{};
  model_db model = 0;
};

}  // namespace

TEST_F(sketch_windows, a_view_number_out_of_range_leaves_the_host_untouched) {
  current_model = model;
  // show_sketch_view counts views from 1: with two views, 0 and 3 lie just outside either end, and
  // number 2 below gives view_index 1.
  EXPECT_EQ(show_sketch_view(1, 0, handle_id(host), 100), 0);
  EXPECT_EQ(show_sketch_view(1, 3, handle_id(host), 100), 0);
  EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
  EXPECT_EQ(show_sketch_view(1, 2, handle_id(host), 100), 1);
  HWND frame = GetWindow(host, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(current_sketch_record, nullptr);
  EXPECT_EQ(sketch_of(current_sketch_record)->view_index, 1);
}

TEST_F(sketch_windows, frame_and_surface_fill_the_host_with_scroll_ranges_around_the_view) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  HWND frame = record->window;
  EXPECT_EQ(GetParent(frame), host);
  EXPECT_EQ(GetParent(sk->surface), frame);
  RECT r{};
  GetClientRect(frame, &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  // A small view: at least -2 .. 2 units each way.
  EXPECT_LE(sk->h_first, -2);
  EXPECT_GE(sk->h_last, 2);
  EXPECT_LE(sk->v_first, -2);
  EXPECT_GE(sk->v_last, 2);

  int unit = sketch_scroll_unit(true);
  // SB_LINEDOWN has the same value as SB_LINERIGHT, so on WM_HSCROLL it moves right by one unit.
  SendMessageW(sk->surface, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(sk->scroll_x, unit);
  SendMessageW(sk->surface, WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(sk->scroll_x, 0);
  for (int i = 0; i < 20; ++i) SendMessageW(sk->surface, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(sk->scroll_x, sk->h_last * unit);  // never beyond the range

  // Destroying the host takes its child frame along, and the record must stop being current
  // without a separate close.
  DestroyWindow(host);
  EXPECT_EQ(current_sketch_record, nullptr);
}

TEST_F(sketch_windows, fit_zoom_brings_a_far_view_into_the_window_and_zoom_7_keeps_the_views) {
  // Zoom 5 asks for a fit: the record keeps the computed percentage, between 10 and 500, and sets
  // its fit flag instead of storing 5.
  output_record* record = open(1, 5);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  EXPECT_EQ(sk->fit, 1);
  EXPECT_GE(sk->zoom, 10);
  EXPECT_LE(sk->zoom, 500);
  // extent[0] and extent[2] are the view's left and right edges. Mapped through zoom and scroll
  // they must land within the host's width of 300.
  int left = sketch_to_device(sk->extent[0], sk->zoom, sk->scroll_x);
  int right = sketch_to_device(sk->extent[2], sk->zoom, sk->scroll_x);
  EXPECT_GE(left, 0);
  EXPECT_LE(right, 300);
  DestroyWindow(record->window);
  // Zoom 7 is not stored either; the view comes up at 100, the figure in its own settings line of
  // the model text.
  record = open(0, 7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(sketch_of(record)->zoom, 100);
  EXPECT_EQ(sketch_of(record)->fit, 0);
}

TEST_F(sketch_windows, zoom_views_and_hidden_levels_change_through_their_settings) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  engine_window frame = handle_id(record->window);
  sketch_fields* sk = sketch_of(record);
  set_sketch_hidden_level(frame, 1, 1);  // no level above 0 in the view: the top
  EXPECT_EQ(sk->hidden_level, 17);
  set_sketch_hidden_level(frame, 40, 0);
  EXPECT_EQ(sk->hidden_level, 17);
  // Going down from 17 lands on 0 at once rather than on 16, as the view has no level in between.
  set_sketch_hidden_level(frame, -1, -1);
  EXPECT_EQ(sk->hidden_level, 0);
  set_sketch_zoom(frame, 50);
  EXPECT_EQ(sk->zoom, 50);
  set_sketch_zoom(frame, 7);  // not a zoom: kept
  EXPECT_EQ(sk->zoom, 50);
  // The name is matched without regard to case: "two" finds the view *Two. With a null name the
  // last argument is a step, so -1 goes from view 1 back to view 0.
  select_sketch_view(frame, "two", 0);
  EXPECT_EQ(sk->view_index, 1);
  select_sketch_view(frame, nullptr, -1);
  EXPECT_EQ(sk->view_index, 0);
  select_sketch_view(frame, nullptr, -1);  // no view before the first
  EXPECT_EQ(sk->view_index, 0);
}

// Taking the rectangle uses it up: the first take finds none, the one after the set returns 1 with
// the values, and the next returns 0 again.
TEST(sketch_output_rect, handed_out_once) {
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(take_sketch_output_rect(&x, &y, &w, &h), 0);
  set_sketch_output_rect(5, 6, 70, 80);
  EXPECT_EQ(take_sketch_output_rect(&x, &y, &w, &h), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(h, 80);
  EXPECT_EQ(take_sketch_output_rect(&x, &y, &w, &h), 0);
}

TEST_F(sketch_windows, put_off_work_frees_pools_and_keeps_a_waiting_stop) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  // Both pools share one flag bit, 0x20, which a single run of the put-off work clears.
  defer_pool_free(pool_create(4096));
  defer_pool_free(pool_create(4096));
  EXPECT_EQ(deferred_work_flags, 0x20u);
  process_deferred_ui_work();
  EXPECT_EQ(deferred_work_flags, 0u);
  // A stop waits until the interactive run takes it; the frame's timer runs
  // the same work.
  deferred_work_flags = 0x100 | 0x08;
  SendMessageW(record->window, WM_TIMER, 2, 0);
  EXPECT_EQ(deferred_work_flags, 0x100u);
  // The same rule with another pair of bits: 0x04 is worked off while 0x10 stays waiting.
  deferred_work_flags = 0x10 | 0x04;
  process_deferred_ui_work();
  EXPECT_EQ(deferred_work_flags, 0x10u);
  // The flags are global, so the waiting bit is cleared by hand before the next test.
  deferred_work_flags = 0;
}

TEST_F(sketch_windows, the_close_command_tears_the_sketch_down) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  HWND frame = record->window;
  // The close command removes only the sketch: the frame is gone and the host is left without a
  // child.
  SendMessageW(frame, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(current_sketch_record, nullptr);
  EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}
