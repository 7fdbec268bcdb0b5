// The engine's events and window mutexes.
#include "engine/simulation/engine_events.h"

namespace {
HANDLE events[2] = {nullptr, nullptr};
}

void create_engine_events() {
  // Events already made are kept, so a repeated call neither leaks nor replaces a handle.
  for (HANDLE& e : events)
    if (!e) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void free_engine_events() {
  // CloseHandle takes events as well as mutexes, and the nulled slots let create_engine_events
  // make new ones.
  for (HANDLE& e : events) close_mutex(&e);
}

HANDLE engine_event(int which) { return which == 0 || which == 1 ? events[which] : nullptr; }

int create_unnamed_mutex(HANDLE* slot) {
  if (!slot) return 0;
  *slot = CreateMutexW(nullptr, FALSE, nullptr);
  return *slot ? 1 : 0;
}

int close_mutex(HANDLE* slot) {
  if (slot && *slot) CloseHandle(*slot);
  if (slot) *slot = nullptr;
  return 1;
}
