// DrawStateW and GrayStringW: disabled and greyed text, icons and bitmaps.
#include "platform/gdi/dc.h"
#include "platform/text/unicode.h"
#include "platform/win32/gdi.h"

namespace {

// Draws the item at (x, y) in the context's current text colour: text as
// text, icons and bitmaps as their dark pixels (for embossing) or whole.
void draw_item(HDC dc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy, UINT kind, bool silhouette,
               DRAWSTATEPROC proc) {
  switch (kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(data);
      // A zero wdata means the text runs to its terminator; otherwise wdata is its length in
      // units.
      const int n = wdata ? int(wdata) : int(plat_wcslen(text));
      // A zero cx or cy gives a practically unbounded rectangle, and with DT_NOCLIP it only places
      // the text. DST_TEXT shows its ampersands as they are, while DST_PREFIXTEXT leaves them to
      // DrawTextW's prefix handling.
      RECT r{x, y, x + (cx ? cx : 32767), y + (cy ? cy : 32767)};
      DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0));
      break;
    }
    case DST_ICON:
    case DST_BITMAP: {
      // Into a scratch bitmap first, then copied whole or as a silhouette.
      HICON icon = make_handle<HICON>(uint32_t(data));
      HBITMAP bm = make_handle<HBITMAP>(uint32_t(data));
      int w = cx, h = cy;
      if (kind == DST_BITMAP) {
        BITMAP info{};
        // A failed query returns here, before any context or canvas exists that would need
        // releasing.
        if (!GetObjectW(bm, sizeof info, &info)) return;
        if (!w) w = info.bmWidth;
        if (!h) h = info.bmHeight;
      } else {
        if (!w) w = GetSystemMetrics(SM_CXICON);
        if (!h) h = GetSystemMetrics(SM_CYICON);
      }
      HDC scratch = CreateCompatibleDC(HDC{});
      HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
      // The canvas is made from the screen, since a new memory context holds a monochrome bitmap
      // and one compatible with it would lose the colours.
      HBITMAP canvas = CreateCompatibleBitmap(screen, w, h);
      DeleteDC(screen);
      HGDIOBJ old = SelectObject(scratch, canvas);
      // Pixels the icon leaves untouched stay white, which the whole copy skips for icons and the
      // silhouette test finds too light.
      PatBlt(scratch, 0, 0, w, h, WHITENESS);
      if (kind == DST_ICON) {
        DrawIconEx(scratch, 0, 0, icon, w, h, 0, HBRUSH{}, DI_NORMAL);
      } else {
        HDC src = CreateCompatibleDC(HDC{});
        HGDIOBJ prev = SelectObject(src, bm);
        BitBlt(scratch, 0, 0, w, h, src, 0, 0, SRCCOPY);
        SelectObject(src, prev);
        DeleteDC(src);
      }
      const COLORREF ink = GetTextColor(dc);
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          const COLORREF c = GetPixel(scratch, xx, yy);
          if (!silhouette) {
            if (kind == DST_BITMAP || c != RGB(255, 255, 255)) SetPixel(dc, x + xx, y + yy, c);
          } else if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160) {
            // Dark means channels averaging below 160: (150, 150, 150) sums to 450 and is inked,
            // (200, 200, 200) sums to 600 and is skipped.
            SetPixel(dc, x + xx, y + yy, ink);
          }
        }
      // A bitmap cannot be deleted while selected, so the old one goes back first.
      SelectObject(scratch, old);
      DeleteObject(canvas);
      DeleteDC(scratch);
      break;
    }
    default:
      // The callback draws at its own (0, 0): the origin moves to (x, y).
      if (proc) {
        POINT old{};
        OffsetViewportOrgEx(dc, x, y, &old);
        proc(dc, data, wdata, cx, cy);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
      }
      break;
  }
}

}  // namespace

BOOL DrawStateW(HDC dc, HBRUSH, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                UINT flags) {
  if (!gdi::get_dc(dc)) return FALSE;
  const UINT kind = flags & 0xF;
  if (kind > DST_BITMAP || (kind == DST_COMPLEX && !proc) || ((kind == DST_TEXT || kind == DST_PREFIXTEXT) && !data))
    return FALSE;
  const int saved = SaveDC(dc);
  // Without this the second embossing pass could paint a text background over the first.
  SetBkMode(dc, TRANSPARENT);
  if (flags & DSS_DISABLED) {
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    // The highlight goes down first, one pixel right and below, so that the shadow copy covers it
    // except along its lower right edges. An item at (10, 10) has its highlight at (11, 11).
    draw_item(dc, data, wdata, x + 1, y + 1, cx, cy, kind, true, proc);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    draw_item(dc, data, wdata, x, y, cx, cy, kind, true, proc);
  } else {
    draw_item(dc, data, wdata, x, y, cx, cy, kind, false, proc);
  }
  RestoreDC(dc, saved);
  return TRUE;
}

BOOL GrayStringW(HDC dc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int, int) {
  if (!gdi::get_dc(dc) || (!proc && !data)) return FALSE;
  const int saved = SaveDC(dc);
  COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
  LOGBRUSH lb{};
  // Only a solid brush supplies a colour; a null, unreadable or patterned one leaves the system's
  // grey.
  if (brush && GetObjectW(brush, sizeof lb, &lb) && lb.lbStyle == BS_SOLID) colour = lb.lbColor;
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  BOOL ok = TRUE;
  if (proc) {
    SetViewportOrgEx(dc, x, y, nullptr);
    ok = proc(dc, data, count);
  } else {
    const auto* text = reinterpret_cast<LPCWSTR>(data);
    // A zero count means the text is measured to its terminator.
    ok = TextOutW(dc, x, y, text, count ? count : int(plat_wcslen(text)));
  }
  RestoreDC(dc, saved);
  return ok;
}
