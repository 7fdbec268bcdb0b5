// Data variables during a run: the shared axis, the values between points in
// each mode, the data-gap warnings and their limit, going back in time,
// derived data and the calibration records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/equations/ordering.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/vector_argument.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

const float NA = na_value();
constexpr int32_t SLOTS = 128;
// Stands in for the run's value vector: SetUp points sim_values here, so a test can read what
// update_data_values wrote to a slot, or plant a value of its own.
float cells[SLOTS];

class DataVariables : public testing::Test {
 protected:
  void SetUp() override {
    // The warnings are checked by their wording, so the message texts have to be loaded before
    // anything is reported.
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
    // A slot nobody wrote stays at -99, which differs from NA and from the data values used in
    // these tests.
    for (float& c : cells) c = -99;
    sim_values = cells;
    sim_slot_count = SLOTS;
    // Messages name a variable through this hook; slot 5 appears as "v5", which is what the tests
    // search for.
    builtin_slot_namer = [](int32_t slot) { return "v" + std::to_string(slot); };
  }
  // These are globals that would carry over into the next test: the data list, the value pointer,
  // the mutes, the resolution, the namer and the clock all go back to neutral.
  void TearDown() override {
    free_data_variables();
    sim_values = nullptr;
    sim_slot_count = 0;
    data_slot_mutes = nullptr;
    data_time_resolution = 0;
    builtin_slot_namer = nullptr;
    sim_set_clock(0, 1);
    lang_file_load(1, nullptr);
  }
  // Texts shown that contain `part`.
  static int shown_with(const std::string& part) {
    int n = 0;
    for (const shown_message& m : shown_messages()) n += m.text.find(part) != std::string::npos;
    return n;
  }
  // Runs from 0 to `final` with the step and gives the slot's value at each
  // time.
  static std::vector<float> run(int32_t slot, float final, float step) {
    std::vector<float> out;
    sim_set_clock(0, step);
    // The clock is put at 0 first, so the cursors are reset for the start of the run and not for
    // wherever the last one ended.
    reset_data_cursors();
    // The time is k * step and not a running sum, so rounding does not build up. The final time is
    // included: 0 to 6 by 0.5 gives 13 values.
    for (int k = 0; float(k) * step <= final; ++k) {
      sim_set_clock(float(k) * step, step);
      update_data_values();
      out.push_back(cells[slot]);
    }
    return out;
  }
};

TEST_F(DataVariables, NearbyTimesShareAxisEntries) {
  const float a[] = {0, 1, 2, 3}, b[] = {0.1f, 1.1f, 2.5f}, one[] = {1, 1, 1, 1};
  add_data_variable(1, a, one, 4, DATA_MODE_INTERPOLATE);
  data_var* second = add_data_variable(2, b, one, 3, DATA_MODE_INTERPOLATE);
  // 0.1 and 1.1 fall onto the entries 0 and 1, while 2.5 is too far from 2 and 3 and gets its own.
  // Inserting it also has to add a 0 to the presence of the first variable, or its later flags
  // would slip by one entry.
  EXPECT_EQ(data_axis.times, (std::vector<float>{0, 1, 2, 2.5f, 3}));
  EXPECT_EQ(find_data_variable(1)->presence, (std::vector<bool>{1, 1, 1, 0, 1}));
  EXPECT_EQ(second->presence, (std::vector<bool>{1, 1, 0, 1, 0}));
  // A resolution setting narrows the tolerance to half of it.
  data_time_resolution = 0.1f;
  const float c[] = {0.2f, 1.04f};
  add_data_times(c, 2);
  // With the tolerance at 0.05, 1.04 still joins 1, being 0.04 away, but 0.2 becomes a new entry.
  // Both existing variables get a gap there.
  EXPECT_EQ(data_axis.times, (std::vector<float>{0, 0.2f, 1, 2, 2.5f, 3}));
  EXPECT_EQ(find_data_variable(1)->presence, (std::vector<bool>{1, 0, 1, 1, 0, 1}));
}

struct mode_case {
  uint8_t mode;
  std::vector<float> values;  // at 0, 0.5, ... 6
};

