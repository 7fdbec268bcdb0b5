// DrawFrameControl: push buttons, check boxes, radio buttons and caption
// buttons in the classic look, drawn with the layer's own primitives.
#include <algorithm>

#include "platform/win32/gdi.h"

namespace {

// Paints push buttons, check boxes, radio buttons and caption buttons into a device context with
// edges, brushes, lines and ellipses. DrawFrameControl saves the context in a scoped_state, then
// picks a painter from the type and the low bits of the state; the destructor restores the context
// on whichever return follows. The painters work on a copy or a const reference of the rectangle,
// so the caller's stays as it was. Pens made here are deselected before they are deleted.
struct scoped_state {
  HDC dc;
  int saved;
  explicit scoped_state(HDC d) : dc(d), saved(SaveDC(d)) {}
  ~scoped_state() { RestoreDC(dc, saved); }
};

void fill(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void push_face(HDC dc, RECT r, UINT state) {
  if (state & DFCS_PUSHED) DrawEdge(dc, &r, (state & DFCS_FLAT) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  else DrawEdge(dc, &r, (state & DFCS_FLAT) ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// A 13x13 box (check) or 12x12 circle (radio), centred vertically at the left.
void check_box(HDC dc, const RECT& r, UINT state) {
  const int size = 13;
  // A rectangle 20 high puts the box 3 pixels down; one lower than 13 gives a negative offset, and
  // the box sticks out above and below.
  const int top = r.top + (r.bottom - r.top - size) / 2;
  RECT box{r.left, top, r.left + size, top + size};
  const bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  // The sunken edge takes two pixels on each side, which leaves a 9x9 inside.
  RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  fill(dc, inner, grey ? COLOR_3DFACE : COLOR_WINDOW);
  if (!(state & DFCS_CHECKED)) return;
  // The tick: three pixels thick, from the left down to the bottom, then up.
  HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int k = 0; k < 3; ++k) {
    // LineTo leaves out its end pixel, so the short stroke stops just before the corner where the
    // long one begins.
    line(dc, inner.left + 1, inner.top + 3 + k, inner.left + 3, inner.top + 5 + k);
    line(dc, inner.left + 3, inner.top + 5 + k, inner.left + 8, inner.top + k);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void radio(HDC dc, const RECT& r, UINT state) {
  const int size = 12;
  const int top = r.top + (r.bottom - r.top - size) / 2;
  const bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  HPEN shadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DSHADOW));
  HGDIOBJ old_pen = SelectObject(dc, shadow);
  HGDIOBJ old_brush = SelectObject(dc, GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW));
  Ellipse(dc, r.left, top, r.left + size, top + size);
  if (state & DFCS_CHECKED) {
    // Without a pen the dot is the brush's fill alone, with no shadow-coloured rim.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetSysColorBrush((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    Ellipse(dc, r.left + 4, top + 4, r.left + 9, top + 9);
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(shadow);
}

void caption_glyph(HDC dc, const RECT& r, UINT state) {
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // About half the shorter side, but at least 4: a 16x14 button gives 14 / 2 - 1 = 6.
  const int s = std::max(4, std::min(w, h) / 2 - 1);
  const int x = r.left + (w - s) / 2 + shift, y = r.top + (h - s) / 2 + shift;
  HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  switch (state & 0xF) {
    case DFCS_CAPTIONCLOSE:
      for (int k = 0; k < 2; ++k) {
        line(dc, x + k, y, x + s + k, y + s);
        // Ends at y - 1 because the end pixel is not drawn; both diagonals then cover rows y to y
        // + s - 1.
        line(dc, x + k, y + s - 1, x + s + k, y - 1);
      }
      break;
    case DFCS_CAPTIONMIN:
      for (int k = 0; k < 2; ++k) line(dc, x, y + s - 2 + k, x + s - 1, y + s - 2 + k);
      break;
    case DFCS_CAPTIONMAX:
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, x, y, x + s, y + s);
      line(dc, x, y + 1, x + s, y + 1);
      break;
    case DFCS_CAPTIONRESTORE:
      // The hollow brush keeps the back window's outline visible where the front one overlaps it.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, x + 2, y, x + s, y + s - 2);
      Rectangle(dc, x, y + 2, x + s - 2, y + s);
      break;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

BOOL DrawFrameControl(HDC dc, LPRECT rc, UINT type, UINT state) {
  if (!rc || GetObjectType(dc) == 0) return FALSE;
  scoped_state keep(dc);
  switch (type) {
    case DFC_BUTTON:
      // The low byte holds the button kind, the bits above it the look.
      if ((state & 0xFF) == DFCS_BUTTONPUSH) push_face(dc, *rc, state);
      else if ((state & 0xFF) == DFCS_BUTTONRADIO) radio(dc, *rc, state);
      else if ((state & 0xFF) == DFCS_BUTTONCHECK) check_box(dc, *rc, state);
      else return FALSE;
      return TRUE;
    case DFC_CAPTION:
      // Tested before the face is drawn, so a refused kind leaves no pixels behind.
      if ((state & 0xF) > DFCS_CAPTIONRESTORE) return FALSE;
      push_face(dc, *rc, state);
      caption_glyph(dc, *rc, state);
      return TRUE;
    default:
      return FALSE;
  }
}
