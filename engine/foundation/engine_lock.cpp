// The process-wide lock of the engine's entries.
#include "engine/foundation/engine_lock.h"

#include <new>

std::recursive_mutex& engine_lock() {
  // Made on first use in static storage and never destroyed: an entry called
  // while the process exits still finds it, and an unloaded library leaves
  // no heap block behind.
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* lock = new (storage) std::recursive_mutex;
  return *lock;
}
