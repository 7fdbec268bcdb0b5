// The run request: from the model's run options to a finished run.
#include "engine/simulation/sim_run.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/equations/interpreter.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/outside_data.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/prediction_errors.h"
#include "engine/simulation/run_inputs.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_protected.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/run_resume_states.h"

namespace {

constexpr int MSG_POSTPROCESS = 1078;
constexpr int MSG_PREPROCESS = 1096;
constexpr int COMMAND_FILE_MODE = 2;
constexpr int MSG_SENSITIVITY_INCOMPLETE = 1097;
constexpr int MSG_SENSITIVITY_IN_GAME = 1098;
constexpr int MSG_PREPARING = 1099;
constexpr int MSG_BASE_RUN_NOT_LOADED = 1101;
constexpr int MSG_FAULT_PREPARING = 1103;
constexpr int MSG_CANNOT_RUN = 1109;
constexpr int MSG_OPTIMIZER_CONTROL = 1110;
constexpr uint32_t RUN_MESSAGE_LIMIT = 128;

constexpr int RESULT_DONE = 1;
constexpr int RESULT_NOT_SET_UP = 7;
constexpr int RESULT_FAILED = 50;

// Runs a pre- or post-process command file through the command language,
// when it is bound.
void run_command_file_of(const std::string& file, int message) {
  if (file.empty() || !command_links.run_command_file) return;
  report_numbered(LEVEL_PLAIN, message, file.c_str());
  command_links.run_command_file(file.c_str(), COMMAND_FILE_MODE);
}

// The fault that ended the run, reported only once the run has ended: the
// level-8 report may return to the command level, and by then the run file
// is written and the model has its own vectors. True when there was one.
bool report_pending_fault() {
  if (!sim_run_fault.pending) return false;
  sim_run_fault.pending = false;
  report_numbered(LEVEL_RECOVER, MSG_STOPPED_BY_ERROR, double(sim_run_fault.time));
  return true;
}

// Whether a base taken at `taken` (NA: its final state) is the one wanted at
// `wanted`.
bool same_base_time(float taken, double wanted) {
  const float w = static_cast<float>(wanted);
  return is_na(taken) ? is_na(w) : !is_na(w) && taken == w;
}

int not_set_up() {
  end_run();
  end_run_kalman();
  return RESULT_NOT_SET_UP;
}

// The data runs of a comma-separated list, blanks trimmed.
std::vector<std::string> data_run_names(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(at, comma - at);
    size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
    if (first != std::string::npos) names.push_back(name.substr(first, last - first + 1));
    at = comma + 1;
  }
  return names;
}

// The inputs read before the run under the run request's own recovery point:
// the Time Bases, the lookups' start state and the data runs. The base run,
// the change files and the payoff definition are read apart.
bool read_inputs(const std::string& data_files) {
  try {
    sim_fault_trap trap;
    setup_time_bases(sim_model);
    prepare_lookup_records();
    sim_dt = sim_values[sim_fixed_slots.time_step];
    sim_initial_time = sim_values[sim_fixed_slots.initial_time];
    sim_final_time = sim_values[sim_fixed_slots.final_time];
    sim_saveper = sim_values[sim_fixed_slots.saveper];
    std::vector<std::string> names = data_run_names(data_files);
    std::vector<const char*> pointers;
    for (const std::string& name : names) pointers.push_back(name.c_str());
    std::vector<int32_t> flags(names.size(), 0);
    reset_missing_data_warnings();
    if (sheet_data_loader && !sheet_data_loader(sim_model, 1)) {
      // The series read so far are dropped with the failed preparation.
      free_data_variables();
      if (!sim_errors_reported()) report_numbered(LEVEL_ERROR, MSG_FAULT_PREPARING);
      return false;
    }
    // Series read by the data link count as a data source of their own.
    add_outside_data_variables();
    if (!load_data_variables(pointers.data(), flags.data(), int32_t(names.size()), 0)) {
      if (!sim_errors_reported()) report_numbered(LEVEL_ERROR, MSG_FAULT_PREPARING);
      return false;
    }
    return true;
  } catch (const engine_recovery& r) {
    if (r.level != LEVEL_RECOVER) throw;
    sim_fault_raised = false;
    fpu_reset();
    report_numbered(LEVEL_ERROR, MSG_FAULT_PREPARING);
    return false;
  }
}

