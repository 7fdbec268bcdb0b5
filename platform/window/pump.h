#pragma once
// Running the message queue without a display, for tests and hosts.
#include <cstdint>

#include "platform/win32/window.h"

// Dispatches every posted, input, paint and due-timer message of the calling
// thread, without moving the clock, until none is left. A pending WM_QUIT
// stays in the queue. Returns false if it gave up (a million messages: a
// window that keeps posting to itself).
bool pump_until_idle();
// Moves the installed clock forward by `ms`, stopping at each timer's due
// time on the way so that timers fire in due order, and pumps at every stop.
void advance(uint64_t ms);
// Whether a WM_QUIT waits in the calling thread's queue (and its exit code).
bool plat_quit_pending(int* exit_code);