// Between (2, 10) and (4, 30), time 2.5 gives 15 when interpolating, 10 when holding, 30 when
// looking ahead and NA in exact mode. Outside the points, the first three modes use the nearest
// end value.
TEST_F(DataVariables, ValuesBetweenPointsFollowTheMode) {
  const float times[] = {2, 4, 5}, values[] = {10, 30, 20};
  const mode_case cases[] = {
      {DATA_MODE_INTERPOLATE, {10, 10, 10, 10, 10, 15, 20, 25, 30, 25, 20, 20, 20}},
      {DATA_MODE_HOLD, {10, 10, 10, 10, 10, 10, 10, 10, 30, 30, 20, 20, 20}},
      {DATA_MODE_LOOK_AHEAD, {10, 10, 10, 10, 10, 30, 30, 30, 30, 20, 20, 20, 20}},
      {DATA_MODE_EXACT, {NA, NA, NA, NA, 10, NA, NA, NA, 30, NA, 20, NA, NA}},
  };
  for (const mode_case& c : cases) {
    free_data_variables();
    add_data_variable(5, times, values, 3, c.mode);
    // Comparing the vectors relies on NA being equal to itself, which a NaN would not be.
    EXPECT_EQ(run(5, 6, 0.5f), c.values) << "mode " << int(c.mode);
  }
}

TEST_F(DataVariables, GapsAreReportedOnceEach) {
  const float times[] = {2, 4}, values[] = {10, 30};
  add_data_variable(5, times, values, 2, DATA_MODE_INTERPOLATE);
  std::vector<float> got = run(5, 6, 0.5f);
  EXPECT_EQ(got.back(), 30);  // the last value is held
  EXPECT_EQ(shown_with("v5 has no data before its first data point"), 1);
  EXPECT_EQ(shown_with("The data of v5 start only at time 2"), 1);
  // Half a step after the last point, once.
  EXPECT_EQ(shown_with("The data of v5 end before time 4.5"), 1);
  // The times 5, 5.5 and 6 also lie past the end, but add no second warning.
  EXPECT_EQ(shown_with("end before"), 1);
}

// Slot 5 is silenced by its mute bits, for both the start and the end of its data. Slot 6 has no
// bits set: its missing first value drops only the warning about the start, and the end is still
// reported.
TEST_F(DataVariables, MutedOrMissingFirstValuesAreNotReported) {
  const float times[] = {2, 4}, values[] = {10, 30}, missing[] = {NA, 30};
  add_data_variable(5, times, values, 2, DATA_MODE_INTERPOLATE);
  add_data_variable(6, times, missing, 2, DATA_MODE_INTERPOLATE);
  uint8_t mutes[SLOTS] = {};
  mutes[5] = 0x02 | 0x04;
  data_slot_mutes = mutes;
  run(5, 6, 0.5f);
  EXPECT_EQ(shown_with("v5"), 0);
  EXPECT_EQ(shown_with("v6 has no data before"), 0);
  EXPECT_EQ(shown_with("v6 end before"), 1);
}

TEST_F(DataVariables, FiftyWarningsPerRunAtMost) {
  const float times[] = {2}, values[] = {1};
  for (int32_t slot = 1; slot <= 60; ++slot) add_data_variable(slot, times, values, 1, DATA_MODE_INTERPOLATE);
  // The run stops at 1, before the only data point at 2, so all sixty variables have cause to
  // warn. The first fifty slots use up the limit and one closing notice follows.
  run(1, 1, 0.5f);
  EXPECT_EQ(shown_with("has no data before"), 50);
  EXPECT_EQ(shown_with("v50 has no data before"), 1);
  EXPECT_EQ(shown_with("v51 has"), 0);
  EXPECT_EQ(shown_with("Further data warnings are not shown"), 1);
}

TEST_F(DataVariables, GoingBackInTimeRestoresTheInterpolation) {
  const float times[] = {2, 4, 5}, values[] = {10, 30, 20};
  add_data_variable(5, times, values, 3, DATA_MODE_INTERPOLATE);
  run(5, 5, 0.5f);
  EXPECT_EQ(cells[5], 20);
  for (float t : {3.0f, 4.5f, 2.5f}) {
    sim_set_clock(t, 0.5f);
    // The cursors only need rewinding when the clock may have gone back; it has to happen after
    // the clock is set and before the values are updated.
    rewind_data_cursors();
    update_data_values();
  }
  // At 2.5 the value is a quarter of the way from 10 to 30. The step to 3 below goes forward
  // without a rewind and must carry on from the restored segment, giving 20.
  EXPECT_EQ(cells[5], 15);
  sim_set_clock(3, 0.5f);
  update_data_values();
  EXPECT_EQ(cells[5], 20);
  // Its points lie ahead again: no end of its data to report.
  EXPECT_EQ(shown_with("end before"), 0);
}

TEST_F(DataVariables, FlexituneHeldSlotsKeepTheirValue) {
  const float times[] = {0, 4}, values[] = {10, 30};
  add_data_variable(5, times, values, 2, DATA_MODE_INTERPOLATE);
  // The hook is given a cell of the arena, not a slot, so slot 5 is compared as value_vector + 5.
  // Without the hold, the run would leave 20 at time 2 instead of 77.
  interp_services.flexitune_held = [](uint32_t cell) { return cell == interp_arena.value_vector + 5; };
  cells[5] = 77;
  run(5, 2, 1);
  EXPECT_EQ(cells[5], 77);
  interp_services.flexitune_held = nullptr;
}

