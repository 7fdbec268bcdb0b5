// Binding a compiled-model library, under the trust rule for native code
// named by a model.
#include "engine/simulation/callback_block.h"
#include "engine/simulation/run_control_library.h"

#include <cstring>

#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/paths.h"
#include "platform/loader/loader.h"

// Finds, loads and checks the native library built from the current model, then makes its
// functions callable through the shared compiled_model. bind_compiled_model drives it: it drops
// the old binding, derives the file name, looks beside the model file, loads under the trust rule,
// checks version and description, resolves the entries and hands over the callback block. The new
// binding is gathered in a local and stored last, so a failure at any step leaves compiled_model
// empty.
compiled_model_binding compiled_model{};

namespace {

constexpr int MSG_NO_LIBRARY = 2053;
constexpr int MSG_LIBRARY_UNUSABLE = 2054;
constexpr int MSG_OTHER_MODEL = 2055;
constexpr int MSG_WRONG_VERSION = 2057;
constexpr int MSG_NO_DESCRIPTION = 2058;
constexpr int MSG_NOT_LOADED = 2066;
constexpr int MSG_ENTRY_MISSING = 2592;
constexpr uint32_t STAMP_OFFSET = 4;
constexpr size_t STAMP_MAX = 75;


std::string folder_of(const std::string& path) {
  // A file directly under the root, such as "/pop.mdl", gives an empty folder, which library_file
  // turns back into "/".
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The path of the library file: lib<stem>.so (the name the platform loader
// maps a Windows name to) or the name as given, in the model's folder.
std::string library_file(const std::string& name) {
  std::string folder = folder_of(plat_full_path(current_model_file()));
  // "pop_sim.dll" gives the stem "pop_sim", so "libpop_sim.so" is tried before "pop_sim.dll".
  std::string stem = name.substr(0, name.rfind('.'));
  // Both names in one look through the folder when neither is there as
  // written (the usual case: no library at all).
  for (const std::string& native : plat_native_paths_in(folder.empty() ? "/" : folder, {"lib" + stem + ".so", name}))
    if (!native.empty() && plat_file_exists(native) && !plat_is_directory(native)) return native;
  return {};
}

const char* fail(void* library, int message) {
  // The entry pointers lead into the library, so the binding is cleared along with freeing it.
  compiled_model = {};
  if (library) plat_free_library(static_cast<HMODULE>(library));
  return message_text(message);
}

std::string model_identity() {
  if (!current_model) return {};
  const model_parts* parts = model_parts_of(current_model);
  if (!parts) return {};
  const char* stamp = reinterpret_cast<const char*>(parts->info + STAMP_OFFSET);
  // The length is capped at 76 bytes, so a stamp without a terminator still ends.
  return std::string(stamp, strnlen(stamp, STAMP_MAX + 1));
}

}  // namespace

std::string compiled_model_library_name(int with_extension, int interactive) {
  const std::string& file = current_model_file();
  if (file.empty()) return {};
  size_t slash = file.find_last_of("/\\:");
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = base.rfind('.');
  // Only the last extension goes: "a.b.mdl" gives "a.b", while ".mdl" keeps its whole name.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base + "_" + (interactive ? "a" : "") + "sim" + (with_extension ? ".dll" : "");
}

void unbind_compiled_model() {
  if (compiled_model.library) plat_free_library(static_cast<HMODULE>(compiled_model.library));
  compiled_model = {};
}

const char* bind_compiled_model(int interactive) {
  // Unbinding first covers the early returns below, which do not pass through fail.
  unbind_compiled_model();
  std::string name = compiled_model_library_name(1, interactive);
  std::string path = name.empty() ? std::string() : library_file(name);
  if (path.empty()) return message_text(MSG_NO_LIBRARY);
  bool refused = false;
  HMODULE library = load_trusted_library(
      path, "The compiled model library %s is not in a folder allowed to hold libraries. Load it anyway?",
      &refused, true);
  if (!library) {
    // A refused load is not reported here, though the caller still gets the failure text.
    if (!refused) report_numbered(LEVEL_PLAIN, MSG_NOT_LOADED);
    return message_text(MSG_LIBRARY_UNUSABLE);
  }
  auto version = reinterpret_cast<int32_t (*)()>(plat_get_proc_address(library, "version_info"));
  auto describe = reinterpret_cast<const char* (*)()>(plat_get_proc_address(library, "mdl_desc"));
  // The version is settled before any other entry is called, and a missing version_info counts as
  // a wrong version.
  if (!version || version() != COMPILED_MODEL_VERSION || !describe) {
    report_numbered(LEVEL_PLAIN, version && version() == COMPILED_MODEL_VERSION ? MSG_NO_DESCRIPTION
                                                                                 : MSG_WRONG_VERSION);
    return fail(library, MSG_LIBRARY_UNUSABLE);
  }
  const char* description = describe();
  std::string identity = model_identity();
  // The first character tells the build, 'A' for interactive and '(' otherwise, so it is left out
  // of the comparison with the model's stamp. The empty check must come before the comparison,
  // which starts at the identity's second character.
  bool matches = description && description[0] == (interactive ? 'A' : '(') && !identity.empty() &&
                 strcmp(description + 1, identity.c_str() + 1) == 0;
  if (!matches) {
    report_numbered(LEVEL_PLAIN, MSG_OTHER_MODEL, name.c_str(), identity.c_str());
    return fail(library, MSG_LIBRARY_UNUSABLE);
  }

  compiled_model_binding bound{};
  bound.library = library;
  bound.mdl_desc = describe;
  // This array and names pair up by position, so a new entry needs the same place in both.
  compiled_segment_fn* entries[] = {&bound.comp_rate, &bound.comp_delay,  &bound.comp_tstep,
                                    &bound.comp_aux,  &bound.comp_init,   &bound.comp_reinit,
                                    &bound.init_time, &bound.init_tstep, &bound.execute_curloop};
  const char* names[] = {"comp_rate", "comp_delay", "comp_tstep", "comp_aux",       "comp_init",
                         "comp_reinit", "init_time", "init_tstep", "execute_curloop"};
  for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
    *entries[i] = reinterpret_cast<compiled_segment_fn>(plat_get_proc_address(library, names[i]));
    if (!*entries[i]) return fail(library, MSG_ENTRY_MISSING);
  }
  auto set_gv = reinterpret_cast<int32_t (*)(intptr_t*)>(plat_get_proc_address(library, "set_gv"));
  if (!set_gv) return fail(library, MSG_ENTRY_MISSING);
  // An answer of 0 rejects the library with the same message as a missing entry.
  if (set_gv(callback_block()) == 0) return fail(library, MSG_ENTRY_MISSING);
  compiled_model = bound;
  return nullptr;
}
