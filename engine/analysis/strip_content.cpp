// Filling a strip output: every strip's series in every selected run, read,
// analysed (spectrum or autocorrelation) when asked, given a y range and
// scaled into plot units; the constants' values; the live refresh of the
// series of the run being simulated.
#include <algorithm>
#include <cmath>

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/series_analysis.h"
#include "engine/analysis/strip_content_support.h"
#include "engine/analysis/strip_windows.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"

namespace {

constexpr int MSG_LOOKUPS = 1048;
constexpr int MSG_AUTOCORRELATION_OF = 1706;
constexpr int MSG_SPECTRUM_OF = 1707;

// The points from the first at or after t0 to the last at or before t1.
void keep_window(strip_points* p, double t0, double t1) {
  // Narrows the half-open range first..last from both ends, so x must ascend. For x 0, 1, 2, 3 and
  // the window 1 to 2 it ends as 1..3; with nothing in the window, first equals last.
  size_t first = 0, last = p->x.size();
  while (first < last && p->x[first] < t0) ++first;
  while (last > first && p->x[last - 1] > t1) --last;
  p->x.assign(p->x.begin() + long(first), p->x.begin() + long(last));
  p->y.assign(p->y.begin() + long(first), p->y.begin() + long(last));
}

// Falls back to 1 when the value is absent, missing or not positive, because callers space the
// lags by it and divide by it.
float saved_step(int run) {
  float step = 0;
  const float* none = nullptr;
  if (!run_value_at_time("SAVEPER", "Time", run, &step, none, 0) || is_na(step) || !(step > 0)) return 1;
  return step;
}

}  // namespace

strip_axis strip_time_axis(model_db model, const std::vector<int>& runs) {
  strip_axis a;
  a.basis = strip_time_basis(model);
  a.x_caption = variable_display_name(model, a.basis, 0);
  const char* label = variable_label_with_text(model, nullptr, a.basis, 0);
  a.axis_caption = label ? label : a.x_caption;
  a.initial = strip_model_constant(model, "INITIAL TIME", runs);
  a.final = strip_model_constant(model, "FINAL TIME", runs);
  // `initial` and `final` stay in model time; x_min and x_max are the same two moments converted
  // to the time basis.
  a.x_min = strip_basis_value(model, a.initial);
  a.x_max = strip_basis_value(model, a.final);
  return a;
}

void strip_read_series(model_db model, const std::string& ref, const std::string& time_base, int run, char kind,
                       bool lookup_window, double x_min, double, strip_points* p) {
  const size_t room = size_t(std::max({run_saved_time_count(run), run_point_capacity(run), 2}));
  std::vector<float> values(room), times(room);
  int n = 0;
  if (lookup_window) {
    n = read_run_lookup_points(ref.c_str(), run, times.data(), values.data());
  } else {
    double low = 0, high = 0;
    int32_t data_axis = 0;
    n = kind == 'A' ? get_run_series(ref.c_str(), time_base.c_str(), run, values.data(), times.data(), &low, &high,
                                     &data_axis)
                    : read_run_series(ref.c_str(), time_base.c_str(), run, values.data(), times.data(), &low, &high,
                                      &data_axis);
    if (n <= 0) {
      float value = 0;
      if (read_run_constant(ref.c_str(), run, &value)) {
        // A constant becomes one point at the left edge; fill_strip_content stretches it into a
        // flat line where lines are drawn.
        times[0] = float(x_min);
        values[0] = value;
        n = 1;
      }
    }
  }
  (void)model;
  // A negative count becomes 0 and a large one stops at the buffer length, which keeps the
  // iterators below valid.
  n = std::clamp(n, 0, int(room));
  p->x.assign(times.begin(), times.begin() + n);
  p->y.assign(values.begin(), values.begin() + n);
  p->low = n ? p->x.front() : 0;
  p->high = n ? p->x.back() : 0;
}

