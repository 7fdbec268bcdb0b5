#include "host/host_frame.h"

#include "host/host_menus.h"

namespace {
// The screen view's closing of the project's screens.
constexpr UINT close_screens = WM_USER + 20;
}  // namespace

LRESULT host_frame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // A menu item or accelerator (no control sends these to the frame).
      if (lparam == 0 && HIWORD(wparam) <= 1) {
        const UINT id = LOWORD(wparam);
        if (host_command_state_of(id).enabled) host_command_run(id);
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      host_menu_update(reinterpret_cast<HMENU>(wparam));
      return 0;
    case WM_SIZE:
      if (on_size) on_size();
      break;
    case WM_CLOSE: {
      // The view, or in a designer the view in its viewport.
      HWND view = ::GetDlgItem(m_hWnd, 0xE900);
      if (!view)
        if (HWND port = ::GetDlgItem(m_hWnd, 0xE8FF)) view = ::GetDlgItem(port, 0xE900);
      if (view && ::SendMessageW(view, close_screens, 0, 0) == IDCANCEL) return 0;
      ShowWindow(SW_HIDE);
      return 0;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}
