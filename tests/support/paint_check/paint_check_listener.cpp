// Every test runs under the paint check (platform/window/paint_check.h):
// once the test's input has been handled, what a display would show of
// each shown window must equal a full repaint, or the test fails naming
// the window and the pictures. Tests without injected input are never
// compared. The pictures go to $DELVO_PAINT_CHECK_DIR, else to
// delvo-paint-check in the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/window/paint_check.h"

namespace {

std::string picture_folder(const testing::TestInfo& test) {
  const char* dir = std::getenv("DELVO_PAINT_CHECK_DIR");
  std::filesystem::path base = dir && *dir ? std::filesystem::path(dir)
                                           : std::filesystem::temp_directory_path() / "delvo-paint-check";
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  for (char& c : name)
    if (c == '/') c = '_';
  return (base / name).string();
}

class paint_check_listener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    plat_paint_check_install(picture_folder(test), [](const plat_paint_mismatch& m) { ADD_FAILURE() << m.message; });
  }
  void OnTestEnd(const testing::TestInfo&) override { plat_paint_check_remove(); }
};

const bool listening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new paint_check_listener);
  return true;
}();

}  // namespace
