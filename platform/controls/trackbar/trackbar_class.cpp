// The "msctls_trackbar32" class: a thumb moved along a channel over a 32-bit
// range. Keys, the wheel and the mouse move the position and tell the parent
// with WM_HSCROLL (WM_VSCROLL for TBS_VERT), lParam the control: arrows a
// line, Page Up/Down and presses in the channel a page (repeated on the
// clock while held), Home/End the ends; dragging the thumb sends
// TB_THUMBTRACK at each new position, and its release TB_THUMBPOSITION; every
// action ends with TB_ENDTRACK. Set messages never notify.
#include <algorithm>
#include <cstdint>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/trackbar/trackbar_state.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/window/classes.h"

using namespace plat_trackbar;

namespace {

// Turns window messages into changes of a per-window state and reports user actions to the parent.
// Keys, wheel notches and page steps get their target from stepped, go through move_to, which
// clamps and redraws, and are announced by scroll. A mouse gesture runs from press through drag or
// the page timer to release, with dragging and paging marking which kind is under way. The parent
// is told synchronously and may destroy the control, so code that goes on after a notification
// checks the window and fetches the state again.
constexpr UINT_PTR page_timer = 1;
// A held press pages at once, again after 400 ms and then every 100 ms, which makes four pages
// after 600 ms.
constexpr UINT first_delay_ms = 400;
constexpr UINT repeat_ms = 100;

// Set messages pass their redraw flag here; with zero the state changes but the picture waits for
// a later paint.
void redraw(HWND hwnd, WPARAM flag = TRUE) {
  if (flag) InvalidateRect(hwnd, nullptr, FALSE);
}

// wParam has room for 16 bits of the position, so 70000 arrives as 4464; the parent gets the full
// value with TBM_GETPOS.
void scroll(HWND hwnd, WORD code, LONG pos) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessageW(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), LPARAM(hwnd));
}

void default_page(state& s) {
  // A fifth of the range, at least 1, until TBM_SETPAGESIZE sets page_set. The subtraction is
  // 64-bit because the span of two LONGs can exceed a LONG.
  if (!s.page_set) s.page = std::max<LONG>(1, LONG((int64_t(s.max) - s.min) / 5));
}

// Moves to `pos` (clamped); true when it changed.
bool move_to(HWND hwnd, state& s, LONG pos) {
  pos = clamp(s, pos);
  if (pos == s.pos) return false;
  s.pos = pos;
  redraw(hwnd);
  return true;
}

LONG stepped(const state& s, WORD code) {
  // Widened so that a step near the limits of LONG cannot overflow before it is cut to the range.
  const int64_t p = s.pos;
  switch (code) {
    case TB_LINEUP: return LONG(std::max<int64_t>(s.min, p - s.line));
    case TB_LINEDOWN: return LONG(std::min<int64_t>(s.max, p + s.line));
    case TB_PAGEUP: return LONG(std::max<int64_t>(s.min, p - s.page));
    case TB_PAGEDOWN: return LONG(std::min<int64_t>(s.max, p + s.page));
    case TB_TOP: return s.min;
    case TB_BOTTOM: return s.max;
    default: return s.pos;
  }
}

void key(HWND hwnd, WPARAM vk) {
  WORD code;
  switch (vk) {
    case VK_LEFT: case VK_UP: code = TB_LINEUP; break;
    case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; break;
    case VK_PRIOR: code = TB_PAGEUP; break;
    case VK_NEXT: code = TB_PAGEDOWN; break;
    case VK_HOME: code = TB_TOP; break;
    case VK_END: code = TB_BOTTOM; break;
    default: return;
  }
  state* s = state_of(hwnd);
  if (!s) return;
  // The result is ignored on purpose of the message: a key at the end of the range still notifies,
  // whereas drag stays silent when nothing moved.
  move_to(hwnd, *s, stepped(*s, code));
  scroll(hwnd, code, s->pos);
}

int along(HWND hwnd, POINT p) { return vertical(hwnd) ? p.y : p.x; }

