// The series cache over the runs in use.
#include "engine/simulation/series_cache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"

namespace {

struct cached_series {
  int32_t count = 0;         // -1: no data
  std::vector<float> times;  // empty: the column's axis
  std::vector<float> values;
};

struct name_less {
  bool operator()(const std::string& a, const std::string& b) const { return name_compare(a.c_str(), b.c_str()) < 0; }
};

// One column's rows and named axes. A column of a file run remembers what it
// was filled from (the loaded run and its opening); the column of the run
// being written remembers the re-run.
struct cache_table {
  int run = -1;
  int opening = -1;
  uint32_t rerun = 0;
  bool has_axis = false;
  std::vector<float> axis;
  std::unordered_map<int32_t, cached_series> rows;
  std::map<std::string, std::vector<float>, name_less> named;
};

struct series_cache {
  model_db model = 0;
  uint32_t model_serial = 0;
  std::vector<cache_table> columns;
  cache_table live;  // the run being written
};
series_cache cache;

void check_model() {
  if (cache.model != current_model || cache.model_serial != current_model_serial) {
    cache = series_cache{};
    cache.model = current_model;
    cache.model_serial = current_model_serial;
  }
}

// The displayed run of a column: "" when there is none.
std::string column_name(int column) {
  if (!current_model || column < 0) return {};
  const std::vector<std::string>& runs = model_parts_of(current_model)->settings.loaded_runs;
  return size_t(column) < runs.size() ? runs[size_t(column)] : std::string();
}

// Whether the column's run is the one Flexitune writes.
bool is_live(const std::string& listed) {
  const char* live = flexitune_run_name();
  if (flexitune_state != 2 || !live || !*live) return false;
  std::string written = std::string(live) + ".qdf";
  return name_compare(listed.c_str(), written.c_str()) == 0 || name_compare(listed.c_str(), live) == 0;
}

// A file column, emptied when its run is not the one it was filled from.
// Null when the run cannot be read.
cache_table* file_column(int column, const std::string& listed) {
  int run = find_loaded_run(listed.c_str());
  if (run < 0) run = open_run_file(listed.c_str());
  if (run < 0) return nullptr;
  if (size_t(column) >= cache.columns.size()) cache.columns.resize(size_t(column) + 1);
  cache_table& c = cache.columns[size_t(column)];
  int opening = loaded_run_opening(run);
  if (c.run != run || c.opening != opening) {
    c = cache_table{};
    c.run = run;
    c.opening = opening;
  }
  return &c;
}

cache_table* live_column() {
  uint32_t rerun = interactive_rerun_count();
  if (cache.live.rerun != rerun || cache.live.run != -2) {
    cache.live = cache_table{};
    cache.live.run = -2;
    cache.live.rerun = rerun;
  }
  return &cache.live;
}

// A series of a variable in a file run: values and times, false when the run
// has none. A single value comes back alone.
bool read_file_series(const char* reference, int run, std::vector<float>* values, std::vector<float>* times,
                      bool* own_axis) {
  size_t room = size_t(std::max({run_saved_time_count(run), run_point_capacity(run), 1}));
  values->assign(room, 0);
  times->assign(room, 0);
  int32_t data_axis = 0;
  int n = read_run_series(reference, nullptr, run, values->data(), times->data(), nullptr, nullptr, &data_axis);
  *own_axis = false;
  if (n <= 0) {
    float single;
    if (read_run_constant(reference, run, &single) != 1) return false;
    values->assign(1, single);
    times->assign(1, 0);
    return true;
  }
  values->resize(size_t(n));
  times->resize(size_t(n));
  *own_axis = data_axis != 0;
  return true;
}

// The same from the run being written, by value index.
bool read_live_series(int32_t slot, std::vector<float>* values, std::vector<float>* times) {
  const float* t = nullptr;
  const float* v = nullptr;
  int n = flexitune_series_pointers(slot, &t, &v);
  if (n <= 0) return false;
  values->assign(v, v + n);
  times->assign(t, t + n);
  return true;
}

bool same_time(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }

// Places a series on the axis: a single value everywhere; otherwise by time
// from the end, the axis points the series lacks NA.
std::vector<float> align(const std::vector<float>& values, const std::vector<float>& times,
                         const std::vector<float>& axis) {
  if (values.size() == 1) return std::vector<float>(axis.size(), values[0]);
  std::vector<float> out(axis.size(), na_value());
  long j = long(values.size()) - 1;
  for (long i = long(axis.size()) - 1; i >= 0 && j >= 0; --i) {
    // Points of the series past this axis point have no place on the axis.
    while (j >= 0 && times[size_t(j)] > axis[size_t(i)] && !same_time(times[size_t(j)], axis[size_t(i)])) --j;
    if (j >= 0 && same_time(times[size_t(j)], axis[size_t(i)])) out[size_t(i)] = values[size_t(j--)];
  }
  return out;
}

void ensure_axis(cache_table* c, bool live) {
  if (c->has_axis) return;
  c->has_axis = true;
  std::vector<float> times;
  if (live) {
    read_live_series(0, &c->axis, &times);
    return;
  }
  bool own = false;
  if (read_file_series("Time", c->run, &c->axis, &times, &own)) {
    // The axis is never longer than the run's saved times.
    int saved = run_saved_time_count(c->run);
    if (saved > 0 && c->axis.size() > size_t(saved)) c->axis.resize(size_t(saved));
    if (c->axis.size() == 1 && saved != 1) c->axis.clear();
  }
}

cached_series fill_cell(cache_table* c, int32_t row, bool live) {
  cached_series cell;
  std::vector<float> v, t;
  bool own = false;
  bool found;
  if (row == 0) {
    cell.count = c->axis.empty() ? -1 : int32_t(c->axis.size());
    return cell;
  }
  if (live) {
    found = read_live_series(row, &v, &t);
    // The run being written has every value of its model: one it does not
    // save shows as missing over the whole axis.
    if (!found) {
      v.assign(1, na_value());
      t.assign(1, 0);
      found = true;
    }
  } else {
    const char* name = value_offset_name(current_model, row);
    found = name && *name && read_file_series(name, c->run, &v, &t, &own);
  }
  if (!found) {
    cell.count = -1;
  } else if (own) {
    cell.count = int32_t(v.size());
    cell.values = std::move(v);
    cell.times = std::move(t);
  } else if (v.size() == c->axis.size() && v.size() > 1) {
    cell.count = int32_t(v.size());
    cell.values = std::move(v);
  } else if (!c->axis.empty()) {
    cell.values = align(v, t, c->axis);
    cell.count = int32_t(cell.values.size());
  } else {
    cell.count = -1;
  }
  return cell;
}

// The column of `column`, checked against its run; null when it has none.
cache_table* column_table(int column, bool* live) {
  check_model();
  std::string listed = column_name(column);
  if (listed.empty()) return nullptr;
  *live = is_live(listed);
  return *live ? live_column() : file_column(column, listed);
}

}  // namespace

