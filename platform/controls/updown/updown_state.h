#pragma once
// The up-down control's state, shared by its procedure and the subclass of
// its buddy window.
#include <vector>

#include "platform/win32/updown.h"

namespace plat_updown {

struct state {
  int min = 100, max = 0, pos = 0;  // the classic default range runs 100 to 0
  int base = 10;
  HWND buddy = nullptr;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;           // +1 up (right) arrow held, -1 down (left), 0 none
  DWORD pressed_since = 0;   // tick count of the press, for the accelerations
  bool changed_by_hold = false;
};

state* state_of(HWND hwnd);
DWORD style_of(HWND hwnd);
// One step of `direction` (+1 / -1) times `count`: UDN_DELTAPOS (refusable),
// the new position, the buddy's text, then WM_VSCROLL / WM_HSCROLL with
// SB_THUMBPOSITION to the parent. False when refused.
bool step(HWND hwnd, int direction, int count);
// The buddy's number read back into the position (UDS_SETBUDDYINT); false
// when its text is not a number in range.
bool read_buddy(HWND hwnd, state& s);
void write_buddy(HWND hwnd, const state& s);
// Buddy subclass for UDS_ARROWKEYS.
void hook_buddy(HWND updown, HWND buddy);
void unhook_buddy(HWND buddy);

}  // namespace plat_updown
