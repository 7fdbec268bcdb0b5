#pragma once
// A local message loop that a window ends with the value the user picked:
// the colour palette waits in one for a cell, and any local loop ends on a
// key or a button release in a graph window.
#include <cstdint>
#include <functional>

#include "platform/win32/window.h"

// Dispatches messages (every window's) until end_local_loop; the picked
// value, or `default_value` when the loop ended without a pick (nothing
// left to do headless, or a quit). `kind` is what the responder sees of the
// loop. `start` runs once the loop is registered and before it waits (it
// shows the loop's window): an end_local_loop during it ends the loop at
// once. Loops nest; end_local_loop ends the innermost.
int32_t run_local_loop(HWND window, int32_t default_value, const char* kind = "local loop",
                       const std::function<void()>& start = {});
// Stores the value as the picked one and ends the running loop (with none
// running, only the value is kept).
void end_local_loop(HWND window, int32_t value);
// The value of the last pick and whether one was made since the innermost
// loop began.
extern int32_t local_loop_value;
extern bool local_loop_picked;
// Whether a local loop runs now.
bool local_loop_running();
