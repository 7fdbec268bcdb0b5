#pragma once
// CCtrlTracker: the controls selected in design mode, most recently
// selected first. It draws the handles round each, tells which control and
// handle lie under the pointer, sets the cursor over handles, resizes one
// control by a handle and drags the whole selection. Its one tracking
// rectangle is loaded from each control in turn before it is used. The
// tracker does not own the controls; the screen's document does.
#include <vector>

#include "platform/framework/afx_tracker.h"
#include "platform/framework/afxwin.h"

class CControl;

class CCtrlTracker : public CRectTracker {
 public:
  CCtrlTracker();

  // Selecting a tab control drops the rest of the selection first; a
  // control not yet selected goes to the front. It becomes the current
  // control either way.
  BOOL Select(CControl* control);
  // Empties the selection (the current control stays).
  void ClearSelection();
  BOOL IsSelected(const CControl* control) const;
  int GetCount() const { return int(m_selection.size()); }
  BOOL IsEmpty() const { return m_selection.empty(); }
  // Null when the selection is empty; an index outside it throws
  // CInvalidArgException.
  CControl* GetAt(int index) const;
  CControl* GetCurrent() const { return m_pCurrent; }
  // Removes one control from the selection (it is going away).
  void Deselect(CControl* control);

  // The tracker's hit code on the first selected control that the point
  // hits (handles 0-7, 8 inside), which becomes current; -1 for none.
  int HitTest(CPoint point);
  int HitTestHandles(CPoint point);
  // Border and handles round every selected control. The handles are 5
  // pixels square on the hatched border just outside the control's edge,
  // and a press within 2 pixels of one takes it (inside the control too):
  // a handle is easy to miss by a pixel with the mouse.
  void DrawSelection(CDC* dc);
  // The cursor of the first selected control's handle under the pointer:
  // TRUE when one was set.
  BOOL SetCursor(CWnd* wnd, UINT hit_test);
  // Repaints each selected control's rectangle grown by its marks (the
  // hatched border, as wide as a handle).
  void InvalidateSelection(CWnd* wnd);
  // Moves each selected control to its rectangle (snapped to the grid)
  // and repaints there with its marks.
  void ApplyRects(const std::vector<CRect>& rects, CWnd* wnd);
  // Ascending by left edge (by_left) or top edge; ties keep their order.
  void SortSelection(BOOL by_left);

  // A press in design mode: 1 with Shift or Ctrl held (the view changes the
  // selection itself) or after a move or resize; 0 when the press was on
  // no selected control or the selection is empty.
  int OnLButtonDown(CWnd* wnd, CPoint point, BOOL allow_invert, CWnd* clip_to);
  // Drags the selection in a loop of its own until the button is released
  // (or Escape, or the right button): 1 when outlines were drawn and the
  // controls moved to where they last were, else 0.
  int TrackMove(CWnd* wnd, CPoint start, CWnd* clip_to);

 private:
  // The handle (0-7, as the tracker's rectangle turned inside out would
  // name it too) within reach of the point on the tracking rectangle; -1
  // for none.
  int HandleInReach(CPoint point) const;

  std::vector<CControl*> m_selection;
  CControl* m_pCurrent = nullptr;
};
