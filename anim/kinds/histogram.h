#pragma once
// "Histogram": a load monitor's scrolling history of the values given, one
// thin bar per value, 4 pixels apart, whose height shows where the value
// lies between the bounds. The history lives only in an off-screen bitmap
// as wide as the control: it is neither stored nor copied. Values and
// bounds are whole numbers with their signs.
#include "anim/anim_draw.h"
#include "common/anim_base.h"

class CHistogramCtrl : public CAnimBase {
 public:
  CHistogramCtrl();
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  // Stores both bounds unless they come from parameters.
  void SetRange(int lower, int upper);
  // The bounds in force.
  void Bounds(int* lower, int* upper) const;
  // The height of a bar for the current value in a drawing `height` high.
  int BarHeight(int height) const;

  int m_bUseParams = 0;
  CString m_strLowerParam;
  CString m_strUpperParam;
  COLORREF m_crBackground = RGB(0, 0, 0);
  COLORREF m_crGrid = RGB(0, 128, 0);
  COLORREF m_crBar = RGB(0, 255, 0);
  int m_bShowGrid = 1;
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nCurrent = 0;

 private:
  void DrawBar();
  void FillHistory();

  CRect m_rcClient, m_rcDrawing;
  anim_layer m_history;
  bool m_bFilled = false;
  bool m_bLayout = true;
};
