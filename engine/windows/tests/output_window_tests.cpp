// Output records in their windows: where a window is created (host window,
// pending container, nowhere), closing with and without freeze, the tool's
// remembered placement, the host's earlier outputs closed first, and the
// live list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/engine_call.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/output_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"

namespace {

// The callbacks below count into these two, and open_graph() hangs those callbacks on the records
// it makes. SetUp zeroes both, so a test can tell a painted output from a blank one, and a closed
// output from one that merely lost its window.
int draws = 0;
int destroys = 0;
void count_draw(output_record*) { ++draws; }
void count_destroy(output_record*) { ++destroys; }

RECT sketch_rect{10, 20, 110, 80};
bool sketch_rect_left = false;
// Gives the rectangle out once: the flag drops on the first call, and later calls return false
// until a test raises it again.
bool take_rect(RECT* r) {
  if (!sketch_rect_left) return false;
  sketch_rect_left = false;
  *r = sketch_rect;
  return true;
}

// open_graph() is the common road: a test chooses the place through output_target_window or
// pending_output_container, opens a record there, then sends commands to its window and reads the
// counters. Those globals outlive a test, so TearDown has to reset them.
class output_windows : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    draws = destroys = 0;
    // Emptied first, so the rectangle hook is the only link in place during these tests.
    output_window_links = {};
    output_window_links.take_sketch_output_rect = take_rect;
  }
  // The window classes are unregistered after the base fixture has finished, because Windows
  // refuses to remove a class that still has a window. Clearing the slots frees the tool record
  // that the placement test puts there.
  void TearDown() override {
    output_target_window = 0;
    pending_output_container = nullptr;
    output_window_links = {};
    window_test::fixture::TearDown();
    unregister_window_classes();
    tool_grids[0].slots.clear();
  }
  // A graph output opened in the current host window, drawable.
  output_record* open_graph(const char* title = "Graph: g") {
    output_record* r = new_output_record(16, OUTPUT_KIND_GRAPH);
    r->draw = count_draw;
    r->destroy = count_destroy;
    set_output_title(r, title);
    // Without a window nothing else takes charge of the record, so it is freed here. After
    // success, closing the window runs the destroy callback.
    if (!create_output_window(r, u"Trevik_graphics", title, 5, 5, 50, 50, 0)) {
      free_output_record(r);
      return nullptr;
    }
    set_output_drawable(r);
    return r;
  }
  HWND host{};
};

TEST_F(output_windows, without_host_or_container_no_window_is_made) {
  output_target_window = 0;
  EXPECT_EQ(open_graph(), nullptr);
  // sketch_rect_left is still false, so take_rect refuses and the container is passed over.
  pending_output_container = host;  // a container without the sketch's rectangle does not count
  EXPECT_EQ(open_graph(), nullptr);
  EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}

TEST_F(output_windows, an_output_fills_the_host_and_closes_the_one_before) {
  output_target_window = handle_id(host);
  output_record* first = open_graph();
  ASSERT_NE(first, nullptr);
  // Kept aside because opening the second output closes the first, after which the record must not
  // be read.
  HWND w1 = first->window;
  RECT r{};
  GetWindowRect(w1, &r);
  EXPECT_EQ(r.right - r.left, 300) << "the given place is replaced by the host's client area";
  EXPECT_EQ(output_of_window(w1), first);
  EXPECT_STREQ(output_title(first), "Graph: g");
  // Painting comes through the message queue, so nothing is sure to be drawn until it has been
  // pumped.
  pump_until_idle();
  EXPECT_GE(draws, 1);

  output_record* second = open_graph("Graph: h");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(w1));
  EXPECT_EQ(destroys, 1);
  EXPECT_TRUE(IsWindow(second->window));
  SendMessageW(second->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_EQ(destroys, 2);
}

