// Point changes with their incremental picture, the list rows and the range.
#include "engine/windows/lookup_editor_points.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/foundation/axis_ranges.h"
#include "engine/windows/lookup_editor_plot.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/lookup_editor_store.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

namespace {

// Applies point and range changes to the shared lookup_editor and carries them on to the pane, the
// row boxes, the scroll bar and the live store. change_lookup_point erases the affected part while
// the vectors still hold the old points and draws it again after the change, so the pane must show
// the current points when it is called. It leaves the range alone and only collects flags for the
// sides a point fell outside; autoscale_lookup_range later uses them and repaints everything.
void set_text(int id, const char* text) {
  HWND d = lookup_editor.dialog;
  if (!d) return;
  utf8_set_dlg_item_text(d, id, text);
  SendDlgItemMessageW(d, id, EM_SETMODIFY, 0, 0);
}

void format_g(char* buffer, size_t size, double v) { std::snprintf(buffer, size, "%4.4g", v); }

// The pane's part around `index` in NOT-XOR: lo..hi.
void draw_around(HDC dc, HWND pane, int lo, int hi) {
  if (!dc) return;
  // The half-size 2 has to equal the one the pane was painted with, or erasing a marker leaves a
  // remnant.
  lookup_plot_target t{dc, lookup_inner_rect(pane), true, 2};
  draw_lookup_part(t, lo, hi);
}

}  // namespace

HWND lookup_pane() { return lookup_editor.dialog ? GetDlgItem(lookup_editor.dialog, LE_PANE) : nullptr; }

void redraw_lookup_pane() {
  if (HWND pane = lookup_pane()) {
    // The background is erased too, since the curve is drawn in NOT-XOR and needs a fresh ground.
    InvalidateRect(pane, nullptr, TRUE);
    UpdateWindow(pane);
  }
}

void show_lookup_row(int row) {
  const lookup_editor_state& e = lookup_editor;
  const int i = e.first_row + row;
  char x[32] = "", y[32] = "";
  if (i >= 0 && i < e.count()) {
    format_g(x, sizeof x, e.x[size_t(i)]);
    format_g(y, sizeof y, e.y[size_t(i)]);
  }
  set_text(LE_X_ROW0 + row, x);
  set_text(LE_Y_ROW0 + row, y);
}

void show_lookup_rows() {
  for (int r = 0; r < LE_ROWS; ++r) show_lookup_row(r);
}