void strip_range(const std::vector<strip_points>& points, double x_min, double x_max, bool every_point, int y_divisions,
                 float* y_min, float* y_max) {
  double lo = 0, hi = 100;
  // A requested range is used as it stands, without looking at the data or rounding.
  if (take_requested_y_range(&lo, &hi)) {
    *y_min = float(lo);
    *y_max = float(hi);
    return;
  }
  // Starts reversed so that the first usable value sets both ends; if it is still reversed after
  // the loop, nothing was usable and 0 to 100 is taken.
  lo = AXIS_LIMIT, hi = -AXIS_LIMIT;
  for (const strip_points& p : points) {
    // A series lying wholly in the window needs no test per point. The simulations share its x
    // values, so the same answer holds for them.
    const bool all = every_point || (p.low >= x_min && p.high <= x_max);
    for (size_t k = 0; k < p.y.size(); ++k) {
      if (is_na(p.y[k]) || !std::isfinite(p.y[k])) continue;
      if (!all && (p.x[k] < x_min || p.x[k] > x_max)) continue;
      lo = std::min(lo, double(p.y[k]));
      hi = std::max(hi, double(p.y[k]));
    }
    for (const auto& extra : p.simulations)
      for (size_t k = 0; k < extra.size() && k < p.x.size(); ++k) {
        if (is_na(extra[k]) || !std::isfinite(extra[k])) continue;
        if (!all && (p.x[k] < x_min || p.x[k] > x_max)) continue;
        lo = std::min(lo, double(extra[k]));
        hi = std::max(hi, double(extra[k]));
      }
  }
  if (lo > hi) {
    lo = 0, hi = 100;
  } else if (lo == hi || (!engine_settings.raw_scaling_flag[0] && y_divisions > 1)) {
    // A flat series always comes here, since hi - lo must not be zero when scaling. Otherwise the
    // rounding is skipped when raw scaling is set or there is at most one y division.
    nice_axis_range(lo, hi, &lo, &hi);
  }
  *y_min = float(lo);
  *y_max = float(hi);
}

void strip_reference_lines(strip_output* s, int strip) {
  const double lo = s->y_min[size_t(strip)], hi = s->y_max[size_t(strip)];
  const uint8_t bits = engine_settings.size_options[3];
  if ((bits & 1) && lo < 0 && 0 < hi) {
    if (s->zero_line.empty()) s->zero_line.assign(size_t(s->strip_count()), 0);
    // Measured downwards from the top in 10000ths of the height: a range of -50 to 150 puts zero
    // at 150 * 10000 / 200 = 7500.
    s->zero_line[size_t(strip)] = int16_t(hi * 10000 / (hi - lo));
  }
  if ((bits & 2) && lo < 1 && 1 < hi) {
    if (s->one_line.empty()) s->one_line.assign(size_t(s->strip_count()), 0);
    s->one_line[size_t(strip)] = int16_t((hi - 1) * 10000 / (hi - lo));
  }
}

void strip_scale(const strip_points& p, double x_min, double x_max, double y_min, double y_max, int mode,
                 strip_series* out, int capacity_factor) {
  const int n = int(p.x.size());
  // A point that enters or crosses the box can write two output points, so 2 n always suffices and
  // no capacity limit is passed.
  std::vector<int16_t> xs(size_t(2 * n + 2)), ys(size_t(2 * n + 2));
  const int count =
      n ? scale_series_to_plot(p.x.data(), p.y.data(), n, x_min, x_max, y_min, y_max, xs.data(), ys.data(), mode, 0)
        : 0;
  out->points = count;
  // Spare room lets a live series grow during refresh_strip_output: 120 points with factor 2 give
  // room for 240. A capacity of 0 marks a series that is not refreshed.
  out->capacity = capacity_factor > 1 && count ? count * capacity_factor : 0;
  const size_t room = size_t(std::max(count, out->capacity));
  out->x.assign(room, 0);
  out->y.assign(room, 0);
  std::copy(xs.begin(), xs.begin() + count, out->x.begin());
  std::copy(ys.begin(), ys.begin() + count, out->y.begin());
}

