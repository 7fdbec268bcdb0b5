// Games: played through GAME commands and through the stepped-run twins as
// Delvo drives them, stepped back, continued from their stored run, and the
// refusals of game mode.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_scanf.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

// A stock filled by a decision (a Game variable) and drained in proportion.
const char* const GAME_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(order - outflow, 100) ~ Widget ~|\n"
    "order = GAME(10) ~ Widget/Month ~|\n"
    "outflow = stock * drain ~ Widget/Month ~|\n"
    "drain = 0.125 ~ 1/Month ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 0.5 ~ Month ~|\n";

// Random inputs summed up over the run.
const char* const RANDOM_GAME_MODEL =
    "{UTF-8}\n"
    "total = INTEG(noise + order, 0) ~~|\n"
    "noise = RANDOM UNIFORM(0, 1, 0) ~~|\n"
    "order = GAME(1) ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 0.5 ~~|\n";

// A queue that cannot be stepped back.
const char* const QUEUE_GAME_MODEL =
    "{UTF-8}\n"
    "arrived = DELAY FIXED(order, 2, 0) ~~|\n"
    "order = GAME(3) ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

intptr_t arg(const void* p) { return reinterpret_cast<intptr_t>(p); }

class GameTest : public CommandTest {
 protected:
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    game_interval = 0;
  }
  void TearDown() override {
    if (run_phase != 0) f8d3x2m1(0, 0, 0, 0);
    end_game();
    CommandTest::TearDown();
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }
  void load_model(const char* text, const std::string& name = "game.qmf") {
    ASSERT_EQ(load(write_model(name, settings_section(""), text)), 1);
  }
  int32_t status() { return b4s8w9c2(0, 0, 0, 0); }
  std::string table(const char* run) { return run_table_text(dir.file(run).c_str()); }
  int instance = 0;
};

// The decisions of the reference game: before the intervals starting at
// these times, order takes the value.
struct decision {
  float time;
  float order;
};
const decision DECISIONS[] = {{0, 20}, {4, 5}, {6, 0}};

// Sets the decision due at the game's stored time, if any.
void decide(int (*send)(const char*)) {
  for (const decision& d : DECISIONS)
    if (game_stored_time() == d.time) {
      ASSERT_EQ(send(("SIMULATE>SETVAL|order=" + std::to_string(d.order)).c_str()), 1);
    }
}

int send_text(const char* text) { return run_command_text(text); }

