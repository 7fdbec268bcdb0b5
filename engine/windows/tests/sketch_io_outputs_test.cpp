// Graph objects on the loaded model's sketch show their custom graph of the
// loaded run in a window of the surface, kept off the live list, that moves
// with scrolling and zoom and is closed and made anew with the view; another
// model's sketch draws the same object as its placeholder.
#include <memory>
#include <string>

#include "engine/analysis/graph_definition.h"
#include "engine/analysis/text_output.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/workbench.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_commands.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/metafile.h"
#include "platform/win32/controls.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/user_input.h"

namespace {

// Loads a model whose sketch holds graph or tool objects, opens it in a host window and follows
// the output windows that drawing places inside the surface. Graph names in the sketch lead to
// definitions in the settings section, and the installed builders turn those into outputs. The
// tests compare a window's place with the object's box under zoom and scrolling, and its handle
// before and after a refresh to tell a kept window from a new one. Closing an output takes effect
// through messages, so the pump runs before a handle is expected to be dead.
const char* const IO_GRAPH_SKETCH =
    "\\\\\\---/// Sketch information - do not modify anything except names\n"
    "*One\n"
    "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
    "10,1,stock,60,40,0,0,0,1,0,0,0,0,0,0\n"
    "12,2,0,200,150,80,50,0,12,0,0,1,0,0,0\n"
    "0,growth\n"
    "12,3,0,200,300,40,20,0,12,9,0,1,0,0,0\n"
    "0,growth\n"
    "12,4,0,400,150,0,0,0,12,0,0,1,0,0,0\n"
    "0,live\n"
    "///---\\\\\\\n";

// Defines the two graphs the sketch names: growth, and live, whose :WIP line makes it follow the
// run. The marker is added by its array size instead of up to a null, so it has to stay a real
// array.
std::string graph_section() {
  std::string out = "///---\\\\\\\r\n:GRAPH growth\r\n:VAR stock\r\n:VAR inflow\r\n:GRAPH live\r\n:WIP\r\n:RUN *1\r\n:VAR stock\r\n";
  return out + std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) + "\r\n";
}

