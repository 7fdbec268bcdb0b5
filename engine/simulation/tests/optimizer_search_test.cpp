// The search rules on analytic payoffs: where the searches go, what they
// never do (leave the bounds or the discrete grid), and how they stop.
#include <cmath>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/simulation/tests/optimizer_test_support.h"

namespace {

using delvo_test::shown_errors_text;

// Drives the searches with payoffs whose best points are known by arithmetic. A test adds its
// parameters, sets payoff and calls a search; each simulation reads the slots, appends the point
// to visited and then computes the payoff. The checks compare visited, the path taken, and the
// value in opt_parameters, the best point recorded. Settings, parameters and run state are
// globals, so a test with several searches calls reset() between them, which also clears payoff
// and makes setting it again necessary.
const double NA = double(na_value());

double search_square(double x) { return x * x; }

TEST_F(OptimizerSeamTest, PowellFindsTheMaximumOfSmoothPayoffs) {
  struct search_case {
    const char* what;
    std::vector<double> start, low, high, optimum;
    std::function<double(const std::vector<double>&)> payoff;
  };
  // In the coupled case the product term tilts the hill against the axes, so the best value of one
  // parameter depends on the other; the single maximum is still 0 at (1, 2). In the last case the
  // payoff rises up to 7, but the bound ends the search at 4 with a payoff of -9.
  const search_case cases[] = {
      {"one parameter", {10}, {NA}, {NA}, {3}, [](const std::vector<double>& x) { return -search_square(x[0] - 3); }},
      {"two coupled parameters",
       {0, 0},
       {NA, NA},
       {NA, NA},
       {1, 2},
       [](const std::vector<double>& x) { return -search_square(x[0] - 1) - 2 * search_square(x[1] - 2) - (x[0] - 1) * (x[1] - 2); }},
      // The start lies on the upper bound and the first trial moves it down.
      {"start on the upper bound", {5}, {0}, {5}, {2}, [](const std::vector<double>& x) { return -search_square(x[0] - 2); }},
      // The optimum lies beyond a bound: the search stops on the bound.
      {"optimum beyond a bound", {1}, {0}, {4}, {4}, [](const std::vector<double>& x) { return -search_square(x[0] - 7); }},
  };
  for (const search_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    for (size_t i = 0; i < c.start.size(); ++i) add("p" + std::to_string(i), c.start[i], c.low[i], c.high[i]);
    payoff = c.payoff;
    const double best = powell_search();
    for (size_t i = 0; i < c.start.size(); ++i) {
      EXPECT_NEAR(opt_parameters[i].value, c.optimum[i], 1e-3) << i;
      for (const std::vector<double>& x : visited) {
        if (opt_parameters[i].has_low) {
          EXPECT_GE(x[i], opt_parameters[i].low);
        }
        if (opt_parameters[i].has_high) {
          EXPECT_LE(x[i], opt_parameters[i].high);
        }
      }
    }
    // Near a smooth maximum an error of 1e-3 in a parameter costs about 1e-6, well inside this
    // limit. At the bound of 4 the slope is 6, so there the search has to end within about 2e-6 of
    // the bound.
    EXPECT_NEAR(best, c.payoff(c.optimum), 1e-5);
    // Picks out the one case that starts at its upper bound of 5. The first visited point is the
    // start itself, so the second is the first trial.
    if (c.start.size() == 1 && c.low[0] != NA && c.start[0] == c.high[0]) {
      ASSERT_GE(visited.size(), 2u);
      EXPECT_LT(visited[1][0], 5.0) << "the first trial moves down from the upper bound";
    }
  }
}

TEST_F(OptimizerSeamTest, DiscreteParameterStaysOnItsGrid) {
  add("k", 4, 0, 10, 'D', 2);
  add("x", 0.5);
  // The peak at 7.2 lies between the grid points 6 and 8. Their losses are 1.44 and 0.64, so 8 has
  // to win, while x moves freely to 1.5.
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 7.2) - search_square(x[1] - 1.5); };
  powell_search();
  for (const std::vector<double>& x : visited) {
    EXPECT_EQ(std::fmod(x[0], 2.0), 0.0) << x[0];
    EXPECT_GE(x[0], 0.0);
    EXPECT_LE(x[0], 10.0);
  }
  EXPECT_EQ(opt_parameters[0].value, 8.0);
  EXPECT_NEAR(opt_parameters[1].value, 1.5, 1e-3);
}

