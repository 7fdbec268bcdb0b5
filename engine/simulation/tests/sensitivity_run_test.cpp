// Sensitivity runs through MENU>RUN_SENSITIVITY: the simulations each
// sampling kind makes, their values read back from the run file (the
// readers and the interface's twins), the sensitivity table, a simulation
// that fails half way, the stop question, faulty control files and damaged
// sensitivity blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "engine/simulation/sensitivity_table.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// The interface twins take addresses as plain integers, so a pointer passes through this cast. The
// integer does not own or extend the life of what it points to, so the pointed-to object must
// outlive the call.
intptr_t pointer(const void* p) { return reinterpret_cast<intptr_t>(p); }

// y = a Time + b and x = b + a Time as a level; g grows x2 by itself each
// step, so a large g overflows it at the second step.
const char* const SENS_MODEL =
    "{UTF-8}\n"
    "a = 1 ~~|\n"
    "b = 2 ~~|\n"
    "c = 5 ~~|\n"
    "g = 0.5 ~~|\n"
    "region : north, south, east ~~|\n"
    "p[region] = 1, 2, 3 ~~|\n"
    "limit[region] = 4, 5, 6 ~~|\n"
    "y = a * Time + b ~~|\n"
    "x = INTEG(a, b) ~~|\n"
    "x2 = INTEG(x2 * g, 1) ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// A test writes a control text, runs it through the command interpreter, opens the run file this
// leaves and reads the values back by variable name. The model is loaded afresh for each test, so
// base values such as a = 1 and b = 2 hold at its start.
class SensitivityRunTest : public CommandTest {
 protected:
  // The engine is attached and started before the base set-up and the model load. A failed ASSERT
  // here makes the test framework skip the test body, so the bodies can rely on a loaded model.
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("sens.qmf", settings_section(""), SENS_MODEL)), 1);
    // The save list leaves out a, b and g. A constant that a control file varies can still be read
    // back from the run without being listed; an unlisted constant that is not varied cannot.
    write_text("keep.lst", "y\nx\nx2\nc\n");
    clear_shown_messages();
  }
  // The start hook and the sensitivity settings are global, so they are reset here lest they carry
  // over into the next test.
  void TearDown() override {
    sim_start_callback = nullptr;
    clear_sensitivity_settings();
    CommandTest::TearDown();
  }
  // Binary mode keeps line ends and raw bytes as given, which the damaged run files depend on. The
  // temporary stream closes at the end of its statement, so the file is complete when the path is
  // returned.
  std::string write_text(const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs the control text as a sensitivity run named `run`; the command
  // result.
  int run_sensitivity(const std::string& control, const std::string& run = "sens") {
    write_text("control.qsc", control);
    clear_shown_messages();
    // The settings come first and MENU>RUN_SENSITIVITY last, because the run uses what the earlier
    // commands set. The save list is named again on each call, so a test may rewrite keep.lst
    // beforehand.
    return run_command_text(("SIMULATE>SENSSAVELIST|" + dir.file("keep.lst") + "&SIMULATE>SENSITIVITY|" +
                             dir.file("control.qsc") + "&SIMULATE>RUNNAME|" + dir.file(run) +
                             "&MENU>RUN_SENSITIVITY")
                                .c_str());
  }
  // The run name goes to the command without an extension, and .qdf is added here. A negative
  // result means the file was not opened.
  int open(const std::string& run = "sens") { return open_run_file(dir.file(run + ".qdf").c_str()); }
  // One value per simulation of a single-value entry.
  std::vector<float> singles(int run, const char* name) {
    // The outer vector runs over simulations and the inner one over values. The reader returns the
    // number of values per simulation, so 1 marks an entry stored once.
    std::vector<std::vector<float>> s;
    EXPECT_EQ(read_sensitivity_series(run, name, s), 1) << name;
    std::vector<float> out;
    // An empty simulation becomes -1, so the result keeps one entry per simulation and the
    // positions still match the simulation numbers.
    for (const std::vector<float>& v : s) out.push_back(v.empty() ? -1.0f : v[0]);
    return out;
  }
  int instance = 0;
};

// Splits the range into n equal strata and gives the middle of each: midpoints(10, 20, 5) is 11,
// 13, 15, 17, 19. The sum is done in double and narrowed to float last, and the tests compare the
// result exactly with the sampled values.
std::vector<float> midpoints(double min, double max, int n) {
  std::vector<float> m;
  for (int k = 0; k < n; ++k) m.push_back(float(min + (max - min) / n * (k + 0.5)));
  return m;
}

