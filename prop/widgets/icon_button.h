#pragma once
// The flat icon button of the list pages (New, Delete, Move up, Move
// down): owner-drawn, raised while the mouse is over it.
#include "platform/framework/afx_controls.h"
#include "platform/framework/afxwin.h"

class CIconButton : public CButton {
 public:
  CIconButton();
  // Makes `icon` the button's image (the previous one is destroyed).
  void SetIcon(HICON icon, int width, int height);
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  bool HoverDrawn() const { return m_bHoverDrawn != 0; }

 private:
  void TakeSystemColours();
  void Draw(HDC dc, const RECT& r, bool pressed);
  void TimerStep();
  HICON Icon() const;

  COLORREF m_clrHighlight = 0, m_clrShadow = 0, m_clrDarkShadow = 0, m_clrFace = 0;
  int m_cxIcon = 0, m_cyIcon = 0;
  int m_nLastState = 0;
  RECT m_rcLast{};
  int m_bMouseDown = 0;
  int m_bHoverDrawn = 0;
};
