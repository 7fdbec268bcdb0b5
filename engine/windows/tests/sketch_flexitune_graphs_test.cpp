// Flexitune started as a host does, with the model's sketch shown: the
// variables' mini behaviour graphs show the runs, and a slider's re-run
// redraws them in place with its new results.
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/shown_errors.h"

namespace {

// Runs a ten-step model once in the ordinary way and once under Flexitune, then reads the outcome
// from two places: the value range kept for a variable's graph and the pixels inside its box on
// the sketch. The fixture links the sketch to the run commands and undoes that afterwards, because
// the links, ranges and graph settings outlive a test. With rate constant, stock ends at 10 *
// rate, from which the expected maxima follow.
const char* const FLEXITUNE_SKETCH_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(rate, 0) ~~|\n"
    "rate = 1 ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n"
    "\\\\\\---/// Sketch information - do not modify anything except names\n"
    "*One\n"
    "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
    "10,1,stock,80,60,60,30,3,1,0,0,0,0,0,0\n10,2,rate,240,60,0,0,0,1,0,0,0,0,0,0\n///---\\\\\\\n";

class SketchFlexituneGraphs : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
    // host_ is checked with IsWindow there.
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    chain_sketch_rerun_redraw();
    host_ = window_test::make("flexitune sketch host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
  }
  void TearDown() override {
    // The test leaves Flexitune going, so the run is ended first, while the sketch window it
    // redraws still exists; the redraw and the links then come off in the reverse order of SetUp.
    end_interactive_run();
    if (IsWindow(host_)) DestroyWindow(host_);
    window_test::names().clear();
    unchain_sketch_rerun_redraw();
    remove_sketch_links();
    reset_behaviour_graph_ranges();
    mini_graph_settings = mini_graph_options{};
    unregister_window_classes();
    CommandTest::TearDown();
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }
  // Gives the upper end of the range kept under the variable's slot, or -1 for an unknown name or
  // no kept range.
  float kept_maximum(const char* name) {
    int32_t v = symtab_lookup(current_model, name);
    float low = 0, high = 0;
    if (v <= 0 || !behaviour_graph_range(static_cast<int32_t>(var_record(current_model, v)[VR_SLOT]), &low, &high))
      return -1;
    return high;
  }
  // Stops at the first exact match, so the surface must be painted beforehand. Around the stock
  // box at x 80, with a half width of 60, the scan runs from 22 to 137 and leaves out the edges at
  // 20 and 140.
  bool box_shows(HWND surface, int cx, int cy, COLORREF colour) {
    HDC dc = GetDC(surface);
    bool found = false;
    for (int x = cx - 58; x < cx + 58 && !found; ++x)
      for (int y = cy - 28; y < cy + 28 && !found; ++y) found = GetPixel(dc, x, y) == colour;
    ReleaseDC(surface, dc);
    return found;
  }
  delvo_test::scoped_manual_clock clock_;
  HWND host_{};
};

}  // namespace

TEST_F(SketchFlexituneGraphs, AReRunRedrawsTheVariablesGraphsInPlace) {
  ASSERT_EQ(load(write_model("tuned.qmf", settings_section(""), FLEXITUNE_SKETCH_MODEL)), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN"), 1) << delvo_test::shown_errors_text();
  // The host is the target just while the sketch opens; the new sketch is then found through
  // current_sketch_record.
  output_target_window = handle_id(host_);
  open_sketch_window(current_model, 0, -1, 100, -1);
  output_target_window = 0;
  output_record* record = current_sketch_record;
  ASSERT_NE(record, nullptr);
  HWND surface = sketch_of(record)->surface;
  UpdateWindow(surface);
  EXPECT_EQ(kept_maximum("stock"), -1) << "no graphs outside Flexitune and the behaviour display";

  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO&FLEXITUNE>AUTO|1"), 1)
      << delvo_test::shown_errors_text();
  ASSERT_EQ(flexitune_state, 2);
  InvalidateRect(surface, nullptr, TRUE);
  UpdateWindow(surface);
  // Both runs end at 10: the range takes in zero and the margin doubles it.
  EXPECT_FLOAT_EQ(kept_maximum("stock"), 20);
  // The run Flexitune writes lies on top in its run colour.
  int live = -1;
  // The position in the list of displayed runs is also the index of the run's palette colour; -1
  // stands for not found.
  for (size_t i = 0; i < displayed_runs().size(); ++i)
    if (displayed_runs()[i].find("flexi") != std::string::npos) live = static_cast<int>(i);
  ASSERT_GE(live, 0);
  EXPECT_TRUE(box_shows(surface, 80, 60, static_cast<COLORREF>(engine_settings.palette[live])));
  EXPECT_EQ(kept_maximum("rate"), -1) << "a constant shows no graph";

  // The slider's re-run: the graph follows without a paint of the surface,
  // the range change flashes and timer 2 takes the flash away.
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=3"), 1) << delvo_test::shown_errors_text();
  EXPECT_FLOAT_EQ(kept_maximum("stock"), 60);
  EXPECT_NE(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0);
  // Moving the clock makes the timer due; the pump then delivers it.
  advance(250);
  pump_until_idle();
  EXPECT_EQ(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0);
}
