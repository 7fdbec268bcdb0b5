// CRectTracker: handles, hit tests, cursors, drawing and the tracking loop.
#include "platform/framework/afx_tracker.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/window/modal_loop.h"

namespace {

// The 50% grey of hatched borders and outlines: with PATINVERT it flips
// every other pixel.
HBRUSH halftone_brush() {
  static HBRUSH brush = [] {
    // CreateBitmap takes scan lines padded to a word, so each WORD is one row of eight pixels:
    // 0x55 is 01010101 and 0xAA is 10101010, which makes a checkerboard.
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(bm);
    // A pattern brush keeps its own copy of the bits, so the bitmap can go at once.
    DeleteObject(bm);
    return b;
  }();
  return brush;
}

// Puts the edges in order: left 100, right 40 comes back as left 40, right 100. m_rect itself may
// stay inverted, because NormalizeHit reads from it which way it is turned.
CRect normalized(const CRect& r) {
  return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom));
}

// The rectangle's coordinates that a handle moves: x edge, y edge (null for
// none).
void moving_edges(CRect& r, int handle, LONG** x, LONG** y) {
  *x = *y = nullptr;
  switch (handle) {
    case CRectTracker::hitTopLeft: *x = &r.left, *y = &r.top; break;
    case CRectTracker::hitTopRight: *x = &r.right, *y = &r.top; break;
    case CRectTracker::hitBottomRight: *x = &r.right, *y = &r.bottom; break;
    case CRectTracker::hitBottomLeft: *x = &r.left, *y = &r.bottom; break;
    case CRectTracker::hitTop: *y = &r.top; break;
    case CRectTracker::hitRight: *x = &r.right; break;
    case CRectTracker::hitBottom: *y = &r.bottom; break;
    case CRectTracker::hitLeft: *x = &r.left; break;
    default: break;
  }
}

}  // namespace

// With a null rect, m_rect is measured. Without resizeOutside, a size of 4 on a rectangle 10 wide
// and 40 high becomes min(4, 10 / 4 + 1, 40 / 4 + 1) = 3; an empty rectangle still gets 1.
int CRectTracker::GetHandleSize(LPCRECT rect) const {
  const CRect r = normalized(rect ? CRect(rect) : m_rect);
  int size = m_nHandleSize;
  // Handles inside a small rectangle shrink so that they do not overlap.
  if (!(m_nStyle & resizeOutside)) size = std::max(1, std::min({size, r.Width() / 4 + 1, r.Height() / 4 + 1}));
  return size;
}

UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // the corners always
  const CRect r = normalized(m_rect);
  // Room for two corner handles at full size, even where GetHandleSize shrinks them. With 4-pixel
  // handles this is 8, so the middles on an axis show from a length of 13.
  const int size = m_nHandleSize * 2;
  if (r.Width() - size > 4) mask |= 0x50;   // top and bottom middles
  if (r.Height() - size > 4) mask |= 0xA0;  // left and right middles
  return mask;
}

void CRectTracker::GetHandleRect(int handle, CRect* out) const {
  const CRect r = normalized(m_rect);
  const int size = GetHandleSize();
  // Where each handle's box starts relative to its edge: outside, inside,
  // or centred on the edge when both are asked.
  int inside_offset;
  // For a left edge at 100 and 4-pixel handles, the box spans 98 to 102 with both flags, 96 to 100
  // outside and 100 to 104 inside.
  if ((m_nStyle & resizeInside) && (m_nStyle & resizeOutside)) inside_offset = size / 2;
  else if (m_nStyle & resizeOutside) inside_offset = size;
  else inside_offset = 0;
  auto x_box = [&](int which) {  // 0 left, 1 middle, 2 right
    if (which == 0) return r.left - inside_offset;
    if (which == 2) return r.right - size + inside_offset;
    return (r.left + r.right - size) / 2;
  };
  auto y_box = [&](int which) {
    if (which == 0) return r.top - inside_offset;
    if (which == 2) return r.bottom - size + inside_offset;
    return (r.top + r.bottom - size) / 2;
  };
  // Column and row of each handle in TrackerHit order, then the middle. hitRight, 5, is {2, 1}:
  // right column, middle row.
  static const int where[9][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}};
  const int h = std::max(0, std::min(handle, 8));
  const int x = x_box(where[h][0]), y = y_box(where[h][1]);
  *out = CRect(x, y, x + size, y + size);
}

