// The time-axis variable: TIMEAXIS>TIMEBASE takes a time base only; a new
// axis, or one asked to start over, spans the runs on display; a model
// without a time variable is told so. RESET puts the axis on INITIAL and
// FINAL TIME, equations for them computed.
#include <string>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/time_axis.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

const char* const CLOCK_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = 1 ~ Widget/Month ~|\n"
    "clock = TIME BASE(2000, 0.5) ~ Half ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class TimeAxisTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("clock.qmf", settings_section(""), CLOCK_MODEL)), 1);
    time_axis_lists_stale = 0;
    clear_shown_messages();
  }
  void TearDown() override {
    time_axis_lists_stale = 0;
    CommandTest::TearDown();
  }
  // Two runs on display, months 0 to 10 and 2 to 20, and the axis on 3 to 8
  // with the special time at 5.
  void two_runs() {
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("short") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    ASSERT_EQ(run_command_text(("SIMULATE>SETVAL|INITIAL TIME=2&SIMULATE>SETVAL|FINAL TIME=20&SIMULATE>RUNNAME|" +
                                dir.file("long") + "&MENU>RUN")
                                   .c_str()),
              1)
        << shown_errors_text();
    ASSERT_EQ(run_command_text("TIMEAXIS>STARTTIME|3&TIMEAXIS>STOPTIME|8&TIMEAXIS>SPECIALTIME|5"), 1);
    clear_shown_messages();
  }
  void expect_range(double start, double stop, double special, const char* what) {
    EXPECT_EQ(settings().start_time, start) << what;
    EXPECT_EQ(settings().stop_time, stop) << what;
    EXPECT_EQ(settings().special_time, special) << what;
  }
};

TEST_F(TimeAxisTest, TimeBaseStoresTheVariableAndNewAxesSpanTheDisplayedRuns) {
  two_runs();
  ASSERT_EQ(settings().time_axis_variable, "Time");
  // Only a time base becomes the axis; a chosen axis keeps its range.
  ASSERT_EQ(run_command_text("TIMEAXIS>TIMEBASE|stock"), 1);
  EXPECT_EQ(settings().time_axis_variable, "Time");
  ASSERT_EQ(run_command_text("TIMEAXIS>TIMEBASE|clock"), 1);
  EXPECT_EQ(settings().time_axis_variable, "clock");
  expect_range(3, 8, 5, "switched from a chosen axis");

  // No axis chosen yet: the new one spans the displayed runs, from the
  // earliest start to the latest end (the special time at the end).
  settings().time_axis_variable.clear();
  ASSERT_EQ(run_command_text("TIMEAXIS>TIMEBASE|clock"), 1);
  EXPECT_EQ(settings().time_axis_variable, "clock");
  expect_range(0, 20, 20, "a first axis");

  // Asked to start over, 0 going back to the model's time.
  ASSERT_EQ(run_command_text("TIMEAXIS>STARTTIME|4&TIMEAXIS>STOPTIME|6"), 1);
  EXPECT_EQ(set_time_axis_variable(0, 1), 1);
  EXPECT_EQ(settings().time_axis_variable, "Time");
  expect_range(0, 20, 20, "reset");
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
  EXPECT_EQ(time_axis_lists_stale, 0);

  // -1 marks the lists out of date and changes nothing else.
  ASSERT_EQ(run_command_text("TIMEAXIS>STARTTIME|4"), 1);
  EXPECT_EQ(set_time_axis_variable(0, -1), 0);
  EXPECT_EQ(time_axis_lists_stale, 1);
  EXPECT_EQ(settings().start_time, 4);
  EXPECT_EQ(settings().time_axis_variable, "Time");
}

TEST_F(TimeAxisTest, AModelWithoutATimeVariableIsTold) {
  // A model whose time variable was deleted.
  model_db bare = model_create("bare", 0);
  ASSERT_NE(bare, 0u);
  var_kind_of(bare, symtab_lookup(bare, "Time")) = KIND_DELETED;
  symtab_purge_deleted(bare);
  ASSERT_LE(symtab_lookup(bare, "Time"), 0);
  set_current_model(bare, CURRENT_MODEL_EMPTY);
  settings().time_axis_variable = "clock";
  EXPECT_EQ(set_time_axis_variable(0, 0), 0);
  EXPECT_TRUE(shown_number(655)) << shown_errors_text();
  EXPECT_EQ(settings().time_axis_variable, "clock") << "the axis variable stays";
}

TEST_F(TimeAxisTest, ResetTakesInitialAndFinalTimeGivenByEquations) {
  ASSERT_EQ(load(write_model("computed.qmf", settings_section(""),
                             "{UTF-8}\nstock = INTEG(1, 10) ~~|\nstart = 2 ~~|\nINITIAL TIME = start ~~|\n"
                             "FINAL TIME = INITIAL TIME + 6 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  ASSERT_EQ(run_command_text("TIMEAXIS>STARTTIME|3&TIMEAXIS>STOPTIME|5&TIMEAXIS>RESET"), 1);
  expect_range(2, 8, 8, "after RESET");
}

}  // namespace
