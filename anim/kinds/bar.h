#pragma once
// "Bar" (one bar between a minimum and a maximum) and "Multi-Coloured Bar"
// (three segments laid end to end, one per value range, each in its own
// colour). Both fill the control's client area, solid or hatched, growing
// from one of four edges; both can take their bounds from named parameters.
#include "common/anim_base.h"

class CAnimBar : public CAnimBase {
 public:
  CAnimBar();
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // The minimum and maximum are the base's value states 1 and 2, the current
  // value its current value, the last value taken its value state 4.
  CString m_strMinParam;
  CString m_strMaxParam;
  int m_bUseParams = 0;
  int m_nHatch = 0;
  COLORREF m_crBar = RGB(255, 0, 0);
  COLORREF m_crPattern = RGB(200, 0, 0);
  CString m_strHatch = u"None";
  COLORREF m_crBack = RGB(128, 128, 128);
  int m_nOrientation = 0;  // 0 top to bottom, 1 right to left, 2 bottom to top, 3 left to right

  // The bounds in force: the stored ones, or the parameters' values.
  void Bounds(float* lower, float* upper) const;
  // The bar's rectangle in a client area of w x h for `value` in the bounds.
  static RECT BarRect(int orientation, int w, int h, double lower, double upper, double value);
};

class CAnimStripeBar : public CAnimBase {
 public:
  CAnimStripeBar();
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  int m_nHatch = 0;
  COLORREF m_crBars[3] = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0)};
  COLORREF m_crPatterns[3] = {RGB(200, 0, 0), RGB(200, 0, 0), RGB(200, 200, 0)};
  CString m_strHatch = u"None";
  COLORREF m_crBack = RGB(128, 128, 128);
  int m_bUseParams = 0;
  CString m_strParams[6];
  int m_nOrientation = 0;
  double m_dBounds[6] = {0, 15, 15, 30, 30, 50};  // range 1 from, to, range 2 from, to, range 3 from, to
};
