// Small model texts of the kinds shared models are written in, taken the
// whole way a host takes them (built, written as a model file, loaded, run
// with MENU>RUN) and compared with the series they are known to give: the
// precedence of signs and powers, delays and smoothings written out as the
// levels they mean, and the forms that hold constants and reality checks.
#include <cmath>

#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

struct text_expected_series {
  const char* reference;
  std::vector<float> values;  // at the saving times from INITIAL TIME on
};

struct text_case {
  const char* name;
  int final_time;
  const char* step;
  const char* text;
  std::vector<text_expected_series> expected;
};

const text_case TEXT_CASES[] = {
    {"SignsAndPowers", 1, "1", "a = -2^2 ~~|\nb = 4^3^2 ~~|\nc = 2^-2^-3 ~~|\nd = -x ^ 2 + 2 * -x ~~|\nx = 3 ~~|\n",
     {{"a", {-4, -4}}, {"b", {262144, 262144}}, {"c", {0.917004f, 0.917004f}}, {"d", {-15, -15}}}},
    // The material leaves with the delay of the moment: the stage is divided
    // by the delay that holds now, not by the one it entered with.
    {"Delay1WithAChangingDelay", 5, "1",
     "d = 4 + STEP(2, 3) ~~|\nx = STEP(6, 1) ~~|\nout = DELAY1(x, d) ~~|\n"
     "within = 2 * DELAY1I(5, 2, 3) ~~|\n",
     {{"out", {0, 0, 1.5f, 1.75f, 2.45833f, 3.04861f}}, {"within", {6, 8, 9, 9.5f}}}},
    // Three stages of two thirds of a step each: Euler swings, and no stage
    // is dropped for being shorter than the step.
    {"Delay3ShorterThanThreeSteps", 6, "1", "out = DELAY3(Time, 2) ~~|\nheld = DELAY3I(5, 3, 2) ~~|\n",
     {{"out", {0, 0, 0, 0, 3.375f, 1.6875f, 5.0625f}}, {"held", {2, 2, 2, 5, 5}}}},
    {"Smooth3AsThreeSmoothings", 5, "1",
     "x = STEP(6, 1) ~~|\ns = SMOOTH3(x, 6) ~~|\nshort = SMOOTH3I(x, 1.5, 2) ~~|\n",
     {{"s", {0, 0, 0, 0, 0.75f, 1.875f}}, {"short", {2, 2, 2, -14}}}},
    // The first-order smoothings stay on the engine's cascade, which gives
    // the explicit level's values, also with a changing smoothing time.
    {"SmoothMatchesItsLevel", 5, "1",
     "d = 4 + STEP(2, 3) ~~|\nx = STEP(6, 1) ~~|\ns = SMOOTH(x, d) ~~|\nlevel = INTEG((x - level) / d, x) ~~|\n"
     "si = SMOOTHI(x, d, 2) ~~|\nlevel i = INTEG((x - level i) / d, 2) ~~|\n",
     {{"s", {0, 0, 1.5f, 2.625f, 3.1875f, 3.65625f}},
      {"level", {0, 0, 1.5f, 2.625f, 3.1875f, 3.65625f}},
      {"si", {2, 1.5f, 2.625f, 3.46875f, 3.890625f, 4.2421875f}},
      {"level i", {2, 1.5f, 2.625f, 3.46875f, 3.890625f, 4.2421875f}}}},
    {"DelaysInsideExpressionsAndSubscripts", 3, "1",
     "r : r1, r2 ~~|\nx[r] = 2, 4 ~~|\nout[r] = 1 + DELAY1(x[r] * 2, 1) + DELAY3(x[r], 3) ~~|\n",
     {{"out[r1]", {7, 7, 7, 7}}, {"out[r2]", {13, 13, 13, 13}}}},
    {"TabbedArraysAndMatrices", 1, "1",
     "r : r1, r2 ~~|\nc : c1, c2 ~~|\n"
     "v[r] = TABBED ARRAY(1\t2) ~~|\n"
     "m[r, c] = TABBED ARRAY(\n\t2\t0\n\t0\t4\n) ~~|\n"
     "inv[r, c] = INVERT MATRIX(m[r, c], 2) ~~|\n"
     "total = SUM(v[r!]) + m[r2, c2] ~~|\n",
     {{"total", {7}}, {"inv[r1,c1]", {0.5f}}, {"inv[r2,c2]", {0.25f}}, {"inv[r1,c2]", {0}}}},
    // Reality checks are kept with the model and change no value; ranges
    // may be open to infinity.
    {"RealityChecksAndRanges", 2, "1",
     "stock = INTEG(inflow, 10) ~ Widget [0, inf] ~|\ninflow = 2 ~ Widget [-inf, inf, ?] ~|\n"
     "no inflow :TEST INPUT: inflow = 0 ~~|\n"
     "stock keeps :THE CONDITION: no inflow :IMPLIES: stock = 10 ~~|\n"
     "always positive :THE CONDITION: :IMPLIES: stock >= 0 ~~|\n"
     "k[r] = 1, nan ~~|\nr : r1, r2 ~~|\nfirst = k[r1] ~~|\n",
     {{"stock", {10, 12, 14}}, {"first", {1, 1, 1}}}},
    // Checks defined per element and joined in conditions, bounds written
    // "nan" (not given), and a check calling a function the builder does not
    // know, left out with a warning: the model runs as if they were not there.
    {"RealityChecksPerElementAndNanBounds", 2, "1",
     "r : r1, r2 ~~|\nflow[r] = 1, 3 ~ Widget/Minute [nan, nan] ~|\n"
     "stock[r] = INTEG(flow[r], 0) ~ Widget [0, nan, 1] ~|\n"
     "stopped[r] :TEST INPUT: flow[r] = 0 ~~|\n"
     "all stopped :TEST INPUT: flow[r1] = STEP(1, 1) ~~|\n"
     "holds[r] :THE CONDITION: stopped[r] :AND: :NOT: all stopped :IMPLIES: stock[r] = 0 ~~|\n"
     "either :THE CONDITION: (stopped[r1] :OR: all stopped) :IMPLIES: stock[r1] <= stock[r2] ~~|\n"
     "shape :THE CONDITION: :IMPLIES: RISES SMOOTHLY(stock[r2]) ~~|\n",
     {{"stock[r1]", {0, 1, 2}}, {"stock[r2]", {0, 3, 6}}}},
};

