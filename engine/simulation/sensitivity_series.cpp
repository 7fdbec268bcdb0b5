// The series of sensitivity simulations: values chosen for the parameters,
// each simulation run with the kind 'S', its saved values stored and
// appended to the run file's sensitivity block.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/equations/render_names.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_protected.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

// Runs a whole sensitivity series, either into an open run file or, without one, for the
// optimiser. For each simulation the chooser or a data file line sets the parameter constants in
// sim_values, run_one_simulation runs the model, and sens_store_saved_values collects results in
// the shared store while it is active. The store is then appended to the file as one record of
// fixed size. The block's head is written with a count of 0 before the first record and again at
// the end with the number of complete simulations.
bool sens_series_running = false;

namespace {

enum {
  MSG_FILE_PROGRESS = 1268,
  MSG_PROGRESS = 1269,
  MSG_SERIES_STOP_QUESTION = 1270,
  MSG_SIMULATION_FAILED = 1271,
  MSG_SAVED_TIMES = 1272,
  MSG_BLOCK_NOT_WRITTEN = 1273,
};
constexpr int STATUS_FIELD = -1;
constexpr int STATUS_OPTIMISATION_LINE = -2, STATUS_OPTIMISATION_FIELD = -3;
// Covers the 32 bytes of counts and the first entry of the slot list; the other slots do not
// change after the first writing.
constexpr uint32_t BLOCK_REWRITTEN_BYTES = 36;

// What the simulations store into.
struct series_store {
  bool active = false;
  uint32_t saved_times = 0;
  uint32_t stored = 0;
  // True until the running simulation has stored its first saved time, when the one-value slots
  // are taken as well.
  bool first_store = true;
  std::vector<float> singles;  // parameters and other one-value slots
  // One series after another: with 11 saved times, series 2 at time index 3 lies at 2 * 11 + 3 =
  // 25.
  std::vector<float> series;   // series slots, saved_times each
} store;

double min_of(const sens_param& p) { return sens_argument_value(p.args[0]); }
double max_of(const sens_param& p) { return sens_argument_value(p.args[1]); }
// A parameter with an empty range, or a vector without a positive step, keeps its constant and
// adds nothing to the number of simulations.
bool varies(const sens_param& p) {
  return max_of(p) > min_of(p) && (p.code != SENS_VECTOR || sens_argument_value(p.args[2]) > 0);
}
void set_constant(const sens_param& p, double value) {
  if (p.slot >= 0 && p.slot < sim_slot_count) sim_values[p.slot] = float(value);
}
float constant_of(const sens_param& p) {
  return p.slot >= 0 && p.slot < sim_slot_count ? sim_values[p.slot] : na_value();
}

// Both factors of the products passed here fit 32 bits, so the product fits 64 and can be capped
// afterwards instead of wrapping to a small count.
uint32_t saturated(uint64_t n) { return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(n); }

// How the parameters get their values, simulation by simulation.
class chooser {
 public:
  explicit chooser(std::vector<sens_param>& params) : params_(params) {}

  // The number of simulations of the series.
  uint32_t count(uint32_t header_count) {
    const int32_t kind = sens_settings.sampling;
    // When all parameters are vectors, their steps fix the size of the series and the header's
    // count is ignored.
    bool all_vectors = true;
    for (const sens_param& p : params_) all_vectors = all_vectors && p.code == SENS_VECTOR;
    if ((kind == SENS_MULTIVARIATE || kind == SENS_UNIVARIATE) && all_vectors) {
      // Univariate sampling adds the step counts, multivariate multiplies them: vectors of 3 and 2
      // steps give 5 or 6 simulations.
      uint64_t total = kind == SENS_UNIVARIATE ? 0 : 1;
      bool first = true;
      for (sens_param& p : params_) {
        if (!varies(p)) continue;
        // The half rounds off errors in the division: 0 to 10 by 2.5 gives 4 + 1.5, so 5 values.
        // The cap keeps the conversion to an integer defined.
        const double steps = std::floor((max_of(p) - min_of(p)) / sens_argument_value(p.args[2]) + 1.5);
        const uint64_t n = steps > 0 ? uint64_t(std::min(steps, 4294967295.0)) : 0;
        total = kind == SENS_UNIVARIATE ? total + n : saturated(total * n);
        if (kind == SENS_MULTIVARIATE) {
          set_constant(p, min_of(p));
          // The odometer advances before it sets a value, so the first varying parameter starts
          // one step early to make the first simulation use all minimums.
          p.counter = first ? -1 : 0;
          first = false;
        }
      }
      odometer_ = kind == SENS_MULTIVARIATE;
      return saturated(total);
    }
    if (kind == SENS_GRID) {
      // For a grid the header's count is the number of points per parameter: 3 points and two
      // varying parameters make 9 simulations.
      uint64_t total = 1;
      for (const sens_param& p : params_)
        if (varies(p)) total = saturated(total * header_count);
      points_ = header_count;
      return uint32_t(total);
    }
    return header_count;
  }

