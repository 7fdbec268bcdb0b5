// The optimiser's control file: option lines by their three letters, the
// parameter lines with bounds, start values and step rules, faulty lines
// reported where they stand while the rest is read, and the .out file read
// back as a control file.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

using delvo_test::shown_errors_text;

// Feeds small control files to the optimiser's reader and checks the global state it leaves
// behind. The tests work mainly through read(), which writes the text, drops earlier messages and
// returns the number of parameters made, or -1 when there are none. The results then stand in
// optimizer_settings and opt_parameters, with the start values already in the model's constants
// through each parameter's slot. The tests of the .out file go on from that state, so a read has
// to come before write_optimizer_results.
class OptimizerControlTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
  // The optimiser's files, log and parameters are globals and would carry over into the next test;
  // they go before the base class takes down its own part.
  void TearDown() override {
    close_optimizer_files();
    close_optimizer_log();
    opt_parameters.clear();
    CommandTest::TearDown();
  }
  // The text is stored as c.qoc but the reader is given the name without the extension. Clearing
  // after the write leaves just the messages of this read to check.
  int read(const std::string& text) {
    dir.write("c.qoc", text);
    clear_shown_messages();
    return read_optimizer_control(dir.file("c").c_str(), dir.file("run").c_str());
  }
  const optimizer_settings_t& s() { return optimizer_settings; }
};

