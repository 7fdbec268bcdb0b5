// The "ScrollBar" class: a horizontal or vertical bar (SBS_HORZ, SBS_VERT)
// or a size box (SBS_SIZEBOX). Its range and position are set by its owner
// (SetScrollInfo, SBM_*); mouse and keys only tell the parent through
// WM_HSCROLL / WM_VSCROLL, which moves the position itself.
#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/scrollbar/scroll_bars.h"
#include "platform/controls/scrollbar/size_box.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"
#include "platform/window/window_state.h"

using namespace plat_scroll;

namespace {

DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

// Finds the window record under the window core's lock and flags it as a scroll control; a handle
// without a record is passed over. The lock ends with the function, so it is not held when
// WM_NCCREATE goes on to DefWindowProcW.
void mark_control(HWND hwnd) {
  auto lk = plat_win::take();
  if (plat_win::window* w = plat_win::find(hwnd)) w->is_scroll_control = true;
}

// The alignment styles give the bar its standard thickness (or the size box
// its standard size) against one side of the rectangle it was created with.
void align(HWND hwnd, const CREATESTRUCTW& cs) {
  int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  int x = cs.x, y = cs.y, w = cs.cx, h = cs.cy;
  DWORD s = cs.style;
  // The size box test comes first because the alignment styles share bits: right, bottom and
  // bottom-right alignment are one value, so the kind of bar decides what the bit means.
  if (s & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    // The corner must move before the size is overwritten, since the shift needs the created
    // width. With x = 10, w = 100 and a standard width of 16, x becomes 10 + 100 - 16 = 94, then w
    // becomes 16.
    if (s & SBS_SIZEBOXBOTTOMRIGHTALIGN)
      x += w - cx, y += h - cy, w = cx, h = cy;
    else if (s & SBS_SIZEBOXTOPLEFTALIGN)
      w = cx, h = cy;
    else
      return;
  } else if (s & SBS_VERT) {
    if (s & SBS_RIGHTALIGN)
      x += w - cx, w = cx;
    else if (s & SBS_LEFTALIGN)
      w = cx;
    else
      return;
  } else {
    if (s & SBS_BOTTOMALIGN)
      y += h - cy, h = cy;
    else if (s & SBS_TOPALIGN)
      h = cy;
    else
      return;
  }
  SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The coordinates are read as signed, because a captured mouse left of or above the control gives
// negative values. The tracking functions take screen points, so that a control and a window's own
// bar can share them.
POINT screen_point(HWND hwnd, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ClientToScreen(hwnd, &p);
  return p;
}

// Sends the key's code and then SB_ENDSCROLL, so one key press looks to the parent like a finished
// click. Left and right stand for up and down whatever the bar's direction; other keys, or a
// missing parent, send nothing.
void key_scroll(HWND hwnd, WPARAM vk) {
  WORD code;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
    default:
      return;
  }
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  UINT message = (style_of(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(parent, message, MAKEWPARAM(code, 0), LPARAM(hwnd));
  // The parent may destroy the control while it handles the first message, so the handle is tested
  // again.
  if (IsWindow(hwnd)) SendMessageW(parent, message, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(hwnd));
}

bool is_size_box(HWND hwnd) { return (style_of(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// Reads the state before changing it, because the answer is the position before the call. With
// position 5, a new range of 10..20 answers 5 although the position is then moved to 10.
LRESULT set_range(HWND hwnd, WPARAM min_pos, LPARAM max_pos, bool redraw) {
  plat_scroll_bar_state s;
  if (!get_state(hwnd, SB_CTL, &s)) return 0;
  SCROLLINFO info{sizeof info, SIF_RANGE, int(min_pos), int(max_pos), 0, 0, 0};
  set_info(hwnd, SB_CTL, info, redraw);
  return s.pos;
}

LRESULT scrollbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (is_size_box(hwnd)) {
    // TRUE for WM_SETCURSOR ends further cursor handling, which would replace the sizing cursor.
    // WM_NCDESTROY clears a drag but counts as unhandled, so it still reaches the switch below.
    if (size_box_message(hwnd, message, wparam, lparam)) return message == WM_SETCURSOR ? TRUE : 0;
    if (message == WM_KEYDOWN) return 0;
  }
  switch (message) {
    case WM_NCCREATE:
      mark_control(hwnd);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_CREATE:
      if (lparam) align(hwnd, *reinterpret_cast<const CREATESTRUCTW*>(lparam));
      return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives as this message
    // and must scroll like the first.
    case WM_LBUTTONDBLCLK:
      if (style_of(hwnd) & WS_TABSTOP) SetFocus(hwnd);
      track_press(hwnd, SB_CTL, screen_point(hwnd, lparam));
      return 0;
    case WM_MOUSEMOVE:
      // True only while this control holds the capture of the current press; plain mouse movement
      // over the bar is ignored.
      if (tracking_window(hwnd)) track_move(screen_point(hwnd, lparam));
      return 0;
    case WM_LBUTTONUP:
      if (tracking_window(hwnd)) track_release(screen_point(hwnd, lparam));
      return 0;
    case WM_TIMER:
      if (tracking_window(hwnd)) track_timer();
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Releasing the capture at the end of a press also brings WM_CAPTURECHANGED. The tracker is
      // cleared before that, so this test fails and the press is not ended twice. A real cancel
      // sends the parent no SB_ENDSCROLL.
      if (tracking_window(hwnd)) track_cancel();
      return 0;
    case WM_NCDESTROY:
      // A control destroyed during a press must not stay behind as owner in the shared tracker.
      if (tracking_window(hwnd)) track_cancel();
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_KEYDOWN:
      key_scroll(hwnd, wparam);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between its controls, and
      // key_scroll would not see them.
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole client area
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint_control(hwnd, dc); });
    case SBM_SETPOS: {
      plat_scroll_bar_state s;
      if (!get_state(hwnd, SB_CTL, &s)) return 0;
      SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, int(wparam), 0};
      set_info(hwnd, SB_CTL, info, lparam != 0);
      return s.pos;
    }
    case SBM_GETPOS: {
      plat_scroll_bar_state s;
      return get_state(hwnd, SB_CTL, &s) ? s.pos : 0;
    }
    case SBM_SETRANGE:
      return set_range(hwnd, wparam, lparam, false);
    case SBM_SETRANGEREDRAW:
      return set_range(hwnd, wparam, lparam, true);
    case SBM_GETRANGE: {
      plat_scroll_bar_state s;
      if (!get_state(hwnd, SB_CTL, &s)) return 0;
      // Either pointer may be null. The result is 0 in both outcomes, and on failure the targets
      // are left as they were.
      if (auto p = reinterpret_cast<INT*>(wparam)) *p = s.min;
      if (auto p = reinterpret_cast<INT*>(lparam)) *p = s.max;
      return 0;
    }
    case SBM_ENABLE_ARROWS: {
      bool changed = enable_arrows(hwnd, SB_CTL, UINT(wparam));
      if (changed) redraw(hwnd, SB_CTL);
      return changed ? TRUE : FALSE;
    }
    case SBM_SETSCROLLINFO: {
      auto info = reinterpret_cast<const SCROLLINFO*>(lparam);
      if (!info) return 0;
      return set_info(hwnd, SB_CTL, *info, wparam != 0);
    }
    case SBM_GETSCROLLINFO:
      return get_info(hwnd, SB_CTL, reinterpret_cast<SCROLLINFO*>(lparam));
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_scrollbar_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = scrollbar_proc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"ScrollBar";
  plat_register_builtin_class(wc);
  // A press on a window's own bar creates a window of this class to hold the capture; if that
  // creation fails, the press is dropped.
  register_tracker_class();
}
