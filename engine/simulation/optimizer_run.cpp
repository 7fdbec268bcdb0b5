// The optimisation run: the search the control file chose, every point
// measured by one evaluation, the best point booked, the progress listing,
// the trace files and the order of the result files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/equations/random_streams.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_protected.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

// Drives an optimisation from start to finish and supplies the evaluation that the searches and
// the analysis share. run_optimizer brings the starting point within its bounds, writes the result
// files before and after the chosen search, then starts the sensitivity analysis if one is set. To
// measure a point, evaluate_payoff simulates through this pointer, turns a fault into an NA payoff
// and hands the result to record_evaluation. A parameter's slot holds the value being tried, its
// value field the best one so far, and stop_code tells callers that an evaluation was not made.
optimizer_simulate_fn optimizer_simulate = simulate_prepared_run;

namespace {

enum {
  MSG_IMPROVED_IN_SEARCH = 877,
  MSG_DIFFERS_IN_SEARCH = 878,
  MSG_SEARCH_POINT_END = 879,
  MSG_TIE = 880,
  MSG_TIE_MOVED = 881,
  MSG_IMPROVEMENT = 882,
  MSG_BEST_POINT = 883,
  MSG_EVALUATED_POINT = 884,
  MSG_SIMULATIONS = 885,
  MSG_FAULTS = 886,
  MSG_START = 887,
  MSG_PASS = 888,
  MSG_PAYOFF = 889,
  MSG_TRACE_FAULT = 916,
  MSG_TRACE_PAYOFF = 917,
  MSG_FAULT_POINT = 918,
  MSG_SIMULATION_STATUS = 919,
  MSG_BEST_STATUS = 920,
  MSG_ALLOWANCE_USED = 921,
  MSG_STOP_OPTIMIZATION = 922,
  MSG_NOTHING_TO_DO = 923,
  MSG_SENSITIVITY_WITHOUT_PARAMETERS = 924,
  MSG_STOPPED_NO_SENSITIVITY = 925,
  MSG_SWITCH_OFF = 926,
};
constexpr int STATUS_SIMULATIONS = -3;
constexpr int STATUS_BEST = -2;

bool is_na_double(double v) { return is_na(float(v)); }
double single(double v) { return double(float(v)); }

// The files of a run end with it whatever ends it.
struct optimizer_files_owner {
  ~optimizer_files_owner() {
    close_optimizer_files();
    close_optimizer_log();
  }
};

}  // namespace

// Leaves the payoff of one run in optimiser_state. run_phase gets its earlier value back on both
// ways out, so a fault that evaluate_payoff catches does not leave the phase at 5.
void simulate_prepared_run() {
  const uint8_t phase = run_phase;
  run_phase = 5;
  try {
    sim_fault_trap trap;
    run_simulation('O');
  } catch (...) {
    run_phase = phase;
    throw;
  }
  run_phase = phase;
  optimiser_state.payoff_value = sim_payoff;
  if (optimizer_settings.sto && sens_settings.index.built) {
    // A failed series raises stop_request, and the next evaluate_payoff then asks the user whether
    // to stop.
    if (run_sensitivity_series(nullptr) < 0) stop_request = 1;
    // The series' own count: grids and vectors run other numbers than the
    // control file's header says.
    optimiser_state.series_size = int32_t(std::max<uint32_t>(1, std::min<uint32_t>(sensitivity_series_size(), INT32_MAX)));
  }
}

// Replaces the run name's extension with an underscore and the file name. A dot counts as an
// extension if it follows the last slash: "runs.v2/base" gives "runs.v2/base_sortsens.tab", and
// "base.out" gives "base_sortsens.tab".
std::string run_file_name(const char* file_name) {
  std::string base = optimiser_state.run_name;
  const size_t slash = base.find_last_of("/\\");
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  return base + "_" + file_name;
}

FILE* open_run_file_for_write(const char* file_name) {
  const std::string path = run_file_name(file_name);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) report_numbered(LEVEL_ERROR, 869, path.c_str());
  return f;
}

