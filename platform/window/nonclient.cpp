// The frame: the client rectangle that the styles leave (WM_NCCALCSIZE's
// default), hit testing (WM_NCHITTEST's default) and AdjustWindowRectEx.
// Frame sizes are the fixed system metrics (the classic look at 96 dpi):
// border 1, dialog frame 3, sizing frame 4, client edge 2, static edge 1,
// caption 19 (small caption 15), menu bar 19, scroll bars 16.
#include "platform/win32/error.h"
#include "platform/win32/metrics.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// Width of the outer frame for the styles.
int frame_width(DWORD style, DWORD ex_style) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((ex_style & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int caption_height(DWORD style, DWORD ex_style) {
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return (ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

int edge_width(DWORD ex_style) {
  return ((ex_style & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) +
         ((ex_style & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
}

}  // namespace

namespace plat_win {

RECT default_client_rect(DWORD style, DWORD ex_style, bool menu, const RECT& r) {
  int f = frame_width(style, ex_style) + edge_width(ex_style);
  RECT c{r.left + f, r.top + f, r.right - f, r.bottom - f};
  c.top += caption_height(style, ex_style);
  if (menu) c.top += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) c.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A frame larger than the window leaves an empty client area at its corner.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

LRESULT default_hit_test(HWND hwnd, POINT p) {
  RECT wr, client;
  DWORD style, ex_style;
  bool menu;
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w) return HTNOWHERE;
    menu = !(w->style & WS_CHILD) && w->ctrl_id != 0;
    wr = screen_rect(w->id);
    POINT o = client_origin(w->id);
    client = rect_offset(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}, o.x, o.y);
    style = w->style;
    ex_style = w->ex_style;
  }
  if (!rect_contains(wr, p)) return HTNOWHERE;
  if (rect_contains(client, p)) return HTCLIENT;
  int f = frame_width(style, ex_style);
  if (style & WS_THICKFRAME) {
    bool left = p.x < wr.left + f, right = p.x >= wr.right - f;
    bool top = p.y < wr.top + f, bottom = p.y >= wr.bottom - f;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  } else if (f && (p.x < wr.left + f || p.x >= wr.right - f || p.y < wr.top + f || p.y >= wr.bottom - f)) {
    return HTBORDER;
  }
  int cap = caption_height(style, ex_style);
  int top = wr.top + f;
  if (cap && p.y >= top && p.y < top + cap) {
    if ((style & WS_SYSMENU) && p.x >= wr.right - f - GetSystemMetrics(SM_CXSIZE)) return HTCLOSE;
    return HTCAPTION;
  }
  // The menu bar under the caption answers only on a display, where it is drawn.
  if (menu && presenter() && p.y >= top + cap && p.y < top + cap + GetSystemMetrics(SM_CYMENU)) return HTMENU;
  if ((style & WS_VSCROLL) && p.x >= client.right && p.y >= client.top && p.y < client.bottom) return HTVSCROLL;
  if ((style & WS_HSCROLL) && p.y >= client.bottom && p.x >= client.left && p.x < client.right) return HTHSCROLL;
  // The square where both bars meet is a size box only on a window the user
  // can size (HTGROWBOX, also known as HTSIZE); elsewhere it is frame.
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL) && (style & WS_THICKFRAME) && p.x >= client.right &&
      p.x < client.right + GetSystemMetrics(SM_CXVSCROLL) && p.y >= client.bottom &&
      p.y < client.bottom + GetSystemMetrics(SM_CYHSCROLL))
    return HTGROWBOX;
  return HTBORDER;
}

}  // namespace plat_win

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Scroll bars are not part of the adjustment, as on Windows.
  style &= ~(WS_VSCROLL | WS_HSCROLL);
  RECT probe{0, 0, 1000, 1000};
  RECT c = default_client_rect(style, ex_style, menu != FALSE, probe);
  rect->left -= c.left;
  rect->top -= c.top;
  rect->right += probe.right - c.right;
  rect->bottom += probe.bottom - c.bottom;
  return TRUE;
}
