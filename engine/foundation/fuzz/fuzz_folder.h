#pragma once
// What the fuzz targets share: a private folder that is the platform root,
// the error log's folder and the current folder (fuzz_own_folder.h; each
// input starts from an empty folder), and the seed folder named by
// DELVO_FUZZ_SEEDS, into which a target writes the files our own writers
// make before it fuzzes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/fuzz/fuzz_own_folder.h"
#include "tests/support/raw_file_writer.h"

namespace delvo_fuzz {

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

// A seed our writer left empty (a write the engine refused, a writer that
// failed) seeds nothing: the target stops there rather than fuzz from it.
inline void write_seed(const std::string& name, const std::string& bytes) {
  std::string seeds = seed_folder();
  if (seeds.empty()) return;
  if (bytes.empty()) {
    std::fprintf(stderr, "the seed %s was written empty\n", name.c_str());
    std::abort();
  }
  delvo_test::write_file_bytes(seeds + name, bytes);
  std::fprintf(stderr, "seed %s%s (%zu bytes)\n", seeds.c_str(), name.c_str(), bytes.size());
}

}  // namespace delvo_fuzz
