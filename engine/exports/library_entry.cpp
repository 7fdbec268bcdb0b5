// The library's attach and detach: loading only records the module; the
// engine starts on the first call of its programming interface.
#include <dlfcn.h>

#include "engine/foundation/engine_start.h"

namespace {

__attribute__((constructor)) void delvosim_attach() {
  Dl_info info{};
  void* self = nullptr;
  if (dladdr(reinterpret_cast<void*>(&delvosim_attach), &info) && info.dli_fbase)
    self = info.dli_fbase;
  engine_process_attach(self);
}

__attribute__((destructor)) void delvosim_detach() {
  try {
    engine_process_detach();
  } catch (...) {
    // Nothing may leave the library while the process unloads it.
  }
}

}  // namespace
