// A run a host throws away after its table is held in memory instead of
// written: its table and the displayed runs' times are those its file gives,
// byte for byte, and no file is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/simulation/interface_exports.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/run_looks.h"
#include "engine/simulation/run_store.h"
#include "tests/support/started_engine.h"

// The engine's table entries as hosts call them (the test program takes
// them in beside the engine).
extern "C" int trevik_run_table(const char* run_name, char* buffer, int size);
extern "C" int trevik_scratch_run(const char* run_name);

namespace {

// The control section with the given saving interval and length.
std::string controls(const std::string& final_time, const std::string& saveper, const std::string& step) {
  return "FINAL TIME = " + final_time + " ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\nSAVEPER = " + saveper +
         " ~ Month ~ |\nTIME STEP = " + step + " ~ Month ~ |\n";
}

class RunHeldTest : public delvo_test::started_engine_test<> {
 protected:
  void SetUp() override {
    started_engine_test::SetUp();
    if (HasFatalFailure()) return;
    clear_displayed_runs();
  }
  void TearDown() override {
    hold_run_named("");
    clear_displayed_runs();
    started_engine_test::TearDown();
  }
  // The table as a host writes it, a piece at a time.
  static std::string written_table(const char* run) {
    std::string text;
    auto append = [](void* context, const char* piece, size_t length) {
      static_cast<std::string*>(context)->append(piece, length);
      return true;
    };
    if (!write_run_table(run, append, &text)) return "(no table)";
    return text;
  }
};

TEST_F(RunHeldTest, TheTableOfAHeldRunIsTheTableOfItsFile) {
  const std::string chain =
      "Stock 0 = INTEG(Source Flow - Flow 0, 1) ~ Units ~ |\n"
      "Flow 0 = Stock 0 / Delay 0 * (1 + 0.1 * Pressure 0) ~ Units/Month ~ |\n"
      "Pressure 0 = Stock 0 / (1 + Stock 0) - 0.5 ~ Dmnl ~ |\n"
      "Delay 0 = 2 ~ Month ~ |\n"
      "Stock 1 = INTEG(Flow 0 - Flow 1, 2) ~ Units ~ |\n"
      "Flow 1 = Stock 1 / Delay 1 * (1 + 0.1 * Pressure 1) ~ Units/Month ~ |\n"
      "Pressure 1 = Stock 1 / (1 + Stock 1) - 0.5 ~ Dmnl ~ |\n"
      "Delay 1 = 3 ~ Month ~ |\n"
      "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~ Units/Month ~ |\n";
  // Values that start at 0, hold still for a while and then move (their
  // records have gaps), a value that is 0 all along, subscripts and a
  // column of constants.
  const std::string steps =
      "region : north, south, east ~~|\n"
      "Late[north] = STEP(1 + Time, 2) ~ Unit ~ |\n"
      "Late[south] = STEP(5, 0.5) ~ Unit ~ |\n"
      "Late[east] = 0 ~ Unit ~ |\n"
      "Once = PULSE(1, 1) * Time ~ Unit ~ |\n"
      "Level[region] = INTEG(Late[region], 0) ~ Unit ~ |\n"
      "Weights[region] = 1.5, -2.25, 1e+20 ~ Unit ~ |\n"
      "Tiny = 1e-07 * Time - 3e-08 ~ Unit ~ |\n";
  // Many values, each still until its own start (at 0 or not): most
  // saving times change some of them and leave the others.
  std::string many = "item : ", starts;
  for (int i = 1; i <= 40; ++i) {
    many += (i > 1 ? ", i" : "i") + std::to_string(i);
    starts += (i > 1 ? ", " : "") + std::to_string(0.25 * (i % 13));
  }
  many += " ~~|\nStart[item] = " + starts +
          " ~ Month ~ |\nGate[item] = STEP(1 + Time, Start[item]) ~ Unit ~ |\n"
          "Pile[item] = INTEG(Gate[item], 0) ~ Unit ~ |\n"
          "Kept[item] = Start[item] + 1 + STEP(Time, 2 * Start[item]) ~ Unit ~ |\n";
  const struct {
    const char* what;
    std::string text;
    const char* method;  // SIMULATE>INTEGTYPE digit
  } cases[] = {
      {"a chain saved at every step", chain + controls("2", "TIME STEP", "0.125"), "0"},
      {"a chain saved between steps", chain + controls("1", "0.1", "0.125"), "0"},
      {"one saved step", chain + controls("1", "FINAL TIME", "0.125"), "0"},
      {"the first time only", chain + controls("1", "5", "0.125"), "0"},
      {"nothing saved", chain + controls("1", "0", "0.125"), "0"},
      {"no time at all", chain + controls("0", "1", "0.125"), "0"},
      {"steps and gaps", steps + controls("4", "0.25", "0.25"), "0"},
      {"steps and gaps by RK4", steps + controls("4", "0.5", "0.125"), "5"},
      {"steps and gaps by RK4 Auto", steps + controls("4", "0.5", "0.125"), "1"},
      {"steps and gaps as differences", steps + controls("4", "1", "1"), "2"},
      {"a long run", steps + controls("3000", "1", "1"), "0"},
      {"many values, each still until its start", many + controls("4", "0.25", "0.25"), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(c.text, "model")), 1);
    ASSERT_EQ(send(std::string("SIMULATE>INTEGTYPE|") + c.method), 1);
    // The run written and read back.
    ASSERT_EQ(send("SIMULATE>RUNNAME|kept"), 1);
    ASSERT_EQ(send("MENU>RUN"), 1);
    ASSERT_TRUE(std::filesystem::exists(folder.file("kept.qdf")));
    const std::string from_file = written_table("kept");
    const displayed_run_times file_times = displayed_run_times_of("kept.qdf");
    // The same run held: no file, the same table and times.
    clear_displayed_runs();
    hold_run_named("scratch");
    ASSERT_EQ(send("SIMULATE>RUNNAME|scratch"), 1);
    ASSERT_EQ(send("MENU>RUN"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("scratch.qdf")));
    EXPECT_EQ(written_table("scratch"), from_file);
    // The rows built from the records' changes sixteen or eight positions
    // at a time (where the processor has the instructions) or one by one.
    for (const int lanes : {8, 1}) {
      SCOPED_TRACE(lanes);
      store_rows_lanes = lanes;
      EXPECT_EQ(written_table("scratch"), from_file);
      store_rows_lanes = 16;
    }
    EXPECT_EQ(run_table_text("scratch"), from_file);
    EXPECT_EQ(take_run_table_text("scratch"), from_file);
    const displayed_run_times held_times = displayed_run_times_of("scratch.qdf");
    EXPECT_EQ(held_times.first_saved, file_times.first_saved);
    EXPECT_EQ(held_times.start, file_times.start);
    EXPECT_EQ(held_times.last_saved, file_times.last_saved);
    EXPECT_EQ(held_times.end, file_times.end);
    EXPECT_EQ(held_times.interval, file_times.interval);
    EXPECT_EQ(displayed_runs().size(), 1u);
    clear_displayed_runs();
    std::filesystem::remove(folder.file("kept.qdf"));
  }
}