TEST_F(GameTest, AGameSteppedBackAndContinuedFromItsRunEqualsAnUninterruptedOne) {
  load_model(GAME_MODEL);
  const float stock_before = model_value_of("stock");
  // The reference: intervals of 2 from 0 to 10, a decision before some.
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("reference") + "&MENU>GAME"), 1);
  EXPECT_EQ(game_state, 4) << "waiting at its first point";
  EXPECT_EQ(game_interval, 0.5f) << "no GAME INTERVAL, SAVEPER: the time step";
  ASSERT_EQ(send("GAME>GAMEINTERVAL|2"), 1);
  while (game_state != 3) {
    decide(send_text);
    ASSERT_EQ(send("GAME>GAMEON"), 1) << game_stored_time();
  }
  EXPECT_EQ(game_stored_time(), 10.0f);
  EXPECT_EQ(send("GAME>GAMEON"), 0) << "past FINAL TIME";
  EXPECT_TRUE(shown_number(613));
  const std::string reference = table("reference");
  ASSERT_NE(reference.find("\n10\t"), std::string::npos) << reference;
  EXPECT_EQ(displayed_runs().front(), dir.file("reference.qdf"));
  // The game's file is in the stepped form, with room for every saving time
  // from 0 to 10 by 0.5 and two more, continued in place interval by
  // interval.
  const std::string bytes = dir.read("reference.qdf");
  ASSERT_GT(bytes.size(), 164u);
  EXPECT_EQ(bytes[160], 1) << "full-length records";
  EXPECT_EQ(get_le32(reinterpret_cast<const uint8_t*>(bytes.data()) + 120), 22u) << "the capacity";
  EXPECT_EQ(model_value_of("stock"), stock_before) << "the loaded model keeps its values";
  ASSERT_EQ(send("GAME>ENDGAME"), 1);
  EXPECT_EQ(game_state, 0);

  // The same game with a wrong decision at 6 taken back, then ended at 6
  // and continued from its run file in an engine that forgot the game.
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("played") + "&MENU>GAME&GAME>GAMEINTERVAL|2"), 1);
  while (game_stored_time() < 6) {
    decide(send_text);
    ASSERT_EQ(send("GAME>GAMEON"), 1);
  }
  ASSERT_EQ(send("SIMULATE>SETVAL|order=99&GAME>GAMEON"), 1);
  EXPECT_EQ(game_stored_time(), 8.0f);
  ASSERT_EQ(send("GAME>BACKUP"), 1);
  EXPECT_EQ(game_stored_time(), 6.0f);
  EXPECT_EQ(game_state, 2);
  EXPECT_EQ(value_of("order"), 99.0f) << "the decision taken at 6";
  ASSERT_EQ(send("GAME>BACKUP|4"), 1);
  EXPECT_EQ(game_stored_time(), 4.0f);
  decide(send_text);
  ASSERT_EQ(send("GAME>GAMEON"), 1);
  EXPECT_EQ(game_stored_time(), 6.0f);
  ASSERT_EQ(send("GAME>ENDGAME"), 1);
  // The same file loaded again: writing it anew would give the model a new
  // stamp, and the run would rightly belong to another model.
  ASSERT_EQ(load(dir.file("game.qmf")), 1);
  EXPECT_TRUE(is_na(game_stored_time())) << "no stored state";
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("played") + "&GAME>RELOAD&MENU>GAME"), 1);
  EXPECT_EQ(game_state, 2);
  EXPECT_EQ(game_stored_time(), 6.0f);
  ASSERT_EQ(send("GAME>GAMEINTERVAL|2"), 1);
  while (game_state != 3) {
    decide(send_text);
    ASSERT_EQ(send("GAME>GAMEON"), 1);
  }
  EXPECT_EQ(table("played"), reference);
}

// Delvo's game: the start in mode 1, then at status 5 the interval, the
// continuation in mode 2, n steps and the finish, with decisions between.
TEST_F(GameTest, DelvosGameThroughTheTwinsEqualsTheCommandGame) {
  load_model(GAME_MODEL);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("commands") + "&MENU>GAME&GAME>GAMEINTERVAL|2"), 1);
  while (game_state != 3) {
    decide(send_text);
    ASSERT_EQ(send("GAME>GAMEON"), 1);
  }
  ASSERT_EQ(z8w2e4k5(arg("GAME>ENDGAME"), 0, 0), 1);
  EXPECT_EQ(status(), 0);

  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("twins")), 1);
  ASSERT_EQ(m1e3q7p4(1, 0, 0, 1), 1);
  EXPECT_EQ(status(), 5) << "a game between its intervals";
  EXPECT_EQ(f8d3x2m1(0, 0, 0, 0), -1) << "no run under way to finish";
  const int steps = 4;  // an interval of 2 in time steps of 0.5
  int last = 1;
  while (status() == 5) {
    decide(send_text);
    ASSERT_EQ(z8w2e4k5(arg("GAME>GAMEINTERVAL|2.000000"), 0, 0), 1);
    ASSERT_EQ(c9s8w3e6(0, 2, 0, 1), 1);
    EXPECT_EQ(status(), 1) << "an interval open for steps";
    for (int i = 0; i < steps && last == 1; ++i) last = v8m2u9w1(0, 1, 0, 0);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(p1z3w5m2(0, 0, 0, 0), 1);
  }
  EXPECT_EQ(last, 0) << "the last step reached FINAL TIME";
  EXPECT_EQ(status(), 0) << "the game ended with its time";
  EXPECT_EQ(table("twins"), table("commands"));
  EXPECT_EQ(c9s8w3e6(0, 2, 0, 1), 0) << "no game to continue";
}

