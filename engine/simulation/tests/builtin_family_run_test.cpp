// Models that use each family of built-in functions, taken the whole way a
// host takes them: written as a model file, loaded, run with MENU>RUN, and
// read back from the run file the run wrote. The values are worked out by
// hand for Euler steps of 1.
#include <cmath>

#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

constexpr const char* FAMILY_CONTROL =
    "FINAL TIME = 6 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";

struct expected_series {
  const char* reference;
  std::vector<float> values;  // at Time 0, 1, 2, ...
};

struct family_case {
  const char* name;
  const char* text;
  std::vector<expected_series> expected;
};

const family_case CASES[] = {
    {"DelayChain",
     "input = STEP(10, 2) ~~|\nfixed = DELAY FIXED(input, 3, 1) ~~|\nd1 = DELAY1(input, 2) ~~|\n"
     "d3 = DELAY3(input, 3) ~~|\n",
     {{"fixed", {1, 1, 1, 0, 0, 10, 10}}, {"d1", {0, 0, 0, 5, 7.5f, 8.75f}}, {"d3", {0, 0, 0, 0, 0, 10, 10}}}},
    {"SmoothedInput",
     "input = STEP(10, 2) ~~|\nsm = SMOOTH(input, 4) ~~|\ntwice = 2 * SMOOTH(input, 4) ~~|\n",
     {{"sm", {0, 0, 0, 2.5f, 4.375f, 5.78125f}}, {"twice", {0, 0, 0, 5, 8.75f}}}},
    {"QueueWithBatches",
     "profile( (0,1),(1,1) ) ~~|\narrivals = 5 ~~|\ndepartures = IF THEN ELSE(Time >= 3, 4, 0) ~~|\n"
     "stock = QUEUE FIFO(arrivals, departures, profile, 6, 2) ~~|\noldest = QUEUE AGE OLDEST(stock) ~~|\n",
     {{"stock", {6, 11, 16, 21, 22, 23}}, {"oldest", {2, 3, 4, 5, 5, 5}}}},
    {"Conveyor",
     "profile( (0,1),(1,1) ) ~~|\ninput = STEP(10, 1) ~~|\nbelt = DELAY CONVEYOR(input, 4, 0, profile, 0, 4) ~~|\n",
     {{"belt", {0, 0, 0, 0, 0, 10, 10}}}},
    {"VectorSort",
     "r : r1, r2, r3, r4 ~~|\nvals[r] = 3, 1, 2, 5 ~~|\ngrowing[r] = vals[r] * (1 + Time) ~~|\n"
     "order[r] = VECTOR SORT ORDER(growing[r], 1) ~~|\nsorted[r] = VECTOR REORDER(growing[r], order[r]) ~~|\n",
     {{"order[r1]", {1, 1, 1}}, {"order[r4]", {3, 3, 3}}, {"sorted[r1]", {1, 2, 3}}, {"sorted[r4]", {5, 10, 15}}}},
    {"Allocation",
     "p : p1, p2 ~~|\nrequests[p] = 10, 10 ~~|\npriorities[p] = 5, 6 ~~|\nsupply = 15 + Time * 5 ~~|\n"
     "allocations[p] = ALLOCATE BY PRIORITY(requests[p], priorities[p], ELMCOUNT(p), 2, supply) ~~|\n",
     {{"allocations[p1]", {5, 10, 10}}, {"allocations[p2]", {10, 10, 10}}}},
};

class BuiltinFamilyRunTest : public CommandTest, public ::testing::WithParamInterface<family_case> {
 protected:
  // Loads the model, runs it into run file `run`; the run's index.
  int run_model(const std::string& text, const std::string& run) {
    std::string path = write_model("family.qmf", settings_section(""), (text + FAMILY_CONTROL).c_str());
    EXPECT_EQ(load(path), 1) << delvo_test_errors();
    EXPECT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>RUN").c_str()), 1)
        << delvo_test_errors();
    int index = open_run_file(dir.file(run).c_str());
    EXPECT_GE(index, 0) << delvo_test_errors();
    return index;
  }
  // Errors only: a model of one family leaves variables unused on purpose.
  static std::string delvo_test_errors() { return delvo_test::shown_errors_text(LEVEL_ERROR); }
};

TEST_P(BuiltinFamilyRunTest, RunFileHoldsTheHandValues) {
  const family_case& c = GetParam();
  int run = run_model(c.text, "family");
  ASSERT_GE(run, 0);
  for (const expected_series& e : c.expected) {
    std::vector<float> saved = run_series(run, e.reference);
    ASSERT_GE(saved.size(), e.values.size()) << e.reference;
    for (size_t t = 0; t < e.values.size(); ++t) EXPECT_FLOAT_EQ(saved[t], e.values[t]) << e.reference << " at Time " << t;
  }
  close_loaded_run(run);
  EXPECT_EQ(delvo_test_errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Families, BuiltinFamilyRunTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<family_case>& info) { return info.param.name; });

