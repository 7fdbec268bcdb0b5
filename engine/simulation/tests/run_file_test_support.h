#pragma once
// Fixture of the run data tests: a small compiled model whose live vectors
// the tests set as the simulation would, saving times recorded in the run
// store (or written straight into a time-major file), and the run file
// written and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

inline const char* const RUN_MODEL_TEXT =
    "FINAL TIME = 10 ~ Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "stock = INTEG(flow, 5) ~ Widget ~ |\n"
    "flow = rate * stock ~ Widget/Month ~ |\n"
    "rate = 0.25 ~ 1/Month ~ |\n"
    "late = IF THEN ELSE(Time > 3, 7, 0) ~ Widget ~ |\n"
    "observed ~ Widget ~ |\n"
    "shape( [(0,0)-(10,10)], (0,0), (5,10), (10,0) ) ~ Widget ~ |\n"
    "label :IS: 'hello' ~~|\n";

enum class run_layout { column, time_major };

class RunFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    close_unkept_runs(1);
    free_run_store();
    free_data_variables();
    sim_model = 0;
    sim_values = nullptr;
    sim_save_class = nullptr;
    sim_slot_count = 0;
    direct_write = 0;
    run_phase = 0;
    if (model) model_free(model);
    lang_file_load(1, nullptr);
  }

  // Builds and compiles the model and points the live state at it.
  void build(const std::string& text = RUN_MODEL_TEXT) {
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, "run.mdl", &problems, nullptr, options);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    model_parts* parts = model_parts_of(model);
    values = parts->values;
    kinds = parts->slot_kinds;
    ASSERT_EQ(values.size(), kinds.size());
    sim_model = model;
    sim_values = values.data();
    sim_save_class = kinds.data();
    sim_slot_count = static_cast<int32_t>(values.size());
    sim_level_count = static_cast<int32_t>(model_word_of(model, MDB_LEVEL_SLOTS));
    run_phase = 6;
    clear_shown_messages();
  }
  int32_t slot(const std::string& name) {
    int32_t v = model_builder::find_variable(model, name);
    EXPECT_NE(v, 0) << name;
    return v ? static_cast<int32_t>(var_record(model, v)[VR_SLOT]) : -1;
  }
  // Sets the live values, records them as the next saving time (or writes
  // them as the next row) and remembers what each slot held.
  void save_at(float time, const std::map<std::string, float>& changes = {}) {
    values[0] = time;
    for (const auto& [name, value] : changes) values[slot(name)] = value;
    if (direct_write)
      ASSERT_EQ(run_direct_save_step(), 0);
    else
      ASSERT_EQ(run_store_record(), 0);
    saved.push_back(values);
  }
  void begin(run_layout layout, const std::string& name) {
    if (layout == run_layout::time_major) {
      direct_write = 1;
      ASSERT_EQ(begin_direct_run_file(path(name).c_str(), "", 0), 0);
    }
  }
  int finish(const std::string& name) {
    int result = write_run_file(path(name).c_str(), current_run_store, 0);
    free_run_store();
    direct_write = 0;
    return result;
  }
  // The values a slot had at each saving time.
  std::vector<float> expected(int32_t s) const {
    std::vector<float> out;
    for (const std::vector<float>& row : saved) out.push_back(row[s]);
    return out;
  }
  std::vector<float> series(int run, int32_t s) {
    std::vector<float> out(static_cast<size_t>(std::max(run_saved_time_count(run), 1)));
    int n = read_run_slot_series(run, s, out.data(), static_cast<int32_t>(out.size()));
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
  }
  std::string path(const std::string& name) const { return folder.file(name + ".qdf"); }
  std::string file_bytes(const std::string& name) const { return folder.read(name + ".qdf"); }
  void put_file_bytes(const std::string& name, const std::string& bytes) const { folder.write(name + ".qdf", bytes); }

  // Whether a message of that number was shown (its text up to the first
  // argument).
  static bool shown(int number) {
    std::string text = message_text(number);
    text = text.substr(0, text.find('%'));
    for (const shown_message& m : shown_messages())
      if (m.text.find(text) != std::string::npos) return true;
    return false;
  }

  delvo_test::temp_dir folder;
  // The engine's error log lies in the test's folder while the test runs.
  delvo_test::scoped_env log_env{"TREVIKERROR", folder.path()};
  model_db model = 0;
  std::vector<float> values;
  std::vector<uint8_t> kinds;
  std::vector<std::vector<float>> saved;
};

// Bit patterns of floats, so NA and exact values compare as written.
inline std::vector<uint32_t> bits_of(const std::vector<float>& v) {
  std::vector<uint32_t> out;
  for (float f : v) out.push_back(__builtin_bit_cast(uint32_t, f));
  return out;
}
