// The ordered lists run: code generated for the whole model, placed as the
// segment lists, and executed by the interpreter, so that a value computed
// too early would show as a wrong result.
#include "engine/equations/ordering.h"
#include "engine/equations/tests/codegen_test_support.h"

namespace {

class OrderedRunTest : public CodegenTest {
 protected:
  void generate_all(const std::string& text) {
    build(text);
    ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
    interp_arena = pool.view();
    pool.value_cell(0) = 3;  // Time
  }
};

TEST_F(OrderedRunTest, ChainComputesInOneAuxiliaryPass) {
  generate_all("a = b + 1 ~~|\nb = c * 2 ~~|\nc = Time ~~|\n");
  exec_comp_aux();
  EXPECT_FLOAT_EQ(cell("c"), 3);
  EXPECT_FLOAT_EQ(cell("b"), 6);
  EXPECT_FLOAT_EQ(cell("a"), 7);
}

TEST_F(OrderedRunTest, ElementsOrderedOneByOneRunAsLoopEntries) {
  generate_all("r : e1, e2 ~~|\nx[r] = y[r] + 1 ~~|\ny[e1] = Time ~~|\ny[e2] = x[e1] ~~|\n");
  exec_comp_aux();
  EXPECT_FLOAT_EQ(cell("y", 0), 3);
  EXPECT_FLOAT_EQ(cell("x", 0), 4);
  EXPECT_FLOAT_EQ(cell("y", 1), 4);
  EXPECT_FLOAT_EQ(cell("x", 1), 5);
}

TEST_F(OrderedRunTest, SummedElementsAreOrderedBeforeTheirSum) {
  generate_all("r : e1, e2 ~~|\nc : c1, c2 ~~|\nx[e1] = Time ~~|\nx[e2] = SUM(y[c!]) ~~|\n"
               "y[c] = x[e1] + 1 ~~|\n");
  exec_comp_aux();
  EXPECT_FLOAT_EQ(cell("x", 0), 3);
  EXPECT_FLOAT_EQ(cell("y", 0), 4);
  EXPECT_FLOAT_EQ(cell("y", 1), 4);
  EXPECT_FLOAT_EQ(cell("x", 1), 8);
}

TEST_F(OrderedRunTest, SimultaneousBlockSettles) {
  generate_all("a = SIMULTANEOUS(b * 0.5 + 1, 0) ~~|\nb = SIMULTANEOUS(a * 0.5, 0) ~~|\n");
  exec_comp_aux();
  // a = a / 4 + 1 settles at 4/3.
  EXPECT_NEAR(cell("a"), 4.0 / 3.0, 0.01);
  EXPECT_NEAR(cell("b"), 2.0 / 3.0, 0.01);
}

}  // namespace
