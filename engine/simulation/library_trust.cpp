// The trust rule for native code: trusted folders, and loading exactly the
// file that was judged.
#include "engine/simulation/library_trust.h"

#include <sys/stat.h>

#include <map>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/registry/registry.h"

namespace {

constexpr const char* SETTINGS_KEY = "HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL";
constexpr int MSG_MODEL_FOLDER_TEMPORARY = 257;
constexpr int MSG_MODEL_FOLDER_SHARED = 258;
constexpr int MSG_MODEL_FOLDER_HOME = 259;
constexpr int MSG_MODEL_FOLDER_ROOT = 260;

std::string canonical(const std::string& path) {
  if (path.empty()) return {};
  return plat_real_path(plat_native_path(path));
}

std::string folder_of(const std::string& path) {
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// `folder` or a folder inside it.
bool inside(const std::string& path_folder, const std::string& folder) {
  return !folder.empty() && (path_folder == folder || plat_path_inside(path_folder, folder));
}

// The model's own folder: pinned by identity when it was decided (by a
// host, when its user opened a project or a model; else when a model was
// loaded), never worked out again from a path. `decided` once a host said.
struct own_folder_state {
  bool decided = false;
  plat_folder_pin pin;
};

own_folder_state& own_state() {
  static own_folder_state state;
  return state;
}

// The own folder's canonical path while it is still where it was pinned
// (no link swapped in, not moved away); "" when none is held.
std::string model_folder_canonical() { return plat_pinned_folder(own_state().pin); }

// The own folder when it may be trusted, else "".
std::string trusted_model_folder() {
  std::string model_folder = model_folder_canonical();
  return !model_folder.empty() && model_folder_may_be_trusted(model_folder) ? model_folder : std::string();
}

// The folders the user's settings trust, canonical.
std::vector<std::string> settings_folders() {
  std::vector<std::string> folders;
  if (auto listed = plat_reg_get_string(SETTINGS_KEY, "TrustedFolders")) {
    size_t start = 0;
    while (start <= listed->size()) {
      size_t end = listed->find(';', start);
      if (end == std::string::npos) end = listed->size();
      if (end > start) folders.push_back(canonical(listed->substr(start, end - start)));
      start = end + 1;
    }
  }
  return folders;
}

// Where writes go unasked (besides the host's folders): the own folder when
// it may be trusted, and the settings' folders.
std::vector<std::string> trusted_write_folders() {
  std::vector<std::string> folders = settings_folders();
  if (std::string model_folder = trusted_model_folder(); !model_folder.empty()) folders.push_back(model_folder);
  return folders;
}

std::string without_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Native code loads unasked from the engine's own folder itself (not the
// folders below it, where a model kept there may write), the own folder
// when it may be trusted (never one in a temporary folder, nor a package's:
// an answer that let a write there is no answer about loading) and the
// settings' folders.
bool trusted_canonical(const std::string& real) {
  const std::string folder = folder_of(real);
  const std::string engine = without_slash(canonical(engine_folder()));
  if (!engine.empty() && folder == engine) return true;
  for (const std::string& trusted : trusted_write_folders())
    if (inside(folder, trusted)) return true;
  return false;
}

std::vector<std::string>& host_write_folders() {
  static std::vector<std::string> folders;
  return folders;
}

// The installation's folders, canonical: the program's, this layer's and
// the engine's (kept while the engine's folder stays the same).
const std::vector<std::string>& installation_folders() {
  static std::string engine_named;
  static std::vector<std::string> folders;
  if (folders.empty() || engine_named != engine_folder()) {
    engine_named = engine_folder();
    std::string engine_real = canonical(engine_named);
    while (engine_real.size() > 1 && engine_real.back() == '/') engine_real.pop_back();
    folders = plat_installation_folders();
    folders.push_back(engine_real);
  }
  return folders;
}

// The installation's folders (the engine's, the program's): code loads
// from them, so nothing a model's commands ask for is written there, not
// even below them outside the model's own folder, whoever asked.
// GCC 12, once this is inlined into write_path_judged, takes the buffer the
// vector of folders frees for a pointer into its middle.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
bool installation_write(const std::string& real) {
  const std::vector<std::string>& installation = installation_folders();
  // The model's folder is judged only for a file below the installation.
  bool below = false;
  for (const std::string& folder : installation) below = below || (!folder.empty() && plat_path_inside(real, folder));
  if (!below) return false;
  // A model kept below the installation (a sample) writes beside itself
  // whether or not its folder is trusted: such a write is judged as one
  // into that folder (asked about when it is not trusted, with the reason),
  // never refused as one into the installation's.
  const std::string model_folder = model_folder_canonical();
  return plat_installation_write(real, installation,
                                 model_folder.empty() ? std::vector<std::string>() : std::vector{model_folder});
}
#pragma GCC diagnostic pop

// Files a model's commands write: the folders the host program's user
// chose, the model's own folder when it may be trusted, the folders the
// user's settings trust, and a package's working folder when the model came
// out of that package (its runs and command files live there). The engine's
// folder is trusted for loading only.
write_judgement write_judged_canonical(const std::string& real) {
  if (installation_write(real)) return write_judgement::installation;
  // The host's folders are canonical already: asked first, they spare a run
  // the host named working out the model folder's trust and the settings'
  // list for every file it writes.
  for (const std::string& folder : host_write_folders())
    if (inside(folder_of(real), folder)) return write_judgement::trusted;
  for (const std::string& trusted : trusted_write_folders())
    if (inside(folder_of(real), trusted)) return write_judgement::trusted;
  const std::string model_folder = model_folder_canonical();
  return !model_folder.empty() && plat_in_package_work_area(model_folder) && inside(folder_of(real), model_folder)
             ? write_judgement::trusted
             : write_judgement::outside;
}

// Native code from an untrusted folder: the user decides (for a library
// bound again and again, once while one model is loaded), and without an
// answer the library stays unloaded.
struct library_answers {
  std::string model;
  std::map<std::string, bool> by_file;  // by path and identity
};

bool user_allows(const char* question_format, const std::string& path, const plat_file_identity& judged,
                 bool remember) {
  static library_answers answers;
  if (!remember) return ask_outside(format_text(question_format, path.c_str()).c_str()) == 1;
  if (answers.model != current_model_file()) answers = {current_model_file(), {}};
  const std::string key = path + "\n" + std::to_string(judged.device) + ":" + std::to_string(judged.inode);
  auto known = answers.by_file.find(key);
  if (known == answers.by_file.end())
    known = answers.by_file.emplace(key, ask_outside(format_text(question_format, path.c_str()).c_str()) == 1).first;
  return known->second;
}

}  // namespace

void pin_own_folder(const std::string& folder) {
  own_state() = {true, folder.empty() ? plat_folder_pin() : plat_pin_folder(folder)};
}

void own_folder_model_loaded(const std::string& folder) {
  if (!own_state().decided) own_state().pin = plat_pin_folder(folder);
}

bool model_load_outside(const std::string& model_path) {
  if (!own_state().decided) return false;
  const std::string real = canonical(model_path);
  if (real.empty()) return false;  // a missing model is reported as such
  const std::string folder = folder_of(real);
  for (const std::string& own : host_write_folders())
    if (inside(folder, own)) return false;
  for (const std::string& own : settings_folders())
    if (inside(folder, own)) return false;
  return !inside(folder, model_folder_canonical());
}

bool allow_write_folder(const std::string& folder) {
  const std::string real = canonical(folder);
  if (real.empty()) return false;
  host_write_folders().push_back(real);
  return true;
}

bool model_folder_may_be_trusted(const std::string& folder) { return plat_own_folder_trusted(folder); }

std::string write_distrust_reason() {
  const std::string folder = model_folder_canonical();
  if (folder.empty()) return {};
  int message = 0;
  switch (plat_own_folder_distrust(folder)) {
    case folder_distrust::none:
    case folder_distrust::missing:
    case folder_distrust::package:  // its own files are written without asking
      return {};
    case folder_distrust::temporary:
      message = MSG_MODEL_FOLDER_TEMPORARY;
      break;
    case folder_distrust::shared:
      message = MSG_MODEL_FOLDER_SHARED;
      break;
    case folder_distrust::home:
      message = MSG_MODEL_FOLDER_HOME;
      break;
    case folder_distrust::root:
      message = MSG_MODEL_FOLDER_ROOT;
      break;
  }
  return format_text(message_text(message), folder.c_str());
}

bool write_path_trusted(const std::string& path) { return write_path_judged(path) == write_judgement::trusted; }

write_judgement write_path_judged(const std::string& path) {
  // The full form of a path found whole is its native form: one look.
  bool whole = false;
  std::string full = plat_full_path(path, &whole);
  if (full.empty()) return write_judgement::outside;
  const std::string native = whole ? full : std::string();
  std::string real = native.empty() ? std::string() : plat_real_path(native);
  if (real.empty()) {
    // A file still to be made: judged by the real form of the nearest folder
    // above it that exists (a missing folder holds no links). A link that
    // leads nowhere would make its file wherever it points.
    struct stat link;
    if (!native.empty() && lstat(native.c_str(), &link) == 0) return write_judgement::outside;
    std::string rest = full.substr(full.find_last_of('/') + 1), above = folder_of(full), folder;
    while (!above.empty() && (folder = canonical(above)).empty()) {
      if (!native.empty() && lstat(plat_native_path(above).c_str(), &link) == 0) return write_judgement::outside;
      rest = above.substr(above.find_last_of('/') + 1) + "/" + rest;
      above = above == "/" ? std::string() : folder_of(above);
    }
    if (folder.empty() || rest.find("..") != std::string::npos) return write_judgement::outside;
    real = folder + (folder == "/" ? "" : "/") + rest;
  }
  return write_judged_canonical(real);
}

bool library_path_trusted(const std::string& path) {
  std::string real = canonical(path);
  return !real.empty() && trusted_canonical(real);
}

HMODULE load_trusted_library(const std::string& native_path, const char* question, bool* refused, bool remember) {
  if (refused) *refused = false;
  // The file is pinned by its identity when it is judged: whatever is at its
  // path when the user has answered must still be that file.
  std::string real = canonical(native_path);
  plat_file_identity judged;
  if (real.empty() || !plat_file_identity_of(real, &judged)) return nullptr;
  if (!trusted_canonical(real) && !user_allows(question, real, judged, remember)) {
    if (refused) *refused = true;
    return nullptr;
  }
  return plat_load_library_file(real, &judged);
}
