#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

namespace delvo_test {

namespace {

// Where tests make their folders: beside the build's programs, in a folder
// only this user may write to, so a test's folder counts as a private folder
// of its own under the trust rule for native code (a folder under the shared
// temporary folder never does). The shared temporary folder only when the
// build's folder cannot hold it.
const std::string& test_root() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      const fs::path folder = program.parent_path().parent_path() / "test-tmp";
      fs::create_directories(folder, ec);
      if (!ec && ::chmod(folder.c_str(), 0700) == 0) return folder.string();
    }
    return fs::temp_directory_path().string();
  }();
  return root;
}

}  // namespace

temp_dir::temp_dir() {
  std::string pattern = test_root() + "/delvo-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

temp_dir::~temp_dir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void temp_dir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

std::string temp_dir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

scoped_env::scoped_env(const std::string& name, std::optional<std::string> value) : name_(name) {
  if (const char* old = getenv(name.c_str())) old_ = old;
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

scoped_env::~scoped_env() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

scoped_platform_root::scoped_platform_root() : env_("DELVO_PLATFORM_ROOT", dir_.path()) {}

}  // namespace delvo_test