// The set-up code of the derived-data tests: slot 3 is twice slot 1, NA
// where slot 1 is; slot 4 never has a value.
void derived_code() {
  cells[3] = is_na(cells[1]) ? NA : 2 * cells[1];
  cells[4] = NA;
}

TEST_F(DataVariables, DerivedDataAreComputedOverTheDataTimes) {
  const float times[] = {0, 2, 3}, values[] = {1, 3, NA}, other[] = {0, 3}, five[] = {5, 5};
  // Only two points are passed, so the NA at time 3 is not part of the variable. Time 3 reaches
  // the axis through slot 2, and slot 1 has nothing there.
  add_data_variable(1, times, values, 2, DATA_MODE_INTERPOLATE);
  add_data_variable(2, other, five, 2, DATA_MODE_HOLD);
  add_data_variable(3, nullptr, nullptr, 0, DATA_MODE_INTERPOLATE | DATA_DERIVED);
  add_data_variable(4, nullptr, nullptr, 0, DATA_MODE_HOLD | DATA_DERIVED);
  add_data_variable(6, nullptr, nullptr, 0, DATA_MODE_HOLD | DATA_DERIVED | DATA_CUMULATIVE);
  auto* calibrated = new calibration_record;
  calibrated->slot = 3;
  auto* unmatched = new calibration_record;
  unmatched->slot = 9;
  calibrated->next = unmatched;
  calibration_list = calibrated;
  // Called for the data times with the source values already in the cells; what it leaves in the
  // derived slots becomes their data.
  data_code_runner = [] {
    derived_code();
    cells[6] = cells[3];
  };
  ASSERT_EQ(compute_derived_data(), 1);
  ASSERT_EQ(data_axis.times, (std::vector<float>{0, 2, 3}));
  const data_var* twice = find_data_variable(3);
  ASSERT_NE(twice, nullptr);
  // Slot 1 counts as NA at time 3 while deriving, not as its held last value, so slot 3 gets just
  // two points: 2 * 1 and 2 * 3.
  EXPECT_EQ(twice->presence, (std::vector<bool>{1, 1, 0}));
  EXPECT_EQ(twice->values, (std::vector<float>{2, 6}));
  EXPECT_EQ(twice->mode, DATA_MODE_INTERPOLATE);
  // A cumulative variable stores the running sum of what the code gives: 2, then 2 + 6 = 8.
  EXPECT_EQ(find_data_variable(6)->values, (std::vector<float>{2, 8}));
  // A derived variable without a single value is taken off the list, after a message naming it.
  EXPECT_EQ(find_data_variable(4), nullptr);
  EXPECT_EQ(shown_with("No values could be computed for the derived data variable v4"), 1);
  // Records are matched to data by slot, after deriving, so a record can point to a derived
  // variable. Slot 9 matches none and is reported.
  EXPECT_EQ(calibrated->data, twice);
  EXPECT_EQ(shown_with("A calibration element has no matching data variable"), 1);
  EXPECT_EQ(run(3, 3, 1), (std::vector<float>{2, 4, 6, 6}));

  // The calibration series of the run, and the points before the time.
  payoff_accumulator = 4;
  sim_set_clock(2, 1);
  // The first argument of 1 clears the payoff and fills the series with NA; the later call with 0
  // leaves the payoff at 4. A point at the current time is not yet before it: at 2 only the point
  // at 0 counts, at 2.75 both do.
  prepare_payoff_data(1, 'R');
  EXPECT_EQ(payoff_accumulator, 0);
  EXPECT_EQ(calibrated->series.size(), 2u);
  EXPECT_TRUE(is_na(calibrated->series[0]));
  EXPECT_EQ(calibrated->points_before, 1);
  payoff_accumulator = 4;
  sim_set_clock(2.75f, 1);
  prepare_payoff_data(0, 'T');
  EXPECT_EQ(payoff_accumulator, 4);
  EXPECT_EQ(calibrated->points_before, 2);
  data_code_runner = nullptr;
}

TEST_F(DataVariables, AFaultWhileDerivingStopsWith1050) {
  const float times[] = {0, 2}, values[] = {1, 3};
  add_data_variable(1, times, values, 2, DATA_MODE_INTERPOLATE);
  add_data_variable(3, nullptr, nullptr, 0, DATA_DERIVED);
  data_code_runner = [] {
    // Slot 0 has to follow the data time for this to fire: it passes at 0 and faults at 2. The
    // handler is called directly in place of a real trap, and is expected to be installed only
    // while deriving.
    if (cells[0] > 1) interp_services.fpe_handler();
  };
  EXPECT_EQ(compute_derived_data(), 0);
  EXPECT_EQ(shown_with("A floating point error occurred while computing"), 1);
  EXPECT_EQ(shown_with("at time 2"), 1);
  EXPECT_EQ(interp_services.fpe_handler, nullptr);
  data_code_runner = nullptr;
}

}  // namespace

