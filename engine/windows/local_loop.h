#pragma once
// A local message loop that a window ends with the value the user picked
// (the colour choice and the graph window's range entry wait in one).
#include <cstdint>

#include "platform/win32/window.h"

// Dispatches messages until end_local_loop; the picked value, or
// `default_value` when the loop ended without a pick (nothing left to do
// headless, or a quit).
int32_t run_local_loop(HWND window, int32_t default_value);
// Stores the value as picked and ends the running loop.
void end_local_loop(HWND window, int32_t value);
// The value of the last pick and whether one was made since the loop began.
extern int32_t local_loop_value;
extern bool local_loop_picked;
