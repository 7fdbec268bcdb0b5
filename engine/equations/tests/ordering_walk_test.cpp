// Ordering of models built from text: the order of the lists per phase,
// cycles and their path lines, element-wise ordering and simultaneous sets.
#include <cstdio>
#include <stdexcept>

#include "engine/equations/ordering.h"
#include "engine/equations/render_names.h"
#include "engine/equations/tests/compile_test_support.h"

namespace {

class OrderingTest : public CompileTest {
 protected:
  // Names of the variables of a list's entries, in order ("x[a]" for
  // elements, "{a b}" for a simultaneous block).
  std::string names(segment_kind seg) {
    std::string text;
    for (const order_entry& e : ordered_lists.lists[seg]) {
      if (!text.empty()) text += " ";
      if (e.kind == OE_SIMULTANEOUS) {
        text += "{";
        for (size_t i = 0; i < e.members.size(); ++i)
          text += (i ? " " : "") + std::string(var_name(model, e.members[i].variable));
        text += "}";
      } else if (e.kind == OE_LOOP) {
        text += element_name(model, e.variable, e.slot - int32_t(var_record(model, e.variable)[VR_SLOT]));
      } else {
        text += var_name(model, e.variable);
      }
    }
    return text;
  }
  void build(const std::string& text) {
    compile(text);
    clear_shown_messages();
    build_execution_lists(model, 0);
  }
};

// Sweeps follow the variable list (sorted by name), so SAVEPER comes last.
TEST_F(OrderingTest, ListsFollowDependenciesInEachPhase) {
  struct row {
    const char* text;
    segment_kind seg;
    const char* order;
  } rows[] = {
      {"a = b + 1 ~~|\nb = c * 2 ~~|\nc = Time ~~|\n", SEG_AUX, "c b a SAVEPER"},
      // The stock breaks the loop: its flow is computed from its value.
      {"stock = INTEG(flow, 10) ~~|\nflow = stock * 0.1 ~~|\n", SEG_AUX, "flow SAVEPER"},
      {"stock = INTEG(flow, 10) ~~|\nflow = stock * 0.1 ~~|\n", SEG_RATE, "stock Time"},
      // Initial values: the stock's initial value first needs its inputs.
      {"s = INTEG(1, start) ~~|\nstart = INITIAL(base * 2) ~~|\nbase = s0 ~~|\ns0 = 3 ~~|\n", SEG_INIT,
       "base start s"},
      {"p := q + 1 ~~|\nq := 2 ~~|\nuse = p ~~|\n", SEG_SETUP, "q p"},
      // A sampled value may use its own earlier value without a cycle.
      {"held = SAMPLE IF TRUE(Time > 2, held + src, init) ~~|\nsrc = Time ~~|\ninit = src * 2 ~~|\n", SEG_AUX,
       "src held init SAVEPER"},
      // ACTIVE INITIAL: the rate phase orders its first argument's inputs,
      // the initial phase its second's.
      {"s = INTEG(a, a) ~~|\na = ACTIVE INITIAL(b * 2, c + 1) ~~|\nb = Time ~~|\nc = d * 3 ~~|\nd = 4 ~~|\n", SEG_AUX,
       "b a c SAVEPER"},
      {"s = INTEG(a, a) ~~|\na = ACTIVE INITIAL(b * 2, c + 1) ~~|\nb = Time ~~|\nc = d * 3 ~~|\nd = 4 ~~|\n", SEG_INIT,
       "c a s"},
      // A re-initial value after the auxiliaries it reads.
      {"x = REINITIAL(a * 2) ~~|\na = b + 1 ~~|\nb = c * 2 ~~|\nc = 5 ~~|\n", SEG_REINIT, "b a x"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    build(r.text);
    EXPECT_EQ(all_errors(), "");
    EXPECT_EQ(names(r.seg), r.order);
  }
}

// Comment nodes inside an equation's tree are stepped over: the walk that
// notes what a whole variable's part names still finds the name behind one
// (a = b * 2 with a comment before the right side and before b).
TEST_F(OrderingTest, NamesBehindCommentNodesAreOrderedFirst) {
  compile("a = b * 2 ~~|\nb = Time ~~|\n");
  expr_build tree;
  const int32_t root = expr_add_node(&tree, NC_AUXILIARY_ROOT, 0);
  const int32_t left = expr_add_symbol(&tree, NC_REFERENCE, v("a"));
  const int32_t before_right = expr_add_node(&tree, NC_COMMENT, 0);
  const int32_t product = expr_add_node(&tree, NC_MULTIPLY, 0);
  const int32_t before_b = expr_add_node(&tree, NC_COMMENT, 0);
  const int32_t b = expr_add_symbol(&tree, NC_REFERENCE, v("b"));
  const int32_t two = expr_add_number(&tree, 2);
  expr_set_child(&tree, root, left);
  expr_set_sibling(&tree, root, before_right);
  expr_set_sibling(&tree, before_right, product);
  expr_set_child(&tree, product, before_b);
  expr_set_sibling(&tree, before_b, b);
  expr_set_sibling(&tree, b, two);
  const uint32_t record = expr_store(model, &tree, 0);
  ASSERT_NE(record, 0u);
  var_record(model, v("a"))[VR_EQUATION] = 0;
  expr_link_to_variable(model, v("a"), record);
  clear_shown_messages();
  build_execution_lists(model, 0);
  EXPECT_EQ(all_errors(), "");
  EXPECT_EQ(names(SEG_AUX), "b a SAVEPER");
}

TEST_F(OrderingTest, RealCycleIsReportedWithItsPath) {
  compile("a = b + 1 ~~|\nb = a * 2 ~~|\n");
  EXPECT_FALSE(compiled());
  std::vector<std::string> texts;
  for (const shown_message& m : shown_messages()) texts.push_back(m.text);
  ASSERT_GE(texts.size(), 3u) << all_errors();
  EXPECT_NE(texts[0].find("computation of a depends on itself"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find(":  b"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find(":  a"), std::string::npos) << texts[2];
}

TEST_F(OrderingTest, InitialCycleUsesTheInitialMessage) {
  compile("s = INTEG(1, t) ~~|\nt = INITIAL(s) ~~|\n");
  EXPECT_NE(all_errors().find("among the initial values at"), std::string::npos) << all_errors();
}

TEST_F(OrderingTest, ApparentCycleIsOrderedElementByElement) {
  build("r : a, b ~~|\nx[r] = y[r] + 1 ~~|\ny[a] = Time ~~|\ny[b] = x[a] ~~|\n");
  EXPECT_EQ(all_errors(), "");
  EXPECT_EQ(names(SEG_AUX), "SAVEPER y[a] x[a] y[b] x[b]");
  EXPECT_TRUE(compiled());
}

// The element VECTOR ELM MAP reads is known only in the run: its argument
// is ordered whole, and an element-wise cycle through it is refused with
// its own message, not with one saying an element depends on itself; an
// argument ordered whole without a cycle orders as before.
TEST_F(OrderingTest, VectorElementMapOrdersItsArgumentWhole) {
  compile("r : r1, r2, r3 ~~|\nk[r] = 1, 1, 0 ~~|\n"
          "x[r] = IF THEN ELSE(k[r] > 0, VECTOR ELM MAP(y[r], 1), 0) ~~|\ny[r] = x[r] + 1 ~~|\n");
  EXPECT_FALSE(compiled());
  EXPECT_NE(all_errors().find("Can't nest VECTOR ELM MAP in equations with symbolic simultaneities"),
            std::string::npos)
      << all_errors();
  EXPECT_EQ(all_errors().find("depends on itself"), std::string::npos) << all_errors();

  build("r : r1, r2, r3 ~~|\nx[r] = VECTOR ELM MAP(y[r], 1) ~~|\ny[r] = Time + 1 ~~|\n");
  EXPECT_EQ(all_errors(), "");
  EXPECT_EQ(names(SEG_AUX), "SAVEPER y x");
}

TEST_F(OrderingTest, SimultaneousEquationsFormOneBlock) {
  build("a = SIMULTANEOUS(b * 0.5 + 1, 0) ~~|\nb = SIMULTANEOUS(a + 1, 0) ~~|\nc = a ~~|\n");
  EXPECT_EQ(all_errors(), "");
  EXPECT_EQ(names(SEG_AUX), "{a b} c SAVEPER");
  const order_entry& block = ordered_lists.lists[SEG_AUX][0];
  EXPECT_FALSE(block.anchored);
}

TEST_F(OrderingTest, FailureWhileOrderingIsReportedAndCounted) {
  compile("a = b ~~|\nb = 1 + Time ~~|\n");
  ASSERT_TRUE(compiled()) << all_errors();
  clear_shown_messages();
  const uint32_t before = message_level_counts[LEVEL_ERROR];
  // The first visit of b fails; the sweep then reaches b again on its own.
  static bool failed;
  failed = false;
  ordering_item_observer = [](model_db m, int32_t v, int32_t) {
    if (std::string(var_name(m, v)) == "b" && !failed) {
      failed = true;
      throw std::runtime_error("no room");
    }
  };
  build_execution_lists(model, 0);
  ordering_item_observer = nullptr;
  EXPECT_EQ(message_level_counts[LEVEL_ERROR], before + 1);
  EXPECT_NE(all_errors().find("The ordering of a was abandoned - no room"), std::string::npos) << all_errors();
  EXPECT_EQ(names(SEG_AUX), "b SAVEPER");
}

// A chain of equations far deeper than the walk's plain calls go, each
// using the next: every link is ordered before the one that uses it, a
// cycle through the whole chain is reported with every link on its path,
// and a failure at the bottom abandons the walk from the top.
std::string chain_model(int links, const char* last) {
  std::string text;
  char name[16];
  for (int i = 0; i < links; ++i) {
    std::snprintf(name, sizeof name, "c%03d", i);
    text += name;
    if (i + 1 < links) {
      std::snprintf(name, sizeof name, "c%03d", i + 1);
      text += std::string(" = ") + name + " + 1 ~~|\n";
    } else {
      text += std::string(" = ") + last + " ~~|\n";
    }
  }
  return text;
}

constexpr int CHAIN_LINKS = 100;

TEST_F(OrderingTest, DeepChainIsOrderedLinkByLink) {
  build(chain_model(CHAIN_LINKS, "Time"));
  EXPECT_EQ(all_errors(), "");
  std::string expected;
  char name[16];
  for (int i = CHAIN_LINKS - 1; i >= 0; --i) {
    std::snprintf(name, sizeof name, "c%03d ", i);
    expected += name;
  }
  EXPECT_EQ(names(SEG_AUX), expected + "SAVEPER");
}

TEST_F(OrderingTest, DeepCycleIsReportedWithItsWholePath) {
  compile(chain_model(CHAIN_LINKS, "c000"));
  EXPECT_FALSE(compiled());
  std::vector<std::string> texts;
  for (const shown_message& m : shown_messages()) texts.push_back(m.text);
  ASSERT_EQ(texts.size(), size_t{CHAIN_LINKS} + 1) << all_errors();
  EXPECT_NE(texts[0].find("computation of c000 depends on itself"), std::string::npos) << texts[0];
  char name[16];
  for (int i = 0; i < CHAIN_LINKS; ++i) {
    std::snprintf(name, sizeof name, ":  c%03d", CHAIN_LINKS - 1 - i);
    EXPECT_NE(texts[size_t(i) + 1].find(name), std::string::npos) << i << ": " << texts[size_t(i) + 1];
  }
}

TEST_F(OrderingTest, FailureAtTheBottomOfADeepChainAbandonsItsWalk) {
  compile(chain_model(CHAIN_LINKS, "Time"));
  ASSERT_TRUE(compiled()) << all_errors();
  clear_shown_messages();
  static bool failed;
  failed = false;
  ordering_item_observer = [](model_db m, int32_t v, int32_t) {
    if (std::string(var_name(m, v)) == "c099" && !failed) {
      failed = true;
      throw std::runtime_error("no room");
    }
  };
  build_execution_lists(model, 0);
  ordering_item_observer = nullptr;
  EXPECT_NE(all_errors().find("The ordering of c000 was abandoned - no room"), std::string::npos) << all_errors();
}

}  // namespace

namespace {

TEST_F(OrderingTest, MissingInitialTimeIsReportedAndOtherListsAreBuilt) {
  std::vector<model_builder::build_error> problems;
  model = model_builder::build_model_from_text(
      "FINAL TIME = 100 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\na = Time ~~|\n", "test.mdl", &problems);
  ASSERT_NE(model, 0u);
  compile_model(model, 1, 0);
  clear_shown_messages();
  build_execution_lists(model, 0);
  EXPECT_NE(all_errors().find("INITIAL TIME has no equation"), std::string::npos) << all_errors();
  EXPECT_TRUE(ordered_lists.lists[SEG_INIT_TIME].empty());
  EXPECT_EQ(names(SEG_AUX), "a");
}

}  // namespace
