// A run that would replace an existing run file asks first, unless the run
// is started with the overwrite option (MENU>RUN|O, or the interface's start
// with its overwrite flag).
#include <string>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/ui_services.h"

namespace {

class RunFileReplaceTest : public CommandTest {
 protected:
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    load_test_model();
    engine_settings.macro_warning_new_over[3] = 1;
    // The lambda captures this, so it reads answer when a question comes, not when it is
    // installed: a test can switch between accepting and cancelling from one run to the next.
    question_responder = [this](const std::string& question) {
      questions.push_back(question);
      return answer;
    };
    run_file = dir.file("r.qdf");
    // RUNNAME gets the path without an extension, while run_file adds .qdf. The run name set here
    // also serves the later runs, which don't name theirs.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("r") + "&MENU>RUN").c_str()), 1);
    ASSERT_TRUE(questions.empty()) << "a new run file needs no question";
  }
  // A run of a changed constant: its file differs from the first.
  int run_again(const char* menu) {
    // The counter goes up before it is used, so the first call sends rate=1 and the second rate=2,
    // each followed by the given menu command.
    return run_command_text((std::string("SIMULATE>SETVAL|rate=") + std::to_string(++changes) + "&" + menu).c_str());
  }
  int instance = 0;
  int answer = 1;
  int changes = 0;
  std::vector<std::string> questions;
  std::string run_file;
};

TEST_F(RunFileReplaceTest, ACancelledQuestionKeepsTheOldRunFile) {
  const std::string before = file_text(run_file);
  answer = -1;
  EXPECT_EQ(run_again("MENU>RUN"), 0);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(file_text(run_file), before);

  answer = 1;
  EXPECT_EQ(run_again("MENU>RUN"), 1);
  // The list is not cleared between runs, so 2 means one question for each of the two attempts.
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_NE(file_text(run_file), before);
}

TEST_F(RunFileReplaceTest, TheOverwriteOptionReplacesWithoutAsking) {
  std::string before = file_text(run_file);
  EXPECT_EQ(run_again("MENU>RUN|O"), 1);
  EXPECT_NE(file_text(run_file), before);

  // The baseline is read again because the file was just replaced; 0.125 then differs from the
  // rate of 1 that run_again set.
  before = file_text(run_file);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0.125"), 1);
  ASSERT_EQ(c9s8w3e6(0, 0, 0, 1), 1) << "the interface's start with its overwrite flag";
  EXPECT_EQ(f8d3x2m1(0, 0, 0, 0), 1);
  EXPECT_NE(file_text(run_file), before);
  // Checked after both replacements, so it covers the menu option and the interface flag together.
  EXPECT_TRUE(questions.empty());

  answer = -1;
  EXPECT_EQ(c9s8w3e6(0, 0, 0, 0), 0) << "without it the question comes, and was cancelled";
  EXPECT_EQ(questions.size(), 1u);
}

}  // namespace
