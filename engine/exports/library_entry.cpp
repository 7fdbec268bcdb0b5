// The library's attach and detach: loading only records the module; the
// engine starts on the first call of its programming interface.
#include <dlfcn.h>

#include <cstdlib>

#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"

namespace {

// Set once the C++ runtime has begun to destroy the library's static objects
// (at process exit, and at an unload, both before the loader calls the
// library's destructor). Shutting the engine down then would work on
// destroyed tables; the memory goes back with the process or the unload.
// The handler is registered on attach, so it runs after the statics made
// later are gone and before the destructor below.
bool process_exiting = false;

void note_process_exit() { process_exiting = true; }

__attribute__((constructor)) void delvosim_attach() {
  Dl_info info{};
  void* self = nullptr;
  if (dladdr(reinterpret_cast<void*>(&delvosim_attach), &info) && info.dli_fbase)
    self = info.dli_fbase;
  std::atexit(note_process_exit);
  engine_process_attach(self);
}

__attribute__((destructor)) void delvosim_detach() {
  if (process_exiting) return;
  engine_entry_lock lock;
  try {
    engine_process_detach();
  } catch (...) {
    // Nothing may leave the library while the process unloads it.
  }
}

}  // namespace