// Only the next run is held, and only under the name asked for; a run
// after it writes its file again, and the held run goes with its model.
TEST_F(RunHeldTest, OnlyTheNextRunOfTheNameIsHeld) {
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" +
                 write_model("Stock = INTEG(1, 0) ~ Unit ~ |\n" + controls("2", "1", "1"), "model")),
            1);
  // A run of another name is written, and the request goes with it.
  hold_run_named("scratch");
  ASSERT_EQ(send("SIMULATE>RUNNAME|other"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("other.qdf")));
  ASSERT_EQ(send("SIMULATE>RUNNAME|scratch"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("scratch.qdf")));
  std::filesystem::remove(folder.file("scratch.qdf"));

  hold_run_named("scratch");
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.file("scratch.qdf")));
  const std::string held = written_table("scratch");
  EXPECT_EQ(held, "Time\tFINAL TIME\tINITIAL TIME\tSAVEPER\tStock\tTIME STEP\n0\t2\t0\t1\t0\t1\n1\t2\t0\t1\t1\t1\n2\t2\t0\t1\t2\t1\n");
  // The next run under that name is written: nothing asked to hold it.
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("scratch.qdf")));
  EXPECT_EQ(written_table("scratch"), held);

  // A file of the held run's name left on disk is another run, read with
  // the model it carries, never lent the held run's.
  ASSERT_EQ(send("SIMULATE>SETVAL|FINAL TIME=1"), 1);
  hold_run_named("scratch");
  ASSERT_EQ(send("MENU>RUN"), 1);
  bool lent = true;
  const int run = open_run_file_for_look("scratch", &lent);
  ASSERT_GE(run, 0);
  EXPECT_FALSE(lent);
  close_loaded_run(run);
  EXPECT_EQ(written_table("scratch"), "Time\tFINAL TIME\tINITIAL TIME\tSAVEPER\tStock\tTIME STEP\n0\t1\t0\t1\t0\t1\n1\t1\t0\t1\t1\t1\n");

  // A held run goes when its model does: its name then reads no run.
  std::filesystem::remove(folder.file("scratch.qdf"));
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model("Other = 1 ~ Unit ~ |\n" + controls("2", "1", "1"), "next")), 1);
  EXPECT_EQ(written_table("scratch"), "(no table)");
}

