// Flexitune: the first run, the re-runs on the prepared run, and the end.
#include "engine/simulation/flexitune.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/report.h"
#include "engine/foundation/run_file_format.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_protected.h"
#include "engine/simulation/sim_run.h"
#include "engine/simulation/tool_windows.h"

uint8_t flexitune_no_auto = 0;
uint8_t flexitune_change_waiting = 0;

// The run file writer (run_file.h, whose run summary variable clashes with
// run control's accessor of the same name).
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);
void release_run_file_rooms();

bool flexitune_holds_suspended = false;

namespace {

constexpr int MSG_SAVE_LIST = 2258;
constexpr int MSG_FIRST_RUN_FAULT = 1087;
constexpr uint8_t PHASE_BETWEEN_RERUNS = 3;

// The run name the re-runs write under, kept from the start.
std::string rerun_name;
// A request is being carried out.
bool busy = false;
// Whether a complete re-run has collected series.
bool have_series = false;
// Counts the re-runs.
uint32_t rerun_count = 0;
// A request made while another was carried out, made again after it.
constexpr int NO_REQUEST = -100;
int pending_request = NO_REQUEST;
// The first run of Flexitune is being made.
bool starting = false;
// The series handed out by pointer, per slot, until the next re-run: the
// time axis and the values of each slot asked for.
std::vector<float> time_axis;
std::vector<std::vector<float>> handed_out;

void forget_handed_out() {
  time_axis.clear();
  handed_out.clear();
}

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// One re-run on the prepared run from the working copies. write 0: no run
// file; 1 and 2: the run file written and listed; -1: written, then the
// prepared run ended. 1, or -1 when the re-run was abandoned.
int rerun(int write) {
  ++rerun_count;
  stop_request = 0;
  recycle_run_store();
  have_series = false;
  forget_handed_out();
  if (const run_working_copies* c = run_changes())
    if (c->values.size() >= size_t(sim_slot_count))
      std::memcpy(sim_values, c->values.data(), sizeof(float) * size_t(sim_slot_count));
  prepare_lookup_records();
  const int8_t quiet = message_quiet;
  int r = 0;
  run_phase = 5;
  try {
    sim_fault_trap trap;
    message_quiet = 1;
    r = run_simulation('R');
    if (r == 0) r = 1;
  } catch (const engine_recovery& recovery) {
    message_quiet = quiet;
    if (recovery.level != LEVEL_RECOVER) throw;
    sim_fault_raised = false;
    fpu_reset();
    r = 1;
  }
  message_quiet = quiet;
  if (sim_finished_callback) sim_finished_callback(0);
  reset_random_streams(0);
  run_phase = PHASE_BETWEEN_RERUNS;
  if (write != 0 && (r >= 0 || write == -1)) {
    // The file is finished on the layer's writer thread while the host
    // draws the re-run from memory; whatever opens it waits for it, and
    // the run list takes the run's times from memory rather than from it.
    int written;
    {
      vfile_background_writes in_background;
      written = write_run_file(rerun_name.c_str(), current_run_store, 0);
    }
    // The end waits for its file and lets go of the memory the re-runs'
    // files were gathered in; a move learns of the last one's failure.
    if (write == -1) {
      vfile_wait_background(0);
      release_run_file_rooms();
    }
    if (!vfile_background_outcome()) report_numbered(LEVEL_ERROR, MSG_RUN_WRITE_SHORT);
    if (written >= 0) {
      displayed_run_times times;
      const bool known = live_run_times(&times);
      add_displayed_run((rerun_name + ".qdf").c_str(), 0, 1, known ? &times : nullptr);
    }
  }
  have_series = r >= 0 && current_run_store != nullptr;
  if (have_series && sim_output_links.interactive_rerun_done) sim_output_links.interactive_rerun_done();
  if (write == -1) {
    have_series = false;
    forget_handed_out();
    flexitune_state = 0;
    end_run();
    run_phase = 0;
    return 1;
  }
  return r;
}

// After a re-run every remembered tool window shows it: a window that a
// command filled (a table, a text tool, a graph definition) has its command
// run again into it, unless the re-run wrote no run file; the others (a
// sketch view) are told to update.
void refresh_tool_windows(int request) {
  std::vector<remembered_tool_window> windows = remembered_tool_windows();
  for (const remembered_tool_window& entry : windows) {
    if (!entry.window) continue;
    if (request != 0 && !entry.text.empty()) {
      rerun_tool_window(entry);
    } else {
      notify_output_windows(entry.window, NOTIFY_OUTPUT_REFRESH);
    }
  }
}

}  // namespace

