// The main of a fuzz target's replay program: the same driver the fuzzer
// links, run once over the empty input (which lets a driver write its seeds,
// as it does under the fuzzer), then over every file of the folders and
// files named on the command line, in name order. Built with the ordinary
// compiler inside the test build, so a driver that no longer compiles, or
// no longer reads what our writers make, fails the tests without a fuzzing
// build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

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
      if (entry.is_regular_file()) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

bool run_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "input %s (%zu bytes)\n", path.c_str(), bytes.size());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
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