TEST_F(SensitivityRunTest, GridOfFiveOverTwoConstants) {
  // In a grid the leading number counts the strata of one parameter, not the simulations: 5 for
  // each of two parameters makes 5 x 5 = 25.
  ASSERT_EQ(run_sensitivity("5,G,99\na = RANDOM_UNIFORM(0, 1)\nb = RANDOM_UNIFORM(10, 20)\n"), 1)
      << shown_errors_text(0);
  const int run = open();
  ASSERT_GE(run, 0);
  EXPECT_EQ(loaded_run_kind(run), 'S');
  const std::vector<float> a = singles(run, "a"), b = singles(run, "b");
  ASSERT_EQ(a.size(), 25u);
  const std::vector<float> ma = midpoints(0, 1, 5), mb = midpoints(10, 20, 5);
  for (size_t s = 0; s < 25; ++s) {
    // Simulation 7, for example, has a = ma[2] = 0.5 and b = mb[1] = 13.
    EXPECT_EQ(a[s], ma[s % 5]) << s;  // the first parameter varies fastest
    EXPECT_EQ(b[s], mb[s / 5]) << s;
  }
  // c is saved once per simulation and never varied.
  EXPECT_EQ(singles(run, "c"), std::vector<float>(25, 5.0f));
  std::vector<std::vector<float>> y, x;
  // Saving at times 0 to 4 in steps of 1 gives five values per simulation.
  ASSERT_EQ(read_sensitivity_series(run, "y", y), 5);
  ASSERT_EQ(read_sensitivity_series(run, "x", x), 5);
  for (size_t s = 0; s < 25; ++s)
    for (int t = 0; t <= 4; ++t) {
      EXPECT_FLOAT_EQ(y[s][size_t(t)], a[s] * float(t) + b[s]) << s << " " << t;
      // The level adds the constant a once per unit step from b, so it follows the same line as y.
      // These results are calculated, hence the comparison with a rounding tolerance, while the
      // sampled constants above must match exactly.
      EXPECT_FLOAT_EQ(x[s][size_t(t)], a[s] * float(t) + b[s]) << s << " " << t;
    }
  // Not saved: nothing.
  std::vector<std::vector<float>> none;
  EXPECT_EQ(read_sensitivity_series(run, "g", none), 0);

  // The twins: values at a time across the simulations, and the run's own
  // series (the plain run made before the series).
  const std::string path = dir.file("sens.qdf");
  float values[32] = {};
  const float at = 2;
  // The time goes in by address and the 32 is the room in values. The result counts the
  // simulations that have a value at that time.
  ASSERT_EQ(m3k1q9e4(pointer("y"), 0, pointer(values), pointer(path.c_str()), pointer(&at), 32, 0, 0), 25);
  for (size_t s = 0; s < 25; ++s) EXPECT_FLOAT_EQ(values[s], a[s] * 2 + b[s]);
  float times[8] = {}, series[8] = {};
  ASSERT_EQ(b8e4k2l1(pointer(path.c_str()), 0, 0, pointer("y"), 0, pointer(times), 8, pointer(series)), 5);
  // These are the base values a = 1 and b = 2, so y = Time + 2, and no sampled value enters.
  EXPECT_EQ(std::vector<float>(series, series + 5), (std::vector<float>{2, 3, 4, 5, 6}));
}

TEST_F(SensitivityRunTest, LatinHypercubeUsesEveryStratumOnce) {
  // Here the leading number is the total: 50 simulations, with each parameter's range cut into 50
  // strata, however many parameters there are.
  ASSERT_EQ(run_sensitivity("50,L,99\na = RANDOM_UNIFORM(0, 1)\nb = RANDOM_UNIFORM(10, 20)\n"), 1)
      << shown_errors_text(0);
  const int run = open();
  ASSERT_GE(run, 0);
  for (const char* name : {"a", "b"}) {
    std::vector<float> v = singles(run, name);
    ASSERT_EQ(v.size(), 50u);
    // Sorting a copy keeps the drawn order for the last check. If the sorted values equal the
    // midpoints, no stratum was missed or used twice.
    std::vector<float> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, name[0] == 'a' ? midpoints(0, 1, 50) : midpoints(10, 20, 50)) << name;
    EXPECT_NE(v, sorted) << name << ": the strata are drawn in a random order";
  }
}

