// Models that use the vector, allocation and data built-ins, generated and
// run by the interpreter through the families the run binds, against values
// computed by hand.
#include <string>
#include <vector>

#include "engine/equations/builtin_run_state.h"
#include "engine/equations/ordering.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/codegen_test_support.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/data_variables.h"

namespace {

// Runs small models through code generation and the interpreter, then compares the resulting cells
// with hand values. A test builds a model from text, points sim_model at it, starts a built-in
// run, generates code into the pool, hands the pool's view to interp_arena and executes the
// auxiliaries once. The run state is global, so TearDown resets it after each test. Most tests
// take this path through run_model; the data test repeats the steps itself because it must add its
// data between generation and execution.
class VectorModelTest : public CodegenTest {
 protected:
  void TearDown() override {
    free_data_variables();
    sim_model = 0;
    sim_set_clock(0, 1);
    end_builtin_run();
    CodegenTest::TearDown();
  }
  // Builds, binds the families as a run does, generates and runs the
  // auxiliaries once.
  void run_model(const std::string& text) {
    build(text);
    sim_model = model;
    begin_builtin_run(0);
    ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
    // The view is taken after generation, when the pool holds the finished code and descriptors.
    // The vector built-ins look up their descriptors through interp_arena, so it must be set
    // before exec_comp_aux.
    interp_arena = pool.view();
    exec_comp_aux();
  }
  std::vector<float> cells(const std::string& name, uint32_t count) {
    std::vector<float> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(cell(name, i));
    return out;
  }
};

TEST_F(VectorModelTest, SortLookupAndAllocationGiveHandValues) {
  run_model(
      "r : r1, r2, r3, r4 ~~|\n"
      "vals[r] = 3, 1, 2, 5 ~~|\n"
      "order[r] = VECTOR SORT ORDER(vals[r], 1) ~~|\n"
      "ranks[r] = VECTOR RANK(vals[r], -1) ~~|\n"
      "reordered[r] = VECTOR REORDER(vals[r], order[r]) ~~|\n"
      "tab[r] = 0, 2, 2, 8 ~~|\n"
      "area = VECTOR LOOKUP(tab[r1], 2.5, 0, 3, 1) ~~|\n"
      "inverse = VECTOR LOOKUP(tab[r1], 9, 0, 3, 8) ~~|\n"
      "fourth = VECTOR ELM MAP(vals[r1], 3) ~~|\n"
      "p : p1, p2 ~~|\n"
      "requests[p] = 10, 10 ~~|\n"
      "priorities[p] = 5, 6 ~~|\n"
      "allocations[p] = ALLOCATE BY PRIORITY(requests[p], priorities[p], ELMCOUNT(p), 2, 15) ~~|\n"
      "price = FIND ALLOCATION PRICE(requests[p1], priorities[p1], 2, 2, 15) ~~|\n");
  EXPECT_EQ(cells("order", 4), (std::vector<float>{1, 2, 0, 3}));
  EXPECT_EQ(cells("ranks", 4), (std::vector<float>{2, 4, 3, 1}));
  EXPECT_EQ(cells("reordered", 4), (std::vector<float>{1, 2, 3, 5}));
  // With points one unit apart, the area to x = 2.5 is 1 + 2 + 1.75; the last part runs from 2 to
  // 5 over half a unit.
  EXPECT_EQ(cell("area"), 4.75f);
  // The value 9 lies above the last entry 8, so the last slope, 6 per unit, is extended: 3 + 1/6.
  EXPECT_EQ(cell("inverse"), float(3 + 1.0 / 6));
  EXPECT_EQ(cell("fourth"), 5);
  EXPECT_EQ(cells("allocations", 2), (std::vector<float>{5, 10}));
  // At price 5 the requests give 5 and 10, which together use the supply of 15, in agreement with
  // the allocations above.
  EXPECT_EQ(cell("price"), 5);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(VectorModelTest, MatrixInverseAndProfilesReachTheirComputations) {
  run_model(
      "m : m1, m2 ~~|\nn : n1, n2 ~~|\nf : ftype, fcentre, fwidth ~~|\n"
      "mat[m, n] = 2, 0; 0, 4; ~~|\n"
      "inv[m, n] = MATRIX INVERSE(mat[m, n], 2) ~~|\n"
      "qty[m] = 10, 6 ~~|\n"
      "prof[m, f] = 1, 5, 2; 0, 0, 0; ~~|\n"
      "wanted = DEMAND AT PRICE(qty[m1], prof[m1, ftype], 5) ~~|\n"
      "offered = SUPPLY AT PRICE(qty[m2], prof[m2, ftype], 3) ~~|\n");
  EXPECT_EQ(cells("inv", 4), (std::vector<float>{0.5f, 0, 0, 0.25f}));
  EXPECT_EQ(cell("wanted"), 5);  // half the quantity at the centre price
  EXPECT_EQ(cell("offered"), 6);  // a profile of kind 0 offers all
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(VectorModelTest, ShapeMismatchInAModelGivesItsMessage) {
  run_model(
      "r : r1, r2, r3 ~~|\nq : q1, q2 ~~|\n"
      "short[q] = 2, 1 ~~|\n"
      "sorted[r] = VECTOR SORT ORDER(short[q1], 1) ~~|\n");
  EXPECT_EQ(cell("sorted"), na_value());
  // A fatal check, because the next line reads errors()[0].
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors()[0].find("differ in length"), std::string::npos) << errors()[0];
}

TEST_F(VectorModelTest, DataFunctionsFindTheVariableByItsSlot) {
  build(
      "d ~~|\n"
      "at three = GET DATA AT TIME(d, 3) ~~|\n"
      "step = GET DATA BETWEEN TIMES(d, 2, 0) ~~|\n"
      "points = GET DATA TOTAL POINTS(d) ~~|\n"
      "first = GET DATA FIRST TIME(d) ~~|\n"
      "mean = GET DATA MEAN(d, 0, 5) ~~|\n"
      "median = GET DATA MEDIAN(d, 3.5, 0.5) ~~|\n"
      "other = 4 ~~|\n"
      "not data = GET DATA TOTAL POINTS(other) ~~|\n");
  sim_model = model;
  begin_builtin_run(0);
  ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
  interp_arena = pool.view();
  const float times[] = {1, 3, 4}, values[] = {10, 30, 40};
  // The slot of d exists once the model is built, and the data must be in place before the
  // auxiliaries run.
  add_data_variable(int32_t(slot("d")), times, values, 3, DATA_MODE_INTERPOLATE);
  sim_set_clock(0, 0.5f);
  exec_comp_aux();
  EXPECT_EQ(cell("at three"), 30);
  // Time 2 lies halfway between the points (1, 10) and (3, 30), so interpolation gives 20.
  EXPECT_EQ(cell("step"), 20);
  EXPECT_EQ(cell("points"), 3);
  EXPECT_EQ(cell("first"), 1);
  // The mean is taken over the three stored points, (10 + 30 + 40) / 3, not over the time span.
  EXPECT_EQ(cell("mean"), float(80.0 / 3));
  // The bounds are given in reverse order. The points at times 1 and 3 lie between them, and the
  // median of 10 and 30 is 20.
  EXPECT_EQ(cell("median"), 20);
  EXPECT_EQ(cell("not data"), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
