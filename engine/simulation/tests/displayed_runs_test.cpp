// The displayed runs: one list per model, filled by MENU>RUN and LOADRUN and
// emptied by CLEARRUNS and by loading another model.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/simulation/library_trust.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

class DisplayedRunsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
  }
  void TearDown() override {
    // Loaded runs hold their models' handles: none of this test's may
    // outlive the fixture's memory.
    for (const char* prefix : {"r", "o"})
      for (int i = 0; i <= MAX_DISPLAYED_RUNS + 1; ++i)
        if (int run = find_loaded_run(dir.file(prefix + std::to_string(i) + ".qdf").c_str()); run >= 0)
          close_loaded_run(run);
    CommandTest::TearDown();
  }
  int run_named(const std::string& name) {
    return run_command_text(("SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN").c_str());
  }
};

TEST_F(DisplayedRunsTest, TheSeventeenthRunIsRefusedUntilTheListIsCleared) {
  for (int i = 0; i < MAX_DISPLAYED_RUNS; ++i) ASSERT_EQ(run_named("r" + std::to_string(i)), 1) << i;
  clear_shown_messages();
  EXPECT_EQ(run_named("r16"), 0);
  EXPECT_TRUE(shown_number(2022));
  // A run loaded by LOADRUN goes to the same list and is refused too.
  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("r16")).c_str()), 0);
  EXPECT_TRUE(shown_number(2022));

  ASSERT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
  EXPECT_TRUE(displayed_runs().empty());
  EXPECT_EQ(run_named("r17"), 1) << "CLEARRUNS empties the list MENU>RUN fills";
  EXPECT_EQ(displayed_runs().size(), 1u);

  ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("r3")).c_str()), 1);
  EXPECT_EQ(displayed_runs().size(), 2u);
  EXPECT_NE(displayed_runs().front().find("r3"), std::string::npos) << "a loaded run goes first";

  // Another model has a list of its own.
  load_test_model("other.qmf");
  EXPECT_TRUE(displayed_runs().empty());
  for (int i = 0; i < MAX_DISPLAYED_RUNS; ++i) ASSERT_EQ(run_named("o" + std::to_string(i)), 1) << i;
}

// A run named two ways, by its path and beside the model, is listed once;
// so is a dataset the import showed by its path and the user then loaded
// by its name.
TEST_F(DisplayedRunsTest, ARunNamedTwoWaysIsListedOnce) {
  ASSERT_EQ(run_named("r1"), 1);
  ASSERT_EQ(run_command_text("SPECIAL>LOADRUN|r1"), 1) << delvo_test::shown_errors_text();
  EXPECT_EQ(displayed_runs().size(), 1u);
  allow_write_folder(dir.path());
  dir.write("in.dat", "stock\n0 10\n5 20\n");
  ASSERT_EQ(run_command_text(("MENU>DAT2QDF|" + dir.file("in.dat") + "|" + dir.file("counted")).c_str()), 1)
      << delvo_test::shown_errors_text();
  ASSERT_EQ(run_command_text("SPECIAL>LOADRUN|counted"), 1) << delvo_test::shown_errors_text();
  EXPECT_EQ(displayed_runs().size(), 2u);
  if (int run = find_loaded_run(dir.file("counted.qdf").c_str()); run >= 0) close_loaded_run(run);
}