TEST_F(SensitivityRunTest, VectorsStepLikeAnOdometerOrOneAtATime) {
  struct vector_case {
    const char* control;
    std::vector<float> a, b;
  };
  // VECTOR(0, 1, 0.5) has the steps 0, 0.5 and 1, so two of them give 3 x 3 = 9 simulations under
  // M and 3 + 3 = 6 under U; the leading 10 does not set the count. In the U case the last three
  // values of a are its base value 1, which happens to equal its last step. In the final case b
  // stays at its base value 2, not at the 3 of its vector.
  const vector_case cases[] = {
      {"10,M\na = VECTOR(0, 1, 0.5)\nb = VECTOR(0, 1, 0.5)\n",
       {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1},
       {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}},
      // One parameter at a time, the other at its base value.
      {"10,U\na = VECTOR(0, 1, 0.5)\nb = VECTOR(0, 1, 0.5)\n", {0, 0.5, 1, 1, 1, 1}, {2, 2, 2, 0, 0.5, 1}},
      // A negative maximum keeps its last step.
      {"10,M\na = VECTOR(-2, -1, 0.5)\n", {-2, -1.5, -1}, {2, 2, 2}},
      {"10,U\na = VECTOR(-2, -1, 0.5)\n", {-2, -1.5, -1}, {2, 2, 2}},
      // A minimum equal to the maximum never varies.
      {"10,M\na = VECTOR(0, 1, 0.5)\nb = VECTOR(3, 3, 1)\n", {0, 0.5, 1}, {2, 2, 2}},
  };
  int n = 0;
  for (const vector_case& c : cases) {
    SCOPED_TRACE(c.control);
    const std::string name = "v" + std::to_string(n++);
    ASSERT_EQ(run_sensitivity(c.control, name), 1) << shown_errors_text(0);
    const int run = open(name);
    ASSERT_GE(run, 0);
    EXPECT_EQ(singles(run, "a"), c.a);
    // y starts at b in every simulation.
    std::vector<std::vector<float>> y;
    // b is not in the save list and some cases do not vary it, so it is checked through y, which
    // at time 0 is a * 0 + b.
    ASSERT_EQ(read_sensitivity_series(run, "y", y), 5);
    ASSERT_EQ(y.size(), c.b.size());
    for (size_t s = 0; s < y.size(); ++s) EXPECT_FLOAT_EQ(y[s][0], c.b[s]) << s;
  }
}

TEST_F(SensitivityRunTest, FileSamplingAndAFailedSimulationStoresNaAndGoesOn) {
  // The header names the parameters and each later line is one simulation, so three lines make
  // three simulations despite the leading 0 in the control text. With g = 1e30, x2 goes from 1 to
  // about 1e30 in the first step and would reach about 1e60 in the second, beyond the range of a
  // float.
  write_text("draws.tab", "g\ta\n0.1\t2\n1e30\n0.2\tnot\n");
  // The command still returns 1 although its second simulation fails.
  ASSERT_EQ(run_sensitivity("0,F,1,draws.tab\n"), 1) << shown_errors_text(0);
  EXPECT_TRUE(shown_number(1271)) << shown_errors_text(0);
  EXPECT_TRUE(shown_text("with sensitivity parameters:"));
  EXPECT_TRUE(shown_text("g = 1e+30"));
  const int run = open();
  ASSERT_GE(run, 0);
  EXPECT_EQ(singles(run, "g"), (std::vector<float>{0.1f, 1e30f, 0.2f}));
  // A field that is missing or does not read keeps the value before.
  EXPECT_EQ(singles(run, "a"), (std::vector<float>{2, 2, 2}));
  std::vector<std::vector<float>> x2;
  ASSERT_EQ(read_sensitivity_series(run, "x2", x2), 5);
  ASSERT_EQ(x2.size(), 3u);
  // Each step multiplies x2 by 1 + g, so four steps from 1 give 1.1 to the fourth power, about
  // 1.4641.
  EXPECT_FLOAT_EQ(x2[0][4], std::pow(1.1f, 4.0f));
  // The value at time 0 was saved before the overflow, so it survives the failure.
  EXPECT_FALSE(is_na(x2[1][0]));
  EXPECT_TRUE(is_na(x2[1][4])) << "the rest of the failed simulation is missing";
  EXPECT_FLOAT_EQ(x2[2][4], std::pow(1.2f, 4.0f));
  // Values at a time leave the missing ones out.
  float values[8] = {};
  // Three simulations were made, but the failed one has no value at time 4, which leaves two.
  EXPECT_EQ(read_sensitivity_at_time(run, "x2", "Time", 4, values, 8), 2);
}

