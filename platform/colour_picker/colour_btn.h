#pragma once
// CColorBtn: a push button that shows a colour and opens the colour dialog
// when clicked; a colour chosen there becomes its colour and the owner is
// told with BN_CLICKED as usual.
#include "platform/framework/afx_controls.h"
#include "platform/framework/afxwin.h"

class CColorBtn : public CButton {
 public:
  COLORREF currentcolor = RGB(0, 0, 0);
  COLORREF GetColor() const { return currentcolor; }
  void SetColor(COLORREF colour);
  // The dialog's sixteen custom colours, kept between openings.
  static COLORREF custom_colours[16];

  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};
