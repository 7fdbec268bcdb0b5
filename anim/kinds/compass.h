#pragma once
// "Compass": the value as a heading on a horizontal compass tape that
// scrolls so the heading sits under a fixed line near the middle, with a
// label every 15 degrees (the eight points as letters when asked).
#include <cstdint>

#include "common/anim_base.h"

class CCompass : public CAnimBase {
 public:
  CAnimBase* Clone(CAnimBase* target) override;
  void Draw(CDC* dc, CWnd* host) override;
  void Serialize(CArchive& ar) override;
  int EditProperties(CWnd* parent) override;
  void SetValue(float value, CString* variable) override;

  float m_fHeading = 0.0f;
  int16_t m_nTickPosition = 0;  // 0 top, 1 bottom, 2 both
  int m_nDegreesInView = 90;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crValueLine = RGB(0, 0, 200);
  COLORREF m_crReserved = RGB(255, 255, 255);
  int m_bLetters = 1;
  CString m_strParam;
  int m_bUseParam = 0;

  // The first degree at the tape's left edge, in 0 to 359.
  static int FirstDegree(int heading, int half_width, int step);
  // A label's text for degree `d`.
  static CString LabelOf(int d, int letters);
};
