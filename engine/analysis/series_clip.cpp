// Series into plot units: points kept inside the box, or a polyline clipped
// at it with border points one unit outside.
#include <cmath>

#include "engine/analysis/axis_scale.h"
#include "engine/foundation/na_value.h"

namespace {

// The scaling in progress, which clip_segment works in.
struct plot_scaling {
  double xmin, xmax, ymin, ymax;
  double xspan, yspan;
  int16_t* x_out;
  int16_t* y_out;
};
// scale_series_to_plot refills this before any clipping, and clip_segment takes its bounds and
// output arrays from it, so only one scaling can be in progress at a time.
plot_scaling current;

int16_t x_units(double x) { return x_plot_units(x, current.xmin, current.xmax); }
int16_t y_units(double y) { return y_plot_units(y, current.ymin, current.ymax); }

// The borders count as inside. A NaN coordinate fails the comparisons and so counts as outside.
bool inside(float x, float y) {
  return current.xmin <= x && x <= current.xmax && current.ymin <= y && y <= current.ymax;
}

void put(int index, int16_t x, int16_t y) {
  current.x_out[index] = x;
  current.y_out[index] = y;
}

}  // namespace

// Positions on the segment run from B (t = 0) to A (t = 1); the part in the
// box is t_b..t_a.
int clip_segment(float xa, float ya, float xb, float yb, int index) {
  // A slot is written just for an end outside the box: `index` for A, `index + 1` for B. An inside
  // end leaves its slot alone, which the caller relies on.
  double ta = 1, tb = 0;
  auto x_at = [&](double t) { return x_units(t * xa + (1 - t) * xb); };
  auto y_at = [&](double t) { return y_units(t * ya + (1 - t) * yb); };
  const double xmin = current.xmin, xmax = current.xmax, ymin = current.ymin, ymax = current.ymax;
  if (ya < ymin) {
    if (yb < ymin || is_na(ya)) return 0;
    // Solves t * ya + (1 - t) * yb = ymin for t: ya -10, yb 30 and ymin 0 give 30 / 40 = 0.75.
    ta = (yb - ymin) / (double(yb) - ya);
    put(index, x_at(ta), PLOT_AFTER);
  } else if (ya > ymax) {
    if (yb > ymax) return 0;
    ta = (ymax - yb) / (double(ya) - yb);
    put(index, x_at(ta), PLOT_BEFORE);
  }
  if (yb < ymin) {
    if (is_na(yb)) return 0;
    tb = (yb - ymin) / (double(yb) - ya);
    put(index + 1, x_at(tb), PLOT_AFTER);
  } else if (yb > ymax) {
    tb = (ymax - yb) / (double(ya) - yb);
    put(index + 1, x_at(tb), PLOT_BEFORE);
  }
  if (xa < xmin) {
    if (xb < xmin) return 0;
    double s = (xb - xmin) / (double(xb) - xa);
    // The side border takes over the slot only when it cuts off more of the segment than the y
    // border did.
    if (s < ta) {
      ta = s;
      put(index, PLOT_BEFORE, y_at(s));
    }
  } else if (xa > xmax) {
    if (xb > xmax) return 0;
    double s = (xmax - xb) / (double(xa) - xb);
    if (s < ta) {
      ta = s;
      put(index, PLOT_AFTER, y_at(s));
    }
  }
  if (xb < xmin) {
    double s = (xb - xmin) / (double(xb) - xa);
    if (s > tb) {
      tb = s;
      put(index + 1, PLOT_BEFORE, y_at(s));
    }
  } else if (xb > xmax) {
    double s = (xmax - xb) / (double(xa) - xb);
    if (s > tb) {
      tb = s;
      put(index + 1, PLOT_AFTER, y_at(s));
    }
  }
  // A segment passing outside a corner ends with ta below tb. Slots it has written are then
  // overwritten later, as the caller does not advance j.
  return ta >= tb ? 1 : 0;
}

int scale_series_to_plot(const float* x, const float* y, int n, double xmin, double xmax, double ymin, double ymax,
                         int16_t* x_out, int16_t* y_out, int mode, int capacity) {
  current = {xmin, xmax, ymin, ymax, xmax - xmin, ymax - ymin, x_out, y_out};
  int j = 0;
  if (mode > 0) {
    for (int i = 0; i < n; ++i) {
      if (capacity > 0 && j >= capacity) break;
      if (!inside(x[i], y[i])) continue;
      put(j++, x_units(x[i]), y_units(y[i]));
    }
    return j;
  }
  // Starting as true makes a first point outside write nothing, and keeps i - 1 from being read at
  // i = 0.
  bool was_inside = true;
  for (int i = 0; i < n; ++i) {
    bool in = inside(x[i], y[i]);
    // Leaving the box or passing along inside writes one point; coming in
    // or crossing it may write two.
    int needs = was_inside ? 1 : 2;
    if (capacity > 0 && j + needs > capacity) break;
    if (was_inside && in) {
      put(j++, x_units(x[i]), y_units(y[i]));
    } else if (was_inside) {
      // A is the inside point already stored at j - 1, so the border point for B lands at j.
      if (i > 0 && clip_segment(x[i - 1], y[i - 1], x[i], y[i], j - 1)) ++j;
      was_inside = false;
    } else if (!in) {
      if (clip_segment(x[i - 1], y[i - 1], x[i], y[i], j)) j += 2;
    } else {
      if (clip_segment(x[i - 1], y[i - 1], x[i], y[i], j)) ++j;
      put(j++, x_units(x[i]), y_units(y[i]));
      was_inside = true;
    }
  }
  return j;
}
