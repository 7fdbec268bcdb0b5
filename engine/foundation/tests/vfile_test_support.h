#pragma once
// Shared fixture of the virtual file layer's tests: the language file loaded
// (messages by number), the error log in a temporary folder, the platform's
// current folder in a fresh temporary folder, and the layer and its services
// put back after each test.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace vfile_test {

class vfile_fixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    lang_file_load(1, nullptr);
    vfile_close_all();
    memory_file_mode = 0;
    vfile_links = {};
    question_responder = nullptr;
    text_responder = nullptr;
    set_current_model_folder("");
  }

  std::string path(const std::string& name) const { return dir.file(name); }

  // Everything a slot gives from its position on.
  static std::string read_all(int slot) {
    std::string out;
    char buffer[700];
    for (;;) {
      int32_t n = vfile_read(slot, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

  // The whole content of a file of the layer (opened, read and closed).
  static std::string read_file(const std::string& file) {
    int slot = vfile_open(file.c_str(), VF_RDONLY | VF_BINARY);
    if (slot < 0) return "<cannot open>";
    std::string out = read_all(slot);
    vfile_close(slot);
    return out;
  }

  static int32_t write_text(int slot, const std::string& text) {
    return vfile_write(slot, text.data(), static_cast<int32_t>(text.size()));
  }

  // A message shown at `level` whose text contains `part`.
  static bool shown(int level, const std::string& part) {
    for (const auto& m : shown_messages())
      if (m.level == level && m.text.find(part) != std::string::npos) return true;
    return false;
  }

  static int shown_count(int level) {
    int n = 0;
    for (const auto& m : shown_messages())
      if (m.level == level) ++n;
    return n;
  }

  // Names in a folder (without "." and "..").
  static std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(d);
    }
    return names;
  }

  // Temporary files of replacements left in the test folder.
  std::vector<std::string> leftover_temporaries() const {
    std::vector<std::string> found;
    for (const auto& name : names_in(dir.path()))
      if (name.find(".~") != std::string::npos) found.push_back(name);
    return found;
  }

  delvo_test::temp_dir dir;
  delvo_test::temp_dir log_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
  delvo_test::scoped_current_directory cwd{dir.path()};
};

// Reads and seeks on a slot open at the start of "0123456789", as every
// readable file serves them; the slot is left at its end.
inline void expect_reads_and_seeks_of_digits(int slot) {
  char buffer[4];
  EXPECT_EQ(vfile_read(slot, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(vfile_seek(slot, 2, 1), 6);
  EXPECT_EQ(vfile_seek(slot, -1, 2), 9);
  EXPECT_EQ(vfile_read(slot, buffer, 4), 1);
  EXPECT_EQ(buffer[0], '9');
  EXPECT_EQ(vfile_read(slot, buffer, 4), 0) << "at the end";
}

}  // namespace vfile_test