// Delvo's game run to the end: after the start in mode 1, every round stops
// the stepped run, continues in mode 2 and steps by the save step, until a
// step reports the end.
TEST_F(GameTest, DelvosGameRunToTheEndEqualsTheCommandGame) {
  load_model(GAME_MODEL);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("commands") + "&MENU>GAME"), 1);
  while (game_state != 3) ASSERT_EQ(send("GAME>GAMEON"), 1);
  ASSERT_EQ(send("GAME>ENDGAME&SIMULATE>RUNNAME|" + dir.file("to_end")), 1);

  auto stop = [&] {
    if (status() == 1 || status() == 5) f8d3x2m1(0, 0, 0, 0);
  };
  ASSERT_EQ(c9s8w3e6(0, 1, 0, 1), 1);
  int rounds = 0;
  int last = 1;
  while (last == 1 && rounds < 100) {
    stop();
    ASSERT_EQ(m1e3q7p4(2, 0, 0, 1), 1) << rounds;
    last = i4d8v3b9(0, 0, 1, 0);
    ++rounds;
  }
  stop();
  EXPECT_EQ(last, 0);
  EXPECT_EQ(rounds, 20) << "one save step of 0.5 per round";
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(table("to_end"), table("commands"));
}

// What an advance says goes to a message window titled for the game, unless
// the window has a title of its own; the title before comes back.
TEST_F(GameTest, AnAdvanceTitlesTheMessageWindowForTheGame) {
  load_model(GAME_MODEL);
  static std::string seen;
  void (*const callback_before)(int) = sim_finished_callback;
  sim_finished_callback = [](int) {
    const char* title = message_window_title();
    seen = title ? title : "(none)";
  };
  for (const char* own : {"", "Mine"}) {
    SCOPED_TRACE(own);
    set_message_window_title(*own ? own : nullptr);
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("titled") + "&MENU>GAME"), 1);
    seen.clear();
    ASSERT_EQ(send("GAME>GAMEON"), 1);
    EXPECT_EQ(seen, *own ? std::string(own) : std::string(message_text(614)));
    const char* after = message_window_title();
    EXPECT_EQ(after ? std::string(after) : std::string(), std::string(own));
    end_game();
  }
  sim_finished_callback = callback_before;
  set_message_window_title(nullptr);
}

TEST_F(GameTest, RandomInputsDoNotDependOnWhereTheIntervalsFall) {
  load_model(RANDOM_GAME_MODEL);
  for (const char* interval : {"10", "1", "3"}) {
    SCOPED_TRACE(interval);
    ASSERT_EQ(send(std::string("SIMULATE>RUNNAME|") + dir.file(std::string("every") + interval) +
                   "&MENU>GAME&GAME>GAMEINTERVAL|" + interval),
              1);
    while (game_state != 3) ASSERT_EQ(send("GAME>GAMEON"), 1);
    EXPECT_EQ(table((std::string("every") + interval).c_str()), table("every10"));
  }
}