namespace {

// The list built from a model's data variables and the series of a data run.
class LoadDataVariables : public DataVariables {
 protected:
  void TearDown() override {
    // The run files' reader, bound when the program starts, comes back.
    data_run_reader = bound_reader;
    sim_model = 0;
    if (model) model_free(model);
    // The base clean-up is not run by itself once overridden, and has to be called here.
    DataVariables::TearDown();
  }
  // Puts the control variables in front of the given text, compiles it and makes it the simulated
  // model. Messages from building are dropped, so tests see only those of loading the data.
  void build(const std::string& text) {
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(
        "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n" + text, "data.mdl",
        &problems, nullptr, options);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    sim_model = model;
    clear_shown_messages();
  }
  int32_t slot(const char* name) { return int32_t(var_record(model, model_builder::find_variable(model, name))[VR_SLOT]); }
  model_db model = 0;
  // Taken when the fixture is constructed, before a test body can replace the reader.
  const data_run_source bound_reader = data_run_reader;
};

int32_t raw_slot = 0, held_slot = 0;

TEST_F(LoadDataVariables, ModesComeFromTheInterpolationFlags) {
  build("raw :RAW: ~~|\nheld :HOLD BACKWARD: ~~|\nuse = raw + held ~~|\n");
  raw_slot = slot("raw");
  held_slot = slot("held");
  data_run_reader = {};  // this series only, whatever runs are loaded
  data_run_reader.open = [](const char*) { return 0; };
  // Any element asked for gets the same two points, so a difference in mode can only come from the
  // model's own flags.
  data_run_reader.read_element = [](int, const char*, std::vector<float>* times, std::vector<float>* values) {
    *times = {0, 5};
    *values = {1, 2};
    return 2;
  };
  const char* names[] = {"history"};
  ASSERT_EQ(load_data_variables(names, nullptr, 1, 0), 1);
  ASSERT_NE(find_data_variable(raw_slot), nullptr);
  EXPECT_EQ(find_data_variable(raw_slot)->mode, DATA_MODE_EXACT);
  EXPECT_EQ(find_data_variable(held_slot)->mode, DATA_MODE_HOLD);
  EXPECT_EQ(data_axis.times, (std::vector<float>{0, 5}));
}

TEST_F(LoadDataVariables, DataVariablesWithoutASourceAre1225) {
  build("history ~~|\nuse = history * 2 ~~|\n");
  // No runs are given and the data list is empty, so loading fails and names the variable.
  EXPECT_EQ(load_data_variables(nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(shown_with("history is a data variable but no data source was given"), 1);
  // Data read from elsewhere before are a source.
  clear_shown_messages();
  const float times[] = {0}, values[] = {3};
  add_data_variable(slot("history"), times, values, 1, DATA_MODE_INTERPOLATE);
  EXPECT_EQ(load_data_variables(nullptr, nullptr, 0, 0), 1);
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace

namespace {

// Here the model's own generated code does the deriving, not a test function: source values 1, 3
// and 5 give 3, 7 and 11 through source * 2 + 1.
TEST_F(LoadDataVariables, DerivedDataFromTheModelsSetUpCode) {
  build("source ~~|\ntwice := source * 2 + 1 ~~|\nuse = twice ~~|\n");
  code_pool pool;
  ASSERT_EQ(generate_model_code(model, 0, pool), 1);
  // The arena is a view of the pool, so the pool must outlive its use; the view is cleared at the
  // end of the test before the pool goes.
  interp_arena = pool.view();
  sim_values = nullptr;  // the run's cells are the arena's
  const float times[] = {0, 2, 4}, values[] = {1, 3, 5};
  add_data_variable(slot("source"), times, values, 3, DATA_MODE_INTERPOLATE);
  // The source points are already listed, so no run is needed; this adds the derived variable that
  // the next step computes.
  ASSERT_EQ(load_data_variables(nullptr, nullptr, 0, 0), 1);
  ASSERT_EQ(compute_derived_data(), 1);
  const data_var* twice = find_data_variable(slot("twice"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->presence, (std::vector<bool>{1, 1, 1}));
  EXPECT_EQ(twice->values, (std::vector<float>{3, 7, 11}));
  interp_arena = run_arena{};
}

}  // namespace
