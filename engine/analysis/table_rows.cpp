// Time rows of the table tools and the pairing of series with them.
#include "engine/analysis/table_rows.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/analysis/labels_time.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"

// Chooses the points of a run that a table shows and fits other series to them. compute_table_rows
// reads the run's times on the time axis, derives a matching tolerance from their spacing and the
// interval, and returns the times with positions into them. align_series_to_rows then pairs a
// series with those times. The tolerance passes between the two only through this global, so a
// caller that goes back to an earlier table has to restore its value before pairing.
float table_row_tolerance = 0;

namespace {

constexpr int MSG_NO_AXIS_POINTS = 1723;
constexpr int MSG_TOO_MANY_ROWS = 1724;

int32_t time_axis_variable(model_db model) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || parts->settings.time_axis_variable.empty()) return 0;
  const int32_t v = symtab_lookup(model, parts->settings.time_axis_variable.c_str());
  // A setting that names a missing variable, or one that is no time base, counts as no setting,
  // and the callers fall back on plain Time.
  return v > 0 && model_valid_index(model, v) && var_kind_of(model, v) == KIND_TIME_BASE ? v : 0;
}

bool simulation_kind(char kind) {
  // The cast is needed because toupper is undefined for a negative char other than EOF.
  const char k = char(std::toupper(static_cast<unsigned char>(kind)));
  return k == 'R' || k == 'P' || k == 'S';
}

}  // namespace

double time_axis_value(model_db model, double time, bool duration) {
  if (!time_axis_variable(model)) return time;
  double value = time;
  return time_basis_label(model, time, &value, duration ? 1 : 0, nullptr) ? value : time;
}

const char* time_axis_name(model_db model) {
  const int32_t v = time_axis_variable(model);
  const char* name = v ? variable_display_name(model, v, 0) : nullptr;
  return name && *name ? name : "Time";
}