class SketchOutputObjects : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    // The builder links are global, so they are copied before the installation below overwrites
    // them, and TearDown puts the copy back.
    kept_builders_ = custom_build_links;
    install_custom_graph_builders();
    host_ = window_test::make("graph io host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 400});
  }
  void TearDown() override {
    if (IsWindow(host_)) DestroyWindow(host_);
    window_test::names().clear();
    custom_build_links = kept_builders_;
    remove_sketch_links();
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // Painting at once makes the output windows, so window_of has an answer as soon as this returns.
  // The target is cleared again to keep later outputs out of the host.
  output_record* show(model_db model) {
    output_target_window = handle_id(host_);
    open_sketch_window(model, 0, -1, 100, -1);
    output_target_window = 0;
    output_record* record = current_sketch_record;
    if (record) UpdateWindow(sketch_of(record)->surface);
    return record;
  }
  HWND window_of(output_record* record, uint32_t object) {
    sketch_fields* sk = sketch_of(record);
    return sk->io_windows && object < sk->io_window_count ? sk->io_windows[object] : nullptr;
  }
  // The window's rectangle in its parent's client pixels.
  static RECT placed(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // A RECT is passed as two points, its top left and bottom right corners; the null source
    // window stands for the screen.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  custom_build_services kept_builders_{};
  HWND host_{};
};

TEST_F(SketchOutputObjects, AGraphObjectShowsItsGraphInTheSurfaceAndFollowsTheView) {
  std::string text = std::string(COMMAND_TEST_MODEL) + IO_GRAPH_SKETCH;
  ASSERT_EQ(load(write_model("io.qmf", graph_section(), text.c_str())), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1)
      << delvo_test::shown_errors_text();
  // Counted after the run and before the sketch opens, so a difference later could come only from
  // the sketch's own graphs.
  int live_before = live_output_count();
  output_record* record = show(current_model);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  HWND graph = window_of(record, 2);
  ASSERT_NE(graph, nullptr) << delvo_test::shown_errors_text();
  EXPECT_TRUE(is_engine_output_window(graph));
  EXPECT_EQ(GetParent(graph), sk->surface);
  output_record* shown = output_of_window(graph);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->kind, OUTPUT_KIND_GRAPH);
  HWND live = window_of(record, 4);
  ASSERT_NE(live, nullptr) << "a graph that follows the run" << delvo_test::shown_errors_text();
  EXPECT_EQ(live_output_count(), live_before) << "the sketch redraws its outputs itself";
  EXPECT_EQ(window_of(record, 3), nullptr) << "above the hidden level shown";
  // The object's box (its size follows its text) in surface pixels.
  const uint8_t* node = sketch_object(sk->view, 2);
  ASSERT_NE(node, nullptr);
  // Centre and half sizes are read from the view because the box may differ from the sizes in the
  // sketch text. Left is centre minus half width, less the scroll offset.
  int32_t x = sk16(node, 8), y = sk16(node, 10), hw = sk16(node, 12), hh = sk16(node, 14);
  RECT r = placed(graph);
  EXPECT_EQ(r.left, x - hw - sk->scroll_x);
  EXPECT_EQ(r.top, y - hh - sk->scroll_y);
  EXPECT_EQ(r.right - r.left, 2 * hw);
  EXPECT_EQ(r.bottom - r.top, 2 * hh);

  // Ctrl and the wheel zoom to 110: the same window, at the object's new box.
  SetFocus(sk->surface);
  plat_inject_key(VK_CONTROL, true);
  plat_inject_wheel(120, delvo_test::screen_point(sk->surface, POINT{5, 5}));
  plat_inject_key(VK_CONTROL, false);
  pump_until_idle();
  ASSERT_EQ(sk->zoom, 110);
  EXPECT_EQ(window_of(record, 2), graph);
  r = placed(graph);
  EXPECT_EQ(r.left, (x - hw) * 110 / 100 - sk->scroll_x);
  EXPECT_EQ(r.top, (y - hh) * 110 / 100 - sk->scroll_y);
  // Doubling comes before the integer division: a half width of 35 gives 35 * 110 * 2 / 100 = 77,
  // where doubling the scaled half would give 2 * 38 = 76.
  EXPECT_EQ(r.right - r.left, hw * 110 * 2 / 100);

  // Scrolling moves it with the view.
  int top_before = r.top, scroll_before = sk->scroll_y;
  SendMessageW(sk->surface, WM_VSCROLL, SB_LINEDOWN, 0);
  // Without a real change of the offset the next check would pass for a window that never moved.
  // The window moves up by as much as the offset grows.
  ASSERT_NE(sk->scroll_y, scroll_before);
  EXPECT_EQ(placed(graph).top, top_before - (sk->scroll_y - scroll_before));

  // Made anew: the old output is closed through its own command.
  update_sketch_io_windows(record, false);
  pump_until_idle();
  EXPECT_FALSE(IsWindow(graph));
  HWND again = window_of(record, 2);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsWindow(again));

  // Closing leaves the view to make them on its next drawing.
  close_sketch_io_windows(record);
  // State 1 records that the windows are still to be made, which sets a closed view apart from one
  // that has no windows to show.
  EXPECT_EQ(sk->io_state, 1);
  pump_until_idle();
  EXPECT_FALSE(IsWindow(again));
}