TEST_F(DisplayedRunsTest, EntryTimesBoundsTheTimeAxisAndListOperations) {
  ASSERT_EQ(run_named("r1"), 1);
  model_settings& s = settings();
  EXPECT_EQ(s.start_time, 0);
  EXPECT_EQ(s.stop_time, 10) << "the first run puts the time axis on the bounds";
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|FINAL TIME=20&SIMULATE>SETVAL|INITIAL TIME=4"), 1);
  ASSERT_EQ(run_command_text("TIMEAXIS>STOPTIME|50&TIMEAXIS>SPECIALTIME|-3"), 1);
  ASSERT_EQ(run_named("r2"), 1);
  const displayed_run_times t = displayed_run_times_of(dir.file("r2.qdf"));
  EXPECT_EQ(t.start, 4);
  EXPECT_EQ(t.first_saved, 4);
  EXPECT_EQ(t.end, 20);
  EXPECT_EQ(t.last_saved, 20);
  EXPECT_EQ(t.interval, 1);
  displayed_run_bounds b = displayed_runs_bounds();
  EXPECT_EQ(b.start, 0);
  EXPECT_EQ(b.end, 20);
  EXPECT_EQ(b.last_saved, 20);
  EXPECT_EQ(s.stop_time, 20) << "kept inside the bounds";
  EXPECT_EQ(s.special_time, 0);

  struct row {
    int operation;
    std::vector<std::string> runs;
    int result;
    std::vector<std::string> order;  // bare names, list order
    int selected;
  };
  const row rows[] = {
      {1, {"r1", "r2"}, 1, {"r1", "r2"}, 2},
      {2, {"r1"}, 1, {"r2", "r1"}, 1},
      {2, {"r1"}, 1, {"r2", "r1"}, 2},
      {3, {"r2", "nosuch"}, 0, {"r2", "r1"}, 2},
      {-1, {dir.file("r2.qdf"), "nosuch"}, 1, {"r1"}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.operation);
    EXPECT_EQ(set_runs1(r.operation, r.runs), r.result);
    std::vector<std::string> listed;
    std::vector<char> kinds;
    EXPECT_EQ(collect_selected_runs(&listed, &kinds), int(r.order.size()));
    ASSERT_EQ(listed.size(), r.order.size());
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], dir.file(r.order[i] + ".qdf"));
    EXPECT_EQ(displayed_selected_count(), r.selected);
  }
  b = displayed_runs_bounds();
  EXPECT_EQ(b.end, 10) << "the bounds of the runs left";
  EXPECT_EQ(s.stop_time, 10);

  // Files that are no runs are refused with their message and not listed.
  std::ofstream(dir.file("junk.qdf")) << "not a run";
  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("junk")).c_str()), 0);
  EXPECT_TRUE(shown_number(2023));
  EXPECT_EQ(displayed_runs().size(), 1u);
  ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file("r2")).c_str()), 1);
  EXPECT_TRUE(shown_number(2026));
}

// The run just made is listed with the times it noted as it wrote its file;
// loaded back from that file, the same run shows the same times.
TEST_F(DisplayedRunsTest, ARunsNotedTimesAreThoseItsFileGives) {
  struct row {
    const char* settings;
    float start, first_saved, end, last_saved, interval;
  };
  const row rows[] = {
      {"SIMULATE>SETVAL|FINAL TIME=20&SIMULATE>SETVAL|INITIAL TIME=4", 4, 4, 20, 20, 1},
      {"SIMULATE>SETVAL|TIME STEP=3", 0, 0, 10, 9, 3},
      {"SIMULATE>SETVAL|TIME STEP=2.5&SIMULATE>SETVAL|INITIAL TIME=-5", -5, -5, 10, 10, 2.5f},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.settings);
    load_test_model();
    ASSERT_EQ(run_command_text(r.settings), 1);
    const std::string name = "t" + std::to_string(n++);
    ASSERT_EQ(run_named(name), 1);
    const displayed_run_times noted = displayed_run_times_of(dir.file(name + ".qdf"));
    EXPECT_EQ(noted.start, r.start);
    EXPECT_EQ(noted.first_saved, r.first_saved);
    EXPECT_EQ(noted.end, r.end);
    EXPECT_EQ(noted.last_saved, r.last_saved);
    EXPECT_EQ(noted.interval, r.interval);
    ASSERT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
    ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + dir.file(name)).c_str()), 1);
    const displayed_run_times read = displayed_run_times_of(dir.file(name + ".qdf"));
    EXPECT_EQ(read.start, noted.start);
    EXPECT_EQ(read.first_saved, noted.first_saved);
    EXPECT_EQ(read.end, noted.end);
    EXPECT_EQ(read.last_saved, noted.last_saved);
    EXPECT_EQ(read.interval, noted.interval);
    if (int run = find_loaded_run(dir.file(name + ".qdf").c_str()); run >= 0) close_loaded_run(run);
  }
}

// A run file changed after its run is read for its times, not taken from
// what the run noted.
TEST_F(DisplayedRunsTest, ARunFileChangedSinceItsRunIsReadForItsTimes) {
  ASSERT_EQ(run_named("r1"), 1);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|FINAL TIME=20"), 1);
  ASSERT_EQ(run_named("r2"), 1);
  // r2's file now holds r1's run (to FINAL TIME 10): the note of r2's run
  // no longer holds, and the list reads what the file says.
  std::filesystem::copy_file(dir.file("r1.qdf"), dir.file("r2.qdf"), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
  ASSERT_EQ(add_displayed_run(dir.file("r2.qdf").c_str(), 1, 1), 1);
  EXPECT_EQ(displayed_run_times_of(dir.file("r2.qdf")).end, 10);
}

}  // namespace
