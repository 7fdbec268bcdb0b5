// Loading the external function library under the trust rule.
#include "engine/simulation/external_functions.h"

#include <string>

#include "engine/foundation/report.h"
#include "engine/foundation/settings_file.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/library_trust.h"
#include "platform/loader/loader.h"

external_function_entry trevik_external = nullptr;

namespace {
constexpr int MSG_LIBRARY_NOT_LOADED = 244;
HMODULE external_library = nullptr;
}  // namespace

void close_external_functions() {
  trevik_external = nullptr;
  if (external_library) plat_free_library(external_library);
  external_library = nullptr;
}

int open_external_functions(const char* path) {
  close_external_functions();
  std::string name = path && *path ? path : settings_external_function_library();
  if (name.empty()) return 1;
  std::string file = user_library_file(name.c_str());
  if (!file.empty())
    external_library = load_trusted_library(
        file, "The external function library %s is not in a folder allowed to hold libraries. Load it anyway?");
  if (!external_library) {
    report_numbered(LEVEL_ERROR, MSG_LIBRARY_NOT_LOADED, name.c_str());
    return 0;
  }
  trevik_external = reinterpret_cast<external_function_entry>(plat_get_proc_address(external_library, "trevik_external"));
  return 1;
}
