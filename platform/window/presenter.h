#pragma once
// The presenter: what shows top-level windows on a real display and brings
// the user's input back. The window core tells it what changed; with none
// installed every such call is one null check and nothing else happens, so
// the layer stays headless for tests and command-line runs.
//
// The notes (shown ... cursor_changed) come from whichever thread changed a
// window, at times with the window core's lock held: they record what
// changed and return, and never call back into the window layer. `idle`
// runs on the presenter's own thread (the one that installed it) when that
// thread has nothing left to do and is about to wait for messages; there the
// presenter may use the whole layer: copy pixels out, inject input.
#include "platform/win32/window.h"

class plat_presenter {
 public:
  virtual ~plat_presenter() = default;
  // A top-level window became visible, or hidden.
  virtual void shown(HWND top) = 0;
  virtual void hidden(HWND top) = 0;
  // A top-level window moved or changed size (GetWindowRect has it).
  virtual void moved(HWND top) = 0;
  // A top-level window is going; its handle is dead after the call.
  virtual void destroyed(HWND top) = 0;
  // A top-level window's text (its caption) changed.
  virtual void text_changed(HWND top) = 0;
  // Something was drawn into `area` (window coordinates) of a top-level
  // window's surface.
  virtual void damaged(HWND top, const RECT& area) = 0;
  // SetCursor changed the mouse pointer's shape.
  virtual void cursor_changed(HCURSOR cursor) = 0;
  // The presenter's thread is about to wait. True when the presenter posted
  // or injected something, so that the queue is looked at again first.
  virtual bool idle() = 0;
};

// Installs the presenter for the calling thread (null removes it). The
// caller keeps ownership and removes it before destroying it.
void plat_set_presenter(plat_presenter* presenter);
plat_presenter* plat_get_presenter();
// On the presenter's thread, in the middle of work that does not let the
// thread go idle (a run that updates a screen at every step): paints what
// is invalid in the thread's windows and has the presenter show it now.
// Nothing else happens without a presenter.
void plat_present_now();
// From any thread: wakes the presenter's thread from its wait for messages,
// so that it calls `idle` soon (input arrived, a window was exposed).
void plat_presenter_wake();
