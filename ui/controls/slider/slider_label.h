#pragma once
// The label a slider shows beside itself: its value between a prefix and
// a suffix, in the slider's normal font and fill, as wide as its text.
#include "platform/framework/afxwin.h"

class CSlider;

class CSliderValueLabel : public CWnd {
 public:
  explicit CSliderValueLabel(CSlider* owner) : m_owner(owner) {}
  BOOL Create(CWnd* parent);
  // The text and its place: the slider's right edge, its top and height.
  void SetLabel(const CString& text);
  void Place(const CRect& slider_rect);
  const CString& Text() const { return m_text; }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int TextWidth();
  CSlider* m_owner;
  CString m_text;
  CRect m_rect;
};