void reset_series_cache() { cache = series_cache{}; }

const float* named_axis_series(const char* name, const float* fallback, model_db, int count, int column) {
  if (!name || !*name || count <= 0) return fallback;
  bool live = false;
  cache_table* c = column_table(column, &live);
  if (!c) return fallback;
  auto found = c->named.find(name);
  if (found == c->named.end()) {
    std::vector<float> values, times;
    bool own = false;
    bool read;
    if (live) {
      variable_slot v = resolve_reference_slot(current_model, name);
      read = v.slot >= 0 && read_live_series(v.slot, &values, &times);
    } else {
      read = read_file_series(name, c->run, &values, &times, &own);
    }
    // A single value is no axis.
    if (!read || values.size() < 2) values.clear();
    found = c->named.emplace(name, std::move(values)).first;
  }
  return found->second.size() == size_t(count) ? found->second.data() : fallback;
}

int cached_series_for_timebase(int32_t row, const float** times, const float** values, int column,
                               const char* axis_name) {
  if (row < 0 || column < 0 || !current_model) return 0;
  bool live = false;
  cache_table* c = column_table(column, &live);
  if (!c) return 0;
  ensure_axis(c, live);
  auto found = c->rows.find(row);
  if (found == c->rows.end()) found = c->rows.emplace(row, fill_cell(c, row, live)).first;
  const cached_series& cell = found->second;
  if (cell.count <= 0) return 0;
  const float* axis_times = cell.times.empty() ? c->axis.data() : cell.times.data();
  const float* cell_values = row == 0 ? c->axis.data() : cell.values.data();
  if (axis_name && *axis_name && name_compare(axis_name, "Time") != 0)
    axis_times = named_axis_series(axis_name, axis_times, current_model, cell.count, column);
  if (times) *times = axis_times;
  if (values) *values = cell_values;
  return cell.count;
}
