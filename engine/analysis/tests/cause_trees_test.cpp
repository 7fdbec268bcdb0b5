// Cause and use trees over small built models: levels by call, duplicates,
// the walk options, hidden variables looked through, pruning by kind and
// the ordering of lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/tests/current_model_test.h"
#include "engine/foundation/settings.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

const char* const TREE_MODEL =
    "s = INTEG(inflow - outflow, s0) ~~|\n"
    "inflow = s * rate ~~|\n"
    "outflow = s / life ~~|\n"
    "rate = 0.1 ~~|\n"
    "life = 10 ~~|\n"
    "s0 = 100 ~~|\n"
    "y = inflow + inflow * rate ~~|\n"
    "x = 2 * INTEG(rate, 0) ~~|\n"
    "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class CauseTreesTest : public current_model_test {
 protected:
  void SetUp() override {
    // The filter is the engine's own, read by every scope list: the tests
    // that narrow it put it back.
    std::memcpy(saved_filter_, kind_filter, sizeof saved_filter_);
    use_model(TREE_MODEL, "trees.mdl");
    if (HasFatalFailure()) return;
    for (uint8_t& byte : kind_filter) byte = 1;
    tree_build.initial_inputs = tree_build.dynamic_inputs = 1;
    engine_settings.macro_warning_new_over[0] = 0;
  }
  void TearDown() override {
    std::memcpy(kind_filter, saved_filter_, sizeof saved_filter_);
    tree_build.initial_inputs = tree_build.dynamic_inputs = 0;
    current_model_test::TearDown();
  }
  int32_t v(const char* name) { return model_builder::find_variable(model, name); }
  // "name(child,child*)": children in brackets, * a duplicate, ^ hoisted.
  std::string shape(const tree_node* node) {
    std::string text = node->variable ? var_name(model, node->variable) : "?";
    if (node->duplicate) text += "*";
    if (node->hoisted) text += "^";
    if (!node->child) return text;
    text += "(";
    for (const tree_node* child = node->child; child; child = child->next)
      text += shape(child) + (child->next ? "," : "");
    return text + ")";
  }
  tree_node* causes(const char* name, int depth) {
    clear_tree_marks();
    tree_node* root = new_tree_node(v(name));
    for (int d = 1; d <= depth; ++d) expand_causes_tree(root, d);
    return root;
  }
  uint8_t saved_filter_[9] = {};
};

TEST_F(CauseTreesTest, VariableMetTwiceIsExpandedOnce) {
  EXPECT_EQ(shape(causes("y", 2)), "y(inflow(s,rate*),inflow*,rate)");
  // The stock's loop closes at its second appearance.
  EXPECT_EQ(shape(causes("s", 3)), "s(inflow(s*,rate),outflow(s*,life),s0)");
}

TEST_F(CauseTreesTest, WalkOptionsSplitStocks) {
  struct option_case {
    int initial, dynamic;
    const char* tree;
  };
  const option_case cases[] = {
      {1, 1, "s(inflow,outflow,s0)"},
      {0, 1, "s(inflow,outflow)"},
      {1, 0, "s(s0)"},
      {0, 0, "s"},
  };
  for (const option_case& c : cases) {
    tree_build.initial_inputs = c.initial;
    tree_build.dynamic_inputs = c.dynamic;
    EXPECT_EQ(shape(causes("s", 1)), c.tree) << c.initial << c.dynamic;
  }
}

TEST_F(CauseTreesTest, HiddenVariablesAreLookedThrough) {
  EXPECT_EQ(shape(causes("x", 1)), "x(rate)");
  engine_settings.macro_warning_new_over[0] = 1;
  EXPECT_EQ(shape(causes("x", 2)), "x(#x INTEG#(rate))");
  engine_settings.macro_warning_new_over[0] = 0;

  clear_tree_marks();
  tree_node* root = new_tree_node(v("rate"));
  expand_uses_tree(root, 1);
  // The hidden stock's use takes its place, in the stored order.
  EXPECT_EQ(shape(root), "rate(x,inflow,y)");
}

TEST_F(CauseTreesTest, HiddenKindsHoistTheirChildren) {
  tree_node* root = causes("y", 2);
  kind_filter[1] = 0;  // no Auxiliaries
  prune_tree_by_kind(root);
  EXPECT_EQ(shape(root), "y(s^,rate*^,rate)");
  sort_tree_children(root);
  ASSERT_NE(root->child, nullptr);
  // One node per variable stays, the unflagged one.
  int rates = 0;
  for (const tree_node* child = root->child; child; child = child->next) {
    EXPECT_FALSE(child->duplicate);
    rates += child->variable == v("rate");
  }
  EXPECT_EQ(rates, 1);
  EXPECT_EQ(kind_filter_shows(KIND_RANGE), 1);
  EXPECT_EQ(kind_filter_shows(KIND_AUXILIARY), 0);
  EXPECT_EQ(kind_filter_shows(KIND_TEXT), 0);
}

TEST_F(CauseTreesTest, OrderPutsReferencesByValueAndDropsExcluded) {
  tree_node* a = new_tree_node(0, "life");
  tree_node* b = new_tree_node(0, "rate");
  tree_node* c = new_tree_node(v("life"));
  c->duplicate = 1;
  a->next = b;
  b->next = c;
  tree_node* ordered = order_variable_nodes(a, nullptr);
  int count = 0;
  for (tree_node* n = ordered; n; n = n->next) ++count;
  EXPECT_EQ(count, 2);
  tree_node* unknown = new_tree_node(0, "nothing here");
  b->next = unknown;
  unknown->next = nullptr;
  EXPECT_EQ(order_variable_nodes(b, nullptr), b);  // a node that names nothing leaves the list alone
  EXPECT_EQ(b->next, unknown);
  tree_node* keep = new_tree_node(0, "life");
  tree_node* drop = new_tree_node(0, "rate");
  keep->next = drop;
  tree_node* exclude = new_tree_node(0, "rate");
  tree_node* left = order_variable_nodes(keep, exclude);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left, keep);
  EXPECT_EQ(left->next, nullptr);
}

}  // namespace
