// Canonical paths, file types by extension, the stdio text-file open and the
// C run-time calls on UTF-8 paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/vfile_internal.h"
#include "platform/files/paths.h"
#include "platform/files/replace_target.h"
#include "platform/files/special_folders.h"

namespace vfile_detail {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_name_end(char c) { return c == '/' || c == '\\' || c == ':'; }

// Step 1: "%NAME%" and a separator at the start: the variable's value, when
// it has one, takes the place of "%NAME%".
std::string expand_environment_prefix(const std::string& name) {
  if (name.size() < 3 || name[0] != '%') return name;
  size_t close = 1;
  while (close < name.size() && name[close] != '%' && !is_name_end(name[close])) ++close;
  if (close >= name.size() || name[close] != '%' || close + 1 >= name.size() || !is_name_end(name[close + 1]))
    return name;
  std::optional<std::string> value = plat_getenv(name.substr(1, close - 1));
  if (!value || value->empty()) return name;
  return *value + name.substr(close + 1);
}

// Step 2. On Windows a name beginning with one separator was put after the
// base; here such a name is a path from the root of the file system (every
// native path is one), so it is used as it is, like a drive path.
bool is_absolute(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return true;
  return !name.empty() && is_separator(name[0]);
}

// The part that ".." never removes: "//" of a network path, "X:" with its
// separator, the root separator; at least the first character.
size_t root_length(const std::string& path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return 2;
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  return 1;
}

// Step 3, one pass: "../" (or "..\") removes the last folder written, "./" is
// dropped; the test is made at every ".".
std::string remove_dots(const std::string& full) {
  size_t floor = root_length(full);
  std::string out;
  out.reserve(full.size());
  size_t i = 0;
  while (i < full.size()) {
    char c = full[i];
    if (c == '.' && i + 2 < full.size() && full[i + 1] == '.' && is_separator(full[i + 2])) {
      size_t keep = std::min(floor, out.size());
      if (out.size() > keep && is_separator(out.back())) out.pop_back();
      while (out.size() > keep && !is_separator(out.back())) out.pop_back();
      i += 3;
    } else if (c == '.' && i + 1 < full.size() && is_separator(full[i + 1])) {
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Step 4: one separator, "/", with a doubled one kept at the very start.
std::string normalise_separators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (!is_separator(path[i])) {
      out += path[i];
      continue;
    }
    bool keep_double = i == 1 && out == "/";
    if (!out.empty() && out.back() == '/' && !keep_double) continue;
    out += '/';
  }
  return out;
}


// Streams of text_file_open writing under a temporary name.
struct pending_stream {
  std::string temp_path;
  std::string target_path;
};
std::map<FILE*, pending_stream>& pending_streams() {
  static std::map<FILE*, pending_stream> streams;
  return streams;
}

}  // namespace

std::string canonical_string(const char* base, const char* name) {
  std::string text = expand_environment_prefix(name ? name : "");
  std::string full;
  if (is_absolute(text)) {
    full = text;
  } else {
    std::string folder;
    if (base && *base)
      folder = base;
    else if (!current_model_folder().empty())
      folder = current_model_folder();
    else
      folder = plat_current_directory();
    if (!folder.empty() && !is_separator(folder.back())) folder += '/';
    full = folder + text;
  }
  return normalise_separators(remove_dots(full));
}

char* scratch_copy(const std::string& text) { return scratch_strdup(text.c_str()); }

std::string existing_disk_file(const std::string& canonical) {
  if (canonical.empty()) return {};
  struct stat st;
  std::string native = plat_existing_path(canonical, &st);
  if (native.empty() || S_ISDIR(st.st_mode)) return {};
  return native;
}

bool disk_file_exists(const std::string& canonical) { return !existing_disk_file(canonical).empty(); }

int file_type_of(const std::string& path, int default_type) {
  return ::file_type_of(path.c_str(), default_type);
}

std::string with_run_extension(const std::string& name) {
  return add_standard_extension(name.c_str(), FT_QDF, 0);
}

}  // namespace vfile_detail

using namespace vfile_detail;

char* canonical_path(const char* base, const char* name) { return scratch_copy(canonical_string(base, name)); }

std::string canonical_path(const char* path) {
  if (!path || !*path) return {};
  return plat_native_path(path, true);
}

FILE* text_file_open(const char* path, const char* mode) {
  wait_for_background_write();
  if (!path || !mode) return nullptr;
  std::string canonical = canonical_string(nullptr, path);
  if (mode[0] != 'w') {
    // Reading and appending open only a regular file (never a FIFO or a device).
    bool both = strchr(mode, '+') != nullptr;
    int flags = mode[0] == 'a' ? (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND : (both ? O_RDWR : O_RDONLY);
    int fd = plat_open_regular(canonical, flags | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, mode);
    if (!stream) close(fd);
    return stream;
  }
  if (!prepare_path_for_replacing(canonical, 1)) return nullptr;
  std::string native = plat_native_path(canonical, true);
  struct stat st;
  if (native.empty() || (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return nullptr;
  std::string temp;
  int fd = temp_file_beside(native, temp);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    close(fd);
    unlink(temp.c_str());
    return nullptr;
  }
  pending_streams()[stream] = {temp, replacement_target(native)};
  return stream;
}

int text_file_close(FILE* stream) {
  if (!stream) return EOF;
  auto& streams = pending_streams();
  auto it = streams.find(stream);
  if (it == streams.end()) return fclose(stream) == 0 ? 0 : EOF;
  pending_stream pending = it->second;
  streams.erase(it);
  bool ok = fclose(stream) == 0;
  if (ok) ok = plat_replace_with(pending.temp_path, pending.target_path);
  if (!ok) unlink(pending.temp_path.c_str());
  return ok ? 0 : EOF;
}

int utf8_access(const char* path, int how) {
  wait_for_background_write();
  if (!path || !*path) return -1;
  std::string native = plat_native_path(path);
  if (native.empty()) return -1;
  int mode = F_OK;
  if (how & 2) mode |= W_OK;
  if (how & 4) mode |= R_OK;
  return access(native.c_str(), mode) == 0 ? 0 : -1;
}

int utf8_remove_file(const char* path) {
  wait_for_background_write();
  if (!path || !*path) return -1;
  return plat_remove_file(path) ? 0 : -1;
}

int utf8_rename_file(const char* old_path, const char* new_path) {
  wait_for_background_write();
  if (!old_path || !*old_path || !new_path || !*new_path) return 0;
  std::string source = plat_native_path(old_path);
  if (source.empty()) return 0;
  // The C run-time's rename does not replace an existing file (a change of
  // the name's case only is no other file).
  std::string target = plat_native_path(new_path);
  if (!target.empty() && target != source) return 0;
  return plat_rename_file(old_path, new_path) ? 1 : 0;
}