void fill_strip_content(model_db model, bool lookup_window, output_record* record) {
  strip_output* s = strip_of(record);
  if (!s || !model) return;
  const std::vector<int>& runs = strip_tool_runs();
  const std::vector<char>& kinds = strip_tool_run_kinds();
  const int R = int(runs.size()), N = s->strip_count();
  const strip_axis axis = strip_time_axis(model, runs);
  s->x_caption = axis.x_caption;
  s->axis_caption = lookup_window ? (N == 1 ? "-X-" : message_text(MSG_LOOKUPS)) : axis.axis_caption;
  s->x_divisions = int16_t(std::max(1, engine_settings.graph_div[0]));
  s->y_divisions = int16_t(std::max(1, engine_settings.graph_div[1]));
  const int mode = lookup_window ? STRIP_TIME_SERIES : s->analysis_mode;
  if (mode == STRIP_TIME_SERIES) {
    s->x_min = axis.x_min;
    s->x_max = axis.x_max;
    strip_time_marks(model, axis, s);
  } else {
    // An x_max of 0 means not yet set; the first series analysed fixes it for all strips and runs.
    s->x_min = mode == STRIP_SPECTRUM ? 0 : 1;
    s->x_max = 0;
  }
  s->y_min.assign(size_t(N), 0);
  s->y_max.assign(size_t(N), 100);
  // One entry per strip and run, at strip * R + k; live_marks uses the same layout.
  s->series.assign(size_t(N) * size_t(R), strip_series{});
  const int32_t live_run = strip_live_run(runs);
  float dt0 = 0;
  double lookup_min = s->x_min, lookup_max = s->x_max;
  for (int strip = 0; strip < N; ++strip) {
    const std::string& ref = s->strips[size_t(strip)];
    std::vector<strip_points> points(static_cast<size_t>(R));
    double x_lo = AXIS_LIMIT, x_hi = -AXIS_LIMIT;
    for (int k = 0; k < R; ++k) {
      strip_points& p = points[size_t(k)];
      strip_read_series(model, ref, s->x_caption, runs[size_t(k)], kinds[size_t(k)], lookup_window, s->x_min, s->x_max,
                        &p);
      if (lookup_window) {
        if (!p.x.empty()) x_lo = std::min(x_lo, double(p.x.front())), x_hi = std::max(x_hi, double(p.x.back()));
        continue;
      }
      if (runs[size_t(k)] == live_run && mode == STRIP_TIME_SERIES) {
        const int32_t slot = strip_live_slot(model, ref);
        if (slot >= 0) {
          if (s->live_marks.empty()) s->live_marks.assign(size_t(N) * size_t(R), 0);
          // Stored as slot + 1, so that 0 can mean that the series is not live.
          s->live_marks[size_t(strip) * size_t(R) + size_t(k)] = slot + 1;
        }
      }
      if (p.x.size() == 1 && !s->points_mode && mode == STRIP_TIME_SERIES) {
        // A single value is drawn as a flat line across the whole window, unless points are shown.
        p.x = {float(s->x_min), float(s->x_max)};
        p.y = {p.y[0], p.y[0]};
      }
      if (mode == STRIP_TIME_SERIES) continue;
      // The trimming comes before the analysis, so values outside the model's time range do not
      // enter it.
      keep_window(&p, axis.initial_basis(), axis.final_basis());
      if (p.x.empty()) continue;
      const float dt = saved_step(runs[size_t(k)]);
      // Must precede the setting of x_max below: dt0 is the step of the run that fixes the axis,
      // and other runs are scaled against it.
      if (s->x_max == 0) dt0 = dt;
      int32_t n = int32_t(p.y.size());
      if (mode == STRIP_AUTOCORRELATION) {
        const float* r = series_autocorrelation(p.y.data(), &n, strip_analysis.maximum_lag, dt);
        // The call has changed n to the number of lags: a maximum lag of 10 with step 0.5 gives
        // 21, if there are that many points, and so an axis ending at 20 * 0.5 = 10.
        p.y.assign(r, r + n);
        p.x.resize(size_t(n));
        for (int32_t j = 0; j < n; ++j) p.x[size_t(j)] = float(j) * dt;
        s->x_min = 0;
        if (s->x_max == 0) s->x_max = float(n - 1) * dt;
      } else {
        const double span = axis.final_basis() - axis.initial_basis();
        // Uses n before series_power_spectrum replaces it with the padded length: 101 values over
        // a span of 100 give a highest frequency of 101 / 200 = 0.505.
        if (s->x_max == 0 && span > 0) s->x_max = float(double(n) / (2 * span));
        const float* m = series_power_spectrum(p.y.data(), &n, strip_analysis.remove_mean);
        // For real values the upper half of the spectrum mirrors the lower, so only the first half
        // is kept: 100 values are padded to 128 and give 64 points.
        const int half = n / 2;
        p.y.assign(m, m + half);
        p.x.resize(size_t(half));
        // A run saved more coarsely reaches a lower top frequency. With x_max 0.5 and half 64, j
        // 32 lies at 0.25, or at 0.125 when dt is twice dt0.
        for (int j = 0; j < half; ++j) p.x[size_t(j)] = float(j * s->x_max / half * dt0 / dt);
      }
      p.low = p.x.empty() ? 0 : p.x.front();
      p.high = p.x.empty() ? 0 : p.x.back();
    }
    if (lookup_window) {
      // Without points in any run the strip falls back to an x range of 0 to 1, which avoids a
      // reversed one.
      lookup_min = x_lo <= x_hi ? x_lo : 0;
      lookup_max = x_lo <= x_hi ? x_hi : 1;
    }
    const double xa = lookup_window ? lookup_min : s->x_min, xb = lookup_window ? lookup_max : s->x_max;
    // Only plain time series limit the y range to points inside the x window; spectra,
    // autocorrelations and lookups count every point.
    strip_range(points, xa, xb, mode != STRIP_TIME_SERIES || lookup_window, s->y_divisions, &s->y_min[size_t(strip)],
                &s->y_max[size_t(strip)]);
    strip_reference_lines(s, strip);
    for (int k = 0; k < R; ++k) {
      const bool live = !s->live_marks.empty() && s->live_marks[size_t(strip) * size_t(R) + size_t(k)];
      strip_scale(points[size_t(k)], xa, xb, s->y_min[size_t(strip)], s->y_max[size_t(strip)], s->points_mode,
                  &s->series[size_t(strip) * size_t(R) + size_t(k)], live ? 2 : 1);
    }
  }
  // Filled with the missing value first, so a constant that a run lacks stays missing.
  s->constant_values.assign(size_t(s->constant_count()) * size_t(R), na_value());
  for (int c = 0; c < s->constant_count(); ++c)
    for (int k = 0; k < R; ++k) {
      float value = 0;
      if (read_run_constant(s->constants[size_t(c)].c_str(), runs[size_t(k)], &value))
        s->constant_values[size_t(c) * size_t(R) + size_t(k)] = value;
    }
  if (lookup_window) {
    s->x_min = lookup_min;
    s->x_max = lookup_max;
  }
  if (mode == STRIP_AUTOCORRELATION || mode == STRIP_SPECTRUM) {
    const char* prefix = message_text(mode == STRIP_AUTOCORRELATION ? MSG_AUTOCORRELATION_OF : MSG_SPECTRUM_OF);
    // The analysis named before the time basis and its units.
    s->axis_caption = std::string(prefix) + " " + axis.axis_caption;
  }
}

