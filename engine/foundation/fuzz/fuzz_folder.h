#pragma once
// What the fuzz targets share: a private folder that is the platform root,
// the error log's folder and the current folder (so nothing an input makes
// the engine write lands anywhere else, and each input starts from an empty
// folder), and the seed folder named by DELVO_FUZZ_SEEDS, into which a
// target writes the files our own writers make before it fuzzes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "tests/support/raw_file_writer.h"

namespace delvo_fuzz {

inline std::string& folder_path() {
  static std::string path;
  return path;
}

// Creates the private folder and points the environment at it; its path
// with a trailing "/". Removed again when the process ends normally.
inline const std::string& private_folder() {
  std::string& path = folder_path();
  if (!path.empty()) return path;
  char name[] = "/tmp/delvo-fuzz-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  path = std::string(name) + "/";
  setenv("TREVIKERROR", name, 1);
  setenv("DELVO_PLATFORM_ROOT", name, 1);
  plat_set_current_directory(name);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder_path(), ignored);
  });
  return path;
}

// Removes every file of the private folder but the platform root's own
// folders (the registry, the temporary folder).
inline void clear_private_folder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(private_folder(), ignored))
    if (!entry.is_directory(ignored)) std::filesystem::remove(entry.path(), ignored);
}

inline std::string file_in_folder(const std::string& name) { return private_folder() + name; }

inline void put_file(const std::string& name, const std::string& bytes) {
  delvo_test::write_file_bytes(file_in_folder(name), bytes);
}

inline std::string bytes_of(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The seed folder (created) when DELVO_FUZZ_SEEDS names one, else empty.
inline std::string seed_folder() {
  const char* seeds = std::getenv("DELVO_FUZZ_SEEDS");
  if (!seeds || !*seeds) return {};
  std::filesystem::create_directories(seeds);
  return std::string(seeds) + "/";
}

inline void write_seed(const std::string& name, const std::string& bytes) {
  std::string seeds = seed_folder();
  if (seeds.empty()) return;
  delvo_test::write_file_bytes(seeds + name, bytes);
  std::fprintf(stderr, "seed %s%s (%zu bytes)\n", seeds.c_str(), name.c_str(), bytes.size());
}

}  // namespace delvo_fuzz