TEST_F(SensitivityRunTest, StopQuestionEndsTheSeriesWithTheSimulationsRun) {
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    static int bodies;
    // A static can be used in the hook without a capture. It outlives the loop round, so it is set
    // back to 0 for each answer.
    bodies = 0;
    // The plain run is the first body; the request comes during the second
    // simulation of the series.
    sim_start_callback = [](int when) -> int {
      // Body 1 is the plain run, body 2 the first simulation and body 3 the second, so the request
      // falls within the second simulation.
      if (when == 0 && ++bodies == 3) stop_request = 1;
      return 1;
    };
    int asked = 0;
    question_responder = [&](const std::string&) {
      ++asked;
      return answer;
    };
    const std::string name = answer ? "stopped" : "went_on";
    run_sensitivity("10,M\na = VECTOR(0, 4, 1)\n", name);
    // One request gives one question, even when the answer is to go on.
    EXPECT_EQ(asked, 1);
    const int run = open(name);
    ASSERT_GE(run, 0);
    // VECTOR(0, 4, 1) has five steps. Answer 1 ends the series but keeps the simulation during
    // which the request came, so two remain; answer 0 lets all five be made.
    EXPECT_EQ(singles(run, "a").size(), answer ? 2u : 5u);
    sim_start_callback = nullptr;
    // The responder refers to asked and answer of this round, so it must not be called once the
    // round is over.
    question_responder = nullptr;
  }
}

