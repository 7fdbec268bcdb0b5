// A package's working folder (see package_unpack.h). Every file and folder
// is made relative to an open folder (openat), never through a link
// (O_NOFOLLOW) and never over something already there (O_EXCL): whatever
// else lies around, or is planted beside the package, is left alone.
#include "ui/core/package_unpack.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "platform/files/folder_trust.h"
#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"

namespace {

constexpr char PREFIX[] = "open-";
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A descriptor closed when it goes out of scope.
struct fd_holder {
  int fd = -1;
  explicit fd_holder(int f) : fd(f) {}
  fd_holder(const fd_holder&) = delete;
  fd_holder& operator=(const fd_holder&) = delete;
  ~fd_holder() {
    if (fd >= 0) close(fd);
  }
};

std::string without_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Everything inside the open folder `folder`, removed without following a
// link; `depth` bounds the walk should something below be nested absurdly.
void remove_inside(int folder, int depth) {
  const int listing = dup(folder);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 0) {
        fd_holder inner(openat(folder, name.c_str(), FOLDER_FLAGS));
        if (inner.fd >= 0) remove_inside(inner.fd, depth - 1);
      }
      unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(folder, name.c_str(), 0);
    }
  }
}

void remove_folder(const std::string& path) {
  const std::string folder = without_slash(path);
  {
    fd_holder open_folder(open(folder.c_str(), FOLDER_FLAGS));
    if (open_folder.fd < 0) return;
    remove_inside(open_folder.fd, 4096);
  }
  rmdir(folder.c_str());
}

// The working folders still there; whatever is left when the program ends
// is removed then.
struct live_folders {
  std::mutex lock;
  std::set<std::string> folders;
  ~live_folders() {
    for (const std::string& f : folders) remove_folder(f);
  }
};

live_folders& live() {
  static live_folders l;
  return l;
}

// The user's folder for working folders: made when missing, and then it
// must be a folder (not a link) of this user that nobody else may write to.
std::string private_area() {
  const std::string area = without_slash(plat_package_work_area());
  mkdir(area.c_str(), 0700);
  struct stat st;
  if (lstat(area.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)))
    return {};
  return area + "/";
}

// Working folders of programs that ended without removing theirs (killed):
// each name holds the number of the process that made it.
void remove_abandoned(const std::string& area) {
  DIR* dir = opendir(area.c_str());
  if (!dir) return;
  std::vector<std::string> abandoned;
  const std::string prefix = PREFIX;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH) abandoned.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : abandoned) remove_folder(area + name);
}

// The folder `name` inside the open folder `parent`, made when missing,
// opened without following a link.
int open_or_make_folder(int parent, const std::string& name) {
  if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  return openat(parent, name.c_str(), FOLDER_FLAGS);
}

// A single name of a package's folder that may be made on disk.
bool plain_name(const CString& entry) {
  return IsSafePackageEntry(entry) && entry.Find(u'\\') < 0 && entry.Find(u'/') < 0 && entry != u".";
}

// One file of the mounted package as a new file `name` in the open folder.
bool write_file(int folder, const CString& source, const CString& name) {
  if (!plain_name(name)) return false;
  PHYSFS_File* in = UCODE_PHYSFS_openRead(source.GetString());
  if (!in) return false;
  fd_holder out(openat(folder, name.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  bool ok = out.fd >= 0;
  // The bytes that come out are counted: the survey judged the size the
  // package's directory declares, and no more is written whatever the
  // stream inflates to.
  const int64_t declared = UCODE_PHYSFS_fileLength(in);
  uint64_t left = declared > 0 ? uint64_t(declared) : 0;
  std::vector<char> buffer(1 << 16);
  while (ok && left > 0) {
    const int64_t got = UCODE_PHYSFS_read(in, buffer.data(), 1, uint32_t(std::min<uint64_t>(buffer.size(), left)));
    if (got < 0) ok = false;
    if (got <= 0) break;
    left -= uint64_t(got);
    for (int64_t done = 0; ok && done < got;) {
      const ssize_t put = write(out.fd, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) ok = false;
      else done += put;
    }
  }
  UCODE_PHYSFS_close(in);
  return ok;
}

bool unpack_folder(int target, const CString& package_folder, int depth) {
  char16_t** names = UCODE_PHYSFS_enumerateFiles(package_folder.GetString());
  if (!names) return true;
  bool ok = true;
  for (char16_t** p = names; *p && ok; ++p) {
    const CString entry = *p;
    if (!plain_name(entry)) {
      ok = false;
      break;
    }
    const CString inside = package_folder + u"/" + entry;
    if (UCODE_PHYSFS_isDirectory(inside.GetString())) {
      fd_holder sub(depth > 0 ? open_or_make_folder(target, entry.ToUtf8()) : -1);
      ok = sub.fd >= 0 && unpack_folder(sub.fd, inside, depth - 1);
    } else {
      ok = write_file(target, inside, entry);
    }
  }
  UCODE_PHYSFS_freeList(names);
  return ok;
}

// The folder `below` of the working folder, opened without following a link.
int open_below(const std::string& work, const char* below) {
  fd_holder root(open(without_slash(work).c_str(), FOLDER_FLAGS));
  return root.fd < 0 ? -1 : openat(root.fd, below, FOLDER_FLAGS);
}

}  // namespace

std::string MakePackageWorkFolder() {
  const std::string area = private_area();
  if (area.empty()) return {};
  remove_abandoned(area);
  std::string name = area + PREFIX + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(name.data())) return {};
  {
    fd_holder root(open(name.c_str(), FOLDER_FLAGS));
    if (root.fd < 0 || mkdirat(root.fd, "tmpModel", 0700) != 0 || mkdirat(root.fd, "tmpSubProj", 0700) != 0) {
      remove_folder(name);
      return {};
    }
  }
  std::lock_guard<std::mutex> hold(live().lock);
  live().folders.insert(name);
  return name + "/";
}

bool UnpackPackageFolder(const std::string& work, const CString& package_folder, const char* below) {
  fd_holder target(open_below(work, below));
  return target.fd >= 0 && unpack_folder(target.fd, package_folder, PackageLimits().depth + 1);
}

bool UnpackPackageFile(const std::string& work, const CString& package_file, const char* below, const CString& name) {
  fd_holder target(open_below(work, below));
  return target.fd >= 0 && write_file(target.fd, package_file, name);
}

void RemovePackageWorkFolder(const std::string& work) {
  if (work.empty()) return;
  const std::string folder = without_slash(work);
  remove_folder(folder);
  std::lock_guard<std::mutex> hold(live().lock);
  live().folders.erase(folder);
}
