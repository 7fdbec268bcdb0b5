// Path texts: the default folder, qualifying, splitting and shortening names.
#include "engine/foundation/text_paths.h"

#include <cstring>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/vfile.h"
#include "platform/files/paths.h"

namespace {

// Builds, splits and shortens path texts around a default folder, which is the current model's
// folder or else the current directory. Working texts are std::string values, and what callers
// receive is copied to scratch memory at the end. A name counts as having a folder part when
// last_name_end finds a slash, backslash or colon in it. Folder comparisons ignore case through
// the UTF-8 and name routines, and only change_directory alters state outside the texts.
bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_name_end(char c) { return c == '/' || c == '\\' || c == ':'; }

char* scratch_copy(const std::string& text) { return scratch_strdup(text.c_str()); }

// Index of the last "/", ":" or "\" in the text, -1 when there is none.
int last_name_end(const char* text) {
  int last = -1;
  for (int i = 0; text[i]; ++i)
    if (is_name_end(text[i])) last = i;
  return last;
}

std::string with_trailing_separator(std::string folder) {
  // An empty folder stays empty; adding a separator would turn it into the root.
  if (!folder.empty() && !is_separator(folder.back())) folder += '/';
  return folder;
}

std::string default_folder() {
  const std::string& model = current_model_folder();
  return with_trailing_separator(model.empty() ? plat_current_directory() : model);
}

bool is_absolute(const char* name) {
  // Testing the first character keeps an empty name from being read past its terminator. A colon
  // in second place makes a name absolute even without a separator after it, as in "C:x".
  return is_separator(name[0]) || (name[0] != 0 && name[1] == ':');
}

// `path` begins with the folder `base` (case ignored, either separator);
// returns the length of `path` that the base covers, or -1.
int folder_prefix_length(const char* base, const char* path) {
  // Both offsets stand at character starts after every round. Case mapping keeps the encoded
  // length, so matching characters advance both by the same number of bytes.
  int i = 0, j = 0;
  while (base[i] != 0) {
    if (path[j] == 0) return -1;
    if (is_separator(base[i]) && is_separator(path[j])) {
      ++i;
      ++j;
      continue;
    }
    int lb = 0, lp = 0;
    int32_t cb = utf8_decode_at(base, i, &lb);
    int32_t cp = utf8_decode_at(path, j, &lp);
    // Bytes that do not decode must be identical and are stepped over one at a time, which keeps
    // the loop moving.
    if (lb == 0 || lp == 0) {
      if (base[i] != path[j]) return -1;
      lb = lp = 1;
    } else if (utf8_upper_code_point(cb) != utf8_upper_code_point(cp)) {
      return -1;
    }
    i += lb;
    j += lp;
  }
  // "C:\models" is no folder of "C:\models2\x".
  if (i > 0 && !is_separator(base[i - 1]) && path[j] != 0 && !is_separator(path[j])) return -1;
  return j;
}

}  // namespace

char* current_directory() { return scratch_copy(with_trailing_separator(plat_current_directory())); }

char* path_default_folder() { return scratch_copy(default_folder()); }

char* path_file_name(const char* path) { return scratch_strdup(path + last_name_end(path) + 1); }

char* path_qualify(const char* name, int width) {
  std::string full = last_name_end(name) < 0 ? default_folder() + name : std::string(name);
  if (width <= 0 || full.size() <= static_cast<size_t>(width)) return scratch_copy(full);
  // With width 20, "/data/work/models/big/tank.mdl" has 30 bytes and a file name of 8, so front is
  // 12. Since 12 + 3 + 8 = 23 is less than 30, the result is "/data/work/m...tank.mdl". The dots
  // come on top of the width.
  int tail_start = last_name_end(full.c_str()) + 1;
  int tail_length = static_cast<int>(full.size()) - tail_start;
  int front = width - tail_length;
  if (front < 8) front = 8;
  // Shortening that saves nothing leaves the path whole.
  if (front + 3 + tail_length >= static_cast<int>(full.size())) return scratch_copy(full);
  front = utf8_char_start(full.c_str(), front);  // whole characters only
  return scratch_copy(full.substr(0, static_cast<size_t>(front)) + "..." + full.substr(static_cast<size_t>(tail_start)));
}

char* path_relative_to(const char* base, const char* path) {
  // A null base means the model's folder, while an empty one is taken as given and returns the
  // path whole.
  std::string folder = base != nullptr ? std::string(base) : current_model_folder();
  if (folder.empty()) return scratch_strdup(path);
  int covered = folder_prefix_length(folder.c_str(), path);
  if (covered < 0) return scratch_strdup(path);
  // A base without trailing separator stops just before one: "/m" covers 2 bytes of "/m/x.mdl",
  // and this step leaves "x.mdl" instead of "/x.mdl".
  if (is_separator(path[covered])) ++covered;
  return scratch_strdup(path + covered);
}

char* path_split(const char* base, const char* name, char** out_folder, char** out_file, char** out_full) {
  const char* start = name;
  while (*start == ' ') ++start;
  size_t length = std::strlen(start);
  while (length > 0 && start[length - 1] == ' ') --length;
  std::string trimmed(start, length);
  std::string base_folder = with_trailing_separator(base != nullptr && *base ? std::string(base) : default_folder());

  std::string folder, file, full;
  char* result;
  // A bare file name is joined to the base as it stands, without canonical_path.
  if (last_name_end(trimmed.c_str()) < 0) {
    folder = base_folder;
    file = trimmed;
    full = base_folder + trimmed;
    result = scratch_copy(trimmed);
  } else {
    std::string joined = is_absolute(trimmed.c_str()) ? trimmed : base_folder + trimmed;
    full = canonical_path(joined.c_str());
    // An empty canonical form means there is none to use, so the joined text is split instead.
    if (full.empty()) full = joined;
    int split = last_name_end(full.c_str()) + 1;
    folder = full.substr(0, static_cast<size_t>(split));
    file = full.substr(static_cast<size_t>(split));
    // The base goes through the same canonical step as the name and gets a trailing separator,
    // because folder also ends just after its last separator. Without both, equal folders could
    // differ as text and the full path would be returned.
    std::string canonical_base = canonical_path(base_folder.c_str());
    canonical_base = with_trailing_separator(canonical_base.empty() ? base_folder : canonical_base);
    result = scratch_copy(name_compare(folder.c_str(), canonical_base.c_str()) == 0 ? file : full);
  }
  if (out_folder != nullptr) *out_folder = scratch_copy(folder);
  if (out_file != nullptr) *out_file = scratch_copy(file);
  if (out_full != nullptr) *out_full = scratch_copy(full);
  return result;
}

char* path_short_form(const char* path, int forward_slashes) {
  char* copy = scratch_strdup(path);
  if (forward_slashes)
    for (char* p = copy; *p; ++p)
      if (*p == '\\') *p = '/';
  return copy;
}

int change_directory(const char* path) {
  std::string target(path);
  // The drive letter is put in upper case, and a bare drive gets its root: "c:" becomes "C:\". The
  // separator test below then keeps that backslash because a colon stands before it.
  if (target.size() >= 2 && target[1] == ':') {
    if (target[0] >= 'a' && target[0] <= 'z') target[0] = static_cast<char>(target[0] - 'a' + 'A');
    if (target.size() == 2) target += '\\';
  }
  // A trailing separator goes, unless it is the root's or follows another one.
  size_t n = target.size();
  if (n >= 2 && is_separator(target[n - 1]) && !is_separator(target[n - 2]) && target[n - 2] != ':')
    target.pop_back();
  return plat_set_current_directory(target) ? 0 : -1;
}
