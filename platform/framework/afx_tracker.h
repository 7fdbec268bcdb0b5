#pragma once
// CRectTracker: a rectangle with a border and eight resize handles that the
// user moves and sizes with the mouse. Track and TrackRubberBand run their
// own modal loop (a loop of the modal-loop service that no responder
// answers: it ends when its input is used up) and draw the tracked outline
// with PATINVERT, so drawing it twice erases it.
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_wnd.h"

class CRectTracker {
 public:
  enum StyleFlags : UINT {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit : int {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker() = default;
  CRectTracker(LPCRECT rect, UINT style) : m_rect(rect), m_nStyle(style) {}
  virtual ~CRectTracker() = default;

  CRect m_rect;
  CSize m_sizeMin{4, 4};
  int m_nHandleSize = 4;
  UINT m_nStyle = 0;
  BOOL m_bAllowInvert = FALSE;
  // While the outline is drawn: TRUE when the drawing erases the last one,
  // and m_bFinalErase for the erase at the end of tracking.
  BOOL m_bErase = FALSE;
  BOOL m_bFinalErase = FALSE;

  // The border and the handles as the style says.
  void Draw(CDC* dc) const;
  // The rectangle with its handles and border: what Draw touches.
  void GetTrueRect(LPRECT rect) const;
  // Sets the cursor for the handle under the pointer (`hit_test` must be
  // HTCLIENT); FALSE when the pointer is on none.
  BOOL SetCursor(CWnd* wnd, UINT hit_test) const;
  // The system cursor shown over a hit (a handle's sizing arrows, the
  // four-way arrows inside).
  static LPCWSTR HandleCursor(int hit);
  // Tracks the handle (or the whole rectangle) under `point`; TRUE when the
  // rectangle changed. Esc or the right button restore it.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allow_invert = FALSE, CWnd* clip_to = nullptr);
  // A new rectangle from `point` to where the button is released.
  BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allow_invert = TRUE);
  // -1 nothing, 0-7 the handles, 8 inside.
  int HitTest(CPoint point) const;
  int HitTestHandles(CPoint point) const;
  // The same handle on a rectangle turned inside out.
  int NormalizeHit(int handle) const;
  void GetHandleRect(int handle, CRect* rect) const;
  // Which handles show (bit n for handle n): side handles go when the
  // rectangle is too small for them.
  virtual UINT GetHandleMask() const;
  // The outline while tracking, in `wnd` (or `clip_to`, mapped there).
  virtual void DrawTrackerRect(LPCRECT rect, CWnd* clip_to, CDC* dc, CWnd* wnd);
  // Keeps the minimum size while a handle moves.
  virtual void AdjustRect(int handle, LPRECT rect);
  virtual void OnChangedRect(const CRect& old_rect);

 protected:
  int GetHandleSize(LPCRECT rect = nullptr) const;
  BOOL TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clip_to);
};
