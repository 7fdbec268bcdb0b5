#pragma once
// A per-thread hook called for each window this thread creates, after the
// window exists and before its first message (WM_NCCREATE): the framework
// attaches its window object and subclasses the window there, so that the
// object sees WM_NCCREATE and WM_CREATE. Returns the hook it replaces.
#include "platform/win32/window.h"

using plat_create_hook = void (*)(HWND window, void* data);
struct plat_create_hook_entry {
  plat_create_hook hook = nullptr;
  void* data = nullptr;
};
plat_create_hook_entry plat_set_create_hook(plat_create_hook_entry entry);

// Puts `outer` in front of the window's procedure: messages reach `outer`
// first, which passes them on with CallWindowProcW(the GWLP_WNDPROC value).
// GWLP_WNDPROC keeps showing (and setting) the window's own procedure, so
// code that compares it with a class's procedure still recognises the window.
// Null removes it.
BOOL plat_set_outer_window_proc(HWND window, WNDPROC outer);