void update_lookup_scroll_bar() {
  const lookup_editor_state& e = lookup_editor;
  HWND bar = e.dialog ? GetDlgItem(e.dialog, LE_SCROLL) : nullptr;
  if (!bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // A scroll bar reaches at most nMax - nPage + 1. With 20 points that is position 10, which shows
  // points 10 to 19 and one empty row.
  info.nMax = e.count();
  info.nPage = LE_ROWS;
  info.nPos = e.first_row;
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  EnableWindow(bar, e.count() > LE_ROWS);
}

void refresh_lookup_rows(bool request) {
  lookup_editor.first_row = 0;
  show_lookup_rows();
  update_lookup_scroll_bar();
  redraw_lookup_pane();
  store_lookup_live(request);
}

int change_lookup_point(HWND pane, HDC dc, int index, double x, double y, int mode, bool dragging) {
  lookup_editor_state& e = lookup_editor;
  int n = e.count();
  if (mode == LE_INSERT) {
    // The passed index is ignored. The search relies on non-decreasing x and puts a new point
    // before those of equal x: 2 into 1, 2, 2, 3 goes to index 1.
    index = int(std::lower_bound(e.x.begin(), e.x.end(), float(x)) - e.x.begin());
  } else if (index < 0 || index >= n) {
    return -1;
  }
  HDC own = nullptr;
  if (!dc && pane) dc = own = GetDC(pane);
  {
    // The block ends the pen's life before ReleaseDC, as its destructor still uses the device.
    // Inserting at 2 erases points 1 and 2 with their segment, then draws points 1 to 3.
    std::optional<lookup_curve_pen> pen;
    if (dc) pen.emplace(dc, true);
    // The old picture of this part goes; an insertion has nothing after
    // its place yet.
    draw_around(dc, pane, index - 1, mode == LE_INSERT ? index : index + 1);
    if (mode == LE_MOVE) {
      float lo = index > 0 ? e.x[size_t(index) - 1] : float(x);
      float hi = index + 1 < n ? e.x[size_t(index) + 1] : float(x);
      e.x[size_t(index)] = std::clamp(float(x), lo, std::max(lo, hi));
      e.y[size_t(index)] = float(y);
    } else if (mode == LE_INSERT) {
      e.x.insert(e.x.begin() + index, float(x));
      e.y.insert(e.y.begin() + index, float(y));
    } else {
      e.x.erase(e.x.begin() + index);
      e.y.erase(e.y.begin() + index);
    }
    n = e.count();
    // The new picture; after a deletion the part after the point is whole.
    draw_around(dc, pane, index - 1, mode == LE_DELETE ? index : index + 1);
  }
  if (own) ReleaseDC(pane, own);

  if (mode == LE_MOVE) {
    const int row = index - e.first_row;
    if (row >= 0 && row < LE_ROWS) show_lookup_row(row);
  } else {
    // Moves the list up so that no rows stand empty while earlier points are hidden: first row 5
    // with 15 points left becomes 4.
    if (mode == LE_DELETE && e.first_row + LE_ROWS > n) e.first_row = std::max(0, n - LE_ROWS);
    show_lookup_rows();
    update_lookup_scroll_bar();
  }
  // A deletion leaves the range as the user set it.
  if (mode != LE_DELETE) {
    // Reads the stored values, not the arguments. After a deletion index may equal the count, so
    // this must not run then.
    const float nx = e.x[size_t(index)], ny = e.y[size_t(index)];
    if (nx < e.x_min) e.range_flags |= LE_LEFT;
    else if (nx > e.x_max) e.range_flags |= LE_RIGHT;
    if (ny < e.y_min) e.range_flags |= LE_BELOW;
    else if (ny > e.y_max) e.range_flags |= LE_ABOVE;
  }
  // During a drag with re-run on release set, this call stores nothing.
  if (!(dragging && lookup_rerun_on_release())) store_lookup_live(true);
  return index;
}

void set_lookup_range_from_points(bool flagged_only) {
  lookup_editor_state& e = lookup_editor;
  if (e.count() == 0) {
    if (!flagged_only) {
      e.x_min = 0;
      e.x_max = 1;
      e.y_min = 0;
      e.y_max = 1;
    }
    return;
  }
  const auto [x_lo, x_hi] = std::minmax_element(e.x.begin(), e.x.end());
  const auto [y_lo, y_hi] = std::minmax_element(e.y.begin(), e.y.end());
  double xl = 0, xu = 1, yl = 0, yu = 1;
  round_axis_range(*x_lo, *x_hi, &xl, &xu);
  nice_axis_range(*y_lo, *y_hi, &yl, &yu);
  // Keeps the range from being empty when the axis function returns equal bounds: 3 to 3 becomes 3
  // to 4.
  if (!(xu > xl)) xu = xl + 1;
  if (!(yu > yl)) yu = yl + 1;
  const uint16_t f = flagged_only ? e.range_flags : uint16_t(0xF);
  if (f & LE_LEFT) e.x_min = float(xl);
  if (f & LE_RIGHT) e.x_max = float(xu);
  if (f & LE_BELOW) e.y_min = float(yl);
  if (f & LE_ABOVE) e.y_max = float(yu);
}

void show_lookup_range() {
  const lookup_editor_state& e = lookup_editor;
  if (!e.dialog) return;
  const int ids[4] = {LE_X_MIN, LE_X_MAX, LE_Y_MIN, LE_Y_MAX};
  const float v[4] = {e.x_min, e.x_max, e.y_min, e.y_max};
  for (int k = 0; k < 4; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v[k]));
    utf8_set_dlg_item_text(e.dialog, ids[k], text);
  }
}

void autoscale_lookup_range(bool flagged_only) {
  set_lookup_range_from_points(flagged_only);
  redraw_lookup_pane();
  show_lookup_range();
  // Cleared last, because the range step above reads the flags to choose which bounds to replace.
  lookup_editor.range_flags = 0;
}
