#pragma once
// The engine starts itself on the first call of its programming interface,
// through one guard that every exported entry calls first.
#include <cstdint>

// Start state: 0 not started, -1 starting, 1 started.
extern int32_t engine_start_state;
extern bool engine_start_failed;

// Called when the library is attached to a process (the module instance is
// the library's own handle) and detached from it.
void engine_process_attach(void* module_instance);
int engine_process_detach();

// 1 when the engine is started and may be used, 0 when not.
int engine_ensure_started();
// 1 success; 0 stopped early (no error log); -1 a fatal message ended the
// start-up; -2 no valid language file.
int engine_start_up(int skip_classes, const char* text);
// Frees everything; always 1.
int engine_shutdown(int code);
