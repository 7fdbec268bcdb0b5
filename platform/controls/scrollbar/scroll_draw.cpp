// Drawing a window's own bars (in its non-client area) and "ScrollBar"
// controls. Bars are drawn at once when they change, as on Windows, and
// again with the frame (WM_NCPAINT) or the control (WM_PAINT).
#include "platform/controls/scrollbar/scroll_bars.h"
#include "platform/controls/scrollbar/scroll_paint.h"
#include "platform/win32/metrics.h"

namespace plat_scroll {

namespace {

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The shaft brush the parent chooses; its default answer means the dither.
HBRUSH control_shaft(HWND hwnd, HDC dc) {
  HWND parent = GetParent(hwnd);
  if (!parent) return nullptr;
  LRESULT r = SendMessageW(parent, WM_CTLCOLORSCROLLBAR, WPARAM(dc), LPARAM(hwnd));
  HBRUSH brush = reinterpret_cast<HBRUSH>(r);
  if (!brush || brush == GetSysColorBrush(COLOR_SCROLLBAR)) return nullptr;
  return brush;
}

}  // namespace

void paint_window_bars(HWND hwnd, HDC dc) {
  RECT wr{};
  if (!dc || !GetWindowRect(hwnd, &wr)) return;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  RECT both[2]{};
  bool has[2]{};
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT r;
    plat_scroll_bar_state s;
    if (!bar_screen_rect(hwnd, bar, &r) || !get_state(hwnd, bar, &s)) continue;
    r = offset(r, -wr.left, -wr.top);
    has[bar] = true;
    both[bar] = r;
    layout l = make_layout(r, bar == SB_VERT, s, enabled);
    paint_bar(dc, l, enabled, s.disabled, pressed_part(hwnd, bar), nullptr);
  }
  if (has[SB_HORZ] && has[SB_VERT]) {
    RECT corner{both[SB_VERT].left, both[SB_HORZ].top, both[SB_VERT].right, both[SB_HORZ].bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

void paint_control(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    paint_size_grip(dc, client);
    return;
  }
  plat_scroll_bar_state s;
  if (!get_state(hwnd, SB_CTL, &s)) return;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  layout l = make_layout(client, (style & SBS_VERT) != 0, s, enabled);
  paint_bar(dc, l, enabled, s.disabled, pressed_part(hwnd, SB_CTL), control_shaft(hwnd, dc));
}

void redraw(HWND hwnd, int bar) {
  if (!IsWindowVisible(hwnd)) return;
  if (bar == SB_CTL) {
    if (HDC dc = GetDC(hwnd)) {
      paint_control(hwnd, dc);
      ReleaseDC(hwnd, dc);
    }
    return;
  }
  if (HDC dc = GetWindowDC(hwnd)) {
    paint_window_bars(hwnd, dc);
    ReleaseDC(hwnd, dc);
  }
}

}  // namespace plat_scroll
