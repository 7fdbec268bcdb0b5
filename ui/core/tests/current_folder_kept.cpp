// Every test leaves the current folder where it found it. Opening a project
// or a model moves it there, as the user's program does, and the folder of a
// finished test is removed: a test after it would otherwise start in a
// folder that no longer exists, and a call that puts the folder back after
// it could not go back there.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/paths.h"

namespace {

class current_folder_keeper : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { folder_ = plat_current_directory(); }
  void OnTestEnd(const testing::TestInfo&) override { plat_set_current_directory(folder_); }
  std::string folder_;
};

const bool current_folder_kept = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new current_folder_keeper);
  return true;
}();

}  // namespace
