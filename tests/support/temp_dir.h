#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards,
// and a guard that sets an environment variable for the length of a scope.
#include <optional>
#include <string>

namespace delvo_test {

class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  // Native path with a trailing "/".
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

class scoped_env {
 public:
  // Sets `name` to `value`, or unsets it when `value` is empty optional.
  scoped_env(const std::string& name, std::optional<std::string> value);
  ~scoped_env();

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Moves the platform root into a fresh temporary folder for one test.
class scoped_platform_root {
 public:
  scoped_platform_root();
  const std::string& path() const { return dir_.path(); }

 private:
  temp_dir dir_;
  scoped_env env_;
};

}  // namespace delvo_test
