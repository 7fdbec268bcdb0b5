// Runs resumed from a stored run (SIMULATE>BASED and RESUME) and games of
// models with data, as a host sends the commands: each goes on from the time
// it stands at with every state the whole run had there, or refuses to start
// with a message that names what the stored run lacks.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/engine_start.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace run_resume_cases {

constexpr const char* CONTROLS = "FINAL TIME = 8 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

// A stock that grows by 1 + Time a step, and a fixed delay of it.
constexpr const char* GROWING = "inflow = 1 + Time ~~|\nstock = INTEG(inflow, 0) ~~|\n";
constexpr const char* DELAYED = "held = DELAY FIXED(stock, 2, 0) ~~|\n";

class RunResumeTest : public CommandTest {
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
  void load_model(const std::string& text) {
    ASSERT_EQ(load(write_model("resume.qmf", settings_section(""), text.c_str())), 1) << errors();
  }
  // Makes run `name` to `final_time`.
  void make_run(const std::string& name, int final_time) {
    ASSERT_EQ(send("SIMULATE>SETVAL|FINAL TIME=" + std::to_string(final_time) + "&SIMULATE>RUNNAME|" + dir.file(name) +
                   "&MENU>RUN"),
              1)
        << errors();
  }
  // The saved series of `reference` in run `name` (Time for "Time").
  std::vector<float> series(const std::string& name, const char* reference) {
    const int run = open_run_file(dir.file(name).c_str());
    EXPECT_GE(run, 0) << name;
    if (run < 0) return {};
    std::vector<float> values = run_series(run, reference);
    close_loaded_run(run);
    return values;
  }
  static std::string errors() { return delvo_test::shown_errors_text(LEVEL_ERROR); }
  int instance = 0;
};

std::vector<float> tail(const std::vector<float>& values, size_t from) {
  return from < values.size() ? std::vector<float>(values.begin() + ptrdiff_t(from), values.end())
                              : std::vector<float>();
}

// A run resumed at the end of a stored run goes on as the whole run does,
// for every family whose state the run keeps beside its values: the fixed
// delay's queue, a cascade, a queue and its query, a conveyor, random draws
// with a seed, and what depends on them.
// By hand (Euler, steps of 1): stock takes 1 + Time a step, 0 1 3 6 10 15
// 21 28 36; held is stock two steps back, 0 0 0 1 3 6 10 15 21. The base
// ends at 5; the resumed run's rows are 5 to 8.
TEST_F(RunResumeTest, ARunResumedAtTheEndOfAStoredRunGoesOnAsTheWholeRun) {
  const std::string families =
      "cascade = DELAY N(inflow, 3, 0, 3) ~~|\n"
      "profile( (0,1),(1,1) ) ~~|\n"
      "queued = QUEUE FIFO(inflow, 2, profile, 3, 2) ~~|\n"
      "oldest = QUEUE AGE OLDEST(queued) ~~|\n"
      "belt = DELAY CONVEYOR(inflow, 3, 0, profile, 0, 3) ~~|\n"
      "noise = RANDOM UNIFORM(0, 1, 5) ~~|\n"
      "smoothed = SMOOTH3(noise, 2) + held ~~|\n";
  load_model(std::string(GROWING) + DELAYED + families + CONTROLS);
  make_run("whole", 8);
  make_run("column", 5);
  ASSERT_EQ(send("SIMULATE>BASED|" + dir.file("column")), 1) << errors();
  ASSERT_EQ(send("SIMULATE>RESUME|1"), 1);
  ASSERT_EQ(send("SIMULATE>SETVAL|FINAL TIME=8&SIMULATE>RUNNAME|" + dir.file("resumed") + "&MENU>RUN"), 1) << errors();
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(series("resumed", "Time"), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(series("resumed", "stock"), (std::vector<float>{15, 21, 28, 36}));
  EXPECT_EQ(series("resumed", "held"), (std::vector<float>{6, 10, 15, 21}));
  for (const char* reference : {"cascade", "queued", "oldest", "belt", "noise", "smoothed"})
    EXPECT_EQ(series("resumed", reference), tail(series("whole", reference), 5)) << reference;
}

// What a stored run cannot give a resume is named before the run starts,
// and the run is not made: a run kept in minimal memory keeps no states; a
// run keeps its delays' queues and its random streams only at its end.
TEST_F(RunResumeTest, AResumeTheStoredRunCannotContinueIsRefusedNamingWhatItLacks) {
  struct refusal {
    const char* what;
    const char* model;        // beside GROWING and CONTROLS
    const char* base_option;  // a command before the base run, or ""
    const char* resume;       // the RESUME command
    int message;
  };
  const refusal cases[] = {
      {"a base without states", DELAYED, "SIMULATE>MINMEM|1", "SIMULATE>RESUME|1", 1118},
      {"a delay resumed before the base's end", DELAYED, "", "SIMULATE>RESUME|1|3", 1119},
      {"random draws resumed before the base's end", "noise = RANDOM UNIFORM(0, 1, 5) ~~|\n", "",
       "SIMULATE>RESUME|1|3", 1119},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    load_model(std::string(GROWING) + c.model + CONTROLS);
    if (*c.base_option) {
      ASSERT_EQ(send(c.base_option), 1);
    }
    make_run("base", 5);
    ASSERT_EQ(send("SIMULATE>MINMEM|0"), 1);
    clear_shown_messages();
    ASSERT_EQ(send("SIMULATE>BASED|" + dir.file("base") + "&" + c.resume + "&SIMULATE>SETVAL|FINAL TIME=8"), 1)
        << errors();
    EXPECT_EQ(send("SIMULATE>RUNNAME|" + dir.file("refused") + "&MENU>RUN"), 0);
    EXPECT_TRUE(shown_number(c.message)) << errors();
    EXPECT_NE(errors().find(dir.file("base")), std::string::npos) << errors();
    EXPECT_FALSE(std::filesystem::exists(dir.file("refused.qdf")));
    ASSERT_EQ(send("SIMULATE>RESUME|0&SIMULATE>BASED|"), 1);
  }
}

// The resume time holds whichever of BASED and RESUME comes first: the base
// is taken at that time when the run starts. By hand: stock 10 15 21 28 36
// at 4 to 8, as the base had it.
TEST_F(RunResumeTest, TheResumeTimeHoldsWhicheverCommandComesFirst) {
  load_model(std::string(GROWING) + CONTROLS);
  make_run("base", 8);
  const std::string based = "SIMULATE>BASED|" + dir.file("base"), resume = "SIMULATE>RESUME|1|4";
  for (const auto& [first, second] : {std::pair{based, resume}, std::pair{resume, based}}) {
    SCOPED_TRACE(first + " then " + second);
    ASSERT_EQ(send(first), 1) << errors();
    ASSERT_EQ(send(second), 1) << errors();
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("resumed") + "&MENU>RUN"), 1) << errors();
    EXPECT_EQ(series("resumed", "Time"), (std::vector<float>{4, 5, 6, 7, 8}));
    EXPECT_EQ(series("resumed", "stock"), (std::vector<float>{10, 15, 21, 28, 36}));
    ASSERT_EQ(send("SIMULATE>RESUME|0"), 1);
  }
}

