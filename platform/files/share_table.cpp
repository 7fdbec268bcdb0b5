// The share table: a small list behind one lock.
#include "platform/files/share_table.h"

#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace plat_share {

namespace {

// Keeps an entry for each registered open and answers whether another open or a delete can go
// along with them. add tests the newcomer against the entries of the same device and inode and
// appends it under one hold of the lock, so two threads cannot both pass the test; remove finds
// the entry again by its owner. Hard links to one file meet the same entries, since names are not
// compared.
struct open_file {
  dev_t dev;
  ino_t ino;
  DWORD access;
  DWORD share;
  const void* owner;
};

std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::vector<open_file>& opens() {
  // Allocated once and not deleted, so the list stays usable while other statics are destroyed at
  // exit.
  static std::vector<open_file>* v = new std::vector<open_file>();
  return *v;
}

constexpr DWORD share_read = 1, share_write = 2, share_delete = 4;

bool compatible(const open_file& a, DWORD access, DWORD share) {
  // Opens for attributes only take no part in sharing.
  constexpr DWORD data = read_rights | write_rights | delete_right;
  if (!(a.access & data) || !(access & data)) return true;
  auto conflicts = [](DWORD acc, DWORD their_share) {
    return ((acc & read_rights) && !(their_share & share_read)) ||
           ((acc & write_rights) && !(their_share & share_write)) ||
           ((acc & delete_right) && !(their_share & share_delete));
  };
  // Both directions must hold: if a writes and shares reading, a reader that does not share
  // writing is still refused.
  return !conflicts(access, a.share) && !conflicts(a.access, share);
}

}  // namespace

bool add(dev_t dev, ino_t ino, DWORD access, DWORD share, const void* owner) {
  std::lock_guard<std::mutex> g(lock());
  for (const open_file& o : opens())
    if (o.dev == dev && o.ino == ino && !compatible(o, access, share)) return false;
  opens().push_back({dev, ino, access, share, owner});
  return true;
}

void remove(const void* owner) {
  std::lock_guard<std::mutex> g(lock());
  auto& v = opens();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].owner == owner) {
      v.erase(v.begin() + long(i));
      return;
    }
  }
}

bool allows(dev_t dev, ino_t ino, DWORD share_needed) {
  std::lock_guard<std::mutex> g(lock());
  for (const open_file& o : opens())
    if (o.dev == dev && o.ino == ino && (o.share & share_needed) != share_needed) return false;
  return true;
}

bool path_allows(const char* native, DWORD share_needed) {
  struct stat st;
  if (stat(native, &st) != 0) return true;
  return allows(st.st_dev, st.st_ino, share_needed);
}

}  // namespace plat_share
