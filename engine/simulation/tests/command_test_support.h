#pragma once
// Shared fixture of the command language tests: the language file, a
// temporary folder and platform root, messages recorded, and model files
// made with the test model builder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/equations/sim_state.h"
#include "tests/support/started_engine.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/model_builder/model_fuzz.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shown_errors.h"

// A small compiled model: a level, an auxiliary, constants (one
// subscripted), a lookup, and the control variables.
inline const char* const COMMAND_TEST_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "other rate = 0.25 ~ 1/Month ~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 2 ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

inline std::string settings_section(const std::string& lines) {
  std::string out = "///---\\\\\\\r\n*G graph\r\n";
  out += std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) + "\r\n";
  for (char c : lines) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// The bits of every saved value of each value slot of the current model in
// the run file `name`; none when it cannot be opened.
inline std::vector<std::vector<uint32_t>> saved_slot_bits(const std::string& name) {
  std::vector<std::vector<uint32_t>> series;
  int run = open_run_file(name.c_str());
  if (run < 0) return series;
  int32_t times = run_saved_time_count(run);
  auto slots = int32_t(model_word_of(current_model, MDB_LEVEL_SLOTS) + model_word_of(current_model, MDB_OTHER_SLOTS));
  for (int32_t slot = 0; times > 0 && slot < slots; ++slot) {
    std::vector<float> values(static_cast<size_t>(times));
    int n = read_run_slot_series(run, slot, values.data(), times);
    std::vector<uint32_t> bits;
    for (int i = 0; i < n; ++i) bits.push_back(__builtin_bit_cast(uint32_t, values[size_t(i)]));
    series.push_back(bits);
  }
  close_loaded_run(run);
  return series;
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    engine_call_nesting = 0;
    set_default_settings();
    clear_shown_messages();
    reset_current_model(0);
  }
  void TearDown() override {
    question_responder = nullptr;
    menu_busy_count = 0;
    run_phase = 0;
    // Fixtures that start the engine have it shut down before the memory
    // its holders point into is freed below.
    stop_engine();
    // Tests that make the engine ask put it back: each starts as a host
    // without a user does.
    engine_non_interactive = true;
    // Loaded runs hold models in engine memory, which is freed below: a run
    // left open would lend a freed model to the next test's run of the same
    // model.
    close_unkept_runs(1);
    discard_current_model();
    // The graph definitions hold handles into the memory freed below; left
    // there, the next model's load would free them again after they were
    // reused for that model.
    free_graph_set_table();
    // Sixteen displayed runs fill the list, and a run that cannot be shown
    // counts as failed: each test starts with an empty list.
    clear_displayed_runs();
    input_close_all();
    vfile_close_all();
    lang_file_load(1, nullptr);
    free_memory_globals();
  }

  // Builds the model text and writes it as a binary model file with the
  // given text section; the path written.
  std::string write_model(const std::string& name, const std::string& text_section = "",
                          const char* text = COMMAND_TEST_MODEL, bool compile = true) {
    model_builder::build_options options;
    options.compile = compile;
    std::string path = dir.file(name);
    std::string error;
    EXPECT_TRUE(model_builder::write_model_from_text(text, name, path, text_section, &error, options)) << error;
    return path;
  }
  // Writes the builder's random model of `seed` compiled, as "fuzz.qmf"; false
  // with the reason in `error` when the builder or the compile pass refused it.
  bool write_random_model(uint64_t seed, std::string* path, std::string* error) {
    model_builder::build_options options;
    options.compile = true;
    *path = dir.file("fuzz.qmf");
    bool compiled = false;
    bool written = model_builder::write_model_from_text(model_builder::random_model_text(seed), "fuzz.mdl", *path,
                                                        settings_section(""), error, options, &compiled);
    if (written && !compiled) *error = "the compile pass refused the model";
    return written && compiled;
  }
  // Loads a model file as the current model through the command language.
  int load(const std::string& path) { return run_command_text(("SPECIAL>LOADMODEL|" + path).c_str()); }
  // Loads the standard test model as current; the path.
  std::string load_test_model(const std::string& name = "m.qmf", const std::string& section = settings_section("")) {
    std::string path = write_model(name, section);
    EXPECT_EQ(load(path), 1);
    return path;
  }

  run_options& run() { return model_parts_of(current_model)->run; }
  model_settings& settings() { return model_parts_of(current_model)->settings; }
  // The saved series of a variable or element in an open run (at most 16
  // saving times, which is all these small models save).
  std::vector<float> run_series(int run, const char* reference) {
    variable_slot v = resolve_reference_slot(current_model, reference);
    EXPECT_GE(v.slot, 0) << reference;
    std::vector<float> values(16);
    int n = read_run_slot_series(run, v.slot, values.data(), int32_t(values.size()));
    values.resize(size_t(n > 0 ? n : 0));
    return values;
  }
  // The value the next run starts from: the working copy when there is one.
  float value_of(const char* reference) {
    variable_slot v = resolve_reference_slot(current_model, reference);
    if (v.slot < 0) return -1.0f;
    if (const run_working_copies* changes = run_changes()) return changes->values[size_t(v.slot)];
    return model_parts_of(current_model)->values[v.slot];
  }
  // The loaded model's own value.
  float model_value_of(const char* reference) {
    variable_slot v = resolve_reference_slot(current_model, reference);
    return v.slot < 0 ? -1.0f : model_parts_of(current_model)->values[v.slot];
  }
  std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Whether a message of that number was shown (recognised by the longest
  // piece of its text between conversions).
  static bool shown_number(int number) {
    std::string longest = delvo_test::longest_format_literal(message_text(number));
    return shown_text(longest);
  }
  static bool shown_text(const std::string& part) {
    for (const shown_message& m : shown_messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_platform_root root;
  delvo_test::scoped_current_directory cwd{dir.path()};

 private:
  delvo_test::temp_dir log_dir_;
  delvo_test::scoped_env log_env_{"TREVIKERROR", log_dir_.path()};
};