int run_request(run_options& options, int mode, int initial_only) {
  error_log_control(LOG_APPEND);
  run_command_file_of(options.preprocess_commands, MSG_PREPROCESS);
  char kind = 'R';
  kalman_on = 0;
  clear_run_payoff();
  stop_request = 0;
  reset_message_counts();
  reset_run_keep_flags();
  if (!options.optimise) message_error_limit = message_warning_limit = RUN_MESSAGE_LIMIT;
  integration_method = options.integration_method;

  std::string sensitivity_control, save_list;
  if (options.sensitivity) {
    if (options.sensitivity_control.empty() || options.sensitivity_save_list.empty())
      report_numbered(LEVEL_ERROR, MSG_SENSITIVITY_INCOMPLETE);
    else if (game_state != 0)
      report_numbered(LEVEL_ERROR, MSG_SENSITIVITY_IN_GAME);
    else {
      sensitivity_control = options.sensitivity_control;
      save_list = options.sensitivity_save_list;
    }
  } else {
    save_list = options.save_list;
  }
  // A sensitivity run's block follows the run data of a whole run file; a
  // game's run file is written whole at the end of each interval.
  direct_write = flexitune_state == 0 && game_state == 0 && sensitivity_control.empty() ? options.minimal_memory : 0;

  // A run based on a stored run starts from that run's values at the resume
  // time (its final state without one), taken into the working copies unless
  // they already hold it at that time or the stored working values are kept:
  // a resume time given after the base was taken loads it again, so the
  // order of the two commands does not matter.
  // A continuing game starts from its stored state instead.
  if (game_state != 2 && !options.base_run.empty() && !options.keep_stored_values) {
    run_working_copies* changes = run_changes();
    const double at =
        options.resume && !is_na(options.resume_time) ? double(options.resume_time) : double(na_value());
    if (!changes || changes->based_on != options.base_run || !same_base_time(changes->based_at, at)) {
      if (!changes) copy_run_working_values(0);
      if (load_base_run_into_changes(options.base_run.c_str(), at) != 1) {
        close_unkept_runs(0);
        report_numbered(LEVEL_ERROR, MSG_BASE_RUN_NOT_LOADED, options.base_run.c_str());
        end_run();
        message_error_limit = message_warning_limit = 0;
        return RESULT_NOT_SET_UP;
      }
    }
  }
  // The change files go into the working copies before the run's code is
  // laid out from them; a game going on reads its files up to its time.
  if (!read_run_change_files(options)) {
    end_run();
    message_error_limit = message_warning_limit = 0;
    return RESULT_NOT_SET_UP;
  }
  prepare_run(mode, sensitivity_control.c_str(), options.keep_stored_values, save_list.c_str());
  if (sim_errors_reported()) {
    end_run();
    message_error_limit = message_warning_limit = 0;
    return RESULT_NOT_SET_UP;
  }
  const std::string run_name = options.run_name;
  if (options.optimise) kind = 'O';
  if (options.resume) resume_run = 1;
  if (options.kalman) kalman_on = 1;
  if (const run_working_copies* changes = run_changes(); changes && changes->resume) resume_run = 1;
  // A resume goes on with its base's records and random streams, or does
  // not start.
  if (resume_run && game_state == 0 && !take_resume_states()) return not_set_up();
  if (mode < 3) sim_status_update(MSG_PREPARING, double(sim_values[0]));
  if (stop_request < 0 || sim_errors_reported()) return not_set_up();

  if (!read_inputs(options.data_files)) return not_set_up();
  message_level_counts[LEVEL_ERROR] = 0;
  if (!read_run_payoff(options, kind, data_run_names(options.data_files))) {
    close_unkept_runs(0);
    return not_set_up();
  }
  close_unkept_runs(0);
  if (compute_derived_data() == 0) return not_set_up();
  if (!prepare_run_kalman()) return not_set_up();
  if (sim_errors_reported()) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_RUN);
    return not_set_up();
  }

  if (game_state == 2 && !game_prepare_interval(run_name.c_str())) {
    close_unkept_runs(0);
    return not_set_up();
  }

  int r;
  if (initial_only) {
    r = simulate_protected(mode, run_name.c_str(), sensitivity_control.c_str(), 1);
    if (r < 0) {
      end_run();
      report_pending_fault();
      return r;
    }
    return RESULT_DONE;  // the run stays prepared
  }
  if (kind == 'O') {
    if (read_optimizer_control(options.optimiser_control.c_str(), run_name.c_str()) < 0) {
      report_numbered(LEVEL_PLAIN, MSG_OPTIMIZER_CONTROL);
      return not_set_up();
    }
    // A stochastic payoff runs the sensitivity series at every evaluation:
    // the request starts again once as a sensitivity run, so that the
    // sensitivity control and its save list are read.
    if (optimizer_settings.sto && !options.sensitivity) {
      end_run();
      end_run_kalman();
      options.sensitivity = 1;
      const int restarted = run_request(options, 0, 0);
      options.sensitivity = 0;
      return restarted;
    }
    // Every evaluation reuses this prepared run: its code, arena and data.
    if (run_optimizer(options.optimiser_control.c_str()) == 0) {
      end_run();
      end_run_kalman();
      return RESULT_FAILED;
    }
  }
  // A run that cannot create its prediction error files goes on without them.
  if (mode < 3) open_prediction_error_files(run_name, prediction_error_file_count(options, kind == 'R' && kalman_on));
  const bool step_files = prediction_error_files_open();
  r = simulate_protected(mode, run_name.c_str(), sensitivity_control.c_str(), 0);
  close_prediction_error_files();
  // The fit report of a calibration follows the final run of a search, and
  // every run that wrote prediction errors.
  if ((kind == 'O' || step_files) && r >= 0 && run_payoff.calibration_count > 0 && !sim_run_fault.pending)
    write_fit_statistics(run_name.c_str());
  end_run();
  end_run_kalman();
  if (report_pending_fault()) return RESULT_FAILED;
  if (r < 0) return RESULT_FAILED;
  run_command_file_of(options.postprocess_commands, MSG_POSTPROCESS);
  return RESULT_DONE;
}

// Ends the run that an exception not of the engine's own interrupted, and
// says why: 1063 when memory ran out, else 1093 with the time reached.
void abandon_run_after(std::exception_ptr exception) {
  double time = sim_values ? double(sim_values[0]) : double(sim_time);
  if (direct_run_file_open()) discard_direct_run_file();
  if (run_phase != 0) end_run();
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    report_numbered(LEVEL_ERROR, MSG_STORE_FULL);
  } catch (...) {
    report_numbered(LEVEL_ERROR, MSG_STOPPED_BY_ERROR, time);
  }
}

}  // namespace

int simulate_setup_and_run(run_options& options, int mode, int initial_only) {
  try {
    return run_request(options, mode, initial_only);
  } catch (const engine_recovery&) {
    // A message that returns to an outer recovery point leaves no run behind.
    if (run_phase != 0) end_run();
    throw;
  } catch (...) {
    // Anything else (memory that could not be had, a fault of a library)
    // ends the run as a failure: a run left prepared would hold the engine
    // busy for good.
    abandon_run_after(std::current_exception());
    return RESULT_FAILED;
  }
}
