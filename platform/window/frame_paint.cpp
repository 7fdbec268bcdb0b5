// Drawing the frame (WM_NCPAINT's and WM_NCACTIVATE's default): borders,
// dialog and sizing frames, the caption with its text and close button, and
// the client and static edges, in the classic look from the system colours.
// The sizes are the ones the client rectangle was cut by (nonclient.cpp).
#include "platform/window/frame_paint.h"

#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/window/system_menu_hook.h"
#include "platform/window/window_state.h"

namespace {

// A top-level window with a menu handle has a menu bar under its caption.
bool has_menu_bar(HWND hwnd) {
  auto lk = plat_win::take();
  plat_win::window* w = plat_win::find(hwnd);
  return w && !(w->style & WS_CHILD) && w->ctrl_id != 0;
}

void fill(HDC dc, const RECT& r, int colour) {
  HBRUSH b = GetSysColorBrush(colour);
  FillRect(dc, &r, b);
}

// One pixel wide rectangle outline in a system colour.
void outline(HDC dc, const RECT& r, int colour) {
  HBRUSH b = GetSysColorBrush(colour);
  FrameRect(dc, &r, b);
}

void draw_caption(HDC dc, HWND hwnd, RECT bar, DWORD style, DWORD ex_style, bool active) {
  // The caption's last row is the frame's face colour.
  RECT line{bar.left, bar.bottom - 1, bar.right, bar.bottom};
  fill(dc, line, COLOR_3DFACE);
  bar.bottom -= 1;
  fill(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);

  RECT text_area = bar;
  text_area.left += 3;
  if (style & WS_SYSMENU) {
    // The close button: a small raised button at the right end.
    int h = bar.bottom - bar.top - 4;
    int w = h + 2;
    RECT close{bar.right - 2 - w, bar.top + 2, bar.right - 2, bar.top + 2 + h};
    DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    text_area.right = close.left - 2;
  }

  int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return;
  std::u16string text(size_t(length) + 1, u'\0');
  length = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(size_t(length));

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW((ex_style & WS_EX_TOOLWINDOW) ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawTextW(dc, text.c_str(), int(text.size()), &text_area,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

}  // namespace

void plat_paint_window_frame(HWND hwnd, bool active) {
  {
    // Unseen, the frame waits for the window's first paint.
    auto lk = plat_win::take();
    plat_win::window* w = plat_win::find(hwnd);
    if (w && plat_win::paint_waits_for_sight(*w)) {
      w->frame_dirty = true;
      return;
    }
  }
  DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  DWORD ex_style = DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE));
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return;
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (r.right <= 0 || r.bottom <= 0) return;
  bool dialog_frame = (ex_style & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME);
  bool thick = (style & WS_THICKFRAME) != 0;
  bool border = (style & WS_BORDER) != 0;
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  bool client_edge = (ex_style & WS_EX_CLIENTEDGE) != 0;
  bool static_edge = (ex_style & WS_EX_STATICEDGE) != 0;
  if (!thick && !dialog_frame && !border && !client_edge && !static_edge) return;

  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  if (thick || dialog_frame) {
    int width = thick ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // Whatever the raised edge leaves of the frame is face colour.
    for (int i = 2; i < width; ++i) {
      RECT ring{r.left + i, r.top + i, r.right - i, r.bottom - i};
      outline(dc, ring, thick ? COLOR_ACTIVEBORDER : COLOR_3DFACE);
    }
    r = RECT{r.left + width, r.top + width, r.right - width, r.bottom - width};
  } else if (border) {
    outline(dc, r, COLOR_WINDOWFRAME);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (caption) {
    int height = (ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    RECT bar{r.left, r.top, r.right, r.top + height};
    draw_caption(dc, hwnd, bar, style, ex_style, active);
    r.top += height;
  }
  // Menu bars are drawn by the menu module on a display; the edges lie
  // inside them.
  if (has_menu_bar(hwnd)) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    if (plat_win::presenter() && plat_menu_bar().paint) plat_menu_bar().paint(hwnd, dc, bar);
    r.top = bar.bottom;
  }
  if (client_edge) {
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  }
  if (static_edge) {
    RECT edge = r;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  ReleaseDC(hwnd, dc);
}
