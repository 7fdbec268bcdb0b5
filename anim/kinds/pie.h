#pragma once
// "Pie": where a whole-number value lies between a minimum and a maximum, as
// a slice growing clockwise from twelve o'clock, with the percentage or the
// value in the middle.
#include "common/anim_base.h"

class CAnimPie : public CAnimBase {
 public:
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  int m_nCurrent = 0;
  int m_nMin = 0;
  int m_nMax = 10;
  int m_bUseParams = 0;
  CString m_strMinParam;
  CString m_strMaxParam;
  COLORREF m_crText = RGB(128, 0, 0);
  COLORREF m_crPie = RGB(255, 128, 128);
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crOutline = RGB(255, 0, 0);
  int m_nSpare = 1;
  int m_nTextMode = 1;  // 0 none, 1 percentage, 2 value

  // The bounds in force.
  void Bounds(int* lower, int* upper) const;
  // The whole percentage of the current value in the bounds (0 for bounds
  // without a span), held within 0 to 100.
  int Percentage() const;
  // The text in the middle for the current value.
  CString Text() const;
};
