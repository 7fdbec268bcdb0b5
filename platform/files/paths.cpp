// Path resolution: Windows spellings in, native paths out, one component at
// a time, matching names without regard to case when the exact one is absent.
#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files/replace_target.h"
#include "platform/text/casefold.h"

namespace {

enum class resolve_mode { existing, create, lenient };

std::mutex cwd_mutex;
// Never destroyed: libraries still unwinding at process exit ask for the
// current folder after this file's statics would have been torn down.
std::string& cwd_storage() {
  static std::string* folder = new std::string;
  return *folder;
}

// The entry of `folder` equal to `name` without regard to case; the first
// in byte order when several are.
bool find_nocase(const std::string& folder, std::string_view name, std::string& match) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return false;
  std::string wanted = plat_fold_utf8(name);
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == "..") continue;
    if (plat_fold_utf8(entry_name) != wanted) continue;
    if (!found || entry_name < std::string_view(match)) {
      match.assign(entry_name);
      found = true;
    }
  }
  closedir(dir);
  return found;
}

void split_into(std::string_view text, std::vector<std::string>& parts) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(pos, end - pos);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.emplace_back(part);
    }
    pos = end + 1;
  }
}

// `found`, when given, receives what the one look of an absolute path
// written as it exists saw (st_mode 0 when the path took the long way).
// `whole`, when given, says whether every part was found (the lenient form
// is then what the existing form would be).
// `missing`: the path as written was just found not to be there (an open
// failed with ENOENT), so its one look is not taken again.
std::string resolve(std::string_view path, resolve_mode mode, struct stat* found = nullptr, bool* whole = nullptr,
                    bool missing = false) {
  if (whole) *whole = false;
  if (found) found->st_mode = 0;
  if (path.empty()) {
    errno = ENOENT;
    return {};
  }
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return {};
  }
  std::string text(path);
  for (char& ch : text)
    if (ch == '\\') ch = '/';
  std::string_view view = text;
  if (view.starts_with("//?/")) view.remove_prefix(4);
  bool absolute = false;
  if (view.size() >= 2 && std::isalpha(static_cast<unsigned char>(view[0])) && view[1] == ':') {
    view.remove_prefix(2);  // the only drive; "C:" alone and "C:x" are at its root
    absolute = true;
  }
  if (!view.empty() && view[0] == '/') absolute = true;
  std::string known_folder;  // the folder of the last part, there as written

  // An absolute path that exists as written, with no "." or ".." and no
  // doubled separator, resolves to itself: one look instead of one per
  // component (hosts switch the current folder at every engine call). A
  // drive with no "/" after it ("C:x") takes the walk: as written it is
  // relative, and a look at it would see the process's folder, not the root.
  if (view.starts_with('/') && view.size() < PATH_MAX && view.find("//") == std::string_view::npos &&
      view.find("/./") == std::string_view::npos && view.find("/../") == std::string_view::npos &&
      !view.ends_with("/.") && !view.ends_with("/..")) {
    std::string exact(view);
    while (exact.size() > 1 && exact.back() == '/') exact.pop_back();
    struct stat st;
    if (missing) {
      errno = ENOENT;
    } else if (stat(exact.c_str(), &st) == 0) {
      if (found) *found = st;
      if (whole) *whole = true;
      return exact;
    }
    // Only the last part missing (a file still to be made, or one in
    // another case): its folder, there as written, is one look where the
    // walk would look at each of its parts in turn.
    const size_t cut = exact.find_last_of('/');
    if (errno == ENOENT && exact[0] == '/' && cut != std::string::npos && cut > 0) {
      std::string folder = exact.substr(0, cut);
      if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) known_folder = std::move(folder);
    }
  }

  std::vector<std::string> parts;
  if (!absolute) split_into(plat_current_directory(), parts);
  split_into(view, parts);

  // Too long as a whole fails before any lookup, whatever exists.
  size_t joined = 0;
  for (auto& part : parts) joined += part.size() + 1;
  if (joined >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return {};
  }

  std::string out;
  bool keep_rest = false;  // lenient: a missing component and all after it as written
  size_t first = 0;
  if (!known_folder.empty() && !parts.empty()) {
    out = std::move(known_folder);
    first = parts.size() - 1;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    std::string candidate = out + "/" + part;
    if (candidate.size() >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return {};
    }
    if (keep_rest) {
      out = std::move(candidate);
      continue;
    }
    struct stat st;
    if (lstat(candidate.c_str(), &st) == 0) {
      out = std::move(candidate);
      continue;
    }
    int error = errno;
    if (error == ENOENT) {
      std::string match;
      if (find_nocase(out, part, match)) {
        out += "/" + match;
        continue;
      }
      if (mode == resolve_mode::lenient || (mode == resolve_mode::create && last)) {
        out = std::move(candidate);
        keep_rest = mode == resolve_mode::lenient;
        continue;
      }
      errno = ENOENT;
      return {};
    }
    if (error == EACCES) {  // cannot look: take the name as written
      out = std::move(candidate);
      continue;
    }
    if (mode == resolve_mode::lenient && error == ENOTDIR) {
      out = std::move(candidate);
      keep_rest = true;
      continue;
    }
    errno = error;
    return {};
  }
  if (out.empty()) out = "/";
  if (whole) *whole = !keep_rest;
  return out;
}