// A host asks for the table's length, then for its text in a buffer of
// that length: the text is of the run there at the second request, never
// the table of a run held before it, written or let go in between.
TEST_F(RunHeldTest, TheTableAskedForByLengthThenTextIsOfTheRunThen) {
  const std::string model = "Stock = INTEG(Rate, 0) ~ Unit ~ |\nRate = 1 ~ Unit/Month ~ |\n" + controls("2", "1", "1");
  const struct {
    const char* what;
    std::function<void()> between;
    bool changed;  // the run there at the text request is another
  } cases[] = {
      {"nothing", [] {}, false},
      {"another run held",
       [] {
         ASSERT_EQ(send("SIMULATE>SETVAL|Rate=2"), 1);
         ASSERT_EQ(trevik_scratch_run("scratch"), 1);
         ASSERT_EQ(send("MENU>RUN"), 1);
       },
       true},
      {"a run of the name written to its file",
       [] {
         ASSERT_EQ(send("SIMULATE>SETVAL|Rate=3"), 1);
         ASSERT_EQ(send("MENU>RUN"), 1);
       },
       true},
      {"the held run let go with its model",
       [this] { ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model("Other = 1 ~ Unit ~ |\n" + controls("2", "1", "1"), "other")), 1); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(model, "model")), 1);
    ASSERT_EQ(send("SIMULATE>RUNNAME|scratch"), 1);
    ASSERT_EQ(trevik_scratch_run("scratch"), 1);
    ASSERT_EQ(send("MENU>RUN"), 1);
    ASSERT_FALSE(std::filesystem::exists(folder.file("scratch.qdf")));
    const std::string before = written_table("scratch");
    const int length = trevik_run_table("scratch", nullptr, 0);
    ASSERT_EQ(length, static_cast<int>(before.size()));
    c.between();
    std::string text(static_cast<size_t>(length) + 1, 'x');
    const int full = trevik_run_table("scratch", text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    // What the run there now gives, asked for afresh.
    const std::string now = written_table("scratch");
    EXPECT_EQ(now != before, c.changed) << now;
    if (now == "(no table)") {
      EXPECT_EQ(full, 0);
    } else {
      EXPECT_EQ(full, static_cast<int>(now.size()));
      EXPECT_EQ(text, now.substr(0, static_cast<size_t>(length)));
    }
    std::filesystem::remove(folder.file("scratch.qdf"));
  }
}

}  // namespace
