#pragma once
// "Speedo": a round speedometer, built like the Meter (two layers combined
// by AND, the same needle and labels) on a full circle with four ticks; its
// sweep is fixed at a whole turn, so both bounds lie at the bottom.
#include "anim/kinds/gauge.h"

class CAnimSpeedo : public CAnimGauge {
 public:
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  double m_dLower = 0.0;
  double m_dUpper = 200.0;
  int m_bShowValue = 1;
  int m_bUseParams = 0;
  CString m_strLowerParam;
  CString m_strUpperParam;
  COLORREF m_crValue = RGB(0, 0, 0);
  COLORREF m_crGauge = RGB(0, 0, 0);

 private:
  struct geometry;
  geometry Geometry() const;
  void DrawDial(HDC dc) override;
  void DrawNeedle(HDC dc) override;
};