TEST_F(SketchOutputObjects, AnotherModelsGraphObjectIsItsPlaceholder) {
  std::string text = std::string(COMMAND_TEST_MODEL) + IO_GRAPH_SKETCH;
  ASSERT_EQ(load(write_model("io.qmf", graph_section(), text.c_str())), 1);
  std::vector<model_builder::build_error> errors;
  // The same text is built a second time, so the two models differ just in which one is loaded.
  model_db other = model_builder::build_model_from_text(text.c_str(), "other.mdl", &errors);
  ASSERT_NE(other, 0u);
  custom_output_requests().clear();
  output_record* record = show(other);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(sketch_of(record)->io_windows, nullptr);
  HWND surface = sketch_of(record)->surface;
  // Walks the surface's direct children, which is where an output window would have been placed.
  for (HWND child = GetWindow(surface, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    EXPECT_FALSE(is_engine_output_window(child));
  // The host's sketch still shows this model, so it is closed before the model is freed.
  DestroyWindow(host_);
  model_free(other);
}

TEST_F(SketchOutputObjects, AfterARunTheSketchsGraphsAreMadeAnew) {
  std::string text = std::string(COMMAND_TEST_MODEL) + IO_GRAPH_SKETCH;
  ASSERT_EQ(load(write_model("io.qmf", graph_section(), text.c_str())), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1);
  output_record* record = show(current_model);
  ASSERT_NE(record, nullptr);
  HWND before = window_of(record, 2);
  ASSERT_NE(before, nullptr);
  // A second run under another name changes what is loaded, which makes the graphs drawn from the
  // first one out of date.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("next") + "&MENU>RUN").c_str()), 1);
  // Called by hand in the host's place; the old graph windows are closed and new ones made for the
  // same objects.
  refresh_host_sketch_windows();
  pump_until_idle();
  EXPECT_FALSE(IsWindow(before));
  HWND after = window_of(record, 2);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(IsWindow(after));
  EXPECT_EQ(GetParent(after), sketch_of(record)->surface);

  // A step of the interactive run refreshes in place: the graph that follows
  // the run is shown again, the other stays as it is.
  HWND live = window_of(record, 4);
  ASSERT_NE(live, nullptr);
  // Sent to the sketch's own window, not the surface. Object 4 shows the graph with :WIP and gets
  // a new window, while object 2 must keep the handle it had.
  SendMessageW(record->window, WM_USER, 0, 0);
  pump_until_idle();
  EXPECT_EQ(window_of(record, 2), after);
  EXPECT_TRUE(IsWindow(after));
  EXPECT_FALSE(IsWindow(live));
  ASSERT_NE(window_of(record, 4), nullptr);
  EXPECT_TRUE(IsWindow(window_of(record, 4)));
}

// A stand-in for a graph's drawing: its page filled green, its size kept.
int green_page_width = 0, green_page_height = 0;
// Takes the place of an output's draw function. It has no way to hand back a result, so the page
// size it was given goes out through the two globals above. The brush is never selected into the
// context and can be deleted straight away.
void green_page_draw(output_record* r) {
  gfx_context* c = r->context;
  green_page_width = c->fixed_width;
  green_page_height = c->fixed_height;
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  const RECT all{0, 0, c->fixed_width, c->fixed_height};
  FillRect(c->dc, &all, green);
  DeleteObject(green);
}

TEST_F(SketchOutputObjects, ACopyOfTheViewShowsTheGraphInsideItsObjectsFrame) {
  std::string text = std::string(COMMAND_TEST_MODEL) + IO_GRAPH_SKETCH;
  ASSERT_EQ(load(write_model("io.qmf", graph_section(), text.c_str())), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1);
  output_record* record = show(current_model);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  HWND graph = window_of(record, 2);
  ASSERT_NE(graph, nullptr);
  output_record* shown = output_of_window(graph);
  ASSERT_NE(shown, nullptr);
  // The first copy uses the graph's real drawing and checks just that it succeeds; the second
  // swaps in the green page, whose colour can be found again in the picture.
  ASSERT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_COPY, 0), 1) << "the graph's own drawing";
  output_action_fn kept_draw = shown->draw;
  shown->draw = green_page_draw;
  // Cleared so that the sizes checked below can come only from the copy that follows. The drawing
  // is done when the command returns, so the real function goes back without a pump.
  green_page_width = green_page_height = 0;
  ASSERT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_COPY, 0), 1);
  shown->draw = kept_draw;
  const uint8_t* node = sketch_object(sk->view, 2);
  ASSERT_NE(node, nullptr);
  int32_t x = sk16(node, 8), y = sk16(node, 10), hw = sk16(node, 12), hh = sk16(node, 14);
  // The copy is drawn at zoom 100: the page is the box inside the frame.
  EXPECT_EQ(green_page_width, 2 * hw - 2);
  EXPECT_EQ(green_page_height, 2 * hh - 2);
  ASSERT_TRUE(OpenClipboard(HWND{}));
  // The clipboard keeps ownership of the picture, so it is played before CloseClipboard and not
  // deleted here.
  auto picture = reinterpret_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_TRUE(picture);
  // The extent holds left, top, right and bottom in sketch units. A canvas of just that size plays
  // the picture unscaled, one pixel to a unit.
  const int w = sk->extent[2] - sk->extent[0], h = sk->extent[3] - sk->extent[1];
  gdi_test::canvas played(w, h, RGB(255, 255, 255));
  const RECT into{0, 0, w, h};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc(), picture, &into));
  CloseClipboard();
  const std::vector<uint32_t> pixels = played.pixels();
  // Turns a sketch position into an index by rows. With an extent starting at (10, 20) and w =
  // 300, the point (15, 22) is 2 * 300 + 5 = 605. There is no range check, so the point must lie
  // in the extent.
  auto at = [&](int32_t px, int32_t py) { return pixels[size_t(py - sk->extent[1]) * size_t(w) + size_t(px - sk->extent[0])]; };
  // Three pixels in from the left edge is past the frame, three pixels out is clear of it. The
  // mask drops the top byte, which is not part of the colour.
  EXPECT_EQ(at(x - hw + 3, y) & 0xFFFFFF, 0x00FF00u) << "inside the frame";
  EXPECT_NE(at(x - hw - 3, y) & 0xFFFFFF, 0x00FF00u) << "outside it";
}