// Each faulty line gives its message at the line and the rest is still read.
TEST_F(SensitivityRunTest, FaultyControlLinesAreReportedAndSkipped) {
  write_text("empty.tab", "");
  // y is a variable rather than a constant and nothing is not in the model, so this one header
  // gives two different messages. It appears in two cases below because a case checks a single
  // message.
  write_text("names.tab", "y\tnothing\n");
  write_text("good.tab", "a\tb\n1\t2\n");
  // A message of 0 means that no error at all may be shown. The parameter count is what remains
  // after the faulty line is dropped.
  struct control_case {
    const char* text;
    int message;
    size_t parameters;
  };
  // Most cases pair one fault with a correct line for b, so the count of 1 shows that reading went
  // on past the fault, or past a faulty header. The element case counts three elements of p plus
  // b, which makes 4.
  const control_case cases[] = {
      {"b = RANDOM_UNIFORM(10, 20)\na RANDOM_UNIFORM(0, 1)\n", 1266, 1},
      {"a = RANDOM_UNIFROM(0, 1)\nb = RANDOM_UNIFORM(10, 20)\n", 1259, 1},
      {"a = RANDOM_UNIFORM(0, )\nb = RANDOM_UNIFORM(10, 20)\n", 1260, 1},
      {"a = RANDOM_UNIFORM(0, 1, 2)\nb = RANDOM_UNIFORM(10, 20)\n", 1261, 1},
      {"a = RANDOM_UNIFORM(p, 1)\nb = RANDOM_UNIFORM(10, 20)\n", 1263, 1},
      {"a = RANDOM_UNIFORM(0, nothing)\nb = RANDOM_UNIFORM(10, 20)\n", 1264, 1},
      {"y = RANDOM_UNIFORM(0, 1)\nb = RANDOM_UNIFORM(10, 20)\n", 1265, 1},
      {"x = RANDOM_UNIFORM(0, 1)\nb = RANDOM_UNIFORM(10, 20)\n", 1265, 1},
      {"10,X\nb = RANDOM_UNIFORM(10, 20)\n", 1252, 1},
      {"10,M,abc\nb = RANDOM_UNIFORM(10, 20)\n", 1253, 1},
      {"10,M\n", 1267, 0},
      {"10,F,1\n", 1254, 0},
      {"10,F,1,absent.tab\n", 1255, 0},
      {"10,F,1,empty.tab\n", 1256, 0},
      {"10,F,1,names.tab\n", 1257, 0},
      {"10,F,1,names.tab\n", 1258, 0},
      // One parameter per element, each with its own element of an argument.
      {"p[region] = RANDOM_UNIFORM(0, limit)\nb = RANDOM_NORMAL(0, 5, 2, 1)\n", 0, 4},
      {"10,F,1,good.tab\n", 0, 2},
  };
  model_parts* parts = model_parts_of(current_model);
  // The control reader marks slots in an array with one byte per model slot, so the array must be
  // sized from the loaded model.
  const int32_t slots = int32_t(parts->slot_kinds.size());
  for (const control_case& c : cases) {
    SCOPED_TRACE(c.text);
    write_text("faulty.qsc", c.text);
    clear_shown_messages();
    std::vector<uint8_t> marks(size_t(slots), 0);
    // This reads the control file directly, with no simulation made.
    read_sensitivity_control(dir.file("faulty.qsc").c_str(), marks.data(), slots);
    if (c.message) EXPECT_TRUE(shown_number(c.message)) << c.message << "\n" << shown_errors_text(0);
    else EXPECT_EQ(message_level_counts[LEVEL_ERROR], 0u) << shown_errors_text(0);
    EXPECT_EQ(sens_settings.params.size(), c.parameters);
    // The parameter list, the slot marks and the index must agree: one marked slot per parameter,
    // and an index only when there is at least one parameter.
    EXPECT_EQ(size_t(std::count(marks.begin(), marks.end(), SENS_MARK_PARAMETER)), c.parameters);
    EXPECT_EQ(sens_settings.index.built, c.parameters > 0);
    clear_sensitivity_settings();
    // The cases that expect no error check the running count, so the errors of earlier cases must
    // be cleared from it.
    reset_message_counts();
  }
  // The limits of each element go with it.
  write_text("elements.qsc", "p[region] = RANDOM_UNIFORM(0, limit)\n");
  std::vector<uint8_t> marks(size_t(slots), 0);
  read_sensitivity_control(dir.file("elements.qsc").c_str(), marks.data(), slots);
  ASSERT_EQ(sens_settings.params.size(), 3u);
  // The elements follow the order north, south, east, so params[2] belongs to p[east] and its
  // second argument must point at the slot of limit[east]. The argument is held as a slot and not
  // just as the number 6.
  EXPECT_EQ(sens_settings.params[2].args[1].slot, resolve_reference_slot(current_model, "limit[east]").slot);
  // A header whose first line holds "=" is a parameter line: 200 multivariate
  // simulations with seed 1234.
  write_text("plain.qsc", "a = RANDOM_UNIFORM(0, 1)\n");
  read_sensitivity_control(dir.file("plain.qsc").c_str(), marks.data(), slots);
  EXPECT_EQ(sens_settings.simulations, 200u);
  EXPECT_EQ(sens_settings.sampling, SENS_MULTIVARIATE);
  EXPECT_EQ(sens_settings.noise_seed, 1234);
}

TEST_F(SensitivityRunTest, MissingControlFileOrSaveListStopsTheRun) {
  // The command is spelled out because run_sensitivity writes its own control file and names
  // keep.lst, so it cannot leave either one absent.
  EXPECT_EQ(run_command_text(("SIMULATE>SENSSAVELIST|" + dir.file("keep.lst") + "&SIMULATE>SENSITIVITY|" +
                              dir.file("absent.qsc") + "&SIMULATE>RUNNAME|" + dir.file("none") +
                              "&MENU>RUN_SENSITIVITY")
                                 .c_str()),
            0);
  EXPECT_TRUE(shown_number(1251));
  write_text("control.qsc", "a = RANDOM_UNIFORM(0, 1)\n");
  // Without this, messages from the first command could be taken for those of the second.
  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SIMULATE>SENSSAVELIST|" + dir.file("absent.lst") + "&SIMULATE>SENSITIVITY|" +
                              dir.file("control.qsc") + "&SIMULATE>RUNNAME|" + dir.file("none") +
                              "&MENU>RUN_SENSITIVITY")
                                 .c_str()),
            0);
  EXPECT_TRUE(shown_number(1203));
  // Both commands use the same run name, so this one check shows that neither left a run file.
  EXPECT_EQ(vfile_exists(dir.file("none.qdf").c_str(), 1), VF_ABSENT);
}

