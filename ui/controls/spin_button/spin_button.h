#pragma once
// The spin button an edit box can carry at its right end: each arrow step
// goes to the edit box, which changes its value by its step, and the
// release after a change makes the box commit and run its script.
#include "platform/framework/afxwin.h"

class CEditBox;

class CSpinButton : public CWnd {
 public:
  explicit CSpinButton(CEditBox* box) : m_box(box) {}
  // The up-down control in the box's parent, in the rightmost 16 pixels of
  // `rect`, the box as its buddy; FALSE when the window cannot be made.
  BOOL Create(const CRect& rect);
  // Both ends as 16-bit values (equal limits: 0 to 32767).
  void SetRange(int minimum, int maximum);
  int RangeMin();
  int RangeMax();
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  int changed = 0;

 private:
  CEditBox* m_box;
};
