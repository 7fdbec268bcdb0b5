// Flexitune through the command language as a host drives it: the first run,
// slider moves re-running the prepared run, re-runs with and without a run
// file, and the end.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_store.h"
#include "engine/foundation/tests/held_background_writer.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/sketch_flexitune.h"
#include "tests/support/shown_errors.h"

// The run file writer (run_file.h, whose run summary variable clashes with
// run control's accessor of the same name).
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);

namespace {

const char* const TUNED_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(rate, 0) ~~|\n"
    "rate = 1 ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

class FlexituneTest : public CommandTest {
 protected:
  void SetUp() override {
    // Starting the engine installs its dialogs' links; the tests after this
    // one find the links they had.
    kept_special_links_ = special_links;
    // The export reading the live series starts the engine: start it first,
    // as a host does, so that starting it does not happen in mid-test.
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("tuned.qmf", settings_section(""), TUNED_MODEL)), 1);
  }
  void TearDown() override {
    end_interactive_run();
    for (const char* name : {"base", "flexi", "plain"})
      if (int run = find_loaded_run(dir.file(std::string(name) + ".qdf").c_str()); run >= 0) close_loaded_run(run);
    CommandTest::TearDown();
    special_links = kept_special_links_;
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }
  int instance = 0;
  special_services kept_special_links_{};
  float final_stock(const char* name) {
    int run = open_run_file(dir.file(name).c_str());
    if (run < 0) return -1;
    float last = run_series(run, "stock").back();
    close_loaded_run(run);
    return last;
  }
  float series_end() {
    variable_slot stock = resolve_reference_slot(current_model, "stock");
    std::vector<float> values(32);
    int n = flexitune_series(stock.slot, values.data(), int32_t(values.size()));
    return n > 0 ? values[size_t(n - 1)] : -1;
  }
};

TEST_F(FlexituneTest, SliderMovesRerunThePreparedRun) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN"), 1);
  std::string base_bytes = file_text(dir.file("base.qdf"));

  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO&FLEXITUNE>AUTO|1"), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  EXPECT_EQ(flexitune_state, 2);
  EXPECT_EQ(final_stock("flexi"), 10.0f);
  EXPECT_EQ(series_end(), 10.0f);
  EXPECT_EQ(send("MENU>RUN"), 0) << "no other run while Flexitune is on";

  // A slider move re-runs at once and writes the run file; the host reads
  // the live series through the export, item n being value slot n - 1.
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=2"), 1);
  EXPECT_EQ(series_end(), 20.0f);
  variable_slot stock = resolve_reference_slot(current_model, "stock");
  const float* times = nullptr;
  const float* values = nullptr;
  ASSERT_EQ(l3n4u8r9(reinterpret_cast<intptr_t>(&times), 0, stock.slot + 1, reinterpret_cast<intptr_t>(&values)), 11);
  EXPECT_EQ(times[10], 10.0f);
  EXPECT_EQ(values[10], 20.0f);
  EXPECT_EQ(o4m3i2l1(reinterpret_cast<intptr_t>(&values), 0, reinterpret_cast<intptr_t>(&times)), 0) << "no item 0";
  EXPECT_EQ(final_stock("flexi"), 20.0f);
  EXPECT_EQ(value_of("rate"), 2.0f);
  EXPECT_EQ(model_value_of("rate"), 1.0f);

  // With automatic re-runs off a move waits; a re-run without a run file
  // writes none and leaves the displayed runs alone.
  ASSERT_EQ(send("FLEXITUNE>AUTO|0&SIMULATE>SETVAL|rate=3"), 1);
  EXPECT_EQ(series_end(), 20.0f);
  std::filesystem::remove(dir.file("flexi.qdf"));
  std::vector<std::string> shown = displayed_runs();
  ASSERT_EQ(send("FLEXITUNE>GO|0"), 1);
  EXPECT_EQ(series_end(), 30.0f);
  EXPECT_FALSE(std::filesystem::exists(dir.file("flexi.qdf")));
  EXPECT_EQ(displayed_runs(), shown);
  EXPECT_EQ(file_text(dir.file("base.qdf")), base_bytes) << "the base run is never touched";

  // Ending Flexitune writes the last re-run and ends the prepared run.
  ASSERT_EQ(send("SPECIAL>STOPSIM"), 1);
  EXPECT_EQ(flexitune_state, 0);
  EXPECT_EQ(run_phase, 0);
  EXPECT_EQ(final_stock("flexi"), 30.0f);

  // A later plain run without SETVAL uses the model's own constant.
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("plain") + "&MENU>RUN"), 1);
  EXPECT_EQ(final_stock("plain"), 10.0f);
}

