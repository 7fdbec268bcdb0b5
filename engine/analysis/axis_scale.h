#pragma once
// Axis ranges and plot units. Every graph-type output draws in plot units:
// signed 16-bit coordinates where x runs 0..10000 from the low end of the x
// range and y runs 0..10000 from the top (the high end) of the y range. The
// routines here turn data ranges into readable axis ranges and series of
// model values into such coordinates; the graph, bar, strip and sensitivity
// graphs and the lookup editor all share them, so that every picture the
// engine makes rounds its axes the same way.
#include <cstdint>

#include "engine/foundation/axis_ranges.h"

// Plot units of a point one unit outside the plot, where a line leaves or
// enters it: segments between such points lie outside the clipping box.
constexpr int16_t PLOT_BEFORE = -1;
constexpr int16_t PLOT_AFTER = 10001;
// A point the series drawers skip.
constexpr int16_t PLOT_DROPPED = -32768;
// Clamping limits of scaled sensitivity values.
constexpr int16_t PLOT_CLAMP = 32760;
// Plot units of one value, truncated toward zero, limited to the 16-bit
// range (an empty range gives 0; NaN gives the bottom clamp).
int16_t x_plot_units(double x, double xmin, double xmax);
int16_t y_plot_units(double y, double ymin, double ymax);

// ---- The y range the user dragged out on a graph window ----

// One engine-wide request: the next y range a graph-type tool computes is
// replaced by it, and the request is spent.
struct requested_y_range {
  float minimum, maximum;
  uint8_t requested;
};
extern requested_y_range requested_y_axis;
// Stores a request (the graph window calls this when a y drag ends).
void request_y_axis_range(float minimum, float maximum);
// When a request is pending: writes it, clears the flag and returns true;
// otherwise leaves both ends alone and returns false.
bool take_requested_y_range(double* minimum, double* maximum);
// Puts `request_y_axis_range` behind the graph windows' y-drag seam, and
// behind the x-drag seam the span that an x range dragged on a time base's
// axis gives the model's time axis settings (start and stop time).
void install_axis_request_link();
void remove_axis_request_link();

// ---- Series into plot units (series_clip.cpp) ----

// Converts n points (x[i], y[i]) into plot units in x_out, y_out and
// returns how many were written. mode > 0 keeps the points inside the box
// (points mode); mode <= 0 draws a polyline clipped at the box, with border
// points one unit outside where it leaves and re-enters. A capacity above 0
// is the size of the output arrays. NA (and any value below the box)
// counts as outside; a segment touching NA is not drawn, so the points on
// either side of a gap are joined.
int scale_series_to_plot(const float* x, const float* y, int n, double xmin, double xmax, double ymin, double ymax,
                         int16_t* x_out, int16_t* y_out, int mode, int capacity);
// The part of the segment from (xa, ya) to (xb, yb) inside the box of the
// scaling in progress: border points are written at `index` (where it
// enters) and `index` + 1 (where it leaves); an end inside the box is not
// written. 1 when some of it lies in the box. Only valid inside
// `scale_series_to_plot`.
int clip_segment(float xa, float ya, float xb, float yb, int index);

// ---- Sensitivity bands (sensitivity_scale.cpp) ----

// Reorders `rows` so that those whose value in `column` is not NA come
// first, ascending by that value; returns how many are not NA.
int sort_rows_by_column(int count, const float** rows, int column);
// Scales the kept times (xmin <= t <= xmax), a base series and the runs
// (`run_count` series of `count` values on the same times) into plot units
// and returns K, the number of kept times. x_out gets K values; y_out is a
// matrix of rows of K: row 0 the base, row 1 the mean of the runs (with
// `with_mean`), then either two rows per band (lower and upper value of the
// central percents[j] tenths of a per cent of the runs, each percent
// clamped into 0..1000 and written back) or, without percents, one row per
// run (NA dropped as PLOT_DROPPED). Scaled values are clamped to
// -PLOT_CLAMP..PLOT_CLAMP. The caller's run order is kept.
int scale_sensitivity_to_plot(const float* times, const float* base, int count, const float* const* runs,
                              int run_count, double xmin, double xmax, double ymin, double ymax, int16_t* x_out,
                              int16_t* y_out, int* percents, int band_count, uint8_t with_mean);
