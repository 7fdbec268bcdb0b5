// The payoff of runs against sums worked out by hand, and every input a run
// names either taking effect or stopping the run with its message.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/engine_start.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

intptr_t pointer(const void* p) { return reinterpret_cast<intptr_t>(p); }

// x runs from 1 to 5 in half steps; y misses the data of obs by 3 at every
// saved time.
const char* const PAYOFF_MODEL =
    "{UTF-8}\n"
    "x = Time + 1 ~~|\n"
    "y = 2 * Time + 3 ~~|\n"
    "s = 4 ~~|\n"
    "tab((0,0),(1,1)) ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 0.5 ~~|\n";

// The data run: obs = 2 Time, saved at 0, 1, 2, 3, 4.
const char* const DATA_MODEL =
    "{UTF-8}\n"
    "obs = 2 * Time ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

class PayoffRunTest : public CommandTest {
 protected:
  void SetUp() override {
    // Started as a host starts the engine, for the series entry.
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    std::string data_model = write_model("data.qmf", settings_section(""), DATA_MODEL);
    ASSERT_EQ(load(data_model), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("data") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    std::string model = write_model("payoff.qmf", settings_section(""), PAYOFF_MODEL);
    ASSERT_EQ(load(model), 1);
    clear_shown_messages();
  }
  std::string write_text(const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The payoff stored at byte 140 of a run file's header.
  float stored_payoff(const std::string& run) {
    std::string bytes = file_text(dir.file(run + ".qdf"));
    float value = -1;
    if (bytes.size() >= 144) std::memcpy(&value, bytes.data() + 140, 4);
    return value;
  }
  // The number that message 1095 showed, NaN when it was not shown.
  double shown_payoff() {
    std::string format = message_text(1095);
    std::string lead = format.substr(0, format.find('%'));
    for (const shown_message& m : shown_messages())
      if (m.text.compare(0, lead.size(), lead) == 0) return std::strtod(m.text.c_str() + lead.size(), nullptr);
    return std::nan("");
  }
  int instance = 0;

  int run_with_payoff(const std::string& payoff_text, const std::string& run = "scored") {
    write_text("p.qpd", payoff_text);
    clear_shown_messages();
    return run_command_text(("SIMULATE>DATA|" + dir.file("data.qdf") + "&SIMULATE>PAYOFF|" + dir.file("p.qpd") +
                             "&SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>RUN")
                                .c_str());
  }
};

TEST_F(PayoffRunTest, PayoffEqualsTheHandSum) {
  // log((2t+3)/(2t)) squared over t = 1..4; t = 0 has a datum of 0 (2685).
  double log_sum = 0;
  for (int t = 1; t <= 4; ++t) log_sum += std::pow(std::log((2.0 * t + 3) / (2.0 * t)), 2);
  struct payoff_case {
    const char* text;
    double payoff;
    int warning;  // a warning the run must show, 0 none
  };
  const payoff_case cases[] = {
      // Policy, all times: TIME STEP times x at 0, 0.5, ..., 4 (x = 1 ... 5).
      {"*P\nx/1\n", 0.5 * 27, 0},
      {"*PI\nx/2\n", 2 * 1, 0},
      {"*PF\nx/2\n", 2 * 5, 0},
      {"*PFL\nx/1\n", std::log(5.0), 0},
      {"*PO\nx / s\n", 4 * 0.5 * 27, 0},
      // Calibration against obs at the five saved times, y - obs = 3.
      {"*C\ny|obs/2\n", -5 * 36.0, 0},
      {"y|obs/2\n", -5 * 36.0, 0},
      {"*CK\ny|obs/4\n", -5 * (0.5 * std::log(4.0) + 0.5 * 9 / 4), 0},
      {"*CR\ny|obs/3\n", -5 * (std::log(3.0) + 1), 0},
      {"*CY\ny|obs/3\n", -5 * (std::log(3.0) + std::log(2.0)), 0},
      {"*CL\ny|obs/1\n", -log_sum, 2685},
      // Both kinds in one file, comments and a weight variable.
      {"! policy first\n*P\nx/1 ! all times\n*C\ny|obs/s\n", 0.5 * 27 - 5 * 144.0, 0},
  };
  int n = 0;
  for (const payoff_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string run = "r" + std::to_string(n++);
    ASSERT_EQ(run_with_payoff(c.text, run), 1) << shown_errors_text();
    EXPECT_NEAR(shown_payoff(), c.payoff, 1e-4 * std::max(1.0, std::fabs(c.payoff)));
    EXPECT_NEAR(stored_payoff(run), float(c.payoff), 1e-4 * std::max(1.0, std::fabs(c.payoff)));
    if (c.warning) EXPECT_TRUE(shown_number(c.warning)) << shown_errors_text(0);
    else EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
    // "payoff" through the series entry: one point at the last saved time.
    std::string path = dir.file(run + ".qdf");
    float times[4] = {}, values[4] = {};
    EXPECT_EQ(b8e4k2l1(pointer(path.c_str()), 0, 0, pointer("payoff"), 0, pointer(times), 4, pointer(values)), 1);
    EXPECT_EQ(times[0], 4.0f);
    EXPECT_NEAR(values[0], float(c.payoff), 1e-4 * std::max(1.0, std::fabs(c.payoff)));
  }
  // A variable the run stores is its series, not the payoff.
  float times[8] = {}, values[8] = {};
  EXPECT_EQ(b8e4k2l1(pointer(dir.file("r0.qdf").c_str()), 0, 0, pointer("y"), 0, pointer(times), 8, pointer(values)), 5);
  EXPECT_EQ(values[4], 11.0f);
}

TEST_F(PayoffRunTest, ZeroWeightOfAnErrorModelWarnsAndAddsNothing) {
  ASSERT_EQ(run_with_payoff("*CK\ny|obs/0\n"), 1) << shown_errors_text();
  EXPECT_TRUE(shown_number(2686));
  EXPECT_TRUE(std::isnan(shown_payoff())) << "a payoff of 0 is not reported";
  EXPECT_EQ(stored_payoff("scored"), 0.0f);
}

TEST_F(PayoffRunTest, FaultyLinesAreReportedAndTheRestRead) {
  // Read directly, so that the messages are not muted as in a plain run.
  struct line_case {
    const char* text;
    int message;
    size_t elements;
  };
  const line_case cases[] = {
      {"*Q\ny|obs/2\n", 2689, 1},
      {"*CZ\ny|obs/2\n", 2688, 1},
      {"*PZ\nx/2\n", 2687, 1},
      {"*P\nx/\nx/1\n", 1207, 2},
      {"*P\nnothing/1\nx/1\n", 1210, 1},
      {"*C\ny|missing/1\ny|obs/1\n", 1213, 1},
      {"! only a comment\n", 2690, 0},
  };
  int data_run = open_run_file(dir.file("data.qdf").c_str());
  ASSERT_GE(data_run, 0);
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    std::string path = write_text("lines.qpd", c.text);
    EXPECT_EQ(size_t(read_payoff_file(path.c_str(), {data_run})), c.elements);
    EXPECT_TRUE(shown_number(c.message)) << shown_errors_text(0);
  }
  clear_shown_messages();
  EXPECT_EQ(read_payoff_file(dir.file("absent.qpd").c_str(), {data_run}), 0);
  EXPECT_TRUE(shown_number(1206));
  clear_run_payoff();
}

// Each named input of MENU>RUN works or stops the run with its message;
// none gives a plain run reported as a success.
TEST_F(PayoffRunTest, EveryNamedInputWorksOrFails) {
  write_text("policy.qpd", "*P\nx/1\n");
  write_text("calibration.qpd", "*C\ny|obs/2\n");
  write_text("broken.qpd", "*C\ny|obs/2\n*Q\n");
  write_text("post.cmd", "SIMULATE>SETVAL|s=5\n");
  write_text("keep.lst", "! the list\ny\n");
  write_text("bad.lst", "nothing\n*LEVEL\n*other\nx\ntab\n");
  write_text("control.qsc", "200,M\n");
  struct input_case {
    const char* commands;
    int result;
    std::vector<int> messages;
    bool run_written;
  };
  const input_case cases[] = {
      {"SIMULATE>CHGFILE|nothere.cin", 0, {1182, 1102}, false},
      {"SIMULATE>PAYOFF|nothere.qpd", 1, {1104}, true},
      {"SIMULATE>PAYOFF|broken.qpd", 1, {1105}, true},
      {"SIMULATE>KALMAN|1&SIMULATE>PAYOFF|nothere.qpd", 0, {1106}, false},
      {"SIMULATE>KALMAN|1", 0, {1107}, false},
      {"SIMULATE>KALMAN|1&SIMULATE>PAYOFF|policy.qpd", 0, {699, 1108}, false},
      {"SIMULATE>KALMAN|1&SIMULATE>PAYOFF|calibration.qpd", 0, {700, 1108}, false},
      {"SIMULATE>SAVELIST|nothere.lst", 0, {1203}, false},
      {"SIMULATE>SAVELIST|bad.lst", 0, {1205, 1204}, false},
      {"SIMULATE>POSTPROCESS|nothere.cmd", 0, {227}, true},
      {"SIMULATE>SENSITIVITY|control.qsc&MENU>RUN_SENSITIVITY", 0, {1097}, false},
      {"SIMULATE>SENSSAVELIST|keep.lst&SIMULATE>SENSITIVITY|nothere.qsc&MENU>RUN_SENSITIVITY", 0, {1251}, false},
      {"SIMULATE>SENSSAVELIST|keep.lst&SIMULATE>SENSITIVITY|control.qsc&MENU>RUN_SENSITIVITY", 0, {1267}, false},
  };
  int n = 0;
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.commands);
    std::string run = "in" + std::to_string(n++);
    // Each case starts from the model's own settings.
    model_parts_of(current_model)->run = run_options{};
    clear_shown_messages();
    std::string text = std::string("SIMULATE>DATA|") + dir.file("data.qdf") + "&SIMULATE>RUNNAME|" + dir.file(run) +
                       "&" + c.commands;
    if (std::strstr(c.commands, "MENU>") == nullptr) text += "&MENU>RUN";
    EXPECT_EQ(run_command_text(text.c_str()), c.result);
    for (int message : c.messages) EXPECT_TRUE(shown_number(message)) << message << "\n" << shown_errors_text(0);
    EXPECT_EQ(vfile_exists(dir.file(run + ".qdf").c_str(), 1) != VF_ABSENT, c.run_written);
  }
}

