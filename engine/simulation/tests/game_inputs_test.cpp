// Game input files: decisions due at their time markers, read between
// intervals, named as the run's change files, or played forward through the
// game; the running game's inputs written out and read back.
#include <fstream>
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/foundation/engine_start.h"
#include "engine/simulation/command_file.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/run_changes_markers.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

// A stock filled by a decision (a Game variable) and drained in proportion.
const char* const DECISION_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(order - outflow, 100) ~ Widget ~|\n"
    "order = GAME(10) ~ Widget/Month ~|\n"
    "outflow = stock * drain ~ Widget/Month ~|\n"
    "drain = 0.125 ~ 1/Month ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 0.5 ~ Month ~|\n";

// The decisions at their times: order is 20 from 0, 5 from 4 and 0 from 6.
const char* const DECISIONS_FILE =
    ":Time = 0\n"
    "order = 20\n"
    ":TIME>=4\n"
    "order = 5\n"
    ":time 6 ! the last decision\n"
    "order = 0\n";

class GameInputsTest : public CommandTest {
 protected:
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    game_interval = 0;
    std::string path = write_model("decide.qmf", settings_section(""), DECISION_MODEL);
    ASSERT_EQ(load(path), 1);
    decisions = write_text("decisions.gin", DECISIONS_FILE);
  }
  void TearDown() override {
    end_game();
    CommandTest::TearDown();
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }
  std::string write_text(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
    return dir.file(name);
  }
  std::string table(const std::string& run) { return run_table_text(dir.file(run).c_str()); }
  // Starts a game of intervals of 2 under the run name.
  void start(const std::string& run) {
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>GAME&GAME>GAMEINTERVAL|2"), 1);
  }
  void play_to_the_end() {
    while (game_state != 3) ASSERT_EQ(send("GAME>GAMEON"), 1) << game_stored_time();
  }
  // The reference game: the same decisions set by SETVAL before the
  // intervals that start at their times.
  void play_reference() {
    start("reference");
    while (game_state != 3) {
      const float t = game_stored_time();
      const char* order = t == 0 ? "20" : t == 4 ? "5" : t == 6 ? "0" : nullptr;
      if (order) {
        ASSERT_EQ(send(std::string("SIMULATE>SETVAL|order=") + order), 1);
      }
      ASSERT_EQ(send("GAME>GAMEON"), 1);
    }
    ASSERT_EQ(send("GAME>ENDGAME"), 1);
  }
  int instance = 0;
  std::string decisions;
};