TEST_F(OptimizerControlTest, OptionLinesByTheirThreeLetters) {
  struct option_case {
    const char* line;
    std::function<bool(const optimizer_settings_t&)> holds;
    const char* shown;  // a text the line must show, or null for none
  };
  // Some odd numbers are adjusted without a message: a maximum of -50 gives 50, a tolerance of 0.5
  // gives 1 and a VECTOR of 2 gives 25. Others are reported: 2147483648 is one past the largest
  // 32-bit int, so the seed is -1. OPTIMIZER wants the whole name, while MULTIPLE takes GRIDDED
  // for GRID; the faulty GAS does not leave the GA set before it but ends in Powell.
  const option_case cases[] = {
      {":FRACTION = 0.01", [](auto& s) { return s.fra == 0.01; }, nullptr},
      {":FRA 0.01", [](auto& s) { return s.fra == 0.01; }, nullptr},
      {":frac=0.01", [](auto& s) { return s.fra == 0.01; }, nullptr},
      {":MAXIMUM = -50", [](auto& s) { return s.max == 50; }, nullptr},
      {":TOLERANCE = 0.5", [](auto& s) { return s.tol == 1.0; }, nullptr},
      {":TOLERANCE = -30", [](auto& s) { return s.tol == 30.0; }, nullptr},
      {":VECTOR = 2", [](auto& s) { return s.vec == 25; }, nullptr},
      {":OPTIMIZER = Powell", [](auto& s) { return s.opt == OPT_POWELL; }, nullptr},
      {":OPTIMIZER = mcmc", [](auto& s) { return s.opt == OPT_MCMC; }, nullptr},
      {":OPTIMIZER = POW", [](auto& s) { return s.opt == OPT_POWELL; }, "#909"},
      {":OPTIMIZER = GA\n:OPTIMIZER = GAS", [](auto& s) { return s.opt == OPT_POWELL; }, "#909"},
      {":MULTIPLE = GRIDDED", [](auto& s) { return s.mul == MUL_GRID; }, nullptr},
      {":MULTIPLE = SVECTOR", [](auto& s) { return s.mul == MUL_SVECTOR && s.res == 0; }, nullptr},
      {":MULTIPLE = ALL", [](auto& s) { return s.mul == MUL_OFF; }, "MULTIPLE = RANDOM | RRANDOM | GRID | VECTOR"},
      {":SENSITIVITY = PAYOFF_PERCENT = -5", [](auto& s) { return s.sen == SEN_PAYOFF_PERCENT && s.sen_amount == 10; },
       "Must be positive"},
      {":SENSITIVITY = PAYOFF_VALUE = -5", [](auto& s) { return s.sen == SEN_PAYOFF_VALUE && s.sen_amount == -5; },
       nullptr},
      {":SENSITIVITY = PAYOFF_MCMC", [](auto& s) { return s.sen_amount == 10 && s.mci == 1; }, nullptr},
      {":SENSITIVITY = PAYOFF_VALUE = 0", [](auto& s) { return s.sen_amount == 4; }, "Must be nonzero"},
      {":SENSITIVITY = SOMETHING", [](auto& s) { return s.sen == SEN_OFF; }, "Bad value for sensitivity"},
      {":RANDOM = SUBTRACTIVE", [](auto& s) { return s.ran == 1; }, nullptr},
      {":RANDOM", [](auto& s) { return s.ran == 0; }, "RANDOM must be LINEAR or SUBTRACTIVE"},
      {":SEED = -2147483648", [](auto& s) { return s.see == -2147483647 - 1; }, nullptr},
      {":SEED = 2147483648", [](auto& s) { return s.see == -1; }, "#910"},
      {":SEED = many", [](auto& s) { return s.see == -1; }, "#910"},
      {":MAX = many", [](auto& s) { return s.max == 1000; }, "#1214"},
      {":TRACE = ON", [](auto& s) { return s.tra == 1; }, nullptr},
      {":STOCHASTIC", [](auto& s) { return s.sto; }, nullptr},
      {":POA = 0.3", [](auto& s) { return s.poa == double(0.3f); }, nullptr},
      {":COMSYS anything at all", [](auto&) { return true; }, nullptr},
      {":WHATEVER = 3", [](auto&) { return true; }, "#911"},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.line);
    // The added rate line supplies the one constant without which the reader returns -1, so even a
    // faulty option line has to end in 1.
    EXPECT_EQ(read(std::string(c.line) + "\nrate = 0.5\n"), 1) << shown_errors_text();
    EXPECT_TRUE(c.holds(s()));
    if (!c.shown) {
      EXPECT_EQ(shown_errors_text(), "");
    } else if (c.shown[0] == '#') {
      EXPECT_TRUE(shown_number(std::atoi(c.shown + 1))) << shown_errors_text();
    } else {
      EXPECT_TRUE(shown_text(c.shown)) << shown_errors_text();
    }
    // The EXPECT on the count lets the test go on after a failure, so the vector may be empty here
    // and its size is tested before indexing.
    if (opt_parameters.size() == 1) {
      EXPECT_EQ(opt_parameters[0].name, "rate");
    }
    // A line such as :TRACE = ON leaves a file open after the read.
    close_optimizer_files();
  }
}

