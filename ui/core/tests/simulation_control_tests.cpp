// Runs, commands and values through the core object, against the stand-in
// general engine in the project's model folder (its calls logged): the run
// kinds and how often they step and notify, the game interval, the quiet
// level around sensitivity runs, subscripts, values and pseudo-variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/network_messages.h"
#include "ui/core/project.h"
#include "ui/core/tests/fake_engine_project.h"
#include "ui/core/value_manager.h"

namespace {

class SimulationControl : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    project = delvo_test::use_fake_engine_project(dir, core);
    core.value_manager = &values;
    core.screen_requests = [](int, intptr_t, void*) { return 1; };
    core.SyncEngineHost();
    ASSERT_EQ(core.GetEngine()->LoadEngine(), 1);
    lines();  // binding's own calls
  }
  void TearDown() override {
    core.Close();
    SetDelvoCore(nullptr);
  }
  // The engine's calls since the last look.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::ifstream in(log_path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::filesystem::remove(log_path);
    return out;
  }
  int count(const std::vector<std::string>& v, const std::string& what) {
    return int(std::count(v.begin(), v.end(), what));
  }
  int send(const char16_t* command) { return DelvoCommandProc(7, 0, const_cast<char16_t*>(command)); }

  delvo_test::temp_dir dir;
  std::string log_path = dir.file("engine.log");
  delvo_test::scoped_env log_env{"DELVO_FAKE_ENGINE_LOG", log_path};
  CProject* project = nullptr;
  CDelvoBase core;
  CValueManager values;
};

TEST_F(SimulationControl, IntervalRunsStepByTheGameInterval) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  project->fGameInterval = 2.5f;  // with TIME STEP 1: two steps an interval
  ASSERT_EQ(send(u"FAKE>DT|1"), 1);
  EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), 1);  // starts the stepped run
  std::vector<std::string> calls = lines();
  EXPECT_EQ(count(calls, "start 0 0 1"), 1);
  EXPECT_EQ(count(calls, "continue 1"), 0);
  EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), 1);
  calls = lines();
  EXPECT_EQ(count(calls, "continue 1"), 2);
  // GAME>BACKUP sends the interval as whole time steps.
  send(u"GAME>BACKUP");
  calls = lines();
  EXPECT_EQ(count(calls, "command GAME>GAMEINTERVAL|2.000000"), 1);
  // Kind 3 stops the stepped run: 1 once it is stopped.
  EXPECT_EQ(DelvoCommandProc(5, 3, nullptr), 1);
  EXPECT_EQ(count(lines(), "finish"), 1);
  EXPECT_EQ(core.GetEngineStatus(), 0);
}

TEST_F(SimulationControl, AnIntervalShorterThanATimeStepRunsOneStep) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  project->fGameInterval = 0.25f;
  send(u"FAKE>DT|1");
  DelvoCommandProc(5, 1, nullptr);
  lines();
  EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), 1);
  EXPECT_EQ(count(lines(), "continue 1"), 1);
  EXPECT_TRUE(plat_responder_log().empty()) << "no floating point error";
}

TEST_F(SimulationControl, NoticesFollowTheSaveStep) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  struct row {
    const char16_t* saveper;
    int notices;  // of 8 steps and the one after them
  };
  // SAVEPER 4 with TIME STEP 0.5: every 8 steps; SAVEPER 0: every step.
  const row rows[] = {{u"FAKE>SAVEPER|4", 2}, {u"FAKE>SAVEPER|0", 9}, {u"FAKE>SAVEPER|1", 5}};
  for (const row& r : rows) {
    SCOPED_TRACE(plat_utf16_to_utf8(r.saveper));
    send(u"FAKE>DT|0.5");
    send(r.saveper);
    project->fGameInterval = 4.0f;  // 8 steps of 0.5
    DelvoCommandProc(5, 3, nullptr);
    DelvoCommandProc(5, 1, nullptr);
    lines();
    int notices = 0;
    core.screen_requests = [&](int code, intptr_t sub, void*) {
      if (code == 106 && sub == 2) ++notices;
      return 1;
    };
    EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), 1);
    EXPECT_EQ(count(lines(), "continue 1"), 8);
    EXPECT_EQ(notices, r.notices);
  }
}

TEST_F(SimulationControl, RunToTheEndAndTheFinishedMessage) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  send(u"FAKE>DT|1");
  send(u"FAKE>SAVEPER|2");
  send(u"FAKE>FINAL|10");
  EXPECT_EQ(DelvoCommandProc(5, 2, nullptr), 1);
  std::vector<std::string> calls = lines();
  EXPECT_EQ(count(calls, "start 0 0 1"), 1);
  EXPECT_EQ(count(calls, "continue 2"), 5);  // in save steps up to FINAL TIME
  EXPECT_EQ(core.GetEngineStatus(), 0);
  // An interval run that reaches the end says so and answers 0.
  project->fGameInterval = 20.0f;
  DelvoCommandProc(5, 1, nullptr);
  EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), 0);
  const auto shown = plat_responder_log();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().text, u"The simulation has finished.");
}

TEST_F(SimulationControl, UnexpectedStatusIsAFloatingPointError) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  send(u"FAKE>STATUS|3");
  EXPECT_EQ(DelvoCommandProc(5, 1, nullptr), -1);
  const auto shown = plat_responder_log();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Floating point error.");
}

