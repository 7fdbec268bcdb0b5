/*
 * Paints a button from the system colours and keeps its raised look by polling the cursor. A mouse
 * move starts a 10 ms timer, whose steps draw the raised edge straight on the window once and,
 * when the cursor has left or the button is held, stop the timer and ask for a repaint. That
 * repaint and the pressed look arrive as WM_DRAWITEM through OnChildNotify. m_bHoverDrawn
 * remembers that there is an edge to remove.
 */
#include "prop/widgets/icon_button.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {
constexpr UINT_PTR hover_timer = 1;

// A one-pixel frame: `top_left` on the top and left edges, `bottom_right`
// on the others.
void frame(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
  auto bar = [dc](int l, int t, int w, int h, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    RECT s{l, t, l + w, t + h};
    ::FillRect(dc, &s, b);
    ::DeleteObject(b);
  };
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The corners at top right and bottom left belong to the second colour: in a 10 by 10 frame the
  // top bar fills x 0 to 8 and the right bar takes x 9.
  bar(r.left, r.top, w - 1, 1, top_left);
  bar(r.left, r.top, 1, h - 1, top_left);
  bar(r.right - 1, r.top, 1, h, bottom_right);
  bar(r.left, r.bottom - 1, w, 1, bottom_right);
}
}  // namespace

CIconButton::CIconButton() { TakeSystemColours(); }

void CIconButton::TakeSystemColours() {
  m_clrHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrDarkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  m_clrFace = ::GetSysColor(COLOR_BTNFACE);
}

// BM_SETIMAGE hands back the previous icon, which is destroyed unless it is the same handle.
// Without a window only the size is kept, so the icon has to be set after creation.
void CIconButton::SetIcon(HICON icon, int width, int height) {
  m_cxIcon = width;
  m_cyIcon = height;
  if (!m_hWnd) return;
  HICON old = reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(icon)));
  if (old && old != icon) ::DestroyIcon(old);
  Invalidate(TRUE);
}

HICON CIconButton::Icon() const {
  return m_hWnd ? reinterpret_cast<HICON>(::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0)) : nullptr;
}

void CIconButton::PreSubclassWindow() { ModifyStyle(0, BS_OWNERDRAW); }

void CIconButton::Draw(HDC dc, const RECT& r, bool pressed) {
  HBRUSH face = ::CreateSolidBrush(m_clrFace);
  ::FillRect(dc, &r, face);
  ::DeleteObject(face);
  if (pressed) {
    frame(dc, r, m_clrShadow, m_clrHighlight);
  } else {
    frame(dc, r, m_clrFace, m_clrFace);
  }
  if (HICON icon = Icon()) {
    // Centred, and one pixel right and down while pressed: a 16-pixel icon in a 24-pixel button
    // starts at 4, or at 5 when pressed.
    const int x = r.left + (r.right - r.left - m_cxIcon) / 2 + (pressed ? 1 : 0);
    const int y = r.top + (r.bottom - r.top - m_cyIcon) / 2 + (pressed ? 1 : 0);
    ::DrawIconEx(dc, x, y, icon, m_cxIcon, m_cyIcon, 0, nullptr, DI_NORMAL);
  }
}

BOOL CIconButton::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CButton::OnChildNotify(message, wparam, lparam, result);
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
  m_nLastState = int(item->itemState);
  m_rcLast = item->rcItem;
  Draw(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0);
  if (result) *result = TRUE;
  return TRUE;
}

void CIconButton::TimerStep() {
  POINT at{};
  ::GetCursorPos(&at);
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  if (!m_bMouseDown && ::PtInRect(&r, at)) {
    if (!m_bHoverDrawn) {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      HDC dc = ::GetDC(m_hWnd);
      Draw(dc, client, false);
      frame(dc, client, m_clrHighlight, m_clrShadow);
      ::ReleaseDC(m_hWnd, dc);
      m_bHoverDrawn = 1;
    }
    // The timer stays alive while the cursor is inside, since no mouse message tells the button
    // that it has left.
    return;
  }
  ::KillTimer(m_hWnd, hover_timer);
  if (m_bHoverDrawn) {
    m_bHoverDrawn = 0;
    Invalidate(TRUE);
  }
}

LRESULT CIconButton::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE:
      ::SetTimer(m_hWnd, hover_timer, 10, nullptr);
      TimerStep();
      break;
    case WM_TIMER:
      if (wparam == hover_timer) {
        TimerStep();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: m_bMouseDown = 1; break;
    case WM_LBUTTONUP: m_bMouseDown = 0; break;
    case WM_SYSCOLORCHANGE: TakeSystemColours(); break;
    case WM_DESTROY:
      // The icon is read back from the window, so this has to run before the window is gone.
      if (HICON icon = Icon()) ::DestroyIcon(icon);
      break;
    default: break;
  }
  return CButton::WindowProc(message, wparam, lparam);
}
