#pragma once
// "Meter": one value as a needle over a flat dial (an upper arc whose ends
// stand for the bounds, three ticks, a hub, the bounds, a title and the
// value). Dial and needle are drawn in two off-screen layers combined when
// the window paints, so a new value redraws only the needle layer. The
// range widens by itself when a value falls outside it.
#include "anim/kinds/gauge.h"

class CAnimMeter : public CAnimGauge {
 public:
  CAnimMeter();
  ~CAnimMeter() override;
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // Settings (stored).
  double m_dLower = 0.0;
  double m_dUpper = 20.0;
  CString m_strTitle = u"Title";
  double m_dAngle = 45.0;  // half the sweep, in degrees
  int m_bShowMinMax = 1;
  int m_bShowValue = 1;
  int m_bUseParams = 0;
  CString m_strLowerParam;
  CString m_strUpperParam;
  COLORREF m_crGrid = RGB(0, 0, 0);
  COLORREF m_crValue = RGB(0, 0, 0);
  CString m_strFormat;

 private:
  struct geometry;
  geometry Geometry() const;
  CString Label(double x, int precision) const;
  void DrawDial(HDC dc) override;
  void DrawNeedle(HDC dc) override;
};
