// Binding a compiled-model library, under the trust rule for native code
// named by a model.
#include "engine/simulation/run_control_library.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/sim_state.h"
#include "engine/windows/ui_services.h"
#include "platform/files/paths.h"
#include "platform/loader/loader.h"
#include "platform/registry/registry.h"

compiled_model_binding compiled_model{};

namespace {

constexpr const char* SETTINGS_KEY = "HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL";
constexpr int MSG_NO_LIBRARY = 2053;
constexpr int MSG_LIBRARY_UNUSABLE = 2054;
constexpr int MSG_OTHER_MODEL = 2055;
constexpr int MSG_WRONG_VERSION = 2057;
constexpr int MSG_NO_DESCRIPTION = 2058;
constexpr int MSG_NOT_LOADED = 2066;
constexpr int MSG_ENTRY_MISSING = 2592;
constexpr uint32_t STAMP_OFFSET = 4;
constexpr size_t STAMP_MAX = 75;

compiled_model_globals globals{};

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(plat_native_path(path).c_str(), resolved)) return {};
  return resolved;
}

std::string folder_of(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// `folder` or a folder inside it.
bool inside(const std::string& path_folder, const std::string& folder) {
  if (folder.empty()) return false;
  if (path_folder == folder) return true;
  return path_folder.size() > folder.size() && path_folder.compare(0, folder.size(), folder) == 0 &&
         path_folder[folder.size()] == '/';
}

std::vector<std::string> trusted_folders() {
  std::vector<std::string> folders{canonical(engine_folder())};
  if (!current_model_file().empty()) folders.push_back(canonical(folder_of(plat_full_path(current_model_file()))));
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

// Native code from an untrusted folder: the user decides, and without an
// answer the library stays unloaded.
bool user_allows(const std::string& path) {
  std::string question = format_text(
      "The compiled model library %s is not in a folder allowed to hold libraries. Load it anyway?",
      path.c_str());
  if (question_responder) return question_responder(question) == 1;
  show_message_by_level(LEVEL_PLAIN, "", (question + " - answered No without asking").c_str());
  return false;
}

// The path of the library file: lib<stem>.so (the name the platform loader
// maps a Windows name to) or the name as given, in the model's folder.
std::string library_file(const std::string& name) {
  std::string folder = folder_of(plat_full_path(current_model_file()));
  std::string stem = name.substr(0, name.rfind('.'));
  for (const std::string& candidate : {folder + "/lib" + stem + ".so", folder + "/" + name}) {
    std::string native = plat_native_path(candidate);
    if (!native.empty() && plat_file_exists(native) && !plat_is_directory(native)) return native;
  }
  return {};
}

const char* fail(void* library, int message) {
  compiled_model = {};
  if (library) plat_free_library(static_cast<HMODULE>(library));
  return message_text(message);
}

std::string model_identity() {
  if (!current_model) return {};
  const model_parts* parts = model_parts_of(current_model);
  if (!parts) return {};
  const char* stamp = reinterpret_cast<const char*>(parts->info + STAMP_OFFSET);
  return std::string(stamp, strnlen(stamp, STAMP_MAX + 1));
}

}  // namespace

bool library_path_trusted(const std::string& path) {
  std::string real = canonical(path);
  if (real.empty()) return false;
  std::string folder = folder_of(real);
  for (const std::string& trusted : trusted_folders())
    if (inside(folder, trusted)) return true;
  return false;
}

std::string compiled_model_library_name(int with_extension, int interactive) {
  const std::string& file = current_model_file();
  if (file.empty()) return {};
  size_t slash = file.find_last_of("/\\:");
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base + "_" + (interactive ? "a" : "") + "sim" + (with_extension ? ".dll" : "");
}

void unbind_compiled_model() {
  if (compiled_model.library) plat_free_library(static_cast<HMODULE>(compiled_model.library));
  compiled_model = {};
}

const char* bind_compiled_model(int interactive) {
  unbind_compiled_model();
  std::string name = compiled_model_library_name(1, interactive);
  std::string path = name.empty() ? std::string() : library_file(name);
  if (path.empty()) return message_text(MSG_NO_LIBRARY);
  if (!library_path_trusted(path) && !user_allows(path)) return message_text(MSG_LIBRARY_UNUSABLE);

  HMODULE library = plat_load_library(canonical(path));
  if (!library) {
    report_numbered(LEVEL_PLAIN, MSG_NOT_LOADED);
    return message_text(MSG_LIBRARY_UNUSABLE);
  }
  auto version = reinterpret_cast<int32_t (*)()>(plat_get_proc_address(library, "version_info"));
  auto describe = reinterpret_cast<const char* (*)()>(plat_get_proc_address(library, "mdl_desc"));
  if (!version || version() != COMPILED_MODEL_VERSION || !describe) {
    report_numbered(LEVEL_PLAIN, version && version() == COMPILED_MODEL_VERSION ? MSG_NO_DESCRIPTION
                                                                                 : MSG_WRONG_VERSION);
    return fail(library, MSG_LIBRARY_UNUSABLE);
  }
  const char* description = describe();
  std::string identity = model_identity();
  bool matches = description && description[0] == (interactive ? 'A' : '(') && !identity.empty() &&
                 strcmp(description + 1, identity.c_str() + 1) == 0;
  if (!matches) {
    report_numbered(LEVEL_PLAIN, MSG_OTHER_MODEL, name.c_str(), identity.c_str());
    return fail(library, MSG_LIBRARY_UNUSABLE);
  }

  compiled_model_binding bound{};
  bound.library = library;
  bound.mdl_desc = describe;
  compiled_segment_fn* entries[] = {&bound.comp_rate, &bound.comp_delay,  &bound.comp_tstep,
                                    &bound.comp_aux,  &bound.comp_init,   &bound.comp_reinit,
                                    &bound.init_time, &bound.init_tstep, &bound.execute_curloop};
  const char* names[] = {"comp_rate", "comp_delay", "comp_tstep", "comp_aux",       "comp_init",
                         "comp_reinit", "init_time", "init_tstep", "execute_curloop"};
  for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
    *entries[i] = reinterpret_cast<compiled_segment_fn>(plat_get_proc_address(library, names[i]));
    if (!*entries[i]) return fail(library, MSG_ENTRY_MISSING);
  }
  auto set_gv = reinterpret_cast<int32_t (*)(compiled_model_globals*)>(plat_get_proc_address(library, "set_gv"));
  if (!set_gv) return fail(library, MSG_ENTRY_MISSING);
  globals = {COMPILED_MODEL_VERSION, &sim_values, &sim_rates, &sim_time, &sim_dt};
  if (set_gv(&globals) == 0) return fail(library, MSG_ENTRY_MISSING);
  compiled_model = bound;
  return nullptr;
}
