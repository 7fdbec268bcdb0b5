// The mouse on a sketch surface: presses and releases reach the host window
// in its coordinates, a double-click chooses the workbench variable, a link
// press shows its view (or passes on when there is no such view), Ctrl and
// the wheel zoom by 10 and the plain wheel scrolls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/sketch_mouse.h"
#include "engine/windows/sketch_tooltip.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/user_input.h"

namespace {

// Opens a real sketch window with a host window as its output target, injects clicks, wheel turns
// and mouse moves, and checks the host's message log, the sketch record and the workbench
// afterwards. Each fixture test gets its record from open, which builds a model from text and
// clears the log, so that only the test's own input is counted. Points are written in sketch
// coordinates and pass through at and point, which apply the record's current zoom and scroll. The
// fixture owns the host and the model, and TearDown destroys the window before it frees the model
// that the window shows.
class sketch_mouse : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    set_default_settings();
    // A fatal failure here ends SetUp before host exists. The test body is then skipped but
    // TearDown still runs, which is why it checks host with IsWindow and model against 0.
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {10, 20, 310, 220});
  }
  void TearDown() override {
    if (IsWindow(host)) DestroyWindow(host);
    output_target_window = 0;
    current_model = 0;
    remove_sketch_links();
    tooltip_destroy();  // hovering made the tooltip window; its class must go
    window_test::fixture::TearDown();
    unregister_window_classes();
    if (model) model_free(model);
  }
  // Overwrites model, so a test that opens a second time must first destroy the old window and
  // free the old model. The views argument holds only the view texts, as the sketch heading and
  // the closing line are added here.
  output_record* open(const std::string& views) {
    std::vector<model_builder::build_error> errors;
    model = model_builder::build_model_from_text(
        "a = 1 ~~|\nb = a ~~|\nINITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n"
        "\\\\\\---/// Sketch information - do not modify anything except names\n" +
            views + "///---\\\\\\\n",
        "m.mdl", &errors);
    EXPECT_NE(model, 0u);
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    current_model = model;
    // The target is set just for the opening and is back at 0 when the test body goes on.
    output_target_window = handle_id(host);
    open_sketch_window(model, 0, -1, 100, -1);
    output_target_window = 0;
    window_test::clear();
    return current_sketch_record;
  }
  // The surface point of sketch point (x, y).
  LPARAM at(output_record* record, int x, int y) {
    // Zoom and scroll are read at each call, so a point worked out before a zoom or scroll is
    // stale after it.
    sketch_fields* sk = sketch_of(record);
    return MAKELPARAM(sketch_to_device(x, sk->zoom, sk->scroll_x), sketch_to_device(y, sk->zoom, sk->scroll_y));
  }
  // The surface's client point of sketch point (x, y).
  POINT point(output_record* record, int x, int y) {
    const LPARAM p = at(record, x, y);
    // MAKELPARAM keeps 16 bits of each coordinate. The signed cast restores negative ones: -5 is
    // packed as 0xFFFB and would otherwise come out as 65531.
    return POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
  }
  std::vector<window_test::entry> host_messages(UINT message) {
    // Messages still in the queue are not in the log yet, so the queue is emptied before the log
    // is read.
    pump_until_idle();
    std::vector<window_test::entry> out;
    for (const window_test::entry& e : window_test::log())
      if (e.hwnd == host && e.message == message) out.push_back(e);
    return out;
  }
  HWND host{};
  model_db model = 0;
};

// In view One, a is at (60, 50) and b at (160, 50). The 3 near the end of b's line is its link, to
// a third view that this text lacks. The closing line is left to open, so a test can append that
// view.
const char* const TWO_VARIABLES = "*One\n"
                                  "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                                  "10,1,a,60,50,0,0,0,1,0,0,0,0,0,0\n"
                                  "10,2,b,160,50,0,0,0,1,0,0,0,0,3,0\n"
                                  "*Two\n"
                                  "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                                  "10,1,b,60,60,0,0,0,1,0,0,0,0,0,0\n";

}  // namespace

