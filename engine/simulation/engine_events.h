#pragma once
// The engine's two events for the programming interface, and the unnamed
// mutexes that guard the drawing of each engine window.
#include "platform/win32/thread.h"

// Creates the two manual-reset events, not signalled (start-up).
void create_engine_events();
// Closes them (shutdown).
void free_engine_events();
// The events (null before start-up).
HANDLE engine_event(int which);
// An unnamed mutex that no thread owns, into `slot`. 1, or 0 when none could
// be made (the slot is then null).
int create_unnamed_mutex(HANDLE* slot);
// Closes the mutex of `slot` and clears the slot. 1.
int close_mutex(HANDLE* slot);
