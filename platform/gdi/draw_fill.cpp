// FillRect, FrameRect, InvertRect, DrawFocusRect, DrawEdge, SetPixel and
// GetPixel.
#include "platform/gdi/pixels.h"
#include "platform/gdi/recording.h"
#include "platform/gdi/stock.h"
#include "platform/gdi/stroke.h"
#include "platform/gdi/sys_brush.h"

using namespace gdi;

namespace {

// Draws nothing when the target is not ready and does not report it, so FillRect still records the
// call and returns 1.
void fill_device(dc& d, const RECT& dev, uint32_t brush_id, int rop2) {
  target t(d);
  if (!t.ok()) return;
  t.fill_rect(dev, t.brush_paint(brush_id), rop2);
}

}  // namespace

int FillRect(HDC h, const RECT* rc, HBRUSH hb) {
  dc* d = get_dc(h);
  const uint32_t b = brush_id_of(hb);
  if (!d || !rc || !get<brush>(b)) return 0;
  const RECT dev = rect_to_device(d->st, *rc);
  fill_device(*d, dev, b, R2_COPYPEN);
  if (d->rec) record_brush_rect(*d, metafile::dl_op::fill_rect, dev, b);
  return 1;
}

// The top and bottom rows take the full width and the sides run between them, so that no pixel is
// painted twice. A frame 10 wide and 5 high has rows 0 and 4, with sides on rows 1 to 3.
int FrameRect(HDC h, const RECT* rc, HBRUSH hb) {
  dc* d = get_dc(h);
  const uint32_t b = brush_id_of(hb);
  if (!d || !rc || !get<brush>(b)) return 0;
  const RECT r = rect_to_device(d->st, *rc);
  // An empty frame counts as success, with nothing drawn or recorded.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  target t(*d);
  if (!t.ok()) return 0;
  const paint p = t.brush_paint(b);
  t.fill_rect(RECT{r.left, r.top, r.right, r.top + 1}, p, R2_COPYPEN);
  // At a height of one pixel the bottom row is the top row, which is already painted.
  if (r.bottom - r.top > 1) t.fill_rect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, p, R2_COPYPEN);
  t.fill_rect(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p, R2_COPYPEN);
  if (r.right - r.left > 1) t.fill_rect(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p, R2_COPYPEN);
  if (d->rec) record_brush_rect(*d, metafile::dl_op::frame_rect, r, b);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rc) {
  dc* d = get_dc(h);
  if (!d || !rc) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  // R2_NOT depends on the destination alone, so the colour of the paint does not matter.
  t.fill_rect(rect_to_device(d->st, *rc), t.solid(0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rc) {
  dc* d = get_dc(h);
  if (!d || !rc) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  const RECT r = rect_to_device(d->st, *rc);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // Every other pixel of the frame is inverted (so drawing it twice
  // removes it), starting with the top-left corner.
  mask m(r);
  for (int x = r.left; x < r.right; ++x) {
    if ((x - r.left) % 2 == 0) m.set(x, r.top);
    // Parity is counted from the top-left corner across both axes, which keeps the edges in one
    // chessboard pattern. In a frame 4 high the bottom row is 3 down, so columns 1, 3, 5 are set.
    if ((x - r.left + r.bottom - 1 - r.top) % 2 == 0) m.set(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if ((y - r.top) % 2 == 0) m.set(r.left, y);
    if ((y - r.top + r.right - 1 - r.left) % 2 == 0) m.set(r.right - 1, y);
  }
  // Collecting the edges in one mask inverts a pixel once even where edges coincide, as in a frame
  // one pixel high; a second XOR would undo the first.
  t.fill_mask(m, t.solid(RGB(255, 255, 255)), R2_XORPEN);
  return TRUE;
}

namespace {

// One 1-pixel ring: top and left in `tl`, bottom and right in `br`.
void edge_ring(target& t, const RECT& r, COLORREF tl, COLORREF br, UINT flags) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const paint a = t.solid(tl), b = t.solid(br);
  // Top and left stop one pixel short, leaving the top-right and bottom-left corners to the bottom
  // and right colour.
  if (flags & BF_TOP) t.fill_rect(RECT{r.left, r.top, r.right - 1, r.top + 1}, a, R2_COPYPEN);
  if (flags & BF_LEFT) t.fill_rect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, a, R2_COPYPEN);
  if (flags & BF_BOTTOM) t.fill_rect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, b, R2_COPYPEN);
  if (flags & BF_RIGHT) t.fill_rect(RECT{r.right - 1, r.top, r.right, r.bottom}, b, R2_COPYPEN);
}

}  // namespace

BOOL DrawEdge(HDC h, LPRECT rc, UINT edge, UINT flags) {
  dc* d = get_dc(h);
  if (!d || !rc) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  RECT r = rect_to_device(d->st, *rc);
  // Outer ring, then inner ring.
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    // The raised style wins when both outer bits are set.
    if (edge & BDR_RAISEDOUTER) edge_ring(t, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), flags);
    else edge_ring(t, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT), flags);
    // Shrinks just the sides that were asked for. With BF_LEFT alone, 0 to 10 becomes 1 to 10, and
    // the inner ring still reaches the open right side.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (edge & BDR_RAISEDINNER) edge_ring(t, r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW), flags);
    else edge_ring(t, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), flags);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  // By now r is what the rings left over, so the face does not cover them.
  if (flags & BF_MIDDLE) t.fill_rect(r, t.solid(GetSysColor(COLOR_3DFACE)), R2_COPYPEN);
  if (flags & BF_ADJUST) {
    // The remaining rectangle is in device units and is mapped back, since the caller's rectangle
    // is logical.
    const POINT a = to_logical(d->st, r.left, r.top), b = to_logical(d->st, r.right, r.bottom);
    *rc = RECT{a.x, a.y, b.x, b.y};
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF colour) {
  dc* d = get_dc(h);
  if (!d) return CLR_INVALID;
  target t(*d);
  if (!t.ok()) return CLR_INVALID;
  const POINT p = to_device(d->st, x, y);
  // Recorded before the visibility test, so a pixel outside the surface still reaches the
  // recording. The point is passed without the origin, which applies to the surface alone.
  if (d->rec) record_pixel(*d, p, colour);
  const int sx = p.x + d->origin.x, sy = p.y + d->origin.y;
  if (!t.visible(sx, sy)) return d->rec ? colour : CLR_INVALID;
  t.put(sx, sy, to_pixel(colour), R2_COPYPEN);
  // Reads the pixel back, so the result is the colour the surface holds rather than the one
  // requested.
  return to_colorref(t.row(sy)[sx]);
}

COLORREF GetPixel(HDC h, int x, int y) {
  dc* d = get_dc(h);
  if (!d) return CLR_INVALID;
  target t(*d);
  if (!t.ok()) return CLR_INVALID;
  const POINT p = to_device(d->st, x, y);
  const int sx = p.x + d->origin.x, sy = p.y + d->origin.y;
  // A point outside the visible area has no colour to report, and testing first keeps the row
  // access below within the surface.
  if (!t.visible(sx, sy)) return CLR_INVALID;
  return to_colorref(t.peek(sy)[sx]);
}
