// The process-wide lock of the engine's entries.
#include "engine/foundation/engine_lock.h"

std::recursive_mutex& engine_lock() {
  // Made on first use and never destroyed: an entry called while the
  // process exits still finds it.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