TEST_F(PayoffRunTest, SaveListKeepsOnlyWhatItNames) {
  write_text("keep.lst", "! the list\ny\n");
  ASSERT_EQ(run_command_text(("SIMULATE>SAVELIST|" + dir.file("keep.lst") + "&SIMULATE>RUNNAME|" +
                              dir.file("listed") + "&MENU>RUN")
                                 .c_str()),
            1)
      << shown_errors_text();
  EXPECT_TRUE(shown_number(1055));
  int run = open_run_file(dir.file("listed.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(loaded_run_kind(run), 'P');
  EXPECT_EQ(run_series(run, "y"), (std::vector<float>{3, 5, 7, 9, 11}));
  // x, not named, keeps only its last value, as a constant would.
  int32_t slot = 0;
  EXPECT_EQ(run_variable_kind("x", run, &slot), 23);
  EXPECT_EQ(run_variable_kind("y", run, &slot), 17);
}

TEST_F(PayoffRunTest, PostProcessFileRuns) {
  write_text("post.cmd", "SIMULATE>SETVAL|s=5\n");
  ASSERT_EQ(run_command_text(("SIMULATE>POSTPROCESS|" + dir.file("post.cmd") + "&SIMULATE>RUNNAME|" +
                              dir.file("post") + "&MENU>RUN")
                                 .c_str()),
            1)
      << shown_errors_text();
  EXPECT_TRUE(shown_number(1078));
  EXPECT_EQ(value_of("s"), 5.0f) << "the post-process file set the coming run's value";
}

}  // namespace