// A path with no "\\", "//", "." or ".." parts and no trailing "/": one the
// walk would give back as it is when it exists.
bool clean_absolute(std::string_view path) {
  return path.find('\\') == std::string_view::npos && path.find("//") == std::string_view::npos &&
         path.find("/./") == std::string_view::npos && path.find("/../") == std::string_view::npos &&
         !path.ends_with("/.") && !path.ends_with("/..") && (path.size() == 1 || !path.ends_with("/"));
}

std::string last_written_component(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (cut == std::string_view::npos && base.size() >= 2 && base[1] == ':') base.remove_prefix(2);
  return std::string(base);
}

}  // namespace

std::string plat_native_path(std::string_view path, bool for_create) {
  return resolve(path, for_create ? resolve_mode::create : resolve_mode::existing);
}

std::string plat_full_path(std::string_view path, bool* found) {
  return resolve(path, resolve_mode::lenient, nullptr, found);
}

std::string plat_current_directory() {
  std::lock_guard<std::mutex> lock(cwd_mutex);
  std::string& folder = cwd_storage();
  if (folder.empty()) {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()))
      folder = buffer.data();
    else
      folder = "/";
    if (folder.back() != '/') folder += '/';
  }
  return folder;
}

bool plat_set_current_directory(std::string_view path) {
  // The one look of a path written as it exists already says whether it is
  // a folder (hosts switch folders at every engine call).
  struct stat st;
  std::string native = resolve(path, resolve_mode::existing, &st);
  if (native.empty()) return false;
  if (st.st_mode == 0 && stat(native.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if (native.back() != '/') native += '/';
  std::lock_guard<std::mutex> lock(cwd_mutex);
  cwd_storage() = native;
  return true;
}

FILE* plat_fopen(std::string_view path, const char* mode) {
  if (!mode) {
    errno = EINVAL;
    return nullptr;
  }
  bool create = strchr(mode, 'w') || strchr(mode, 'a');
  std::string native = plat_native_path(path, create);
  if (native.empty()) return nullptr;
  return fopen(native.c_str(), mode);
}

int plat_open(std::string_view path, int flags, int mode) {
  // An absolute path written as it exists opens as it is, without a look
  // first (a file to be made only once it is found not there as written:
  // another case of it may be); anything else resolves.
  const bool create = (flags & O_CREAT) != 0;
  if (!(flags & O_EXCL) && !path.empty() && path[0] == '/' && path.size() < PATH_MAX && clean_absolute(path)) {
    const std::string exact(path);
    const int fd = open(exact.c_str(), flags & ~O_CREAT, mode);
    if (fd >= 0) return fd;
    if (errno == ENOENT) {
      std::string native = resolve(path, create ? resolve_mode::create : resolve_mode::existing, nullptr, nullptr, true);
      return native.empty() ? -1 : open(native.c_str(), flags, mode);
    }
  }
  std::string native = plat_native_path(path, (flags & O_CREAT) != 0);
  if (native.empty()) return -1;
  return open(native.c_str(), flags, mode);
}

int plat_open_regular(std::string_view path, int flags, int mode) {
  int fd = plat_open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return -1;
  }
  // F_SETFL takes only the status flags (append, non-blocking, direct, no
  // access time) and keeps the rest: the flags the file was opened with
  // less O_NONBLOCK are its flags now, without asking for them first.
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return fd;
}

std::vector<std::string> plat_native_paths_in(std::string_view folder, const std::vector<std::string>& names) {
  std::vector<std::string> found(names.size());
  const std::string base = plat_native_path(folder);
  if (base.empty()) {
    // No such folder: each name as plat_native_path takes it ("..").
    for (size_t i = 0; i < names.size(); ++i) found[i] = plat_native_path(std::string(folder) + "/" + names[i]);
    return found;
  }
  const std::string prefix = base == "/" ? base : base + "/";
  std::vector<size_t> missing;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string candidate = prefix + name;
    struct stat st;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        candidate.size() >= PATH_MAX)
      found[i] = plat_native_path(candidate);
    else if (lstat(candidate.c_str(), &st) == 0)
      found[i] = candidate;
    else if (errno == ENOENT)
      missing.push_back(i);
    else
      found[i] = plat_native_path(candidate);  // the walk decides
  }
  if (missing.empty()) return found;
  // The names not there as written, in another case: one pass over the
  // folder for all of them, the first match in byte order for each.
  std::vector<std::string> wanted;
  for (size_t i : missing) wanted.push_back(plat_fold_utf8(names[i]));
  std::vector<std::string> best(missing.size());
  if (DIR* dir = opendir(base.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string_view entry_name(entry->d_name);
      if (entry_name == "." || entry_name == "..") continue;
      std::string folded = plat_fold_utf8(entry_name);
      for (size_t k = 0; k < missing.size(); ++k)
        if (folded == wanted[k] && (best[k].empty() || entry_name < std::string_view(best[k])))
          best[k].assign(entry_name);
    }
    closedir(dir);
  }
  for (size_t k = 0; k < missing.size(); ++k)
    if (!best[k].empty()) found[missing[k]] = prefix + best[k];
  return found;
}