// Clears the pointers because run_optimizer calls this before it returns and optimizer_files_owner
// calls it again.
void close_optimizer_files() {
  optimizer_run_state& st = optimiser_state;
  if (st.trace_tab) std::fclose(st.trace_tab);
  if (st.trace_dat) std::fclose(st.trace_dat);
  st.trace_tab = st.trace_dat = nullptr;
}

// The numbers come from values if given, else from the best point if recorded is true, else from
// the slots.
void report_point(const char* heading, const double* values, const double* direction, double payoff, bool recorded) {
  const optimizer_settings_t& s = optimizer_settings;
  const optimizer_run_state& st = optimiser_state;
  if (s.out == 0) return;
  report_message(LEVEL_PLAIN, "%s", heading);
  for (size_t i = 0; i < opt_parameters.size(); ++i) {
    const opt_parameter& p = opt_parameters[i];
    const double v = values ? values[i] : recorded ? p.value : double(*p.slot);
    const bool moved = s.opt == OPT_POWELL && direction && direction[i] != 0;
    report_message(LEVEL_PLAIN, moved ? " *%s = %.6g" : "  %s = %.6g", p.name.c_str(), v);
  }
  report_numbered(LEVEL_PLAIN, MSG_SIMULATIONS, int(st.simulation_count));
  if (st.fault_count != 0) report_numbered(LEVEL_PLAIN, MSG_FAULTS, int(st.fault_count));
  if (s.mul != MUL_OFF) report_numbered(LEVEL_PLAIN, MSG_START, int(st.start_number + 1));
  if (s.pas > 1) report_numbered(LEVEL_PLAIN, MSG_PASS, int(st.pass_number));
  report_numbered(LEVEL_PLAIN, MSG_PAYOFF, single(payoff));
  report_message(LEVEL_PLAIN, "---------------------------------");
}

void write_trace_line(bool forced, double payoff) {
  optimizer_run_state& st = optimiser_state;
  // At setting 6 record_evaluation also makes a forced call for the same evaluation, so the
  // unforced one is dropped to avoid a double line.
  if (!forced && optimizer_settings.tra == 6) return;
  if (st.simulation_count == 1 && st.trace_lines == 1) return;
  FILE* tab = st.trace_tab;
  FILE* dat = st.trace_dat;
  if (tab) std::fputs(st.fault ? "ERR\t" : "OK\t", tab);
  for (const opt_parameter& p : opt_parameters) {
    if (dat) std::fprintf(dat, "%s\n%d %g\n", p.name.c_str(), int(st.trace_lines), double(*p.slot));
    if (tab) std::fprintf(tab, "%12g\t", double(*p.slot));
  }
  if (st.fault) {
    if (dat) std::fprintf(dat, "%s\n", format_text(message_text(MSG_TRACE_FAULT), int(st.trace_lines)).c_str());
    if (tab) std::fputs("ERR\t\n", tab);
  } else {
    if (dat)
      std::fprintf(dat, "%s\n", format_text(message_text(MSG_TRACE_PAYOFF), int(st.trace_lines), payoff).c_str());
    if (tab) std::fprintf(tab, "%20g\t\n", payoff);
  }
  ++st.trace_lines;
}

