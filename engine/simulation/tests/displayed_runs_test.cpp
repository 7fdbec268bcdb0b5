// The displayed runs: one list per model, filled by MENU>RUN and LOADRUN and
// emptied by CLEARRUNS and by loading another model.
#include <string>

#include "engine/simulation/tests/command_test_support.h"

namespace {

class DisplayedRunsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
  }
  void TearDown() override {
    // Loaded runs hold their models' handles: none of this test's may
    // outlive the fixture's memory.
    for (const char* prefix : {"r", "o"})
      for (int i = 0; i <= MAX_DISPLAYED_RUNS + 1; ++i)
        if (int run = find_loaded_run(dir.file(prefix + std::to_string(i) + ".qdf").c_str()); run >= 0)
          close_loaded_run(run);
    CommandTest::TearDown();
  }
  int run_named(const std::string& name) {
    return run_command_text(("SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN").c_str());
  }
};

TEST_F(DisplayedRunsTest, TheSeventeenthRunIsRefusedUntilTheListIsCleared) {
  for (int i = 0; i < MAX_DISPLAYED_RUNS; ++i) ASSERT_EQ(run_named("r" + std::to_string(i)), 1) << i;
  clear_shown_messages();
  EXPECT_EQ(run_named("r16"), 0);
  EXPECT_TRUE(shown_number(2022));
  // A run loaded by LOADRUN goes to the same list and is refused too.
  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("r16")).c_str()), 0);
  EXPECT_TRUE(shown_number(2022));

  ASSERT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
  EXPECT_TRUE(displayed_runs().empty());
  EXPECT_EQ(run_named("r17"), 1) << "CLEARRUNS empties the list MENU>RUN fills";
  EXPECT_EQ(displayed_runs().size(), 1u);

  ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("r3")).c_str()), 1);
  EXPECT_EQ(displayed_runs().size(), 2u);
  EXPECT_NE(displayed_runs().front().find("r3"), std::string::npos) << "a loaded run goes first";

  // Another model has a list of its own.
  load_test_model("other.qmf");
  EXPECT_TRUE(displayed_runs().empty());
  for (int i = 0; i < MAX_DISPLAYED_RUNS; ++i) ASSERT_EQ(run_named("o" + std::to_string(i)), 1) << i;
}

}  // namespace
