// The lookup editor's plot on the pane, a printed page or a metafile.
#include "engine/windows/lookup_editor_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/foundation/settings.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/visual_types.h"

namespace {

// Maps values to pixels through the range held in the shared lookup_editor, and draws the plot
// through GDI with that mapping. draw_lookup_plot paints frame, grid and reference curve with
// ordinary pens, then selects a lookup_curve_pen and hands the points to draw_lookup_part. Code
// that changes single points calls that function under the same pen, so a part vanishes only when
// redrawn with the points, range, rectangle and marker size it was drawn with.
constexpr COLORREF FRAME_GREY = RGB(128, 128, 128);
constexpr COLORREF REFERENCE_GREY = RGB(192, 192, 192);
constexpr COLORREF CURVE_BLUE = RGB(0, 0, 255);
constexpr int PRINT_FONT = 3;  // the third of the print fonts

// Equal bounds give 1 instead of 0, so the pixel functions can divide by the result.
double span(double a, double b) { return b - a != 0 ? b - a : 1.0; }

bool inside_range(float x, float y) {
  const lookup_editor_state& e = lookup_editor;
  return x >= e.x_min && x <= e.x_max && y >= e.y_min && y <= e.y_max;
}

void draw_marker(const lookup_plot_target& t, int i) {
  const lookup_editor_state& e = lookup_editor;
  if (!inside_range(e.x[size_t(i)], e.y[size_t(i)])) return;
  const int px = lookup_x_pixel(e.x[size_t(i)], t.inner), py = lookup_y_pixel(e.y[size_t(i)], t.inner);
  // Rectangle leaves out its right and bottom edge, hence the + 1: with half 2 and px 100 the
  // marker covers 98 to 102.
  Rectangle(t.dc, px - t.half, py - t.half, px + t.half + 1, py + t.half + 1);
}

void draw_segment(const lookup_plot_target& t, int i) {
  const lookup_editor_state& e = lookup_editor;
  double ax = e.x[size_t(i)], ay = e.y[size_t(i)], bx = e.x[size_t(i) + 1], by = e.y[size_t(i) + 1];
  if (!clip_lookup_segment(&ax, &ay, &bx, &by)) return;
  MoveToEx(t.dc, lookup_x_pixel(ax, t.inner), lookup_y_pixel(ay, t.inner), nullptr);
  // LineTo leaves out its end pixel, so in NOT-XOR the joint of two segments is not inverted
  // twice.
  LineTo(t.dc, lookup_x_pixel(bx, t.inner), lookup_y_pixel(by, t.inner));
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

RECT lookup_inner_rect(HWND pane) {
  RECT r{};
  GetClientRect(pane, &r);
  const lookup_editor_state& e = lookup_editor;
  r.left += e.margin_h;
  r.right -= e.margin_h;
  r.top += e.margin_v;
  r.bottom -= e.margin_v;
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

// Truncation as the pixel rule asks; values far outside are held to a
// range the drawing functions take.
static int pixel_of(double p) {
  // Written as a negation so that NaN, which fails the comparison, also ends here instead of
  // reaching the cast to int.
  if (!(p > -1e6)) return -1000000;
  if (p > 1e6) return 1000000;
  return int(std::trunc(p));
}

int lookup_x_pixel(double v, const RECT& inner) {
  const lookup_editor_state& e = lookup_editor;
  return inner.left + pixel_of((v - e.x_min) / span(e.x_min, e.x_max) * (inner.right - inner.left));
}

// Pixels grow downward, so the fraction is turned round and y_max falls on inner.top.
int lookup_y_pixel(double v, const RECT& inner) {
  const lookup_editor_state& e = lookup_editor;
  return inner.top + pixel_of((1.0 - (v - e.y_min) / span(e.y_min, e.y_max)) * (inner.bottom - inner.top));
}

// Pixels outside inner are extrapolated, not held to the range. Since lookup_x_pixel truncates, a
// value turned into a pixel and back can change by up to about one pixel's worth.
double lookup_x_value(int px, const RECT& inner) {
  const lookup_editor_state& e = lookup_editor;
  return e.x_min + (double(e.x_max) - e.x_min) * (px - inner.left) / std::max(1L, long(inner.right - inner.left));
}

double lookup_y_value(int py, const RECT& inner) {
  const lookup_editor_state& e = lookup_editor;
  return e.y_max - (double(e.y_max) - e.y_min) * (py - inner.top) / std::max(1L, long(inner.bottom - inner.top));
}

bool clip_lookup_segment(double* ax, double* ay, double* bx, double* by) {
  const lookup_editor_state& e = lookup_editor;
  // Parametric clipping: the part of a + t (b - a), t in 0..1, within the
  // four bounds.
  const double dx = *bx - *ax, dy = *by - *ay;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*ax - e.x_min, e.x_max - *ax, *ay - e.y_min, e.y_max - *ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    // A negative p means the segment enters through this bound and may raise t0; a positive one
    // means it leaves and may lower t1. Nothing remains once an entry lies after an exit.
    if (p[k] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const double x0 = *ax, y0 = *ay;
  *ax = x0 + t0 * dx;
  *ay = y0 + t0 * dy;
  *bx = x0 + t1 * dx;
  *by = y0 + t1 * dy;
  return true;
}

lookup_curve_pen::lookup_curve_pen(HDC dc, bool screen) : dc_(dc) {
  pen_ = CreatePen(PS_SOLID, 0, CURVE_BLUE);
  brush_ = CreateSolidBrush(CURVE_BLUE);
  old_pen_ = SelectObject(dc, pen_);
  old_brush_ = SelectObject(dc, brush_);
  old_rop_ = screen ? SetROP2(dc, R2_NOTXORPEN) : 0;
}

// The device must still be valid here. The old objects are selected back first, because GDI does
// not delete a pen or brush that is still selected into a device.
lookup_curve_pen::~lookup_curve_pen() {
  if (old_rop_) SetROP2(dc_, old_rop_);
  SelectObject(dc_, old_brush_);
  SelectObject(dc_, old_pen_);
  DeleteObject(brush_);
  DeleteObject(pen_);
}

void draw_lookup_part(const lookup_plot_target& t, int lo, int hi) {
  const int n = lookup_editor.count();
  // Callers may pass index - 1 and index + 1 unchecked: with 5 points, -1..1 becomes 0..1. With no
  // points hi is -1 and neither loop runs.
  lo = std::max(lo, 0);
  hi = std::min(hi, n - 1);
  for (int i = lo; i <= hi; ++i) draw_marker(t, i);
  for (int i = lo; i < hi; ++i) draw_segment(t, i);
}

void draw_lookup_plot(const lookup_plot_target& t) {
  const lookup_editor_state& e = lookup_editor;
  const RECT& r = t.inner;
  const int width = r.right - r.left, height = r.bottom - r.top;
  HPEN frame = CreatePen(PS_SOLID, 1, FRAME_GREY);
  HGDIOBJ old_pen = SelectObject(t.dc, frame);
  HGDIOBJ old_brush = SelectObject(t.dc, GetStockObject(NULL_BRUSH));
  Rectangle(t.dc, r.left, r.top, r.right + 1, r.bottom + 1);
  HPEN dotted = CreatePen(PS_DOT, 1, FRAME_GREY);
  SelectObject(t.dc, dotted);
  const int nh = std::max(1, engine_settings.graph_div[0]), nv = std::max(1, engine_settings.graph_div[1]);
  for (int k = 1; k < nh; ++k) line(t.dc, r.left, r.top + k * height / nh, r.right, r.top + k * height / nh);
  for (int k = 1; k < nv; ++k) line(t.dc, r.left + k * width / nv, r.top, r.left + k * width / nv, r.bottom);
  HPEN grey = CreatePen(PS_SOLID, 1, REFERENCE_GREY);
  SelectObject(t.dc, grey);
  for (size_t i = 0; i + 1 < e.ref_x.size() && i + 1 < e.ref_y.size(); ++i)
    line(t.dc, lookup_x_pixel(e.ref_x[i], r), lookup_y_pixel(e.ref_y[i], r), lookup_x_pixel(e.ref_x[i + 1], r),
         lookup_y_pixel(e.ref_y[i + 1], r));
  SelectObject(t.dc, old_brush);
  SelectObject(t.dc, old_pen);
  DeleteObject(grey);
  DeleteObject(dotted);
  DeleteObject(frame);
  if (e.count() > 0) {
    lookup_curve_pen pen(t.dc, t.screen);
    draw_lookup_part(t, 0, e.count() - 1);
  }
}

void draw_band_lines(HWND pane, int band, int anchor, int moving) {
  HDC dc = GetDC(pane);
  if (!dc) return;
  const RECT r = lookup_inner_rect(pane);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  const int rop = SetROP2(dc, R2_NOTXORPEN);
  // Each line inverts, so calling again with the same positions removes both. When anchor equals
  // moving the two draws cancel and nothing shows.
  for (int at : {anchor, moving}) {
    if (band == 1) line(dc, at, r.top, at, r.bottom);
    else line(dc, r.left, at, r.right, at);
  }
  SetROP2(dc, rop);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(pane, dc);
}

int lookup_printer_half(const gfx_context* c) { return std::max(2, gfx_cm_to_pixels(c, 0.05, 1)); }

void draw_lookup_labels(HWND dialog, gfx_context* c, RECT* rect) {
  gfx_set_font(c, &engine_settings.fonts[PRINT_FONT], nullptr, 0, -1, 0, nullptr);
  char title[512] = "";
  utf8_get_window_text(dialog, title, sizeof title);
  const int line_height = std::max(1, c->line_height);
  gfx_text_at(c, (rect->left + rect->right) / 2, rect->top, 'C', 'T', title, nullptr);
  rect->top += line_height * 3 / 2;
  char box[4][32] = {};
  const int ids[4] = {LE_X_MIN, LE_X_MAX, LE_Y_MIN, LE_Y_MAX};
  for (int k = 0; k < 4; ++k) utf8_get_dlg_item_text(dialog, ids[k], box[k], sizeof box[k]);
  rect->bottom = std::max(rect->top + 1, int(rect->bottom) - 2 * line_height);
  gfx_text_at(c, rect->left, rect->top, 'L', 'T', box[3], nullptr);
  gfx_text_at(c, rect->left, rect->bottom - line_height, 'L', 'T', box[2], nullptr);
  // The y texts stand at the old left edge, which now moves past the wider of them. The x texts
  // are placed after that, so they line up with the plot's own edges.
  const int y_width = std::max(gfx_text_width(c, box[3]), gfx_text_width(c, box[2]));
  rect->left = std::min(int(rect->right) - 1, int(rect->left) + y_width + 2 * std::max(1, c->ave_width));
  gfx_text_at(c, rect->left, rect->bottom + 1, 'L', 'T', box[0], nullptr);
  gfx_text_at(c, rect->right, rect->bottom + 1, 'R', 'T', box[1], nullptr);
}