TEST_F(OptimizerControlTest, ParameterLinesGiveBoundsStartsAndSteps) {
  struct parameter_case {
    const char* line;
    size_t count;
    // D comes from DIS, F from a line without a step rule, G from FRAC with a number, A from ABS
    // alone and B from ABS with a number.
    char kind;
    double low, high, step;  // NA for an absent bound
    double value;  // NA: the constant's value before the line
    bool reversed;
  };
  // The cases are compared with NA by == and !=, which works as long as na_value() is an ordinary
  // number and not a NaN.
  const double NA = double(na_value());
  // With DIS = 4 between 1 and 9, the multiples of 4 inside are 4 and 8. The start value is not
  // moved onto the grid: 3 stays 3 with DIS = 2. A strict sign gives the same bound as <=, so -3 <
  // rate < 7 is expected as -3 and 7.
  const parameter_case cases[] = {
      {"0 <= rate = 3 <= 10 DIS = 2", 1, 'D', 0, 10, 2, 3, false},
      // Discrete bounds move inwards onto the grid.
      {"1 <= rate <= 9 DIS = 4", 1, 'D', 4, 8, 4, NA, false},
      {"-3 < rate < 7 DIS", 1, 'D', -3, 7, 1, NA, false},
      {"rate = 5", 1, 'F', NA, NA, 0.0003, 5, false},
      {"0.1 <= rate <= 0.9 FRAC = -0.05", 1, 'G', 0.1, 0.9, 0.05, NA, true},
      {"rate = 2 <= 10 ABS", 1, 'A', NA, 10, 1.0, 2, false},
      {"rate = 0.5 ABS = 0.25", 1, 'B', NA, NA, 0.25, 0.5, false},
      {"0 <= price = 4 <= 9", 2, 'F', 0, 9, 0.0003, 4, false},
  };
  for (const parameter_case& c : cases) {
    SCOPED_TRACE(c.line);
    // Taken ahead of the read, because the read puts a start value into the constant itself.
    const float before = model_value_of("rate");
    ASSERT_EQ(read(std::string(c.line) + "\n"), int(c.count)) << shown_errors_text();
    const double value = c.value == NA ? double(before) : c.value;
    for (const opt_parameter& p : opt_parameters) {
      EXPECT_EQ(p.step_kind, c.kind);
      EXPECT_EQ(p.has_low, c.low != NA);
      EXPECT_EQ(p.has_high, c.high != NA);
      if (p.has_low) {
        EXPECT_DOUBLE_EQ(p.low, c.low);
      }
      if (p.has_high) {
        EXPECT_DOUBLE_EQ(p.high, c.high);
      }
      EXPECT_DOUBLE_EQ(p.step, c.step);
      EXPECT_FLOAT_EQ(float(p.value), float(value));
      EXPECT_FLOAT_EQ(*p.slot, float(value)) << "the start value is in the constant after the read";
      EXPECT_EQ(p.reversed, c.reversed);
    }
  }
  // A subscripted name without an element stands for its elements, so one line makes two
  // parameters, north before south.
  ASSERT_EQ(read("price = 4\n"), 2);
  EXPECT_EQ(opt_parameters[0].name, "price[north]");
  EXPECT_EQ(opt_parameters[1].name, "price[south]");
}

TEST_F(OptimizerControlTest, FaultyLinesAreReportedAndTheRestIsRead) {
  // Seven lines are faulty; the two good ones, rate and the second PASSES, come last, so they take
  // effect only if the reader gets past all the faults.
  const std::string text =
      ":OPTIMIZER = NEWTON\n"
      ":SEED = x\n"
      ":BOGUS = 1\n"
      ":PASSES = lots\n"
      "stock = 4\n"
      ":MULTIPLE = SIDEWAYS\n"
      ":SENSITIVITY = PAYOFF_VALUE = x\n"
      "rate = 0.75\n"
      ":PASSES = 3\n";
  ASSERT_EQ(read(text), 1) << shown_errors_text();
  for (int number : {909, 910, 911, 1214, 907}) EXPECT_TRUE(shown_number(number)) << number;
  EXPECT_TRUE(shown_text("MULTIPLE = RANDOM | RRANDOM | GRID | VECTOR"));
  EXPECT_TRUE(shown_text("Bad number"));
  EXPECT_EQ(s().pas, 3);
  ASSERT_EQ(opt_parameters.size(), 1u);
  EXPECT_FLOAT_EQ(*opt_parameters[0].slot, 0.75f);

  // No constant at all: 915, and no constant is changed.
  const float before = model_value_of("rate");
  EXPECT_EQ(read(":PASSES = 3\nstock = 4\n"), -1);
  EXPECT_TRUE(shown_number(915));
  EXPECT_EQ(model_value_of("rate"), before);
  // A file that is not there.
  EXPECT_EQ(read_optimizer_control(dir.file("missing").c_str(), dir.file("run").c_str()), -1);
  EXPECT_TRUE(shown_number(908));
}

