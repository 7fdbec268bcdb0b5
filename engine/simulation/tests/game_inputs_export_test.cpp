// The game input file written from a run's Game variables, through
// GAME>WRITEGVARS, and its refusals.
#include <string>

#include "engine/foundation/vfile.h"
#include "engine/simulation/game_inputs_export.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// Checks that a stored run's Game variables become a text file of time lines and changed values,
// and that a run or path that cannot serve is refused with a numbered message and no output file.
// Each test writes a model, loads it and runs it under a name in the test folder, because the
// export reads the stored run file. One test goes through the command, the other mostly calls the
// writer directly. In this model d1 is 0 before time 2 and 1 from then on, while d2 stays 3.
const char* const GIN_MODEL =
    "{UTF-8}\n"
    "d1 = GAME(STEP(1, 2)) ~~|\n"
    "d2 = GAME(3) ~~|\n"
    "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class GameInputsExportTest : public CommandTest {};

TEST_F(GameInputsExportTest, ChangesAreWrittenAtTheirTimes) {
  ASSERT_EQ(load(write_model("g.qmf", settings_section(""), GIN_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("g") + "&MENU>RUN").c_str()), 1) << shown_errors_text(0);
  ASSERT_EQ(run_command_text(("GAME>WRITEGVARS|" + dir.file("g.qdf") + "|" + dir.file("g.gin")).c_str()), 1)
      << shown_errors_text(0);
  // d2 never changes: written at the first time only; the last time changed
  // nothing, so a time line ends the file.
  EXPECT_EQ(file_text(dir.file("g.gin")), ":Time=0\nd1=0\nd2=3\n:Time=2\nd1=1\n:Time=4\n");
}

// d3 is missing until time 2: fewer points than d1.
const char* const UNEVEN_GIN_MODEL =
    "{UTF-8}\n"
    "d1 = GAME(STEP(1, 2)) ~~|\n"
    "d3 = GAME(IF THEN ELSE(Time >= 2, 1, :NA:)) ~~|\n"
    "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

// d4 and d5 hold three values each, but at different times.
const char* const SHIFTED_GIN_MODEL =
    "{UTF-8}\n"
    "d4 = GAME(IF THEN ELSE(Time >= 2, 1, :NA:)) ~~|\n"
    "d5 = GAME(IF THEN ELSE(Time <= 2, 1, :NA:)) ~~|\n"
    "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

// All four runs are stored before the first refusal is tried, since the cases name run files
// rather than the model loaded at that moment.
TEST_F(GameInputsExportTest, RefusalsReportTheirMessages) {
  ASSERT_EQ(load(write_model("plain.qmf", settings_section(""))), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("plain") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("uneven.qmf", settings_section(""), UNEVEN_GIN_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("uneven") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("shifted.qmf", settings_section(""), SHIFTED_GIN_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("shifted") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("g.qmf", settings_section(""), GIN_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("g") + "&MENU>RUN").c_str()), 1);
  struct refusal {
    std::string run, output;
    int message;
  };
  // The two 1966 cases differ: uneven has five points against three, while shifted has three
  // against three, at times 2 to 4 and 0 to 2, so comparing counts alone would accept it.
  const refusal cases[] = {
      {dir.file("absent.qdf"), dir.file("a.gin"), 1964},
      {dir.file("plain.qdf"), dir.file("b.gin"), 1968},
      {dir.file("g.qdf"), dir.file("no/such/folder/c.gin"), 1967},
      {dir.file("uneven.qdf"), dir.file("d.gin"), 1966},
      {dir.file("shifted.qdf"), dir.file("e.gin"), 1966},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.message);
    clear_shown_messages();
    int result = -1;
    // The result starts at -1 so that a writer left early through error recovery, before the
    // assignment, still counts as not having succeeded.
    run_with_error_recovery([&] { result = write_game_inputs(c.run.c_str(), c.output.c_str()); });
    EXPECT_NE(result, 1);
    EXPECT_TRUE(shown_number(c.message)) << shown_errors_text(0);
    EXPECT_EQ(vfile_exists(c.output.c_str(), 1), VF_ABSENT) << "nothing is written";
  }
  // Both arguments are needed.
  EXPECT_EQ(run_command_text(("GAME>WRITEGVARS|" + dir.file("g.qdf")).c_str()), 0);
}

}  // namespace
