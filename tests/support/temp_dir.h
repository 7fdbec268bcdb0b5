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

// Whether the folders temp_dir makes are ones the trust rule for native code
// accepts as a model's or project's own folder. Not when the build and the
// home folder both lie in temporary folders: tests whose model folder must
// be trusted then skip, saying so (DELVO_SKIP_WITHOUT_TRUSTED_FOLDER).
bool test_folders_trusted();
#define DELVO_SKIP_WITHOUT_TRUSTED_FOLDER()                                                        \
  do {                                                                                             \
    if (!delvo_test::test_folders_trusted())                                                       \
      GTEST_SKIP() << "no test folder the trust rule accepts: the build and HOME lie in temporary " \
                      "folders";                                                                   \
  } while (0)

// Where a test program given the work folder `path` (a folder in the build)
// works: `path` itself when the trust rule accepts the folder it lies in as
// the user's own, else a folder of the same name (and a mark of `path`, so
// that two builds do not share it) where temp_dir makes its folders. A clone
// under /tmp thus runs its command-line tests as one anywhere else does.
std::string test_work_folder(const std::string& path);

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
