// Moving a window by its caption (SC_MOVE) and sizing it by its borders
// (SC_SIZE): the platform draws its own frame, so on a display the drag is
// ours too. One loop does both: a move drags all four edges, a size drags
// the edge or corner pressed. It holds the capture and follows the mouse
// until the left button comes up; Esc puts the window back. The window
// hears WM_MOVING or WM_SIZING with the rectangle it may change, and sizes
// stay within its WM_GETMINMAXINFO tracking limits. It runs in the
// modal-loop service without a kind: headless, a loop whose input runs out
// before the release keeps the place reached.
#include <algorithm>

#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/window/modal_loop.h"
#include "platform/window/window_state.h"

namespace {

enum edge : unsigned { left_edge = 1, top_edge = 2, right_edge = 4, bottom_edge = 8 };

// The edges a WMSZ_* code drags.
unsigned edges_of(WPARAM wmsz) {
  switch (wmsz) {
    case WMSZ_LEFT: return left_edge;
    case WMSZ_RIGHT: return right_edge;
    case WMSZ_TOP: return top_edge;
    case WMSZ_TOPLEFT: return top_edge | left_edge;
    case WMSZ_TOPRIGHT: return top_edge | right_edge;
    case WMSZ_BOTTOM: return bottom_edge;
    case WMSZ_BOTTOMLEFT: return bottom_edge | left_edge;
    case WMSZ_BOTTOMRIGHT: return bottom_edge | right_edge;
  }
  return 0;
}

// The tracking limits the window asks for (the system's smallest size and
// the screen's, unless it says otherwise).
MINMAXINFO tracking_limits(HWND hwnd) {
  MINMAXINFO info{};
  const int frame = GetSystemMetrics(SM_CXFRAME);
  info.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN) + 2 * frame, GetSystemMetrics(SM_CYSCREEN) + 2 * frame};
  info.ptMaxPosition = POINT{-frame, -frame};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{std::max<LONG>(info.ptMaxSize.x, 32767), std::max<LONG>(info.ptMaxSize.y, 32767)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

// Drags `edges` of the window (all four: a move) from where the mouse was
// pressed; `wmsz` is the sizing code the window hears (0 for a move).
void track_frame(HWND hwnd, POINT start, unsigned edges, WPARAM wmsz) {
  if (!IsWindow(hwnd) || IsZoomed(hwnd) || IsIconic(hwnd) || !edges) return;
  RECT origin{};
  GetWindowRect(hwnd, &origin);
  HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  const MINMAXINFO limits = wmsz ? tracking_limits(hwnd) : MINMAXINFO{};
  auto place = [&](POINT at) {
    const LONG dx = at.x - start.x, dy = at.y - start.y;
    RECT r = origin;
    if (edges & left_edge) r.left += dx;
    if (edges & right_edge) r.right += dx;
    if (edges & top_edge) r.top += dy;
    if (edges & bottom_edge) r.bottom += dy;
    if (wmsz) {
      // The dragged edge stops where the size reaches a limit; the other stays.
      const LONG w = std::clamp<LONG>(r.right - r.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
      const LONG h = std::clamp<LONG>(r.bottom - r.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
      if (edges & left_edge) r.left = r.right - w;
      else r.right = r.left + w;
      if (edges & top_edge) r.top = r.bottom - h;
      else r.bottom = r.top + h;
    }
    SendMessageW(hwnd, wmsz ? WM_SIZING : WM_MOVING, wmsz, reinterpret_cast<LPARAM>(&r));
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 (wmsz ? 0 : SWP_NOSIZE) | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The window hears of the loop holding the capture already: the mouse
  // input from then on comes to it wherever the mouse goes.
  SetCapture(hwnd);
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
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

}  // namespace

namespace plat_win {

void track_window_move(HWND hwnd, POINT start) {
  track_frame(hwnd, start, left_edge | top_edge | right_edge | bottom_edge, 0);
}

void track_window_size(HWND hwnd, POINT start, WPARAM wmsz) {
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME)) return;
  track_frame(hwnd, start, edges_of(wmsz), wmsz);
}

}  // namespace plat_win
