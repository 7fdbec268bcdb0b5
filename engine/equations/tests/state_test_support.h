#pragma once
// Fixture of the stateful-function tests: a small run arena of value and
// rate cells, the language file for the messages, and the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

class StateRecordTest : public ::testing::Test {
 protected:
  static constexpr uint32_t SLOTS = 16;

  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    words.assign(64, 0);
    run_arena ar;
    ar.words = words.data();
    ar.size = uint32_t(words.size());
    ar.value_vector = 1;
    ar.rate_vector = 1 + SLOTS;
    ar.cells_begin = 1;
    ar.cells_end = 1 + 2 * SLOTS;
    ar.state_count = 8;
    interp_arena = ar;
    sim_set_clock(0, 1);
    run_phase = 0;
  }
  void TearDown() override {
    reset_function_states();
    drop_kept_function_states();
    reset_interp_state();
    interp_arena = run_arena{};
    sim_set_clock(0, 1);
    run_phase = 0;
    lang_file_load(1, nullptr);
  }
  float& value(int32_t slot) { return interp_arena.cells()[interp_arena.value_vector + uint32_t(slot)]; }
  // The record at `index` with these entries, as a queue left them.
  function_state* record_with(int32_t index, int16_t code, int32_t slot, std::vector<state_entry> entries) {
    function_state* r = make_state_record(index, code, slot, int32_t(entries.size()) + 1);
    for (const state_entry& e : entries) r->queue[size_t(r->length++)] = e;
    return r;
  }
  // Texts of the messages shown above plain output.
  static std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const shown_message& m : shown_messages())
      if (m.level > 0) texts.push_back(m.text);
    return texts;
  }
  static bool shown(const std::string& part) {
    for (const std::string& t : messages())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<uint32_t> words;
  delvo_test::temp_dir folder;
  // The engine's error log lies in the test's folder while the test runs.
  delvo_test::scoped_env log_env{"TREVIKERROR", folder.path()};
};
