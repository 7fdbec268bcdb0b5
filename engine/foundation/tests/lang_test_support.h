#pragma once
// Language files for tests: a small catalogue written into a temporary folder
// and compiled by the build's own langc, so every fixture is made the way the
// real file is. Damage is done afterwards to bytes of the compiled file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/foundation/lang_file.h"
#include "tests/support/temp_dir.h"

namespace lang_test {

// langc lies beside the test program.
inline std::string langc_path() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "langc";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "langc";
}

// Runs langc on one catalogue file; returns its exit status. Its error output
// goes to "<name>.err" in the folder.
inline int run_langc(const delvo_test::temp_dir& dir, const std::string& name, const std::string& catalogue,
                     const std::string& extra = "") {
  dir.write(name + ".txt", catalogue);
  std::string command = "'" + langc_path() + "' --out '" + dir.file(name) + "' " + extra + " '" +
                        dir.file(name + ".txt") + "' 2>'" + dir.file(name + ".err") + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline uint32_t get_u32(const std::string& b, size_t at) {
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(b.at(at + k))); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}
inline void put_u32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>(v >> (8 * i));
}

class lang_file_fixture : public testing::Test {
 protected:
  // Each case starts without a language file, whatever the tests before it
  // left loaded.
  void SetUp() override { lang_file_load(1, nullptr); }
  void TearDown() override { lang_file_load(1, nullptr); }

  // Compiles `catalogue` into the file `name` and returns its path.
  std::string build(const std::string& name, const std::string& catalogue, const std::string& extra = "") {
    int status = run_langc(dir, name, catalogue, extra);
    EXPECT_EQ(status, 0) << dir.read(name + ".err");
    return dir.file(name);
  }

  delvo_test::temp_dir dir;
};

}  // namespace lang_test
