// The Graph tool: its options in tool-set files, and runs of it that make
// no graph leaving nothing behind.
#include <gtest/gtest.h>

#include "engine/analysis/graph_tool.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

class GraphToolTest : public analysis_tool_test<6, install_graph_tool> {
 protected:
  static graph_options* options(tool_record* t) { return reinterpret_cast<graph_options*>(t->options.data()); }
};

TEST_F(GraphToolTest, OptionsReadAndWriteBackUnchanged) {
  // A set whose Graph entries have no option lines: the defaults.
  dir.write("plain.qts", one_entry_tool_set("Graph|Plain"));
  ASSERT_EQ(read_settings_file(dir.file("plain.qts").c_str(), 0), 1);
  tool_record* plain = find_tool_by_name("Plain");
  ASSERT_NE(plain, nullptr);
  graph_options* o = options(plain);
  EXPECT_EQ(o->width, 16.0f);
  EXPECT_EQ(o->height, 12.0f);
  EXPECT_EQ(o->size_mode, 2);
  EXPECT_EQ(o->graph_type, 0);
  EXPECT_EQ(o->fonts[3].size, 16);
  EXPECT_EQ(o->fonts[5].size, 48);
  EXPECT_EQ(plain->callback, run_graph_tool);
  EXPECT_EQ(plain->display_word, 0xF0050u);

  // Every option away from its default, the three texts with the footer
  // empty: written, read, written again the same.
  o->width = 7.5f;
  o->size_mode = 0;
  o->graph_type = 2;
  o->markers = -1;
  o->labels_between = 1;
  o->fixed_x_divisions = 1;
  o->reserved[3] = 9;
  o->variable_selection = 6;
  o->fonts[4].size = 14;
  o->hide_parts = 5;
  o->hide_empty = 1;
  plain->option_lines = {"My title", "", "DRAFT"};
  ASSERT_EQ(write_settings_file(dir.file("first.qts").c_str(), 0), 1);
  ASSERT_EQ(read_settings_file(dir.file("first.qts").c_str(), 0), 1);
  tool_record* again = find_tool_by_name("Plain");
  ASSERT_NE(again, nullptr);
  graph_options* a = options(again);
  EXPECT_EQ(a->width, 7.5f);
  EXPECT_EQ(a->graph_type, 2);
  EXPECT_EQ(a->markers, -1);
  EXPECT_EQ(a->reserved[3], 9);
  EXPECT_EQ(a->variable_selection, 6);
  EXPECT_EQ(a->fonts[4].size, 14);
  EXPECT_EQ(a->hide_parts, 5);
  EXPECT_EQ(a->hide_empty, 1);
  EXPECT_EQ(graph_tool_text(again, 0), "My title");
  EXPECT_EQ(graph_tool_text(again, 1), "");
  EXPECT_EQ(graph_tool_text(again, 2), "DRAFT");
  ASSERT_EQ(write_settings_file(dir.file("second.qts").c_str(), 0), 1);
  EXPECT_EQ(slurp(dir.file("first.qts")), slurp(dir.file("second.qts")));
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
}

TEST_F(GraphToolTest, RunsThatMakeNoGraphLeaveNothing) {
  ASSERT_EQ(load(write_model("tool.qmf", settings_section(""), GROWTH_MODEL)), 1);
  ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  tool_record tool;
  tool.name = "Graph";
  graph_tool_setup(0, &tool, nullptr, nullptr);

  // No run to show: no graph and no message.
  clear_shown_messages();
  EXPECT_EQ(run_graph_tool(&tool, ""), 0);
  EXPECT_EQ(tool.current_output, nullptr);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();

  // Runs, but no window to open the graph in: 709, and the runs the tool
  // opened are closed again.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  close_unkept_runs(1);
  ASSERT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
  std::vector<std::string> names;
  std::vector<char> kinds;
  ASSERT_GE(collect_selected_runs(&names, &kinds), 1);
  clear_shown_messages();
  EXPECT_EQ(run_graph_tool(&tool, ""), 0);
  EXPECT_TRUE(shown_number(709)) << shown_errors_text();
  EXPECT_EQ(tool.current_output, nullptr);
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
}

}  // namespace