int compute_table_rows(model_db model, const char* time_axis, std::vector<float>* times,
                       std::vector<int32_t>* rows, float interval, const float* start_in, const float* stop_in,
                       const float* special_in, char run_kind, int run) {
  times->clear();
  rows->clear();
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  const double analysis_start = parts ? parts->settings.start_time : 0;
  const double analysis_stop = parts ? parts->settings.stop_time : 0;
  const double analysis_special = parts ? parts->settings.special_time : 0;
  // The given bounds are model times like the settings they replace. An NA bound counts as absent,
  // just as a null one does.
  const double start = time_axis_value(model, start_in && !is_na(*start_in) ? *start_in : analysis_start, false);
  const double stop = time_axis_value(model, stop_in && !is_na(*stop_in) ? *stop_in : analysis_stop, false);
  const double special =
      time_axis_value(model, special_in && !is_na(*special_in) ? *special_in : analysis_special, false);
  const double step = time_axis_value(model, interval, true);

  // The run's saved times, expressed on the time axis.
  const int room = std::max({run_saved_time_count(run), run_point_capacity(run), 2});
  // The room is at least 2, so the buffers are real storage even when both counts are zero.
  std::vector<float> values(static_cast<size_t>(room)), at(static_cast<size_t>(room));
  const char* axis = time_axis && *time_axis ? time_axis : "Time";
  int n = simulation_kind(run_kind)
              ? read_run_series("Time", axis, run, values.data(), at.data(), nullptr, nullptr, nullptr)
              : get_run_series("Time", axis, run, values.data(), at.data(), nullptr, nullptr, nullptr);
  n = std::min(n, room);
  if (n <= 0) {
    report_numbered(LEVEL_RECOVER, MSG_NO_AXIS_POINTS, axis);
    return 0;
  }
  at.resize(static_cast<size_t>(n));

  double narrow, tolerance;
  if (n == 1) {
    // One point has no spacing to measure. At time 1 both become 0.02, and the constant keeps them
    // above zero at time 0.
    narrow = tolerance = 0.01 * at[0] + 0.01;
  } else {
    // The mean spacing: 11 points from 0 to 10 give 1, hence a tolerance of 0.5 and a narrow of
    // 0.125.
    const double s = (double(at[size_t(n - 1)]) - at[0]) / (n - 1);
    narrow = 0.125 * s;
    tolerance = 0.5 * s;
  }
  // An interval finer than the spacing tightens both, so that the windows of neighbouring rows do
  // not overlap: a step of 0.5 gives a tolerance of 0.25.
  if (step > 0 && 0.5 * step < tolerance) {
    tolerance = 0.5 * step;
    narrow = 0.125 * step;
  }
  table_row_tolerance = float(tolerance);

  // Regular rows: the first point near each time of the interval, each
  // point used once.
  int p = 0;
  if (step > 0) {
    // Times 0 to 10 by 1 with a step of 2 give the rows 0, 2, 4 and so on to 10. The tolerance
    // added to stop keeps the final row when repeated addition lands slightly past it. A step of
    // zero or less skips the loop and leaves only the last row.
    for (double t = start; t <= stop + tolerance && p < n; t += step) {
      while (p < n && at[size_t(p)] < t - tolerance) ++p;
      // Points that lie too early were passed just above, so only the upper limit is left to test.
      if (p < n && at[size_t(p)] < t + tolerance) rows->push_back(p++);
      // A step too small to move t on would never end the loop.
      if (t + step == t) break;
    }
  }
  // The last row: the point of the special time, else the last point.
  int32_t last = n - 1;
  for (int i = 0; i < n; ++i)
    if (std::fabs(double(at[size_t(i)]) - special) < narrow) {
      last = i;
      break;
    }
  // A special time at the start puts position 0 after 10, so the rows are neither sorted nor free
  // of repeats.
  if (rows->empty() || rows->back() != last) rows->push_back(last);

  if (rows->size() > size_t(TABLE_MOST_ROWS)) {
    // Reported without unwinding: the table goes on with its first rows.
    try {
      report_numbered(LEVEL_RECOVER, MSG_TOO_MANY_ROWS, int(rows->size()));
    } catch (const engine_recovery&) {
    }
    rows->resize(size_t(TABLE_MOST_ROWS));
  }
  if (n > TABLE_MOST_ROWS) {
    // Only the rows' own times are kept, in time order, so that pairing
    // walks the shorter array.
    std::vector<int32_t> kept(rows->begin(), rows->end());
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    std::vector<float> reduced;
    reduced.reserve(kept.size());
    for (int32_t k : kept) reduced.push_back(at[size_t(k)]);
    // Rows 0, 5, 10, 5 give a kept list of 0, 5, 10, and each old position turns into its place
    // there: 0, 1, 2, 1. The search finds each position, as the list was made from the rows.
    for (int32_t& r : *rows) r = int32_t(std::lower_bound(kept.begin(), kept.end(), r) - kept.begin());
    at = std::move(reduced);
  }
  *times = std::move(at);
  return 1;
}

void align_series_to_rows(const float* values, const float* table_times, int32_t time_count,
                          const float* series_times, int32_t series_count, float* out) {
  // Both time arrays must ascend. The walk goes backwards from the last table time while j only
  // falls, so each array is passed once.
  const double d = table_row_tolerance;
  int32_t j = series_count;  // candidates lie before j
  bool done = series_count <= 0;
  for (int32_t i = time_count - 1; i >= 0; --i) {
    if (done) {
      out[i] = na_value();
      continue;
    }
    const double t = table_times[i];
    while (j > 0 && series_times[j - 1] > t + d) --j;
    if (j == 0) {
      // No candidate is left for this time or an earlier one, so the remaining cells are NA.
      done = true;
      out[i] = na_value();
      continue;
    }
    int32_t k = j - 1;
    // The candidate is too early here, but j stays, since the point may suit an earlier time.
    // Series times 0 and 2 against table times 0, 1, 2 with a tolerance of 0.5 give a value, NA
    // and a value.
    if (series_times[k] < t - d) {
      out[i] = na_value();
      continue;
    }
    // An earlier point strictly nearer wins; on equal distance the later.
    while (k > 0 && std::fabs(series_times[k - 1] - t) < std::fabs(series_times[k] - t)) --k;
    out[i] = values[k];
    // Takes the point just used, and those after it, out of reach of the earlier table times.
    j = k;
    if (k == 0) done = true;
  }
}