// ---- the sensitivity table ----

std::string cells(const std::vector<std::string>& v) {
  std::string line;
  // The tab goes before each cell but the first, so a line has no trailing tab unless its last
  // cell is empty.
  for (size_t k = 0; k < v.size(); ++k) line += (k ? "\t" : "") + v[k];
  return line + "\n";
}
// Gives a number at the six significant digits of %g. The expected tables are built from values
// read back and printed this way, so they match the exported text and not the full float.
std::string g(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", double(v));
  return buffer;
}

TEST_F(SensitivityRunTest, TableInItsFourLayoutsEqualsWhatWasReadBack) {
  // Three simulations of one constant (a) and one series (x of five times);
  // c and the others are saved too.
  write_text("keep.lst", "x\n");
  // With b = 2 the series x is 2 to 6 for a = 1, then 2, 4, 6, 8, 10 for a = 2, and 2, 5, 8, 11,
  // 14 for a = 3. The varied a is stored though keep.lst now names x alone.
  write_text("draws.tab", "a\n1\n2\n3\n");
  ASSERT_EQ(run_sensitivity("0,F,1,draws.tab\n"), 1) << shown_errors_text(0);
  const int run = open();
  ASSERT_GE(run, 0);
  const std::vector<float> a = singles(run, "a");
  std::vector<std::vector<float>> x;
  ASSERT_EQ(read_sensitivity_series(run, "x", x), 5);
  ASSERT_EQ(a.size(), 3u);
  // The heading words come from the message table, so the expected text follows its wording.
  const std::string sim = message_text(1961), time = message_text(1962);
  // One line per variable and saved time, one column per simulation. The labels count saved times
  // from 1, so T1 is time 0.
  std::string plain = cells({sim, "1", "2", "3"}) + cells({"a", g(a[0]), g(a[1]), g(a[2])});
  for (int t = 0; t < 5; ++t)
    plain += cells({"T" + std::to_string(t + 1) + " x", g(x[0][t]), g(x[1][t]), g(x[2][t])});
  // A series shrinks to its value at the last saved time, here 6, 10 and 14 for x.
  std::string final_only = cells({sim, "1", "2", "3"}) + cells({"a", g(a[0]), g(a[1]), g(a[2])}) +
                           cells({"x", g(x[0][4]), g(x[1][4]), g(x[2][4])});
  // The table is turned round: one line per simulation, with the saved times of x as columns.
  std::string per_simulation = sim + "\ta";
  for (int t = 0; t < 5; ++t) per_simulation += "\tx[T" + std::to_string(t + 1) + "]";
  per_simulation += "\n";
  for (int s = 0; s < 3; ++s) {
    std::vector<std::string> line{std::to_string(s + 1), g(a[s])};
    for (int t = 0; t < 5; ++t) line.push_back(g(x[s][t]));
    per_simulation += cells(line);
  }
  std::string times_across = cells({time, "0", "1", "2", "3", "4"});
  for (int s = 0; s < 3; ++s) {
    const std::string i = std::to_string(s + 1);
    // A constant has a single cell under the first time, and its line ends there without empty
    // cells.
    times_across += cells({"S" + i + " a", g(a[s])});
    std::vector<std::string> line{"S" + i + " x"};
    for (int t = 0; t < 5; ++t) line.push_back(g(x[s][t]));
    times_across += cells(line);
  }
  std::string both = time;
  for (int s = 0; s < 3; ++s) both += "\tS" + std::to_string(s + 1) + " a\tS" + std::to_string(s + 1) + " x";
  both += "\n";
  for (int t = 0; t < 5; ++t) {
    std::vector<std::string> line{std::to_string(t)};
    for (int s = 0; s < 3; ++s) {
      // The constant stands at the first time; the empty cells after it keep the x columns in
      // line.
      line.push_back(t == 0 ? g(a[s]) : "");
      line.push_back(g(x[s][t]));
    }
    both += cells(line);
  }
  struct layout {
    const char* options;
    std::string text;
  };
  // With "!" the other two marks change nothing, so "!#[" gives the same text as "!" alone.
  const layout layouts[] = {
      {"", plain}, {"!", final_only}, {"!#[", final_only}, {"*[", per_simulation}, {"#", times_across}, {"#*", both},
  };
  int n = 0;
  for (const layout& l : layouts) {
    SCOPED_TRACE(l.options);
    const std::string out = dir.file("table" + std::to_string(n++) + ".tab");
    ASSERT_EQ(export_sensitivity_table_with({dir.file("sens.qdf"), out, l.options}), 1);
    EXPECT_EQ(file_text(out), l.text);
  }
  // The menu command takes the same arguments.
  ASSERT_EQ(run_command_text(("MENU>SENS2TAB|" + dir.file("sens.qdf") + "|" + dir.file("menu.tab") + "|#").c_str()),
            1);
  EXPECT_EQ(file_text(dir.file("menu.tab")), times_across);
  // A plain run has no table.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("plain") + "&MENU>RUN").c_str()), 1);
  EXPECT_EQ(export_sensitivity_table_with({dir.file("plain.qdf"), dir.file("none.tab"), ""}), 0);
  // An output that cannot be created: 1960.
  clear_shown_messages();
  EXPECT_EQ(export_sensitivity_table_with({dir.file("sens.qdf"), dir.file("no/such/folder/t.tab"), ""}), 0);
  EXPECT_TRUE(shown_number(1960));
}