// HitTestHandles rejects all points outside this rectangle first, so a handle or border that
// reached beyond it could not be hit.
void CRectTracker::GetTrueRect(LPRECT out) const {
  CRect r = normalized(m_rect);
  if (m_nStyle & (resizeOutside | hatchedBorder)) {
    const int grow = (m_nStyle & resizeOutside) ? GetHandleSize() : m_nHandleSize;
    r.InflateRect(grow, grow);
  }
  if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
  *out = r;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  HDC h = dc->GetSafeHdc();
  const CRect r = normalized(m_rect);
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(h, pen);
    HGDIOBJ old_brush = SelectObject(h, GetStockObject(NULL_BRUSH));
    const int old_rop = SetROP2(h, R2_COPYPEN);
    Rectangle(h, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    SetROP2(h, old_rop);
    SelectObject(h, old_brush);
    SelectObject(h, old_pen);
    DeleteObject(pen);
  }
  if (m_nStyle & (hatchInside | hatchedBorder)) {
    // A hatched band round (or over) the rectangle.
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    const int old_mode = SetBkMode(h, TRANSPARENT);
    HGDIOBJ old_brush = SelectObject(h, hatch);
    HGDIOBJ old_pen = SelectObject(h, GetStockObject(NULL_PEN));
    // With the null pen, Rectangle fills one pixel less at the right and bottom, which the extra 1
    // there makes up for.
    if (m_nStyle & hatchInside) Rectangle(h, r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
    if (m_nStyle & hatchedBorder) {
      const int n = m_nHandleSize;
      RECT bands[4] = {{r.left - n, r.top - n, r.right + n, r.top},
                       {r.left - n, r.bottom, r.right + n, r.bottom + n},
                       {r.left - n, r.top, r.left, r.bottom},
                       {r.right, r.top, r.right + n, r.bottom}};
      for (const RECT& b : bands) FillRect(h, &b, hatch);
    }
    SelectObject(h, old_pen);
    SelectObject(h, old_brush);
    SetBkMode(h, old_mode);
    DeleteObject(hatch);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < 8; ++i)
      if (mask & (1u << i)) {
        CRect handle;
        GetHandleRect(i, &handle);
        FillRect(h, &handle, black);
      }
  }
}

// Names handles by where they are seen, with the edges in order. On an inverted m_rect the result
// has to go through NormalizeHit before it can pick the edge to move.
int CRectTracker::HitTestHandles(CPoint point) const {
  CRect r;
  GetTrueRect(&r);
  if (!r.PtInRect(point)) return hitNothing;
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    // Corners have the lower numbers, so where boxes overlap a corner wins over a side.
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect handle;
      GetHandleRect(i, &handle);
      if (handle.PtInRect(point)) return i;
    }
  }
  // Between the handles outside the rectangle is nothing, except on a
  // hatched border, which moves the whole.
  if (!(m_nStyle & hatchedBorder)) {
    CRect inner = normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) inner.InflateRect(1, 1);
    if (!inner.PtInRect(point)) return hitNothing;
  }
  return hitMiddle;
}

int CRectTracker::NormalizeHit(int handle) const {
  if (handle == hitMiddle || handle == hitNothing) return handle;
  // A rectangle turned inside out swaps the handles on that axis.
  static const int swap_x[8] = {1, 0, 3, 2, 4, 7, 6, 5};
  static const int swap_y[8] = {3, 2, 1, 0, 6, 5, 4, 7};
  // With left 100 and right 40, the box seen at the top left is 0 and becomes 1, hitTopRight,
  // whose x edge is right, the one really at 40. Inverted on both axes, 0 becomes 1 and then 2.
  if (m_rect.right < m_rect.left) handle = swap_x[handle];
  if (m_rect.bottom < m_rect.top) handle = swap_y[handle];
  return handle;
}

int CRectTracker::HitTest(CPoint point) const {
  // An empty rectangle without handles has nothing to grab; with handles it stays reachable and
  // can be pulled open again.
  if (normalized(m_rect).IsRectEmpty() && !(m_nStyle & (resizeInside | resizeOutside))) return hitNothing;
  return NormalizeHit(HitTestHandles(point));
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hit_test) const {
  if (hit_test != HTCLIENT || !wnd) return FALSE;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(wnd->m_hWnd, &p);
  const int hit = NormalizeHit(HitTestHandles(CPoint(p.x, p.y)));
  if (hit < 0) return FALSE;
  ::SetCursor(::LoadCursorW(nullptr, HandleCursor(hit)));
  return TRUE;
}

