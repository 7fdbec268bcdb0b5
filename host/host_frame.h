#pragma once
// delvo-host's frame: the window holding the screen view (and a designer's
// panes). It carries the menus' commands and states, and closing it first
// closes the project's screens through the view (WM_USER+20), which asks
// to save a changed screen: Cancel keeps the window; otherwise the frame is
// hidden, not destroyed, so that later actions find the view as it was
// left.
#include "platform/framework/afxwin.h"

class host_frame : public CWnd {
 public:
  // Called when the frame's size changed (a designer lays out its panes).
  void (*on_size)() = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};
