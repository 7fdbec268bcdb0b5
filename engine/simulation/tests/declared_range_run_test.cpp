// The range a model text declares after a variable's units reaches the range
// check of runs through the model file alone; change files mute the messages
// of the elements they name.
#include <fstream>

#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

// The range check's messages shown since they were last cleared.
std::vector<std::string> range_messages_shown() {
  std::vector<std::string> texts;
  for (const shown_message& m : shown_messages())
    if (m.text.find("its minimum") != std::string::npos || m.text.find("its maximum") != std::string::npos ||
        m.text.find("within its range") != std::string::npos)
      texts.push_back(m.text);
  return texts;
}

// The range messages shown are, in order, the expected ones.
void expect_range_messages(const std::vector<std::string>& expected) {
  const std::vector<std::string> texts = range_messages_shown();
  ASSERT_EQ(texts.size(), expected.size()) << delvo_test::shown_errors_text(0);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << texts[i];
}

class DeclaredRangeRunTest : public CommandTest {};

TEST_F(DeclaredRangeRunTest, ModelTextRangeIsCheckedDuringTheRun) {
  const std::string text =
      "x = IF THEN ELSE(Time = 4, 150, 50) ~ Dmnl [0,100] ~|\n"
      "at zero = IF THEN ELSE(Time = 2, -1, 0) ~ Dmnl [0,?] ~|\n"
      "free = Time * 1000 ~ Dmnl ~|\n"
      "FINAL TIME = 8 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";
  std::string path = write_model("ranged.qmf", settings_section(""), text.c_str());
  ASSERT_EQ(load(path), 1) << delvo_test::shown_errors_text(LEVEL_ERROR);
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("ranged") + "&MENU>RUN").c_str()), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  // A lower bound of 0 is a bound; a variable without a range is never checked.
  const std::vector<std::string> expected = {"At time 2 at zero is below its minimum",
                                             "At time 3 at zero is back within its range",
                                             "At time 4 x is above its maximum",
                                             "At time 5 x is back within its range"};
  expect_range_messages(expected);
}

TEST_F(DeclaredRangeRunTest, ChangeFileMutesTheRangeMessagesOfTheElementsItNames) {
  const std::string text =
      "region : north, south ~~|\n"
      "y[region] = IF THEN ELSE(Time = 4, 150, IF THEN ELSE(Time = 6, -5, 50)) ~ Dmnl [0,100] ~|\n"
      "FINAL TIME = 8 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";
  ASSERT_EQ(load(write_model("muted.qmf", settings_section(""), text.c_str())), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  // North's messages above the maximum are muted; south's below the minimum.
  std::ofstream(dir.file("mutes.cin")) << ":NOMSG\n:ABOVE y[north]\n:BELOW y[south]\n";
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>READCIN|" + dir.file("mutes") + "&SIMULATE>RUNNAME|" + dir.file("muted") +
                              "&MENU>RUN")
                                 .c_str()),
            1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  const std::vector<std::string> expected = {"At time 4 y[south] is above its maximum",
                                             "At time 5 y[south] is back within its range",
                                             "At time 6 y[north] is below its minimum",
                                             "At time 7 y[north] is back within its range"};
  expect_range_messages(expected);

  // The next run has no change file: every message is back.
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("again") + "&MENU>RUN").c_str()), 1);
  int range_messages = 0;
  for (const shown_message& m : shown_messages())
    range_messages += m.text.find("its minimum") != std::string::npos || m.text.find("its maximum") != std::string::npos;
  EXPECT_EQ(range_messages, 4);
}

}  // namespace
