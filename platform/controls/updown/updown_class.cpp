// The "msctls_updown32" class: two arrow buttons that step a position in a
// 32-bit range, by default 100 to 0 (the up arrow moves toward the maximum,
// whichever end that is). Each step asks the parent with UDN_DELTAPOS (a
// non-zero answer refuses it), writes a buddy's text with UDS_SETBUDDYINT
// (an edit then sends its EN_CHANGE) and tells the parent with WM_VSCROLL
// (WM_HSCROLL for UDS_HORZ) and SB_THUMBPOSITION; a held arrow repeats on the
// layer's clock, faster as the accelerations say; the release sends
// SB_ENDSCROLL.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/common/notify.h"
#include "platform/controls/scrollbar/scroll_paint.h"
#include "platform/controls/updown/updown_state.h"
#include "platform/time/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/window/classes.h"

namespace plat_updown {

// Mouse presses, timer ticks and arrow keys all end up in step, while the UDM_ messages read or
// set the same per-window state directly. A press records its direction in the state and takes the
// mouse capture, the timer keeps stepping as long as that direction is non-zero, and release
// clears it. Calls to the parent or the buddy can run code that destroys this control, so code
// that goes on afterwards checks the window and fetches the state again. The range may run either
// way, so limits are taken with min and max before they are compared.
state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }
DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

namespace {

// Base 16 gives at least four hex digits, so 255 becomes 0x00FF, and takes no separators. In base
// 10 the sign is kept out of the digit string, so -1234567 becomes -1,234,567 and a comma never
// follows the minus.
std::u16string format(const state& s, bool thousands) {
  if (s.base == 16) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%04X", unsigned(s.pos));
    return std::u16string(buffer, buffer + strlen(buffer));
  }
  // Widened to 64 bits before negating, because the lowest int has no positive counterpart in 32
  // bits.
  const std::string digits = std::to_string(s.pos < 0 ? -int64_t(s.pos) : int64_t(s.pos));
  std::u16string out;
  if (s.pos < 0) out.push_back(u'-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: for 1234567 that is
    // at i = 1 (six left) and i = 4 (three left).
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out.push_back(u',');
    out.push_back(char16_t(digits[i]));
  }
  return out;
}

}  // namespace

// Does nothing without a live buddy and UDS_SETBUDDYINT. Setting the text can run the
// application's EN_CHANGE handler before this returns, so a caller must not rely on its state
// pointer afterwards.
void write_buddy(HWND hwnd, const state& s) {
  if (!s.buddy || !IsWindow(s.buddy) || !(style_of(hwnd) & UDS_SETBUDDYINT)) return;
  SetWindowTextW(s.buddy, format(s, !(style_of(hwnd) & UDS_NOTHOUSANDS)).c_str());
}

// Returns true with the position untouched when there is no buddy text to consult. On false the
// position also keeps its last good value.
bool read_buddy(HWND hwnd, state& s) {
  if (!s.buddy || !IsWindow(s.buddy) || !(style_of(hwnd) & UDS_SETBUDDYINT)) return true;
  char16_t buffer[64] = {};
  GetWindowTextW(s.buddy, buffer, 64);
  std::string text;
  // Separators are dropped, so "1,234" reads as 1234. A character outside ASCII becomes '?', which
  // makes the parse below fail instead of being skipped.
  for (const char16_t* p = buffer; *p; ++p)
    if (*p != u',' && *p != u' ') text.push_back(*p < 128 ? char(*p) : '?');
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = strtoll(text.c_str(), &end, s.base == 16 ? 16 : 10);
  // Text left over after the number, as in "12a", rejects the whole entry.
  if (!end || *end) return false;
  const int lo = std::min(s.min, s.max), hi = std::max(s.min, s.max);
  // Compared as a 64-bit value before narrowing, so a number too big for an int is refused here
  // and not cut down to a wrong one.
  if (v < lo || v > hi) return false;
  s.pos = int(v);
  return true;
}

bool step(HWND hwnd, int direction, int count) {
  state* s = state_of(hwnd);
  if (!s) return false;
  // A number typed into the buddy becomes the starting point; if it can't be read, the step starts
  // from the last position.
  read_buddy(hwnd, *s);
  NMUPDOWN n{};
  n.iPos = s->pos;
  n.iDelta = direction * count;
  if (plat_notify_parent(hwnd, &n.hdr, UDN_DELTAPOS)) return false;
  if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return false;
  // The delta is read back from the notification, so a change the parent made to iDelta counts.
  // With the default range of 100 to 0 the minimum is the larger end, so an up step of +1 becomes
  // -1 and moves toward 0.
  const int64_t delta = s->min > s->max ? -int64_t(n.iDelta) : int64_t(n.iDelta);
  const int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
  int64_t next = int64_t(s->pos) + delta;
  // Past an end the position stops there, or jumps to the other end with UDS_WRAP: in the default
  // range, up from 0 gives -1, which becomes 100 when wrapping and 0 otherwise.
  if (next < lo) next = (style_of(hwnd) & UDS_WRAP) ? hi : lo;
  if (next > hi) next = (style_of(hwnd) & UDS_WRAP) ? lo : hi;
  if (next != s->pos) {
    s->pos = int(next);
    write_buddy(hwnd, *s);
    // The step has already been made, so a control destroyed by the buddy's handlers still reports
    // true.
    if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return true;
  }
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, (style_of(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, WORD(s->pos)), LPARAM(hwnd));
  return true;
}