// TEST compares a level's value as the coming run starts it (its initial
// value), and what depends on a level as computed from those values; the
// same for a smoothing, a fixed delay and what depends on them, which keep
// a state from step to step; in a game, the game's own values. Through the
// command export, as a host sends it, with nothing to say.
TEST_F(GameTest, TestComparesTheValuesTheRunStartsFrom) {
  struct row {
    const char* when;
    const char* commands;  // sent before the tests
    const char* values[8];
  };
  const row rows[] = {
      {"before any run", "",
       {"stock=10", "inflow=5", "outflow=2", "double start=20", "growth=0.5", "sm=10", "twice sm=20", "late=5"}},
      {"after a run", "MENU>RUN",
       {"stock=10", "inflow=5", "outflow=2", "double start=20", "growth=0.5", "sm=10", "twice sm=20", "late=5"}},
      {"after SETVAL", "SIMULATE>SETVAL|start value=20",
       {"stock=20", "inflow=10", "outflow=2", "double start=40", "growth=0.5", "sm=20", "twice sm=40", "late=5"}},
      {"a game after one interval", "MENU>GAME&GAME>GAMEINTERVAL|2&GAME>GAMEON",
       {"stock=17.5", "inflow=8.75", "outflow=2", "double start=20", "growth=0.5", "sm=11", "twice sm=22",
        "late=15"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.when);
    load_model("{UTF-8}\n"
               "stock = INTEG(inflow - outflow, start value) ~~|\n"
               "start value = 10 ~~|\ninflow = stock * growth ~~|\ngrowth = 0.5 ~~|\noutflow = 2 ~~|\n"
               "double start = 2 * start value ~~|\n"
               "sm = SMOOTH(stock, 3) ~~|\ntwice sm = 2 * sm ~~|\nlate = DELAY FIXED(inflow * 3, 2, 5) ~~|\n"
               "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
               "test.qmf");
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("tested")), 1);
    if (*r.commands) {
      ASSERT_EQ(send(r.commands), 1);
    }
    clear_shown_messages();
    for (const char* value : r.values)
      EXPECT_EQ(z8w2e4k5(arg(("TEST>" + std::string(value)).c_str()), 0, 0), 1) << value;
    EXPECT_EQ(delvo_test::shown_errors_text(), "");
    end_game();
  }
}

// A game continued from a file whose states area is damaged stops with
// 1100 at its next interval, and nothing else goes wrong.
TEST_F(GameTest, ADamagedStatesAreaStopsTheContinuedGame) {
  load_model(QUEUE_GAME_MODEL);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("kept") + "&MENU>GAME&GAME>GAMEINTERVAL|2&GAME>GAMEON"), 1);
  ASSERT_EQ(send("GAME>ENDGAME"), 1);
  const std::string good = dir.read("kept.qdf");
  ASSERT_GT(good.size(), 164u);
  const uint32_t area = get_le32(reinterpret_cast<const uint8_t*>(good.data()) + 144);
  ASSERT_GT(area, 164u) << "the game's file names its states area";
  ASSERT_LT(area + 12, good.size());
  struct damage {
    const char* what;
    size_t at;       // from the area's start
    uint32_t value;  // written there as a little-endian word
  };
  const damage damages[] = {
      {"the tag", 0, 0},
      {"the area's length", 4, 0x7FFFFFF0u},
      {"the records' length", 8, 0x7FFFFFF0u},
      {"the records' count", 12, 999},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[area + d.at + size_t(i)] = char(d.value >> (8 * i));
    dir.write("damaged.qdf", bytes);
    ASSERT_EQ(load(dir.file("game.qmf")), 1);
    clear_shown_messages();
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("damaged") + "&GAME>RELOAD&MENU>GAME"), 1);
    EXPECT_EQ(send("GAME>GAMEON"), 0);
    EXPECT_TRUE(shown_number(1100)) << delvo_test::shown_errors_text();
    end_game();
  }
  // The same file undamaged goes on.
  ASSERT_EQ(load(dir.file("game.qmf")), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("kept") + "&GAME>RELOAD&MENU>GAME&GAME>GAMEON"), 1);
}

