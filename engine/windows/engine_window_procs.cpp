// Default handling for the engine window classes whose windows come later.
#include "engine/windows/engine_window_procs.h"

#define ENGINE_DEFAULT_PROC(name)                                               \
  LRESULT name(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {         \
    return DefWindowProcW(hwnd, message, wparam, lparam);                      \
  }


#undef ENGINE_DEFAULT_PROC