// A slider moved while a re-run is under way (the host's window procedure
// runs from the re-run's status updates): the move is made once the re-run
// has ended, not lost.
TEST_F(FlexituneTest, AMoveDuringAReRunIsMadeAfterIt) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1"), 1);
  ASSERT_EQ(flexitune_state, 2);
  static int moves;
  moves = 0;
  const auto kept = sim_finished_callback;
  sim_finished_callback = [](int) {
    if (moves++ == 0) run_command_text("SIMULATE>SETVAL|rate=5");
  };
  const uint32_t before = interactive_rerun_count();
  EXPECT_EQ(send("SIMULATE>SETVAL|rate=2"), 1);
  sim_finished_callback = kept;
  EXPECT_EQ(interactive_rerun_count() - before, 2u) << "the move was made again after the re-run";
  EXPECT_EQ(series_end(), 50.0f);
  EXPECT_EQ(final_stock("flexi"), 50.0f);
}

// After a re-run, the outputs a host keeps in its windows follow it: a
// tool command is run again into its window, unless the re-run wrote no
// run file.
TEST_F(FlexituneTest, KeptToolCommandsRunAgainAfterAReRun) {
  ASSERT_EQ(read_settings_file(nullptr, 0), TOOL_KIND_COUNT);
  tool_record* table = find_tool_by_name("table");
  ASSERT_NE(table, nullptr);
  table->callback = nullptr;
  const tool_services kept_tool_links = tool_links;
  tool_links = {};
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1"), 1);
  tool_run_requests.clear();
  ASSERT_EQ(run_tool_command("WORKBENCH>table", 77, 0, 1), 1);
  ASSERT_EQ(tool_run_requests.size(), 1u);

  EXPECT_EQ(send("SIMULATE>SETVAL|rate=2"), 1);
  EXPECT_EQ(tool_run_requests.size(), 2u) << "the table follows the re-run";
  EXPECT_EQ(send("FLEXITUNE>AUTO|0&SIMULATE>SETVAL|rate=3&FLEXITUNE>GO|0"), 1);
  EXPECT_EQ(tool_run_requests.size(), 2u) << "a re-run without a run file only updates";
  EXPECT_EQ(series_end(), 30.0f);

  forget_tool_windows(0);
  tool_links = kept_tool_links;
  tool_run_requests.clear();
  free_toolset_table(0);
}

// An input of the Flexitune set holds its value while the run re-runs: a
// level put among the inputs stays where it started, whatever its rate; off
// the list it follows its rate again.
TEST_F(FlexituneTest, ALevelAmongTheInputsHoldsItsValue) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1"), 1);
  ASSERT_EQ(flexitune_state, 2);
  const variable_slot stock = resolve_reference_slot(current_model, "stock");
  // The set as the interactive run leaves it with the stock as an input.
  flexitune_set = flexitune_sketch_set{};
  flexitune_set.model = current_model;
  flexitune_set.active = flexitune_set.inputs_present = true;
  flexitune_set.input_marks.assign(model_parts_of(current_model)->slot_kinds.size(), 0);
  flexitune_set.input_marks[size_t(stock.slot)] = 2;
  EXPECT_EQ(send("SIMULATE>SETVAL|rate=3"), 1);
  EXPECT_EQ(series_end(), 0.0f) << "the stock held at its start";
  clear_flexitune_set();
  EXPECT_EQ(send("SIMULATE>SETVAL|rate=2"), 1);
  EXPECT_EQ(series_end(), 20.0f);
}

