// Keeping the cache folder of run-code records and proofs within its room.
// Every version of every stored model set up leaves a record (megabytes for
// a large model), so the folder would otherwise grow for as long as models
// are edited and run. After each record or proof is written, the oldest
// are removed while the folder holds more than its room allows; a record
// taken is touched, so what is in use stays. Only files named as the
// records and proofs are (32 hex digits and ".code" or ".checked", regular
// files of the user) are counted or removed: the key and anything else
// stays.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/equations/setup_cache.h"
#include "engine/equations/setup_cache_internal.h"

uint64_t setup_cache_room = uint64_t{256} << 20;

namespace setup_cache_detail {

namespace {

bool named_as_kept(const std::string& name) {
  size_t dot = name.find('.');
  if (dot != 32) return false;
  const std::string kind = name.substr(dot);
  if (kind != ".code" && kind != ".checked") return false;
  return std::all_of(name.begin(), name.begin() + 32, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

struct kept_file {
  std::string path;
  uint64_t size;
  struct timespec changed;
};

bool older(const kept_file& a, const kept_file& b) {
  if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec < b.changed.tv_sec;
  if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec < b.changed.tv_nsec;
  return a.path < b.path;
}

}  // namespace

void mark_kept_file_used(const std::string& path) { ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW); }

void trim_kept_files(const std::string& folder, const std::string& just_written) {
  std::error_code error;
  std::vector<kept_file> files;
  uint64_t total = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!named_as_kept(name)) continue;
    const std::string path = folder + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    files.push_back({path, uint64_t(st.st_size), st.st_mtim});
    total += uint64_t(st.st_size);
  }
  if (total <= setup_cache_room) return;
  // Down to three quarters of the room, so that the next few records do
  // not each scan and remove again.
  const uint64_t goal = setup_cache_room / 4 * 3;
  std::sort(files.begin(), files.end(), older);
  for (const kept_file& f : files) {
    if (total <= goal) break;
    if (f.path == just_written) continue;
    if (::unlink(f.path.c_str()) == 0) total -= f.size;
  }
}

}  // namespace setup_cache_detail
