// The main of a fuzz target's replay program: the same driver the fuzzer
// links, run once over the empty input (which lets a driver write its seeds,
// as it does under the fuzzer), then over every file of the folders and
// files named on the command line, in name order. Built with the ordinary
// compiler inside the test build, so a driver that no longer compiles, or
// no longer reads what our writers make, fails the tests without a fuzzing
// build.
//
// Every seed must hold something: an empty seed is a write the target's
// engine refused, and fuzzing from it reaches nothing. A kept finding NAME
// may come with NAME.reaches, lines of text each of which must be in what the
// driver says the input reached (DelvoFuzzReached, the engine's messages for
// the engine's targets): a finding that is refused before it gets where it
// was found (another model's run, a folder the engine will not write in)
// passes as clean and guards nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) const char* DelvoFuzzReached();

namespace {

constexpr const char* REACHES = ".reaches";

std::string bytes_of(const std::filesystem::path& path, bool* read) {
  std::ifstream in(path, std::ios::binary);
  *read = bool(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> inputs_named(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path named(argv[i]);
    std::error_code error;
    if (!std::filesystem::is_directory(named, error)) {
      files.push_back(named);
      continue;
    }
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(named, error))
      if (entry.is_regular_file() && entry.path().extension() != REACHES) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

bool run_file(const std::filesystem::path& path) {
  bool read = false;
  const std::string bytes = bytes_of(path, &read);
  if (!read) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::fprintf(stderr, "input %s (%zu bytes)\n", path.c_str(), bytes.size());
  if (DelvoFuzzReached) DelvoFuzzReached();  // what came before is not this input's
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::filesystem::path reaches = path;
  reaches += REACHES;
  std::error_code error;
  if (!std::filesystem::exists(reaches, error)) return true;
  if (!DelvoFuzzReached) {
    std::fprintf(stderr, "%s: this target cannot say what an input reached\n", reaches.c_str());
    return false;
  }
  const std::string reached = DelvoFuzzReached();
  std::istringstream wanted(bytes_of(reaches, &read));
  for (std::string line; std::getline(wanted, line);) {
    if (line.empty()) continue;
    if (reached.find(line) == std::string::npos) {
      std::fprintf(stderr, "%s no longer reaches \"%s\"; it reached:\n%s\n", path.c_str(), line.c_str(),
                   reached.c_str());
      return false;
    }
  }
  return true;
}

// Every file the driver wrote into the seed folder holds something.
bool seeds_written(const char* folder) {
  bool fine = true, any = false;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    any = true;
    if (entry.file_size(error) == 0) {
      std::fprintf(stderr, "the seed %s is empty\n", entry.path().c_str());
      fine = false;
    }
  }
  if (!any) std::fprintf(stderr, "no seeds were written into %s\n", folder);
  return fine && any;
}

}  // namespace

int main(int argc, char** argv) {
  // Drivers write their seeds into a folder that the fuzzing script makes.
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS"); seeds && *seeds) {
    std::error_code ignored;
    std::filesystem::create_directories(seeds, ignored);
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  static const uint8_t empty = 0;
  LLVMFuzzerTestOneInput(&empty, 0);
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS"); seeds && *seeds && !seeds_written(seeds)) return 1;
  std::vector<std::filesystem::path> files = inputs_named(argc, argv);
  // A replay over nothing would pass whatever the driver does: the seeds
  // must have been written.
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const auto& file : files)
    if (!run_file(file)) return 1;
  std::printf("%zu inputs clean\n", files.size());
  return 0;
}