namespace {

// A held arrow steps at once, again after 500 ms, then about every 100 ms.
constexpr UINT_PTR repeat_timer = 1;
constexpr UINT first_delay_ms = 500;
constexpr UINT repeat_ms = 100;

void end_scroll(HWND hwnd) {
  state* s = state_of(hwnd);
  HWND parent = GetParent(hwnd);
  if (s && parent)
    SendMessageW(parent, (style_of(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_ENDSCROLL, WORD(s->pos)), LPARAM(hwnd));
}

// The up (right) half: +1; the down (left) half: -1.
int arrow_at(HWND hwnd, POINT p) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (style_of(hwnd) & UDS_HORZ) return p.x >= c.right / 2 ? 1 : -1;
  return p.y < c.bottom / 2 ? 1 : -1;
}

// Must split at the same midpoint as arrow_at, or a click near the middle would step the arrow
// that isn't drawn there. In a client area 20 high, y = 9 is up and y = 10 is down.
void halves(HWND hwnd, RECT* up, RECT* down) {
  RECT c;
  GetClientRect(hwnd, &c);
  *up = *down = c;
  if (style_of(hwnd) & UDS_HORZ) {
    down->right = c.right / 2;
    up->left = c.right / 2;
  } else {
    up->bottom = c.bottom / 2;
    down->top = c.bottom / 2;
  }
}

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  if (!s) return;
  RECT up, down;
  halves(hwnd, &up, &down);
  const bool enabled = IsWindowEnabled(hwnd) != 0;
  const bool horz = (style_of(hwnd) & UDS_HORZ) != 0;
  plat_scroll::paint_arrow_button(dc, up, horz ? 3 : 0, s->pressed > 0, enabled);
  plat_scroll::paint_arrow_button(dc, down, horz ? 2 : 1, s->pressed < 0, enabled);
}

