#pragma once
// Small pieces every engine window and dialog uses: showing a window that
// may be missing, running an operation as a modal one, the wrapping static
// text (class "Trevik_ctext") and the about box's procedure.
#include "platform/win32/dialogs.h"
#include "platform/win32/window.h"

// The system's answer, 0 without a window.
BOOL show_window_safe(HWND window, int show);
// Raises the modal and nesting counts around `operation`, clears the status
// text after it; the operation's result.
int run_modal_operation(int (*operation)(void* data), void* data);
LRESULT ctext_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The about box: control 304 shows the engine banner when the template
// holds control 302; the placeholder of 1736 is cleared.
// Exported by name, as hosts bind it.
extern "C" __attribute__((visibility("default"))) INT_PTR empty_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                     LPARAM lparam);
constexpr int TEMPLATE_ABOUT = 236;
