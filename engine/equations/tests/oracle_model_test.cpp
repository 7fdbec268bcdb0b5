// Whole models generated, ordered and run by the interpreter, every value
// compared bit for bit with the tree-walking oracle, plus values computed by
// hand for a few elements.
#include <cmath>

#include "engine/equations/ordering.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/codegen_test_support.h"
#include "tests/support/oracle/oracle.h"

namespace {

// Runs whole models through the generated code and checks them against the oracle, and against
// values worked out by hand. Model text is built, turned into code in the pool, and run over a
// view of that pool; the comparisons leave the computed cells there for the hand checks. Time
// lives in two places, the simulation clock and value cell 0, and a test sets both before
// comparing. One table gives a model per test, the other gives times at which a single model is
// compared again.
struct hand_value {
  const char* variable;
  // Flat position with the last subscript varying fastest: y[r3, s2] is 2 * 2 + 1 = 5.
  uint32_t element;
  // Compared for equality, not within a tolerance, so it must be the very float the engine stores.
  float value;
};

struct oracle_case {
  const char* name;
  const char* text;
  std::vector<hand_value> expected;
};

// Some values pin down conventions: p3 is -(3^2) + 2 = -7, so the power binds before the minus,
// and f2 is 7.25 - 7 = 0.25, so INTEGER drops the fraction towards zero. For l1, 15 lies halfway
// between (10,10) and (20,40), giving 25. Variables without a hand value, such as p7, are checked
// against the oracle alone.
const oracle_case CASES[] = {
    {"Arithmetic",
     "a = 3 ~~|\nb = 4 ~~|\n"
     "p1 = a + b * 2 - a / b ~~|\np2 = (a + b) * 2 ~~|\np3 = -a ^ 2 + b ^ 0.5 ~~|\n"
     "p4 = (a > b) :OR: (a <= b) ~~|\np5 = :NOT: (a = b) ~~|\np6 = (a <> b) :AND: (a >= 1) ~~|\n"
     "p7 = a / 7 + b / 3 ~~|\n",
     {{"p1", 0, 3 + 8 - 0.75f}, {"p2", 0, 14}, {"p3", 0, -7}, {"p4", 0, 1}, {"p5", 0, 1}, {"p6", 0, 1}}},
    {"Functions",
     "a = 2.5 ~~|\nb = -7.25 ~~|\n"
     "f1 = IF THEN ELSE(a > b, MIN(a, b), MAX(a, b)) ~~|\nf2 = ABS(b) + INTEGER(b) ~~|\n"
     "f3 = EXP(a) * LN(a) ~~|\nf4 = SQRT(a) ~~|\nf5 = MODULO(b, 3) ~~|\nf6 = XIDZ(a, b + 7.25, 5) + ZIDZ(a, b) ~~|\n",
     {{"f1", 0, -7.25f}, {"f2", 0, 0.25f}, {"f4", 0, float(std::sqrt(2.5))}}},
    {"TimeFunctions",
     "s1 = STEP(5, 2) ~~|\ns2 = STEP(5, 20) ~~|\nr1 = RAMP(2, 1, 10) ~~|\npu = PULSE(3, 2) ~~|\n",
     // The built-ins read the simulation clock, which these runs set to 0.
     {{"s1", 0, 0}, {"s2", 0, 0}, {"r1", 0, 0}}},
    {"Lookups",
     "tab( (0,0),(10,10),(20,40) ) ~~|\nx = 6 ~~|\nl1 = tab(x + 9) ~~|\n"
     "l2 = WITH LOOKUP(x / 3, ((0,1),(10,2))) ~~|\n",
     {{"l1", 0, 25}, {"l2", 0, 1.2f}}},
    {"StocksAndFlows",
     "inflow = 2 * stock ~~|\nstock = INTEG(inflow - outflow, init) ~~|\ninit = 10 ~~|\n"
     "outflow = stock / 4 ~~|\nr : r1, r2 ~~|\nk[r] = 3, 5 ~~|\nlev[r] = INTEG(k[r], k[r] * init) ~~|\n",
     {{"stock", 0, 10}, {"inflow", 0, 20}, {"outflow", 0, 2.5f}, {"lev", 1, 50}}},
    {"Subscripts",
     "r : r1, r2, r3 ~~|\ns : s1, s2 ~~|\nt : t1, t2 ~~|\nq : q1, q2 ~~|\nsub : r2, r3 -> q ~~|\n"
     "k[r] = 1, 2, 3 ~~|\nc[r, s] = 1, 2; 3, 4; 5, 6; ~~|\n"
     "x[r] = k[r] * 10 + Time ~~|\ny[r, s] = c[r, s] * k[r] ~~|\nz[r, s, t] = y[r, s] + t ~~|\n"
     "w[q] = k[sub] ~~|\nfixed[s] = c[r3, s] ~~|\npos[r] = r ~~|\n"
     "e[r] :EXCEPT: [r2] = k[r] ~~|\ne[r2] = 100 ~~|\n"
     "total = SUM(k[r!]) ~~|\ncol[s] = VMAX(c[r!, s]) ~~|\nall = SUM(z[r!, s!, t!]) ~~|\n"
     "count = ELMCOUNT(r) + ELMCOUNT(t) ~~|\n",
     {{"y", 5, 18}, {"z", 11, 20}, {"w", 0, 2}, {"fixed", 1, 6}, {"pos", 2, 3}, {"e", 1, 100}, {"e", 2, 3},
      {"total", 0, 6}, {"col", 0, 5}, {"count", 0, 5}}},
};

class OracleModelTest : public CodegenTest, public ::testing::WithParamInterface<oracle_case> {};

TEST_P(OracleModelTest, EngineAndOracleAgreeForEveryElement) {
  const oracle_case& c = GetParam();
  build(c.text);
  ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
  interp_arena = pool.view();
  // Generated code reads this cell, while the time built-ins read the clock set next. They differ
  // here, so STEP(5, 2) is still 0 although Time is 3.
  pool.value_cell(0) = 3;  // Time
  sim_set_clock(0, 1);
  // An empty string means agreement.
  EXPECT_EQ(oracle_compare_run(model, interp_arena), "");
  EXPECT_EQ(oracle_compare_rates(model, interp_arena), "");
  // Hand values can catch a mistake that the engine and the oracle share.
  for (const hand_value& h : c.expected)
    EXPECT_EQ(cell(h.variable, h.element), h.value) << h.variable << " element " << h.element;
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The case name becomes part of the test name, so googletest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Models, OracleModelTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<oracle_case>& info) { return info.param.name; });

