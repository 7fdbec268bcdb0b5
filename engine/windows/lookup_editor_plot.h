#pragma once
// Drawing the lookup editor's plot: the frame, the grid, the reference
// curve and the points with their segments, on the pane (in NOT-XOR mode,
// so that drawing a part twice erases it), a printer or a metafile.
#include "engine/windows/gfx_context.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

// The pane's plot rectangle: its client rectangle less the margins.
RECT lookup_inner_rect(HWND pane);
// Pixel of a value and value of a pixel under the editor's range.
int lookup_x_pixel(double v, const RECT& inner);
int lookup_y_pixel(double v, const RECT& inner);
double lookup_x_value(int px, const RECT& inner);
double lookup_y_value(int py, const RECT& inner);

// The segment from a to b clipped to the range; false when no part of it
// lies inside.
bool clip_lookup_segment(double* ax, double* ay, double* bx, double* by);

// Where the plot goes: the device, whether it is the screen (NOT-XOR) and
// the markers' half-size in pixels.
struct lookup_plot_target {
  HDC dc;
  RECT inner;
  bool screen;
  int half;
};
// The whole plot.
void draw_lookup_plot(const lookup_plot_target& t);
// Markers of points lo..hi (those inside the range) and the segments
// between them, with the blue pen and brush already selected.
void draw_lookup_part(const lookup_plot_target& t, int lo, int hi);
// The blue pen and brush and NOT-XOR mode on the pane's device; undone by
// the destructor.
class lookup_curve_pen {
 public:
  explicit lookup_curve_pen(HDC dc, bool screen = true);
  ~lookup_curve_pen();
  lookup_curve_pen(const lookup_curve_pen&) = delete;
  lookup_curve_pen& operator=(const lookup_curve_pen&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ old_pen_, old_brush_;
  int old_rop_;
};
// The two band lines (vertical for an x band, horizontal for a y band), in
// NOT-XOR.
void draw_band_lines(HWND pane, int band, int anchor, int moving);
// The title, and the four range texts around the plot; `rect` becomes the
// rectangle that holds the plot.
void draw_lookup_labels(HWND dialog, gfx_context* c, RECT* rect);
// Marker half-size on a printer: 0.05 cm, at least 2 pixels.
int lookup_printer_half(const gfx_context* c);
