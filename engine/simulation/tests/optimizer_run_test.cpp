// Optimisations through the run request: every evaluation simulates the run
// the request prepared (its code is generated once), the final run follows
// the best point, and a control file that cannot be read ends the request.
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/engine_start.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

using delvo_test::shown_errors_text;

const char* const LOGISTIC_MODEL =
    "{UTF-8}\n"
    "population = INTEG(growth, 10) ~~|\n"
    "growth = growth rate * population * (1 - population / capacity) ~~|\n"
    "growth rate = 0.3 ~~|\n"
    "capacity = 1000 ~~|\n"
    "FINAL TIME = 30 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 0.5 ~~|\n";

int preparations = 0;
int simulations = 0;

class OptimizerRunTest : public CommandTest {
 protected:
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("logistic.qmf", settings_section(""), LOGISTIC_MODEL)), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("truth") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    dir.write("fit.qpd", "*C\npopulation|population/1\n");
    preparations = simulations = 0;
    sim_start_callback = [](int when) {
      ++(when == 1 ? preparations : simulations);
      return 1;
    };
    clear_shown_messages();
  }
  void TearDown() override {
    sim_start_callback = nullptr;
    CommandTest::TearDown();
  }
  int optimise(const std::string& control, const std::string& run = "fit") {
    dir.write("fit.qoc", control);
    return run_command_text(("SIMULATE>OPTPARM|" + dir.file("fit.qoc") + "&SIMULATE>PAYOFF|" + dir.file("fit.qpd") +
                             "&SIMULATE>DATA|" + dir.file("truth") + "&SIMULATE>RUNNAME|" + dir.file(run) +
                             "&MENU>RUN_OPTIMIZE")
                                .c_str());
  }
  int instance = 0;
};

TEST_F(OptimizerRunTest, EvaluationsReuseThePreparedRun) {
  ASSERT_EQ(optimise(":SIM = 50\n0.01 <= growth rate = 0.05 <= 2\n100 <= capacity = 300 <= 5000\n"), 1)
      << shown_errors_text();
  EXPECT_TRUE(shown_number(921));
  EXPECT_EQ(preparations, 1) << "the model's code is generated once for the whole optimisation";
  EXPECT_GE(simulations, 50);
  // The final run is written with the best point, and the model keeps its
  // own constants.
  const std::string out = dir.read("fit.out");
  EXPECT_NE(out.find("growth rate = "), std::string::npos) << out;
  EXPECT_FLOAT_EQ(model_value_of("growth rate"), 0.3f);
  int run = open_run_file(dir.file("fit.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_NE(run_series(run, "growth rate").at(0), 0.05f) << "the final run starts from the best point";
}

// The value the results file gives a fitted constant: the number after
// "NAME = " on its line.
double fitted_value(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + " = ");
  return at == std::string::npos ? -1 : std::strtod(out.c_str() + at + name.size() + 3, nullptr);
}

// Multiple starts on a grid: the corners first, then the midpoints of a
// grid twice as fine, each start measured and written to the start points'
// table in that order; the best of them, the truth itself, is the result.
TEST_F(OptimizerRunTest, GridStartsAreTriedInOrderAndTheBestIsKept) {
  ASSERT_EQ(optimise(":OPTIMIZER = OFF\n:MULTIPLE = GRID\n:RESTART_MAX = 9\n"
                     "0.1 <= growth rate = 0.2 <= 0.5\n500 <= capacity = 700 <= 1500\n"),
            1)
      << shown_errors_text();
  std::istringstream table(dir.read("fit_startpoint.tab"));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "MESSAGE\tgrowth rate\tcapacity\tPAYOFF\t");
  std::vector<std::pair<double, double>> tried;
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string status;
    double rate = 0, capacity = 0;
    row >> status >> rate >> capacity;
    EXPECT_EQ(status, "OK") << line;
    tried.emplace_back(rate, capacity);
  }
  const std::vector<std::pair<double, double>> grid = {{0.1, 500}, {0.1, 1500}, {0.5, 500},  {0.5, 1500}, {0.1, 1000},
                                                       {0.3, 500}, {0.3, 1000}, {0.3, 1500}, {0.5, 1000}};
  ASSERT_EQ(tried.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_FLOAT_EQ(float(tried[i].first), float(grid[i].first)) << i;
    EXPECT_FLOAT_EQ(float(tried[i].second), float(grid[i].second)) << i;
  }
  const std::string out = dir.read("fit.out");
  EXPECT_FLOAT_EQ(float(fitted_value(out, "growth rate")), 0.3f) << out;
  EXPECT_FLOAT_EQ(float(fitted_value(out, "capacity")), 1000.0f) << out;
}

