#pragma once
// "Oscilloscope": the values given drawn as a trace that scrolls left, over
// a grid image with a frame, dotted lines, the bounds and the axis texts.
// The trace lives only in the off-screen plot image: it is neither stored
// nor copied.
#include "anim/anim_draw.h"
#include "common/anim_base.h"

class COScopeCtrl : public CAnimBase {
 public:
  COScopeCtrl();
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  void GetSize(int* width, int* height) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  CString m_strXText = u"Samples";
  CString m_strYText = u"Y units";
  COLORREF m_crBackground = RGB(0, 64, 0);
  COLORREF m_crGrid = RGB(0, 128, 0);
  COLORREF m_crPlot = RGB(0, 255, 0);
  double m_dLower = -100.0;
  double m_dUpper = 100.0;
  int m_bShowGrid = 1;
  int m_bShowText = 1;
  int m_nSpare = 0;
  int m_bUseParams = 0;
  CString m_strLowerParam;
  CString m_strUpperParam;

  // Working state the tests look at.
  double m_dCurrent = 0.0, m_dPrevious = 0.0;
  CRect m_rcPlot;
  // The height of `v` in the plot (its bottom less the scaled value).
  int PlotY(double v) const;

 private:
  void Bounds(double* lower, double* upper) const;
  void Layout(HDC target, const CRect& client, bool printing);
  void DrawGrid(HDC dc);
  void DrawPoint(HDC dc);

  CRect m_rcClient;
  int m_nPlotWidth = 0, m_nPlotHeight = 0;
  double m_dRange = 200.0;
  double m_dFactor = 0.0;
  bool m_bGridDrawn = false;
  bool m_bLayout = true;
  anim_layer m_grid, m_plot;
};