void refresh_strip_output(output_record* record) {
  strip_output* s = strip_of(record);
  if (!s) return;
  if (flexitune_state != 0 && !s->live_marks.empty()) {
    const int R = s->run_count();
    for (int strip = 0; strip < s->strip_count(); ++strip)
      for (int k = 0; k < R; ++k) {
        const size_t at = size_t(strip) * size_t(R) + size_t(k);
        const int32_t mark = s->live_marks[at];
        if (!mark || at >= s->series.size()) continue;
        strip_series& line = s->series[at];
        const float* times = nullptr;
        const float* values = nullptr;
        const int n = flexitune_series_pointers(mark - 1, &times, &values);
        // Without room or data the old line is emptied rather than left showing stale points.
        if (line.capacity <= 0 || n <= 0) {
          line.points = 0;
          continue;
        }
        // The ranges set by fill_strip_content are kept, so new values beyond them are clipped.
        // Points beyond the capacity are left out, because the arrays are not enlarged here.
        line.points = scale_series_to_plot(times, values, n, s->x_min, s->x_max, s->y_min[size_t(strip)],
                                           s->y_max[size_t(strip)], line.x.data(), line.y.data(), s->points_mode,
                                           line.capacity);
      }
  }
  if (record->window) InvalidateRect(record->window, nullptr, TRUE);
}
