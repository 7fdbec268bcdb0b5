#pragma once
// One engine call at a time in a process. The engine keeps process-wide state
// (its memory layers, the current model, the run in progress) and is not
// made for two threads at once, so every entry of its programming interface
// holds this lock for the length of the call: a call from a second thread
// waits until the first has returned. The lock is recursive, so a call the
// engine makes into itself on the same thread (a host answering a question
// by sending a command back) goes through.
#include <mutex>

std::recursive_mutex& engine_lock();

// Holds the engine lock for the scope of one entry.
class engine_entry_lock {
 public:
  engine_entry_lock() : guard_(engine_lock()) {}
  engine_entry_lock(const engine_entry_lock&) = delete;
  engine_entry_lock& operator=(const engine_entry_lock&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> guard_;
};
