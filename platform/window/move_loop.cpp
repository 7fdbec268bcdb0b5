// Moving a window by its caption (SC_MOVE): the platform draws its own frame,
// so on a display the drag is ours too. The loop holds the capture and
// follows the mouse until the left button comes up; Esc puts the window
// back. It runs in the modal-loop service without a kind: headless, a loop
// whose input runs out before the release keeps the place reached.
#include "platform/win32/input.h"
#include "platform/window/modal_loop.h"
#include "platform/window/window_state.h"

namespace plat_win {

void track_window_move(HWND hwnd, POINT start) {
  if (!IsWindow(hwnd) || IsZoomed(hwnd) || IsIconic(hwnd)) return;
  RECT origin{};
  GetWindowRect(hwnd, &origin);
  HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&origin), 2);
  auto place = [&](POINT at) {
    SetWindowPos(hwnd, nullptr, origin.left + (at.x - start.x), origin.top + (at.y - start.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  plat_modal loop;
  loop.window = hwnd;
  loop.filter = [&](MSG& msg) {
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: place(msg.pt); return true;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        place(msg.pt);
        plat_modal_end(loop, 1);
        return true;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          place(start);
          plat_modal_end(loop, 0);
        }
        return true;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP: return true;
    }
    return false;
  };
  plat_modal_run(loop);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace plat_win
