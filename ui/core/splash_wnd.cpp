/*
 * Shows one picture window on top of the others and takes it away again. ShowSplashScreen picks
 * the picture, sizes a heap-allocated CSplashWnd to it and creates the window, whose timer starts
 * on WM_CREATE. The timer, a click or a caller reaches HideSplash, which destroys the window;
 * PostNcDestroy then clears the shared pointer `current` and deletes the object. While `current`
 * is set, a second splash is not made.
 */
#include "ui/core/splash_wnd.h"

#include "platform/win32/gdi.h"
#include "ui/core/package_files.h"

namespace {

CSplashWnd* current = nullptr;

}  // namespace

CSplashWnd* CurrentSplash() { return current; }

const char16_t* DefaultSplashPicture(int app_type) {
  switch (app_type) {
    case 2: return u"delvo.sys";
    case 5:
    case 12: return u"delvoRT.sys";
    case 11: return u"delvonet.sys";
    default: return u"";
  }
}

CSplashWnd::~CSplashWnd() {
  if (m_hPicture) DeleteObject(m_hPicture);
  if (current == this) current = nullptr;
}

void CSplashWnd::PostNcDestroy() {
  if (current == this) current = nullptr;
  delete this;
}

LRESULT CSplashWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      CenterWindow();
      ::SetTimer(m_hWnd, 1, UINT(m_nTimeout), nullptr);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The paint is begun and ended even without a picture; otherwise the area would stay invalid
      // and WM_PAINT would keep coming.
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (m_hPicture) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, m_hPicture);
        BitBlt(dc, 0, 0, m_nWidth, m_nHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
      }
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_KILLFOCUS: ::SetFocus(m_hWnd); return 0;
    // HideSplash destroys this window from within its own procedure and the object is deleted on
    // the way, so nothing may touch a member afterwards.
    case WM_TIMER:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: HideSplash(); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

void HideSplash() {
  if (!current) return;
  CSplashWnd* splash = current;
  if (splash->m_hWnd) ::DestroyWindow(splash->m_hWnd);
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) ::UpdateWindow(main->m_hWnd);
}

void ShowSplashScreen(const char16_t* path, int show, CWnd* parent, int seconds, int app_type,
                      const CString& library_folder) {
  if (current) {
    if (show == 0) HideSplash();
    return;
  }
  if (show != 1) return;
  CString picture;
  if (path) {
    picture = path;
  } else {
    const CString name = DefaultSplashPicture(app_type);
    if (name.IsEmpty()) return;
    picture = library_folder + name;
  }
  auto* splash = new CSplashWnd(seconds * 1000);
  DelvoLoadImage(&picture, &splash->m_hPicture);
  // Without a picture both sizes stay 0, and the window is still created with its timer.
  if (splash->m_hPicture) {
    BITMAP info{};
    GetObjectW(splash->m_hPicture, sizeof info, &info);
    splash->m_nWidth = info.bmWidth;
    splash->m_nHeight = info.bmHeight;
  }
  // Set before CreateEx, because WM_CREATE and other messages reach WindowProc before that call
  // returns.
  current = splash;
  const char16_t* window_class = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW));
  if (!splash->CreateEx(WS_EX_TOPMOST, window_class, u"", WS_POPUP | WS_VISIBLE, 0, 0, splash->m_nWidth,
                        splash->m_nHeight, parent ? parent->m_hWnd : nullptr, nullptr)) {
    current = nullptr;
    delete splash;
    return;
  }
  ::UpdateWindow(splash->m_hWnd);
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
    ::InvalidateRect(main->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(main->m_hWnd);
  }
}