std::string plat_existing_path(std::string_view path, struct stat* st) {
  // The one look of a path written as it exists is what stat says of it.
  std::string native = resolve(path, resolve_mode::existing, st);
  if (native.empty()) return {};
  if (st->st_mode == 0 && stat(native.c_str(), st) != 0) return {};
  return native;
}

bool plat_file_exists(std::string_view path) { return !plat_native_path(path).empty(); }

bool plat_is_directory(std::string_view path) {
  struct stat st;
  return !plat_existing_path(path, &st).empty() && S_ISDIR(st.st_mode);
}

bool plat_create_directory(std::string_view path) {
  std::string native = plat_native_path(path, true);
  return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

bool plat_remove_file(std::string_view path) {
  std::string native = plat_native_path(path);
  return !native.empty() && unlink(native.c_str()) == 0;
}

bool plat_rename_file(std::string_view from, std::string_view to) {
  std::string source = plat_native_path(from);
  if (source.empty()) return false;
  std::string target = plat_native_path(to, true);
  if (target.empty()) return false;
  if (source == target) {
    // Only the case changes ("a.txt" to "A.TXT"): rename to the name as written.
    std::string written = last_written_component(to);
    size_t cut = target.find_last_of('/');
    if (written.empty() || written == "." || written == ".." || written == target.substr(cut + 1))
      return true;
    target = target.substr(0, cut + 1) + written;
  }
  // A device or FIFO in the target's place is written into (a finished file
  // moved there), never replaced by a regular file; a folder or anything
  // else is refused.
  if (plat_replace_kind(target) != replace_kind::rename) {
    struct stat st;
    if (plat_replace_kind(target) == replace_kind::refused || lstat(source.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      errno = EEXIST;
      return false;
    }
    // The source goes only once its bytes are in.
    return plat_write_file_in_place(source, target) && unlink(source.c_str()) == 0;
  }
  return rename(source.c_str(), target.c_str()) == 0;
}

std::string plat_real_path(const std::string& native) {
  char buf[PATH_MAX];
  return !native.empty() && realpath(native.c_str(), buf) ? std::string(buf) : std::string();
}

std::string plat_real_path_to_be(std::string_view path) {
  std::string probe = plat_full_path(path);
  std::string tail;
  while (!probe.empty()) {
    const std::string real = plat_real_path(probe);
    if (!real.empty()) return real + tail;
    const size_t slash = probe.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    tail = probe.substr(slash) + tail;
    probe = probe.substr(0, slash);
  }
  return std::string();
}

bool plat_path_inside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (folder == "/") return path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