  // Gives the parameters their values of simulation `i`; false ends the
  // series.
  bool choose(uint32_t i, uint32_t simulations) {
    switch (sens_settings.sampling) {
      case SENS_UNIVARIATE: return univariate();
      case SENS_LATIN_HYPERCUBE: return latin(i, simulations);
      case SENS_GRID: return grid(i);
      case SENS_FILE: return false;  // read by the series itself
      default: break;
    }
    // Otherwise values are drawn independently. Vectors among them wrap, because here the header's
    // count and not the vectors sets the length.
    if (odometer_) return odometer();
    for (sens_param& p : params_)
      if (varies(p)) set_constant(p, sens_draw_value(p, 1));
    return true;
  }

 private:
  // Counts through all combinations with the first parameter fastest. For A from 1 to 2 and B from
  // 0 to 1, both by 1, the pairs are (1,0), (2,0), (1,1), (2,1). After that both have gone back to
  // their minimum and false ends the series.
  bool odometer() {
    for (sens_param& p : params_) {
      if (!varies(p)) continue;
      ++p.counter;
      const double value = min_of(p) + p.counter * sens_argument_value(p.args[2]);
      if (value <= sens_vector_limit(p)) {
        set_constant(p, value);
        return true;
      }
      p.counter = 0;
      set_constant(p, min_of(p));
    }
    return false;
  }

  // Varies one parameter per simulation while the others keep their base value. A vector holds its
  // turn until its last step; other distributions pass it on after one draw.
  bool univariate() {
    size_t turn = 0;
    if (varied_ >= 0) {
      sens_param& last = params_[size_t(varied_)];
      // The base value must be back before the next parameter is chosen, or two parameters would
      // differ from their base at once.
      set_constant(last, base_);
      const bool keeps_turn = last.code == SENS_VECTOR && last.counter != -1;
      turn = size_t(varied_) + (keeps_turn ? 0 : 1);
    }
    int64_t chosen = -1;
    for (size_t k = turn; k < params_.size() && chosen < 0; ++k)
      if (max_of(params_[k]) > min_of(params_[k])) chosen = int64_t(k);
    // Past the end of the list the turn goes round to the first parameter that can still vary.
    // Vectors with the counter at -1 are left out here, so a series of vectors alone ends when the
    // last one is done.
    for (size_t k = 0; k < params_.size() && chosen < 0; ++k)
      if (max_of(params_[k]) > min_of(params_[k]) && params_[k].counter >= 0) chosen = int64_t(k);
    if (chosen < 0) return false;
    sens_param& p = params_[size_t(chosen)];
    varied_ = chosen;
    base_ = constant_of(p);
    set_constant(p, sens_draw_value(p, 0));
    return true;
  }

  // Each stratum is used once per parameter: a random one of those left is taken and removed, so
  // the values of different parameters are paired at random.
  bool latin(uint32_t i, uint32_t simulations) {
    for (sens_param& p : params_) {
      if (!varies(p)) continue;
      if (i == 0) build_strata_table(p, simulations);
      const size_t remaining = p.strata.size();
      if (remaining == 0) return false;
      size_t at = size_t(random_draw(RANDOM_SENSITIVITY, p.seed) * double(remaining));
      // Guards the index in case the product rounds up to the number of strata left.
      at = std::min(at, remaining - 1);
      set_constant(p, p.strata[at]);
      p.strata.erase(p.strata.begin() + std::ptrdiff_t(at));
    }
    return true;
  }

