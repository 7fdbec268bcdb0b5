#pragma once
// The private folder a fuzz target works in: the platform root, the error
// log's folder and the current folder, so that nothing an input makes a
// target write lands anywhere else. It lies outside every temporary folder:
// the engine never takes a folder there (or below one) for a model's own, so
// a target working there would see every write refused and fuzz only the
// refusal. Each process makes its own, named by its process number, and
// removes it when it ends; one left by a process that died (a finding ends
// the fuzzer with an abort) is removed by the next target that starts.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/paths.h"

namespace delvo_fuzz {

inline std::string& folder_path() {
  static std::string path;
  return path;
}

// Where the private folders are made: DELVO_FUZZ_FOLDER when set, else
// "delvo-fuzz" in the user's cache folder (XDG_CACHE_HOME, or ~/.cache).
inline std::string private_folder_area() {
  std::string area;
  if (const char* chosen = std::getenv("DELVO_FUZZ_FOLDER"); chosen && *chosen) {
    area = chosen;
  } else {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache) area = std::string(cache) + "/delvo-fuzz";
    else if (home && *home) area = std::string(home) + "/.cache/delvo-fuzz";
    else std::abort();
  }
  std::error_code ignored;
  std::filesystem::create_directories(area, ignored);
  chmod(area.c_str(), 0700);
  return area;
}

// The folders of processes that are gone.
inline void remove_abandoned_folders(const std::string& area) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(area, error)) {
    const std::string name = entry.path().filename().string();
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    if (pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

// Creates the private folder and points the environment at it; its path
// with a trailing "/".
inline const std::string& private_folder() {
  std::string& path = folder_path();
  if (!path.empty()) return path;
  const std::string area = private_folder_area();
  remove_abandoned_folders(area);
  std::string name = area + "/" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(name.data())) {
    std::fprintf(stderr, "no private folder could be made in %s\n", area.c_str());
    std::abort();
  }
  path = name + "/";
  setenv("TREVIKERROR", name.c_str(), 1);
  setenv("DELVO_PLATFORM_ROOT", name.c_str(), 1);
  plat_set_current_directory(name);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder_path(), ignored);
  });
  return path;
}

}  // namespace delvo_fuzz
