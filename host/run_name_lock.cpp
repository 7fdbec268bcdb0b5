#include "host/run_name_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The run file's place: its folder as the file system knows it (links and
// "..", as far as the folder exists, resolved) and its name without
// extension.
std::string run_file_key(const std::string& run, const std::string& model) {
  namespace fs = std::filesystem;
  const fs::path named(run);
  const fs::path file = named.is_absolute() ? named : fs::absolute(model).parent_path() / named;
  std::error_code ignored;
  fs::path folder = fs::weakly_canonical(file.parent_path(), ignored);
  if (folder.empty()) folder = file.parent_path().lexically_normal();
  return (folder / file.stem()).string();
}

// The socket's name: the user and a 64-bit FNV-1a hash of the key, short
// enough for any path.
sockaddr_un lock_address(const std::string& key, socklen_t* length) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The leading zero byte makes the name abstract.
  const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "delvosim-run/%u/%016llx",
                              unsigned(getuid()), static_cast<unsigned long long>(hash));
  *length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
  return address;
}

}  // namespace

run_name_lock::~run_name_lock() {
  if (fd_ >= 0) close(fd_);
}

bool run_name_lock::take(const std::string& run, const std::string& model, int* holder) {
  *holder = 0;
  if (fd_ >= 0) return true;
  socklen_t length = 0;
  const sockaddr_un address = lock_address(run_file_key(run, model), &length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Without sockets there is no hold to take: the run goes on as before.
  if (fd < 0) return true;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    // Listening lets a refused runner ask who holds the name.
    listen(fd, 16);
    fd_ = fd;
    return true;
  }
  const int error = errno;
  close(fd);
  if (error != EADDRINUSE) return true;
  // Bound: by a runner of this user, or by someone else squatting on it.
  // The holder never accepts: a full queue answers at once, never waits.
  const int asking = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (asking < 0) return false;
  bool held = true;
  if (connect(asking, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(asking, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
      held = peer.uid == getuid();
      *holder = int(peer.pid);
    }
  }
  close(asking);
  return !held;
}