// The buddy moves aside for the control with UDS_ALIGNRIGHT / UDS_ALIGNLEFT,
// and the control takes the buddy's height.
void align_to_buddy(HWND hwnd, HWND buddy) {
  const DWORD style = style_of(hwnd);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !buddy) return;
  HWND parent = GetParent(hwnd);
  RECT b, me;
  GetWindowRect(buddy, &b);
  GetWindowRect(hwnd, &me);
  // The buddy's screen rectangle is turned into the parent's client coordinates, which
  // SetWindowPos expects for a child; the RECT is mapped as its two corner points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  int width = me.right - me.left;
  // A control created without a width takes that of a vertical scroll bar.
  if (width <= 0) width = GetSystemMetrics(SM_CXVSCROLL);
  if (style & UDS_ALIGNRIGHT) {
    SetWindowPos(buddy, nullptr, 0, 0, b.right - b.left - width, b.bottom - b.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // With a buddy from x = 10 to 110 and a width of 16, the buddy shrinks to 84 and the control
    // starts at 94, so together they fill the old rectangle.
    SetWindowPos(hwnd, nullptr, b.right - width, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(buddy, nullptr, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, b.left, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Returns the previous buddy, as UDM_SETBUDDY answers. The old one is unhooked first, and a null
// or dead handle leaves the control without a buddy.
HWND set_buddy(HWND hwnd, state& s, HWND buddy) {
  HWND old = s.buddy;
  if (old) unhook_buddy(old);
  s.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
  if (s.buddy) {
    if (style_of(hwnd) & UDS_ARROWKEYS) hook_buddy(hwnd, s.buddy);
    align_to_buddy(hwnd, s.buddy);
  }
  return old;
}

// The last entry whose nSec has been reached wins, so the list is expected in rising order of
// time. With the default list a hold of 3 seconds steps by 5, and one of 5 seconds by 20.
int held_increment(const state& s) {
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps to zero during a
  // hold.
  const DWORD seconds = (GetTickCount() - s.pressed_since) / 1000;
  int inc = s.accel.empty() ? 1 : int(s.accel.front().nInc);
  for (const UDACCEL& a : s.accel)
    if (a.nSec <= seconds) inc = int(a.nInc);
  // An increment of zero would leave a held arrow stuck, so at least 1 is used.
  return std::max(inc, 1);
}

void release(HWND hwnd) {
  state* s = state_of(hwnd);
  if (!s || !s->pressed) return;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED calls back into this function; the
  // second call then returns early and SB_ENDSCROLL is sent once.
  s->pressed = 0;
  KillTimer(hwnd, repeat_timer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  end_scroll(hwnd);
}

LRESULT updown_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  state* s = state_of(hwnd);
  // Done ahead of the lifetime helper, while the state still names the buddy.
  if (message == WM_NCDESTROY && s && s->buddy) unhook_buddy(s->buddy);
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      // GW_HWNDPREV picks the sibling just above this one in the z-order, usually the control
      // created right before it.
      if (style_of(hwnd) & UDS_AUTOBUDDY) set_buddy(hwnd, *s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so the second of two quick clicks steps as well.
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      s->pressed = arrow_at(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      s->pressed_since = GetTickCount();
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      const int direction = s->pressed;
      step(hwnd, direction, held_increment(*s));
      // The step may have destroyed the control or ended the hold, for instance when the parent
      // opened a window that took the capture, so the timer starts only if the arrow is still
      // held.
      if (IsWindow(hwnd) && (s = state_of(hwnd)) && s->pressed) SetTimer(hwnd, repeat_timer, first_delay_ms, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wparam == repeat_timer && s->pressed) {
        // The same timer id replaces the longer first delay with the repeat period. It is set
        // before the step because the step may destroy the window.
        SetTimer(hwnd, repeat_timer, repeat_ms, nullptr);
        step(hwnd, s->pressed, held_increment(*s));
      }
      return 0;
    case WM_LBUTTONUP:
      release(hwnd);
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the hold just as a button release does.
      if (HWND(lparam) != hwnd) release(hwnd);
      return 0;
    case WM_KEYDOWN:
      if ((style_of(hwnd) & UDS_ARROWKEYS) && (wparam == VK_UP || wparam == VK_DOWN)) {
        step(hwnd, wparam == VK_UP ? 1 : -1, 1);
        return 0;
      }
      break;

    case UDM_SETRANGE:
      // The low word is the maximum and the high word the minimum, both signed: MAKELONG(100, 0)
      // means 0 to 100. The position isn't clamped until the next step or set.
      s->max = int16_t(LOWORD(lparam));
      s->min = int16_t(HIWORD(lparam));
      return 0;
    case UDM_GETRANGE:
      return LRESULT(DWORD(MAKELONG(WORD(s->max), WORD(s->min))));
    case UDM_SETRANGE32:
      s->min = int(wparam);
      s->max = int(lparam);
      return 0;
    case UDM_GETRANGE32:
      if (wparam) *reinterpret_cast<int*>(wparam) = s->min;
      if (lparam) *reinterpret_cast<int*>(lparam) = s->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s->pos;
      const int v = message == UDM_SETPOS ? int(int16_t(LOWORD(lparam))) : int(lparam);
      // Clamped between the two ends whichever way the range runs. The parent gets no notification
      // from here, unlike in step.
      s->pos = std::max(std::min(s->min, s->max), std::min(std::max(s->min, s->max), v));
      write_buddy(hwnd, *s);
      return old;
    }
    case UDM_GETPOS: {
      const bool ok = read_buddy(hwnd, *s);
      // The high word is 1 when the buddy's text couldn't be read; the low word still carries the
      // last good position.
      return LRESULT(DWORD(MAKELONG(WORD(s->pos), ok ? 0 : 1)));
    }
    case UDM_GETPOS32: {
      const bool ok = read_buddy(hwnd, *s);
      if (lparam) *reinterpret_cast<BOOL*>(lparam) = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY:
      return LRESULT(set_buddy(hwnd, *s, reinterpret_cast<HWND>(wparam)));
    case UDM_GETBUDDY:
      return LRESULT(s->buddy);
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(lparam);
      if (!a || wparam == 0) return FALSE;
      // Replaces the whole list, with at most 64 entries taken.
      s->accel.assign(a, a + std::min<WPARAM>(wparam, 64));
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lparam);
      const size_t n = std::min<size_t>(wparam, s->accel.size());
      if (a) std::copy_n(s->accel.begin(), n, a);
      return LRESULT(n);
    }
    case UDM_SETBASE: {
      if (wparam != 10 && wparam != 16) return 0;
      const int old = s->base;
      s->base = int(wparam);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace
}  // namespace plat_updown

void plat_register_updown_class() {
  plat_register_control_class(UPDOWN_CLASSW, plat_updown::updown_proc, 0);
}