  // Counts through the grid like an odometer. With 3 points, simulations 0 to 2 step the first
  // parameter through its strata; at 3 it returns to stratum 0 and the carry moves the second to
  // stratum 1.
  bool grid(uint32_t i) {
    bool carry = i > 0;
    for (sens_param& p : params_) {
      if (!varies(p)) continue;
      if (i == 0) {
        build_strata_table(p, points_);
        p.counter = 0;
      } else if (carry) {
        ++p.counter;
        carry = uint32_t(p.counter) >= points_;
        if (carry) p.counter = 0;
      }
      if (p.strata.empty()) return false;
      set_constant(p, p.strata[size_t(p.counter) % p.strata.size()]);
    }
    return true;
  }

  std::vector<sens_param>& params_;
  bool odometer_ = false;
  uint32_t points_ = 0;
  int64_t varied_ = -1;
  float base_ = 0;
};

// File sampling: the next line of the data file gives the parameters their
// values in list order, tab-separated; a field that does not read keeps the
// value. False at the end of the file.
bool read_sampling_line() {
  sens_settings_t& s = sens_settings;
  // Lines are read only while the data file is the current input; otherwise the series ends as at
  // the end of the file.
  if (!s.data_file_open || input_depth() != s.data_depth || !input_next_line(1, 0)) return false;
  const std::string line = input_line();
  size_t at = 0;
  for (const sens_param& p : s.params) {
    double value = 0;
    if (std::sscanf(line.c_str() + at, "%lg", &value) == 1) set_constant(p, value);
    size_t tab = line.find('\t', at);
    // A line with fewer fields leaves the remaining parameters as they are.
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return true;
}

// Can be called repeatedly: the cleared flag keeps a second call from popping an input that
// belongs to someone else.
void close_sampling_data() {
  sens_settings_t& s = sens_settings;
  if (s.data_file_open && input_depth() == s.data_depth) input_file_pop();
  s.data_file_open = false;
}

// The block's head as it stands: counts, data start and the slot list.
std::vector<uint8_t> block_head(uint32_t simulations, uint32_t data_start) {
  const sens_save_index& index = sens_settings.index;
  std::vector<uint8_t> head(SENS_BLOCK_HEAD_BYTES + 4 * index.slots.size(), 0);
  put_le32(head.data(), simulations);
  put_le32(head.data() + 4, store.saved_times);
  put_le32(head.data() + 8, data_start);
  put_le32(head.data() + 12, store.stored);
  put_le16(head.data() + 24, index.parameters);
  put_le16(head.data() + 26, index.singles);
  put_le16(head.data() + 28, index.series);
  put_le16(head.data() + 30, store.first_store ? 1 : 0);
  for (size_t k = 0; k < index.slots.size(); ++k) put_le32(head.data() + 32 + 4 * k, uint32_t(index.slots[k]));
  return head;
}

bool write_at(int handle, int64_t position, const void* bytes, size_t length) {
  // Buffered output must reach the file before the position moves. Success leaves the position
  // just behind the bytes written, which is where the first record has to follow the head.
  if (run_buffer_flush(handle) != 1 || vfile_seek(handle, position, 0) != position) return false;
  return vfile_write(handle, bytes, int32_t(length)) == int32_t(length);
}

bool append(int handle, const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  for (size_t k = 0; k < values.size(); ++k) put_le32(bytes.data() + 4 * k, std::bit_cast<uint32_t>(values[k]));
  return bytes.empty() || vfile_write(handle, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

// What is left of a simulation that a fault or an abandoning error ended:
// the values stored once more, the rest of every series missing, and the
// time and parameter values reported.
void finish_failed_simulation() {
  const float time = sim_values ? sim_values[0] : na_value();
  // With 11 saved times and a failure after 4, the state at the failure is stored as the fifth,
  // and the last six become NA. The record thus keeps its full size and later records stay in
  // place.
  if (store.stored < store.saved_times) sens_store_saved_values();
  report_numbered(LEVEL_PLAIN, MSG_SIMULATION_FAILED, double(time));
  report_message(LEVEL_PLAIN, "with sensitivity parameters:");
  for (const sens_param& p : sens_settings.params)
    report_message(LEVEL_PLAIN, "%s = %g", value_offset_name(sim_model, p.slot), double(constant_of(p)));
  const size_t series = sens_settings.index.series;
  for (size_t j = 0; j < series; ++j)
    for (uint32_t t = store.stored; t < store.saved_times; ++t) store.series[j * store.saved_times + t] = na_value();
  store.stored = store.saved_times;
}

// Runs one simulation of the series; its values are in the store after.
void run_one_simulation() {
  store.first_store = true;
  store.stored = 0;
  // Clears what the previous simulation left, so a time that is not reached reads as NA and not as
  // an old value.
  std::fill(store.series.begin(), store.series.end(), na_value());
  int r = 0;
  try {
    sim_fault_trap trap;
    r = run_simulation('S');
  } catch (const engine_recovery& recovery) {
    // Only a recoverable error turns into a failed simulation, after which the series goes on.
    // Other levels pass through to the caller.
    if (recovery.level != LEVEL_RECOVER) throw;
    sim_fault_raised = false;
    fpu_reset();
    r = -1;
  }
  if (r < 0) {
    if (store.first_store) store.stored = 0;
    finish_failed_simulation();
  }
  run_phase = 4;
  reset_random_streams(1);
}

}  // namespace

// Takes the current sim_values as the next saved time. It does nothing unless a series is writing
// a run, so an optimiser's series stores nothing.
void sens_store_saved_values() {
  if (!store.active) return;
  const sens_save_index& index = sens_settings.index;
  if (store.first_store) {
    for (size_t k = 0; k < index.singles; ++k) {
      const int32_t slot = index.slots[k];
      store.singles[k] = slot < sim_slot_count ? sim_values[slot] : na_value();
    }
    store.stored = 0;
    store.first_store = false;
  }
  // One saved time too many would write into the next series, or past the buffer for the last one,
  // so it is reported and dropped.
  if (store.stored >= store.saved_times) {
    report_numbered(LEVEL_ERROR, MSG_SAVED_TIMES);
    return;
  }
  for (size_t j = 0; j < index.series; ++j) {
    const int32_t slot = index.slots[index.singles + j];
    store.series[j * store.saved_times + store.stored] = slot < sim_slot_count ? sim_values[slot] : na_value();
  }
  ++store.stored;
}

namespace {
uint32_t last_series_size = 0;
}  // namespace

uint32_t sensitivity_series_size() { return last_series_size; }

// A null `out` means a series for the optimiser: nothing is stored or written, and the constants
// get their former values back. Returns 1 when the series ran through, or -1 when it could not
// start, was stopped or failed to write.
int run_sensitivity_series(run_file_out* out) {
  sens_settings_t& s = sens_settings;
  const sens_save_index& index = s.index;
  const bool optimisation = out == nullptr;
  if (!optimisation && (!index.built || out->handle < 0)) return -1;

  int64_t block_at = 0;
  uint32_t data_start = 0;
  // Whatever ends the series, the warning filter comes back, the data file
  // is closed and nothing stores into the buffers any more.
  struct series_scope {
    int8_t quiet = message_quiet;
    ~series_scope() {
      message_quiet = quiet;
      store.active = false;
      close_sampling_data();
    }
  } scope;
  std::vector<float> remembered;
  store = series_store{};
  if (!optimisation) {
    sens_series_running = true;
    store.active = true;
    // The count comes from the run file's header and fixes the size of the series buffer and of
    // the records.
    store.saved_times = get_le32(out->header + RFH_SAVED_TIMES);
    store.singles.assign(index.singles, na_value());
    store.series.assign(size_t(index.series) * store.saved_times, na_value());
    block_at = get_le32(out->header + RFH_KIND_BLOCK);
    data_start = uint32_t(block_at + SENS_BLOCK_HEAD_BYTES + 4 * int64_t(index.slots.size()));
    std::vector<uint8_t> head = block_head(0, data_start);
    if (!write_at(out->handle, block_at, head.data(), head.size())) {
      report_numbered(LEVEL_ERROR, MSG_BLOCK_NOT_WRITTEN);
      return -1;
    }
    progress_status(STATUS_FIELD, "");
    if (!s.show_warnings) message_quiet = 1;
  } else {
    for (const sens_param& p : s.params) remembered.push_back(constant_of(p));
  }
  stop_request = 0;
  for (sens_param& p : s.params) p.counter = 0;
  sim_payoff = 0;
  // The stream is reseeded for each series and its first draw is thrown away.
  reseed_random_streams(RANDOM_SENSITIVITY);
  (void)random_draw(RANDOM_SENSITIVITY, 0);

  uint32_t header_count = s.simulations;
  if (s.count_slot >= 0 && s.count_slot < sim_slot_count) {
    // Rounds to the nearest whole number: 99.6 becomes 100. Values that are still not above zero
    // give no simulations.
    const double v = double(sim_values[s.count_slot]) + 0.5;
    header_count = v > 0 ? saturated(uint64_t(std::min(v, 4294967295.0))) : 0;
  }
  int result = 1;
  bool write_failed = false;
  uint32_t complete = 0;
  if (s.sampling == SENS_FILE && optimisation) {
    report_message(LEVEL_ERROR, "Sensitivity input from File type not yet supported for stochastic optimization.");
    result = -1;
  } else {
    chooser choose(s.params);
    uint32_t simulations = s.sampling == SENS_FILE ? 1 : choose.count(header_count);
    for (uint32_t i = 0; i < simulations; ++i) {
      if (s.sampling == SENS_FILE) {
        if (!read_sampling_line()) break;
        // The number of data lines is unknown, so the limit stays one ahead of the loop until a
        // line cannot be read.
        simulations = i + 2;
      } else if (!choose.choose(i, simulations)) {
        break;
      }
      const std::string status = s.sampling == SENS_FILE
                                     ? format_text(message_text(MSG_FILE_PROGRESS), int(i + 1))
                                     : format_text(message_text(MSG_PROGRESS), int(i + 1), int(simulations));
      if (optimisation) {
        // Beside the optimisation's own progress.
        progress_status(STATUS_OPTIMISATION_FIELD, "%s", status.c_str());
        progress_status(STATUS_OPTIMISATION_LINE, "in optimization %d with payoff %g",
                        int(optimiser_state.simulation_count), optimiser_state.payoff_value);
      } else {
        progress_status(STATUS_FIELD, "%s", status.c_str());
      }
      // A stop request during a simulation is asked about before the next one starts. A yes ends
      // the series with -1, but the simulations done so far are still counted and kept.
      if (stop_request) {
        if (ask_yes_no("%s", message_text(MSG_SERIES_STOP_QUESTION))) {
          result = -1;
          break;
        }
      }
      stop_request = 0;
      run_one_simulation();
      if (optimisation) {
        ++complete;
        continue;
      }
      if (store.stored != store.saved_times) report_numbered(LEVEL_ERROR, MSG_SAVED_TIMES);
      if (!append(out->handle, store.singles) || !append(out->handle, store.series)) {
        write_failed = true;
        result = -1;
        break;
      }
      // Counted only after the whole record is written. If the 58th fails, the head says 57 and
      // the broken record behind them is ignored.
      ++complete;
    }
  }
  close_sampling_data();
  progress_status(optimisation ? STATUS_OPTIMISATION_FIELD : STATUS_FIELD, "");
  last_series_size = complete;

  if (optimisation) {
    for (size_t k = 0; k < s.params.size() && k < remembered.size(); ++k) set_constant(s.params[k], remembered[k]);
    return result;
  }
  // Only complete simulations count; the header is rewritten and the file
  // closed before a failure is reported, so that the file stays readable.
  store.active = false;
  std::vector<uint8_t> head = block_head(complete, data_start);
  const size_t rewritten = std::min<size_t>(BLOCK_REWRITTEN_BYTES, head.size());
  bool closed = false;
  // Rewriting and closing run under recovery, so that an error raised in them still leads to the
  // file being dropped below.
  int level = run_with_error_recovery([&] {
    if (!write_at(out->handle, block_at, head.data(), rewritten)) write_failed = true;
    closed = close_run_file_out(*out);
  });
  if (level != 0 || !closed) {
    drop_run_file_out(*out);
    write_failed = true;
  }
  // The filter is lifted before the report, which it might otherwise hold back.
  message_quiet = scope.quiet;
  if (write_failed) {
    // The recovery wrapper ends the error here, so the caller gets -1 instead of an exception.
    run_with_error_recovery([] { report_numbered(LEVEL_RECOVER, MSG_BLOCK_NOT_WRITTEN); });
    return -1;
  }
  return result;
}

// Writes the current run as the base of the file, then lets the series add its block. Returns 0 on
// success and -1 on failure.
int write_sensitivity_run(const char* run_name) {
  run_file_out out;
  if (!write_run_file_kept_open(out, run_name, current_run_store)) return -1;
  // Freed only once its content has been written to the file.
  free_run_store();
  try {
    return run_sensitivity_series(&out) < 0 ? -1 : 0;
  } catch (...) {
    // An error that leaves the series would otherwise leave the run file open; it is dropped and
    // the error passed on.
    drop_run_file_out(out);
    throw;
  }
}