// A game and a resumed run of a model with data go on from the time they
// stand at, whatever times the data run has. By hand: Lev takes 1 a step,
// so it equals Time; seen follows the data (obs = 10 + Time) where there is
// a datum.
TEST_F(RunResumeTest, AGameAndAResumeOfAModelWithDataGoOnFromTheirTime) {
  load_model(std::string("obs ~~|\nseen = obs ~~|\nLev = INTEG(1, 0) ~~|\n") +
             "FINAL TIME = 5 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n");
  allow_write_folder(dir.path());
  struct data_case {
    const char* what;
    const char* table;
  };
  const data_case cases[] = {{"data to FINAL TIME", "obs\n0 10\n1 11\n2 12\n3 13\n4 14\n5 15\n"},
                             {"data to 2", "obs\n0 10\n1 11\n2 12\n"}};
  for (const data_case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("o.dat", c.table);
    ASSERT_EQ(send("MENU>DAT2QDF|" + dir.file("o.dat") + "|" + dir.file("obsrun")), 1) << errors();
    ASSERT_EQ(send("SIMULATE>DATA|" + dir.file("obsrun")), 1) << errors();

    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("game") + "&MENU>GAME&GAME>GAMEINTERVAL|1"), 1) << errors();
    EXPECT_EQ(game_stored_time(), 0);
    for (float time : {1.0f, 2.0f, 3.0f}) {
      ASSERT_EQ(send("GAME>GAMEON"), 1) << errors();
      EXPECT_EQ(game_stored_time(), time);
    }
    end_game();
    EXPECT_EQ(series("game", "Time"), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(series("game", "Lev"), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(series("game", "seen").front(), 10);

    make_run("full", 5);
    ASSERT_EQ(send("SIMULATE>BASED|" + dir.file("full") + "&SIMULATE>RESUME|1|2"), 1) << errors();
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("resumed") + "&MENU>RUN"), 1) << errors();
    EXPECT_EQ(series("resumed", "Time"), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(series("resumed", "Lev"), (std::vector<float>{2, 3, 4, 5}));
    ASSERT_EQ(send("SIMULATE>RESUME|0&SIMULATE>BASED|"), 1);
  }
}

}  // namespace run_resume_cases