// The time built-ins at set times of a run with a step of 0.25: the clock the
// built-ins read and the Time cell that code reads move together. Times are
// met at the half-step marks, so a step at 5 is reached by the step at 5.
struct timed_case {
  float time;
  float step, ramp, pulse, train;
};

// The ramp climbs by 1 per time unit from 5 and stays at 5 once it ends at 10. The pulse covers 5
// up to but not including 7. The train starts at 2, 5 and 8 for one unit each, so it is on at 5
// and 8 and off at 6.5.
const timed_case TIMED[] = {
    {0, 0, 0, 0, 0},        {4.5f, 0, 0, 0, 0},   {5, 2, 0, 1, 1},      {6.5f, 2, 1.5f, 1, 0},
    {7, 2, 2, 0, 0},        {8, 2, 3, 0, 1},      {10, 2, 5, 0, 0},     {12.25f, 2, 5, 0, 0},
};

class OracleTimeTest : public CodegenTest {
 protected:
  void TearDown() override {
    // The clock outlives the fixture, so it is put back to time 0 and step 1 for later tests.
    sim_set_clock(0, 1);
    CodegenTest::TearDown();
  }
};

TEST_F(OracleTimeTest, TimeFunctionsAtSetTimes) {
  build(
      "s = STEP(2, 5) ~~|\nr = RAMP(1, 5, 10) ~~|\np = PULSE(5, 2) ~~|\ntrain = PULSE TRAIN(2, 1, 3, 10) ~~|\n"
      "twice = Time * 2 ~~|\nlev = INTEG(s + r - p * train, 0) ~~|\n");
  ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
  interp_arena = pool.view();
  for (const timed_case& c : TIMED) {
    // The step of 0.25 puts the half-step mark at 0.125, well clear of the gap between 4.5 and the
    // start at 5.
    sim_set_clock(c.time, 0.25f);
    pool.value_cell(0) = c.time;  // Time
    EXPECT_EQ(oracle_compare_run(model, interp_arena), "") << "at " << c.time;
    EXPECT_EQ(oracle_compare_rates(model, interp_arena), "") << "at " << c.time;
    EXPECT_EQ(cell("s"), c.step) << "at " << c.time;
    EXPECT_EQ(cell("r"), c.ramp) << "at " << c.time;
    EXPECT_EQ(cell("p"), c.pulse) << "at " << c.time;
    EXPECT_EQ(cell("train"), c.train) << "at " << c.time;
    EXPECT_EQ(cell("twice"), 2 * c.time) << "at " << c.time;
    // The rate cell holds the net flow of lev, not its level: at time 5 it is 2 + 0 - 1 * 1 = 1,
    // at time 8 it is 2 + 3 - 0 = 5.
    EXPECT_EQ(pool.rate_cell(slot("lev")), c.step + c.ramp - c.pulse * c.train) << "at " << c.time;
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
