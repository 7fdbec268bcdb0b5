#pragma once
// Test code only: files written into a temporary folder with their folders
// made first.
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace delvo_test {

inline void put(const temp_dir& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
  dir.write(name, bytes);
}

}  // namespace delvo_test
