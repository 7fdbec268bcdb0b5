#pragma once
// Scopes over the platform layer's process-wide state, for tests: its current
// folder, its registry and its clock. Each puts back what it changed.
#include <string>

#include "platform/time/clock.h"
#include "tests/support/temp_dir.h"

namespace delvo_test {

// Sets the platform layer's current folder (plat_set_current_directory) for
// one scope; the old one comes back afterwards.
class scoped_current_directory {
 public:
  explicit scoped_current_directory(const std::string& path);
  ~scoped_current_directory();
  scoped_current_directory(const scoped_current_directory&) = delete;
  scoped_current_directory& operator=(const scoped_current_directory&) = delete;

 private:
  std::string old_;
};

// A fresh platform root and a registry that starts from it (so from the
// seeded defaults only); the registry is forgotten again at the end.
class scoped_registry {
 public:
  scoped_registry();
  ~scoped_registry();
  scoped_registry(const scoped_registry&) = delete;
  scoped_registry& operator=(const scoped_registry&) = delete;
  const std::string& root() const { return root_.path(); }
  // Forgets the store, so that the next use reads the file again.
  void reload();

 private:
  scoped_platform_root root_;
};

// Installs a manual clock (plat_manual_clock) for one scope.
class scoped_manual_clock {
 public:
  scoped_manual_clock();
  ~scoped_manual_clock();
  scoped_manual_clock(const scoped_manual_clock&) = delete;
  scoped_manual_clock& operator=(const scoped_manual_clock&) = delete;
  plat_manual_clock& clock() { return clock_; }

 private:
  plat_manual_clock clock_;
};

}  // namespace delvo_test