// A stand-in tool: its output is a text output, made where outputs go now.
int sketch_tool_runs = 0;
// Counts its calls, so a test can tell a window that was moved from one made by running the tool
// again. It returns 1 when the text output opened and 0 when it did not.
int sketch_stand_in_tool(tool_record*, const char*) {
  ++sketch_tool_runs;
  return open_text_output("Tool output", -1, -1, -1, -1, 0, nullptr) ? 1 : 0;
}

TEST_F(SketchOutputObjects, AToolObjectChoosesItsVariableAndShowsTheToolsOutput) {
  std::string probe = std::string(COMMAND_TEST_MODEL) + IO_GRAPH_SKETCH;
  ASSERT_EQ(load(write_model("probe.qmf", graph_section(), probe.c_str())), 1);
  // The tool object names its variable by number, so the model is loaded once to learn it and a
  // second time with the finished sketch.
  int32_t inflow = resolve_reference_slot(current_model, "inflow").variable;
  ASSERT_GT(inflow, 0);
  // The builder numbers variables the same with or without a sketch.
  std::string text = std::string(COMMAND_TEST_MODEL) +
                     "\\\\\\---/// Sketch information - do not modify anything except names\n"
                     "*One\n"
                     "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                     "10,1,stock,60,40,0,0,0,1,0,0,0,0,0,0\n"
                     "12,2,0,200,150,0,0,0,12,0,0,2,0,0,0\n" +
                     std::to_string(inflow) + ",|sketch shower\n///---\\\\\\\n";
  ASSERT_EQ(load(write_model("tool.qmf", graph_section(), text.c_str())), 1);
  tool_grid& grid = tool_grids[0];
  std::vector<std::unique_ptr<tool_record>> kept = std::move(grid.slots);
  grid.slots.clear();
  grid.slots.push_back(std::make_unique<tool_record>());
  grid.slots[0]->name = "Sketch Shower";
  grid.slots[0]->callback = sketch_stand_in_tool;
  sketch_tool_runs = 0;
  output_record* record = show(current_model);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(sketch_tool_runs, 1);
  // The object's variable has become the workbench's chosen one, which is how a tool learns what
  // to show.
  EXPECT_EQ(workbench_variable_name(-1), "inflow");
  HWND shown = window_of(record, 2);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(is_engine_output_window(shown));
  EXPECT_EQ(GetParent(shown), sketch_of(record)->surface);
  // Scrolling moves the output; it does not run the tool again.
  SendMessageW(sketch_of(record)->surface, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(sketch_tool_runs, 1);
  EXPECT_EQ(window_of(record, 2), shown);
  DestroyWindow(host_);
  grid.slots = std::move(kept);
}

}  // namespace
