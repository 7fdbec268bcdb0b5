#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include "platform/files/folder_trust.h"

namespace delvo_test {

namespace {

// Where tests make their folders: a folder only this user may write to that
// the trust rule for native code accepts as a folder of its own, so a test's
// model folder is trusted as a user's would be. Beside the build's programs
// first; when the build itself lies where the rule trusts nothing (a clone
// under /tmp), in the user's cache folder; the shared temporary folder only
// when neither can be made.
const std::string& test_root() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) candidates.push_back(program.parent_path().parent_path() / "test-tmp");
    if (const char* cache = getenv("XDG_CACHE_HOME"); cache && *cache)
      candidates.push_back(fs::path(cache) / "delvo-test-tmp");
    else if (const char* home = getenv("HOME"); home && *home)
      candidates.push_back(fs::path(home) / ".cache" / "delvo-test-tmp");
    for (const fs::path& folder : candidates) {
      fs::create_directories(folder, ec);
      if (!ec && ::chmod(folder.c_str(), 0700) == 0 && plat_own_folder_trusted(folder.string()))
        return folder.string();
    }
    return fs::temp_directory_path().string();
  }();
  return root;
}

}  // namespace

bool test_folders_trusted() {
  static const bool trusted = plat_own_folder_trusted(test_root());
  return trusted;
}

std::string test_work_folder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path whole = fs::absolute(path, ec).lexically_normal();
  if (ec || !whole.has_parent_path()) return path;
  fs::create_directories(whole.parent_path(), ec);
  if (plat_own_folder_trusted(whole.parent_path().string()) || !test_folders_trusted()) return whole.string();
  char mark[17];
  std::snprintf(mark, sizeof mark, "%016zx", std::hash<std::string>{}(whole.string()));
  return (fs::path(test_root()) / (whole.filename().string() + "-" + mark)).string();
}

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
