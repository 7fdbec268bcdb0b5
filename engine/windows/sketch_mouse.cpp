// Presses, releases, double-clicks, the wheel and view links on a sketch.
#include "engine/windows/sketch_mouse.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/foundation/model_display.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/sketch_file_links.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_view.h"
#include "engine/windows/sketch_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Both bytes of a link must hold this value to name a file. With only one of them at -3 the pair
// is still read as a view number: low -3 with high 0 gives 253 - 1 = 252.
constexpr int8_t FILE_LINK = -3;
constexpr int8_t STEP_LINK = -5;

// Client coordinates can be negative while the mouse is captured, so the word is read as signed:
// 0xFFFB is -5, not 65531.
int16_t point_x(LPARAM p) { return static_cast<int16_t>(LOWORD(p)); }
int16_t point_y(LPARAM p) { return static_cast<int16_t>(HIWORD(p)); }

// The host window: the parent of the sketch frame.
HWND host_of(HWND surface) {
  HWND frame = GetParent(surface);
  return frame ? GetParent(frame) : nullptr;
}

// Goes through screen coordinates because surface and host have different origins. Packing keeps
// the low 16 bits of each value, which point_x and point_y turn back into signed numbers.
LPARAM to_host(HWND surface, HWND host, LPARAM point) {
  POINT p{point_x(point), point_y(point)};
  ClientToScreen(surface, &p);
  ScreenToClient(host, &p);
  return MAKELPARAM(p.x, p.y);
}

// Stores the point in sketch units as the last click and hit-tests it.
bool hit_at(output_record* record, LPARAM point) {
  sketch_fields* sk = sketch_of(record);
  int zoom = sk->zoom > 0 ? sk->zoom : 100;
  sk->click_x = device_to_sketch(point_x(point), zoom, sk->scroll_x);
  sk->click_y = device_to_sketch(point_y(point), zoom, sk->scroll_y);
  // Objects of the master view count as hits too. Without a view the hit test is skipped and
  // under_cursor keeps its old value.
  return sk->view && hit_test_sketch_object(sk, 0, sk->click_x, sk->click_y, true);
}

}  // namespace

int sketch_link_target(int8_t low, int8_t high, int current, int count) {
  if (low == 0 && high == 0) return -1;
  if (low == FILE_LINK && high == FILE_LINK) return -1;
  int target;
  // Steps stop at the ends instead of wrapping round: from view 4 of 5 the next view is min(5, 4)
  // = 4 again, and the previous of view 0 is 0.
  if (high == STEP_LINK)
    target = low ? std::min(current + 1, count - 1) : std::max(current - 1, 0);
  else
    target = static_cast<uint8_t>(high) * 256 + static_cast<uint8_t>(low) - 1;
  return target >= 0 && target < count ? target : -1;
}

int follow_sketch_link(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  if (!sk->model || !sk->view) return 0;
  const uint8_t* r = sketch_object(sk->view, sk->under_cursor);
  if (!r) return 0;
  int8_t low = static_cast<int8_t>(r[22]), high = static_cast<int8_t>(r[23]);
  if (low == FILE_LINK && high == FILE_LINK) return follow_sketch_file_link(record, r);
  int count = static_cast<int>(model_parts_of(sk->model)->sketch_views.size());
  int target = sketch_link_target(low, high, sk->view_index, count);
  // A master object without a usable target still returns 1, so sketch_button_down treats the
  // press as used and does not pass it to the host.
  if (target < 0) return (r[3] & 2) ? 1 : 0;
  // The slot number belongs to the view being left and would point at an unrelated object in the
  // new one.
  sk->under_cursor = 0;
  make_sketch_view_current(record, target, 0, false, 0, false);
  set_sketch_scroll_bars(record, 1);
  if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  return 1;
}

int sketch_button_down(HWND surface, output_record* record, UINT message, WPARAM keys, LPARAM point) {
  if (record) {
    if (hit_at(record, point) && follow_sketch_link(record)) return 0;
    sketch_of(record)->under_cursor = 0;
  }
  HWND host = host_of(surface);
  if (host) PostMessageW(host, message, keys, to_host(surface, host, point));
  return 0;
}

int sketch_button_up(HWND surface, WPARAM keys, LPARAM point) {
  ReleaseCapture();
  HWND host = host_of(surface);
  // Always the left button's release: hosts listen for that one.
  if (host) PostMessageW(host, WM_LBUTTONUP, keys, to_host(surface, host, point));
  return 0;
}

int sketch_double_click(HWND, output_record* record, LPARAM point) {
  if (!record || !hit_at(record, point)) return 0;
  sketch_fields* sk = sketch_of(record);
  const uint8_t* r = sketch_object(sk->view, sk->under_cursor);
  if (!r) return 0;
  if (r[2] == SK_VARIABLE) {
    const char* name = variable_display_name(sk->model, sk32(r, 4), NAME_QUOTES_KEEP);
    if (name && *name) select_workbench_variable(name, 0, -1, 0, 0, 1);
  } else if (r[2] == SK_COMMENT || r[2] >= SK_BITMAP) {
    follow_sketch_link(record);
  }
  return 0;
}

int sketch_wheel(HWND surface, output_record* record, WPARAM wparam) {
  int keys = LOWORD(wparam);
  int delta = static_cast<int16_t>(HIWORD(wparam));
  if (keys & MK_CONTROL) {
    if (!record) return 0;
    sketch_fields* sk = sketch_of(record);
    // Each full notch of 120 changes the zoom by 10 points. A smaller delta divides to 0 and
    // leaves through the next test without a redraw.
    int zoom = std::clamp(sk->zoom + delta / 120 * 10, 10, 500);
    if (zoom == sk->zoom) return 0;
    // The point at the surface's centre stays there.
    int half_w = record->client_width / 2, half_h = record->client_height / 2;
    // At zoom 100 with scroll 200 and half width 300 the centre is sketch unit 500. Zoom 110 then
    // gives scroll 500 * 110 / 100 - 300 = 250, which puts unit 500 back at the centre.
    int32_t cx = (sk->scroll_x + half_w) * 100 / sk->zoom, cy = (sk->scroll_y + half_h) * 100 / sk->zoom;
    sk->fit = 0;
    sk->zoom = zoom;
    sk->scroll_x = cx * zoom / 100 - half_w;
    sk->scroll_y = cy * zoom / 100 - half_h;
    set_sketch_scroll_bars(record, 1);
    // These windows are placed by zoom and scroll, so they have to follow the new values. In state
    // 1 draw_sketch makes them at the next drawing.
    if (sk->io_state == 2) update_sketch_io_windows(record, true);
    InvalidateRect(surface, nullptr, TRUE);
    return 0;
  }
  if (delta == 0) return 0;
  // Rounds up to whole lines: a delta of 30 or 120 gives one step, 121 gives two.
  int steps = (delta > 0 ? delta - 1 : -delta - 1) / 120 + 1;
  for (int i = 0; i < steps; ++i) {
    // Ctrl has been dealt with above, so what remains here is Shift or a held mouse button, which
    // turns the wheel sideways.
    if (keys)
      SendMessageW(surface, WM_HSCROLL, delta > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    else
      SendMessageW(surface, WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  }
  return 0;
}
