/*
 * Picks the drawing surface at construction, either a bitmap or the target's own context, and
 * m_bMemDC tells the destructor which it was. Drawing uses the target's logical coordinates in
 * both cases. The target is kept by pointer and must outlive the object.
 */
#include "platform/framework/afx_memdc.h"

#include "platform/win32/gdi.h"

CMemDC::CMemDC(CDC* target, const CRect* rect, BOOL off_screen) : m_pDC(target) {
  if (!target || !target->m_hDC) return;
  if (rect) {
    m_rect = *rect;
  } else {
    RECT clip{};
    ::GetClipBox(target->m_hDC, &clip);
    m_rect = clip;
  }
  m_bMemDC = off_screen && ::GetDeviceCaps(target->m_hDC, TECHNOLOGY) != DT_RASPRINTER;
  if (m_bMemDC && CreateCompatibleDC(target)) {
    // The bitmap is sized in device pixels, so the corners are converted there and back.
    POINT corners[2] = {{m_rect.left, m_rect.top}, {m_rect.right, m_rect.bottom}};
    ::LPtoDP(target->m_hDC, corners, 2);
    const int width = corners[1].x - corners[0].x, height = corners[1].y - corners[0].y;
    if (width > 0 && height > 0 && m_bitmap.CreateCompatibleBitmap(target, width, height)) {
      m_oldBitmap = SelectObject(&m_bitmap);
      ::SetMapMode(m_hDC, ::GetMapMode(target->m_hDC));
      ::DPtoLP(target->m_hDC, corners, 2);
      m_rect = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
      ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
    } else {
      // Nothing to draw off screen: paint on the target itself.
      DeleteDC();
      m_bMemDC = FALSE;
    }
  } else {
    m_bMemDC = FALSE;
  }
  if (!m_bMemDC) m_hDC = target->m_hDC;
  FillSolidRect(m_rect, ::GetBkColor(target->m_hDC));
}

CMemDC::~CMemDC() {
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    // The bitmap must leave the context first: m_bitmap is destroyed before the CDC base.
    SelectObject(m_oldBitmap);
  } else {
    // The target's context was only borrowed.
    m_hDC = nullptr;
  }
}