// Sensitivity blocks whose counts, slots or data start do not fit the file
// or the model are refused by every reader, never read past.
TEST_F(SensitivityRunTest, DamagedBlocksAreRefused) {
  ASSERT_EQ(run_sensitivity("3,G\na = RANDOM_UNIFORM(0, 1)\n"), 1) << shown_errors_text(0);
  const std::string good = file_text(dir.file("sens.qdf"));
  ASSERT_GE(good.size(), 164u);
  // The four bytes at offset 104 give the place of the sensitivity block, counted from the start
  // of the file.
  const uint32_t block = get_le32(reinterpret_cast<const uint8_t*>(good.data()) + 104);
  // The furthest damage is four bytes wide at offset 32 of the block, so 36 bytes must lie within
  // the file before anything is overwritten.
  ASSERT_LT(block + 36, good.size());
  struct damage {
    const char* what;
    uint32_t at;  // within the block
    int width;
    uint32_t value;
  };
  // The offsets count from the start of the block, whose slot list begins at 32. The data start
  // counts from the start of the file, so block + 32 makes the data overlap that list. Values such
  // as 0x80000000 and 0xFFFFFFFF are negative when read as signed.
  const damage damages[] = {
      {"simulations beyond the file", 0, 4, 0x7FFFFFFF},
      {"negative simulations", 0, 4, 0x80000000},
      {"saved times beyond the file", 4, 4, 0x00FFFFFF},
      {"data start beyond the file", 8, 4, 0xFFFFFF00},
      {"data start over the slot list", 8, 4, block + 32},
      {"singles beyond the file", 26, 2, 0xFFFF},
      {"series beyond the file", 28, 2, 0xFFFF},
      {"a slot beyond the model", 32, 4, 100000},
      {"a negative slot", 32, 4, 0xFFFFFFFF},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each case starts from the good bytes, so exactly one field is damaged at a time.
    std::string bytes = good;
    uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data()) + block + d.at;
    if (d.width == 4) put_le32(p, d.value);
    else put_le16(p, uint16_t(d.value));
    const std::string name = "damaged";
    write_text(name + ".qdf", bytes);
    const int run = open(name);
    if (run < 0) continue;  // refused at the door is fine too
    std::vector<std::vector<float>> s;
    EXPECT_EQ(read_sensitivity_series(run, "a", s), 0);
    EXPECT_EQ(read_sensitivity_series(run, "y", s), 0);
    float values[8];
    EXPECT_EQ(read_sensitivity_at_time(run, "y", "Time", 1, values, 8), 0);
    // The next round writes another file under the same name, so this run is closed first. The
    // export below is given the path and not the loaded run.
    close_loaded_run(run);
    EXPECT_EQ(export_sensitivity_table_with({dir.file(name + ".qdf"), dir.file("damaged.tab"), ""}), 0);
  }
  // The file itself was good.
  const int run = open();
  std::vector<std::vector<float>> s;
  // Reading the undamaged file with the same reader shows that the refusals above come from the
  // changed bytes.
  EXPECT_EQ(read_sensitivity_series(run, "a", s), 1);
  EXPECT_EQ(s.size(), 3u);
}

}  // namespace
