// The Bar Graph tool: its option line in tool-set files, and runs that
// make no bar graph leaving nothing behind.
#include <gtest/gtest.h>

#include "engine/analysis/bar_graph_tool.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/workbench.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

constexpr int BAR_GRAPH_INDEX = 8;

// sales is a constant with two elements, one for each member of region, so there is a value for
// each bar once a run is loaded.
const char* const TOOL_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "sales[region] = 1, 2 ~ Widget ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class BarGraphToolTest : public analysis_tool_test<BAR_GRAPH_INDEX, install_bar_graph_tool> {
 protected:
  // The options are kept as raw bytes in the tool record and viewed here as a structure. The
  // pointer leads into that record's own buffer, so it is fetched again with each record looked
  // up.
  static bar_graph_options* options(tool_record* t) { return reinterpret_cast<bar_graph_options*>(t->options.data()); }
};

TEST_F(BarGraphToolTest, OptionsReadAndWriteBackUnchanged) {
  // The entry holds no option line, so the values checked first come from the tool's defaults and
  // not from the file.
  dir.write("plain.qts", one_entry_tool_set("Bar Graph|Bars"));
  ASSERT_EQ(read_settings_file(dir.file("plain.qts").c_str(), 0), 1);
  tool_record* bars = find_tool_by_name("Bars");
  ASSERT_NE(bars, nullptr);
  bar_graph_options* o = options(bars);
  // The defaults of an entry without an option line.
  EXPECT_EQ(o->bins, 10);
  EXPECT_EQ(o->time_mode, 2);
  EXPECT_TRUE(is_na(o->value_min) && is_na(o->value_max) && is_na(o->frequency_min) && is_na(o->frequency_max));
  EXPECT_EQ(o->fonts[0].size, 12);
  EXPECT_EQ(o->fonts[1].size, 10);
  EXPECT_EQ(bars->callback, bar_graph_tool_run);
  // The word goes with the options: it is 16 for the defaults and 0 further down, where the entry
  // read back has horizontal set.
  EXPECT_EQ(bars->display_word, 16u);

  // Fields whose defaults were checked above get other values, so one lost on the way would come
  // back as its default and fail. frequency_min stays NA on purpose, to carry a missing value
  // through the file as well. 7.5 and 0.5 are exact in binary, which lets the floats be compared
  // for equality.
  o->given_time = 7.5f;
  o->time_mode = 3;
  o->horizontal = 1;
  o->display_mode = 1;
  o->no_outer_bins = 1;
  o->bins = 7;
  o->value_min = -2;
  o->value_max = 9;
  o->fonts[1].size = 9;
  o->fractions = 1;
  o->frequency_max = 0.5f;
  o->cumulative = 1;
  o->sort = -2;
  ASSERT_EQ(write_settings_file(dir.file("first.qts").c_str(), 0), 1);
  ASSERT_EQ(read_settings_file(dir.file("first.qts").c_str(), 0), 1);
  // The record is looked up by name again because the test must not rely on bars still being valid
  // after a second read of the settings.
  tool_record* again = find_tool_by_name("Bars");
  ASSERT_NE(again, nullptr);
  bar_graph_options* a = options(again);
  EXPECT_EQ(a->given_time, 7.5f);
  EXPECT_EQ(a->time_mode, 3);
  EXPECT_EQ(a->horizontal, 1);
  EXPECT_EQ(a->display_mode, 1);
  EXPECT_EQ(a->no_outer_bins, 1);
  EXPECT_EQ(a->bins, 7);
  EXPECT_EQ(a->value_min, -2);
  EXPECT_EQ(a->value_max, 9);
  EXPECT_EQ(a->fonts[1].size, 9);
  EXPECT_EQ(a->fractions, 1);
  EXPECT_TRUE(is_na(a->frequency_min));
  EXPECT_EQ(a->frequency_max, 0.5f);
  EXPECT_EQ(a->cumulative, 1);
  EXPECT_EQ(a->sort, -2);
  EXPECT_EQ(again->display_word, 0u) << "horizontal bars";
  ASSERT_EQ(write_settings_file(dir.file("second.qts").c_str(), 0), 1);
  // Comparing the two files also covers what has no check of its own above, such as fonts[0].
  EXPECT_EQ(slurp(dir.file("first.qts")), slurp(dir.file("second.qts")));
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
}

TEST_F(BarGraphToolTest, RunsThatMakeNoBarsLeaveNothing) {
  ASSERT_EQ(load(write_model("tool.qmf", settings_section(""), TOOL_MODEL)), 1);
  // With a variable on the workbench, the first call below lacks nothing but a run.
  ASSERT_EQ(select_workbench_variable("sales", 0, -1, -1, 0, 0), 1);
  tool_record tool;
  tool.name = "Bar Graph";
  bar_graph_tool_setup(0, &tool, nullptr, nullptr);

  // No run to show: no output and no message.
  clear_shown_messages();
  EXPECT_EQ(bar_graph_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();

  // Runs, but no window to open in: neither the bars nor their line form
  // open, 709 is shown, and the runs the tool opened are closed again.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  close_unkept_runs(1);
  // The run has to be out of the loaded list before the tool starts; otherwise the last check
  // could not tell a run the tool closed from one that was never its own.
  ASSERT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
  clear_shown_messages();
  EXPECT_EQ(bar_graph_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_number(709)) << shown_errors_text();
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
}

}  // namespace
