// Mouse tracking of a scroll bar. A press on an arrow or in the shaft sends
// its code at once and again on a timer (first after 200 ms, then every
// 50 ms, on the layer's clock) while the mouse stays on that part; a press
// on the thumb drags it, sending SB_THUMBTRACK with the 16-bit position for
// each new position, and the release sends SB_THUMBPOSITION. Every release
// ends with SB_ENDSCROLL. A control is told through its parent (lParam the
// control); a window's own bar through the window itself (lParam 0), with
// the capture held by a hidden tracker window so that the window's own
// procedure keeps its mouse messages. The bar never moves its own position:
// the receiver does, as on Windows.
#include "platform/controls/scrollbar/scroll_bars.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"

namespace plat_scroll {

namespace {

constexpr UINT_PTR timer_id = 0x5C01;
constexpr UINT first_delay_ms = 200;
constexpr UINT repeat_ms = 50;

struct tracker {
  HWND owner = nullptr;  // the window of the bar
  int bar = SB_CTL;
  HWND capture = nullptr;  // the control itself, or the tracker window
  bool own_capture_window = false;
  part pressed = part::none;
  bool inside = false;   // the mouse is over the pressed part (drawn pushed)
  int thumb_offset = 0;  // mouse offset into the thumb when pressed
  int track_pos = 0;
  POINT last{};
};

// One mouse, one press at a time (the layer runs the windows of one user).
tracker current;

constexpr const char16_t* tracker_class = u"DelvoScrollTracker";

WORD code_of(part p) {
  switch (p) {
    case part::arrow_up:
      return SB_LINEUP;
    case part::arrow_down:
      return SB_LINEDOWN;
    case part::page_up:
      return SB_PAGEUP;
    case part::page_down:
      return SB_PAGEDOWN;
    default:
      return SB_ENDSCROLL;
  }
}

void send_scroll(HWND owner, int bar, WORD code, int pos) {
  UINT message = is_vertical(owner, bar) ? WM_VSCROLL : WM_HSCROLL;
  WPARAM wp = MAKEWPARAM(code, WORD(pos));
  if (bar == SB_CTL) {
    HWND parent = GetParent(owner);
    if (parent) SendMessageW(parent, message, wp, LPARAM(owner));
  } else {
    SendMessageW(owner, message, wp, 0);
  }
}

part part_under(const tracker& t, POINT p) {
  layout l;
  plat_scroll_bar_state s;
  if (!screen_layout(t.owner, t.bar, &l, &s)) return part::none;
  return part_at(l, p);
}

void finish(bool notify) {
  tracker t = current;
  current = tracker{};
  if (!t.owner) return;
  if (t.capture) KillTimer(t.capture, timer_id);
  if (GetCapture() == t.capture) ReleaseCapture();
  if (IsWindow(t.owner)) {
    if (notify && t.pressed == part::thumb) send_scroll(t.owner, t.bar, SB_THUMBPOSITION, t.track_pos);
    set_tracking(t.owner, t.bar, false, 0);
    if (notify && IsWindow(t.owner)) send_scroll(t.owner, t.bar, SB_ENDSCROLL, 0);
    if (IsWindow(t.owner)) redraw(t.owner, t.bar);
  }
  if (t.own_capture_window && IsWindow(t.capture)) DestroyWindow(t.capture);
}

LRESULT tracker_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_MOUSEMOVE:
      ClientToScreen(hwnd, &p);
      track_move(p);
      return 0;
    case WM_LBUTTONUP:
      ClientToScreen(hwnd, &p);
      track_release(p);
      return 0;
    case WM_TIMER:
      if (wparam == timer_id) track_timer();
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (tracking_window(hwnd)) track_cancel();
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void register_tracker_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = tracker_proc;
  wc.lpszClassName = tracker_class;
  plat_register_builtin_class(wc);
}

part pressed_part(HWND hwnd, int bar) {
  if (current.owner != hwnd || current.bar != bar) return part::none;
  if (current.pressed == part::thumb) return part::none;  // the thumb itself follows the mouse
  return current.inside ? current.pressed : part::none;
}

bool tracking_window(HWND capture) { return current.owner && current.capture == capture; }

void track_press(HWND hwnd, int bar, POINT screen) {
  if (current.owner) finish(false);
  if (!IsWindowEnabled(hwnd)) return;
  layout l;
  plat_scroll_bar_state s;
  if (!screen_layout(hwnd, bar, &l, &s)) return;
  part p = part_at(l, screen);
  if (p == part::none) return;
  if ((p == part::arrow_up && (s.disabled & ESB_DISABLE_UP)) ||
      (p == part::arrow_down && (s.disabled & ESB_DISABLE_DOWN)))
    return;
  tracker t;
  t.owner = hwnd;
  t.bar = bar;
  t.pressed = p;
  t.inside = true;
  t.last = screen;
  t.track_pos = s.pos;
  if (bar == SB_CTL) {
    t.capture = hwnd;
  } else {
    t.capture = CreateWindowExW(0, tracker_class, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!t.capture) return;
    t.own_capture_window = true;
  }
  if (p == part::thumb) t.thumb_offset = along(l, screen) - l.thumb_start;
  current = t;
  SetCapture(t.capture);
  if (p == part::thumb) {
    set_tracking(hwnd, bar, true, s.pos);
    redraw(hwnd, bar);
    return;
  }
  redraw(hwnd, bar);
  send_scroll(hwnd, bar, code_of(p), 0);
  if (current.owner == hwnd) SetTimer(current.capture, timer_id, first_delay_ms, nullptr);
}

void track_move(POINT screen) {
  if (!current.owner) return;
  current.last = screen;
  HWND owner = current.owner;
  int bar = current.bar;
  if (current.pressed != part::thumb) {
    bool inside = part_under(current, screen) == current.pressed;
    if (inside != current.inside) {
      current.inside = inside;
      redraw(owner, bar);
    }
    return;
  }
  layout l;
  plat_scroll_bar_state s;
  if (!screen_layout(owner, bar, &l, &s)) return;
  int pos = position_for_thumb(l, s, along(l, screen) - current.thumb_offset);
  if (pos == current.track_pos) return;
  current.track_pos = pos;
  set_tracking(owner, bar, true, pos);
  redraw(owner, bar);
  send_scroll(owner, bar, SB_THUMBTRACK, pos);
}

void track_timer() {
  if (!current.owner || current.pressed == part::thumb) return;
  HWND owner = current.owner;
  HWND capture = current.capture;
  int bar = current.bar;
  part pressed = current.pressed;
  // The shaft stops repeating once the thumb has come under the mouse.
  bool inside = part_under(current, current.last) == pressed;
  if (inside != current.inside) {
    current.inside = inside;
    redraw(owner, bar);
  }
  if (inside) send_scroll(owner, bar, code_of(pressed), 0);
  if (current.owner == owner) SetTimer(capture, timer_id, repeat_ms, nullptr);
}

void track_release(POINT screen) {
  if (!current.owner) return;
  current.last = screen;
  finish(true);
}

void track_cancel() { finish(false); }

}  // namespace plat_scroll
