// Scroll-bar painting. Arrow glyphs are drawn from filled rows, so they are
// exact at any size; a disabled glyph is embossed (highlight one pixel down
// and right, then shadow).
#include "platform/controls/scrollbar/scroll_paint.h"

#include <algorithm>

#include "platform/win32/metrics.h"

namespace plat_scroll {

namespace {

// Draws scroll bars and size grips with GDI from the system colours. paint_bar chooses a shaft
// brush and arrow directions, then takes each part's rectangle from the layout and hands it to
// arrow_button or shaft_part. Both skip empty rectangles, so short bars need no special case.
// Nothing is kept between calls: pens, bitmaps and device contexts made here are released before
// the function that made them returns.
enum class direction { up, down, left, right };

void fill(HDC dc, int x, int y, int w, int h, int colour) {
  RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, GetSysColorBrush(colour));
}

// A triangle pointing in `d` with its bounding box at (x, y).
void triangle(HDC dc, int x, int y, int height, direction d, int colour) {
  for (int i = 0; i < height; ++i) {
    int span = 1 + 2 * i;  // rows grow away from the tip
    // Centres each row under the tip: a height of 3 gives widths 1, 3 and 5 at offsets 2, 1 and 0.
    int off = height - 1 - i;
    switch (d) {
      case direction::up:
        fill(dc, x + off, y + i, span, 1, colour);
        break;
      case direction::down:
        // The tip is still row 0 of the loop, so it is placed last in the box and the wider rows
        // go above it.
        fill(dc, x + off, y + height - 1 - i, span, 1, colour);
        break;
      case direction::left:
        fill(dc, x + i, y + off, 1, span, colour);
        break;
      case direction::right:
        fill(dc, x + height - 1 - i, y + off, 1, span, colour);
        break;
    }
  }
}

void arrow_button(HDC dc, RECT r, direction d, bool pressed, bool enabled) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (pressed) {
    // A held button is flat with a shadow frame instead of a raised edge.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  // A button of 16 by 16 gives a height of 4 and a base of 7. The lower bound of 1 leaves a single
  // pixel on tiny buttons.
  int height = std::max(1, (std::min(w, h) - 4) / 3);
  int base = 2 * height - 1;
  bool vertical = d == direction::up || d == direction::down;
  int bw = vertical ? base : height, bh = vertical ? height : base;
  int x = r.left + (w - bw) / 2, y = r.top + (h - bh) / 2;
  // Shifting the glyph makes the button look pushed in.
  if (pressed) ++x, ++y;
  if (enabled) {
    triangle(dc, x, y, height, d, COLOR_BTNTEXT);
  } else {
    // The highlight has to come first, so that the shadow glyph covers it where the two overlap.
    triangle(dc, x + 1, y + 1, height, d, COLOR_BTNHIGHLIGHT);
    triangle(dc, x, y, height, d, COLOR_BTNSHADOW);
  }
}

// The 50% checkerboard of highlight and face; the caller deletes it.
HBRUSH dither_brush(HDC dc) {
  HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
  HDC mem = CreateCompatibleDC(dc);
  // Either call can fail alone, so the one that succeeded is released. The null result makes
  // paint_bar fall back to the plain scroll-bar colour.
  if (!bm || !mem) {
    if (bm) DeleteObject(bm);
    if (mem) DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(mem, bm);
  COLORREF a = GetSysColor(COLOR_BTNHIGHLIGHT), b = GetSysColor(COLOR_BTNFACE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(mem, x, y, ((x + y) & 1) ? b : a);
  // The bitmap has to leave the memory context before that context is deleted and before a brush
  // is made from it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HBRUSH brush = CreatePatternBrush(bm);
  DeleteObject(bm);
  return brush;
}

void shaft_part(HDC dc, const RECT& r, bool pressed, HBRUSH brush) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  } else {
    FillRect(dc, &r, brush);
  }
}

void diagonal(HDC dc, int right, int bottom, int n, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  // From the bottom edge up to the right edge; LineTo leaves out its last
  // pixel, so the line runs one step further.
  MoveToEx(dc, right - n, bottom, nullptr);
  LineTo(dc, right + 1, bottom - n - 1);
  // A pen still selected into a context must not be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

void paint_arrow_button(HDC dc, const RECT& r, int d, bool pressed, bool enabled) {
  const direction all[] = {direction::up, direction::down, direction::left, direction::right};
  // The mask keeps any `d` inside the four entries, so 4 counts as 0.
  arrow_button(dc, r, all[d & 3], pressed, enabled);
}

void paint_bar(HDC dc, const layout& l, bool enabled, unsigned disabled_arrows, part pressed, HBRUSH shaft) {
  bool up_enabled = enabled && !(disabled_arrows & ESB_DISABLE_UP);
  bool down_enabled = enabled && !(disabled_arrows & ESB_DISABLE_DOWN);
  // Remembers that the caller passed no brush; a brush that was passed in remains the caller's and
  // is not deleted below.
  bool own_brush = !shaft;
  if (own_brush) shaft = dither_brush(dc);
  if (!shaft) shaft = GetSysColorBrush(COLOR_SCROLLBAR);
  direction first = l.vertical ? direction::up : direction::left;
  direction last = l.vertical ? direction::down : direction::right;
  arrow_button(dc, part_rect(l, part::arrow_up), first, pressed == part::arrow_up, up_enabled);
  arrow_button(dc, part_rect(l, part::arrow_down), last, pressed == part::arrow_down, down_enabled);
  shaft_part(dc, part_rect(l, part::page_up), pressed == part::page_up, shaft);
  shaft_part(dc, part_rect(l, part::page_down), pressed == part::page_down, shaft);
  // The page parts stop at the thumb's edges, so its rectangle is still unpainted here and
  // BF_MIDDLE has to fill it.
  if (l.thumb_length) {
    RECT t = part_rect(l, part::thumb);
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  if (own_brush) DeleteObject(shaft);
}

void paint_size_grip(HDC dc, const RECT& r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Rectangles exclude their right and bottom edges, so the last pixels inside lie one less.
  int right = r.right - 1, bottom = r.bottom - 1;
  int size = std::min(r.right - r.left, r.bottom - r.top);
  for (int g = 0; g < 3; ++g) {
    // Gives ridges at 12, 8 and 4 pixels from the corner, each one highlight line with two shadow
    // lines inside it.
    int n = 12 - 4 * g;
    // Ridges that do not fit are left out: at a size of 10 the one at 12 is skipped and those at 8
    // and 4 are drawn.
    if (n + 1 >= size) continue;
    diagonal(dc, right, bottom, n + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    diagonal(dc, right, bottom, n, GetSysColor(COLOR_BTNSHADOW));
    diagonal(dc, right, bottom, n - 1, GetSysColor(COLOR_BTNSHADOW));
  }
}

}  // namespace plat_scroll
