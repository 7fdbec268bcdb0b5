// The "Static" class: labels, pictures, rectangles and frames. Any low style
// byte is accepted (it comes from stored layouts); unknown types draw as
// left-aligned text. Clicks pass through to the parent (HTTRANSPARENT)
// unless SS_NOTIFY asks for STN_CLICKED and STN_DBLCLK.
#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/static/static_control.h"
#include "platform/win32/icons.h"
#include "platform/window/classes.h"

using namespace plat_static;

namespace {

DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

void notify(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  int id = GetDlgCtrlID(hwnd);
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(code)), LPARAM(hwnd));
}

// An icon or bitmap control takes the image's size unless told to keep its
// own (SS_CENTERIMAGE, SS_REALSIZECONTROL).
void fit_to_image(HWND hwnd, UINT type, uint32_t image) {
  DWORD style = style_of(hwnd);
  if (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  SIZE s = image_size(type, image);
  if (s.cx <= 0 || s.cy <= 0) return;
  SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Stores a new image of the style's kind; answers the previous one, or 0
// when the kind does not match the style.
LRESULT set_image(HWND hwnd, UINT type, uint32_t image) {
  DWORD t = type_of(style_of(hwnd));
  bool fits = (type == IMAGE_ICON && t == SS_ICON) || (type == IMAGE_BITMAP && t == SS_BITMAP);
  if (!fits) return 0;
  LRESULT old = GetWindowLongPtrW(hwnd, image_offset);
  SetWindowLongPtrW(hwnd, image_offset, LONG_PTR(image));
  fit_to_image(hwnd, type, image);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT get_image(HWND hwnd, UINT type) {
  DWORD t = type_of(style_of(hwnd));
  bool fits = (type == IMAGE_ICON && t == SS_ICON) || (type == IMAGE_BITMAP && t == SS_BITMAP);
  return fits ? GetWindowLongPtrW(hwnd, image_offset) : 0;
}

// A picture named by the creation text is loaded from the creating module.
// A dialog template gives a number as the text {0xFFFF, number}.
void load_named_image(HWND hwnd, const CREATESTRUCTW* cs) {
  if (!cs || !cs->lpszName) return;
  LPCWSTR name = cs->lpszName;
  if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
  DWORD t = type_of(cs->style);
  if (t == SS_ICON) {
    if (HICON icon = LoadIconW(cs->hInstance, name)) set_image(hwnd, IMAGE_ICON, handle_id(icon));
  } else if (t == SS_BITMAP && cs->hInstance) {
    HGDIOBJ bm = LoadImageW(cs->hInstance, name, IMAGE_BITMAP, 0, 0, 0);
    if (bm) set_image(hwnd, IMAGE_BITMAP, handle_id(bm));
  }
}

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      // A sunken static has the one-pixel static edge.
      if (cs && (cs->style & SS_SUNKEN))
        SetWindowLongW(hwnd, GWL_EXSTYLE, LONG(GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_CREATE:
      load_named_image(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lparam));
      return 0;
    case WM_NCHITTEST:
      if (!(style_of(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      return HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, wparam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT draws every pixel it owns
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, font_offset, LONG_PTR(wparam));
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(hwnd, font_offset);
    case STM_SETICON: {
      LRESULT old = get_image(hwnd, IMAGE_ICON);
      if (type_of(style_of(hwnd)) != SS_ICON) return 0;
      set_image(hwnd, IMAGE_ICON, uint32_t(wparam));
      return old;
    }
    case STM_GETICON:
      return get_image(hwnd, IMAGE_ICON);
    case STM_SETIMAGE:
      return set_image(hwnd, UINT(wparam), uint32_t(lparam));
    case STM_GETIMAGE:
      return get_image(hwnd, UINT(wparam));
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_static_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = static_proc;
  wc.cbWndExtra = extra_bytes;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"Static";
  plat_register_builtin_class(wc);
}
