/*
 * Paints one line of text on a filled background as a child window that takes no mouse input.
 * SetLook stores the text, colours and font and may be called before or after Create; WindowProc
 * paints from these alone.
 */
#include "ui/controls/drop_list/no_selection_text.h"

BOOL CNoSelectionText::Create(CWnd* parent, const CRect& rect) {
  return CreateEx(0, AfxRegisterWndClass(0), m_text, WS_CHILD, rect, parent, 0);
}

void CNoSelectionText::SetLook(const CString& text, COLORREF fill, BOOL default_fill, const PROP_FONT& font) {
  m_text = text;
  m_fill = fill;
  m_defaultFill = default_fill;
  m_font = font;
  // The old font has to go before the CFont object can hold a new one.
  m_cfont.DeleteObject();
  m_cfont.CreateFontIndirect(&m_font.lf);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

LRESULT CNoSelectionText::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Reported as erased because WM_PAINT fills the whole client area itself, which avoids flicker.
  if (message == WM_ERASEBKGND) return 1;
  // The text lies over the combo box's field: a click on it is the combo
  // box's, and opens its list.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  if (message != WM_PAINT) return CWnd::WindowProc(message, wparam, lparam);
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH brush = ::CreateSolidBrush(m_defaultFill ? ::GetSysColor(COLOR_BTNFACE) : m_fill);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  HGDIOBJ old = m_cfont.GetSafeHandle() ? ::SelectObject(dc, m_cfont.m_hObject) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_font.colour);
  ::DrawTextW(dc, m_text.GetString(), m_text.GetLength(), &client, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (old) ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}