TEST_F(output_windows, the_pending_container_takes_the_window_once) {
  HWND container = window_test::make("container", WS_CHILD | WS_VISIBLE, {0, 0, 200, 150}, host);
  pending_output_container = container;
  sketch_rect_left = true;
  output_record* r = open_graph();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetParent(r->window), container);
  EXPECT_EQ(r->notify_window, container);
  // The global works both ways: the container goes in, and the handle of the new window comes out.
  EXPECT_EQ(pending_output_container, r->window) << "the caller learns which window was made";
  RECT place{};
  GetWindowRect(r->window, &place);
  // The sketch's rectangle decides the size: 110 - 10 = 100 wide and 80 - 20 = 60 high, not the 50
  // by 50 that open_graph() passes.
  EXPECT_EQ(place.right - place.left, 100);
  EXPECT_EQ(place.bottom - place.top, 60);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

// Three roads to closing are tried while frozen: the command, the system menu's close and the
// notice to the host's outputs. The command answers 0 when refused and 1 once the toggle has
// lifted the freeze.
TEST_F(output_windows, a_frozen_output_ignores_close_until_unfrozen) {
  output_target_window = handle_id(host);
  output_record* r = open_graph();
  ASSERT_NE(r, nullptr);
  HWND w = r->window;
  SendMessageW(w, WM_COMMAND, OUTPUT_CMD_FREEZE, 0);
  EXPECT_EQ(SendMessageW(w, WM_COMMAND, OUTPUT_CMD_CLOSE, 0), 0);
  SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  notify_output_windows(handle_id(host), NOTIFY_OUTPUT_CLOSE);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(destroys, 0);
  SendMessageW(w, WM_COMMAND, OUTPUT_CMD_TOGGLE_FROZEN, 0);
  EXPECT_EQ(SendMessageW(w, WM_COMMAND, OUTPUT_CMD_CLOSE, 0), 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(destroys, 1);
}

// Freezing refuses requests to close, but destroying a parent window destroys its children too, so
// the record must still be torn down exactly once.
TEST_F(output_windows, a_destroyed_host_closes_even_a_frozen_output) {
  HWND inner_host = window_test::make("inner", WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, host);
  output_target_window = handle_id(inner_host);
  output_record* r = open_graph();
  ASSERT_NE(r, nullptr);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_FREEZE, 0);
  DestroyWindow(inner_host);
  EXPECT_EQ(destroys, 1);
}

