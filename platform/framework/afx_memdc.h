#pragma once
// CMemDC: painting through an off-screen bitmap, copied to the target in
// one piece when the object goes, so that a window repainted in layers
// never shows a half-drawn state.
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_geometry.h"

class CMemDC : public CDC {
 public:
  // Paints `rect` (logical units of `target`; null: its clip box). Off
  // screen only when `off_screen` and the target is not a printer;
  // otherwise the object draws straight on the target's context. Either way
  // the rectangle starts filled with the target's background colour.
  CMemDC(CDC* target, const CRect* rect = nullptr, BOOL off_screen = TRUE);
  // Copies the off-screen picture to the target at the same place.
  ~CMemDC() override;
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  BOOL IsOffScreen() const { return m_bMemDC; }
  const CRect& GetRect() const { return m_rect; }

 private:
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
  CDC* m_pDC;
  CRect m_rect;
  BOOL m_bMemDC = FALSE;
};
