// The k-step-ahead prediction error files of a run with calibration data.
#include "engine/simulation/prediction_errors.h"

#include <cstdio>
#include <vector>

#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/run_options.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/sim_integrate.h"

namespace {

// Writes, for each horizon, how far the model misses the calibration data that falls due.
// write_prediction_errors runs the model ahead in the live simulation state, one step for each
// further file, and puts the saved state back afterwards. run_moment holds that saved state, and
// write_due does the printing. Files must be opened first, after the payoff has been read, and
// closing them ends the output.
constexpr int MSG_OUTPUT_NOT_CREATED = 1973;

// Index k holds the file of horizon k + 1.
std::vector<FILE*> files;
// The next datum each calibration element writes, per horizon.
std::vector<size_t> print_positions;

// What one step ahead changes: the values, the levels' rates, the clock, the
// data cursors and the stateful built-ins.
struct run_moment {
  std::vector<float> values, rates;
  float time = 0, dt = 0, step_origin = 0;
  int64_t steps = 0;
  int32_t substeps = 1;
  int32_t data_cursor_at = 0;
  // What a step changes in one data variable; the entries follow the order of data_var_list.
  struct cursor {
    int32_t cursor;
    float point_time, slope;
    int8_t state;
  };
  std::vector<cursor> cursors;
  // True when take made the kept copy of the function states itself, and so give_back has to load
  // and drop it.
  bool states_kept = false;

  void take() {
    values.assign(sim_values, sim_values + sim_slot_count);
    // Without a rates array the length is 0 and the copy stays empty.
    rates.assign(sim_rates, sim_rates + (sim_rates ? sim_level_count : 0));
    time = sim_time;
    dt = sim_dt;
    steps = sim_step_count;
    step_origin = sim_step_origin;
    substeps = adaptive_substeps;
    data_cursor_at = data_cursor;
    cursors.clear();
    for (const data_var* v = data_var_list; v; v = v->next)
      cursors.push_back({v->cursor, v->point_time, v->slope, v->state});
    // A game keeps its own copy of the states; the horizons then leave them
    // alone rather than take that copy's place.
    states_kept = !kept_function_states_present();
    if (states_kept) keep_function_states();
  }
  // Undoes the steps made since take. The list of data variables must be the same as then, because
  // the cursors are matched by place and not by name.
  void give_back() {
    std::copy(values.begin(), values.end(), sim_values);
    if (sim_rates) std::copy(rates.begin(), rates.end(), sim_rates);
    sim_step_count = steps;
    sim_step_origin = step_origin;
    adaptive_substeps = substeps;
    sim_set_clock(time, dt);
    data_cursor = data_cursor_at;
    size_t i = 0;
    for (data_var* v = data_var_list; v && i < cursors.size(); v = v->next, ++i) {
      v->cursor = cursors[i].cursor;
      v->point_time = cursors[i].point_time;
      v->slope = cursors[i].slope;
      v->state = cursors[i].state;
    }
    if (states_kept) {
      // Loading comes before dropping, since the drop discards the copy being loaded.
      load_function_states(-1);
      drop_kept_function_states();
    }
  }
};

// A slot outside the run's values gives the missing value, which write_due leaves out.
double model_value(const payoff_element& p) {
  return p.value_slot >= 0 && p.value_slot < sim_slot_count ? double(sim_values[p.value_slot]) : double(na_value());
}

// The data points due before the current time and half a step, in time
// order, each datum of every element at that time: name, then time and the
// model's value less the datum.
void write_due(FILE* f) {
  // Half a step of margin catches data lying between two steps: at time 10 with step 1, data
  // before 10.5 is due.
  const double due = double(sim_values[0]) + double(sim_dt) / 2;
  // Each round finds the earliest due time over the elements and then writes every datum at that
  // time, so the file stays in time order across elements.
  for (;;) {
    bool any = false;
    float next = 0;
    size_t j = 0;
    for (const payoff_element& p : run_payoff.elements) {
      if (p.kind != 'C') continue;
      // The index j counts calibration elements only, as print_positions does, so both loops must
      // skip the others in the same way.
      const size_t at = print_positions[j++];
      if (at >= p.data_times.size() || !(double(p.data_times[at]) < due)) continue;
      if (!any || p.data_times[at] < next) next = p.data_times[at];
      any = true;
    }
    if (!any) return;
    j = 0;
    for (const payoff_element& p : run_payoff.elements) {
      if (p.kind != 'C') continue;
      size_t& at = print_positions[j++];
      if (at >= p.data_times.size() || p.data_times[at] != next) continue;
      // The position moves on before the test for missing values; otherwise a missing datum would
      // be found again in every round and the loop would not end.
      const float datum = p.data_values[at++];
      const double value = model_value(p);
      if (is_na(datum) || is_na(float(value))) continue;
      std::fprintf(f, "%s\n", p.name.c_str());
      std::fprintf(f, "%g %g\n", double(next), value - double(datum));
    }
  }
}

}  // namespace

int prediction_error_file_count(const run_options& options, bool filtered_plain_run) {
  if (options.step_error_files == 0) return 0;
  int count = options.step_error_count >= 1 ? options.step_error_count : options.step_error_files;
  // With a single file write_prediction_errors neither saves the state nor steps ahead.
  if (count > 1 && !filtered_plain_run) count = 1;
  return count;
}

std::string prediction_error_file_name(const std::string& run_name, int k) {
  std::string stem = run_name;
  // The last slash tells a dot in a folder from an extension: "out.v2/base" with k 2 gives
  // "out.v2/base_2step.err".
  const size_t slash = stem.find_last_of("/\\");
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  return stem + "_" + std::to_string(k) + "step.err";
}

// Files left from an earlier run are closed first. Having nothing to open counts as success, so
// callers ask prediction_error_files_open whether there is output.
bool open_prediction_error_files(const std::string& run_name, int count) {
  close_prediction_error_files();
  if (count <= 0 || run_payoff.calibration_count <= 0) return true;
  for (int k = 1; k <= count; ++k) {
    const std::string name = prediction_error_file_name(run_name, k);
    FILE* f = std::fopen(name.c_str(), "w");
    if (!f) {
      close_prediction_error_files();
      report_numbered(LEVEL_ERROR, MSG_OUTPUT_NOT_CREATED);
      report_message(LEVEL_CONTINUATION, "%s", name.c_str());
      return false;
    }
    files.push_back(f);
  }
  return true;
}

bool prediction_error_files_open() { return !files.empty(); }

void write_prediction_errors() {
  if (files.empty() || !sim_values) return;
  print_positions.clear();
  // Works on a copy of the positions, so the run's own data_position stays as it was. The horizons
  // share this copy: at time 10 with step 1 the first file takes data before 10.5, and the second
  // takes what is due before 11.5.
  for (const payoff_element& p : run_payoff.elements)
    if (p.kind == 'C') print_positions.push_back(p.data_position);
  run_moment now;
  for (size_t k = 0; k < files.size(); ++k) {
    // The first horizon uses the present state as it is, so saving can wait until just before the
    // first step ahead.
    if (k == 1) now.take();
    if (k >= 1) {
      // One step further, without any correction.
      exec_comp_delay();
      integrate_step('O');
    }
    write_due(files[k]);
  }
  if (files.size() > 1) {
    now.give_back();
    // Recalculated after the restore, so that the results belong to the present time and not to
    // the last horizon.
    exec_comp_tstep();
    exec_comp_aux();
    exec_comp_rate();
  }
}

void close_prediction_error_files() {
  for (FILE* f : files) std::fclose(f);
  files.clear();
  print_positions.clear();
}
