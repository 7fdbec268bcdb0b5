// Process-wide engine state.
#include "engine/foundation/engine_state.h"

#include "platform/loader/loader.h"

// Keeps the engine's shared counters and two folder strings, each string built on first use so
// that even another file's static initialiser can ask for it.
int32_t engine_call_nesting = 0;
uint32_t engine_status_flags = 0;
int32_t engine_modal_count = 0;

namespace {
std::string& engine_folder_slot() {
  static std::string folder;
  return folder;
}
std::string& model_folder_slot() {
  static std::string folder;
  return folder;
}
}  // namespace

const std::string& engine_folder() {
  std::string& folder = engine_folder_slot();
  // Empty means not yet found, so setting an empty folder makes the next call look up the
  // library's folder again.
  if (folder.empty()) folder = plat_module_folder_of(reinterpret_cast<const void*>(&engine_folder));
  return folder;
}

void set_engine_folder(const std::string& folder) {
  std::string& slot = engine_folder_slot();
  slot = folder;
  // "/m" becomes "/m/"; a folder ending in either separator stays as given.
  if (!slot.empty() && slot.back() != '/' && slot.back() != '\\') slot += '/';
}

const std::string& current_model_folder() { return model_folder_slot(); }

void set_current_model_folder(const std::string& folder) {
  std::string& slot = model_folder_slot();
  slot = folder;
  // An empty folder stays empty, since "/" would name the root.
  if (!slot.empty() && slot.back() != '/' && slot.back() != '\\') slot += '/';
}
