#pragma once
// Shared fixture of the chunk file and model file tests: the real language
// file, messages recorded, a temporary folder, and the checks that a failed
// read left nothing behind (no handle block, no open file, no input source).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/raw_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shown_errors.h"

class ChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    engine_call_nesting = 0;
    clear_shown_messages();
    open_slots_ = open_slots();
  }
  void TearDown() override {
    text_responder = nullptr;
    input_close_all();
    vfile_close_all();
    lang_file_load(1, nullptr);
    free_memory_globals();
  }

  // The numbers of the chunk and model file messages (1688-1702, 2547 and 2548)
  // shown at `level`, in order, recognised by the longest piece of their
  // text between conversions.
  static std::vector<int> shown_numbers(int level) {
    std::vector<int> numbers;
    for (const shown_message& m : shown_messages()) {
      if (m.level != level) continue;
      for (int n : {1688, 1689, 1690, 1691, 1692, 1693, 1694, 1695, 1696, 1697, 1698, 1699, 1700, 1701, 1702,
                    2547, 2548}) {
        if (m.text.find(longest_literal(message_text(n))) != std::string::npos) {
          numbers.push_back(n);
          break;
        }
      }
    }
    return numbers;
  }
  static std::string longest_literal(const std::string& format) { return delvo_test::longest_format_literal(format); }
  static bool shown_text(int level, const std::string& part) {
    for (const shown_message& m : shown_messages())
      if (m.level == level && m.text.find(part) != std::string::npos) return true;
    return false;
  }

  // Takes note of the first free handle; nothing_left() then tells whether
  // any block has been made since that is still there.
  void note_free_handles() {
    first_free_ = hblock_create(0, 0, false);
    hblock_destroy(first_free_);
    open_slots_ = open_slots();
  }
  bool no_block_left() const {
    for (handle_block h = first_free_; h < first_free_ + 1000; ++h)
      if (hblock_words(h)) return false;
    return true;
  }
  // No file is open but those that were when the fixture started or the
  // handles were last noted (the language file keeps one).
  bool no_file_open() const { return open_slots() == open_slots_; }
  static std::vector<int> open_slots() {
    std::vector<int> slots;
    vfile_slot_info info;
    for (int slot = 0; slot < 64; ++slot)
      if (vfile_inspect_slot(slot, &info)) slots.push_back(slot);
    return slots;
  }
  void expect_nothing_left() const {
    EXPECT_TRUE(no_block_left()) << "a handle block was left behind";
    EXPECT_TRUE(no_file_open()) << "a file was left open";
    EXPECT_EQ(input_depth(), 0) << "an input source was left open";
  }

  delvo_test::temp_dir dir;

 private:
  handle_block first_free_ = 0;
  std::vector<int> open_slots_;
  delvo_test::temp_dir log_dir_;
  delvo_test::scoped_env log_env_{"TREVIKERROR", log_dir_.path()};
};
