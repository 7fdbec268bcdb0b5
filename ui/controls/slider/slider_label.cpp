/*
 * Draws a slider's value text in a child window that is as wide as the text. SetLabel stores the
 * text and places the window again at the last rectangle, and Place measures the text through
 * TextWidth. Font, colours and fill are read from the owning slider at each paint, so the slider
 * must outlive its label.
 */
#include "ui/controls/slider/slider_label.h"

#include "ui/controls/slider/slider.h"

BOOL CSliderValueLabel::Create(CWnd* parent) {
  return CreateEx(0, AfxRegisterWndClass(0), m_text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), parent, 0);
}

int CSliderValueLabel::TextWidth() {
  if (!GetSafeHwnd()) return 0;
  HDC dc = ::GetDC(m_hWnd);
  // The same font as in WM_PAINT; measured with another, the text could be cut off.
  HGDIOBJ old = m_owner->m_cfont.GetSafeHandle() ? ::SelectObject(dc, m_owner->m_cfont.m_hObject) : nullptr;
  SIZE size{};
  ::GetTextExtentPoint32W(dc, m_text.GetString(), m_text.GetLength(), &size);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return size.cx + 4;
}

void CSliderValueLabel::SetLabel(const CString& text) {
  if (text == m_text) return;
  // Stored before Place runs, because TextWidth measures m_text.
  m_text = text;
  if (GetSafeHwnd()) {
    SetWindowText(text);
    Place(m_rect);
  }
}

void CSliderValueLabel::Place(const CRect& slider_rect) {
  m_rect = slider_rect;
  if (!GetSafeHwnd()) return;
  // With the slider's right edge at 110 and text 30 pixels wide, the label spans 110 to 144.
  const CRect r(slider_rect.right, slider_rect.top, slider_rect.right + TextWidth(), slider_rect.bottom);
  MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
  if (CWnd* parent = GetParent()) ::InvalidateRect(parent->GetSafeHwnd(), &r, TRUE);
}

LRESULT CSliderValueLabel::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Reports the background as erased; WM_PAINT fills it when the slider is not transparent.
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return CWnd::WindowProc(message, wparam, lparam);
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The slider's normal look; over a picture only the text is drawn.
  if (!(m_owner->m_prop.dwStyleEx & WS_EX_TRANSPARENT)) {
    const PROP_FILL& fill = m_owner->m_fill[0];
    HBRUSH brush = ::CreateSolidBrush(fill.fDefaultClr ? ::GetSysColor(COLOR_BTNFACE) : fill.clrFill);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  }
  HGDIOBJ old = m_owner->m_cfont.GetSafeHandle() ? ::SelectObject(dc, m_owner->m_cfont.m_hObject) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_owner->m_font[0].colour);
  ::DrawTextW(dc, m_text.GetString(), m_text.GetLength(), &client, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (old) ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}