LPCWSTR CRectTracker::HandleCursor(int hit) {
  switch (hit) {
    case hitTopLeft: case hitBottomRight: return IDC_SIZENWSE;
    case hitTopRight: case hitBottomLeft: return IDC_SIZENESW;
    case hitTop: case hitBottom: return IDC_SIZENS;
    case hitLeft: case hitRight: return IDC_SIZEWE;
    default: return IDC_SIZEALL;
  }
}

// Needs a non-null rect and dc. TrackHandle calls it once to draw an outline and again with the
// same rectangle to erase it, so an override has to undo itself or go by m_bErase.
void CRectTracker::DrawTrackerRect(LPCRECT rect, CWnd* clip_to, CDC* dc, CWnd* wnd) {
  CRect r(rect);
  r = normalized(r);
  HDC h = dc->GetSafeHdc();
  if (clip_to && wnd && clip_to != wnd) ::MapWindowPoints(wnd->m_hWnd, clip_to->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const int width = (m_nStyle & (solidLine | dottedLine)) ? 1 : std::max(1, m_nHandleSize / 2);
  HGDIOBJ old = SelectObject(h, halftone_brush());
  // The four strips do not overlap: the side ones start below the top strip and stop above the
  // bottom one. A corner inverted twice would vanish.
  PatBlt(h, r.left, r.top, r.Width(), width, PATINVERT);
  PatBlt(h, r.left, r.bottom - width, r.Width(), width, PATINVERT);
  PatBlt(h, r.left, r.top + width, width, r.Height() - 2 * width, PATINVERT);
  PatBlt(h, r.right - width, r.top + width, width, r.Height() - 2 * width, PATINVERT);
  SelectObject(h, old);
}

void CRectTracker::AdjustRect(int handle, LPRECT rect) {
  if (handle == hitMiddle) return;
  CRect& r = *reinterpret_cast<CRect*>(rect);
  LONG *x = nullptr, *y = nullptr;
  moving_edges(r, handle, &x, &y);
  // The moving edges keep the minimum size from the fixed ones, on the side
  // they are on.
  if (x) {
    LONG& fixed = x == &r.left ? r.right : r.left;
    const int sign = x == &r.left ? -1 : 1;
    const int width = (*x - fixed) * sign;
    // With right fixed at 100 and a minimum of 4, left at 98 has width 2 and goes to 96. At 102
    // the width is -2: it goes to 104 if inversion is allowed, else to 96. Width 0 counts as not
    // inverted.
    if (std::abs(width) < m_sizeMin.cx) *x = fixed + sign * (width < 0 && m_bAllowInvert ? -1 : 1) * m_sizeMin.cx;
  }
  if (y) {
    LONG& fixed = y == &r.top ? r.bottom : r.top;
    const int sign = y == &r.top ? -1 : 1;
    const int height = (*y - fixed) * sign;
    if (std::abs(height) < m_sizeMin.cy) *y = fixed + sign * (height < 0 && m_bAllowInvert ? -1 : 1) * m_sizeMin.cy;
  }
}

// The tracking loop calls this after the old outline is erased and before the new one is drawn;
// m_rect already holds the new value.
void CRectTracker::OnChangedRect(const CRect&) {}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allow_invert, CWnd* clip_to) {
  const int hit = HitTest(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = allow_invert;
  return TrackHandle(hit, wnd, point, clip_to);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allow_invert) {
  m_bAllowInvert = allow_invert;
  // The previous rectangle is replaced before TrackHandle saves m_rect, so a cancelled band leaves
  // an empty rectangle at the point, not the earlier one.
  m_rect = CRect(point.x, point.y, point.x, point.y);
  return TrackHandle(hitBottomRight, wnd, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clip_to) {
  if (!wnd || !wnd->m_hWnd || ::GetCapture()) return FALSE;
  const CRect saved = m_rect;
  LONG *x = nullptr, *y = nullptr;
  moving_edges(m_rect, handle, &x, &y);
  // Where the pointer is relative to the edges it drags.
  const int dx = handle == hitMiddle ? point.x - m_rect.left : x ? point.x - *x : 0;
  // Kept so that the edge does not jump to the pointer: a press at 12 on an edge at 10 gives 2,
  // and a pointer at 30 then puts the edge at 28.
  const int dy = handle == hitMiddle ? point.y - m_rect.top : y ? point.y - *y : 0;
  const CSize size = m_rect.Size();
  ::SetCapture(wnd->m_hWnd);
  // Pending painting is done before the outline appears. Painted over later, the outline would be
  // drawn anew by the inversion meant to erase it.
  if (clip_to) clip_to->UpdateWindow();
  HWND draw_in = clip_to ? clip_to->m_hWnd : wnd->m_hWnd;
  HDC dc = ::GetDC(draw_in);
  CDC* draw = CDC::FromHandle(dc);
  bool moved = false, cancelled = false, finished = false;
  plat_modal loop;
  loop.window = wnd->m_hWnd;
  loop.default_result = 0;
  loop.on_idle = [](plat_modal&) { return plat_idle_answer::none; };
  loop.filter = [&](MSG& msg) {
    // The capture was lost. Neither finished nor cancelled is set, so the code after the loop
    // erases the outline and restores the rectangle.
    if (::GetCapture() != wnd->m_hWnd) {
      plat_modal_end(loop, 0);
      return false;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        const CRect old = m_rect;
        // A captured pointer can be left of or above the window: 0xFFFB has to read as -5, not
        // 65531.
        POINT at{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
        // Input taken for another window before the capture was set (queued
        // while the pointer was over a child) is seen from this window.
        if (msg.hwnd && msg.hwnd != wnd->m_hWnd) ::MapWindowPoints(msg.hwnd, wnd->m_hWnd, &at, 1);
        const int px = at.x, py = at.y;
        if (handle == hitMiddle) {
          m_rect = CRect(px - dx, py - dy, px - dx + size.cx, py - dy + size.cy);
        } else {
          moving_edges(m_rect, handle, &x, &y);
          if (x) *x = px - dx;
          if (y) *y = py - dy;
          // Without inversion, an edge dragged past its opposite stops on it, and AdjustRect then
          // moves it out to the minimum size. AdjustRect alone would let a far overshoot through,
          // as it tests only the absolute width.
          if (!m_bAllowInvert) {
            if (x == &m_rect.left) m_rect.left = std::min(m_rect.left, m_rect.right);
            if (x == &m_rect.right) m_rect.right = std::max(m_rect.left, m_rect.right);
            if (y == &m_rect.top) m_rect.top = std::min(m_rect.top, m_rect.bottom);
            if (y == &m_rect.bottom) m_rect.bottom = std::max(m_rect.top, m_rect.bottom);
          }
        }
        AdjustRect(handle, &m_rect);
        m_bFinalErase = msg.message == WM_LBUTTONUP;
        const bool changed = old.left != m_rect.left || old.top != m_rect.top || old.right != m_rect.right ||
                             old.bottom != m_rect.bottom;
        // The release comes through here even when nothing changed, so that the last outline is
        // erased and OnChangedRect is called once more.
        if (changed || m_bFinalErase) {
          if (moved) {
            m_bErase = TRUE;
            DrawTrackerRect(&old, clip_to, draw, wnd);
          }
          OnChangedRect(old);
          // Set only when an outline is about to be drawn, so the release does not count. With no
          // changing move before it, m_rect is restored and the result is FALSE.
          if (!m_bFinalErase) moved = true;
        }
        if (m_bFinalErase) {
          finished = true;
          plat_modal_end(loop, 1);
          return true;
        }
        if (changed) {
          m_bErase = FALSE;
          DrawTrackerRect(&m_rect, clip_to, draw, wnd);
        }
        return true;
      }
      case WM_KEYDOWN:
        if (msg.wParam != VK_ESCAPE) return true;  // other keys are swallowed
        [[fallthrough]];
      case WM_RBUTTONDOWN:
        if (moved) {
          m_bErase = m_bFinalErase = TRUE;
          DrawTrackerRect(&m_rect, clip_to, draw, wnd);
        }
        cancelled = true;
        plat_modal_end(loop, 0);
        return true;
      default:
        return false;
    }
  };
  plat_modal_run(loop);
  // Input that ran out (or a lost capture) before the release cancels too.
  if (!finished && !cancelled) {
    if (moved) {
      m_bErase = m_bFinalErase = TRUE;
      DrawTrackerRect(&m_rect, clip_to, draw, wnd);
    }
    cancelled = true;
  }
  ::ReleaseDC(draw_in, dc);
  // By now another window may hold the capture, and that one must keep it.
  if (::GetCapture() == wnd->m_hWnd) ::ReleaseCapture();
  if (cancelled || !moved) m_rect = saved;
  m_bErase = m_bFinalErase = FALSE;
  return moved && !cancelled;
}
