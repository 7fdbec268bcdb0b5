// The Units Check row of the tool table: read from a tool set, written back,
// and run by a WORKBENCH command on the current model.
#include <gtest/gtest.h>

#include "engine/analysis/tests/tool_test_support.h"
#include "engine/analysis/text_output.h"
#include "engine/analysis/units_check.h"

namespace {

constexpr int UNITS_CHECK_ROW = 11;

class UnitsCheckToolTest : public analysis_tool_test<UNITS_CHECK_ROW, install_units_check_tool> {
 protected:
  void TearDown() override {
    while (!open_text_outputs().empty()) free_text_output(open_text_outputs().front());
    analysis_tool_test::TearDown();
  }
};

TEST_F(UnitsCheckToolTest, RowRunsTheCheckOnTheCurrentModel) {
  ASSERT_STREQ(tool_table[UNITS_CHECK_ROW].name, "Units Check");
  dir.write("units.qts", one_entry_tool_set("Units Check|Units"));
  ASSERT_EQ(read_settings_file(dir.file("units.qts").c_str(), 0), 1);
  tool_record* tool = find_tool_by_name("units");
  ASSERT_NE(tool, nullptr);
  EXPECT_NE(tool->callback, nullptr);
  EXPECT_EQ(tool->display_word, (45u << 16) | 32u);
  // Written and read again, it is still the Units Check.
  ASSERT_EQ(write_settings_file(dir.file("again.qts").c_str(), 0), 1);
  ASSERT_EQ(read_settings_file(dir.file("again.qts").c_str(), 0), 1);
  ASSERT_NE(find_tool_by_name("Units"), nullptr);
  ASSERT_EQ(write_settings_file(dir.file("third.qts").c_str(), 0), 1);
  EXPECT_EQ(slurp(dir.file("third.qts")), slurp(dir.file("again.qts")));

  // A model whose units agree: the verdict without problems.
  load_test_model();
  clear_shown_messages();
  EXPECT_EQ(run_command_text("WORKBENCH>Units"), 1);
  EXPECT_TRUE(shown_number(1756));
  EXPECT_FALSE(shown_number(1757));

  // One that adds widgets to a rate: the count of problems, which ends the
  // command as a failure.
  const std::string mixed = std::string(COMMAND_TEST_MODEL) + "mixed = stock + rate ~ Widget ~|\n";
  ASSERT_EQ(load(write_model("mixed.qmf", settings_section(""), mixed.c_str())), 1);
  clear_shown_messages();
  EXPECT_EQ(run_command_text("WORKBENCH>Units"), 0);
  EXPECT_TRUE(shown_number(1757));
  ASSERT_FALSE(open_text_outputs().empty()) << "the report has a text output of its own";
}

}  // namespace
