// The command exports called from two threads at once: the calls take turns
// (the worst case is waiting), and a command sent back into the engine from
// inside a call on the same thread still goes through.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/simulation/tests/started_engine.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* MODEL_TEXT =
    "stock = INTEG(inflow, 10) ~~|\ninflow = stock * 0.1 ~~|\n"
    "FINAL TIME = 50 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 0.25 ~~|\n";

class EngineThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_engine_fresh(&instance);
    if (HasFatalFailure()) return;
    std::vector<model_builder::build_error> errors;
    model_db model = model_builder::build_model_from_text(MODEL_TEXT, "grow.mdl", &errors, nullptr, {true});
    ASSERT_NE(model, 0u);
    std::string error;
    ASSERT_TRUE(model_builder::write_model_file(model, folder.file("grow.qmf"), "", &error)) << error;
    model_free(model);
  }
  void TearDown() override {
    question_responder = nullptr;
    stop_engine();
  }
  static int send(const std::string& text) { return z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0); }

  delvo_test::temp_dir folder;
  delvo_test::scoped_env log_env{"TREVIKERROR", folder.path()};
  int instance = 0;
};

TEST_F(EngineThreadsTest, TwoThreadsLoadAndRunModelsAtOnce) {
  constexpr int ROUNDS = 20;
  std::vector<int> results[2];
  auto work = [&](int who) {
    for (int round = 0; round < ROUNDS; ++round) {
      std::string run = folder.file("run" + std::to_string(who));
      results[who].push_back(send("SPECIAL>LOADMODEL|" + folder.file("grow.qmf") + "&SIMULATE>RUNNAME|" + run +
                                  "&MENU>RUN"));
      results[who].push_back(send("SIMULATE>SETVAL|FINAL TIME=" + std::to_string(10 + round)));
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  for (int who : {0, 1}) EXPECT_EQ(results[who], std::vector<int>(2 * ROUNDS, 1)) << "thread " << who;
}

TEST_F(EngineThreadsTest, ACommandSentBackFromInsideACallGoesThrough) {
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + folder.file("grow.qmf")), 1);
  int inner = -1;
  question_responder = [&](const std::string&) {
    inner = send("SIMULATE>RUNNAME|inner");
    return 1;
  };
  EXPECT_EQ(send("SPECIAL>ASKYESNO|Run it?"), 1);
  EXPECT_EQ(inner, 1);
}

}  // namespace