TEST_F(OptimizerSeamTest, FlatPayoffAndSingleParameterEndTheirPassesAtOnce) {
  // Every evaluation gives the same payoff: no line search moves the point.
  add("a", 1);
  add("b", 2);
  payoff = [](const std::vector<double>&) { return 5.0; };
  powell_search();
  EXPECT_EQ(opt_pass_summary.point, (std::vector<double>{1, 2}));
  EXPECT_LE(opt_pass_summary.iterations, 2);
  // A single parameter: each pass makes one iteration.
  reset();
  add("a", 1);
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] + 4); };
  powell_search();
  EXPECT_EQ(opt_pass_summary.iterations, 1);
  // Two passes of one iteration each: the count above covers the last pass, this one the whole
  // search.
  EXPECT_EQ(opt_pass_summary.total_iterations, 2);
}

TEST_F(OptimizerSeamTest, SimulationAllowanceStopsTheStart) {
  optimizer_settings.sim = 11;
  add("a", 0);
  add("b", 0);
  // The maximum at (100, -50) is far from the start, so that the allowance and not convergence
  // ends the search.
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 100) - search_square(x[1] + 50); };
  powell_search();
  // The start evaluation and ten more; the next does not simulate.
  EXPECT_EQ(visited.size(), 11u);
  EXPECT_TRUE(shown_number(921));
  EXPECT_EQ(optimiser_state.stop_code, 0) << "the code is cleared for the next start";
}

TEST_F(OptimizerSeamTest, FaultedPointsAreListedOnceAndNeverPreferred) {
  add("a", 0.5);
  payoff = [](const std::vector<double>& x) {
    // The throw comes before the simulation sets payoff_value, so the payoff of an earlier point
    // still stands there and must not be booked for this one.
    if (x[0] > 1) throw engine_recovery{LEVEL_RECOVER};
    return x[0];  // rises towards the region that faults
  };
  powell_search();
  EXPECT_GT(optimiser_state.fault_count, 0);
  EXPECT_LE(opt_parameters[0].value, 1.0);
  EXPECT_TRUE(shown_number(918));
  int listed = 0;
  const std::string lead = delvo_test::longest_format_literal(message_text(918));
  // shown_number tells whether a message was shown but not how often, so the messages holding a
  // piece of its text are counted.
  for (const shown_message& m : shown_messages()) listed += m.text.find(lead) != std::string::npos;
  EXPECT_EQ(listed, 1);
}

TEST_F(OptimizerSeamTest, BookingKeepsTheBestAndMovesItOnTies) {
  // reset() turns the listing off; it is needed here for the messages about the best point.
  optimizer_settings.out = 2;
  add("a", 1);
  payoff = [](const std::vector<double>& x) { return x[0] < 2.5 ? 3.0 : 1.0; };
  // The return value is the payoff with its sign turned, 3 becoming -3, while best_payoff keeps
  // the payoff's own sign.
  EXPECT_EQ(evaluate_payoff(nullptr), -3.0);
  EXPECT_FALSE(shown_number(882)) << "the first evaluation becomes the best without an improvement";
  slots[0] = 2;
  evaluate_payoff(nullptr);
  EXPECT_EQ(opt_parameters[0].value, 2.0) << "a tie moves the recorded point";
  EXPECT_TRUE(shown_number(880));
  slots[0] = 3;
  evaluate_payoff(nullptr);
  EXPECT_EQ(opt_parameters[0].value, 2.0);
  EXPECT_EQ(optimiser_state.best_payoff, 3.0);
  // The worse point at 3 counts as a simulation too, though it leaves the best untouched.
  EXPECT_EQ(optimiser_state.simulation_count, 3);
}

TEST_F(OptimizerSeamTest, StopQuestionChoosesTheEnd) {
  struct stop_case {
    int answer;
    int stop_code;
    int result;
  };
  for (const stop_case& c : {stop_case{1, 1, 1}, stop_case{0, 2, 0}}) {
    reset();
    optimizer_settings.mul = MUL_OFF;
    add("a", 0);
    payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 1); };
    question_responder = [&](const std::string&) { return c.answer; };
    // The stop is already requested when the run begins, so the question comes before any
    // simulation. Answer 1 ends with code 1 and result 1, answer 0 with code 2 and result 0.
    stop_request = 1;
    EXPECT_EQ(run_optimizer(nullptr), c.result);
    EXPECT_EQ(optimiser_state.stop_code, c.stop_code);
    EXPECT_TRUE(visited.empty());
  }
}

TEST_F(OptimizerSeamTest, GridVisitsCornersThenMidpoints) {
  optimizer_settings.mul = MUL_GRID;
  optimizer_settings.opt = OPT_OFF;
  optimizer_settings.res = 9;
  add("a", 0, 0, 4);
  add("b", 0, 10, 20);
  payoff = [](const std::vector<double>& x) { return x[0] + x[1]; };
  powell_search();
  // Four corners, then the five points that a grid of three by three adds with the midpoints 2 and
  // 15, nine in all as res asks. The last parameter changes fastest. The start value 0 of b lies
  // outside its bounds and is not visited.
  const std::vector<std::vector<double>> expected = {{0, 10}, {0, 20}, {4, 10}, {4, 20}, {0, 15},
                                                     {2, 10}, {2, 15}, {2, 20}, {4, 15}};
  EXPECT_EQ(visited, expected);
}

