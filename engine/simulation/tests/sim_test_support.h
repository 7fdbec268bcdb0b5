#pragma once
// Fixture of the simulation tests: a model built and compiled from text,
// made the current model and run through the run request in a folder of its
// own, with what the run saved read back while its store still exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/reference_resolve.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_loops.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_checks.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shown_errors.h"
#include "tests/support/equation_state.h"

// The control variables of a run: INITIAL TIME, FINAL TIME, TIME STEP and
// SAVEPER as numbers.
inline std::string control_text(double initial, double final_time, double step, double saveper) {
  char text[400];
  std::snprintf(text, sizeof text,
                "FINAL TIME = %.9g ~ Month ~ |\nINITIAL TIME = %.9g ~ Month ~ |\n"
                "SAVEPER = %.9g ~ Month ~ |\nTIME STEP = %.9g ~ Month ~ |\n",
                final_time, initial, saveper, step);
  return text;
}

class SimTest : public ::testing::Test {
 protected:
  // What the run saved, read at the end of the run body (before the store is
  // dropped): per watched name, its series; and Time's.
  struct saved_series {
    std::vector<float> time;
    std::vector<std::vector<float>> values;
  };

  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    // Run files go to the model's folder: this test's own.
    set_current_model_folder(folder.path());
    fixture = this;
    kept_declared_range_ = sim_declared_range;
    sim_finished_callback = [](int when) {
      if (when == 0) fixture->capture();
    };
  }
  void TearDown() override {
    sim_finished_callback = nullptr;
    sim_start_callback = nullptr;
    sim_window_work = nullptr;
    // The ranges models declare are what the tests after this one find.
    sim_declared_range = kept_declared_range_;
    question_responder = nullptr;
    stop_request = 0;
    if (run_phase != 0) end_run();
    close_unkept_runs(1);
    current_model = 0;
    reset_interp_state();
    delvo_test::forget_equation_state();
    if (model) model_free(model);
    fixture = nullptr;
    set_current_model_folder("");
    lang_file_load(1, nullptr);
  }

  void build(const std::string& text) {
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, "test.mdl", &problems, nullptr, options);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    ASSERT_EQ(model_byte_of(model, MDB_BYTE_COMPILED), 1) << errors_text();
    current_model = model;
    run_options& options_of_model = model_parts_of(model)->run;
    options_of_model = run_options{};
    options_of_model.run_name = "base";
    clear_shown_messages();
  }
  run_options& options() { return model_parts_of(model)->run; }

  // Runs the current model; the run request's result.
  int run(const std::vector<std::string>& watched = {}) {
    watched_ = watched;
    saved = saved_series{};
    delvo_test::scoped_current_directory here(folder.path());
    return simulate_setup_and_run(options(), 0, 0);
  }

  // The value slot of a variable's first element, or of the element a
  // reference such as "x[a, b]" names.
  int32_t slot(const std::string& name) {
    if (name.find('[') != std::string::npos) {
      int32_t index = -1;
      EXPECT_NE(resolve_variable_reference(model, name.c_str(), nullptr, &index, false, RESOLVE_PLAIN), 0) << name;
      return index;
    }
    int32_t v = model_builder::find_variable(model, name);
    EXPECT_NE(v, 0) << name;
    return v ? int32_t(var_record(model, v)[VR_SLOT]) : -1;
  }
  // The saved series of a slot in the written run file "base".
  std::vector<float> run_file_series(const std::string& name) {
    delvo_test::scoped_current_directory here(folder.path());
    int run = open_run_file("base");
    if (run < 0) return {};
    std::vector<float> values(size_t(run_saved_time_count(run)) + 1);
    int n = read_run_slot_series(run, name == "Time" ? 0 : slot(name), values.data(), int32_t(values.size()));
    values.resize(size_t(n > 0 ? n : 0));
    close_loaded_run(run);
    return values;
  }
  bool run_file_exists() { return open_run_file_index() >= 0; }

  // Texts of the messages shown above plain output.
  std::vector<std::string> errors() const { return delvo_test::shown_error_texts(); }
  std::string errors_text() const { return delvo_test::shown_errors_text(); }
  bool shown(const std::string& part) const {
    for (const shown_message& m : shown_messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

  delvo_test::temp_dir folder;
  // The engine's error log lies in the test's folder while the test runs.
  delvo_test::scoped_env log_env{"TREVIKERROR", folder.path()};
  model_db model = 0;
  saved_series saved;
  bool (*kept_declared_range_)(int32_t, float*, float*) = nullptr;

 private:
  int open_run_file_index() {
    delvo_test::scoped_current_directory here(folder.path());
    int run = open_run_file("base");
    if (run >= 0) close_loaded_run(run);
    return run;
  }
  void capture() {
    int count = read_live_run_series(0, nullptr, 0, 0);
    saved.time.assign(size_t(count > 0 ? count : 0), 0.0f);
    if (count > 0) saved.time.resize(size_t(read_live_run_series(0, saved.time.data(), count, 0)));
    for (const std::string& name : watched_) {
      std::vector<float> values(size_t(count > 0 ? count : 0));
      if (count > 0) values.resize(size_t(read_live_run_series(slot(name), values.data(), count, 0)));
      saved.values.push_back(values);
    }
  }

  std::vector<std::string> watched_;
  static inline SimTest* fixture = nullptr;
};
