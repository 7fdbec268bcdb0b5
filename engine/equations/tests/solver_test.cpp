// Simultaneous equation solver built-in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/equations/solver.h"
#include "engine/equations/tests/numeric_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

namespace {

using numeric_test::vector_over;

// The model: X, its residuals F, scales of 1, and guesses; the current loop
// computes F from X with `equations`.
struct implicit_model {
  std::vector<float> x, sx, f, sf, g;
  std::function<bool(const std::vector<float>& x, std::vector<float>& f)> equations;  // false: a fault
  int runs = 0;
};
implicit_model* model = nullptr;

int run_model() {
  ++model->runs;
  return model->equations(model->x, model->f) ? 1 : -1;
}

class Solver : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
    reset_solver_workspace();
    solver_loop_runner = run_model;
    solver_unguarded_runner = [] {};
    sim_initial_time = 0;
    sim_set_clock(0, 1);
    model = &m;
  }
  void TearDown() override { lang_file_load(1, nullptr); }

  void make(std::vector<float> guesses, std::function<bool(const std::vector<float>&, std::vector<float>&)> eq) {
    size_t n = guesses.size();
    m.x.assign(n, 0.0f);
    m.sx.assign(n, 1.0f);
    m.f.assign(n, 0.0f);
    m.sf.assign(n, 1.0f);
    m.g = std::move(guesses);
    m.equations = std::move(eq);
    m.runs = 0;
  }
  double solve(double count, double fixed, double tolerance = 1e-6, double limit = 100, double mode = 0) {
    auto v = [](std::vector<float>& values) { return vector_over(values, {uint32_t(values.size())}); };
    return solve_implicit_system(v(m.x), v(m.sx), v(m.f), v(m.sf), v(m.g), count, fixed, tolerance, limit, mode);
  }

  implicit_model m;
};

bool square_root_of_2(const std::vector<float>& x, std::vector<float>& f) {
  f[0] = x[0] * x[0] - 2;
  return true;
}

bool sum_and_product(const std::vector<float>& x, std::vector<float>& f) {
  f[0] = x[0] + x[1] - 3;
  f[1] = x[0] * x[1] - 2;
  return true;
}