TEST_F(output_windows, a_tool_keeps_the_placement_of_its_closed_output) {
  auto& grid = tool_grids[0];
  grid.rows = 2;
  grid.columns = 8;
  grid.slots.clear();
  // The grid's 2 rows of 8 columns need 16 slots. They start out empty, and only slot 3 gets a
  // tool.
  grid.slots.resize(16);
  grid.slots[3] = std::make_unique<tool_record>();
  tool_record* tool = grid.slots[3].get();
  // A tool wrapper is known by the engine's empty window procedure.
  HWND wrapper = window_test::make("wrapper", WS_CHILD | WS_VISIBLE, {30, 40, 150, 130}, host);
  SetWindowLongPtrW(wrapper, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(null_proc));
  output_target_window = handle_id(wrapper);
  output_record* r = open_graph();
  ASSERT_NE(r, nullptr);
  tool->current_output = r;
  HWND w = r->window;
  // Measured before the close, since the wrapper is destroyed along with its output.
  RECT screen{};
  GetWindowRect(wrapper, &screen);
  SendMessageW(w, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  EXPECT_FALSE(IsWindow(wrapper)) << "the wrapper goes with its output";
  EXPECT_EQ(tool->current_output, nullptr);
  EXPECT_EQ(tool->placement[0], screen.left);
  EXPECT_EQ(tool->placement[1], screen.top);
  EXPECT_GT(tool->placement[2], 0);
  EXPECT_GT(tool->placement[3], 0);
}

int updates = 0;
// Stands for a redraw that fails: it reports a plain message and returns 0, which is what takes an
// output off the live list.
int failing_update(output_record*, int) {
  ++updates;
  report_message(LEVEL_PLAIN, "%s", "no values");
  return 0;
}
int quiet_update(output_record*, int) {
  ++updates;
  return 1;
}

// One record more than the limit is offered, and only the last is refused. The records have no
// windows, so they are marked drawable by hand and freed by the test at the end.
TEST_F(output_windows, live_outputs_redraw_until_one_reports_a_plain_message) {
  std::vector<output_record*> graphs;
  for (int i = 0; i < LIVE_OUTPUT_LIMIT + 1; ++i) {
    output_record* r = new_output_record(0, OUTPUT_KIND_GRAPH);
    r->drawable = 1;
    graphs.push_back(r);
    EXPECT_EQ(live_output_add(r), i < LIVE_OUTPUT_LIMIT) << i;
  }
  live_output_links = {};
  live_output_links.update_live_graph = quiet_update;
  updates = 0;
  EXPECT_EQ(refresh_live_outputs(1), 1);
  EXPECT_EQ(updates, LIVE_OUTPUT_LIMIT) << "the 33rd is shown but never redrawn live";

  // With the redraw deferred, the refresh returns 0 and leaves its pending bit in
  // deferred_ui_work, to be done later.
  live_redraw_deferred = 1;
  deferred_ui_work = 0;
  EXPECT_EQ(refresh_live_outputs(1), 0);
  EXPECT_EQ(deferred_ui_work & LIVE_REDRAW_PENDING, LIVE_REDRAW_PENDING);
  live_redraw_deferred = 0;
  deferred_ui_work = 0;

  live_output_links.update_live_graph = failing_update;
  message_redirect_file = std::tmpfile();
  // A single refresh has to remove all the failing outputs, so taking one off the list must not
  // make the walk skip the next.
  refresh_live_outputs(1);
  EXPECT_EQ(live_output_count(), 0) << "every output that failed left the list";
  updates = 0;
  EXPECT_EQ(refresh_live_outputs(1), 0);
  EXPECT_EQ(updates, 0);
  // Closed only after the last refresh, and the pointer is cleared at once so that no later report
  // is written to a closed file.
  std::fclose(message_redirect_file);
  message_redirect_file = nullptr;
  live_output_links = {};
  for (output_record* r : graphs) free_output_record(r);
}

// Draws nest like a stack: the inner begin installs its own context, and its end restores the
// outer one. The two successful begins therefore need two ends, after which no context is left.
TEST_F(output_windows, a_paint_nested_in_a_draw_gets_its_own_context_and_gives_the_draw_back) {
  output_target_window = handle_id(host);
  output_record* r = open_graph();
  ASSERT_NE(r, nullptr);
  pump_until_idle();
  ASSERT_EQ(begin_output_draw(r, r->window, nullptr, nullptr), 1);
  gfx_context* draw_context = r->context;
  ASSERT_NE(draw_context, nullptr);
  ASSERT_EQ(begin_output_paint(r, r->window), 1) << "the same thread passes its own lock";
  EXPECT_NE(r->context, draw_context);
  end_output_draw(r);
  EXPECT_EQ(r->context, draw_context);
  end_output_draw(r);
  EXPECT_EQ(r->context, nullptr);
  r->printing = 1;
  // A paint refused during printing returns 0 and has no matching end_output_draw.
  EXPECT_EQ(begin_output_paint(r, r->window), 0);
  r->printing = 0;
  EXPECT_EQ(lock_output(r, 0, false), 1);
  unlock_output(r);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
}

// The host's callback window hears of a change through the platform's
// queue; what the engine posted is kept only for the last few messages.
TEST_F(output_windows, the_callback_window_is_posted_through_the_queue) {
  HWND callback = window_test::make("callback", WS_POPUP, {0, 0, 10, 10});
  set_callback_window(handle_id(callback));
  // Cleared after the window was created, so only messages from the notices below are counted.
  window_test::log().clear();
  for (int i = 0; i < 100; ++i) notify_callback_window();
  pump_until_idle();
  set_callback_window(0);
  int heard = 0;
  for (const window_test::entry& e : window_test::log())
    if (e.hwnd == callback && e.message == WM_USER && e.wparam == 1 && e.lparam == LPARAM(-1)) ++heard;
  EXPECT_EQ(heard, 100);
  // All 100 notices arrive, yet the record of posted messages stays at 64 or fewer.
  EXPECT_LE(posted_window_messages().size(), 64u) << "nothing piles up";
  DestroyWindow(callback);
}

}  // namespace