// A game continued from a file whose random states were changed to words
// no generator reaches is refused by the run's name as a cut area is: taken
// as they are, the next draw's arithmetic overflows or reads past the
// generator's table.
TEST_F(GameTest, RandomStatesOutOfTheirRangeStopTheContinuedGame) {
  load_model(RANDOM_GAME_MODEL);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("kept") + "&MENU>GAME&GAME>GAMEINTERVAL|2&GAME>GAMEON"), 1);
  ASSERT_EQ(send("GAME>ENDGAME"), 1);
  const std::string good = dir.read("kept.qdf");
  const auto word = [&](size_t at) { return get_le32(reinterpret_cast<const uint8_t*>(good.data()) + at); };
  ASSERT_GT(good.size(), 164u);
  const size_t area = word(144);
  ASSERT_GT(area, 164u) << "the game's file names its states area";
  ASSERT_LT(area + 16, good.size());
  const size_t randoms = area + 16 + word(area + 8);  // past the records and the random part's length
  ASSERT_LT(randoms + 4, good.size());
  ASSERT_GE(word(randoms), 1u) << "the model's default stream is kept";
  ASSERT_EQ(word(randoms + 4 + 8), 0u) << "the default stream draws from the linear generator";
  const size_t stream = randoms + 4 + 12;  // the first stream's generator words
  struct damage {
    const char* what;
    size_t at;  // from the words' start
    uint32_t value;
  };
  const damage damages[] = {
      {"the first congruence past its modulus", 4 * 98, 536155455u},
      {"the second congruence below 0", 4 * 99, 0xFFFFFFFFu},
      {"the picking congruence at its modulus", 4 * 100, 243000u},
      {"a shuffled number above 1", 0, 0x40000000u},          // 2.0f
      {"a shuffled number not a number", 4 * 97, 0x7FC00000u},  // NaN
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    ASSERT_LT(stream + d.at + 4, bytes.size());
    for (int i = 0; i < 4; ++i) bytes[stream + d.at + size_t(i)] = char(d.value >> (8 * i));
    dir.write("damaged.qdf", bytes);
    ASSERT_EQ(load(dir.file("game.qmf")), 1);
    clear_shown_messages();
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("damaged") + "&GAME>RELOAD&MENU>GAME"), 1);
    EXPECT_EQ(send("GAME>GAMEON"), 0);
    EXPECT_TRUE(shown_number(1100) && shown_text("damaged")) << delvo_test::shown_errors_text();
    end_game();
  }
  ASSERT_EQ(load(dir.file("game.qmf")), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("kept") + "&GAME>RELOAD&MENU>GAME&GAME>GAMEON"), 1);
}

TEST_F(GameTest, RefusalsLeaveTheGameAsItWas) {
  struct row {
    const char* name;
    const char* model;
    const char* before;  // commands that set the scene
    const char* command;
    int result;
    int message;        // 0: the text "Illegal GAMEON"
    int state_after;
  };
  const row rows[] = {
      {"GAMEON without working copies", GAME_MODEL, "", "GAME>GAMEON", 0, 0, 0},
      {"GAMEON without a game", GAME_MODEL, "SIMULATE>SETVAL|drain=0.5", "GAME>GAMEON", 0, 613, 0},
      {"a queue cannot go back", QUEUE_GAME_MODEL, "MENU>GAME&GAME>GAMEINTERVAL|2&GAME>GAMEON", "GAME>BACKUP", 0, 616,
       2},
      {"READQDF of another model's run", GAME_MODEL, "MENU>GAME", "GAME>READQDF|other", 0, 234, 4},
  };
  // A run of another model.
  load_model(QUEUE_GAME_MODEL, "other.qmf");
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("other") + "&MENU>RUN"), 1);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load_model(r.model);
    clear_shown_messages();
    ASSERT_EQ(send(std::string("SIMULATE>RUNNAME|") + dir.file("refused")), 1);
    if (*r.before) {
      ASSERT_EQ(send(r.before), 1);
    }
    const float time_before = game_stored_time();
    EXPECT_EQ(send(r.command), r.result);
    EXPECT_TRUE(r.message == 0 ? shown_text("Illegal GAMEON") : shown_number(r.message));
    EXPECT_EQ(game_state, r.state_after);
    if (r.state_after != 0) {
      EXPECT_EQ(game_stored_time(), time_before);
    }
    end_game();
  }

  // Continuing from a run of another version of the model: 629, no game.
  load_model(GAME_MODEL);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("old") + "&MENU>GAME&GAME>ENDGAME"), 1);
  load_model(GAME_MODEL, "newer.qmf");
  clear_shown_messages();
  EXPECT_EQ(send("SIMULATE>RUNNAME|" + dir.file("old") + "&GAME>RELOAD&MENU>GAME"), 0);
  EXPECT_TRUE(shown_number(629));
  EXPECT_EQ(game_state, 0);
  EXPECT_FALSE(run_changes_exist());
}

}  // namespace
