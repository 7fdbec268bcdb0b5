// SPECIAL>LOADDLL and SPECIAL>EXTERNAL: one user library at a time, and its
// functions called by name. A library is native code named by a command, so
// it is loaded under the trust rule (library_trust.h): the name is mapped to
// a file first, and that file, made canonical, is judged and loaded as it is.
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/library_trust.h"
#include "platform/files/paths.h"
#include "platform/loader/loader.h"

namespace {

constexpr int MSG_LIBRARY_NOT_LOADED = 244;

HMODULE user_library = nullptr;

void free_user_library() {
  if (user_library) plat_free_library(user_library);
  user_library = nullptr;
}

}  // namespace

std::string user_library_file(const char* name) {
  std::string path = canonical_path(nullptr, name);
  size_t cut = path.find_last_of('/');
  std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  size_t dot = base.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  for (const std::string& candidate : {folder + "lib" + stem + ".so", path}) {
    std::string native = plat_native_path(candidate);
    if (!native.empty() && plat_file_exists(native) && !plat_is_directory(native)) return native;
  }
  return {};
}

int load_user_library(const char* name) {
  free_user_library();
  if (!name || !*name) return 1;
  std::string path = user_library_file(name);
  if (!path.empty())
    user_library =
        load_trusted_library(path, "The library %s is not in a folder allowed to hold libraries. Load it anyway?");
  if (!user_library) report_numbered(LEVEL_RECOVER, MSG_LIBRARY_NOT_LOADED, name);
  return 1;
}

int call_user_function(const char* name) {
  if (!user_library || !name || !*name) return 0;
  auto function = reinterpret_cast<int (*)()>(plat_get_proc_address(user_library, name));
  if (!function) return 0;
  return function() != 0 ? 1 : 0;
}
