// Scope lists: every variable the kind filter shows, one element a line;
// sketch scopes without a sketch fall back to the workbench variable.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/labels_scope.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/workbench.h"

namespace {

// Holds one variable for each outcome of the filter test: cost is a constant with two elements,
// stock a level and flow an auxiliary.
const char* const SCOPE_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "cost[region] = 1, 2 ~~|\n"
    "stock = INTEG(flow, 1) ~~|\n"
    "flow = stock / 2 ~~|\n"
    "FINAL TIME = 1 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

class LabelsScopeTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("s.qmf", settings_section(""), SCOPE_MODEL)), 1);
    std::memcpy(saved_filter_, kind_filter, sizeof saved_filter_);
    clear_shown_messages();
  }
  void TearDown() override {
    // kind_filter is shared by the whole program, so the choice a test makes is undone here before
    // the next one runs.
    std::memcpy(kind_filter, saved_filter_, sizeof saved_filter_);
    scratch_release_all();
    CommandTest::TearDown();
  }
  // Its size sets the length of both copies, so it has to follow kind_filter if that array
  // changes.
  uint8_t saved_filter_[9];
};

TEST_F(LabelsScopeTest, AllVariablesByTheKindFilter) {
  // All kinds are switched off first; only the two set below can then pass, which is what keeps
  // flow out.
  std::memset(kind_filter, 0, sizeof kind_filter);
  kind_filter[0] = 1;  // levels
  kind_filter[4] = 1;  // constants
  // Taken before the list is built and compared at the end, to show that building it leaves no
  // mark on region.
  const uint16_t range_flags = var_flags_of(current_model, symtab_lookup(current_model, "region"));
  tree_node* root = nullptr;
  char* title = nullptr;
  const int n = build_variable_scope_list(&root, SCOPE_ALL_VARIABLES, &title);
  std::vector<std::string> lines;
  for (tree_node* node = root; node; node = node->next) {
    // Here cost takes two lines of one element each, and the line's text is that element's name.
    ASSERT_EQ(node->element_count, 1);
    EXPECT_STREQ(node->element_names[0], node->text);
    EXPECT_NE(node->variable, 0) << "each line is tagged with its variable";
    lines.push_back(node->text);
  }
  EXPECT_EQ(n, int(lines.size()));
  // Looks for single names and not for a whole list, so neither the order nor other constants that
  // pass the filter matter.
  for (const char* want : {"cost[north]", "cost[south]", "stock"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "flow"), lines.end()) << "auxiliaries are filtered out";
  EXPECT_STREQ(title, message_text(1703));
  EXPECT_EQ(var_flags_of(current_model, symtab_lookup(current_model, "region")), range_flags)
      << "the variables' own flags are left alone";
}

TEST_F(LabelsScopeTest, SketchScopesWithoutASketchGiveTheWorkbenchVariable) {
  ASSERT_EQ(select_workbench_variable("cost", 0, -1, -2, 0, 0), 1);
  for (int scope : {SCOPE_SKETCH_SELECTED, SCOPE_SKETCH_VIEW}) {
    tree_node* root = nullptr;
    // The return value is 0 although a node is delivered, so a caller cannot take 0 to mean that
    // root is empty.
    EXPECT_EQ(build_variable_scope_list(&root, scope, nullptr), 0);
    ASSERT_NE(root, nullptr);
    // Unlike the list of all variables, the fallback puts both elements of cost into one node.
    ASSERT_EQ(root->element_count, 2);
    EXPECT_STREQ(root->element_names[0], "cost[north]");
    EXPECT_STREQ(root->element_names[1], "cost[south]");
  }
}

}  // namespace