TEST_F(SimulationControl, FlexituneRun) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  EXPECT_EQ(DelvoCommandProc(5, 6, nullptr), 1);
  const std::vector<std::string> calls = lines();
  const std::vector<std::string> commands = {"command MENU>FLEXITUNE|O", "command FLEXITUNE>GO",
                                             "command FLEXITUNE>AUTO|1"};
  std::vector<std::string> sent;
  for (const auto& c : calls)
    if (c.rfind("command FLEXITUNE", 0) == 0 || c.rfind("command MENU>FLEXITUNE", 0) == 0) sent.push_back(c);
  EXPECT_EQ(sent, commands);
}

TEST_F(SimulationControl, CommandsAroundTheEngine) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  // The quiet level is 0 during a sensitivity run and 1 again after it,
  // also when the engine refuses it.
  send(u"MENU>RUN_SENSITIVITY|x");
  std::vector<std::string> calls = lines();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 3], "be_quiet 0");
  EXPECT_EQ(calls.back(), "be_quiet 1");
  // Subscript selections by lower-cased range name.
  send(u"SPECIAL>SUBSCRIPT|Region|NORTH");
  CString element;
  ASSERT_TRUE(core.SubscriptSelections().Lookup(u"region", element));
  EXPECT_EQ(element, CString(u"north"));
  // GAME>GAMEINTERVAL changes the project's interval; LOG>CREATE names the log.
  send(u"GAME>GAMEINTERVAL|3.5");
  EXPECT_FLOAT_EQ(project->fGameInterval, 3.5f);
  send(u"LOG>CREATE|changes");
  EXPECT_EQ(core.GetLogName(), CString(u"changes"));
  lines();
  DELVOVALUE set;
  set.strName = u"rate";
  set.fValue = 0.5f;
  EXPECT_EQ(DelvoCommandProc(108, reinterpret_cast<intptr_t>(&set), nullptr), 1);
  calls = lines();
  EXPECT_EQ(count(calls, "command SIMULATE>SETVAL|rate=0.500000"), 1);
  EXPECT_EQ(count(calls, "command LOG>MESSAGE|changes|rate=0.500000"), 1);
  EXPECT_EQ(count(calls, "command LOG>TIMESTAMP|changes"), 1);
  // NA is ignored: nothing sent.
  set.fValue = na_value();
  EXPECT_EQ(DelvoCommandProc(108, reinterpret_cast<intptr_t>(&set), nullptr), 0);
  EXPECT_TRUE(lines().empty());
}

// A value the network library sends (message kind 38) is set and logged
// through the core object, and the controls are told.
TEST_F(SimulationControl, NetworkValuesAreSetLoggedAndNotified) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  static std::vector<int>* notices = nullptr;
  std::vector<int> seen;
  notices = &seen;
  core.screen_requests = [](int code, intptr_t, void*) {
    notices->push_back(code);
    return 1;
  };
  send(u"LOG>CREATE|changes");
  lines();
  seen.clear();
  NETWORK_MESSAGE message;
  message.nKind = 38;
  message.strName = u"rate";
  message.fValue = 0.25f;
  ApplyNetworkMessage(message);
  const std::vector<std::string> calls = lines();
  EXPECT_EQ(count(calls, "command SIMULATE>SETVAL|rate=0.250000"), 1);
  EXPECT_EQ(count(calls, "command LOG>MESSAGE|changes|rate=0.250000"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 101), 1) << "the controls told once";
  notices = nullptr;
}

TEST_F(SimulationControl, ValuesAndPseudoVariables) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  struct row {
    const char16_t* name;
    int result;
    float value;
  };
  project->fGameInterval = 2.5f;
  const row rows[] = {
      {u"Population", 1, 2.5f},
      {u"@Population@", 1, 2.5f},  // one "@" at each end is dropped
      {u"\u00AB\u00ABDELVO\u00BBsim steps\u00BB", 1, 2.5f},
      {u"\u00AB\u00ABDELVO\u00BBnothing\u00BB", 0, na_value()},
      {u"Unknown", 0, na_value()},
  };
  for (const row& r : rows) {
    DELVOVALUE record;
    record.strName = r.name;
    EXPECT_EQ(DelvoCommandProc(107, reinterpret_cast<intptr_t>(&record), nullptr), r.result)
        << plat_utf16_to_utf8(r.name);
    EXPECT_EQ(record.fValue, r.value) << plat_utf16_to_utf8(r.name);
  }
}

TEST_F(SimulationControl, WatchedValuesAreRecordedByEveryStep) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  values.AddVariable(u"time");
  send(u"FAKE>DT|1");
  project->fGameInterval = 3.0f;
  DelvoCommandProc(5, 1, nullptr);
  DelvoCommandProc(5, 1, nullptr);
  EXPECT_EQ(values.GetValueAt(0, u"time"), 3.0f);
  EXPECT_EQ(values.GetValueAt(2, u"time"), 1.0f);
  EXPECT_EQ(values.GetValueAt(3, u"time"), na_value());
}

TEST_F(SimulationControl, AnExceptionInsideTheEngineAnswersMinusOne) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  EXPECT_EQ(send(u"FAKE>THROW"), -1);
  EXPECT_EQ(DelvoCommandProc(109, 14, nullptr), 0);  // the engine still answers
}

}  // namespace
