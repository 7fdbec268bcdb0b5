/*
 * Registers the window class if its name is not yet known, then opens a visible window whose
 * client area has the asked size.
 */
#include "host/host_window.h"

#include "platform/win32/gdi.h"

HWND make_plain_host_window(const char16_t* class_name, const char16_t* title, int x, int y, int client_width,
                            int client_height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(nullptr, class_name, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = class_name;
    if (!RegisterClassExW(&wc)) return nullptr;
  }
  RECT frame{0, 0, client_width, client_height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Adding the borders and caption makes left and top negative, so the outer size below is a
  // difference; `x` and `y` place the outer corner.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  return CreateWindowExW(0, class_name, title, style, x, y, frame.right - frame.left, frame.bottom - frame.top,
                         nullptr, nullptr, nullptr, nullptr);
}
