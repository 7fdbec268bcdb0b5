#pragma once
// Shared fixture of the memory tests: messages are recorded, the error log
// goes to a temporary folder, and the allocation failure seam is reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scratch chunks that tests of other layers left are not ours to count.
    scratch_release_forced();
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    engine_call_nesting = 0;
    // Message counts and filters are process-wide.
    reset_message_counts();
    message_quiet = 0;
    display_suppression = 0;
    clear_shown_messages();
  }
  void TearDown() override {
    mem_failure_hook = nullptr;
    // Every holder of handle blocks lets go before they are all freed, as at
    // engine shutdown: the language file and any files an earlier test left.
    lang_file_load(1, nullptr);
    vfile_close_all();
    free_memory_globals();
  }

  // Texts shown at a level, in order.
  static std::vector<std::string> shown_at(int level) {
    std::vector<std::string> out;
    for (const auto& m : shown_messages())
      if (m.level == level) out.push_back(m.text);
    return out;
  }
  static bool shown_starting(int level, const std::string& start) {
    for (const auto& text : shown_at(level))
      if (text.rfind(start, 0) == 0) return true;
    return false;
  }

  // Runs `body`, which must end in a fatal message; returns the level thrown.
  template <class F>
  static int fatal_level(F&& body) {
    try {
      body();
    } catch (const engine_recovery& r) {
      return r.level;
    }
    return 0;
  }

  delvo_test::temp_dir log_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
};

// Allocation failure seam: every allocation fails while set.
inline bool fail_every_allocation(size_t) { return true; }
