// The command exports called from two threads at once: the calls take turns
// (the worst case is waiting), and a command sent back into the engine from
// inside a call on the same thread still goes through.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "tests/support/started_engine.h"
#include "engine/windows/ui_services.h"

namespace {

constexpr const char* MODEL_TEXT =
    "stock = INTEG(inflow, 10) ~~|\ninflow = stock * 0.1 ~~|\n"
    "FINAL TIME = 50 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 0.25 ~~|\n";

class EngineThreadsTest : public delvo_test::started_engine_test<> {
 protected:
  void SetUp() override {
    started_engine_test::SetUp();
    if (HasFatalFailure()) return;
    write_model(MODEL_TEXT, "grow");
    ASSERT_FALSE(HasFailure()) << "the model was not written";
  }
  void TearDown() override {
    question_responder = nullptr;
    started_engine_test::TearDown();
  }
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