// Flexitune's start replaces its run file without the question that a plain
// run asks, and leaves the setting as it found it.
TEST_F(FlexituneTest, TheStartReplacesItsRunFileWithoutAsking) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>RUN|O"), 1);
  const uint8_t kept = engine_settings.macro_warning_new_over[3];
  engine_settings.macro_warning_new_over[3] = 1;
  int questions = 0;
  question_responder = [&](const std::string&) {
    ++questions;
    return 0;
  };
  EXPECT_EQ(send("MENU>FLEXITUNE"), 1);
  question_responder = nullptr;
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(flexitune_state, 2);
  EXPECT_EQ(engine_settings.macro_warning_new_over[3], 1);
  engine_settings.macro_warning_new_over[3] = kept;
}

TEST_F(FlexituneTest, AnotherModelEndsFlexitune) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE&SIMULATE>SETVAL|rate=4"), 1);
  ASSERT_EQ(flexitune_state, 2);
  ASSERT_EQ(load(write_model("next.qmf", settings_section(""), TUNED_MODEL)), 1);
  EXPECT_EQ(flexitune_state, 0);
  EXPECT_EQ(run_phase, 0);
  EXPECT_EQ(final_stock("flexi"), 40.0f) << "the last re-run is written";
  EXPECT_FALSE(run_changes_exist());
}

// A move's run file is finished in the background while the host draws the
// re-run from memory: the file holds the bytes a direct write of that run
// gives, the host's series are those the file gives, and the run list knows
// the times that file shows without reading it. The larger model has more
// values than a block of eight, most moving at every step, one settling.
TEST_F(FlexituneTest, AMoveFinishesItsRunFileInTheBackground) {
  struct tuned_case {
    const char* what;
    const char* times;
    int stocks = 0;  // stocks beside `stock` and `settles`, all written
  };
  const std::vector<tuned_case> cases = {
      {"every step saved from 0", "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n"},
      {"a later start, a coarser saving", "FINAL TIME = 11 ~~|\nINITIAL TIME = 3 ~~|\nSAVEPER = 2 ~~|\nTIME STEP = 0.5 ~~|\n"},
      {"a start between the saving times", "FINAL TIME = 9.5 ~~|\nINITIAL TIME = -1.25 ~~|\nSAVEPER = 0.75 ~~|\nTIME STEP = 0.25 ~~|\n"},
      {"many values over many times", "FINAL TIME = 40 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n",
       19},
  };
  int n = 0;
  for (const tuned_case& c : cases) {
    std::string model = "{UTF-8}\nstock = INTEG(rate, 0) ~~|\nrate = 1 ~~|\n" + std::string(c.times);
    std::vector<std::string> names = {"Time", "stock"};
    if (c.stocks > 0) {
      model += "settles = IF THEN ELSE(Time < 12, Time * rate, 12) ~~|\n";
      names.push_back("settles");
    }
    for (int i = 0; i < c.stocks; ++i) {
      const std::string s = "s" + std::to_string(i);
      model += s + " = INTEG(rate * " + std::to_string(i + 1) + " + " + s + " * 0.01, " + std::to_string(i) + ") ~~|\n";
      names.push_back(s);
    }
    ASSERT_EQ(load(write_model("tuned" + std::to_string(n++) + ".qmf", settings_section(""), model.c_str())), 1) << c.what;
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1"), 1) << c.what;
    ASSERT_EQ(send("SIMULATE>SETVAL|rate=2"), 1) << c.what;
    const std::string listed = dir.file("flexi") + ".qdf";
    const displayed_run_times remembered = displayed_run_times_of(listed);
    std::vector<std::vector<float>> drawn;
    for (const std::string& name : names) {
      std::vector<float> values(64);
      const int got = flexitune_series(resolve_reference_slot(current_model, name.c_str()).slot, values.data(), 64);
      values.resize(size_t(std::max(got, 0)));
      drawn.push_back(values);
    }

    ASSERT_EQ(vfile_wait_background(1), 1) << c.what;
    const std::string finished = file_text(dir.file("flexi.qdf"));
    const int run = open_run_file(dir.file("flexi.qdf").c_str());
    ASSERT_GE(run, 0) << c.what;
    for (size_t i = 0; i < names.size(); ++i) {
      std::vector<float> in_file(64);
      const int got = read_run_slot_series(run, resolve_reference_slot(current_model, names[i].c_str()).slot,
                                           in_file.data(), int32_t(in_file.size()));
      in_file.resize(size_t(std::max(got, 0)));
      EXPECT_EQ(drawn[i], in_file) << c.what << " " << names[i];
    }
    close_loaded_run(run);
    ASSERT_EQ(write_run_file(dir.file("flexi").c_str(), current_run_store, 0), 0) << c.what;
    EXPECT_TRUE(finished == file_text(dir.file("flexi.qdf"))) << c.what << ": not the bytes of a direct write";

    ASSERT_EQ(add_displayed_run(listed.c_str(), 0, 1), 1) << c.what;
    const displayed_run_times read = displayed_run_times_of(listed);
    EXPECT_EQ(remembered.first_saved, read.first_saved) << c.what;
    EXPECT_EQ(remembered.last_saved, read.last_saved) << c.what;
    EXPECT_EQ(remembered.start, read.start) << c.what;
    EXPECT_EQ(remembered.end, read.end) << c.what;
    EXPECT_EQ(remembered.interval, read.interval) << c.what;
    ASSERT_EQ(send("SPECIAL>STOPSIM"), 1) << c.what;
  }
}

