// Dragging a size box: the press remembers the top-level window's size and
// the mouse point; each move sizes the window by the distance moved (never
// below the smallest tracking size); the release or a lost capture ends it.
#include "platform/controls/scrollbar/size_box.h"

#include <algorithm>

#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace plat_scroll {

namespace {

struct drag {
  HWND grip = nullptr;
  HWND top = nullptr;
  POINT start{};
  SIZE size{};
};

drag current;

POINT screen_point(HWND hwnd, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ClientToScreen(hwnd, &p);
  return p;
}

}  // namespace

bool size_box_message(HWND hwnd, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      RECT r{};
      if (!top || top == hwnd || !GetWindowRect(top, &r)) return true;
      current = drag{hwnd, top, screen_point(hwnd, lparam), SIZE{r.right - r.left, r.bottom - r.top}};
      SetCapture(hwnd);
      return true;
    }
    case WM_MOUSEMOVE: {
      if (current.grip != hwnd || !IsWindow(current.top)) return true;
      POINT p = screen_point(hwnd, lparam);
      int cx = std::max<int>(current.size.cx + p.x - current.start.x, GetSystemMetrics(SM_CXMINTRACK));
      int cy = std::max<int>(current.size.cy + p.y - current.start.y, GetSystemMetrics(SM_CYMINTRACK));
      SetWindowPos(current.top, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case WM_LBUTTONUP:
      if (current.grip == hwnd) {
        current = drag{};
        ReleaseCapture();
      }
      return true;
    case WM_CAPTURECHANGED:
    case WM_NCDESTROY:
      if (current.grip == hwnd) current = drag{};
      return message == WM_CAPTURECHANGED;
  }
  return false;
}

}  // namespace plat_scroll
