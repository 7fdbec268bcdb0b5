// The inputs a run request names: change files, payoff definition, Kalman
// filter and sensitivity files.
#include "engine/simulation/run_inputs.h"

#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/kalman_filter.h"
#include "engine/simulation/kalman_params.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_changes.h"

namespace {

constexpr int MSG_CHANGE_FILES_FAILED = 1102;
constexpr int MSG_PAYOFF_EMPTY = 1104;
constexpr int MSG_PAYOFF_ERRORS = 1105;
constexpr int MSG_PAYOFF_UNREADABLE = 1106;
constexpr int MSG_PAYOFF_NEEDED = 1107;
constexpr int MSG_KALMAN_PARAMETERS = 1108;
constexpr int MSG_KALMAN_LOG_WRITTEN = 1057;
constexpr const char* KALMAN_FILE = "kalman.prm";
constexpr int8_t MUTED_WHILE_READING = 20;

// Sets the global message_quiet for the length of a block and puts the former level back on every
// way out of it.
struct quiet_scope {
  int8_t was = message_quiet;
  explicit quiet_scope(int8_t level) { message_quiet = level; }
  ~quiet_scope() { message_quiet = was; }
};

}  // namespace

bool read_run_change_files(const run_options& options) {
  if (options.change_files.empty()) return true;
  // Working copies that already exist are kept and the files read on top of them; the model is
  // copied only when there are none.
  if (!run_changes() && !copy_run_working_values(0)) {
    report_numbered(LEVEL_ERROR, MSG_CHANGE_FILES_FAILED);
    return false;
  }
  // Only errors counted from here on fail the request: with 3 counted before, a total still at 3
  // afterwards passes, and 4 fails even when the reader returns nonzero.
  uint32_t errors = message_level_counts[LEVEL_ERROR];
  int ok = read_change_file(options.change_files.c_str(), options.keep_stored_values || game_state == 2 ? 2 : 0);
  if (ok && message_level_counts[LEVEL_ERROR] == errors) return true;
  report_numbered(LEVEL_ERROR, MSG_CHANGE_FILES_FAILED);
  return false;
}

// The former payoff is cleared first, so a plain run without a definition goes on with none. Kind
// 'R' only warns while kalman_on is off; with the filter on it is as strict as the other kinds.
bool read_run_payoff(const run_options& options, char kind, const std::vector<std::string>& data_runs) {
  clear_run_payoff();
  const bool only_warns = kind == 'R' && !kalman_on;
  if (options.payoff_definition.empty()) {
    if (only_warns) return true;
    report_numbered(LEVEL_ERROR, MSG_PAYOFF_NEEDED);
    return false;
  }
  std::vector<int> runs;
  for (const std::string& name : data_runs) {
    // A run already loaded is used as it is; one that cannot be opened is left out of the list
    // without stopping the request here.
    int run = find_loaded_run(name.c_str());
    if (run < 0) run = open_run_file(name.c_str());
    if (run >= 0) runs.push_back(run);
  }
  uint32_t errors = message_level_counts[LEVEL_ERROR];
  if (!only_warns) {
    int n = read_payoff_file(options.payoff_definition.c_str(), runs);
    if (n > 0 && message_level_counts[LEVEL_ERROR] == errors) return true;
    // Elements read before the failure must not stay behind in the payoff.
    clear_run_payoff();
    report_numbered(LEVEL_ERROR, MSG_PAYOFF_UNREADABLE, options.payoff_definition.c_str());
    return false;
  }
  int n;
  {
    // The block ends before the warnings below, so they are reported at the caller's own quiet
    // level.
    quiet_scope quiet(MUTED_WHILE_READING);
    n = read_payoff_file(options.payoff_definition.c_str(), runs);
  }
  if (n == 0) report_numbered(LEVEL_WARNING, MSG_PAYOFF_EMPTY);
  else if (message_level_counts[LEVEL_ERROR] != errors) report_numbered(LEVEL_WARNING, MSG_PAYOFF_ERRORS);
  message_level_counts[LEVEL_ERROR] = 0;
  return true;
}

bool prepare_run_kalman() {
  if (!kalman_on) return true;
  // The calibration count comes from run_payoff, so read_run_payoff has to come first.
  if (!read_kalman_params(KALMAN_FILE, sim_level_count - 1, run_payoff.calibration_count)) {
    report_numbered(LEVEL_ERROR, MSG_KALMAN_PARAMETERS);
    return false;
  }
  return true;
}

void end_run_kalman() {
  if (!kalman_on) return;
  // Taken before the parameters are cleared, since the closing message depends on it.
  const bool logged = kalman_params.debug != nullptr;
  clear_kalman_params();
  kalman_end_run();
  if (logged) report_numbered(LEVEL_PLAIN, MSG_KALMAN_LOG_WRITTEN);
}