TEST_F(sketch_mouse, presses_and_releases_reach_the_host_in_its_coordinates) {
  output_record* record = open(TWO_VARIABLES);
  ASSERT_NE(record, nullptr);
  HWND surface = sketch_of(record)->surface;
  LPARAM press = at(record, 60, 50);
  POINT expected{static_cast<int16_t>(LOWORD(press)), static_cast<int16_t>(HIWORD(press))};
  // The press is computed on the surface but the host logs its own client coordinates, so the
  // expected point is moved from one window to the other.
  MapWindowPoints(surface, host, &expected, 1);
  delvo_test::click(surface, point(record, 60, 50));
  std::vector<window_test::entry> downs = host_messages(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(static_cast<int16_t>(LOWORD(downs[0].lparam)), expected.x);
  EXPECT_EQ(static_cast<int16_t>(HIWORD(downs[0].lparam)), expected.y);
  EXPECT_EQ(host_messages(WM_LBUTTONUP).size(), 1u);
}

TEST_F(sketch_mouse, a_double_click_makes_the_variable_the_workbench_variable) {
  output_record* record = open(TWO_VARIABLES);
  ASSERT_NE(record, nullptr);
  delvo_test::double_click(sketch_of(record)->surface, point(record, 60, 50));
  EXPECT_EQ(workbench_variable_name(-1), "a");
  EXPECT_TRUE(host_messages(WM_LBUTTONDBLCLK).empty()) << "double-clicks stay with the sketch";
}

TEST_F(sketch_mouse, a_link_press_shows_its_view_or_passes_on_when_the_view_is_missing) {
  output_record* record = open(TWO_VARIABLES);  // two views: view 3 does not exist
  ASSERT_NE(record, nullptr);
  delvo_test::click(sketch_of(record)->surface, point(record, 160, 50));
  EXPECT_EQ(host_messages(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(sketch_of(record)->view_index, 0);
  // The window goes while its model is still alive. The model is freed here because open is about
  // to overwrite the only handle to it.
  DestroyWindow(record->window);
  model_free(model);
  model = 0;
  record = open(std::string(TWO_VARIABLES) + "*Three\n"
                                             "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                                             "10,1,a,30,30,0,0,0,1,0,0,0,0,0,0\n");
  ASSERT_NE(record, nullptr);
  delvo_test::click(sketch_of(record)->surface, point(record, 160, 50));
  EXPECT_TRUE(host_messages(WM_LBUTTONDOWN).empty());
  // Links count views from 1 and view_index counts from 0, so link 3 ends at index 2.
  EXPECT_EQ(sketch_of(record)->view_index, 2);
}

TEST_F(sketch_mouse, ctrl_and_the_wheel_zoom_by_ten_and_the_wheel_alone_scrolls) {
  output_record* record = open(TWO_VARIABLES);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  // The wheel turns what has the focus.
  SetFocus(sk->surface);
  const POINT over = delvo_test::screen_point(sk->surface, point(record, 60, 50));
  // Ctrl is released within the same call, so a later plain wheel turn starts with the key up.
  auto wheel = [&](int delta, bool ctrl) {
    if (ctrl) plat_inject_key(VK_CONTROL, true);
    plat_inject_wheel(delta, over);
    if (ctrl) plat_inject_key(VK_CONTROL, false);
    pump_until_idle();
  };
  wheel(120, true);
  EXPECT_EQ(sk->zoom, 110);
  // A turn of 120 is one notch and moves the zoom by 10, from 100 to 110. Two notches back then
  // give 110 - 20 = 90.
  wheel(-240, true);
  EXPECT_EQ(sk->zoom, 90);
  // The position is read after the zooming, so that only the plain wheel turn counts in the
  // difference.
  int y = sk->scroll_y;
  wheel(-120, false);
  EXPECT_EQ(sk->scroll_y, y + sketch_scroll_unit(false));
}

TEST(sketch_link_targets, link_bytes_name_views_steps_files_or_nothing) {
  struct link_case {
    int8_t low, high;
    int current, count, expected;
  };
  // With high at 0 or above, the two bytes form a view number counted from 1: {0, 1} is 256, hence
  // index 255, and 4 of 3 views gives -1. With high at -5, low 1 steps forward and low 0 steps
  // back from current, stopping at the last and first view. {0, 0} and {-3, -3} give -1, no view.
  const link_case cases[] = {
      {0, 0, 0, 3, -1},  {-3, -3, 0, 3, -1}, {1, -5, 0, 3, 1},  {1, -5, 2, 3, 2},  {0, -5, 1, 3, 0},
      {0, -5, 0, 3, 0},  {3, 0, 0, 3, 2},    {4, 0, 0, 3, -1},  {1, 0, 2, 3, 0},   {0, 1, 0, 300, 255},
  };
  for (const link_case& c : cases) {
    // to_string widens the int8_t values to int, so the trace shows numbers and not characters.
    SCOPED_TRACE(std::to_string(c.low) + "," + std::to_string(c.high));
    EXPECT_EQ(sketch_link_target(c.low, c.high, c.current, c.count), c.expected);
  }
}

TEST_F(sketch_mouse, hovering_over_a_variable_gives_its_comment_with_single_blanks_and_its_units) {
  std::vector<model_builder::build_error> errors;
  model_db described = model_builder::build_model_from_text(
      "a = 1 ~ Widget ~ The   first\tconstant  here |\nb = a ~ Widget ~|\nc = b ~~ only a comment |\n"
      "INITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n",
      "d.mdl", &errors);
  ASSERT_NE(described, 0u);
  struct text_case {
    const char* name;
    const char* text;
  };
  // Runs of blanks and tabs shrink to one blank and the ends are trimmed. Units stand in brackets
  // after a comment but without brackets when alone, and a variable with neither gives an empty
  // text.
  const text_case cases[] = {{"a", "The first constant here (Widget)"}, {"b", "Widget"}, {"c", "only a comment"},
                             {"TIME STEP", ""}};
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t v = symtab_lookup(described, c.name);
    ASSERT_GT(v, 0);
    EXPECT_EQ(sketch_tooltip_text(described, v), c.text);
  }
  // This model is separate from the fixture's, so TearDown would not free it.
  model_free(described);

  output_record* record = open(TWO_VARIABLES);
  ASSERT_NE(record, nullptr);
  HWND surface = sketch_of(record)->surface;
  plat_inject_mouse_move(delvo_test::screen_point(surface, point(record, 160, 50)));
  pump_until_idle();
  // The value is the object's number in the view, the 2 of b's line "10,2,b", and it goes back to
  // 0 over an empty spot.
  EXPECT_EQ(sketch_of(record)->under_cursor, 2);
  tooltip_reply reply{};
  EXPECT_EQ(SendMessageW(surface, MSG_TOOLTIP_QUERY, 0, reinterpret_cast<LPARAM>(&reply)), 0)
      << "b has neither comment nor units";
  plat_inject_mouse_move(delvo_test::screen_point(surface, point(record, 110, 150)));  // nothing there
  pump_until_idle();
  EXPECT_EQ(sketch_of(record)->under_cursor, 0);
}