TEST_F(OptimizerControlTest, OutFileReadsBackAsTheControlFile) {
  const std::string control =
      "{ a comment line }\n"
      ":OPTIMIZER = POWELL\n"
      ":PASSES = 3\n"
      "0 <= rate = 0.25 <= 1 FRAC = -0.01\n"
      "other rate = 0.5 ABS = 0.125\n"
      "-4 <= price = 2 <= 8 DIS = 2\n";
  // Three lines make four parameters: rate is 0, other rate 1, and the two prices are 2 and 3 in
  // the checks below.
  ASSERT_EQ(read(control), 4);
  opt_parameters[0].value = 0.375;  // as a search would have recorded it
  optimiser_state.simulation_count = 17;
  optimiser_state.best_payoff = -1.5;
  ASSERT_EQ(write_optimizer_results(dir.file("c").c_str(), -1), 1);
  const std::string out = dir.read("run.out");
  EXPECT_NE(out.find("{ a comment line }\n:OPTIMIZER = POWELL\n:PASSES = 3\n"), std::string::npos) << out;
  // The value changes from 0.25 to 0.375 while the step rule keeps its minus sign, from which the
  // second read sets reversed again.
  EXPECT_NE(out.find("0 <= rate = 0.375  <= 1 FRAC = -0.01\n"), std::string::npos) << out;
  EXPECT_NE(out.find("other rate = 0.5 ABS = 0.125\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-4 <= price[north] = 2  <= 8 DIS = 2\n"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(model_value_of("rate"), 0.375f) << "the slots take the written values";

  dir.write("again.qoc", out);
  clear_shown_messages();
  ASSERT_EQ(read_optimizer_control(dir.file("again").c_str(), dir.file("run2").c_str()), 4);
  EXPECT_EQ(shown_errors_text(), "") << "the header lines are remarks";
  EXPECT_EQ(optimizer_settings.pas, 3);
  EXPECT_DOUBLE_EQ(opt_parameters[0].value, 0.375);
  EXPECT_EQ(opt_parameters[0].step_kind, 'G');
  EXPECT_TRUE(opt_parameters[0].reversed);
  EXPECT_EQ(opt_parameters[1].step_kind, 'B');
  EXPECT_EQ(opt_parameters[3].name, "price[south]");
  EXPECT_EQ(opt_parameters[3].step_kind, 'D');
  EXPECT_DOUBLE_EQ(opt_parameters[3].low, -4);

  // Mode 1 keeps the earlier .out as .2out.
  optimiser_state.run_name = dir.file("run");
  // The second read worked under run2, so the run name is set back first; otherwise this write
  // would not meet the run.out whose text has to turn up in run.2out.
  ASSERT_EQ(write_optimizer_results(dir.file("c").c_str(), 1), 1);
  EXPECT_EQ(dir.read("run.2out"), out);
  close_optimizer_log();
}

TEST_F(OptimizerControlTest, UnwritableOutClosesItsFilesBeforeTheReport) {
  ASSERT_EQ(read(":TRACE = 1\nrate = 0.5\n"), 1);
  // The name changes after the read has opened the trace file, so the write fails while there is
  // still a file to close.
  optimiser_state.run_name = dir.file("no-such-folder/run");
  ASSERT_NE(optimiser_state.trace_tab, nullptr);
  const int depth = input_depth();
  // The failing write leaves through the engine's recovery, which skips whatever follows in it;
  // the files, the redirection and the input depth must therefore be put right before the error is
  // raised.
  int level = run_with_error_recovery([] { write_optimizer_results(nullptr, 1); });
  EXPECT_EQ(level, LEVEL_RECOVER);
  EXPECT_TRUE(shown_number(896));
  EXPECT_TRUE(shown_number(897));
  EXPECT_EQ(optimiser_state.trace_tab, nullptr);
  EXPECT_EQ(optimiser_state.log, nullptr);
  EXPECT_EQ(message_redirect_file, nullptr);
  EXPECT_EQ(input_depth(), depth);
}

}  // namespace
