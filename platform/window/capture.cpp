// Mouse capture: the capture window takes every mouse message, wherever the
// mouse is. The window losing the capture gets WM_CAPTURECHANGED with the
// new capture window (or none) in lParam.
#include "platform/win32/input.h"
#include "platform/window/window_state.h"

using namespace plat_win;

HWND SetCapture(HWND hwnd) {
  uint32_t old;
  {
    auto lk = take();
    if (!find(hwnd)) return nullptr;
    old = find(st().capture) ? st().capture : 0;
    st().capture = handle_id(hwnd);
  }
  if (old && old != handle_id(hwnd)) SendMessageW(hwnd_of(old), WM_CAPTURECHANGED, 0, LPARAM(hwnd));
  return hwnd_of(old);
}

BOOL ReleaseCapture() {
  uint32_t old;
  {
    auto lk = take();
    old = find(st().capture) ? st().capture : 0;
    st().capture = 0;
  }
  if (old) SendMessageW(hwnd_of(old), WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  auto lk = take();
  return find(st().capture) ? hwnd_of(st().capture) : nullptr;
}