// The genetic search moves both fitted constants from a poor start toward
// the values the data were made with.
TEST_F(OptimizerRunTest, GeneticSearchMovesTheConstantsTowardTheTruth) {
  ASSERT_EQ(optimise(":OPTIMIZER = GA\n:POP = 20\n:MXG = 10\n"
                     "0.05 <= growth rate = 0.1 <= 0.6\n200 <= capacity = 400 <= 2000\n"),
            1)
      << shown_errors_text();
  const std::string out = dir.read("fit.out");
  EXPECT_NEAR(fitted_value(out, "growth rate"), 0.3, 0.05) << out;
  EXPECT_NEAR(fitted_value(out, "capacity"), 1000, 150) << out;
}

TEST_F(OptimizerRunTest, AControlFileThatCannotBeReadEndsTheRequest) {
  dir.write("fit.out", "the earlier results\n");
  optimise(":PASSES = 2\nno such constant = 3\n");
  EXPECT_TRUE(shown_number(907));
  EXPECT_TRUE(shown_number(915));
  EXPECT_TRUE(shown_number(1110));
  EXPECT_EQ(preparations, 1);
  EXPECT_EQ(simulations, 0);
  EXPECT_EQ(dir.read("fit.out"), "the earlier results\n");
}

TEST_F(OptimizerRunTest, AllConstantsAreRankedByTheirPayoffChange) {
  ASSERT_EQ(load(write_model("sum.qmf", settings_section(""),
                             "{UTF-8}\na = 1 ~~|\nb = 1 ~~|\nc = 2 ~~|\nunused = 5 ~~|\n"
                             "score = a + b + 3 * c ~~|\nFINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\n"
                             "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  dir.write("fit.qpd", "*PF\nscore/1\n");
  dir.write("fit.qoc", ":OPTIMIZER = OFF\n:SENSITIVITY = ALL_CONSTANTS = 10\n");
  ASSERT_EQ(run_command_text(("SIMULATE>OPTPARM|" + dir.file("fit.qoc") + "&SIMULATE>PAYOFF|" + dir.file("fit.qpd") +
                              "&SIMULATE>RUNNAME|" + dir.file("sum") + "&MENU>RUN_OPTIMIZE")
                                 .c_str()),
            1)
      << shown_errors_text();
  const std::string sorted = dir.read("sum_sortsens.tab");
  // c changes the payoff most; a and b change it equally, the later first;
  // the unused constant last.
  const size_t c = sorted.find(format_text("%30s=", "c")), b = sorted.find(format_text("%30s=", "b")),
               a = sorted.find(format_text("%30s=", "a")), unused = sorted.find(format_text("%30s=", "unused"));
  ASSERT_NE(c, std::string::npos) << sorted;
  EXPECT_LT(c, b) << sorted;
  EXPECT_LT(b, a) << sorted;
  EXPECT_LT(a, unused) << sorted;
  EXPECT_EQ(sorted.find("FINAL TIME"), std::string::npos);
  // The unsorted table lists the model's order, every change measured.
  const std::string table = dir.read("sum_sensitive.tab");
  EXPECT_LT(table.find(format_text("%30s=", "a")), table.find(format_text("%30s=", "b"))) << table;
  EXPECT_NE(table.find(format_text("%30s=%-20g\t%-20g\t%-20g", "c", 2.0, -0.6, 0.6)), std::string::npos) << table;
}

TEST_F(OptimizerRunTest, StochasticPayoffRunsASeriesPerEvaluation) {
  dir.write("noise.qsc", "4,M,99\ncapacity = RANDOM_UNIFORM(900, 1100)\n");
  dir.write("keep.lst", "population\n");
  ASSERT_EQ(run_command_text(("SIMULATE>SENSITIVITY|" + dir.file("noise.qsc") + "&SIMULATE>SENSSAVELIST|" +
                              dir.file("keep.lst"))
                                 .c_str()),
            1);
  ASSERT_EQ(optimise(":STOCHASTIC\n:SIM = 12\n0.01 <= growth rate = 0.05 <= 2\n"), 1) << shown_errors_text();
  // The start and eleven more evaluations of four simulations each, and each
  // evaluation's own run.
  EXPECT_EQ(optimiser_state.simulation_count, 12 * 4);
  EXPECT_GE(simulations, 12 * 5);
  // The request starts once more as a sensitivity run; the evaluations
  // generate nothing.
  EXPECT_EQ(preparations, 2);
  // The series gives the constant back after every evaluation: the final run
  // starts from the model's capacity.
  int run = open_run_file(dir.file("fit.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(run_series(run, "capacity").at(0), 1000.0f);

  // A vector steps through its own three values whatever the header's
  // count: each evaluation counts the three simulations its series ran.
  dir.write("steps.qsc", "50,M,99\ncapacity = VECTOR(900, 1100, 100)\n");
  ASSERT_EQ(run_command_text(("SIMULATE>SENSITIVITY|" + dir.file("steps.qsc")).c_str()), 1);
  ASSERT_EQ(optimise(":STOCHASTIC\n:SIM = 12\n0.01 <= growth rate = 0.05 <= 2\n"), 1) << shown_errors_text();
  EXPECT_EQ(optimiser_state.simulation_count, 12 * 3);
  EXPECT_EQ(sensitivity_series_size(), 3u);
}

}  // namespace
