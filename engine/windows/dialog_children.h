// Where a dialog's child controls sit, in the dialog's client coordinates,
// and moving them there: the resizable dialogs lay themselves out with these.
#pragma once

#include <algorithm>

#include "platform/win32/window.h"

// The child's rectangle in the dialog's client coordinates; empty when the
// template has no such control.
inline RECT dialog_child_rect(HWND dialog, int id) {
  RECT r{};
  if (HWND child = GetDlgItem(dialog, id)) {
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// Moves the child, if the template has it; a size below zero is taken as 0.
inline void place_dialog_child(HWND dialog, int id, int x, int y, int w, int h) {
  if (HWND child = GetDlgItem(dialog, id)) MoveWindow(child, x, y, std::max(0, w), std::max(0, h), TRUE);
}

inline int rect_width(const RECT& r) { return r.right - r.left; }
inline int rect_height(const RECT& r) { return r.bottom - r.top; }
