// The "Button" class: registration and the window procedure, which hands
// each message to the state, input or painting routines.
#include "platform/controls/button/button_internal.h"
#include "platform/controls/common/control_registry.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"

namespace plat_button {

namespace {

POINT point_of(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

LRESULT on_nccreate(HWND hwnd, WPARAM wp, LPARAM lp) {
  create_record(hwnd);
  return DefWindowProcW(hwnd, WM_NCCREATE, wp, lp);
}

LRESULT on_ncdestroy(HWND hwnd, WPARAM wp, LPARAM lp) {
  drop_record(hwnd);
  return DefWindowProcW(hwnd, WM_NCDESTROY, wp, lp);
}

// A group box's caption may have shrunk or lost its greyed look: its parent
// repaints the area (and with it the box), since the box never paints its
// inside.
void invalidate_group_area(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  InvalidateRect(parent, &r, TRUE);
}

LRESULT on_paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(hwnd, dc);
  if (IsWindow(hwnd)) EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) return on_nccreate(hwnd, wp, lp);
  if (message == WM_NCDESTROY) return on_ncdestroy(hwnd, wp, lp);
  data* d = get(hwnd);
  if (!d) return DefWindowProcW(hwnd, message, wp, lp);
  const DWORD style = style_of(hwnd);
  switch (message) {
    case WM_GETDLGCODE: return dialog_code(hwnd);
    case WM_NCHITTEST:
      if (kind_of(style) == kind::group) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wp, lp);
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers what the button owns
    case WM_PAINT: return on_paint(hwnd);
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_ENABLE:
      if (!wp) cancel_press(hwnd);
      // A greyed caption's raised shadow lies a pixel beyond the strip the
      // box fills under its caption: the parent paints it away.
      if (kind_of(style) == kind::group) invalidate_group_area(hwnd);
      else InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(hwnd, message, wp, lp);
      if (kind_of(style) == kind::group) invalidate_group_area(hwnd);
      else InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(uintptr_t(lp))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_SETFOCUS:
      set_focus_state(hwnd, true);
      // Taking the focus clicks nothing, radio buttons included: the dialog
      // manager clicks an automatic radio button its arrow keys reach.
      if ((style & BS_NOTIFY) && IsWindow(hwnd)) notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      cancel_press(hwnd);
      set_focus_state(hwnd, false);
      if ((style & BS_NOTIFY) && IsWindow(hwnd)) notify(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: mouse_down(hwnd); return 0;
    case WM_LBUTTONDBLCLK: mouse_double_click(hwnd); return 0;
    case WM_MOUSEMOVE: mouse_move(hwnd, point_of(lp)); return 0;
    case WM_LBUTTONUP: mouse_up(hwnd, point_of(lp)); return 0;
    case WM_CAPTURECHANGED: capture_lost(hwnd, reinterpret_cast<HWND>(lp)); return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) {
        key_down(hwnd, wp, lp);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wp, lp);
    case WM_KEYUP:
      if (wp == VK_SPACE) {
        key_up(hwnd, wp);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wp, lp);
    case WM_CHAR:
      character(hwnd, wp);
      return 0;
    case BM_GETCHECK: return max_check(style) ? LRESULT(d->state & (BST_CHECKED | BST_INDETERMINATE)) : 0;
    case BM_SETCHECK: set_check(hwnd, wp); return 0;
    case BM_GETSTATE: return LRESULT(d->state);
    case BM_SETSTATE: set_pushed(hwnd, wp != 0); return 0;
    case BM_SETSTYLE: set_style(hwnd, wp, LOWORD(uintptr_t(lp)) != 0); return 0;
    case BM_CLICK: click_message(hwnd); return 0;
    case BM_SETIMAGE: return set_image(hwnd, wp, lp);
    case BM_GETIMAGE: return get_image(hwnd, wp);
    default: return DefWindowProcW(hwnd, message, wp, lp);
  }
}

}  // namespace plat_button

void plat_register_button_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
  wc.lpfnWndProc = plat_button::button_proc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"Button";
  plat_register_builtin_class(wc);
}