// One page toward the pressed point, unless the thumb has reached it.
void page_step(HWND hwnd) {
  state* s = state_of(hwnd);
  if (!s || !s->paging) return;
  const layout l = layout_of(hwnd, *s);
  const int at = along(hwnd, s->page_point);
  const int thumb_centre = pixel_of(l, *s, s->pos);
  // Stops once the thumb's centre reaches or passes the pointer, but paging and the timer stay on,
  // so moving the pointer further the same way resumes the steps.
  if ((s->paging < 0 && at >= thumb_centre) || (s->paging > 0 && at <= thumb_centre)) return;
  const WORD code = s->paging < 0 ? TB_PAGEUP : TB_PAGEDOWN;
  move_to(hwnd, *s, stepped(*s, code));
  scroll(hwnd, code, s->pos);
}

void press(HWND hwnd, POINT p) {
  state* s = state_of(hwnd);
  if (!s) return;
  SetFocus(hwnd);
  // SetFocus runs focus handlers before it returns, and one of them may have destroyed this
  // window.
  if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return;
  const layout l = layout_of(hwnd, *s);
  // Keeps moves and the button's release coming while the pointer is outside the control.
  SetCapture(hwnd);
  if (PtInRect(&l.thumb, p) && !(style_of(hwnd) & TBS_NOTHUMB)) {
    s->dragging = true;
    // Remembers how far from the thumb's centre it was gripped. A press 3 pixels to the right
    // stores 3, drag subtracts it, and the thumb does not jump.
    s->drag_offset = along(hwnd, p) - pixel_of(l, *s, s->pos);
    redraw(hwnd);
    return;
  }
  s->paging = along(hwnd, p) < pixel_of(l, *s, s->pos) ? -1 : 1;
  s->page_point = p;
  page_step(hwnd);
  // The first page has already notified the parent, so the window may be gone.
  if (IsWindow(hwnd)) SetTimer(hwnd, page_timer, first_delay_ms, nullptr);
}

void drag(HWND hwnd, POINT p) {
  state* s = state_of(hwnd);
  if (!s) return;
  // While paging, a move only updates the target; the timer does the stepping.
  if (s->paging) {
    s->page_point = p;
    return;
  }
  if (!s->dragging) return;
  const layout l = layout_of(hwnd, *s);
  if (move_to(hwnd, *s, position_at(l, *s, along(hwnd, p) - s->drag_offset))) scroll(hwnd, TB_THUMBTRACK, s->pos);
}

void release(HWND hwnd) {
  state* s = state_of(hwnd);
  if (!s || (!s->dragging && !s->paging)) return;
  const bool was_dragging = s->dragging;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so re-enters release. The
  // nested call then returns at the check above and TB_ENDTRACK goes out once.
  s->dragging = false;
  s->paging = 0;
  KillTimer(hwnd, page_timer);
  if (GetCapture() == hwnd) ReleaseCapture();
  redraw(hwnd);
  if (was_dragging) scroll(hwnd, TB_THUMBPOSITION, s->pos);
  if (IsWindow(hwnd) && (s = state_of(hwnd))) scroll(hwnd, TB_ENDTRACK, s->pos);
}

// On an inverted range the minimum wins: 30 to 10 becomes 30 to 30. The position is clamped only
// after both ends are settled.
LRESULT set_range(HWND hwnd, state& s, LONG lo, LONG hi, WPARAM flag) {
  s.min = lo;
  s.max = hi;
  if (s.max < s.min) s.max = s.min;
  s.pos = clamp(s, s.pos);
  default_page(s);
  redraw(hwnd, flag);
  return 0;
}

