// Model texts with macros, sampled values and initial values that depend on
// Time, taken the whole way a host takes them: built into a model file,
// loaded, run with MENU>RUN and read back from the run file. The values are
// worked out by hand for Euler steps of 1; models that cannot run must be
// refused with their message, never crash or run with values read from the
// wrong place.
#include <cmath>

#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

struct expected_series {
  const char* reference;
  std::vector<float> values;  // at Time 0, 1, 2, ...
};

struct run_case {
  const char* name;
  const char* text;
  std::vector<expected_series> expected;
};

constexpr const char* MACRO_CONTROL =
    "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";

constexpr const char* DOUBLE_MACRO = ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n";
constexpr const char* ACCUM_MACRO = ":MACRO: ACCUM(in)\nACCUM = INTEG(in, 0) ~~|\n:END OF MACRO:\n";

const run_case CASES[] = {
    {"SampleIfTrueHoldsItsInitialValue", "x = SAMPLE IF TRUE(Time > 2, Time, 100) ~~|\n",
     {{"x", {100, 100, 100, 3, 4}}}},
    {"MacroCall", ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\ny = DOUBLE(3) ~~|\n", {{"y", {6, 6, 6}}}},
    {"MacroDefinedAfterItsUse",
     "y = TWICE(Time + 1) ~~|\n:MACRO: TWICE(a)\nTWICE = a * 2 ~~|\n:END OF MACRO:\n", {{"y", {2, 4, 6, 8, 10}}}},
    {"EachCallHasItsOwnLevel",
     ":MACRO: ACCUM(in)\nACCUM = INTEG(in, 0) ~~|\n:END OF MACRO:\n"
     "a = ACCUM(1) ~~|\nb = ACCUM(2) ~~|\nboth = ACCUM(1) + ACCUM(Time) ~~|\n",
     {{"a", {0, 1, 2, 3, 4}}, {"b", {0, 2, 4, 6, 8}}, {"both", {0, 1, 3, 6, 10}}}},
    {"LevelWithLocalRateAndComputedInput",
     ":MACRO: EXPSMOOTH(in, t)\nEXPSMOOTH = INTEG(change, in) ~~|\nchange = (in - EXPSMOOTH) / t ~~|\n"
     ":END OF MACRO:\ns = EXPSMOOTH(STEP(10, 1), 2) ~~|\n",
     {{"s", {0, 0, 5, 7.5f, 8.75f}}}},
    {"MacroCallingMacros",
     ":MACRO: QUAD(x)\nQUAD = DOUBLE(DOUBLE(x)) ~~|\n:END OF MACRO:\ny = QUAD(Time + 1) ~~|\n"
     ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n",
     {{"y", {4, 8, 12, 16, 20}}}},
    {"SecondOutput",
     ":MACRO: SPLIT(in : rest)\nSPLIT = in * 0.25 ~~|\nrest = in - SPLIT ~~|\n:END OF MACRO:\n"
     "part = SPLIT(8 + Time : remainder) ~~|\n",
     {{"part", {2, 2.25f, 2.5f}}, {"remainder", {6, 6.75f, 7.5f}}}},
    {"SubscriptedCall",
     ":MACRO: ACCUM(in)\nACCUM = INTEG(in, 0) ~~|\n:END OF MACRO:\n"
     "r : r1, r2, r3 ~~|\nbase[r] = 1, 2, 3 ~~|\ny[r] = ACCUM(base[r]) ~~|\nlater[r] = ACCUM(y[r]) ~~|\n",
     {{"y[r1]", {0, 1, 2, 3}}, {"y[r2]", {0, 2, 4, 6}}, {"y[r3]", {0, 3, 6, 9}}, {"later[r3]", {0, 0, 3, 9}}}},
    {"SubscriptedCallOverTwoRanges",
     ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n"
     "r : r1, r2 ~~|\ns : s1, s2, s3 ~~|\nm[r, s] = 1, 2, 3; 4, 5, 6; ~~|\nd[r, s] = DOUBLE(m[r, s]) + Time ~~|\n",
     {{"d[r1,s1]", {2, 3}}, {"d[r1,s3]", {6, 7}}, {"d[r2,s1]", {8, 9}}, {"d[r2,s3]", {12, 13}}}},
    {"CallsInEquationsOfSingleElements",
     ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n"
     "r : r1, r2, r3 ~~|\nbase[r] = 1, 2, 3 ~~|\n"
     "y[r1] = DOUBLE(base[r1]) ~~|\ny[r2] = DOUBLE(base[r2]) + 1 ~~|\ny[r3] = Time ~~|\n",
     {{"y[r1]", {2, 2}}, {"y[r2]", {5, 5}}, {"y[r3]", {0, 1}}}},
    {"CallOverASubrange",
     ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n"
     "r : r1, r2, r3 ~~|\nsub : r2, r3 ~~|\nbase[r] = 1, 2, 3 ~~|\n"
     "y[r1] = Time + 7 ~~|\ny[sub] = DOUBLE(base[sub]) ~~|\n",
     {{"y[r1]", {7, 8}}, {"y[r2]", {4, 4}}, {"y[r3]", {6, 6}}}},
};

class MacroRunTest : public CommandTest, public ::testing::WithParamInterface<run_case> {
 protected:
  // Builds, loads and runs the model into run file `run`; the run's index,
  // or -1 when no run file was written.
  int run_model(const std::string& text, const std::string& run) {
    std::string path = write_model("macros.qmf", settings_section(""), text.c_str());
    if (load(path) != 1) return -1;
    run_command_text(("SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>RUN").c_str());
    return open_run_file(dir.file(run).c_str());
  }
  static std::string errors() { return delvo_test::shown_errors_text(LEVEL_ERROR); }
};

TEST_P(MacroRunTest, RunFileHoldsTheHandValues) {
  const run_case& c = GetParam();
  int run = run_model(std::string(c.text) + MACRO_CONTROL, "values");
  ASSERT_GE(run, 0) << errors();
  for (const expected_series& e : c.expected) {
    std::vector<float> saved = run_series(run, e.reference);
    ASSERT_GE(saved.size(), e.values.size()) << e.reference;
    for (size_t t = 0; t < e.values.size(); ++t) EXPECT_FLOAT_EQ(saved[t], e.values[t]) << e.reference << " at Time " << t;
  }
  close_loaded_run(run);
  EXPECT_EQ(errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, MacroRunTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<run_case>& info) { return info.param.name; });

struct refused_case {
  const char* name;
  std::string text;  // the whole model, control lines included
  int message;
};

std::string with_control(const std::string& text) { return text + MACRO_CONTROL; }
std::string initial_time(const std::string& equation) {
  return "x = 1 ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = " + equation + " ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
}

const refused_case REFUSED[] = {
    // Time starts at INITIAL TIME, so an INITIAL TIME that reads Time is a
    // cycle among the initial values.
    {"InitialTimeIsTime", initial_time("Time"), 540},
    {"InitialTimeDependsOnTime", initial_time("IF THEN ELSE(Time < 3, 0, 0.2)"), 540},
    {"MacroWithTooManyInputs", with_control(std::string(DOUBLE_MACRO) + "y = DOUBLE(1, 2) ~~|\n"), 468},
    {"MacroWithTooManyOutputs", with_control(std::string(ACCUM_MACRO) + "y = ACCUM(1 : z) ~~|\n"), 468},
    {"MacroCallingItself",
     with_control(":MACRO: LOOP(x)\nLOOP = LOOP(x) + 1 ~~|\n:END OF MACRO:\ny = LOOP(1) ~~|\n"), 470},
    {"MacroReadAsAValue", with_control(std::string(DOUBLE_MACRO) + "y = DOUBLE + 1 ~~|\n"), 467},
};

class MacroRefusedTest : public MacroRunTest {};

TEST_F(MacroRefusedTest, RefusedWithTheirMessage) {
  for (const refused_case& c : REFUSED) {
    SCOPED_TRACE(c.name);
    clear_shown_messages();
    int run = run_model(c.text, std::string("refused_") + c.name);
    EXPECT_LT(run, 0);
    if (run >= 0) close_loaded_run(run);
    EXPECT_TRUE(shown_number(c.message)) << errors();
  }
}

// A compiled call names the copy of the macro's result, and still shows as
// the call of the macro.
class MacroRenderTest : public MacroRunTest {};

TEST_F(MacroRenderTest, CompiledCallShowsTheMacro) {
  std::string text = std::string(DOUBLE_MACRO) + "r : r1, r2 ~~|\nbase[r] = 1, 2 ~~|\ny[r] = DOUBLE(base[r]) + 1 ~~|\n";
  ASSERT_EQ(load(write_model("render.qmf", settings_section(""), (text + MACRO_CONTROL).c_str())), 1);
  int32_t y = symtab_lookup(current_model, "y");
  ASSERT_NE(y, 0);
  render_capture capture;
  ASSERT_TRUE(print_equation_record(current_model, var_record(current_model, y)[VR_EQUATION]));
  std::string shown;
  for (char c : capture.text())
    if (c != ' ' && c != '\n' && c != '\t') shown += c;
  EXPECT_EQ(shown, "y[r]=DOUBLE(base[r])+1");
}

}  // namespace
