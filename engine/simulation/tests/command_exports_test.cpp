// The command exports: twins behave alike, the engine starts on the first
// call, tool commands into windows, sketch views, the interactive series.
#include <gtest/gtest.h>

#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/foundation/engine_start.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/tool_windows.h"
#include "tests/support/started_engine.h"
#include "engine/windows/ui_services.h"

namespace {

class CommandExportsTest : public delvo_test::started_engine_test<> {
 protected:
  // The engine is only attached, not started: the first command starts it.
  // Each test starts with no remembered tool windows and leaves the store as
  // it found it: a tool command run here would otherwise be remembered for
  // the tests after it in the same process.
  void SetUp() override {
    engine_process_attach(&instance);
    swap_remembered_tool_windows(&outer_tool_windows);
  }
  void TearDown() override {
    flexitune_state = 0;
    interactive_request_in_progress = 0;
    swap_remembered_tool_windows(&outer_tool_windows);
    set_callback_window(0);
    started_engine_test::TearDown();
  }
  static intptr_t text(const char* t) { return reinterpret_cast<intptr_t>(t); }

  std::vector<remembered_tool_window> outer_tool_windows;
};

// These two begin as a host's first call does, with no engine, whatever
// fixture ran before them.
void stop_a_running_engine() {
  if (engine_start_state == 1) engine_shutdown(0);
}

TEST_F(CommandExportsTest, TheEntryThatDoesNothingDoesNotStartTheEngine) {
  stop_a_running_engine();
  EXPECT_EQ(p3k8d9c1(1, 2, 3), 0);
  EXPECT_EQ(r9n3m2w7(1, 2, 3), 0);
  EXPECT_EQ(engine_start_state, 0);
}

TEST_F(CommandExportsTest, TheFirstCommandStartsTheEngine) {
  stop_a_running_engine();
  EXPECT_EQ(engine_start_state, 0);
  z8w2e4k5(text("MENU>REDO_GRAPHS"), 0, 0);
  EXPECT_EQ(engine_start_state, 1);
}

TEST_F(CommandExportsTest, MaskedAndPlainTwinsBehaveAlike) {
  for (const char* command : {"MENU>RUN", "MENU>REDO_GRAPHS", "NOSUCH>THING", ""}) {
    SCOPED_TRACE(command);
    int plain = z8w2e4k5(text(command), 0, 0);
    int masked = c4s5w8f9(0, 0, engine_mask(command));
    EXPECT_EQ(plain, masked);
  }
  EXPECT_EQ(z8w2e4k5(text("MENU>RUN"), 0, 0), 0) << "no model loaded";
}

TEST_F(CommandExportsTest, ParentWindowTwins) {
  EXPECT_EQ(y3m2q9w3(0, 0, 41, 0), 1);
  EXPECT_EQ(engine_parent_window, 41u);
  EXPECT_EQ(x9d2m4e7(42, 0, 0, 0, 0), 1);
  EXPECT_EQ(engine_parent_window, 42u);
}

TEST_F(CommandExportsTest, AnEmptyToolCommandClosesTheOutputsInItsWindow) {
  clear_posted_window_messages();
  EXPECT_EQ(e1r2t3y4(0, text(""), 0, engine_mask(intptr_t{77}), 0), 1);
  EXPECT_EQ(r1t2y3u4(0, 0, 78, 0, engine_mask("")), 1);
  const auto& posted = posted_window_messages();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].window, 77u);
  EXPECT_EQ(posted[0].wparam, 492);
  EXPECT_EQ(posted[1].window, 78u);
}

// While the interactive mode carries out a re-simulation, a tool command is
// refused as busy at once: the request it would wait for runs further down
// the same stack.
TEST_F(CommandExportsTest, AToolCommandDuringARerunIsBusy) {
  ASSERT_EQ(engine_ensure_started(), 1);
  flexitune_state = 1;
  interactive_request_in_progress = 1;
  EXPECT_EQ(r1t2y3u4(0, 0, 5, 0, engine_mask("MENU>REDO_GRAPHS")), TOOL_COMMAND_BUSY);
  interactive_request_in_progress = 0;
  EXPECT_NE(r1t2y3u4(0, 0, 5, 0, engine_mask("MENU>REDO_GRAPHS")), TOOL_COMMAND_BUSY);
}

TEST_F(CommandExportsTest, SketchViewsOutsideTheModelChangeNothing) {
  ASSERT_EQ(engine_ensure_started(), 1);
  clear_posted_window_messages();
  for (intptr_t view : {0, 1, 2, -1}) {
    EXPECT_EQ(f0s0g4c1(0, engine_mask(intptr_t{9}), view, 0, 0), 0) << view;
    EXPECT_EQ(x6r9u6n3(engine_mask(intptr_t{9}), view, 0, 0, 0), 0) << view;
  }
  EXPECT_TRUE(posted_window_messages().empty());
  EXPECT_TRUE(remembered_tool_windows().empty());
}

TEST_F(CommandExportsTest, InteractiveSeriesOutsideTheInteractiveMode) {
  const float* time_axis = reinterpret_cast<const float*>(0x10);
  const float* values = reinterpret_cast<const float*>(0x20);
  EXPECT_EQ(l3n4u8r9(reinterpret_cast<intptr_t>(&time_axis), 0, 1, reinterpret_cast<intptr_t>(&values)), 0);
  EXPECT_EQ(o4m3i2l1(reinterpret_cast<intptr_t>(&values), 1, reinterpret_cast<intptr_t>(&time_axis)), 0);
  EXPECT_EQ(time_axis, reinterpret_cast<const float*>(0x10));
  EXPECT_EQ(values, reinterpret_cast<const float*>(0x20));
}

TEST_F(CommandExportsTest, RememberedToolWindowsReuseFreeEntries) {
  remember_tool_window("TOOL>A", 1);
  remember_tool_window("TOOL>B", 2);
  forget_tool_windows(1);
  remember_tool_window("TOOL>C", 3);
  const auto& windows = remembered_tool_windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].window, 3u);
  EXPECT_EQ(windows[0].text, "TOOL>C");
  clear_posted_window_messages();
  forget_tool_windows(0);
  for (const auto& w : remembered_tool_windows()) EXPECT_EQ(w.window, 0u);
  EXPECT_EQ(posted_window_messages().size(), 2u) << "every remembered window has its outputs closed";
}

TEST_F(CommandExportsTest, TheCallbackWindowIsToldOfChanges) {
  clear_posted_window_messages();
  EXPECT_EQ(notify_callback_window(), 1);
  EXPECT_TRUE(posted_window_messages().empty());
  set_callback_window(12);
  EXPECT_EQ(notify_callback_window(), 1);
  ASSERT_EQ(posted_window_messages().size(), 1u);
  EXPECT_EQ(posted_window_messages()[0].window, 12u);
  EXPECT_EQ(posted_window_messages()[0].message, 0x0400u);
  EXPECT_EQ(posted_window_messages()[0].wparam, 1);
  EXPECT_EQ(posted_window_messages()[0].lparam, -1);
}

}  // namespace