TEST_F(Solver, SquareRootInEightRunsOfTheLoop) {
  make({1}, square_root_of_2);
  EXPECT_FLOAT_EQ(float(solve(1, 0)), 1.4142135f);
  EXPECT_EQ(m.runs, 8) << "before the solve, the start, one Jacobian column, five line-search points";
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(Solver, SumAndProductFromTheGuessesStepsToNewtonsPoint) {
  std::vector<std::vector<float>> points;
  make({0.5f, 3}, [&](const std::vector<float>& x, std::vector<float>& f) {
    points.push_back(x);
    return sum_and_product(x, f);
  });
  solve(2, 0);
  EXPECT_NEAR(m.x[0], 1, 1e-5);
  EXPECT_NEAR(m.x[1], 2, 1e-5);
  // Before the solve, the start and two Jacobian columns; then the full
  // Newton step.
  ASSERT_GE(points.size(), 5u);
  EXPECT_NEAR(points[4][0], 0.8, 1e-3);
  EXPECT_NEAR(points[4][1], 2.2, 1e-3);
}

TEST_F(Solver, SeedingFromTheGuesses) {
  struct seed_case {
    const char* what;
    float time;
    double mode;
    std::vector<float> before, after;
  };
  // x - 5 = 0 for every element: the solved elements end at 5, the held
  // ones at their guesses.
  auto equations = [](const std::vector<float>& x, std::vector<float>& f) {
    for (size_t i = 0; i < x.size(); ++i) f[i] = x[i] - 5;
    return true;
  };
  const std::vector<seed_case> cases = {
      {"initial time: all guesses", 0, 0, {7, 7, 7, 7, 7}, {5, 5, 5, 1, 2}},
      {"start mode 1", 3, 1, {7, 7, 7, 7, 7}, {5, 5, 5, 1, 2}},
      {"later: only the fixed ones", 3, 0, {7, 8, 9, 7, 7}, {5, 5, 5, 1, 2}},
  };
  for (const auto& c : cases) {
    make({1, 2, 3, 1, 2}, equations);
    m.x = c.before;
    sim_set_clock(c.time, 1);
    solve(5, 2, 1e-6, 100, c.mode);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(m.x[i], c.after[i], 1e-4) << c.what << " element " << i;
  }
  // Fixed -2 holds the first two elements and solves the rest.
  make({1, 2, 3, 4, 5}, equations);
  solve(5, -2);
  const std::vector<float> held_first = {1, 2, 5, 5, 5};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(m.x[i], held_first[i], 1e-4) << "element " << i;

  // Later steps: an NA solution takes the guess element by element.
  sim_set_clock(3, 1);
  make({1, 2}, [](const std::vector<float>& x, std::vector<float>& f) {
    f[0] = x[0] - x[0];
    f[1] = x[1] - x[1];
    return true;
  });
  m.x = {na_value(), 9};
  solve(2, 0);
  EXPECT_EQ(m.x, (std::vector<float>{1, 9}));
}

TEST_F(Solver, NothingToSolveReports1177) {
  make({4, 6}, sum_and_product);
  EXPECT_EQ(solve(2, 2), 4);
  EXPECT_EQ(m.runs, 0);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_NE(shown_messages()[0].text.find("nothing to solve (0 unknowns)"), std::string::npos)
      << shown_messages()[0].text;
}

TEST_F(Solver, FaultsAndFailures) {
  // A fault at the starting point: 1176, and the loop runs once more unguarded.
  int unguarded = 0;
  static int* unguarded_runs;
  unguarded_runs = &unguarded;
  solver_unguarded_runner = [] { ++*unguarded_runs; };
  make({1}, [](const std::vector<float>&, std::vector<float>&) { return false; });
  solve(1, 0);
  EXPECT_EQ(unguarded, 1);
  ASSERT_GE(shown_messages().size(), 2u);
  EXPECT_NE(shown_messages()[0].text.find("starting point"), std::string::npos);
  EXPECT_NE(shown_messages()[1].text.find("did not find a solution"), std::string::npos);

  // Faults in the line search shrink the step until the residuals evaluate:
  // sqrt(x) - 3 faults below 0, and the first step from 1 goes there.
  clear_shown_messages();
  make({1}, [](const std::vector<float>& x, std::vector<float>& f) {
    if (x[0] < 0) return false;
    f[0] = std::sqrt(x[0]) - 0.1f;
    return true;
  });
  solve(1, 0);
  EXPECT_NEAR(m.x[0], 0.01, 1e-4);
  EXPECT_TRUE(shown_messages().empty());

  // No root: x^2 + 1. The solver stops (iteration limit or no progress) with
  // 1178 and evaluates once more where it stopped.
  clear_shown_messages();
  make({1}, [](const std::vector<float>& x, std::vector<float>& f) {
    f[0] = x[0] * x[0] + 1;
    return true;
  });
  solve(1, 0, 1e-6, 20);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("did not find a solution"), std::string::npos);
  EXPECT_FLOAT_EQ(m.f[0], m.x[0] * m.x[0] + 1) << "the model agrees with the last point";
}

TEST_F(Solver, ZeroColumnIsRepairedOnceThenSingular) {
  // The residuals do not depend on the second unknown: its column is zero,
  // the repaired diagonal lets the first unknown be solved.
  make({1, 1}, [](const std::vector<float>& x, std::vector<float>& f) {
    f[0] = x[0] - 2;
    f[1] = 0;
    return true;
  });
  solve(2, 0);
  EXPECT_NEAR(m.x[0], 2, 1e-4);
  EXPECT_TRUE(shown_messages().empty());

  // Two equal rows stay singular after the repair of small diagonals.
  make({1, 1}, [](const std::vector<float>& x, std::vector<float>& f) {
    f[0] = x[0] + x[1] - 2;
    f[1] = x[0] + x[1] - 3;
    return true;
  });
  solve(2, 0);
  ASSERT_EQ(shown_messages().size(), 2u);
  EXPECT_EQ(shown_messages()[0].text.find("Singular Jacobian"), 0u) << shown_messages()[0].text;
  EXPECT_NE(shown_messages()[1].text.find("did not find a solution"), std::string::npos);
}

TEST_F(Solver, ShortVectorsAbandon) {
  make({1, 1}, sum_and_product);
  m.f.resize(1);
  EXPECT_EQ(run_with_error_recovery([&] { solve(2, 0); }), LEVEL_RECOVER);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_NE(shown_messages()[0].text.find("enough elements"), std::string::npos);
}

}  // namespace
