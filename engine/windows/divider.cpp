// The divider control between two panes, and the do-nothing procedure.
#include "engine/windows/window_classes.h"
#include "platform/win32/input.h"

namespace {

// One flag serves every divider, since only one window can hold the mouse capture at a time.
bool divider_dragging = false;

}  // namespace

LRESULT divider_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, engine_colours.shadow_brush ? engine_colours.shadow_brush
                                                        : GetSysColorBrush(COLOR_BTNSHADOW));
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      divider_dragging = true;
      // With the capture, moves beyond the divider's own edges still arrive here, and those are
      // the ones that get reported.
      SetCapture(hwnd);
      break;
    case WM_LBUTTONUP:
      divider_dragging = false;
      ReleaseCapture();
      break;
    case WM_MOUSEMOVE:
      if (divider_dragging) {
        // Only the latest position matters: drop the moves already queued.
        MSG queued{};
        while (PeekMessageW(&queued, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) lparam = queued.lParam;
        // Read as signed: above the top edge y is negative.
        int y = GET_Y_LPARAM(lparam);
        RECT client{};
        GetClientRect(hwnd, &client);
        int height = client.bottom;
        auto id = static_cast<WPARAM>(GetDlgCtrlID(hwnd));
        // The parent gets the overshoot past the nearer edge in lparam, not a window handle. With
        // height 6, y = -3 sends -3, y = 10 sends 4, and 0 to 6 sends nothing.
        if (y < 0)
          SendMessageW(GetParent(hwnd), WM_COMMAND, id, static_cast<LPARAM>(y));
        else if (y > height)
          SendMessageW(GetParent(hwnd), WM_COMMAND, id, static_cast<LPARAM>(y - height));
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Skips DefWindowProcW too, so every message counts as answered with 0.
LRESULT null_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

void no_op(void*) {}