LRESULT trackbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  state* s = state_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_STYLECHANGED:
      redraw(hwnd);
      return 0;
    case WM_KEYDOWN:
      key(hwnd, wparam);
      return 0;
    case WM_KEYUP:
      // Must list the same keys as key(), so that each one that scrolls also ends with
      // TB_ENDTRACK.
      switch (wparam) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          scroll(hwnd, TB_ENDTRACK, s->pos);
      }
      return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives under this
    // message and has to act as a press too.
    case WM_LBUTTONDBLCLK:
      press(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) drag(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_LBUTTONUP:
      release(hwnd);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. Losing it to another window ends the gesture
      // just as a button release does.
      if (HWND(lparam) != hwnd) release(hwnd);
      return 0;
    case WM_TIMER:
      if (wparam == page_timer) {
        // Reusing the id replaces the 400 ms delay with 100 ms. It comes before the step because
        // the parent's handler may end the gesture, and arming afterwards would restart the timer.
        SetTimer(hwnd, page_timer, repeat_ms, nullptr);
        page_step(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // A delta of 240 is two notches; one of 60 divides to zero and is dropped, not saved up.
      const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      if (!notches) return 0;
      const WORD code = notches > 0 ? TB_LINEUP : TB_LINEDOWN;
      // Takes a line per notch but notifies once, with the final position.
      for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) move_to(hwnd, *s, stepped(*s, code));
      scroll(hwnd, code, s->pos);
      if (IsWindow(hwnd) && (s = state_of(hwnd))) scroll(hwnd, TB_ENDTRACK, s->pos);
      return 0;
    }

    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
      s->pos = clamp(*s, LONG(lparam));
      redraw(hwnd, wparam);
      return 0;
    case TBM_SETRANGE:
      // The casts restore the sign of each half: 0xFFF6 is -10, not 65526.
      return set_range(hwnd, *s, int16_t(LOWORD(lparam)), int16_t(HIWORD(lparam)), wparam);
    case TBM_SETRANGEMIN:
      // A minimum above the maximum takes the maximum along: 20 against 12 gives 20 to 20.
      // TBM_SETRANGEMAX mirrors this.
      return set_range(hwnd, *s, LONG(lparam), std::max(s->max, LONG(lparam)), wparam);
    case TBM_SETRANGEMAX:
      return set_range(hwnd, *s, std::min(s->min, LONG(lparam)), LONG(lparam), wparam);
    case TBM_SETTICFREQ:
      s->tic_freq = std::max<LONG>(1, LONG(wparam));
      redraw(hwnd);
      return 0;
    case TBM_SETTIC:
      if (LONG(lparam) < s->min || LONG(lparam) > s->max) return FALSE;
      s->tics.push_back(LONG(lparam));
      // Sorted so that TBM_GETTIC indexes ticks in ascending order; duplicates stay in the list.
      std::sort(s->tics.begin(), s->tics.end());
      redraw(hwnd);
      return TRUE;
    case TBM_GETTIC:
      return wparam < s->tics.size() ? s->tics[wparam] : -1;
    case TBM_CLEARTICS:
      s->tics.clear();
      redraw(hwnd, wparam);
      return 0;
    case TBM_GETNUMTICS: {
      if (style_of(hwnd) & TBS_NOTICKS) return 0;
      const layout l = layout_of(hwnd, *s);
      // Counts distinct pixels, so ticks that fall on the same pixel count as one.
      return LRESULT(tick_pixels(hwnd, l, *s).size());
    }
    case TBM_SETLINESIZE: {
      const LONG old = s->line;
      s->line = LONG(lparam);
      return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETPAGESIZE: {
      const LONG old = s->page;
      s->page = LONG(lparam);
      s->page_set = true;
      return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETSEL:
      s->sel_start = int16_t(LOWORD(lparam));
      s->sel_end = int16_t(HIWORD(lparam));
      redraw(hwnd, wparam);
      return 0;
    case TBM_SETSELSTART: s->sel_start = LONG(lparam); redraw(hwnd, wparam); return 0;
    case TBM_SETSELEND: s->sel_end = LONG(lparam); redraw(hwnd, wparam); return 0;
    case TBM_GETSELSTART: return s->sel_start;
    case TBM_GETSELEND: return s->sel_end;
    case TBM_CLEARSEL: s->sel_start = s->sel_end = 0; redraw(hwnd, wparam); return 0;
    case TBM_GETTHUMBRECT:
      if (lparam) *reinterpret_cast<RECT*>(lparam) = layout_of(hwnd, *s).thumb;
      return 0;
    case TBM_GETCHANNELRECT:
      if (lparam) *reinterpret_cast<RECT*>(lparam) = layout_of(hwnd, *s).channel;
      return 0;
    case TBM_SETTHUMBLENGTH:
      s->thumb_length = int(wparam);
      redraw(hwnd);
      return 0;
    case TBM_GETTHUMBLENGTH: {
      // Measures the thumb as laid out, which differs from the stored length unless
      // TBS_FIXEDLENGTH is set.
      const RECT t = layout_of(hwnd, *s).thumb;
      return vertical(hwnd) ? t.right - t.left : t.bottom - t.top;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_trackbar_class() {
  plat_register_control_class(TRACKBAR_CLASSW, trackbar_proc, CS_DBLCLKS);
}