int start_interactive_run(run_options& options) {
  if (!options.save_list.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_SAVE_LIST);
    return 0;
  }
  if (!ensure_run_changes(0)) return 0;
  flexitune_change_waiting = 0;
  rerun_name = options.run_name;
  flexitune_state = 1;
  // The run is prepared once, with its initial values; the re-runs reuse it.
  int prepared = simulate_setup_and_run(options, 0, 1);
  if (prepared != 1 || run_phase < 4) {
    flexitune_state = 0;
    if (run_phase != 0) end_run();
    return 0;
  }
  flexitune_state = 2;
  busy = starting = true;
  interactive_request_in_progress = 1;
  int r;
  try {
    r = rerun(1);
  } catch (...) {
    busy = starting = false;
    interactive_request_in_progress = 0;
    throw;
  }
  busy = starting = false;
  interactive_request_in_progress = 0;
  const int pending = pending_request;
  pending_request = NO_REQUEST;
  if (r < 0 || sim_run_fault.pending) {
    report_numbered(LEVEL_ERROR, MSG_FIRST_RUN_FAULT);
    flexitune_state = 0;
    end_run();
    return 0;
  }
  // The memory the moves' runs and files fill is made now, while the start
  // takes its time anyway: a margin over the first run's values (a move's
  // run may change more of them than the model's own) and the rooms the
  // files gather in, which the writer thread has had no time to make when
  // the first moves come at once. Those moves then fault in nothing.
  keep_store_values_ahead();
  vfile_make_background_rooms();
  // A slider moved during the first run.
  if (pending != NO_REQUEST) interactive_run_request(pending);
  return 1;
}

int interactive_run_request(int request) {
  if (flexitune_state != 2) return 0;
  // A request made while one is carried out (a slider moved while a status
  // update of the re-run let the host run): the running re-run is abandoned
  // at its next saving time and the request is made again once it has
  // ended. A re-run without a run file is not worth the wait.
  if (busy) {
    if (request == 0) return 0;
    // The first run is never abandoned: Flexitune needs it whole.
    if (!starting) stop_request = 3;
    if (pending_request == NO_REQUEST || request == -2) pending_request = request;
    return 1;
  }
  int r = 0;
  for (;;) {
    if (request == 0 && !have_series) request = 1;
    busy = true;
    interactive_request_in_progress = 1;
    try {
      r = request == -2 ? rerun(-1) : rerun(request);
    } catch (...) {
      busy = false;
      interactive_request_in_progress = 0;
      pending_request = NO_REQUEST;
      throw;
    }
    busy = false;
    interactive_request_in_progress = 0;
    if (request == -2) {
      pending_request = NO_REQUEST;
      clear_run_changes();
      return r;
    }
    refresh_tool_windows(request);
    if (pending_request == NO_REQUEST || flexitune_state != 2) break;
    request = pending_request;
    pending_request = NO_REQUEST;
  }
  pending_request = NO_REQUEST;
  return r;
}

int end_interactive_run() {
  if (flexitune_state != 0) interactive_run_request(-2);
  flexitune_state = 0;
  clear_run_changes();
  return 1;
}

void abandon_interactive_run() {
  vfile_wait_background(0);
  release_run_file_rooms();
  if (flexitune_state == 0) return;
  flexitune_state = 0;
  have_series = false;
  forget_handed_out();
  if (run_phase != 0) end_run();
  run_phase = 0;
  clear_run_changes();
}

void interactive_refresh() {
  if (flexitune_state != 2) return;
  if (flexitune_no_auto) {
    flexitune_change_waiting = 1;
    return;
  }
  interactive_run_request(1);
}

int flexitune_command(const command_entry& command, int check_mode) {
  const std::string& sub = command.subcommand;
  const char* first = command.arg(0);
  bool on = !first || !(*first == '0' || name_compare(first, "OFF") == 0);
  bool execute = !check_only(check_mode);
  if (is(sub, "AUTO")) {
    if (execute) flexitune_no_auto = on ? 0 : 1;
    return 1;
  }
  if (is(sub, "GO")) {
    if (!execute) return 1;
    if (flexitune_state != 2) return 0;
    flexitune_change_waiting = 0;
    return interactive_run_request(on ? 1 : 0) >= 0 ? 1 : 0;
  }
  if (is(sub, "RESET")) {
    if (!execute) return 1;
    if (flexitune_state != 2) return 0;
    // Back to the values the model started Flexitune with.
    copy_run_working_values(1);
    return interactive_run_request(2) >= 0 ? 1 : 0;
  }
  // An unknown subcommand fails, so that a sequence does not go on as if it
  // had been carried out.
  if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown FLEXITUNE>%s", sub.c_str());
  return 0;
}

uint32_t interactive_rerun_count() { return rerun_count; }

int flexitune_series_pointers(int32_t slot, const float** times, const float** values) {
  int n = flexitune_series(slot, nullptr, 0);
  if (n <= 0 || slot < 0 || slot >= sim_slot_count) return 0;
  if (time_axis.size() != size_t(n)) {
    time_axis.assign(size_t(n), 0.0f);
    if (flexitune_series(0, time_axis.data(), n) != n) return 0;
  }
  if (handed_out.size() != size_t(sim_slot_count)) handed_out.assign(size_t(sim_slot_count), {});
  std::vector<float>& series = handed_out[size_t(slot)];
  if (series.size() != size_t(n)) {
    series.assign(size_t(n), 0.0f);
    if (flexitune_series(slot, series.data(), n) != n) {
      series.clear();
      return 0;
    }
  }
  *times = time_axis.data();
  *values = series.data();
  return n;
}

int flexitune_series(int32_t slot, float* destination, int32_t capacity) {
  if (flexitune_state != 2 || !have_series) return -1;
  return read_live_run_series(slot, destination, capacity, 0);
}

const char* flexitune_run_name() { return flexitune_state != 0 ? rerun_name.c_str() : nullptr; }