TEST_F(GameInputsTest, TimeMarkersAreReadFromTheirLines) {
  struct row {
    const char* line;
    time_marker kind;
    double time;
  };
  const row rows[] = {
      {":Time = 4", time_marker::at, 4},      {":TIME<=2.5", time_marker::at, 2.5},
      {"  :time 6 ! note", time_marker::at, 6}, {":Time >= -1", time_marker::at, -1},
      {":Time = soon", time_marker::unreadable, 0}, {":TIME STEP = 1", time_marker::none, 0},
      {":NODATA stock", time_marker::none, 0},  {"Time = 3", time_marker::none, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    double time = 0;
    EXPECT_EQ(read_time_marker(r.line, &time), r.kind);
    if (r.kind == time_marker::at) {
      EXPECT_EQ(time, r.time);
    }
  }
}

// Named as the run's change file, the decisions apply at the start of the
// interval their marker falls on; played forward by READGVARS, the game
// advances from marker to marker. Both give the game decided by hand.
TEST_F(GameInputsTest, DecisionsAtTheirMarkersGiveTheGameDecidedByHand) {
  play_reference();
  const std::string reference = table("reference");
  ASSERT_NE(reference.find("\n10\t"), std::string::npos) << reference;

  ASSERT_EQ(send("SIMULATE>CHGFILE|" + decisions), 1);
  start("from_file");
  play_to_the_end();
  EXPECT_EQ(table("from_file"), reference);
  ASSERT_EQ(send("GAME>ENDGAME&SIMULATE>CHGFILE|"), 1);

  start("played");
  ASSERT_EQ(send("GAME>READGVARS|" + decisions + "|5"), 1);
  EXPECT_EQ(game_stored_time(), 5.0f) << "no further than the end time";
  EXPECT_EQ(value_of("order"), 5.0f) << "the decision of 6 is not due yet";
  ASSERT_EQ(send("GAME>BACKUP|4&GAME>READGVARS|" + decisions), 1);
  EXPECT_EQ(game_stored_time(), 6.0f) << "at the last marker";
  EXPECT_EQ(value_of("order"), 0.0f);
  play_to_the_end();
  EXPECT_EQ(table("played"), reference);
}

// The game input file written from a played game's run (WRITEGVARS) holds
// its decisions at their times, and a new game that reads it decides alike.
TEST_F(GameInputsTest, ARunsGameInputsReplayItsGame) {
  play_reference();
  const std::string reference = table("reference");
  ASSERT_EQ(send("GAME>WRITEGVARS|" + dir.file("reference.qdf") + "|" + dir.file("replay.gin")), 1)
      << delvo_test::shown_errors_text(0);
  EXPECT_EQ(file_text(dir.file("replay.gin")), ":Time=0\norder=20\n:Time=4\norder=5\n:Time=6\norder=0\n:Time=10\n");
  ASSERT_EQ(send("SIMULATE>CHGFILE|" + dir.file("replay.gin")), 1);
  start("replayed");
  play_to_the_end();
  EXPECT_EQ(table("replayed"), reference);
  ASSERT_EQ(send("GAME>ENDGAME&SIMULATE>CHGFILE|"), 1);
}

TEST_F(GameInputsTest, GameInputsApplyUpToTheFirstMarkerAfterTheGamesTime) {
  start("inputs");
  ASSERT_EQ(send("GAME>READGIN|" + decisions), 1);
  EXPECT_EQ(game_stored_time(), 0.0f);
  EXPECT_EQ(value_of("order"), 20.0f);
  ASSERT_EQ(send("GAME>GAMEON&GAME>GAMEON&GAME>GAMEON"), 1);
  ASSERT_EQ(send("GAME>READGIN|" + decisions), 1);
  EXPECT_EQ(value_of("order"), 0.0f) << "at 6 every decision is due";

  // A faulty line is reported, the rest still read.
  clear_shown_messages();
  const std::string faulty = write_text("faulty.gin", "order = x\n:Time = 0\ndrain = 0.5\n");
  EXPECT_EQ(send("GAME>READGIN|" + faulty), 0);
  EXPECT_TRUE(shown_number(233));
  EXPECT_EQ(value_of("drain"), 0.5f);
  EXPECT_EQ(send("GAME>ENDGAME&GAME>READGIN|" + decisions), 0) << "no game to take inputs";
}

TEST_F(GameInputsTest, WrittenGameInputsReadBackAsTheSameDecisions) {
  clear_shown_messages();
  EXPECT_EQ(send("GAME>WRITEGIN|" + dir.file("none.gin")), 0);
  EXPECT_TRUE(shown_number(1005));

  start("written");
  ASSERT_EQ(send("SIMULATE>SETVAL|order=7&GAME>GAMEON&GAME>WRITEGIN|" + dir.file("all.gin")), 1);
  EXPECT_EQ(file_text(dir.file("all.gin")), "! Game inputs at time 2\norder = 7\n");

  const std::string list = write_text("list.txt", "order\n! a note\ndrain\nno such name\n\n");
  ASSERT_EQ(send("GAME>WRITEGIN|" + dir.file("listed.gin") + "|" + list), 1);
  EXPECT_EQ(file_text(dir.file("listed.gin")),
            "! Game inputs at time 2\norder=7\n! a note\ndrain=0.125\nno such name=:NA:\n\n");

  ASSERT_EQ(send("SIMULATE>SETVAL|order=1"), 1);
  ASSERT_EQ(send("GAME>READGIN|" + dir.file("all.gin")), 1);
  EXPECT_EQ(value_of("order"), 7.0f);

  clear_shown_messages();
  EXPECT_EQ(send("GAME>WRITEGIN|" + dir.file("x.gin") + "|" + dir.file("missing.txt")), 0);
  EXPECT_TRUE(shown_number(1006));
  EXPECT_EQ(send("GAME>WRITEGIN|" + dir.file("no/such/folder.gin")), 0);
  EXPECT_TRUE(shown_number(1007));
}

// The GAME commands' own edge cases: what leaves the game as it was.
TEST_F(GameInputsTest, GameCommandsThatChangeNothing) {
  start("edges");
  struct row {
    const char* command;
    int result;
    const char* shown;  // a text that must have been shown, or null
  };
  const row rows[] = {
      {"GAME>GAMEINTERVAL|soon", 1, nullptr},
      {"GAME>GAMEINTERVAL", 1, nullptr},
      {"GAME>NEXTMOVE", 1, "Unknown GAME>NEXTMOVE"},
      {"GAME>WRITEGVARS|edges", 0, nullptr},
      {"GAME>READGVARS|" , 0, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    clear_shown_messages();
    EXPECT_EQ(send(r.command), r.result);
    if (r.shown) {
      EXPECT_TRUE(shown_text(r.shown));
    }
    EXPECT_EQ(game_interval, 2.0f);
    EXPECT_EQ(game_state, 4);
    EXPECT_EQ(game_stored_time(), 0.0f);
  }
  // A GAME command in a command file is refused there.
  clear_shown_messages();
  const std::string file = write_text("moves.cmd", "GAME>GAMEON\n");
  run_command_file(file.c_str(), 1);
  EXPECT_TRUE(shown_number(232));
  EXPECT_EQ(game_stored_time(), 0.0f) << "the game did not advance";
}

}  // namespace