// Here p is the payoff itself, higher being better, not the negated value that evaluate_payoff
// returns. A faulted point is counted and may be traced, but it cannot become the best one.
void record_evaluation(double p, const double* direction) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  double& b = st.best_payoff;
  st.simulation_count += s.sto ? st.series_size : 1;
  const bool candidate = !st.fault && (is_na_double(b) || p >= b);
  if (candidate) {
    if (st.sensitivity_search) {
      // A sensitivity search leaves the recorded best alone and just reports a clearly better
      // point. The gain must pass an absolute and a relative limit: with b at -500 it has to
      // exceed 0.05, with b at 0 it has to exceed 0.0001.
      if (s.opt != OPT_OFF && p - b > 0.0001 && p - b > 0.0001 * std::fabs(b)) {
        report_numbered(LEVEL_PLAIN, MSG_IMPROVED_IN_SEARCH, single(p), single(b));
        for (const opt_parameter& q : opt_parameters)
          if (double(*q.slot) != q.value)
            report_numbered(LEVEL_PLAIN, MSG_DIFFERS_IN_SEARCH, q.name.c_str(), double(*q.slot), single(q.value));
        report_numbered(LEVEL_PLAIN, MSG_SEARCH_POINT_END);
      }
    } else if (p == b) {
      // A tie moves the recorded best point to the newest point; the first
      // such move of the run is listed (a payoff that does not depend on a
      // parameter ties at every evaluation).
      for (opt_parameter& q : opt_parameters) {
        if (double(*q.slot) == q.value) continue;
        // The list is made at the first parameter that differs, before a value is overwritten, so
        // it shows the old values beside the new ones.
        if (!st.tie_listed) {
          st.tie_listed = true;
          report_numbered(LEVEL_PLAIN, MSG_TIE, single(p));
          for (const opt_parameter& r : opt_parameters)
            if (double(*r.slot) != r.value)
              report_numbered(LEVEL_PLAIN, MSG_TIE_MOVED, r.name.c_str(), single(r.value), double(*r.slot));
        }
        q.value = double(*q.slot);
      }
    } else {
      if (s.out > 1 && !is_na_double(b)) report_numbered(LEVEL_PLAIN, MSG_IMPROVEMENT, single(p - b));
      b = p;
      // Starts the count towards an intermediate save unless it is already running. The increment
      // below runs in this same evaluation, so the counter passes 100 at the hundredth evaluation,
      // this one included.
      if (st.save_counter == 0) st.save_counter = 1;
      for (opt_parameter& q : opt_parameters) q.value = double(*q.slot);
    }
    if (s.out > 1) report_point(message_text(MSG_BEST_POINT), nullptr, direction, p, true);
    if (s.tra != 0) write_trace_line(false, p);
  } else if (s.out > 4) {
    report_point(message_text(MSG_EVALUATED_POINT), nullptr, direction, p, false);
  }
  if (s.tra > 5) write_trace_line(true, p);
  // The write resets save_counter, so the next save waits for a further improvement. It can also
  // put the best values back into the slots, so a caller must set them again before the next
  // evaluation.
  if (st.save_counter > 0 && ++st.save_counter > 100) write_optimizer_results(nullptr, 0);
}

// Returns the negated payoff, so that a search can minimise. When the allowance runs out or the
// user stops the run it returns 0 without simulating; that 0 is no payoff, and callers must test
// stop_code before using it.
double evaluate_payoff(const double* direction) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  st.fault = false;
  fpu_reset();
  if (s.opt != OPT_GA && !s.sto)
    progress_status(STATUS_SIMULATIONS, "%s",
                    format_text(message_text(MSG_SIMULATION_STATUS), int(st.simulation_count + 1)).c_str());
  if (!s.sto)
    progress_status(STATUS_BEST, "%s", format_text(message_text(MSG_BEST_STATUS), single(st.best_payoff)).c_str());
  // Zero means no limit. The call that brings the count to zero does not simulate, so an allowance
  // of 100 gives 99 simulations.
  if (st.allowance > 0 && --st.allowance == 0) {
    st.stop_code = 1;
    report_numbered(LEVEL_PLAIN, MSG_ALLOWANCE_USED);
    return 0;
  }
  if (stop_request) {
    // Cleared before asking, so that after a cancel the question does not come back at the next
    // point.
    stop_request = 0;
    const int answer = ask_yes_no_cancel("%s", message_text(MSG_STOP_OPTIMIZATION));
    if (answer == 1) {
      st.stop_code = 1;
      return 0;
    }
    if (answer == 0) {
      st.stop_code = 2;
      return 0;
    }
  }
  const int8_t quiet = message_quiet;
  message_quiet = 1;
  try {
    // A level-8 report inside the simulation returns here, and the caller's
    // recovery point is armed again afterwards.
    error_recovery_scope recovery;
    optimizer_simulate();
  } catch (const engine_recovery& r) {
    // A LEVEL_RECOVER report counts as a failed point and the search goes on. Other levels pass to
    // the outer handlers, with message_quiet put back first because the throw skips the line that
    // restores it.
    if (r.level != LEVEL_RECOVER) {
      message_quiet = quiet;
      throw;
    }
    sim_fault_raised = false;
    fpu_reset();
    st.fault = true;
  }
  message_quiet = quiet;
  if (st.fault) {
    st.payoff_value = double(na_value());
    if (st.fault_count == 0) {
      report_numbered(LEVEL_PLAIN, MSG_FAULT_POINT);
      report_message(LEVEL_PLAIN, "------------------");
      for (const opt_parameter& p : opt_parameters)
        report_message(LEVEL_PLAIN, " *%s = %.6g", p.name.c_str(), double(*p.slot));
      report_message(LEVEL_PLAIN, "------------------");
    }
    ++st.fault_count;
  }
  message_quiet = 1;
  record_evaluation(st.payoff_value, direction);
  message_quiet = quiet;
  return -st.payoff_value;
}

