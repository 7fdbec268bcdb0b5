// CColorBtn: an owner-drawn face with the colour, and the colour dialog on a
// click.
#include "platform/colour_picker/colour_btn.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/metrics.h"

// Runs a button whose face is its colour. A click arrives in OnChildNotify, which runs the colour
// dialog and hands the result to SetColor; that invalidates the window, and WindowProc then paints
// the face from currentcolor. The custom colours are static, so all buttons of this class share
// them.
COLORREF CColorBtn::custom_colours[16] = {};

void CColorBtn::SetColor(COLORREF colour) {
  currentcolor = colour;
  if (m_hWnd) Invalidate(FALSE);
}

// Button types are values within BS_TYPEMASK, not separate flags, so the old type is cleared
// first.
void CColorBtn::PreSubclassWindow() { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }

BOOL CColorBtn::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = ::GetParent(m_hWnd);
    cc.rgbResult = currentcolor;
    cc.lpCustColors = custom_colours;
    // A real dialog, which a user on a display sees and where custom
    // colours are added.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR | CC_ENABLEHOOK;
    cc.lpfnHook = [](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return 0; };
    // The dialog pumps messages, so the button may be gone when it returns.
    if (ChooseColorW(&cc) && ::IsWindow(m_hWnd)) SetColor(cc.rgbResult);
    return FALSE;
  }
  return CButton::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CColorBtn::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return CButton::WindowProc(message, wparam, lparam);
  PAINTSTRUCT ps;
  // A DC passed in wparam belongs to the caller, so BeginPaint and EndPaint are both skipped.
  HDC dc = wparam ? reinterpret_cast<HDC>(wparam) : ::BeginPaint(m_hWnd, &ps);
  if (dc) {
    RECT r;
    GetClientRect(&r);
    const bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
    DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT swatch{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    if (IsWindowEnabled() && swatch.right > swatch.left && swatch.bottom > swatch.top) {
      HBRUSH b = CreateSolidBrush(currentcolor);
      FillRect(dc, &swatch, b);
      DeleteObject(b);
      FrameRect(dc, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (::GetFocus() == m_hWnd) {
      RECT f = r;
      InflateRect(&f, -2, -2);
      DrawFocusRect(dc, &f);
    }
  }
  if (!wparam) ::EndPaint(m_hWnd, &ps);
  return 0;
}
