#pragma once
// The engine starts itself on the first call of its programming interface,
// through one guard that every exported entry calls first.
#include <atomic>
#include <cstdint>
#include <functional>

// Start state: 0 not started, -1 starting, 1 started.
extern std::atomic<int32_t> engine_start_state;
// Set when the start-up failed; never cleared: the engine stays off.
extern std::atomic<bool> engine_start_failed;

// Called when the library is attached to a process (the module instance is
// the library's own handle) and detached from it.
void engine_process_attach(void* module_instance);
int engine_process_detach();

// 1 when the engine is started and may be used, 0 when not. The start-up
// runs once: a caller on another thread that arrives while it runs waits for
// its result; a call from inside the start-up itself gets 0.
int engine_ensure_started();
// 1 success (also when no error log could be created: the engine then runs
// without one); -1 a fatal message ended the start-up; -2 no valid language
// file.
int engine_start_up(int skip_classes, const char* text);
// Frees everything; always 1.
int engine_shutdown(int code);

// Opens the external function library the settings name (the simulation
// fills it in; null: nothing to open).
extern int (*engine_open_external_library)(const char* path);

// Test seam: called at the beginning of the start-up sequence, on the
// starting thread.
extern std::function<void()> engine_start_hook;
// The number of callers waiting for another caller's start-up to finish.
int engine_start_waiting_callers();
