// The lookup editor's plot pane (class Trevik_lookup): painting, and the
// mouse: dragging points, inserting with a click, sweeping a curve, deleting,
// and Shift or Ctrl bands that set the x or y range.
#include <cstdio>
#include <cstdlib>

#include "engine/windows/engine_window_procs.h"
#include "engine/windows/lookup_editor_plot.h"
#include "engine/windows/lookup_editor_points.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/lookup_editor_store.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/input.h"

namespace {

// Paints the plot pane and turns left-button gestures into edits of the shared lookup_editor
// state. A press takes the mouse capture and records a band, a point to drag, or a bare position
// in press_x and press_y. Moves then stretch the band, drag the point or turn the press into a
// sweep, and the release inserts, deletes, sets a range or stores the lookup live. A press_x of -1
// means no click is pending, and the release relies on it.
constexpr int HIT = 3;          // pixels
constexpr int SWEEP_REACH = 8;  // pixels right of the mouse a sweep takes

// Going through int16_t keeps the sign: with the capture held the mouse can be left of the pane,
// and a low word of 0xFFFB must give -5, not 65531.
int mouse_x(LPARAM l) { return int(int16_t(LOWORD(l))); }
int mouse_y(LPARAM l) { return int(int16_t(HIWORD(l))); }

void paint(HWND pane) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(pane, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(pane, &client);
  const RECT inner = lookup_inner_rect(pane);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  // The strips leave out the inner rectangle, which draw_lookup_plot paints: top and bottom run
  // the full width, left and right only between inner.top and inner.bottom, so none overlap.
  const RECT strips[4] = {{client.left, client.top, client.right, inner.top},
                          {client.left, inner.bottom, client.right, client.bottom},
                          {client.left, inner.top, inner.left, inner.bottom},
                          {inner.right, inner.top, client.right, inner.bottom}};
  for (const RECT& s : strips) FillRect(dc, &s, face);
  draw_lookup_plot(lookup_plot_target{dc, inner, true, 2});
  EndPaint(pane, &ps);
}

void show_readout(double x, double y) {
  HWND d = lookup_editor.dialog;
  if (!d) return;
  char text[32];
  std::snprintf(text, sizeof text, "x=%4.4g", x);
  utf8_set_dlg_item_text(d, LE_READ_X, text);
  std::snprintf(text, sizeof text, "y=%4.4g", y);
  utf8_set_dlg_item_text(d, LE_READ_Y, text);
}

void forget_press() {
  lookup_editor_state& e = lookup_editor;
  e.press_x = e.press_y = -1;
  e.sweep = false;
  e.dragged = -1;
}

void button_down(HWND pane, WPARAM keys, int mx, int my) {
  lookup_editor_state& e = lookup_editor;
  SetCapture(pane);
  forget_press();
  // Shift wins when both keys are down. Band 1 follows mouse x and band 2 mouse y, and no point is
  // looked for.
  if (keys & (MK_SHIFT | MK_CONTROL)) {
    e.band = (keys & MK_SHIFT) ? 1 : 2;
    e.band_anchor = e.band_moving = e.band == 1 ? mx : my;
    return;
  }
  const RECT inner = lookup_inner_rect(pane);
  int near_misses = 0;
  for (int i = 0; i < e.count(); ++i) {
    const int px = lookup_x_pixel(e.x[size_t(i)], inner), py = lookup_y_pixel(e.y[size_t(i)], inner);
    if (std::abs(px - mx) >= HIT) continue;
    if (std::abs(py - my) < HIT) {
      e.dragged = i;
      break;
    }
    // Two points in one column and the press on neither: which one was
    // meant cannot be told.
    if (++near_misses == 2) {
      // Giving up the capture makes button_up ignore the coming release; otherwise a press_x of -1
      // would read as a finished drag and could store the lookup.
      ReleaseCapture();
      return;
    }
  }
  // An ordinary hit leaves press_x at -1, so the release treats it as a drag; deleting needs both
  // the point and the pending press.
  if (e.dragged < 0 || e.delete_mode) {
    e.press_x = mx;
    e.press_y = my;
  }
}

void mouse_move(HWND pane, int mx, int my) {
  lookup_editor_state& e = lookup_editor;
  if (e.band) {
    const int at = e.band == 1 ? mx : my;
    draw_band_lines(pane, e.band, e.band_anchor, e.band_moving);
    e.band_moving = at;
    draw_band_lines(pane, e.band, e.band_anchor, e.band_moving);
    return;
  }
  // More than 3 pixels of travel ends the click. In delete mode that cancels the deletion;
  // otherwise a press at x 100 with the mouse now at 104 starts a sweep whose first step still
  // uses 100.
  if (e.press_x != -1 && (std::abs(mx - e.press_x) > HIT || std::abs(my - e.press_y) > HIT)) {
    if (e.delete_mode) {
      e.press_x = e.press_y = -1;
    } else {
      // The press becomes a sweep, which starts where the press was.
      mx = e.press_x;
      my = e.press_y;
      e.press_x = e.press_y = -1;
      e.sweep = true;
    }
  }
  const RECT inner = lookup_inner_rect(pane);
  const double x = lookup_x_value(mx, inner), y = lookup_y_value(my, inner);
  show_readout(x, y);
  if (e.dragged >= 0 && !e.delete_mode && GetCapture() == pane) {
    // The returned index replaces dragged, so the next move goes on with the point the call
    // reports.
    e.dragged = change_lookup_point(pane, nullptr, e.dragged, x, y, LE_MOVE, true);
  } else if (e.sweep) {
    for (int i = 0; i < e.count(); ++i) {
      const int px = lookup_x_pixel(e.x[size_t(i)], inner);
      // The first point in index order within reach gets the mouse's y and keeps its x: a mouse at
      // 100 takes a column from 100 to 108.
      if (px >= mx && px <= mx + SWEEP_REACH) {
        change_lookup_point(pane, nullptr, i, e.x[size_t(i)], y, LE_MOVE, true);
        break;
      }
    }
  }
}

void end_band(HWND pane) {
  lookup_editor_state& e = lookup_editor;
  const int band = e.band;
  e.band = 0;
  ReleaseCapture();
  if (e.band_anchor == e.band_moving) return;
  draw_band_lines(pane, band, e.band_anchor, e.band_moving);
  const RECT inner = lookup_inner_rect(pane);
  const int lo = std::min(e.band_anchor, e.band_moving), hi = std::max(e.band_anchor, e.band_moving);
  if (band == 1) {
    const double a = lookup_x_value(lo, inner), b = lookup_x_value(hi, inner);
    e.x_min = float(a);
    e.x_max = float(b);
  } else {
    // Client y grows downwards, so the smaller pixel is the upper edge and gives y_max.
    const double top = lookup_y_value(lo, inner), bottom = lookup_y_value(hi, inner);
    e.y_max = float(top);
    e.y_min = float(bottom);
  }
  e.range_flags = 0;
  autoscale_lookup_range(true);
}

void button_up(HWND pane, int mx, int my) {
  lookup_editor_state& e = lookup_editor;
  if (e.band) {
    end_band(pane);
    return;
  }
  if (GetCapture() != pane) return;
  if (e.delete_mode) {
    if (e.dragged >= 0 && e.press_x != -1) change_lookup_point(pane, nullptr, e.dragged, 0, 0, LE_DELETE, false);
  } else if (e.dragged >= 0 || e.press_x == -1) {
    if (lookup_rerun_on_release()) store_lookup_live(true);
  } else {
    // Still a click on no point: the new point takes the release position, not that of the press.
    const RECT inner = lookup_inner_rect(pane);
    change_lookup_point(pane, nullptr, 0, lookup_x_value(mx, inner), lookup_y_value(my, inner), LE_INSERT, false);
  }
  forget_press();
  ReleaseCapture();
}

}  // namespace

LRESULT lookup_proc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      forget_press();
      lookup_editor.band = 0;
      return 0;
    case WM_PAINT:
      paint(pane);
      return 0;
    case WM_LBUTTONDOWN:
      button_down(pane, wparam, mouse_x(lparam), mouse_y(lparam));
      return 0;
    case WM_MOUSEMOVE:
      mouse_move(pane, mouse_x(lparam), mouse_y(lparam));
      return 0;
    case WM_LBUTTONUP:
      button_up(pane, mouse_x(lparam), mouse_y(lparam));
      return 0;
    default:
      return DefWindowProcW(pane, message, wparam, lparam);
  }
}
