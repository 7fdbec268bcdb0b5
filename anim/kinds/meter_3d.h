#pragma once
// "3D Meter": a panel meter with a sunken look: a curved scale band over 60
// degrees edged in the system's button colours, a needle seen only inside
// the band, a sunken value window under it, the bounds and a title. The
// face is kept in an off-screen bitmap; each paint copies it and draws the
// needle and the value on top.
#include "anim/anim_draw.h"
#include "common/anim_base.h"

class C3DMeterCtrl : public CAnimBase {
 public:
  C3DMeterCtrl();
  ~C3DMeterCtrl() override;
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // The seven colours' defaults (the system colours read now).
  void ResetColours();
  // The needle's angle in degrees (120 at the lower bound, 60 at the upper).
  double NeedleAngle() const;

  double m_dLower = 0.0;
  double m_dUpper = 10.0;
  CString m_strTitle = u"Units";
  int m_bShowMinMax = 1;
  int m_bShowValue = 1;
  int m_bUseParams = 0;
  CString m_strLowerParam;
  CString m_strUpperParam;
  int m_nScaleDecimals = 2;
  int m_nValueDecimals = 2;
  COLORREF m_crFace = 0, m_crHighlight = 0, m_crShadow = 0, m_crBackground = 0, m_crText = 0;
  COLORREF m_crNeedle = RGB(255, 0, 0);
  COLORREF m_crGauge = 0;
  double m_dCurrent = 0.0;

 private:
  void Bounds(double* lower, double* upper) const;
  void DrawFace(HDC dc);

  CRect m_rcDraw;
  anim_layer m_face;
  bool m_bFaceReady = false;
};