class ModelTextSeriesTest : public CommandTest, public ::testing::WithParamInterface<text_case> {
 protected:
};

TEST_P(ModelTextSeriesTest, RunGivesTheKnownSeries) {
  const text_case& c = GetParam();
  std::string control = "FINAL TIME = " + std::to_string(c.final_time) + " ~~|\nINITIAL TIME = 0 ~~|\n" +
                        "SAVEPER = TIME STEP ~~|\nTIME STEP = " + c.step + " ~~|\n";
  std::string path = write_model("text.qmf", settings_section(""), (std::string(c.text) + control).c_str());
  ASSERT_EQ(load(path), 1) << delvo_test::shown_errors_text(LEVEL_ERROR);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("text") + "&MENU>RUN").c_str()), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  int run = open_run_file(dir.file("text").c_str());
  ASSERT_GE(run, 0);
  for (const text_expected_series& e : c.expected) {
    std::vector<float> saved = run_series(run, e.reference);
    ASSERT_GE(saved.size(), e.values.size()) << e.reference;
    for (size_t t = 0; t < e.values.size(); ++t)
      EXPECT_NEAR(saved[t], e.values[t], 1e-5 * (1 + std::fabs(e.values[t]))) << e.reference << " at " << t;
  }
  close_loaded_run(run);
  EXPECT_EQ(delvo_test::shown_errors_text(LEVEL_ERROR), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, ModelTextSeriesTest, ::testing::ValuesIn(TEXT_CASES),
                         [](const ::testing::TestParamInfo<text_case>& info) { return info.param.name; });

}  // namespace