// Slider moves made while the disk still takes an earlier move's run file
// do not wait for it; whatever reads the file through the engine right
// after finds the last move's run, with the bytes a direct write of that
// run gives. The start's run changes nothing after its first time (rate 0),
// so the moves' files gather more points than the memory kept from it holds.
TEST_F(FlexituneTest, MovesDoNotWaitForTheDiskAndTheFileEndsWithTheLastMove) {
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=0&SIMULATE>RUNNAME|" + dir.file("flexi") +
                 "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1"),
            1);
  ASSERT_EQ(series_end(), 0.0f);
  ASSERT_EQ(vfile_wait_background(1), 1);
  {
    vfile_test::held_background_writer writer;
    ASSERT_EQ(send("SIMULATE>SETVAL|rate=2"), 1);
    writer.wait_until_holding();
    for (int rate = 3; rate <= 5; ++rate) {
      ASSERT_EQ(send("SIMULATE>SETVAL|rate=" + std::to_string(rate)), 1);
      EXPECT_EQ(series_end(), 10.0f * float(rate)) << "the host draws the move at once";
    }
    writer.let_go();
    EXPECT_EQ(final_stock("flexi"), 50.0f);
    EXPECT_FALSE(writer.went_on_by_itself()) << "a move waited for the file before it";
    EXPECT_EQ(writer.written(), (std::vector<std::string>{"flexi.qdf", "flexi.qdf"}));
  }
  const std::string finished = file_text(dir.file("flexi.qdf"));
  ASSERT_EQ(write_run_file(dir.file("flexi").c_str(), current_run_store, 0), 0);
  EXPECT_EQ(finished, file_text(dir.file("flexi.qdf")));
}

TEST_F(FlexituneTest, RequestsNeedFlexituneOn) {
  EXPECT_EQ(send("FLEXITUNE>GO"), 0);
  EXPECT_EQ(send("FLEXITUNE>RESET"), 0);
  EXPECT_EQ(send("FLEXITUNE>AUTO|0"), 1);
  EXPECT_EQ(send("FLEXITUNE>AUTO"), 1);
  EXPECT_EQ(flexitune_no_auto, 0);
  // A model with a save list cannot enter Flexitune.
  ASSERT_EQ(send("SIMULATE>SAVELIST|some.lst"), 1);
  clear_shown_messages();
  EXPECT_EQ(send("MENU>FLEXITUNE"), 0);
  EXPECT_TRUE(shown_number(2258));
  EXPECT_EQ(flexitune_state, 0);
}

}  // namespace
