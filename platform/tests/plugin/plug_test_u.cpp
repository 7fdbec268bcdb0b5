// The loader tests' plug-in, built as libPlugTestU.so beside the tests and
// loaded as "PLUGTESTU.DLL".
#include <string>

#include "platform/loader/loader.h"

extern "C" {

__attribute__((visibility("default"))) int plug_test_answer() { return 42; }

// Where the plug-in thinks it lives, by the platform's own lookup.
__attribute__((visibility("default"))) int plug_test_own_path(char* out, int size) {
  std::string path = plat_module_path_of(reinterpret_cast<const void*>(&plug_test_answer));
  if (!out || size <= 0) return static_cast<int>(path.size()) + 1;
  path.copy(out, static_cast<size_t>(size - 1));
  out[std::min(path.size(), static_cast<size_t>(size - 1))] = '\0';
  return static_cast<int>(path.size());
}

}