TEST_F(OptimizerSeamTest, VectorSweepsOneParameterAtATime) {
  optimizer_settings.mul = MUL_VECTOR;
  optimizer_settings.opt = OPT_OFF;
  optimizer_settings.vec = 5;
  add("a", 1, 0, 4);
  // The reference points into the parameter vector, and a further add() could move the elements,
  // so it is used at once.
  opt_parameter& b = add("b", 7, 10, 20);
  b.reversed = true;  // swept from high to low
  payoff = [](const std::vector<double>& x) { return x[0]; };
  powell_search();
  // Five points per parameter make steps of 4 / 4 = 1 for a and 10 / 4 = 2.5 for b. The parameter
  // not being swept rests at its start value, even 7, which is below b's bounds.
  const std::vector<std::vector<double>> expected = {{0, 7},  {1, 7},    {2, 7},  {3, 7},    {4, 7},
                                                     {1, 20}, {1, 17.5}, {1, 15}, {1, 12.5}, {1, 10}};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(dir.read("search_vector.dat").substr(0, 2), "a\n");
}

TEST_F(OptimizerSeamTest, RandomStartsBeginAtTheFileValuesAndStayInBounds) {
  optimizer_settings.mul = MUL_RRANDOM;
  optimizer_settings.opt = OPT_OFF;
  optimizer_settings.res = 20;
  add("a", 0.25, 0, 1);
  add("b", 3, 2, NA);
  add("c", 0);
  payoff = [](const std::vector<double>& x) { return x[0]; };
  powell_search();
  ASSERT_EQ(visited.size(), 20u);
  EXPECT_EQ(visited[0], (std::vector<double>{0.25, 3, 0}));
  for (const std::vector<double>& x : visited) {
    EXPECT_GE(x[0], 0);
    EXPECT_LE(x[0], 1);
    EXPECT_GE(x[1], 2);
  }
  // The order of directions may be shuffled, so a sorted copy is compared: each index has to occur
  // exactly once.
  std::vector<int32_t> order = opt_direction_order;
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(OptimizerSeamTest, GeneticSearchNeedsTwoParametersAndMeasuresItsStart) {
  add("a", 1, 0, 10);
  payoff = [](const std::vector<double>& x) { return -x[0]; };
  EXPECT_TRUE(is_na(float(genetic_search(0))));
  EXPECT_TRUE(shown_text("Can't do meaningful GA search on 1 parameter"));
  EXPECT_TRUE(visited.empty());

  reset();
  optimizer_settings.pop = 20;
  optimizer_settings.mxg = 40;
  add("a", 9, 0, 10);
  add("b", 9, 0, 10);
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 3) - search_square(x[1] - 4); };
  const double best = genetic_search(1e9);  // the payoff before the search says nothing
  ASSERT_FALSE(visited.empty());
  EXPECT_EQ(visited[0], (std::vector<double>{9, 9})) << "member 0 is measured";
  // The start at (9, 9) has a payoff of -61; above -0.5 the point lies within about 0.71 of (3,
  // 4).
  EXPECT_GT(best, -0.5);
  EXPECT_NEAR(opt_parameters[0].value, 3, 0.7);
  EXPECT_NEAR(opt_parameters[1].value, 4, 0.7);
}

TEST_F(OptimizerSeamTest, CoordinateSearchLeavesAnUnusedParameter) {
  add("a", 0);
  add("unused", 5);
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 2); };
  coordinate_search();
  EXPECT_NEAR(opt_parameters[0].value, 2, 0.002);
  // The payoff does not change along this parameter, so it has to keep its start value exactly.
  EXPECT_EQ(opt_parameters[1].value, 5);
}

TEST_F(OptimizerSeamTest, GradientSearchJumpsTenStepsUpFirst) {
  add("a", 1, NA, NA, 'B', 0.1);
  add("b", 2, NA, NA, 'B', 0.2);
  payoff = [](const std::vector<double>& x) { return -search_square(x[0] - 2) - search_square(x[1] - 1); };
  optimiser_state.allowance = 3000;  // the search itself runs until it is stopped
  gradient_search();
  ASSERT_GE(visited.size(), 2u);
  // Ten steps of 0.1 take a from 1 to 2, and ten of 0.2 take b from 2 to 4. The jump goes up even
  // though b's best value, 1, lies below its start.
  EXPECT_NEAR(visited[1][0], 2.0, 1e-6);
  EXPECT_NEAR(visited[1][1], 4.0, 1e-6);
  for (const std::vector<double>& x : visited) EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

}  // namespace
