#pragma once
// The constant change dialog (template 152): the constants and text
// constants of the coming run with their working values, or while a game is
// under way its Game variables, edited in place. Every change goes into the
// working copies of the coming run.
#include <cstdint>

#include "platform/win32/window.h"

// Runs the dialog modally for one variable (0: all): Game variables while a
// game waits between intervals, else constants and texts. Its result; 0 when
// the variable has nothing to change.
int open_constant_change_dialog(int32_t variable);
// The dialog procedure, also exported by name for hosts; outside a modal run
// it serves a host's modeless list of the model's A FUNCTION OF auxiliaries.
extern "C" __attribute__((visibility("default"))) INT_PTR cnst_change_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                             LPARAM lparam);
// The dialog made modeless in `mode` (0 a host's list, 1 constants, 2 Game
// variables) for one variable or all, as a host or a picture shows it; null
// when it could not be made. The mode stays until the next modal run.
HWND create_constant_change_dialog(int mode, int32_t variable, HWND parent);
// The modeless list is rebuilt at its next activation.
void mark_constant_dialog_stale();
// The engine's request to fill the list again (the refresh button sends it).
constexpr UINT CONSTANT_DIALOG_REFILL = 2024;
