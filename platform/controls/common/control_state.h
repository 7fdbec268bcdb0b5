#pragma once
// What every built-in common control shares: its class (global, the arrow
// cursor, four extra bytes: one pointer-sized slot in this layer, holding its
// state) and the life of that state, made at WM_NCCREATE and deleted at
// WM_NCDESTROY.
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/window/classes.h"

inline void plat_register_control_class(const char16_t* name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS | style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  plat_register_builtin_class(wc);
}

template <class State>
State* plat_control_state(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// True when `message` made or deleted the state; the window procedure then
// passes the message on to DefWindowProcW. A control with more to release
// does so before this, at WM_NCDESTROY.
template <class State>
bool plat_control_state_lifetime(HWND hwnd, UINT message) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
    return true;
  }
  if (message == WM_NCDESTROY) {
    State* s = plat_control_state<State>(hwnd);
    SetWindowLongPtrW(hwnd, 0, 0);
    delete s;
    return true;
  }
  return false;
}

// WM_PAINT: paints into the device context the message brings (a parent
// printing the control) or else between BeginPaint and EndPaint.
template <class Paint>
LRESULT plat_control_paint(HWND hwnd, WPARAM wparam, Paint paint) {
  PAINTSTRUCT ps;
  HDC dc = wparam ? reinterpret_cast<HDC>(wparam) : BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  if (!wparam) EndPaint(hwnd, &ps);
  return 0;
}