// VECTOR SELECT's error flags: a selection of no element (bit 0) or of
// several (bit 1) says so, naming the variable and Time, and ends the run
// there; without the flag for the case the run goes on with the missing
// value or the sum.
TEST_F(BuiltinFamilyRunTest, SelectionErrorsEndTheRunWhereFlagged) {
  struct select_case {
    const char* selection;
    const char* flags;
    const char* message;  // empty: the run completes
    float y;
  };
  const select_case cases[] = {
      {"0, 0, 0", "1", "No element is selected while computing y at time 0", 0},
      {"1, 1, 0", "2", "More than one element is selected while computing y at time 0", 0},
      {"0, 0, 0", "2", "", -1},
      {"1, 1, 0", "1", "", 3},
  };
  for (const select_case& c : cases) {
    SCOPED_TRACE(std::string(c.selection) + " flags " + c.flags);
    clear_shown_messages();
    const std::string text = std::string("r : a, b, c ~~|\nsel[r] = ") + c.selection +
                             " ~~|\nx[r] = 1, 2, 3 ~~|\ny = VECTOR SELECT(sel[r!], x[r!], -1, 0, " + c.flags +
                             ") ~~|\n";
    std::string path = write_model("select.qmf", settings_section(""), (text + FAMILY_CONTROL).c_str());
    ASSERT_EQ(load(path), 1) << delvo_test_errors();
    run_command_text(("SIMULATE>RUNNAME|" + dir.file("select") + "&MENU>RUN").c_str());
    if (*c.message) {
      EXPECT_NE(delvo_test_errors().find(c.message), std::string::npos) << delvo_test_errors();
      EXPECT_EQ(delvo_test_errors().find("floating point"), std::string::npos) << delvo_test_errors();
      continue;
    }
    EXPECT_EQ(delvo_test_errors(), "");
    int run = open_run_file(dir.file("select").c_str());
    ASSERT_GE(run, 0);
    std::vector<float> saved = run_series(run, "y");
    ASSERT_EQ(saved.size(), 7u);
    EXPECT_EQ(saved.back(), c.y);
    close_loaded_run(run);
  }
}

// Random inputs with fixed seeds: two runs of the same model save the same
// numbers, and another seed gives other numbers.
class RandomRunTest : public BuiltinFamilyRunTest {};

TEST_F(RandomRunTest, FixedSeedsRepeatAndOtherSeedsDiffer) {
  const std::string text = "seed = 7 ~~|\nnoise = RANDOM UNIFORM(0, 10, seed) ~~|\ntotal = INTEG(noise, 0) ~~|\n";
  int first = run_model(text, "first");
  ASSERT_GE(first, 0);
  std::vector<float> a = run_series(first, "noise");
  close_loaded_run(first);
  int second = run_model(text, "second");
  ASSERT_GE(second, 0);
  std::vector<float> b = run_series(second, "noise");
  close_loaded_run(second);
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a, b);
  for (float x : a) {
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 10);
  }
  EXPECT_NE(a[0], a[1]);

  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|seed=8"), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("third") + "&MENU>RUN").c_str()), 1);
  int third = open_run_file(dir.file("third").c_str());
  ASSERT_GE(third, 0);
  EXPECT_NE(run_series(third, "noise"), a);
  close_loaded_run(third);
}

}  // namespace

namespace {

// A run based on a stored run starts from the stored run's constants, and a
// base run that does not exist stops the run with its name.
TEST_F(RandomRunTest, BasedRunStartsFromTheStoredValues) {
  const std::string text = "rate = 0.5 ~~|\nstock = INTEG(rate, 0) ~~|\n";
  std::string path = write_model("based.qmf", settings_section(""), (text + FAMILY_CONTROL).c_str());
  ASSERT_EQ(load(path), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>SETVAL|rate=2&SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0.5"), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>BASED|" + dir.file("base") + "&SIMULATE>RUNNAME|" + dir.file("next") +
                              "&MENU>RUN").c_str()),
            1)
      << delvo_test_errors();
  int next = open_run_file(dir.file("next").c_str());
  ASSERT_GE(next, 0);
  EXPECT_EQ(run_series(next, "stock").back(), 12.0f) << "six steps at the base run's rate of 2";
  close_loaded_run(next);

  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SIMULATE>BASED|" + dir.file("nowhere") + "&SIMULATE>RUNNAME|" + dir.file("third") +
                              "&MENU>RUN").c_str()),
            0);
  EXPECT_NE(delvo_test_errors().find("nowhere"), std::string::npos) << delvo_test_errors();
}

}  // namespace