int run_optimizer(const char* control_file) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  optimizer_files_owner files;
  st.control_file = control_file ? control_file : "";
  reseed_random_streams(RANDOM_OPTIMIZER);
  if (s.sto) st.series_size = int32_t(std::max<uint32_t>(1, sens_settings.simulations));
  if (s.opt == OPT_OFF && s.mul == MUL_OFF && s.sen == SEN_OFF) {
    report_numbered(LEVEL_PLAIN, MSG_NOTHING_TO_DO);
  } else if (!opt_parameters.empty()) {
    // The start is clamped to its bounds and then, for kind D, rounded to a multiple of the step:
    // with a step of 5, 12 becomes 10. It is recorded as the best point so that the first .out
    // file has values to show.
    for (opt_parameter& p : opt_parameters) {
      if (p.has_low && double(*p.slot) < p.low) *p.slot = float(p.low);
      else if (p.has_high && double(*p.slot) > p.high) *p.slot = float(p.high);
      if (p.step_kind == 'D') *p.slot = float(round_half_away(double(*p.slot) / p.step) * p.step);
      p.value = double(*p.slot);
    }
    // Has to come before the search: mode 1 moves the earlier .out to .2out and opens the log for
    // the messages that follow. The call with -1 closes that log and writes the final point.
    write_optimizer_results(control_file, 1);
    double best = 0;
    switch (s.opt) {
      case OPT_OTHER: best = coordinate_search(); break;
      case OPT_TRUST: best = gradient_search(); break;
      case OPT_GA: best = genetic_search(st.payoff_value); break;
      case OPT_MCMC: best = mcmc_search(nullptr); break;
      default: best = powell_search(); break;
    }
    st.payoff_value = best;
    write_optimizer_results(control_file, -1);
    if (s.sen != SEN_OFF) {
      if (st.stop_code != 0 && st.start_number < 2) {
        report_numbered(LEVEL_PLAIN, MSG_STOPPED_NO_SENSITIVITY);
        report_numbered(LEVEL_PLAIN, MSG_SWITCH_OFF);
        report_message(LEVEL_PLAIN, "\t:OPTIMIZER = OFF\n\t:MULT = OFF");
      } else {
        payoff_sensitivity();
      }
    }
  } else {
    // Without parameters there is nothing to search, so one evaluation gives the reference payoff.
    // The analysis of all constants can still run from it.
    evaluate_payoff(nullptr);
    st.best_payoff = st.payoff_value;
    if (s.sen == SEN_ALL_CONSTANTS) payoff_sensitivity();
    else if (s.sen != SEN_OFF) report_numbered(LEVEL_PLAIN, MSG_SENSITIVITY_WITHOUT_PARAMETERS);
  }
  close_optimizer_files();
  return st.stop_code == 2 ? 0 : 1;
}
